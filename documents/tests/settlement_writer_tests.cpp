// The settlement writer: numbers per kind in the settlement series, the mode's account, the party's
// name, the timestamp, and a failed write that leaves nothing of itself in the caller's transaction.
#include "documents/settlement_writer.h"
#include "entries_fixture.h"

namespace vorta::documents::test {
namespace {

// Every test here starts from the base fixture's data plus two treasury accounts and two payment
// modes. The modes differ in the one point the tests use: mode 1 names no account, while mode 2
// leads to account 1. The test comparing accounts breaks if either ID_COMPTE changes.
class SettlementWriterTest : public EntriesTest
{
protected:
    void SetUp() override
    {
        EntriesTest::SetUp();
        exec("INSERT INTO COMPTES_TRESORIE (ID_CPTE, CPTE, NOM_CPTE) VALUES (1, '531', 'Caisse')");
        exec("INSERT INTO COMPTES_TRESORIE (ID_CPTE, CPTE, NOM_CPTE) VALUES (2, '512', 'Banque')");
        exec("INSERT INTO REGLEMENTS (ID_REGLEMENT, LIBELLE, TIMBRE, ID_COMPTE) VALUES (1, 'A terme', 0, "
             "NULL)");
        exec("INSERT INTO REGLEMENTS (ID_REGLEMENT, LIBELLE, TIMBRE, ID_COMPTE) VALUES (2, 'Espèces', 1, 1)");
    }
    QVariant column(const QVariant& id, const char* name)
    {
        // A column name cannot be a bound parameter, so it is spliced into the SQL text; pass
        // fixed names only. The key is bound.
        return value(QStringLiteral("SELECT %1 FROM REGL_TIERS WHERE ID_REGL = :ID").arg(QLatin1String(name)),
                     {{"ID", id}});
    }
    // Only the document and the mode vary. Account, party name and state stay unset, so whatever
    // the tests read back in those columns was not chosen by the caller.
    SettlementRow paymentOf(int document, int mode)
    {
        SettlementRow row;
        row.document = document;
        row.party = 1;
        row.date = QDate(2026, 4, 10);
        row.amount = Money::fromInt(500);
        row.label = QStringLiteral("REGL CLIENT SARL Nour REF N° 00007");
        row.paymentMode = mode;
        return row;
    }
};

TEST_F(SettlementWriterTest, NumbersEachKindInItsOwnSeries)
{
    // The highest number is 41 in type 1 and 7 in type 0, hence 42 and 8 below. The row with a
    // NULL number must not disturb its series, and a kind without rows starts at 1.
    exec("INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, NUM_PIECE) VALUES (1, 1, 41)");
    exec("INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, NUM_PIECE) VALUES (2, 0, 7)");
    exec("INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, NUM_PIECE) VALUES (3, 1, NULL)");
    const struct
    {
        const char* name;
        int kind, expected;
    } cases[] = {
        {"customer payments", settlement_kinds::CustomerPayment, 42},
        {"supplier payments", settlement_kinds::SupplierPayment, 8},
        {"commercial credit notes", settlement_kinds::CustomerCreditNote, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(settlementNumber(dm->TR_VORTA, c.kind), c.expected);
    }
}

TEST_F(SettlementWriterTest, WritesTheModesAccountThePartysNameAndTheMomentAndRewritesAsAsked)
{
    // The row sets a date but no time, so the 9:30 expected below has to come from the fixture's
    // clock.
    const SettlementWriter writer(dm->TR_VORTA, clock);
    const QVariant cash = QVariant::fromValue(writer.insert(paymentOf(7, 2)));
    EXPECT_EQ(column(cash, "NUM_PIECE").toInt(), 1);
    EXPECT_EQ(column(cash, "ID_CPTE").toInt(), 1);
    EXPECT_EQ(column(cash, "DENOMINATION").toString(), "SARL Nour");
    EXPECT_EQ(column(cash, "DATETIME_PIECE").toDateTime(), QDateTime(QDate(2026, 4, 10), QTime(9, 30)));
    EXPECT_EQ(column(cash, "ETAT").toString(), "Ok");
    EXPECT_EQ(column(cash, "LOCKED").toInt(), 1);

    // A mode naming no account: the account the caller chose, or none.
    SettlementRow chosen = paymentOf(8, 1);
    chosen.account = 2;
    // Mode 1 has a NULL account, so the caller's account 2 is kept; the next insert sets none and
    // the column stays NULL.
    EXPECT_EQ(column(writer.insert(chosen), "ID_CPTE").toInt(), 2);
    EXPECT_TRUE(column(writer.insert(paymentOf(9, 1)), "ID_CPTE").isNull());

    // Rewritten on a mode naming no account, renumbered: the row keeps its account, takes the next number.
    SettlementRow again = paymentOf(7, 1);
    again.amount = Money::fromInt(650);
    again.partyName = QStringLiteral("Nour (comptoir)");
    writer.rewrite(cash, again, {true, false, true});
    // The three inserts took numbers 1, 2 and 3. Renumbering therefore gives this row 4, although
    // it held 1 itself.
    EXPECT_EQ(column(cash, "NUM_PIECE").toInt(), 4);
    // Neither mode 1 nor the new row names an account, so the 1 read here is the one stored by the
    // first insert.
    EXPECT_EQ(column(cash, "ID_CPTE").toInt(), 1);
    EXPECT_EQ(moneyFromVariant(column(cash, "MONTANT")), Money::fromInt(650));
    EXPECT_EQ(column(cash, "DENOMINATION").toString(), "Nour (comptoir)");
}

TEST_F(SettlementWriterTest, AFailedWriteLeavesNothingOfItselfAndKeepsTheCallersWork)
{
    exec("UPDATE CLIENTS SET DENOMINATION = 'SARL Nour et fils' WHERE ID_CLIENT = 1"); // the caller's work
    SettlementRow row = paymentOf(7, 2);
    // The text is too long for its column, so it is the database that refuses the row, which is
    // why a DatabaseError is expected.
    row.state = QStringLiteral("un état bien trop long pour sa colonne");
    EXPECT_THROW(SettlementWriter(dm->TR_VORTA, clock).insert(row), db::DatabaseError);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REGL_TIERS").toInt(), 0);
    // Numbering must be undone together with the row: an entry left for the series would be a
    // remnant of the failed write.
    EXPECT_EQ(value("SELECT COUNT(*) FROM VERROU_SERIES WHERE SERIE = 'REGL_TIERS.NUM_PIECE'").toInt(), 0);
    // The new name is read in the same, still uncommitted transaction. Finding it shows that the
    // undoing stopped at the write and did not reach the caller's earlier update.
    EXPECT_EQ(value("SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = 1").toString(), "SARL Nour et fils");
}

// A document's settlements go apart from its pending edits only when the document is stored and the
// session holds no change of them.
TEST_F(SettlementWriterTest, SettlementsGoApartOnlyFromAStoredDocumentWhoseSettlementsTheSessionLeftAlone)
{
    const struct
    {
        const char* name;
        bool documentStored, settlementStored;
        // Null when the session did nothing after the commit.
        const char* pending; // what the session did since, uncommitted
        bool apart;
    } cases[] = {
        {"a stored document without settlement", true, false, nullptr, true},
        {"a stored document and its stored settlement", true, true, nullptr, true},
        {"a document not stored yet", false, false, nullptr, false},
        {"a settlement written since the last save", true, false,
         "INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, ID_ENTET_PIECE, MONTANT) VALUES (51, 1, 7, 20)", false},
        {"a stored settlement changed since", true, true,
         "UPDATE REGL_TIERS SET MONTANT = 30 WHERE ID_REGL = 50", false},
        {"a stored settlement removed since", true, true, "DELETE FROM REGL_TIERS WHERE ID_REGL = 50", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows committed by the previous case survive its rollback, and the cases reuse keys 7 and
        // 50, so both tables are emptied first.
        exec("DELETE FROM REGL_TIERS");
        exec("DELETE FROM ENTETE_SORTIES");
        if (c.documentStored)
            exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NUM_PIECE) VALUES (7, '00007')");
        if (c.settlementStored)
            exec(
                "INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, ID_ENTET_PIECE, MONTANT) VALUES (50, 1, 7, 10)");
        // This commit divides stored from pending: rows written above it are visible to other
        // transactions, while what follows is known to the session alone.
        dm->TR_VORTA.commitRetaining();
        // Inserted after the commit, the header exists for the session but not for a second
        // transaction, which is what "not stored yet" means here.
        if (!c.documentStored)
            exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NUM_PIECE) VALUES (7, '00007')");
        if (c.pending)
            exec(c.pending);
        {
            // A second transaction on the same database cannot see the session's uncommitted rows,
            // so the two views can differ. The block ends it before the session rolls back.
            db::Transaction own(dm->VORTA);
            EXPECT_EQ(settlementsApart(dm->TR_VORTA, own, QStringLiteral("ENTETE_SORTIES"),
                                       QStringLiteral("ID_ENT_SORT"), 7, settlement_kinds::CustomerPayment),
                      c.apart);
        }
        dm->TR_VORTA.rollbackRetaining();
    }
}

} // namespace
} // namespace vorta::documents::test
