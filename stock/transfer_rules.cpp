/*
 * Keeps a transfer's header and lines consistent through handlers on their datasets, and builds
 * the two queries behind the product list and the totals. Values flow both ways: a line copies its
 * key, number, date and depots from the header, and the header takes its totals from the lines
 * when it is posted. Those totals are summed by SQL over the lines table, so a line still being
 * edited is not counted until it has been posted. The handlers hold references to the module and
 * its datasets, which must therefore outlive them.
 */
#include "stock/transfer_rules.h"

#include "core/dm/tdm.h"
#include "core/rules/amounts.h"
#include "documents/document_data.h"
#include "sales/rules/sales_common.h"

namespace vorta::stock {

using data::Dataset;
using data::Field;
using documents::currentValue;

namespace {

const QString kHeader = QStringLiteral("ENTET_TRANSFERT");
const QString kLines = QStringLiteral("LIGNES_TRANSFERT");

// The line's value, weight and volume are products of currency values, kept at the two decimals of
// their columns.
Money timesQuantity(double quantity, const QVariant& perUnit)
{
    // For example, 3 units at 1.234 give 3.702, kept as 3.70. Rounding each line first makes the
    // header's total the sum of the amounts the lines show.
    return rules::perQuantity(quantity, moneyFromVariant(perUnit)).rounded(2);
}

// Each amount is recomputed from its per-unit column and never adjusted from its former value, so
// repeated changes of quantity do not build up rounding errors.
void quantityChanged(Dataset& l)
{
    const double q = l.field(QStringLiteral("QUANTITE")).asDouble();
    l.field(QStringLiteral("HT")).set(timesQuantity(q, l.field(QStringLiteral("PAMP")).value()));
    l.field(QStringLiteral("POIDS")).set(timesQuantity(q, l.field(QStringLiteral("POIDS_U")).value()));
    l.field(QStringLiteral("CBM")).set(timesQuantity(q, l.field(QStringLiteral("CBM_U")).value()));
}

// Runs both when a line is inserted and when it is posted, so a depot changed on the header in
// between still reaches the line.
void copyDepots(Dataset& lines, const Dataset& header)
{
    for (const char* c : {"ID_MAGAZIN_1", "ID_MAGAZIN_2"})
        lines.field(QLatin1String(c)).setValue(currentValue(header, QLatin1String(c)));
}

} // namespace

data::Dataset& productsToTransfer(TDM& dm)
{
    // The stock of an article in the depot: its movements up to the date.
    const QString stock =
        QStringLiteral("(select sum(M.QTE_INI + M.QTE_ENT - M.QTE_SRT) from VIEW_MOUVEMENTS M "
                       "where M.ID_ARTICLE = A.ID_ART and M.ID_MAGAZIN = :ID_MAGAZIN and M.DATE_OPER <= :D)");
    // The third select keeps an article of the transfer listed once the depot has none left. With
    // 5 in and 5 out the sum is 0, so the first select drops it; if its line holds STOCK 8, it is
    // offered with 8. The coalesce covers an article without movements, whose sum is null, and
    // max() picks one value when several lines carry the article. The final 3 is the position of
    // DESIGNATION, since the sort applies to the whole union.
    return rules::detail::ensureQuery(
        dm, QStringLiteral("PRODUIT_A_TRANSFERER"),
        {QStringLiteral(
             "select S.ID_ARTICLE, A.REF, A.DESIGNATION, cast(S.STOCK as double precision) as STOCK"),
         QStringLiteral("from (select M.ID_ARTICLE, sum(M.QTE_INI + M.QTE_ENT - M.QTE_SRT) as STOCK"),
         QStringLiteral("from VIEW_MOUVEMENTS M where M.ID_MAGAZIN = :ID_MAGAZIN and M.DATE_OPER <= :D"),
         QStringLiteral("group by M.ID_ARTICLE having sum(M.QTE_INI + M.QTE_ENT - M.QTE_SRT) > 0) S"),
         QStringLiteral("join ARTICLES A on A.ID_ART = S.ID_ARTICLE"), QStringLiteral("union all"),
         QStringLiteral("select A.ID_ART, A.REF, A.DESIGNATION, cast(0 as double precision) from ARTICLES A"),
         QStringLiteral("where A.MATIERE = 1 or A.GESTION_STOCK = 0"), QStringLiteral("union all"),
         QStringLiteral("select A.ID_ART, A.REF, A.DESIGNATION, cast(max(L.STOCK) as double precision)"),
         QStringLiteral("from LIGNES_TRANSFERT L join ARTICLES A on A.ID_ART = L.ID_ARTICLE"),
         QStringLiteral("where L.ID_ENTETE = :ID_ENTETE and A.MATIERE <> 1 and A.GESTION_STOCK <> 0"),
         QStringLiteral("and coalesce(") + stock + QStringLiteral(", 0) <= 0"),
         QStringLiteral("group by A.ID_ART, A.REF, A.DESIGNATION"), QStringLiteral("order by 3")});
}

// The coalesce turns the null sum of a transfer without lines into 0, so its header gets zero
// totals instead of nulls.
data::Dataset& transferLineSums(TDM& dm)
{
    return rules::detail::ensureQuery(
        dm, QStringLiteral("SUM_LIGNES_TRANSFERT"),
        {QStringLiteral("select cast(coalesce(sum(HT), 0) as numeric(18,2)) as HT,"),
         QStringLiteral("cast(coalesce(sum(POIDS), 0) as numeric(18,2)) as POIDS,"),
         QStringLiteral("cast(coalesce(sum(CBM), 0) as numeric(18,2)) as CBM"),
         QStringLiteral("from LIGNES_TRANSFERT where ID_ENTETE = :ID_ENTETE")});
}

void installTransferRules(TDM& dm)
{
    Dataset& h = dm.ds(kHeader);
    Dataset& l = dm.ds(kLines);
    TDM* module = &dm;

    h.afterInsert.add([](Dataset& d) {
        d.field(QStringLiteral("ENTREE_STOCK")).setValue(1);
        d.field(QStringLiteral("SORTIE_STOCK")).setValue(1);
    });
    // The query is reopened with the header's key at each post, so the three totals are
    // overwritten whatever they held before.
    h.beforePost.add([module](Dataset& d) {
        Dataset& sums = transferLineSums(*module);
        rules::detail::reopenWith(sums, QStringLiteral("ID_ENTETE"),
                                  d.field(QStringLiteral("ID_ENTETE")).value());
        d.field(QStringLiteral("TOTAL_HT")).setValue(currentValue(sums, QStringLiteral("HT")));
        d.field(QStringLiteral("CBM")).setValue(currentValue(sums, QStringLiteral("CBM")));
        d.field(QStringLiteral("POIDS")).setValue(currentValue(sums, QStringLiteral("POIDS")));
        sums.close();
    });
    h.beforeDelete.add([module, &l](Dataset& d) {
        const QVariant id = d.field(QStringLiteral("ID_ENTETE")).value();
        // The edit in progress belongs to a line about to be deleted; it is dropped first so that
        // it cannot be posted afterwards.
        if (l.isEditing())
            l.cancel();
        db::executeSql(module->TR_VORTA, QStringLiteral("DELETE FROM LIGNES_TRANSFERT WHERE ID_ENTETE = :ID"),
                       {{QStringLiteral("ID"), id}});
        // The SQL delete bypasses the dataset, which would go on showing the removed lines until
        // it is read again.
        if (l.isActive()) {
            l.close();
            l.open();
        }
    });
    // The query is only added to the module at its first use, so the depot can change before there
    // is a list to close.
    h.defineField(QStringLiteral("ID_MAGAZIN_1")).onChange.add([module](Field&) {
        if (module->hasDataset(QStringLiteral("PRODUIT_A_TRANSFERER")))
            module->ds(QStringLiteral("PRODUIT_A_TRANSFERER")).close();
    });

    l.afterInsert.add([&h](Dataset& d) {
        d.field(QStringLiteral("ID_ENTETE")).setValue(currentValue(h, QStringLiteral("ID_ENTETE")));
        const QVariant number = currentValue(h, QStringLiteral("NUM_PIECE"));
        // The line takes the number as text; an unnumbered header, whether 0 or null, gives "0".
        d.field(QStringLiteral("NUM_PIECE")).setValue(QString::number(number.toLongLong()));
        d.field(QStringLiteral("DATE_PIECE")).setValue(currentValue(h, QStringLiteral("DATE_PIECE")));
        copyDepots(d, h);
        d.field(QStringLiteral("OLD_QUANTITE")).setValue(0);
    });
    l.defineField(QStringLiteral("QUANTITE")).onChange.add([&l](Field&) { quantityChanged(l); });
    // Only the value depends on the cost, so weight and volume are left alone.
    l.defineField(QStringLiteral("PAMP")).onChange.add([&l](Field& f) {
        Dataset& d = l;
        d.field(QStringLiteral("HT"))
            .set(timesQuantity(d.field(QStringLiteral("QUANTITE")).asDouble(), f.value()));
    });
    l.beforePost.add([&h](Dataset& d) {
        // Remembers the quantity last posted: a line posted with 10 and then changed to 12 keeps
        // 10 here until its next post. A new line starts from 0.
        d.field(QStringLiteral("OLD_QUANTITE")).setValue(d.field(QStringLiteral("QUANTITE")).value());
        // Without a current header row there is nothing to copy, and the line keeps the depots it
        // has.
        if (documents::hasCurrentRow(h))
            copyDepots(d, h);
    });
}

} // namespace vorta::stock
