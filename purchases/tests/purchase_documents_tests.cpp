// Purchases and credit notes on the test company: a purchase typed, spread and saved with its number,
// the credit note the stock refuses, and the later exits re-costed in both costing modes.
#include "purchases_fixture.h"

#include "core/dm/tdm_ref_entree.h"
#include "core/testing/documents.h"
#include "purchases/purchase_schema.h"
#include "purchases/recost.h"

#include <functional>

namespace vorta::purchases::test {

// A whole purchase is typed in the order the screen imposes: supplier, lines, charges, payment
// mode, then discount. The saved rows are then read back, so the expected figures below check the
// arithmetic of every step together.
TEST_F(PurchasesTest, TwoLinePurchaseIsSpreadTotalledAndNumberedInItsKind)
{
    // The stamp's rounding is a company setting. PARAMETRES is closed and reopened after the
    // commit so that the dataset holds the changed row before the entry reads it.
    exec("UPDATE PARAMETRES SET ARRONDI_TIMBRE = 1");
    dm->TR_VORTA.commitRetaining();
    dm->PARAMETRES().close();
    dm->PARAMETRES().open();
    auto purchases = list(kPurchase);
    bool saved = false;
    // An ASSERT that fails inside this lambda leaves only the lambda, not the test. That is why
    // the result is kept in saved and asserted again outside, before anything is read back.
    purchases->add([&] {
        PurchaseEntry entry(*dm, ui, clock, nullptr, true);
        header({{"ID_FOURN", 10}, {"NUM_FACT", "F-77"}, {"ID_REGLEMENT", 2}});
        ASSERT_TRUE(entry.supplierExit().ok);
        ASSERT_TRUE(entry.gridEnter().ok);
        // Ten at 500 less a discount of 10 % make 4500.00. The second line, 4 at 700 without
        // discount, makes 2800.00, hence the total of 7300.00 before tax.
        typeLine(1, 10, m("500"), m("10"));
        entry.lineDone(true);
        typeLine(3, 4, m("700"));
        entry.gridExit();
        // The charges are typed on the header once both lines exist, because they are shared out
        // in proportion to the lines' values.
        header({{"TOTAL_TRANSPORT_HT", QVariant::fromValue(m("100"))},
                {"TOTAL_AUTRES_HT", QVariant::fromValue(m("50"))}});
        entry.spreadCharges();
        ASSERT_TRUE(entry.paymentModeExit().ok);
        // The discount comes after the payment mode has set the stamp, so the saved discount and
        // net to pay must take both into account.
        header({{"TAUX_REMISE", QVariant::fromValue(m("10"))}});
        saved = entry.save();
    });
    ASSERT_TRUE(saved);
    EXPECT_TRUE(ui.messages.contains(QString::fromUtf8(purchase_texts::kSpreadDone)));
    EXPECT_EQ(committed("SELECT NUM_DOS FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 2").toString(), "1");
    // The tax is 855.00 (19 % of 4500) plus 252.00 (9 % of 2800), which brings 7300.00 to 8407.00.
    // The stamp is 1 % of that, 84.07, kept as 84.00. The discount is 10 % of 8491.00, stamp
    // included, so 849.10, and 7641.90 is left to pay.
    struct Expected
    {
        const char* column;
        const char* value;
    } headerFigures[] = {{"TOTAL_HT", "7300.00"},    {"TOTAL_TVA", "1107.00"}, {"TOTAL_TTC", "8407.00"},
                         {"TIMBRE", "84.00"},        {"REMISE", "849.10"},     {"TAUX_REMISE", "10.00"},
                         {"NET_A_PAYER", "7641.90"}, {"LOCKED", "1"}};
    // Each figure is cast to text in the database and compared as text, so the two decimals must
    // match exactly, with no tolerance for floating point.
    for (const Expected& e : headerFigures)
        EXPECT_EQ(committed(QStringLiteral(
                                "SELECT CAST(%1 AS VARCHAR(20)) FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 2")
                                .arg(QLatin1String(e.column)))
                      .toString()
                      .toStdString(),
                  e.value)
            << e.column;
    // Transport of 100 is shared as 100 x 4500 / 7300 = 61.64, and the second line gets 38.36; the
    // other charges of 50 split into 30.82 and 19.18. The unit cost is the line's value plus its
    // shares over its quantity: 4592.46 / 10 = 459.25 and 2857.54 / 4 = 714.39.
    EXPECT_EQ(
        committed(
            "SELECT LIST(CAST(TRANSPORT AS VARCHAR(20)) || '/' || CAST(AUTRES AS VARCHAR(20)) || '/' || "
            "CAST(COUT_ACHAT AS VARCHAR(20)), ' ') FROM (SELECT * FROM ENTREES ORDER BY ID_ENTREE)")
            .toString()
            .toStdString(),
        "61.64/30.82/459.25 38.36/19.18/714.39");
    // Only the supplier's number was typed. The name on the header must have been copied from the
    // supplier's row, which lives in CLIENTS.
    EXPECT_EQ(committed("SELECT DENOMINATION FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 2").toString(),
              value("SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = 10").toString());

    // The next purchase takes the next number; credit notes are numbered apart.
    for (int kind : {kPurchase, kCreditNote}) {
        auto documents = list(kind);
        documents->add([&] {
            PurchaseEntry entry(*dm, ui, clock, nullptr, true);
            header({{"ID_FOURN", 11}, {"NUM_FACT", "F-78"}});
            ASSERT_TRUE(entry.gridEnter().ok);
            typeLine(1, 1, m("10"));
            EXPECT_TRUE(entry.save());
        });
    }
    EXPECT_EQ(
        committed(
            "SELECT LIST(NUM_DOS, ' ') FROM (SELECT NUM_DOS FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 2 "
            "ORDER BY ID_ENT_ENT)")
            .toString(),
        "1 2");
    // The credit note gets 1 although the purchases have already reached 2, which a counter shared
    // by both kinds would not give.
    EXPECT_EQ(committed("SELECT NUM_DOS FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 4").toString(), "1");
}

// "Transferer en avoir": the focused purchase copied whole into a credit note, numbered in the credit
// notes' series of invoice numbers, its lines of the credit notes' kind, committed; a second transfer
// takes the next number.
TEST_F(PurchasesTest, TransferToCreditNoteCopiesThePurchaseIntoTheCreditNotesSeries)
{
    // The source purchase totals 5000 + 2800 = 7800.00 on two lines. Both copies are checked
    // against these figures.
    auto purchases = list(kPurchase);
    purchases->add([&] {
        PurchaseEntry entry(*dm, ui, clock, nullptr, true);
        header({{"ID_FOURN", 10}, {"NUM_FACT", "F-77"}, {"ID_REGLEMENT", 1}});
        ASSERT_TRUE(entry.supplierExit().ok);
        ASSERT_TRUE(entry.gridEnter().ok);
        typeLine(1, 10, m("500"));
        entry.lineDone(true);
        typeLine(3, 4, m("700"));
        entry.gridExit();
        ASSERT_TRUE(entry.paymentModeExit().ok);
        ASSERT_TRUE(entry.save());
    });
    ASSERT_TRUE(purchases->transferToCreditNote());
    // The second transfer runs without focusing the purchase again, so the first one must leave
    // the list able to copy the same purchase.
    ASSERT_TRUE(purchases->transferToCreditNote());
    // NUM_FACT is renumbered 1 then 2 in place of the supplier's F-77, while NUM_DOS stays 1 on
    // both copies because it comes over from the purchase.
    EXPECT_EQ(committed("SELECT LIST(NUM_FACT || '/' || NUM_DOS || '/' || TOTAL_HT, ' ') FROM (SELECT * FROM "
                        "ENTETE_ENTREES WHERE NATURE_ENTREE = 4 ORDER BY ID_ENT_ENT)")
                  .toString(),
              "1/1/7800.00 2/1/7800.00");
    // Two lines copied twice make four. The filter on the line's own NATURE_ENTREE matters: lines
    // that kept the purchases' kind under a credit note header would not be counted.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM ENTREES L JOIN ENTETE_ENTREES H ON H.ID_ENT_ENT = L.ID_ENTETE "
                        "WHERE H.NATURE_ENTREE = 4 AND L.NATURE_ENTREE = 4")
                  .toInt(),
              4);
}

