/*
 * Runs datasets, their fields, sorts, filters and the Qt item model against a real Firebird file
 * named after the running test. The fixture creates two tables and puts one Dataset over each,
 * both on one transaction. A test then fills rows, sets parameters, opens, and compares the
 * dataset's buffer with what the tables hold. The checks read through that same transaction, so
 * they see posted rows that were not committed. The selects are given as numbered lines, and many
 * tests work by replacing one line and reopening. The Event test alone needs no database.
 */
#include "core/dataset/dataset.h"
#include "core/dataset/dataset_model.h"
#include "core/dataset/sort_line.h"
#include "core/testing/db_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::data;

namespace {

class DatasetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The file takes the name of the running test, so tests of this fixture do not meet in one
        // file.
        QString path =
            QDir(test::tempRoot())
                .absoluteFilePath(
                    QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                    ".fdb");
        db = test::createEmptyDatabase(path);
        tr = std::make_unique<db::Transaction>(*db);
        // The order of the columns counts: fillHeaders inserts with no column list, so its four
        // values must follow this order.
        db::executeSql(*tr, "CREATE TABLE HDR (ID_H INTEGER NOT NULL PRIMARY KEY, NUM VARCHAR(12), "
                            "NATURE SMALLINT, TOTAL NUMERIC(18,2))");
        db::executeSql(*tr,
                       "CREATE TABLE LIN (ID_L INTEGER NOT NULL PRIMARY KEY, ID_H INTEGER, "
                       "QTE DOUBLE PRECISION, PU NUMERIC(18,2), REMISE NUMERIC(18,2), HT NUMERIC(18,2))");
        db::executeSql(*tr, "CREATE GENERATOR HDR_ID_H_GEN");
        db::executeSql(*tr, "CREATE GENERATOR LIN_ID_L_GEN");
        // Firebird carries out table and generator creation at commit, so this must come before a
        // statement that uses them is prepared. Retaining keeps the same transaction open for the
        // datasets built next.
        tr->commitRetaining();
        hdr = std::make_unique<Dataset>("HDR", *tr);
        hdr->setSelectSql(
            {"select * from HDR", "where NATURE = :NATURE", "and ID_H is not null", "order by ID_H"});
        hdr->setUpdateTable("HDR", "ID_H");
        hdr->setKeyGenerator("ID_H", "HDR_ID_H_GEN");
        lin = std::make_unique<Dataset>("LIN", *tr);
        lin->setSelectSql({"select * from LIN", "where ID_H = :ID", "order by ID_L"});
        lin->setUpdateTable("LIN", "ID_L");
        lin->setKeyGenerator("ID_L", "LIN_ID_L_GEN");
    }
    void fillHeaders(int n)
    {
        db::Query q(*tr, QString("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                                 "INSERT INTO HDR VALUES (GEN_ID(HDR_ID_H_GEN, 1), LPAD(:I, 5, '0'), 1, :I); "
                                 "I = I + 1; END END")
                             .arg(n));
        q.executeRaw();
    }
    // A step of 0 reads the generator without moving it. Generators stand outside transactions, so
    // a number drawn for a row that was then cancelled still counts here.
    qint64 genValue(const QString& g)
    {
        return db::selectValue(*tr, "SELECT GEN_ID(" + g + ", 0) FROM RDB$DATABASE").toLongLong();
    }

    // Members are destroyed from the last to the first: the datasets go before the transaction
    // they use, and the transaction before the database, from which it unregisters itself in its
    // destructor.
    std::unique_ptr<db::Database> db;
    std::unique_ptr<db::Transaction> tr;
    std::unique_ptr<Dataset> hdr, lin;
};

} // namespace

TEST_F(DatasetTest, OpensLazilyAndFetchesOnDemand)
{
    fillHeaders(1000);
    hdr->setParam("NATURE", 1);
    hdr->setPacketSize(100);
    hdr->open();
    // Opening reads one packet, not the 1000 rows.
    EXPECT_EQ(hdr->recordCount(), 100);
    EXPECT_TRUE(hdr->canFetchMore());
    EXPECT_TRUE(hdr->locate("NUM", "00250"));
    // Row 250 lies past the first packet, so locate had to fetch. Only a lower bound is checked,
    // as locate may read beyond the row it finds.
    EXPECT_GE(hdr->recordCount(), 250);
    hdr->last();
    EXPECT_EQ(hdr->recordCount(), 1000);
    EXPECT_EQ(hdr->field("NUM").asString(), "01000");
    EXPECT_FALSE(hdr->canFetchMore());
    // A parameter left unset selects nothing.
    hdr->close();
    // With no value the condition compares NATURE with NULL, which is true for no row, so the
    // reopened list is empty instead of complete.
    hdr->clearParams();
    hdr->open();
    EXPECT_TRUE(hdr->isEmpty());
}

