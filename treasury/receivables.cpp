/*
 * Reads the balances of third parties over a period, feeds the datasets their lists show, shifts
 * opening balances and stores consignment documents. Balances come two ways: as plain structs from
 * a query, or through datasets created on first use and then closed, given new parameters and
 * reopened. The datasets' texts are kept as separate lines because a slot names a line by its
 * position, and filters and sorts replace that line alone. Saving a consignment document works on
 * the lines dataset already open and commits or rolls back the module's transaction.
 */
#include "treasury/receivables.h"

#include "core/dataset/dataset.h"
#include "core/dataset/sort_line.h"
#include "core/dm/tdm.h"

#include <QStringList>
#include <utility>

namespace vorta::treasury {

using data::Dataset;
using data::ValidationError;

namespace {

constexpr auto kAmountFormat = "#,0.00";

// A NULL amount is read as zero, so the rows handed out need no null test.
Money moneyAt(const db::Query& q, int column)
{
    return q.isNull(column) ? Money() : q.value(column).value<Money>();
}

// Columns are read by position, so each query passed in must select eight in this order: party,
// code, name, opening, movements, settlements, balance, rotation. Changing a SELECT list means
// changing the indexes here and in the other caller too.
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
    // An existing dataset is returned untouched, with whatever filter and order it has at that
    // moment. This is what makes the ensure functions cheap to call before every opening.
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

// Closing first makes the new period take effect, as the query runs again on opening. The
// parameter names are passed in because the combined list calls them du and au, the others D1 and
// D2.
Dataset& reopenOver(Dataset& ds, const QString& from, const QString& to, const QDate& d1, const QDate& d2)
{
    ds.close();
    ds.setParam(from, d1);
    ds.setParam(to, d2);
    ds.open();
    return ds;
}

} // namespace

// CREANCE, fifth in the list, lands in the movements field; payables() puts ACHATS in the same
// place.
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

// The struct is filled in the order its members are declared: the four supplier amounts, the four
// customer amounts, then the overall balance. The SELECT list, the indexes and the struct must
// change together.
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

// May be called any number of times, since each dataset is built only if it is missing. Nothing is
// opened here.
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

// The dataset is ensured before it is looked up, so this can be the first call made on the module.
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

// The period goes in as du and au, matching the text given to the combined dataset.
Dataset& openReceivablesAndPayables(TDM& dm, const QDate& d1, const QDate& d2)
{
    ensureReceivableDatasets(dm);
    return reopenOver(dm.ds(QLatin1String(kCombinedDataset)), QStringLiteral("du"), QStringLiteral("au"), d1,
                      d2);
}

// For the customer side and a parameter named E the result is "SOLDE_INI_CLIENT = :E, SOLDE_INI =
// IIF(CLIENT = 1, CAST(:E AS NUMERIC(18,2)), SOLDE_INI)". In the other case the IIF writes
// SOLDE_INI back to itself. The name is pasted into the SQL text, so it must be a plain
// identifier; the value itself is bound by the caller.
QString openingBalanceAssignment(PartySide side, const QString& parameter)
{
    const bool customer = side == PartySide::Customer;
    return QStringLiteral("%1 = :%2, SOLDE_INI = IIF(CLIENT = %3, CAST(:%2 AS NUMERIC(18,2)), SOLDE_INI)")
        .arg(customer ? QLatin1String("SOLDE_INI_CLIENT") : QLatin1String("SOLDE_INI_FOURN"), parameter,
             customer ? QLatin1String("1") : QLatin1String("0"));
}

// Adds to the balances rather than replacing them, so calling it twice shifts them twice. With a
// customer balance of 100.00, owed 25.00 and owing 0, the customer side is set to 125.00 and the
// supplier side is skipped as unchanged. A party absent from SOLDES_OUVERTURE is left alone.
void shiftOpeningBalances(db::Transaction& tr, qint64 party, const Money& owed, const Money& owing)
{
    if (owed.isZero() && owing.isZero())
        return;
    db::Query q(tr, QStringLiteral("SELECT INI_CLIENT, INI_FOURN FROM SOLDES_OUVERTURE WHERE ID_TIER = :ID"));
    q.bind(QStringLiteral("ID"), party);
    q.open();
    if (!q.next())
        return;
    // Both sides are read before either is written, so the second new value does not depend on
    // what the first update did to SOLDE_INI.
    const Money customer = moneyAt(q, 0), supplier = moneyAt(q, 1);
    q.close();
    // One side at a time: SOLDE_INI may hold either.
    for (const auto& [side, value] :
         {std::pair{PartySide::Customer, customer + owed}, std::pair{PartySide::Supplier, supplier + owing}})
        if (value != (side == PartySide::Customer ? customer : supplier))
            db::executeSql(
                tr,
                QStringLiteral("UPDATE CLIENTS SET %1 WHERE ID_CLIENT = :ID")
                    .arg(openingBalanceAssignment(side, QStringLiteral("E"))),
                {{QStringLiteral("E"), QVariant::fromValue(value)}, {QStringLiteral("ID"), party}});
}

// Each slot is tested first because not every list has both: the consignments dataset declares the
// filter slot but no order slot.
void restoreBalanceList(Dataset& list)
{
    list.close();
    if (list.hasSlot(QLatin1String(kBalanceFilterSlot)))
        list.applyFilter(QLatin1String(kBalanceFilterSlot), {});
    if (list.hasSlot(QLatin1String(kBalanceOrderSlot)))
        data::applySort(list, QLatin1String(kBalanceOrderSlot), {});
}

void ensureConsignmentDatasets(TDM& dm)
{
    if (!dm.findDataset(QLatin1String(kConsignmentsDataset))) {
        // The documents are summed in a derived table named after the lines' table, so that the grid
        // filter may name any shown column, the totals included, and replace only the row condition.
        const QStringList lines{
            QStringLiteral("select * from ("),
            QStringLiteral("select L.NUM_PIECE, L.DATE_PIECE, L.ID_TIERS, C.DENOMINATION,"),
            QStringLiteral("sum(L.HT) as TOTAL_HT,"),
            QStringLiteral("sum(L.TVA) as TOTAL_TVA,"),
            QStringLiteral("sum(L.TTC) as TOTAL_TTC,"),
            QStringLiteral("min(L.ID_LC) as ID_LC"),
            QStringLiteral("from LIGNES_CONSIGNATION L"),
            QStringLiteral("left join CLIENTS C on C.ID_CLIENT = L.ID_TIERS"),
            QStringLiteral("where L.SENS = :sens"),
            QStringLiteral("and L.DATE_PIECE >= :du and L.DATE_PIECE <= :au"),
            QStringLiteral("group by L.NUM_PIECE, L.DATE_PIECE, L.ID_TIERS, C.DENOMINATION"),
            QStringLiteral(") lignes_consignation where 1 = 1"),
            QStringLiteral("and lignes_consignation.id_lc is not null"),
            QStringLiteral("order by DATE_PIECE, NUM_PIECE")};
        // A row stands for one combination of number, date and party. Lines of one document with
        // differing dates would show as two rows, which is why saving writes the same header
        // values on every line.
        Dataset& ds = dm.addDataset(QLatin1String(kConsignmentsDataset), TDM::On::Company, lines);
        ds.declareSlot(QLatin1String(kBalanceFilterSlot), 12);
        for (const char* f : {"TOTAL_HT", "TOTAL_TVA", "TOTAL_TTC"})
            ds.defineField(QLatin1String(f)).setDisplayFormat(QLatin1String(kAmountFormat));
    }
    if (!dm.findDataset(QLatin1String(kConsignmentLinesDataset))) {
        Dataset& ds =
            dm.addDataset(QLatin1String(kConsignmentLinesDataset), TDM::On::Company,
                          {QStringLiteral("SELECT * FROM LIGNES_CONSIGNATION"),
                           QStringLiteral("where num_piece = :num_piece"), QStringLiteral("order by ID_LC")});
        // This dataset is edited, so it needs the table its rows are written to, their key, and
        // the generator that numbers new ones.
        ds.setUpdateTable(QStringLiteral("LIGNES_CONSIGNATION"), QStringLiteral("ID_LC"));
        ds.setKeyGenerator(QStringLiteral("ID_LC"), QStringLiteral("LIGNES_CONSIGNATION_ID_LC_GEN"));
        for (const char* f : {"P_U", "HT", "TVA", "TTC"})
            ds.defineField(QLatin1String(f)).setDisplayFormat(QLatin1String(kAmountFormat));
    }
    // No update table is declared: the articles are there to be picked from, not changed.
    if (!dm.findDataset(QLatin1String(kPackagingDataset)))
        dm.addDataset(QLatin1String(kPackagingDataset), TDM::On::Company,
                      {QStringLiteral("SELECT * FROM ARTICLES"), QStringLiteral("WHERE MATIERE = 5"),
                       QStringLiteral("order by DESIGNATION")});
}

// The direction is set before reopenOver() runs the query again. Both ends of the period are
// included.
Dataset& openConsignments(TDM& dm, int direction, const QDate& du, const QDate& au)
{
    ensureConsignmentDatasets(dm);
    Dataset& ds = dm.ds(QLatin1String(kConsignmentsDataset));
    ds.setParam(QStringLiteral("sens"), direction);
    return reopenOver(ds, QStringLiteral("du"), QStringLiteral("au"), du, au);
}

// The number is compared as given, while saving stores it trimmed, so pass it without surrounding
// spaces.
Dataset& openConsignmentLines(TDM& dm, const QString& number)
{
    ensureConsignmentDatasets(dm);
    Dataset& ds = dm.ds(QLatin1String(kConsignmentLinesDataset));
    ds.close();
    ds.setParam(QStringLiteral("num_piece"), number);
    ds.open();
    return ds;
}

// The three checks come before the try block, so a refusal leaves the lines and the transaction as
// they were. Beyond number and customer, an invalid date is refused as well.
void saveConsignmentDocument(TDM& dm, const QString& number, const QDate& date, const QVariant& customer,
                             int direction)
{
    if (number.trimmed().isEmpty())
        throw ValidationError(QString::fromUtf8("Le numéro du document de consignation est obligatoire."));
    if (customer.isNull() || customer.toLongLong() <= 0)
        throw ValidationError(QString::fromUtf8("Choisissez le client du document de consignation."));
    if (!date.isValid())
        throw ValidationError(QString::fromUtf8("La date du document de consignation est obligatoire."));
    // Works on the rows now in the dataset, so the document's lines must have been opened
    // beforehand.
    Dataset& ds = dm.ds(QLatin1String(kConsignmentLinesDataset));
    db::Transaction& tr = dm.TR_VORTA;
    try {
        // Stands inside the try so that a failure on a line still being edited is rolled back like
        // any other.
        ds.checkBrowseMode();
        for (int row = 0; row < ds.recordCount(); ++row) {
            ds.moveTo(row);
            ds.edit();
            ds.field(QStringLiteral("NUM_PIECE")).setValue(number.trimmed());
            ds.field(QStringLiteral("DATE_PIECE")).setValue(date);
            ds.field(QStringLiteral("ID_TIERS")).setValue(customer);
            ds.field(QStringLiteral("SENS")).setValue(direction);
            // Amounts in hundredths, the tax on the rounded net.
            const Money ht = (Money::fromDouble(ds.field(QStringLiteral("QUANTITE")).asDouble()) *
                              ds.field(QStringLiteral("P_U")).asMoney())
                                 .rounded(2);
            // The rate is a percentage, hence the 0.01. For a quantity of 3 at 12.35 with a rate
            // of 19, the net is 37.05, the tax 7.0395 rounded to 7.04, and the total 44.09. Adding
            // the two rounded figures keeps the total equal to its printed parts.
            const Money tva =
                (ht * ds.field(QStringLiteral("TAUX_TVA")).asMoney() * Money::fromDouble(0.01)).rounded(2);
            ds.field(QStringLiteral("HT")).set(ht);
            ds.field(QStringLiteral("TVA")).set(tva);
            ds.field(QStringLiteral("TTC")).set(ht + tva);
            ds.post();
        }
        // The transaction is the module's shared one, so this also commits other work pending in
        // it, and the rollback below undoes such work too. The retaining forms keep the
        // transaction going afterwards.
        tr.commitRetaining();
    } catch (...) {
        tr.rollbackRetaining();
        throw;
    }
}

// With bounds 30, 60 and 90, a rotation of 75 gives Medium, 90 gives Dark and 29 gives None. If
// the middle bound is null, 75 falls back to Light.
RotationTier rotationTier(const QVariant& rotation, const QVariant& min, const QVariant& mid,
                          const QVariant& max)
{
    if (rotation.isNull())
        return RotationTier::None;
    const qint64 r = rotation.toLongLong();
    const auto reached = [r](const QVariant& bound) { return !bound.isNull() && r >= bound.toLongLong(); };
    // Tested from the highest bound down, because a value reaching the top one normally reaches
    // the lower ones as well.
    if (reached(max))
        return RotationTier::Dark;
    if (reached(mid))
        return RotationTier::Medium;
    if (reached(min))
        return RotationTier::Light;
    return RotationTier::None;
}

} // namespace vorta::treasury
