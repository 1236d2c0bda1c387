/*
 * Checks how documents get their numbers: the next number of a series, the numbers a series leaves
 * out, the key that refuses a number used twice, and the lock that makes workstations draw in
 * turn. Most tests store a few headers through the fixture's transaction and compare the number
 * drawn with the one expected. The two workstation tests end that transaction and open a second
 * connection to the same file. There a number must be drawn, stored and committed in one
 * transaction, because the series stays locked until the commit.
 */
#include "company_db.h"
#include "core/procedures/numbering.h"
#include "core/procedures/update_scripts.h"

#include <QDir>

using namespace vorta;
using namespace vorta::procedures;
using vorta::test::CompanyDb;

namespace {

// A sales header to store before drawing. Depot and number are QVariant so that a case can store
// them as null.
struct Doc
{
    int nature;
    QVariant depot;
    QVariant number;
};

// The documents already stored, the series asked for (a kind, and a depot if given) and the number
// it must give next.
struct SeriesCase
{
    const char* name;
    std::vector<Doc> docs;
    int nature;
    std::optional<int> depot; // empty: one series per kind
    int expected;
};

class DocumentNumbering : public CompanyDb
{
};

// The next number of a sales kind in one depot, under the series lock, as the documents' numbering
// draws it through the sales family's per-depot series.
int nextSalesNumberInDepot(db::Transaction& tr, int nature, int depot, const SeriesLockPolicy& policy = {})
{
    // The lock comes before the read; otherwise two transactions could read the same highest
    // number. The depot is not passed to it, so draws of one kind wait for each other whatever
    // their depots.
    lockSeries(tr, QStringLiteral("ENTETE_SORTIES.NUM_PIECE"), nature, 0, policy);
    const QVariant n = db::selectValue(tr, QStringLiteral("SELECT NUM FROM NUM_ENTET_SORTIE_MAG(:N, :M)"),
                                       {{QStringLiteral("N"), nature}, {QStringLiteral("M"), depot}});
    // A null answer means that the series has no number yet, so it starts at 1.
    return n.isNull() ? 1 : n.toInt();
}

} // namespace

TEST_F(DocumentNumbering, SalesSeriesGiveTheHighestNumberPlusOne)
{
    const QVariant none;
    // Numbers are compared by value, not as text: "9" and "00007" give 10. Text with a letter is
    // skipped, and so is a number of more than nine digits once its leading zeros are dropped:
    // "000000999999" counts as 999999 and gives 1000000, while "12345678901" is ignored.
    const std::vector<SeriesCase> cases = {
        {"empty series", {}, 1, {}, 1},
        {"only a null number", {{1, 1, none}}, 1, {}, 1},
        {"not numbered yet", {{1, 1, "00000"}, {1, 1, "00000"}}, 1, {}, 1},
        {"padded numbers", {{1, 1, "00001"}, {1, 1, "00002"}, {1, 1, "00010"}}, 1, {}, 11},
        {"a gap is not filled", {{1, 1, "00003"}, {1, 1, "00007"}}, 1, {}, 8},
        {"other kinds do not count", {{2, 1, "00050"}, {1, 1, "00004"}}, 1, {}, 5},
        {"unpadded and padded read alike", {{5, 1, "9"}, {5, 1, "00007"}}, 5, {}, 10},
        {"blanks around a number", {{1, 1, " 12 "}}, 1, {}, 13},
        {"a number typed above the series", {{1, 1, "00002"}, {1, 1, "00900"}}, 1, {}, 901},
        {"letters are left out", {{1, 1, "A12"}, {1, 1, "00005"}}, 1, {}, 6},
        {"empty text is left out", {{1, 1, ""}, {1, 1, "00002"}}, 1, {}, 3},
        {"more than nine digits is left out", {{1, 1, "12345678901"}, {1, 1, "00003"}}, 1, {}, 4},
        {"leading zeros do not count as digits", {{1, 1, "000000999999"}}, 1, {}, 1000000},
        {"per kind, every depot counts", {{1, 1, "00004"}, {1, 2, "00006"}}, 1, {}, 7},
        {"per depot, depot 1", {{1, 1, "00004"}, {1, 2, "00006"}}, 1, 1, 5},
        {"per depot, depot 2", {{1, 1, "00004"}, {1, 2, "00006"}}, 1, 2, 7},
        {"per depot, empty depot starts at 1", {{1, 1, "00004"}}, 1, 2, 1},
        {"per depot, a document without depot", {{1, none, "00008"}}, 1, 1, 1},
    };
    for (const SeriesCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows left by the previous case would raise the highest number of this one.
        exec("DELETE FROM ENTETE_SORTIES");
        for (const Doc& d : c.docs)
            sale(d.nature, d.depot, d.number);
        const int n =
            c.depot ? nextSalesNumberInDepot(*tr, c.nature, *c.depot) : nextSalesNumber(*tr, c.nature);
        EXPECT_EQ(n, c.expected);
        // A second stored procedure numbers per depot as well and must agree with the first. It
        // has to return 1 itself for an empty series, since a null would read as 0 here.
        if (c.depot) {
            EXPECT_EQ(
                value("SELECT NUM FROM NUM_ENTET_SORTIE_MAGAZIN(:N, :M)", {{"N", c.nature}, {"M", *c.depot}})
                    .toInt(),
                c.expected);
        }
    }
}

