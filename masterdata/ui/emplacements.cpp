#include "masterdata/ui/emplacements.h"

#include "core/dm/tdm.h"

namespace vorta::masterdata::ui {

using widgets::GridColumn;

TEMPLACEMENTS::TEMPLACEMENTS(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : ReferenceListScreen(dm, ui, rights, dm.ds("EMPLACEMENTS"), QStringLiteral("Liste des emplacements"),
                          parent)
{
    setColumns({GridColumn::plain("EMPLACEMENT", "EMPLACEMENTS")});
    addNavigator();
    setAppending(true);
    // Enter goes on to the next cell: the next location's, the list having a single column.
    connect(cxGrid1, &widgets::DatasetGrid::editSubmitted, this, [this] {
        if (cxGrid1->editNextColumn())
            return;
        const QModelIndex at = cxGrid1->currentIndex();
        const QModelIndex below = at.sibling(at.row() + 1, at.column());
        if (below.isValid())
            cxGrid1->setCurrentIndex(below);
    });
}

} // namespace vorta::masterdata::ui
