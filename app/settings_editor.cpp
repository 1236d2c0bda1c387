/*
 * Guards, loads, saves and undoes the settings row held by PARAMETRES. A caller checks
 * maySettings, then calls prepare to open the dataset and learn which rounding choice to select,
 * and ends with validate or cancel, which both act on the transaction TR_VORTA.
 */
#include "app/settings_editor.h"

#include "core/commands/rights.h"
#include "core/dm/tdm.h"

namespace vorta {

bool maySettings(TDM& dm, const LoginState& login)
{
    const bool super = isSuperAdmin(dm, login);
    return super && rightsFor(dm, 1).modifier;
}

const QStringList& settingsLookupDatasets()
{
    static const QStringList names{QStringLiteral("CODE_TVA"),   QStringLiteral("CODE_TAP"),
                                   QStringLiteral("CODE_TLS"),   QStringLiteral("COMMUNES"),
                                   QStringLiteral("REGLEMENTS"), QStringLiteral("MAGAZINS")};
    return names;
}

const QStringList& palletRoundingChoices()
{
    static const QStringList choices{QStringLiteral("Ne pas arrondi"), QStringLiteral("Arrondi Sup +"),
                                     QStringLiteral("Arrondi Inf -"), QStringLiteral("Arrondi + ou -")};
    return choices;
}

int SettingsEditor::prepare()
{
    data::Dataset& p = m_dm.PARAMETRES();
    if (!p.isActive())
        p.open();
    if (p.isEmpty())
        return 0;
    data::Field& rounding = p.field(QStringLiteral("NEW_SQL"));
    if (rounding.isNull()) {
        p.edit();
        rounding.setValue(1);
        p.post();
        return 0;
    }
    // NEW_SQL counts from 1 and the list from 0: a stored 3 gives index 2, "Arrondi Inf -". Values
    // outside 1 to 4, such as 0 or 5, fall back to index 0.
    const int index = int(rounding.asInt()) - 1;
    return index >= 0 && index < palletRoundingChoices().size() ? index : 0;
}

void SettingsEditor::validate(int roundingIndex)
{
    data::Dataset& p = m_dm.PARAMETRES();
    if (p.isEmpty())
        return;
    if (p.field(QStringLiteral("NEW_SQL")).isNull())
        p.field(QStringLiteral("NEW_SQL")).setValue(roundingIndex + 1);
    if (p.isEditing())
        p.post();
    // The row is committed before the switches are applied; the second commit covers any work
    // applyCompanySwitches leaves in this transaction.
    m_dm.TR_VORTA.commitRetaining();
    m_dm.applyCompanySwitches();
    m_dm.TR_VORTA.commitRetaining();
}

void SettingsEditor::cancel()
{
    data::Dataset& p = m_dm.PARAMETRES();
    if (p.isEditing())
        p.cancel();
    m_dm.TR_VORTA.rollbackRetaining();
    // The row on screen must be what the database holds again.
    p.refresh();
}

} // namespace vorta
