#pragma once
// The data module on a fresh copy of the test company with the proforma rules, the stock module's
// exit guard, the clerk ALI, a fixed clock (10 March 2026) and scripted answers; and a way to enter a
// proforma as the entry screen does.
#include "core/dm/tdm.h"
#include "core/rules/stock_module_guard.h"
#include "core/stock/stock_guard.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/money_literals.h"
#include "core/testing/scripted_interaction.h"
#include "documents/document_login.h"
#include "sales/proformas/proforma_entry.h"
#include "sales/proformas/proforma_list.h"
#include "sales/proformas/rules/proforma_rules.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorta::sales::test {

using vorta::test::m;
using namespace vorta::test::literals;

inline std::string show(const QVariant& v)
{
    if (v.userType() == qMetaTypeId<Money>())
        return v.value<Money>().toString(2).toStdString();
    if (v.typeId() == QMetaType::Double)
        return Money::fromDouble(v.toDouble()).toString(2).toStdString();
    return v.toString().toStdString();
}

struct ProformaLine
{
    const char* ref;
    double quantity;
    const char* price;
};

class ProformaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const vorta::test::CompanyCopies copies = vorta::test::freshTestCompany("proforma");
        companyPath = copies.company;
        dm = vorta::test::openDataModule(copies);
        exitGuard = std::make_unique<stock::StockGuard>(dm->TR_VORTA, stock::StockMode::AverageCost);
        guard = std::make_unique<rules::StockModuleGuard>(*exitGuard);
        rules::installProformaRules(*dm);
        dm->PARAMETRES().open();
        dm->MAGAZINS().open();
        dm->ds("REGLEMENTS").open();
        dm->setCurrentUserId(7);
        dm->DOSSIERS().open();
        login.userName = "ALI";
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
    QVariant committedValue(const QString& sql) { return vorta::test::committedValue(companyPath, sql); }

    data::Dataset& header() { return dm->ds("ENTET_PROFORMA"); }
    data::Dataset& lines() { return dm->ds("LIGNES_PROFORMA"); }

    // What the main-menu command does before it shows the list: every dated proforma.
    std::unique_ptr<ProformaList> openList()
    {
        data::Dataset& h = header();
        h.close();
        h.setSqlLine(1, "WHERE DATE_FACT is not null");
        h.open();
        return std::make_unique<ProformaList>(*dm, ui, clock, programDir.path());
    }

    // A proforma entered as the entry screen does: customer, payment mode, lines picked by reference
    // with the pick list's price, "Valider". Returns its ID_PROF.
    QVariant addProforma(ProformaList& list, int customer, const std::vector<ProformaLine>& entered,
                         const std::function<void(ProformaEntry&)>& more = {}, QVariant mode = 1)
    {
        QVariant id;
        list.add([&] {
            ProformaEntry e(*dm, ui);
            header().field("ID_CLIENT").setValue(customer);
            header().field("ID_REGLEMENT").setValue(mode);
            ASSERT_TRUE(e.gridEnter().ok);
            for (size_t i = 0; i < entered.size(); ++i) {
                if (i > 0)
                    lines().append();
                ASSERT_TRUE(e.pickByRef(entered[i].ref, *Money::parse(entered[i].price)));
                lines().field("QTE").setValue(entered[i].quantity);
                e.lineDone();
            }
            e.gridExit();
            e.paymentModeExit();
            if (more)
                more(e);
            id = header().field("ID_PROF").value();
            ASSERT_TRUE(e.validate());
        });
        return id;
    }
    QVariant stored(const QVariant& id, const QString& column)
    {
        return value("select " + column + " from PROFORMA where ID_PROF = :ID", {{"ID", id}});
    }

    QString companyPath;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<stock::StockGuard> exitGuard;
    std::unique_ptr<rules::StockModuleGuard> guard;
    FixedClock clock{QDate(2026, 3, 10)};
    ScriptedInteraction ui;
    documents::DocumentLogin login;
    QTemporaryDir programDir;
};

} // namespace vorta::sales::test
