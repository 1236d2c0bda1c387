// The sales list: period and filters on the server, deleting, the lock column, the delivery-note
// mention, the lines listing and the workbook export.
#include "core/excel/workbook_reader.h"
#include "sales_fixture.h"

#include <QFile>

using namespace vorta;
using namespace vorta::sales;
using namespace vorta::sales::test;

namespace {

// Runs a SalesList against seeded tables and checks what it shows, changes and exports. SetUp
// stores four documents and three lines, commits them, then opens the list for kind 1, so document
// 104 of kind 2 must stay out of the results. Tests that act on one document call focus() first,
// because deleting, locking and the mention work on the current row. Results are read back through
// numbers() for the rows shown, or by SQL for what reached the tables. ui plays the user:
// confirmAnswers holds the replies and messages collects what was said.
class SalesListTest : public SalesTest
{
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        struct Doc
        {
            int id, kind;
            const char* number;
            const char* date;
            int fPose, cession, wholesale, customer;
            const char* name;
            int locked, closed;
        };
        // The rows differ so that each filter separates them: 101 has no flag, 102 has F_POSE and
        // wholesale, 103 has F_POSE and cession and is closed. 104 repeats the number and customer
        // of 101 under kind 2, so a list that forgot the kind would show "00001" twice.
        for (const Doc& d : {Doc{101, 1, "00001", "2026-02-10", 0, 0, 0, 1, "SARL El Nour", 1, 0},
                             Doc{102, 1, "00002", "2026-03-15", 1, 0, 1, 2, "EURL Atlas", 0, 0},
                             Doc{103, 1, "00003", "2026-05-20", 1, 1, 0, 1, "SARL El Nour", 1, 1},
                             Doc{104, 2, "00001", "2026-03-01", 0, 0, 0, 1, "SARL El Nour", 0, 0}})
            exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, F_POSE, "
                 "CESSION, "
                 "REFACTION, ID_CLIENT, DENOMINATION, LOCKED, VEROUILLE, ID_MAGAZIN, DESTOCKER, "
                 "AJOUTER_CREANCE, "
                 "TOTAL_HT, MONTANT_TR) VALUES (:ID, :K, :N, :D, :FP, :C, :R, :CL, :NAME, :L, :V, 1, 1, 1, "
                 "1000, 100)",
                 {{"ID", d.id},
                  {"K", d.kind},
                  {"N", d.number},
                  {"D", QDate::fromString(d.date, Qt::ISODate)},
                  {"FP", d.fPose},
                  {"C", d.cession},
                  {"R", d.wholesale},
                  {"CL", d.customer},
                  {"NAME", d.name},
                  {"L", d.locked},
                  {"V", d.closed}});
        // Documents 103 and 104 get no lines, so the lines listing can show 101 twice and 102
        // once.
        exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, DESIGNATION, QUANTITE, "
             "PRIX_UNITAIRE, DATE_PIECE, ID_MAGAZIN, DESTOCKER) VALUES "
             "(1001, 101, 1, 1, 'Carreau 30x30', 5, 100, '2026-02-10', 1, 1)");
        exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, DESIGNATION, QUANTITE, "
             "PRIX_UNITAIRE, DATE_PIECE, ID_MAGAZIN, DESTOCKER) VALUES "
             "(1002, 101, 1, 3, 'Ciment 50 kg', 10, 50, '2026-02-10', 1, 1)");
        exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, DESIGNATION, QUANTITE, "
             "PRIX_UNITAIRE, DATE_PIECE, ID_MAGAZIN, DESTOCKER) VALUES "
             "(1003, 102, 1, 1, 'Carreau 30x30', 2, 100, '2026-03-15', 1, 1)");
        // Commits the seed but keeps the transaction usable, so the list opens on rows that are
        // already permanent.
        dm->TR_VORTA.commitRetaining();
        list = openList(1);
    }

    // Returns one column in the dataset's own row order, so a comparison checks the sorting as
    // well as the selection. fetchAll() comes before recordCount() so that the count covers the
    // whole result, and trimming lets values match plain literals.
    QStringList numbers(data::Dataset& d, const char* column = "NUM_PIECE")
    {
        QStringList out;
        d.fetchAll();
        const int c = d.field(column).index();
        for (int i = 0; i < d.recordCount(); ++i)
            out << d.valueAt(i, c).toString().trimmed();
        return out;
    }
    // False when the list does not hold the document, for instance because a filter hides it;
    // tests assert it so that they never act on another row.
    bool focus(int id) { return list->documents().locate("ID_ENT_SORT", id); }

    std::unique_ptr<SalesList> list;
};

