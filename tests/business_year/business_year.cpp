/*
 * Fills a copy of a test company with one simulated year of business and hands private copies of
 * the result to tests. A seeded writer lays down master data and an opening inventory as plain
 * rows, then walks the calendar and types documents through the program's own lists and entry
 * screens, so that their rules and guards take part. Its methods share one data module, one clock
 * and one random generator, so the order of calls and of draws decides the year. Outcomes are
 * tallied by name, and the finished database is kept by seed and size as a template to copy.
 */
#include "tests/business_year/business_year.h"

#include "core/common/clock.h"
#include "core/dm/tdm.h"
#include "core/rules/stock_module_guard.h"
#include "core/stock/stock_guard.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/rows.h"
#include "core/testing/scripted_interaction.h"
#include "core/testing/user_workbook.h"
#include "documents/document_list.h"
#include "production/extraction_entry.h"
#include "production/extraction_list.h"
#include "production/production_list.h"
#include "production/production_sheet.h"
#include "production/tile_production.h"
#include "purchases/attached_invoices.h"
#include "purchases/import_file.h"
#include "purchases/purchase_entry.h"
#include "purchases/purchase_list.h"
#include "purchases/purchase_schema.h"
#include "purchases/rules/purchase_rules.h"
#include "purchases/supplier_workbook_import.h"
#include "sales/conversions.h"
#include "sales/lots/lot_sales.h"
#include "sales/proformas/proforma_conversion.h"
#include "sales/proformas/proforma_entry.h"
#include "sales/proformas/proforma_list.h"
#include "sales/proformas/rules/proforma_rules.h"
#include "sales/rules/sales_rules.h"
#include "sales/sales_entry.h"
#include "sales/sales_list.h"
#include "stock/entry_document_rules.h"
#include "stock/other_entries.h"
#include "stock/other_exits.h"
#include "stock/other_movement_prints.h"
#include "stock/other_movement_schema.h"
#include "stock/transfer_entry.h"
#include "stock/transfer_list.h"
#include "stock/transfer_rules.h"
#include "treasury/expenses.h"
#include "treasury/fund_transfers.h"
#include "treasury/notes.h"
#include "treasury/service_purchases.h"
#include "treasury/settlement_entry.h"
#include "treasury/settlement_schema.h"
#include "weighbridge/quarry_sale.h"
#include "weighbridge/ticket_transfer.h"
#include "weighbridge/tickets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <random>
#include <tuple>

namespace vorta::test {

// Pure customers first, then the mixed parties. The mixed ones are in supplierSide too, so the two
// lists overlap and their sizes cannot be added to count the parties.
std::vector<int> BusinessYear::customerSide() const
{
    std::vector<int> all = customers;
    all.insert(all.end(), mixed.begin(), mixed.end());
    return all;
}

// Built afresh on each call from the two vectors, so a party added to either one counts from the
// next draw on.
std::vector<int> BusinessYear::supplierSide() const
{
    std::vector<int> all = suppliers;
    all.insert(all.end(), mixed.begin(), mixed.end());
    return all;
}

namespace {

// The clerk who types the year.
constexpr int kClerk = 7;
constexpr int kQuarryMaterial = 155; // "Tout-venant", split by the quarry's sheets
constexpr const char* kClerkName = "ALI";

// Master keys of the year, clear of the test company's own rows and of the drawn keys.
constexpr int kFirstCustomer = 100;
// The three groups of parties live in the same CLIENTS table, so their key ranges must not meet:
// customers run from 100, suppliers from 200, mixed parties from 300. With size 3 the year uses
// 100 to 106, 200 to 203 and 300 to 302.
constexpr int kFirstSupplier = 200;
constexpr int kFirstMixed = 300;
constexpr int kFirstArticle = 100;

// A document line drawn before its screen is opened: the article's key, the quantity and the unit
// price that will be typed.
struct Line
{
    int article;
    double quantity;
    Money price;
};

// What the writer remembers of an article, so that it need not read it back from the database. A
// zero price marks a raw material, which openingInventory relies on; vatRate is a percentage, 9 or
// 19.
struct Article
{
    int id;
    QString ref;
    Money cost, price;
    int vatRate;
};

// One workstation typing the year in date order: the data module with the sales, entry-document and
// purchase rules, the stock module's exit guard, a clock set to the day being typed.
class YearWriter
{
public:
    // A size below 1 counts as 1. The size sets both the number of events typed per working day
    // and the number of parties and articles. `year` is kept by reference and filled as the writer
    // goes, so it must outlive the writer.
    YearWriter(BusinessYear& year, unsigned seed, int size)
        : m_year(year), m_random(seed), m_size(std::max(1, size))
    {
        // Opens the databases named in year.copies, so the caller has to fill that member before
        // it builds the writer.
        dm = openDataModule(year.copies);
        // The exit guard works on the data module's own transaction, so it is built after the
        // module. The adapter in m_guard wraps it and is the one handed to the sales, exit and
        // production screens.
        m_exitGuard = std::make_unique<stock::StockGuard>(dm->TR_VORTA, stock::StockMode::AverageCost);
        m_guard = std::make_unique<rules::StockModuleGuard>(*m_exitGuard);
        // The dependencies are complete before the line and header rules are installed with them
        // just below. The clock is given by address, so the rules follow the day that setTime puts
        // on it.
        m_salesDeps.clock = &m_clock;
        m_salesDeps.userName = [] { return QString::fromLatin1(kClerkName); };
        m_salesDeps.stockGuard = m_guard.get();
        m_salesDeps.ui = &m_ui;
        rules::installSalesLineRules(*dm, m_salesDeps);
        rules::installSalesHeaderRules(*dm, m_salesDeps);
        stock::installEntryDocumentRules(*dm, {&m_clock, [] { return QString::fromLatin1(kClerkName); }});
        purchases::rules::installPurchaseRules(*dm);
        rules::installProformaRules(*dm);
        treasury::installExpenseRules(*dm, [] { return QString::fromLatin1(kClerkName); });
        stock::installTransferRules(*dm);
        stock::ensureOtherMovementQueries(*dm);
        treasury::installNoteRules(*dm);
        dm->setCurrentUserId(kClerk);
        // These lookup datasets are opened once and left open while the year is typed, where the
        // document datasets are closed and reopened with new parameters for each list.
        for (const char* name : {"REGLEMENTS", "UNITES", "DEVISES", "COMPTES"})
            dm->ds(name).open();
        dm->PARAMETRES().open();
        dm->MAGAZINS().open();
        dm->DOSSIERS().open();
        // The same clerk is given here as a login and above as the module's current user, so that
        // a document names one person whichever of the two a screen reads.
        m_login.userName = kClerkName;
        m_login.userId = kClerk;
    }

    // Master data must come first, since the inventory counts its articles and each event draws
    // from its parties. The inventory comes before the first typed day, since exits are checked
    // against stock.
    void run()
    {
        masterData();
        openingInventory();
        // The first day is left to the opening inventory, and the last day is included. In 2026
        // that makes 364 days with 52 Fridays, so 312 working days: at size 1 the loop types 312
        // random events besides the scheduled purchases.
        for (QDate day = m_year.from.addDays(1); day <= m_year.to; day = day.addDays(1)) {
            // Qt numbers Friday 5. 2 January 2026 is a Friday, so the first day typed is the 3rd,
            // which still falls in the opening days that bring a purchase for certain.
            if (day.dayOfWeek() == 5) // Friday, the weekly day off
                continue;
            // setTime, the document dates and the SQL bounds read m_day, so it is set before the
            // first document of the day.
            m_day = day;
            // The month opens with the supplies; the rest of the days are the counter and the customers.
            if (day.day() <= 3 || pick(100) < 15)
                localPurchase();
            if (pick(100) < 5)
                importFile();
            // When the 15th is a Friday the month goes without this purchase, as in May 2026.
            // January has none either, because three weeks back falls before the year. The 10th
            // below follows the same calendar.
            if (day.day() == 15)
                lateMaterialPurchase();
            if (day.day() == 10)
                supplierWorkbook();
            // These events come after the day's purchases, so goods received today can already be
            // sold today.
            for (int i = 0; i < m_size; ++i)
                businessEvent();
        }
    }

private:
    // ------------------------------------------------------------------ master data (plain rows)

    void masterData()
    {
        db::Transaction& tr = dm->TR_VORTA;
        // The numbers grow with the size but have a floor: size 1 gives 5 customers, 3 suppliers
        // and 2 mixed parties. The import file needs at least two suppliers to give transit and
        // transport to different ones.
        const int customers = 4 + m_size, suppliers = 3 + m_size / 2, mixed = 2 + m_size / 2;
        for (int i = 0; i < customers; ++i) {
            const int id = kFirstCustomer + i;
            // One customer in five opens at zero, the others at 1000 to 40000 in steps of 1000, so
            // that both cases occur among the balances.
            const Money opening = Money::fromInt(pick(5) == 0 ? 0 : 1000 * (1 + pick(40)));
            addParty(tr, id, QStringLiteral("C1%1").arg(i, 3, 10, QLatin1Char('0')),
                     QStringLiteral("Client %1").arg(i), 1,
                     {{"SOLDE_INI", QVariant::fromValue(opening)},
                      {"SOLDE_INI_CLIENT", QVariant::fromValue(opening)},
                      {"RC_AGR", "REGISTRE"},
                      {"REF_RC", QStringLiteral("16/00-10%1B20").arg(i, 5, 10, QLatin1Char('0'))},
                      {"I_F", QStringLiteral("0992%1").arg(i, 11, 10, QLatin1Char('0'))}});
            m_year.customers.push_back(id);
        }
        for (int i = 0; i < suppliers; ++i) {
            const int id = kFirstSupplier + i;
            // A supplier has no zero case: the opening debt runs from 2000 to 60000 in steps of
            // 2000.
            const Money opening = Money::fromInt(2000 * (1 + pick(30)));
            addParty(tr, id, QStringLiteral("F2%1").arg(i, 3, 10, QLatin1Char('0')),
                     QStringLiteral("Fournisseur %1").arg(i), 0,
                     {{"SOLDE_INI", QVariant::fromValue(opening)},
                      {"SOLDE_INI_FOURN", QVariant::fromValue(opening)},
                      {"RC_AGR", "REGISTRE"},
                      {"REF_RC", QStringLiteral("19/00-20%1B18").arg(i, 5, 10, QLatin1Char('0'))}});
            m_year.suppliers.push_back(id);
        }
        // Third parties that buy from the company and sell to it: an opening balance on each side.
        // The customer's side is the one the third party's form edits first, as the program keeps it.
        for (int i = 0; i < mixed; ++i) {
            // MIXTE = 1 is what brings these parties into both the customer and the supplier
            // lists: the filters set in salesList and openSuppliers accept it whatever the CLIENT
            // column holds.
            const int id = kFirstMixed + i;
            const Money asCustomer = Money::fromInt(1500 * (1 + pick(20)));
            const Money asSupplier = Money::fromInt(800 * (1 + pick(20)));
            addParty(tr, id, QStringLiteral("M3%1").arg(i, 3, 10, QLatin1Char('0')),
                     QStringLiteral("Client et fournisseur %1").arg(i), 1,
                     {{"MIXTE", 1},
                      {"SOLDE_INI", QVariant::fromValue(asCustomer)},
                      {"SOLDE_INI_CLIENT", QVariant::fromValue(asCustomer)},
                      {"SOLDE_INI_FOURN", QVariant::fromValue(asSupplier)},
                      {"RC_AGR", "REGISTRE"},
                      {"REF_RC", QStringLiteral("31/00-30%1B17").arg(i, 5, 10, QLatin1Char('0'))}});
            m_year.mixed.push_back(id);
        }
        // The test company's tile and cement, and goods for resale at both VAT rates.
        m_articles.push_back({1, "CR30", Money::fromInt(600), Money::fromInt(1000), 19});
        // Articles 1 and 3 are already in the test company, so they are only remembered here and
        // completed by setRow further down; the goods after them are inserted. The cement's key 3
        // is also the one typed on weighbridge tickets and quarry sales.
        m_articles.push_back({3, "CIM", Money::fromInt(500), Money::fromInt(750), 9});
        // The goods take keys 100 to 103 plus the size, and the workshop's materials begin at 150.
        // The ranges stay apart up to size 46, whose last article is 149.
        const int goods = 4 + m_size;
        for (int i = 0; i < goods; ++i) {
            const int id = kFirstArticle + i;
            // Every third article, the ones with i = 2, 5, 8 and so on, gets the 9 percent rate,
            // so both rates exist at the smallest size. The VAT code below must go with the rate:
            // 1 for 19, 2 for 9.
            const int rate = i % 3 == 2 ? 9 : 19;
            const Money cost = Money::fromInt(100 + 50 * pick(30));
            // A margin of 30 to 59 percent on the cost. With a cost of 400 and a draw of 10, the
            // price is 400 + 400 * 40 / 100 = 560.
            const Money price = cost + cost * std::int64_t(30 + pick(30)) / 100;
            const QString ref = QStringLiteral("ART%1").arg(i, 3, 10, QLatin1Char('0'));
            addArticle(tr, id, ref, 3, 1,
                       {{"ID_UNITE", 1},
                        {"ID_FAMILLE", 1},
                        {"TAUX_TVA", rate},
                        {"ID_CODE_TVA", rate == 19 ? 1 : 2},
                        {"STATISTIQUE", 1},
                        {"CONDITIONNEMENT", 0},
                        {"PRIX_V1", QVariant::fromValue(price.rounded(2))},
                        {"PRIX_V2", QVariant::fromValue(price.rounded(2))}});
            // The rounded price is the one stored in the article's row, so lines typed at a.price
            // agree with the catalogue to the last decimal.
            m_articles.push_back({id, ref, cost, price.rounded(2), rate});
        }
        // The tile and the cement get the VAT code of their rate, as the article form gives it.
        setRow(tr, "ARTICLES", "ID_ART", 1, {{"ID_CODE_TVA", 1}, {"STATISTIQUE", 1}});
        // Code 2 goes with the cement's rate of 9, as for the goods above.
        setRow(tr, "ARTICLES", "ID_ART", 3, {{"ID_CODE_TVA", 2}, {"STATISTIQUE", 1}});
        // Only the articles for sale so far. productionData appends the gravels, the raw materials
        // and the finished products to the same list.
        for (const Article& a : m_articles)
            m_year.articles.push_back(a.id);
        // transfer takes the first of these as one end and the last as the other, and the tile
        // sheets name depots 1 and 2 outright, so the pair is assumed beyond this line.
        m_year.depots = {1, 2};
        // The cash box and a bank account, both with what they held on the first day; the families of
        // the expenses and receipts.
        setRow(tr, "COMPTES_TRESORIE", "ID_CPTE", 1,
               {{"SOLDE_INI", QVariant::fromValue(Money::fromInt(150000))}});
        // Account 2 is the bank, which settlement uses for cheques and fundTransfer as the other
        // end of the cash box. Both accounts are inserted or set with a large balance before
        // anything is paid.
        insertRow(tr, "COMPTES_TRESORIE",
                  {{"ID_CPTE", 2},
                   {"CPTE", "512"},
                   {"NOM_CPTE", "Banque BNA"},
                   {"NUM_CPTE", "00100234000123456789"},
                   {"SOLDE_INI", QVariant::fromValue(Money::fromInt(2500000))},
                   {"REG_V_C", 0}});
        insertRow(tr, "FAMILLES_CHARGES",
                  {{"ID_FAM", 1}, {"FAMILLE", QString::fromUtf8("Electricité")}, {"CPTE", "626"}});
        // The expense families have keys 1 and 2 because expenseOf draws its family as 1 +
        // pick(2).
        insertRow(tr, "FAMILLES_CHARGES", {{"ID_FAM", 2}, {"FAMILLE", "Loyers"}, {"CPTE", "613"}});
        insertRow(tr, "FAMILLES_RECETTES",
                  {{"ID_FAM_REC", 1}, {"FAMILLE", "Produits divers"}, {"CPTE", "758"}});
        m_year.accounts = {1, 2};
        // Runs inside the same transaction, so the commit at the end of masterData covers the
        // workshop's rows as well.
        productionData();
        // The weighbridge's truck, driver and route.
        insertRow(tr, "CAMION", {{"ID_CAMION", 1}, {"MATRICULE", "999-111-16"}, {"TARE", 9000}});
        insertRow(tr, "CHAUFFEURS", {{"ID_CHAUFFEUR", 1}, {"NOM", "Karim"}});
        insertRow(tr, "DESTINATION",
                  {{"ID_DESTINATION", 1},
                   {"DEPRAT", QString::fromUtf8("Carrière")},
                   {"ARRIVE", QString::fromUtf8("Sétif")},
                   {"PU_TR", QVariant::fromValue(Money::fromInt(1) / 2)}});
        // Key 1 is typed as the reason on each bon de sortie and d'entrée, and as the type on
        // import files.
        insertRow(tr, "TYPE_AUTRES_SORTIES", {{"ID_TYPE", 1}, {"LIBELLE", "Casse"}});
        insertRow(tr, "TYPE_AUTRES_ENTREES", {{"ID_TYPE", 1}, {"LIBELLE", "Don"}});
        // The rows above were inserted with keys chosen by hand, which leaves the sequences
        // behind. Restarting them at 10 keeps the keys they give later clear of these rows.
        for (const char* generator : {"COMPTES_TRESORIE_ID_CPTE_GEN", "FAMILLES_CHARGES_ID_FAM_GEN",
                                      "CAMION_ID_CAMION_GEN", "CHAUFFEURS_ID_CHAUFFEUR_GEN"})
            db::Query(tr, QStringLiteral("ALTER SEQUENCE %1 RESTART WITH 10").arg(QLatin1String(generator)))
                .executeRaw();
        // Commits the rows and the sequence changes but keeps the transaction going, so the lookup
        // datasets opened by the constructor are not cut off from it.
        tr.commitRetaining();
        // The screens read the settings the workshop's depots were written into.
        dm->PARAMETRES().close();
        dm->PARAMETRES().open();
    }

