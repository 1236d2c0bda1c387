/*
 * Builds the one-column list of the qualities; as `governByRights` is not called, no column is
 * locked by rights.
 */
#include "masterdata/ui/qualites.h"

#include "core/dm/tdm.h"

namespace vorta::masterdata::ui {

using widgets::GridColumn;

TQUALITES::TQUALITES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : ReferenceListScreen(dm, ui, rights, dm.ds("QUALITES"), QStringLiteral("Qualités"), parent)
{
    // A second name for the base class's grid.
    QUALITESGRID = cxGrid1;
    setColumns({GridColumn::plain("QUALITE", "QUALITE")});
    addNavigator();
    setAppending(true);
}

} // namespace vorta::masterdata::ui
