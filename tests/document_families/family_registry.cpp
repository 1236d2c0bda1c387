/*
 * Builds the table of document families that the tests run over, one Family row per kind of
 * document. Each row ties a menu command to a function that stores documents by SQL, the texts its
 * list shows, a script that fills its entry screen and a check of its date. registry() builds the
 * rows on first use and keeps them, so the other functions can hand out pointers into it. A family
 * and a capability go to whyNot, which answers with a reason when the pair does not apply and with
 * nothing when it does. Exemptions are consulted before the data of the row.
 */
#include "tests/document_families/family_registry.h"

#include "documents/fiscal_year.h"
#include "production/extraction_entry.h"
#include "production/production_list.h"
#include "production/production_sheet.h"
#include "production/tile_production.h"
#include "production/ui/edit_fiche_production.h"
#include "production/ui/fiche_prod_extraction.h"
#include "production/ui/tile_sheet_form.h"
#include "purchases/import_file.h"
#include "purchases/import_file_list.h"
#include "purchases/purchase_entry.h"
#include "purchases/purchase_schema.h"
#include "purchases/supplier_orders.h"
#include "purchases/ui/edit_achat.h"
#include "purchases/ui/edition_d10_form.h"
#include "purchases/ui/supplier_order_screens.h"
#include "sales/lots/lot_sales.h"
#include "sales/proformas/proforma_entry.h"
#include "sales/proformas/proforma_schema.h"
#include "sales/proformas/ui/edit_proforma.h"
#include "sales/sales_entry.h"
#include "sales/sales_kind.h"
#include "sales/sales_schema.h"
#include "sales/ui/edit_vente.h"
#include "stock/other_exits.h"
#include "stock/other_movement_schema.h"
#include "stock/transfer_entry.h"
#include "stock/transfer_schema.h"
#include "stock/ui/edit_autres_entrees.h"
#include "stock/ui/edit_transfert.h"
#include "stock/ui/edition_autres_sorties.h"
#include "treasury/expenses.h"
#include "treasury/fund_transfers.h"
#include "treasury/notes.h"
#include "treasury/service_purchases.h"
#include "treasury/settlement_entry.h"
#include "treasury/settlement_schema.h"
#include "treasury/ui/edit_depense.h"
#include "treasury/ui/edit_recette.h"
#include "treasury/ui/edit_reglt_tiers.h"
#include "treasury/ui/edit_vir_fonds.h"
#include "treasury/ui/notes_screens.h"
#include "treasury/ui/service_purchase_screens.h"
#include "ui_common/lookup_box.h"
#include "weighbridge/tickets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace vorta::test::families {

// The returned text goes into the sentence that whyNot builds for a list of capabilities, so it
// has to stay readable as a bare word, as in "Sales has no Lines: ...".
const char* capabilityName(Capability c)
{
    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // here when a Capability is added. Each case returns the enumerator's own spelling.
    switch (c) {
    case Capability::ListScreen:
        return "ListScreen";
    case Capability::Footer:
        return "Footer";
    case Capability::Lock:
        return "Lock";
    case Capability::Entry:
        return "Entry";
    case Capability::Deletion:
        return "Deletion";
    case Capability::Lines:
        return "Lines";
    case Capability::Numbering:
        return "Numbering";
    case Capability::StoredAtAdd:
        return "StoredAtAdd";
    case Capability::Save:
        return "Save";
    case Capability::ArticleLines:
        return "ArticleLines";
    case Capability::Life:
        return "Life";
    case Capability::FiscalYear:
        return "FiscalYear";
    }
    // Reached for a value outside the enumerators, such as one made by a cast; the caller then
    // still gets a valid string and not a null pointer.
    return "?";
}

// Gives the twelve capabilities as a list, since C++ offers no way to walk an enumeration. A new
// enumerator has to be added here by hand as well as in capabilityName, and in hasData when it
// rests on data of the row.
const std::vector<Capability>& allCapabilities()
{
    // Built once on the first call; the returned reference stays valid until the program ends.
    static const std::vector<Capability> all = {
        Capability::ListScreen, Capability::Footer,       Capability::Lock,      Capability::Entry,
        Capability::Deletion,   Capability::Lines,        Capability::Numbering, Capability::StoredAtAdd,
        Capability::Save,       Capability::ArticleLines, Capability::Life,      Capability::FiscalYear};
    return all;
}