    // The workshop: two products made by the norm "Standard" from three raw materials, the materials
    // and the products kept in depot 1 (the settings' production depots).
    void productionData()
    {
        db::Transaction& tr = dm->TR_VORTA;
        // Written before the master data is committed, so the settings reopened by masterData hold
        // depot 1 for products, materials and purchases.
        setRow(tr, "PARAMETRES", "ID_PARAM", 1,
               {{"ID_DEPOT_PF", 1}, {"ID_DEPOT_MT", 1}, {"ID_DEPOT_ACHAT", 1}});
        const struct
        {
            int id;
            const char* ref;
            int cost;
        } materials[] = {{150, "ARG", 40}, {151, "SAB", 15}, {152, "EMAIL", 220}};
        for (const auto& mt : materials) {
            addArticle(tr, mt.id, QString::fromLatin1(mt.ref), 2, 1,
                       {{"ID_UNITE", 1},
                        {"ID_FAMILLE", 1},
                        {"TAUX_TVA", 19},
                        {"ID_CODE_TVA", 1},
                        {"STATISTIQUE", 1},
                        {"CONDITIONNEMENT", 0}});
            // The empty price is deliberate: these articles are not sold, and openingInventory
            // takes a zero price as the sign to count thousands of units rather than dozens.
            m_materials.push_back({mt.id, QString::fromLatin1(mt.ref), Money::fromInt(mt.cost), {}, 19});
        }
        for (int product : {160, 161}) {
            addArticle(tr, product, QStringLiteral("PF%1").arg(product), 4, 1,
                       {{"ID_UNITE", 1},
                        {"ID_FAMILLE", 1},
                        {"TAUX_TVA", 19},
                        {"ID_CODE_TVA", 1},
                        {"STATISTIQUE", 1},
                        {"CONDITIONNEMENT", 0}});
            // The position in this vector matters: the product at index i has norm i + 1, both in
            // the bills below and when productionSheet types its sheet. Reordering one side would
            // give a product the other's recipe.
            m_products.push_back(product);
        }
        // Each product's norm "Standard" and its bill: what one unit takes (the bills screen keys its
        // rows by the norm).
        int key = 100;
        for (size_t i = 0; i < m_products.size(); ++i) {
            // Index 0, product 160, gets norm 1, and index 1, product 161, gets norm 2.
            const int norm = int(i) + 1;
            insertRow(tr, "CAT_PROD",
                      {{"ID_CAT_PROD", norm}, {"ID_FAM_PROD", m_products[i]}, {"LIBELLE", "Standard"}});
            // The second product takes more of two materials. For i = 1, more is 0.5, so one unit
            // takes 3.0 of material 150, still 1.2 of 151, and 0.3 + 0.5 / 5 = 0.4 of 152.
            const double more = 0.5 * double(i);
            for (const auto& [material, quantity] :
                 std::vector<std::pair<int, double>>{{150, 2.5 + more}, {151, 1.2}, {152, 0.3 + more / 5}})
                insertRow(tr, "NOMENCLATURES",
                          {{"ID_NOM", key++},
                           {"ID_PRODUIT_FINI", norm},
                           {"ID_MATIERE", material},
                           {"MAT_EMB", 1},
                           {"QTE", quantity},
                           {"TX_DECHET", QVariant::fromValue(Money())},
                           {"ARRONDI", 0},
                           {"PROD_STRICT", 0}});
        }
        // The biscuit factory's bills: the product's own rows for its norm.
        for (size_t i = 0; i < m_products.size(); ++i)
            for (const auto& [material, quantity] :
                 std::vector<std::pair<int, double>>{{150, 2.0}, {152, 0.4}})
                insertRow(tr, "NOMENCLATURES",
                          {{"ID_NOM", key++},
                           {"ID_PRODUIT_FINI", m_products[i]},
                           {"ID_NORME", int(i) + 1},
                           {"ID_MATIERE", material},
                           {"MAT_EMB", 1},
                           {"QTE", quantity},
                           {"TX_DECHET", QVariant::fromValue(Money())},
                           {"ARRONDI", 0},
                           {"PROD_STRICT", 0}});
        // The norms were inserted with keys 1 and 2, so 10 leaves the sequence clear of them.
        db::Query(tr, QStringLiteral("ALTER SEQUENCE CAT_PROD_ID_CAT_PROD_GEN RESTART WITH 10")).executeRaw();
        // `key` has moved past the last row by now: six rows for the workshop and four for the
        // biscuit factory use 100 to 109, so the sequence restarts at 110.
        db::Query(tr, QStringLiteral("ALTER SEQUENCE NOMENCLATURES_ID_NOM_GEN RESTART WITH %1").arg(key))
            .executeRaw();
        // The quarry: a raw material split by extraction into two gravels, and by derivation into the
        // gravels and a sand weighed by volume keys (norm 1 "Standard" and norm 2 "Dérivés").
        addArticle(tr, kQuarryMaterial, QStringLiteral("TV"), 2, 1,
                   {{"ID_UNITE", 1},
                    {"ID_FAMILLE", 1},
                    {"TAUX_TVA", 19},
                    {"ID_CODE_TVA", 1},
                    {"STATISTIQUE", 1},
                    {"VOLUME", 100},
                    {"CONDITIONNEMENT", 0}});
        // Pushed last, after the three workshop materials. lateMaterialPurchase relies on that
        // when it draws among the first three with pick(3) and names the quarry's material apart.
        m_materials.push_back({kQuarryMaterial, QStringLiteral("TV"), Money::fromInt(30), {}, 19});
        const struct
        {
            int id;
            const char* ref;
            int volume, recipe;
        } gravels[] = {{170, "G38", 30, 1}, {171, "G815", 50, 1}, {172, "SABLE", 10, 2}};
        for (const auto& g : gravels) {
            addArticle(tr, g.id, QString::fromLatin1(g.ref), 4, 1,
                       {{"ID_UNITE", 1},
                        {"ID_FAMILLE", 1},
                        {"TAUX_TVA", 19},
                        {"ID_CODE_TVA", 1},
                        {"STATISTIQUE", 1},
                        {"VOLUME", g.volume},
                        {"QTE_RECETTE", g.recipe},
                        {"CONDITIONNEMENT", 0}});
            // The gravels and the sand go to the year's article list but not to m_articles or
            // m_materials, so no sale or purchase is typed for them and they get no opening stock.
            // They enter stock through the extraction sheets.
            m_year.articles.push_back(g.id);
        }
        insertRow(tr, "NORMES", {{"ID_NORME", 1}, {"NORME", "Standard"}});
        insertRow(tr, "NORMES", {{"ID_NORME", 2}, {"NORME", QString::fromUtf8("Dérivés")}});
        // Five rates take keys 100 to 104, and the sequence is restarted at 105 below. The rates
        // of norm 1 add up to 100 and those of norm 2 to 1; they are passed as text, so no binary
        // fraction comes in between.
        int rate = 100;
        for (const auto& [norm, product, taux, rounding] :
             std::vector<std::tuple<int, int, const char*, int>>{{1, 170, "60", 3},
                                                                 {1, 171, "40", 1},
                                                                 {2, 170, "0.5", 1},
                                                                 {2, 171, "0.3", 1},
                                                                 {2, 172, "0.2", 1}})
            insertRow(tr, "TAUX_EXTRACTION",
                      {{"ID_TAUX", rate++},
                       {"ID_MAT", kQuarryMaterial},
                       {"ID_NORME", norm},
                       {"ID_PF", product},
                       {"TAUX", QString::fromLatin1(taux)},
                       {"ARRONDI", rounding}});
        db::Query(tr, QStringLiteral("ALTER SEQUENCE TAUX_EXTRACTION_ID_TAUX_GEN RESTART WITH %1").arg(rate))
            .executeRaw();
        // Added at the end, once the quarry's material is in the vector too.
        for (const Article& mt : m_materials)
            m_year.articles.push_back(mt.id);
        for (int product : m_products)
            m_year.articles.push_back(product);
    }

