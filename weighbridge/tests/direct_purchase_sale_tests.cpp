// The direct purchase-and-sale: both documents written with the resale's transport and expenses, the
// resale numbered in its own series and stock-checked, a refusal leaving neither, the boxes' prices.
#include "core/procedures/numbering.h"
#include "transport_fixture.h"

#include <chrono>

namespace vorta::weighbridge::test {

namespace {

std::vector<TransportExpense> expenses(std::initializer_list<const char*> amounts)
{
    std::vector<TransportExpense> out;
    int n = 0;
    for (const char* a : amounts)
        out.push_back({QStringLiteral("Frais %1").arg(++n), m(a)});
    return out;
}

} // namespace

// What "Valider" stores, for an invoice and a delivery note, with and without stamp duty and expenses.
TEST_F(TransportTest, DirectTripWritesThePurchaseAndTheResaleNumberedInItsSeries)
{
    struct Case
    {
        const char* name;
        int kind;
        int saleMode;
        std::vector<TransportExpense> expenses;
        const char* depenses;
        const char* saleTotal; // TOTAL_FACTURE: 8 000.00 + 19 % VAT, and the stamp duty of mode 2
    };
    const Case cases[] = {
        {"invoice, three expenses, no stamp duty", 1, 1, expenses({"100", "250.5", "0"}), "350.50",
         "9520.00"},
        {"delivery note, no expense, stamp duty", 2, 2, {}, "0.00", "9615.20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM DEPENSES_TR");
        DirectTrip trip = tilesTrip();
        trip.saleKind = c.kind;
        trip.saleMode = c.saleMode;
        trip.expenses = c.expenses;
        const DirectTripSaved saved = station->logic->save(trip);
        ASSERT_TRUE(saved.saved) << ui.messages.join(" | ").toStdString();
        ASSERT_TRUE(saved.purchase.isValid());
        ASSERT_TRUE(saved.sale.isValid());
        const QString p = saved.purchase.toString(), s = saved.sale.toString();

        // The purchase: the supplier's own number kept, the receipt numbered in its kind.
        EXPECT_EQ(text("SELECT NUM_FACT FROM ENTETE_ENTREES WHERE ID_ENT_ENT = " + p), "FA-2026/77");
        EXPECT_EQ(text("SELECT NATURE_ENTREE || '/' || LOCKED || '/' || ID_FOURN || '/' || ID_MAGAZIN FROM "
                       "ENTETE_ENTREES WHERE ID_ENT_ENT = " +
                       p),
                  "2/1/10/1");
        EXPECT_EQ(text("SELECT CAST(TOTAL_HT AS VARCHAR(20)) || '/' || CAST(NET_A_PAYER AS VARCHAR(20)) FROM "
                       "ENTETE_ENTREES WHERE ID_ENT_ENT = " +
                       p),
                  "6000.00/7140.00");
        EXPECT_EQ(
            text("SELECT COUNT(*) || '/' || CAST(SUM(QUANTITE) AS INTEGER) FROM ENTREES WHERE ID_ENTETE = " +
                 p),
            "1/10");

        // The resale: numbered in the series of its kind, not under the supplier's number.
        EXPECT_EQ(text("SELECT NUM_PIECE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = " + s), "00001");
        EXPECT_EQ(saved.saleNumber.toStdString(), "00001");
        EXPECT_EQ(text("SELECT NATURE_SORTIE || '/' || LOCKED || '/' || ID_CLIENT || '/' || DESTINATION FROM "
                       "ENTETE_SORTIES WHERE ID_ENT_SORT = " +
                       s),
                  QStringLiteral("%1/1/1/Oran").arg(c.kind).toStdString());
        EXPECT_EQ(text("SELECT CAST(TOTAL_HT AS VARCHAR(20)) FROM ENTETE_SORTIES WHERE ID_ENT_SORT = " + s),
                  "8000.00");
        EXPECT_EQ(
            text("SELECT CAST(TOTAL_FACTURE AS VARCHAR(20)) FROM ENTETE_SORTIES WHERE ID_ENT_SORT = " + s),
            c.saleTotal);
        // The customer owes the resale on top of what he owed before.
        EXPECT_EQ(
            text(
                "SELECT CAST(SOLDE_FIN - SOLDE_ANT AS VARCHAR(20)) FROM ENTETE_SORTIES WHERE ID_ENT_SORT = " +
                s),
            c.saleTotal);
        EXPECT_EQ(text("SELECT CAST(QTE_TR AS INTEGER) || '/' || CAST(PU_TR AS NUMERIC(18,2)) || '/' || "
                       "CAST(MONTANT_TR AS VARCHAR(20)) || '/' || CAST(DEPENSES AS VARCHAR(20)) FROM "
                       "ENTETE_SORTIES WHERE ID_ENT_SORT = " +
                       s),
                  std::string("10/150.00/1500.00/") + c.depenses);
        EXPECT_EQ(committed("SELECT COUNT(*) FROM DEPENSES_TR WHERE ID_ENTETE = " + s).toInt(),
                  int(c.expenses.size()));
        // The goods sold cost what they were bought for.
        EXPECT_EQ(text("SELECT CAST(CR_U AS NUMERIC(18,2)) || '/' || CAST(QUANTITE AS INTEGER) FROM SORTIES "
                       "WHERE ID_ENTETE = " +
                       s),
                  "600.00/10");
        // Bought and sold in the same depot: the stock is where it was.
        EXPECT_EQ(
            committed("SELECT CAST(SUM(QUANTITE) AS INTEGER) FROM ENTREES WHERE ID_ARTICLE = 1 AND "
                      "ID_MAGAZIN = 1")
                    .toInt() -
                committed("SELECT CAST(SUM(QUANTITE) AS INTEGER) FROM SORTIES WHERE ID_ARTICLE = 1").toInt(),
            0);
    }
    // The purchases are numbered in turn in their own series.
    EXPECT_EQ(
        text("SELECT LIST(NUM_DOS, ' ') FROM (SELECT NUM_DOS FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 2 "
             "ORDER BY ID_ENT_ENT)"),
        "1 2");
}

// A refusal anywhere writes neither document: the stock of a resale without purchase, the resale's
// series kept by another workstation after the purchase was written, a date out of the fiscal year.
TEST_F(TransportTest, ARefusedTripLeavesNeitherDocument)
{
    struct Case
    {
        const char* name;
        std::function<void(DirectTrip&)> change;
        bool seriesKept;
        const char* said;
    };
    const Case cases[] = {
        {"resale of 150 tiles, none bought, 100 in stock",
         [](DirectTrip& t) {
             t.supplier = QVariant();
             t.quantity = 150;
         },
         false, "Quantité insuffisante"},
        {"series of invoices kept by another workstation", [](DirectTrip&) {}, true,
         "Enregistrement impossible"},
        {"date out of the fiscal year", [](DirectTrip& t) { t.date = QDate(2025, 12, 31); }, false,
         "Date hors exercice...!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        DirectTrip trip = tilesTrip();
        trip.expenses = expenses({"100"});
        c.change(trip);
        std::unique_ptr<db::Database> other;
        std::unique_ptr<db::Transaction> otherTr;
        if (c.seriesKept) {
            other = std::make_unique<db::Database>();
            other->setParams(vorta::test::embeddedParams(copies.company));
            other->connect();
            otherTr = std::make_unique<db::Transaction>(*other);
            procedures::nextSalesNumber(*otherTr, 1);
        }
        const DirectTripSaved saved = station->logic->save(trip);
        otherTr.reset();
        other.reset();
        EXPECT_FALSE(saved.saved);
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_TRUE(ui.messages.join(" | ").contains(QString::fromUtf8(c.said)))
            << ui.messages.join(" | ").toStdString();
        for (const char* table : {"ENTETE_ENTREES", "ENTREES", "ENTETE_SORTIES", "SORTIES", "DEPENSES_TR"}) {
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), 0)
                << table;
            EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(),
                      0)
                << table;
        }
        // The screen may try again: the same trip on a good day is written whole.
        if (c.seriesKept) {
            ASSERT_TRUE(station->logic->save(trip).saved) << ui.messages.join(" | ").toStdString();
            EXPECT_EQ(text("SELECT LIST(NUM_PIECE) FROM ENTETE_SORTIES"), "00001");
            exec("DELETE FROM DEPENSES_TR");
            exec("DELETE FROM SORTIES");
            exec("DELETE FROM ENTETE_SORTIES");
            exec("DELETE FROM ENTREES");
            exec("DELETE FROM ENTETE_ENTREES");
            dm->TR_VORTA.commitRetaining();
        }
    }
}

