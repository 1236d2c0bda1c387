/*
 * Checks the database layer against real Firebird files, from exact values and error categories to
 * savepoints, reused statements and cancellation. Each fixture test works on its own file with a
 * schema already committed, and reaches it through Transaction, Query and the free helper
 * functions. What was written is read back with SQL, so the checks rest on what the engine holds
 * and not on what the client sent. Tests about locks open a second Database on the same path, and
 * those that drop the file first disconnect the fixture's own attachment.
 */
#include "core/db/cancel.h"
#include "core/db/database.h"
#include "core/db/savepoint.h"
#include "core/db/write_mode.h"
#include "core/money/money.h"
#include "core/testing/db_fixture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vorta;
using namespace vorta::db;

namespace {

// Transactions and queries are locals of the test bodies, so they are destroyed before the db
// member they work on. Keep that order: a Transaction stored in the fixture after db would be
// fine, one declared before it would outlive its database.
class DatabaseTest : public ::testing::Test
{
protected:
    // The file takes the name of the running test, which is unique within the suite, so tests do
    // not share rows, generator values or schema changes.
    void SetUp() override
    {
        path = QDir(test::tempRoot())
                   .absoluteFilePath(
                       QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                       ".fdb");
        db = test::createEmptyDatabase(path);
        Transaction tr(*db);
        // MONTANT keeps two decimals and PRIX four. Money itself counts in ten-thousandths, so
        // PRIX takes it unchanged while MONTANT makes it round. NOM and MONTANT may be null, which
        // lets tests insert only the columns they need.
        executeSql(tr, "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOM VARCHAR(40), "
                       "MONTANT NUMERIC(18,2), PRIX NUMERIC(18,4), QTE DOUBLE PRECISION, D DATE, "
                       "TS TIMESTAMP, OBS BLOB SUB_TYPE TEXT, IMG BLOB SUB_TYPE BINARY, CODE CHAR(5))");
        executeSql(tr, "CREATE TABLE CHILD (ID INTEGER NOT NULL PRIMARY KEY, ID_T INTEGER REFERENCES T(ID))");
        executeSql(tr, "CREATE GENERATOR T_ID_GEN");
        executeSql(tr, "CREATE EXCEPTION RUPTURE_STOCK 'Rupture de stock'");
        // Firebird finishes schema changes at commit, and other transactions see the tables only
        // from then on.
        tr.commit();
    }
    // Leaves the commit to the caller, since several tests depend on the row still being pending.
    // The columns other than ID and NOM stay null.
    void insertRow(Transaction& tr, int id, const QString& nom)
    {
        executeSql(tr, "INSERT INTO T (ID, NOM) VALUES (:ID, :NOM)", {{"ID", id}, {"NOM", nom}});
    }

    QString path;
    std::unique_ptr<Database> db;
};

} // namespace

