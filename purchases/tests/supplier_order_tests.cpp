// Supplier orders on the test company: the line and header arithmetic, the numbering in the one series,
// the fiscal-year check, the lock and what "Annuler" and "Supprimer" leave behind.
#include "purchases/supplier_orders.h"
#include "purchases/tests/purchases_fixture.h"

#include "core/money/format.h"
#include "core/report/report_project.h"
#include "core/rules/stamp_duty.h"
#include "core/testing/pdf_text.h"
#include "documents/printing/print_run.h"
#include "purchases/printing/supplier_order_prints.h"

#include <QDir>
#include <QTemporaryDir>

namespace vorta::purchases::test {

using namespace vorta::test::literals;

namespace {

// One line of an order and what it has to give; `ht` and `tva` are compared exactly and not
// through rounded text.
struct OrderArithmeticCase
{
    const char* name;
    double quantity;
    double price;
    Money rate;
    Money ht, tva;
};

// HT keeps its decimals while the VAT is rounded to cents: 2.5 x 10.01 = 25.025, and 19 % of that,
// 4.75475, gives 4.75. The half cent is 9 % of 0.50 = 0.045, which becomes 0.05.
const OrderArithmeticCase kOrderArithmetic[] = {
    {"one at 1000 and 19 percent", 1, 1000, 19_m, 1000_m, 190_m},
    {"quantity times price", 3, 250, 9_m, 750_m, 67.50_m},
    // A VAT of exactly half a cent goes up, as every amount of the orders is rounded.
    {"half a cent up", 1, 0.50, 9_m, 0.50_m, 0.05_m},
    {"a fractional quantity", 2.5, 10.01, 19_m, 25.025_m, 4.75_m},
    {"no VAT", 4, 12.5, 0_m, 50_m, 0_m},
};

} // namespace

class SupplierOrderArithmetic : public ::testing::TestWithParam<OrderArithmeticCase>
{
};

TEST_P(SupplierOrderArithmetic, LineAmounts)
{
    const OrderArithmeticCase& c = GetParam();
    // The VAT is worked out from the amount just returned, as on a real line, so a wrong HT can
    // show up in both checks.
    const Money ht = supplierOrderLineAmount(c.quantity, c.price);
    EXPECT_EQ(ht, c.ht);
    EXPECT_EQ(supplierOrderLineVat(ht, c.rate), c.tva);
}

INSTANTIATE_TEST_SUITE_P(Cases, SupplierOrderArithmetic, ::testing::ValuesIn(kOrderArithmetic),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a case
                             // name and wants each name once, so "half a cent up" becomes
                             // half_a_cent_up. Two names that differ only in punctuation would
                             // clash.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

// Adds the order rules, the two datasets the orders need and the order list to the purchase
// fixture. Tests act through `orders` and an entry screen, then look at the datasets or at what
// was committed.
class SupplierOrderTest : public PurchasesTest
{
protected:
    void SetUp() override
    {
        PurchasesTest::SetUp();
        // The rules are in place before the datasets are opened, and the list is made last, over
        // the open headers.
        installSupplierOrderRules(*dm);
        dm->ds("ARTICLES").open();
        dm->ds("ENTET_BC_F").open();
        orders = std::make_unique<SupplierOrderList>(*dm, ui, clock, documents::ListUser{7, false});
    }
    void TearDown() override
    {
        // The list was built on *dm, which the base class destroys, so it has to go first.
        orders.reset();
        PurchasesTest::TearDown();
    }

    // Hides the base class's header(values), which fills the purchase header; in these tests the
    // name means the order header.
    data::Dataset& header() { return dm->ds("ENTET_BC_F"); }
    data::Dataset& lines() { return dm->ds("LIGNES_BC_F"); }

    // Types one line the way the grid does: enter the grid, fill the fields, finish the line. A
    // grid that refuses fails the test, but the ASSERT leaves this helper only, and the caller
    // goes on.
    void typeOrderLine(SupplierOrderEntry& entry, int article, double quantity, double price)
    {
        ASSERT_TRUE(entry.gridEnter().ok);
        // Entering the grid may already have opened a new line; appending then would start a
        // second one.
        if (!lines().isEditing())
            lines().append();
        // The article comes before the price, because choosing it fills in a price of its own,
        // which the typed one then has to replace.
        lines().field("ID_ART").setValue(article);
        lines().field("QTE").setValue(quantity);
        lines().field("P_U_6").setValue(price);
        entry.lineDone();
    }

    // "Ajouter" with the entry screen given by `screen`.
    void addOrder(const std::function<void(SupplierOrderEntry&)>& screen)
    {
        // The entry exists only while add() runs its callback, so `screen` must not keep a
        // reference to it. What becomes of the order depends on whether the screen validated or
        // cancelled it.
        orders->add([&] {
            SupplierOrderEntry entry(*dm, ui);
            screen(entry);
        });
    }

    std::unique_ptr<SupplierOrderList> orders;
};

TEST_F(SupplierOrderTest, ArticleFillsTheLineByThePriceRule)
{
    addOrder([&](SupplierOrderEntry& entry) {
        // The supplier is chosen before the grid is entered, as the new line takes it over in
        // ID_FOUR.
        header().field("ID_TIER").setValue(10);
        ASSERT_TRUE(entry.gridEnter().ok);
        EXPECT_DOUBLE_EQ(lines().field("QTE").asDouble(), 1.0);
        EXPECT_EQ(lines().field("ID_FOUR").asInt(), 10);
        // Only a sale price: it is the price.
        lines().field("ID_ART").setValue(3);
        EXPECT_DOUBLE_EQ(lines().field("P_U_6").asDouble(), 750.0);
        EXPECT_EQ(lines().field("HT").asMoney(), 750_m);
        EXPECT_EQ(lines().field("TVA").asMoney(), 67.50_m);
        EXPECT_EQ(lines().field("TTC").asMoney(), 817.50_m);
        EXPECT_EQ(lines().field("DESIGNATION").asString(), "Ciment 50 kg");
        EXPECT_EQ(lines().field("ID_UNITE").asInt(), 2);
        EXPECT_EQ(lines().field("ID_FAM").asInt(), 1);
        // A margin rate raises the price the line holds.
        exec("update ARTICLES set TAUX_M1 = 20 where ID_ART = 1");
        // Here the price is set before the article, the other way round from typeOrderLine: the
        // margin of 20 % works on the price the line holds, so 100 becomes 120.
        lines().field("P_U_6").setValue(100.0);
        lines().field("ID_ART").setValue(1);
        EXPECT_DOUBLE_EQ(lines().field("P_U_6").asDouble(), 120.0);
        EXPECT_EQ(lines().field("HT").asMoney(), 120_m);
        entry.cancel();
    });
}

// Orders 1 and 2 are validated and 3 is given up twice. Getting 3 both times shows that a
// cancelled order leaves no gap in the series.
TEST_F(SupplierOrderTest, OrdersAreNumberedInOneSeries)
{
    for (int expected : {1, 2}) {
        SCOPED_TRACE(expected);
        addOrder([&](SupplierOrderEntry& entry) {
            EXPECT_EQ(header().field("NUM_BC").asInt(), expected);
            // The date comes from the fixture's fixed clock and not from the day the tests run.
            EXPECT_EQ(header().field("DATE_BC").asDate(), QDate(2026, 3, 14));
            // Stored and committed as soon as it is numbered, so that the series is free.
            EXPECT_EQ(
                committed(QStringLiteral("select count(*) from ENTET_BC_F where NUM_BC = %1").arg(expected))
                    .toInt(),
                1);
            // validate() refuses an order without a supplier or a payment mode, so both are filled
            // even where only the number matters.
            header().field("ID_TIER").setValue(10);
            header().field("ID_REGLEMENT").setValue(1);
            EXPECT_TRUE(entry.validate().ok);
        });
    }
    // A given-up order leaves nothing, and its number is drawn again.
    addOrder([&](SupplierOrderEntry& entry) {
        EXPECT_EQ(header().field("NUM_BC").asInt(), 3);
        entry.cancel();
    });
    // Counted on the committed data, since the third order had been committed when it got its
    // number and the cancel has to take it out again.
    EXPECT_EQ(committed("select count(*) from ENTET_BC_F").toInt(), 2);
    addOrder([&](SupplierOrderEntry& entry) {
        EXPECT_EQ(header().field("NUM_BC").asInt(), 3);
        entry.cancel();
    });
}

TEST_F(SupplierOrderTest, BreakdownTotalsAndStampDuty)
{
    // Payment mode 1 bears no stamp duty and mode 2 does; all the rest is the same, so the two
    // runs differ by the duty alone.
    struct StampCase
    {
        int paymentMode;
        bool stamped;
    };
    for (const StampCase c : {StampCase{1, false}, StampCase{2, true}}) {
        SCOPED_TRACE(c.paymentMode);
        addOrder([&](SupplierOrderEntry& entry) {
            header().field("ID_TIER").setValue(11);
            header().field("ID_REGLEMENT").setValue(c.paymentMode);
            // Nothing ordered yet: no duty even with a stamped mode.
            EXPECT_TRUE(entry.paymentModeCheck().ok);
            EXPECT_EQ(header().field("TIMBRE").asMoney(), 0_m);
            // 1 x 400 + 2 x 300 = 1000 at 19 % and 1 x 1000 at 9 % give 190 + 90 = 280 of VAT.
            typeOrderLine(entry, 1, 1, 400);
            typeOrderLine(entry, 1, 2, 300);
            typeOrderLine(entry, 3, 1, 1000);
            // The totals are read after the grid is left, which is when the header is brought up
            // to date.
            entry.gridExit();
            // One row for each VAT rate: the two lines of article 1 share theirs, so three lines
            // make two rows.
            EXPECT_EQ(PIED_BC_F(*dm).recordCount(), 2);
            EXPECT_EQ(header().field("TOTAL_HT").asMoney(), 2000_m);
            EXPECT_EQ(header().field("TOTAL_TVA").asMoney(), 280_m); // 1000 at 19 and 1000 at 9
            EXPECT_EQ(header().field("TOTAL_TTC").asMoney(), 2280_m);
            // The duty is asked of the shared rule and not written as a figure, so the test
            // follows the scale.
            const Money duty = c.stamped ? vorta::rules::StampDuty(*dm).F_calcul_timbre(2280_m) : Money();
            if (c.stamped)
                EXPECT_FALSE(duty.isZero());
            EXPECT_EQ(header().field("TIMBRE").asMoney(), duty);
            EXPECT_EQ(header().field("TOTAL_BCF").asMoney(), 2280_m + duty);
            // Taken before validating, as the queries below look the order up by its id.
            const QVariant id = header().field("ID_ENT_BD_F").value();
            ASSERT_TRUE(entry.validate().ok);
            // Reads a column from the committed data, so a value that is only in the open dataset
            // or transaction does not count.
            const auto stored = [&](const char* column) {
                return moneyFromVariant(
                    committed(QStringLiteral("select %1 from ENTET_BC_F where ID_ENT_BD_F = %2")
                                  .arg(QLatin1String(column), id.toString())));
            };
            EXPECT_EQ(stored("TOTAL_TTC"), 2280_m);
            EXPECT_EQ(stored("TOTAL_BCF"), 2280_m + duty);
            // Validating also locks the order.
            EXPECT_EQ(stored("LOCKED"), 1_m);
            EXPECT_EQ(
                committed(QStringLiteral("select count(*) from BC_F where ID_ENTET = %1").arg(id.toString()))
                    .toInt(),
                3);
        });
    }
}

// Each case breaks one thing in a header that is otherwise complete, so the message and the box
// can only come from that one check. The fiscal year is 2026: 31 December 2025 and 1 January 2027
// are the nearest days outside it.
TEST_F(SupplierOrderTest, HeaderChecksRefuseAndNameTheirBox)
{
    // `said` is the first message shown, and `back` the box the cursor has to return to.
    struct HeaderCase
    {
        const char* what;
        QVariantMap values;
        const char* said;
        documents::EntryField back;
    };
    const HeaderCase cases[] = {
        {"no supplier",
         {{"ID_TIER", QVariant()}, {"ID_REGLEMENT", 1}},
         "Nom fournisseur obligatoire",
         documents::EntryField::Supplier},
        {"the year before",
         {{"ID_TIER", 10}, {"ID_REGLEMENT", 1}, {"DATE_BC", QDate(2025, 12, 31)}},
         "Date hors exercice",
         documents::EntryField::Date},
        {"the year after",
         {{"ID_TIER", 10}, {"ID_REGLEMENT", 1}, {"DATE_BC", QDate(2027, 1, 1)}},
         "Date hors exercice",
         documents::EntryField::Date},
        {"no date",
         {{"ID_TIER", 10}, {"ID_REGLEMENT", 1}, {"DATE_BC", QVariant()}},
         "Date facture obligatoire",
         documents::EntryField::Date},
        {"no payment mode",
         {{"ID_TIER", 10}, {"ID_REGLEMENT", QVariant()}},
         "Mode de règlement obligatoire",
         documents::EntryField::PaymentMode},
        {"no number",
         {{"ID_TIER", 10}, {"ID_REGLEMENT", 1}, {"NUM_BC", QVariant()}},
         "N° Facture obligatoire",
         documents::EntryField::Number},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The check below reads the first message, so those of the previous case have to go.
        ui.messages.clear();
        addOrder([&](SupplierOrderEntry& entry) {
            // A new order already has a date and a number, so the empty values in the table really
            // take them away.
            for (auto it = c.values.begin(); it != c.values.end(); ++it)
                header().field(it.key()).setValue(it.value());
            const documents::CheckResult r = entry.validate();
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.focus, c.back);
            EXPECT_EQ(ui.messages.value(0), QString::fromUtf8(c.said));
            entry.cancel();
        });
        // The refused order was cancelled, so nothing of it may remain for the next case.
        EXPECT_EQ(committed("select count(*) from ENTET_BC_F").toInt(), 0);
    }
}

// Follows one order through its life: validated and so locked, unlocked, opened and cancelled,
// unlocked again, deleted.
TEST_F(SupplierOrderTest, LockToggleChangeAndDeletion)
{
    addOrder([&](SupplierOrderEntry& entry) {
        header().field("ID_TIER").setValue(10);
        header().field("ID_REGLEMENT").setValue(1);
        typeOrderLine(entry, 1, 1, 100);
        // A line whose article was never chosen is dropped on leaving the grid.
        lines().append();
        entry.gridExit();
        ASSERT_TRUE(entry.validate().ok);
    });
    header().first();
    // Kept now, because the lines are looked for by this id once the header is gone.
    const QString id = header().field("ID_ENT_BD_F").asString();
    // Locked: "Modifier" and "Supprimer" do nothing.
    EXPECT_FALSE(orders->modify([] { ADD_FAILURE() << "a locked order was opened"; }));
    EXPECT_FALSE(orders->remove());
    // The lock column's double click unlocks it; "Modifier" then "Annuler" leaves it unchanged but locked.
    ASSERT_TRUE(orders->toggleLock(true));
    EXPECT_EQ(committed("select LOCKED from ENTET_BC_F").toInt(), 0);
    EXPECT_TRUE(orders->modify([&] {
        SupplierOrderEntry entry(*dm, ui);
        // Typed only to be given up: the column has to be empty again after the cancel.
        header().field("NUM_PROF").setValue("PF-77");
        entry.cancel();
    }));
    EXPECT_EQ(committed("select LOCKED from ENTET_BC_F").toInt(), 1);
    EXPECT_TRUE(committed("select NUM_PROF from ENTET_BC_F").isNull());
    // Unlocked again and deleted: its lines go with it.
    ASSERT_TRUE(orders->toggleLock(true));
    // The deletion asks for confirmation, and this is the scripted yes.
    ui.confirmAnswers = {true};
    EXPECT_TRUE(orders->remove());
    EXPECT_EQ(committed("select count(*) from ENTET_BC_F").toInt(), 0);
    EXPECT_EQ(committed(QStringLiteral("select count(*) from BC_F where ID_ENTET = %1").arg(id)).toInt(), 0);
}

// The same order goes through each print command, so a layout that is missing from the project or
// leaves out a common field is named in the trace.
TEST_F(SupplierOrderTest, EveryModelPrintsTheOrder)
{
    addOrder([&](SupplierOrderEntry& entry) {
        header().field("ID_TIER").setValue(10);
        // Mode 2 is the one with stamp duty, so the printed total differs from the amount with
        // tax.
        header().field("ID_REGLEMENT").setValue(2);
        header().field("NUM_PROF").setValue("PF-88");
        typeOrderLine(entry, 1, 2, 1000);
        typeOrderLine(entry, 3, 1, 750);
        entry.gridExit();
        ASSERT_TRUE(entry.validate().ok);
    });
    ASSERT_TRUE(header().locate("NUM_BC", 1));
    const report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath(QStringLiteral("reports")));
    documents::PrintRun run(header(), project, ui);
    QTemporaryDir out;
    const Money duty = vorta::rules::StampDuty(*dm).F_calcul_timbre(3197.50_m);
    for (const SupplierOrderPrintCommand& command : supplierOrderPrintCommands()) {
        SCOPED_TRACE(command.layout.toStdString());
        ASSERT_TRUE(project.contains(command.layout));
        // The file is called BC_1.pdf whatever the layout, so each layout gets its own folder and
        // cannot be taken for the one before.
        ASSERT_TRUE(QDir().mkpath(out.filePath(command.layout)));
        const QStringList files = run.pdfSelection(supplierOrderPrint(*dm, command.layout, out.path()),
                                                   {header().recNo()}, out.filePath(command.layout));
        // Has to stop the test here, as files[0] is read next; the messages shown to the user say
        // why no file came.
        ASSERT_EQ(files.size(), 1) << ui.messages.join(" | ").toStdString();
        EXPECT_TRUE(files[0].endsWith("BC_1.pdf"));
        const QString text = vorta::test::pdfText(files[0]).simplified();
        EXPECT_TRUE(text.contains("BON DE COMMANDE")) << text.toStdString();
        EXPECT_TRUE(text.contains("N° : 1"));
        EXPECT_TRUE(text.contains("SARL Argiles des Bibans"));
        EXPECT_TRUE(text.contains("PF-88"));
        EXPECT_TRUE(text.contains("Ciment 50 kg"));
        // 2 x 1000 at 19 % + 750 at 9 % = 3 197.50 with tax, paid in cash: the duty on top.
        const bool prices = command.layout != "BC_F_M1";
        EXPECT_EQ(text.contains("3 197.50"), prices) << text.toStdString();
        EXPECT_EQ(text.contains(formatNumber(3197.50_m + duty, QStringLiteral("#,0.00"))), prices);
    }
}