namespace {

// ------------------------------------------------------------------ how each family's documents are stored

QDate dayOf(int n)
{
    // The remainder keeps the day inside February 2026, which has 28 days: n = 1 gives 2 February,
    // n = 27 gives the 28th, n = 28 falls back to the 1st and n = 150 gives the 11th. All of these
    // lie before the fixture's clock, 14 March 2026, and inside one month, however many documents
    // are stored.
    return QDate(2026, 2, 1).addDays(n % 28);
}

// Stores `count` transfers numbered from `first` upwards: first = 5 and count = 3 give the numbers
// 5, 6 and 7. The other store functions share this signature and this numbering, which is what
// lets each Family row name one of them as its `store`.
void storeTransfers(db::Transaction& tr, int count, int first)
{
    StockDocuments docs(tr);
    for (int n = 1; n <= count; ++n) {
        TransferLine l;
        l.number = QString::number(first + n - 1);
        l.date = dayOf(n);
        l.quantity = 1;
        docs.transfer(l);
    }
    // The statement has no WHERE, so it sets the total of every transfer header, those stored by
    // an earlier call too. With 10 on each, 150 transfers add up to the 1 500.00 of the family's
    // footer.
    db::executeSql(tr, "UPDATE ENTETE_TRANSFERT SET TOTAL_HT = 10");
}

// Shared by purchases, credit notes, import files, other entries and the production sheets, which
// differ in `kind`. Since it takes one argument more than a family's `store`, the rows wrap it in
// a lambda or in a function that fixes the kind.
void storeEntries(db::Transaction& tr, int kind, int count, int first)
{
    StockDocuments docs(tr);
    for (int n = 1; n <= count; ++n) {
        EntryLine l;
        l.kind = kind;
        l.number = QString::number(first + n - 1);
        l.date = dayOf(n);
        l.quantity = 1;
        docs.entry(l);
    }
    // The totals are written on the header after the lines are stored, so the figures are known
    // whatever the lines came to. The tax is 19 per cent of 10, hence 1.90 and 11.90; 150 headers
    // make 1 500.00, 285.00 and 1 785.00 in the purchase footers. The WHERE leaves headers of
    // other kinds as they are.
    db::executeSql(tr,
                   "UPDATE ENTETE_ENTREES SET TOTAL_HT = 10, TOTAL_TVA = 1.90, TOTAL_TTC = 11.90, "
                   "NET_A_PAYER = 11.90 WHERE NATURE_ENTREE = :K",
                   {{"K", kind}});
}

// Import files are listed by the date of their customs declaration.
void storeImportFiles(db::Transaction& tr, int count, int first)
{
    // This call comes first because the statement after it copies DATE_FACT and NUM_DOS from
    // headers that must already exist.
    storeEntries(tr, purchases::kImportFile, count, first);
    // The kind is written here as the literal 1 while the rows were stored under kImportFile, so
    // the two have to agree or no header is completed. The amounts give the footer its figures:
    // 150 files make 150 x 4 = 600.00, 150 x 12 = 1 800.00 and 150 x 15 = 2 250.00. TOTAL_D10_DA
    // and VALEUR_STOCK are equal, and the footer expects an ECART of 0.00.
    db::executeSql(tr,
                   "UPDATE ENTETE_ENTREES SET DATE_D10 = DATE_FACT, NUM_D10 = NUM_DOS, MONTANT_DEVISE = 4, "
                   "CV_D10 = 12, TOTAL_D10_DA = 15, VALEUR_STOCK = 15 WHERE NATURE_ENTREE = 1");
}

// Other exits live in the same header table as sales, ENTETE_SORTIES, and are told apart by kind
// 10. The final statement is limited to that kind, so sales in the same company keep their own
// totals; its TOTAL_CONSOMMATION of 10 gives 1 500.00 over 150 exits.
void storeOtherExits(db::Transaction& tr, int count, int first)
{
    StockDocuments docs(tr);
    for (int n = 1; n <= count; ++n) {
        SaleLine l;
        l.kind = 10;
        l.number = QString::number(first + n - 1);
        l.date = dayOf(n);
        l.quantity = 1;
        docs.sale(l);
    }
    // The flags an entry screen's new header carries, which the list's query asks for.
    db::executeSql(tr, "UPDATE ENTETE_SORTIES SET TOTAL_CONSOMMATION = 10, F_POSE = 0, REFACTION = 0 "
                       "WHERE NATURE_SORTIE = 10");
}

// Production sheets of one variant: entry documents of kind 3 of their TYPE_PRODUCTION (2 the
// transformation sheets, 3 extraction, 4 and 5 the tile press and polishing, 7 derived products).
template <int Variant> void storeSheets(db::Transaction& tr, int count, int first)
{
    // The variant is stamped afterwards on every header of kind 3, not just on those stored by
    // this call. Storing a second variant in the same company would therefore turn the sheets of
    // the first into the second, so a test works with one variant at a time. The literal 3 in the
    // statement has to match kProductionKind.
    storeEntries(tr, production::kProductionKind, count, first);
    db::executeSql(tr, "UPDATE ENTETE_ENTREES SET TYPE_PRODUCTION = :T WHERE NATURE_ENTREE = 3",
                   {{"T", Variant}});
}

// Serves both the sales and the lot sales families, which list the same invoices of kind 1.
void storeSales(db::Transaction& tr, int count, int first)
{
    StockDocuments docs(tr);
    for (int n = 1; n <= count; ++n) {
        SaleLine l;
        l.kind = 1;
        l.number = QString::number(first + n - 1);
        l.date = dayOf(n);
        l.quantity = 1;
        docs.sale(l);
    }
    // F_POSE and REFACTION are set to 0 along with the totals, as for the other exits.
    // TOTAL_FACTURE of 11.90 per invoice is the amount behind the expected NET A PAYER of 1 785.00
    // for 150 invoices, and the tax of 1.90 is 19 per cent of 10.
    db::executeSql(tr,
                   "UPDATE ENTETE_SORTIES SET F_POSE = 0, REFACTION = 0, TOTAL_HT = 10, TOTAL_TVA = 1.90, "
                   "TOTAL_TTC = 11.90, TOTAL_FACTURE = 11.90 WHERE NATURE_SORTIE = 1");
}

// Writes the proformas as plain rows, header then line, without going through the datasets and the
// rules installed on them. TOTAL_HT is the one total given a value, which is why the family's
// footer expects 1 500.00 there and 0.00 for the tax and the invoice total.
void storeProformas(db::Transaction& tr, int count, int first)
{
    for (int n = 1; n <= count; ++n) {
        // The identifier is drawn from the generator before the insert, because the line stored
        // next needs it as its ID_ENTET. RDB$DATABASE is Firebird's system table of one row, so
        // the query yields exactly one value.
        const QVariant id = db::selectValue(tr, "SELECT GEN_ID(PROFORMA_ID_PROF_GEN, 1) FROM RDB$DATABASE");
        db::executeSql(tr,
                       "INSERT INTO PROFORMA (ID_PROF, NUM_FACT, DATE_FACT, ID_CLIENT, TOTAL_HT, LOCKED) "
                       "VALUES (:ID, :N, :D, 1, 10, 1)",
                       {{"ID", id}, {"N", first + n - 1}, {"D", dayOf(n)}});
        // One line of article 1, quantity 1 at 10, so that HT agrees with the header's TOTAL_HT.
        // The customer is repeated on the line, as the table has its own ID_CLIENT.
        db::executeSql(
            tr,
            "INSERT INTO LIGNES_PROFORMA (ID_L_PROF, ID_ENTET, ID_CLIENT, ID_ART, QTE, PRIX_U, HT) "
            "VALUES (GEN_ID(LIGNES_PROFORMA_ID_L_PROF_GEN, 1), :ID, 1, 1, 1, 10, 10)",
            {{"ID", id}});
    }
}

// Follows the pattern of storeProformas on the order tables: one header and one line per order,
// for supplier 10, the same supplier that the entry script chooses. The header's amounts are those
// of its single line.
void storeSupplierOrders(db::Transaction& tr, int count, int first)
{
    for (int n = 1; n <= count; ++n) {
        // Drawn ahead of both inserts so that header and line share it. A generator does not step
        // back on rollback, so identifiers may have gaps; tests should go by the document number,
        // which runs from `first`.
        const QVariant id =
            db::selectValue(tr, "SELECT GEN_ID(ENTET_BC_F_ID_ENT_BD_F_GEN, 1) FROM RDB$DATABASE");
        db::executeSql(tr,
                       "INSERT INTO ENTET_BC_F (ID_ENT_BD_F, NUM_BC, DATE_BC, ID_TIER, TOTAL_HT, TOTAL_TVA, "
                       "TOTAL_TTC, TIMBRE, TOTAL_BCF, ID_REGLEMENT, LOCKED) "
                       "VALUES (:ID, :N, :D, 10, 10, 1.90, 11.90, 0, 11.90, 1, 1)",
                       {{"ID", id}, {"N", first + n - 1}, {"D", dayOf(n)}});
        // Quantity 1 at 10 with a TAUX_TVA of 19 gives HT 10, TVA 1.90 and TTC 11.90, the very
        // figures stored on the header.
        db::executeSql(
            tr,
            "INSERT INTO BC_F (ID_BC_F, ID_ENTET, ID_FOUR, ID_ART, TAUX_TVA, QTE, P_U_6, HT, TVA, TTC) "
            "VALUES (GEN_ID(BC_F_ID_BC_F_GEN, 1), :ID, 10, 1, 19, 1, 10, 10, 1.90, 11.90)",
            {{"ID", id}});
    }
}

// The kind is a template argument so that each instantiation is a plain function with the (tr,
// count, first) signature of the other store functions. It has to be a compile-time constant,
// which shapes how the registry picks an instantiation in its settlement loop.
template <int Kind> void storeSettlements(db::Transaction& tr, int count, int first)
{
    // Whatever the kind, the rows are on account 1 and party 1 with an amount of 10, so 150 of
    // them make the 1 500.00 that the four settlement families expect. The number goes to
    // NUM_PIECE.
    for (int n = 1; n <= count; ++n)
        db::executeSql(tr,
                       "INSERT INTO REGL_TIERS (ID_REGL, DATE_REGT, ID_CPTE, ID_TIER, TYPE_REGT, MONTANT, "
                       "NUM_PIECE) VALUES (GEN_ID(REGL_TIERS_ID_REGL_GEN, 1), :D, 1, 1, :K, 10, :N)",
                       {{"D", dayOf(n)}, {"N", first + n - 1}, {"K", Kind}});
}

// An expense is a single row without lines: account 1, amount 10, the number in NUM_DEP. 150 of
// them give the footer's 1 500.00.
void storeExpenses(db::Transaction& tr, int count, int first)
{
    for (int n = 1; n <= count; ++n)
        db::executeSql(tr,
                       "INSERT INTO DEPENSES (ID_DEP, DATE_DEP, ID_CPTE, MONTANT, NUM_DEP) "
                       "VALUES (GEN_ID(DEPENSES_ID_DEP_GEN, 1), :D, 1, 10, :N)",
                       {{"D", dayOf(n)}, {"N", first + n - 1}});
}

// The counterpart of storeExpenses on the receipts table, with the same account and amount and the
// number in NUM_REC.
void storeReceipts(db::Transaction& tr, int count, int first)
{
    for (int n = 1; n <= count; ++n)
        db::executeSql(tr,
                       "INSERT INTO RECETTES (ID_REC, DATE_REC, ID_CPTE, MONTANT, NUM_REC) "
                       "VALUES (GEN_ID(RECETTES_ID_REC_GEN, 1), :D, 1, 10, :N)",
                       {{"D", dayOf(n)}, {"N", first + n - 1}});
}

void storeFundTransfers(db::Transaction& tr, int count, int first)
{
    // The transfers stored below run between accounts 1 and 2, so account 2 has to be written
    // first. Calling this again in the same company does no harm, since it updates the row that is
    // already there.
    addBankAccount(tr);
    for (int n = 1; n <= count; ++n)
        db::executeSql(tr,
                       "INSERT INTO VIR_FONDS (ID_VIR, NUM_VIR_FOND, DATE_OPER, ID_COMPTE_CREDIT, "
                       "ID_COMPTE_DEBIT, LIBELLE, MONTANT, LOCKED) VALUES (GEN_ID(VIR_FONDS_ID_VIR_GEN, 1), "
                       ":N, :D, 1, 2, 'Versement', 10, 1)",
                       {{"D", dayOf(n)}, {"N", first + n - 1}});
}

// Purchases of services: entry headers of kind 5 without lines.
void storeServicePurchases(db::Transaction& tr, int count, int first)
{
    // The document number is written to both NUM_DOS and NUM_FACT. The headers share
    // ENTETE_ENTREES with purchases and production sheets and are told apart by kind 5; STOCKER is
    // 0. The totals are those storeEntries uses, so the footer again reads 1 500.00, 285.00 and 1
    // 785.00 for 150 of them.
    for (int n = 1; n <= count; ++n)
        db::executeSql(tr,
                       "INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_DOS, NUM_FACT, DATE_FACT, "
                       "ID_FOURN, DENOMINATION, STOCKER, TOTAL_HT, TOTAL_TVA, TOTAL_TTC, NET_A_PAYER) VALUES "
                       "(GEN_ID(ENTETE_ENTREES_ID_ENT_ENT_GEN, 1), 5, :N, :N, :D, 10, 'Fournisseur', 0, 10, "
                       "1.90, 11.90, 11.90)",
                       {{"D", dayOf(n)}, {"N", first + n - 1}});
}

// The number is stored as text padded with zeros to five places, so 7 becomes "00007" and 150
// becomes "00150". A number of more than five digits would be kept whole, since the width is a
// minimum.
void storeExpenseNotes(db::Transaction& tr, int count, int first)
{
    for (int n = 1; n <= count; ++n) {
        // Taken before the header is inserted because the note's line refers to it through
        // ID_ENTET.
        const QVariant id =
            db::selectValue(tr, "SELECT GEN_ID(NOTES_DEPENSES_ID_NOTE_DEP_GEN, 1) FROM RDB$DATABASE");
        db::executeSql(
            tr,
            "INSERT INTO NOTES_DEPENSES (ID_NOTE_DEP, NUM_NOTE_DEP, DATE_NOTE_DEP, MONTANT_NOTE_DEP, "
            "LIBELLE_NOTE_DEP) VALUES (:ID, :N, :D, 10, 'Fournitures')",
            {{"ID", id},
             {"N", QStringLiteral("%1").arg(first + n - 1, 5, 10, QLatin1Char('0'))},
             {"D", dayOf(n)}});
        // The line carries a typed designation and no article, which is the reason the expense
        // notes are exempt from the ArticleLines cases. Its amount of 10 equals the header's
        // MONTANT_NOTE_DEP.
        db::executeSql(tr,
                       "INSERT INTO DET_NTE_DEP (ID_DET, ID_ENTET, DESIGNATION, QTE, MONTANT) "
                       "VALUES (GEN_ID(DET_NTE_DEP_ID_DET_GEN, 1), :ID, 'Papier', 1, 10)",
                       {{"ID", id}});
    }
}

// Receipt notes have a header and no lines here, so one statement per note is enough. Numbers are
// padded to five places as for the expense notes.
void storeReceiptNotes(db::Transaction& tr, int count, int first)
{
    for (int n = 1; n <= count; ++n)
        db::executeSql(
            tr,
            "INSERT INTO NOTES_RECETTES (ID_NOTE_REC, NUM_NOTE_REC, DATE_NOTE_REC, MONTANT_NOTE_REC, "
            "LIBELLE_NOTE_REC) VALUES (GEN_ID(NOTES_RECETTES_ID_NOTE_REC_GEN, 1), :N, :D, 10, 'Vente')",
            {{"N", QStringLiteral("%1").arg(first + n - 1, 5, 10, QLatin1Char('0'))}, {"D", dayOf(n)}});
}

// Weighbridge tickets of one load each (tare 10, gross 30), numbered as the register numbers them.
void storeTickets(db::Transaction& tr, int count, int first)
{
    // The net of 20 is the gross 30 less the tare 10, stored as a value of its own. Both weighings
    // carry the same moment, 8:00 on the document's day, and the flags IS_TARED and IS_WEIGHTED
    // are both 1.
    for (int n = 1; n <= count; ++n)
        db::executeSql(
            tr,
            "INSERT INTO BULLETIN_PESEES (ID_BUL, NUM_BUL, ID_CAMION, ID_CLIENT, ID_ARTICLE, TARE, "
            "BRUTE, NET, DATE_TARE, DATE_BRUTE, LOCKED, ACHAT_VENTE, IS_TARED, IS_WEIGHTED, "
            "IS_AUTO, IS_TRANSERED) VALUES (GEN_ID(BULLETIN_PESEES_ID_BUL_GEN, 1), :N, 1, 1, 1, "
            "10, 30, 20, :D, :D, 1, 1, 1, 1, 1, 0)",
            {{"D", QDateTime(dayOf(n), QTime(8, 0))},
             {"N", QStringLiteral("%1").arg(first + n - 1, 5, 10, QLatin1Char('0'))}});
}

// "Ajouter" of a production list needs the settings' two production depots.
void productionDepots(db::Transaction& tr)
{
    // Depot 1 serves as both depots, for finished products and for materials. The extraction and
    // derived-product families name this function as their `prepare`; productionSheetScreens makes
    // the same setting itself.
    db::executeSql(tr, "UPDATE PARAMETRES SET ID_DEPOT_PF = 1, ID_DEPOT_MT = 1");
}

// The production list shows its sheets' entry through the context (without the consumption generator,
// which these cases do not run), on the company's depots of finished products and of materials; the
// tiles are made by the norm "Standard".
void productionSheetScreens(FamilyFixture& f)
{
    // This row has identifier 1, which kProductionSheetEntry later chooses in the Normes box;
    // without it the script would stop at that choice.
    f.exec("INSERT INTO CAT_PROD (ID_CAT_PROD, ID_FAM_PROD, LIBELLE) VALUES (1, 1, 'Standard')");
    f.exec("UPDATE PARAMETRES SET ID_DEPOT_PF = 1, ID_DEPOT_MT = 1");
    // The settings were changed by SQL, while SetUp had already opened the PARAMETRES dataset and
    // read its row. Committing with the transaction kept open and then closing and reopening the
    // dataset makes it read the two depots; without the reopening it would go on showing the
    // values from before.
    f.dm->TR_VORTA.commitRetaining();
    f.dm->PARAMETRES().close();
    f.dm->PARAMETRES().open();
    // The context is built once here and held by value in the lambda, whereas SetUp's
    // registrations build a new one on each call. That still works with a test that sets onScreen
    // later, because the context's runner captures the fixture and reads onScreen when a dialog is
    // shown.
    auto context = f.screens<production::ui::ProductionScreenContext>();
    context.sheetEntry = [](const widgets::ScreenContext& c, const production::ui::ProductionSheetOpening& o,
                            QWidget* parent) {
        // The consumption grid is shown to an administrator only: the cashier of the test company.
        widgets::ScreenContext admin = c;
        // The change is made on a copy, so the context handed in keeps user 7. The entry screen
        // alone receives the changed login, while the dialog is run through the original context's
        // runner.
        admin.login.userId = company::kCashier;
        admin.login.userName = QStringLiteral("caisse");
        production::ui::TEDIT_FICHE_PRODUCTION entry(admin, o, parent);
        c.run(entry);
        // Read after run() has returned and while the dialog is still alive, since `entry` is a
        // local that ends with this function. The caller learns from it whether the sheet was
        // stored.
        return entry.stored();
    };
    // SetUp has already registered the production commands once. This second registration is what
    // brings in the context that holds sheetEntry, so it has to come after the context is
    // complete.
    production::ui::registerProductionCommands(f.commands, {[context] { return context; }});
}

// The extraction and derived-product sheets take the clay of the central depot (1 000 in stock) by the
// norm "Standard", which makes one tile of one unit of clay: an extraction rate of 100 (per cent), a
// derived product's quantity of 1 per unit.
template <int Rate> void extractionSheetScreens(FamilyFixture& f)
{
    // Article 20 is the material that kExtractionSheetEntry chooses in its MP box, so the
    // identifier must stay the same in both places.
    f.exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, MATIERE, GESTION_STOCK, VOLUME) "
           "VALUES (20, 'ARG', 'Argile', 2, 2, 1, 1)");
    // The stock is counted on 1 January 2026, before the sheets that the tests store or enter. The
    // value is the quantity times the cost: 1000 x 50 = 50000.
    f.exec("INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, COUT, "
           "VALEUR) VALUES (901, DATE '2026-01-01', 20, 1, 1000, 50, 50000)");
    f.exec("INSERT INTO NORMES (ID_NORME, NORME) VALUES (1, 'Standard')");
    // Links clay (20), norm 1 and product 1. The same column is read as a percentage on one kind
    // of sheet and as a quantity per unit on the other, so Rate is 100 for the extraction sheets
    // and 1 for the derived ones, and both describe one tile from one unit of clay.
    f.exec("INSERT INTO TAUX_EXTRACTION (ID_TAUX, ID_MAT, ID_NORME, ID_PF, TAUX, ARRONDI) VALUES "
           "(GEN_ID(TAUX_EXTRACTION_ID_TAUX_GEN, 1), 20, 1, 1, :T, 3)",
           {{"T", Rate}});
    // Gives the tile the same VOLUME of 1 as the clay inserted above, so that one unit of either
    // measures the same.
    f.exec("UPDATE ARTICLES SET VOLUME = 1 WHERE ID_ART = 1");
}