    // The stock counted on the first day, in both depots.
    void openingInventory()
    {
        db::Transaction& tr = dm->TR_VORTA;
        int key = 100;
        // Finished products and gravels are left out on purpose of this copy: their stock starts
        // at nothing and comes from the sheets typed during the year.
        std::vector<Article> counted = m_articles;
        counted.insert(counted.end(), m_materials.begin(), m_materials.end());
        for (const Article& a : counted) {
            if (a.id == 1 || a.id == 3) // the test company's own opening lines
                continue;
            for (int depot : m_year.depots) {
                // Raw materials, known by their zero price, get 3000 to 4999 units because sheets
                // consume them by the batch; goods for sale get 20 to 99. The draw is made per
                // depot, so the two depots differ.
                const double quantity = a.price.isZero() ? 3000 + pick(2000) : 20 + pick(80);
                insertRow(tr, "INVENTAIRE",
                          {{"ID_INVENTAIRE", key++},
                           {"DATE_INVENTAIRE", m_year.from},
                           {"ID_ARTICLE", a.id},
                           {"ID_MAGAZIN", depot},
                           {"QUANTITE", quantity},
                           {"COUT", QVariant::fromValue(a.cost)},
                           {"VALEUR", QVariant::fromValue(a.cost * quantity)}});
            }
        }
        // As with the master data, the keys were given by hand, so the sequence has to start after
        // the last one used.
        db::Query(tr, QStringLiteral("ALTER SEQUENCE INVENTAIRE_ID_INVENTAIRE_GEN RESTART WITH %1").arg(key))
            .executeRaw();
        tr.commitRetaining();
        // The difference is the number of rows inserted. At size 1 there are 5 goods and 4
        // materials in 2 depots, so 18.
        count("opening inventory", key - 100);
    }

    // ------------------------------------------------------------------ one day's business

    void businessEvent()
    {
        // A step and its share of the draw. A step may find nothing to do, such as no note to
        // invoice, and then returns without typing or counting anything, so a weight gives the
        // number of tries, not of documents.
        struct Family
        {
            int weight;
            void (YearWriter::*step)();
        };
        static const Family families[] = {
            {22, &YearWriter::invoice},
            {18, &YearWriter::deliveryNote},
            {16, &YearWriter::counterSale},
            {2, &YearWriter::backDatedInvoice},
            {4, &YearWriter::creditNote},
            {3, &YearWriter::customerReturn},
            {2, &YearWriter::cession},
            {4, &YearWriter::notesToInvoice},
            {2, &YearWriter::lotNotesToInvoice},
            {3, &YearWriter::invoiceToCreditNote},
            {3, &YearWriter::proformaToNote},
            {14, &YearWriter::customerPayment},
            {2, &YearWriter::customerCommercialCredit},
            {8, &YearWriter::supplierPayment},
            {2, &YearWriter::supplierCommercialCredit},
            {3, &YearWriter::purchaseCreditNote},
            {4, &YearWriter::expense},
            {1, &YearWriter::backDatedExpense},
            {3, &YearWriter::servicePurchase},
            {1, &YearWriter::expenseNote},
            {1, &YearWriter::receiptNote},
            {3, &YearWriter::receipt},
            {2, &YearWriter::fundTransfer},
            {3, &YearWriter::transfer},
            {2, &YearWriter::otherExit},
            {1, &YearWriter::otherEntry},
            {3, &YearWriter::transformation},
            {2, &YearWriter::biscuitFactory},
            {2, &YearWriter::extraction},
            {2, &YearWriter::derivedProducts},
            {2, &YearWriter::tilePress},
            {2, &YearWriter::tilePolishing},
            {4, &YearWriter::weighedTicket},
            {3, &YearWriter::quarrySale},
        };
        // The total is summed from the table, so a row can be added without touching this code. A
        // changed table still changes the year that a given seed produces.
        int total = 0;
        for (const Family& f : families)
            total += f.weight;
        // Walks the weights until the roll falls inside one. With the present total of 149, a roll
        // of 45 is not below 22, becomes 23, is not below 18, becomes 5, and is below 16: a
        // counter sale.
        int roll = pick(total);
        for (const Family& f : families) {
            if (roll < f.weight) {
                (this->*f.step)();
                return;
            }
            roll -= f.weight;
        }
    }

    // ------------------------------------------------------------------ sales

    void invoice() { sale(1, anyCustomer(), 1 + pick(2), someLines(1 + pick(4))); }
    void deliveryNote() { sale(2, anyCustomer(), 1 + pick(2), someLines(1 + pick(3))); }
    // A counter sale passes customer 0 and mode 2 only to fill the arguments: fillSale types
    // neither for kind 3 and leaves what the screen puts there.
    void counterSale() { sale(3, 0, 2, someLines(1 + pick(3))); }
    // Credit notes and returns carry one line of at most 3 units, where invoices may reach 8, so
    // goods coming back stay well below goods sold.
    void creditNote() { sale(5, anyCustomer(), 1, someLines(1, 3)); }
    void customerReturn() { sale(7, anyCustomer(), 1, someLines(1, 3)); }
    void cession() { sale(6, anyCustomer(), 1 + pick(2), someLines(1 + pick(2))); }

    // An invoice found in a drawer and typed today with its own date, weeks back, for the customer of
    // the latest sales document: that customer's later documents are already in the books.
    void backDatedInvoice()
    {
        // Between 7 and 26 days before today. In the first weeks that can fall before the year,
        // and then no document is typed.
        const QDate dated = m_day.addDays(-(7 + pick(20)));
        if (dated < m_year.from)
            return;
        // Looks for a document dated after the back date and not after today, so the new invoice
        // is sure to slip in before one that is already recorded. With no such document the event
        // is dropped.
        const QList<qint64> latest = keys(
            "SELECT FIRST 1 ID_CLIENT FROM ENTETE_SORTIES WHERE ID_CLIENT > 0 AND NATURE_SORTIE IN (1, 2) "
            "AND DATE_PIECE > :B AND DATE_PIECE <= :D ORDER BY DATE_PIECE DESC, ID_ENT_SORT DESC",
            {{"B", dated}, {"D", m_day}});
        if (!latest.isEmpty())
            sale(1, int(latest.front()), 1, someLines(1 + pick(3)), dated);
    }

    // Every delivery note of a customer not yet invoiced, "Transferer en factures" from the notes' list.
    void notesToInvoice() { invoiceNotes(sales::salesListMerge(), "delivery notes invoiced"); }
    // The same from the lot delivery-note list: the invoice carries the receivable, the notes give it up.
    void lotNotesToInvoice() { invoiceNotes(sales::lots::lotNotesMerge(), "lot merges"); }

    // Both ways of invoicing notes come here and differ in `how`, which tells the conversion what
    // to do with the receivable, and in the name counted. The customer is drawn first, so a
    // customer with no open note ends the event without a trace.
    void invoiceNotes(const sales::NotesMerge& how, const char* family)
    {
        const int customer = anyCustomer();
        const QList<qint64> notes = keys(
            "SELECT ID_ENT_SORT FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 2 AND ID_CLIENT = :C "
            "AND COALESCE(FACTURE, 0) = 0 AND ID_FACTURE IS NULL AND DATE_PIECE <= :D ORDER BY ID_ENT_SORT",
            {{"C", customer}, {"D", m_day}});
        if (notes.isEmpty())
            return;
        // The clock moves only once there is something to convert, so dropped events leave the
        // times of the day's documents alone.
        setTime();
        auto list = salesList(2);
        data::Dataset& h = dm->ENTET_SORTIES();
        // The row numbers are looked up in the loaded rows, so the whole list is fetched before
        // the search.
        h.fetchAll();
        QList<int> rows;
        for (qint64 id : notes)
            if (auto row = h.find("ID_ENT_SORT", id))
                rows << *row;
        // The list must stand on a row when the command runs, as it does on screen; the last of
        // the notes is chosen. A note that the list does not show is left out of the rows rather
        // than refused.
        if (rows.isEmpty() || !list->documents().locate("ID_ENT_SORT", notes.last()))
            return;
        sales::SalesConversions conversions(*dm, m_ui, m_clock, m_login);
        if (conversions.deliveryNotesToInvoice(rows, how, m_guard.get()))
            count(family);
    }

    // A proforma typed on its entry screen ("Ajouter", the lines picked by reference at the catalogue
    // price, "Valider"), then "Transfert en B.L." from the proforma list.
    void proformaToNote()
    {
        setTime();
        // The proforma dataset is reopened with a neutral condition in its filter line, so that
        // the new proforma can be located after it is saved, whatever filter was there before.
        data::Dataset& h = dm->ds("ENTET_PROFORMA");
        h.close();
        h.setSqlLine(1, "WHERE DATE_FACT is not null");
        h.open();
        sales::ProformaList list(*dm, m_ui, m_clock, m_programDir.path());
        const std::vector<Line> wanted = someLines(1 + pick(3), 4);
        const int customer = anyCustomer();
        // These two live outside the callback because the conversion needs them after the entry
        // screen is gone.
        QVariant id;
        bool validated = false;
        list.add([&] {
            sales::ProformaEntry e(*dm, m_ui);
            data::Dataset& lines = dm->ds("LIGNES_PROFORMA");
            h.field("ID_CLIENT").setValue(customer);
            h.field("ID_REGLEMENT").setValue(1);
            // The order follows the screen: customer and payment mode first, then the grid, then
            // its lines. If the grid refuses to open, nothing is validated and the proforma is
            // cancelled below.
            if (e.gridEnter().ok) {
                bool picked = true;
                for (size_t i = 0; i < wanted.size() && picked; ++i) {
                    // Entering the grid already gives a row for the first line, so only the later
                    // ones are appended.
                    if (i > 0)
                        lines.append();
                    picked = e.pickByRef(article(wanted[i].article).ref, wanted[i].price);
                    if (picked) {
                        lines.field("QTE").setValue(wanted[i].quantity);
                        e.lineDone();
                    }
                }
                // Leaving the grid and the payment mode happens even when a reference was not
                // found. The proforma is then not validated, because `picked` is tested first.
                e.gridExit();
                e.paymentModeExit();
                // Read while the header is still the row being typed, since the cursor may stand
                // elsewhere once the list is back.
                id = h.field("ID_PROF").value();
                validated = picked && e.validate();
            }
            if (!validated)
                e.cancel();
        });
        // The conversion works on the current proforma, so the list is put back on the one just
        // typed before it starts.
        if (!validated || !h.locate("ID_PROF", id)) {
            count(QStringLiteral("proformas refused"));
            return;
        }
        count(QStringLiteral("proformas"));
        sales::ProformaConversion conversion(*dm, m_ui, m_clock, m_login, m_guard.get());
        count(conversion.toDeliveryNote() ? QStringLiteral("proformas turned into delivery notes")
                                          : QStringLiteral("proformas not turned"));
    }

    // "Transferer en avoir" of a recent invoice.
    void invoiceToCreditNote()
    {
        // One of the five latest invoices, drawn below, so that the credit notes do not all hit
        // the last one. The list may be shorter in the first days, and the draw uses its real
        // length.
        const QList<qint64> invoices = keys(
            "SELECT FIRST 5 ID_ENT_SORT FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 1 AND DATE_PIECE <= :D "
            "ORDER BY DATE_PIECE DESC, ID_ENT_SORT DESC",
            {{"D", m_day}});
        if (invoices.isEmpty())
            return;
        setTime();
        auto list = salesList(1);
        if (!list->documents().locate("ID_ENT_SORT", invoices[pick(int(invoices.size()))]))
            return;
        sales::SalesConversions conversions(*dm, m_ui, m_clock, m_login);
        // Kind 5 is the credit note, the same number that sale and salesFamily use.
        if (conversions.copyAs(5, true))
            count("invoices turned into credit notes");
    }

    // A sales document typed in the list of `kind` as the entry screen's boxes and grid take it.
    void sale(int kind, int customer, int mode, const std::vector<Line>& lines, QDate dated = {})
    {
        // Sets the clock before the list is built, so that the screen opened from it already sees
        // the day and time of this document.
        setTime();
        auto list = salesList(kind);
        bool saved = false;
        // The list prepares the new header, then calls back in place of showing the form. The
        // callback plays the clerk and leaves its result in `saved`, which is captured by
        // reference and read after add returns.
        list->add([&](const sales::EntryRequest& r) {
            sales::EntryOptions eo;
            eo.kind = r.kind;
            eo.inserted = r.inserted;
            // The same guard as the installed rules use, so the screen and the rules judge an exit
            // by one view of the stock.
            eo.stockGuard = m_guard.get();
            sales::SalesEntry e(*dm, m_ui, m_clock, m_login, eo);
            e.show();
            // An invalid `dated`, the default, means today. Saving is tried only when the date,
            // the customer and the whole grid were accepted.
            if (fillSale(e, kind, customer, mode, lines, dated.isValid() ? dated : m_day))
                saved = e.save();
            if (!saved)
                e.cancel();
            // Closed on both paths, after the save or the cancellation, and before the entry goes
            // out of scope.
            e.close();
        });
        const bool backDated = dated.isValid() && dated < m_day;
        // A back-dated document is counted under its own name, not under its kind, so the number
        // of invoices in the tally leaves out the ones found in a drawer.
        count(!saved      ? QStringLiteral("sales refused")
              : backDated ? QStringLiteral("back-dated sales")
                          : salesFamily(kind));
    }

