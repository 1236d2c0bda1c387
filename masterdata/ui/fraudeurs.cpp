/*
 * Sets up the grid over the shared FRAUDEURS dataset, with its own window title and a new caption
 * on the inherited cxLabel1.
 */
#include "masterdata/ui/fraudeurs.h"

#include "core/dm/tdm.h"

#include <QPushButton>

namespace vorta::masterdata::ui {

using widgets::GridColumn;

TFRAUDEURS::TFRAUDEURS(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : ReferenceListScreen(dm, ui, rights, dm.ds("FRAUDEURS"), QStringLiteral("Liste des fraudeurs"), parent)
{
    setObjectName(QStringLiteral("FRAUDEURS"));
    setWindowTitle(QStringLiteral("FRAUDEURS"));
    setColumns({GridColumn::plain("ADRESSE", "ADRESSE"), GridColumn::plain("RC", "R.C."),
                GridColumn::plain("NOM", "NOM")});
    // setAppending is not called here, so the base class's default for new rows stands.
    addNavigator();
    cxLabel1->setText(QStringLiteral("Fermer"));
}

} // namespace vorta::masterdata::ui