TEST_F(DocumentNumbering, NumbersLeftOutOfASeriesAreListed)
{
    exec("DROP INDEX UNQ_ENT_SORT_NUMERO"); // an older database, where the same number could be stored twice
    // The index is gone only once the drop is committed, and the duplicates below need it gone.
    tr->commitRetaining();
    const int bad = sale(1, 1, "A12");
    const int five = sale(1, 1, "00005");
    const int fiveAgain = sale(1, 1, "00005");
    const int seven = sale(2, 3, "00007");
    // "7" and "00007" are one number in the same kind and depot, so both documents are reported.
    const int sevenAgain = sale(2, 3, "7");
    sale(2, 4, "00007"); // the same number in another depot belongs to another series
    // The two purchase numbers are judged by kind: 'PF-1' counts as a problem for kind 3, while
    // 'FA/2025/9' of kind 2 does not. NUM_DOS is checked for kind 2 too, hence 'X9'.
    exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, NUM_DOS) VALUES (1, 3, 'PF-1', "
         "'00001')");
    exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, NUM_DOS) VALUES (2, 2, "
         "'FA/2025/9', 'X9')");

    const std::vector<NumberingProblem> problems = numberingProblems(*tr);
    // Keeps the problems in the order returned, so the comparison below checks their order as well
    // as their content.
    std::vector<std::tuple<QString, int, QString>> got;
    for (const NumberingProblem& p : problems)
        got.emplace_back(p.series, p.id, p.number);
    const std::vector<std::tuple<QString, int, QString>> expected = {
        {"ENTETE_SORTIES.NUM_PIECE", bad, "A12"},
        {"ENTETE_SORTIES.NUM_PIECE", five, "00005"},
        {"ENTETE_SORTIES.NUM_PIECE", fiveAgain, "00005"},
        {"ENTETE_SORTIES.NUM_PIECE", seven, "00007"},
        {"ENTETE_SORTIES.NUM_PIECE", sevenAgain, "7"},
        // a production sheet numbered by hand; the supplier's own number of a purchase is not a series
        {"ENTETE_ENTREES.NUM_FACT", 1, "PF-1"},
        {"ENTETE_ENTREES.NUM_DOS", 2, "X9"},
    };
    EXPECT_EQ(got, expected);
    // Stops here on a wrong count, since the lines below read the first two entries.
    ASSERT_EQ(problems.size(), expected.size());
    EXPECT_EQ(problems.front().reason, QString::fromUtf8("numéro non numérique"));
    EXPECT_EQ(problems[1].reason, QString::fromUtf8("numéro en double dans la nature et le dépôt"));
    EXPECT_EQ(problems[1].depot, 1);
    // The series still numbers past the number that was left out.
    EXPECT_EQ(nextSalesNumber(*tr, 1), 6);
}