    // Types the header and the lines in the order of the screen, calling each exit handler after
    // its field, since the handlers do the checks and derive other fields. Returns false at the
    // first refusal and leaves the cancellation to the caller.
    bool fillSale(sales::SalesEntry& e, int kind, int customer, int mode, const std::vector<Line>& lines,
                  QDate date)
    {
        data::Dataset& h = dm->ENTET_SORTIES();
        h.field("DATE_PIECE").setValue(date);
        if (!e.dateExit().ok)
            return false;
        // The counter screen has no customer or payment mode to type here, so both are skipped for
        // kind 3.
        if (kind != 3) {
            h.field("ID_CLIENT").setValue(customer);
            e.customerExit();
            h.field("ID_REGLEMENT").setValue(mode);
        }
        if (!e.gridEnter().ok)
            return false;
        data::Dataset& sl = dm->SORTIES();
        // The installed line rules can throw when a field is set or a row is posted. That is a
        // refusal like any other, so its message is kept and the sale is cancelled rather than the
        // year stopped.
        try {
            for (size_t i = 0; i < lines.size(); ++i) {
                // A row is posted before the next is appended, so its rules run on complete
                // values. The first row may already be open when the grid was entered, and the
                // last one is left for gridExit.
                if (i > 0) {
                    sl.post();
                    sl.append();
                } else if (!sl.isEditing()) {
                    sl.append();
                }
                const Article& a = article(lines[i].article);
                // The article comes first and the rate, quantity and price after it, so that these
                // drawn values stand whatever the article's choice fills into the row.
                sl.field("ID_ARTICLE").setValue(a.id);
                sl.field("TAUX_TVA").set(Money::fromInt(a.vatRate));
                sl.field("QUANTITE").setValue(lines[i].quantity);
                sl.field("P_U_A_REM").set(lines[i].price);
            }
        } catch (const data::ValidationError& err) {
            m_ui.messages << err.message();
            return false;
        }
        return e.gridExit();
    }

    // What the sales menu command does before it shows the list of a kind.
    std::unique_ptr<sales::SalesList> salesList(int kind)
    {
        data::Dataset& h = dm->ENTET_SORTIES();
        // Closed before its text and parameters change; the new ones take effect at the open
        // further down, after the customers' list is ready.
        h.close();
        // Replaces whatever condition an earlier screen left in this line by one that lets each
        // document through. otherExit sets the same text for its own list.
        h.setSqlLine(5, "and ID_ENT_SORT is not null");
        h.setParam("NATURE_SORTIE", kind);
        h.setParam("D1", m_year.from);
        h.setParam("D2", m_year.to);
        data::Dataset& clients = dm->CLIENTS();
        clients.close();
        // Only the counter's list may show parties with a key of zero or below; the other kinds
        // drop them. Mixed parties are in both versions.
        clients.setSqlLine(1, kind == 3 ? "WHERE ((CLIENT = :C) or (MIXTE = 1))"
                                        : "WHERE ((CLIENT = :C) or (MIXTE = 1)) AND(ID_CLIENT>0)");
        clients.setParam("C", 1);
        clients.open();
        h.open();
        // The caller owns the list and must hold it as long as the documents are used. The order
        // matters: the list is built on datasets that are already open for its kind.
        return std::make_unique<sales::SalesList>(*dm, m_ui, m_clock, m_login,
                                                  sales::SalesListOptions{kind, m_programDir.path()});
    }

    // These names are keys of the tally, and businessYearFamilies repeats them letter for letter.
    // A kind without a name of its own still gets a distinct key, so it is not lost.
    static QString salesFamily(int kind)
    {
        switch (kind) {
        case 1:
            return QStringLiteral("invoices");
        case 2:
            return QStringLiteral("delivery notes");
        case 3:
            return QStringLiteral("counter sales");
        case 5:
            return QStringLiteral("credit notes");
        case 6:
            return QStringLiteral("cessions");
        case 7:
            return QStringLiteral("customer returns");
        }
        return QStringLiteral("sales of kind %1").arg(kind);
    }

    // ------------------------------------------------------------------ purchases

    // A supplier's invoice for the goods running short, sometimes from a third party that is also a
    // customer.
    void localPurchase()
    {
        const int supplier = anySupplier();
        std::vector<Line> lines;
        const int n = 2 + pick(4);
        // Draws 2 to 5 lines with no check for repeats, so unlike a sale a purchase may hold the
        // same article twice, at two prices.
        for (int i = 0; i < n; ++i) {
            const Article& a = m_articles[pick(int(m_articles.size()))];
            // From 20 to 79 units at the known cost minus 10 to plus 9, so the average cost keeps
            // drifting over the year instead of staying at its opening value.
            lines.push_back({a.id, double(20 + pick(60)), a.cost + Money::fromInt(pick(20) - 10)});
        }
        // The workshop's and the quarry's raw materials, at a price that moves their average cost.
        if (pick(4) == 0) {
            // One purchase in four also brings raw material, 300 to 1200 units within 5 of its
            // cost. For material 150, at 40, that is a price from 35 to 45.
            const Article& mt = m_materials[pick(int(m_materials.size()))];
            lines.push_back({mt.id, double(300 + 100 * pick(10)), mt.cost + Money::fromInt(pick(11) - 5)});
        }
        // Now and then an invoice found late: dated weeks ago, declared in this month's return.
        const QDate late = m_day.addDays(-(30 + pick(40)));
        // One purchase in six is late, by 30 to 69 days, provided its date is still in the year.
        // On 3 February only delays of 30 to 33 days pass; longer ones fall back to an ordinary
        // purchase of today.
        if (pick(6) == 0 && late >= m_year.from)
            purchase(purchases::kPurchase, supplier, 1 + pick(2), lines, late);
        else
            purchase(purchases::kPurchase, supplier, 1 + pick(2), lines);
    }

    // A supplier's invoice for raw material found in the middle of the month, dated three weeks back:
    // the sheets that consumed the material since are re-costed by "Recalculer PAMP".
    void lateMaterialPurchase()
    {
        const QDate late = m_day.addDays(-21);
        if (late < m_year.from)
            return;
        // The price drawn below is 3 to 10 above the remembered cost, never below it, so the late
        // invoice raises the average and the recalculation has something to change.
        std::vector<Line> lines;
        // The quarry's material is certain to be there, with one of the workshop's three. The cast
        // gives both pointers the same const type, which the braced list needs to be deduced.
        for (const Article* mt :
             {&article(kQuarryMaterial), static_cast<const Article*>(&m_materials[pick(3)])})
            lines.push_back({mt->id, double(500 + 100 * pick(10)), mt->cost + Money::fromInt(3 + pick(8))});
        purchase(purchases::kPurchase, anySupplier(), 1, lines, late);
    }

    // A customs file: goods from abroad that enter stock on the day of their D10, invoiced by the
    // foreign supplier some days before; the transit and the transport invoiced by two other suppliers
    // and attached to the file, their charges spread over its lines.
    void importFile()
    {
        setTime();
        data::Dataset& h = dm->ENTET_ENTREES();
        h.close();
        // Nature, period and filter text are set together while the dataset is closed. The period
        // spans the whole year, so a file stays visible in its list whatever date it carries.
        h.setParam("NATURE_ENTREE", purchases::kImportNature);
        h.setParam("D1", m_year.from);
        h.setParam("D2", m_year.to);
        h.setSqlLine(2, purchases::importEntrySchema().periodText);
        h.open();
        // The supplier field of the file needs the suppliers' version of CLIENTS; an earlier sale
        // may have left the customers' version open.
        openSuppliers();
        documents::DocumentList list(*dm, m_ui, m_clock, purchases::importEntrySchema(),
                                     purchases::kImportNature, documents::ListUser{kClerk, false});
        const std::vector<int> suppliers = m_year.suppliers;
        const int foreign = suppliers[pick(int(suppliers.size()))];
        int transit = suppliers[pick(int(suppliers.size()))];
        int carrier = suppliers[pick(int(suppliers.size()))];
        // Draws again until transit and carrier differ. The size test stops the loop from running
        // for ever should there be a single supplier. Either of them may still be the foreign
        // supplier.
        while (carrier == transit && suppliers.size() > 1)
            carrier = suppliers[pick(int(suppliers.size()))];
        // The invoice precedes the entry into stock by 3 to 27 days, but in January it is held at
        // the first day of the year.
        const QDate invoiceDate = std::max(m_year.from, m_day.addDays(-(3 + pick(25))));
        // Taken before the entry, so a refused file uses up its number. The same number ties
        // together the D10, the foreign invoice and the two attached ones.
        const int number = ++m_importNumber;
        struct ImportLine
        {
            int article;
            double quantity, price; // price in currency
        };
        std::vector<ImportLine> lines;
        // The total in currency is summed while drawing because the header asks for it before the
        // lines are typed. Lines of 20 at 3 and 10 at 5 give 60 + 50 = 110.
        double amount = 0;
        for (int i = 0, n = 2 + pick(3); i < n; ++i) {
            const Article& a = m_articles[pick(int(m_articles.size()))];
            const double price = double(1 + pick(6));
            const double quantity = double(10 + pick(40));
            lines.push_back({a.id, quantity, price});
            amount += price * quantity;
        }
        bool saved = false;
        list.add([&] {
            purchases::ImportFileEntry e(*dm, m_ui, m_clock, true);
            if (!h.isEditing())
                h.edit();
            h.field("ID_FOURN").setValue(foreign);
            h.field("ID_MAGAZIN").setValue(1);
            h.field("ID_TYPE_AUTRES_ENTREES").setValue(1);
            h.field("NUM_D10").setValue(QStringLiteral("D10-%1").arg(number));
            h.field("DATE_D10").setValue(m_day);
            h.field("DATE_DOS").setValue(m_day);
            h.field("DATE_FACT").setValue(invoiceDate);
            h.field("NUM_FACT").setValue(QStringLiteral("EXP-%1").arg(number));
            // A rate from 140 to 159, entered before the amount in currency, so that the amount's
            // exit handler already finds a rate to work with.
            h.field("TAUX_CHANGE").setValue(140.0 + pick(20));
            e.exchangeRateExit();
            h.field("MONTANT_DEVISE").set(Money::fromDouble(amount));
            e.amountExit();
            h.field("TOTAL_DD_HT").set(Money::fromInt(1000 * (1 + pick(20))));
            if (!e.supplierExit().ok || !e.d10DateExit().ok || !e.fileDateExit().ok)
                return;
            e.gridEnter();
            data::Dataset& s = dm->ENTREES();
            for (size_t i = 0; i < lines.size(); ++i) {
                if (!s.isEditing())
                    s.append();
                s.field("ID_ARTICLE").setValue(lines[i].article);
                s.field("QUANTITE").setValue(lines[i].quantity);
                // The handler is told which box was left: true after the quantity, false after the
                // price.
                e.priceOrQuantityLeft(true);
                s.field("P_U_DEVISE_N").setValue(lines[i].price);
                e.priceOrQuantityLeft(false);
                if (!e.chargesLeft() && i + 1 == lines.size())
                    s.cancel();
            }
            e.gridExit();
            // The attached invoices are typed after the lines and while the file is still unsaved,
            // so their charges can be spread over lines that exist.
            purchases::AttachedInvoices attached(*dm, m_ui);
            attached.open();
            const struct
            {
                int supplier;
                const char* kind;
            } invoices[] = {{transit, "TRANSIT"}, {carrier, "TRANSPORT"}};
            for (const auto& inv : invoices) {
                // If no invoice can be added, the loop stops, and the file goes on with the
                // charges it has.
                if (!attached.add())
                    break;
                data::Dataset& a = attached.invoices();
                a.field("ID_FOURN").setValue(inv.supplier);
                a.field("ID_FOURN_FISCAL").setValue(inv.supplier);
                a.field("NUM_FACT")
                    .setValue(QStringLiteral("%1-%2").arg(QLatin1String(inv.kind)).arg(number));
                a.field("DATE_FACT").setValue(m_day);
                a.field("TYPE_FACT").setValue(QLatin1String(inv.kind));
                const Money ht = Money::fromInt(2000 + 500 * pick(20));
                a.field("MNT_HT").set(ht);
                // VAT at 19 percent, rounded to two decimals: 2500 before tax gives 475.
                a.field("TVA").set((ht * std::int64_t(19) / 100).rounded(2));
                attached.post();
            }
            // The order counts: the totals of the attached invoices go into the header first, then
            // the charges are spread over the lines, and the file is saved last, with its costs
            // complete.
            attached.writeHeaderTotals();
            attached.close();
            e.spreadCharges();
            saved = e.save();
            if (!saved)
                e.cancel();
        });
        count(saved ? QStringLiteral("import files") : QStringLiteral("import files refused"));
    }

