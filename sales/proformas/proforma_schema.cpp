/*
 * Describes the proformas to the document layer as data: which datasets, tables and key columns
 * hold headers and lines, how the list is filtered by period, and how numbers and dates are given.
 * buildSchema fills the description and proformaSchema hands out one shared, read-only instance.
 */
#include "sales/proformas/proforma_schema.h"

#include "core/dm/tdm.h"

namespace vorta::sales {

namespace {

documents::DocumentSchema buildSchema()
{
    documents::DocumentSchema s;
    s.name = QStringLiteral("PROFORMA");
    s.headerDataset = QStringLiteral("ENTET_PROFORMA");
    s.headerTable = QStringLiteral("PROFORMA");
    s.carriedIntoNextYear = false; // the closing carries no proforma or order
    s.key = QStringLiteral("ID_PROF");
    s.number = QStringLiteral("NUM_FACT");
    s.date = QStringLiteral("DATE_FACT");
    s.party = QStringLiteral("ID_CLIENT");
    s.depot = QStringLiteral("ID_MAG");
    s.closed.clear(); // proformas are never closed by the locking of older documents
    s.linesDataset = QStringLiteral("LIGNES_PROFORMA");
    s.linesTable = QStringLiteral("LIGNES_PROFORMA");
    s.lineKey = QStringLiteral("ID_L_PROF");
    // The line column that holds its proforma's ID_PROF; the lines query takes the same value
    // through its ID_PROF parameter.
    s.lineHeaderKey = QStringLiteral("ID_ENTET");
    s.linesParam = QStringLiteral("ID_PROF");
    s.lineArticle = QStringLiteral("ID_ART");
    s.fromParam = QStringLiteral("D1");
    s.toParam = QStringLiteral("D2");
    s.periodText = QStringLiteral("WHERE DATE_FACT BETWEEN :D1 AND :D2");
    // The list opens on every proforma, the period applying once the user changes it.
    s.openingPeriodText = QString::fromLatin1(kEveryDatedProforma);
    s.gridFilterSlot = QString::fromLatin1(select_slots::kGridFilter);
    // Starts with "and" because it continues an existing condition, and holds for each row that
    // has a key.
    s.noGridFilter = QStringLiteral("and ID_PROF is not null");
    const QString lock = QStringLiteral("PROFORMA.NUM_FACT");
    s.numbering.perKind = {QStringLiteral("NUM_PROFORMA"), {}, lock, {}};
    s.numbering.width = 0;
    s.numbering.unnumbered.clear();
    s.life = {documents::FirstDate::Today, documents::FiscalYearRule::Year, documents::NewHeader::Numbered};
    return s;
}

} // namespace

const documents::DocumentSchema& proformaSchema()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const documents::DocumentSchema schema = buildSchema();
    return schema;
}

} // namespace vorta::sales