TEST_F(SupplierOrderTest, TheFilterRowNarrowsTheList)
{
    // Gives orders 1, 2 and 3, of which 1 and 3 are for supplier 10.
    for (int supplier : {10, 11, 10})
        addOrder([&](SupplierOrderEntry& entry) {
            header().field("ID_TIER").setValue(supplier);
            header().field("ID_REGLEMENT").setValue(1);
            EXPECT_TRUE(entry.validate().ok);
        });
    EXPECT_EQ(header().recordCount(), 3);
    orders->setGridFilter({{"ID_TIER", data::FilterCondition::Equal, 10}});
    EXPECT_EQ(header().recordCount(), 2);
    // A new filter replaces the one before: orders 2 and 3 remain. Added to the supplier filter it
    // would leave order 3 alone.
    orders->setGridFilter({{"NUM_BC", data::FilterCondition::GreaterOrEqual, 2}});
    EXPECT_EQ(header().recordCount(), 2);
    // A value is a parameter: a quote in it narrows the list to nothing and changes nothing else.
    orders->setGridFilter({{"NUM_PROF", data::FilterCondition::Contains, "x' or 1=1 --"}});
    EXPECT_EQ(header().recordCount(), 0);
    // Once the list is closed, reopening the headers shows all three orders, so the filter does
    // not outlive the list.
    orders->close();
    header().close();
    header().open();
    EXPECT_EQ(header().recordCount(), 3);
}

} // namespace vorta::purchases::test
