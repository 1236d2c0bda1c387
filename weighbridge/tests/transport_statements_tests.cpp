// The drivers' balances and statements, the trucks' state and statements and the transport statement
// on a small fleet: two drivers, two trucks (one owned by supplier 11, one without owner), pay records,
// payments and truck expenses of the treasury, a direct trip with its expenses, a purchase carried by a
// truck and a sale without transport amount.
#include "transport_fixture.h"
#include "weighbridge/transport_statements.h"

#include <QStringList>

namespace vorta::weighbridge::test {

namespace {

using namespace transport_queries;

class TransportStatements : public TransportTest
{
protected:
    void SetUp() override
    {
        TransportTest::SetUp();
        exec("INSERT INTO CHAUFFEURS (ID_CHAUFFEUR, NOM, SOLDE) VALUES (1, 'Kaci Amar', 1000)");
        exec("INSERT INTO CHAUFFEURS (ID_CHAUFFEUR, NOM, SOLDE) VALUES (2, 'Benali Said', NULL)");
        exec("INSERT INTO CAMION (ID_CAMION, MATRICULE, ID_FOURNISSEUR) VALUES (1, '01234-116-19', 11)");
        exec("INSERT INTO CAMION (ID_CAMION, MATRICULE, ID_FOURNISSEUR) VALUES (2, '05678-118-31', NULL)");
        exec("INSERT INTO DESTINATION (ID_DESTINATION, DEPRAT, ARRIVE, PU_TR) VALUES (1, 'Sétif', 'Oran', "
             "150)");
        // Pay: one record before March, one in it; payments: one before, one in it, one cancelled.
        pay(1, 1, "2026-01-10", "Janvier", "500");
        pay(2, 1, "2026-03-05", "Voyage Oran", "300");
        pay(3, 2, "2026-03-20", "Voyage Alger", "120");
        expense(1, "2026-02-01", "Avance chauffeur", "200", "Ok", 1, QVariant());
        expense(2, "2026-03-10", "Paiement chauffeur", "250", "Ok", 1, QVariant());
        expense(3, "2026-03-12", "Paiement annulé", "999", "Annulé", 1, QVariant());
        expense(4, "2026-03-15", "Pneus", "700", "Ok", QVariant(), 1);
        dm->TR_VORTA.commitRetaining();
    }
    void pay(int id, int driver, const char* date, const char* label, const char* amount)
    {
        exec("INSERT INTO RENUM_CHAUFFEURS (ID_RENUM, ID_CHAUFFEUR, DATE_RENUM, LIBELLES, MONTANT) VALUES "
             "(:ID, :C, :D, :L, :M)",
             {{"ID", id},
              {"C", driver},
              {"D", QDate::fromString(date, Qt::ISODate)},
              {"L", label},
              {"M", QVariant::fromValue(m(amount))}});
    }
    void expense(int id, const char* date, const char* label, const char* amount, const char* state,
                 const QVariant& driver, const QVariant& truck)
    {
        exec("INSERT INTO DEPENSES (ID_DEP, NUM_DEP, DATE_DEP, LIB_DEP, MONTANT, ETAT, ID_CHAUFFEUR, "
             "ID_CAMION) "
             "VALUES (:ID, :ID, :D, :L, :M, :E, :C, :T)",
             {{"ID", id},
              {"D", QDate::fromString(date, Qt::ISODate)},
              {"L", label},
              {"M", QVariant::fromValue(m(amount))},
              {"E", QString::fromUtf8(state)},
              {"C", driver},
              {"T", truck}});
    }
    // The rows of an open query as "A|B|C" lines of the columns asked.
    static QStringList rows(data::Dataset& d, const QStringList& columns)
    {
        QStringList out;
        d.fetchAll();
        for (d.first(); !d.eof(); d.next()) {
            QStringList cells;
            for (const QString& c : columns) {
                const QVariant v = d.field(c).value();
                cells << (v.userType() == qMetaTypeId<Money>() ? v.value<Money>().toString(2)
                          : v.userType() == QMetaType::QDate   ? v.toDate().toString("dd/MM")
                                                               : v.toString());
            }
            out << cells.join('|');
        }
        return out;
    }
    const QDate march1{2026, 3, 1}, march31{2026, 3, 31};
};

} // namespace

TEST_F(TransportStatements, DriversBalancesAndStatementsCountPayAndPayments)
{
    data::Dataset& balances = openTransportQuery(*dm, kDriverBalances, march1, march31);
    // Opening: 1 000.00 + 500.00 earned - 200.00 paid before March; a cancelled payment pays nothing.
    EXPECT_EQ(
        rows(balances, {"DENOMINATION", "SOLDE_INI", "CREANCE", "REGLEMENT", "ECART"}),
        QStringList({"Benali Said|0.00|120.00|0.00|120.00", "Kaci Amar|1300.00|300.00|250.00|1350.00"}));

    struct Case
    {
        const char* name;
        QDate from, to;
        QStringList expected;
    };
    const Case cases[] = {
        {"March",
         march1,
         march31,
         {"0|01/03|Solde initial|0.00|0.00|1300.00", "1|05/03|Voyage Oran|300.00|0.00|1600.00",
          "2|10/03|Paiement chauffeur|0.00|250.00|1350.00"}},
        {"the whole year",
         QDate(2026, 1, 1),
         QDate(2026, 12, 31),
         {"0|01/01|Solde initial|0.00|0.00|1000.00", "1|10/01|Janvier|500.00|0.00|1500.00",
          "2|01/02|Avance chauffeur|0.00|200.00|1300.00", "1|05/03|Voyage Oran|300.00|0.00|1600.00",
          "2|10/03|Paiement chauffeur|0.00|250.00|1350.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        data::Dataset& statement = openTransportQuery(*dm, kDriverStatement, c.from, c.to, 1);
        EXPECT_EQ(rows(statement, {"TP_OP", "DATE_OPER", "LIBELLE", "CREANCE", "REGLEMENT", "SOLDE"}),
                  c.expected);
    }
    // A driver who does not exist has no statement, not an empty opening line.
    EXPECT_TRUE(openTransportQuery(*dm, kDriverStatement, march1, march31, 99).isEmpty());
}

TEST_F(TransportStatements, TrucksAndTheTransportStatementListTheCarriedDocuments)
{
    // A trip on truck 1 with two expenses, driven by driver 1 on route 1.
    DirectTrip trip = tilesTrip();
    trip.date = QDate(2026, 3, 18);
    trip.truck = 1;
    trip.truckText = QStringLiteral("01234-116-19");
    trip.driver = 1;
    trip.driverText = QStringLiteral("Kaci Amar");
    trip.route = 1;
    trip.expenses = {{QStringLiteral("Gasoil"), m("100")}, {QStringLiteral("Péage"), m("250.5")}};
    const DirectTripSaved saved = station->logic->save(trip);
    ASSERT_TRUE(saved.saved) << ui.messages.join(" | ").toStdString();
    // A sale on truck 2 carried at 80 x 5, without owner; a sale on truck 1 without transport amount;
    // a purchase brought by truck 2 at 400.00 from carrier 10.
    trip.date = QDate(2026, 3, 20);
    trip.supplier = QVariant();
    trip.truck = 2;
    trip.transportPrice = m("80");
    trip.transportQuantity = 5;
    trip.quantity = 5;
    trip.expenses.clear();
    ASSERT_TRUE(station->logic->save(trip).saved) << ui.messages.join(" | ").toStdString();
    trip.truck = 1;
    trip.transportPrice = Money();
    ASSERT_TRUE(station->logic->save(trip).saved) << ui.messages.join(" | ").toStdString();
    exec("UPDATE ENTETE_ENTREES SET ID_MATRICULE = 2, ID_CHAUFFEUR = 2, ID_FOUR_TR = 10, QTE_TR = 10, "
         "PU_TR = 40, MONTANT_TR = 400 WHERE ID_ENT_ENT = :ID",
         {{"ID", saved.purchase}});
    dm->TR_VORTA.commitRetaining();

    data::Dataset& trucks = openTransportQuery(*dm, kTruckStates, march1, march31);
    EXPECT_EQ(rows(trucks, {"MATRICULE", "CA", "FRAIS", "DEPENSE"}),
              QStringList({"01234-116-19|1500.00|350.50|700.00", "05678-118-31|800.00|0.00|0.00"}));
    data::Dataset& statement = openTransportQuery(*dm, kTruckStatement, march1, march31, 1);
    const QStringList truckLines = rows(statement, {"TP_OP", "DATE_OPER", "CA", "FRAIS", "DEPENSE"});
    EXPECT_EQ(truckLines, QStringList({"3|15/03|0.00|0.00|700.00", "1|18/03|1500.00|350.50|0.00"}));
    statement.first();
    EXPECT_EQ(statement.field("LIBELLE").asString().toStdString(), "Pneus");

    // The transport statement: the sales first, then the purchase; the sale without amount is absent.
    data::Dataset& transport = openTransportQuery(*dm, kTransport, march1, march31);
    EXPECT_EQ(
        rows(transport, {"TYPE_TRAN", "NUM_PIECE", "DENOMINATION", "NOM", "MATRICULE", "DEPRAT", "ARRIVE",
                         "QTE_TR", "MONTANT_TR", "DEPENSES"}),
        QStringList({QStringLiteral("Ventes|00001|%1|Kaci Amar|01234-116-19|Sétif|Oran|10|1500.00|350.50")
                         .arg(value("SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = 11").toString()),
                     "Ventes|00002||Kaci Amar|05678-118-31|Sétif|Oran|5|400.00|0.00",
                     QStringLiteral("Achats|FA-2026/77|%1|Benali Said|05678-118-31|Sétif|Oran|10|400.00|0.00")
                         .arg(value("SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = 10").toString())}));
    // Out of the period nothing is listed.
    EXPECT_TRUE(openTransportQuery(*dm, kTransport, QDate(2026, 4, 1), QDate(2026, 4, 30)).isEmpty());

    // The expense detail of the first sale; a purchase row has none.
    data::Dataset& details = openTripExpenses(*dm, saved.sale);
    EXPECT_EQ(rows(details, {"LIBELLES", "MNT_DEP_TR"}), QStringList({"Gasoil|100.00", "Péage|250.50"}));
    EXPECT_TRUE(openTripExpenses(*dm, -1).isEmpty());
}

} // namespace vorta::weighbridge::test
