/*
 * Builds the article-family grid, one name column and four account columns, and adds a caption for
 * the accounts to the inherited layout.
 */
#include "masterdata/ui/familles_articles.h"

#include "core/dm/tdm.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vorta::masterdata::ui {

using widgets::GridColumn;

TFAMILLES_ARTICLES::TFAMILLES_ARTICLES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : ReferenceListScreen(dm, ui, rights, dm.ds("FAMILLES_ARTICLES"), QStringLiteral("Familles de produits"),
                          parent)
{
    setColumns({GridColumn::plain("FAMILLE", "FAMILLES"), GridColumn::plain("CPTE_ACHAT", "ACHATS"),
                GridColumn::plain("CPTE_STOCK", "STOCK"), GridColumn::plain("CPTE_CONSOMMATION", "CONS."),
                GridColumn::plain("CPTE_PRODUIT", "PRODUIT")});
    auto* band = new QLabel(QStringLiteral("Comptes Comptable"), this);
    band->setAlignment(Qt::AlignRight);
    // Index 1 places the caption after the first item the base class put in m_body, so a change to
    // that layout's order moves it.
    m_body->insertWidget(1, band);
    addNavigator();
    setAppending(true);
    governByRights({"FAMILLE", "CPTE_ACHAT", "CPTE_CONSOMMATION", "CPTE_PRODUIT"});
}

} // namespace vorta::masterdata::ui