TEST_F(DatasetTest, KeysAreDrawnAtCreationOrAtPost)
{
    hdr->setParam("NATURE", 1);
    hdr->open();
    // The two checks below count from this value: the number must move at append and must not come
    // back at cancel.
    qint64 before = genValue("HDR_ID_H_GEN");
    hdr->append();
    EXPECT_EQ(hdr->field("ID_H").asInt(), before + 1); // drawn before any rule runs
    hdr->cancel();
    EXPECT_EQ(genValue("HDR_ID_H_GEN"), before + 1); // a cancelled insert leaves a gap

    // A key set by the caller stays.
    hdr->beforeInsert.clear();
    hdr->append();
    // append has already put a drawn number in ID_H; the post must write 500 in its place.
    hdr->field("ID_H").setValue(500);
    hdr->field("NATURE").setValue(1);
    hdr->post();
    EXPECT_EQ(db::selectValue(*tr, "SELECT COUNT(*) FROM HDR WHERE ID_H = 500").toInt(), 1);

    // On-post datasets touch the generator only when the record is really written.
    lin->setKeyGenerator("ID_L", "LIN_ID_L_GEN", KeyMoment::OnPost);
    lin->setParam("ID", 500);
    lin->open();
    qint64 lbefore = genValue("LIN_ID_L_GEN");
    lin->append();
    // With OnPost the key stays null while the row is being filled, which is why the cancel that
    // follows leaves the generator where it was.
    EXPECT_TRUE(lin->field("ID_L").isNull());
    lin->cancel();
    EXPECT_EQ(genValue("LIN_ID_L_GEN"), lbefore);
    lin->append();
    lin->field("ID_H").setValue(500);
    lin->post();
    // lbefore + 1 also proves that the cancelled append before this one drew no number.
    EXPECT_EQ(lin->field("ID_L").asInt(), lbefore + 1);
}

TEST_F(DatasetTest, EditPostCancelAndDeleteWriteThrough)
{
    fillHeaders(3);
    hdr->setParam("NATURE", 1);
    hdr->open();
    hdr->moveTo(1);
    // Row index 1 is the second row, '00002', whose TOTAL is 2. The text carries a blank between
    // the thousands and three decimals, and the stored amount is 1234.57: 1234.565 rounded to the
    // column's two decimals, the half going up.
    hdr->field("TOTAL").setValue(QString("1 234.565"));
    // Assigning a field is enough to put the dataset in the Edit state; no separate call is made.
    EXPECT_EQ(hdr->state(), DatasetState::Edit);
    EXPECT_EQ(hdr->field("TOTAL").oldValue().value<Money>(), Money::fromInt(2));
    hdr->post();
    EXPECT_EQ(db::selectValue(*tr, "SELECT TOTAL FROM HDR WHERE NUM = '00002'").value<Money>(),
              *Money::parse("1234.57"));
    hdr->field("NUM").setValue("X");
    // Cancel must bring back the text as last posted, '00002', and leave the row current, since
    // remove then deletes it.
    hdr->cancel();
    EXPECT_EQ(hdr->field("NUM").asString(), "00002");
    hdr->remove();
    EXPECT_EQ(hdr->recordCount(), 2);
    EXPECT_EQ(db::selectValue(*tr, "SELECT COUNT(*) FROM HDR").toInt(), 2);
    // Text that is not an amount is refused when it is assigned, without waiting for the post.
    EXPECT_THROW(hdr->field("TOTAL").setValue("abc"), ValidationError);
    // Scrolling away from a changed row posts it, as leaving a grid row does.
    hdr->first();
    hdr->field("NUM").setValue("Y");
    hdr->next();
    EXPECT_EQ(db::selectValue(*tr, "SELECT COUNT(*) FROM HDR WHERE NUM = 'Y'").toInt(), 1);
}

