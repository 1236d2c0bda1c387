#include "company_db.h"
#include "core/procedures/balances.h"

using namespace vorta;
using namespace vorta::procedures;
using vorta::test::CompanyDb;
using vorta::test::dinars;
using vorta::test::money;

namespace {

class CustomerBalance : public CompanyDb
{
protected:
    const QDate d1{2025, 1, 1};
    const QDate d2{2025, 12, 31};
};

} // namespace

TEST_F(CustomerBalance, PeriodBalanceOfInvoicesCreditNotesReturnsAndSettlements)
{
    customer(1, money("1000.00"));
    customer(2, QVariant());
    customer(3, money("250.00"));
    const struct
    {
        const char* name;
        std::function<void()> add;
        const char* expected;
    } steps[] = {
        {"opening balance only", [] {}, "1000.00"},
        {"an invoice", [&] { sale(1, 1, "00001", QDate(2025, 3, 1), 1, "500.00"); }, "1500.00"},
        {"a credit note", [&] { sale(5, 1, "00001", QDate(2025, 3, 2), 1, "100.00"); }, "1400.00"},
        {"a payment", [&] { settlement(1, 1, "200.00", QDate(2025, 3, 3)); }, "1200.00"},
        {"a payment outside the period", [&] { settlement(1, 1, "75.00", QDate(2024, 12, 31)); }, "1200.00"},
        {"a supplier payment to the same party", [&] { settlement(0, 1, "60.00", QDate(2025, 3, 4)); },
         "1200.00"},
        {"a commercial credit note", [&] { settlement(2, 1, "30.00", QDate(2025, 3, 5)); }, "1170.00"},
        {"a customer return lowers the receivable",
         [&] { sale(7, 1, "00001", QDate(2025, 3, 6), 1, "70.00"); }, "1100.00"},
        {"a delivery note and a counter sale",
         [&] {
             sale(2, 1, "00001", QDate(2025, 3, 7), 1, "40.00");
             sale(3, 1, "00001", QDate(2025, 3, 7), 1, "10.00");
         },
         "1150.00"},
        {"a document kept out of the receivable",
         [&] { sale(1, 1, "00002", QDate(2025, 3, 8), 1, "999.00", 0); }, "1150.00"},
        {"another customer's invoice", [&] { sale(1, 1, "00003", QDate(2025, 3, 8), 3, "45.00"); },
         "1150.00"},
        {"an invoice after the period", [&] { sale(1, 1, "00004", QDate(2026, 1, 1), 1, "500.00"); },
         "1150.00"},
        {"a cancelled settlement still counts",
         [&] {
             const int id = settlement(1, 1, "50.00", QDate(2025, 3, 9));
             exec("UPDATE REGL_TIERS SET ETAT = :E WHERE ID_REGL = :ID",
                  {{"E", QString::fromUtf8("Annulé")}, {"ID", id}});
         },
         "1100.00"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.add();
        EXPECT_EQ(customerBalance(*tr, 1, d1, d2), dinars(s.expected));
    }
    EXPECT_EQ(customerBalance(*tr, 2, d1, d2), Money()); // no document, no opening balance
    EXPECT_EQ(customerBalance(*tr, 3, d1, d2), dinars("295.00"));
    EXPECT_EQ(customerBalance(*tr, 99, d1, d2), Money()); // unknown customer
    // The parts agree with the balance.
    EXPECT_EQ(openingBalance(*tr, 1) + customerSales(*tr, 1, d1, d2) - customerSettlements(*tr, 1, d1, d2),
              customerBalance(*tr, 1, d1, d2));
    EXPECT_EQ(customerSalesBefore(*tr, 1, QDate(2025, 3, 2)), dinars("500.00"));
    EXPECT_EQ(customerSettlementsBefore(*tr, 1, QDate(2025, 3, 4)), dinars("275.00"));
}

// The balance is read from running rows per customer and day that the triggers keep: after every kind
// of write (a total changed, a document moved to another day or customer, turned into a credit note,
// taken out of the receivable, deleted; settlements of every kind changed and deleted), after the
// rows are folded and after a rebuild, it is the sum of the documents and settlements themselves.
TEST_F(CustomerBalance, RunningRowsGiveTheSumOfTheDocuments)
{
    customer(1, money("1000.00"));
    customer(2, money("-20.00"));
    const auto plain = [&](int party, const QDate& from, const QDate& to) {
        const QVariantMap p{{"ID", party}, {"D1", from}, {"D2", to}};
        return openingBalance(*tr, party) +
               moneyFromVariant(value(
                   "SELECT COALESCE(SUM(CASE WHEN NATURE_SORTIE IN (5, 7) THEN -TOTAL_FACTURE ELSE "
                   "TOTAL_FACTURE END), 0) FROM ENTETE_SORTIES WHERE ID_CLIENT = :ID AND AJOUTER_CREANCE = 1 "
                   "AND NATURE_SORTIE IS NOT NULL AND DATE_PIECE BETWEEN :D1 AND :D2",
                   p)) -
               moneyFromVariant(
                   value("SELECT COALESCE(SUM(MONTANT), 0) FROM REGL_TIERS WHERE ID_TIER = :ID "
                         "AND ID_TIER <> -1 AND TYPE_REGT IN (1, 2) AND DATE_REGT BETWEEN :D1 AND :D2",
                         p));
    };
    int invoice = 0, note = 0, payment = 0;
    const struct
    {
        const char* name;
        std::function<void()> write;
    } steps[] = {
        {"an invoice", [&] { invoice = sale(1, 1, "00001", QDate(2025, 3, 1), 1, "500.00"); }},
        {"its total changed",
         [&] {
             exec("UPDATE ENTETE_SORTIES SET TOTAL_FACTURE = 612.35 WHERE ID_ENT_SORT = "
                  ":ID",
                  {{"ID", invoice}});
         }},
        {"its total emptied",
         [&] {
             exec("UPDATE ENTETE_SORTIES SET TOTAL_FACTURE = NULL WHERE ID_ENT_SORT = "
                  ":ID",
                  {{"ID", invoice}});
         }},
        {"its total and date changed together",
         [&] {
             exec("UPDATE ENTETE_SORTIES SET TOTAL_FACTURE = 700, DATE_PIECE = '2025-06-15' WHERE "
                  "ID_ENT_SORT = :ID",
                  {{"ID", invoice}});
         }},
        {"moved to another customer",
         [&] {
             exec("UPDATE ENTETE_SORTIES SET ID_CLIENT = 2 WHERE ID_ENT_SORT = "
                  ":ID",
                  {{"ID", invoice}});
         }},
        {"back, as a credit note",
         [&] {
             exec("UPDATE ENTETE_SORTIES SET ID_CLIENT = 1, NATURE_SORTIE = 5 "
                  "WHERE ID_ENT_SORT = :ID",
                  {{"ID", invoice}});
         }},
        {"taken out of the receivable",
         [&] {
             exec("UPDATE ENTETE_SORTIES SET AJOUTER_CREANCE = 0 WHERE "
                  "ID_ENT_SORT = :ID",
                  {{"ID", invoice}});
         }},
        {"into it again, undated",
         [&] {
             exec("UPDATE ENTETE_SORTIES SET AJOUTER_CREANCE = 1, DATE_PIECE = "
                  "NULL WHERE ID_ENT_SORT = :ID",
                  {{"ID", invoice}});
         }},
        {"dated again",
         [&] {
             exec("UPDATE ENTETE_SORTIES SET DATE_PIECE = '2025-02-01', NATURE_SORTIE = 1 "
                  "WHERE ID_ENT_SORT = :ID",
                  {{"ID", invoice}});
         }},
        {"a delivery note and a customer return",
         [&] {
             note = sale(2, 1, "00001", QDate(2025, 2, 1), 1, "80.10");
             sale(7, 1, "00001", QDate(2025, 4, 1), 1, "30.00");
         }},
        {"a payment, a commercial credit note, a supplier payment",
         [&] {
             payment = settlement(1, 1, "200.00", QDate(2025, 2, 1));
             settlement(2, 1, "15.50", QDate(2025, 5, 1));
             settlement(0, 1, "60.00", QDate(2025, 5, 1));
         }},
        {"the payment changed and moved",
         [&] {
             exec("UPDATE REGL_TIERS SET MONTANT = 250, DATE_REGT = '2025-07-01' WHERE ID_REGL = :ID",
                  {{"ID", payment}});
         }},
        {"the payment turned into a supplier's",
         [&] {
             exec("UPDATE REGL_TIERS SET TYPE_REGT = 0 WHERE ID_REGL = :ID", {{"ID", payment}});
         }},
        {"and back, for the production supplier",
         [&] {
             exec("UPDATE REGL_TIERS SET TYPE_REGT = 1, ID_TIER = -1 WHERE ID_REGL = :ID", {{"ID", payment}});
         }},
        {"the note deleted",
         [&] {
             exec("DELETE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :ID", {{"ID", note}});
         }},
        {"the payment given back to the customer and deleted",
         [&] {
             exec("UPDATE REGL_TIERS SET ID_TIER = 1 WHERE ID_REGL = :ID", {{"ID", payment}});
             exec("DELETE FROM REGL_TIERS WHERE ID_REGL = :ID", {{"ID", payment}});
         }},
    };
    const QDate periods[][2] = {{d1, d2}, {d1, QDate(2025, 2, 1)}, {QDate(2025, 2, 2), QDate(2025, 6, 30)}};
    const auto agree = [&] {
        for (int party : {1, 2})
            for (const auto& p : periods)
                EXPECT_EQ(customerBalance(*tr, party, p[0], p[1]), plain(party, p[0], p[1]))
                    << "customer " << party << " " << qPrintable(p[0].toString(Qt::ISODate)) << ".."
                    << qPrintable(p[1].toString(Qt::ISODate));
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        s.write();
        agree();
    }
    // Rows piled up by many writes on a few days fold into one a day, the balance unchanged.
    for (int i = 0; i < 60; ++i)
        sale(3, 1, QString::number(100 + i), QDate(2025, 2 + i % 3, 1), 1, "1.25");
    const auto rows = [&] { return value("SELECT COUNT(*) FROM SOLDES_CUMULS WHERE ID_TIER = 1").toInt(); };
    const int before = rows();
    foldCustomerBalance(*tr, 1);
    {
        SCOPED_TRACE("folded");
        EXPECT_LT(rows(), before);
        EXPECT_LE(rows(), 6);
        agree();
    }
    // Rows that agree with the documents are left as they are by a rebuild; lost ones come back.
    exec("EXECUTE PROCEDURE SOLDES_CUMULS_RECALCUL");
    EXPECT_EQ(rows(), value("SELECT COUNT(*) FROM SOLDES_CUMULS WHERE ID_TIER = 1").toInt());
    exec("DELETE FROM SOLDES_CUMULS WHERE ID_TIER = 2");
    exec("EXECUTE PROCEDURE SOLDES_CUMULS_RECALCUL");
    SCOPED_TRACE("rebuilt");
    agree();
}

TEST_F(CustomerBalance, BalanceWithoutOneDocument)
{
    customer(1, money("100.00"));
    const int invoice = sale(1, 1, "00001", QDate(2025, 5, 1), 1, "300.00");
    sale(1, 1, "00002", QDate(2025, 5, 2), 1, "50.00");
    settlement(1, 1, "80.00", QDate(2025, 5, 1), invoice);
    EXPECT_EQ(customerBalance(*tr, 1, d1, d2), dinars("370.00"));
    // The document's own settlement still counts in the balance printed before it.
    EXPECT_EQ(customerBalanceExcluding(*tr, 1, invoice, d1, d2), dinars("70.00"));
    EXPECT_EQ(customerSalesExcluding(*tr, 1, invoice, d1, d2), dinars("50.00"));
    EXPECT_EQ(customerSettlementsExcluding(*tr, 1, invoice, d1, d2), Money());
}

TEST_F(CustomerBalance, AroundADeliveryNote)
{
    customer(1, money("1000.00"));
    const QDate day(2025, 4, 10);
    sale(2, 1, "00001", day, 1, "200.00", 1, QDateTime(day, QTime(8, 0)));
    sale(5, 1, "00001", day, 1, "20.00", 1, QDateTime(day, QTime(8, 30)));
    settlement(1, 1, "100.00", day, {}, QDateTime(day, QTime(8, 45)));
    const QDateTime at(day, QTime(9, 0));
    const int note = sale(2, 1, "00002", day, 1, "500.00", 1, at);
    settlement(1, 1, "150.00", day, note, at);
    settlement(1, 1, "50.00", day, note, at); // a second settlement entered with the note
    // A supplier payment whose ID_ENTET_PIECE holds a purchase header key equal to the note's key.
    settlement(0, 7, "900.00", day, note, at);
    sale(1, 1, "00009", day, 1, "999.00", 1, QDateTime(day, QTime(11, 0))); // later the same day
    settlement(1, 1, "10.00", day, {}, QDateTime(day, QTime(12, 0)));

    NoteBalance b = deliveryNoteBalance(*tr, note, 1, at);
    EXPECT_EQ(b.before, dinars("1080.00")); // 1000 + 200 - 20 - 100
    EXPECT_EQ(b.paid, dinars("200.00"));
    EXPECT_EQ(b.after, dinars("1380.00"));

    // With the fiscal year's first day, what is dated before it is already in the opening balance.
    sale(1, 1, "00010", QDate(2024, 12, 20), 1, "40.00", 1, QDateTime(QDate(2024, 12, 20), QTime(9, 0)));
    EXPECT_EQ(deliveryNoteBalance(*tr, note, 1, at).before, dinars("1120.00"));
    EXPECT_EQ(deliveryNoteBalance(*tr, note, 1, at, QDate(2025, 1, 1)).before, dinars("1080.00"));
    EXPECT_EQ(customerSalesBeforeMoment(*tr, 1, at), dinars("220.00"));
    EXPECT_EQ(customerSettlementsBeforeNote(*tr, 1, note, at), dinars("100.00"));

    // A note nobody paid and a customer without anything.
    const NoteBalance empty = deliveryNoteBalance(*tr, 424242, 55, at);
    EXPECT_EQ(empty.before, Money());
    EXPECT_EQ(empty.paid, Money());
    EXPECT_EQ(empty.after, Money());
}

TEST_F(CustomerBalance, AroundASettlement)
{
    customer(1, money("300.00"));
    const QDate day(2025, 6, 1);
    const QDateTime at(day, QTime(15, 0));
    // A counter sale and its settlement share one moment: the sale counts before the settlement.
    sale(3, 1, "00001", day, 1, "120.00", 1, at);
    sale(1, 1, "00002", day, 1, "80.00", 1, QDateTime(day, QTime(16, 0)));
    settlement(1, 1, "50.00", day, {}, QDateTime(day, QTime(10, 0)));
    const int own = settlement(1, 1, "120.00", day, {}, at);
    const SettlementBalance b = settlementBalance(*tr, own, 1, at, dinars("120.00"));
    EXPECT_EQ(b.before, dinars("370.00")); // 300 + 120 - 50
    EXPECT_EQ(b.after, dinars("250.00"));
    EXPECT_EQ(settlementBalance(*tr, own, 1, at, std::nullopt).after, dinars("370.00"));
    EXPECT_EQ(customerSalesUpTo(*tr, 1, at), dinars("120.00"));
    EXPECT_EQ(customerSettlementsUpTo(*tr, 1, own, at), dinars("50.00"));
}

TEST_F(CustomerBalance, SupplierBalanceAtADate)
{
    customer(9, money("1000.00"), 0);
    auto entry = [&](int id, int nature, const char* net, const char* dinarsValue, const QDate& d,
                     int addToDebt) {
        exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, ID_FOURN, NET_A_PAYER, CV_DINARS, "
             "DATE_FACT, "
             "AJOUTER_DETTES) VALUES (:ID, :N, 9, :NET, :CV, :D, :A)",
             {{"ID", id},
              {"N", nature},
              {"NET", money(net)},
              {"CV", money(dinarsValue)},
              {"D", d},
              {"A", addToDebt}});
    };
    entry(1, 2, "400.00", "0", QDate(2025, 2, 1), 1);
    entry(2, 1, "9999.00", "2500.00", QDate(2025, 2, 2), 1); // an import file counts at its value in dinars
    entry(3, 4, "100.00", "0", QDate(2025, 2, 3), 1);
    entry(4, 2, "700.00", "0", QDate(2025, 2, 4), 0); // kept out of the debt
    entry(5, 2, "800.00", "0", QDate(2025, 3, 1), 1); // after the date
    exec("INSERT INTO FACT_DD_JOINTE (ID_FACT, ID_FOURN, TTC, DATE_FACT) VALUES (1, 9, 60.00, '2025-02-05')");
    settlement(0, 9, "300.00", QDate(2025, 2, 6));
    settlement(3, 9, "10.00", QDate(2025, 2, 7));
    settlement(1, 9, "5000.00", QDate(2025, 2, 7)); // a customer payment of a mixed third party
    EXPECT_EQ(supplierBalance(*tr, 9, QDate(2025, 2, 28)), dinars("3550.00"));
    EXPECT_EQ(supplierBalance(*tr, 9, QDate(2025, 1, 31)), dinars("1000.00"));
    EXPECT_EQ(supplierBalance(*tr, 77, QDate(2025, 2, 28)), Money());
    EXPECT_EQ(supplierPurchases(*tr, 9, QDate(2025, 1, 1), QDate(2025, 12, 31)), dinars("1100.00"));
    EXPECT_EQ(supplierPurchasesBefore(*tr, 9, QDate(2025, 2, 3)), dinars("400.00"));
    EXPECT_EQ(supplierSettlements(*tr, 9, QDate(2025, 1, 1), QDate(2025, 12, 31)), dinars("310.00"));
    EXPECT_EQ(supplierSettlementsBefore(*tr, 9, QDate(2025, 2, 7)), dinars("300.00"));
}

