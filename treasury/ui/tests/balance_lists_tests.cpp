// The receivables, the payables, the combined list and the treasury accounts' balances and statements
// as the company database's procedures compute them, on a fresh company file built by the project's
// scripts; each list checked against the balance procedures the other screens print.
#include "core/db/database.h"
#include "core/procedures/balances.h"
#include "core/testing/db_fixture.h"
#include "core/testing/documents.h"
#include "core/testing/money_literals.h"
#include "core/testing/rows.h"
#include "treasury/receivables.h"
#include "treasury/treasury_balances.h"

#include <gtest/gtest.h>
#include <memory>

using namespace vorta;
using namespace vorta::treasury;
using namespace vorta::test::literals;
using vorta::test::m;

namespace {

// The year every scenario is dated in. The treasury test also uses these bounds for a statement
// long enough to show each movement as its own line.
const QDate kYearStart(2026, 1, 1);
const QDate kYearEnd(2026, 12, 31);
// The state written to ETAT for a cancelled row. It weighs differently by list: a cancelled
// settlement still lowers a customer's receivable, while the treasury statements and account
// balances leave cancelled rows out.
const QString kCancelled = QString::fromUtf8("Annulé");

// Gives each test its own company file and one open transaction. The helpers below write single
// rows through that transaction and the lists are then read through it too, so a test sees its
// rows without committing them.
class BalanceListsDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The copy is named after the running test, so tests do not share a file or depend on the
        // order they run in.
        path = test::freshCompanyCopy(test::currentTestName());
        database.setParams(test::embeddedParams(path));
        database.connect();
        tr = std::make_unique<db::Transaction>(database);
    }
    void TearDown() override
    {
        // The transaction was opened on this connection, so it has to end before the connection is
        // closed.
        tr.reset();
        database.disconnect();
    }

    // One counter supplies the ids of all document tables, so an id is not reused between, say, a
    // receipt and a settlement. The first value is 101, above the hand-picked ids of third
    // parties, accounts and families.
    int next() { return ++m_key; }
    void row(const char* table, const QVariantMap& values)
    {
        test::insertRow(*tr, QLatin1String(table), values);
    }

    // `client` is 1 for a customer and 0 for a supplier. `more` carries extra columns, as the
    // mixed party needs, but its SOLDE_INI is replaced by the one derived from `opening`. Without
    // an opening the column is null, which is a different input from a stored zero.
    void party(int id, int client, std::optional<Money> opening = {}, QVariantMap more = {})
    {
        more.insert(QStringLiteral("SOLDE_INI"), opening ? QVariant::fromValue(*opening) : QVariant());
        test::addParty(*tr, id, QStringLiteral("T%1").arg(id), QStringLiteral("Tiers %1").arg(id), client,
                       more);
    }
    // `kind` is 1 for an invoice, 2 for a delivery note, 5 for a credit note and 7 for a return.
    // Totals are passed positive for all of them: the sign comes from the kind when the list is
    // computed. With `addToReceivable` at 0 the document stays out of the receivables.
    void sale(int kind, int customer, const QDate& date, const char* total, int addToReceivable = 1)
    {
        // Braced initialisers are evaluated left to right, so next() has already advanced m_key
        // when the number is built from it: the first sale gets id 101 and number "101". Do not
        // turn this into a parenthesised call, where that order is not guaranteed.
        test::writeSalesHeader(*tr, {next(),
                                     kind,
                                     1,
                                     QStringLiteral("%1").arg(m_key),
                                     date,
                                     {},
                                     customer,
                                     m(total),
                                     addToReceivable});
    }
    // `kind` is 0 for a payment to a supplier, 1 for a payment from a customer, 2 for a customer's
    // commercial credit note and 3 for a supplier's. The third party need not exist, which the
    // last test relies on.
    int settlement(int kind, int party, const char* amount, const QDate& date, int account = 1,
                   const QString& state = QStringLiteral("Ok"), const QString& label = {},
                   const QString& cheque = {})
    {
        // The id is taken once and kept, because the default label is built from it as well.
        const int id = next();
        row("REGL_TIERS", {{"ID_REGL", id},
                           {"TYPE_REGT", kind},
                           {"ID_TIER", party},
                           {"MONTANT", QVariant::fromValue(m(amount))},
                           {"DATE_REGT", date},
                           {"ID_CPTE", account},
                           {"ETAT", state},
                           {"LIBELLE", label.isEmpty() ? QStringLiteral("Règlement %1").arg(id) : label},
                           {"NUM_CHEQUE", cheque.isEmpty() ? QVariant() : QVariant(cheque)}});
        return id;
    }
    // An entry header: kind 2 purchase, 1 import file (its value in dinars), 4 purchase credit note.
    void entry(int kind, int supplier, const QDate& date, const char* net, const char* dinars = "0",
               int addToPayables = 1)
    {
        // The net and the dinar value are separate columns, and the kind decides which one the
        // payables count. The import file of the payables test has a net of 1.00 and a dinar value
        // of 5000.00, so reading the wrong column would show at once.
        row("ENTETE_ENTREES", {{"ID_ENT_ENT", next()},
                               {"NATURE_ENTREE", kind},
                               {"ID_FOURN", supplier},
                               {"DATE_FACT", date},
                               {"NET_A_PAYER", QVariant::fromValue(m(net))},
                               {"CV_DINARS", QVariant::fromValue(m(dinars))},
                               {"AJOUTER_DETTES", addToPayables}});
    }
    // Unlike an entry header, this row has no flag to keep it out of the payables. It adds to the
    // supplier's movements but not to the rotation.
    void attachedInvoice(int supplier, const QDate& date, const char* ttc)
    {
        row("FACT_DD_JOINTE", {{"ID_FACT", next()},
                               {"ID_FOURN", supplier},
                               {"DATE_FACT", date},
                               {"TTC", QVariant::fromValue(m(ttc))}});
    }
    // An account without an opening balance stores null, not zero. That is what lets an account
    // that never moved come back with empty amounts.
    void account(int id, const QString& name, std::optional<Money> opening = {})
    {
        row("COMPTES_TRESORIE", {{"ID_CPTE", id},
                                 {"NOM_CPTE", name},
                                 {"NUM_CPTE", QStringLiteral("N%1").arg(id)},
                                 {"SOLDE_INI", opening ? QVariant::fromValue(*opening) : QVariant()}});
    }
    // `family` is an ID_FAM_REC of FAMILLES_RECETTES, or null for a receipt without a family.
    void receipt(int account, const QDate& date, const char* amount, const QString& label,
                 const QString& state = QStringLiteral("Ok"), QVariant family = {})
    {
        row("RECETTES", {{"ID_REC", next()},
                         {"ID_CPTE", account},
                         {"DATE_REC", date},
                         {"MONTANT", QVariant::fromValue(m(amount))},
                         {"LIB_REC", label},
                         {"ETAT", state},
                         {"ID_TYPE_REC", family}});
    }
    // The counterpart of receipt() for money going out; `family` here is an ID_FAM of
    // FAMILLES_CHARGES, and its name is what the statement line shows.
    void expense(int account, const QDate& date, const char* amount, const QString& label,
                 const QString& state = QStringLiteral("Ok"), QVariant family = {})
    {
        row("DEPENSES", {{"ID_DEP", next()},
                         {"ID_CPTE", account},
                         {"DATE_DEP", date},
                         {"MONTANT", QVariant::fromValue(m(amount))},
                         {"LIB_DEP", label},
                         {"ETAT", state},
                         {"ID_CHARGE", family}});
    }
    // Money leaves the credit account and enters the debit account.
    void transfer(int from, int to, const QDate& date, const char* amount, const QString& label)
    {
        row("VIR_FONDS", {{"ID_VIR", next()},
                          {"ID_COMPTE_CREDIT", from},
                          {"ID_COMPTE_DEBIT", to},
                          {"DATE_OPER", date},
                          {"MONTANT", QVariant::fromValue(m(amount))},
                          {"LIBELLE", label}});
    }

    // The pointer refers into the caller's vector, so keep the list in a named variable for as
    // long as the row is used. It is null when the third party is not listed.
    const PartyBalance* rowOf(const std::vector<PartyBalance>& rows, int id)
    {
        for (const PartyBalance& r : rows)
            if (r.party == id)
                return &r;
        return nullptr;
    }
    // Recomputes the balances at each call and overwrites m_balances, so a pointer from an earlier
    // call must not be used after a new one. Null means the account has no row.
    const AccountBalance* balanceOf(int id)
    {
        m_balances = treasuryBalances(*tr);
        for (const AccountBalance& b : m_balances)
            if (b.account == id)
                return &b;
        return nullptr;
    }

    QString path;
    db::Database database;
    // Declared after the database so that it is also destroyed before it, members being destroyed
    // in reverse order.
    std::unique_ptr<db::Transaction> tr;

