/*
 * Lists the production sheets of one variant and ties each to its consumption header by the
 * sheet's key and date. An addition checks the settings and the supplier, then goes through the
 * base class: prepareNewDocument fills the entry header, and documentStarted, which needs that
 * header's key, number and date, stores the matching consumption. Focusing or changing a sheet
 * looks the consumption up again. These paths share m_consumption and the SORTIES dataset of the
 * data module, which must follow the same sheet.
 */
#include "production/production_list.h"

#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "stock/other_movement_schema.h"

namespace vorta::production {

using data::Dataset;
using documents::currentValue;
using documents::hasCurrentRow;

namespace {

const QString kTypeParam = QStringLiteral("TYPE_PRODUCTION");

documents::DocumentSchema buildProductionSchema()
{
    documents::DocumentSchema s = stock::entryDocumentSchema(
        QStringLiteral("PRODUCTION"), QStringLiteral("NUM_FACT"), QStringLiteral("NUM_ENTET_ENTREE"));
    // The variant rides with the period rather than with the filter line, which the grid's filter
    // row replaces.
    s.periodText = QStringLiteral("AND DATE_FACT BETWEEN :D1 AND :D2 AND TYPE_PRODUCTION = :TYPE_PRODUCTION");
    // Names the parameter that periodText adds to the filter; the two spellings must stay the
    // same.
    s.variantParam = kTypeParam;
    s.life = {documents::FirstDate::Today, documents::FiscalYearRule::Period, documents::NewHeader::Numbered};
    return s;
}

QVariant productionSetting(TDM& dm, const char* column)
{
    return currentValue(documents::opened(dm.PARAMETRES()), QLatin1String(column));
}

} // namespace

const documents::DocumentSchema& productionSchema()
{
    // Built on the first call and kept for the life of the program, so callers may hold the
    // reference.
    static const documents::DocumentSchema schema = buildProductionSchema();
    return schema;
}

void openProductionSheets(TDM& dm, int type, const QDate& from, const QDate& to)
{
    documents::openListDocuments(dm, productionSchema(), kProductionKind, from, to, type);
}

void closeProductionSheets(TDM& dm)
{
    documents::closeListDocuments(dm, productionSchema());
}

// Does not commit: the true result tells the caller that a row is pending in its transaction. A
// second call finds the row and returns false.
bool ensureProductionSupplier(db::Transaction& tr)
{
    const QVariantMap id{{QStringLiteral("ID"), kProductionSupplier}};
    if (db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM CLIENTS WHERE ID_CLIENT = :ID"), id)
            .toLongLong() > 0)
        return false;
    db::executeSql(tr,
                   QStringLiteral("INSERT INTO CLIENTS (ID_CLIENT, CLIENT, CODE, DENOMINATION) "
                                  "VALUES (:ID, 0, :CODE, :NAME)"),
                   {{QStringLiteral("ID"), kProductionSupplier},
                    {QStringLiteral("CODE"), QString::fromUtf8(production_texts::kSupplierCode)},
                    {QStringLiteral("NAME"), QString::fromUtf8(production_texts::kSupplierName)}});
    return true;
}

QVariant consumptionOf(db::Transaction& tr, const QVariant& sheet, const QDate& date)
{
    // A sheet without a key or a valid date gives a null result without a query.
    if (sheet.isNull() || !date.isValid())
        return {};
    // The date is part of the match, so a consumption dated another day than its sheet is not
    // found. If several match, the lowest key wins, which keeps the answer the same from one call
    // to the next.
    return db::selectValue(tr,
                           QStringLiteral("SELECT FIRST 1 ID_ENT_SORT FROM ENTETE_SORTIES "
                                          "WHERE ID_FP = :ID AND NATURE_SORTIE = 4 AND DATE_PIECE = :D "
                                          "ORDER BY ID_ENT_SORT"),
                           {{QStringLiteral("ID"), sheet}, {QStringLiteral("D"), date}});
}

// ------------------------------------------------------------------ list

ProductionList::ProductionList(TDM& dm, UserInteraction& ui, const Clock& clock, int type,
                               documents::ListUser user)
    : DocumentList(dm, ui, clock, productionSchema(), kProductionKind, user), m_type(type)
{
    setVariant(type);
}

void ProductionList::documentFocused()
{
    DocumentList::documentFocused();
    Dataset& h = documents();
    // The lookup runs only on a row at rest. While the header is being inserted or edited its key
    // and date may still change, so the consumption is taken as null and the lines are closed
    // below.
    m_consumption = hasCurrentRow(h) && h.state() == data::DatasetState::Browse
                        ? consumptionOf(m_dm.TR_VORTA, h.field(QStringLiteral("ID_ENT_ENT")).value(),
                                        h.field(QStringLiteral("DATE_FACT")).asDate())
                        : QVariant();
    Dataset& s = m_dm.SORTIES();
    if (m_consumption.isNull())
        s.close();
    else
        documents::reopenWith(s, QStringLiteral("ID"), m_consumption);
}

QVariant ProductionList::focusedConsumption() const
{
    return m_consumption;
}

void ProductionList::add(const std::function<void()>& showEntry)
{
    // Both depots are required before anything is written: ID_DEPOT_PF goes into the entry header
    // and ID_DEPOT_MT into the consumption header.
    if (productionSetting(m_dm, "ID_DEPOT_PF").isNull() || productionSetting(m_dm, "ID_DEPOT_MT").isNull()) {
        m_ui.inform(QString::fromUtf8(production_texts::kDepotsMissing));
        return;
    }
    // The supplier is committed before the sheet is started, so abandoning the sheet does not take
    // it away. commitRetaining keeps the transaction context open for the work that follows, but
    // also commits whatever else was pending in TR_VORTA.
    if (ensureProductionSupplier(m_dm.TR_VORTA))
        m_dm.TR_VORTA.commitRetaining();
    DocumentList::add(showEntry);
}

// The flag is ignored because adding and changing need the same two lookups, the depots and the
// articles.
void ProductionList::openForEntry(bool)
{
    documents::opened(m_dm.MAGAZINS());
    documents::opened(m_dm.ARTICLES());
}

void ProductionList::prepareNewDocument(Dataset& h)
{
    h.field(QStringLiteral("ID_FOURN")).setValue(kProductionSupplier);
    h.field(QStringLiteral("ID_DEVISES")).setValue(-1);
    h.field(QStringLiteral("ID_REGLEMENT")).setValue(-1);
    h.field(QStringLiteral("AJOUTER_DETTES")).setValue(0);
    h.field(QStringLiteral("STOCKER")).setValue(1);
    h.field(QStringLiteral("NATURE_ENTREE")).setValue(kProductionKind);
    h.field(QStringLiteral("DATE_FACT")).setValue(documents::firstDate(m_dm, m_clock, schema(), kind()));
    h.field(QStringLiteral("LOCKED")).setValue(1);
    // Must be the type the list was opened with, since the period line filters on it and would
    // otherwise leave the new sheet out.
    h.field(QStringLiteral("TYPE_PRODUCTION")).setValue(m_type);
    h.field(QStringLiteral("ID_MAGAZIN")).setValue(productionSetting(m_dm, "ID_DEPOT_PF"));
}

void ProductionList::openConsumptions(const QDate& date)
{
    // Closed first so that the new parameters take effect when it opens again. Both bounds get the
    // same date, which narrows the set to one day.
    Dataset& c = m_dm.ENTET_SORTIES();
    c.close();
    c.setParam(QStringLiteral("NATURE_SORTIE"), kConsumptionKind);
    c.setParam(QStringLiteral("D1"), date);
    c.setParam(QStringLiteral("D2"), date);
    c.open();
}

void ProductionList::documentStarted(Dataset& h)
{
    DocumentList::documentStarted(h);
    const QVariant sheet = h.field(QStringLiteral("ID_ENT_ENT")).value();
    const QDate date = h.field(QStringLiteral("DATE_FACT")).asDate();
    // Opened on the sheet's own date, so the header appended next belongs to the set being shown.
    openConsumptions(date);
    Dataset& c = m_dm.ENTET_SORTIES();
    c.append();
    c.field(QStringLiteral("NUM_PIECE")).setValue(h.field(QStringLiteral("NUM_FACT")).asString());
    c.field(QStringLiteral("ID_FP")).setValue(sheet);
    c.field(QStringLiteral("DATE_PIECE")).setValue(date);
    c.field(QStringLiteral("NATURE_SORTIE")).setValue(kConsumptionKind);
    c.field(QStringLiteral("ID_CLIENT")).setValue(kProductionSupplier);
    c.field(QStringLiteral("ID_MAGAZIN")).setValue(productionSetting(m_dm, "ID_DEPOT_MT"));
    c.post();
    // Read after the post, when the row is stored, and then used to open the lines, so that they
    // hang on this new header.
    m_consumption = c.field(QStringLiteral("ID_ENT_SORT")).value();
    documents::reopenWith(m_dm.SORTIES(), QStringLiteral("ID"), m_consumption);
}

void ProductionList::prepareChange(Dataset& h, const QVariant& id)
{
    const QDate date = h.field(QStringLiteral("DATE_FACT")).asDate();
    openConsumptions(date);
    Dataset& c = m_dm.ENTET_SORTIES();
    m_consumption = consumptionOf(m_dm.TR_VORTA, id, date);
    // The lookup and the opened set use the same kind and date, so a consumption that is found
    // should be among the rows. Locating it also makes it the current row of ENTET_SORTIES, not
    // just a key held here.
    if (!m_consumption.isNull() && c.locate(QStringLiteral("ID_ENT_SORT"), m_consumption)) {
        Dataset& s = m_dm.SORTIES();
        documents::reopenWith(s, QStringLiteral("ID"), m_consumption);
        // Leaves the cursor on the last consumption line; an empty set has no row to move to.
        if (!s.isEmpty())
            s.last();
    } else {
        m_dm.SORTIES().close();
    }
}

} // namespace vorta::production
