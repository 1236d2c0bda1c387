// A customer's catalogue price and a document's stamp duty are each worked out by one rule
// (masterdata::cataloguePrice, rules::StampDuty::ofMode over rules::paymentModeBearsStamp).
// Each table below holds every road of the program that computes the fact, by its public function:
// a road that grows its own copy of the rule gives another figure on these cases. A new road joins
// its table.
#include "core/common/clock.h"
#include "core/rules/payment_mode.h"
#include "core/rules/stamp_duty.h"
#include "masterdata/catalogue.h"
#include "purchases/purchase_entry.h"
#include "purchases/rules/purchase_rules.h"
#include "purchases/supplier_orders.h"
#include "sales/conversions.h"
#include "sales/entry_settlement.h"
#include "sales/lots/lot_sales.h"
#include "sales/printing/bl_prints.h"
#include "sales/proformas/proforma_entry.h"
#include "sales/proformas/proforma_list.h"
#include "sales/proformas/rules/proforma_rules.h"
#include "sales/save_sales_document.h"
#include "sales/status_commands.h"
#include "sales/tests/sales_fixture.h"
#include "sales/ui/product_multi_pick.h"
#include "sales/ui/sale_lines.h"
#include "stock/entry_document_rules.h"
#include "stock/other_exits.h"
#include "stock/other_movement_prints.h"
#include "treasury/service_purchases.h"
#include "weighbridge/direct_purchase_sale.h"
#include "weighbridge/quarry_sale.h"
#include "weighbridge/ticket_transfer.h"
#include "weighbridge/tickets.h"

#include <functional>

namespace vorta::sales::test {
namespace {

// These ids are constexpr, so the road lambdas below use them without capturing them. SetUp's SQL
// writes the same customers, article and modes as plain numbers, so a value changed here must be
// changed there too.
constexpr int kCement = 3;         // PRIX_V1 750, 9 % VAT, no margin
constexpr int kListedCustomer = 1; // "SARL El Nour", two catalogue rows for the cement
constexpr int kOtherCustomer = 2;  // "EURL Atlas", one catalogue row for the cement
constexpr int kOnCredit = 1;       // "A terme": no stamp duty
constexpr int kCash = 2;           // "Espèces": stamp duty
constexpr int kAddedElsewhere = 3; // a mode bearing the duty, added since the modes were read

// Adds to the sales fixture the rows and rules the roads need, and two helpers that return a
// document's stored totals. The using lines make the fixture's members public because the road
// lambdas take a OneFactTest&: they are written inside test classes derived from it, and C++
// refuses a protected member reached through a reference to the base class.
class OneFactTest : public SalesTest
{
public:
    using SalesTest::addAndSave;
    using SalesTest::addDocument;
    using SalesTest::clock;
    using SalesTest::dm;
    using SalesTest::exec;
    using SalesTest::fill;
    using SalesTest::guard;
    using SalesTest::headerValue;
    using SalesTest::login;
    using SalesTest::openList;
    using SalesTest::programDir;
    using SalesTest::ui;
    using SalesTest::value;

protected:
    // The base set-up runs first, since the rest installs rules on dm and inserts rows into the
    // database. Everything here runs again before each test of the fixture.
    void SetUp() override
    {
        SalesTest::SetUp();
        proformaRules();
        stock::installEntryDocumentRules(*dm, {&clock, [] { return QStringLiteral("ALI"); }});
        stock::ensureOtherMovementQueries(*dm);
        // Type 1 is the one the "autres sorties" road puts in ID_AUTRES_SORTIES.
        exec("INSERT INTO TYPE_AUTRES_SORTIES (ID_TYPE, LIBELLE) VALUES (1, 'Casse')");
        // Stored out of key order: the catalogue's rule, not the order of the rows, decides.
        exec("INSERT INTO CATALOGUE (ID_CAT, ID_TIER, ID_ART, PRIX) VALUES (2, 1, 3, 800)");
        exec("INSERT INTO CATALOGUE (ID_CAT, ID_TIER, ID_ART, PRIX) VALUES (1, 1, 3, 820)");
        // 640, 800 and 820 all differ from the article's own price of 750, so a road that ignored
        // the catalogue would show it for either customer. The two prices of customer 1 also
        // differ from each other, so taking the wrong row shows as well.
        exec("INSERT INTO CATALOGUE (ID_CAT, ID_TIER, ID_ART, PRIX) VALUES (3, 2, 3, 640)");
        // Truck 1 is the one named by the quarry sale and by the weighing ticket, which both give
        // a tare of 1000 as here.
        exec("INSERT INTO CAMION (ID_CAMION, MATRICULE, TARE) VALUES (1, '12345-120-19', 1000)");
        dm->TR_VORTA.commitRetaining();
        // A cash mode added once the list of modes was read (as another workstation adds one).
        exec("INSERT INTO REGLEMENTS (ID_REGLEMENT, LIBELLE, TIMBRE, REG_V_C) VALUES (3, 'Espèces caisse 2', "
             "1, 0)");
        // Mode 3 has TIMBRE 1. A road that looked it up in a list loaded before this insert would
        // find no such mode, while one that asks the table finds it.
        dm->TR_VORTA.commitRetaining();
    }
    void proformaRules() { rules::installProformaRules(*dm); }

public:
    // A delivery note of 2 sacks at 1000 paid by `mode`, saved, then made into an invoice by `how`:
    // the invoice's stored totals.
    std::pair<Money, Money> mergedNote(int mode, const NotesMerge& how)
    {
        // The number given to openList picks the kind of sale: 2 for delivery notes here, 1 for
        // the sales entry and 3 for the counter sale further down. The list is kept in a local
        // because the entry made by addAndSave works on it.
        auto notes = openList(2);
        const QVariant note =
            addAndSave(*notes, kListedCustomer, QDate(2026, 4, 15), mode, {{kCement, 2, "1000", "9"}});
        data::Dataset& h = dm->ENTET_SORTIES();
        // All rows are fetched before the search, so that the note is found wherever it stands in
        // the list.
        h.fetchAll();
        const std::optional<int> row = h.find("ID_ENT_SORT", note);
        EXPECT_TRUE(row.has_value());
        // EXPECT_TRUE records a failure but does not stop, so the missing row has to be caught
        // here before it is dereferenced.
        if (!row)
            return {};
        h.moveTo(*row);
        // The notes to merge are passed as row indexes of the list, not as document ids; what
        // comes back is the id of the new invoice, or nothing when the conversion did not take
        // place. `how` is all that differs between the two merging roads.
        const std::optional<qint64> invoice =
            SalesConversions(*dm, ui, clock, login).deliveryNotesToInvoice({*row}, how, guard.get());
        EXPECT_TRUE(invoice.has_value()) << ui.messages.join("\n").toStdString();
        return invoice ? storedSale(*invoice) : std::pair<Money, Money>{};
    }