// ------------------------------------------------------------------ what the entry screens need

void choose(QComboBox* box, int id)
{
    // Chooses an entry as a user would: the box gets the keyboard first, and the pending events
    // are handled so that whatever the screen does on entering the box is done before the entry is
    // looked up.
    box->setFocus();
    QApplication::processEvents();
    // The lookup goes by the identifier stored with the entry, not by its position or text. If it
    // is absent findData returns -1 and the assertion records a failure naming the box; it leaves
    // this function alone, and the calling script goes on to its next step.
    const int i = box->findData(id);
    ASSERT_GE(i, 0) << box->objectName().toStdString();
    box->setCurrentIndex(i);
    // setCurrentIndex changes the selection without sending `activated`, which Qt keeps for a
    // choice made by the user. It is emitted by hand so that a screen listening for that signal
    // reacts too.
    emit box->activated(i);
    QApplication::processEvents();
}

// Imitates a barcode reader: the characters arrive as key presses and Return ends the code. The
// events are handled before returning, so the screen's reaction to the code has taken place when
// the script continues.
void scan(QLineEdit* box, const char* code)
{
    box->setFocus();
    QTest::keyClicks(box, QLatin1String(code));
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
}

// Used wherever a script enters a field or a grid. Entering a grid matters most: the scripts rely
// on it to put the lines dataset into editing, and check that straight afterwards.
void focusInto(QWidget* w)
{
    // The entry screen was opened from the list, which kept the keyboard: the user's click on the
    // entry screen gives it back to that window first.
    QApplication::setActiveWindow(w->window());
    w->window()->activateWindow();
    // The activation has to be handled before setFocus: in a window that is not active, Qt notes
    // the wish for focus but sends the widget no focus event, and the screen's reaction to
    // entering it would not run. The second round of events below delivers the focus itself.
    QApplication::processEvents();
    w->setFocus();
    QApplication::processEvents();
}

// Makes the function that finds the confirming button of a screen, given as a pointer to member.
// The cast is unchecked, so Screen has to be the class of the dialog shown or a base of it, as
// NoteForm is for the two note screens.
template <typename Screen, auto Button> std::function<QAbstractButton*(QDialog&)> valider()
{
    return [](QDialog& d) -> QAbstractButton* { return static_cast<Screen&>(d).*Button; };
}

// An EntryScript has two halves: the first fills the shown screen, the second returns the button
// that confirms it. The filling stops short of pressing that button, which is left to the caller.
// Here one unit of article 1 goes from depot 1 to depot 2.
const EntryScript kTransferEntry{[](FamilyFixture& f, QDialog& d) {
                                     auto& e = static_cast<stock::ui::TEDIT_TRANSFERT&>(d);
                                     choose(e.DEPOT_1, 1);
                                     choose(e.DEPOT_2, 2);
                                     focusInto(e.DETAIL_VENTE);
                                     data::Dataset& l = e.entry().lines();
                                     // Entering the grid is expected to have opened a line. If a
                                     // rule of the screen refused it, the script ends here and
                                     // reports what the screen told the user, which is more
                                     // telling than a later failure on a field.
                                     ASSERT_TRUE(l.isEditing()) << f.ui.messages.join(" | ").toStdString();
                                     l.field("ID_ARTICLE").setValue(1);
                                     l.field("QUANTITE").setValue(1.0);
                                 },
                                 valider<stock::ui::TEDIT_TRANSFERT, &stock::ui::TEDIT_TRANSFERT::Valider>()};

// Shared by the purchase and the purchase credit note families, whose entry is the same screen
// class. The supplier's invoice number is written straight to the header dataset; the line is one
// tile at 500.
const EntryScript kPurchaseEntry{
    [](FamilyFixture& f, QDialog& d) {
        auto& e = static_cast<purchases::ui::TEDIT_ACHAT&>(d);
        choose(e.FOURNISSEUR, 10);
        f.dm->ENTET_ENTREES().field("NUM_FACT").setValue("F-1");
        focusInto(e.DETAIL_ACHAT);
        data::Dataset& l = f.dm->ENTREES();
        ASSERT_TRUE(l.isEditing()) << f.ui.messages.join(" | ").toStdString();
        l.field("ID_ARTICLE").setValue(1);
        l.field("QUANTITE").setValue(1.0);
        l.field("P_U_DA_AV_REM").setValue(QVariant::fromValue(Money::fromInt(500)));
    },
    valider<purchases::ui::TEDIT_ACHAT, &purchases::ui::TEDIT_ACHAT::cxButton5>()};

// No dataset is touched here: the line comes from the scanned code alone, after the type and the
// depot have been chosen.
const EntryScript kOtherExitEntry{
    [](FamilyFixture&, QDialog& d) {
        auto& e = static_cast<stock::ui::TEDITION_AUTRES_SORTIES&>(d);
        choose(e.TYPE_AUTRE_SORTIE, 1);
        choose(e.DEPOT, 1);
        scan(e.bare_code, "6130001");
    },
    valider<stock::ui::TEDITION_AUTRES_SORTIES, &stock::ui::TEDITION_AUTRES_SORTIES::Valider>()};

// Scans the same code as kOtherExitEntry, but chooses no depot on this screen.
const EntryScript kOtherEntryEntry{
    [](FamilyFixture&, QDialog& d) {
        auto& e = static_cast<stock::ui::TEDIT_AUTRES_ENTREES&>(d);
        choose(e.TYPE_AUTRE, 1);
        scan(e.bare_code, "6130001");
    },
    valider<stock::ui::TEDIT_AUTRES_ENTREES, &stock::ui::TEDIT_AUTRES_ENTREES::cxButton5>()};

// A sale of one tile; on the lot sales entry a tile of the opening stock, the lot without number.
const EntryScript kSaleEntry{[](FamilyFixture& f, QDialog& d) {
                                 // The lot sales family uses this script too, so its screen has to
                                 // be a TEDIT_VENTE or derived from it for the cast to hold.
                                 auto& e = static_cast<sales::ui::TEDIT_VENTE&>(d);
                                 choose(e.CODE_CLIENT, 1);
                                 choose(e.DEPOT, 1);
                                 focusInto(e.DETAIL_VENTE);
                                 data::Dataset& l = f.dm->SORTIES();
                                 ASSERT_TRUE(l.isEditing()) << f.ui.messages.join(" | ").toStdString();
                                 l.field("ID_ARTICLE").setValue(1);
                                 l.field("QUANTITE").setValue(1.0);
                             },
                             valider<sales::ui::TEDIT_VENTE, &sales::ui::TEDIT_VENTE::valider>()};