// Two workstations recording trips, and an ordinary invoice drawn between them: one series of
// invoices, each number once.
TEST_F(TransportTest, TwoWorkstationsNumberTheirResalesInTurn)
{
    ScriptedInteraction otherUi;
    Workstation second(copies, clock, otherUi);
    const DirectTripSaved first = station->logic->save(tilesTrip());
    ASSERT_TRUE(first.saved) << ui.messages.join(" | ").toStdString();
    // An invoice of the sales list in between takes the next number of the same series.
    {
        db::Transaction tr(second.dm->VORTA);
        EXPECT_EQ(procedures::nextSalesNumber(tr, 1), 2);
    }
    DirectTrip trip = tilesTrip();
    trip.supplierInvoice = QStringLiteral("FA-2026/78");
    trip.customer = 2;
    const DirectTripSaved next = second.logic->save(trip);
    ASSERT_TRUE(next.saved) << otherUi.messages.join(" | ").toStdString();
    EXPECT_EQ(first.saleNumber.toStdString(), "00001");
    EXPECT_EQ(next.saleNumber.toStdString(), "00002");
    const DirectTripSaved third = station->logic->save(tilesTrip());
    ASSERT_TRUE(third.saved) << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(third.saleNumber.toStdString(), "00003");
    EXPECT_EQ(
        text("SELECT LIST(NUM_PIECE, ' ') FROM (SELECT NUM_PIECE FROM ENTETE_SORTIES ORDER BY ID_ENT_SORT)"),
        "00001 00002 00003");
}