// The insert and modify statements are built once and kept: they must follow the columns the select
// gives after a reopen, the read-only columns and the key, and OLD_ names must keep reading the row as it
// was before the edit.
TEST_F(DatasetTest, WriteStatementsFollowTheColumnsReadOnlyListAndKey)
{
    fillHeaders(2);
    // Leaves TOTAL out of the select, so that the statements built on this first open do not know
    // the column.
    hdr->setSqlLine(0, "select ID_H, NUM, NATURE from HDR");
    hdr->setParam("NATURE", 1);
    hdr->open();
    hdr->field("NUM").setValue("A");
    hdr->post();
    hdr->append();
    hdr->field("NATURE").setValue(1);
    hdr->post(); // the kept insert: TOTAL is not selected, so not written
    const QVariant first = hdr->field("ID_H").value();
    // A null TOTAL shows that the insert named only the selected columns.
    EXPECT_TRUE(db::selectValue(*tr, "SELECT TOTAL FROM HDR WHERE ID_H = :I", {{"I", first}}).isNull());

    // The select now gives TOTAL: the same dataset writes it.
    hdr->close();
    hdr->restoreSqlLine(0);
    hdr->open();
    // This insert must name TOTAL, although the one built before the reopen did not.
    hdr->append();
    hdr->field("NATURE").setValue(1);
    hdr->field("TOTAL").setValue(QString("7"));
    hdr->post();
    const QVariant second = hdr->field("ID_H").value();
    EXPECT_EQ(db::selectValue(*tr, "SELECT TOTAL FROM HDR WHERE ID_H = :I", {{"I", second}}).value<Money>(),
              Money::fromInt(7));

    // Made read-only after it was written once: an edit leaves the stored value alone.
    hdr->setReadOnlyColumns({"TOTAL"});
    // The field still takes the value; it is the modify statement that must leave the column out.
    hdr->field("TOTAL").setValue(QString("9"));
    hdr->field("NUM").setValue("B");
    hdr->post();
    // One text checks both columns: NUM has changed to B while TOTAL still reads 7.00, not 9.00.
    EXPECT_EQ(db::selectValue(*tr, "SELECT NUM || '/' || TOTAL FROM HDR WHERE ID_H = :I", {{"I", second}})
                  .toString(),
              "B/7.00");

    // A changed key: the row is found by its value before the edit.
    hdr->setReadOnlyColumns({});
    // Two filled rows and two appends make second 4, so the key becomes 104. The update has to
    // search for 4, the value before the edit; a search for 104 would match no row.
    hdr->field("ID_H").setValue(second.toInt() + 100);
    hdr->post();
    EXPECT_EQ(db::selectValue(*tr, "SELECT COUNT(*) FROM HDR WHERE ID_H = :I", {{"I", second.toInt() + 100}})
                  .toInt(),
              1);
    // The old key is gone, so the row was moved and not copied.
    EXPECT_EQ(db::selectValue(*tr, "SELECT COUNT(*) FROM HDR WHERE ID_H = :I", {{"I", second}}).toInt(), 0);
}