// The article is set before the quantity and the price. The price of 10 goes in as Money wrapped
// in a QVariant, the form used for amounts in these scripts, while quantities are plain doubles.
const EntryScript kProformaEntry{[](FamilyFixture& f, QDialog& d) {
                                     auto& e = static_cast<sales::ui::TEDIT_PROFORMA&>(d);
                                     choose(e.Client, 1);
                                     focusInto(e.cxGrid1);
                                     data::Dataset& l = f.dm->ds("LIGNES_PROFORMA");
                                     ASSERT_TRUE(l.isEditing()) << f.ui.messages.join(" | ").toStdString();
                                     l.field("ID_ART").setValue(1);
                                     l.field("QTE").setValue(1.0);
                                     l.field("PRIX_U").setValue(QVariant::fromValue(Money::fromInt(10)));
                                 },
                                 valider<sales::ui::TEDIT_PROFORMA, &sales::ui::TEDIT_PROFORMA::cxButton5>()};

// A settlement of 100 on the cash account from the customer, or to the supplier, of its kind's side.
EntryScript settlementEntry(int party)
{
    // `party` is captured by value because the script outlives this call inside the registry.
    return {[party](FamilyFixture&, QDialog& d) {
                auto& e = static_cast<treasury::ui::TEDIT_REGLT_TIERS&>(d);
                choose(e.COMPTE, 1);
                choose(e.TIERS, party);
                // The handler for leaving the party box is called directly, so its effect is in
                // place before the amount is typed and does not hang on a focus event arriving.
                e.TIERSExit();
                focusInto(e.MONTANT);
                QTest::keyClicks(e.MONTANT, QStringLiteral("100"));
            },
            valider<treasury::ui::TEDIT_REGLT_TIERS, &treasury::ui::TEDIT_REGLT_TIERS::VALIDER>()};
}

// Account 2 is the one addBankAccount writes. If the box does not offer it, choose() records a
// failure, so the account has to be in the company before this screen opens.
const EntryScript kFundTransferEntry{
    [](FamilyFixture&, QDialog& d) {
        auto& e = static_cast<treasury::ui::TEDIT_VIR_FONDS&>(d);
        choose(e.COMPTE1, 1);
        choose(e.COMPTE2, 2);
        focusInto(e.LIBELLE);
        QTest::keyClicks(e.LIBELLE, QStringLiteral("Versement"));
        focusInto(e.MONTANT);
        QTest::keyClicks(e.MONTANT, QStringLiteral("100"));
    },
    valider<treasury::ui::TEDIT_VIR_FONDS, &treasury::ui::TEDIT_VIR_FONDS::VALIDER>()};

// The label is typed on the header and the line is filled through the entry's own dataset:
// designation "Papier", quantity 2, amount 700. The button is reached through NoteForm, the class
// that this screen and the receipt note's screen have in common.
const EntryScript kExpenseNoteEntry{[](FamilyFixture& f, QDialog& d) {
                                        auto& e = static_cast<treasury::ui::TEDIT_NOTE_DEPENSE&>(d);
                                        focusInto(e.LIBELLE);
                                        QTest::keyClicks(e.LIBELLE, QStringLiteral("Fournitures"));
                                        focusInto(e.LIGNES);
                                        data::Dataset& l = e.entry().lines();
                                        ASSERT_TRUE(l.isEditing()) << f.ui.messages.join(" | ").toStdString();
                                        l.field("DESIGNATION").setValue("Papier");
                                        l.field("QTE").setValue(2.0);
                                        l.field("MONTANT").setValue(QVariant::fromValue(Money::fromInt(700)));
                                    },
                                    valider<treasury::ui::NoteForm, &treasury::ui::NoteForm::VALIDER>()};

// Unlike the expense note, the amount is typed on the header, as this note has no lines to take it
// from.
const EntryScript kReceiptNoteEntry{[](FamilyFixture&, QDialog& d) {
                                        auto& e = static_cast<treasury::ui::TEDIT_NOTE_RECETTE&>(d);
                                        focusInto(e.LIBELLE);
                                        QTest::keyClicks(e.LIBELLE, QStringLiteral("Vente de cartons"));
                                        focusInto(e.MONTANT);
                                        QTest::keyClicks(e.MONTANT, QStringLiteral("300"));
                                    },
                                    valider<treasury::ui::NoteForm, &treasury::ui::NoteForm::VALIDER>()};

// REGLEMENT is chosen after the amount on purpose of order: choose() gives that box the keyboard
// and so takes it away from MONTANT_HT, which lets the screen handle the typed 1000 before the
// button is pressed.
const EntryScript kServicePurchaseEntry{
    [](FamilyFixture&, QDialog& d) {
        auto& e = static_cast<treasury::ui::TEDIT_ACHAT_PRESTATION&>(d);
        choose(e.Fournisseur, 10);
        focusInto(e.MONTANT_HT);
        QTest::keyClicks(e.MONTANT_HT, QStringLiteral("1000"));
        choose(e.REGLEMENT, 1);
    },
    valider<treasury::ui::TEDIT_ACHAT_PRESTATION, &treasury::ui::TEDIT_ACHAT_PRESTATION::VALIDER>()};

// Tiles off the press into the central depot; polished tiles into it likewise.
const EntryScript kTileSheetEntry{
    [](FamilyFixture& f, QDialog& d) {
        auto& e = static_cast<production::ui::TileSheetForm&>(d);
        choose(e.MAGAZIN_MP, 1);
        // One script serves both tile screens. MAGAZIN_PF may be null or hidden, and the pointer
        // is tested before its visibility so that a form without the box does not crash. The same
        // test further down decides whether the line needs a grade.
        if (e.MAGAZIN_PF && e.MAGAZIN_PF->isVisible())
            choose(e.MAGAZIN_PF, 1);
        focusInto(e.cxGrid2);
        data::Dataset& l = f.dm->ENTREES();
        ASSERT_TRUE(l.isEditing()) << f.ui.messages.join(" | ").toStdString();
        l.field("ID_ARTICLE").setValue(1);
        l.field("QUANTITE").setValue(1.0);
        // Polished tiles come out graded.
        if (e.MAGAZIN_PF && e.MAGAZIN_PF->isVisible())
            l.field("REF_ENTREE").setValue(QString::fromUtf8(production::tile_grades::kFirstChoice));
    },
    valider<production::ui::TileSheetForm, &production::ui::TileSheetForm::cxButton1>()};

// Supplier 10 is also the one storeSupplierOrders uses. The line of one unit at 10 is written to
// LIGNES_BC_F after the grid has opened it.
const EntryScript kSupplierOrderEntry{
    [](FamilyFixture& f, QDialog& d) {
        auto& e = static_cast<purchases::ui::TEDIT_BC_F&>(d);
        choose(e.Fournisseur, 10);
        choose(e.REGLEMENT, 1);
        focusInto(e.DETAIL_VENTE);
        data::Dataset& l = f.dm->ds("LIGNES_BC_F");
        ASSERT_TRUE(l.isEditing()) << f.ui.messages.join(" | ").toStdString();
        l.field("ID_ART").setValue(1);
        l.field("QTE").setValue(1.0);
        l.field("P_U_6").setValue(QVariant::fromValue(Money::fromInt(10)));
    },
    valider<purchases::ui::TEDIT_BC_F, &purchases::ui::TEDIT_BC_F::Valider>()};

// An import file: its supplier and the date of its customs declaration, one line of one tile.
const EntryScript kImportFileEntry{
    [](FamilyFixture& f, QDialog& d) {
        // The cast is needed for the grid, while the header is filled through the data module and
        // not through the screen's fields. The declaration date, 10 March 2026, lies four days
        // before the fixture's clock.
        auto& e = static_cast<purchases::ui::TEDITION_D10&>(d);
        data::Dataset& h = f.dm->ENTET_ENTREES();
        h.field("ID_FOURN").setValue(10);
        h.field("NUM_D10").setValue("D10-1");
        h.field("DATE_D10").setValue(QDate(2026, 3, 10));
        // The list, following the file it added, takes the keyboard back
        // once after the entry is shown: the user's click on the grid comes
        // after that.
        QApplication::processEvents();
        focusInto(e.DETAILD10);
        data::Dataset& l = f.dm->ENTREES();
        ASSERT_TRUE(l.isEditing()) << f.ui.messages.join(" | ").toStdString();
        l.field("ID_ARTICLE").setValue(1);
        l.field("QUANTITE").setValue(1.0);
    },
    valider<purchases::ui::TEDITION_D10, &purchases::ui::TEDITION_D10::cxButton5>()};

// A production sheet: both depots, the tiles by the norm "Standard", one made, one line of cement
// consumed.
const EntryScript kProductionSheetEntry{
    [](FamilyFixture& f, QDialog& d) {
        // Needs the norm that productionSheetScreens inserts, since the product and then its norm
        // 1 are chosen here. The consumed line goes to SORTIES, not ENTREES, and the registry
        // states this with typedLines.
        auto& e = static_cast<production::ui::TEDIT_FICHE_PRODUCTION&>(d);
        choose(e.MAGAZIN_PF, 1);
        choose(e.magazin_mp, 1);
        choose(e.PRODUIT, 1);
        focusInto(e.Normes); // the product left: its norms are offered
        choose(e.Normes, 1);
        focusInto(e.QTE_PF);
        // The field may already show a quantity; selecting it all makes the typed 1 replace that
        // text, where it would otherwise be added to the digits already there.
        e.QTE_PF->selectAll();
        QTest::keyClicks(e.QTE_PF, QStringLiteral("1"));
        focusInto(e.DETAIL_VENTE);
        data::Dataset& l = f.dm->SORTIES();
        ASSERT_TRUE(l.isEditing()) << f.ui.messages.join(" | ").toStdString();
        l.field("ID_ARTICLE").setValue(3);
        l.field("QUANTITE").setValue(1.0);
    },
    valider<production::ui::TEDIT_FICHE_PRODUCTION, &production::ui::TEDIT_FICHE_PRODUCTION::Valider>()};

// One unit of clay extracted into tiles.
const EntryScript kExtractionSheetEntry{
    [](FamilyFixture&, QDialog& d) {
        // Relies on the article 20 and the norm 1 that extractionSheetScreens inserts, and serves
        // the extraction and the derived-product sheets alike.
        auto& e = static_cast<production::ui::TFICHE_PROD_EXTRACTION&>(d);
        choose(e.MP, 20);
        choose(e.NORME, 1);
        focusInto(e.QTE_MP);
        e.QTE_MP->selectAll();
        QTest::keyClicks(e.QTE_MP, QStringLiteral("1"));
        // The keyboard is moved out of QTE_MP and then out of AUTRES, so that the screen handles
        // the leaving of both fields before the button is pressed.
        focusInto(e.AUTRES);
        focusInto(e.DATE);
    },
    valider<production::ui::TFICHE_PROD_EXTRACTION, &production::ui::TFICHE_PROD_EXTRACTION::cxButton1>()};

