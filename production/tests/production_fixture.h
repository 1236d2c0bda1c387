/*
 * Gives each test a ready data module and helpers that write production sheets straight to the
 * tables by SQL, then read them back through the list. A test fills a Sheet, passes it to store,
 * which writes the production entry and, if asked, the linked consumption exit, and then calls
 * list or queries the result with value and count. The helpers work through the module's one
 * transaction, TR_VORTA, so they need SetUp to have run. Clock and scripted messages are fixture
 * members shared by the rules and the list.
 */
#pragma once
// The data module on fresh copies of the test company with the rules of the entry and exit documents,
// the clerk ALI logged in and a fixed clock (14 March 2026). Finished products go to the central depot
// (1), materials come from the Algiers depot (2); one raw material, "Argile" (20), and one packaging,
// "Carton" (21). Sheets are written as the entry screen stores them.
#include "core/dm/tdm.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/money_literals.h"
#include "core/testing/scripted_interaction.h"
#include "production/production_list.h"
#include "production/production_reports.h"
#include "sales/rules/sales_rules.h"
#include "stock/entry_document_rules.h"

#include <gtest/gtest.h>
#include <iostream>
#include <vector>

namespace vorta::production::test {

using vorta::test::m;

struct ProductLine
{
    int article = 1;
    double quantity = 0;
    Money cost; // COUT_ACHAT; the line's value is quantity x cost
    // Written to NBRE_PREPARATION; it plays no part in the line's value.
    int batches = 0;
};

struct MaterialLine
{
    int article = 20;
    double quantity = 0;
    Money cost; // CR_U; HT is quantity x cost
    // Goes to REF_ENTREE; an empty lot is stored as NULL, not as an empty string.
    QString lot;
};

struct Sheet
{
    int type = kTransformation;
    QString number;
    QDate date = QDate(2026, 3, 10);
    std::vector<ProductLine> products;
    std::vector<MaterialLine> materials;
    // When false, no exit document is written and the materials are ignored; when true with no
    // materials, the exit header is still written, without lines.
    bool withConsumption = true;
    QDate consumptionDate; // empty: the sheet's date
    // Stored in LOCKED, while closed below goes to VEROUILLE: two separate columns of the entry
    // header.
    int locked = 1;
    int closed = 0;
};

class ProductionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        copies = vorta::test::freshTestCompany("production");
        dm = vorta::test::openDataModule(copies);
        rules::SalesRulesDeps deps;
        deps.clock = &clock;
        deps.userName = [] { return QStringLiteral("ALI"); };
        deps.ui = &ui;
        rules::installSalesLineRules(*dm, deps);
        rules::installSalesHeaderRules(*dm, deps);
        stock::installEntryDocumentRules(*dm, {&clock, deps.userName});
        ensureProductionQueries(*dm);
        // These depots must match the numbers fixed in store's SQL: 1 on product lines, 2 on the
        // consumption.
        exec("UPDATE PARAMETRES SET ID_DEPOT_PF = 1, ID_DEPOT_MT = 2");
        exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, MATIERE, GESTION_STOCK) "
             "VALUES (20, 'ARG', 'Argile', 2, 2, 1)");
        exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, MATIERE, GESTION_STOCK) "
             "VALUES (21, 'CART', 'Carton', 1, 5, 1)");
        // Committed before the datasets below are opened, so that they can read the depots and the
        // two materials.
        dm->TR_VORTA.commitRetaining();
        dm->setCurrentUserId(7);
        for (data::Dataset* d : {&dm->PARAMETRES(), &dm->MAGAZINS(), &dm->DOSSIERS(), &dm->ARTICLES()})
            d->open();
        dm->ds("REGLEMENTS").open();
    }
    void TearDown() override
    {
        if (HasFailure())
            for (const QString& said : ui.messages)
                std::cerr << "said: " << said.toStdString() << "\n";
        // The module goes first, while the clock and the ui, whose addresses the rules were given,
        // still exist.
        dm.reset();
    }

    // Does not commit: a test that needs its change committed must call commitRetaining itself, as
    // store does.
    void exec(const QString& sql, const QVariantMap& params = {})
    {
        db::executeSql(dm->TR_VORTA, sql, params);
    }
    QVariant value(const QString& sql, const QVariantMap& params = {})
    {
        return db::selectValue(dm->TR_VORTA, sql, params);
    }
    // A NULL result reads as 0, so a sum over no rows and a true zero look the same.
    qint64 count(const QString& sql, const QVariantMap& params = {})
    {
        return value(sql, params).toLongLong();
    }
    // Advances the generator by one and returns the new value. The name is pasted into the SQL
    // because an identifier cannot be a bound parameter. Firebird generators ignore rollback, so
    // keys can have gaps.
    int next(const char* generator)
    {
        return value(QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(QLatin1String(generator)))
            .toInt();
    }

    // Stores `s` (committed) and returns the sheet's key.
    int store(const Sheet& s)
    {
        // The key is drawn first because the product lines, the consumption header and its lines
        // all refer to it.
        const int id = next("ENTETE_ENTREES_ID_ENT_ENT_GEN");
        exec(
            "INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, DATE_FACT, TYPE_PRODUCTION, "
            "ID_FOURN, ID_MAGAZIN, STOCKER, LOCKED, VEROUILLE) VALUES (:ID, 3, :N, :D, :T, -1, 1, 1, :L, :V)",
            {{"ID", id}, {"N", s.number}, {"D", s.date}, {"T", s.type}, {"L", s.locked}, {"V", s.closed}});
        for (const ProductLine& p : s.products) {
            // The line total goes to both COUT_DINARS and HT, while COUT_ACHAT keeps the unit
            // cost: 10 units at 25 give COUT_ACHAT 25 and 250 in the other two. This local hides
            // the fixture's value() inside the loop.
            const Money value = p.cost * p.quantity;
            exec("INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, DATE_ENTREE, ID_ARTICLE, "
                 "ID_UNITE, "
                 "ID_MAGAZIN, STOCKER, QUANTITE, NBRE_PREPARATION, COUT_ACHAT, COUT_DINARS, HT) "
                 "VALUES (GEN_ID(ENTREES_ID_ENTREE_GEN, 1), :H, 3, :D, :A, 1, 1, 1, :Q, :B, :C, :V, :V)",
                 {{"H", id},
                  {"D", s.date},
                  {"A", p.article},
                  {"Q", p.quantity},
                  {"B", p.batches},
                  {"C", QVariant::fromValue(p.cost)},
                  {"V", QVariant::fromValue(value)}});
        }
        if (s.withConsumption) {
            // A default QDate is invalid, so an unset consumption date falls back to the sheet's;
            // with 10 March on the sheet, the exit and its lines carry 10 March.
            const QDate date = s.consumptionDate.isValid() ? s.consumptionDate : s.date;
            const int c = next("ENTETE_SORTIES_ID_ENT_SORT_GEN");
            // ID_FP ties the exit to its sheet, and each material line repeats it beside its own
            // header key.
            exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_FP, "
                 "ID_CLIENT, "
                 "ID_MAGAZIN, F_POSE, REFACTION, DESTOCKER) VALUES (:ID, 4, :N, :D, :FP, -1, 2, 0, 0, 1)",
                 {{"ID", c}, {"N", s.number}, {"D", date}, {"FP", id}});
            for (const MaterialLine& l : s.materials)
                exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, ID_ARTICLE, "
                     "ID_MAGAZIN, QUANTITE, CR_U, HT, REF_ENTREE, ID_FP, DESTOCKER) VALUES "
                     "(GEN_ID(SORTIES_ID_SORTIE_GEN, 1), :H, 4, :D, :A, 2, :Q, :C, :V, :R, :FP, 1)",
                     {{"H", c},
                      {"D", date},
                      {"A", l.article},
                      {"Q", l.quantity},
                      {"C", QVariant::fromValue(l.cost)},
                      {"V", QVariant::fromValue(l.cost * l.quantity)},
                      {"R", l.lot.isEmpty() ? QVariant() : QVariant(l.lot)},
                      {"FP", id}});
        }
        dm->TR_VORTA.commitRetaining();
        return id;
    }

    // What the menu command opens before the list of `type`.
    std::unique_ptr<ProductionList> list(int type, documents::ListUser user = {7, false})
    {
        openProductionSheets(*dm, type, QDate(2026, 1, 1), QDate(2026, 12, 31));
        return std::make_unique<ProductionList>(*dm, ui, clock, type, user);
    }

    vorta::test::CompanyCopies copies;
    FixedClock clock{QDate(2026, 3, 14)};
    ScriptedInteraction ui;
    std::unique_ptr<TDM> dm;
};

} // namespace vorta::production::test
