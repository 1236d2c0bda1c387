/*
 * Registers company files in a list database, creates their yearly databases on disk, and reads
 * databases back by path. Registration writes through the caller's open list transaction, while
 * each yearly database, like each read, gets a connection and transaction of its own. The list is
 * committed only once the last year's database is complete, and the commit is retaining so that
 * the caller can go on with the same transaction.
 */
#include "core/testing/company_files.h"

#include "core/testing/db_fixture.h"
#include "core/testing/rows.h"

#include <QCryptographicHash>
#include <QDate>
#include <QFile>
#include <stdexcept>

namespace vorta::test {

qint64 addCompanyFile(db::Transaction& list, const QVariantMap& row, const QList<int>& years,
                      const std::function<QString(int year)>& databaseOf,
                      const std::function<void(db::Transaction&, int year)>& fillYear)
{
    // Drawn before any insert because the EXERCICES rows refer to this key too. It replaces an
    // ID_DOS the caller may have put in `row`.
    const qint64 id = drawKey(list, "LISTE_DOS_ID_DOS_GEN");
    QVariantMap file = row;
    file.insert(QStringLiteral("ID_DOS"), id);
    insertRow(list, QStringLiteral("LISTE_DOS"), file);
    for (int year : years) {
        // FDB_NAME holds the bare year, "2024" for 2024, not the path from `databaseOf`.
        db::executeSql(
            list,
            QStringLiteral("INSERT INTO EXERCICES (ID_EXERCICE, ID_DOSSIER, EXERCICE, FDB_NAME) VALUES "
                           "(NEXT VALUE FOR EXER_ID_EXER_GEN, :D, :Y, :N)"),
            {{QStringLiteral("D"), id},
             {QStringLiteral("Y"), year},
             {QStringLiteral("N"), QString::number(year)}});
        const QString path = databaseOf(year);
        // QFile::copy does not overwrite, so `databaseOf` must give each year a path still free. A
        // throw here comes before the list's commit, but databases already made for earlier years
        // stay on disk.
        if (!QFile::copy(templateCompanyDatabase(), path))
            throw std::runtime_error(("test company file: cannot write " + path).toStdString());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        db::Database company;
        company.setParams(embeddedParams(path));
        company.connect();
        {
            db::Transaction tr(company);
            db::executeSql(
                tr,
                QStringLiteral("INSERT INTO PARAMETRES (ID_PARAM, EXERCICE, EXER_DU, EXER_AU, CLASSE) "
                               "VALUES (1, :Y, :DU, :AU, 0)"),
                {{QStringLiteral("Y"), year},
                 {QStringLiteral("DU"), QDate(year, 1, 1)},
                 {QStringLiteral("AU"), QDate(year, 12, 31)}});
            // An empty std::function would throw if called. What it writes is committed together
            // with the settings row.
            if (fillYear)
                fillYear(tr, year);
            tr.commit();
        }
        company.disconnect();
    }
    list.commitRetaining();
    return id;
}

void linkUserToCompanyFile(db::Transaction& list, qint64 user, qint64 file)
{
    db::executeSql(list,
                   QStringLiteral("INSERT INTO USERS_DOSSIERS (ID_USER_DOS, ID_USER, ID_DOS) VALUES "
                                  "(NEXT VALUE FOR USERS_DOSSIERS_ID_USER_DOS_GEN, :U, :D)"),
                   {{QStringLiteral("U"), user}, {QStringLiteral("D"), file}});
    list.commitRetaining();
}

TableDigests tableDigests(const QString& path)
{
    TableDigests digests;
    db::Database d;
    d.setParams(embeddedParams(path));
    d.connect();
    {
        db::Transaction tr(d);
        QStringList tables;
        // TRIM drops the blanks that pad this CHAR column: the AUDIT_LOG comparison and the map's
        // keys need the bare name.
        db::Query t(tr,
                    QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                   "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
        t.open();
        while (t.next())
            tables << t.value(0).toString();
        t.close();
        for (const QString& table : tables) {
            // A restore writes into the restored file's audit trail who put it back: that row is the
            // restore's own, not one of the rows it brought back.
            const QString only = table == QLatin1String("AUDIT_LOG")
                                     ? QStringLiteral(" WHERE TABLE_NAME IS DISTINCT FROM 'RESTAURATION'")
                                     : QString();
            // IS DISTINCT FROM keeps the audit rows whose TABLE_NAME is null, which <> would drop.
            db::Query q(tr, QStringLiteral("SELECT * FROM \"%1\"").arg(table) + only);
            q.open();
            qint64 rows = 0;
            // An empty table still gets an entry, zero rows and 32 zero bytes, so it differs from
            // a missing table.
            QByteArray sum(32, '\0');
            while (q.next()) {
                QByteArray text;
                // The closing byte separates the columns, so "ab", "c" and "a", "bc" hash
                // differently, and it tells a null from an empty string.
                for (int c = 0; c < q.columnCount(); ++c)
                    text += q.value(c).toString().toUtf8() + (q.isNull(c) ? "\x01" : "\x02");
                // The sum below wraps at 256 (200 + 100 gives 44). Equal rows do not cancel out in
                // pairs, as they would with XOR.
                const QByteArray h = QCryptographicHash::hash(text, QCryptographicHash::Sha256);
                // Byte-wise sum: the digest does not depend on the order the rows come back in.
                for (int i = 0; i < 32; ++i)
                    sum[i] = char(quint8(sum[i]) + quint8(h[i]));
                ++rows;
            }
            q.close();
            digests[table] = {rows, sum};
        }
        tr.commit();
    }
    d.disconnect();
    return digests;
}

QVariant valueIn(const QString& path, const QString& sql, const QVariantMap& params)
{
    db::Database d;
    d.setParams(embeddedParams(path));
    d.connect();
    // Declared outside the block so that the value outlives the transaction, which must end before
    // the disconnect.
    QVariant v;
    {
        db::Transaction tr(d);
        v = db::selectValue(tr, sql, params);
        tr.commit();
    }
    d.disconnect();
    return v;
}

} // namespace vorta::test