TEST_F(DatabaseTest, ValuesRoundTripExactly)
{
    Transaction tr(*db);
    Query ins(tr, "INSERT INTO T (ID, NOM, MONTANT, PRIX, QTE, D, TS, OBS, IMG, CODE) "
                  "VALUES (:ID, :NOM, :MONTANT, :PRIX, :QTE, :D, :TS, :OBS, :IMG, :CODE)");
    const QString arabic = QString::fromUtf8("شركة الأمل للتجارة");
    // 100000 bytes are more than one blob segment can carry (65535), so the image has to be
    // written and read in pieces. As 7 is odd, i * 7 runs through all 256 byte values, zero
    // included, which shows up any handling of the data as text.
    QByteArray image(100000, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7);
    // Each call binds one parameter by name and gives the query back, so the bindings chain.
    ins("ID", 1)("NOM", QString::fromUtf8("Société Générale — é à ç"))(
        "MONTANT", QVariant::fromValue(*Money::parse("12345678901234.56")))(
        "PRIX", QVariant::fromValue(*Money::parse("-0.0001")))("QTE", 2.5)("D", QDate(2026, 2, 28))(
        "TS", QDateTime(QDate(2026, 12, 15), QTime(23, 59, 58, 123)))("OBS", arabic)("IMG", image)("CODE",
                                                                                                   "AB");
    ins.execute();
    // Second run of the same query object with every parameter bound again. An empty QVariant
    // becomes NULL, and the price uses all 18 digits that NUMERIC(18,4) declares.
    ins("ID", 2)("NOM", arabic)("MONTANT", QVariant())(
        "PRIX", QVariant::fromValue(*Money::parse("99999999999999.9999")))("QTE", QVariant())(
        "D", QVariant())("TS", QVariant())("OBS", QVariant())("IMG", QVariant())("CODE", QVariant());
    ins.execute();
    tr.commit();

    Transaction rd(*db);
    Query q(rd, "SELECT ID, NOM, MONTANT, PRIX, QTE, D, TS, OBS, IMG, CODE FROM T ORDER BY ID");
    q.open();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.fieldValue("NOM").toString(), QString::fromUtf8("Société Générale — é à ç"));
    EXPECT_EQ(q.value(2).value<Money>(), *Money::parse("12345678901234.56"));
    // One unit is 0.0001, so -0.0001 reads back as exactly -1 unit, with the sign kept although
    // the whole part is zero.
    EXPECT_EQ(q.value(3).value<Money>().units(), -1);
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 2.5);
    EXPECT_EQ(q.value(5).toDate(), QDate(2026, 2, 28));
    EXPECT_EQ(q.value(6).toDateTime(), QDateTime(QDate(2026, 12, 15), QTime(23, 59, 58, 123)));
    EXPECT_EQ(q.value(7).toString(), arabic);
    EXPECT_EQ(q.value(8).toByteArray(), image);
    // CHAR(5) pads the value with spaces in the database; the layer hands it back without them.
    EXPECT_EQ(q.value(9).toString(), "AB");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), arabic);
    EXPECT_TRUE(q.value(2).isNull());
    EXPECT_EQ(q.value(3).value<Money>(), *Money::parse("99999999999999.9999"));
    EXPECT_TRUE(q.value(5).isNull());
    EXPECT_TRUE(q.value(7).isNull());
    EXPECT_FALSE(q.next());
    // The engine gives the scale as a power of ten, so two decimals appear as -2.
    EXPECT_EQ(q.columns()[2].scale, -2);
    EXPECT_EQ(q.columns()[1].charLength(), 40);
}

TEST_F(DatabaseTest, MoneyBoundToTwoDecimalsRoundsAsTheServerCasts)
{
    // Halves go away from zero on both sides. 1.005 is 10050 units, or 100.5 hundredths, and
    // becomes 101, that is 1.01; -1.005 mirrors it. 2.0049 is 200.49 hundredths and falls to 2.00,
    // so there is no first rounding to 2.005 that would push it up.
    Transaction tr(*db);
    struct Case
    {
        const char* in;
        const char* stored;
    } cases[] = {{"1.005", "1.01"}, {"-1.005", "-1.01"}, {"2.0049", "2.00"}, {"0.0050", "0.01"}};
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        executeSql(tr, "INSERT INTO T (ID, MONTANT) VALUES (:ID, :M)",
                   {{"ID", id}, {"M", QVariant::fromValue(*Money::parse(c.in))}});
        QVariant v = selectValue(tr, "SELECT MONTANT FROM T WHERE ID = :ID", {{"ID", id}});
        // Compared as Money and not as double, because a binary fraction cannot hold 1.01 exactly
        // and could hide an error in the last decimal.
        EXPECT_EQ(v.value<Money>(), *Money::parse(c.stored));
        ++id;
    }
}

TEST_F(DatabaseTest, CommitRetainingKeepsCursorsAndFullCommitEndsThem)
{
    Transaction tr(*db);
    for (int i = 1; i <= 5; ++i)
        insertRow(tr, i, QString("n%1").arg(i));
    tr.commitRetaining();
    Query q(tr, "SELECT ID FROM T ORDER BY ID");
    q.open();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    // Written while the cursor stands on row 1. The retaining commit that follows must save this
    // row without closing the cursor, so the next fetch gives row 2.
    insertRow(tr, 6, "six");
    tr.commitRetaining();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    tr.commit();
    // Rows are still unread here, yet next() answers false and does not throw: the full commit
    // closed the cursor along with the transaction.
    EXPECT_FALSE(q.next());
    EXPECT_FALSE(tr.isActive());
}

TEST_F(DatabaseTest, RollbackRetainingDiscardsAndKeepsGoing)
{
    Transaction tr(*db);
    insertRow(tr, 1, "a");
    // The insert is undone but the transaction stays open, so the count below runs in it without a
    // new start.
    tr.rollbackRetaining();
    EXPECT_TRUE(tr.isActive());
    EXPECT_EQ(selectValue(tr, "SELECT COUNT(*) FROM T").toInt(), 0);
}

