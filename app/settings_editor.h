#pragma once
// The settings row `PARAMETRES` of the open fiscal year as the settings form edits it. Saving applies
// the switches that shape the shared datasets at once (sort order, article queries, quantity decimals).
#include "core/commands/login_state.h"

#include <QStringList>

namespace vorta {

class TDM;

inline constexpr auto kSettingsRefusedMessage = "Vous n'avez pas pour modifier les paramètres";

// True when the logged-in user may open the settings: a super-administrator whose rights row 1 has
// MODIFIER.
bool maySettings(TDM& dm, const LoginState& login);

// The datasets the settings form picks from (codes, communes, payment modes, depots).
const QStringList& settingsLookupDatasets();

// The pallet-count rounding choices of NEW_SQL (value = index + 1).
const QStringList& palletRoundingChoices();

class SettingsEditor
{
public:
    explicit SettingsEditor(TDM& dm) : m_dm(dm) {}

    // When the form is shown: a row without NEW_SQL is given 1 ("Ne pas arrondi") at once. Returns
    // the index of the rounding choice to select.
    int prepare();
    // "Valider": NEW_SQL from the choice when still empty, post, commit (keeping the context), then
    // the switches applied to the datasets.
    void validate(int roundingIndex);
    // "Annuler": drops the pending edit and rolls the company database back (keeping the context).
    void cancel();

private:
    TDM& m_dm;
};

} // namespace vorta
