/*
 * Finds the payroll database of a company and sums the salary tax of a period from it.
 * readPayrollIrg first has payrollSource turn the settings and the payroll code into a file and a
 * connection string, then opens it through the connector it was given and runs two queries in one
 * read-committed transaction. The first gives the rubric's id, which the second needs as a
 * parameter. Database errors leave as PayrollError, like those of the settings.
 */
#include "tax/payroll_irg.h"

#include "core/db/database_error.h"
#include "core/settings/ini_file.h"
#include "core/settings/path_builder.h"

#include <QDir>
#include <QFileInfo>

namespace vorta::tax {

PayrollSource payrollSource(const QString& iniPath, const QString& payrollCode)
{
    if (!QFileInfo::exists(iniPath))
        throw PayrollError(QStringLiteral("Fichier INI introuvable : %1").arg(iniPath));
    const IniFile ini(iniPath);
    const QString server = ini.readString(QStringLiteral("PAIE"), QStringLiteral("Serveur")).trimmed();
    const QString folder = ini.readString(QStringLiteral("PAIE"), QStringLiteral("Folder")).trimmed();
    if (server.isEmpty())
        throw PayrollError(QStringLiteral("Clé [PAIE] Serveur absente ou vide."));
    if (folder.isEmpty())
        throw PayrollError(QStringLiteral("Clé [PAIE] Folder absente ou vide."));
    ServerAddress address;
    QString code;
    try {
        address = parseServerAddress(server);
        code = checkedPathName(payrollCode.trimmed(), QStringLiteral("Le code paie du dossier"));
    } catch (const PathError& e) {
        throw PayrollError(QString::fromUtf8(e.what()));
    }
    // Code "001" gives "DOS001.fdb" in the folder; cleanPath removes the doubled separator when
    // the setting already ends with one.
    const QString file = QDir::cleanPath(folder + QDir::separator() + QStringLiteral("DOS") + code + ".fdb");
    // The same path is checked here and sent to the server below, so the folder setting has to
    // hold for both.
    if (!QFileInfo::exists(file))
        throw PayrollError(QStringLiteral("Base PAIE introuvable : %1").arg(file));
    return {file, QStringLiteral("%1/%2:%3").arg(address.host).arg(address.port).arg(file)};
}

PayrollConnector serverConnector()
{
    return [](db::Database& database, const db::ConnectionParams& params) {
        database.setParams(params);
        database.connect();
    };
}

PayrollIrg readPayrollIrg(const QString& iniPath, const QString& payrollCode, int m1, int m2, int year,
                          const QString& user, const QString& password, const PayrollConnector& connect)
{
    const PayrollSource source = payrollSource(iniPath, payrollCode);
    db::ConnectionParams params;
    params.database = source.connection;
    params.user = user;
    params.password = password;
    params.charset = QStringLiteral("WIN1252");
    db::Database database;
    PayrollIrg result;
    try {
        connect(database, params);
        db::Transaction tr(database, db::TransactionOptions::readCommitted());
        tr.start();
        db::Query rubric(tr, QStringLiteral("SELECT ID_RUB FROM PARAM_RUB_PAIE WHERE ID_PARAM = 17"));
        rubric.open();
        if (rubric.next()) {
            // The id is copied out before the query is closed, since the second query binds it.
            const QVariant id = rubric.value(0);
            rubric.close();
            db::Query sums(tr, QStringLiteral("SELECT SUM(MONTANT), SUM(RETENUES) FROM PAIE WHERE ANNEE = :A "
                                              "AND MOIS BETWEEN :M1 AND :M2 AND ID_RUBRIQUE = :R"));
            sums.bind(QStringLiteral("A"), year);
            sums.bind(QStringLiteral("M1"), m1);
            sums.bind(QStringLiteral("M2"), m2);
            sums.bind(QStringLiteral("R"), id);
            sums.open();
            // SUM over no rows still returns one row, of NULLs, so the zero for a period without
            // payroll comes from moneyFromVariant and not from this test.
            if (sums.next()) {
                result.base = moneyFromVariant(sums.value(0));
                result.tax = moneyFromVariant(sums.value(1));
            }
            sums.close();
        }
        tr.commit();
    } catch (const db::DatabaseError& e) {
        // The transaction and its queries live inside the try block and are already destroyed
        // here, so the connection can be closed. The test covers a connector that failed before
        // connecting.
        if (database.isConnected())
            database.disconnect();
        throw PayrollError(
            QStringLiteral("Lecture de la paie impossible (%1) : %2").arg(source.file, e.message()));
    }
    database.disconnect();
    return result;
}

} // namespace vorta::tax