// A credit note sends goods back, so its quantity is limited by the depot's stock, here 100 of
// article 1. Both sides of the limit are tried: 150 is refused and exactly 100 is accepted.
TEST_F(PurchasesTest, CreditNoteCannotTakeOutMoreThanTheDepotHolds)
{
    auto notes = list(kCreditNote);
    notes->add([&] {
        PurchaseEntry entry(*dm, ui, clock, nullptr, true);
        header({{"ID_FOURN", 10}, {"NUM_FACT", "A-1"}});
        ASSERT_TRUE(entry.gridEnter().ok);
        typeLine(1, 150, m("600"));
        EXPECT_EQ(entry.quantityExit().focus, documents::EntryField::Quantity);
        // Saving repeats the stock check, so a user who ignores the refusal on leaving the
        // quantity still cannot store the line.
        EXPECT_FALSE(entry.save());
        EXPECT_EQ(ui.messages.last(), QString::fromUtf8(purchase_texts::kCreditShort));
        dm->ENTREES().field("QUANTITE").setValue(100.0);
        EXPECT_TRUE(entry.quantityExit().ok);
        entry.cancel();
    });
    EXPECT_EQ(committed("SELECT COUNT(*) FROM ENTETE_ENTREES").toInt(), 0);
}

// In a company costed by entry lot a credit note's line taken from the depot's stock is checked
// against the stock of its lot when it has one, else against the article's stock in the depot (its
// new lines carry no lot): within the stock it is entered and saved, beyond it refused.
TEST_F(PurchasesTest, CreditNotesOfALotCostedCompanyAreCheckedAgainstTheStockTheyTake)
{
    // The costing mode is read from the company's row, which belongs to another transaction than
    // the documents. Both are committed and DOSSIERS is reopened, then the mode is asserted, since
    // the cases below would mean nothing under average costing.
    db::executeSql(dm->T_GEST_DOS, "UPDATE LISTE_DOS SET TAUX_IFU = 2 WHERE ID_DOS = 1");
    dm->T_GEST_DOS.commitRetaining();
    exec("UPDATE INVENTAIRE SET REF_ENTREE = 'INV'");
    dm->TR_VORTA.commitRetaining();
    dm->DOSSIERS().close();
    dm->DOSSIERS().open();
    ASSERT_TRUE(entryReferenceMode(*dm));
    struct Case
    {
        const char* lot; // empty: a line typed in the entry
        double quantity;
        // Stock starts at 100, all in lot INV. A line without lot passes at 10 and fails at 150;
        // INV fails at 101 and passes at 50. F9 is refused even for 1: a lot with no stock must
        // not fall back on the article's stock in the depot. The order counts, since accepted
        // notes are saved and reduce what later cases find.
        bool accepted;
    } cases[] = {{"", 10, true}, {"", 150, false}, {"INV", 101, false}, {"F9", 1, false}, {"INV", 50, true}};
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lot) + " x " + std::to_string(c.quantity));
        auto notes = list(kCreditNote);
        bool saved = false;
        documents::CheckResult focus;
        notes->add([&] {
            PurchaseEntry entry(*dm, ui, clock, nullptr, true);
            // Every case has its own invoice number, so the count below sees only the header of
            // the case being run and not those saved before it.
            header({{"ID_FOURN", 10}, {"NUM_FACT", QStringLiteral("A-%1").arg(++number)}});
            ASSERT_TRUE(entry.gridEnter().ok);
            typeLine(1, c.quantity, m("600"));
            if (*c.lot)
                dm->ENTREES().field("REF_ENTREE").setValue(QString::fromLatin1(c.lot));
            // The lot is set before the quantity is left, because this exit chooses between the
            // lot's stock and the article's. A refused case is cancelled without trying to save,
            // so saved stays false.
            focus = entry.quantityExit();
            if (focus.ok)
                saved = entry.save();
            else
                entry.cancel();
        });
        EXPECT_EQ(focus.ok, c.accepted);
        EXPECT_EQ(saved, c.accepted);
        EXPECT_EQ(
            committed(
                QStringLiteral("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE NUM_FACT = 'A-%1'").arg(number))
                .toInt(),
            c.accepted ? 1 : 0);
        if (!c.accepted)
            EXPECT_EQ(ui.messages.last(), QString::fromUtf8(purchase_texts::kCreditShort));
    }
}

