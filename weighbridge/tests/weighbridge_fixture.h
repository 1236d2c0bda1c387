#pragma once
// The test company with a quarry's reference rows: two trucks (one owned by carrier 10), a driver
// and a route; the data module on a fresh copy, a fixed clock (10 March 2026) and scripted answers.
#include "core/common/clock.h"
#include "core/dm/tdm.h"
#include "core/procedures/balances.h"
#include "core/stock/stock_procedures.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/money_literals.h"
#include "core/testing/scripted_interaction.h"
#include "documents/document_login.h"

#include <gtest/gtest.h>

namespace vorta::weighbridge::test {

using vorta::test::m;

inline constexpr int kTruck = 1;      // "12345-120-19", carrier 10, stored tare 14 500
inline constexpr int kOtherTruck = 2; // "999-111-16", no carrier
inline constexpr int kDriver = 1;     // "Karim"
inline constexpr int kRoute = 1;      // Carrière -> Sétif, 0.5 a tonne
inline constexpr int kCement = 3;     // 9 %, 50 in stock in depot 1
inline constexpr int kCustomer = 1;   // "SARL El Nour"
inline constexpr int kSupplier = 10;

class WeighbridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        copies = vorta::test::freshTestCompany("weighbridge");
        dm = vorta::test::openDataModule(copies);
        exec("insert into CAMION (ID_CAMION, MATRICULE, ID_FOURNISSEUR, TARE, DATE_TARE) values "
             "(1, '12345-120-19', 10, 14500, '2026-03-01')");
        exec("insert into CAMION (ID_CAMION, MATRICULE, TARE) values (2, '999-111-16', 9000)");
        exec("insert into CHAUFFEURS (ID_CHAUFFEUR, NOM) values (1, 'Karim')");
        exec("insert into DESTINATION (ID_DESTINATION, DEPRAT, ARRIVE, PU_TR) values (1, 'Carrière', "
             "'Sétif', 0.5)");
        dm->TR_VORTA.commitRetaining();
        dm->PARAMETRES().open();
        login.userName = QStringLiteral("ALI");
        login.userId = 7;
    }
    void TearDown() override { dm.reset(); }

    QVariant value(const QString& sql, const QVariantMap& params = {})
    {
        return db::selectValue(dm->TR_VORTA, sql, params);
    }
    void exec(const QString& sql, const QVariantMap& params = {})
    {
        db::executeSql(dm->TR_VORTA, sql, params);
    }
    QVariant committed(const QString& sql) { return vorta::test::committedValue(copies.company, sql); }
    Money money(const QString& sql, const QVariantMap& params = {})
    {
        return moneyFromVariant(value(sql, params));
    }

    double cementStock() { return stock::stockAt(dm->TR_VORTA, kCement, 1, QDate(2026, 12, 31)); }
    Money customerBalance()
    {
        return procedures::customerBalance(dm->TR_VORTA, kCustomer, QDate(2026, 1, 1), QDate(2026, 12, 31));
    }

    vorta::test::CompanyCopies copies;
    std::unique_ptr<TDM> dm;
    ScriptedInteraction ui;
    FixedClock clock{QDateTime(QDate(2026, 3, 10), QTime(9, 30, 15))};
    documents::DocumentLogin login;
};

} // namespace vorta::weighbridge::test
