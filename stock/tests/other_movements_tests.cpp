// Other exits and other entries on the test company: what they do to the stock and its cost in both
// costing modes, their numbering, "Annuler", the barcode and the prints read back from PDF.
#include "other_movements_fixture.h"

#include "core/report/report_project.h"
#include "core/testing/db_fixture.h"
#include "core/testing/documents.h"
#include "core/testing/hostile_names.h"
#include "core/testing/pdf_text.h"
#include "documents/document_data.h"
#include "stock/other_movement_common.h"
#include "stock/other_movement_schema.h"

#include <QDir>
#include <QTemporaryDir>

namespace vorta::stock::test {

namespace {

// Amounts are compared as two-decimal text, so a failure prints readable figures and digits past
// the cent do not count.
std::string show(Money v)
{
    return v.toString(2).toStdString();
}

} // namespace

// ------------------------------------------------------------------ pure rules

TEST(OtherExitPrice, FollowsCessionCatalogueThenThePriceSet)
{
    // The cost is 10.01 throughout, and the set holds rate, margin and sale price in that order of
    // precedence. A rate of 12.5 gives 10.01 x 1.125 = 11.26125, shown as 11.26, and hides the
    // margin and the sale price. A rate of 0 is still a rate, so the price stays at 10.01 and does
    // not fall through to the margin's 13.01. With nothing set the result is zero, not the cost.
    struct Case
    {
        const char* what;
        bool cession;
        std::optional<Money> catalogue;
        PriceSet set;
        Money expected;
    } cases[] = {
        {"cession at cost", true, m("900"), {m("10"), {}, {}}, m("10.01")},
        {"catalogue", false, m("900"), {m("10"), {}, {}}, m("900")},
        {"rate 12.5", false, {}, {m("12.5"), m("3"), m("50")}, m("11.26")},
        {"rate 0 counts", false, {}, {m("0"), m("3"), m("50")}, m("10.01")},
        {"margin", false, {}, {{}, m("3"), m("50")}, m("13.01")},
        {"sale price", false, {}, {{}, {}, m("50")}, m("50")},
        {"nothing set", false, {}, {}, Money()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(show(pickedLinePrice(m("10.01"), c.cession, c.catalogue, c.set)), show(c.expected));
    }
}

TEST(EntryLineAmounts, DeriveFromTheUnitCost)
{
    // Second case: 100 with a discount of 10 leaves 90, times 3 is 270, and 19 % of that is 51.30.
    // Third case: transport of 30 over 3 units adds 10 to the unit cost, while ht stays at 300.
    // With quantity 0 the transport has no units to be spread over, and the amounts must come out
    // as zero.
    struct Case
    {
        Money cost, discount;
        double quantity;
        Money transport, vatRate;
        Money ht, unitCost, vat;
    } cases[] = {
        {m("600"), {}, 10, {}, {}, m("6000"), m("600"), {}},
        {m("100"), m("10"), 3, {}, m("19"), m("270"), m("90"), m("51.30")},
        {m("100"), {}, 3, m("30"), {}, m("300"), m("110"), {}},
        {m("100"), {}, 0, m("30"), {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // The fifth argument is left empty in these cases, so the figures say nothing about its
        // effect.
        const EntryLineAmounts a =
            entryLineAmounts(c.cost, c.discount, c.quantity, c.transport, {}, c.vatRate);
        EXPECT_EQ(show(a.ht), show(c.ht));
        EXPECT_EQ(show(a.unitCost), show(c.unitCost));
        EXPECT_EQ(show(a.vat), show(c.vat));
        // Transport is no part of ttc: the third case totals 300, not 330.
        EXPECT_EQ(show(a.ttc), show(c.ht + c.vat));
    }
}

TEST(EntryPickCost, AverageCostElseLastPurchasePrice)
{
    EXPECT_EQ(show(entryPickCost(m("600"), m("450"))), "600.00");
    // A zero average cost counts as no cost at all, just like a missing one, and gives way to the
    // last purchase price.
    EXPECT_EQ(show(entryPickCost(Money(), m("450"))), "450.00");
    EXPECT_EQ(show(entryPickCost(std::nullopt, m("450"))), "450.00");
    EXPECT_EQ(show(entryPickCost(std::nullopt, std::nullopt)), "0.00");
}

// ------------------------------------------------------------------ other exits

// A purchase of 100 tiles at 700.00 on 1 February makes the average cost 650.00.
class OtherExits : public OtherMovementsTest
{
protected:
    // The base SetUp has to run first, since it opens dm. The opening 100 at 600.00 and these 100
    // at 700.00 give (60000 + 70000) / 200 = 650.00. The commit makes the purchase visible to the
    // second connections some tests open.
    void SetUp() override
    {
        OtherMovementsTest::SetUp();
        vorta::test::StockDocuments(dm->TR_VORTA).purchase(QDate(2026, 2, 1), 100, m("700"));
        dm->TR_VORTA.commitRetaining();
    }

    // "Ajouter" through the entry screen's steps: kind "Casse", the lines typed, then `finish`.
    QString addExit(const std::function<void(OtherExitEntry&)>& typeLines,
                    const std::function<void(OtherExitEntry&)>& finish)
    {
        // The screen lives inside the callback of add, while the new header is the current row;
        // that is why the number is read there. The kind and REPRESENTANT are filled in before
        // gridEnter, which is expected to accept them. Ending the document is left to finish,
        // which calls save or cancel.
        auto list = exitList();
        QString number;
        list->add([&] {
            OtherExitEntry entry(*dm, ui, clock, true, guard.get(), ref.get());
            data::Dataset& h = dm->ENTET_SORTIES();
            number = h.field("NUM_PIECE").asString();
            h.field("ID_AUTRES_SORTIES").setValue(1);
            h.field("REPRESENTANT").setValue("Atelier");
            EXPECT_TRUE(entry.gridEnter().ok);
            typeLines(entry);
            finish(entry);
        });
        return number;
    }
};

TEST_F(OtherExits, TakeStockOutAtTheDepotsAverageCostAndAreLockedWhenValidated)
{
    const QString number = addExit(
        [&](OtherExitEntry& e) {
            // A failed ASSERT_TRUE leaves just this lambda; addExit still goes on to call finish.
            ASSERT_TRUE(e.fillFromPick("CR30", {}, 200, false));
            dm->SORTIES().field("QUANTITE").setValue(10.0);
            EXPECT_TRUE(e.quantityExit().ok);
        },
        [&](OtherExitEntry& e) { EXPECT_TRUE(e.save()); });
    EXPECT_EQ(number, "1");
    EXPECT_DOUBLE_EQ(stockOf(1), 190);
    // Unit cost and line total: 10 x 650.00 = 6500.00, the average over both batches and not the
    // price of the latest purchase.
    EXPECT_EQ(committed("SELECT CR_U || '/' || CONSOMATION FROM SORTIES").toString(), "650.00/6500.00");
    EXPECT_EQ(committed("SELECT TOTAL_CONSOMMATION || '/' || LOCKED || '/' || ID_CLIENT || '/' || "
                        "ID_AUTRES_SORTIES FROM ENTETE_SORTIES")
                  .toString(),
              "6500.00/1/-1/1");
    // The kind was set on the header alone, yet the line has to carry it too.
    EXPECT_EQ(committed("SELECT ID_AUTRES_SORTIES FROM SORTIES").toInt(), 1);
    // Its moment: its day at the clock's time, as every exit document's.
    EXPECT_EQ(
        committed("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE DATETIME_PIECE = DATE_PIECE + TIME '10:00:00'")
            .toInt(),
        1);
}

TEST_F(OtherExits, ALineTheStockCannotSupplyIsRefusedAndNothingIsCommitted)
{
    addExit(
        [&](OtherExitEntry& e) {
            ASSERT_TRUE(e.fillFromPick("CR30", {}, 200, false));
            // 50 more than the 200 in stock. The refusal puts the quantity back to 0 and sends the
            // focus to it, so the excess does not stay in the line.
            dm->SORTIES().field("QUANTITE").setValue(250.0);
            EXPECT_EQ(e.quantityExit().focus, documents::EntryField::Quantity);
            EXPECT_TRUE(ui.messages.contains(QString::fromUtf8(exit_texts::kShortStock)));
            EXPECT_DOUBLE_EQ(dm->SORTIES().field("QUANTITE").asDouble(), 0);
        },
        [&](OtherExitEntry& e) { e.cancel(); });
    // Read through dm's own transaction, so it also shows that cancel left no trace of the line
    // there.
    EXPECT_DOUBLE_EQ(stockOf(1), 200);
}

TEST_F(OtherExits, AnnulerOnANewDocumentLeavesNothingAndTheNumberIsDrawnAgain)
{
    const QString first = addExit(
        [&](OtherExitEntry& e) {
            // Three scans of one barcode add up on a single line; the unknown 999 that follows
            // gives a message and no line.
            for (int i = 0; i < 3; ++i)
                e.scanBarcode("6130001");
            e.scanBarcode("999");
        },
        [&](OtherExitEntry& e) {
            // value sees the line before any commit; the checks after cancel use committed, which
            // shows what is really left in the database.
            EXPECT_EQ(value("SELECT COUNT(*) FROM SORTIES").toInt(), 1);
            EXPECT_DOUBLE_EQ(value("SELECT QUANTITE FROM SORTIES").toDouble(), 3);
            e.cancel();
        });
    EXPECT_TRUE(ui.messages.contains(QString::fromUtf8(movement_texts::kUnknownBarcode)));
    EXPECT_EQ(committed("SELECT COUNT(*) FROM ENTETE_SORTIES").toInt(), 0);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM SORTIES").toInt(), 0);
    // With the first document gone there is no stored number to count from, so the second one gets
    // 1 again.
    const QString second = addExit([](OtherExitEntry&) {}, [](OtherExitEntry& e) { e.cancel(); });
    EXPECT_EQ(first, "1");
    EXPECT_EQ(second, "1");
}

TEST_F(OtherExits, ScanningStopsAtTheLastUnitInStock)
{
    // Two units in stock against three scans: the third is refused and leaves the line at 2, which
    // can still be saved and brings the stock to exactly 0.
    exec("UPDATE INVENTAIRE SET QUANTITE = 2 WHERE ID_ARTICLE = 3");
    exec("UPDATE ARTICLES SET BAR_CODE = '6130003' WHERE ID_ART = 3");
    dm->TR_VORTA.commitRetaining();
    addExit(
        [&](OtherExitEntry& e) {
            for (int i = 0; i < 3; ++i)
                e.scanBarcode("6130003");
        },
        [&](OtherExitEntry& e) { EXPECT_TRUE(e.save()); });
    EXPECT_EQ(committed("SELECT QUANTITE FROM SORTIES").toDouble(), 2);
    EXPECT_DOUBLE_EQ(stockOf(3), 0);
}

TEST_F(OtherExits, AnnulerOnAChangedDocumentPutsBackWhatWasStoredAndTheListLocksIt)
{
    addExit([&](OtherExitEntry& e) { e.scanBarcode("6130001"); },
            [&](OtherExitEntry& e) { EXPECT_TRUE(e.save()); });
    auto list = exitList();
    EXPECT_FALSE(list->modify([] {})); // locked by "Valider"
    // After this call the list accepts the modify it has just refused.
    EXPECT_TRUE(list->doubleClick(true));
    EXPECT_TRUE(list->modify([&] {
        // The flag is false for a stored document and true for one being added. It matters for
        // cancel, which here has to return to the saved state and not remove the document.
        OtherExitEntry entry(*dm, ui, clock, false, guard.get(), ref.get());
        entry.gridEnter();
        for (int i = 0; i < 4; ++i)
            entry.scanBarcode("6130001");
        // The scans add to the stored line: 1 + 4 = 5.
        EXPECT_DOUBLE_EQ(value("SELECT QUANTITE FROM SORTIES").toDouble(), 5);
        entry.cancel();
    }));
    EXPECT_EQ(committed("SELECT QUANTITE FROM SORTIES").toDouble(), 1);
    // The document was opened for change and then cancelled, and it must still end up locked.
    EXPECT_EQ(committed("SELECT LOCKED FROM ENTETE_SORTIES").toInt(), 1);
}

// Kind 10 is one series with the pick-up notes; the other exits write it plainly.
TEST_F(OtherExits, TakeTheNextNumberOfKind10AsPlainText)
{
    // The next number is the highest stored one plus one, compared as a number: with 3 and 12 it
    // is 13, whereas a text comparison would put 3 last and give 4. The padded 00007 is followed
    // by a plain 8.
    struct Case
    {
        QStringList stored;
        const char* expected;
    } cases[] = {{{}, "1"}, {{"00007"}, "8"}, {{"3", "12"}, "13"}};
    int id = 900;
    for (const Case& c : cases) {
        // Clears the headers of the round before, so that just this case's numbers count. id keeps
        // rising across rounds, so no key is used twice. The stored headers are dated 2025,
        // outside the period exitList opens, and still have to count.
        exec("DELETE FROM ENTETE_SORTIES");
        for (const QString& n : c.stored)
            vorta::test::writeSalesHeader(dm->TR_VORTA, {++id, 10, 1, n, QDate(2025, 6, 1), {}, -1, {}, 0});
        dm->TR_VORTA.commitRetaining();
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(addExit([](OtherExitEntry&) {}, [](OtherExitEntry& e) { e.cancel(); }), c.expected);
    }
}

TEST_F(OtherExits, TwoWorkstationsNeverDrawOneNumber)
{
    auto other = vorta::test::openDataModule(copies);
    // This data module gets the clock alone, and its entry screen is given neither guard nor ref:
    // the test is about numbering, not stock.
    rules::SalesRulesDeps deps;
    deps.clock = &clock;
    rules::installSalesLineRules(*other, deps);
    rules::installSalesHeaderRules(*other, deps);
    other->MAGAZINS().open();
    other->ds("REGLEMENTS").open();
    other->PARAMETRES().open();
    QString drawnThere;
    // The second add runs inside the first one's typeLines, so both documents are open together.
    // The other station must get 2 although the first document has not been saved, which means a
    // number has to count from the moment it is drawn.
    const QString drawnHere = addExit(
        [&](OtherExitEntry&) {
            // While this document is being typed, another workstation adds one.
            data::Dataset& h = other->ENTET_SORTIES();
            h.setParam("NATURE_SORTIE", 10);
            h.setParam("D1", QDate(2026, 1, 1));
            h.setParam("D2", QDate(2026, 12, 31));
            h.open();
            OtherExitList list(*other, ui, clock, {});
            list.add([&] {
                // Read before the save on the next line, while the new header is the current row.
                drawnThere = h.field("NUM_PIECE").asString();
                OtherExitEntry(*other, ui, clock, true, nullptr, nullptr).save();
            });
        },
        [&](OtherExitEntry& e) { e.save(); });
    EXPECT_EQ(drawnHere, "1");
    EXPECT_EQ(drawnThere, "2");
}

// "Valider" holds the stock of the document's articles as a sale's save does: while another
// workstation's save holds the tiles of the central depot, nothing is committed; once it has committed
// its 150, this exit of 100 out of the 200 is short and refused.
TEST_F(OtherExits, ValiderHoldsTheStockAsASaleDoesAndCountsWhatAnotherWorkstationCommitted)
{
    db::Database other;
    other.setParams(vorta::test::embeddedParams(copies.company));
    other.connect();
    // A separate connection and transaction on the same company file play the other workstation.
    // Its sale of 150 stays uncommitted until there.commit().
    db::Transaction there(other);
    vorta::test::StockDocuments thereDocuments(there);
    vorta::test::SaleLine taken;
    taken.number = QStringLiteral("00090");
    taken.date = QDate(2026, 3, 14);
    taken.quantity = 150;
    const int thereHeader = thereDocuments.headerOf(thereDocuments.sale(taken));
    // The guard is a temporary and is gone after this line, but the hold has to last until its
    // transaction ends; the first save below relies on that.
    StockGuard(there, StockMode::AverageCost).holdStock({LineTable::Sorties, thereHeader, taken.date, 1});

    // Both start as true so that the test fails if finish is not reached.
    bool first = true, second = true;
    addExit(
        [&](OtherExitEntry& e) {
            ASSERT_TRUE(e.fillFromPick("CR30", {}, 200, false));
            dm->SORTIES().field("QUANTITE").setValue(100.0);
            EXPECT_TRUE(e.quantityExit().ok); // the other save is not committed yet
        },
        [&](OtherExitEntry& e) {
            // Refused because the stock is held, not because it is short: the 150 are not
            // committed yet, and the message must say so.
            first = e.save();
            EXPECT_TRUE(ui.messages.join(" | ").contains(stockBusyMessage()))
                << ui.messages.join(" | ").toStdString();
            EXPECT_EQ(
                committed("SELECT COUNT(*) FROM SORTIES WHERE ID_ENTETE <> " + QString::number(thereHeader))
                    .toInt(),
                0);
            // Ends the hold and makes the sale visible, which leaves 200 - 150 = 50 for an exit of
            // 100.
            there.commit();
            // Emptied so that the next check can match nothing but what the second save says.
            ui.messages.clear();
            // Called on the same entry: a refused save must leave the document open for another
            // try.
            second = e.save();
            EXPECT_TRUE(ui.messages.join(" | ").contains(QString::fromUtf8(exit_texts::kShortStock)))
                << ui.messages.join(" | ").toStdString();
            e.cancel();
        });
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    // The sale's 150 are gone from the 200, and the refused exit took nothing.
    EXPECT_DOUBLE_EQ(stockOf(1), 50);
    other.disconnect();
}

// ------------------------------------------------------------------ entry-reference mode

class OtherExitsByEntryReference : public OtherExits
{
protected:
    // Set in the constructor because the base SetUp reads mode, both to build the stock guard and
    // to decide whether to call entryReferenceMode.
    OtherExitsByEntryReference() { mode = StockMode::EntryReference; }
    double referenceStock(const char* refEntree)
    {
        return value("SELECT STOCK FROM INVENTAIRE_DEPOT_REF_ENTREE(1, :D) WHERE ID_ART = 1 AND REF_ENTREE = "
                     ":R",
                     {{"D", QDate(2026, 12, 31)}, {"R", QString::fromLatin1(refEntree)}})
            .toDouble();
    }
};

TEST_F(OtherExitsByEntryReference, TakeTheChosenReferenceAtItsOwnCost)
{
    addExit(
        [&](OtherExitEntry& e) {
            ASSERT_TRUE(e.entryReference());
            // 100 is what the batch INV1 holds, not the article's total of 200. The exit must
            // therefore cost 600.00, the batch's own cost, and not the 650.00 average; taking 30
            // leaves 70.
            ASSERT_TRUE(e.fillFromPick("CR30", "INV1", 100, false));
            dm->SORTIES().field("QUANTITE").setValue(30.0);
        },
        [&](OtherExitEntry& e) { EXPECT_TRUE(e.save()); });
    EXPECT_EQ(committed("SELECT REF_ENTREE || '/' || CR_U FROM SORTIES").toString(), "INV1/600.00");
    EXPECT_DOUBLE_EQ(referenceStock("INV1"), 70);
}

// The 100 tiles bought on 1 February have no entry reference: what an exit takes of them is taken of
// that one batch, so a second exit cannot take them again.
TEST_F(OtherExitsByEntryReference, TheBatchWithoutAReferenceIsOneBatch)
{
    addExit(
        [&](OtherExitEntry& e) {
            // A null QString picks the batch without a reference. 80 of its 100 go out, so 20
            // remain.
            ASSERT_TRUE(e.fillFromPick("CR30", QString(), 100, false));
            dm->SORTIES().field("QUANTITE").setValue(80.0);
            EXPECT_TRUE(e.quantityExit().ok);
        },
        [&](OtherExitEntry& e) { EXPECT_TRUE(e.save()); });
    // The line must store NULL, since the stock of this batch is looked up further down with IS
    // NULL.
    EXPECT_TRUE(committed("SELECT REF_ENTREE FROM SORTIES").isNull());
    addExit(
        [&](OtherExitEntry& e) {
            ASSERT_TRUE(e.fillFromPick("CR30", QStringLiteral(""), 20, false));
            // 30 is more than the 20 left in this batch, though the article still has 120 in the
            // depot. Stock is checked per batch, so the 100 of INV1 do not help.
            dm->SORTIES().field("QUANTITE").setValue(30.0);
            EXPECT_EQ(e.quantityExit().focus, documents::EntryField::Quantity);
            EXPECT_TRUE(ui.messages.contains(QString::fromUtf8(exit_texts::kShortStock)));
        },
        [&](OtherExitEntry& e) { e.cancel(); });
    EXPECT_DOUBLE_EQ(
        value("SELECT STOCK FROM INVENTAIRE_DEPOT_REF_ENTREE(1, :D) WHERE ID_ART = 1 AND REF_ENTREE IS NULL",
              {{"D", QDate(2026, 12, 31)}})
            .toDouble(),
        20);
    EXPECT_DOUBLE_EQ(referenceStock("INV1"), 100);
}

// ------------------------------------------------------------------ other entries

class OtherEntries : public OtherMovementsTest
{
protected:
    QString addEntry(const std::function<void(OtherEntryEntry&)>& typeLines,
                     const std::function<void(OtherEntryEntry&)>& finish)
    {
        auto list = entryList();
        QString number;
        list->add([&] {
            OtherEntryEntry entry(*dm, ui, true);
            data::Dataset& h = dm->ENTET_ENTREES();
            number = h.field("NUM_FACT").asString();
            // The header is already committed and locked when the callback starts, before any line
            // is typed. The query has no filter and so relies on this being the one header in the
            // table.
            EXPECT_EQ(committed("SELECT LOCKED FROM ENTETE_ENTREES").toInt(), 1);
            // Without a kind the grid cannot be entered and the focus goes to the kind; once it is
            // set, the same call succeeds.
            EXPECT_EQ(entry.gridEnter().focus, documents::EntryField::Kind);
            h.field("ID_TYPE_AUTRES_ENTREES").setValue(1);
            EXPECT_TRUE(entry.gridEnter().ok);
            typeLines(entry);
            finish(entry);
        });
        return number;
    }
};

TEST_F(OtherEntries, BringStockInAtTheAverageCostOrTheLastPurchasePrice)
{
    exec("UPDATE ARTICLES SET DERNIER_P_ACHAT = 450 WHERE ID_ART = 3");
    // With no stock left, article 3 has no average cost to offer, so picking it falls back on the
    // last purchase price of 450.
    exec("UPDATE INVENTAIRE SET QUANTITE = 0 WHERE ID_ARTICLE = 3");
    dm->TR_VORTA.commitRetaining();
    const QString number = addEntry(
        [&](OtherEntryEntry& e) {
            data::Dataset& s = dm->ENTREES();
            ASSERT_TRUE(e.pickArticle(1));
            s.field("QUANTITE").setValue(5.0);
            // The first line is posted before append starts the second, as pickArticle fills
            // whichever line is current.
            s.post();
            s.append();
            ASSERT_TRUE(e.pickArticle(3));
            s.field("QUANTITE").setValue(4.0);
            EXPECT_TRUE(e.gridExit());
        },
        [&](OtherEntryEntry& e) { EXPECT_TRUE(e.save()); });
    EXPECT_EQ(number, "1");
    EXPECT_DOUBLE_EQ(stockOf(1), 105);
    EXPECT_DOUBLE_EQ(stockOf(3), 4);
    EXPECT_EQ(
        committed("SELECT LIST(COUT_ACHAT, ' ') FROM (SELECT COUT_ACHAT FROM ENTREES ORDER BY ID_ENTREE)")
            .toString(),
        "600.00 450.00");
    // 5 x 600 + 4 x 450 = 4800. No VAT was typed, so both totals are equal.
    EXPECT_EQ(
        committed(
            "SELECT TOTAL_HT || '/' || TOTAL_TTC || '/' || LOCKED || '/' || ID_FOURN FROM ENTETE_ENTREES")
            .toString(),
        "4800.00/4800.00/1/-1");
    EXPECT_EQ(
        committed(
            "SELECT DISTINCT ID_TYPE_AUTRES_ENTREES || '/' || NATURE_ENTREE || '/' || STOCKER FROM ENTREES")
            .toString(),
        "1/10/1");
    auto list = entryList();
    EXPECT_FALSE(list->modify([] {})); // locked from its creation
}

TEST_F(OtherEntries, TheSameBarcodeTwiceIsOneLineOfTwoAndAnnulerLeavesNothing)
{
    const QString first = addEntry(
        [&](OtherEntryEntry& e) {
            e.scanBarcode("6130001");
            e.scanBarcode("6130001");
            EXPECT_EQ(value("SELECT QUANTITE || '/' || P_U_DA_AV_REM FROM ENTREES").toString(),
                      "2.000000/600.00");
        },
        [&](OtherEntryEntry& e) { e.cancel(); });
    // The header was committed when the document was created, as addEntry checks, so a plain
    // rollback would leave it behind: cancel has to take it out of the database as well.
    EXPECT_EQ(committed("SELECT COUNT(*) FROM ENTETE_ENTREES").toInt(), 0);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM ENTREES").toInt(), 0);
    EXPECT_EQ(addEntry([](OtherEntryEntry&) {}, [](OtherEntryEntry& e) { e.cancel(); }), first);
}

class OtherEntriesByEntryReference : public OtherEntries
{
protected:
    OtherEntriesByEntryReference() { mode = StockMode::EntryReference; }
};

TEST_F(OtherEntriesByEntryReference, KeepTheTypedReferenceWithItsCost)
{
    addEntry(
        [&](OtherEntryEntry& e) {
            ASSERT_TRUE(e.entryReference());
            data::Dataset& s = dm->ENTREES();
            ASSERT_TRUE(e.pickArticle(1));
            // Typed after pickArticle, which fills in a cost of its own; 720 has to replace it.
            s.field("REF_ENTREE").setValue("DON1");
            s.field("P_U_DA_AV_REM").set(m("720"));
            s.field("QUANTITE").setValue(5.0);
        },
        [&](OtherEntryEntry& e) { EXPECT_TRUE(e.save()); });
    // The new batch holds 5 at exactly 720.00, not blended with the 100 of INV1 at 600.00.
    EXPECT_EQ(value("SELECT STOCK || '/' || COUT FROM INVENTAIRE_DEPOT_REF_ENTREE(1, :D) "
                    "WHERE ID_ART = 1 AND REF_ENTREE = 'DON1'",
                    {{"D", QDate(2026, 12, 31)}})
                  .toString(),
              "5.000000/720.00");
}

// ------------------------------------------------------------------ prints

TEST_F(OtherExits, VouchersAndListsPrintWhatWasTakenOut)
{
    addExit([&](OtherExitEntry& e) { e.scanBarcode("6130001"); }, [&](OtherExitEntry& e) { e.save(); });
    // Called for its effect on the dataset: it reopens ENTET_SORTIES so that the saved exit is
    // there to be printed. The returned list is dropped at once.
    exitList();
    const report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
    QTemporaryDir dir;
    documents::PrintRun run(dm->ENTET_SORTIES(), project, ui);
    for (const char* layout : {"BSINTERNE", "BON_SORTIE_VALEUR", "BON_SORTIE"}) {
        SCOPED_TRACE(layout);
        auto doc = run.previewCurrent(movementVoucher(*dm, MovementFamily::OtherExit, layout, {}));
        ASSERT_TRUE(doc);
        const QString pdf = dir.filePath(QString::fromLatin1(layout) + ".pdf");
        doc->writePdf(pdf);
        const QString text = vorta::test::pdfText(pdf);
        EXPECT_TRUE(text.contains("N° 1")) << text.toStdString();
        EXPECT_TRUE(text.contains("CR30"));
        EXPECT_TRUE(text.contains("Casse"));
        // Comparing the two truth values checks both ways: the first two layouts must show the
        // cost, and BON_SORTIE must not. QByteArray makes this a comparison of text, not of
        // pointers.
        EXPECT_EQ(text.contains("650.00"), QByteArray(layout) != "BON_SORTIE");
    }
    auto list = previewPeriodList(*dm, project,
                                  {"Liste_Articles_Sorties",
                                   "liste_articles_sorties",
                                   QDate(2026, 1, 1),
                                   QDate(2026, 12, 31),
                                   {},
                                   false},
                                  {});
    ASSERT_TRUE(list);
    list->writePdf(dir.filePath("liste.pdf"));
    const QString text = vorta::test::pdfText(dir.filePath("liste.pdf"));
    EXPECT_TRUE(text.contains("Du 01/01/2026 au 31/12/2026"));
    EXPECT_TRUE(text.contains("CR30"));
    // This request yields no document although the year is the same, so a caller has to test the
    // result before writing a PDF from it.
    EXPECT_FALSE(previewPeriodList(
        *dm, project, {"details_sorties", "ventes_details", QDate(2026, 1, 1), QDate(2026, 12, 31), 2, true},
        {}));
}

// The voucher's PDF file is named after the document's number, whatever was typed as that number.
TEST_F(OtherExits, TheVouchersFileNameIsAPlainNameWhateverTheNumber)
{
    addExit([&](OtherExitEntry& e) { e.scanBarcode("6130001"); }, [&](OtherExitEntry& e) { e.save(); });
    exitList();
    data::Dataset& h = dm->ENTET_SORTIES();
    // Built once, before the number changes, so the loop tests each number only if pdfFileName
    // reads the header at the time of the call.
    const documents::DocumentPrint print = movementVoucher(*dm, MovementFamily::OtherExit, "BON_SORTIE", {});
    for (const QString& number : vorta::test::hostileDocumentNumbers()) {
        SCOPED_TRACE(number.toStdString());
        // The edit is cancelled and not posted, so the odd numbers do not reach the database and
        // each round starts from the saved document.
        h.edit();
        h.field(otherExitSchema().number).setValue(number);
        EXPECT_TRUE(vorta::test::isPlainFileName(print.pdfFileName()));
        h.cancel();
    }
}

} // namespace vorta::stock::test
