/*
 * Keeps what sets the sales kinds apart as data in one table and answers lookups by number from
 * it. The builder fills one entry per kind in menu order, and the datasets each kind needs are
 * derived from its number on the way in. The public functions all go through the same static
 * table, built on first use and constant afterwards, so the references they return stay valid
 * while the program runs.
 */
#include "sales/sales_kind.h"

namespace vorta::sales {

using documents::KindTable;
using documents::StockMove;

namespace {

// The sets add up: kinds 3 and 6 get only the five common names, kind 10 gets eight with the
// transport lists, kinds 2, 5 and 7 nine with the depots, and kind 1 ten with the communes.
QStringList referencesOf(int nature)
{
    QStringList names{"UNITES", "DEVISES", "REGLEMENTS", "ARTICLES", "CODE_TLS"};
    if (nature == 1 || nature == 2 || nature == 5 || nature == 7 || nature == 10)
        names << "DESTINATION"
              << "CAMIONS"
              << "CHAUFFEURS";
    if (nature == 1 || nature == 2 || nature == 5 || nature == 7)
        names << "MAGAZINS";
    if (nature == 1)
        names << "COMMUNES";
    return names;
}

std::vector<SalesKind> buildKinds()
{
    std::vector<SalesKind> kinds;
    // Takes the kind by value, so the caller's `k` can be refilled afterwards. The nature must be
    // set before this call, because the reference datasets are derived from it.
    auto add = [&](SalesKind k) {
        k.referenceDatasets = referencesOf(k.nature);
        kinds.push_back(std::move(k));
    };
    SalesKind k;

    k = {};
    k.nature = 1;
    k.menuCaption = "Factures de ventes";
    k.command = "Facruresdeventes1Click";
    k.screenNumber = 16;
    k.listTitle = "Liste Factures de ventes";
    k.numberColumn = "N° FACT";
    k.gridPopup = "AdvPopupMenu2";
    k.printPopup = "AdvPopupMenu1";
    k.listRightsRow = 16;
    add(k);

    k = {};
    k.nature = 2;
    k.menuCaption = "Bons de livraison";
    k.command = "Bonsdelivraison1Click";
    k.screenNumber = 17;
    k.listTitle = "Liste Bons de livraison";
    k.numberColumn = "N° B.L.";
    k.gridPopup = "AdvPopupMenu2";
    k.printPopup = "AdvPopupMenu4";
    k.listRightsRow = 17;
    k.addTitle = "Edition Bon de Livraison";
    k.modifyTitle = "Edition Bon de livraison";
    k.numberLabel = "N° B.L.";
    add(k);

    // A counter sale being changed keeps the screen's own title: only adding prepares it.
    k = {};
    k.nature = 3;
    k.menuCaption = "Ventes au comptoire";
    k.command = "icketsdecaisse1Click";
    k.screenNumber = 41;
    k.listTitle = "Reçu de caisse";
    k.numberColumn = "N° B.L.";
    k.printPopup = "AdvPopupMenu4";
    k.listRightsRow = 41;
    k.addTitle = "Edition Vente au comptoire";
    k.numberLabel = "N° B.L.";
    add(k);

    k = {};
    k.nature = 5;
    k.menuCaption = "Factures d'avoir";
    k.command = "Avoirvente1Click";
    k.screenNumber = 18;
    k.listTitle = "Liste des factures d'avoir clients";
    k.numberColumn = "N° FACT";
    k.gridPopup = "AdvPopupMenu3";
    k.printPopup = "AdvPopupMenu6";
    k.listRightsRow = 18;
    k.addTitle = k.modifyTitle = "Edition Factures d'avoir";
    k.costColumnShown = true;
    k.stock = StockMove::Entry;
    add(k);

    // The reset matters here: without it a cession would inherit screen number 18, the grid popup
    // and the stock entry of the credit notes above.
    k = {};
    k.nature = 6;
    k.menuCaption = "Factures de cessions";
    k.command = "Facturesdecessions1Click";
    k.listTitle = "Liste Factures de cessions";
    k.numberColumn = "N° FACT";
    k.printPopup = "AdvPopupMenu5";
    k.addTitle = k.modifyTitle = "Edition Facture de Cession";
    add(k);

    k = {};
    k.nature = 7;
    k.menuCaption = "Bons de retour";
    k.command = "Bonderetour1Click";
    k.screenNumber = 18;
    k.listTitle = "Liste des bon de retour";
    k.numberColumn = "N° BON";
    k.gridPopup = "AdvPopupMenu3";
    k.printPopup = "AdvPopupMenu7";
    k.listRightsRow = 18;
    k.addTitle = k.modifyTitle = "Edition bon de retour";
    k.costColumnShown = true;
    k.stock = StockMove::Entry;
    add(k);

    k = {};
    k.nature = 10;
    k.menuCaption = "Bons d'enlevement";
    k.command = "Bonsdenlevements1Click";
    k.screenNumber = 36;
    k.listTitle = "Liste Bons d'enlevement";
    k.numberColumn = "N° B.E.";
    k.gridPopup = "AdvPopupMenu8";
    k.listRightsRow = 36;
    k.addTitle = k.modifyTitle = "Edition bon d'enlevement";
    // Both this and the balance flag below must be set for SalesList::prepareNewDocument to zero
    // the three header flags.
    k.stock = StockMove::None;
    k.addsToBalance = false;
    add(k);
    return kinds;
}

} // namespace

const KindTable& salesKindTable()
{
    static const KindTable table(buildKinds(), QStringLiteral("NATURE_SORTIE"),
                                 QStringLiteral("sales document"));
    return table;
}

const std::vector<SalesKind>& salesKinds()
{
    return salesKindTable().all();
}

bool isSalesKind(int nature)
{
    return salesKindTable().contains(nature);
}

const SalesKind& salesKind(int nature)
{
    return salesKindTable().at(nature);
}

bool bringsStockBack(int nature)
{
    // An unknown number gives null and so false here, whereas salesKind throws for it.
    const SalesKind* k = salesKindTable().find(nature);
    return k && k->stock == StockMove::Entry;
}

} // namespace vorta::sales
