#include "sales/sales_common.h"

#include "core/dm/tdm.h"

namespace vorta::sales::detail {

Savepoint::Savepoint(db::Transaction& tr, const QString& name) : m_tr(tr), m_name(name)
{
    Q_ASSERT(db::isSafeIdentifier(name));
    db::executeSql(m_tr, QStringLiteral("SAVEPOINT ") + m_name);
}

bool Savepoint::rollback()
{
    try {
        db::executeSql(m_tr, QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name);
    } catch (const db::DatabaseError&) {
        // "Unable to find savepoint": a commit retaining came in between.
        return false;
    }
    return true;
}

void Savepoint::release()
{
    try {
        db::executeSql(m_tr, QStringLiteral("RELEASE SAVEPOINT ") + m_name + QStringLiteral(" ONLY"));
    } catch (const db::DatabaseError&) {
    }
}

void reloadKeepingDocument(data::Dataset& headers, const QVariant& id)
{
    documents::reloadKeepingDocument(headers, QStringLiteral("ID_ENT_SORT"), id);
}

LineTotals storedLineTotals(db::Transaction& tr, const QVariant& document)
{
    auto money = [](const QVariant& v) { return v.isNull() ? Money() : v.value<Money>(); };
    LineTotals t;
    db::Query q(tr, QStringLiteral("SELECT SUM(HT_AVANT_REMISE), SUM(HT), SUM(TVA), SUM(AUTRES_TAXES) "
                                   "FROM SORTIES WHERE ID_ENTETE = :ID"));
    q.bind(QStringLiteral("ID"), document);
    q.open();
    if (q.next()) {
        t.beforeDiscount = money(q.value(0));
        t.ht = money(q.value(1));
        t.vat = money(q.value(2));
        t.otherTaxes = money(q.value(3));
    }
    return t;
}

void writeHeaderTotals(data::Dataset& h, const LineTotals& t)
{
    if (!h.isEditing())
        h.edit();
    h.field(QStringLiteral("TOTAL_HT_AVANT_REMISE")).set(t.beforeDiscount);
    h.field(QStringLiteral("TOTAL_HT")).set(t.ht);
    h.field(QStringLiteral("TOTAL_TVA")).set(t.vat);
    h.field(QStringLiteral("TOTAL_TTC")).set(t.ht + t.vat);
    h.field(QStringLiteral("AUTRES_TAXES")).set(t.otherTaxes);
}

} // namespace vorta::sales::detail
