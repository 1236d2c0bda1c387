#pragma once
// The data module on fresh copies of the test company with the rules every document runs (sales lines
// and headers with the stock module's guard, entry documents), a fixed clock (14 March 2026) and
// scripted answers. The company makes its tiles (article 1, "CR30") by the norm "Standard" from cement
// (article 3, 50 bags at 500.00 in depot 1) and clay (article 30, "ARG", 200 at 50.00 in depot 1).
// A new sheet is prepared as the production list prepares one: appended on ENTET_ENTREES of kind 3,
// numbered and stored by the family's life.
#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/rules/stock_module_guard.h"
#include "core/stock/stock_guard.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/documents.h"
#include "core/testing/money_literals.h"
#include "core/testing/scripted_interaction.h"
#include "documents/document_life.h"
#include "documents/document_schema.h"
#include "production/production_sheet.h"
#include "sales/rules/sales_rules.h"
#include "stock/entry_document_rules.h"
#include "stock/other_movement_schema.h"

#include <gtest/gtest.h>
#include <iostream>

namespace vorta::production::test {

using vorta::test::m;

// NATURE_ENTREE of a production sheet.
inline constexpr int kSheetKind = 3;

// The sheets' family as the production list describes it: entry documents of kind 3 numbered by
// NUM_ENTET_ENTREE, each stored numbered when it is added.
inline const documents::DocumentSchema& sheetSchema()
{
    static const documents::DocumentSchema schema = [] {
        documents::DocumentSchema s = stock::entryDocumentSchema(
            QStringLiteral("PRODUCTION"), QStringLiteral("NUM_FACT"), QStringLiteral("NUM_ENTET_ENTREE"));
        s.life = {documents::FirstDate::Today, documents::FiscalYearRule::Period,
                  documents::NewHeader::Numbered};
        return s;
    }();
    return schema;
}

// What "Ajouter" of the list does before the entry shows: the sheets of kind 3 opened, a header
// appended with the production supplier, the list's variant and the finished-products depot 1,
// numbered and stored.
inline void startNewSheet(TDM& dm, const QDate& date, int variant = 2)
{
    data::Dataset& h = dm.ENTET_ENTREES();
    h.close();
    h.setParam("NATURE_ENTREE", kSheetKind);
    h.setParam("D1", QDate(date.year(), 1, 1));
    h.setParam("D2", QDate(date.year(), 12, 31));
    h.setSqlLine(2, sheetSchema().periodText);
    h.open();
    h.setFlag(data::DatasetFlag::NewDocument);
    h.append();
    h.field("NATURE_ENTREE").setValue(kSheetKind);
    h.field("ID_FOURN").setValue(-1);
    h.field("STOCKER").setValue(1);
    h.field("AJOUTER_DETTES").setValue(0);
    h.field("LOCKED").setValue(1);
    h.field("TYPE_PRODUCTION").setValue(variant);
    h.field("DATE_FACT").setValue(date);
    h.field("ID_MAGAZIN").setValue(1);
    documents::startNewDocument(dm, sheetSchema(), kSheetKind);
}

class ProductionSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        copies = vorta::test::freshTestCompany(vorta::test::currentTestName());
        dm = vorta::test::openDataModule(copies);
        ref = std::make_unique<TDM_REF_ENTREE>(*dm);
        exitGuard = std::make_unique<stock::StockGuard>(dm->TR_VORTA, stock::StockMode::AverageCost);
        guard = std::make_unique<rules::StockModuleGuard>(*exitGuard);
        rules::SalesRulesDeps deps;
        deps.clock = &clock;
        deps.userName = [] { return QStringLiteral("ALI"); };
        deps.stockGuard = guard.get();
        deps.ui = &ui;
        rules::installSalesLineRules(*dm, deps);
        rules::installSalesHeaderRules(*dm, deps);
        stock::installEntryDocumentRules(*dm, {&clock, [] { return QStringLiteral("ALI"); }});
        exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, ID_FAMILLE, MATIERE, GESTION_STOCK, "
             "TAUX_TVA, CONDITIONNEMENT) VALUES (30, 'ARG', 'Argile', 1, 1, 2, 1, 19, 0)");
        exec(
            "INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, COUT, "
            "VALEUR) VALUES (30, DATE '2026-01-01', 30, 1, 200, 50, 10000)");
        exec("INSERT INTO CAT_PROD (ID_CAT_PROD, ID_FAM_PROD, LIBELLE) VALUES (1, 1, 'Standard')");
        dm->TR_VORTA.commitRetaining();
        dm->setCurrentUserId(7);
        dm->PARAMETRES().open();
        dm->MAGAZINS().open();
        dm->DOSSIERS().open();
        dm->ds("REGLEMENTS").open();
        dm->ds("UNITES").open();
    }
    void TearDown() override
    {
        if (HasFailure())
            for (const QString& said : ui.messages)
                std::cerr << "said: " << said.toStdString() << "\n";
        ref.reset();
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
    // An article's stock in depot 1 at the year's end, as another workstation sees it.
    double committedStock(int article)
    {
        return committed(QStringLiteral("SELECT STOCK FROM EN_STOCK(%1, 1, DATE '2026-12-31')").arg(article))
            .toDouble();
    }

    void prepareNewSheet(int variant = 2) { startNewSheet(*dm, clock.today(), variant); }

    // Another workstation takes `quantity` of `article` out of depot 1 by an exit committed today.
    void otherWorkstationTakes(int article, double quantity)
    {
        db::Database other;
        other.setParams(vorta::test::embeddedParams(copies.company));
        other.connect();
        db::Transaction tr(other);
        vorta::test::StockDocuments docs(tr);
        vorta::test::SaleLine l;
        l.kind = 10;
        l.number = QStringLiteral("77");
        l.date = clock.today();
        l.article = article;
        l.quantity = quantity;
        docs.sale(l);
        tr.commit();
    }

    vorta::test::CompanyCopies copies;
    FixedClock clock{QDate(2026, 3, 14)};
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TDM_REF_ENTREE> ref;
    std::unique_ptr<stock::StockGuard> exitGuard;
    std::unique_ptr<rules::StockModuleGuard> guard;
};

} // namespace vorta::production::test