private:
    int m_key = 100;
    std::vector<AccountBalance> m_balances;
};

// The expected row of one third party, with amounts as text for m(). The figures tie together as
// balance = opening + movements - settlements; for instance 1250 + 470 - 320 = 1400.
struct Figures
{
    const char* opening;
    const char* movements;
    const char* settlements;
    const char* balance;
    int rotation;
};

void expectFigures(const PartyBalance* row, const Figures& f)
{
    // A missing row ends this helper before it is dereferenced, but only this helper: the calling
    // test carries on.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->opening, m(f.opening));
    EXPECT_EQ(row->movements, m(f.movements));
    EXPECT_EQ(row->settlements, m(f.settlements));
    EXPECT_EQ(row->balance, m(f.balance));
    EXPECT_EQ(row->rotation, f.rotation);
}

// Turns a null pointer into "no amount", which the statements keep distinct from zero: a line with
// money in has an empty `out`, not 0.
std::optional<Money> opt(const char* amount)
{
    if (!amount)
        return std::nullopt;
    return m(amount);
}

} // namespace

// Each document moves the customer's row where it belongs, before the period or in it, and the row's
// balance stays the customer's balance at the period's end.
TEST_F(BalanceListsDb, ReceivablesFollowSalesReturnsAndSettlements)
{
    party(1, 1, 1000_m);
    const QDate d1(2026, 3, 1), d2(2026, 3, 31);
    // The steps accumulate: each adds its documents to those already written, and `expected` is
    // the whole row afterwards. Inserting or reordering a step therefore changes the figures of
    // the ones after it. The opening goes 1000 + 500 - 200 - 50 = 1250 before the period's first
    // document.
    const struct
    {
        const char* name;
        std::function<void()> add;
        Figures expected;
    } steps[] = {
        {"the opening balance alone", [] {}, {"1000.00", "0", "0", "1000.00", 0}},
        {"an invoice before the period",
         [&] { sale(1, 1, QDate(2026, 2, 10), "500.00"); },
         {"1500.00", "0", "0", "1500.00", 0}},
        {"a settlement before the period",
         [&] { settlement(1, 1, "200.00", QDate(2026, 2, 28)); },
         {"1300.00", "0", "0", "1300.00", 0}},
        {"a return before the period",
         [&] { sale(7, 1, QDate(2026, 2, 11), "50.00"); },
         {"1250.00", "0", "0", "1250.00", 0}},
        {"an invoice and a delivery note of the period",
         [&] {
             // Both kinds add to the movements, 400 + 100 = 500, and both count in the rotation,
             // which becomes 2. The credit note of the next step lowers the movements to 470 and
             // leaves the rotation at 2.
             sale(1, 1, QDate(2026, 3, 2), "400.00");
             sale(2, 1, QDate(2026, 3, 2), "100.00");
         },
         {"1250.00", "500.00", "0", "1750.00", 2}},
        {"a credit note of the period",
         [&] { sale(5, 1, QDate(2026, 3, 3), "30.00"); },
         {"1250.00", "470.00", "0", "1720.00", 2}},
        {"a payment and a commercial credit note of the period",
         [&] {
             // The money received and the commercial credit note share the settlements column: 300
             // + 20 = 320, so the balance is 1250 + 470 - 320 = 1400.
             settlement(1, 1, "300.00", QDate(2026, 3, 4));
             settlement(2, 1, "20.00", QDate(2026, 3, 5));
         },
         {"1250.00", "470.00", "320.00", "1400.00", 2}},
        {"a cancelled settlement still counts, as in the customer's balance",
         [&] { settlement(1, 1, "100.00", QDate(2026, 3, 6), 1, kCancelled); },
         {"1250.00", "470.00", "420.00", "1300.00", 2}},
        {"what stays out: a sale kept out of the receivable, a supplier payment, a later invoice",
         [&] {
             // Each of these would change the row if its filter failed, and the three amounts
             // differ so that a wrong figure points to the one let through. The last is dated the
             // day after the period ends.
             sale(1, 1, QDate(2026, 3, 7), "999.00", 0);
             settlement(0, 1, "77.00", QDate(2026, 3, 7));
             sale(1, 1, QDate(2026, 4, 1), "888.00");
         },
         {"1250.00", "470.00", "420.00", "1300.00", 2}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.add();
        const auto rows = receivables(*tr, d1, d2);
        ASSERT_EQ(rows.size(), 1u);
        expectFigures(rowOf(rows, 1), s.expected);
        // The list splits the balance into opening and period, while the procedure computes it in
        // one go from the start of the year. Agreement after each step shows that no document is
        // lost or counted twice at the period's start.
        EXPECT_EQ(rows.front().balance, procedures::customerBalance(*tr, 1, kYearStart, d2));
    }
}

// Who is listed: a customer with an opening balance, with a sale or with a settlement only; not a
// customer without anything, nor a supplier's opening balance.
TEST_F(BalanceListsDb, ReceivablesListEveryCustomerWithSomethingToShow)
{
    party(1, 1, 10_m);
    party(2, 1);
    party(3, 1);
    party(4, 1);
    party(5, 0, 500_m);
    // An opening balance of zero counts as nothing to show, so customer 6 is left out just like
    // customer 2 would be without a sale.
    party(6, 1, 0_m);
    sale(2, 2, QDate(2026, 5, 1), "40.00");
    settlement(1, 3, "15.00", QDate(2026, 5, 2));
    sale(1, 4, QDate(2027, 1, 2), "60.00"); // after the period: listed with nothing moving
    const auto rows = receivables(*tr, kYearStart, kYearEnd);
    QList<int> ids;
    for (const PartyBalance& r : rows)
        ids << r.party;
    // Sorted because only the set of customers is checked here, not the order the list returns
    // them in.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<int>{1, 2, 3, 4}));
    // A settlement with no sale behind it leaves the customer in credit: 0 + 0 - 15 = -15.
    expectFigures(rowOf(rows, 3), {"0", "0", "15.00", "-15.00", 0});
    expectFigures(rowOf(rows, 4), {"0", "0", "0", "0", 0});
    EXPECT_EQ(rowOf(rows, 2)->code, QStringLiteral("T2"));
    EXPECT_EQ(rowOf(rows, 2)->name, QStringLiteral("Tiers 2"));
}

// Local purchases by their net to pay, import files by their value in dinars, the invoices attached
// to import files, credit notes and settlements; the row's balance is the supplier's balance.
TEST_F(BalanceListsDb, PayablesFollowPurchasesImportFilesAndSettlements)
{
    party(10, 0, 2000_m);
    const QDate d1(2026, 6, 1), d2(2026, 6, 30);
    const struct
    {
        const char* name;
        std::function<void()> add;
        Figures expected;
    } steps[] = {
        {"the opening balance alone", [] {}, {"2000.00", "0", "0", "2000.00", 0}},
        {"a purchase before the period",
         [&] { entry(2, 10, QDate(2026, 5, 3), "700.00"); },
         {"2700.00", "0", "0", "2700.00", 0}},
        {"an import file of the period counts by its value in dinars",
         [&] { entry(1, 10, QDate(2026, 6, 2), "1.00", "5000.00"); },
         {"2700.00", "5000.00", "0", "7700.00", 0}},
        {"an attached invoice of the period",
         [&] { attachedInvoice(10, QDate(2026, 6, 3), "250.00"); },
         {"2700.00", "5250.00", "0", "7950.00", 0}},
        {"a purchase and a credit note of the period",
         [&] {
             // The movements become 5250 + 300 - 100 = 5450. The rotation rises to 1 through the
             // local purchase alone: the import file, the attached invoice and the credit note do
             // not count in it.
             entry(2, 10, QDate(2026, 6, 4), "300.00");
             entry(4, 10, QDate(2026, 6, 5), "100.00");
         },
         {"2700.00", "5450.00", "0", "8150.00", 1}},
        {"a supplier paid in two instalments, one before the period",
         [&] {
             // The instalment of 30 May falls before the period and lowers the opening from 2700
             // to 2300; only the 600 of June appears as a settlement.
             settlement(0, 10, "400.00", QDate(2026, 5, 30));
             settlement(0, 10, "600.00", QDate(2026, 6, 6));
         },
         {"2300.00", "5450.00", "600.00", "7150.00", 1}},
        {"a commercial credit note of the period",
         [&] { settlement(3, 10, "50.00", QDate(2026, 6, 7)); },
         {"2300.00", "5450.00", "650.00", "7100.00", 1}},
        {"what stays out: a purchase kept out of the payables, a customer payment, a later purchase",
         [&] {
             entry(2, 10, QDate(2026, 6, 8), "999.00", "0", 0);
             settlement(1, 10, "11.00", QDate(2026, 6, 8));
             entry(2, 10, QDate(2026, 7, 1), "123.00");
         },
         {"2300.00", "5450.00", "650.00", "7100.00", 1}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.add();
        const auto rows = payables(*tr, d1, d2);
        ASSERT_EQ(rows.size(), 1u);
        expectFigures(rowOf(rows, 10), s.expected);
        EXPECT_EQ(rows.front().balance, procedures::supplierBalance(*tr, 10, d2));
    }
}

// A third party both customer and supplier has one row: each side as its own list shows it, and the
// customer side less the supplier side.
TEST_F(BalanceListsDb, TheCombinedListSetsBothSidesOfAMixedPartyAgainstEachOther)
{
    // A mixed party has one opening balance per side, so both are set. The differing amounts, 100
    // and 40, would reveal a side that read the other's column.
    party(20, 1, 100_m,
          {{"MIXTE", 1},
           {"SOLDE_INI_CLIENT", QVariant::fromValue(100_m)},
           {"SOLDE_INI_FOURN", QVariant::fromValue(40_m)}});
    party(21, 1, 5_m); // a plain customer: not in the combined list
    sale(1, 20, QDate(2026, 2, 1), "900.00");
    settlement(1, 20, "150.00", QDate(2026, 2, 2));
    entry(2, 20, QDate(2026, 1, 15), "300.00");
    entry(1, 20, QDate(2026, 2, 3), "0", "1000.00");
    attachedInvoice(20, QDate(2026, 2, 4), "60.00");
    settlement(0, 20, "200.00", QDate(2026, 2, 5));
    const QDate d1(2026, 2, 1), d2(2026, 2, 28);
    const auto rows = receivablesAndPayables(*tr, d1, d2);
    // A single row also shows that customer 21 was left out, although its opening balance puts it
    // in the receivables.
    ASSERT_EQ(rows.size(), 1u);
    const MixedBalance& r = rows.front();
    EXPECT_EQ(r.party, 20);
    EXPECT_EQ(r.customerOpening, m("100.00"));
    EXPECT_EQ(r.sales, m("900.00"));
    EXPECT_EQ(r.customerSettlements, m("150.00"));
    EXPECT_EQ(r.customerBalance, m("850.00"));
    EXPECT_EQ(r.supplierOpening, m("340.00")); // 40 + the purchase of January
    // The import file at its dinar value plus the attached invoice, 1000 + 60. January's purchase
    // is already in the opening.
    EXPECT_EQ(r.purchases, m("1060.00"));
    EXPECT_EQ(r.supplierSettlements, m("200.00"));
    EXPECT_EQ(r.supplierBalance, m("1200.00"));
    // 850 on the customer side less 1200 on the supplier side; a negative result means more is
    // owed to the party than it owes.
    EXPECT_EQ(r.balance, m("-350.00"));
    // The customer side is the receivables row of the party.
    const auto customers = receivables(*tr, d1, d2);
    ASSERT_NE(rowOf(customers, 20), nullptr);
    EXPECT_EQ(rowOf(customers, 20)->balance, r.customerBalance);
}

// The bounds are inclusive: with 3/6/10, a rotation of 2 has no colour, 3 is Light, 6 is Medium
// and 10 is Dark. An unset bound is never reached, so 7 against 3/6/unset stays Medium. An unset
// rotation gets no colour even when all bounds are 0, whereas a rotation of 0 reaches a bound of
// 0.
TEST(RotationColours, EachBoundReachedGivesTheNextColour)
{
    const QVariant none;
    const struct
    {
        QVariant rotation, min, mid, max;
        RotationTier tier;
    } cases[] = {
        {2, 3, 6, 10, RotationTier::None},     {3, 3, 6, 10, RotationTier::Light},
        {5, 3, 6, 10, RotationTier::Light},    {6, 3, 6, 10, RotationTier::Medium},
        {9, 3, 6, 10, RotationTier::Medium},   {10, 3, 6, 10, RotationTier::Dark},
        {42, 3, 6, 10, RotationTier::Dark},    {0, 0, 6, 10, RotationTier::Light},
        {7, 3, 6, none, RotationTier::Medium}, {7, none, none, none, RotationTier::None},
        {none, 0, 0, 0, RotationTier::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation.toString().toStdString() + " against " + c.min.toString().toStdString() +
                     "/" + c.mid.toString().toStdString() + "/" + c.max.toString().toStdString());
        EXPECT_EQ(rotationTier(c.rotation, c.min, c.mid, c.max), c.tier);
    }
}

// Money in and out of an account: what the balance counts (every row, every state) and what its two
// statements show, line by line.
TEST_F(BalanceListsDb, TreasuryStatementsAndTheBalanceOfAnAccount)
{
    party(1, 1);
    party(10, 0);
    account(1, QStringLiteral("Caisse"), 1000_m);
    account(2, QStringLiteral("Banque BEA"));
    account(3, QStringLiteral("CCP")); // never moved
    row("FAMILLES_RECETTES", {{"ID_FAM_REC", 1}, {"FAMILLE", QStringLiteral("Loyers")}});
    row("FAMILLES_CHARGES", {{"ID_FAM", 1}, {"FAMILLE", QStringLiteral("Carburant")}});
    // `eve` is the last day before the period. The statement dates its opening lines on it,
    // whatever the dates of the movements they sum up.
    const QDate eve(2026, 3, 31), d1(2026, 4, 1), day(2026, 4, 10), d2(2026, 4, 30);
    // Before the period.
    settlement(1, 1, "300.00", eve, 1);
    settlement(0, 10, "120.00", QDate(2026, 2, 1), 1);
    receipt(1, eve, "80.00", QStringLiteral("Loyer mars"), QStringLiteral("Ok"), 1);
    expense(1, QDate(2026, 3, 5), "45.00", QStringLiteral("Gasoil"));
    transfer(2, 1, QDate(2026, 3, 6), "200.00", QStringLiteral("Retrait banque"));
    transfer(1, 2, QDate(2026, 3, 7), "150.00", QStringLiteral("Versement banque"));
    // In the period: an expense entered before the receipt of its day, a long label, a long cheque number.
    expense(1, day, "60.00", QStringLiteral("Gasoil avril"), QStringLiteral("Ok"), 1);
    // Written after the expense of the same day and so with a higher id, yet expected before it:
    // within a day, money in comes first. The 100-letter label must come back uncut.
    receipt(1, day, "90.00", QString(100, QLatin1Char('L')));
    settlement(1, 1, "500.00", QDate(2026, 4, 11), 1, QStringLiteral("Ok"),
               QStringLiteral("Paiement facture 12"), QStringLiteral("CHQ-000012345678"));
    transfer(1, 2, QDate(2026, 4, 12), "1000.00", QStringLiteral("Versement"));
    // Commercial credit notes move no money, nor do cancelled receipts, settlements and expenses.
    settlement(2, 1, "33.00", QDate(2026, 4, 13), 1);
    receipt(1, QDate(2026, 4, 14), "70.00", QStringLiteral("Annulée"), kCancelled);
    settlement(1, 1, "55.00", QDate(2026, 4, 15), 1, kCancelled);
    settlement(0, 10, "25.00", QDate(2026, 4, 15), 1, kCancelled);
    expense(1, QDate(2026, 4, 15), "15.00", QStringLiteral("Annulée"), kCancelled);

    // One expected statement line. A null `in` or `out` means that column is empty, `op` is 1 for
    // money in and 2 for money out, and `balance` is the running balance after the line. The seven
    // opening lines lead to 1265; the period then gives 1265 + 90 - 60 + 500 - 1000 = 795.
    const struct Line
    {
        const char* date;
        const char* label;
        const char* cheque;
        const char* family;
        const char* in;
        const char* out;
        const char* balance;
        int op;
    } withOpening[] = {
        {"31/03/2026", "TOTAL RETRAIT ANT.", "", "", "200.00", nullptr, "200.00", 1},
        {"31/03/2026", "Solde début d'exercice", "", "", "1000.00", nullptr, "1200.00", 1},
        {"31/03/2026", "TOTAL REGLEMENTS CLIENTS ANT.", "", "", "300.00", nullptr, "1500.00", 1},
        {"31/03/2026", "TOTAL RECETTES ANT.", "", "", "80.00", nullptr, "1580.00", 1},
        {"31/03/2026", "TOTAL VERSEMENT ANT.", "", "", nullptr, "150.00", "1430.00", 2},
        {"31/03/2026", "TOTAL REGLEMENTS FOURN. ANT.", "", "", nullptr, "120.00", "1310.00", 2},
        {"31/03/2026", "TOTAL DEPENSES ANT.", "", "", nullptr, "45.00", "1265.00", 2},
        {"10/04/2026", "LLLL", "", "", "90.00", nullptr, "1355.00", 1},
        {"10/04/2026", "Gasoil avril", "", "Carburant", nullptr, "60.00", "1295.00", 2},
        {"11/04/2026", "Paiement facture 12", "CHQ-000012345678", "", "500.00", nullptr, "1795.00", 1},
        {"12/04/2026", "Versement", "", "", nullptr, "1000.00", "795.00", 2},
    };
    // The length is passed separately because the array arrives as a bare pointer. The size check
    // comes first and leaves the lambda on a mismatch, so the loop cannot read past either list.
    const auto check = [](const std::vector<AccountStatementLine>& got, const Line* expected, size_t count) {
        ASSERT_EQ(got.size(), count);
        for (size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            const Line& e = expected[i];
            EXPECT_EQ(got[i].date, QDate::fromString(QLatin1String(e.date), QStringLiteral("dd/MM/yyyy")));
            // "LLLL" is a marker in the expected tables for the 100-letter label, which would be
            // unwieldy to write out there.
            if (QLatin1String(e.label) == QLatin1String("LLLL"))
                EXPECT_EQ(got[i].label, QString(100, QLatin1Char('L')));
            else
                EXPECT_EQ(got[i].label, QString::fromUtf8(e.label));
            EXPECT_EQ(got[i].cheque, QLatin1String(e.cheque));
            EXPECT_EQ(got[i].family, QLatin1String(e.family));
            EXPECT_EQ(got[i].in, opt(e.in));
            EXPECT_EQ(got[i].out, opt(e.out));
            EXPECT_EQ(got[i].balance, opt(e.balance));
            EXPECT_EQ(got[i].op, e.op);
        }
    };
    {
        SCOPED_TRACE("with the opening totals");
        check(accountStatement(*tr, AccountStatementKind::WithOpening, 1, d1, d2), withOpening,
              std::size(withOpening));
    }
    // Here the running balance starts from zero and ignores what came before the period: 90, 30,
    // 530, -470. The customer's payment is labelled with the third party's name instead of its own
    // label, which the statement with opening totals shows.
    const Line plain[] = {
        {"10/04/2026", "LLLL", "", "", "90.00", nullptr, "90.00", 1},
        {"10/04/2026", "Gasoil avril", "", "Carburant", nullptr, "60.00", "30.00", 2},
        {"11/04/2026", "REGL. CL. : Tiers 1", "CHQ-000012345678", "", "500.00", nullptr, "530.00", 1},
        {"12/04/2026", "Versement", "", "", nullptr, "1000.00", "-470.00", 2},
    };
    {
        SCOPED_TRACE("without opening lines");
        check(accountStatement(*tr, AccountStatementKind::Plain, 1, d1, d2), plain, std::size(plain));
    }
    // The transfer is a payment of the account it leaves and a receipt of the one it enters.
    const auto bank = accountStatement(*tr, AccountStatementKind::Plain, 2, d1, d2);
    // Only April's transfer is listed: the two transfers of March also touch this account but lie
    // before the period.
    ASSERT_EQ(bank.size(), 1u);
    EXPECT_EQ(bank.front().in, m("1000.00"));
    EXPECT_EQ(bank.front().out, std::nullopt);
    EXPECT_TRUE(bank.front().cheque.isEmpty());
    EXPECT_TRUE(bank.front().state.isEmpty());

    // The balance leaves the cancelled rows out, as the statement does: the year's statement ends on it.
    const AccountBalance* cash = balanceOf(1);
    // `cash` points into the fixture's stored balances and is valid only until balanceOf() is
    // called again, so all its checks come before that.
    ASSERT_NE(cash, nullptr);
    EXPECT_EQ(cash->opening, m("1000.00"));
    EXPECT_EQ(cash->in, m("1170.00"));  // 300 + 80 + 200 + 90 + 500
    EXPECT_EQ(cash->out, m("1375.00")); // 120 + 45 + 150 + 60 + 1000
    // 1000 + 1170 - 1375 = 795, the same figure the April statement ended on, since nothing was
    // entered after that month.
    EXPECT_EQ(cash->balance, m("795.00"));
    // Over the whole year the earlier movements appear as lines of their own instead of totals,
    // and the last running balance must still be the account's balance.
    const auto year = accountStatement(*tr, AccountStatementKind::WithOpening, 1, kYearStart, kYearEnd);
    ASSERT_FALSE(year.empty());
    EXPECT_EQ(year.back().balance, cash->balance);
    // Once the receipt is no longer cancelled, both count it and the statement still ends on the balance.
    db::executeSql(*tr, "UPDATE RECETTES SET ETAT = 'Ok' WHERE ETAT = :E", {{"E", kCancelled}});
    // 795 plus the reinstated receipt of 70. The cancelled settlements and expense lie in other
    // tables, so the update does not touch them.
    EXPECT_EQ(balanceOf(1)->balance, m("865.00"));
    EXPECT_EQ(
        accountStatement(*tr, AccountStatementKind::WithOpening, 1, kYearStart, kYearEnd).back().balance,
        balanceOf(1)->balance);
    // An account that never moved: one row, every amount empty.
    const AccountBalance* ccp = balanceOf(3);
    // Empty amounts, not zeros: the account has neither an opening balance nor a movement to add
    // up.
    ASSERT_NE(ccp, nullptr);
    EXPECT_EQ(ccp->in, std::nullopt);
    EXPECT_EQ(ccp->out, std::nullopt);
    EXPECT_EQ(ccp->balance, std::nullopt);
    EXPECT_EQ(accountHeading(*tr, 2), QStringLiteral("Banque BEA N2"));
}

// A settlement whose third party is gone still moved the money: it counts in the opening totals and
// in the balance, and has no line of its own.
TEST_F(BalanceListsDb, ASettlementOfAThirdPartyNoLongerThereCountsInTheTotalsOnly)
{
    // No opening balance and no row for third party 99: the single opening line expected below can
    // then come only from the settlements.
    account(1, QStringLiteral("Caisse"));
    settlement(1, 99, "40.00", QDate(2026, 1, 5));
    settlement(1, 99, "60.00", QDate(2026, 2, 5));
    EXPECT_TRUE(
        accountStatement(*tr, AccountStatementKind::Plain, 1, QDate(2026, 2, 1), QDate(2026, 2, 28)).empty());
    const auto lines =
        accountStatement(*tr, AccountStatementKind::WithOpening, 1, QDate(2026, 2, 1), QDate(2026, 2, 28));
    // January's 40 is summed into the customers' opening total. February's 60 lies in the period,
    // where a line needs the third party's row, so it is not listed.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front().label, QStringLiteral("TOTAL REGLEMENTS CLIENTS ANT."));
    // Both settlements count here, 40 + 60, because the account's balance does not depend on the
    // third party still existing.
    EXPECT_EQ(balanceOf(1)->balance, m("100.00"));
}