// Each check is provoked in turn on one header that is filled in step by step. The order of the
// calls is the order of the messages compared at the end, so a new call that speaks must be added
// to that list too.
TEST_F(PurchasesTest, HeaderChecksSayWhatIsMissing)
{
    auto purchases = list(kPurchase);
    purchases->add([&] {
        PurchaseEntry entry(*dm, ui, clock, nullptr, true);
        EXPECT_EQ(entry.supplierExit().focus, documents::EntryField::Supplier);
        EXPECT_EQ(entry.gridEnter().focus, documents::EntryField::Supplier);
        header({{"ID_FOURN", 10}});
        EXPECT_EQ(entry.gridEnter().focus, documents::EntryField::InvoiceNumber);
        // The company's year is 2026. The day before it starts is refused and its last day
        // accepted, which tests the limit itself; the accepted date also sets the month, here 12.
        header({{"DATE_FACT", QDate(2025, 12, 31)}});
        EXPECT_EQ(entry.invoiceDateExit().focus, documents::EntryField::InvoiceDate);
        header({{"DATE_FACT", QDate(2026, 12, 31)}});
        EXPECT_TRUE(entry.invoiceDateExit().ok);
        EXPECT_EQ(dm->ENTET_ENTREES().field("MOIS").asInt(), 12);
        EXPECT_TRUE(entry.save() == false);
        entry.cancel();
    });
    EXPECT_EQ(ui.messages.mid(0, 4), (QStringList{QString::fromUtf8(purchase_texts::kSupplierRequired),
                                                  QString::fromUtf8(purchase_texts::kSupplierRequired),
                                                  QString::fromUtf8(purchase_texts::kInvoiceRequired),
                                                  QString::fromUtf8(purchase_texts::kOutsideYear)}));
    EXPECT_EQ(ui.messages.last(), QString::fromUtf8(purchase_texts::kNoLines));
}

