/*
 * Defines two sister screens, one for expense families and one for receipt families, which differ
 * in dataset, titles and object name; both show a family with its account and accept new rows.
 */
#include "masterdata/ui/familles_charges.h"

#include "core/dm/tdm.h"

namespace vorta::masterdata::ui {

using widgets::GridColumn;

TFAMILLE_DEPENSES::TFAMILLE_DEPENSES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : ReferenceListScreen(dm, ui, rights, dm.ds("FAMILLES_DEPENSES"), QStringLiteral("Famille de depenses"),
                          parent)
{
    // The object name is singular, unlike the dataset name FAMILLES_DEPENSES, so a search by
    // object name must use this spelling.
    setObjectName(QStringLiteral("FAMILLE_DEPENSES"));
    setColumns({GridColumn::plain("FAMILLE", "FAMILLES DE DEPENSES"), GridColumn::plain("CPTE", "CPTE")});
    addNavigator();
    setAppending(true);
}

TFAMILLES_RECETTES::TFAMILLES_RECETTES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : ReferenceListScreen(dm, ui, rights, dm.ds("FAMILLES_RECETTES"), QStringLiteral("Familles de recettes"),
                          parent)
{
    setObjectName(QStringLiteral("FAMILLES_RECETTES"));
    setColumns({GridColumn::plain("FAMILLE", "FAMILLES DE RECETTES"), GridColumn::plain("CPTE", "CPTE")});
    addNavigator();
    setAppending(true);
}

} // namespace vorta::masterdata::ui
