#include "purchases/purchase_schema.h"

namespace vorta::purchases {

namespace {

documents::DocumentSchema build()
{
    using documents::NumberInput;
    documents::DocumentSchema s;
    s.name = QStringLiteral("PURCHASES");
    s.headerDataset = QStringLiteral("ENTET_ENTREES");
    s.headerTable = QStringLiteral("ENTETE_ENTREES");
    s.key = QStringLiteral("ID_ENT_ENT");
    s.number = QStringLiteral("NUM_DOS");
    s.date = QStringLiteral("DATE_FACT");
    s.kind = QStringLiteral("NATURE_ENTREE");
    s.party = QStringLiteral("ID_FOURN");
    s.depot = QStringLiteral("ID_MAGAZIN");
    s.linesDataset = QStringLiteral("ENTREES");
    s.linesTable = QStringLiteral("ENTREES");
    s.lineKey = QStringLiteral("ID_ENTREE");
    s.lineHeaderKey = QStringLiteral("ID_ENTETE");
    s.linesParam = QStringLiteral("ID_ENT_ENT");
    s.kindParam = QStringLiteral("NATURE_ENTREE");
    s.fromParam = QStringLiteral("D1");
    s.toParam = QStringLiteral("D2");
    s.periodText = QStringLiteral("AND DATE_FACT BETWEEN :D1 AND :D2");
    s.selectSlots = {{QStringLiteral("PERIOD"), 2}, {QStringLiteral("GRID_FILTER"), 3}};
    s.noGridFilter = QStringLiteral("AND ID_ENT_ENT IS NOT NULL");
    s.numbering.perKind = {QStringLiteral("NUM_DOS_IMPORTATION"),
                           {NumberInput::Kind},
                           QStringLiteral("ENTETE_ENTREES.NUM_DOS"),
                           {NumberInput::Kind}};
    s.numbering.unnumbered = QStringLiteral("0");
    s.numbering.width = 0;
    s.kinds = &purchaseKinds();
    return s;
}

documents::DocumentKind kind(int nature, const char* caption, const char* command, int screen, const char* title,
                             const char* entryTitle, documents::StockMove move)
{
    documents::DocumentKind k;
    k.nature = nature;
    k.menuCaption = QString::fromUtf8(caption);
    k.command = QString::fromUtf8(command);
    k.screenNumber = screen;
    k.listTitle = QString::fromUtf8(title);
    k.numberColumn = QStringLiteral("B.R.");
    k.listRightsRow = screen;
    k.addTitle = k.modifyTitle = QString::fromUtf8(entryTitle);
    k.costColumnShown = true;
    k.stock = move;
    k.numberedPerDepot = false;
    k.referenceDatasets = {QStringLiteral("MAGAZINS"), QStringLiteral("REGLEMENTS"), QStringLiteral("DESTINATION"),
                           QStringLiteral("CAMIONS"), QStringLiteral("CHAUFFEURS"), QStringLiteral("ALL_FOURNISSEURS"),
                           QStringLiteral("DEVISES")};
    return k;
}

} // namespace

const documents::KindTable& purchaseKinds()
{
    static const documents::KindTable kinds(
        {kind(kPurchase, "Locaux", "Locales1Click", kPurchaseScreen, "Liste  des achats locaux",
              "Edition facure d'achat", documents::StockMove::Entry),
         kind(kCreditNote, "Avoirs achats", "Avoirsachats1Click", kCreditNoteScreen, "Liste  des achats locaux",
              "Edition facture d'avoir sur achat", documents::StockMove::Exit)},
        QStringLiteral("NATURE_ENTREE"), QStringLiteral("purchase document"));
    return kinds;
}

const documents::DocumentSchema& purchaseSchema()
{
    static const documents::DocumentSchema schema = build();
    return schema;
}

} // namespace vorta::purchases