// Each way of spreading the header's charges, run while a new line nobody typed in waits in the grid:
// the saved purchase holds its typed line only.
TEST_F(PurchasesTest, SpreadingTheChargesStoresNoLineWithoutArticle)
{
    exec("INSERT INTO DESTINATION (ID_DESTINATION, DEPRAT, ARRIVE, PU_TR) VALUES (1, 'Sétif', 'Oran', 15)");
    struct Way
    {
        const char* name;
        std::function<void(PurchaseEntry&)> spread;
    } ways[] = {{"grid exit with a destination", [](PurchaseEntry& e) { e.gridExit(); }},
                {"no other line", [](PurchaseEntry& e) { e.lineDone(false); }},
                {"Répart. charges", [](PurchaseEntry& e) { e.spreadCharges(); }}};
    int invoice = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        auto purchases = list(kPurchase);
        bool saved = false;
        purchases->add([&] {
            PurchaseEntry entry(*dm, ui, clock, nullptr, true);
            header({{"ID_FOURN", 10},
                    {"NUM_FACT", QStringLiteral("S-%1").arg(++invoice)},
                    {"ID_DEPART", 1},
                    {"TOTAL_AUTRES_HT", QVariant::fromValue(m("40"))}});
            ASSERT_TRUE(entry.gridEnter().ok);
            typeLine(1, 10, m("500"));
            entry.lineDone(true);
            // This is the condition the test rests on: asking for another line has left an empty
            // one open in the grid. Without it, the three ways of spreading would have nothing to
            // drop and would pass for no reason.
            ASSERT_TRUE(dm->ENTREES().isEditing());
            way.spread(entry);
            saved = entry.save();
        });
        ASSERT_TRUE(saved);
        const QVariantMap number{{"N", QStringLiteral("S-%1").arg(invoice)}};
        // LIST skips nulls, so a stored line without article would go unseen. COALESCE turns it
        // into 0 and the result would read "1 0" instead of "1".
        EXPECT_EQ(value("SELECT LIST(COALESCE(s.ID_ARTICLE, 0), ' ') FROM ENTREES s JOIN ENTETE_ENTREES h "
                        "ON h.ID_ENT_ENT = s.ID_ENTETE WHERE h.NUM_FACT = :N",
                        number)
                      .toString(),
                  "1");
        EXPECT_EQ(
            value("SELECT CAST(TOTAL_HT AS VARCHAR(20)) FROM ENTETE_ENTREES WHERE NUM_FACT = :N", number)
                .toString(),
            "5000.00");
    }
}

