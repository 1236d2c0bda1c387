#pragma once
// The portal settings of the installation: one row of CNRC_PARAMETRES in the company-file list
// database (login URL, portal user, protected password, block order of register numbers).
//
// The password must go back to the portal in clear at each login, so it is kept encrypted, never
// hashed: AES-256-GCM under a key that lives outside the database, in an owner-only file of the
// installation (created with mode 0600 on first use) in the folder every workstation of the
// installation shares. The column holds "v1:" and the base64 of nonce, cipher text and tag; a copied
// list database is useless without the key file.
#include "registry/rc_number.h"

#include <QString>

namespace vorta::db {
class Database;
class Transaction;
} // namespace vorta::db

namespace vorta::registry {

inline constexpr auto kPortalKeyFileName = "cnrc_portail.key";

// The key file of the installation whose settings files are in `programFolder`: in its shared folder
// (the archive folder "Net_Dir", which every workstation reaches), so that the password saved on one
// workstation opens on all. A key an older version left beside the program is first copied there
// (owner-only), so that the stored password stays readable; the old file is left in place.
QString installationKeyFile(const QString& programFolder);

class PasswordProtector
{
public:
    // `keyFile`: created with a fresh random key when missing. Throws RegistryError when it cannot be
    // read or created, or when it is readable by others than its owner.
    explicit PasswordProtector(const QString& keyFile);
    QString keyFile() const { return m_keyFile; }
    // "v1:..." within 255 characters; throws RegistryError for a password too long for the column.
    QString protect(const QString& password) const;
    // The password; a text without the protected form is taken as the password itself (an older
    // row typed in clear), a protected text that does not open with this key gives an empty text.
    QString unprotect(const QString& stored) const;
    static bool isProtected(const QString& stored);

private:
    QString m_keyFile;
    QByteArray m_key;
};

struct CnrcSettings
{
    QString loginUrl;
    QString user;
    QString password;
    PairFirstBlock order = PairFirstBlock::Wilaya;
    // The tax-id page's address (scheme and host); blank: kNifServiceAddress.
    QString nifAddress;
};

// The stored tax-id page address; empty when none is stored or the list database cannot be read (the
// caller keeps its own, by default kNifServiceAddress). Never throws.
QString loadNifServiceAddress(db::Database* list, db::Transaction* tr);

// Creates CNRC_PARAMETRES when missing, adds RC_BLOC1_WILAYA and NIF_URL to an older one; commits
// retaining.
void ensureCnrcSettingsTable(db::Transaction& tr);

struct CnrcSettingsLoad
{
    bool ok = false;
    CnrcSettings settings; // what was read, the default URL and block order otherwise
    QString message;       // why not, when not ok
};

// A stored password that the key of this workstation does not open.
QString unreadableKeyMessage(const QString& keyFile);

// The loader every check calls. `list` null or not connected gives its message; never throws.
CnrcSettingsLoad loadCnrcSettings(db::Database* list, db::Transaction* tr, const QString& defaultUrl,
                                  const PasswordProtector& protector);
// Row 1 inserted or updated with the password protected; commits retaining. Throws the database's
// error.
void saveCnrcSettings(db::Transaction& tr, const CnrcSettings& settings, const PasswordProtector& protector);

} // namespace vorta::registry