// An expense of the cash account; a receipt on it.
const EntryScript kExpenseEntry{
    [](FamilyFixture&, QDialog& d) {
        // The closing Tab leaves the amount field, so the typed 100 is taken over before the sheet
        // is confirmed; without it the field would still hold the keyboard.
        auto& e = static_cast<treasury::ui::TEDIT_DEPENSE&>(d);
        choose(e.COMPTE, 1);
        focusInto(e.LIBELLE);
        QTest::keyClicks(e.LIBELLE, QStringLiteral("Loyer"));
        focusInto(e.MONTANT_HT);
        QTest::keyClicks(e.MONTANT_HT, QStringLiteral("100"));
        QTest::keyClick(e.MONTANT_HT, Qt::Key_Tab);
    },
    valider<treasury::ui::TEDIT_DEPENSE, &treasury::ui::TEDIT_DEPENSE::VALIDER>()};

// No label is typed here, unlike the expense: account and amount make up the whole script. Tab
// again leaves the amount before the button is pressed.
const EntryScript kReceiptEntry{
    [](FamilyFixture&, QDialog& d) {
        auto& e = static_cast<treasury::ui::TEDIT_RECETTE&>(d);
        choose(e.COMPTE, 1);
        focusInto(e.MONTANT);
        QTest::keyClicks(e.MONTANT, QStringLiteral("100"));
        QTest::keyClick(e.MONTANT, Qt::Key_Tab);
    },
    valider<treasury::ui::TEDIT_RECETTE, &treasury::ui::TEDIT_RECETTE::VALIDER>()};

// ------------------------------------------------------------------ the date checks of the entries

// A new header of `dataset`, opened on the fiscal year and `params`, dated `date` in `dateColumn`.
data::Dataset& newHeader(FamilyFixture& f, const char* dataset, const char* dateColumn, const QDate& date,
                         const QVariantMap& params = {})
{
    // The dataset belongs to the data module, and the reference returned stays good as long as
    // that module does.
    data::Dataset& h = f.dm->ds(QLatin1String(dataset));
    // The order matters: the parameters are set while the dataset is closed, so that open() runs
    // the query with them. The header is then appended, and the date set last on that new row,
    // which is the row the entry classes under test examine.
    h.close();
    for (auto it = params.begin(); it != params.end(); ++it)
        h.setParam(it.key(), it.value());
    h.open();
    h.append();
    h.field(QLatin1String(dateColumn)).setValue(date);
    return h;
}

// Despite its name the period runs over two years, 2026 and 2027, so a header dated in the second
// year still falls within what the dataset was opened on. The bounds appear under two pairs of
// names, D1 and D2, DU and AU, so one map can serve several queries.
const QVariantMap kYear{{"D1", QDate(2026, 1, 1)},
                        {"D2", QDate(2027, 12, 31)},
                        {"DU", QDate(2026, 1, 1)},
                        {"AU", QDate(2027, 12, 31)}};

// Takes the map by value, so kYear itself is left alone and each check gets its own copy. A key
// that is already present has its value replaced.
QVariantMap with(QVariantMap m, const QString& key, const QVariant& value)
{
    m.insert(key, value);
    return m;
}

// A DateCheck pairs the fiscal year rule that the entry follows with a function that answers true
// when the entry refuses the date. The header is created first, because the entry object works on
// the dataset's current row.
const DateCheck kSalesDate{documents::FiscalYearRule::Period, [](FamilyFixture& f, const QDate& d) {
                               newHeader(f, "ENTET_SORTIES", "DATE_PIECE", d,
                                         with(kYear, "NATURE_SORTIE", 1));
                               sales::EntryOptions options;
                               options.kind = 1;
                               options.inserted = true;
                               sales::SalesEntry e(*f.dm, f.ui, f.clock, {}, options);
                               return !e.dateExit().ok;
                           }};

// This entry reports a refusal by sending the user back to a field, so the check compares the
// focus with InvoiceDate where the sales check looks at `ok`.
const DateCheck kPurchaseDate{documents::FiscalYearRule::Period, [](FamilyFixture& f, const QDate& d) {
                                  newHeader(f, "ENTET_ENTREES", "DATE_FACT", d,
                                            with(kYear, "NATURE_ENTREE", purchases::kPurchase));
                                  purchases::PurchaseEntry e(*f.dm, f.ui, f.clock, nullptr, true);
                                  return e.invoiceDateExit().focus == documents::EntryField::InvoiceDate;
                              }};

// The same entry class as for purchases on a header list opened for credit notes, so the rule is
// checked for that kind as well.
const DateCheck kCreditNoteDate{documents::FiscalYearRule::Period, [](FamilyFixture& f, const QDate& d) {
                                    newHeader(f, "ENTET_ENTREES", "DATE_FACT", d,
                                              with(kYear, "NATURE_ENTREE", purchases::kCreditNote));
                                    purchases::PurchaseEntry e(*f.dm, f.ui, f.clock, nullptr, true);
                                    return e.invoiceDateExit().focus == documents::EntryField::InvoiceDate;
                                }};

// Made by a function because the four settlement kinds differ in one parameter, type_reg. The kind
// is captured by value, as the check is kept in the registry long after this call.
DateCheck settlementDate(int kind)
{
    return {documents::FiscalYearRule::Period, [kind](FamilyFixture& f, const QDate& d) {
                newHeader(f, "REGLT_TIERS", "DATE_REGT", d, with(kYear, "type_reg", kind));
                return !treasury::SettlementEntry(*f.dm, f.ui, f.clock).dateLeft().ok;
            }};
}

// Follows the rule Year, not Period as the sales invoices do. The header dataset takes the period
// alone, with no kind.
const DateCheck kProformaDate{documents::FiscalYearRule::Year, [](FamilyFixture& f, const QDate& d) {
                                  newHeader(f, "ENTET_PROFORMA", "DATE_FACT", d, kYear);
                                  return !sales::ProformaEntry(*f.dm, f.ui).dateCheck().ok;
                              }};

// The header dataset is opened without parameters here: kYear is not passed, unlike in the other
// checks that go through newHeader.
const DateCheck kSupplierOrderDate{documents::FiscalYearRule::Year, [](FamilyFixture& f, const QDate& d) {
                                       newHeader(f, "ENTET_BC_F", "DATE_BC", d);
                                       return !purchases::SupplierOrderEntry(*f.dm, f.ui).dateCheck().ok;
                                   }};

const DateCheck kTransferDate{documents::FiscalYearRule::Year, [](FamilyFixture& f, const QDate& d) {
                                  newHeader(f, "ENTET_TRANSFERT", "DATE_PIECE", d, kYear);
                                  return !stock::TransferEntry(*f.dm, nullptr, f.ui, true).dateLeft().ok;
                              }};

// The date checked is DATE_DOS, that of the file, and not the declaration date DATE_D10 which the
// entry script fills. A refusal shows as the focus going back to Date.
const DateCheck kImportFileDate{
    documents::FiscalYearRule::Year, [](FamilyFixture& f, const QDate& d) {
        newHeader(f, "ENTET_ENTREES", "DATE_DOS", d, with(kYear, "NATURE_ENTREE", purchases::kImportNature));
        return purchases::ImportFileEntry(*f.dm, f.ui, f.clock, true).fileDateExit().focus ==
               documents::EntryField::Date;
    }};

const DateCheck kFundTransferDate{documents::FiscalYearRule::Period, [](FamilyFixture& f, const QDate& d) {
                                      newHeader(f, "VIR_FONDS", "DATE_OPER", d, kYear);
                                      return !treasury::FundTransferEntry(*f.dm, f.ui).dateLeft().ok;
                                  }};

// Uses the sales header dataset opened for kind 10. The two callbacks are passed as null, since
// the check calls nothing on the entry but dateExit().
const DateCheck kOtherExitDate{
    documents::FiscalYearRule::Year, [](FamilyFixture& f, const QDate& d) {
        newHeader(f, "ENTET_SORTIES", "DATE_PIECE", d, with(kYear, "NATURE_SORTIE", 10));
        return stock::OtherExitEntry(*f.dm, f.ui, f.clock, true, nullptr, nullptr).dateExit().focus ==
               documents::EntryField::Date;
    }};

// The lot sales entry: the sales entry on the lot sales' schema.
const DateCheck kLotSalesDate{documents::FiscalYearRule::Period, [](FamilyFixture& f, const QDate& d) {
                                  newHeader(f, "ENTET_SORTIES", "DATE_PIECE", d,
                                            with(kYear, "NATURE_SORTIE", 1));
                                  sales::EntryOptions options;
                                  options.kind = 1;
                                  options.inserted = true;
                                  options.schema = &sales::lots::lotSalesSchema();
                                  sales::SalesEntry e(*f.dm, f.ui, f.clock, {}, options);
                                  return !e.dateExit().ok;
                              }};

// Expenses and receipts share one entry class, told apart by Row. The period is added once more
// under the lower-case names d1 and d2; map keys are case-sensitive, so these stand beside D1 and
// D2. The two pointers are kept by the returned function, so callers must pass strings that last,
// such as literals.
template <treasury::TreasuryRow Row> DateCheck treasuryRowDate(const char* dataset, const char* column)
{
    return {documents::FiscalYearRule::Period, [dataset, column](FamilyFixture& f, const QDate& d) {
                newHeader(f, dataset, column, d,
                          with(with(kYear, "d1", QDate(2026, 1, 1)), "d2", QDate(2027, 12, 31)));
                return !treasury::TreasuryRowEntry(*f.dm, f.ui, Row, true).dateLeft().ok;
            }};
}

// A new sheet appended on the production list of its variant over two years, dated `date`.
data::Dataset& newSheet(FamilyFixture& f, int variant, const QDate& date)
{
    // Opens the sheets through the production code's own function, where newHeader sets the
    // parameters by hand; the append and the date follow in the same order.
    production::openProductionSheets(*f.dm, variant, QDate(2026, 1, 1), QDate(2027, 12, 31));
    data::Dataset& h = f.dm->ENTET_ENTREES();
    h.append();
    h.field("DATE_FACT").setValue(date);
    return h;
}

// Variant 2 is that of the transformation sheets, the same number storeSheets<2> stamps on the
// stored ones. isNew matches the header just appended.
const DateCheck kProductionSheetDate{documents::FiscalYearRule::Period, [](FamilyFixture& f, const QDate& d) {
                                         newSheet(f, 2, d);
                                         production::ProductionSheetSettings s;
                                         s.isNew = true;
                                         return production::ProductionSheetEntry(
                                                    *f.dm, f.ui, production::productionSchema(), s)
                                                    .dateExit()
                                                    .focus == documents::EntryField::Date;
                                     }};

// Variant is used twice, to open the sheets and in the entry's settings; taking both from the
// template argument keeps them equal. The registry uses 3 and 7.
template <int Variant> DateCheck extractionSheetDate()
{
    return {documents::FiscalYearRule::Period, [](FamilyFixture& f, const QDate& d) {
                newSheet(f, Variant, d);
                production::ExtractionEntrySettings s;
                s.isNew = true;
                s.variant = Variant;
                return production::ExtractionSheetEntry(*f.dm, f.ui, production::productionSchema(), s)
                           .dateExit()
                           .focus == documents::EntryField::Date;
            }};
}