TEST_F(SalesListTest, PeriodSaleTypeAndTradeFilterOnTheServer)
{
    struct Case
    {
        const char* name;
        QDate from, to;
        SaleType type;
        Trade trade;
        QStringList expected;
    };
    const QDate jan1(2026, 1, 1), dec31(2026, 12, 31);
    // Expected numbers run from the latest date to the earliest: May, March, February. In the
    // March case 104 lies inside the period and is still absent because of its kind. 103 answers
    // to both supply and fit and cession, since it carries both flags.
    const Case cases[] = {
        {"everything", jan1, dec31, SaleType::All, Trade::All, {"00003", "00002", "00001"}},
        {"March", QDate(2026, 3, 1), QDate(2026, 3, 31), SaleType::All, Trade::All, {"00002"}},
        {"resale and production", jan1, dec31, SaleType::ResaleAndProduction, Trade::All, {"00001"}},
        {"supply and fit", jan1, dec31, SaleType::SupplyAndFit, Trade::All, {"00003", "00002"}},
        {"cession whatever F_POSE", jan1, dec31, SaleType::Cession, Trade::All, {"00003"}},
        {"wholesale", jan1, dec31, SaleType::All, Trade::Wholesale, {"00002"}},
        {"retail", jan1, dec31, SaleType::All, Trade::Retail, {"00003", "00001"}},
        {"supply and fit, retail", jan1, dec31, SaleType::SupplyAndFit, Trade::Retail, {"00003"}},
    };
    // One list serves all the cases, so each sets type, trade and period again; a setting left out
    // would carry over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->setSaleType(c.type);
        list->setTrade(c.trade);
        list->setPeriod(c.from, c.to);
        EXPECT_EQ(numbers(list->documents()), c.expected);
    }
    // The filters never touch the order line.
    EXPECT_EQ(list->documents().sqlLine(6), "ORDER BY DATE_PIECE desc, NUM_PIECE desc");
}

TEST_F(SalesListTest, TheGridFilterTravelsAsParameters)
{
    using C = data::FilterCondition;
    list->setGridFilter({{"DENOMINATION", C::Contains, "Nour"}});
    EXPECT_EQ(numbers(list->documents()), (QStringList{"00003", "00001"}));
    // The quotes must stay part of the value compared. No name equals this text, so nothing is
    // found, whereas pasted into the SQL the OR would bring rows back.
    list->setGridFilter({{"DENOMINATION", C::Equal, "x' OR '1'='1"}});
    EXPECT_TRUE(numbers(list->documents()).isEmpty());
    // This value has exactly 12 characters, the most NUM_PIECE accepts, so it passes the length
    // check and is really compared. The LOCKED condition alone would have matched 102.
    list->setGridFilter({{"NUM_PIECE", C::Equal, "1' OR '1'='1"}, {"LOCKED", C::Equal, 0}});
    EXPECT_TRUE(numbers(list->documents()).isEmpty());
    // A try block rather than EXPECT_THROW, because the wording shown to the user is checked too.
    // The value has 24 characters against the 12 allowed.
    try {
        list->setGridFilter({{"NUM_PIECE", C::Equal, "00001' OR NUM_PIECE <> '"}});
        ADD_FAILURE() << "an over-long value must be refused";
    } catch (const data::ValidationError& e) {
        EXPECT_EQ(e.message(), "Filtre trop long pour la colonne NUM_PIECE : 12 caractères au plus.");
    }
    // A column name cannot travel as a parameter, so one that is not a field has to be refused
    // before any SQL is built from it.
    EXPECT_THROW(list->setGridFilter({{"1=1) OR (1", C::Equal, 1}}), data::ValidationError);
    // Clearing the filter puts back a condition that holds for each document, and the three rows
    // return.
    list->setGridFilter({});
    EXPECT_EQ(list->documents().sqlLine(5), "and ID_ENT_SORT is not null");
    EXPECT_EQ(numbers(list->documents()).size(), 3);

    // The lines listing: line 19 takes the filter.
    list->showLinesListing(true);
    // From here the grid filter and the period act on the listing, which is now the grid shown.
    data::Dataset& l = list->linesListing();
    EXPECT_EQ(numbers(l), (QStringList{"00001", "00001", "00002"}));
    // 1000 of goods plus 100 of transport. The seeded headers all carry these amounts, so the
    // current row does not matter.
    EXPECT_EQ(show(l.field("TOTAL").value()), "1100.00");
    // A fixed 19 % over the document and its transport.
    EXPECT_EQ(show(l.field("TTC").value()), "1309.00");
    // REF belongs to the article, not to the document header; CIM picks the cement line of 101.
    list->setGridFilter({{"REF", C::Equal, "CIM"}});
    EXPECT_EQ(numbers(l, "DESIGNATION"), QStringList{"Ciment 50 kg"});
    list->setGridFilter({{"REF", C::Equal, "x' OR '1'='1"}});
    EXPECT_TRUE(numbers(l).isEmpty());
    list->setGridFilter({});
    EXPECT_EQ(l.sqlLine(19), "AND ENTETE_SORTIES.ID_ENT_SORT is not null");
    list->setPeriod(QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(numbers(l), QStringList{"00002"});
    list->close();
    EXPECT_FALSE(l.isActive());
}

TEST_F(SalesListTest, OnlyAnUnlockedDocumentIsDeletedWithItsSettlement)
{
    exec("INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, ID_TIER, DATE_REGT, MONTANT, ID_ENTET_PIECE) "
         "VALUES (1, 1, 2, '2026-03-15', 500, 102)");
    exec("INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, ID_TIER, DATE_REGT, MONTANT, ID_ENTET_PIECE) "
         "VALUES (2, 1, 1, '2025-12-30', 100, 101)");
    dm->TR_VORTA.commitRetaining();

    ASSERT_TRUE(focus(101)); // locked: the refusal says why and how to free it
    EXPECT_FALSE(list->remove());
    EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(documents::list_texts::kLockedDocument)});
    EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE ID_ENT_SORT = 101").toInt(), 1);
    // Messages pile up, and the next check expects exactly one.
    ui.messages.clear();

    ASSERT_TRUE(focus(102));
    // The answer is queued before remove() asks its question.
    ui.confirmAnswers = {false};
    EXPECT_FALSE(list->remove());
    EXPECT_EQ(ui.messages, QStringList{"Confirmer la suppression"});
    // 102 was seeded unlocked, yet after the declined deletion it is stored as locked.
    EXPECT_EQ(committedValue("SELECT LOCKED FROM ENTETE_SORTIES WHERE ID_ENT_SORT = 102").toInt(), 1);

    ASSERT_TRUE(focus(102));
    // Frees 102 again through the lock column; still locked, it would be refused as 101 was.
    ASSERT_TRUE(list->doubleClick(true));
    ui.confirmAnswers = {true};
    EXPECT_TRUE(list->remove());
    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE ID_ENT_SORT = 102").toInt(), 0);
    // Lines and settlement must go with the header, or they would point at a document that no
    // longer exists.
    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM SORTIES WHERE ID_ENTETE = 102").toInt(), 0);
    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM REGL_TIERS WHERE ID_REGL = 1").toInt(), 0);
    // A settlement of the previous fiscal year is never searched.
    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM REGL_TIERS WHERE ID_REGL = 2").toInt(), 1);
}

