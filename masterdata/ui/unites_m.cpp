/*
 * Sets up the units list as one UNITE column over the UNITES dataset, with navigator, appending
 * and rights on that column.
 */
#include "masterdata/ui/unites_m.h"

#include "core/dm/tdm.h"

namespace vorta::masterdata::ui {

using widgets::GridColumn;

TUNITES_M::TUNITES_M(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : ReferenceListScreen(dm, ui, rights, dm.ds("UNITES"), QString::fromUtf8("Unités de mesure"), parent)
{
    setColumns({GridColumn::plain("UNITE", "UNITES")});
    addNavigator();
    setAppending(true);
    governByRights({"UNITE"});
}

} // namespace vorta::masterdata::ui