// The helpers read through the test's working transaction, which is also the one the documents are
// written in and the re-costing runs in. Costs can therefore be checked before any commit and
// again after a rollback.
class RecostTest : public PurchasesTest
{
protected:
    double costOf(int line)
    {
        return number("SELECT CR_U FROM SORTIES WHERE ID_SORTIE = :ID", {{"ID", line}});
    }
    double number(const QString& sql, const QVariantMap& p = {})
    {
        return moneyFromVariant(value(sql, p)).toDouble();
    }
    vorta::test::StockDocuments docs() { return vorta::test::StockDocuments(dm->TR_VORTA); }
};

// The purchase of 1 March is entered after three exits costed at 600. The delivery note of 10
// March takes the new average, while the counter sale of the same day and the note of 28 February
// keep their cost.
TEST_F(RecostTest, AverageCostReachesDeliveryNotesNotCounterSales)
{
    auto d = docs();
    vorta::test::SaleLine note{2, "BL1", QDate(2026, 3, 10), 1, 1, 10, m("600")};
    vorta::test::SaleLine counter{3, "C1", QDate(2026, 3, 10), 1, 1, 5, m("600")};
    vorta::test::SaleLine before{2, "BL0", QDate(2026, 2, 28), 1, 1, 2, m("600")};
    const int noteLine = d.sale(note), counterLine = d.sale(counter), beforeLine = d.sale(before);
    vorta::test::EntryLine purchase{2, "F1", QDate(2026, 3, 1), 1, 1, 100, m("900"), 1, "F1", 900};
    d.entry(purchase);
    // Committing the documents first makes the rollback at the end undo the re-costing alone.
    // Otherwise the exits themselves would vanish and there would be no cost left to read.
    dm->TR_VORTA.commitRetaining();
    recostLaterExits(dm->TR_VORTA, 900, QDate(2026, 3, 1), false);
    const double average = number("SELECT P_PAMP FROM PAMP_DEPOT(1, 1, '2026-03-01')");
    // If the purchase had not moved the average, every line would still stand at 600 and the
    // checks below could not tell a re-costed line from an untouched one.
    EXPECT_NE(average, 600);
    EXPECT_DOUBLE_EQ(costOf(noteLine), average);
    // The header's total must follow its line: the note has a single line of 10, so its
    // consumption is ten times the new unit cost.
    EXPECT_DOUBLE_EQ(number("SELECT TOTAL_CONSOMMATION FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :H",
                            {{"H", d.headerOf(noteLine)}}),
                     average * 10);
    EXPECT_DOUBLE_EQ(costOf(counterLine), 600);
    EXPECT_DOUBLE_EQ(costOf(beforeLine), 600);

    // Given up ("Annuler" of an existing purchase), every cost is back.
    dm->TR_VORTA.rollbackRetaining();
    EXPECT_DOUBLE_EQ(costOf(noteLine), 600);
}

