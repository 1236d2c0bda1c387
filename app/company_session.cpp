#include "app/company_session.h"

#include "core/commands/rights.h"
#include "core/common/clock.h"
#include "core/db/database.h"
#include "core/db/database_error.h"
#include "core/dm/tdm.h"
#include "core/procedures/locking.h"

namespace vorta {

namespace {

const QString kId = QStringLiteral("ID");

} // namespace

QString companyCaption(const QString& denomination)
{
    return QStringLiteral("Tarmelo gestion commerciale : ") + denomination;
}

CompanySession::CompanySession(TDM& dm, const PathBuilder& paths, const Clock& clock, const LoginState& login)
    : m_dm(dm), m_paths(paths), m_clock(clock), m_login(login)
{
}

QString CompanySession::databasePath(const QString& fdbName) const
{
    const QString code = m_state ? m_state->code : QString();
    return m_paths.companyDatabasePath(code, fdbName.trimmed());
}

void CompanySession::connectYear(const QString& fdbName)
{
    const QString path = m_paths.companyDatabasePath(m_state->code, fdbName.trimmed());
    if (m_dm.VORTA.isConnected())
        m_dm.VORTA.disconnect();
    m_dm.VORTA.setDatabaseName(m_paths.connectionString(path));
    m_dm.VORTA.connect();
    if (!m_dm.TR_VORTA.isActive())
        m_dm.TR_VORTA.start();
    // The context belongs to the attachment: given first, so that what opening the file repairs is
    // written to the audit trail under the user who opened it.
    passUserToDatabase();
    data::Dataset& params = m_dm.PARAMETRES();
    params.close();
    params.open();
}

const CompanyState& CompanySession::open(qint64 idDos)
{
    data::Dataset& dossiers = m_dm.DOSSIERS();
    if (!dossiers.isActive())
        dossiers.open();
    if (dossiers.isEmpty())
        throw CompanyRefused(kEmptyCompanyListMessage);
    // The list shows only the user's company files; the link is checked again against the database so
    // that no other way into a company file skips it.
    const int links =
        db::selectValue(m_dm.T_GEST_DOS,
                        QStringLiteral("SELECT COUNT(*) FROM USERS_DOSSIERS WHERE ID_USER = :U AND "
                                       "ID_DOS = :D"),
                        {{QStringLiteral("U"), m_login.userId}, {QStringLiteral("D"), idDos}})
            .toInt();
    if (links == 0 || !dossiers.locate(QStringLiteral("ID_DOS"), idDos))
        throw CompanyRefused(kNoCompanyAccessMessage);

    CompanyState st;
    st.idDos = idDos;
    st.code = dossiers.field(QStringLiteral("CODE_DOS")).asString().trimmed();
    st.denomination = dossiers.field(QStringLiteral("DENOMINATION")).asString();
    st.defaultYear = int(dossiers.field(QStringLiteral("DEFAULT_EXER")).asInt());
    st.typeProduction = int(dossiers.field(QStringLiteral("TYPE_PRODUCTION")).asInt());

    if (m_dm.VORTA.isConnected())
        m_dm.VORTA.disconnect();
    m_state = st;
    try {
        connectYear(QString::number(st.defaultYear));
        repairCompanyRows();
        fillPeriods();
        refreshActifUser(m_dm, m_login);
        st.superAdmin = isSuperAdmin(m_dm, m_login);

        data::Dataset& years = m_dm.exercices();
        years.close();
        years.open();
        years.fetchAll();
        const int fdb = years.field(QStringLiteral("FDB_NAME")).index();
        for (int row = 0; row < years.recordCount(); ++row) {
            const QString name = years.valueAt(row, fdb).toString().trimmed();
            st.years.push_back({name, name == QString::number(st.defaultYear)});
        }

        data::Dataset& params = m_dm.PARAMETRES();
        st.fdbName = params.isEmpty() || params.field(QStringLiteral("EXERCICE")).isNull()
                         ? QString::number(st.defaultYear)
                         : QString::number(params.field(QStringLiteral("EXERCICE")).asInt());

        db::executeSql(m_dm.TR_VORTA, QStringLiteral("UPDATE G50 SET TYPE_G50 = 1 WHERE TYPE_G50 IS NULL"));
        ensureThirdParties();
        m_dm.TR_VORTA.commitRetaining();
        st.stockMenusHidden = stockMenusHidden();
        // Sort order of the document lists, article queries, quantity decimals.
        m_dm.applyCompanySwitches();
        lockOlderDocuments();
        fillCompanyIdentity();
        m_dm.TR_VORTA.commitRetaining();
        m_state = st;
    } catch (...) {
        m_state.reset();
        try {
            if (m_dm.VORTA.isConnected())
                m_dm.VORTA.disconnect();
        } catch (...) {
        }
        throw;
    }
    return *m_state;
}

void CompanySession::repairCompanyRows()
{
    // Older versions left these flags empty; the purchase lists count on 0. The two columns are spelt
    // differently in the two tables.
    db::executeSql(m_dm.TR_VORTA,
                   QStringLiteral("UPDATE ENTETE_ENTREES SET INVESTISSMENT = 0 WHERE INVESTISSMENT IS NULL"));
    m_dm.TR_VORTA.commitRetaining();
    db::executeSql(m_dm.TR_VORTA,
                   QStringLiteral("UPDATE ENTREES SET INVESTISSEMENT = 0 WHERE INVESTISSEMENT IS NULL"));
}

void CompanySession::fillPeriods()
{
    data::Dataset& periods = m_dm.ds(QStringLiteral("PERIODES"));
    periods.close();
    periods.open();
    if (!periods.isEmpty())
        return;
    // The month names are stored data that the tax returns print, spelling included.
    static const char* const months[] = {"JANVIER",   "FEVRIER", "MARS",      "AVRIL",
                                         "MAI",       "JUIN",    "JUILLET",   "AOUT",
                                         "SEPTEMBRE", "OCTOBRE", "NOMVEMBRE", "DECEMBRE"};
    for (int m = 1; m <= 12; ++m) {
        periods.append();
        periods.field(QStringLiteral("ID_PER")).setValue(m);
        periods.field(QStringLiteral("CODE")).setValue(m);
        periods.field(QStringLiteral("MOIS")).setValue(QString::fromLatin1(months[m - 1]));
        periods.post();
    }
}

void CompanySession::ensureThirdParties()
{
    struct Party
    {
        int id;
        const char* code;
        const char* name;
        int client;
    };
    // The production supplier (-1) and the counter customer (0) are referenced by production entries
    // and counter sales; a row holding their code under another id is replaced.
    for (const Party& p :
         {Party{-1, "F0000", "Fournissuer production", 0}, Party{0, "C0000", "Client comptoire", 1}}) {
        if (db::selectValue(m_dm.TR_VORTA,
                            QStringLiteral("SELECT COUNT(*) FROM CLIENTS WHERE ID_CLIENT = :ID"),
                            {{kId, p.id}})
                .toInt() > 0)
            continue;
        const QVariantMap values{{kId, p.id},
                                 {QStringLiteral("CODE"), QString::fromLatin1(p.code)},
                                 {QStringLiteral("NOM"), QString::fromLatin1(p.name)},
                                 {QStringLiteral("C"), p.client}};
        db::executeSql(m_dm.TR_VORTA,
                       QStringLiteral("DELETE FROM CLIENTS WHERE CODE = :CODE AND ID_CLIENT > 0 AND "
                                      "(CLIENT = :C OR MIXTE = 1)"),
                       {{QStringLiteral("CODE"), values.value(QStringLiteral("CODE"))},
                        {QStringLiteral("C"), p.client}});
        db::executeSql(m_dm.TR_VORTA,
                       QStringLiteral("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE) "
                                      "VALUES (:ID, :CODE, :NOM, :C, 0)"),
                       values);
    }
}

bool CompanySession::stockMenusHidden()
{
    Rights r = rightsFor(m_dm, 37);
    if (!r.found)
        r = rightsFor(m_dm, 34);
    return r.found && !r.ouvrir;
}

void CompanySession::lockOlderDocuments()
{
    // Entries, settlements, expenses, receipts, transfers and fund transfers dated before today are
    // closed (sales documents too when PARAMETRES.CLASSE = 1); "today" is the program's clock.
    procedures::verouiller(m_dm.TR_VORTA, m_clock.today());
    try {
        if (m_dm.TR_VORTA.isActive())
            m_dm.TR_VORTA.commitRetaining();
    } catch (const std::exception&) {
        m_dm.TR_VORTA.rollbackRetaining();
    }
}

void CompanySession::fillCompanyIdentity()
{
    data::Dataset& params = m_dm.PARAMETRES();
    if (params.isEmpty() || !params.field(QStringLiteral("CODE_DOSSIER")).isNull())
        return;
    params.edit();
    params.field(QStringLiteral("CODE_DOSSIER")).setValue(m_state->code);
    params.field(QStringLiteral("NOM_DOSSIER")).setValue(m_state->denomination);
    params.post();
}

void CompanySession::passUserToDatabase()
{
    // The audit triggers read the user from the connection's context. The values go as parameters: a
    // user name is never pasted into SQL text. A database without the audit script gets the same context
    // directly. The audit is an aid, never a reason to refuse the company file, so errors are ignored.
    try {
        const bool hasProcedure =
            db::selectValue(m_dm.TR_VORTA, QStringLiteral("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE "
                                                          "RDB$PROCEDURE_NAME = 'SP_SET_APP_CONTEXT'"))
                .toInt() > 0;
        if (hasProcedure)
            db::executeSql(
                m_dm.TR_VORTA, QStringLiteral("EXECUTE PROCEDURE SP_SET_APP_CONTEXT(:UID, :NOM)"),
                {{QStringLiteral("UID"), m_login.userId}, {QStringLiteral("NOM"), m_login.userName}});
        else
            db::selectValue(m_dm.TR_VORTA,
                            QStringLiteral("SELECT RDB$SET_CONTEXT('USER_SESSION', 'APP_USER_ID', "
                                           "CAST(:UID AS VARCHAR(20))) + RDB$SET_CONTEXT('USER_SESSION', "
                                           "'APP_USERNAME', CAST(:NOM AS VARCHAR(64))) FROM RDB$DATABASE"),
                            {{QStringLiteral("UID"), QString::number(m_login.userId)},
                             {QStringLiteral("NOM"), m_login.userName}});
    } catch (const std::exception&) {
    }
}

void CompanySession::switchYear(const QString& fdbName)
{
    if (!m_state)
        return;
    const QString previous = m_state->fdbName;
    try {
        connectYear(fdbName);
    } catch (...) {
        // Stay on the year that was open rather than leave the company without a database.
        try {
            connectYear(previous);
        } catch (...) {
            m_state.reset();
            try {
                if (m_dm.VORTA.isConnected())
                    m_dm.VORTA.disconnect();
            } catch (...) {
            }
        }
        throw;
    }
    m_state->fdbName = fdbName.trimmed();
    rememberYear(m_state->fdbName);
}

void CompanySession::rememberYear(const QString& fdbName)
{
    bool numeric = false;
    const int year = fdbName.toInt(&numeric);
    if (!numeric || year == m_state->defaultYear)
        return;
    // In a transaction of its own: the list database's pending edits (the manager's) stay the user's
    // to commit or give up. A list database that refuses (a workstation editing that row) costs only
    // the next opening's year, never the switch just made.
    try {
        db::Transaction own(m_dm.GEST_DOS);
        db::executeSql(own, QStringLiteral("UPDATE LISTE_DOS SET DEFAULT_EXER = :Y WHERE ID_DOS = :D"),
                       {{QStringLiteral("Y"), year}, {QStringLiteral("D"), m_state->idDos}});
        own.commit();
    } catch (const db::DatabaseError&) {
        return;
    }
    m_state->defaultYear = year;
    for (FiscalYearItem& y : m_state->years)
        y.isDefault = y.fdbName == fdbName;
    data::Dataset& dossiers = m_dm.DOSSIERS();
    if (dossiers.isActive() && dossiers.locate(QStringLiteral("ID_DOS"), m_state->idDos))
        dossiers.refresh();
}

void CompanySession::close()
{
    if (!m_state)
        return;
    const ClosedCompany closed{m_state->code, m_state->fdbName, databasePath(m_state->fdbName)};
    // Disconnecting closes the company datasets and rolls back everything not committed.
    if (m_dm.TR_VORTA.isActive())
        m_dm.VORTABeforeDisconnect();
    if (m_dm.VORTA.isConnected())
        m_dm.VORTA.disconnect();
    m_state.reset();
    if (m_backup)
        m_backup(closed);
}

} // namespace vorta
