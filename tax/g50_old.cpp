/*
 * Keeps the older G50 return as a map from column names to values, with one fixed column list
 * driving the loading, the storing and the totals. A build reads the period's figures from the
 * documents, finds the stored return or starts a new one, fills it and writes it back in the
 * caller's transaction. Each accepted change goes through set(), which recomputes the derived
 * columns, so these follow from the others whatever was typed or loaded into them. Periods are
 * chained: the VAT credit left by one return is read when the next one is built, so they have to
 * be built in order.
 */
#include "tax/g50_old.h"

#include "core/excel/workbook_export.h"

namespace vorta::tax {

namespace {

// The order matters: selectColumns() lists the columns this way and readRow() reads them back by
// position. The names also go unchanged into the INSERT and UPDATE, so each must exist in table
// G50. A new column that is not money must be added to the list in isAmount() too, or set() would
// try to parse its text as an amount.
const char* const kG50OldColumns[] = {"M_T_G50",
                                      "PERIODE",
                                      "DATE_G50",
                                      "TYPE_G50",
                                      "DIRECTION",
                                      "INSPECTION",
                                      "RECETTE",
                                      "TOTAL_TAP",
                                      "TOTAL_CA_TAP",
                                      "TOTAL_IMPO_TAP",
                                      "PERIODE_E1M10",
                                      "LIBELLE_E1M10",
                                      "MNT_E1M10",
                                      "ASSIETTE_E1L20",
                                      "MNT_E1L20",
                                      "ASSIETTE_E1L30",
                                      "MNT_E1L30",
                                      "ASSIETTE_E1L40",
                                      "MNT_E1L40",
                                      "ASSIETTE_E1L60",
                                      "MNT_E1L60",
                                      "ASSIETTE_E1L80",
                                      "MNT_E1L80",
                                      "ASSIETTE_E1M30",
                                      "MNT_E1M30",
                                      "ASSIETTE_E1M40",
                                      "MNT_E1M40",
                                      "TOTAL_ASSIETTE_IRG",
                                      "TOTAL_MNT_IRG",
                                      "IRG_RET_SOURCE",
                                      "IBS_RET_A_SOURCE",
                                      "ASSIETTE_E2E00",
                                      "MNT_E2E00",
                                      "LIBELLE_AUTRE_01",
                                      "LIBELLE_AUTRE_02",
                                      "LIBELLE_AUTRE_03",
                                      "ASSIETTE_AUTRE_01",
                                      "ASSIETTE_AUTRE_02",
                                      "ASSIETTE_AUTRE_03",
                                      "MNT_AUTRE_01",
                                      "MNT_AUTRE_02",
                                      "MNT_AUTRE_03",
                                      "TOTAL_ASSIETTE_AUTRES",
                                      "TOTAL_AUTRES",
                                      "MNT_AUTRES",
                                      "TOTAL_CA_IMP_TVA",
                                      "TOTAL_EXO_TVA",
                                      "TOTAL_IMP_TVA",
                                      "TOTAL_TVA_DU",
                                      "PRECOMPTE_ANT",
                                      "TVA_ACHATS",
                                      "TVA_INVEST",
                                      "PRORATA_ACHATS",
                                      "AVOIR_VENTES",
                                      "AUTRES_DEDUCTION",
                                      "TOTAL_DEDUCTION",
                                      "PRORATA_VENTE",
                                      "REVERSMENT_DEDUCTION",
                                      "TOTAL_DROIS_DUS",
                                      "TVA_A_PAYER",
                                      "PRECOMPTE",
                                      "MNT_G50"};

// Suffixes shared by an ASSIETTE_ and a MNT_ column: applyRules() builds both names from each one,
// so a line added here needs both columns in the list above.
const char* const kIrgLines[] = {"E1L20", "E1L30", "E1L40", "E1L60", "E1L80", "E1M30", "E1M40"};

// Reads through amount(), so an empty column counts as 0 instead of spoiling the sum.
Money sumOf(const G50OldReturn& r, std::initializer_list<const char*> columns)
{
    Money s;
    for (const char* c : columns)
        s += r.amount(QLatin1String(c));
    return s;
}

// Whole dinars, a half going to the even dinar: the rounding of the amounts the form adds up to its
// total to pay.
Money wholeDinarHalfEven(Money x)
{
    // The units are divided by the scale as 128-bit integers, so no floating point takes part:
    // 2.50 gives 2, 3.50 gives 4 and 3.51 gives 4.
    return Money::fromInt(divRoundHalfEven(Int128(x.units()), Int128(Money::kScale)));
}

// Gives the first and last day of the period under the names D1 and D2, which the queries use as
// the two inclusive bounds of BETWEEN.
QVariantMap monthDates(const G50Period& p, int year)
{
    const QDate first(year, p.firstMonth(), 1);
    // Going to the next month's first day and one day back finds the month's length, leap years
    // included: for February 2024, 1 March less a day is 29 February. December passes into the
    // next year the same way.
    const QDate last = QDate(year, p.lastMonth(), 1).addMonths(1).addDays(-1);
    return {{QStringLiteral("D1"), first}, {QStringLiteral("D2"), last}};
}

// Loads the current row of a query built on selectColumns(), which puts ID_G50 at 0 and column i
// at i + 1. Since set() runs the rules after each column, totals are provisional during the loop.
// The last call sees all the inputs, so the derived columns of the result are recomputed values,
// not those the row held.
G50OldReturn readRow(db::Query& q)
{
    G50OldReturn r;
    r.setId(q.value(0).toLongLong());
    const QStringList& cols = G50OldReturn::columns();
    for (int i = 0; i < cols.size(); ++i) {
        const QVariant v = q.value(i + 1);
        // A NULL amount stays empty instead of becoming 0, so that an untouched line is written
        // back as NULL. irgsRows() relies on that difference.
        if (G50OldReturn::isAmount(cols[i]))
            r.set(cols[i], v.isNull() ? QVariant() : QVariant::fromValue(moneyFromVariant(v)));
        else
            r.set(cols[i], v);
    }
    return r;
}

// The text ends with a space, because the callers append their WHERE or ORDER BY directly.
QString selectColumns()
{
    return QStringLiteral("SELECT ID_G50, %1 FROM G50 ")
        .arg(G50OldReturn::columns().join(QLatin1String(", ")));
}

} // namespace

const QStringList& G50OldReturn::columns()
{
    // Built on the first call and kept for the life of the program, so callers may hold the
    // returned reference.
    static const QStringList list = [] {
        QStringList l;
        for (const char* c : kG50OldColumns)
            l << QLatin1String(c);
        return l;
    }();
    return list;
}

// Amounts are defined by exclusion: a column of the list that is not named below is money. An
// unknown name gives false, and the case of the letters does not matter.
bool G50OldReturn::isAmount(const QString& column)
{
    static const QStringList notAmounts = {
        QStringLiteral("M_T_G50"),          QStringLiteral("PERIODE"),
        QStringLiteral("DATE_G50"),         QStringLiteral("TYPE_G50"),
        QStringLiteral("DIRECTION"),        QStringLiteral("INSPECTION"),
        QStringLiteral("RECETTE"),          QStringLiteral("PERIODE_E1M10"),
        QStringLiteral("LIBELLE_E1M10"),    QStringLiteral("LIBELLE_AUTRE_01"),
        QStringLiteral("LIBELLE_AUTRE_02"), QStringLiteral("LIBELLE_AUTRE_03")};
    const QString c = column.toUpper();
    return columns().contains(c) && !notAmounts.contains(c);
}

G50OldReturn::G50OldReturn()
{
    // Written straight into the map, so the rules do not run here: the other totals stay empty
    // until the first set(). Columns not named here stay empty as well and count as 0 in the sums.
    for (const char* c : {"PRECOMPTE_ANT", "PRECOMPTE", "TVA_ACHATS", "TVA_INVEST", "PRORATA_ACHATS",
                          "AVOIR_VENTES", "AUTRES_DEDUCTION", "PRORATA_VENTE", "REVERSMENT_DEDUCTION"})
        m_values.insert(QLatin1String(c), QVariant::fromValue(Money()));
}

Money G50OldReturn::amount(const QString& column) const
{
    // Three cases: an empty value gives 0, a stored Money is returned as it is, and another type
    // is converted by moneyFromVariant().
    const QVariant v = value(column);
    if (v.isNull() || !v.isValid())
        return {};
    if (v.canConvert<Money>() && v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>();
    return moneyFromVariant(v);
}

// An unknown column is ignored without an error. Setting a column that applyRules() derives, such
// as MNT_G50, has no lasting effect, since the rules overwrite it before the call returns.
void G50OldReturn::set(const QString& column, const QVariant& v)
{
    const QString c = column.toUpper();
    if (!columns().contains(c))
        return;
    QVariant stored = v;
    // Only text is parsed here; a Money or a number is kept as given. Blank text empties the
    // amount, and text that cannot be parsed throws before the insert, which leaves the record as
    // it was.
    if (isAmount(c) && v.isValid() && !v.isNull() && v.metaType() == QMetaType::fromType<QString>()) {
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            stored = QVariant();
        else if (const std::optional<Money> parsed = Money::parse(t))
            stored = QVariant::fromValue(*parsed);
        else
            throw std::invalid_argument(
                QStringLiteral("Montant invalide pour %1 : « %2 ».").arg(c, t).toStdString());
    }
    m_values.insert(c, stored);
    applyRules();
}

// The steps depend on each other: the subtotals and the VAT result must be in the map before the
// last loop reads them for MNT_G50. Running the rules again without a change gives the same
// values.
void G50OldReturn::applyRules()
{
    // Writes into the map directly; going through set() would call applyRules() again without end.
    auto put = [this](const char* c, Money x) { m_values.insert(QLatin1String(c), QVariant::fromValue(x)); };
    Money bases, amounts;
    for (const char* line : kIrgLines) {
        bases += amount(QStringLiteral("ASSIETTE_%1").arg(QLatin1String(line)));
        amounts += amount(QStringLiteral("MNT_%1").arg(QLatin1String(line)));
    }
    put("TOTAL_ASSIETTE_IRG", bases);
    put("TOTAL_MNT_IRG", amounts);
    // These two are partial sums of lines already counted in TOTAL_MNT_IRG, so they are left out
    // of the total to pay. E1L20 belongs to neither of them.
    put("IRG_RET_SOURCE", sumOf(*this, {"MNT_E1L30", "MNT_E1L40", "MNT_E1L60", "MNT_E1L80"}));
    put("IBS_RET_A_SOURCE", sumOf(*this, {"MNT_E1M30", "MNT_E1M40"}));
    put("TOTAL_ASSIETTE_AUTRES",
        sumOf(*this, {"ASSIETTE_AUTRE_01", "ASSIETTE_AUTRE_02", "ASSIETTE_AUTRE_03"}));
    const Money others = sumOf(*this, {"MNT_AUTRE_01", "MNT_AUTRE_02", "MNT_AUTRE_03"});
    put("TOTAL_AUTRES", others);
    // The same sum is kept in two columns; the total to pay and the recap read MNT_AUTRES.
    put("MNT_AUTRES", others);

    const Money b = sumOf(*this, {"PRECOMPTE_ANT", "TVA_ACHATS", "TVA_INVEST", "PRORATA_ACHATS",
                                  "AVOIR_VENTES", "AUTRES_DEDUCTION"});
    const Money c = sumOf(*this, {"TOTAL_TVA_DU", "PRORATA_VENTE", "REVERSMENT_DEDUCTION"});
    put("TOTAL_DEDUCTION", b);
    put("TOTAL_DROIS_DUS", c);
    // At most one of the two results is above 0. Duties of 500 against deductions of 300 give 200
    // to pay and no credit; duties of 300 against 500 give nothing to pay and a credit of 200.
    // Equal sums give 0 in both.
    put("TVA_A_PAYER", c > b ? c - b : Money());
    put("PRECOMPTE", c > b ? Money() : b - c);

    // Every amount of the total, the instalment included, is recomputed on any change: a total left
    // behind a typed instalment would be a wrong amount to pay.
    Money total;
    for (const char* col :
         {"TOTAL_TAP", "MNT_E1M10", "TOTAL_MNT_IRG", "MNT_E2E00", "MNT_AUTRES", "TVA_A_PAYER"})
        total += wholeDinarHalfEven(amount(QLatin1String(col)));
    put("MNT_G50", total);
}

// Rows come in up to three blocks: invoices by code, credit notes by code, then other communes.
// Documents without a matching TAP code drop out of the first two through the join.
std::vector<G50TapRow> g50TapRows(db::Transaction& tr, const G50Period& period, int year, int communeId,
                                  bool otherCommunes)
{
    std::vector<G50TapRow> rows;
    QVariantMap params = monthDates(period, year);
    params.insert(QStringLiteral("C"), communeId);
    const QString byCode =
        QStringLiteral("SELECT T.CODE, T.LIBELLE, T.TAUX_REFACT, T.TAUX, SUM(COALESCE(H.TOTAL_HT, 0)) "
                       "FROM ENTETE_SORTIES H JOIN CODE_TAP T ON T.ID_TAP = H.ID_CODE_TAP "
                       "WHERE H.NATURE_SORTIE = %1 AND COALESCE(H.CESSION, 0) = 0 AND H.ID_CODE_COMMUNE = :C "
                       "AND H.DATE_PIECE BETWEEN :D1 AND :D2 "
                       "GROUP BY T.CODE, T.LIBELLE, T.TAUX_REFACT, T.TAUX ORDER BY T.CODE");
    // Each kind gets its own query, so a code with both invoices and credit notes yields two rows
    // that are not adjacent, and the net figure appears only in g50TapTotals().
    for (int kind : {1, 5}) {
        db::Query q(tr, byCode.arg(kind));
        for (auto it = params.begin(); it != params.end(); ++it)
            q.bind(it.key(), it.value());
        q.open();
        while (q.next()) {
            G50TapRow r;
            r.code = q.value(0).toString().trimmed();
            r.label = q.value(1).toString();
            r.rebateRate = moneyFromVariant(q.value(2));
            r.rate = moneyFromVariant(q.value(3));
            const Money sum = moneyFromVariant(q.value(4));
            // Rates are percentages. A sum of 1000 with a rebate of 30 and a rate of 2 leaves 700
            // taxable and a tax of 14; nothing is rounded to two decimals here.
            const Money taxable = sum - sum * r.rebateRate / Money::fromInt(100);
            const Money tap = taxable * r.rate / Money::fromInt(100);
            // Sums are computed as positive and the sign is applied at the end, so the same credit
            // notes give -1000, -700 and -14.
            const std::int64_t sign = kind == 5 ? -1 : 1;
            r.turnover = sum * sign;
            r.taxable = taxable * sign;
            r.tap = tap * sign;
            rows.push_back(r);
        }
    }
    if (otherCommunes) {
        // These rows carry turnover without code, rates or tax. Grouping is by name, so two
        // communes of the same name share one row.
        db::Query q(tr, QStringLiteral("SELECT C.COMMUNE, SUM(COALESCE(H.TOTAL_HT, 0)) FROM ENTETE_SORTIES H "
                                       "JOIN COMMUNES C ON C.ID_COM = H.ID_CODE_COMMUNE "
                                       "WHERE H.NATURE_SORTIE = 1 AND COALESCE(H.CESSION, 0) = 0 "
                                       "AND H.ID_CODE_COMMUNE <> :C AND H.DATE_PIECE BETWEEN :D1 AND :D2 "
                                       "GROUP BY C.COMMUNE ORDER BY C.COMMUNE"));
        for (auto it = params.begin(); it != params.end(); ++it)
            q.bind(it.key(), it.value());
        q.open();
        while (q.next()) {
            G50TapRow r;
            r.label = q.value(0).toString();
            r.turnover = moneyFromVariant(q.value(1));
            rows.push_back(r);
        }
    }
    return rows;
}

// Other communes' rows add to the turnover but bring no taxable amount or tax, so the turnover can
// exceed the taxable amount even without a rebate.
G50TapTotals g50TapTotals(const std::vector<G50TapRow>& rows)
{
    G50TapTotals t;
    for (const G50TapRow& r : rows) {
        t.tap += r.tap;
        t.turnover += r.turnover;
        t.taxable += r.taxable;
    }
    return t;
}

int communeIdByCode(db::Transaction& tr, const QString& code)
{
    // A blank code gives 0 without a query. Otherwise the trimmed code is compared.
    if (code.trimmed().isEmpty())
        return 0;
    return db::selectValue(tr, QStringLiteral("SELECT FIRST 1 ID_COM FROM COMMUNES WHERE CODE_COM = :C"),
                           {{QStringLiteral("C"), code.trimmed()}})
        .toInt();
}

// Only the TAP depends on the commune; stamp duty is summed over all the company's communes.
// Nothing is written, so the figures can be read without building a return.
G50OldFigures readG50OldFigures(db::Transaction& tr, const G50Period& period, int communeId)
{
    G50OldFigures f;
    f.tap = g50TapRows(tr, period, period.year, communeId, true);
    f.vat = procedures::vatTurnover(tr, period.firstMonth(), period.lastMonth(), period.year);
    db::Query s(
        tr, QStringLiteral("SELECT SUM(COALESCE(H.TIMBRE, 0)), "
                           "SUM(COALESCE(H.TOTAL_TTC, 0) + COALESCE(H.AUTRES_TAXES, 0)) "
                           "FROM ENTETE_SORTIES H WHERE H.NATURE_SORTIE = 1 AND COALESCE(H.CESSION, 0) = 0 "
                           "AND COALESCE(H.TIMBRE, 0) <> 0 AND H.DATE_PIECE BETWEEN :D1 AND :D2"));
    const QVariantMap dates = monthDates(period, period.year);
    for (auto it = dates.begin(); it != dates.end(); ++it)
        s.bind(it.key(), it.value());
    s.open();
    if (s.next()) {
        f.stamp = moneyFromVariant(s.value(0));
        f.stampBase = moneyFromVariant(s.value(1));
    }
    // The recoverable and the omitted VAT are those the 2025 return and the recovery statement deduct.
    const RecoveryTotals deducted = recoveryTotals(tr, returnMonths(period));
    f.purchaseVat = deducted.purchases;
    f.investmentVat = deducted.investments;
    f.omittedVat = deducted.omitted;
    f.withoutMonth = recoveryWithoutMonth(tr, returnMonths(period));
    return f;
}

std::optional<G50OldReturn> findG50OldReturn(db::Transaction& tr, const QString& kindLetter, int number,
                                             G50Type type)
{
    // The year is not part of the key. If several rows match, the one with the lowest ID_G50 is
    // returned.
    db::Query q(tr, selectColumns() + QStringLiteral("WHERE M_T_G50 = :MT AND PERIODE = :P AND TYPE_G50 = :T "
                                                     "ORDER BY ID_G50"));
    q.bind(QStringLiteral("MT"), kindLetter);
    q.bind(QStringLiteral("P"), number);
    q.bind(QStringLiteral("T"), int(type));
    q.open();
    if (!q.next())
        return std::nullopt;
    return readRow(q);
}

void storeG50OldReturn(db::Transaction& tr, G50OldReturn& r)
{
    const QStringList& cols = G50OldReturn::columns();
    QString sql;
    // An id of 0 means not stored yet. The new key is put into the caller's record, so storing
    // that same record again updates the row instead of adding another.
    if (r.id() == 0) {
        r.setId(db::nextGeneratorValue(tr, QStringLiteral("G50_ID_G50_GEN")));
        QStringList params;
        for (const QString& c : cols)
            params << QLatin1Char(':') + c;
        sql = QStringLiteral("INSERT INTO G50 (ID_G50, %1) VALUES (:ID_G50, %2)")
                  .arg(cols.join(QLatin1String(", ")), params.join(QLatin1String(", ")));
    } else {
        QStringList sets;
        // Both places take the same argument, so PERIODE becomes PERIODE = :PERIODE and the
        // binding loop below can use the column name as the parameter name.
        for (const QString& c : cols)
            sets << QStringLiteral("%1 = :%1").arg(c);
        sql = QStringLiteral("UPDATE G50 SET %1 WHERE ID_G50 = :ID_G50").arg(sets.join(QLatin1String(", ")));
    }
    db::Query q(tr, sql);
    q.bind(QStringLiteral("ID_G50"), r.id());
    for (const QString& c : cols) {
        // Every column is bound, set or not, since the SQL names them all; a column never set is
        // passed as an empty value.
        const QVariant v = r.value(c);
        q.bind(c, v.isValid() ? v : QVariant());
    }
    q.execute();
}

Money g50OldCreditIn(db::Transaction& tr, const G50Period& period, Money openingCredit)
{
    // There is no earlier period to look up for number 1, so the chain starts from the opening
    // credit.
    if (period.number == 1)
        return openingCredit;
    // The credit is always taken from the return without stamp, whichever variant is being built.
    // It is copied at build time: a later change to the previous period reaches this one only when
    // this one is built again.
    const std::optional<G50OldReturn> previous =
        findG50OldReturn(tr, period.kindLetter(), period.number - 1, G50Type::WithoutStamp);
    return previous ? previous->amount(QStringLiteral("PRECOMPTE")) : Money();
}

void fillG50OldReturn(G50OldReturn& r, G50Type type, const G50Period& period, const G50OldFigures& f,
                      const G50Company& company, Money creditIn)
{
    // The identifying columns are set only on a record that is neither stored nor already typed,
    // so filling a stored return never moves it to another period or variant.
    const bool fresh = r.id() == 0 && r.value(QStringLiteral("TYPE_G50")).isNull();
    if (fresh) {
        r.set(QStringLiteral("TYPE_G50"), int(type));
        r.set(QStringLiteral("M_T_G50"), period.kindLetter());
        r.set(QStringLiteral("PERIODE"), period.number);
    }
    r.set(QStringLiteral("DIRECTION"), company.direction.left(32));
    r.set(QStringLiteral("INSPECTION"), company.inspection.left(32));
    r.set(QStringLiteral("RECETTE"), company.recette.left(32));
    // Clears what the other variants compute and returns before the credit is used. On a new
    // record only the stamp remains, so a duty of 120.40 gives MNT_G50 = 120. Lines typed on a
    // stored return are kept and still count.
    if (type == G50Type::StampOnly) {
        for (const char* c :
             {"PRECOMPTE_ANT", "TVA_ACHATS", "TVA_INVEST", "TOTAL_TAP", "TOTAL_CA_TAP", "TOTAL_IMPO_TAP",
              "TOTAL_CA_IMP_TVA", "TOTAL_EXO_TVA", "TOTAL_IMP_TVA", "TOTAL_TVA_DU", "AUTRES_DEDUCTION"})
            r.setAmount(QLatin1String(c), Money());
        r.setAmount(QStringLiteral("ASSIETTE_E2E00"), f.stampBase);
        r.setAmount(QStringLiteral("MNT_E2E00"), f.stamp);
        return;
    }
    r.setAmount(QStringLiteral("PRECOMPTE_ANT"), creditIn);
    r.setAmount(QStringLiteral("TVA_ACHATS"), f.purchaseVat);
    r.setAmount(QStringLiteral("TVA_INVEST"), f.investmentVat);
    if (type == G50Type::WithStamp) {
        r.setAmount(QStringLiteral("ASSIETTE_E2E00"), f.stampBase);
        r.setAmount(QStringLiteral("MNT_E2E00"), f.stamp);
    } else {
        // Written as 0 instead of being skipped, so that a stamp amount already in the record does
        // not stay in the total.
        r.setAmount(QStringLiteral("ASSIETTE_E2E00"), Money());
        r.setAmount(QStringLiteral("MNT_E2E00"), Money());
    }
    // The stored amounts carry two decimals.
    const G50TapTotals tap = g50TapTotals(f.tap);
    r.setAmount(QStringLiteral("TOTAL_TAP"), tap.tap.rounded(2));
    r.setAmount(QStringLiteral("TOTAL_CA_TAP"), tap.turnover.rounded(2));
    r.setAmount(QStringLiteral("TOTAL_IMPO_TAP"), tap.taxable.rounded(2));
    // The VAT figures are whole numbers of dinars, summed as integers over all the codes and
    // converted once at the end.
    qint64 ca = 0, exo = 0, imp = 0, vat = 0;
    for (const procedures::VatCodeTurnover& v : f.vat) {
        ca += v.turnover;
        exo += v.exempt;
        imp += v.taxable;
        vat += v.vat;
    }
    r.setAmount(QStringLiteral("TOTAL_CA_IMP_TVA"), Money::fromInt(ca));
    r.setAmount(QStringLiteral("TOTAL_EXO_TVA"), Money::fromInt(exo));
    r.setAmount(QStringLiteral("TOTAL_IMP_TVA"), Money::fromInt(imp));
    r.setAmount(QStringLiteral("TOTAL_TVA_DU"), Money::fromInt(vat));
    r.setAmount(QStringLiteral("AUTRES_DEDUCTION"), f.omittedVat);
}

// The figures are read first and the return is stored last, so the row written holds the complete
// set of totals. The previous period's return has to be in the database by then, or the credit
// carried in is 0.
G50OldReturn buildG50OldReturn(db::Transaction& tr, G50Type type, const G50Period& period,
                               const G50Company& company, const QString& communeCode, G50OldFigures* figures)
{
    const G50OldFigures f = readG50OldFigures(tr, period, communeIdByCode(tr, communeCode));
    // The older form takes its tax offices from the company's parameters, not from the main depot.
    G50Company offices = company;
    db::Query p(tr, QStringLiteral("SELECT FIRST 1 DIRECTION, INSPECTION, RECETTE FROM PARAMETRES"));
    p.open();
    // If PARAMETRES has no row, the offices passed in by the caller are kept. The opening credit
    // comes from the caller's company in both cases.
    if (p.next()) {
        offices.direction = p.value(0).toString();
        offices.inspection = p.value(1).toString();
        offices.recette = p.value(2).toString();
    }
    std::optional<G50OldReturn> stored = findG50OldReturn(tr, period.kindLetter(), period.number, type);
    // Reusing the stored record keeps its id, so the store below becomes an update and the typed
    // lines survive a rebuild.
    G50OldReturn r = stored ? std::move(*stored) : G50OldReturn();
    const Money creditIn =
        type == G50Type::StampOnly ? Money() : g50OldCreditIn(tr, period, company.openingCredit);
    fillG50OldReturn(r, type, period, f, offices, creditIn);
    storeG50OldReturn(tr, r);
    if (figures)
        *figures = f;
    return r;
}

std::vector<G50OldReturn> allG50OldReturns(db::Transaction& tr)
{
    std::vector<G50OldReturn> list;
    db::Query q(tr, selectColumns() + QStringLiteral("ORDER BY ID_G50"));
    q.open();
    while (q.next())
        list.push_back(readRow(q));
    return list;
}

// Removes the row alone: a credit already copied into the next period's return stays there until
// that one is rebuilt.
void deleteG50OldReturn(db::Transaction& tr, qint64 id)
{
    db::executeSql(tr, QStringLiteral("DELETE FROM G50 WHERE ID_G50 = :ID"), {{QStringLiteral("ID"), id}});
}

QString frenchMonthName(int month)
{
    // The names as the form prints them.
    static const char* const names[] = {"JANVIER",   "FEVRIER", "MARS",      "AVRIL",
                                        "MAI",       "JUIN",    "JUILLET",   "AOUT",
                                        "SEPTEMBRE", "OCTOBRE", "NOMVEMBRE", "DECEMBRE"};
    // The range is tested before the array is indexed, so 0 or 13 gives an empty string.
    return month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : QString();
}

// Lists returns whose E1L20 amount was filled in. One left empty is NULL and skipped, while a
// typed 0 still gives a row.
std::vector<IrgsRow> irgsRows(db::Transaction& tr)
{
    std::vector<IrgsRow> rows;
    db::Query q(
        tr, QStringLiteral("SELECT PERIODE, ASSIETTE_E1L20, MNT_E1L20 FROM G50 WHERE MNT_E1L20 IS NOT NULL "
                           "ORDER BY ID_G50"));
    q.open();
    while (q.next()) {
        IrgsRow r;
        r.period = q.value(0).toInt();
        r.month = frenchMonthName(r.period);
        r.base = moneyFromVariant(q.value(1));
        r.irg = moneyFromVariant(q.value(2));
        rows.push_back(r);
    }
    return rows;
}

namespace {

// A forward cursor over the list for the exporter. It keeps a reference to the caller's vector,
// which must outlive it and stay unchanged.
class IrgsSource : public excel::RowSource
{
public:
    explicit IrgsSource(const std::vector<IrgsRow>& rows) : m_rows(rows) {}
    QList<excel::ExportColumn> columns() const override
    {
        using C = excel::ExportColumn;
        return {{"MOIS", "MOIS", C::Text}, {"ASSIETTE", "ASSIETTE", C::Money}, {"IRG", "IRG", C::Money}};
    }
    bool next() override { return ++m_row < qsizetype(m_rows.size()); }
    // Column numbers follow the order of columns(): 0 is the month, 1 the base and anything else
    // the tax. The cursor starts before the first row, so next() must have returned true before a
    // value is read.
    QVariant value(int column) const override
    {
        const IrgsRow& r = m_rows[size_t(m_row)];
        if (column == 0)
            return r.month;
        return QVariant::fromValue(column == 1 ? r.base : r.irg);
    }
    qint64 rowCount() const override { return qint64(m_rows.size()); }

private:
    const std::vector<IrgsRow>& m_rows;
    qsizetype m_row = -1;
};

} // namespace

void exportIrgsWorkbook(const QString& path, const std::vector<IrgsRow>& rows, excel::DesktopOpener* opener)
{
    IrgsSource source(rows);
    excel::exportToWorkbook(source, path, {}, nullptr, opener);
}

} // namespace vorta::tax
