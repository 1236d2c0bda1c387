/*
 * Moves data between the sales header and the tables around it. Depot identity and summed line
 * amounts go into the header's fields, and per-depot numbers go into the data module for a later
 * depot choice. The line sums come from the database, so changes not yet posted are left out, and
 * writing them to the header does not post it.
 */
#include "sales/sales_common.h"

#include "core/dm/tdm.h"
#include "documents/document_numbering.h"
#include "sales/rules/sales_rules.h"
#include "sales/sales_schema.h"

namespace vorta::sales::detail {

void reloadKeepingDocument(data::Dataset& headers, const QVariant& id)
{
    documents::reloadKeepingDocument(headers, QStringLiteral("ID_ENT_SORT"), id);
}

void copyDepotIdentity(data::Dataset& h, const data::Dataset& depots)
{
    h.field(QStringLiteral("ADRESSE_RAISON_SOCIALE"))
        .setValue(currentValue(depots, QStringLiteral("ADRESSE")));
    h.field(QStringLiteral("RC_RAISON_SOCIALE")).setValue(currentValue(depots, QStringLiteral("RC")));
    h.field(QStringLiteral("AI_RAISON_SOCIALE")).setValue(currentValue(depots, QStringLiteral("A_I")));
    h.field(QStringLiteral("IF_RAISON_SOCIALE")).setValue(currentValue(depots, QStringLiteral("I_F")));
    h.field(QStringLiteral("ID_CODE_COMMUNE")).setValue(currentValue(depots, QStringLiteral("ID_COMMUNE")));
}

LineTotals storedLineTotals(db::Transaction& tr, const QVariant& document)
{
    LineTotals t;
    // A SUM without GROUP BY returns one row even for a document with no lines; the four sums are
    // then NULL, so q.next() does not tell an empty document.
    db::Query q(tr, QStringLiteral("SELECT SUM(HT_AVANT_REMISE), SUM(HT), SUM(TVA), SUM(AUTRES_TAXES) "
                                   "FROM SORTIES WHERE ID_ENTETE = :ID"));
    q.bind(QStringLiteral("ID"), document);
    q.open();
    if (q.next()) {
        t.beforeDiscount = moneyFromVariant(q.value(0));
        t.ht = moneyFromVariant(q.value(1));
        t.vat = moneyFromVariant(q.value(2));
        t.otherTaxes = moneyFromVariant(q.value(3));
    }
    return t;
}

void writeHeaderTotals(data::Dataset& h, const LineTotals& t)
{
    // A header already being edited is left as it is, so values entered but not yet posted are
    // kept.
    if (!h.isEditing())
        h.edit();
    h.field(QStringLiteral("TOTAL_HT_AVANT_REMISE")).set(t.beforeDiscount);
    h.field(QStringLiteral("TOTAL_HT")).set(t.ht);
    rules::writeVatTotals(h, t.ht, t.vat);
    h.field(QStringLiteral("AUTRES_TAXES")).set(t.otherTaxes);
}

void fillDepotNumbers(TDM& dm, int kind)
{
    db::Transaction& tr = dm.TR_VORTA;
    const documents::Numbering& n = salesSchema().numbering;
    // Built aside and moved in at the end, so an exception halfway leaves the previous table
    // whole.
    std::vector<TDM::DepotNumber> next;
    data::Dataset& depots = opened(dm.MAGAZINS());
    // The loop runs to recordCount, so the rows are fetched first; otherwise later depots could be
    // missed.
    depots.fetchAll();
    const int idColumn = depots.field(QStringLiteral("ID_MAG")).index();
    for (int row = 0; row < depots.recordCount(); ++row) {
        const int id = depots.valueAt(row, idColumn).toInt();
        next.push_back(
            {id, documents::numberText(n, documents::drawNumber(tr, n.perKindAndDepot, kind, id))});
    }
    dm.num_fact_magazin = std::move(next);
}

} // namespace vorta::sales::detail