    // "Imôrter depuis Excel" of the local purchases' list: a carrier's workbook of the deliveries of
    // the last days, a row a delivery (supplier, truck, driver, payment mode, depot, article, amounts,
    // the VAT-recovery month), each row one purchase that enters stock at the import.
    void supplierWorkbook()
    {
        setTime();
        // The workbook names its suppliers, modes and depots by text, as a person would write
        // them, so each key is turned into its label by a query with one :ID parameter.
        const auto name = [&](const char* sql, int id) {
            return db::selectValue(dm->TR_VORTA, QString::fromUtf8(sql), {{"ID", id}}).toString();
        };
        // Nineteen columns, one of them untitled. The rows below must give their values in this
        // same order, including the empty cell after the article.
        QList<QVariantList> rows{{"N° dossier", "N° facture", "Date", "Fournisseur", "Stocker", "Camion",
                                  "Chauffeur", "Règlement", "Dépôt", "Article", "", "Quantité", "P.U.",
                                  "H.T.", "T.V.A.", "T.T.C.", "Remise", "Mois", "Année"}};
        for (int i = 0, n = 2 + pick(2); i < n; ++i) {
            const int supplier = anySupplier();
            const Article& a = m_articles[pick(int(m_articles.size()))];
            // Zero to five days before the import, held within the year.
            const QDate delivered = std::max(m_year.from, m_day.addDays(-pick(6)));
            const double quantity = double(10 + pick(40));
            const double price = (a.cost + Money::fromInt(pick(11) - 5)).toDouble();
            // The product of amount and rate is the tax in hundredths, so rounding it before the
            // division leaves two decimals. For 7260 at 19: round(137940) / 100 = 1379.40.
            const double ht = quantity * price, vat = std::round(ht * a.vatRate) / 100;
            const int number = ++m_workbookNumber;
            rows << QVariantList{QStringLiteral("WB%1").arg(number),
                                 QStringLiteral("WB-%1").arg(number, 5, 10, QLatin1Char('0')),
                                 delivered,
                                 name("SELECT CODE FROM CLIENTS WHERE ID_CLIENT = :ID", supplier),
                                 1.0,
                                 QStringLiteral("00%1-116-19").arg(100 + pick(3)),
                                 QStringLiteral("Chauffeur %1").arg(pick(3)),
                                 name("SELECT LIBELLE FROM REGLEMENTS WHERE ID_REGLEMENT = :ID", 1 + pick(2)),
                                 name("SELECT MAGAZIN FROM MAGAZINS WHERE ID_MAG = :ID",
                                      m_year.depots[pick(int(m_year.depots.size()))]),
                                 a.ref,
                                 QVariant(),
                                 quantity,
                                 price,
                                 ht,
                                 vat,
                                 ht + vat,
                                 0.0,
                                 double(m_day.month()),
                                 double(m_day.year())};
        }
        // The same path serves each month's workbook, in a temporary directory that Qt removes
        // together with the writer.
        const QString path = QDir(m_programDir.path()).filePath(QStringLiteral("livraisons.xlsx"));
        writeCellsWorkbook(path, QStringLiteral("Feuil1"), rows);
        // Unlike the other documents, these go through no entry screen: the importer gets the day
        // and the user in the request and creates the purchases itself.
        purchases::SupplierWorkbookRequest request;
        request.layout = purchases::SupplierWorkbookLayout::Transport;
        request.kind = purchases::kPurchase;
        request.today = m_day;
        request.userName = QString::fromLatin1(kClerkName);
        try {
            const purchases::SupplierWorkbookResult done =
                purchases::importSupplierWorkbook(*dm, path, request);
            // Counts what the importer reports, not the rows written, and lists skipped rows under
            // a name of their own, so a difference shows in the tally.
            count(QStringLiteral("supplier-workbook purchases"), done.documents);
            if (done.skipped() > 0)
                count(QStringLiteral("supplier-workbook rows skipped"), done.skipped());
        } catch (const purchases::WorkbookImportError& e) {
            // A refused workbook does not stop the year. Its reason is kept with the other
            // messages, and printed when the variable YEAR_DEBUG is set.
            m_ui.messages << e.message();
            if (qEnvironmentVariableIsSet("YEAR_DEBUG"))
                qWarning("workbook refused: %s", qPrintable(e.message()));
            count(QStringLiteral("supplier workbooks refused"));
        }
    }

    void openSuppliers()
    {
        data::Dataset& clients = dm->CLIENTS();
        clients.close();
        // C = 0 selects the pure suppliers, the value they are added with in masterData, and MIXTE
        // = 1 adds the parties that are on both sides.
        clients.setSqlLine(1, "WHERE ((CLIENT = :C) or (MIXTE = 1)) AND(ID_CLIENT>0)");
        clients.setParam("C", 0);
        clients.open();
    }

    void purchaseCreditNote()
    {
        const Article& a = m_articles[pick(int(m_articles.size()))];
        // One line of 1 to 3 units at the remembered cost, small beside the 20 or more units that
        // a purchase line brings in.
        purchase(purchases::kCreditNote, anySupplier(), 1, {{a.id, double(1 + pick(3)), a.cost}});
    }

    // A purchase of `kind` typed in its list; `invoiceDate` before the day typed makes it a late
    // invoice, recorded for the return of the day's month.
    void purchase(int kind, int supplier, int mode, const std::vector<Line>& lines, QDate invoiceDate = {})
    {
        // An invalid date, the default, is not late. The flag decides four things below: the date
        // typed, the month declared, the recalculation of costs and the name counted.
        const bool late = invoiceDate.isValid() && invoiceDate < m_day;
        setTime();
        data::Dataset& h = dm->ENTET_ENTREES();
        h.close();
        h.setParam("NATURE_ENTREE", kind);
        h.setParam("D1", m_year.from);
        h.setParam("D2", m_year.to);
        // The filter is on the invoice date and spans the year, so a late invoice is shown in the
        // same list as today's.
        h.setSqlLine(2, "AND DATE_FACT BETWEEN :D1 AND :D2");
        h.open();
        data::Dataset& clients = dm->CLIENTS();
        clients.close();
        clients.setSqlLine(1, "WHERE ((CLIENT = :C) or (MIXTE = 1)) AND(ID_CLIENT>0)");
        clients.setParam("C", 0);
        clients.open();
        purchases::PurchaseList list(*dm, m_ui, m_clock, kind, documents::ListUser{kClerk, false});
        bool saved = false;
        // Taken before the screen opens, so a refused purchase leaves a gap in the FA numbers
        // instead of lending its number to the next one.
        const int number = ++m_invoiceNumber;
        list.add([&] {
            purchases::PurchaseEntry entry(*dm, m_ui, m_clock, nullptr, true);
            if (!h.isEditing())
                h.edit();
            h.field("ID_FOURN").setValue(supplier);
            h.field("NUM_FACT").setValue(QStringLiteral("FA-%1").arg(number, 5, 10, QLatin1Char('0')));
            h.field("DATE_FACT").setValue(late ? invoiceDate : m_day);
            // The month of the return is that of the day typed, not of the invoice. An invoice of
            // 2 April typed on 12 May, 40 days late, is declared for 5/2026. An invoice of today
            // leaves both fields to the screen.
            if (late) {
                h.field("MOIS").setValue(m_day.month());
                h.field("ANNEE").setValue(m_day.year());
            }
            h.field("ID_REGLEMENT").setValue(mode);
            h.field("ID_MAGAZIN").setValue(m_year.depots[pick(int(m_year.depots.size()))]);
            // The conditions run from left to right and stop at the first refusal, which keeps the
            // screen's order of supplier, date, grid. After a refusal no line is typed and the
            // purchase is cancelled.
            if (entry.supplierExit().ok && entry.invoiceDateExit().ok && entry.gridEnter().ok) {
                data::Dataset& s = dm->ENTREES();
                for (size_t i = 0; i < lines.size(); ++i) {
                    if (!s.isEditing())
                        s.append();
                    s.field("ID_ARTICLE").setValue(lines[i].article);
                    s.field("QUANTITE").setValue(lines[i].quantity);
                    s.field("P_U_DA_AV_REM").set(lines[i].price);
                    // The discount is set to zero explicitly, so the price before discount is also
                    // the price paid.
                    s.field("TAUX_REMISE").set(Money());
                    // Ends a line only when another follows; the last one is closed by gridExit,
                    // so no empty line is left behind.
                    if (i + 1 < lines.size())
                        entry.lineDone(true);
                }
                entry.gridExit();
                // A late invoice changes the average cost of what went out since: "Recalculer PAMP".
                if (late)
                    entry.recost();
                // Comes after the grid and the recalculation, so the payment mode is judged on
                // final amounts. The save depends on it.
                if (entry.paymentModeExit().ok)
                    saved = entry.save();
            }
            if (!saved)
                entry.cancel();
        });
        // The credit note is tested before lateness, so a purchase gets exactly one name.
        count(saved ? (kind == purchases::kCreditNote ? QStringLiteral("purchase credit notes")
                       : late                         ? QStringLiteral("late purchases")
                                                      : QStringLiteral("local purchases"))
                    : QStringLiteral("purchases refused"));
    }

    // ------------------------------------------------------------------ settlements

    void customerPayment() { settlement(treasury::settlement_kinds::CustomerPayment, anyCustomer()); }
    void customerCommercialCredit()
    {
        settlement(treasury::settlement_kinds::CustomerCreditNote, anyCustomer());
    }
    void supplierPayment() { settlement(treasury::settlement_kinds::SupplierPayment, anySupplier()); }
    void supplierCommercialCredit()
    {
        settlement(treasury::settlement_kinds::SupplierCreditNote, anySupplier());
    }

    // "Ajouter" of a settlement list: a payment of part of what the third party owes or is owed, by
    // cash or cheque, one in twelve cancelled afterwards.
    void settlement(int kind, int party)
    {
        setTime();
        treasury::SettlementEntry entry(*dm, m_ui, m_clock);
        entry.openFor(kind, m_year.from, m_year.to);
        // Works without a callback, unlike the documents: the entry opens the list for its kind
        // and period, adds the row, and the fields are typed into that row directly.
        entry.appendNew(kind);
        data::Dataset& r = entry.rows();
        r.field("ID_TIER").setValue(party);
        // Called as soon as the party is known and before the amount, in the order of the form.
        entry.partyLeft(kind);
        // One settlement in three is a cheque, drawn on the bank account, 2; the others go through
        // the cash box, 1. Only a cheque gets a number and a date.
        const bool cheque = pick(3) == 0;
        r.field("ID_CPTE").setValue(cheque ? 2 : 1);
        // From 500 to 20000 in steps of 500, drawn without looking at the balance, so a party may
        // end up having paid more than it owes.
        const Money amount = Money::fromInt(500 * (1 + pick(40)));
        r.field("MONTANT").set(amount);
        r.field("LIBELLE").setValue(QStringLiteral("Règlement %1").arg(party));
        if (cheque) {
            r.field("NUM_CHEQUE").setValue(QStringLiteral("%1").arg(7000000 + m_cheque++));
            r.field("DATE_CHEQUE").setValue(m_day);
        }
        const bool cancelled = pick(12) == 0;
        // The settlement is typed as cancelled before it is validated, so it is recorded in that
        // state from the start.
        if (cancelled)
            r.field("ETAT").setValue(QString::fromUtf8("Annulé"));
        const documents::CheckResult done =
            entry.validate({kind, treasury::SettlementOrigin::List, true, kind == 0});
        if (!done.ok) {
            // The same request as for the validation, so the cancellation undoes the row under the
            // same kind and origin.
            entry.cancel({kind, treasury::SettlementOrigin::List, true, kind == 0});
            count(QStringLiteral("settlements refused"));
            return;
        }
        count(cancelled ? QStringLiteral("settlements cancelled") : QStringLiteral("settlements"));
        // A cheque is counted here in addition to its place among the settlements, so the families
        // overlap and their sum is not the number of documents. Cancelled cheques are left out.
        if (cheque && !cancelled)
            count(QStringLiteral("settlements by cheque"));
    }

    // ------------------------------------------------------------------ treasury

    // "Dépenses": a bill paid from the cash box or the bank, its VAT declared in the month paid; one in
    // ten cancelled.
    void expense() { expenseOf(anySupplier(), m_day); }

    // A bill typed today with its own date weeks back, for the supplier of the latest expense since:
    // that supplier's later expenses are already in the books.
    void backDatedExpense()
    {
        // The same window as for a back-dated invoice, 7 to 26 days. The query below asks for an
        // expense dated later than that, so the new one lands before it in the supplier's history.
        const QDate dated = m_day.addDays(-(7 + pick(20)));
        if (dated < m_year.from)
            return;
        const QList<qint64> latest = keys(
            "SELECT FIRST 1 ID_TIERS FROM DEPENSES WHERE ID_TIERS > 0 AND DATE_DEP > :B AND DATE_DEP <= :D "
            "ORDER BY DATE_DEP DESC, ID_DEP DESC",
            {{"B", dated}, {"D", m_day}});
        if (!latest.isEmpty())
            expenseOf(int(latest.front()), dated);
    }