TEST_F(DatasetTest, FieldRulesCascadeOnceWithTheirRunningMark)
{
    // HT = QTE x PU - REMISE; changing HT back-computes the discount. Each rule marks itself so
    // that the rule it triggers does not run back into it.
    lin->setParam("ID", 1);
    Field& qte = lin->defineField("QTE");
    Field& pu = lin->defineField("PU");
    Field& remise = lin->defineField("REMISE");
    Field& ht = lin->defineField("HT");
    int htRuns = 0, remiseRuns = 0;
    // Sets HT from the other three fields. It stops when HT's own rule is running, because then HT
    // is the value the user typed and REMISE is the one to adapt.
    auto recompute = [&](Field&) {
        if (ht.isRunning())
            return;
        // Marks REMISE, not HT, while HT is assigned: HT's handler sees the mark and does not work
        // out the discount again. The mark ends with the scope.
        RunningMark mark(remise);
        ht.set((lin->field("PU").asMoney() * lin->field("QTE").asDouble() - lin->field("REMISE").asMoney())
                   .rounded(2));
    };
    qte.onChange.add(recompute);
    pu.onChange.add(recompute);
    remise.onChange.add([&](Field& f) {
        // Counted before the guard, so the count shows every call of the handler, even one that
        // returns at once.
        ++remiseRuns;
        if (f.isRunning())
            return;
        recompute(f);
    });
    ht.onChange.add([&](Field&) {
        ++htRuns;
        if (remise.isRunning())
            return;
        // While this mark stands, the change of REMISE below calls recompute, which finds HT
        // running and returns. Without it the two rules would call each other.
        RunningMark mark(ht);
        lin->field("REMISE").set(
            (lin->field("PU").asMoney() * lin->field("QTE").asDouble() - lin->field("HT").asMoney())
                .rounded(2));
    });
    lin->open();
    lin->append();
    lin->field("QTE").setValue(3.0);
    lin->field("PU").setValue(QVariant::fromValue(*Money::parse("10.10")));
    EXPECT_EQ(lin->field("HT").asMoney(), *Money::parse("30.30"));
    // The assignments of QTE and PU have already run the rules, so the counts start again for the
    // one change under test.
    htRuns = remiseRuns = 0;
    // HT's handler runs and sets REMISE to 3 x 10.10 - 30.00 = 0.30. REMISE's handler then runs
    // and calls recompute, which returns because HT is marked. Each handler has run once, and HT
    // keeps the 30.00 typed.
    lin->field("HT").setValue(QVariant::fromValue(*Money::parse("30.00")));
    EXPECT_EQ(lin->field("REMISE").asMoney(), *Money::parse("0.30"));
    EXPECT_EQ(htRuns, 1);
    EXPECT_EQ(remiseRuns, 1);
    EXPECT_EQ(lin->field("HT").asMoney(), *Money::parse("30.00"));
    // The mark must be gone after the cascade, or the next change would skip its rule.
    EXPECT_FALSE(ht.isRunning());
}

TEST_F(DatasetTest, DetailFollowsItsMaster)
{
    fillHeaders(2);
    db::executeSql(*tr, "INSERT INTO LIN (ID_L, ID_H, QTE) VALUES (1, 1, 5)");
    db::executeSql(*tr, "INSERT INTO LIN (ID_L, ID_H, QTE) VALUES (2, 2, 7)");
    db::executeSql(*tr, "INSERT INTO LIN (ID_L, ID_H, QTE) VALUES (3, 2, 8)");
    // The detail's parameter ID takes its value from the master's ID_H.
    lin->setMaster(hdr.get(), {{"ID", "ID_H"}});
    hdr->setParam("NATURE", 1);
    hdr->open();
    lin->setParam("ID", hdr->field("ID_H").value());
    lin->open();
    EXPECT_EQ(lin->recordCount(), 1);
    hdr->next();
    EXPECT_EQ(lin->recordCount(), 2);
    hdr->close();
    // Closing the master closes its detail too, so no lines stay shown for a header that is gone.
    EXPECT_FALSE(lin->isActive());
}

TEST_F(DatasetTest, GridFilterIsParameterised)
{
    fillHeaders(5);
    hdr->setParam("NATURE", 1);
    hdr->open();
    // The value holds quotes and an OR: pasted into the text it would select every row. It must
    // travel as a parameter and be compared as plain text, which matches no NUM.
    hdr->applyFilter(2, {{"NUM", FilterCondition::Equal, "x' OR '1'='1"}});
    EXPECT_TRUE(hdr->sqlLine(2).startsWith("And ("));
    EXPECT_FALSE(hdr->sqlLine(2).contains("OR '1'"));
    // applyFilter changes the select's line only; the rows follow at the next open.
    hdr->reopen();
    EXPECT_TRUE(hdr->isEmpty());
    hdr->applyFilter(
        2, {{"TOTAL", FilterCondition::GreaterOrEqual, "3"}, {"NUM", FilterCondition::Contains, "0"}});
    hdr->reopen();
    // TOTAL >= 3 keeps rows 3, 4 and 5, and each NUM contains a 0, so both conditions together
    // give three rows.
    EXPECT_EQ(hdr->recordCount(), 3);
    // A column name cannot be a parameter and goes into the text itself, so a name that is not a
    // column is refused.
    EXPECT_THROW(hdr->applyFilter(2, {{"NUM) OR (1=1", FilterCondition::Equal, 1}}), ValidationError);
    // An empty list of conditions gives the line its original text back.
    hdr->applyFilter(2, {});
    EXPECT_EQ(hdr->sqlLine(2), "and ID_H is not null");
    hdr->reopen();
    EXPECT_EQ(hdr->recordCount(), 5);
}