TEST_F(DatabaseTest, LockedRowFailsAtOnceWithLockConflict)
{
    {
        Transaction tr(*db);
        insertRow(tr, 1, "a");
        tr.commit();
    }
    // A second attachment to the same file plays the other user, since two transactions must
    // compete for one row.
    Database other;
    other.setParams(test::embeddedParams(path));
    other.connect();
    Transaction first(*db);
    Transaction second(other);
    executeSql(first, "UPDATE T SET NOM = 'x' WHERE ID = 1");
    try {
        // The first transaction holds an uncommitted version of the row. Both run in this one
        // thread, so a transaction that waited for the lock would hang the test; the conflict has
        // to come back as an error.
        executeSql(second, "UPDATE T SET NOM = 'y' WHERE ID = 1");
        FAIL() << "no lock conflict";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.category(), ErrorCategory::LockConflict) << e.what();
    }
    // Readers never wait: the second connection still sees the committed value.
    EXPECT_EQ(selectValue(second, "SELECT NOM FROM T WHERE ID = 1").toString(), "a");
    first.commit();
    // The same transaction read "a" a moment ago and now reads "x", so it follows what others
    // commit and does not keep the view it had at its start.
    EXPECT_EQ(selectValue(second, "SELECT NOM FROM T WHERE ID = 1").toString(), "x");
}

TEST_F(DatabaseTest, ErrorsComeWithTheirCategory)
{
    Transaction tr(*db);
    // This row makes the first case a duplicate key; 99 in the second has no parent row in T.
    insertRow(tr, 1, "a");
    struct Case
    {
        const char* sql;
        ErrorCategory category;
    } cases[] = {
        {"INSERT INTO T (ID) VALUES (1)", ErrorCategory::Duplicate},
        {"INSERT INTO CHILD (ID, ID_T) VALUES (1, 99)", ErrorCategory::ForeignKey},
        {"EXECUTE BLOCK AS BEGIN EXCEPTION RUPTURE_STOCK 'Stock insuffisant le 01/02/2026'; END",
         ErrorCategory::UserException},
        {"SELECT CAST('12A' AS INTEGER) FROM RDB$DATABASE", ErrorCategory::Conversion},
        {"SELEC 1 FROM RDB$DATABASE", ErrorCategory::Syntax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            // Built inside the try because a statement can fail while it is prepared, as bad
            // syntax does, or only once it runs.
            Query q(tr, c.sql);
            q.executeRaw();
            ADD_FAILURE() << "no error";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.category(), c.category) << e.what();
            // Only a raised exception carries a name. The text given at the raise replaces the one
            // declared in SetUp, so the message must be the new one.
            if (c.category == ErrorCategory::UserException) {
                EXPECT_EQ(e.exceptionName(), "RUPTURE_STOCK");
                EXPECT_EQ(e.exceptionMessage(), "Stock insuffisant le 01/02/2026");
            }
        }
    }
    // A failed statement leaves the transaction usable.
    EXPECT_EQ(selectValue(tr, "SELECT COUNT(*) FROM T").toInt(), 1);
}

TEST_F(DatabaseTest, FilterValuesNeverChangeTheStatement)
{
    Transaction tr(*db);
    insertRow(tr, 1, "a");
    insertRow(tr, 2, "b");
    for (const char* evil : {"x' OR '1'='1", "a'; DELETE FROM T; --", "%", "a' --"}) {
        SCOPED_TRACE(evil);
        // The parameter appears twice in the text and is bound once, so one bind has to fill both
        // places.
        Query q(tr, "SELECT COUNT(*) FROM T WHERE NOM = :V OR NOM LIKE :V");
        q.bind("V", QString::fromUtf8(evil));
        q.open();
        ASSERT_TRUE(q.next());
        if (QString(evil) == "%")
            EXPECT_EQ(q.value(0).toInt(), 2); // LIKE '%' is a pattern, not an injection
        else
            EXPECT_EQ(q.value(0).toInt(), 0);
    }
    // Both rows are still there, so the DELETE inside one of the values was only compared as text.
    EXPECT_EQ(selectValue(tr, "SELECT COUNT(*) FROM T").toInt(), 2);
}

