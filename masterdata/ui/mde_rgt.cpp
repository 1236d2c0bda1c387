/*
 * Builds the grid of the payment modes over REGLEMENTS, with the account column looked up in
 * COMPTES, and puts three of its columns under the user's rights.
 */
#include "masterdata/ui/mde_rgt.h"

#include "core/dm/tdm.h"

namespace vorta::masterdata::ui {

using widgets::GridColumn;

TMDE_RGT::TMDE_RGT(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : ReferenceListScreen(dm, ui, rights, dm.ds("REGLEMENTS"), QString::fromUtf8("Modes de règlement"),
                          parent)
{
    setObjectName(QStringLiteral("MDE_RGT"));
    setColumns({GridColumn::plain("LIBELLE", "Libelles"), GridColumn::check("REFACTION", "REFACTION"),
                GridColumn::check("TIMBRE", "TIMBRE"),
                GridColumn::lookup("ID_COMPTE", "COMPTE", dm.ds("COMPTES"), "ID_CPTE", "NOM_CPTE"),
                GridColumn::check("REG_V_C", "REG V C")});
    addNavigator();
    // Only a request: FormShow withdraws it when the user lacks the `ajouter` right.
    setAppending(true);
    // The wholesale and counter-sale flags stay open to everybody.
    governByRights({"LIBELLE", "ID_COMPTE", "TIMBRE"});
}

} // namespace vorta::masterdata::ui