// A sort names the grid's own columns; what a column's name might smuggle in is refused, and the rows
// come back in the order asked.
TEST_F(DatasetTest, ServerSortNamesTheDatasetsOwnColumns)
{
    fillHeaders(4);
    // Makes a tie, so that the second sort key decides something: the totals become 10, 2, 10 and
    // 4. By TOTAL, then NUM descending, the order is 2, 4, then 3 before 1.
    db::executeSql(*tr, "UPDATE HDR SET TOTAL = 10 WHERE ID_H IN (1, 3)");
    hdr->setParam("NATURE", 1);
    hdr->open();
    // Each case gives the sort keys, the exact order line expected and the resulting ID_H values.
    // The key "total" is in lower case on purpose: the line must use the column's own name.
    const struct
    {
        const char* name;
        std::vector<SortKey> keys;
        const char* line;
        std::vector<int> ids;
    } cases[] = {
        {"no column: the default order", {}, "order by ID_H", {1, 2, 3, 4}},
        {"one column descending", {{"ID_H", true}}, "ORDER BY \"ID_H\" DESC", {4, 3, 2, 1}},
        {"two columns, the second descending",
         {{"total", false}, {"NUM", true}},
         "ORDER BY \"TOTAL\", \"NUM\" DESC",
         {2, 4, 3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        applySort(*hdr, 3, c.keys);
        EXPECT_EQ(hdr->sqlLine(3), c.line);
        hdr->reopen();
        std::vector<int> ids;
        for (hdr->first(); !hdr->eof(); hdr->next())
            ids.push_back(hdr->field("ID_H").asInt());
        EXPECT_EQ(ids, c.ids);
    }
    // Back to the default line first, so that the check after the loop can tell that a refused
    // sort left it untouched.
    applySort(*hdr, 3, {});
    for (const char* hostile : {"ID_H; DELETE FROM HDR", "ID_H DESC, (SELECT 1)", "NOPE"}) {
        SCOPED_TRACE(hostile);
        EXPECT_THROW(applySort(*hdr, 3, {{hostile, false}}), ValidationError);
    }
    EXPECT_EQ(hdr->sqlLine(3), "order by ID_H");
}

TEST_F(DatasetTest, ModelShowsFormattedFieldsAndEditsThroughThem)
{
    fillHeaders(250);
    hdr->setParam("NATURE", 1);
    hdr->defineField("TOTAL").setDisplayLabel("Total HT");
    hdr->defineField("NATURE").setVisible(false);
    hdr->setPacketSize(100);
    // The model is attached before the open, so it has to learn its columns and rows from the
    // dataset as it opens.
    DatasetModel model(hdr.get());
    hdr->open();
    // The hidden NATURE takes no column: the model shows ID_H, NUM and TOTAL, so column 2 is
    // TOTAL.
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Total HT");
    EXPECT_EQ(model.rowCount(), 100);
    EXPECT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 200);
    // Changes the row behind the dataset's back; refresh must read the current row again before
    // the model can show the new amount.
    db::executeSql(*tr, "UPDATE HDR SET TOTAL = 1234567.5 WHERE ID_H = 1");
    hdr->first();
    hdr->refresh();
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "1 234 567.50");
    // Row 3 of the model is ID_H 4, which the last check reads back.
    EXPECT_TRUE(model.setData(model.index(3, 1), "Z"));
    // A refused value gives false and a message in lastError instead of an exception. The NUM
    // typed just before is kept, and the post still writes it.
    EXPECT_FALSE(model.setData(model.index(3, 2), "pas un nombre"));
    EXPECT_FALSE(model.lastError().isEmpty());
    hdr->post();
    EXPECT_EQ(db::selectValue(*tr, "SELECT NUM FROM HDR WHERE ID_H = 4").toString(), "Z");
}