    // Types one expense for a supplier on a given date, either today or an earlier day. Date,
    // invoice date and VAT month all follow `dated`, unlike a late purchase, which is declared in
    // the month it is typed.
    void expenseOf(int supplier, QDate dated)
    {
        setTime();
        treasury::ExpenseList list(*dm, m_ui, m_clock, documents::ListUser{kClerk, false});
        list.setPeriod(m_year.from, m_year.to);
        bool saved = false;
        // Read before the number is raised inside the callback, so the cancelled bills are DP-5,
        // DP-15, DP-25 and so on. Taking it from the number instead of a draw gives exactly one in
        // ten.
        const bool cancelled = m_expenseNumber % 10 == 4;
        list.add([&] {
            treasury::TreasuryRowEntry e(*dm, m_ui, treasury::TreasuryRow::Expense, true);
            data::Dataset& r = e.row();
            r.field("DATE_DEP").setValue(dated);
            // The date is checked first; when it is refused the number is not used up and the
            // expense is counted as refused.
            if (!e.dateLeft().ok)
                return;
            // Account and family are drawn as 1 or 2, the keys that masterData made sure of for
            // both tables.
            r.field("ID_CPTE").setValue(1 + pick(2));
            r.field("ID_CHARGE").setValue(1 + pick(2));
            r.field("LIB_DEP").setValue(QStringLiteral("Facture du %1").arg(dated.toString(Qt::ISODate)));
            r.field("ID_TIERS").setValue(supplier);
            r.field("NUM_FACT").setValue(QStringLiteral("DP-%1").arg(++m_expenseNumber));
            r.field("DATE_FACT").setValue(dated);
            r.field("MOIS").setValue(dated.month());
            r.field("ANNEE").setValue(dated.year());
            const Money ht = Money::fromInt(1000 + 250 * pick(40));
            r.field("MONTANT_HT").set(ht);
            r.field("MONTANT_TVA").set((ht * std::int64_t(19) / 100).rounded(2));
            if (cancelled)
                r.field("ETAT").setValue(QString::fromUtf8("Annulé"));
            saved = e.validate().ok;
            if (!saved)
                e.cancel();
        });
        // A cancelled bill counts as cancelled even when it is back-dated, so each expense falls
        // under one name.
        count(!saved          ? QStringLiteral("expenses refused")
              : cancelled     ? QStringLiteral("expenses cancelled")
              : dated < m_day ? QStringLiteral("back-dated expenses")
                              : QStringLiteral("expenses"));
    }

    // "Recettes": money in that is no customer's payment.
    void receipt()
    {
        setTime();
        treasury::ReceiptList list(*dm, m_ui, m_clock, documents::ListUser{kClerk, false});
        list.setPeriod(m_year.from, m_year.to);
        bool saved = false;
        list.add([&] {
            treasury::TreasuryRowEntry e(*dm, m_ui, treasury::TreasuryRow::Receipt, true);
            data::Dataset& r = e.row();
            r.field("DATE_REC").setValue(m_day);
            if (!e.dateLeft().ok)
                return;
            // Either account may receive the money. The family below is 1, the only one that
            // masterData inserts for receipts.
            r.field("ID_CPTE").setValue(1 + pick(2));
            r.field("ID_TYPE_REC").setValue(1);
            r.field("LIB_REC").setValue(QStringLiteral("Recette diverse"));
            r.field("MONTANT").set(Money::fromInt(500 + 100 * pick(50)));
            saved = e.validate().ok;
            if (!saved)
                e.cancel();
        });
        count(saved ? QStringLiteral("receipts") : QStringLiteral("receipts refused"));
    }

    // "Services et prestations": a supplier's bill for a service (maintenance, rent, fees), no stock,
    // the debt added to the supplier's, its VAT recovered in the month of the invoice.
    void servicePurchase()
    {
        setTime();
        // Opened here for the year and closed again after the list is done, because the service
        // purchases share the entry documents' dataset with purchases, import files and sheets.
        stock::openEntryDocuments(*dm, treasury::servicePurchaseSchema(), treasury::kServicePurchase,
                                  m_year.from, m_year.to);
        openSuppliers();
        treasury::ServicePurchaseList list(*dm, m_ui, m_clock, documents::ListUser{kClerk, false});
        const int supplier = anySupplier();
        const int number = ++m_serviceNumber;
        const int mode = 1 + pick(2);
        bool saved = false;
        list.add([&] {
            treasury::ServicePurchaseEntry e(*dm, m_ui);
            data::Dataset& h = e.header();
            if (!h.isEditing())
                h.edit();
            h.field("ID_FOURN").setValue(supplier);
            h.field("NUM_FACT").setValue(QStringLiteral("PS-%1").arg(number, 5, 10, QLatin1Char('0')));
            h.field("DATE_FACT").setValue(m_day);
            e.invoiceDateLeft();
            h.field("OBJET_PRESTATION").setValue(QStringLiteral("Entretien des machines"));
            h.field("ID_FAM_ACHAT").setValue(1 + pick(2));
            const Money ht = Money::fromInt(2000 + 500 * pick(30));
            h.field("TOTAL_HT").set(ht);
            h.field("TOTAL_TVA").set((ht * std::int64_t(19) / 100).rounded(2));
            // Called once both totals are in, so that what is derived from them is worked out on
            // the pair and not on a half-typed bill.
            e.amountsChanged();
            h.field("ID_REGLEMENT").setValue(mode);
            h.field("MOIS").setValue(m_day.month());
            h.field("ANNEE").setValue(m_day.year());
            // The payment mode decides whether the bill may be validated at all, and it is left
            // last, when the amounts and the VAT month are known.
            if (e.paymentModeLeft().ok)
                saved = e.validate();
            if (!saved)
                e.cancel();
        });
        stock::closeEntryDocuments(*dm);
        count(saved ? QStringLiteral("service purchases") : QStringLiteral("service purchases refused"));
    }

    // "Notes de depenses" and "Notes d'encaissement": internal vouchers, an expense note with its
    // lines, a receipt note with its operation.
    void expenseNote() { note(treasury::NoteKind::Expense); }
    void receiptNote() { note(treasury::NoteKind::Receipt); }

    // Types an expense or a receipt note. The two kinds have their own datasets and field names,
    // so the schema gives the dataset and the parameters, and `expense` picks the fields.
    void note(treasury::NoteKind kind)
    {
        setTime();
        const documents::DocumentSchema& schema = treasury::noteSchema(kind);
        data::Dataset& h = dm->ds(schema.headerDataset);
        // The number of the SQL line that holds the note list's first condition. It is emptied,
        // given the neutral filter, and restored at the end.
        const int slot = schema.selectSlots.front().line;
        h.close();
        h.applyFilter(slot, {});
        h.setSqlLine(slot, schema.noGridFilter);
        h.setParam(schema.fromParam, m_year.from);
        h.setParam(schema.toParam, m_year.to);
        h.open();
        treasury::NoteList list(*dm, m_ui, m_clock, kind, documents::ListUser{kClerk, false});
        const bool expense = kind == treasury::NoteKind::Expense;
        bool saved = false;
        list.add([&] {
            treasury::NoteEntry e(*dm, m_ui, kind);
            data::Dataset& n = e.note();
            if (!n.isEditing())
                n.edit();
            n.field(expense ? "DATE_NOTE_DEP" : "DATE_NOTE_REC").setValue(m_day);
            n.field(expense ? "LIBELLE_NOTE_DEP" : "LIBELLE_NOTE_REC")
                .setValue(expense ? QStringLiteral("Fournitures de bureau")
                                  : QStringLiteral("Vente de cartons"));
            if (expense) {
                // Only an expense note has lines, and the screen must be told that the grid is
                // entered before its rows are touched.
                e.linesEntered();
                data::Dataset& lines = e.lines();
                // Inside this loop `count` is the number of lines and hides the method of that
                // name, which can be called again after the loop.
                for (int i = 0, count = 1 + pick(3); i < count; ++i) {
                    // The first line uses the row the grid gives, put into edit if needed; each
                    // further one is appended after the row before it is posted.
                    if (i > 0) {
                        lines.post();
                        lines.append();
                    } else if (!lines.isEditing()) {
                        lines.edit();
                    }
                    lines.field("DESIGNATION").setValue(QStringLiteral("Article %1").arg(i + 1));
                    lines.field("QTE").setValue(double(1 + pick(5)));
                    lines.field("MONTANT").set(Money::fromInt(100 * (1 + pick(20))));
                }
                e.linesLeft();
            } else {
                n.field("MONTANT_NOTE_REC").set(Money::fromInt(200 * (1 + pick(20))));
                n.field("OPERATION_NOTE_REC").setValue(QStringLiteral("Cartons vendus au recyclage"));
            }
            saved = e.validate();
            if (!saved)
                e.cancel();
        });
        // Leaves the dataset as it was found: closed, without a filter, and with its original SQL
        // line, so the next note or screen starts from a known text.
        h.close();
        h.applyFilter(slot, {});
        h.restoreSqlLine(slot);
        // A schema without lines has an empty dataset name, and there is then nothing to close.
        if (!schema.linesDataset.isEmpty())
            dm->ds(schema.linesDataset).close();
        count(!saved    ? QStringLiteral("notes refused")
              : expense ? QStringLiteral("expense notes")
                        : QStringLiteral("receipt notes"));
    }

    // "Virement de fonds": the cash taken to the bank, or cash drawn from it.
    void fundTransfer()
    {
        setTime();
        treasury::FundTransferList list(*dm, m_ui, m_clock, documents::ListUser{kClerk, false});
        list.setPeriod(m_year.from, m_year.to);
        bool saved = false;
        // Two transfers in three go to the bank, the rest come back to the cash box.
        const bool toBank = pick(3) != 0;
        list.add([&] {
            treasury::FundTransferEntry e(*dm, m_ui);
            data::Dataset& r = e.row();
            r.field("DATE_OPER").setValue(m_day);
            // The credited account is the one the money leaves and the debited one receives it. A
            // deposit therefore credits 1, the cash box, and debits 2, the bank.
            r.field("ID_COMPTE_CREDIT").setValue(toBank ? 1 : 2);
            r.field("ID_COMPTE_DEBIT").setValue(toBank ? 2 : 1);
            r.field("LIBELLE").setValue(toBank ? QStringLiteral("Versement en banque")
                                               : QStringLiteral("Retrait pour la caisse"));
            r.field("MONTANT").set(Money::fromInt(5000 * (1 + pick(10))));
            saved = e.validate().ok;
            if (!saved)
                e.cancel();
        });
        count(saved ? QStringLiteral("fund transfers") : QStringLiteral("fund transfers refused"));
    }

    // ------------------------------------------------------------------ stock documents

    // A transfer of a few articles from one depot to the other.
    void transfer()
    {
        setTime();
        const int from = m_year.depots[pick(int(m_year.depots.size()))];
        // Always the other depot: from 1 goes to 2 and from 2 goes to 1, so a transfer never has
        // the same depot at both ends.
        const int to = from == m_year.depots.front() ? m_year.depots.back() : m_year.depots.front();
        data::Dataset& h = dm->ds("ENTET_TRANSFERT");
        h.close();
        h.setParam("DU", m_year.from);
        h.setParam("AU", m_year.to);
        h.open();
        stock::TransferList list(*dm, m_ui, m_clock, documents::ListUser{kClerk, false});
        bool saved = false;
        // Quantities stop at 5 here, below the 8 of a sale, and the lines are drawn before the
        // screen opens, so a refusal does not change the draws that follow.
        const std::vector<Line> lines = someLines(1 + pick(3), 5);
        list.add([&] {
            stock::TransferEntry e(*dm, nullptr, m_ui, true);
            data::Dataset& th = e.header();
            th.field("DATE_PIECE").setValue(m_day);
            th.field("ID_MAGAZIN_1").setValue(from);
            th.field("ID_MAGAZIN_2").setValue(to);
            // The depots are set before the lines are entered, because the article list offered
            // for the lines belongs to the transfer being typed.
            if (e.dateLeft().ok && e.destinationLeft().ok && e.linesEntered().ok) {
                bool typed = true;
                for (const Line& l : lines) {
                    data::Dataset& tl = e.lines();
                    if (!tl.isEditing())
                        tl.append();
                    data::Dataset& products = e.productList();
                    products.fetchAll();
                    // An article missing from the offered list gives up the whole transfer, not
                    // just the line, so a saved transfer has all the lines drawn for it.
                    if (!products.locate("ID_ARTICLE", l.article)) {
                        typed = false;
                        break;
                    }
                    // The screen picks by row number, so the cursor has to be on the article
                    // first.
                    e.pickArticle(products.recNo());
                    tl.field("QUANTITE").setValue(l.quantity);
                    if (!e.quantityLeft()) {
                        typed = false;
                        break;
                    }
                }
                if (typed)
                    saved = e.valider();
            }
            if (!saved)
                e.annuler();
            // Called after the save and after the cancellation alike, as the form does when it
            // closes.
            e.closing();
        });
        count(saved ? QStringLiteral("transfers") : QStringLiteral("transfers refused"));
    }

