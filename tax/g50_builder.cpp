/*
 * Sums a period's sales documents with SQL into figures, turns them into the columns of a G50
 * return, and reads or writes that return in G50_2025. fillG50Return drives the build: it reads
 * the payroll, checks that the company's codes name known columns, gets the figures from
 * readG50Figures, then clears and rewrites the return with its rules switched off. The caller
 * finds or creates the return first and passes it to storeG50Return afterwards, which writes the
 * changed columns. Column names are assembled from codes the user can edit, so the code check has
 * to come before those names reach SQL text.
 */
#include "tax/g50_builder.h"

#include "core/db/database_error.h"

#include <QLocale>

namespace vorta::tax {

namespace {

// The keys D1 and D2 match the :D1 and :D2 markers of kPeriodInvoices, and the readers bind the
// map entry by entry, so a query given this map needs both markers.
QVariantMap periodDates(const G50Period& p)
{
    const QDate first(p.year, p.firstMonth(), 1);
    // Stepping to the next month and back one day finds the month's length: for February 2025, 1
    // March less a day gives 28 February.
    const QDate last = QDate(p.year, p.lastMonth(), 1).addMonths(1).addDays(-1);
    return {{QStringLiteral("D1"), first}, {QStringLiteral("D2"), last}};
}

// Whole dinars of a product of two 4-decimal values divided by 100, toward zero.
Money truncatedRatePart(Money amount, Money rate)
{
    // The product carries the scale twice, hence two divisions by kScale before the one for
    // percent: 1,000.00 at 2 is 10,000,000 x 20,000 units, which comes down to 2,000 and then to
    // 20. Int128 is needed because the raw product can pass 64 bits: 10^12 dinars at 2 gives 2 x
    // 10^20.
    const Int128 whole = Int128(amount.units()) * Int128(rate.units()) / Int128(Money::kScale) /
                         Int128(Money::kScale) / Int128(100);
    return Money::fromInt(std::int64_t(whole));
}

// Sales invoices of the period that are no transfers of assets.
const char* const kPeriodInvoices = "H.NATURE_SORTIE = 1 AND COALESCE(H.CESSION, 0) = 0 "
                                    "AND H.DATE_PIECE BETWEEN :D1 AND :D2";

// The band depends on the TTC of the single invoice, not on the period's sum: 30,000.00 falls in
// band 1, 30,000.01 in band 2 and 100,000.01 in band 3.
void readStampBands(db::Transaction& tr, const QVariantMap& dates, G50Figures& f)
{
    // The rates are set before the query because a band without invoices returns no row; it then
    // keeps its rate and its default amounts. 15000 units make 1.5.
    f.stampBands = {StampBand{Money::fromInt(1), {}, {}}, StampBand{Money::fromUnits(15000), {}, {}},
                    StampBand{Money::fromInt(2), {}, {}}};
    // The first WHEN replaces a null total by 0, which puts the invoice in band 1; without that it
    // would fall through to band 3.
    db::Query q(tr, QStringLiteral("SELECT CASE WHEN COALESCE(H.TOTAL_TTC, 0) <= 30000 THEN 1 "
                                   "WHEN H.TOTAL_TTC <= 100000 THEN 2 ELSE 3 END AS TRANCHE, "
                                   "SUM(COALESCE(H.TOTAL_TTC, 0)), SUM(COALESCE(H.TIMBRE, 0)) "
                                   "FROM ENTETE_SORTIES H WHERE %1 AND COALESCE(H.TIMBRE, 0) <> 0 GROUP BY 1")
                        .arg(QLatin1String(kPeriodInvoices)));
    for (auto it = dates.begin(); it != dates.end(); ++it)
        q.bind(it.key(), it.value());
    q.open();
    while (q.next()) {
        const int band = q.value(0).toInt();
        if (band >= 1 && band <= 3) {
            f.stampBands[size_t(band - 1)].baseTtc = moneyFromVariant(q.value(1));
            f.stampBands[size_t(band - 1)].stamp = moneyFromVariant(q.value(2));
        }
    }
}

// The inner join leaves out invoices that have no TLS code, so they add to no line.
void readTls(db::Transaction& tr, const QVariantMap& dates, G50Figures& f)
{
    db::Query q(tr, QStringLiteral("SELECT T.CODE, T.TAUX, T.TAUX_REFACT, SUM(COALESCE(H.TOTAL_HT, 0)) "
                                   "FROM ENTETE_SORTIES H JOIN CODE_TLS T ON T.ID_TLS = H.ID_CODE_TLS "
                                   "WHERE %1 GROUP BY T.CODE, T.TAUX, T.TAUX_REFACT ORDER BY T.CODE")
                        .arg(QLatin1String(kPeriodInvoices)));
    for (auto it = dates.begin(); it != dates.end(); ++it)
        q.bind(it.key(), it.value());
    q.open();
    while (q.next()) {
        TlsFigure t;
        t.code = q.value(0).toString().trimmed();
        const Money rate = moneyFromVariant(q.value(1));
        const Money rebate = moneyFromVariant(q.value(2));
        t.turnover = moneyFromVariant(q.value(3));
        // The rebate is a percentage of the turnover: 1,000.50 with a rebate of 30 leaves 700.35
        // taxable.
        const Money taxable = t.turnover - t.turnover * rebate / Money::fromInt(100);
        t.taxable = taxable.truncated();
        // The tax is worked out on the taxable amount before its decimals are cut: 33.34 at 3
        // gives 1.0002, so 1 dinar, where 33 would give 0.99, so 0.
        t.tax = truncatedRatePart(taxable, rate);
        // Cut last, because the taxable amount above needs the turnover with its decimals.
        t.turnover = t.turnover.truncated();
        f.tls.push_back(t);
    }
}

// The VAT code comes from the article, while the split between taxable and exempt follows the rate
// on the invoice line. A line sold at rate 0 therefore counts as exempt under its article's code.
void readVat(db::Transaction& tr, const QVariantMap& dates, G50Figures& f)
{
    db::Query q(
        tr, QStringLiteral("SELECT C.CODE, C.TAUX, SUM(COALESCE(L.HT, 0)), "
                           "SUM(CASE WHEN COALESCE(L.TAUX_TVA, 0) <> 0 THEN COALESCE(L.HT, 0) ELSE 0 END), "
                           "SUM(CASE WHEN COALESCE(L.TAUX_TVA, 0) = 0 THEN COALESCE(L.HT, 0) ELSE 0 END) "
                           "FROM ENTETE_SORTIES H JOIN SORTIES L ON L.ID_ENTETE = H.ID_ENT_SORT "
                           "JOIN ARTICLES A ON A.ID_ART = L.ID_ARTICLE "
                           "JOIN CODE_TVA C ON C.ID_TVA = A.ID_CODE_TVA "
                           "WHERE %1 GROUP BY C.CODE, C.TAUX ORDER BY C.CODE")
                .arg(QLatin1String(kPeriodInvoices)));
    for (auto it = dates.begin(); it != dates.end(); ++it)
        q.bind(it.key(), it.value());
    q.open();
    while (q.next()) {
        VatFigure v;
        v.code = q.value(0).toString().trimmed();
        v.rate = moneyFromVariant(q.value(1));
        // The three sums are cut separately, so the total may exceed the two parts together: 105
        // taxable and 105 exempt give 210, 100 and 100.
        v.total = truncToTen(moneyFromVariant(q.value(2)));
        v.taxable = truncToTen(moneyFromVariant(q.value(3)));
        v.exempt = truncToTen(moneyFromVariant(q.value(4)));
        if (!v.code.isEmpty())
            f.vat.push_back(v);
    }
    // Credit notes are documents of nature 5, which kPeriodInvoices excludes, so this query
    // repeats the transfer and date conditions itself.
    f.cancelledVat = moneyFromVariant(db::selectValue(
        tr,
        QStringLiteral("SELECT SUM(COALESCE(L.TVA, 0)) FROM ENTETE_SORTIES H "
                       "JOIN SORTIES L ON L.ID_ENTETE = H.ID_ENT_SORT WHERE H.NATURE_SORTIE = 5 "
                       "AND COALESCE(H.CESSION, 0) = 0 AND H.DATE_PIECE BETWEEN :D1 AND :D2"),
        dates));
}

// Returns `column` unchanged when the code is a plain identifier and the column exists in the
// return, and throws G50BuildError otherwise. `what` picks the wording and the list of expected
// codes: "TVA" for VAT, anything else is treated as TLS.
QString safeCodeLine(const QString& code, const QString& column, const char* what)
{
    if (!db::isSafeIdentifier(code) || !g50Column(column)) {
        // Say what the return expects and where the user sets it, not only what it refused.
        const bool vat = QLatin1String(what) == QLatin1String("TVA");
        // NEANT is offered for the TLS because fillG50Return skips that code before calling this
        // check.
        const QStringList expected =
            vat ? vatLines() : tlsMonthlyLines() + QStringList{QStringLiteral("NEANT")};
        throw G50BuildError(
            QStringLiteral("Le code %1 « %2 » ne désigne aucune ligne de la déclaration G50.\n"
                           "Les codes attendus sont ceux des lignes de la déclaration : %3.\n"
                           "Donnez-les dans « Tables » > « %4 », colonne « CODE »%5.")
                .arg(QLatin1String(what), code, expected.join(QStringLiteral(", ")),
                     vat ? QStringLiteral("Code T.V.A.") : QStringLiteral("Code T.L.S."),
                     vat ? QStringLiteral(" (la colonne « LIGNE G50 » montre la ligne de chaque code)")
                         : QString()));
    }
    return column;
}

// NEANT marks a TLS code that has no line on the return. Callers test it before building a column
// name, since the check would refuse it.
bool isNeant(const QString& code)
{
    return code.compare(QLatin1String("NEANT"), Qt::CaseInsensitive) == 0;
}

// Takes the credit of the stored return nearest to the period, among those of the same kind and
// variant with a lower period number. Gives a default Money when there is none.
Money carriedCredit(db::Transaction& tr, const G50Period& p, G50Type type, int fiscalYear)
{
    db::Query q(tr,
                QStringLiteral("SELECT ANNEE, MOIS, P4_C_E3B99_PREC_RPT FROM G50_2025 WHERE M_T_G50 = :MT "
                               "AND TYPE_G50 = :T AND MOIS < :M AND P4_C_E3B99_PREC_RPT IS NOT NULL"));
    q.bind(QStringLiteral("MT"), p.kindLetter());
    q.bind(QStringLiteral("T"), int(type));
    q.bind(QStringLiteral("M"), p.number);
    q.open();
    std::optional<std::tuple<qint64, qint64, qint64, Money>> best; // distance, -year, -period, credit
    // Year and period become one number so that distances can be compared. For period 5 of 2025
    // the target is 24305: period 4 of 2025 lies at 1 and period 4 of 2024 at 13, so the former is
    // kept.
    const qint64 target = qint64(fiscalYear) * 12 + p.number;
    while (q.next()) {
        const qint64 year = q.value(0).toLongLong(), period = q.value(1).toLongLong();
        const qint64 distance = std::abs(year * 12 + period - target);
        // Year and period are negated so that, at equal distance, the smaller tuple is the later
        // return.
        const std::tuple<qint64, qint64, qint64, Money> c{distance, -year, -period,
                                                          moneyFromVariant(q.value(2))};
        // The credit is left out of the comparison, so with equal keys the first row read stays.
        if (!best || std::make_tuple(std::get<0>(c), std::get<1>(c), std::get<2>(c)) <
                         std::make_tuple(std::get<0>(*best), std::get<1>(*best), std::get<2>(*best)))
            best = c;
    }
    return best ? std::get<3>(*best) : Money();
}

} // namespace

QString stampLineLabel(Money rate)
{
    // Trailing zeros go one at a time: "1.50" becomes "1.5", and "2.00" becomes "2.0", "2." and
    // then "2". The test for a point stops the loop there, so the zero of a whole number such as
    // 10 survives.
    QString number = rate.toString(2);
    while (number.contains('.') && (number.endsWith('0') || number.endsWith('.')))
        number.chop(1);
    number.replace('.', ',');
    return QStringLiteral("TIMBRE SUR VENTES TAUX : %1 %").arg(number);
}

G50Figures readG50Figures(db::Transaction& tr, const G50Period& period)
{
    G50Figures f;
    const QVariantMap dates = periodDates(period);
    readStampBands(tr, dates, f);
    readTls(tr, dates, f);
    readVat(tr, dates, f);
    // The deductible VAT is selected by the months from returnMonths, not by the two dates above,
    // so a change to how a period is bounded concerns both.
    const RecoveryTotals deducted = recoveryTotals(tr, returnMonths(period));
    f.purchaseVat = deducted.purchases;
    f.investmentVat = deducted.investments;
    f.omittedVat = deducted.omitted;
    return f;
}

// A missing PARAMETRES row or main depot is no error: the fields concerned keep their defaults,
// such as fiscal year 0 and empty tax offices.
G50Company readG50Company(db::Transaction& tr, const QString& commune, const QString& payrollCode)
{
    G50Company c;
    c.commune = commune;
    // Trimmed so that a code made of blanks becomes empty, which fillG50Return takes as a company
    // without payroll.
    c.payrollCode = payrollCode.trimmed();
    db::Query p(tr, QStringLiteral("SELECT FIRST 1 EXERCICE, PRECOMPTE, AUTRES_CHARGES_LIB FROM PARAMETRES"));
    p.open();
    if (p.next()) {
        c.fiscalYear = p.value(0).toInt();
        c.openingCredit = moneyFromVariant(p.value(1));
        c.otherTaxLabel = p.value(2).toString();
    }
    db::Query m(tr, QStringLiteral(
                        "SELECT FIRST 1 DIRECTION, INSPECTION, RECETTE FROM MAGAZINS WHERE INITIAL = 'O'"));
    m.open();
    if (m.next()) {
        c.direction = m.value(0).toString();
        c.inspection = m.value(1).toString();
        c.recette = m.value(2).toString();
    }
    return c;
}

// When several rows match, the one with the lowest key is returned.
std::optional<G50Return> findG50Return(db::Transaction& tr, const QString& kindLetter, int number,
                                       G50Type type)
{
    db::Query q(tr,
                QStringLiteral("SELECT * FROM G50_2025 WHERE M_T_G50 = :MT AND MOIS = :P AND TYPE_G50 = :T "
                               "ORDER BY ID_G50_2025"));
    q.bind(QStringLiteral("MT"), kindLetter);
    q.bind(QStringLiteral("P"), number);
    q.bind(QStringLiteral("T"), int(type));
    q.open();
    if (!q.next())
        return std::nullopt;
    G50Return r;
    for (const G50Column& c : g50Columns()) {
        // A listed column that the result lacks is skipped, and a null is loaded as an invalid
        // QVariant so that it stays distinct from zero.
        const int i = q.columnIndex(c.name);
        if (i >= 0)
            r.load(c.name, q.isNull(i) ? QVariant() : q.value(i));
    }
    return r;
}

// An empty key decides for an insert, a filled one for an update. Column names go into the SQL
// text as they are, while the values are bound as parameters named after their column.
void storeG50Return(db::Transaction& tr, G50Return& r)
{
    const std::vector<QString> changed = r.changedColumns();
    if (r.isEmpty("ID_G50_2025")) {
        const qint64 id = db::nextGeneratorValue(tr, QStringLiteral("GEN_G50_2025_ID"));
        QStringList names{QStringLiteral("ID_G50_2025")}, placeholders{QStringLiteral(":ID_G50_2025")};
        QVariantMap params{{QStringLiteral("ID_G50_2025"), id}};
        for (const QString& c : changed) {
            // The key is already in the list and must not appear twice; empty columns need no
            // place in a new row.
            if (c == QLatin1String("ID_G50_2025") || r.isEmpty(c))
                continue;
            names << c;
            placeholders << ':' + c;
            params.insert(c, r.value(c));
        }
        db::executeSql(tr,
                       QStringLiteral("INSERT INTO G50_2025 (%1) VALUES (%2)")
                           .arg(names.join(", "), placeholders.join(", ")),
                       params);
        // With the key in the return, a second store updates this row instead of inserting
        // another.
        r.load(QStringLiteral("ID_G50_2025"), id);
    } else if (!changed.empty()) {
        QStringList sets;
        QVariantMap params{{QStringLiteral("ID_G50_2025"), r.value(QStringLiteral("ID_G50_2025"))}};
        // Unlike the insert, emptied columns are kept here, so that a value cleared in the return
        // is also replaced in the table.
        for (const QString& c : changed) {
            sets << QStringLiteral("%1 = :%1").arg(c);
            params.insert(c, r.value(c));
        }
        db::executeSql(
            tr,
            QStringLiteral("UPDATE G50_2025 SET %1 WHERE ID_G50_2025 = :ID_G50_2025").arg(sets.join(", ")),
            params);
    }
    // Comes after the statement, so the list of changes is dropped once they have been written.
    r.forgetChanges();
}

// Codes are trimmed as readTls trims them, so both give the same column names.
QStringList tlsCodes(db::Transaction& tr)
{
    QStringList codes;
    db::Query q(tr, QStringLiteral("SELECT CODE FROM CODE_TLS WHERE CODE IS NOT NULL ORDER BY ID_TLS"));
    q.open();
    while (q.next())
        codes << q.value(0).toString().trimmed();
    return codes;
}

QStringList vatCodes(db::Transaction& tr)
{
    QStringList codes;
    db::Query q(tr, QStringLiteral("SELECT CODE FROM CODE_TVA WHERE CODE IS NOT NULL ORDER BY ID_TVA"));
    q.open();
    while (q.next())
        codes << q.value(0).toString().trimmed();
    return codes;
}

void fillG50Return(G50Return& r, const G50BuildInput& in, db::Transaction& tr)
{
    const G50Period& p = in.period;
    const bool stampOnly = in.type == G50Type::StampOnly;
    // The payroll is read before anything is written: a failure leaves the return as it was.
    std::optional<PayrollIrg> payroll;
    // A company without a payroll code skips the read, and `payroll` stays empty. Only a
    // PayrollError is turned into a build error; other exceptions pass through.
    if (!stampOnly && !in.company.payrollCode.isEmpty()) {
        try {
            payroll =
                in.payroll(in.company.payrollCode, p.firstMonth(), p.lastMonth(), in.company.fiscalYear);
        } catch (const PayrollError& e) {
            throw G50BuildError(QStringLiteral("L'IRG sur salaires n'a pas pu être lu de la paie : %1\n"
                                               "La déclaration G50 n'est pas établie.")
                                    .arg(e.message()));
        }
    }
    // Codes without sales are checked too, because the clearing loops below build column names
    // from the whole list.
    for (const QString& code : in.tlsCodes)
        if (!isNeant(code))
            safeCodeLine(code, QStringLiteral("P2_M_%1_CA").arg(code), "TLS");
    for (const QString& code : in.vatCodes)
        safeCodeLine(code, QStringLiteral("P4_A_%1_CAIMP").arg(code), "TVA");
    const G50Figures f = readG50Figures(tr, p);
    // The figures carry codes read by their own queries, not taken from the caller's lists, so
    // they are checked as well before they name a column.
    for (const TlsFigure& t : f.tls)
        if (!isNeant(t.code))
            safeCodeLine(t.code, QStringLiteral("P2_M_%1_CA").arg(t.code), "TLS");
    for (const VatFigure& v : f.vat)
        safeCodeLine(v.code, QStringLiteral("P4_A_%1_CAIMP").arg(v.code), "TVA");

    // With the rules off, the columns can be set in any order without totals being worked out from
    // a half-filled return.
    r.setRulesEnabled(false);
    r.setText("P1_PERIODE_LE", in.today.toString(QStringLiteral("dd/MM/yyyy")));
    r.setText("P1_PERIODE_A", in.company.commune);
    r.setInteger("TYPE_G50", int(in.type));
    r.setText("P1_DIRECTION", in.company.direction);
    r.setText("P1_INSPECTION", in.company.inspection);
    r.setText("P1_RECETTE", in.company.recette);
    r.setInteger("ANNEE", p.year);
    r.setInteger("MOIS", p.number);
    r.setText("M_T_G50", p.kindLetter());
    r.setText("PERIODE", p.text());
    // Without a payroll code neither branch runs, so the salary base and tax already in the return
    // are kept.
    if (stampOnly) {
        r.clear("P1_IRG_E1L20_BASE");
        r.clear("P1_IRG_E1L20_MT");
    } else if (payroll) {
        r.setAmount("P1_IRG_E1L20_BASE", payroll->base.truncated());
        r.setAmount("P1_IRG_E1L20_MT", payroll->tax.truncated());
    }
    // The figures hold just the codes that had sales. When a stored return is filled again, a line
    // whose sales are gone would otherwise keep its old amounts.
    for (const QString& code : in.tlsCodes)
        if (!isNeant(code))
            for (const char* part : {"CA", "BASE", "MT"})
                r.clear(QStringLiteral("P2_M_%1_%2").arg(code, part));
    // The rate is not among the cleared parts, so a VAT line without sales keeps the one it had.
    for (const QString& code : in.vatCodes)
        for (const char* part : {"CATOT", "CAEXO", "CAIMP", "DRT"})
            r.clear(QStringLiteral("P4_A_%1_%2").arg(code, part));
    r.setText("P3_AUTRES_L1_LIB", in.company.otherTaxLabel);
    r.clear("P3_AUTRES_L2_LIB");
    r.clear("P3_AUTRES_L3_LIB");
    for (const char* l : {"L1", "L2", "L3"})
        for (const char* part : {"CA", "TX", "MT"})
            r.clear(QStringLiteral("P3_AUTRES_%1_%2").arg(l, part));

    if (stampOnly) {
        for (const char* c :
             {"P4_B_E3B91_MT", "P4_B_E3B92_MT", "P4_B_E3B93_MT", "P4_B_E3B95_MT", "P4_B_E3B96_MT"})
            r.clear(c);
    } else {
        // Period 1, whether month or quarter, has no lower period number to carry from, so it
        // starts from the opening credit in the settings.
        r.setAmount("P4_B_E3B91_MT", p.number == 1 ? in.company.openingCredit
                                                   : carriedCredit(tr, p, in.type, in.company.fiscalYear));
        r.setAmount("P4_B_E3B92_MT", roundToDinar(f.purchaseVat));
        r.setAmount("P4_B_E3B93_MT", roundToDinar(f.investmentVat));
        r.setAmount("P4_B_E3B96_MT", roundToDinar(f.omittedVat));
        r.setAmount("P4_B_E3B95_MT", roundToDinar(f.cancelledVat));
    }
    // Both variants with stamp duty write the three lines, including bands without invoices; the
    // variant without stamp empties them, which also removes what an earlier fill left.
    for (int n = 1; n <= 3; ++n) {
        const QString line = QStringLiteral("P3_TIMBRE_L%1").arg(n);
        const StampBand& b = f.stampBands[size_t(n - 1)];
        if (in.type == G50Type::WithoutStamp) {
            for (const char* part : {"_LIB", "_CA", "_TX", "_MT"})
                r.clear(line + part);
            continue;
        }
        r.setText(line + "_LIB", stampLineLabel(b.rate));
        r.setAmount(line + "_CA", b.baseTtc);
        r.setAmount(line + "_TX", b.rate);
        r.setAmount(line + "_MT", b.stamp);
    }
    // For the stamp-only variant the TLS and VAT lines stay as cleared above, although their
    // figures were read and their codes checked.
    if (!stampOnly) {
        for (const TlsFigure& t : f.tls) {
            if (isNeant(t.code))
                continue;
            r.setAmount(QStringLiteral("P2_M_%1_CA").arg(t.code), t.turnover);
            r.setAmount(QStringLiteral("P2_M_%1_BASE").arg(t.code), t.taxable);
            r.setAmount(QStringLiteral("P2_M_%1_MT").arg(t.code), t.tax);
        }
        for (const VatFigure& v : f.vat) {
            const QString line = QStringLiteral("P4_A_%1").arg(v.code);
            r.setAmount(line + "_CATOT", v.total);
            r.setAmount(line + "_CAEXO", v.exempt);
            r.setAmount(line + "_CAIMP", v.taxable);
            r.setAmount(line + "_TX", v.rate);
        }
    }
    // The rules must be on again before the recalculation, which brings the totals in line with
    // the columns just written.
    r.setRulesEnabled(true);
    r.recalcAll();
}

} // namespace vorta::tax
