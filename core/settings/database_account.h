#pragma once
// The Firebird account every connection of the installation uses. It is a setting of the installation,
// never in the code and never written to a log: this type has no text conversion on purpose.
#include <QString>

namespace vorta {

struct DatabaseAccount
{
    QString user;
    QString password;
};

inline constexpr auto kDatabaseAccountFile = "db_account.ini";

// The account, field by field: $VORTA_DB_USER and $VORTA_DB_PASSWORD when set, else keys "User_Name"
// and "Password" of section "Database" in `folder`/db_account.ini, else "SYSDBA" with an empty password
// (enough for the embedded engine). An empty user name counts as unset; a password with blanks at
// either end is written between quotes in the file. Throws SettingsError when the
// file is needed but other users than its owner may read or write it (it must be mode 0600), so that a
// password is never taken from a file anyone can read.
DatabaseAccount loadDatabaseAccount(const QString& folder);

} // namespace vorta