TEST_F(DatasetTest, CalculatedAndLookupFields)
{
    fillHeaders(3);
    db::executeSql(*tr, "INSERT INTO LIN (ID_L, ID_H, QTE, PU) VALUES (1, 2, 4, 2.50)");
    hdr->setParam("NATURE", 1);
    hdr->open();
    lin->setParam("ID", 2);
    lin->addCalculatedField("MONTANT", FieldKind::Money);
    // The line's ID_H is looked for in the ID_H of HDR, and the field shows that row's NUM: 2
    // gives '00002'.
    lin->addLookupField("NUM_PIECE", FieldKind::Text, "ID_H", hdr.get(), "ID_H", "NUM");
    lin->onCalcFields.add(
        [](Dataset& d) { d.field("MONTANT").set(d.field("PU").asMoney() * d.field("QTE").asDouble()); });
    lin->open();
    // 2.50 x 4 = 10; after the edit below, 2.50 x 6 = 15.
    EXPECT_EQ(lin->field("MONTANT").asMoney(), Money::fromInt(10));
    EXPECT_EQ(lin->field("NUM_PIECE").asString(), "00002");
    lin->field("QTE").setValue(6.0);
    EXPECT_EQ(lin->field("MONTANT").asMoney(), Money::fromInt(15)); // follows the edit at once
    lin->post();
    // Calculated and lookup fields are never written.
    EXPECT_FALSE(lin->insertSql().contains("MONTANT"));
    EXPECT_FALSE(lin->modifySql().contains("NUM_PIECE"));
}

