/*
 * Puts a single-column grid over the shared DEVISES dataset, with appending on and DEVISE named to
 * governByRights, so that the column follows the rights passed in.
 */
#include "masterdata/ui/devises.h"

#include "core/dm/tdm.h"

namespace vorta::masterdata::ui {

using widgets::GridColumn;

TDEVISES::TDEVISES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : ReferenceListScreen(dm, ui, rights, dm.ds("DEVISES"), QStringLiteral("Devises"), parent)
{
    setColumns({GridColumn::plain("DEVISE", "DEVISES")});
    addNavigator();
    setAppending(true);
    governByRights({"DEVISE"});
}

} // namespace vorta::masterdata::ui