// A sheet making two products in another depot from one material: each output takes the consumption
// that names it, keeps its own charges, and costs the rest over its own quantity.
TEST_F(RecostTest, EachProductionOutputTakesItsOwnConsumptionAndKeepsItsCharges)
{
    exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, DATE_FACT, ID_FOURN, ID_MAGAZIN) "
         "VALUES (700, 3, '00001', '2026-03-10', -1, 2)");
    const QString output =
        QStringLiteral("INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, ID_ARTICLE, ID_MAGAZIN, "
                       "DATE_ENTREE, QUANTITE, STOCKER, TAUX_TVA, TRANSPORT, AUTRES, AUTRES_CHARGES, HT, "
                       "COUT_DINARS, COUT_ACHAT) VALUES (%1)");
    exec(output.arg("701, 700, 3, 3, 2, '2026-03-10', 7, 1, 19, 0, 0, 100, 1200, 1300, 185.71"));
    // The missing charges are left null on purpose: they must count as zero, or the sums built on
    // them would become null as well. The first output has 100 of charges in AUTRES_CHARGES, this
    // one 50 in TRANSPORT.
    exec(output.arg("702, 700, 3, 2, 2, '2026-03-10', 8, 1, 19, 50, NULL, NULL, 1800, 1850, 231.25"));
    exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
         "ID_MAGAZIN, ID_FP, DESTOCKER) VALUES (710, 4, '00001', '2026-03-10', -1, 1, 700, 1)");
    const QString consumption =
        QStringLiteral("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, ID_MAGAZIN, "
                       "DATE_PIECE, QUANTITE, DESTOCKER, ID_FP, ID_LFP, CR_U, CONSOMATION) VALUES (%1)");
    // ID_LFP names the output that a consumption belongs to, while ID_FP ties both to sheet 700.
    // So 2 units go to output 701 and 3 to output 702.
    exec(consumption.arg("711, 710, 4, 1, 1, '2026-03-10', 2, 1, 700, 701, 600, 1200"));
    exec(consumption.arg("712, 710, 4, 1, 1, '2026-03-10', 3, 1, 700, 702, 600, 1800"));
    // 100 at 600 on hand and 100 bought at 900: the average is 750.
    vorta::test::EntryLine purchase{2, "F1", QDate(2026, 3, 1), 1, 1, 100, m("900"), 1, "F1", 900};
    docs().entry(purchase);
    recostLaterExits(dm->TR_VORTA, 900, QDate(2026, 3, 1), false);
    ASSERT_DOUBLE_EQ(number("SELECT P_PAMP FROM PAMP_DEPOT(1, 1, '2026-03-01')"), 750);

    struct Output
    {
        int line;
        // For 701, 2 x 750 = 1500.00, plus its charges of 100 gives 1600.00, and over 7 units
        // 228.57; the tax is 19 % of 1500.00, without the charges. For 702, 3 x 750 = 2250.00,
        // plus 50 gives 2300.00, and over 8 units 287.50.
        const char* figures; // HT/COUT_DINARS/TVA/TTC/COUT_ACHAT
    } outputs[] = {{701, "1500.00/1600.00/285.00/1785.00/228.57"},
                   {702, "2250.00/2300.00/427.50/2677.50/287.50"}};
    for (const Output& o : outputs)
        EXPECT_EQ(value("SELECT CAST(HT AS VARCHAR(20)) || '/' || CAST(COUT_DINARS AS VARCHAR(20)) || '/' || "
                        "CAST(TVA AS VARCHAR(20)) || '/' || CAST(TTC AS VARCHAR(20)) || '/' || "
                        "CAST(COUT_ACHAT AS VARCHAR(20)) FROM ENTREES WHERE ID_ENTREE = :ID",
                        {{"ID", o.line}})
                      .toString()
                      .toStdString(),
                  o.figures)
            << o.line;
    EXPECT_DOUBLE_EQ(number("SELECT TOTAL_CONSOMMATION FROM ENTETE_SORTIES WHERE ID_ENT_SORT = 710"), 3750);
}

