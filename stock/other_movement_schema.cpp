/*
 * Describes other exits and other entries to the generic document layer as data: a schema for
 * tables, columns and numbering, and a kind for menus, rights and titles. The exit schema starts
 * as a copy of the sales schema and overrides a few fields, while the entry schema is filled in
 * field by field by a builder that other entry families can reuse. Accessors build each
 * description on first use and return the same constant object afterwards. Opening and closing the
 * entry list is passed on to the document layer, which finds its dataset through the schema.
 */
#include "stock/other_movement_schema.h"

#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "documents/document_list.h"
#include "sales/sales_schema.h"

namespace vorta::stock {

namespace {

// Changes a copy of the sales schema, so nothing set here reaches the sales documents.
documents::DocumentSchema buildExitSchema()
{
    // The header query, the columns and the series lock are the sales documents' own; a number of
    // kind 10 is drawn per kind whatever the company's per-depot switch, as plain text.
    documents::DocumentSchema s = sales::salesSchema();
    s.name = QStringLiteral("OTHER_EXITS");
    // With the per-depot rule and its switch emptied, the per-kind rule inherited from sales is
    // the one left in force.
    s.numbering.perKindAndDepot = {};
    s.numbering.perDepotSwitch.clear();
    s.numbering.unnumbered.clear();
    s.numbering.width = 0;
    s.life = {documents::FirstDate::Today, documents::FiscalYearRule::Year, documents::NewHeader::Numbered};
    // The sales kinds are not carried over; this family's kind comes from otherExitKind.
    s.kinds = nullptr;
    return s;
}

documents::DocumentSchema buildEntrySchema()
{
    return entryDocumentSchema(QStringLiteral("OTHER_ENTRIES"), QStringLiteral("NUM_FACT"),
                               QStringLiteral("NUM_ENTET_ENTREE"));
}

documents::DocumentKind buildExitKind()
{
    documents::DocumentKind k;
    k.nature = kOtherMovementKind;
    k.menuCaption = QStringLiteral("Bons de sorties");
    k.command = QStringLiteral("Autressorties1Click");
    k.screenNumber = 20;
    k.listTitle = QStringLiteral("Liste bons de sorties");
    k.numberColumn = QStringLiteral("N° BON");
    k.listRightsRow = 20;
    k.addTitle = k.modifyTitle = QStringLiteral("Edition bons de sorties");
    k.costColumnShown = true;
    // The document moves stock out but adds nothing to a balance, in keeping with kNoThirdParty as
    // its client.
    k.stock = documents::StockMove::Exit;
    k.addsToBalance = false;
    k.numberedPerDepot = false;
    k.referenceDatasets = {QStringLiteral("UNITES"), QStringLiteral("TYPE_AUTRES_SORTIES"),
                           QStringLiteral("ARTICLES"), QStringLiteral("MAGAZINS")};
    return k;
}

documents::DocumentKind buildEntryKind()
{
    documents::DocumentKind k;
    k.nature = kOtherMovementKind;
    k.menuCaption = QStringLiteral("Bons d'entrees");
    k.command = QStringLiteral("AutresEntres1Click");
    k.screenNumber = 14;
    k.listTitle = QStringLiteral("Liste bons d'entrée");
    k.numberColumn = QStringLiteral("N° BON");
    k.listRightsRow = 14;
    k.addTitle = k.modifyTitle = QStringLiteral("Edition bon d'entrée");
    k.costColumnShown = true;
    k.stock = documents::StockMove::Entry;
    k.addsToBalance = false;
    k.numberedPerDepot = false;
    k.referenceDatasets = {QStringLiteral("REGLEMENTS"), QStringLiteral("TYPE_AUTRES_ENTREES"),
                           QStringLiteral("ARTICLES")};
    return k;
}

} // namespace

// `numberField` serves twice, as the number column and, qualified by the table, in the numbering
// rule, so the number is stored in the column its series is read from.
documents::DocumentSchema entryDocumentSchema(const QString& name, const QString& numberField,
                                              const QString& numberingProcedure)
{
    using documents::NumberInput;
    documents::DocumentSchema s;
    s.name = name;
    // The dataset is spelt ENTET_ENTREES and the table ENTETE_ENTREES. The order and numbering
    // texts below are qualified with the table's spelling, so the two cannot be swapped.
    s.headerDataset = QStringLiteral("ENTET_ENTREES");
    s.headerTable = QStringLiteral("ENTETE_ENTREES");
    s.key = QStringLiteral("ID_ENT_ENT");
    s.number = numberField;
    s.date = QStringLiteral("DATE_FACT");
    s.kind = QStringLiteral("NATURE_ENTREE");
    s.party = QStringLiteral("ID_FOURN");
    s.depot = QStringLiteral("ID_MAGAZIN");
    s.linesDataset = QStringLiteral("ENTREES");
    s.linesTable = QStringLiteral("ENTREES");
    s.lineKey = QStringLiteral("ID_ENTREE");
    s.lineHeaderKey = QStringLiteral("ID_ENTETE");
    s.linesParam = QStringLiteral("ID_ENT_ENT");
    s.lineArticle = QStringLiteral("ID_ARTICLE");
    s.kindParam = QStringLiteral("NATURE_ENTREE");
    // These names have to match the :D1 and :D2 written in `periodText`.
    s.fromParam = QStringLiteral("D1");
    s.toParam = QStringLiteral("D2");
    // Lines 2 and 3 of the data module's query: the period, then the neutral filter line.
    s.periodText = QStringLiteral("AND DATE_FACT BETWEEN :D1 AND :D2");
    s.selectSlots = {{QStringLiteral("PERIOD"), 2}, {QStringLiteral("GRID_FILTER"), 3}};
    // The key is set on every stored header, so this condition keeps all rows while holding the
    // place of the filter line.
    s.noGridFilter = QStringLiteral("AND ID_ENT_ENT IS NOT NULL");
    s.order = {QStringLiteral("order by ENTETE_ENTREES.DATE_FACT"),
               QStringLiteral("order by ENTETE_ENTREES.DATE_FACT desc")};
    // The kind is the only input, so each kind counts in its own series. For other entries the
    // column becomes ENTETE_ENTREES.NUM_FACT.
    s.numbering.perKind = {numberingProcedure,
                           {NumberInput::Kind},
                           QStringLiteral("ENTETE_ENTREES.") + numberField,
                           {NumberInput::Kind}};
    s.numbering.unnumbered.clear();
    s.numbering.width = 0;
    // Other entries: numbered and stored when created; their screen has no date check.
    s.life = {documents::FirstDate::Today, documents::FiscalYearRule::Year, documents::NewHeader::Numbered};
    return s;
}

const documents::DocumentSchema& otherExitSchema()
{
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const documents::DocumentSchema schema = buildExitSchema();
    return schema;
}

const documents::DocumentSchema& otherEntrySchema()
{
    static const documents::DocumentSchema schema = buildEntrySchema();
    return schema;
}

const documents::DocumentKind& otherExitKind()
{
    static const documents::DocumentKind kind = buildExitKind();
    return kind;
}

const documents::DocumentKind& otherEntryKind()
{
    static const documents::DocumentKind kind = buildEntryKind();
    return kind;
}

void openEntryDocuments(TDM& dm, const documents::DocumentSchema& schema, int kind, const QDate& from,
                        const QDate& to)
{
    documents::openListDocuments(dm, schema, kind, from, to);
}

void closeEntryDocuments(TDM& dm)
{
    // One schema is enough for closing: those made by entryDocumentSchema share the dataset and
    // its period, filter and order lines, and differ only in name and numbering.
    documents::closeListDocuments(dm, otherEntrySchema());
}

} // namespace vorta::stock