    // The stored totals of a sales document: its TOTAL_TTC and its TIMBRE.
    std::pair<Money, Money> storedSale(const QVariant& id)
    {
        // The amount comes first and the duty second. Both are Money, so the compiler would not
        // notice them swapped; each stamp duty road must return them in this order.
        return {moneyFromVariant(headerValue(id, "TOTAL_TTC")), moneyFromVariant(headerValue(id, "TIMBRE"))};
    }
};

// ------------------------------------------------------------------ catalogue price

struct CatalogueRoad
{
    // Goes into the trace of a failure, which is how a failing road is told from the others run by
    // the same loop.
    const char* name;
    // Runs the road from start to end and returns the unit price it proposed. It is called once
    // per customer on the same fixture, so the roads that open an entry cancel it before they
    // return.
    std::function<Money(OneFactTest&, int customer)> price;
};

// Asks the catalogue rule itself for the expected price, then runs each road for both customers
// and compares. No price is written in the checks: they hold the roads to the rule, whatever price
// the rule picks for the customer with two rows.
TEST_F(OneFactTest, EveryRoadPricesACustomersArticleByTheOneCatalogueRule)
{
    const std::vector<CatalogueRoad> roads{
        {"vente carrière",
         [](OneFactTest& t, int customer) {
             return weighbridge::quarryUnitPrice(t.dm->TR_VORTA, customer, kCement);
         }},
        {"achat et vente direct",
         [](OneFactTest& t, int customer) {
             // The last argument of proposedSalePrice is an empty amount: the price expected here
             // has to come from the catalogue.
             weighbridge::DirectPurchaseSale screen(*t.dm, t.ui, t.clock, QStringLiteral("ALI"), nullptr);
             return screen.proposedSalePrice(customer, kCement, Money());
         }},
        {"autres sorties",
         [](OneFactTest& t, int customer) {
             data::Dataset& h = t.dm->ENTET_SORTIES();
             // The roads share this header dataset, so this one closes it and sets its own nature
             // and period before opening it again; the parameters count when the query is opened.
             h.close();
             h.setParam("NATURE_SORTIE", 10);
             h.setParam("D1", QDate(2026, 1, 1));
             h.setParam("D2", QDate(2026, 12, 31));
             h.open();
             stock::OtherExitList list(*t.dm, t.ui, t.clock, documents::ListUser{7, false});
             Money price;
             // `price` is filled from inside the callback. Should the entry never be reached, it
             // keeps its initial value and the comparison with the catalogue price fails.
             list.add([&] {
                 stock::OtherExitEntry e(*t.dm, t.ui, t.clock, true, t.guard.get(), nullptr);
                 h.field("ID_AUTRES_SORTIES").setValue(1);
                 h.field("ID_CLIENT").setValue(customer);
                 EXPECT_TRUE(e.gridEnter().ok);
                 EXPECT_TRUE(e.fillFromPick(QStringLiteral("CIM"), {}, 50, false));
                 // The price is read from the line while the entry is still open, since cancel()
                 // on the next line gives the entry up.
                 price = t.dm->SORTIES().field("P_U_A_REM").asMoney();
                 e.cancel();
             });
             return price;
         }},
        {"saisie des ventes",
         [](OneFactTest& t, int customer) {
             Money price;
             auto list = t.openList(1);
             t.addDocument(*list, [&](SalesEntry& e) {
                 data::Dataset& h = t.dm->ENTET_SORTIES();
                 h.field("DATE_PIECE").setValue(QDate(2026, 4, 15));
                 h.field("ID_CLIENT").setValue(customer);
                 // Setting the field does not stand for leaving the customer box, so the handler
                 // is called by hand, after the date and the customer are in place and before the
                 // grid is entered.
                 e.customerExit();
                 EXPECT_TRUE(e.gridEnter().ok);
                 // `ui` is also a member of the fixture, but a name in front of `::` is looked up
                 // among namespaces and types alone, so this is the scope and `t.ui` is the
                 // object.
                 ui::SaleLines lines(*t.dm, t.ui, 1, nullptr);
                 EXPECT_TRUE(lines.fillFromPick(ui::PickedArticle{kCement, QStringLiteral("CIM"), 50}));
                 price = t.dm->SORTIES().field("P_U_A_REM").asMoney();
                 e.cancel();
             });
             return price;
         }},
        {"choix de plusieurs produits d'une vente",
         [](OneFactTest& t, int customer) {
             Money price;
             auto list = t.openList(1);
             t.addDocument(*list, [&](SalesEntry& e) {
                 data::Dataset& h = t.dm->ENTET_SORTIES();
                 h.field("DATE_PIECE").setValue(QDate(2026, 4, 15));
                 h.field("ID_CLIENT").setValue(customer);
                 e.customerExit();
                 ui::ProductMultiPick pick(*t.dm, t.ui, ui::ProductMultiPick::SaleLines);
                 pick.addRow(
                     ui::ProductPickRow{kCement, QStringLiteral("CIM"), QStringLiteral("Ciment 50 kg"), 50});
                 // Row 0 is the one just added. With one row and a quantity of 2, the click below
                 // has to append exactly one line.
                 EXPECT_TRUE(pick.setQuantity(0, 2.0));
                 EXPECT_EQ(pick.AjouterClick().appended, 1) << t.ui.messages.join("\n").toStdString();
                 // Unlike the sales entry above, this reads the line back from the SORTIES table,
                 // by the id of the header still being entered. The sale has one line, so the
                 // query gives one price. It has to run before the cancel.
                 price = moneyFromVariant(t.value("SELECT P_U_A_REM FROM SORTIES WHERE ID_ENTETE = :H",
                                                  {{"H", h.field("ID_ENT_SORT").value()}}));
                 e.cancel();
             });
             return price;
         }},
    };
    // Without a catalogue price each road falls back on its own rule (the sales entry on the
    // document's price level, the direct resale on the purchase price's margin), another fact.
    for (const int customer : {kListedCustomer, kOtherCustomer}) {
        const std::optional<Money> listed = masterdata::cataloguePrice(dm->TR_VORTA, customer, kCement);
        // Stops the test if the catalogue has no price for the customer: the roads' own fallbacks
        // would then be compared, and they are allowed to differ.
        ASSERT_TRUE(listed.has_value());
        const Money expected = *listed;
        for (const CatalogueRoad& road : roads) {
            SCOPED_TRACE(std::string(road.name) + ", client " + std::to_string(customer));
            EXPECT_EQ(show(road.price(*this, customer)), show(expected));
        }
    }
}

// ------------------------------------------------------------------ stamp duty

// A document for the customer: 2 sacks of cement at 1000 when the road lets the price be typed.
struct StampRoad
{
    // Name shown in the failure trace, together with the payment mode.
    const char* name;
    // The document's amount including tax and the stamp duty the road gave it, paid by `mode`.
    std::function<std::pair<Money, Money>(OneFactTest&, int mode)> document;
};

// Runs each road under three payment modes and checks the duty against the amount that same road
// reports. The roads need not reach the same total, since the expected duty is worked out anew
// from each one's own amount including tax.
TEST_F(OneFactTest, EveryRoadGivesADocumentTheStampDutyOfItsPaymentMode)
{
    const std::vector<StampRoad> roads{
        {"saisie des ventes",
         [](OneFactTest& t, int mode) {
             auto list = t.openList(1);
             const QVariant id =
                 t.addAndSave(*list, kListedCustomer, QDate(2026, 4, 15), mode, {{kCement, 2, "1000", "9"}});
             EXPECT_FALSE(id.isNull()) << t.ui.messages.join("\n").toStdString();
             return t.storedSale(id);
         }},
        {"règlement de la vente au comptoir",
         [](OneFactTest& t, int mode) {
             std::pair<Money, Money> figures;
             auto list = t.openList(1);
             t.addDocument(*list, [&](SalesEntry& e) {
                 EXPECT_TRUE(
                     t.fill(e, kListedCustomer, QDate(2026, 4, 15), mode, {{kCement, 2, "1000", "9"}}));
                 // The sale is filled but not saved: leaving the payment mode box has to work out
                 // the duty on the open header, and the figures are taken from its fields before
                 // the cancel.
                 EntrySettlement settlement(*t.dm, t.ui, t.clock);
                 settlement.paymentModeExit();
                 data::Dataset& h = t.dm->ENTET_SORTIES();
                 figures = {h.field("TOTAL_TTC").asMoney(), h.field("TIMBRE").asMoney()};
                 e.cancel();
             });
             return figures;
         }},
        {"fusion des B.L. en facture",
         [](OneFactTest& t, int mode) { return t.mergedNote(mode, salesListMerge()); }},
        {"fusion des B.L. d'une vente par lots",
         [](OneFactTest& t, int mode) { return t.mergedNote(mode, lots::lotNotesMerge()); }},
        {"facture fiscale imprimée d'un B.L.",
         [](OneFactTest& t, int mode) {
             // The fiscal invoice prices the note's lines at the articles' fiscal prices.
             t.exec("UPDATE ARTICLES SET P_U_F = 1000, TX_TVA_F = 9 WHERE ID_ART = 3");
             auto notes = t.openList(2);
             const QVariant note =
                 t.addAndSave(*notes, kListedCustomer, QDate(2026, 4, 15), mode, {{kCement, 2, "1000", "9"}});
             // fiscalInvoice is given no document id, so the note has to be made the current row
             // of the sales headers first.
             EXPECT_TRUE(t.dm->ENTET_SORTIES().locate("ID_ENT_SORT", note));
             const FiscalInvoice f = fiscalInvoice(*t.dm);
             // The figures come from the computed invoice and not from stored columns, as this
             // road prints an invoice and the sale itself stays a delivery note.
             return std::pair{f.ttc, f.stampDuty};
         }},
        {"proforma",
         [](OneFactTest& t, int mode) {
             data::Dataset& h = t.dm->ds("ENTET_PROFORMA");
             h.close();
             // The WHERE line of the query is replaced while the dataset is closed, and open()
             // then runs the changed text.
             h.setSqlLine(1, "WHERE DATE_FACT is not null");
             h.open();
             ProformaList list(*t.dm, t.ui, t.clock, t.programDir.path());
             QVariant id;
             list.add([&] {
                 ProformaEntry e(*t.dm, t.ui);
                 h.field("ID_CLIENT").setValue(kListedCustomer);
                 h.field("ID_REGLEMENT").setValue(mode);
                 EXPECT_TRUE(e.gridEnter().ok);
                 EXPECT_TRUE(e.pickByRef(QStringLiteral("CIM"), m("1000")));
                 // The quantity is set after the article is picked, on the line the pick made.
                 // lineDone, gridExit and paymentModeExit then follow in the order a user would
                 // leave the line, the grid and the payment mode box.
                 t.dm->ds("LIGNES_PROFORMA").field("QTE").setValue(2.0);
                 e.lineDone();
                 e.gridExit();
                 e.paymentModeExit();
                 // The id is taken while the new proforma is still the current record; the stored
                 // totals are looked up by it once the list has finished.
                 id = h.field("ID_PROF").value();
                 EXPECT_TRUE(e.validate());
             });
             // The column name is put into the text with arg() because SQL cannot bind a column
             // name as a parameter; the id is bound as usual.
             const auto stored = [&](const char* column) {
                 return moneyFromVariant(t.value(
                     QStringLiteral("SELECT %1 FROM PROFORMA WHERE ID_PROF = :ID").arg(QLatin1String(column)),
                     {{"ID", id}}));
             };
             return std::pair{stored("TOTAL_TTC"), stored("TIMBRE")};
         }},
        {"vente carrière",
         [](OneFactTest& t, int mode) {
             weighbridge::QuarrySaleEntry e;
             e.date = QDate(2026, 4, 15);
             e.truck = 1;
             e.customer = kListedCustomer;
             e.article = kCement;
             e.paymentMode = mode;
             // The weights give a net load of 3000 - 1000 = 2000.
             e.tare = m("1000");
             e.gross = m("3000");
             e.tareDate = e.date;
             e.unitPrice = m("1000");
             const weighbridge::QuarrySaveResult r =
                 weighbridge::QuarrySale(*t.dm, t.ui, t.clock, t.login).save(e);
             EXPECT_TRUE(r.saved) << t.ui.messages.join("\n").toStdString();
             return t.storedSale(r.sale.document);
         }},
        {"transfert d'un bulletin de pesée",
         [](OneFactTest& t, int mode) {
             // The delivery note of a ticket takes the default payment mode.
             t.exec("UPDATE PARAMETRES SET ID_DEF_M_REGL = :M", {{"M", mode}});
             // The dataset still holds the parameters as they were read before the update, so it
             // is reopened to pick up the new default mode. Without this each pass could go on
             // with an earlier mode.
             t.dm->PARAMETRES().close();
             t.dm->PARAMETRES().open();
             weighbridge::TicketEntry ticket;
             ticket.truck = 1;
             ticket.party = kListedCustomer;
             ticket.article = kCement;
             ticket.tare = 1000;
             ticket.gross = 3000;
             ticket.unitPrice = m("1000");
             const auto saved = weighbridge::TicketRegister(*t.dm, t.ui, t.clock).save(ticket);
             EXPECT_TRUE(saved.has_value()) << t.ui.messages.join("\n").toStdString();
             // An empty result must not be dereferenced below. A plain return is used because
             // gtest's ASSERT macros work only in functions returning void, and this lambda
             // returns a pair.
             if (!saved)
                 return std::pair<Money, Money>{};
             const auto r = weighbridge::TicketTransfer(*t.dm, t.ui, t.clock, t.login, 1000)
                                .transfer(saved->id, QDate(2026, 1, 1));
             EXPECT_TRUE(r.has_value()) << t.ui.messages.join("\n").toStdString();
             return r ? t.storedSale(r->document) : std::pair<Money, Money>{};
         }},
        {"achat et vente direct",
         [](OneFactTest& t, int mode) {
             weighbridge::DirectTrip trip;
             trip.date = QDate(2026, 4, 15);
             trip.product = kCement;
             trip.depot = 1;
             trip.customer = kListedCustomer;
             trip.saleMode = mode;
             trip.quantity = 2;
             trip.salePrice = m("1000");
             trip.saleKind = 2;
             weighbridge::DirectPurchaseSale logic(*t.dm, t.ui, t.clock, QStringLiteral("ALI"), nullptr);
             // Grants full rights whatever number is asked for, so that a missing right cannot be
             // what stops the save.
             logic.setRights([](int) { return Rights::all(); });
             const weighbridge::DirectTripSaved r = logic.save(trip);
             EXPECT_TRUE(r.saved) << t.ui.messages.join("\n").toStdString();
             return t.storedSale(r.sale);
         }},
    };
    for (const int mode : {kOnCredit, kCash, kAddedElsewhere}) {
        for (const StampRoad& road : roads) {
            SCOPED_TRACE(std::string(road.name) + ", mode " + std::to_string(mode));
            const auto [ttc, stamp] = road.document(*this, mode);
            // Catches a road that failed and returned an empty pair. On credit, its zero duty
            // would otherwise equal the expected zero and both checks below would pass.
            EXPECT_FALSE(ttc.isZero());
            EXPECT_EQ(show(stamp), show(rules::StampDuty(*dm).ofPaymentMode(mode, ttc)));
            // The line above compares with StampDuty, which a fault there could satisfy with zeros
            // on both sides. This one ties the duty to the mode itself: nonzero for a mode that
            // bears it, zero for one that does not.
            EXPECT_EQ(stamp.isZero(), !rules::paymentModeBearsStamp(dm->TR_VORTA, mode));
        }
    }
}

// A purchase bears the duty of its goods and their VAT: 2 000.00 and 19 % of VAT, paid by the mode.
struct PurchaseStampRoad
{
    const char* name;
    // Looked up by name through dm->ds. It must be the dataset that `road` changes, since the loop
    // appends the record to it and reads the duty from it.
    const char* header; // the dataset of the header the road works on, appended for it
    // Gives the header its total and its stamp duty.
    std::function<void(OneFactTest&)> road;
};

// Appends a header for each road and mode, fills it quietly, lets the road work out the duty,
// reads TIMBRE and cancels, so the headers are never posted by the loop. Three roads call the
// check of a payment mode box, and two rely on the rules installed on the dataset.
TEST_F(OneFactTest, EveryPurchaseRoadGivesTheStampDutyOfItsPaymentMode)
{
    purchases::rules::installPurchaseRules(*dm);
    purchases::installSupplierOrderRules(*dm);
    // The boxes' checks read the header's total as it stands; the header rules follow it as it changes.
    const auto totalTyped = [](data::Dataset& h) {
        // Keeps the header's rules from reacting to the total until the lambda returns, so the
        // duty read afterwards is the work of the box's check and not of the rules.
        data::QuietScope quiet(h);
        h.field("TOTAL_TTC").set(m("2380"));
    };
    // The same amount, 2000 + 380 = 2380, set without the quiet scope: here the change of the
    // field is itself the road.
    const auto totalChanged = [](data::Dataset& h) { h.field("TOTAL_TTC").set(m("2380")); };
    const std::vector<PurchaseStampRoad> roads{
        {"saisie des achats", "ENTET_ENTREES",
         [&](OneFactTest& t) {
             totalTyped(t.dm->ENTET_ENTREES());
             purchases::PurchaseEntry e(*t.dm, t.ui, t.clock, nullptr, true);
             EXPECT_TRUE(e.paymentModeExit().ok);
         }},
        {"règles de l'en-tête d'achat", "ENTET_ENTREES",
         [&](OneFactTest& t) { totalChanged(t.dm->ENTET_ENTREES()); }},
        {"achat de services", "ENTET_ENTREES",
         [&](OneFactTest& t) {
             totalTyped(t.dm->ENTET_ENTREES());
             EXPECT_TRUE(treasury::ServicePurchaseEntry(*t.dm, t.ui).paymentModeLeft().ok);
         }},
        {"bon de commande fournisseur", "ENTET_BC_F",
         [&](OneFactTest& t) {
             totalTyped(t.dm->ds("ENTET_BC_F"));
             EXPECT_TRUE(purchases::SupplierOrderEntry(*t.dm, t.ui).paymentModeCheck().ok);
         }},
        {"règles du bon de commande", "ENTET_BC_F",
         [&](OneFactTest& t) { totalChanged(t.dm->ds("ENTET_BC_F")); }},
    };
    data::Dataset& entries = dm->ENTET_ENTREES();
    entries.close();
    // Set while the dataset is closed; the loop opens it when the first road needs it and then
    // leaves it open for the next ones.
    entries.setParam("NATURE_ENTREE", 2);
    entries.setParam("D1", QDate(2026, 1, 1));
    entries.setParam("D2", QDate(2026, 12, 31));
    for (const int mode : {kOnCredit, kCash, kAddedElsewhere}) {
        for (const PurchaseStampRoad& road : roads) {
            SCOPED_TRACE(std::string(road.name) + ", mode " + std::to_string(mode));
            data::Dataset& h = dm->ds(QLatin1String(road.header));
            if (!h.isActive())
                h.open();
            h.append();
            {
                // The inner block ends the quiet scope before the road runs. If it lasted longer,
                // the two roads that rely on the header's rules would have nothing to set them
                // off.
                data::QuietScope quiet(h);
                h.field("ID_REGLEMENT").setValue(mode);
                h.field("TOTAL_HT").set(m("2000"));
                h.field("TOTAL_TVA").set(m("380"));
                // A deliberately wrong duty. A road that does nothing leaves 999, which fails even
                // on credit, where zero is expected; a field left empty could have passed there.
                h.field("TIMBRE").set(m("999"));
            }
            road.road(*this);
            // Read before the cancel, which drops the appended record and its fields.
            const Money stamp = h.field("TIMBRE").asMoney();
            h.cancel();
            EXPECT_EQ(show(stamp), show(rules::StampDuty(*dm).ofPaymentMode(mode, m("2380"))));
            EXPECT_EQ(stamp.isZero(), !rules::paymentModeBearsStamp(dm->TR_VORTA, mode));
        }
    }
}

// ------------------------------------------------------------------ settlements

// A road that settles a document of the customer paid in cash: the document it settled.
struct SettlementRoad
{
    const char* name;
    // Returns the id of the settled document, by which the settlement is then looked up. A null id
    // ends the test.
    std::function<QVariant(OneFactTest&)> settle;
    const char* partyName; // nullptr: the customer's own
    int account;           // 0: the payment mode's
};

// Settles a cash sale by each road, then reads the settlement over a second connection and checks
// its number, party, account, moment, lock and date. The expected values come mostly from the
// document's own header and customer, so the roads may use different kinds of sale; a road that
// departs on purpose says so in partyName and account.
TEST_F(OneFactTest, EveryRoadWritesADocumentsSettlementByTheOneSettlementWriter)
{
    // The cash mode pays into the bank; the counter's own account is the cash box.
    exec("INSERT INTO COMPTES_TRESORIE (ID_CPTE, CPTE, NOM_CPTE, REG_V_C) VALUES (2, '512', 'Banque', 0)");
    // Account 2 for the mode against account 1 for the counter sale: with the same account for
    // both, a road using the wrong one would go unnoticed.
    exec("UPDATE REGLEMENTS SET ID_COMPTE = 2 WHERE ID_REGLEMENT = :M", {{"M", kCash}});
    dm->TR_VORTA.commitRetaining();
    // Reopened so that the dataset includes the bank account just inserted.
    dm->ds("COMPTES").reopen();
    // Shared by the roads that settle from within the sales entry: fills a cash sale, lets `pay`
    // act on the unsaved document, then saves. The settlement is thus prepared before the save and
    // looked for after it.
    const auto typed = [](OneFactTest& t, const std::function<void(SalesEntry&)>& pay) {
        QVariant id;
        auto list = t.openList(1);
        t.addDocument(*list, [&](SalesEntry& e) {
            EXPECT_TRUE(t.fill(e, kListedCustomer, QDate(2026, 4, 15), kCash, {{kCement, 2, "1000", "9"}}));
            pay(e);
            EXPECT_TRUE(e.save()) << t.ui.messages.join("\n").toStdString();
            id = t.dm->ENTET_SORTIES().field("ID_ENT_SORT").value();
        });
        return id;
    };
    const std::vector<SettlementRoad> roads{
        {"encaissé de la saisie des ventes",
         [&](OneFactTest& t) {
             return typed(t, [&](SalesEntry&) {
                 // Part of the total, 500 for a sale of 2000 before tax. The amount must be in the
                 // field before the handler for leaving the box is called.
                 t.dm->ENTET_SORTIES().field("ENCAISSE").set(m("500"));
                 EntrySettlement(*t.dm, t.ui, t.clock).collectedAmountExit(QStringLiteral("SARL El Nour"));
             });
         },
         nullptr, 0},
        {"« Réglée » de la saisie des ventes",
         [&](OneFactTest& t) {
             return typed(t, [&](SalesEntry&) {
                 // The answer is placed before the click, ready for the confirmation the click
                 // asks for.
                 t.ui.confirmAnswers = {true};
                 EntrySettlement(*t.dm, t.ui, t.clock).settledClicked(true, QStringLiteral("SARL El Nour"));
             });
         },
         nullptr, 0},
        {"règlement de la vente au comptoir",
         [&](OneFactTest& t) {
             return typed(t, [&](SalesEntry& e) {
                 EntrySettlement s(*t.dm, t.ui, t.clock, [](int) { return Rights::all(); });
                 // The document is not yet saved, so the settlement is handed a callback that
                 // gives it its number. acceptSettlement follows, and the save itself is left to
                 // `typed`.
                 EXPECT_TRUE(s.prepareSettlement(1, QStringLiteral("SARL El Nour"),
                                                 [&] { e.saver().numberDocument(1); }));
                 EXPECT_TRUE(s.acceptSettlement());
             });
         },
         nullptr, 0},
        {"règlement en espèces de la liste",
         [](OneFactTest& t) {
             auto list = t.openList(1);
             const QVariant id =
                 t.addAndSave(*list, kListedCustomer, QDate(2026, 4, 15), kCash, {{kCement, 2, "1000", "9"}});
             // settleInCash is given no id: it relies on the sale just saved being the current one
             // in the list.
             EXPECT_TRUE(SalesStatusCommands(*t.dm, t.ui, t.clock, t.login).settleInCash().has_value());
             return id;
         },
         nullptr, 0},
        {"vente au comptoir",
         [](OneFactTest& t) {
             // No settlement step is called here: saving a counter sale has to write the
             // settlement by itself, under the counter's own party name and account.
             auto list = t.openList(3);
             return t.addAndSave(*list, kListedCustomer, QDate(2026, 4, 15), kCash,
                                 {{kCement, 2, "1000", "9"}});
         },
         kCounterSaleParty, 1},
        {"vente carrière",
         [](OneFactTest& t) {
             weighbridge::QuarrySaleEntry e;
             e.date = QDate(2026, 4, 15);
             e.truck = 1;
             e.customer = kListedCustomer;
             e.article = kCement;
             e.paymentMode = kCash;
             e.tare = m("1000");
             e.gross = m("3000");
             e.tareDate = e.date;
             e.unitPrice = m("1000");
             // The collected amount is what gives this sale a settlement to write; the same entry
             // in the stamp duty table leaves it unset.
             e.collected = m("500");
             const weighbridge::QuarrySaveResult r =
                 weighbridge::QuarrySale(*t.dm, t.ui, t.clock, t.login).save(e);
             EXPECT_TRUE(r.saved) << t.ui.messages.join("\n").toStdString();
             return QVariant(r.sale.document);
         },
         nullptr, 0},
    };
    for (const SettlementRoad& road : roads) {
        SCOPED_TRACE(road.name);
        // Read before the road runs, as its own settlement would otherwise be counted. COALESCE
        // makes the first number 1 when there is no settlement yet; with a highest number of 4,
        // the road must write 5.
        const int next =
            value("SELECT COALESCE(MAX(NUM_PIECE), 0) + 1 FROM REGL_TIERS WHERE TYPE_REGT = 1").toInt();
        const QVariant document = road.settle(*this);
        ASSERT_FALSE(document.isNull());
        // What another workstation reads of it.
        db::Database other;
        // A second connection sees committed rows alone, so a settlement left in the program's
        // open transaction would not be found. It is opened after the road has finished and closed
        // at the end of each pass.
        other.setParams(vorta::test::embeddedParams(companyPath));
        other.connect();
        db::Transaction tr(other);
        db::Query q(tr,
                    "SELECT R.NUM_PIECE, R.ID_TIER, R.DENOMINATION, R.ID_CPTE, R.DATETIME_PIECE, R.LOCKED, "
                    "R.DATE_REGT, H.ID_CLIENT, H.DATE_PIECE, C.DENOMINATION FROM REGL_TIERS R JOIN "
                    "ENTETE_SORTIES H ON H.ID_ENT_SORT = R.ID_ENTET_PIECE JOIN CLIENTS C ON C.ID_CLIENT = "
                    "H.ID_CLIENT WHERE R.ID_ENTET_PIECE = :ID AND R.TYPE_REGT = 1");
        // The columns are read by position below, since DENOMINATION appears twice: 2 is the name
        // on the settlement and 9 the customer's. Positions 7 and 8 are the document's customer
        // and date. A column added in the middle would shift them.
        q.bind("ID", document);
        q.open();
        ASSERT_TRUE(q.next()) << "no settlement committed";
        EXPECT_EQ(q.value(0).toInt(), next);
        EXPECT_EQ(q.value(1), q.value(7));
        EXPECT_EQ(q.value(2).toString(),
                  road.partyName ? QString::fromLatin1(road.partyName) : q.value(9).toString());
        const int account =
            road.account ? road.account : rules::paymentModeAccount(dm->TR_VORTA, kCash).value().toInt();
        EXPECT_EQ(q.value(3).toInt(), account);
        // The expected moment is worked out again from the document's date and the fixture's
        // clock, so the clock must read the same here as when the road ran.
        EXPECT_EQ(q.value(4).toDateTime(), documentMoment(q.value(8).toDate(), clock));
        EXPECT_EQ(q.value(5).toInt(), 1);
        EXPECT_EQ(q.value(6).toDate(), q.value(8).toDate());
        // The first row was consumed above; a second one would mean that the road settled the
        // document twice.
        EXPECT_FALSE(q.next()) << "one settlement per document";
    }
}

} // namespace
} // namespace vorta::sales::test
