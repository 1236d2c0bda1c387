// The status commands of the sales list: filing, paid or unpaid, and the cash settlement of the
// listed documents bearing a stamp duty.
#include "sales/status_commands.h"
#include "sales_fixture.h"

using namespace vorta;
using namespace vorta::sales;
using namespace vorta::sales::test;

namespace {

// Tests share four unpaid documents, 401 to 404, and one earlier settlement, 900 on document 404.
// Their ids, dates, amounts and stamps are repeated in the expectations below, so a change to this
// data has to be carried into the tests.
class StatusCommandsTest : public SalesTest
{
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        // The total includes the stamp, and the insert derives TOTAL_TTC by subtracting it:
        // document 401 gets 1200.00 - 12.00 = 1188.00 there and 1200.00 in TOTAL_FACTURE.
        struct Doc
        {
            int id;
            const char* number;
            QDate date;
            int customer;
            const char* name;
            int mode;
            const char* total;
            const char* stamp;
        };
        // 403 is dated in the previous fiscal year; 402 is paid on terms, without stamp duty.
        for (const Doc& d : {Doc{401, "00001", QDate(2026, 2, 1), 1, "SARL El Nour", 2, "1200.00", "12.00"},
                             Doc{402, "00002", QDate(2026, 2, 5), 2, "EURL Atlas", 1, "500.00", "0"},
                             Doc{403, "00003", QDate(2025, 12, 20), 1, "SARL El Nour", 2, "300.00", "3.00"},
                             Doc{404, "00004", QDate(2026, 3, 1), 2, "EURL Atlas", 2, "600.00", "6.00"}})
            exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
                 "DENOMINATION, ID_MAGAZIN, ID_REGLEMENT, TOTAL_TTC, TIMBRE, REMISE, TOTAL_FACTURE, LOCKED, "
                 "F_POSE, REFACTION, CESSION, REGLEE, CLASSE, VEROUILLE) VALUES (:ID, 1, :N, :D, :C, :NAME, "
                 "1, "
                 ":MODE, :TOTAL - :TIMBRE, :TIMBRE, 0, :TOTAL, 1, 0, 0, 0, 0, 0, 0)",
                 {{"ID", d.id},
                  {"N", d.number},
                  {"D", d.date},
                  {"C", d.customer},
                  {"NAME", d.name},
                  {"MODE", d.mode},
                  {"TOTAL", QVariant::fromValue(m(d.total))},
                  {"TIMBRE", QVariant::fromValue(m(d.stamp))}});
        // Cash goes to the till; 404 was settled once already, for a part of it.
        exec("UPDATE REGLEMENTS SET ID_COMPTE = 1 WHERE ID_REGLEMENT = 2");
        // Id 900 is what settlementsOf reports as "kept". The row has number 5, user SAID, an
        // amount of 100 out of 600 and no account, so a cash settlement that takes it over shows
        // in the fields it changes.
        exec("INSERT INTO REGL_TIERS (ID_REGL, ID_ENTET_PIECE, TYPE_REGT, DATE_REGT, NUM_PIECE, ID_TIER, "
             "DENOMINATION, MONTANT, LIBELLE, AVANCE, ETAT, LOCKED, UTILISATEUR, REMISE, DATETIME_PIECE) "
             "VALUES "
             "(900, 404, 1, '2026-03-01', 5, 2, 'EURL Atlas', 100, 'Acompte', 0, 'Ok', 1, 'SAID', 0, "
             "'2026-03-01 08:00:00')");
        // Once committed, this data stays in place when a command under test rolls its own work
        // back.
        dm->TR_VORTA.commitRetaining();
        list = openList(1);
    }

    // Each call builds a new command object over the same data module, messages, clock and login,
    // so successive calls in a test share no state held in the object itself.
    SalesStatusCommands commands() { return SalesStatusCommands(*dm, ui, clock, login); }

    // The settlements linked to a document, one text each.
    QStringList settlementsOf(int document)
    {
        // The query runs in TR_VORTA and so also sees that transaction's uncommitted rows.
        // Ordering by ID_REGL keeps the result comparable with a fixed list.
        QStringList out;
        db::Query q(dm->TR_VORTA,
                    "SELECT ID_REGL, NUM_PIECE, DATE_REGT, ID_TIER, DENOMINATION, MONTANT, LIBELLE, ID_CPTE, "
                    "AVANCE, ETAT, LOCKED, UTILISATEUR, REMISE, DATETIME_PIECE FROM REGL_TIERS WHERE "
                    "ID_ENTET_PIECE = :ID AND TYPE_REGT = 1 ORDER BY ID_REGL");
        q.bind("ID", document);
        q.open();
        // New ids are not predicted: a row other than 900 reads as "new". The first arg call fills
        // %1 to %9 and the second the markers left, %10 to %14, so the values must stay in marker
        // order.
        while (q.next())
            out << QStringLiteral(
                       "%1 n°%2 %3 tier %4 %5 %6 \"%7\" account %8 advance %9 %10 locked %11 by %12 "
                       "discount %13 at %14")
                       .arg(q.value(0).toLongLong() == 900 ? "kept" : "new", q.value(1).toString(),
                            q.value(2).toDate().toString("dd/MM/yyyy"), q.value(3).toString(),
                            q.value(4).toString(), q.value(5).value<Money>().toString(2),
                            q.value(6).toString(), q.value(7).toString(), q.value(8).toString())
                       .arg(q.value(9).toString(), q.value(10).toString(), q.value(11).toString(),
                            QString::fromStdString(show(q.value(12))),
                            q.value(13).toDateTime().toString("dd/MM/yyyy hh:mm:ss"));
        return out;
    }

    std::unique_ptr<SalesList> list;
};