TEST_F(DatasetTest, LocateReadsOnlyAsFarAsTheRowAndNothingForARowNotListed)
{
    fillHeaders(1000); // ID_H = TOTAL = I, NUM = LPAD(I, 5, '0')
    // One locate on the 1000 rows. foundAt checks where it lands and fetched how many rows it had
    // to read. With ID_H descending, 250 is at row 750 (1000 is row 0), so 751 rows are read. A
    // value not in the list costs nothing beyond the first 100 rows, unless the server cannot be
    // asked, and then all 1000 are read.
    struct Case
    {
        const char* what;
        const char* select; // first line of the select
        const char* order;
        std::vector<FilterCondition> filter;
        const char* field;
        QVariant value;
        bool caseInsensitive;
        int foundAt; // row of the match, -1 when none
        int fetched; // rows in the buffer afterwards
    };
    const char* all = "select * from HDR";
    const char* unnamed = "select HDR.*, TOTAL * 2 from HDR"; // a column a derived table refuses
    // With this filter the descending list runs from 500 to 1: key 700 is left out, and key 150 is
    // at row 350.
    const std::vector<FilterCondition> upTo500{{"TOTAL", FilterCondition::LessOrEqual, 500}};
    const Case cases[] = {
        {"a key past the first packet", all, "order by ID_H", {}, "ID_H", 250, false, 249, 250},
        {"the same key, descending", all, "order by ID_H desc", {}, "ID_H", 250, false, 750, 751},
        {"a key the list does not hold", all, "order by ID_H", {}, "ID_H", 5000, false, -1, 100},
        {"a key the grid filter leaves out", all, "order by ID_H desc", upTo500, "ID_H", 700, false, -1, 100},
        {"a key the grid filter keeps", all, "order by ID_H desc", upTo500, "ID_H", 150, false, 350, 351},
        {"a key within the first packet", all, "order by ID_H desc", {}, "ID_H", 950, false, 50, 100},
        {"a text", all, "order by ID_H", {}, "NUM", "00420", false, 419, 420},
        {"a text not listed", all, "order by ID_H", {}, "NUM", "0042", false, -1, 100},
        {"a text regardless of case", all, "order by ID_H", {}, "NUM", "00420", true, 419, 420},
        {"a select the server cannot wrap", unnamed, "order by ID_H", {}, "ID_H", 300, false, 299, 300},
        {"not listed, in a select the server cannot wrap",
         unnamed,
         "order by ID_H",
         {},
         "ID_H",
         5000,
         false,
         -1,
         1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hdr->close();
        hdr->setSelectSql({c.select, "where NATURE = :NATURE", "and ID_H is not null", c.order});
        hdr->setParam("NATURE", 1);
        hdr->applyFilter(2, c.filter);
        hdr->setPacketSize(100);
        hdr->open();
        // Starts from row 3, so that a locate that finds nothing can be seen to leave the position
        // alone.
        hdr->moveTo(3);
        DatasetModel model(hdr.get());
        int insertions = 0;
        // Counts how often the model announces new rows, to tell one large batch from a string of
        // packets.
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
        const bool found = hdr->locate(c.field, c.value, c.caseInsensitive);
        EXPECT_EQ(found, c.foundAt >= 0);
        EXPECT_EQ(hdr->recNo(), c.foundAt >= 0 ? c.foundAt : 3);
        EXPECT_EQ(hdr->recordCount(), c.fetched);
        EXPECT_EQ(model.rowCount(), c.fetched);
        // The rows read on the way arrive in large batches, not packet after packet.
        EXPECT_LE(insertions, 1);
        if (found) {
            // Compared as text, because the field's value need not have the same number type as
            // the int in the table.
            EXPECT_EQ(hdr->field(c.field).value().toString(), c.value.toString());
        }
    }
}

TEST_F(DatasetTest, LocateOnACalculatedFieldFetchesUntilTheRowIsComputed)
{
    fillHeaders(300);
    hdr->addCalculatedField("DOUBLE", FieldKind::Money);
    hdr->onCalcFields.add(
        [](Dataset& d) { d.field("DOUBLE").set(d.field("TOTAL").asMoney() + d.field("TOTAL").asMoney()); });
    hdr->setParam("NATURE", 1);
    hdr->setPacketSize(100);
    hdr->open();
    // DOUBLE is twice TOTAL, so 450 belongs to row 225, past the first packets. The server knows
    // nothing of this field, so the rows must be fetched and calculated to be compared.
    ASSERT_TRUE(hdr->locate("DOUBLE", QVariant::fromValue(Money::fromInt(450))));
    EXPECT_EQ(hdr->field("ID_H").asInt(), 225);
    // No TOTAL doubled gives 1: all 300 rows are read before the answer is no, and the current row
    // stays at 225.
    EXPECT_FALSE(hdr->locate("DOUBLE", QVariant::fromValue(Money::fromInt(1))));
    EXPECT_EQ(hdr->recordCount(), 300);
    EXPECT_EQ(hdr->field("ID_H").asInt(), 225);
}

TEST_F(DatasetTest, SelectsRowAsksTheListWithItsParametersAndFilter)
{
    fillHeaders(20);
    hdr->setParam("NATURE", 1);
    hdr->open();
    // Keeps the totals from 11 to 20, so key 15 is listed and key 5 is not, although its row
    // exists.
    hdr->applyFilter(2, {{"TOTAL", FilterCondition::Greater, 10}});
    hdr->reopen();
    EXPECT_EQ(hdr->selectsRow("ID_H", 15), std::optional<bool>(true));
    EXPECT_EQ(hdr->selectsRow("ID_H", 5), std::optional<bool>(false));  // the filter leaves it out
    EXPECT_EQ(hdr->selectsRow("ID_H", 99), std::optional<bool>(false)); // no such row
    EXPECT_EQ(hdr->selectsRow("ID_H", QVariant()), std::optional<bool>(false));
    // No reopen follows: the buffer still holds the rows of NATURE 1, yet the answer must come
    // from the new parameter.
    hdr->setParam("NATURE", 2); // asked with the parameters as they are now
    EXPECT_EQ(hdr->selectsRow("ID_H", 15), std::optional<bool>(false));
}

TEST(DatasetEvent, EveryInstallerKeepsItsHandlerAndRemovesOnlyItsOwn)
{
    Event<int&> event;
    std::vector<std::string> ran;
    EXPECT_FALSE(event);
    // add returns the number by which this handler alone can be removed later.
    const auto first = event.add([&](int& v) {
        ran.push_back("first");
        v += 1;
    });
    event.add([&](int& v) {
        ran.push_back("second");
        v *= 10;
    });
    // 0 stands for nothing installed.
    EXPECT_EQ(event.add({}), 0u); // an empty handler is not installed
    int value = 1;
    event(value);
    // The order of the handlers shows in the result: (1 + 1) x 10 = 20, while the other order
    // would give 11. Handlers receive the same int by reference.
    EXPECT_EQ(value, 20);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));

    event.remove(first);
    ran.clear();
    event(value);
    EXPECT_EQ(ran, std::vector<std::string>{"second"});

    // A refusal stops the handlers after it, as a refused rule stops a post.
    event.add([&](int&) { throw ValidationError("refusé"); });
    event.add([&](int&) { ran.push_back("never"); });
    ran.clear();
    EXPECT_THROW(event(value), ValidationError);
    EXPECT_EQ(ran, std::vector<std::string>{"second"});
}