// Differs from the extraction check in opening the sheets with openTileSheets and in naming the
// stage, not the variant, in the settings.
template <int Stage> DateCheck tileSheetDate()
{
    return {documents::FiscalYearRule::Period, [](FamilyFixture& f, const QDate& d) {
                production::openTileSheets(*f.dm, Stage, QDate(2026, 1, 1), QDate(2027, 12, 31));
                data::Dataset& h = f.dm->ENTET_ENTREES();
                h.append();
                h.field("DATE_FACT").setValue(d);
                production::TileSheetSettings s;
                s.stage = Stage;
                s.isNew = true;
                return production::TileSheetEntry(*f.dm, f.ui, s).dateExit().focus ==
                       documents::EntryField::Date;
            }};
}

// ------------------------------------------------------------------ declared lists

// The four settlement lists declare one print menu, each behind the rights row of its kind.
DeclaredList settlementList(int kind)
{
    // The accented titles are read as UTF-8 explicitly. The last text is the footer of an empty
    // list, where the amount is written "00.00" and not "0.00" as the discount is.
    return {treasury::settlementKinds().at(kind).listRightsRow,
            {QString::fromUtf8("L'etat des réglements clients"), QString::fromUtf8("Reçu de paiement"),
             QStringLiteral("Vers Excel")},
            "REMISE : 0.00    MONTANT : 00.00"};
}

// The print menu of the tile and the extraction lists.
const QStringList kTileSheetPrints{"Imprimer la selection", "Fiche de consommation", "Vers Excel"};

// ------------------------------------------------------------------ exemptions

constexpr const char* kNoLines = "its documents have no lines";
// For families whose documents do have lines that the list leaves out, such as supplier orders and
// tile sheets. That exempts them from Lines alone, and the cases on typed lines can still apply;
// kNoLines is for documents without lines.
constexpr const char* kListWithoutLines = "its list shows its documents only, without their lines";
constexpr const char* kNoLock = "its documents carry no lock column";
constexpr const char* kLinesWithoutArticle = "its lines are typed designations, not articles";
// The reason for four of the capabilities that the weighbridge tickets are exempt from, all of
// which need a list or an entry screen standing on its own.
constexpr const char* kOneScreen =
    "its register lists and enters tickets on one screen, without an entry of its own";
constexpr const char* kTicketDated = "a ticket is dated when it is weighed, not by the user";

