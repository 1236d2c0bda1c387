/*
 * Lists the drivers of CHAUFFEURS in a one-column grid where rows can be appended; the
 * reference-list base class does the rest.
 */
#include "masterdata/ui/chauffeurs.h"

#include "core/dm/tdm.h"

namespace vorta::masterdata::ui {

using widgets::GridColumn;

TCHAUFFEURS::TCHAUFFEURS(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : ReferenceListScreen(dm, ui, rights, dm.ds("CHAUFFEURS"), QStringLiteral("Liste des chauffeurs"), parent)
{
    setColumns({GridColumn::plain("NOM", "NOMS ET PRENOMS")});
    addNavigator();
    setAppending(true);
}

} // namespace vorta::masterdata::ui