TEST_F(DatasetTest, NamedSlotsReplaceTheirLineAndFlagsAreScoped)
{
    fillHeaders(5);
    hdr->setSelectSql(hdr->selectSql(), {{"FILTER", 2}, {"ORDER", 3}});
    hdr->setParam("NATURE", 1);
    hdr->open();
    hdr->setSlot("ORDER", "order by ID_H desc");
    hdr->applyFilter("FILTER", {{"TOTAL", FilterCondition::LessOrEqual, 2}});
    hdr->reopen();
    // Rows 1 and 2 pass the filter, and the descending order puts TOTAL 2 first.
    EXPECT_EQ(hdr->recordCount(), 2);
    EXPECT_EQ(hdr->field("TOTAL").asInt(), 2);
    hdr->restoreSlot("ORDER");
    hdr->applyFilter("FILTER", {});
    EXPECT_EQ(hdr->slotText("ORDER"), "order by ID_H");
    EXPECT_EQ(hdr->slotText("FILTER"), hdr->defaultSlotText("FILTER"));
    EXPECT_THROW(hdr->setSlot("NOPE", "x"), std::out_of_range);
    // The select has four lines, 0 to 3, so 4 is the first index refused.
    EXPECT_THROW(hdr->declareSlot("PAST_END", 4), std::out_of_range);

    {
        // Both scopes set their flag for the block only, and the checks after it find the flags
        // cleared.
        QuietScope quiet(*hdr);
        FlagScope added(*hdr, DatasetFlag::NewDocument);
        EXPECT_TRUE(hdr->quiet());
        EXPECT_TRUE(hdr->hasFlag(DatasetFlag::NewDocument));
        EXPECT_FALSE(hdr->hasFlag(DatasetFlag::EntrySerials));
    }
    EXPECT_FALSE(hdr->quiet());
    EXPECT_FALSE(hdr->hasFlag(DatasetFlag::NewDocument));
}

TEST_F(DatasetTest, AssigningWithoutRulesSkipsOnlyThatFieldsHandlers)
{
    lin->open();
    lin->append();
    int changes = 0;
    lin->field("QTE").onChange.add([&](Field&) { ++changes; });
    lin->field("QTE").setValue(2.0);
    // The value is stored but onChange is not raised, so changes stays at 1.
    lin->field("QTE").setValueWithoutRules(3.0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(lin->field("QTE").asDouble(), 3.0);
    lin->cancel();
}

TEST_F(DatasetTest, AnOpenOnTheSameColumnsKeepsItsFieldsAndAnotherSelectBuildsThemAgain)
{
    fillHeaders(3);
    db::executeSql(*tr, "UPDATE HDR SET NATURE = 2 WHERE ID_H = 3");
    hdr->setParam("NATURE", 1);
    hdr->open();
    // The address is kept to check that a reopen reuses the Field object: code holding a Field
    // pointer must be able to go on using it.
    Field* num = &hdr->field(QLatin1String("NUM"));
    EXPECT_EQ(num->asString(), "00001");
    EXPECT_EQ(&hdr->field("num"), num);

    // New parameters, the same columns: the same fields, reading the new rows.
    hdr->close();
    hdr->setParam("NATURE", 2);
    hdr->open();
    EXPECT_EQ(&hdr->field(QLatin1String("NUM")), num);
    EXPECT_EQ(num->asString(), "00003");
    EXPECT_EQ(hdr->recordCount(), 1);

    // A select without the column: neither name finds it any more, and it comes back with the column.
    hdr->close();
    hdr->setSqlLine(0, "select ID_H, NATURE from HDR");
    hdr->open();
    // Lookup by QLatin1String and by QString are both checked, so neither may still find a column
    // that has left the select.
    EXPECT_EQ(hdr->findField(QLatin1String("NUM")), nullptr);
    EXPECT_THROW(hdr->field(QLatin1String("NUM")), std::out_of_range);
    EXPECT_EQ(hdr->findField("NUM"), nullptr);
    hdr->close();
    hdr->restoreSqlLine(0);
    hdr->open();
    // The field returns at the same address, so it was kept aside while its column was missing and
    // not destroyed.
    EXPECT_EQ(&hdr->field(QLatin1String("NUM")), num);
    EXPECT_EQ(num->asString(), "00003");
}