TEST_F(DocumentNumbering, ASalesNumberIsStoredOncePerKindAndDepot)
{
    // The document that the first cases run into.
    sale(1, 1, "00005");
    // The key joins the kind, the depot and the number's value. Zero and null numbers stay out of
    // it, and so does kind 4. The cases run in order and the rows taken remain, so the second
    // "00012" does meet the first.
    const struct
    {
        const char* name;
        int nature;
        QVariant depot;
        QVariant number;
        bool refused;
    } cases[] = {
        {"same number, same kind and depot", 1, 1, "00005", true},
        {"same number without its zeros", 1, 1, "5", true},
        {"another depot", 1, 2, "00005", false},
        {"another kind", 2, 1, "00005", false},
        {"not numbered yet, twice", 1, 1, "00000", false},
        {"not numbered yet, once more", 1, 1, "00000", false},
        {"null number", 1, 1, QVariant(), false},
        {"production consumption shares its sheet's number", 4, 1, "00012", false},
        {"production consumption, same sheet number again", 4, 1, "00012", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            sale(c.nature, c.depot, c.number);
            EXPECT_FALSE(c.refused);
        } catch (const db::DatabaseError& e) {
            EXPECT_TRUE(c.refused) << e.what();
            EXPECT_EQ(e.category(), db::ErrorCategory::Duplicate);
            // Turns the database's key error into a message for the user. It quotes the number as
            // typed, so the second case speaks of "5" and not of "00005".
            const auto explained = explainDuplicateNumber(e, c.number.toString());
            ASSERT_TRUE(explained.has_value());
            EXPECT_EQ(explained->category(), db::ErrorCategory::Duplicate);
            EXPECT_TRUE(explained->message().startsWith(
                QString::fromUtf8("Le numéro %1 est déjà utilisé").arg(c.number.toString())));
        }
    }
    // Numbering a "00000" document later goes through the same key.
    const int draft = sale(1, 1, "00000");
    // The key also holds on update: the first document already has 00005 in kind 1, depot 1.
    EXPECT_THROW(
        exec("UPDATE ENTETE_SORTIES SET NUM_PIECE = '00005' WHERE ID_ENT_SORT = :ID", {{"ID", draft}}),
        db::DatabaseError);
    // Kind 1 in depot 1 holds 5 and some zeros, so the draft gets 6, stored as "00006".
    exec("UPDATE ENTETE_SORTIES SET NUM_PIECE = :N WHERE ID_ENT_SORT = :ID",
         {{"N", padNumber(nextSalesNumberInDepot(*tr, 1, 1))}, {"ID", draft}});
    EXPECT_EQ(
        value("SELECT NUM_PIECE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :ID", {{"ID", draft}}).toString(),
        "00006");
    // A duplicate on some other key has nothing to do with numbering, so there is nothing to
    // explain.
    EXPECT_FALSE(explainDuplicateNumber(db::DatabaseError(db::ErrorCategory::Duplicate, "PK_CLIENTS"), "1"));
}

TEST_F(DocumentNumbering, OtherSeries)
{
    // These rows mix usable numbers with ones to skip. Sheets '00004' and 'P-9' give 5, and file
    // numbers '0' and '12' of kind 3 give 13. The note numbers '0000' and 'N-1' do not count, so
    // expense notes follow '00011' and receipt notes start at 1.
    exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, NUM_DOS) VALUES (1, 3, '00004', "
         "'0')");
    exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, NUM_DOS) VALUES (2, 3, 'P-9', "
         "'12')");
    exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, NUM_DOS) VALUES (3, 1, NULL, "
         "'00030')");
    exec("INSERT INTO PROFORMA (ID_PROF, NUM_FACT) VALUES (1, 19)");
    exec("INSERT INTO ENTET_BC_F (ID_ENT_BD_F, NUM_BC) VALUES (1, 3)");
    exec("INSERT INTO ENTETE_TRANSFERT (ID_ENTETE, NUM_PIECE) VALUES (1, 8)");
    exec("INSERT INTO VIR_FONDS (ID_VIR, NUM_VIR_FOND) VALUES (1, 2)");
    exec("INSERT INTO DEPENSES (ID_DEP, NUM_DEP) VALUES (1, 100)");
    exec("INSERT INTO NOTES_DEPENSES (ID_NOTE_DEP, NUM_NOTE_DEP) VALUES (1, '00011')");
    exec("INSERT INTO NOTES_DEPENSES (ID_NOTE_DEP, NUM_NOTE_DEP) VALUES (2, '0000')");
    exec("INSERT INTO NOTES_RECETTES (ID_NOTE_REC, NUM_NOTE_REC) VALUES (1, 'N-1')");
    // The draws run while the array is being filled, so all of them are done before the first
    // comparison.
    const struct
    {
        const char* name;
        int got;
        int expected;
    } cases[] = {
        {"production sheets", nextEntryNumber(*tr, 3), 5},
        {"other entries: empty kind", nextEntryNumber(*tr, 10), 1},
        {"import files", nextImportFileNumber(*tr, 1), 31},
        {"file numbers of kind 3", nextImportFileNumber(*tr, 3), 13},
        {"proformas", nextProformaNumber(*tr), 20},
        {"supplier orders", nextSupplierOrderNumber(*tr), 4},
        {"transfers", nextTransferNumber(*tr), 9},
        {"fund transfers", nextFundTransferNumber(*tr), 3},
        {"expenses", nextExpenseNumber(*tr), 101},
        {"receipts", nextReceiptNumber(*tr), 1},
        {"expense notes", nextExpenseNoteNumber(*tr), 12},
        {"receipt notes", nextReceiptNoteNumber(*tr), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.expected);
    }
}

