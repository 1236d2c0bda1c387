/*
 * Describes purchase documents as data: the shared stock entry schema adapted by build(), and a
 * table of two kinds filled by kind(). purchaseSchema() and purchaseKinds() each build their
 * object on the first call and hand out the same one afterwards. The schema points at the kind
 * table while the table never calls back into the schema, so either may be asked for first.
 */
#include "purchases/purchase_schema.h"

#include "stock/other_movement_schema.h"

namespace vorta::purchases {

namespace {

// Starts from the shared entry schema and sets only what purchases need differently, so a change
// made in stock also reaches purchases wherever it is not overridden below.
documents::DocumentSchema build()
{
    documents::DocumentSchema s = stock::entryDocumentSchema(
        QStringLiteral("PURCHASES"), QStringLiteral("NUM_DOS"), QStringLiteral("NUM_DOS_IMPORTATION"));
    s.numbering.unnumbered = QStringLiteral("0");
    s.numbering.width = 0;
    s.life = {documents::FirstDate::LatestOrYearStart, documents::FiscalYearRule::Period,
              documents::NewHeader::Appended};
    // A plain pointer is enough here: it refers to a function-local static, which lasts until the
    // program ends.
    s.kinds = &purchaseKinds();
    // As the header's rules total a purchase (net = total including tax + other taxes + duty - discount).
    s.totals.sums = {{QStringLiteral("TOTAL_HT_AVANT_REMISE"), QStringLiteral("HT_AVANT_REMISE")},
                     {QStringLiteral("TOTAL_HT"), QStringLiteral("HT")},
                     {QStringLiteral("TOTAL_TVA"), QStringLiteral("TVA")}};
    s.totals.ht = QStringLiteral("TOTAL_HT");
    s.totals.vat = QStringLiteral("TOTAL_TVA");
    s.totals.ttc = QStringLiteral("TOTAL_TTC");
    s.totals.otherTaxes = QStringLiteral("AUTRES_TAXES");
    s.totals.paymentMode = QStringLiteral("ID_REGLEMENT");
    s.totals.stamp = QStringLiteral("TIMBRE");
    s.totals.discount = QStringLiteral("REMISE");
    s.totals.net = QStringLiteral("NET_A_PAYER");
    return s;
}

documents::DocumentKind kind(int nature, const char* caption, const char* command, int screen,
                             const char* title, const char* entryTitle, documents::StockMove move)
{
    documents::DocumentKind k;
    k.nature = nature;
    k.menuCaption = QString::fromUtf8(caption);
    k.command = QString::fromUtf8(command);
    k.screenNumber = screen;
    k.listTitle = QString::fromUtf8(title);
    k.numberColumn = QStringLiteral("B.R.");
    // The screen number doubles as the rights row, so renumbering a screen also changes which
    // rights apply to its list.
    k.listRightsRow = screen;
    k.addTitle = k.modifyTitle = QString::fromUtf8(entryTitle);
    k.costColumnShown = true;
    k.stock = move;
    k.numberedPerDepot = false;
    k.referenceDatasets = {QStringLiteral("MAGAZINS"),    QStringLiteral("REGLEMENTS"),
                           QStringLiteral("DESTINATION"), QStringLiteral("CAMIONS"),
                           QStringLiteral("CHAUFFEURS"),  QStringLiteral("ALL_FOURNISSEURS"),
                           QStringLiteral("DEVISES")};
    return k;
}

} // namespace

const documents::KindTable& purchaseKinds()
{
    // Both kinds are stored as entries and told apart by NATURE_ENTREE, but they move stock in
    // opposite ways: 2 counts as Entry, 4 as Exit.
    static const documents::KindTable kinds(
        {kind(kPurchase, "Locaux", "Locales1Click", kPurchaseScreen, "Liste  des achats locaux",
              "Edition facure d'achat", documents::StockMove::Entry),
         kind(kCreditNote, "Avoirs achats", "Avoirsachats1Click", kCreditNoteScreen,
              "Liste  des achats locaux", "Edition facture d'avoir sur achat", documents::StockMove::Exit)},
        QStringLiteral("NATURE_ENTREE"), QStringLiteral("purchase document"));
    return kinds;
}

const documents::DocumentSchema& purchaseSchema()
{
    static const documents::DocumentSchema schema = build();
    return schema;
}

} // namespace vorta::purchases