TEST_F(SalesListTest, AClosedDocumentUnlocksOnlyForAUserWithTheRight)
{
    ASSERT_TRUE(focus(103)); // closed and locked
    // The argument tells whether the click fell on the lock column. 103 is closed as well as
    // locked, so the click alone does not free it.
    EXPECT_FALSE(list->doubleClick(true));
    EXPECT_EQ(ui.messages, QStringList{"Document verouillé"});
    EXPECT_EQ(value("SELECT LOCKED FROM ENTETE_SORTIES WHERE ID_ENT_SORT = 103").toInt(), 1);

    // The right is read again from the user's row, not from the login.
    db::executeSql(dm->T_GEST_DOS, "UPDATE USERS SET VEROUILLER = 1 WHERE ID_USERS = 7");
    // USERS is written through T_GEST_DOS, not TR_VORTA, so the change needs its own commit.
    dm->T_GEST_DOS.commitRetaining();
    ASSERT_TRUE(focus(103));
    EXPECT_TRUE(list->doubleClick(true));
    EXPECT_EQ(committedValue("SELECT LOCKED FROM ENTETE_SORTIES WHERE ID_ENT_SORT = 103").toInt(), 0);

    // Elsewhere than on the lock column a free document is locked, a locked one stays locked.
    ASSERT_TRUE(focus(103));
    EXPECT_TRUE(list->doubleClick(false));
    EXPECT_EQ(committedValue("SELECT LOCKED FROM ENTETE_SORTIES WHERE ID_ENT_SORT = 103").toInt(), 1);
    ASSERT_TRUE(focus(101));
    EXPECT_FALSE(list->doubleClick(false));
    EXPECT_EQ(value("SELECT LOCKED FROM ENTETE_SORTIES WHERE ID_ENT_SORT = 101").toInt(), 1);
    // Changing a locked document does nothing.
    EXPECT_FALSE(
        list->modify([](const EntryRequest&) { ADD_FAILURE() << "no entry screen for a locked document"; }));
}

