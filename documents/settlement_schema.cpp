/*
 * Describes settlements to the document machinery as data built once. buildSettlementSchema names
 * the table, columns and parameters, sets the numbering and points at the kind table, whose
 * entries settlementKind fills. Both accessors build their object on the first call and return
 * that same object afterwards.
 */
#include "documents/settlement_schema.h"

namespace vorta::documents {

namespace {

DocumentSchema buildSettlementSchema()
{
    DocumentSchema s;
    s.name = QStringLiteral("SETTLEMENT");
    s.headerDataset = QStringLiteral("REGLT_TIERS");
    s.headerTable = QStringLiteral("REGL_TIERS");
    s.key = QStringLiteral("ID_REGL");
    s.number = QStringLiteral("NUM_PIECE");
    s.date = QStringLiteral("DATE_REGT");
    s.kind = QStringLiteral("TYPE_REGT");
    s.party = QStringLiteral("ID_TIER");
    s.kindParam = QStringLiteral("type_reg");
    s.fromParam = QStringLiteral("D1");
    s.toParam = QStringLiteral("D2");
    s.noGridFilter = QStringLiteral("AND ID_REGL IS NOT NULL");
    s.selectSlots = {{QStringLiteral("GRID_FILTER"), 4}};
    // One integer series per kind, 0 until the row is numbered.
    using documents::NumberInput;
    s.numbering.perKind = {QStringLiteral("NUM_RGLT"),
                           {NumberInput::Kind},
                           QStringLiteral("REGL_TIERS.NUM_PIECE"),
                           {NumberInput::Kind}};
    s.numbering.unnumbered = QStringLiteral("0");
    s.numbering.width = 0;
    // The schema holds only a pointer, which stays valid because settlementKinds returns a static
    // object and not a temporary.
    s.kinds = &settlementKinds();
    return s;
}

// Sets what the four kinds have in common, such as no stock movement and no numbering per depot.
// `screen` serves as both the screen number and the rights row.
DocumentKind settlementKind(int nature, const char* caption, const char* command, int screen,
                            const char* title)
{
    DocumentKind k;
    k.nature = nature;
    // Captions contain accented letters and are decoded as UTF-8; the command names are plain
    // ASCII, for which Latin-1 is enough.
    k.menuCaption = QString::fromUtf8(caption);
    k.command = QString::fromLatin1(command);
    k.screenNumber = screen;
    k.listTitle = QString::fromUtf8(title);
    k.listRightsRow = screen;
    k.stock = StockMove::None;
    k.numberedPerDepot = false;
    k.referenceDatasets = {QStringLiteral("COMPTES")};
    return k;
}

} // namespace

const KindTable& settlementKinds()
{
    using namespace settlement_kinds;
    using namespace settlement_screens;
    // Both credit-note kinds go to screen 26 along with customer payments; only supplier payments
    // use 28.
    static const KindTable kinds(
        {settlementKind(CustomerPayment, "Règlements Clients", "ReglementsClients1Click", CustomerSettlements,
                        "Reglements clients"),
         settlementKind(CustomerCreditNote, "Avoirs commercials Clients", "AvoirscommercialsClients1Click",
                        CustomerSettlements, "Avoir commercial clients"),
         settlementKind(SupplierPayment, "Règlements Fournisseurs", "RglementsFournisseurs1Click",
                        SupplierSettlements, "Reglements fournisseurs"),
         settlementKind(SupplierCreditNote, "Avoirs commercials Fournisseurs",
                        "AvoirscommercialsFournisseurs1Click", CustomerSettlements,
                        "Avoir commercial Fournisseurs")},
        QStringLiteral("TYPE_REGT"), QStringLiteral("settlement"));
    return kinds;
}

const DocumentSchema& settlementSchema()
{
    // Building the schema calls settlementKinds, so the kind table is complete first and, as
    // statics are destroyed in reverse order, outlives the schema that points to it.
    static const DocumentSchema schema = buildSettlementSchema();
    return schema;
}

} // namespace vorta::documents