// Each row is written with designated initializers, which have to follow the order in which Family
// declares its members. A member left out keeps its default, and whyNot reports the missing data
// unless the row names an exemption, so a family states in its own row what it cannot do.
std::vector<Family> buildRegistry()
{
    using C = Capability;
    // Kept as a local because the lot sales row reuses its empty footer while declaring a print
    // menu of its own.
    const DeclaredList salesList{
        sales::salesKind(1).screenNumber,
        {"L'etat des factures",
         "L'etat des echeances",
         "Racp. des ventes",
         "Recap Ventes par type produits",
         "Racp. des ventes /Dépôt",
         "Recap ventes par taux tva",
         "Recap ventes par taux tva / dépôt",
         "Etat des articles sorties",
         "Selection vers PDF",
         "Imprimer selection",
         "Imprimer une facture",
         "Facture avec franchise",
         "B.L.F 01",
         "B.L.F 02",
         "B.L.F 03",
         "Fiche de consommation",
         "Bon de sortie",
         "Bon de commande",
         "Bon de livraison",
         "Bon d'enlèvement",
         "Bon de récéption",
         "Feuille d'imputation",
         "Vers Excel",
         "Infos Poids et Volumes"},
        "Nombre de facture = 0    TOTAL H.T. : 0.00    TOTAL TVA : 0.00    TOTAL T.T.C. : 0.00    TIMBRE : "
        "0.00    REMISE : 0.00    NET A PAYER : 0.00"};
    // The totals are those of 150 documents as storeEntries writes them: 150 x 10, 150 x 1.90 and
    // 150 x 11.90. Changing an amount in that function means changing this text, and the spaces
    // between the parts belong to it.
    const char* purchaseFooter = "Nombre de facture = 150    TOTAL H.T. : 1 500.00    TOTAL TVA : 285.00    "
                                 "TOTAL T.T.C. : 1 785.00    NET A PAYER : 1 785.00";
    const char* purchaseEmptyFooter = "Nombre de facture = 0    TOTAL H.T. : 0.00    TOTAL TVA : 0.00    "
                                      "TOTAL T.T.C. : 0.00    NET A PAYER : 0.00";
    // Shared by the sales and the lot sales rows. It follows from the amounts in storeSales, with
    // TIMBRE and REMISE at 0.00 as that function gives them no value.
    const char* salesFooter =
        "Nombre de facture = 150    TOTAL H.T. : 1 500.00    TOTAL TVA : 285.00    TOTAL "
        "T.T.C. : 1 785.00    TIMBRE : 0.00    REMISE : 0.00    NET A PAYER : 1 785.00";
    using treasury::settlement_kinds::CustomerCreditNote;
    using treasury::settlement_kinds::CustomerPayment;
    using treasury::settlement_kinds::SupplierCreditNote;
    using treasury::settlement_kinds::SupplierPayment;

    // Rows are looked up by name and not by position, but everyFamily hands them out in the order
    // in which they are added here.
    std::vector<Family> all;
    // No kind is given, as transfers have a header table to themselves, and no rights row is
    // declared for the list. The first date in LifeRule, 2 February 2026, is the day dayOf gives
    // the first stored document; in other rows it is 14 March 2026, the date of the fixture's
    // clock.
    all.push_back({
        .name = "Transfers",
        .command = QStringLiteral("Bonsdetransfert1Click"),
        .schema = stock::transferSchema,
        .store = storeTransfers,
        .list = DeclaredList{std::nullopt,
                             {"Etats des transfert", "Etat détails des transfert", "Bon de transfert 01",
                              "Bon de transfert 02", "Imprimer selection", "Factures de session",
                              "Transferer la selection en B.L.", "vers Excel", "Infos Transfert"},
                             "Nombre de facture = 0    TOTAL H.T. : 00.00"},
        .footer = "Nombre de facture = 150    TOTAL H.T. : 1 500.00",
        .entry = kTransferEntry,
        .quantity = "QUANTITE",
        .life = LifeRule{"2026-02-02", "0", 1},
        .dateCheck = kTransferDate,
    });
    // The lambda fixes the kind, which brings storeEntries down to the three arguments expected of
    // `store`. Command and rights row are both read from the purchases' own table of kinds, so
    // they follow that table when it changes.
    all.push_back({
        .name = "Purchases",
        .command = purchases::purchaseKinds().at(purchases::kPurchase).command,
        .schema = purchases::purchaseSchema,
        .kind = purchases::kPurchase,
        .store = [](db::Transaction& tr, int n,
                    int first) { storeEntries(tr, purchases::kPurchase, n, first); },
        .list = DeclaredList{purchases::purchaseKinds().at(purchases::kPurchase).screenNumber,
                             {"L'etat des factures", "Le bon de reception standard",
                              "Bon de reception détaillé", "Facture fournisseur", "Feuille d'imputation",
                              "Vers Excel", "Organiser les numéros"},
                             purchaseEmptyFooter},
        .footer = purchaseFooter,
        .entry = kPurchaseEntry,
        .quantity = "QUANTITE",
        .life = LifeRule{"2026-02-02", "0", 1},
        .dateCheck = kPurchaseDate,
    });
    // Differs from the purchases in kind, print menu and date check; schema, entry script and both
    // footers are the same, since storeEntries gives the two kinds equal amounts.
    all.push_back({
        .name = "PurchaseCreditNotes",
        .command = purchases::purchaseKinds().at(purchases::kCreditNote).command,
        .schema = purchases::purchaseSchema,
        .kind = purchases::kCreditNote,
        .store = [](db::Transaction& tr, int n,
                    int first) { storeEntries(tr, purchases::kCreditNote, n, first); },
        .list = DeclaredList{purchases::purchaseKinds().at(purchases::kCreditNote).screenNumber,
                             {"L'etat des factures d'avoir", "Bon de retour", "Vers Excel"},
                             purchaseEmptyFooter},
        .footer = purchaseFooter,
        .entry = kPurchaseEntry,
        .quantity = "QUANTITE",
        .life = LifeRule{"2026-02-02", "0", 1},
        .dateCheck = kCreditNoteDate,
    });
    // The expected footer rests on the amounts that storeImportFiles adds. The print menu and the
    // empty footer are this list's own, with a count of files in place of invoices.
    all.push_back({
        .name = "ImportFiles",
        .command = QStringLiteral("Imoprtation1Click"),
        .schema = purchases::importFileSchema,
        .kind = purchases::kImportFile,
        .store = storeImportFiles,
        .list =
            DeclaredList{
                purchases::kImportFileScreen,
                {"Etat des dossiers importation", "Bon de reception standard", "Bon de reception détaillé",
                 "Bon de reception détaillé vers Excel", "Fiche calcul de coût", "Feuille d'imputation",
                 "Vers Excel"},
                "Nombre de dossiers = 0    MNT DEVISE : 0.00    FRET : 0.00    C.V. DINARS : 0.00    "
                "D.D. : 0.00    TRANSPORT : 0.00    TRANSIT : 0.00    AUTRES : 0.00    TOTAL IMPORT "
                ": 0.00    FRET DA : 0.00    CHARGES : 0.00    EN STOCK : 0.00    ECART : 0.00    "
                "PRECOMPTES : 0.00"},
        .footer =
            "Nombre de dossiers = 150    MNT DEVISE : 600.00    FRET : 0.00    C.V. DINARS : 1 800.00    "
            "D.D. : 0.00    TRANSPORT : 0.00    TRANSIT : 0.00    AUTRES : 0.00    TOTAL IMPORT : 2 250.00   "
            " "
            "FRET DA : 0.00    CHARGES : 0.00    EN STOCK : 2 250.00    ECART : 0.00    PRECOMPTES : 0.00",
        .entry = kImportFileEntry,
        .quantity = "QUANTITE",
        .life = LifeRule{"2026-03-14", "0", 1},
        .dateCheck = kImportFileDate,
    });
    // Kind 10 stands here for other exits and in the next row for other entries; they do not
    // collide, since exits and entries are kept in different header tables.
    all.push_back({
        .name = "OtherExits",
        .command = QStringLiteral("Autressorties1Click"),
        .schema = stock::otherExitSchema,
        .kind = 10,
        .store = storeOtherExits,
        .list = DeclaredList{stock::otherExitKind().screenNumber,
                             {"L'etat des bons de sorties", "Liste des articles sorties", "Sorties détails ",
                              "Vers Excel", "Bon de sortie A4 valorisé", "Bon de sortie A4 quantitatif",
                              "Bon de sortie 1/2 page"},
                             "0   TOTAL : 0.00"},
        .footer = "150   TOTAL : 1 500.00",
        .entry = kOtherExitEntry,
        .quantity = "QUANTITE",
        .life = LifeRule{"2026-03-14", "2", 2},
        .dateCheck = kOtherExitDate,
    });
    // It has an entry script but no date check, and the exemption from FiscalYear says why.
    // Without it, whyNot would answer that data is missing.
    all.push_back({
        .name = "OtherEntries",
        .command = QStringLiteral("AutresEntres1Click"),
        .schema = stock::otherEntrySchema,
        .kind = 10,
        .store = [](db::Transaction& tr, int n, int first) { storeEntries(tr, 10, n, first); },
        .list = DeclaredList{stock::otherEntryKind().screenNumber,
                             {"L'etat des bons d'entrées", "Liste des articles entrées", "Vers Excel",
                              "Bon d'entrée A4", "Bon d'entrée 1/2 page"},
                             "0   TOTAL : 0.00"},
        .footer = "150   TOTAL : 1 500.00",
        .entry = kOtherEntryEntry,
        .quantity = "QUANTITE",
        .life = LifeRule{"2026-03-14", "2", 2},
        .exemptions = {{C::FiscalYear, "its entry checks no date against the fiscal year"}},
    });
    // This row and the lot sales row are the two that set cancelsChanges to false; the other rows
    // leave the default.
    all.push_back({
        .name = "Sales",
        .command = sales::salesKind(1).command,
        .schema = sales::salesSchema,
        .kind = 1,
        .store = storeSales,
        .cancelsChanges = false,
        .list = salesList,
        .footer = salesFooter,
        .entry = kSaleEntry,
        .quantity = "QUANTITE",
        .life = LifeRule{"2026-02-02", "00000", 1},
        .dateCheck = kSalesDate,
    });
    // The lot sales invoices: the sales invoices listed and entered lot by lot, behind their own rights
    // row (16).
    all.push_back({
        .name = "LotSales",
        .command = sales::lots::lotSalesKind(1).command,
        .schema = sales::lots::lotSalesSchema,
        .kind = 1,
        .store = storeSales,
        .cancelsChanges = false,
        .list = DeclaredList{sales::lots::lotSalesKind(1).screenNumber,
                             {"L'etat des factures", "Racp. des ventes", "Recap ventes par taux tva",
                              "Selection vers PDF", "Imprimer selection", "Imprimer une facture",
                              "Bon de livraison", "Bon de commande", "Bon de sortie", "Bon de chargement",
                              "Fiche de consommation", "Imprimer la selection", "Feuille d'imputation",
                              "Vers Excel", "Infos Poids et Volumes"},
                             salesList.emptyFooter},
        .footer = salesFooter,
        .entry = kSaleEntry,
        .quantity = "QUANTITE",
        .life = LifeRule{"2026-02-02", "00000", 1},
        .dateCheck = kLotSalesDate,
    });
    // The proformas have no closing: VEROUILLE is not theirs.
    all.push_back({
        .name = "Proformas",
        .command = QStringLiteral("Proformas1Click"),
        .schema = sales::proformaSchema,
        .store = storeProformas,
        .list =
            DeclaredList{
                15,
                {"Facture proforma M1", "Facture proforma M1.1", "Facture proforma M2", "Facture proforma M3",
                 "Facture proforma M4", "Proforma papier entête", "Proforma sans logo",
                 "Facture proforma détaillée 01", "Facture proforma détaillée 02", "Facture proforma 01",
                 "Facture proforma 02", "Facture proforma 03", "Facture proforma 04", "Facture proforma 05",
                 "L'etat des factures", "Proforma excel 01", "Proforma excel 02", "Vers Excel"},
                "Nombre de facture = 0    TOTAL H.T. : 0.00    TOTAL TVA : 0.00    TOTAL T.T.C. : 0.00 "
                "   TIMBRE : 0.00    TOTAL FACTURE : 0.00    REMISE : 0.00"},
        .footer =
            "Nombre de facture = 150    TOTAL H.T. : 1 500.00    TOTAL TVA : 0.00    TOTAL T.T.C. : 0.00    "
            "TIMBRE : 0.00    TOTAL FACTURE : 0.00    REMISE : 0.00",
        .entry = kProformaEntry,
        .quantity = "QTE",
        .life = LifeRule{"2026-03-14", "2", 2},
        .dateCheck = kProformaDate,
    });
    // The list is exempt from Lines, yet the row gives `quantity`, `life` and an entry script, so
    // the cases on lines typed in the entry still apply to it.
    all.push_back({
        .name = "SupplierOrders",
        .command = QStringLiteral("Bonsdecommandes1Click"),
        .schema = purchases::supplierOrderSchema,
        .store = storeSupplierOrders,
        .list =
            DeclaredList{
                purchases::kSupplierOrderRights,
                {"Bon de commande M_00", "Bon de commande M_01", "Bon de commande M_02",
                 "Bon de commande M_03", "Bon de commande M_04", "Bon de commande M_05", "L'etat des bons",
                 "Vers Excel"},
                "Nombre de facture = 0    TOTAL H.T. : 0.00    TOTAL TVA : 0.00    TOTAL T.T.C. : 0.00"},
        .footer = "Nombre de facture = 150    TOTAL H.T. : 1 500.00    TOTAL TVA : 285.00    TOTAL T.T.C. : "
                  "1 785.00",
        .entry = kSupplierOrderEntry,
        .quantity = "QTE",
        .life = LifeRule{"2026-03-14", "2", 2},
        .dateCheck = kSupplierOrderDate,
        .exemptions = {{C::Lines, kListWithoutLines}},
    });
    // The settlements of the four kinds: one list and entry, no lines.
    all.push_back({
        .name = "CustomerPayments",
        .command = treasury::settlementKinds().at(CustomerPayment).command,
        .schema = treasury::settlementSchema,
        .kind = CustomerPayment,
        .store = storeSettlements<CustomerPayment>,
        .list = settlementList(CustomerPayment),
        .footer = "REMISE : 0.00    MONTANT : 1 500.00",
        .entry = settlementEntry(1),
        .dateCheck = settlementDate(CustomerPayment),
        .exemptions = {{C::Lines, kNoLines}, {C::ArticleLines, kNoLines}, {C::Life, kNoLines}},
    });
    // The three remaining kinds of settlement differ in name, kind and store function, so one loop
    // body describes them. CustomerPayments above has the same shape written out.
    for (const auto& [name, kind] : {std::pair{"CustomerCreditNotes", CustomerCreditNote},
                                     std::pair{"SupplierPayments", SupplierPayment},
                                     std::pair{"SupplierCreditNotes", SupplierCreditNote}}) {
        // The party follows the kind's side: side 1 settles with customer 1, any other side with
        // supplier 10.
        Family f{.name = name,
                 .command = treasury::settlementKinds().at(kind).command,
                 .schema = treasury::settlementSchema,
                 .kind = kind,
                 .list = settlementList(kind),
                 .footer = "REMISE : 0.00    MONTANT : 1 500.00",
                 .entry = settlementEntry(treasury::sideOf(kind) == 1 ? 1 : 10),
                 .dateCheck = settlementDate(kind),
                 .exemptions = {{C::Lines, kNoLines}, {C::ArticleLines, kNoLines}, {C::Life, kNoLines}}};
        // `kind` is a variable of the loop and cannot serve as a template argument, so each
        // instantiation is named in a branch. The last branch takes whatever is left: a kind added
        // to the loop needs its own branch, or its documents would be stored as supplier credit
        // notes.
        if (kind == CustomerCreditNote)
            f.store = storeSettlements<CustomerCreditNote>;
        else if (kind == SupplierPayment)
            f.store = storeSettlements<SupplierPayment>;
        else
            f.store = storeSettlements<SupplierCreditNote>;
        // The row is moved into the list, and `f` is not used again in this pass.
        all.push_back(std::move(f));
    }
    // The print menu is declared empty, and the footer is the bare sum, 150 x 10, without a count
    // or a label.
    all.push_back({
        .name = "FundTransfers",
        .command = QStringLiteral("Virementdefonds1Click"),
        .schema = treasury::fundTransferSchema,
        .store = storeFundTransfers,
        .list = DeclaredList{treasury::kFundTransferScreen, {}, "0.00"},
        .footer = "1 500.00",
        .entry = kFundTransferEntry,
        .dateCheck = kFundTransferDate,
        .exemptions = {{C::Lines, kNoLines}, {C::ArticleLines, kNoLines}, {C::Life, kNoLines}},
    });
    // The kind is one of those in ENTETE_ENTREES, so the footer carries the same three totals as
    // the purchases, with TIMBRE and REMISE at 0.00 because storeServicePurchases leaves those
    // columns out.
    all.push_back({
        .name = "ServicePurchases",
        .command = treasury::servicePurchaseKind().command,
        .schema = treasury::servicePurchaseSchema,
        .kind = treasury::kServicePurchase,
        .store = storeServicePurchases,
        .list =
            DeclaredList{
                std::nullopt,
                {"Le bon de reception", "Vers Excel"},
                "Nombre de facture = 0    TOTAL H.T. : 0.00    TOTAL TVA : 0.00    TOTAL T.T.C. : 0.00 "
                "   TIMBRE : 0.00    NET A PAYER : 0.00    REMISE : 0.00"},
        .footer = "Nombre de facture = 150    TOTAL H.T. : 1 500.00    TOTAL TVA : 285.00    TOTAL T.T.C. : "
                  "1 785.00 "
                  "   TIMBRE : 0.00    NET A PAYER : 1 785.00    REMISE : 0.00",
        .entry = kServicePurchaseEntry,
        .exemptions = {{C::Lines, kNoLines},
                       {C::ArticleLines, kNoLines},
                       {C::Life, kNoLines},
                       {C::FiscalYear, "its entry checks no date against the fiscal year"}},
    });
    // The dataset and column names go to treasuryRowDate as literals, which is what the function
    // it returns needs, as it keeps the pointers.
    all.push_back({
        .name = "Expenses",
        .command = QStringLiteral("Depenses1Click"),
        .schema = treasury::expenseSchema,
        .store = storeExpenses,
        .list = DeclaredList{treasury::kExpensesScreen,
                             {QString::fromUtf8("L'etat des dépenses"), QString::fromUtf8("Bon de dépense"),
                              QStringLiteral("Excel")},
                             "00.00"},
        .footer = "1 500.00",
        .entry = kExpenseEntry,
        .dateCheck = treasuryRowDate<treasury::TreasuryRow::Expense>("DEPENSES", "DATE_DEP"),
        .exemptions = {{C::Lines, kNoLines}, {C::ArticleLines, kNoLines}, {C::Life, kNoLines}},
    });
    // Mirrors the expenses row on the receipts table, with TreasuryRow::Receipt selecting the
    // other side of the shared entry class.
    all.push_back({
        .name = "Receipts",
        .command = QStringLiteral("Recettes1Click"),
        .schema = treasury::receiptSchema,
        .store = storeReceipts,
        .list = DeclaredList{treasury::kReceiptsScreen,
                             {QStringLiteral("L'etat des recettes"), QStringLiteral("Bon de recette"),
                              QStringLiteral("Excel")},
                             "00.00"},
        .footer = "1 500.00",
        .entry = kReceiptEntry,
        .dateCheck = treasuryRowDate<treasury::TreasuryRow::Receipt>("RECETTES", "DATE_REC"),
        .exemptions = {{C::Lines, kNoLines}, {C::ArticleLines, kNoLines}, {C::Life, kNoLines}},
    });
    // The notes have no lock.
    all.push_back({
        .name = "ExpenseNotes",
        .command = QStringLiteral("Notesdedepenses1Click"),
        .schema = treasury::expenseNoteSchema,
        .store = storeExpenseNotes,
        .list = DeclaredList{treasury::kExpenseNoteScreen, {}, "NUM = 0    MONTANTS : 0.00"},
        .footer = "NUM = 150    MONTANTS : 1 500.00",
        .entry = kExpenseNoteEntry,
        .quantity = "QTE",
        .life = LifeRule{"2026-03-14", "0000", 1},
        .exemptions = {{C::Lock, kNoLock},
                       {C::Lines, kListWithoutLines},
                       {C::ArticleLines, kLinesWithoutArticle},
                       {C::FiscalYear, "its entry checks no date against the fiscal year"}},
    });
    // Exempt from more than the expense notes are: these notes have no lines at all, so Life drops
    // out as well, and neither `quantity` nor `life` is given.
    all.push_back({
        .name = "ReceiptNotes",
        .command = QStringLiteral("Notesdencaissement1Click"),
        .schema = treasury::receiptNoteSchema,
        .store = storeReceiptNotes,
        .list = DeclaredList{treasury::kReceiptNoteScreen, {}, "NUM = 0    MONTANTS : 0.00"},
        .footer = "NUM = 150    MONTANTS : 1 500.00",
        .entry = kReceiptNoteEntry,
        .exemptions = {{C::Lock, kNoLock},
                       {C::Lines, kNoLines},
                       {C::ArticleLines, kNoLines},
                       {C::Life, kNoLines},
                       {C::FiscalYear, "its entry checks no date against the fiscal year"}},
    });
    // Transformation sheets: entry documents of kind 3 of TYPE_PRODUCTION 2.
    all.push_back({
        .name = "ProductionSheets",
        .command = QStringLiteral("Production2Click"),
        .schema = production::productionSchema,
        .kind = production::kProductionKind,
        .store = storeSheets<2>,
        .screens = productionSheetScreens,
        .list = DeclaredList{production::kProductionScreen, {"Fiche de consommation"}, "0"},
        .footer = "150",
        .entry = kProductionSheetEntry,
        .quantity = "QUANTITE",
        .typedLines = "SORTIES",
        .life = LifeRule{"2026-03-14", "2", 2},
        .dateCheck = kProductionSheetDate,
    });
    // The tile sheets of the press and of polishing: production sheets of TYPE_PRODUCTION 4 and 5.
    all.push_back({
        .name = "TilePressSheets",
        .command = QStringLiteral("Presse1Click"),
        .schema = production::tileSchema,
        .kind = production::kProductionKind,
        .store = storeSheets<production::kTilePress>,
        .list = DeclaredList{production::kProductionScreen, kTileSheetPrints, "Nombre de facture = 0"},
        .footer = "Nombre de facture = 150",
        .entry = kTileSheetEntry,
        .quantity = "QUANTITE",
        .life = LifeRule{"2026-02-02", "2", 2},
        .dateCheck = tileSheetDate<production::kTilePress>(),
        .exemptions = {{C::Lines, kListWithoutLines}},
    });
    // Shares schema, entry script, menu and footers with the press sheets; the stage, taken from
    // kTilePolishing for both the store function and the date check, is what sets it apart.
    all.push_back({
        .name = "TilePolishingSheets",
        .command = QStringLiteral("Ponage1Click"),
        .schema = production::tileSchema,
        .kind = production::kProductionKind,
        .store = storeSheets<production::kTilePolishing>,
        .list = DeclaredList{production::kProductionScreen, kTileSheetPrints, "Nombre de facture = 0"},
        .footer = "Nombre de facture = 150",
        .entry = kTileSheetEntry,
        .quantity = "QUANTITE",
        .life = LifeRule{"2026-02-02", "2", 2},
        .dateCheck = tileSheetDate<production::kTilePolishing>(),
        .exemptions = {{C::Lines, kListWithoutLines}},
    });
    // The extraction sheets and the derived-product sheets: production sheets of their own variant.
    for (const auto& [name, command, variant] :
         {std::tuple{"ExtractionSheets", "Fichedeproduction1Click", 3},
          std::tuple{"DerivedSheets", "Fichesdeproduction1Click", 7}}) {
        // `variant` is known at run time, while the functions take it as a template argument, so
        // each use picks between two instantiations. 3 goes with storeSheets<3> and a rate of 100,
        // 7 with storeSheets<7> and a rate of 1. A third variant in the loop would fall into the
        // second choice everywhere, so these tests would need extending.
        all.push_back({
            .name = name,
            .command = QLatin1String(command),
            .schema = production::productionSchema,
            .kind = production::kProductionKind,
            .store = variant == 3 ? storeSheets<3> : storeSheets<7>,
            .prepare = productionDepots,
            .screens = variant == 3 ? extractionSheetScreens<100> : extractionSheetScreens<1>,
            .list = DeclaredList{production::kProductionScreen, kTileSheetPrints,
                                 "Nombre de facture = 0    00.00    00.00"},
            .footer = "Nombre de facture = 150    1 500.00    00.00",
            .entry = kExtractionSheetEntry,
            .quantity = "QUANTITE",
            .life = LifeRule{"2026-03-14", "2", 2},
            .dateCheck = variant == 3 ? extractionSheetDate<3>() : extractionSheetDate<7>(),
        });
    }
    // The weighbridge tickets: their register lists and enters them on one screen.
    all.push_back({
        .name = "WeighbridgeTickets",
        .command = QStringLiteral("Bacule1Click"),
        .schema = weighbridge::ticketSchema,
        .store = storeTickets,
        .exemptions = {{C::ListScreen, kOneScreen},
                       // Its register stands on the last ticket weighed, so its list has fetched every row
                       // before the footer shows.
                       {C::Footer, "its register fetches every ticket to stand on the last one weighed"},
                       {C::Entry, kOneScreen},
                       {C::Lines, kNoLines},
                       {C::Save, kOneScreen},
                       {C::ArticleLines, kNoLines},
                       {C::Life, kOneScreen},
                       {C::FiscalYear, kTicketDated}},
    });
    return all;
}

} // namespace