// The prices the boxes propose when they are left.
TEST_F(TransportTest, BoxesProposeThePricesOfTheirSources)
{
    exec(
        "INSERT INTO DESTINATION (ID_DESTINATION, DEPRAT, ARRIVE, PU_TR) VALUES (1, 'Sétif', 'Oran', 175.5)");
    exec("UPDATE ARTICLES SET TAUX_M1 = 12.5, MARGE1 = 40, PRIX_V1 = 990 WHERE ID_ART = 1");
    exec("UPDATE ARTICLES SET TAUX_M1 = NULL, MARGE1 = 40, PRIX_V1 = 990 WHERE ID_ART = 3");
    exec("INSERT INTO CATALOGUE (ID_CAT, ID_TIER, ID_ART, PRIX) VALUES (1, 2, 1, 777)");
    DirectPurchaseSale& logic = *station->logic;
    struct Case
    {
        const char* name;
        QVariant customer;
        QVariant product;
        const char* purchase;
        const char* proposed;
    };
    const Case cases[] = {
        {"price list of the customer, margins ignored", 2, 1, "600", "777.00"},
        {"margin rate first", 1, 1, "600.33", "675.37"},
        {"fixed margin", 1, 3, "600", "640.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(logic.proposedSalePrice(c.customer, c.product, m(c.purchase)).toString(2).toStdString(),
                  c.proposed);
    }
    exec("UPDATE ARTICLES SET TAUX_M1 = NULL, MARGE1 = NULL WHERE ID_ART = 3");
    EXPECT_EQ(logic.proposedSalePrice(1, 3, m("600")).toString(2).toStdString(), "990.00");
    EXPECT_EQ(logic.routePrice(1).toString(2).toStdString(), "175.50");
    EXPECT_EQ(logic.lastPurchasePrice(1, 10).toString(2).toStdString(), "0.00");
    ASSERT_TRUE(logic.save(tilesTrip()).saved);
    EXPECT_EQ(logic.lastPurchasePrice(1, 10).toString(2).toStdString(), "600.00");
    EXPECT_EQ(logic.lastPurchasePrice(1, 11).toString(2).toStdString(), "0.00");

    // A driver typed twice is added once; "Fermer" drops what no save committed.
    const QVariant driver = logic.driverNamed(QStringLiteral("Kaci Amar"));
    EXPECT_EQ(logic.driverNamed(QStringLiteral("Kaci Amar")), driver);
    EXPECT_NE(logic.driverNamed(QStringLiteral("KACI AMAR")), driver);
    EXPECT_TRUE(logic.truckNamed(QStringLiteral("01234-116-19")).isValid());
    logic.close();
    EXPECT_EQ(value("SELECT COUNT(*) FROM CHAUFFEURS").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM CAMION").toInt(), 0);
}

} // namespace vorta::weighbridge::test