TEST_F(CustomerBalance, AnInvalidDateIsRefused)
{
    EXPECT_THROW(customerBalance(*tr, 1, QDate(), d2), db::DatabaseError);
}

// A document or settlement stored without its moment (a row of an older version, or of a tool that
// did not stamp it) still counts in the balances at a moment, as of the start of its day: the receipt's
// and the note's balances agree with the customer's balance.
TEST_F(CustomerBalance, ARowWithoutItsMomentCountsFromTheStartOfItsDay)
{
    customer(1, money("300.00"));
    const QDate day(2025, 6, 1);
    const QDateTime at(day, QTime(15, 0));
    sale(1, 1, "00001", QDate(2025, 5, 20), 1, "500.00"); // no moment, an earlier day
    sale(1, 1, "00002", day, 1, "70.00");                 // no moment, the same day
    settlement(1, 1, "40.00", QDate(2025, 5, 25));        // no moment
    sale(1, 1, "00003", QDate(2025, 6, 2), 1, "999.00");  // no moment, a later day
    const int own = settlement(1, 1, "100.00", day, {}, at);
    const SettlementBalance b = settlementBalance(*tr, own, 1, at, dinars("100.00"));
    EXPECT_EQ(b.before, dinars("830.00")); // 300 + 500 + 70 - 40
    EXPECT_EQ(b.after, dinars("730.00"));
    // Asked without the receipt's moment, the receipt's own row gives it.
    EXPECT_EQ(settlementBalance(*tr, own, 1, QDateTime(), dinars("100.00")).before, dinars("830.00"));

    const int note = sale(2, 1, "00004", day, 1, "200.00", 1, at);
    EXPECT_EQ(deliveryNoteBalance(*tr, note, 1, at).before, dinars("830.00"));
    // A note without its moment stands at the start of its day: what the days before it hold.
    const int unstamped = sale(2, 1, "00005", QDate(2025, 6, 3), 1, "10.00");
    EXPECT_EQ(deliveryNoteBalance(*tr, unstamped, 1, QDateTime()).before, dinars("1929.00"));
}
