#pragma once
// The open company file: its fiscal-year database connected through the data module's `VORTA`, the
// company's switches applied to the shared datasets, the rows every company database must hold, the
// locking of older documents, and the user given to the database for the audit triggers. No screen:
// the main window shows what `CompanyState` says.
#include "core/commands/login_state.h"
#include "core/settings/path_builder.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vorta {

class TDM;
class Clock;

inline constexpr auto kEmptyCompanyListMessage = "Liste des dossier vide";
inline constexpr auto kNoCompanyAccessMessage = "Vous n'avez pas accès à ce dossier";

// Opening refused before anything was touched (no company file, no access); the message is French.
class CompanyRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
    QString message() const { return QString::fromUtf8(what()); }
};

struct FiscalYearItem
{
    QString fdbName;        // EXERCICES.FDB_NAME: the caption of its icon
    bool isDefault = false; // the company's DEFAULT_EXER (first icon)
};

struct CompanyState
{
    qint64 idDos = 0;
    QString code;           // CODE_DOS
    QString denomination;   // DENOMINATION
    int defaultYear = 0;    // DEFAULT_EXER
    int typeProduction = 0; // TYPE_PRODUCTION: which production menus exist
    QString fdbName;        // the open year (`fdb_name` of the main window)
    std::vector<FiscalYearItem> years;
    bool superAdmin = false;       // Actif_user.SUPER_ADM = 1 at opening
    bool stockMenusHidden = false; // rights row 37 (or 34) without OUVRIR
};

// What the automatic backup on closing needs to know.
struct ClosedCompany
{
    QString code;
    QString fdbName;
    QString databasePath;
};

// Main-window caption while a company file is open.
QString companyCaption(const QString& denomination);

class CompanySession
{
public:
    CompanySession(TDM& dm, const PathBuilder& paths, const Clock& clock, const LoginState& login);

    // Opens the company file `idDos` among the `DOSSIERS` rows of the logged-in user, on its default
    // fiscal year. Throws CompanyRefused when the list is empty or the user may not open that file,
    // and the database's or the path's error otherwise; a failed opening leaves no company open.
    const CompanyState& open(qint64 idDos);
    // Reconnects `VORTA` to another year of the open company and reopens its settings row, and makes
    // that year the company's DEFAULT_EXER, so that the company opens on it next time. When that
    // year cannot be opened the previous one is connected again and the error is thrown.
    void switchYear(const QString& fdbName);
    // "Fermer": rolls back what was not committed, disconnects, then hands over to the automatic backup.
    void close();

    bool isOpen() const { return m_state.has_value(); }
    const CompanyState& state() const { return *m_state; }
    QString databasePath(const QString& fdbName) const;

    // Called by close() after the database is disconnected.
    void setAutomaticBackup(std::function<void(const ClosedCompany&)> backup)
    {
        m_backup = std::move(backup);
    }

private:
    void connectYear(const QString& fdbName);
    void rememberYear(const QString& fdbName);
    void repairCompanyRows();
    void fillPeriods();
    void ensureThirdParties();
    bool stockMenusHidden();
    void lockOlderDocuments();
    void fillCompanyIdentity();
    void passUserToDatabase();

    TDM& m_dm;
    PathBuilder m_paths;
    const Clock& m_clock;
    const LoginState& m_login;
    std::optional<CompanyState> m_state;
    std::function<void(const ClosedCompany&)> m_backup;
};

} // namespace vorta