    // "Bons de sorties": breakage taken out of a depot.
    void otherExit()
    {
        setTime();
        data::Dataset& h = dm->ENTET_SORTIES();
        h.close();
        h.setSqlLine(5, "and ID_ENT_SORT is not null");
        // Bons de sortie share the sales header dataset under nature 10, so salesList must set its
        // own nature again afterwards, which it does on each call.
        h.setParam("NATURE_SORTIE", 10);
        h.setParam("D1", m_year.from);
        h.setParam("D2", m_year.to);
        h.open();
        stock::OtherExitList list(*dm, m_ui, m_clock, documents::ListUser{kClerk, false});
        const Article& a = m_articles[pick(int(m_articles.size()))];
        bool saved = false;
        list.add([&] {
            stock::OtherExitEntry e(*dm, m_ui, m_clock, true, m_guard.get(), nullptr);
            data::Dataset& eh = dm->ENTET_SORTIES();
            eh.field("DATE_PIECE").setValue(m_day);
            eh.field("ID_AUTRES_SORTIES").setValue(1);
            eh.field("REPRESENTANT").setValue("Atelier");
            if (e.dateExit().ok && e.gridEnter().ok) {
                // The depot is read from the header rather than chosen here, so the stock tested
                // is that of the depot the screen has put there.
                const double inStock = stockOf(a.id, eh.field("ID_MAGAZIN").asInt());
                if (inStock >= 1 && e.fillFromPick(a.ref, {}, inStock, false)) {
                    // One to three units, never more than the whole units in stock: with 2.7 left
                    // the draw is 1 or 2. The test for at least 1 above also keeps the range of
                    // the draw from being empty.
                    dm->SORTIES().field("QUANTITE").setValue(double(1 + pick(int(std::min(inStock, 3.0)))));
                    if (e.quantityExit().ok && e.gridExit())
                        saved = e.save();
                }
            }
            if (!saved)
                e.cancel();
        });
        count(saved ? QStringLiteral("other exits") : QStringLiteral("other exits refused"));
    }

    // "Bons d'entrees": goods given to the company.
    void otherEntry()
    {
        setTime();
        data::Dataset& h = dm->ENTET_ENTREES();
        h.close();
        h.setParam("NATURE_ENTREE", 10);
        // The sort order is a named slot of the query and is set while the dataset is closed, like
        // the nature and the period.
        h.setSlot("ORDER", "order by ENTETE_ENTREES.DATE_FACT desc");
        h.setParam("D1", m_year.from);
        h.setParam("D2", m_year.to);
        h.setSqlLine(2, "AND DATE_FACT BETWEEN :D1 AND :D2");
        h.open();
        stock::OtherEntryList list(*dm, m_ui, m_clock, documents::ListUser{kClerk, false});
        const Article& a = m_articles[pick(int(m_articles.size()))];
        bool saved = false;
        list.add([&] {
            stock::OtherEntryEntry e(*dm, m_ui, true);
            data::Dataset& eh = dm->ENTET_ENTREES();
            eh.field("ID_TYPE_AUTRES_ENTREES").setValue(1);
            // The article is picked in the grid, so the grid must be entered first; the quantity
            // goes into the row that the pick has filled.
            if (e.gridEnter().ok && e.pickArticle(a.id)) {
                dm->ENTREES().field("QUANTITE").setValue(double(1 + pick(5)));
                if (e.gridExit())
                    saved = e.save();
            }
            if (!saved)
                e.cancel();
        });
        count(saved ? QStringLiteral("other entries") : QStringLiteral("other entries refused"));
    }

    // An extraction sheet (`variant` kExtraction) or a derived-product sheet (kDerivedProducts) added
    // from its list: the quarry's raw material and its norm, the quantity consumed (the outputs generated
    // from the rates), the run's other charges, "Valider".
    void extractionSheet(int variant)
    {
        setTime();
        // Opens the entry documents for this variant and is paired with closeProductionSheets
        // below, which runs whether the sheet was saved or not.
        production::openProductionSheets(*dm, variant, m_year.from, m_year.to);
        production::ExtractionSheetList list(*dm, m_ui, m_clock, variant, documents::ListUser{kClerk, false});
        QVariant sheet;
        bool saved = false;
        list.add([&] {
            data::Dataset& h = dm->ENTET_ENTREES();
            production::ExtractionSheetEntry entry(*dm, m_ui, production::productionSchema(),
                                                   {true, variant, QString::fromLatin1(kClerkName)});
            // The sheet reuses columns of the entry header for other purposes: ID_DEVISES holds
            // the raw material, ID_TYPE_AUTRES_ENTREES the norm, TAUX_CHANGE the quantity consumed
            // and TOTAL_AUTRES_HT the charges. Norms 1 and 2 are those inserted by productionData.
            h.field("ID_DEVISES").setValue(kQuarryMaterial);
            h.field("ID_TYPE_AUTRES_ENTREES").setValue(variant == production::kExtraction ? 1 : 2);
            if (entry.materialExit().ok) {
                // From 40 to 130 units. Leaving this field is what generates the outputs, so the
                // material and the norm must be set before it.
                h.field("TAUX_CHANGE").setValue(double(40 + 10 * pick(10)));
                if (entry.quantityExit().ok) {
                    h.field("TOTAL_AUTRES_HT").set(Money::fromInt(50 * (1 + pick(10))));
                    entry.chargesExit();
                    // The key is taken before the save, while the header is certain to be on this
                    // sheet, and is used only if the save succeeds.
                    sheet = h.field("ID_ENT_ENT").value();
                    saved = entry.save().ok;
                }
            }
            if (!saved)
                entry.cancel();
        });
        production::closeProductionSheets(*dm);
        const bool extraction = variant == production::kExtraction;
        // Tests get the keys of saved sheets only; a refused sheet has left no document to look
        // at.
        if (saved)
            m_year.sheets.push_back(sheet.toInt());
        count(saved ? (extraction ? QStringLiteral("extraction sheets")
                                  : QStringLiteral("derived-product sheets"))
                    : QStringLiteral("extraction sheets refused"));
    }
    void extraction() { extractionSheet(production::kExtraction); }
    void derivedProducts() { extractionSheet(production::kDerivedProducts); }

    // The tile plant: a press sheet puts semi-finished tiles into depot 2, a polishing sheet takes some
    // of them out and puts the graded tiles into depot 1, each added from its list and validated.
    void tileSheet(int stage)
    {
        const bool polishing = stage == production::kTilePolishing;
        // Polishing takes 50 to 90 percent of the tiles the press has made and nobody has polished
        // yet, cut to a whole number. With 80 waiting and the lowest share, that is 40. A press
        // sheet consumes none.
        const double semi = polishing ? std::floor(m_semiFinished * (0.5 + 0.1 * pick(5))) : 0;
        // Under 10 tiles the split into grades would leave hardly anything, so the event is
        // dropped before the clock moves or a dataset opens.
        if (polishing && semi < 10)
            return;
        setTime();
        production::openTileSheets(*dm, stage, m_year.from, m_year.to);
        production::TileSheetList list(*dm, m_ui, m_clock, stage, documents::ListUser{kClerk, false});
        QVariant sheet;
        bool saved = false;
        const double made = double(40 + 10 * pick(5));
        list.add([&] {
            // The guard is passed because a polishing sheet takes tiles out of stock as well as
            // putting some in.
            production::TileSheetEntry e(*dm, m_ui, {stage, true, m_guard.get()});
            try {
                data::Dataset& h = e.header();
                if (!h.isEditing())
                    h.edit();
                // The header's depot is where the tiles arrive: 1 for the polished ones, 2 for the
                // semi-finished.
                h.field("ID_MAGAZIN").setValue(polishing ? 1 : 2);
                e.outputsEnter();
                data::Dataset& out = e.outputs();
                if (!polishing) {
                    out.field("ID_ARTICLE").setValue(1);
                    out.field("QUANTITE").setValue(made);
                } else {
                    // The grades add up to the tiles consumed, since the first choice is what
                    // remains. For 100 tiles: 5 broken, 12 second choice and 83 first choice.
                    const double broken = std::floor(semi / 20), second = std::floor(semi / 8);
                    const std::vector<std::pair<const char*, double>> grades{
                        {production::tile_grades::kFirstChoice, semi - broken - second},
                        {production::tile_grades::kSecondChoice, second},
                        {production::tile_grades::kBroken, broken}};
                    bool first = true;
                    for (const auto& [grade, quantity] : grades) {
                        // Below 20 tiles no broken ones come out, and a line of zero is left out.
                        // For 16 tiles the lines are 14 and 2.
                        if (quantity <= 0)
                            continue;
                        // Tracks lines written, not loop rounds, so that a skipped grade does not
                        // cause an empty row.
                        if (!first)
                            out.append();
                        first = false;
                        out.field("ID_ARTICLE").setValue(1);
                        out.field("QUANTITE").setValue(quantity);
                        out.field("REF_ENTREE").setValue(QString::fromUtf8(grade));
                    }
                }
                e.outputsLeft();
                if (polishing) {
                    data::Dataset& c = e.consumption();
                    c.edit();
                    // The consumption has a header of its own with its own depot: the tiles leave
                    // depot 2, where the press put them, and it is set before the input lines are
                    // entered.
                    c.field("ID_MAGAZIN").setValue(2);
                    e.inputsEnter();
                    data::Dataset& in = e.inputs();
                    in.field("ID_ARTICLE").setValue(1);
                    in.field("QUANTITE").setValue(semi);
                    // Article 1 stands for the tile in each state, so the reference is what tells
                    // semi-finished stock from the graded tiles.
                    in.field("REF_ENTREE")
                        .setValue(QString::fromUtf8(production::tile_grades::kSemiFinished));
                    e.inputsLeft();
                }
                sheet = h.field("ID_ENT_ENT").value();
                saved = e.save().ok;
            } catch (const std::exception& refused) {
                // An exception from the screen or its rules becomes a refusal: the message is
                // kept, `saved` stays false and the sheet is cancelled below.
                m_ui.messages << QString::fromUtf8(refused.what());
            }
            if (!saved)
                e.cancel();
        });
        production::closeTileSheets(*dm);
        if (saved) {
            // The running count changes only after a successful save, so it stays in step with
            // what the sheets have really moved. Polishing takes off exactly the quantity typed as
            // input.
            m_semiFinished += polishing ? -semi : made;
            // Only polishing sheets go on the year's list of sheets; press sheets are counted but
            // not listed.
            if (polishing)
                m_year.sheets.push_back(sheet.toInt());
        }
        count(!saved      ? QStringLiteral("tile sheets refused")
              : polishing ? QStringLiteral("tile polishing sheets")
                          : QStringLiteral("tile press sheets"));
    }
    void tilePress() { tileSheet(production::kTilePress); }
    void tilePolishing() { tileSheet(production::kTilePolishing); }

    // ------------------------------------------------------------------ weighbridge

    // A truck of cement weighed on the bridge, empty then loaded ("Valider" of the ticket register), and
    // "Transfert" of the ticket: a sale into a delivery note, a purchase into a local purchase receipt.
    void weighedTicket()
    {
        setTime();
        weighbridge::TicketEntry e;
        // One ticket in three is a purchase, and the choice decides the party, the price and the
        // document the ticket becomes.
        e.purchase = pick(3) == 0;
        e.truck = 1;
        e.party = e.purchase ? anySupplier() : anyCustomer();
        e.article = 3;
        e.driver = 1;
        e.destination = 1;
        // An empty truck of 9000 to 9490, then a load of 2000 to 7500 on top, so the gross weight
        // is above the tare by construction.
        e.tare = 9000 + 10 * pick(50);
        e.gross = e.tare + 2000 + 500 * pick(12);
        e.tareWeighed = e.grossWeighed = true;
        // Near the cement's known cost of 500 and price of 750, so a purchase stays cheaper than a
        // sale.
        e.unitPrice = Money::fromInt(e.purchase ? 480 : 760);
        e.transportPrice = Money::fromInt(1) / 2;
        weighbridge::TicketRegister tickets(*dm, m_ui, m_clock, kClerk);
        const auto saved = tickets.save(e);
        // Two separate steps with separate outcomes: a ticket that was not saved has no key to
        // transfer, and a saved one may still fail to become a document, which is counted under
        // its own name.
        if (!saved) {
            count(QStringLiteral("weighbridge tickets refused"));
            return;
        }
        weighbridge::TicketTransfer transfer(*dm, m_ui, m_clock, m_login, 1000);
        const auto done = transfer.transfer(saved->id, m_year.from);
        count(!done        ? QStringLiteral("weighbridge tickets not transferred")
              : e.purchase ? QStringLiteral("weighbridge tickets into receipts")
                           : QStringLiteral("weighbridge tickets into delivery notes"));
    }

    // "Valider" of the quarry sale screen: a truck loaded with cement at the catalogue price, sold on
    // a delivery note or an invoice, the money collected in cash for some.
    void quarrySale()
    {
        setTime();
        weighbridge::QuarrySaleEntry e;
        // An invoice, 1, or a delivery note, 2, in equal shares, with the same numbers as the
        // kinds of sale.
        e.kind = pick(2) == 0 ? 1 : 2;
        e.date = m_day;
        e.truck = 1;
        e.driver = 1;
        e.customer = anyCustomer();
        e.article = 3;
        e.tare = Money::fromInt(9000 + 10 * pick(50));
        e.gross = e.tare + Money::fromInt(2000 + 500 * pick(10));
        e.tareDate = m_day;
        e.unitPrice = Money::fromInt(750);
        // One half, written as a division so that it is computed in Money without passing through
        // a double. It equals the price per unit of the route inserted in masterData.
        e.transportUnitPrice = Money::fromInt(1) / 2;
        e.paymentMode = 1; // "A terme"
        if (pick(2) == 0) {
            e.paymentMode = 2; // "Espèces", part of it collected
            // A part payment of 1000 to 3000, typed only with mode 2; the sale on credit leaves
            // the amount at its default.
            e.collected = Money::fromInt(1000 * (1 + pick(3)));
        }
        weighbridge::QuarrySale sale(*dm, m_ui, m_clock, m_login, [] { return std::optional<int>(1); });
        count(sale.save(e).saved ? QStringLiteral("quarry sales") : QStringLiteral("quarry sales refused"));
    }

