// The settlement writer: numbers per kind in the settlement series, the mode's account, the party's
// name, the timestamp, and a failed write that leaves nothing of itself in the caller's transaction.
#include "documents/settlement_writer.h"
#include "entries_fixture.h"

namespace vorta::documents::test {
namespace {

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
        return value(QStringLiteral("SELECT %1 FROM REGL_TIERS WHERE ID_REGL = :ID").arg(QLatin1String(name)),
                     {{"ID", id}});
    }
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
    EXPECT_EQ(column(writer.insert(chosen), "ID_CPTE").toInt(), 2);
    EXPECT_TRUE(column(writer.insert(paymentOf(9, 1)), "ID_CPTE").isNull());

    // Rewritten on a mode naming no account, renumbered: the row keeps its account, takes the next number.
    SettlementRow again = paymentOf(7, 1);
    again.amount = Money::fromInt(650);
    again.partyName = QStringLiteral("Nour (comptoir)");
    writer.rewrite(cash, again, {true, false, true});
    EXPECT_EQ(column(cash, "NUM_PIECE").toInt(), 4);
    EXPECT_EQ(column(cash, "ID_CPTE").toInt(), 1);
    EXPECT_EQ(moneyFromVariant(column(cash, "MONTANT")), Money::fromInt(650));
    EXPECT_EQ(column(cash, "DENOMINATION").toString(), "Nour (comptoir)");
}

TEST_F(SettlementWriterTest, AFailedWriteLeavesNothingOfItselfAndKeepsTheCallersWork)
{
    exec("UPDATE CLIENTS SET DENOMINATION = 'SARL Nour et fils' WHERE ID_CLIENT = 1"); // the caller's work
    SettlementRow row = paymentOf(7, 2);
    row.state = QStringLiteral("un état bien trop long pour sa colonne");
    EXPECT_THROW(SettlementWriter(dm->TR_VORTA, clock).insert(row), db::DatabaseError);
    EXPECT_EQ(value("SELECT COUNT(*) FROM REGL_TIERS").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM VERROU_SERIES WHERE SERIE = 'REGL_TIERS.NUM_PIECE'").toInt(), 0);
    EXPECT_EQ(value("SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = 1").toString(), "SARL Nour et fils");
}

} // namespace
} // namespace vorta::documents::test
