#include "treasury/receivables.h"

#include "core/dataset/dataset.h"
#include "core/dataset/sort_line.h"
#include "core/dm/tdm.h"

#include <QStringList>

namespace vorta::treasury {

using data::Dataset;

namespace {

constexpr auto kAmountFormat = "#,0.00";

Money moneyAt(const db::Query& q, int column)
{
    return q.isNull(column) ? Money() : q.value(column).value<Money>();
}

std::vector<PartyBalance> partyBalances(db::Transaction& tr, const QString& sql, const QDate& d1,
                                        const QDate& d2)
{
    db::Query q(tr, sql);
    q(QStringLiteral("D1"), d1)(QStringLiteral("D2"), d2);
    q.open();
    std::vector<PartyBalance> rows;
    while (q.next())
        rows.push_back({int(q.value(0).toLongLong()), q.value(1).toString(), q.value(2).toString(),
                        moneyAt(q, 3), moneyAt(q, 4), moneyAt(q, 5), moneyAt(q, 6),
                        int(q.value(7).toLongLong())});
    return rows;
}

// The lists read their procedure through a derived table, so that a grid filter and a sort name any of
// its columns.
Dataset& ensureBalanceList(TDM& dm, const char* name, const QString& select, const QStringList& amounts)
{
    if (Dataset* existing = dm.findDataset(QLatin1String(name)))
        return *existing;
    const QStringList lines{select, QStringLiteral("where ECART is not null"),
                            QStringLiteral("and ID_TIER is not null"),
                            QStringLiteral("ORDER BY DENOMINATION")};
    Dataset& ds = dm.addDataset(QLatin1String(name), TDM::On::Company, lines);
    ds.declareSlot(QLatin1String(kBalanceFilterSlot), 2);
    ds.declareSlot(QLatin1String(kBalanceOrderSlot), 3);
    for (const QString& f : amounts)
        ds.defineField(f).setDisplayFormat(QLatin1String(kAmountFormat));
    return ds;
}

Dataset& reopenOver(Dataset& ds, const QString& from, const QString& to, const QDate& d1, const QDate& d2)
{
    ds.close();
    ds.setParam(from, d1);
    ds.setParam(to, d2);
    ds.open();
    return ds;
}

} // namespace

std::vector<PartyBalance> receivables(db::Transaction& tr, const QDate& d1, const QDate& d2)
{
    return partyBalances(
        tr,
        QStringLiteral("SELECT ID_TIER, CODE_TIERS, DENOMINATION, SOLDE_INI, CREANCE, REGLEMENT, "
                       "ECART, ROTATION FROM ETAT_CREANCES(:D1, :D2)"),
        d1, d2);
}

std::vector<PartyBalance> payables(db::Transaction& tr, const QDate& d1, const QDate& d2)
{
    return partyBalances(
        tr,
        QStringLiteral("SELECT ID_TIER, CODE_TIERS, DENOMINATION, SOLDE_INI, ACHATS, REGLEMENT, "
                       "ECART, ROTATION FROM ETAT_DETTES_LOCALES(:D1, :D2)"),
        d1, d2);
}

std::vector<MixedBalance> receivablesAndPayables(db::Transaction& tr, const QDate& d1, const QDate& d2)
{
    db::Query q(
        tr, QStringLiteral("SELECT ID_TIER, DENOMINATION, SOLDE_INI_FOURN, ACHATS, REGLEMENT_FOURN, "
                           "ECART_FOURN, SOLDE_INI_CLIENT, CREANCE, REGLEMENT_CLIENT, ECART_CLIENT, ECART "
                           "FROM ETAT_DETTE_CREANCES(:D1, :D2)"));
    q(QStringLiteral("D1"), d1)(QStringLiteral("D2"), d2);
    q.open();
    std::vector<MixedBalance> rows;
    while (q.next())
        rows.push_back({int(q.value(0).toLongLong()), q.value(1).toString(), moneyAt(q, 2), moneyAt(q, 3),
                        moneyAt(q, 4), moneyAt(q, 5), moneyAt(q, 6), moneyAt(q, 7), moneyAt(q, 8),
                        moneyAt(q, 9), moneyAt(q, 10)});
    return rows;
}

void ensureReceivableDatasets(TDM& dm)
{
    // Each row carries its own customer's phone and rotation bounds: the colours follow the row's
    // customer, whichever customer another screen has made current.
    ensureBalanceList(
        dm, kReceivablesDataset,
        QStringLiteral("select * from (select E.*, C.TEL, C.MIN_ROT_CREANCES, C.MID_ROT_CREANCES, "
                       "C.MAX_ROT_CREANCES from ETAT_CREANCES(:D1, :D2) E "
                       "left join CLIENTS C on C.ID_CLIENT = E.ID_TIER) Q"),
        {"SOLDE_INI", "CREANCE", "REGLEMENT", "ECART"});
    ensureBalanceList(dm, kPayablesDataset, QStringLiteral("select * from ETAT_DETTES_LOCALES(:D1, :D2) Q"),
                      {"SOLDE_INI", "ACHATS", "REGLEMENT", "ECART"});
    ensureBalanceList(dm, kCombinedDataset, QStringLiteral("select * from ETAT_DETTE_CREANCES(:du, :au) Q"),
                      {"SOLDE_INI_FOURN", "ACHATS", "REGLEMENT_FOURN", "ECART_FOURN", "SOLDE_INI_CLIENT",
                       "CREANCE", "REGLEMENT_CLIENT", "ECART_CLIENT", "ECART"});
}

Dataset& openReceivables(TDM& dm, const QDate& d1, const QDate& d2)
{
    ensureReceivableDatasets(dm);
    return reopenOver(dm.ds(QLatin1String(kReceivablesDataset)), QStringLiteral("D1"), QStringLiteral("D2"),
                      d1, d2);
}

Dataset& openPayables(TDM& dm, const QDate& d1, const QDate& d2)
{
    ensureReceivableDatasets(dm);
    return reopenOver(dm.ds(QLatin1String(kPayablesDataset)), QStringLiteral("D1"), QStringLiteral("D2"), d1,
                      d2);
}

Dataset& openReceivablesAndPayables(TDM& dm, const QDate& d1, const QDate& d2)
{
    ensureReceivableDatasets(dm);
    return reopenOver(dm.ds(QLatin1String(kCombinedDataset)), QStringLiteral("du"), QStringLiteral("au"), d1,
                      d2);
}

void restoreBalanceList(Dataset& list)
{
    list.close();
    if (list.hasSlot(QLatin1String(kBalanceFilterSlot)))
        list.applyFilter(QLatin1String(kBalanceFilterSlot), {});
    if (list.hasSlot(QLatin1String(kBalanceOrderSlot)))
        data::applySort(list, QLatin1String(kBalanceOrderSlot), {});
}

RotationTier rotationTier(const QVariant& rotation, const QVariant& min, const QVariant& mid,
                          const QVariant& max)
{
    if (rotation.isNull())
        return RotationTier::None;
    const qint64 r = rotation.toLongLong();
    const auto reached = [r](const QVariant& bound) { return !bound.isNull() && r >= bound.toLongLong(); };
    if (reached(max))
        return RotationTier::Dark;
    if (reached(mid))
        return RotationTier::Medium;
    if (reached(min))
        return RotationTier::Light;
    return RotationTier::None;
}

} // namespace vorta::treasury