TEST_F(DocumentNumbering, LastDateOfASeries)
{
    // With no document of the kind there is no date, rather than an invalid one.
    EXPECT_FALSE(lastSalesDate(*tr, 1).has_value());
    EXPECT_FALSE(lastEntryDate(*tr, 2).has_value());
    sale(1, 1, "00001", QDate(2025, 2, 3));
    sale(1, 1, "00002", QDate(2025, 1, 30));
    sale(2, 1, "00001", QDate(2025, 6, 1));
    exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, DATE_FACT) VALUES (1, 2, '2025-04-05')");
    exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, DATE_FACT) VALUES (2, 2, NULL)");
    // The latest date wins, not the last document stored: number 00002 is dated before 00001. The
    // June document is of another kind, and the null entry date is passed over.
    EXPECT_EQ(lastSalesDate(*tr, 1), QDate(2025, 2, 3));
    EXPECT_EQ(lastEntryDate(*tr, 2), QDate(2025, 4, 5));
}

TEST_F(DocumentNumbering, NumberChecksOfTheEntryScreens)
{
    const int doc = sale(1, 2, "00015");
    EXPECT_TRUE(salesNumberTaken(*tr, 1, "00015", 2));
    // Compared by value, so a number typed without its zeros is found too.
    EXPECT_TRUE(salesNumberTaken(*tr, 1, "15", 2));
    EXPECT_FALSE(salesNumberTaken(*tr, 1, "00015", 1));
    EXPECT_FALSE(salesNumberTaken(*tr, 2, "00015", 2));
    // With its own id passed, a document being saved again does not clash with itself.
    EXPECT_FALSE(salesNumberTaken(*tr, 1, "00015", 2, doc)); // the document itself
    exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, ID_FOURN, NUM_FACT) VALUES (1, 2, 9, "
         "'FA-77')");
    // A supplier's number is free text, recorded per kind and per supplier: changing either one
    // makes it new.
    EXPECT_TRUE(supplierInvoiceRecorded(*tr, 2, 9, "FA-77"));
    EXPECT_FALSE(supplierInvoiceRecorded(*tr, 2, 8, "FA-77"));
    EXPECT_FALSE(supplierInvoiceRecorded(*tr, 4, 9, "FA-77"));
}

TEST_F(DocumentNumbering, WeighbridgeTicketsAreNumberedFromTheirDigits)
{
    const auto nextTicket = [&] {
        return db::selectValue(*tr, "SELECT NUM FROM NUM_BUL_PESEES").toLongLong();
    };
    EXPECT_EQ(nextTicket(), 1);
    // "BP-00020/A" counts as 20, so the next ticket is 21. "XX" has no digits and the last number
    // is null, so neither adds to the series.
    const char* numbers[] = {"00012", "BP-00020/A", "XX", nullptr};
    int id = 0;
    for (const char* n : numbers)
        exec("INSERT INTO BULLETIN_PESEES (ID_BUL, NUM_BUL) VALUES (:ID, :N)",
             {{"ID", ++id}, {"N", n ? QVariant(QString::fromLatin1(n)) : QVariant()}});
    EXPECT_EQ(nextTicket(), 21);
    // Digits are joined across what separates them and leading zeros stay: 0042 and 7 make
    // "00427".
    EXPECT_EQ(digitsOnly(*tr, QString::fromUtf8("N° 0042-B7")), "00427");
    EXPECT_EQ(digitsOnly(*tr, "abc"), "");
}