    // ------------------------------------------------------------------ production

    // A transformation sheet: a batch of one product by the norm, its consumption generated from the
    // bill at the materials' average cost, its charges on top.
    void productionSheet(int variant)
    {
        setTime();
        production::openProductionSheets(*dm, variant, m_year.from, m_year.to);
        production::ProductionList list(*dm, m_ui, m_clock, variant, documents::ListUser{kClerk, false});
        // The index is kept beside the product because the norm's key is derived from it.
        const int which = pick(int(m_products.size()));
        const int product = m_products[size_t(which)];
        QVariant sheet;
        const double quantity = double(10 + pick(40));
        bool saved = false;
        // Clears the messages of earlier documents, so that the debug line at the end shows the
        // reasons of this sheet alone.
        m_ui.messages.clear();
        list.add([&] {
            production::ProductionSheetSettings settings;
            settings.isNew = true;
            settings.variant = variant;
            settings.userName = QString::fromLatin1(kClerkName);
            settings.stockGuard = m_guard.get();
            // The consumption comes from the program's own generator and is not typed here, so the
            // bills inserted by productionData are what the sheet is built from.
            settings.generate = production::programConsumption(*dm);
            production::ProductionSheetEntry e(*dm, m_ui, production::productionSchema(), settings);
            data::Dataset& p = e.product();
            if (!e.dateExit().ok)
                return;
            if (!p.isEditing())
                p.edit();
            p.field("ID_ARTICLE").setValue(product);
            if (!e.productExit().ok)
                return;
            // Norm 1 for the first product and 2 for the second, as productionData numbered them.
            // The product must have been accepted first.
            p.field("ID_NORME").setValue(which + 1);
            e.normExit();
            e.quantityEnter();
            // The state is tested again before each group of fields, since the handlers called in
            // between may have posted the row.
            if (!p.isEditing())
                p.edit();
            p.field("QUANTITE").setValue(quantity);
            if (!p.isEditing())
                p.edit();
            p.field("AUTRES_CHARGES").set(Money::fromInt(100 * (1 + pick(20))));
            // A quantity that is not accepted outright does not end the sheet if the entry still
            // says it can be validated; otherwise the sheet is cancelled.
            if (e.quantityExit().ok || e.canValidate()) {
                e.chargesExit();
                e.gridEnter();
                // Read after the charges and the grid are entered and before the save, for the
                // same reason as on the extraction sheets.
                sheet = e.header().field("ID_ENT_ENT").value();
                if (e.gridExit())
                    saved = e.save().ok;
            }
            if (!saved)
                e.cancel();
        });
        production::closeProductionSheets(*dm);
        if (saved)
            m_year.sheets.push_back(sheet.toInt());
        if (!saved && qEnvironmentVariableIsSet("YEAR_DEBUG"))
            qWarning("production refused: %s", qPrintable(m_ui.messages.join(" | ")));
        // A refusal is counted under one name for both variants, so the tally alone does not tell
        // which of the two was refused.
        count(!saved                                   ? QStringLiteral("production sheets refused")
              : variant == production::kBiscuitFactory ? QStringLiteral("biscuit-factory sheets")
                                                       : QStringLiteral("production sheets"));
    }
    void transformation() { productionSheet(production::kTransformation); }
    void biscuitFactory() { productionSheet(production::kBiscuitFactory); }

    double stockOf(int article, int depot)
    {
        // Asks the database procedure EN_STOCK for the stock of one article in one depot on the
        // day being typed, so later documents do not count. A null result reads as 0, which
        // otherExit takes as nothing to remove.
        return db::selectValue(dm->TR_VORTA, QStringLiteral("SELECT STOCK FROM EN_STOCK(:A, :M, :D)"),
                               {{"A", article}, {"M", depot}, {"D", m_day}})
            .toDouble();
    }

    // ------------------------------------------------------------------ helpers

    const Article& article(int id) const
    {
        // Searches the goods and the raw materials only. The reference points into one of these
        // vectors and stays good because they no longer grow once masterData is done.
        for (const std::vector<Article>* all : {&m_articles, &m_materials})
            for (const Article& a : *all)
                if (a.id == id)
                    return a;
        // Finished products and gravels end here too, as they are in neither vector, so a call
        // with one of their keys is a mistake in this code and stops the generation.
        throw std::logic_error("business year: unknown article");
    }

    // `n` lines of distinct articles at their catalogue price; `most` caps each quantity.
    std::vector<Line> someLines(int n, int most = 8)
    {
        std::vector<Line> lines;
        std::vector<int> taken;
        for (int i = 0; i < n; ++i) {
            const Article& a = m_articles[pick(int(m_articles.size()))];
            // A repeated article is skipped and not drawn again, so fewer than `n` lines can come
            // back, but at least one for n of 1 or more. Draws of 100, 3 and 100 give two lines.
            if (std::find(taken.begin(), taken.end(), a.id) != taken.end())
                continue;
            taken.push_back(a.id);
            lines.push_back({a.id, double(1 + pick(most)), a.price});
        }
        return lines;
    }

    int anyCustomer()
    {
        // Each party has the same chance, mixed ones included, so a mixed party turns up both here
        // and in anySupplier and builds a history on each side.
        const std::vector<int> all = m_year.customerSide();
        return all[pick(int(all.size()))];
    }
    int anySupplier()
    {
        const std::vector<int> all = m_year.supplierSide();
        return all[pick(int(all.size()))];
    }

    // A whole number from 0 to n - 1, so n must be at least 1; callers that draw from a query
    // result test for an empty one first. Every call moves the generator on, so a draw added
    // anywhere changes all that follows for the same seed.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    // The day being typed, at a time of the working day that grows with each document.
    void setTime()
    {
        // The first document of a day falls between 8:00:00 and 8:29:59, and each next one comes
        // 37 to 336 seconds later. A first draw of 600 gives 8:10:00, and a second of 23 gives
        // 8:11:00.
        m_seconds = m_day == m_lastDay ? m_seconds + 37 + pick(300) : 8 * 3600 + pick(1800);
        m_lastDay = m_day;
        // Stops at 86399 seconds, 23:59:59, the last second that is still the same day, so a very
        // busy day cannot run into the next date.
        m_clock.set(QDateTime(m_day, QTime(0, 0).addSecs(std::min(m_seconds, 86399))));
    }

    // Runs a query in the writer's transaction, so it sees the documents typed so far, and returns
    // the first column. Parameter names are given without the colon that the SQL has.
    QList<qint64> keys(const char* sql, const QVariantMap& params)
    {
        QList<qint64> out;
        db::Query q(dm->TR_VORTA, QString::fromUtf8(sql));
        for (auto it = params.begin(); it != params.end(); ++it)
            q.bind(it.key(), it.value());
        q.open();
        while (q.next())
            out << q.value(0).toLongLong();
        return out;
    }

    // A name met for the first time starts at zero, so names need no registration; one spelled
    // differently simply makes another entry.
    void count(const QString& family, int n = 1) { m_year.documents[family] += n; }

public:
    // Public because generateBusinessYear makes the final commit through it. It is declared before
    // the guards, so it is destroyed after them, and they work on its transaction.
    std::unique_ptr<TDM> dm;

private:
    // The result, owned by the caller: the writer adds keys and counts to it and reads its dates,
    // depots and parties back.
    BusinessYear& m_year;
    std::mt19937 m_random;
    int m_size;
    // The starting date only fills the clock until the first document, when setTime replaces it.
    FixedClock m_clock{QDate(2026, 1, 2)};
    ScriptedInteraction m_ui;
    std::unique_ptr<stock::StockGuard> m_exitGuard;
    // Holds a reference to m_exitGuard's object, so it is declared after it and destroyed first.
    std::unique_ptr<rules::StockModuleGuard> m_guard;
    rules::SalesRulesDeps m_salesDeps;
    sales::SalesLogin m_login;
    // Stands in for the program's folder: the lists get its path, and the supplier workbooks are
    // written there.
    QTemporaryDir m_programDir;
    std::vector<Article> m_articles;
    std::vector<Article> m_materials;
    std::vector<int> m_products;
    // m_lastDay starts as an invalid date, which equals no real day, so the first document of the
    // year opens a new working day in setTime.
    QDate m_day, m_lastDay;
    int m_seconds = 0;
    // Kept here and not read from stock, so tileSheet can size a polishing run before it opens any
    // dataset.
    double m_semiFinished = 0; // the tiles the press put into depot 2 not polished yet
    int m_invoiceNumber = 0;
    int m_importNumber = 0;
    int m_expenseNumber = 0;
    int m_serviceNumber = 0;
    int m_workbookNumber = 0;
    int m_cheque = 0;
};

} // namespace

// The families that a year is meant to contain, spelled as the calls to count spell them. Names
// for refusals, skipped rows and plain proformas are left out. The static vector lives as long as
// the program, so the reference may be kept.
const std::vector<QString>& businessYearFamilies()
{
    static const std::vector<QString> families{"opening inventory",
                                               "invoices",
                                               "delivery notes",
                                               "counter sales",
                                               "credit notes",
                                               "customer returns",
                                               "cessions",
                                               "back-dated sales",
                                               "delivery notes invoiced",
                                               "lot merges",
                                               "invoices turned into credit notes",
                                               "proformas turned into delivery notes",
                                               "local purchases",
                                               "late purchases",
                                               "import files",
                                               "service purchases",
                                               "supplier-workbook purchases",
                                               "purchase credit notes",
                                               "settlements",
                                               "settlements cancelled",
                                               "settlements by cheque",
                                               "expenses",
                                               "back-dated expenses",
                                               "expenses cancelled",
                                               "receipts",
                                               "expense notes",
                                               "receipt notes",
                                               "fund transfers",
                                               "transfers",
                                               "other exits",
                                               "other entries",
                                               "biscuit-factory sheets",
                                               "extraction sheets",
                                               "tile press sheets",
                                               "tile polishing sheets",
                                               "derived-product sheets",
                                               "weighbridge tickets into delivery notes",
                                               "weighbridge tickets into receipts",
                                               "quarry sales",
                                               "production sheets"};
    return families;
}

// Builds a new year from nothing on each call. The company copies and the two dates are filled in
// first, because the writer opens the copies in its constructor and its loop runs between the
// dates.
BusinessYear generateBusinessYear(unsigned seed, int size, const QString& name)
{
    BusinessYear year;
    year.copies = freshTestCompany(name);
    year.from = QDate(2026, 1, 1);
    year.to = QDate(2026, 12, 31);
    {
        // The inner block destroys the writer, and with it the data module, before the year is
        // returned, so the database file is no longer in use by it when a caller copies it.
        YearWriter writer(year, seed, size);
        writer.run();
        // Commits what the screens have left in the transaction, so the database file holds the
        // whole year once the writer is gone.
        writer.dm->TR_VORTA.commit();
    }
    return year;
}

// Gives a test its own copy of a year. The costly generation is shared between calls with the same
// seed and size, while `name` only names the copies, so tests may change their databases without
// touching the template or each other.
BusinessYear businessYearCopy(unsigned seed, int size, const QString& name)
{
    struct Built
    {
        unsigned seed;
        int size;
        BusinessYear year; // its company database the program's template of the year
    };
    // Kept for the life of the process, so a second call with the same seed and size goes straight
    // to the copying and finds the keys and counts in memory.
    static std::vector<Built> built;
    auto known = std::find_if(built.begin(), built.end(),
                              [&](const Built& b) { return b.seed == seed && b.size == size; });
    if (known == built.end()) {
        BusinessYear year;
        // The file name carries the seed and the size, the two values that decide the content:
        // seed 7 and size 2 give business_year_7_2.fdb. A new parameter that changes the year
        // would have to be part of this name and of the search above.
        const QString path = buildOnce(
            QStringLiteral("business_year_%1_%2.fdb").arg(seed).arg(size), [&](const QString& target) {
                year = generateBusinessYear(seed, size, QStringLiteral("year"));
                // QFile::copy does not overwrite and reports failure by its result alone, so
                // without this test a missing template would only show when a test tried to copy
                // it.
                if (!QFile::copy(year.copies.company, target))
                    throw std::runtime_error("business year: cannot keep the year");
            });
        // From here on the record points to the kept file and not to the database the year was
        // typed into.
        year.copies.company = path;
        built.push_back({seed, size, year});
        // Adding to the vector may move its elements and invalidates the end iterator held in
        // `known`, so the iterator is taken again.
        known = built.end() - 1;
    }
    // The keys, dates and counts are copied by value; only the database paths are replaced below.
    BusinessYear copy = known->year;
    // The company database comes from the year's template and the list database from the common
    // test template, each under a name of its own, so a caller should use a different `name` for
    // each copy it wants to keep.
    copy.copies = {freshCopy(known->year.copies.company, name + QStringLiteral("_company")),
                   freshCopy(testListTemplate(), name + QStringLiteral("_list"))};
    return copy;
}

} // namespace vorta::test