TEST_F(StatusCommandsTest, ClasseeAndRegleeFlipTheirFlags)
{
    struct Case
    {
        const char* name;
        const char* before; // SET clause on 401
        bool filing;        // "Classée", else "Règlée"
        int classe, verouille, reglee;
    };
    // VEROUILLE follows the new CLASSE instead of being flipped itself: in the first case it
    // starts at 1 and stays 1 while CLASSE goes from 0 to 1. NULL is treated as 0, so one toggle
    // gives 1.
    const Case cases[] = {
        {"filing a closed document keeps it closed", "CLASSE = 0, VEROUILLE = 1", true, 1, 1, 0},
        {"a second Classée unfiles and reopens it", "CLASSE = 1, VEROUILLE = 1", true, 0, 0, 0},
        {"an empty CLASSE counts as not filed", "CLASSE = NULL, VEROUILLE = 0", true, 1, 1, 0},
        {"Règlée on an unpaid document", "REGLEE = NULL", false, 0, 0, 1},
        {"Règlée on a paid document sets it unpaid", "REGLEE = 1", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three flags go back to 0 first, so that a case starts free of the previous one's
        // result and names only the columns it needs.
        exec(QString(
            "UPDATE ENTETE_SORTIES SET CLASSE = 0, VEROUILLE = 0, REGLEE = 0 WHERE ID_ENT_SORT = 401"));
        exec(QString("UPDATE ENTETE_SORTIES SET %1 WHERE ID_ENT_SORT = 401").arg(c.before));
        dm->TR_VORTA.commitRetaining();
        list->setPeriod(QDate(2026, 1, 1), QDate(2026, 12, 31));
        // The commands are given no document id; the list has to stand on 401 before the toggle.
        ASSERT_TRUE(list->documents().locate("ID_ENT_SORT", 401));
        EXPECT_TRUE(c.filing ? commands().toggleFiled() : commands().togglePaid());
        // Checking all three columns in every case also shows that filing leaves REGLEE alone and
        // that paying leaves the filing flags alone. The first pair must name its type, since the
        // bare braces after it give the compiler nothing to deduce from.
        for (const auto& [column, expected] :
             {std::pair{"CLASSE", c.classe}, {"VEROUILLE", c.verouille}, {"REGLEE", c.reglee}})
            EXPECT_EQ(
                committedValue(QString("SELECT %1 FROM ENTETE_SORTIES WHERE ID_ENT_SORT = 401").arg(column))
                    .toInt(),
                expected)
                << column;
    }
    // A paid document set unpaid keeps its settlement.
    ASSERT_TRUE(list->documents().locate("ID_ENT_SORT", 404));
    exec("UPDATE ENTETE_SORTIES SET REGLEE = 1 WHERE ID_ENT_SORT = 404");
    // The update went round the list, whose row still held REGLEE 0. After the refresh it holds 1,
    // so the toggle goes from 1 to 0.
    list->documents().refresh();
    EXPECT_TRUE(commands().togglePaid());
    EXPECT_EQ(headerValue(404, "REGLEE").toInt(), 0);
    EXPECT_EQ(settlementsOf(404).size(), 1);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(StatusCommandsTest, CashSettlementGivesEachStampedDocumentOneSettlementRunAfterRun)
{
    // The list widened to the previous year's last month.
    list->setPeriod(QDate(2025, 12, 1), QDate(2026, 12, 31));
    struct Expected
    {
        // The second run differs from the first in the numbers only. They continue from the 5 of
        // settlement 900 in walk order: 6, 7, 8, then 9, 10, 11.
        int document;
        QStringList first, second; // its settlements after the first and the second run
    };
    const QString elNour = "tier 1 SARL El Nour";
    const QString atlas = "tier 2 EURL Atlas";
    const Expected expected[] = {
        // The list's order is newest first: 404, then 401, then 403; 402 is skipped.
        {404,
         {"kept n°6 01/03/2026 " + atlas +
          " 600.00 \"REGL CLIENT EURL Atlas REF N° 00004\" account 1 advance 0 Ok locked 1 by SAID "
          "discount 0.00 at 01/03/2026 14:30:25"},
         {"kept n°9 01/03/2026 " + atlas +
          " 600.00 \"REGL CLIENT EURL Atlas REF N° 00004\" account 1 advance 0 Ok locked 1 by SAID "
          "discount 0.00 at 01/03/2026 14:30:25"}},
        {401,
         {"new n°7 01/02/2026 " + elNour +
          " 1200.00 \"REGL CLIENT SARL El Nour REF N° 00001\" account 1 advance 0 Ok locked 1 by ALI "
          "discount 0.00 at 01/02/2026 14:30:25"},
         {"new n°10 01/02/2026 " + elNour +
          " 1200.00 \"REGL CLIENT SARL El Nour REF N° 00001\" account 1 advance 0 Ok locked 1 by ALI "
          "discount 0.00 at 01/02/2026 14:30:25"}},
        // Dated outside the fiscal year, it still keeps one settlement.
        {403,
         {"new n°8 20/12/2025 " + elNour +
          " 300.00 \"REGL CLIENT SARL El Nour REF N° 00003\" account 1 advance 0 Ok locked 1 by ALI "
          "discount 0.00 at 20/12/2025 14:30:25"},
         {"new n°11 20/12/2025 " + elNour +
          " 300.00 \"REGL CLIENT SARL El Nour REF N° 00003\" account 1 advance 0 Ok locked 1 by ALI "
          "discount 0.00 at 20/12/2025 14:30:25"}},
        {402, {}, {}},
    };
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        // Starting on 401, which is not the first row, makes the later check of record 0 prove
        // that the command moved the list.
        ASSERT_TRUE(list->documents().locate("ID_ENT_SORT", 401));
        EXPECT_EQ(commands().settleInCash(), 3);
        EXPECT_EQ(list->documents().recNo(), 0); // back on the first document
        for (const Expected& e : expected) {
            SCOPED_TRACE(e.document);
            // Comparing the whole list catches a duplicate as well as a wrong field: a second run
            // that added a row would give two texts instead of one.
            EXPECT_EQ(settlementsOf(e.document), run == 1 ? e.first : e.second);
            const bool stamped = e.document != 402;
            EXPECT_EQ(committedValue(
                          QString("SELECT REGLEE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = %1").arg(e.document))
                          .toInt(),
                      stamped ? 1 : 0);
            // Document 404 must show the full 600.00 as received, not 600.00 on top of the earlier
            // 100. The skipped 402 keeps an empty ENCAISSE.
            EXPECT_EQ(show(headerValue(e.document, "ENCAISSE")),
                      stamped ? show(headerValue(e.document, "TOTAL_FACTURE")) : "");
            if (stamped)
                EXPECT_EQ(show(headerValue(e.document, "ECART")), "0.00");
        }
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
}

TEST_F(StatusCommandsTest, ACashSettlementThatFailsHalfWayPaysNothing)
{
    exec("CREATE EXCEPTION TEST_REFUSED 'Règlement refusé'");
    // The exception is committed before the trigger that names it is created, and the trigger
    // before the settlement that has to meet it.
    dm->TR_VORTA.commitRetaining();
    // The second settlement of the walk (document 401) is refused by the server.
    exec("CREATE TRIGGER TEST_REFUSE_401 FOR REGL_TIERS BEFORE INSERT AS BEGIN "
         "IF (NEW.ID_ENTET_PIECE = 401) THEN EXCEPTION TEST_REFUSED; END");
    dm->TR_VORTA.commitRetaining();
    // This period leaves out 403, so the walk settles 404 and then fails on 401.
    list->setPeriod(QDate(2026, 1, 1), QDate(2026, 12, 31));
    EXPECT_FALSE(commands().settleInCash());
    // The checks below read the first message, so the test must stop here if there is none.
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith("Règlement impossible : ")) << ui.messages[0].toStdString();
    EXPECT_TRUE(ui.messages[0].contains("Règlement refusé"));
    // Document 404, settled first, is as it was, in the database and in the list.
    EXPECT_EQ(headerValue(404, "REGLEE").toInt(), 0);
    EXPECT_EQ(show(value("SELECT MONTANT FROM REGL_TIERS WHERE ID_REGL = 900")), "100.00");
    // Only settlement 900 remains, with its amount back at 100.00: the change to 404 was undone
    // and nothing was left for 401.
    EXPECT_EQ(value("SELECT COUNT(*) FROM REGL_TIERS").toInt(), 1);
    ASSERT_TRUE(list->documents().locate("ID_ENT_SORT", 404));
    EXPECT_EQ(list->documents().field("REGLEE").asInt(), 0);
    // The list must not be left in the middle of an edit either, with values the database has
    // rolled back.
    EXPECT_FALSE(list->documents().isEditing());
}

} // namespace
