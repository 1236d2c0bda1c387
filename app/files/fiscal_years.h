#pragma once
// The fiscal years of the open company file, as the company panel handles them: switching the open
// year, deleting a year with its database, and the settings form of the open year behind its rights
// check.
#include "app/company_session.h"
#include "app/files/files_env.h"

#include <functional>
#include <optional>
#include <vector>

namespace vorta::files {

inline constexpr auto kSelectYearMessage = "Selectionner un exercice";
inline constexpr auto kYearInUseMessage = "Impossible de supprimer un exercice encours d'utilisation";
inline constexpr auto kConfirmYearDeleteMessage = "Confirmer la suppression de l'exercice";

class FiscalYears
{
public:
    FiscalYears(FilesEnv env, CompanySession& session);

    // The icons of the company's years from `exercices` (the default year marked).
    std::vector<FiscalYearItem> yearItems();

    // "Changer" and a double-click: nothing when `selected` is empty; otherwise the open year becomes
    // `selected` (the session's errors are thrown, the previous year staying open).
    void switchTo(const QString& selected);

    // "Supprimer": refuses without a selection and for the open year, asks three times, drops the
    // year's database and removes its row (when the database cannot be dropped, asks whether to remove
    // the row alone). The open year stays open. The icons afterwards, or nothing when nothing was done.
    std::optional<std::vector<FiscalYearItem>> deleteYear(const QString& selected);

    // "Paramètres": a super-administrator whose rights row 1 has MODIFIER gets `show` (the settings
    // form, shown modally) with its lookup datasets open; others get the refusal. False when refused.
    bool openSettings(const std::function<void()>& show);

private:
    FilesEnv m_env;
    CompanySession& m_session;
};

} // namespace vorta::files
