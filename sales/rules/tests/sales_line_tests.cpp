/*
 * Exercises the change, insert, post and delete rules of the sales lines against a real test
 * database, checking both the dataset fields and the stored rows. A test starts a header, appends
 * lines under it, assigns fields as the entry screen would, then posts, edits or removes. The
 * header has to come first, because a new line takes its defaults from it. The scripted guard, the
 * recorded messages and the rule counters belong to the fixture, so tests set or clear them just
 * before the step they measure.
 */
#include "sales_fixture.h"

#include <QCoreApplication>

using namespace vorta;
using namespace vorta::rules::test;
using data::DatasetState;
using data::ValidationError;

namespace {

class SalesLineRules : public SalesRulesTest
{
};

// Posts and hands back the refusal text, or a null string when the post goes through, so comparing
// with an expected message also fails if nothing was refused. Exceptions other than
// ValidationError pass through and fail the test.
QString refusalOf(data::Dataset& d)
{
    try {
        d.post();
    } catch (const ValidationError& e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST_F(SalesLineRules, NewLineTakesTheHeaderValuesAndItsDefaults)
{
    data::Dataset& h = newDocument(1);
    h.field("DESTOCKER").setValue(1);
    h.field("F_POSE").setValue(1);
    h.field("CESSION").setValue(0);
    h.field("ID_MAGAZIN").setValue(2);
    data::Dataset& s = dm->SORTIES();
    s.append();
    // A document's first line stores its header first.
    EXPECT_EQ(h.state(), DatasetState::Edit);
    EXPECT_EQ(value("select count(*) from ENTETE_SORTIES where ID_ENT_SORT = :ID",
                    {{"ID", h.field("ID_ENT_SORT").value()}})
                  .toInt(),
              1);
    EXPECT_EQ(s.field("ID_ENTETE").asInt(), h.field("ID_ENT_SORT").asInt());
    EXPECT_EQ(s.field("DATE_PIECE").asDate(), QDate(2026, 3, 10));
    EXPECT_EQ(s.field("ID_CLIENT").asInt(), 1);
    EXPECT_EQ(s.field("NATURE_SORTIE").asInt(), 1);
    EXPECT_EQ(s.field("ID_MAGAZIN").asInt(), 2);
    EXPECT_EQ(s.field("F_P").asInt(), 1);
    EXPECT_EQ(s.field("UTILISATEUR").asString(), "ALI");
    // The distance multiplies the amounts when the TRANSPORT setting is on, so a new line starts
    // at 1, the neutral factor, and not at 0, which would wipe its amounts.
    EXPECT_EQ(s.field("DISTANCE").asMoney(), Money::fromInt(1));
    EXPECT_EQ(s.field("QUANTITE").asDouble(), 0);
    EXPECT_EQ(s.field("SENS").asString(), "+");
    EXPECT_EQ(s.field("QTE_SENS").asInt(), 1);
    // The line was only there to show its defaults; it is dropped so that the header can be posted
    // with no unfinished line under it.
    s.cancel();

    h.post();
    // The header dataset is still open with its NATURE_SORTIE parameter at 1, and newDocument
    // appends to it without reopening. The minus sign therefore has to follow the kind of the
    // document itself, not the kind the dataset was opened for.
    newDocument(5);
    s.append();
    EXPECT_EQ(s.field("SENS").asString(), "-");
    EXPECT_EQ(s.field("QTE_SENS").asInt(), -1);
}

TEST_F(SalesLineRules, PriceDiscountAndVatCascade)
{
    newDocument(1);
    data::Dataset& s = dm->SORTIES();
    s.append();
    s.field("ID_ARTICLE").setValue(3);
    s.field("QUANTITE").setValue(100.0);
    s.field("TAUX_TVA").set(m("19"));
    // The rate goes in before the price because the rule of P_U_A_REM is the one that applies it;
    // in the other order the price would stay undiscounted.
    s.field("TAUX_REMISE").set(m("12.5"));
    s.field("P_U_A_REM").set(m("10.01"));
    // The discount is rounded per unit before anything is multiplied: 12.5 % of 10.01 is 1.25125,
    // kept as 1.25, which leaves 8.76. The amount is then 100 x 8.76 = 876, not 875.875. VAT is
    // 876 x 19 % = 166.44, and the unit price with VAT keeps four decimals, 8.76 x 1.19 = 10.4244.
    EXPECT_EQ(show(s.field("REMISE").asMoney()), show(m("1.25")));
    EXPECT_EQ(show(s.field("PRIX_UNITAIRE").asMoney()), show(m("8.76")));
    EXPECT_EQ(show(s.field("HT_AVANT_REMISE").asMoney()), show(m("1001")));
    EXPECT_EQ(show(s.field("HT").asMoney()), show(m("876")));
    EXPECT_EQ(show(s.field("TVA").asMoney()), show(m("166.44")));
    EXPECT_EQ(show(s.field("TTC").asMoney()), show(m("1042.44")));
    EXPECT_EQ(show(s.field("PU_TTC").asMoney()), show(m("10.4244")));
    EXPECT_EQ(s.field("DESIGNATION").asString(), "Ciment 50 kg");
    EXPECT_EQ(s.field("ID_UNITE").asInt(), 5);

    s.field("CR_U").set(m("6.5"));
    EXPECT_EQ(show(s.field("CONSOMATION").asMoney()), show(m("650")));
    s.field("AUTRE_TAXE_U").set(m("0.25"));
    s.field("POIDS_U").set(m("50"));
    // One quantity change has to refresh what hangs on a unit figure: 3.5 x 0.25 = 0.875 of other
    // taxes, 3.5 x 50 = 175 of weight, 3.5 x 8.76 = 30.66 before tax and 3.5 x 6.5 = 22.75 of
    // cost. Only the VAT is rounded to two decimals here; the other taxes keep their third.
    s.field("QUANTITE").setValue(3.5);
    EXPECT_EQ(show(s.field("AUTRES_TAXES").asMoney()), show(m("0.875")));
    EXPECT_EQ(show(s.field("POIDS").asMoney()), show(m("175")));
    EXPECT_EQ(show(s.field("HT").asMoney()), show(m("30.66")));
    EXPECT_EQ(show(s.field("TVA").asMoney()), show(m("5.83"))); // 5.8254
    EXPECT_EQ(show(s.field("CONSOMATION").asMoney()), show(m("22.75")));

    // A new rate waits for the next price before-discount assignment.
    s.field("TAUX_REMISE").set(m("0"));
    EXPECT_EQ(show(s.field("PRIX_UNITAIRE").asMoney()), show(m("8.76")));
    // Assigning the value the field already holds still runs its rule, and this is what makes the
    // new rate count: 10.01 less 0 % gives 10.01.
    s.field("P_U_A_REM").set(s.field("P_U_A_REM").asMoney());
    EXPECT_EQ(show(s.field("PRIX_UNITAIRE").asMoney()), show(m("10.01")));

    // A new VAT rate recomputes the VAT of the stored amount and the unit price with VAT.
    s.field("TAUX_TVA").set(m("9"));
    EXPECT_EQ(show(s.field("TVA").asMoney()), show(m("3.15"))); // 35.035 x 9 % = 3.15315
    EXPECT_EQ(show(s.field("PU_TTC").asMoney()), show(m("10.9109")));
    // A dataset left quiet by the cascade would silently skip the defaults and checks of the lines
    // that follow.
    EXPECT_FALSE(s.quiet());
}

// Counts how often each rule runs for a single assignment. The line is set up first, with cartons
// of 12 and pallets of 48, and the counters are attached afterwards. Only fields that already have
// a change rule get a counter.
TEST_F(SalesLineRules, EachAssignmentRunsItsCascadeOnceWithoutWritingBack)
{
    setSetting("NEW_SQL", 3);
    newDocument(1);
    data::Dataset& s = newLine(1, 0, "100");
    s.field("QUANTITE_CONDITIONNE_U").setValue(12.0);
    s.field("QUANTITE_PALETTE_U").setValue(48.0);
    countRules(s);

    // One assignment, the exact number of runs expected per rule, and the three figures it must
    // leave. The maps are compared whole, so an extra rule fails the case just as a missing one
    // does. The cases share one line and each starts from the figures the previous one left.
    struct Case
    {
        const char* field;
        double value;
        std::map<QString, int> rules;
        double quantity, cartons, pallets;
    };
    // With 12 pieces a carton and 48 a pallet, 100 pieces show 8 cartons and 2 pallets although
    // neither comes out even. Typing 10 cartons gives 10 x 12 = 120 pieces, and 120 / 48 = 2.5
    // shows as 2 pallets. Typing 3 pallets gives 3 x 48 = 144 pieces, exactly 12 cartons.
    const Case cases[] = {
        // A typed quantity stays as typed: cartons and pallets follow it, not the other way round.
        {"QUANTITE",
         100,
         {{"QUANTITE", 1}, {"HT", 1}, {"QUANTITE_CONDITIONNE", 2}, {"QUANTITE_PALETTES", 1}},
         100,
         8,
         2},
        {"QUANTITE_CONDITIONNE",
         10,
         {{"QUANTITE_CONDITIONNE", 1}, {"QUANTITE", 1}, {"HT", 1}, {"QUANTITE_PALETTES", 2}},
         120,
         10,
         2},
        {"QUANTITE_PALETTES",
         3,
         {{"QUANTITE_PALETTES", 1}, {"QUANTITE", 1}, {"HT", 1}, {"QUANTITE_CONDITIONNE", 2}},
         144,
         12,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        fired.clear();
        s.field(c.field).setValue(c.value);
        EXPECT_EQ(fired, c.rules);
        EXPECT_EQ(s.field("QUANTITE").asDouble(), c.quantity);
        EXPECT_EQ(s.field("QUANTITE_CONDITIONNE").asDouble(), c.cartons);
        EXPECT_EQ(s.field("QUANTITE_PALETTES").asDouble(), c.pallets);
        EXPECT_EQ(show(s.field("HT").asMoney()), show(Money::fromInt(100) * c.quantity));
        // Each case enters the cascade through a different field, so the running marks are checked
        // after each one: none may outlive the assignment that set it.
        for (const char* mark :
             {"QUANTITE", "PRIX_UNITAIRE", "QUANTITE_CONDITIONNE", "QUANTITE_PALETTE_U", "DISTANCE"})
            EXPECT_FALSE(s.field(mark).isRunning()) << mark;
    }

    fired.clear();
    // The quantity is still 144 from the last case. A price change must reach the net price and
    // the amounts without waking the quantity, carton or pallet rules.
    s.field("P_U_A_REM").set(m("50"));
    EXPECT_EQ(fired, (std::map<QString, int>{{"P_U_A_REM", 1}, {"PRIX_UNITAIRE", 1}, {"HT", 1}}));
    EXPECT_EQ(show(s.field("TTC").asMoney()), show(m("8568"))); // 144 x 50 = 7200 + 19 %
}

TEST_F(SalesLineRules, PickingAnArticleBringsTheQuantityToWholeCartons)
{
    newDocument(1);
    data::Dataset& s = dm->SORTIES();
    s.append();
    // Carton size and quantity are set before the article on purpose. Picking the article then
    // cuts 100 pieces to 8 whole cartons, 8 x 12 = 96, whereas a quantity typed after the article
    // stays as typed.
    s.field("QUANTITE_CONDITIONNE_U").setValue(12.0);
    s.field("QUANTITE").setValue(100.0);
    s.field("ID_ARTICLE").setValue(1);
    EXPECT_EQ(s.field("DESIGNATION").asString(), "Carreau 30x30");
    EXPECT_EQ(s.field("FULL_DESIGNATION").asString(), "Carreau 30x30");
    EXPECT_EQ(s.field("GEST_STOCK").asInt(), 1);
    EXPECT_EQ(s.field("QUANTITE_CONDITIONNE").asDouble(), 8);
    EXPECT_EQ(s.field("QUANTITE").asDouble(), 96);
    // The fixture gives article 1 the unit 3, which has no row yet. The row is inserted before
    // UNITES is opened so that the line can find the unit's name there.
    exec("INSERT INTO UNITES (ID_UNITE, UNITE) VALUES (3, 'm²')");
    dm->ds("UNITES").open();
    EXPECT_EQ(s.field("UNITE").asString(), "m²");
}

TEST_F(SalesLineRules, TransportLinesMultiplyByTheDistance)
{
    setSetting("TRANSPORT", 1);
    newDocument(1);
    data::Dataset& s = newLine(3, 20, "150");
    EXPECT_EQ(show(s.field("HT").asMoney()), show(m("3000"))); // a new line starts at distance 1
    s.field("DISTANCE").set(m("12.5"));
    // The distance is a plain factor: 20 x 150 = 3000, times 12.5 gives 37500.
    EXPECT_EQ(show(s.field("HT").asMoney()), show(m("37500")));
    // A distance of 0 counts as 0 and is not replaced by 1. The quantity is assigned again,
    // unchanged, so that its own rule also computes with the zero distance.
    s.field("DISTANCE").set(m("0"));
    s.field("QUANTITE").setValue(20.0);
    EXPECT_EQ(show(s.field("HT").asMoney()), show(m("0")));
    EXPECT_EQ(show(s.field("HT_AVANT_REMISE").asMoney()), show(m("0")));
    EXPECT_EQ(show(s.field("TTC").asMoney()), show(m("0")));
}

TEST_F(SalesLineRules, PostCompletesPackFiguresAndCopiesTheHeaderAgain)
{
    data::Dataset& h = newDocument(1);
    data::Dataset& s = newLine(1, 0, "100");
    s.field("QUANTITE_CONDITIONNE_U").setValue(12.0);
    s.field("QUANTITE_PALETTE_U").setValue(48.0);
    s.field("QUANTITE").setValue(100.0);
    // Both assignments put the line at odds with its header: a franchise the header does not have,
    // and a depot changed after the line took its defaults. Post has to copy the header again
    // before it asks the guard, or stock would be tested in the wrong depot.
    s.field("FRANCHISE").setValue(1);
    h.field("ID_MAGAZIN").setValue(2);
    s.post();
    EXPECT_EQ(s.field("CARTON_PALETTE").asInt(), 4);
    EXPECT_EQ(s.field("PIECE_CARTON").asInt(), 12);
    EXPECT_EQ(s.field("OLD_QUANTITE").asDouble(), 100);
    EXPECT_EQ(s.field("ID_MAGAZIN").asInt(), 2);
    EXPECT_EQ(s.field("FRANCHISE").asInt(), 0);
    ASSERT_EQ(guard->calls.size(), 1u);
    EXPECT_EQ(guard->calls[0].depot, 2); // tested where it is stored
    EXPECT_EQ(guard->calls[0].date, QDate(2026, 3, 10));
    EXPECT_EQ(guard->calls[0].quantity, 100);
    EXPECT_FALSE(guard->calls[0].lineId);
    EXPECT_EQ(
        value("select QUANTITE from SORTIES where ID_SORTIE = :ID", {{"ID", s.field("ID_SORTIE").value()}})
            .toDouble(),
        100);

    s.edit();
    // Cartons per pallet come from pallet size over carton size, 48 / 12 = 4. With a carton size
    // of 0 there is nothing to divide by, so the last figure stands, while the pieces per carton
    // do go to 0.
    s.field("QUANTITE_CONDITIONNE_U").setValue(0.0);
    s.field("QUANTITE").setValue(30.0);
    s.post();
    EXPECT_EQ(s.field("CARTON_PALETTE").asInt(), 4); // kept without a carton size
    EXPECT_EQ(s.field("PIECE_CARTON").asInt(), 0);
    ASSERT_EQ(guard->calls.size(), 2u);
    // Editing a stored line passes its id to the guard; a new line passes none. The scripted guard
    // relies on this to choose between updating the row and inserting one.
    EXPECT_EQ(guard->calls[1].lineId, s.field("ID_SORTIE").asInt());
}

TEST_F(SalesLineRules, ALineWithoutArticleIsRefused)
{
    newDocument(1);
    data::Dataset& s = dm->SORTIES();
    s.append();
    s.field("QUANTITE").setValue(5.0);
    EXPECT_EQ(refusalOf(s), "Champs article doit avoir une valeur");
    // The refused line stays open with what was typed, so the user can add the article and post
    // again.
    EXPECT_EQ(s.state(), DatasetState::Insert);
    EXPECT_EQ(value("select count(*) from SORTIES").toInt(), 0);
}

TEST_F(SalesLineRules, ALineRefusedByTheStockGuardLeavesNothingPosted)
{
    newDocument(1);
    data::Dataset& s = newLine(1, 50, "100");
    // The guard's text and the refusal travel separately: the text is shown through the user
    // interaction, while the exception carries the same short message whatever the guard said.
    guard->answer =
        QStringLiteral("Vous allez perturber le stock apèrs cette opération\rStock le : 12/03/2026 "
                       "après la pièce N° : 00007 sera négatif de : -1");
    EXPECT_EQ(refusalOf(s), "Quantité insuffisante en stock");
    EXPECT_EQ(ui.messages, QStringList{*guard->answer});
    EXPECT_EQ(s.state(), DatasetState::Insert);
    EXPECT_EQ(s.field("QUANTITE").asDouble(), 50);
    EXPECT_EQ(value("select count(*) from SORTIES").toInt(), 0); // what the guard wrote is undone too

    // An empty string still fills the optional, so this is a refusal without explanation; only
    // reset(), used further down, means acceptance.
    guard->answer = QString(); // short at the date itself: the guard says nothing
    ui.messages.clear();
    EXPECT_EQ(refusalOf(s), "Quantité insuffisante en stock");
    EXPECT_TRUE(ui.messages.isEmpty());

    guard->answer.reset();
    s.field("QUANTITE").setValue(5.0);
    s.post();
    const QVariant id = s.field("ID_SORTIE").value();
    EXPECT_EQ(value("select QUANTITE from SORTIES where ID_SORTIE = :ID", {{"ID", id}}).toDouble(), 5);

    // A stored line keeps its stored quantity when the change is refused.
    s.edit();
    s.field("QUANTITE").setValue(80.0);
    guard->answer = QString();
    EXPECT_EQ(refusalOf(s), "Quantité insuffisante en stock");
    EXPECT_EQ(s.state(), DatasetState::Edit);
    // The guard has already written 80 to the row by the time it refuses. Undoing that must bring
    // back the 5 posted earlier, not remove the line; cancel then returns the dataset field to 5
    // as well.
    EXPECT_EQ(value("select QUANTITE from SORTIES where ID_SORTIE = :ID", {{"ID", id}}).toDouble(), 5);
    s.cancel();
    EXPECT_EQ(s.field("QUANTITE").asDouble(), 5);
}

TEST_F(SalesLineRules, LinesThatBringStockBackOrHoldNoStockAreNotTested)
{
    guard->answer = QString(); // would refuse anything
    struct Case
    {
        int kind;
        int article;
        int destocker;
        bool tested;
    };
    // The last case is the control: it shows that the guard really refuses 1000 pieces, so the
    // other lines can only post because it is not asked.
    const Case cases[] = {
        {5, 1, 1, false}, // customer credit note
        {7, 1, 1, false}, // customer return
        {1, 2, 1, false}, // a service
        {1, 1, 0, false}, // a document that leaves stock alone
        {2, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + ", article " + std::to_string(c.article));
        data::Dataset& h = newDocument(c.kind);
        h.field("DESTOCKER").setValue(c.destocker);
        data::Dataset& s = newLine(c.article, 1000, "10");
        guard->calls.clear();
        if (c.tested) {
            EXPECT_EQ(refusalOf(s), "Quantité insuffisante en stock");
            // The refused line is still in insert mode and has to be dropped before the header is
            // posted and the next case appends its own.
            s.cancel();
        } else {
            s.post();
        }
        EXPECT_EQ(guard->calls.size(), c.tested ? 1u : 0u);
        h.post();
    }
}

TEST_F(SalesLineRules, TheQuietFlagSkipsDefaultsChecksAndFooter)
{
    guard->answer = QString();
    data::Dataset& h = newDocument(1);
    // A quiet append fills nothing in, not even the link to the header. The test therefore stores
    // the header itself and sets ID_ENTETE by hand, as any code that works in quiet mode must.
    h.post();
    data::Dataset& s = dm->SORTIES();
    s.setFlag(data::DatasetFlag::Quiet);
    s.append();
    EXPECT_TRUE(s.field("ID_ENTETE").isNull());
    s.field("ID_ENTETE").setValue(h.field("ID_ENT_SORT").value());
    s.field("ID_ARTICLE").setValue(1);
    EXPECT_TRUE(s.field("DESIGNATION").isNull()); // the article rule is a default too
    s.field("QUANTITE").setValue(1000.0);
    // With the guard set to refuse, this post would throw if the checks still ran.
    s.post();
    EXPECT_TRUE(guard->calls.empty());
    EXPECT_FALSE(dm->ds("PIED_VENTE").isActive());
    s.setFlag(data::DatasetFlag::Quiet, false);
}

TEST_F(SalesLineRules, FooterFollowsEveryPostAndDelete)
{
    // The screens' event loop, which the footer's refresh waits for.
    int argc = 1;
    char name[] = "rules_sales_tests";
    char* argv[] = {name, nullptr};
    // Qt allows one application object per process, so one is created only if none exists. It
    // keeps references to argc and argv, which are declared before it so that they outlive it.
    std::optional<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app.emplace(argc, argv);
    data::Dataset& h = newDocument(1);
    newLine(1, 10, "100", "19").post();
    data::Dataset& foot = dm->ds("PIED_VENTE");
    // The footer nobody showed yet is opened by the first line; the lines posted after it are summed
    // once, when the screen comes back to its events.
    EXPECT_TRUE(foot.isActive());
    int reads = 0;
    // Attached after the first opening, so it counts refreshes only. Two posts must cause no read
    // until events are processed, and then a single one for both.
    const auto counter = foot.afterOpen.add([&](data::Dataset&) { ++reads; });
    newLine(3, 4, "250", "9").post();
    data::Dataset& s = newLine(1, 2, "50", "19");
    s.field("REMISES").set(m("5"));
    s.post();
    EXPECT_EQ(reads, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(reads, 1);
    foot.afterOpen.remove(counter);
    // Lets a pending refresh run first, otherwise the rows read would be those from before the
    // last post or delete. Rows are keyed by VAT rate, with gross amount, discount, amount before
    // tax, VAT and total in that order.
    auto footer = [&] {
        QCoreApplication::processEvents();
        std::map<std::string, std::vector<std::string>> rows;
        foot.first();
        while (!foot.eof()) {
            rows[show(foot.field("TAUX").asMoney())] = {
                show(foot.field("HT_AV").asMoney()), show(foot.field("REMISE").asMoney()),
                show(foot.field("HT").asMoney()), show(foot.field("TVA").asMoney()),
                show(foot.field("TCC").asMoney())};
            foot.next();
        }
        return rows;
    };
    EXPECT_EQ(foot.param("Entet").toInt(), h.field("ID_ENT_SORT").asInt());
    // The 19 % row adds two lines, 10 x 100 + 2 x 50 = 1100, with 209 of VAT. The 5 typed into
    // REMISES appears in the discount column only and is not taken off the amount.
    EXPECT_EQ(footer(), (std::map<std::string, std::vector<std::string>>{
                            {"9.0000", {"1000.0000", "0.0000", "1000.0000", "90.0000", "1090.0000"}},
                            {"19.0000", {"1100.0000", "5.0000", "1100.0000", "209.0000", "1309.0000"}}}));

    s.edit();
    s.field("QUANTITE").setValue(4.0);
    s.post();
    EXPECT_EQ(footer()["19.0000"],
              (std::vector<std::string>{"1200.0000", "5.0000", "1200.0000", "228.0000", "1428.0000"}));

    s.remove();
    // Only the first line is left at this rate, 10 x 100, and the discount of 5 has gone with the
    // deleted line.
    EXPECT_EQ(footer()["19.0000"],
              (std::vector<std::string>{"1000.0000", "0.0000", "1000.0000", "190.0000", "1190.0000"}));
}

TEST_F(SalesLineRules, DeletingALineKeepsTheSerialNumbersOfAnotherLineOfTheSameArticle)
{
    data::Dataset& h = newDocument(1);
    data::Dataset& s = newLine(1, 2, "100");
    s.post();
    const QVariant first = s.field("ID_SORTIE").value();
    newLine(1, 1, "100").post();
    const QVariant second = s.field("ID_SORTIE").value();
    newLine(3, 1, "100").post();
    const QVariant doc = h.field("ID_ENT_SORT").value();
    int serial = 0;
    // In NUM_SERIES, ID_SORTIE holds the id of the document, whereas in SORTIES the column of that
    // name is the id of the line. These serials therefore name an article and a document but not
    // the line they belong to.
    auto addSerial = [&](int article, const QVariant& document) {
        exec("INSERT INTO NUM_SERIES (ID_NUM, ID_ARTICLE, NUM_SERIE, ID_SORTIE) VALUES (:N, :A, :S, :D)",
             {{"N", ++serial}, {"A", article}, {"S", QString("SN-%1").arg(serial)}, {"D", document}});
    };
    for (int i = 0; i < 3; ++i)
        addSerial(1, doc);
    addSerial(3, doc);
    addSerial(1, doc.toInt() + 100); // another document
    exec("INSERT INTO LIGNES_CONSIGNATION (ID_LC, ID_ENTET, ID_LIGNES, QUANTITE) VALUES (1, :D, :L, 2)",
         {{"D", doc}, {"L", first}});
    exec("INSERT INTO LIGNES_CONSIGNATION (ID_LC, ID_ENTET, ID_LIGNES, QUANTITE) VALUES (2, :D, :L, 1)",
         {{"D", doc}, {"L", second}});
    auto serials = [&](int article) {
        return value("select count(*) from NUM_SERIES where ID_ARTICLE = :A and ID_SORTIE = :D",
                     {{"A", article}, {"D", doc}})
            .toInt();
    };

    // Remove acts on the current row, which is still the last line posted, so the line to delete
    // has to be located first.
    ASSERT_TRUE(s.locate("ID_SORTIE", first));
    s.remove();
    EXPECT_EQ(serials(1), 3); // the other line of the article still needs them
    EXPECT_EQ(serials(3), 1);
    // Packaging rows carry the id of their line, so the first line's row goes at once, without
    // waiting for the last line of the article.
    EXPECT_EQ(value("select list(ID_LC) from LIGNES_CONSIGNATION").toString(), "2");
    EXPECT_FALSE(dm->ds("NUM_SERIES").hasFlag(data::DatasetFlag::SalesSerials));

    ASSERT_TRUE(s.locate("ID_SORTIE", second));
    s.remove();
    EXPECT_EQ(serials(1), 0); // the last line of the article takes them
    EXPECT_EQ(serials(3), 1);
    EXPECT_EQ(
        value("select count(*) from NUM_SERIES where ID_SORTIE = :D", {{"D", doc.toInt() + 100}}).toInt(), 1);
    EXPECT_EQ(value("select count(*) from LIGNES_CONSIGNATION").toInt(), 0);
}

TEST_F(SalesLineRules, SerialNumbersRecordedPerLineGoWithTheirLineOnly)
{
    data::Dataset& h = newDocument(1);
    data::Dataset& s = newLine(1, 2, "100");
    s.post();
    const QVariant first = s.field("ID_SORTIE").value();
    newLine(1, 1, "100").post();
    const QVariant second = s.field("ID_SORTIE").value();
    const QVariant doc = h.field("ID_ENT_SORT").value();
    exec("INSERT INTO NUM_SERIES (ID_NUM, ID_ARTICLE, NUM_SERIE, ID_SORTIE, ID_LIGNE_SORTIE) VALUES "
         "(1, 1, 'A', :D, :L1)",
         {{"D", doc}, {"L1", first}});
    exec("INSERT INTO NUM_SERIES (ID_NUM, ID_ARTICLE, NUM_SERIE, ID_SORTIE, ID_LIGNE_SORTIE) VALUES "
         "(2, 1, 'B', :D, :L1)",
         {{"D", doc}, {"L1", first}});
    exec("INSERT INTO NUM_SERIES (ID_NUM, ID_ARTICLE, NUM_SERIE, ID_SORTIE, ID_LIGNE_SORTIE) VALUES "
         "(3, 1, 'C', :D, :L2)",
         {{"D", doc}, {"L2", second}});
    // This serial has no line id, so it follows the rule for the whole article: it survives the
    // first deletion and goes with the article's last line, while A and B leave with the line they
    // name.
    exec("INSERT INTO NUM_SERIES (ID_NUM, ID_ARTICLE, NUM_SERIE, ID_SORTIE) VALUES (4, 1, 'OLD', :D)",
         {{"D", doc}});

    ASSERT_TRUE(s.locate("ID_SORTIE", first));
    s.remove();
    EXPECT_EQ(
        value("select list(NUM_SERIE) from (select NUM_SERIE from NUM_SERIES order by ID_NUM)").toString(),
        "C,OLD");
    ASSERT_TRUE(s.locate("ID_SORTIE", second));
    s.remove();
    EXPECT_EQ(value("select count(*) from NUM_SERIES").toInt(), 0);
}

TEST_F(SalesLineRules, CounterSaleTotalFollowsTheLinesDataset)
{
    data::Dataset& h = newDocument(3);
    newLine(3, 2, "100").post();
    newLine(3, 1, "50").post();
    h.post();
    data::Dataset& s = dm->SORTIES();
    s.close();
    // Closing the lines and reopening them on the stored document shows that opening them is
    // enough to bring the total along: 2 x 100 + 1 x 50 = 250, plus 19 % makes 297.5. Closing them
    // must close the total too.
    s.setParam("ID", h.field("ID_ENT_SORT").value());
    s.open();
    data::Dataset& total = dm->ds("SUM_VENTES_COMPTOIRE");
    ASSERT_TRUE(total.isActive());
    EXPECT_EQ(show(total.field("TCC").asMoney()), show(m("297.5")));
    s.close();
    EXPECT_FALSE(total.isActive());
}