TEST_F(DatabaseTest, GeneratorsAndProcedures)
{
    Transaction tr(*db);
    qint64 a = nextGeneratorValue(tr, "T_ID_GEN");
    qint64 b = nextGeneratorValue(tr, "T_ID_GEN");
    EXPECT_EQ(b, a + 1);
    tr.rollback();
    // Generators stay outside transactions: a rolled-back value is not given back.
    Transaction tr2(*db);
    // The rolled-back transaction took a and b = a + 1; the next value is b + 1, which leaves a
    // gap. Code must not count on generated numbers being consecutive.
    EXPECT_EQ(nextGeneratorValue(tr2, "T_ID_GEN"), b + 1);
    // The generator's name is part of the statement and cannot be bound like a value, so anything
    // beyond a plain name has to end in an error.
    EXPECT_THROW(nextGeneratorValue(tr2, "T_ID_GEN; DROP TABLE T"), DatabaseError);

    Query ddl(tr2, "CREATE PROCEDURE SQUARES (N INTEGER) RETURNS (I INTEGER, SQ INTEGER) AS BEGIN I = 1; "
                   "WHILE (I <= :N) DO BEGIN SQ = I * I; SUSPEND; I = I + 1; END END");
    ddl.executeRaw();
    Query ddl2(tr2,
               "CREATE PROCEDURE ADDER (A INTEGER, B INTEGER) RETURNS (S INTEGER) AS BEGIN S = A + B; END");
    ddl2.executeRaw();
    // Makes the two procedures permanent before they are called, and keeps tr2 open for the calls.
    tr2.commitRetaining();

    // A procedure with SUSPEND is read like a table, one row for each SUSPEND. With N = 4 it gives
    // the squares 1, 4, 9 and 16, hence four rows and a last value of 16.
    Query sel(tr2, "SELECT I, SQ FROM SQUARES(:N)");
    sel.bind("N", 4);
    sel.open();
    int rows = 0, last = 0;
    while (sel.next()) {
        ++rows;
        last = sel.value(1).toInt();
    }
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(last, 16);

    // Without SUSPEND the procedure is executed and returns a single set of outputs. They can be
    // read straight after execute(), with no call to next().
    Query exec(tr2, "EXECUTE PROCEDURE ADDER(:A, :B)");
    exec("A", 40)("B", 2);
    EXPECT_EQ(exec.type(), StatementType::ExecProcedure);
    exec.execute();
    EXPECT_EQ(exec.fieldValue("S").toInt(), 42);
}

TEST_F(DatabaseTest, ExistsIsFalseForMissingFilesAndLeavesNothingOpen)
{
    // exists() turns every failure into false, be it a missing file, an empty path or a silent
    // server. A caller that must tell these apart needs presence(), which throws for the last two.
    EXPECT_TRUE(Database::exists(test::embeddedParams(path)));
    EXPECT_FALSE(Database::exists(test::embeddedParams(path + ".missing")));
    EXPECT_FALSE(Database::exists(test::embeddedParams("/no/such/folder/x.fdb")));
    EXPECT_FALSE(Database::exists(test::embeddedParams("")));
    // Unreachable server: a closed port on loopback answers at once.
    EXPECT_FALSE(Database::exists(test::embeddedParams("127.0.0.1/1:" + path)));
    // Nothing of the probe stays attached: the file can be dropped by us.
    db->disconnect();
    Database again;
    again.setParams(test::embeddedParams(path));
    again.connect();
    // Dropping needs the file to itself, so an attachment left over from the probes would make it
    // fail.
    EXPECT_NO_THROW(again.drop());
}

// Absent is said only of a file the engine did not find; a server that does not answer tells nothing
// of the file, and says so.
TEST_F(DatabaseTest, PresenceIsAbsentOnlyForAFileNotFound)
{
    EXPECT_EQ(Database::presence(test::embeddedParams(path)), Database::Presence::Present);
    EXPECT_EQ(Database::presence(test::embeddedParams(path + ".missing")), Database::Presence::Absent);
    EXPECT_EQ(Database::presence(test::embeddedParams("/no/such/folder/x.fdb")), Database::Presence::Absent);
    // An empty path names no file that could be looked for, so the answer is an error and not
    // Absent.
    EXPECT_THROW(Database::presence(test::embeddedParams("")), DatabaseError);
    try {
        Database::presence(test::embeddedParams("127.0.0.1/1:" + path));
        ADD_FAILURE() << "an unreachable server said something of the file";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.category(), ErrorCategory::ConnectionLost) << e.message().toStdString();
    }
    // A file that is no database is there all the same.
    const QString junk = path + ".junk";
    {
        // The inner block closes the file, and so writes its buffer out, before the engine tries
        // to open it.
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    EXPECT_THROW(Database::presence(test::embeddedParams(junk)), DatabaseError);
    QFile::remove(junk);
    db->disconnect();
    Database again;
    again.setParams(test::embeddedParams(path));
    again.connect();
    EXPECT_NO_THROW(again.drop());
}