// Stands outside the unnamed namespace, so other test files can call it too; storeFundTransfers
// uses it above.
void addBankAccount(db::Transaction& tr)
{
    // Firebird's UPDATE OR INSERT looks for a row with ID_CPTE 2 and writes over it, or inserts it
    // when there is none. Repeated calls therefore leave one such account.
    db::executeSql(tr, "UPDATE OR INSERT INTO COMPTES_TRESORIE (ID_CPTE, CPTE, NOM_CPTE, REG_V_C) "
                       "VALUES (2, '512', 'Banque', 1) MATCHING (ID_CPTE)");
}

// Built on the first call and kept until the program ends, so pointers to its rows stay valid. The
// rows copy the script and check constants defined above, which are set up when the program
// starts; a call from another file's static initializer could come before that and copy them
// empty.
const std::vector<Family>& registry()
{
    static const std::vector<Family> all = buildRegistry();
    return all;
}

// Compares the text of the name, exactly and with its case. Null is returned for an unknown name,
// so a caller has to test the result; if two rows bore one name, the first would be found.
const Family* familyNamed(const std::string& name)
{
    for (const Family& f : registry())
        if (name == f.name)
            return &f;
    return nullptr;
}

// Tells whether the row holds what the cases of a capability need to run. It knows nothing of
// exemptions; whyNot looks at those first.
bool hasData(const Family& f, Capability c)
{
    switch (c) {
    case Capability::ListScreen:
        return f.list.has_value();
    case Capability::Footer:
        return f.footer != nullptr;
    case Capability::Save:
        return f.entry.has_value();
    // The conditions build on one another: Save needs an entry script, ArticleLines also the
    // quantity column, Life also the LifeRule. A row without a script therefore fails all three.
    case Capability::ArticleLines:
        return f.entry && f.quantity;
    case Capability::Life:
        return f.entry && f.quantity && f.life;
    case Capability::FiscalYear:
        return f.dateCheck.has_value();
    // The remaining capabilities rest on no optional data of the row, so they count as provided
    // for, Entry included: a row that lacks a script is reported under Save, not under Entry.
    default:
        return true;
    }
}

// An empty result means that the capability applies. The order of the three steps matters: an
// exemption's own reason wins, then the special case of StoredAtAdd, and last the check for data,
// whose general answer would otherwise hide the better one.
std::optional<std::string> whyNot(const Family& f, Capability c)
{
    for (const Exemption& e : f.exemptions)
        if (e.capability == c)
            return std::string(e.reason);
    // "Ajouter" stores the new header at once or not as its schema says.
    if (c == Capability::StoredAtAdd) {
        // Storing at "Ajouter" presupposes an entry, so an exemption from Entry carries over. The
        // weighbridge tickets name none for StoredAtAdd and get their answer here. The inner call
        // asks for Entry and so does not come back to this branch.
        if (auto entry = whyNot(f, Capability::Entry))
            return entry;
        // Calls the row's schema function and reads its rule for new headers, so this answer
        // follows the program's own schema and needs no exemption written in the registry.
        if (f.schema().life.newHeader != documents::NewHeader::Numbered)
            return std::string("its schema numbers a new header at \"Valider\": \"Ajouter\" commits nothing");
    }
    // Catches a row that lacks both the data and an exemption, and says so in plain words, which
    // keeps an omission in the registry from passing for a deliberate exemption.
    if (!hasData(f, c))
        return std::string("the registry gives it no data for the case and names no exemption");
    return std::nullopt;
}

// For a case that needs several capabilities at once. The list is tried in its own order and the
// first obstacle ends the search, so one reason is given even if more apply; an empty list has no
// obstacle.
std::optional<std::string> whyNot(const Family& f, const std::vector<Capability>& capabilities)
{
    // The answer reads, for example, "ExpenseNotes has no Lock: its documents carry no lock
    // column", from the family's name, capabilityName and the single reason.
    for (Capability c : capabilities)
        if (auto why = whyNot(f, c))
            return std::string(f.name) + " has no " + capabilityName(c) + ": " + *why;
    return std::nullopt;
}

// Gives pointers and not copies, so a test parameter is small and refers to the one row in the
// registry. They stay valid because the registry is not changed after it is built.
std::vector<const Family*> everyFamily()
{
    std::vector<const Family*> all;
    for (const Family& f : registry())
        all.push_back(&f);
    return all;
}

// Turns a parameter into the suffix of a test's name. GoogleTest accepts letters, digits and
// underscores there and wants each suffix to be unique, so the name of a new family must have no
// spaces or hyphens and must differ from the others.
std::string familyName(const ::testing::TestParamInfo<const Family*>& info)
{
    return info.param->name;
}

} // namespace vorta::test::families
