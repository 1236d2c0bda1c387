/*
 * Lists, switches and deletes the fiscal years of the company open in the session, and runs the
 * settings form with its lookup data at hand. A year exists twice, as a row of EXERCICES and as a
 * database of its own, so a deletion has to treat both. The session is held by reference and its
 * state says which company and year are open. Switching and the end of a deletion both go through
 * its switchYear.
 */
#include "app/files/fiscal_years.h"

#include "app/failure_text.h"
#include "app/files/company_files.h"
#include "app/settings_editor.h"
#include "core/common/user_interaction.h"
#include "core/dm/tdm.h"

namespace vorta::files {

FiscalYears::FiscalYears(FilesEnv env, CompanySession& session) : m_env(std::move(env)), m_session(session) {}

std::vector<FiscalYearItem> FiscalYears::yearItems()
{
    std::vector<FiscalYearItem> items;
    if (!m_session.isOpen())
        return items;
    // The default year is compared as text: 2026 marks the row whose trimmed FDB_NAME is exactly
    // "2026".
    const QString defaultYear = QString::number(m_session.state().defaultYear);
    db::Query q(m_env.dm.T_GEST_DOS,
                QStringLiteral("SELECT FDB_NAME FROM EXERCICES WHERE ID_DOSSIER = :D ORDER BY EXERCICE"));
    q.bind(QStringLiteral("D"), m_session.state().idDos);
    q.open();
    while (q.next()) {
        const QString name = q.value(0).toString().trimmed();
        items.push_back({name, name == defaultYear});
    }
    q.close();
    return items;
}

void FiscalYears::switchTo(const QString& selected)
{
    if (selected.trimmed().isEmpty() || !m_session.isOpen())
        return;
    m_session.switchYear(selected.trimmed());
}

std::optional<std::vector<FiscalYearItem>> FiscalYears::deleteYear(const QString& selected)
{
    TDM& dm = m_env.dm;
    const QString year = selected.trimmed();
    if (year.isEmpty() || !m_session.isOpen()) {
        m_env.ui.warn(QString::fromUtf8(kSelectYearMessage));
        return std::nullopt;
    }
    // The open year is the one the settings row names and also the database attached right now: the
    // second test keeps a year whose settings row names another year from being dropped while open.
    data::Dataset& params = dm.PARAMETRES();
    // Without a usable settings row this is an empty string, which can't match `year`, known to be
    // non-empty by now.
    const QString settingsYear =
        params.isActive() && !params.isEmpty() && !params.field(QStringLiteral("EXERCICE")).isNull()
            ? QString::number(params.field(QStringLiteral("EXERCICE")).asInt())
            : QString();
    // A copy taken before the deletion; the last switchYear needs it to return to this year.
    const QString open = m_session.state().fdbName;
    if (year == settingsYear || year == open) {
        m_env.ui.warn(QString::fromUtf8(kYearInUseMessage));
        return std::nullopt;
    }
    // The first No leaves at once, before anything has been changed.
    for (int i = 0; i < 3; ++i)
        if (!m_env.ui.confirm(QString::fromUtf8(kConfirmYearDeleteMessage)))
            return std::nullopt;

    const qint64 idDos = m_session.state().idDos;
    // Shared by the normal path and the fallback. The bound year is trimmed, so the column is
    // trimmed as well, or a padded name would not match.
    auto removeRow = [&] {
        db::executeSql(dm.T_GEST_DOS,
                       QStringLiteral("DELETE FROM EXERCICES WHERE ID_DOSSIER = :D AND TRIM(FDB_NAME) = :F"),
                       {{QStringLiteral("D"), idDos}, {QStringLiteral("F"), year}});
        dm.T_GEST_DOS.commitRetaining();
    };
    try {
        // A connection of its own: the open year's attachment is never touched.
        db::Database target;
        db::ConnectionParams p;
        p.user = dm.account().user;
        p.password = dm.account().password;
        p.database = m_env.paths.connectionString(m_session.databasePath(year));
        target.setParams(p);
        target.connect();
        target.drop();
        // The row goes only after the drop has succeeded; an exception here or above leads to the
        // question in the handler.
        removeRow();
    } catch (const std::exception& e) {
        m_env.ui.warn(failureMessage(e));
        if (m_env.ui.confirm(QString::fromUtf8(kRemoveYearRowMessage)))
            removeRow();
    }
    data::Dataset& years = dm.exercices();
    if (years.isActive()) {
        years.close();
        years.open();
    }
    // Reopens the settings row and gives the user to the database again, as a switch does.
    m_session.switchYear(open);
    return yearItems();
}

bool FiscalYears::openSettings(const std::function<void()>& show)
{
    TDM& dm = m_env.dm;
    if (!maySettings(dm, m_env.login)) {
        m_env.ui.warn(QString::fromUtf8(kSettingsRefusedMessage));
        return false;
    }
    QStringList opened;
    // Only datasets found closed are opened and noted, so those already open stay open afterwards.
    for (const QString& name : settingsLookupDatasets()) {
        data::Dataset* d = dm.findDataset(name);
        if (d && !d->isActive()) {
            d->open();
            opened << name;
        }
    }
    // Closing in a destructor also covers an exception thrown by `show`. The names are held by
    // reference, so `opened` has to be declared first.
    struct CloseAfter
    {
        TDM& dm;
        const QStringList& names;
        ~CloseAfter()
        {
            for (const QString& n : names)
                if (data::Dataset* d = dm.findDataset(n))
                    d->close();
        }
    } closeAfter{dm, opened};
    show();
    return true;
}

} // namespace vorta::files