// Two workstations are two attachments; the second one must not read the highest number while the
// first one has drawn a number and not committed yet.
TEST_F(DocumentNumbering, TheSeriesLockMakesTheSecondWorkstationWaitForTheFirstCommit)
{
    // Ends the fixture's transaction, so that only the two opened below take part.
    tr.reset();
    db::Database other;
    other.setParams(test::embeddedParams(path));
    other.connect();
    {
        db::Transaction first(db), second(other);
        // Both transactions run in this one thread, so a draw that kept waiting would never see
        // `first` commit. This policy makes a held series fail at once.
        const SeriesLockPolicy once{1, std::chrono::milliseconds(0)};

        const int n1 = nextSalesNumber(first, 1);
        db::executeSql(first,
                       "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, ID_MAGAZIN, NUM_PIECE) "
                       "VALUES (1, 1, 1, :N)",
                       {{"N", padNumber(n1)}});
        try {
            // Asks for depot 2 while `first` drew for the whole kind: the two ways of drawing must
            // meet on the same lock.
            nextSalesNumberInDepot(second, 1, 2, once);
            FAIL() << "the series was not locked";
        } catch (const db::DatabaseError& e) {
            EXPECT_EQ(e.category(), db::ErrorCategory::LockConflict);
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8("Numérotation impossible pour le moment")))
                << e.what();
        }
        // Another kind is another series.
        EXPECT_EQ(nextSalesNumber(second, 2, once), 1);
        first.commit();
        // `second` began before this commit, yet it must count the row just committed; a view
        // frozen at its start would give 1 again. The failed draw above has not ended it either.
        const int n2 = nextSalesNumber(second, 1, once);
        EXPECT_EQ(n1, 1);
        EXPECT_EQ(n2, 2);
        second.commit();
    }
    // Both transactions have ended with the block above, before their connection closes.
    other.disconnect();
}

// The note series came with the company's creation only: a year created before them lacks them until
// the update brings them. Then, as every series, two workstations drawing at once never get one number.
TEST_F(DocumentNumbering, NoteSeriesComeWithTheUpdateAndTwoWorkstationsNeverDrawOneNumber)
{
    // Ties a note series to its stored procedure, its insert and its C++ draw. A function pointer
    // carries no default arguments, so each call has to pass a policy.
    struct Series
    {
        const char* procedure;
        const char* store; // stores the note numbered :N
        int (*next)(db::Transaction&, const SeriesLockPolicy&);
    };
    const Series series[] = {
        {"NUM_NOTE_DEP", "INSERT INTO NOTES_DEPENSES (ID_NOTE_DEP, NUM_NOTE_DEP) VALUES (:ID, :N)",
         &nextExpenseNoteNumber},
        {"NUM_NOTE_REC", "INSERT INTO NOTES_RECETTES (ID_NOTE_REC, NUM_NOTE_REC) VALUES (:ID, :N)",
         &nextReceiptNoteNumber},
    };
    // Puts the file back in the state of a year created without these two procedures.
    for (const Series& s : series)
        exec(QStringLiteral("DROP PROCEDURE %1").arg(QLatin1String(s.procedure)));
    tr->commit();
    tr = std::make_unique<db::Transaction>(db);
    const UpdateReport report = runUpdateScripts(*tr, UpdateScripts::load(test::runtimeDir()));
    ASSERT_TRUE(report.ok());
    // Committed so that the second connection, opened next, finds the procedures the update has
    // just created.
    tr->commit();
    tr.reset();

    db::Database other;
    other.setParams(test::embeddedParams(path));
    other.connect();
    const SeriesLockPolicy once{1, std::chrono::milliseconds(0)};
    for (const Series& s : series) {
        SCOPED_TRACE(s.procedure);
        db::Transaction first(db), second(other);
        // Nothing holds the series yet, so the default policy will do.
        const int n1 = s.next(first, {});
        // Notes are padded to four characters: the first is stored as "0001".
        db::executeSql(first, QLatin1String(s.store), {{"ID", 1}, {"N", padNumber(n1, 4)}});
        // The second workstation cannot draw while the first holds the series...
        EXPECT_THROW(s.next(second, once), db::DatabaseError);
        first.commit();
        // ...and once it has committed, draws the next number.
        const int n2 = s.next(second, once);
        db::executeSql(second, QLatin1String(s.store), {{"ID", 2}, {"N", padNumber(n2, 4)}});
        second.commit();
        EXPECT_EQ(n1, 1);
        EXPECT_EQ(n2, 2);
    }
    other.disconnect();
}
