/*
 * Puts three plain columns, a navigator and appending on the shared DESTINATION dataset, and
 * leaves the rest of the behaviour to ReferenceListScreen.
 */
#include "masterdata/ui/destination.h"

#include "core/dm/tdm.h"

namespace vorta::masterdata::ui {

using widgets::GridColumn;

TDESTINATION::TDESTINATION(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : ReferenceListScreen(dm, ui, rights, dm.ds("DESTINATION"), QStringLiteral("Destinations"), parent)
{
    setColumns({GridColumn::plain("DEPRAT", "DEPRAT"), GridColumn::plain("ARRIVE", "ARRIVE"),
                GridColumn::plain("PU_TR", "PRIX U.")});
    addNavigator();
    setAppending(true);
}

} // namespace vorta::masterdata::ui
