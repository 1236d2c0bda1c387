/*
 * Holds one return as a row of values, one slot per entry of g50Columns(), and recomputes its
 * derived boxes when an input changes. The setters check the column's kind and pass the value to
 * store(), which drops equal values, marks the change and runs the rules of the page that watches
 * the column. Each page's rules write their totals and finish with updateAmountToPay(), which adds
 * up the totals of all pages. While rules run, m_running keeps their own writes from starting
 * others. load() bypasses both rules and change marks.
 */
#include "tax/g50_return.h"

#include <algorithm>

namespace vorta::tax {

namespace {

int g50ColumnIndex(const QString& name)
{
    // The subtraction relies on g50Column() returning a pointer into the g50Columns() array
    // itself. The resulting index is also the slot in m_values.
    const G50Column* c = g50Column(name);
    return c ? int(c - g50Columns().data()) : -1;
}

bool sameStoredValue(const QVariant& a, const QVariant& b)
{
    // Empty and 0 are different stored values: writing 0 to an empty column is a change, although
    // amount() reads both as 0.
    if (a.isNull() != b.isNull())
        return false;
    if (a.isNull())
        return true;
    if (a.metaType() == QMetaType::fromType<Money>() && b.metaType() == QMetaType::fromType<Money>())
        return a.value<Money>() == b.value<Money>();
    return a == b;
}

} // namespace

Money rateAmount(Money rate, Money base)
{
    // base and rate are counts of ten-thousandths: base x rate / 100 in cents is their product over 10^8.
    const std::int64_t cents =
        divRoundHalfAway(Int128(base.units()) * Int128(rate.units()), Int128(100000000));
    return Money::fromUnits(cents * 100);
}

Money vatDuties(Money rate, Money taxable)
{
    // Ten-thousandths times ten-thousandths, over 100 for the percentage: 10^10 per dinar.
    return Money::fromInt(
        divRoundHalfAway(Int128(taxable.units()) * Int128(rate.units()), Int128(10000000000LL)));
}

Money roundToDinar(Money x)
{
    return x.rounded(0);
}

Money truncToTen(Money x)
{
    const std::int64_t ten = 10 * Money::kScale;
    // Integer division drops the remainder toward zero for either sign, so a negative amount moves
    // up: -15 is -150 000 units, giving -1 ten, or -10.
    return Money::fromUnits(x.units() / ten * ten);
}

G50Return::G50Return() : m_values(g50Columns().size()) {}

QVariant G50Return::value(const QString& column) const
{
    const int i = g50ColumnIndex(column);
    return i < 0 ? QVariant() : m_values[size_t(i)];
}

Money G50Return::amount(const QString& column) const
{
    const int i = g50ColumnIndex(column);
    if (i < 0 || !isAmountColumn(g50Columns()[size_t(i)]) || m_values[size_t(i)].isNull())
        return {};
    return m_values[size_t(i)].value<Money>();
}

bool G50Return::isEmpty(const QString& column) const
{
    return value(column).isNull();
}

QString G50Return::text(const QString& column) const
{
    return value(column).toString();
}

qint64 G50Return::integer(const QString& column) const
{
    return value(column).toLongLong();
}

// All setters and clear() write through here. The value is stored before the page is recalculated,
// so the rules read the new one. An index of -1, from an unknown name, is refused here, which
// clear() relies on.
bool G50Return::store(int index, const QVariant& v)
{
    if (index < 0 || sameStoredValue(m_values[size_t(index)], v))
        return false;
    m_values[size_t(index)] = v;
    m_changed.insert(index);
    const int page = g50Columns()[size_t(index)].watchedBy;
    // Rules start only when enabled and when no page is already running; otherwise each total
    // written by a rule could set off a new recalculation.
    if (page > 0 && m_rules && m_running == 0)
        recalcPage(page);
    return true;
}

bool G50Return::setAmount(const QString& column, Money v)
{
    const int i = g50ColumnIndex(column);
    if (i < 0 || !isAmountColumn(g50Columns()[size_t(i)]))
        return false;
    return store(i, QVariant::fromValue(v));
}

bool G50Return::setText(const QString& column, const QString& v)
{
    const int i = g50ColumnIndex(column);
    if (i < 0 || g50Columns()[size_t(i)].kind != G50ColumnKind::Text)
        return false;
    // The text is cut to the column's size before it is compared, so a longer text whose cut form
    // equals the stored one counts as no change.
    return store(i, QVariant(v.left(g50Columns()[size_t(i)].size)));
}

bool G50Return::setInteger(const QString& column, qint64 v)
{
    const int i = g50ColumnIndex(column);
    if (i < 0 || (g50Columns()[size_t(i)].kind != G50ColumnKind::Integer &&
                  g50Columns()[size_t(i)].kind != G50ColumnKind::Key))
        return false;
    return store(i, QVariant(v));
}

bool G50Return::setTimestamp(const QString& column, const QDateTime& v)
{
    const int i = g50ColumnIndex(column);
    if (i < 0 || g50Columns()[size_t(i)].kind != G50ColumnKind::Timestamp)
        return false;
    return store(i, QVariant(v));
}

bool G50Return::clear(const QString& column)
{
    return store(g50ColumnIndex(column), QVariant());
}

// Converts the database value to the type value() promises for the column's kind;
// sameStoredValue() needs this to recognise an equal amount later. Computed boxes keep what was
// stored until a rule runs.
void G50Return::load(const QString& column, const QVariant& stored)
{
    const int i = g50ColumnIndex(column);
    if (i < 0)
        return;
    const G50Column& c = g50Columns()[size_t(i)];
    QVariant v;
    if (!stored.isNull() && stored.isValid()) {
        switch (c.kind) {
        case G50ColumnKind::Amount:
        case G50ColumnKind::Rate:
            v = QVariant::fromValue(moneyFromVariant(stored));
            break;
        case G50ColumnKind::Text:
            v = stored.toString();
            break;
        case G50ColumnKind::Key:
        case G50ColumnKind::Integer:
            v = stored.toLongLong();
            break;
        case G50ColumnKind::Timestamp:
            v = stored.toDateTime();
            break;
        }
    }
    m_values[size_t(i)] = v;
    m_changed.remove(i);
}

std::vector<QString> G50Return::changedColumns() const
{
    // A QSet has no defined order, so the indexes are sorted to give the columns in table order.
    std::vector<int> indexes(m_changed.begin(), m_changed.end());
    std::sort(indexes.begin(), indexes.end());
    std::vector<QString> names;
    for (int i : indexes)
        names.push_back(g50Columns()[size_t(i)].name);
    return names;
}

void G50Return::recalcPage(int page)
{
    switch (page) {
    case 1:
        recalcPage1();
        break;
    case 2:
        recalcPage2();
        break;
    case 3:
        recalcPage3();
        break;
    case 4:
        recalcPage4();
        break;
    default:
        break;
    }
}

namespace {

// Marks the page whose rules run, so that their own writes start nothing; always cleared.
class RunningPage
{
public:
    RunningPage(int& running, int page) : m_running(running), m_previous(running) { m_running = page; }
    // Restores the earlier mark rather than 0, so a guard opened inside another does not end the
    // outer one too soon.
    ~RunningPage() { m_running = m_previous; }

private:
    int& m_running;
    int m_previous;
};

} // namespace

// The results are kept in locals, so the totals below add exactly the amounts just written. For
// example, a base of 1 000 in P1_IRG_E1L40_BASE gives 150 at 15 %, and that 150 goes into
// P1_IRG_TOT_MT. The remaining amounts in the totals are taken as entered.
void G50Return::recalcPage1()
{
    {
        const RunningPage running(m_running, 1);
        const Money a30 = rateAmount(amount("P1_IRS_E1M30_TX"), amount("P1_IRS_E1M30_BASE"));
        const Money a40 = rateAmount(amount("P1_IRS_E1M40_TX"), amount("P1_IRS_E1M40_BASE"));
        // The legal rates of the withholdings on debt income, distributed profits and bearer securities.
        const Money l30 = rateAmount(Money::fromInt(10), amount("P1_IRG_E1L30_BASE"));
        const Money l40 = rateAmount(Money::fromInt(15), amount("P1_IRG_E1L40_BASE"));
        const Money l60 = rateAmount(Money::fromInt(50), amount("P1_IRG_E1L60_BASE"));
        setAmount("P1_IRS_E1M30_MT", a30);
        setAmount("P1_IRS_E1M40_MT", a40);
        setAmount("P1_IRG_E1L30_MT", l30);
        setAmount("P1_IRG_E1L40_MT", l40);
        setAmount("P1_IRG_E1L60_MT", l60);
        setAmount("P1_IBS_ICBS_TOT_MT", amount("P1_IBS_ICBS_L1_MT") + amount("P1_IBS_ICBS_L2_MT") +
                                            amount("P1_IBS_ICBS_L3_MT") + amount("P1_IBS_ICBS_L4_MT"));
        setAmount("P1_IRS_TOT_MT", a30 + a40);
        setAmount("P1_IRG_BIC_BNC_RA_TOT_MT",
                  amount("P1_IRG_BIC_BNC_RA_ACPT_MT") + amount("P1_IRG_BIC_BNC_RA_SOLD_MT"));
        setAmount("P1_IRG_TOT_MT", amount("P1_IRG_E1L20_MT") + l30 + l40 + l60 + amount("P1_IRG_ETRANG_MT") +
                                       amount("P1_IRG_E1L80_MT"));
    }
    updateAmountToPay();
}

void G50Return::recalcPage2()
{
    {
        const RunningPage running(m_running, 2);
        Money ca, base, mt;
        for (const G50Column& c : g50Columns()) {
            // The lines to add are found by their watching page and name suffix, so a new page 2
            // column joins its total without a change here. The totals end in "_5" and match no
            // suffix, so they never add themselves.
            if (c.watchedBy != 2)
                continue;
            if (c.name.endsWith("_CA"))
                ca += amount(c.name);
            else if (c.name.endsWith("_BASE"))
                base += amount(c.name);
            else if (c.name.endsWith("_MT"))
                mt += amount(c.name);
        }
        setAmount("P2_TOTAL_CA_5", ca);
        setAmount("P2_TOTAL_BASE_5", base);
        setAmount("P2_TOTAL_MT_5", mt);
    }
    updateAmountToPay();
}

void G50Return::recalcPage3()
{
    {
        const RunningPage running(m_running, 3);
        for (const char* family : {"TIMBRE", "AUTRES"}) {
            // A stamp line declares the duty its band's documents charged: each was worked out on its
            // own payment by the stamp-duty rules (their rate, minimum and maximum), so the band's rate
            // times its turnover is not what was collected. The other taxes are their rate times base.
            const bool charged = qstrcmp(family, "TIMBRE") == 0;
            Money total;
            for (const char* l : {"L1", "L2", "L3"}) {
                const QString line = QStringLiteral("P3_%1_%2").arg(family, l);
                // A stamp amount is written back as it was read, except that an empty one becomes
                // 0. For the other taxes, a base of 5 000 at 2 % gives 100 and replaces whatever
                // the box held.
                const Money mt =
                    charged ? amount(line + "_MT") : rateAmount(amount(line + "_TX"), amount(line + "_CA"));
                setAmount(line + "_MT", mt);
                total += mt;
            }
            setAmount(QStringLiteral("P3_%1_TOT_MT").arg(family), total);
        }
    }
    updateAmountToPay();
}

void G50Return::recalcPage4()
{
    {
        const RunningPage running(m_running, 4);
        Money deductions, catot, caexo, caimp, dues;
        for (int b = 91; b <= 96; ++b)
            deductions += amount(QStringLiteral("P4_B_E3B%1_MT").arg(b));
        for (const QString& l : vatLines()) {
            const QString line = QStringLiteral("P4_A_%1").arg(l);
            catot += amount(line + "_CATOT");
            caexo += amount(line + "_CAEXO");
            caimp += amount(line + "_CAIMP");
            // The duties of a line are always its taxable turnover at its rate, in whole dinars,
            // rounded once from the exact product: rounding to the centime first would turn
            // 0.4997 into 0.50 and then into a whole dinar of duty that is not due.
            Money duties;
            // A line lacking its taxable turnover or its rate gets duties of 0, which also clears
            // a figure left from an earlier input.
            if (!isEmpty(line + "_CAIMP") && !isEmpty(line + "_TX"))
                duties = vatDuties(amount(line + "_TX"), amount(line + "_CAIMP"));
            setAmount(line + "_DRT", duties);
            dues += duties;
        }
        setAmount("P4_C_TOT_DED_B", deductions);
        setAmount("P4_C_TOT_DROITS_CATOT", catot);
        setAmount("P4_C_TOT_DROITS_CAEXO", caexo);
        setAmount("P4_C_TOT_DROITS_CAIMP", caimp);
        setAmount("P4_C_TOT_DROITS_DUS", dues);
        const Money recall = dues + amount("P4_C_E3B97_MT") + amount("P4_C_E3B98_MT");
        setAmount("P4_C_TOT_A_RAPPEL", recall);
        // At most one of the two boxes is above zero. With a recall of 500 and deductions of 800,
        // nothing is due and 300 is carried forward; with the figures swapped, 300 is due and the
        // carry is 0. Equal figures give 0 in both.
        if (deductions >= recall) {
            setAmount("P4_C_E3B00_TVA_PAY", Money());
            setAmount("P4_C_E3B99_PREC_RPT", deductions - recall);
        } else {
            setAmount("P4_C_E3B00_TVA_PAY", recall - deductions);
            setAmount("P4_C_E3B99_PREC_RPT", Money());
        }
    }
    updateAmountToPay();
}

void G50Return::updateAmountToPay()
{
    // The credit carried forward is no payment: it does not lower the amount to pay.
    Money total;
    for (const char* column :
         {"P1_IBS_ICBS_TOT_MT", "P1_IRS_TOT_MT", "P1_IRG_BIC_BNC_RA_TOT_MT", "P1_IRG_TOT_MT", "P2_TOTAL_MT_5",
          "P3_TIMBRE_TOT_MT", "P3_AUTRES_TOT_MT", "P4_C_E3B00_TVA_PAY"})
        total += amount(column);
    // The value 5 stands for no page; it only keeps m_running nonzero while the amount is written.
    const RunningPage running(m_running, 5);
    setAmount("MONTANT_A_PAYER", total);
}

// Runs even while setRulesEnabled(false) is in force, because only store() looks at that switch.
// Each page refreshes the amount to pay from totals that later pages may still change, so it is
// final only after page 4.
void G50Return::recalcAll()
{
    recalcPage1();
    recalcPage2();
    recalcPage3();
    recalcPage4();
}

} // namespace vorta::tax