// A tile polishing sheet (TYPE_PRODUCTION 5): its consumption names no output, so the three grades it put
// into stock share the new consumption by their quantities, the last taking the cents.
TEST_F(RecostTest, TilePolishingOutputsShareTheirConsumptionByQuantity)
{
    exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, DATE_FACT, ID_FOURN, ID_MAGAZIN, "
         "TYPE_PRODUCTION) VALUES (800, 3, '2', '2026-03-10', -1, 2, 5)");
    const QString output =
        QStringLiteral("INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, ID_ARTICLE, "
                       "ID_MAGAZIN, DATE_ENTREE, QUANTITE, STOCKER, REF_ENTREE) VALUES (%1)");
    // The three grades are the same article in the same depot and differ only by REF_ENTREE, so
    // each must be updated by its own line number. Their quantities add up to 3, the quantity
    // consumed.
    exec(output.arg("801, 800, 3, 3, 2, '2026-03-10', 2, 1, '1ER CHOIX'"));
    exec(output.arg("802, 800, 3, 3, 2, '2026-03-10', 0.5, 1, '2EME CHOIX'"));
    exec(output.arg("803, 800, 3, 3, 2, '2026-03-10', 0.5, 1, 'CASSE'"));
    exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
         "ID_MAGAZIN, ID_FP, DESTOCKER) VALUES (810, 4, '2', '2026-03-10', -1, 1, 800, 1)");
    // No ID_LFP is given here, which is what sends the re-costing to the split by quantity. The
    // 2250.00 go 2/3 to the first grade (1500.00) and 1/6 to each of the others (375.00), so all
    // three cost 750.00 a unit.
    exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, ID_MAGAZIN, DATE_PIECE, "
         "QUANTITE, DESTOCKER, CR_U, CONSOMATION, REF_ENTREE) "
         "VALUES (811, 810, 4, 1, 1, '2026-03-10', 3, 1, 600, 1800, 'SEMI FINI')");
    vorta::test::EntryLine purchase{2, "F1", QDate(2026, 3, 1), 1, 1, 100, m("900"), 1, "F1", 900};
    docs().entry(purchase);
    recostLaterExits(dm->TR_VORTA, 900, QDate(2026, 3, 1), false);

    // 3 at 750.00: 2,250.00 over 2, 0.5 and 0.5.
    for (const auto& [line, figures] : std::vector<std::pair<int, const char*>>{
             {801, "1500.00/1500.00/750.00"}, {802, "375.00/375.00/750.00"}, {803, "375.00/375.00/750.00"}})
        EXPECT_EQ(value("SELECT CAST(HT AS VARCHAR(20)) || '/' || CAST(COUT_DINARS AS VARCHAR(20)) || '/' || "
                        "CAST(COUT_ACHAT AS VARCHAR(20)) FROM ENTREES WHERE ID_ENTREE = :ID",
                        {{"ID", line}})
                      .toString()
                      .toStdString(),
                  figures)
            << line;
}

// With lot costing an exit takes the cost of the entry whose lot it names, not the depot's
// average. Both sales are of the same article, depot and day, so the lot alone decides which one
// changes.
TEST_F(RecostTest, LotCostingTouchesOnlyTheLot)
{
    auto d = docs();
    vorta::test::SaleLine ours{1, "FA1", QDate(2026, 3, 10), 1, 1, 10, m("600"), 1, 0, "F1"};
    vorta::test::SaleLine other{1, "FA2", QDate(2026, 3, 10), 1, 1, 4, m("600"), 1, 0, "INV1"};
    const int oursLine = d.sale(ours), otherLine = d.sale(other);
    vorta::test::EntryLine purchase{2, "F1", QDate(2026, 3, 1), 1, 1, 100, m("900"), 1, "F1", 900};
    d.entry(purchase);
    // The last argument selects costing by lot; the tests above pass false for the average.
    recostLaterExits(dm->TR_VORTA, 900, QDate(2026, 3, 1), true);
    EXPECT_DOUBLE_EQ(costOf(oursLine), 900);
    EXPECT_DOUBLE_EQ(costOf(otherLine), 600);
    // The line's consumption is rewritten along with its unit cost: 10 x 900 = 9000.
    EXPECT_DOUBLE_EQ(number("SELECT CONSOMATION FROM SORTIES WHERE ID_SORTIE = :ID", {{"ID", oursLine}}),
                     9000);
}

} // namespace vorta::purchases::test