// A new file syncs every page write until its owner says otherwise, and keeps what it was told.
TEST(DatabaseCreation, ForcedWritesUnlessTheHeaderSaysOtherwise)
{
    // Works without the fixture because it has to see the state create() itself leaves, on a file
    // it makes on its own.
    const QString path = QDir(test::tempRoot()).absoluteFilePath("forced_writes.fdb");
    QFile::remove(path);
    // Attaches anew on each call, so the value comes from the file and not from an attachment that
    // was open before the change. The locals are gone on return, which leaves the file unattached
    // when setForcedWrites runs.
    const auto forcedWrites = [&] {
        Database d;
        d.setParams(test::embeddedParams(path));
        d.connect();
        Transaction tr(d);
        return selectValue(tr, "SELECT MON$FORCED_WRITES FROM MON$DATABASE").toInt();
    };
    {
        Database created;
        created.setParams(test::embeddedParams(path));
        created.create();
    }
    EXPECT_EQ(forcedWrites(), 1);
    setForcedWrites(test::embeddedParams(path), false);
    EXPECT_EQ(forcedWrites(), 0);
    setForcedWrites(test::embeddedParams(path), true);
    EXPECT_EQ(forcedWrites(), 1);
    EXPECT_THROW(setForcedWrites(test::embeddedParams(path + ".missing"), false), DatabaseError);
}

TEST_F(DatabaseTest, DisconnectRunsHookAndDiscardsUncommittedWork)
{
    Transaction tr(*db);
    insertRow(tr, 1, "kept");
    tr.commit();
    // The commit above ended the transaction, and this insert starts another on the same object.
    // It is still open when the disconnect comes.
    insertRow(tr, 2, "lost");
    bool hookRan = false;
    db->setBeforeDisconnect([&] {
        hookRan = true;
        if (tr.isActive())
            tr.rollback();
    });
    db->disconnect();
    EXPECT_TRUE(hookRan);
    EXPECT_FALSE(tr.isActive());
    db->connect();
    Transaction rd(*db);
    // Row 1 was committed and stays; row 2 was pending and went with the rollback made in the
    // hook.
    EXPECT_EQ(selectValue(rd, "SELECT COUNT(*) FROM T").toInt(), 1);
    // A statement prepared before the reconnect prepares again by itself.
    Query q(rd, "SELECT NOM FROM T");
    q.execute();
    EXPECT_EQ(q.value(0).toString(), "kept");
}

TEST_F(DatabaseTest, SavepointGuardUndoesOnlyItsOwnWorkUnlessReleased)
{
    Transaction tr(*db);
    insertRow(tr, 1, "before");
    {
        Savepoint kept(tr, "KEPT");
        insertRow(tr, 2, "kept");
        // Releasing keeps the work as part of the transaction; it is not committed yet and would
        // still go with a full rollback.
        kept.release();
    }
    {
        Savepoint dropped(tr, "DROPPED");
        insertRow(tr, 3, "dropped");
    } // destroyed without release: undone
    {
        Savepoint retried(tr, "RETRIED");
        insertRow(tr, 4, "first try");
        // Undoes row 4 but leaves the savepoint in place, so the guard covers row 5 as well and
        // can still be released.
        EXPECT_TRUE(retried.rollback());
        insertRow(tr, 5, "second try");
        retried.release();
    }
    {
        // A commit retaining in between ends the savepoint; undoing it then changes nothing.
        Savepoint gone(tr, "GONE");
        insertRow(tr, 6, "committed");
        tr.commitRetaining();
        // False tells the caller that nothing was undone: row 6 is already committed and no
        // rollback can reach it.
        EXPECT_FALSE(gone.rollback());
    }
    QStringList ids;
    Query q(tr, "SELECT ID FROM T ORDER BY ID");
    q.open();
    while (q.next())
        ids << q.fieldValue("ID").toString();
    // Row 3 went when its guard was destroyed and row 4 by the explicit rollback.
    EXPECT_EQ(ids.join(','), "1,2,5,6");
    // The exception is std::invalid_argument and not DatabaseError, so the guard itself turns the
    // name down before the engine gets to see it.
    EXPECT_THROW(Savepoint(tr, "BAD NAME; DROP TABLE T"), std::invalid_argument);
}

