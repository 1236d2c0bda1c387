/*
 * Shows MARQUES in one plain column that follows the rights passed in; setAppending is not called,
 * so the base class's default for new rows stands.
 */
#include "masterdata/ui/marques.h"

#include "core/dm/tdm.h"

namespace vorta::masterdata::ui {

using widgets::GridColumn;

TMARQUES::TMARQUES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : ReferenceListScreen(dm, ui, rights, dm.ds("MARQUES"), QStringLiteral("Marques"), parent)
{
    setColumns({GridColumn::plain("MARQUE", "MARQUES")});
    addNavigator();
    governByRights({"MARQUE"});
}

} // namespace vorta::masterdata::ui
