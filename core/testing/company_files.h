#pragma once
// Company files registered in a company-file list database as the program registers them, for
// the tests of the files manager, the session and the backups; and a digest of a database's rows
// to compare two databases.
#include "core/db/database.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <map>

namespace vorta::test {

// A LISTE_DOS row of `row`'s columns (its key drawn from LISTE_DOS_ID_DOS_GEN) and, per year,
// an EXERCICES row and a company database at `databaseOf(year)`: a copy of the scripts' company
// database holding the year's settings row, plus what `fillYear` writes. Returns ID_DOS; the
// list transaction is committed (retaining).
qint64 addCompanyFile(db::Transaction& list, const QVariantMap& row, const QList<int>& years,
                      const std::function<QString(int year)>& databaseOf,
                      const std::function<void(db::Transaction&, int year)>& fillYear = {});

// Lets `user` open company file `file` (USERS_DOSSIERS) and commits (retaining).
void linkUserToCompanyFile(db::Transaction& list, qint64 user, qint64 file);

// Rows and an order-free digest of every user table of a database: equal maps mean equal contents
// (the audit rows a restore writes of itself left out).
using TableDigests = std::map<QString, std::pair<qint64, QByteArray>>;
TableDigests tableDigests(const QString& path);

// The first column of the first row of `sql` in the database at `path`, read in a transaction of
// its own.
QVariant valueIn(const QString& path, const QString& sql, const QVariantMap& params = {});

} // namespace vorta::test
