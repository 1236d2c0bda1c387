#pragma once
// The data module on fresh copies of the test company with the entry-document and purchase rules,
// the clerk ALI, a fixed clock (14 March 2026) and scripted answers; the purchase list opened on a
// kind over the fiscal year.
#include "core/dm/tdm.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/money_literals.h"
#include "core/testing/scripted_interaction.h"
#include "documents/document_data.h"
#include "purchases/purchase_entry.h"
#include "purchases/purchase_list.h"
#include "purchases/rules/purchase_rules.h"
#include "stock/entry_document_rules.h"

#include <gtest/gtest.h>
#include <iostream>

namespace vorta::purchases::test {

using vorta::test::m;

class PurchasesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        copies = vorta::test::freshTestCompany("purchases");
        dm = vorta::test::openDataModule(copies);
        stock::installEntryDocumentRules(*dm, {&clock, [] { return QStringLiteral("ALI"); }});
        rules::installPurchaseRules(*dm);
        dm->setCurrentUserId(7);
        for (const char* name : {"REGLEMENTS", "UNITES", "DEVISES"})
            dm->ds(name).open();
        dm->PARAMETRES().open();
        dm->MAGAZINS().open();
        dm->DOSSIERS().open();
    }
    void TearDown() override
    {
        if (HasFailure())
            for (const QString& said : ui.messages)
                std::cerr << "said: " << said.toStdString() << "\n";
        dm.reset();
    }

    void exec(const QString& sql, const QVariantMap& params = {})
    {
        db::executeSql(dm->TR_VORTA, sql, params);
    }
    QVariant value(const QString& sql, const QVariantMap& params = {})
    {
        return db::selectValue(dm->TR_VORTA, sql, params);
    }
    QVariant committed(const QString& sql) { return vorta::test::committedValue(copies.company, sql); }

    // What "Locaux" and "Avoirs achats" open before the list.
    std::unique_ptr<PurchaseList> list(int kind)
    {
        data::Dataset& h = dm->ENTET_ENTREES();
        h.close();
        h.setParam("NATURE_ENTREE", kind);
        h.setParam("D1", QDate(2026, 1, 1));
        h.setParam("D2", QDate(2026, 12, 31));
        h.setSqlLine(2, "AND DATE_FACT BETWEEN :D1 AND :D2");
        h.open();
        return std::make_unique<PurchaseList>(*dm, ui, clock, kind, documents::ListUser{7, false});
    }

    // A line typed into the entry: article, quantity, price, discount rate.
    void typeLine(int article, double quantity, Money price, Money rate = {})
    {
        data::Dataset& s = dm->ENTREES();
        if (!s.isEditing())
            s.append();
        s.field("ID_ARTICLE").setValue(article);
        s.field("QUANTITE").setValue(quantity);
        s.field("P_U_DA_AV_REM").set(price);
        s.field("TAUX_REMISE").set(rate);
    }
    void header(const QVariantMap& values)
    {
        data::Dataset& h = dm->ENTET_ENTREES();
        if (!h.isEditing())
            h.edit();
        for (auto it = values.begin(); it != values.end(); ++it)
            h.field(it.key()).setValue(it.value());
    }

    vorta::test::CompanyCopies copies;
    FixedClock clock{QDate(2026, 3, 14)};
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm;
};

} // namespace vorta::purchases::test