TEST_F(DatabaseTest, AStatementRunAgainByTextGivesFreshAnswersAndNeverHoldsTheSchema)
{
    Transaction tr(*db);
    const QString count = QStringLiteral("SELECT COUNT(*), MAX(NOM) FROM T WHERE ID >= :FROM");
    for (int i = 1; i <= 3; ++i) {
        insertRow(tr, i, QStringLiteral("N%1").arg(i));
        // The text is the same on each pass while the table grows, so pass i must count i rows. An
        // answer kept from the pass before would be one short.
        EXPECT_EQ(selectValue(tr, count, {{"FROM", 1}}).toInt(), i);
    }
    {
        // Two queries of one text open at once each read their own rows.
        Query outer(tr, "SELECT ID FROM T WHERE ID >= :FROM ORDER BY ID");
        outer.bind("FROM", 2);
        outer.open();
        ASSERT_TRUE(outer.next());
        // Opened while outer stands on row 2. If both shared one cursor, opening this one at row 1
        // would move outer, and its next row would not be 3.
        Query inner(tr, "SELECT ID FROM T WHERE ID >= :FROM ORDER BY ID");
        inner.bind("FROM", 1);
        inner.open();
        ASSERT_TRUE(inner.next());
        EXPECT_EQ(inner.value(0).toInt(), 1);
        EXPECT_EQ(outer.value(0).toInt(), 2);
        ASSERT_TRUE(outer.next());
        EXPECT_EQ(outer.value(0).toInt(), 3);
    }
    tr.commit();
    // The statements kept on T do not stop its schema from changing, nor a statement from seeing the
    // change.
    executeSql(tr, "ALTER TABLE T DROP NOM");
    // The column comes back empty: the earlier rows now hold NULL in NOM. MAX skips nulls, so the
    // value inserted next is the only candidate.
    executeSql(tr, "ALTER TABLE T ADD NOM VARCHAR(10)");
    tr.commit();
    insertRow(tr, 4, QStringLiteral("QUATRE"));
    EXPECT_EQ(selectValue(tr, "SELECT MAX(NOM) FROM T WHERE ID >= :FROM", {{"FROM", 1}}).toString(),
              "QUATRE");
    executeSql(tr, "DELETE FROM CHILD");
    tr.commit();
    executeSql(tr, "DROP TABLE CHILD");
    tr.commit();
    // Made before the disconnect, then bound and opened after it, so nothing tied to the old
    // attachment may be used. Rows 1 to 4 give the count of 4.
    Query afterDetach(tr, "SELECT COUNT(*) FROM T WHERE ID >= :FROM");
    db->disconnect();
    db->connect();
    afterDetach.bind("FROM", 1);
    afterDetach.open();
    ASSERT_TRUE(afterDetach.next());
    EXPECT_EQ(afterDetach.value(0).toInt(), 4);
}

// A statement that never ends on its own, stopped from another thread: the running call fails with
// the cancelled code, and the attachment and its transaction go on serving statements.
TEST_F(DatabaseTest, CancelOperationStopsAStatementRunningInAnotherThread)
{
    Transaction tr(*db);
    std::atomic<bool> finished{false};
    // A plain long is enough: the worker writes it and this thread reads it only after join(). The
    // flag must be atomic because the loop reads it while the worker runs.
    long code = 0;
    std::thread worker([&] {
        try {
            Query q(
                tr,
                "EXECUTE BLOCK RETURNS (N BIGINT) AS BEGIN N = 0; WHILE (N >= 0) DO N = N + 1; SUSPEND; END");
            q.open();
            q.next();
        } catch (const DatabaseError& e) {
            code = e.gdsCode();
        }
        // Set after the try block, so the loop below ends whether the statement was cancelled or
        // finished.
        finished = true;
    });
    // Asked again until it lands: a request made before the statement starts has nothing to stop.
    while (!finished) {
        db->cancelOperation();
        std::this_thread::yield();
    }
    worker.join();
    // The loop may have sent one more request after the statement had already failed. Clearing it
    // keeps that late request from stopping the next query.
    clearCancel(*db);
    EXPECT_EQ(code, Database::kCancelledCode);
    Query q(tr, "SELECT COUNT(*) FROM T");
    q.open();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}
