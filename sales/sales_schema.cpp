/*
 * Describes the exit documents to the shared document layer as one filled-in schema: dataset,
 * table and column names, numbering series, total columns and lifecycle rules. buildSchema fills
 * it, salesSchema keeps the single copy, and openExitDocuments hands that copy to the layer's list
 * opening. The save reads the same totals names when it sums a document, so a column renamed here
 * changes what is written there.
 */
#include "sales/sales_schema.h"

#include "core/dm/tdm.h"
#include "documents/document_list.h"
#include "sales/sales_common.h"
#include "sales/sales_kind.h"

namespace vorta::sales {

namespace {

documents::DocumentSchema buildSchema()
{
    using documents::NumberInput;
    documents::DocumentSchema s;
    s.name = QStringLiteral("SALES");
    s.headerDataset = QStringLiteral("ENTET_SORTIES");
    s.headerTable = QStringLiteral("ENTETE_SORTIES");
    s.key = QStringLiteral("ID_ENT_SORT");
    s.number = QStringLiteral("NUM_PIECE");
    s.date = QStringLiteral("DATE_PIECE");
    s.moment = QStringLiteral("DATETIME_PIECE");
    s.kind = QStringLiteral("NATURE_SORTIE");
    s.party = QStringLiteral("ID_CLIENT");
    s.depot = QStringLiteral("ID_MAGAZIN");
    s.linesDataset = QStringLiteral("SORTIES");
    s.linesTable = QStringLiteral("SORTIES");
    s.lineKey = QStringLiteral("ID_SORTIE");
    // A line's ID_ENTETE holds its header's ID_ENT_SORT; the two columns differ in name but must
    // carry the same value.
    s.lineHeaderKey = QStringLiteral("ID_ENTETE");
    s.linesParam = QStringLiteral("ID");
    s.lineArticle = QStringLiteral("ID_ARTICLE");
    s.kindParam = QStringLiteral("NATURE_SORTIE");
    s.fromParam = QStringLiteral("D1");
    s.toParam = QStringLiteral("D2");
    s.gridFilterSlot = QString::fromLatin1(select_slots::kGridFilter);
    // Starts with "and" because it continues an existing where clause; it holds for each row that
    // has a key, so it narrows nothing.
    s.noGridFilter = QStringLiteral("and ID_ENT_SORT is not null");
    // Both series of a kind share one lock: the other-exit screen numbers kind 10 per kind while
    // pick-up notes of the same kind may number per depot.
    const QString lock = QStringLiteral("ENTETE_SORTIES.NUM_PIECE");
    s.numbering.perKind = {
        QStringLiteral("NUM_ENTET_SORTIE"), {NumberInput::Kind}, lock, {NumberInput::Kind}};
    // The number depends on kind and depot but the lock on kind alone, so two depots numbering the
    // same kind take the same lock.
    s.numbering.perKindAndDepot = {QStringLiteral("NUM_ENTET_SORTIE_MAG"),
                                   {NumberInput::Kind, NumberInput::Depot},
                                   lock,
                                   {NumberInput::Kind}};
    s.numbering.perDepotSwitch = QStringLiteral("NUM_FACT_MAGAZIN");
    // The depot box shows the next number of every depot once a save or a conversion drew one.
    s.numbering.drawnInDepot = [](TDM& dm, int kind) { detail::fillDepotNumbers(dm, kind); };
    // The save totals a document by them too (SaveSalesDocument::headerTotals).
    s.totals.sums = {{QStringLiteral("TOTAL_HT_AVANT_REMISE"), QStringLiteral("HT_AVANT_REMISE")},
                     {QStringLiteral("TOTAL_HT"), QStringLiteral("HT")},
                     {QStringLiteral("TOTAL_TVA"), QStringLiteral("TVA")},
                     {QStringLiteral("AUTRES_TAXES"), QStringLiteral("AUTRES_TAXES")},
                     {QStringLiteral("TOTAL_CONSOMMATION"), QStringLiteral("CONSOMATION")}};
    s.totals.ht = QStringLiteral("TOTAL_HT");
    s.totals.vat = QStringLiteral("TOTAL_TVA");
    s.totals.ttc = QStringLiteral("TOTAL_TTC");
    s.totals.otherTaxes = QStringLiteral("AUTRES_TAXES");
    s.totals.paymentMode = QStringLiteral("ID_REGLEMENT");
    s.totals.stamp = QStringLiteral("TIMBRE");
    s.totals.discount = QStringLiteral("REMISE");
    // Net is TOTAL_TTC + AUTRES_TAXES + TIMBRE - REMISE: 119 + 2 + 1 - 5 gives 117.
    s.totals.net = QStringLiteral("TOTAL_FACTURE");
    s.totals.vatExempt = QStringLiteral("IS_FRANCHISE");
    s.totals.waivedVat = QStringLiteral("FRANCHISE");
    s.life = {documents::FirstDate::LatestUnlessDateSwitch, documents::FiscalYearRule::Period,
              documents::NewHeader::Appended};
    // Only the address is kept, so the table must live as long as the schema.
    s.kinds = &salesKindTable();
    return s;
}

} // namespace

const documents::DocumentSchema& salesSchema()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The depot switch is stored by name, not by value, so no company setting is frozen here.
    static const documents::DocumentSchema schema = buildSchema();
    return schema;
}

void openExitDocuments(TDM& dm, int kind, const QDate& from, const QDate& to)
{
    // The schema already names the kind and period parameters, so only their values are passed.
    documents::openListDocuments(dm, salesSchema(), kind, from, to);
}

} // namespace vorta::sales