TEST_F(SalesListTest, TheDeliveryNoteMentionGoesOnlyWhereNoObservationIs)
{
    ASSERT_TRUE(focus(101));
    // 101 is locked and still takes the mention, built from its own number and date: 00001 and
    // 2026-02-10.
    EXPECT_TRUE(list->addDeliveryNoteMention());
    EXPECT_EQ(committedValue("SELECT OBS FROM ENTETE_SORTIES WHERE ID_ENT_SORT = 101").toString(),
              "BL N° : 00001 DU : 10/02/2026");
    // OBS now holds the first mention, so a second call must leave it alone and return false.
    ASSERT_TRUE(focus(101));
    EXPECT_FALSE(list->addDeliveryNoteMention());
}

TEST_F(SalesListTest, VersExcelWritesTheGridShown)
{
    const QString base = programDir.filePath("ventes");
    // The name has no extension here, and ".xlsx" is added; the second export below already has it
    // and keeps its name.
    list->exportToExcel(base);
    excel::WorkbookReader documents(base + ".xlsx");
    auto sheet = documents.sheet(0);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->rowCount(), 4); // the header row and three documents
    // Sheet columns follow the field order of the dataset, so a field's index is also its column
    // in the sheet.
    const int numberColumn = list->documents().field("NUM_PIECE").index();
    EXPECT_EQ(sheet->cell(1, numberColumn).toString(), "00003");

    list->showLinesListing(true);
    list->exportToExcel(programDir.filePath("lignes.xlsx"));
    excel::WorkbookReader lines(programDir.filePath("lignes.xlsx"));
    auto listing = lines.sheet(0);
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->rowCount(), 4);
    // The heading is the caption of the column, not its field name.
    EXPECT_EQ(listing->cell(0, list->linesListing().field("NUM_PIECE").index()).toString(), "N° BONS");
}

TEST_F(SalesListTest, AddingPreparesTheHeaderAndACancelledDocumentLeavesNothing)
{
    {
        // The inner block closes the file, and so flushes it, before add() reads the sales
        // conditions.
        QFile conditions(programDir.filePath("Conditions_vente.txt"));
        ASSERT_TRUE(conditions.open(QIODevice::WriteOnly));
        conditions.write(QString("Marchandise payable à la livraison. ").repeated(10).toUtf8());
    }
    // The expectations sit inside the callback and would pass unnoticed if it were never called;
    // this flag proves that it ran.
    bool shown = false;
    list->add([&](const EntryRequest& r) {
        shown = true;
        EXPECT_EQ(r.kind, 1);
        EXPECT_TRUE(r.inserted);
        data::Dataset& h = dm->ENTET_SORTIES();
        EXPECT_TRUE(h.hasFlag(data::DatasetFlag::NewDocument)); // the add flag
        // A new document carries this provisional number until it is validated, which lets the
        // queries below find any leftover.
        EXPECT_EQ(h.field("NUM_PIECE").asString(), "00000");
        EXPECT_EQ(h.field("NATURE_SORTIE").asInt(), 1);
        // The last date of the kind, the settings' default depot and payment mode.
        EXPECT_EQ(h.field("DATE_PIECE").asDate(), QDate(2026, 5, 20));
        EXPECT_EQ(h.field("ID_MAGAZIN").asInt(), 1);
        EXPECT_EQ(h.field("ID_REGLEMENT").asInt(), 2);
        EXPECT_EQ(h.field("RC_RAISON_SOCIALE").asString(), "19/00-1234567B21");
        // The file holds 36 characters repeated ten times, 360 in all, so the text is cut to 254.
        EXPECT_EQ(h.field("OBS").asString().size(), 254);
        EXPECT_TRUE(h.field("OBS").asString().startsWith("Marchandise payable à la livraison."));

        SalesEntry e(*dm, ui, clock, login, entryOptions(r));
        e.show();
        ASSERT_TRUE(fill(e, 1, QDate(2026, 5, 20), 1, {{1, 5, "100", "19"}}));
        // The unfinished document is already a row in the table, so cancelling has to remove it,
        // not merely forget it.
        EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE NUM_PIECE = '00000'").toInt(), 1);
        e.cancel();
        e.close();
    });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(dm->ENTET_SORTIES().hasFlag(data::DatasetFlag::NewDocument));
    EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE NUM_PIECE = '00000'").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM SORTIES").toInt(), 3);
    EXPECT_EQ(numbers(list->documents()).size(), 3);

    // A screen closed without "Valider" or "Annuler" leaves nothing either.
    list->add([&](const EntryRequest& r) {
        SalesEntry e(*dm, ui, clock, login, entryOptions(r));
        ASSERT_TRUE(fill(e, 1, QDate(2026, 5, 20), 1, {{1, 5, "100", "19"}}));
    });
    // Commits whatever is pending, so that a leftover row would become visible to the committed
    // read below.
    dm->TR_VORTA.commitRetaining();
    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE NUM_PIECE = '00000'").toInt(), 0);
}

} // namespace
