// What every document family's list and entry screens owe the user, one table of families run through
// the same cases: each family opened by its own menu command on the test company.
#include "tests/document_families/family_fixture.h"

#include "core/db/database_error.h"
#include "ui_common/entry_form.h"

#include "documents/closed_year.h"
#include "documents/document_list.h"
#include "documents/document_numbering.h"
#include "documents/fiscal_year.h"
#include "production/production_list.h"
#include "production/tile_production.h"
#include "production/ui/edit_fiche_production.h"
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
#include "treasury/ui/edit_reglt_tiers.h"
#include "treasury/ui/edit_vir_fonds.h"
#include "treasury/ui/notes_screens.h"
#include "treasury/ui/service_purchase_screens.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/lookup_box.h"
#include "weighbridge/tickets.h"
#include "weighbridge/ui/bulletin_pesees_frm.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <chrono>
#include <optional>

namespace vorta::test::families {

namespace {

// One family as the cases see it: the menu command opening its list, its schema and the kind its list
// shows, how documents of the fiscal year are stored for it (each of one line, totalling 10.00,
// numbered from `first` on), and its list's footer over 150 of them.
struct Family
{
    const char* name;
    QString command;
    const documents::DocumentSchema& (*schema)();
    int kind;
    std::function<void(db::Transaction&, int count, int first)> store;
    const char* footer; // over 150 documents
    // "Annuler" of the entry screen gives a change up; where it serves new documents only (sales),
    // a change is left by Escape.
    bool cancelsChanges = true;
    // What the company file needs before a document of the family is added; none: nothing.
    std::function<void(db::Transaction&)> prepare = {};
};

void storeTransfers(db::Transaction& tr, int count, int first)
{
    StockDocuments docs(tr);
    for (int n = 1; n <= count; ++n) {
        TransferLine l;
        l.number = QString::number(first + n - 1);
        l.date = QDate(2026, 2, 1).addDays(n % 28);
        l.quantity = 1;
        docs.transfer(l);
    }
    db::executeSql(tr, "UPDATE ENTETE_TRANSFERT SET TOTAL_HT = 10");
}

void storeEntries(db::Transaction& tr, int kind, int count, int first)
{
    StockDocuments docs(tr);
    for (int n = 1; n <= count; ++n) {
        EntryLine l;
        l.kind = kind;
        l.number = QString::number(first + n - 1);
        l.date = QDate(2026, 2, 1).addDays(n % 28);
        l.quantity = 1;
        docs.entry(l);
    }
    db::executeSql(tr,
                   "UPDATE ENTETE_ENTREES SET TOTAL_HT = 10, TOTAL_TVA = 1.90, TOTAL_TTC = 11.90, "
                   "NET_A_PAYER = 11.90 WHERE NATURE_ENTREE = :K",
                   {{"K", kind}});
}

// Import files are listed by the date of their customs declaration.
void storeImportFiles(db::Transaction& tr, int count, int first)
{
    storeEntries(tr, purchases::kImportFile, count, first);
    db::executeSql(tr,
                   "UPDATE ENTETE_ENTREES SET DATE_D10 = DATE_FACT, NUM_D10 = NUM_DOS, MONTANT_DEVISE = 4, "
                   "CV_D10 = 12, TOTAL_D10_DA = 15, VALEUR_STOCK = 15 WHERE NATURE_ENTREE = 1");
}

void storeOtherExits(db::Transaction& tr, int count, int first)
{
    StockDocuments docs(tr);
    for (int n = 1; n <= count; ++n) {
        SaleLine l;
        l.kind = 10;
        l.number = QString::number(first + n - 1);
        l.date = QDate(2026, 2, 1).addDays(n % 28);
        l.quantity = 1;
        docs.sale(l);
    }
    // The flags an entry screen's new header carries, which the list's query asks for.
    db::executeSql(tr, "UPDATE ENTETE_SORTIES SET TOTAL_CONSOMMATION = 10, F_POSE = 0, REFACTION = 0 "
                       "WHERE NATURE_SORTIE = 10");
}

const Family kFamilies[] = {
    {"Transfers", QStringLiteral("Bonsdetransfert1Click"), stock::transferSchema, 0, storeTransfers,
     "Nombre de facture = 150    TOTAL H.T. : 1 500.00"},
    {"Purchases", purchases::purchaseKinds().at(purchases::kPurchase).command, purchases::purchaseSchema,
     purchases::kPurchase,
     [](db::Transaction& tr, int n, int first) { storeEntries(tr, purchases::kPurchase, n, first); },
     "Nombre de facture = 150    TOTAL H.T. : 1 500.00    TOTAL TVA : 285.00    TOTAL T.T.C. : 1 785.00    "
     "NET A PAYER : 1 785.00"},
    {"OtherExits", QStringLiteral("Autressorties1Click"), stock::otherExitSchema, 10, storeOtherExits,
     "150   TOTAL : 1 500.00"},
    {"OtherEntries", QStringLiteral("AutresEntres1Click"), stock::otherEntrySchema, 10,
     [](db::Transaction& tr, int n, int first) { storeEntries(tr, 10, n, first); }, "150   TOTAL : 1 500.00"},
};

// Transformation sheets: entry documents of kind 3 of TYPE_PRODUCTION 2.
void storeProductionSheets(db::Transaction& tr, int count, int first)
{
    storeEntries(tr, production::kProductionKind, count, first);
    db::executeSql(tr, "UPDATE ENTETE_ENTREES SET TYPE_PRODUCTION = 2 WHERE NATURE_ENTREE = 3");
}

// Tile sheets of one stage: entry documents of kind 3 of TYPE_PRODUCTION 4 (press) or 5 (polishing).
template <int Stage> void storeTileSheets(db::Transaction& tr, int count, int first)
{
    storeEntries(tr, production::kProductionKind, count, first);
    db::executeSql(tr, "UPDATE ENTETE_ENTREES SET TYPE_PRODUCTION = :T WHERE NATURE_ENTREE = 3",
                   {{"T", Stage}});
}

void PrintTo(const Family& f, std::ostream* os)
{
    *os << f.name;
}

void storeSales(db::Transaction& tr, int count, int first)
{
    StockDocuments docs(tr);
    for (int n = 1; n <= count; ++n) {
        SaleLine l;
        l.kind = 1;
        l.number = QString::number(first + n - 1);
        l.date = QDate(2026, 2, 1).addDays(n % 28);
        l.quantity = 1;
        docs.sale(l);
    }
    db::executeSql(tr,
                   "UPDATE ENTETE_SORTIES SET F_POSE = 0, REFACTION = 0, TOTAL_HT = 10, TOTAL_TVA = 1.90, "
                   "TOTAL_TTC = 11.90, TOTAL_FACTURE = 11.90 WHERE NATURE_SORTIE = 1");
}

void storeProformas(db::Transaction& tr, int count, int first)
{
    for (int n = 1; n <= count; ++n) {
        const QVariant id = db::selectValue(tr, "SELECT GEN_ID(PROFORMA_ID_PROF_GEN, 1) FROM RDB$DATABASE");
        db::executeSql(tr,
                       "INSERT INTO PROFORMA (ID_PROF, NUM_FACT, DATE_FACT, ID_CLIENT, TOTAL_HT, LOCKED) "
                       "VALUES (:ID, :N, :D, 1, 10, 1)",
                       {{"ID", id}, {"N", first + n - 1}, {"D", QDate(2026, 2, 1).addDays(n % 28)}});
        db::executeSql(
            tr,
            "INSERT INTO LIGNES_PROFORMA (ID_L_PROF, ID_ENTET, ID_CLIENT, ID_ART, QTE, PRIX_U, HT) "
            "VALUES (GEN_ID(LIGNES_PROFORMA_ID_L_PROF_GEN, 1), :ID, 1, 1, 1, 10, 10)",
            {{"ID", id}});
    }
}

void storeSupplierOrders(db::Transaction& tr, int count, int first)
{
    for (int n = 1; n <= count; ++n) {
        const QVariant id =
            db::selectValue(tr, "SELECT GEN_ID(ENTET_BC_F_ID_ENT_BD_F_GEN, 1) FROM RDB$DATABASE");
        db::executeSql(tr,
                       "INSERT INTO ENTET_BC_F (ID_ENT_BD_F, NUM_BC, DATE_BC, ID_TIER, TOTAL_HT, TOTAL_TVA, "
                       "TOTAL_TTC, TIMBRE, TOTAL_BCF, ID_REGLEMENT, LOCKED) "
                       "VALUES (:ID, :N, :D, 10, 10, 1.90, 11.90, 0, 11.90, 1, 1)",
                       {{"ID", id}, {"N", first + n - 1}, {"D", QDate(2026, 2, 1).addDays(n % 28)}});
        db::executeSql(
            tr,
            "INSERT INTO BC_F (ID_BC_F, ID_ENTET, ID_FOUR, ID_ART, TAUX_TVA, QTE, P_U_6, HT, TVA, TTC) "
            "VALUES (GEN_ID(BC_F_ID_BC_F_GEN, 1), :ID, 10, 1, 19, 1, 10, 10, 1.90, 11.90)",
            {{"ID", id}});
    }
}

const Family kSupplierOrders{"SupplierOrders",
                             QStringLiteral("Bonsdecommandes1Click"),
                             purchases::supplierOrderSchema,
                             0,
                             storeSupplierOrders,
                             "Nombre de facture = 150    TOTAL H.T. : 1 500.00    TOTAL TVA : 285.00    "
                             "TOTAL T.T.C. : 1 785.00"};

void storeSettlements(db::Transaction& tr, int count, int first)
{
    for (int n = 1; n <= count; ++n)
        db::executeSql(tr,
                       "INSERT INTO REGL_TIERS (ID_REGL, DATE_REGT, ID_CPTE, ID_TIER, TYPE_REGT, MONTANT, "
                       "NUM_PIECE) VALUES (GEN_ID(REGL_TIERS_ID_REGL_GEN, 1), :D, 1, 1, 1, 10, :N)",
                       {{"D", QDate(2026, 2, 1).addDays(n % 28)}, {"N", first + n - 1}});
}

void storeExpenses(db::Transaction& tr, int count, int first)
{
    for (int n = 1; n <= count; ++n)
        db::executeSql(tr,
                       "INSERT INTO DEPENSES (ID_DEP, DATE_DEP, ID_CPTE, MONTANT, NUM_DEP) "
                       "VALUES (GEN_ID(DEPENSES_ID_DEP_GEN, 1), :D, 1, 10, :N)",
                       {{"D", QDate(2026, 2, 1).addDays(n % 28)}, {"N", first + n - 1}});
}

void storeReceipts(db::Transaction& tr, int count, int first)
{
    for (int n = 1; n <= count; ++n)
        db::executeSql(tr,
                       "INSERT INTO RECETTES (ID_REC, DATE_REC, ID_CPTE, MONTANT, NUM_REC) "
                       "VALUES (GEN_ID(RECETTES_ID_REC_GEN, 1), :D, 1, 10, :N)",
                       {{"D", QDate(2026, 2, 1).addDays(n % 28)}, {"N", first + n - 1}});
}

// A second treasury account, so that a transfer has somewhere to go.
void addBankAccount(db::Transaction& tr)
{
    db::executeSql(tr, "UPDATE OR INSERT INTO COMPTES_TRESORIE (ID_CPTE, CPTE, NOM_CPTE, REG_V_C) "
                       "VALUES (2, '512', 'Banque', 1) MATCHING (ID_CPTE)");
}

void storeFundTransfers(db::Transaction& tr, int count, int first)
{
    addBankAccount(tr);
    for (int n = 1; n <= count; ++n)
        db::executeSql(tr,
                       "INSERT INTO VIR_FONDS (ID_VIR, NUM_VIR_FOND, DATE_OPER, ID_COMPTE_CREDIT, "
                       "ID_COMPTE_DEBIT, LIBELLE, MONTANT, LOCKED) VALUES (GEN_ID(VIR_FONDS_ID_VIR_GEN, 1), "
                       ":N, :D, 1, 2, 'Versement', 10, 1)",
                       {{"D", QDate(2026, 2, 1).addDays(n % 28)}, {"N", first + n - 1}});
}

// Purchases of services: entry headers of kind 5 without lines.
void storeServicePurchases(db::Transaction& tr, int count, int first)
{
    for (int n = 1; n <= count; ++n)
        db::executeSql(tr,
                       "INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_DOS, NUM_FACT, DATE_FACT, "
                       "ID_FOURN, DENOMINATION, STOCKER, TOTAL_HT, TOTAL_TVA, TOTAL_TTC, NET_A_PAYER) VALUES "
                       "(GEN_ID(ENTETE_ENTREES_ID_ENT_ENT_GEN, 1), 5, :N, :N, :D, 10, 'Fournisseur', 0, 10, "
                       "1.90, 11.90, 11.90)",
                       {{"D", QDate(2026, 2, 1).addDays(n % 28)}, {"N", first + n - 1}});
}

// The families whose list screen the cases below open: the ones above, the sales invoices, the
// proformas (which have no closing: VEROUILLE is not theirs), the customer payments, the fund
// transfers and the purchases of services (none of the three has lines).
const Family kListFamilies[] = {
    kFamilies[0],
    kFamilies[1],
    kFamilies[2],
    kFamilies[3],
    {"Sales", sales::salesKind(1).command, sales::salesSchema, 1, storeSales,
     "Nombre de facture = 150    TOTAL H.T. : 1 500.00    TOTAL TVA : 285.00    TOTAL T.T.C. : 1 785.00    "
     "TIMBRE : 0.00    REMISE : 0.00    NET A PAYER : 1 785.00",
     false},
    {"Proformas", QStringLiteral("Proformas1Click"), sales::proformaSchema, 0, storeProformas,
     "Nombre de facture = 150    TOTAL H.T. : 1 500.00    TOTAL TVA : 0.00    TOTAL T.T.C. : 0.00    "
     "TIMBRE : 0.00    TOTAL FACTURE : 0.00    REMISE : 0.00"},
    {"CustomerPayments", treasury::settlementKinds().at(treasury::settlement_kinds::CustomerPayment).command,
     treasury::settlementSchema, treasury::settlement_kinds::CustomerPayment, storeSettlements,
     "REMISE : 0.00    MONTANT : 1 500.00"},
    {"FundTransfers", QStringLiteral("Virementdefonds1Click"), treasury::fundTransferSchema, 0,
     storeFundTransfers, "1 500.00"},
    {"ServicePurchases", treasury::servicePurchaseKind().command, treasury::servicePurchaseSchema,
     treasury::kServicePurchase, storeServicePurchases,
     "Nombre de facture = 150    TOTAL H.T. : 1 500.00    TOTAL TVA : 285.00    TOTAL T.T.C. : 1 785.00    "
     "TIMBRE : 0.00    NET A PAYER : 1 785.00    REMISE : 0.00"},
    // The lot sales invoices: the sales invoices listed and entered lot by lot.
    {"LotSales", sales::lots::lotSalesKind(1).command, sales::lots::lotSalesSchema, 1, storeSales,
     "Nombre de facture = 150    TOTAL H.T. : 1 500.00    TOTAL TVA : 285.00    TOTAL T.T.C. : 1 785.00    "
     "TIMBRE : 0.00    REMISE : 0.00    NET A PAYER : 1 785.00",
     false},
    // The tile sheets of the press and of polishing: production sheets of TYPE_PRODUCTION 4 and 5.
    {"TilePressSheets", QStringLiteral("Presse1Click"), production::tileSchema, production::kProductionKind,
     storeTileSheets<production::kTilePress>, "Nombre de facture = 150"},
    {"TilePolishingSheets", QStringLiteral("Ponage1Click"), production::tileSchema,
     production::kProductionKind, storeTileSheets<production::kTilePolishing>, "Nombre de facture = 150"},
};

void storeExpenseNotes(db::Transaction& tr, int count, int first)
{
    for (int n = 1; n <= count; ++n) {
        const QVariant id =
            db::selectValue(tr, "SELECT GEN_ID(NOTES_DEPENSES_ID_NOTE_DEP_GEN, 1) FROM RDB$DATABASE");
        db::executeSql(
            tr,
            "INSERT INTO NOTES_DEPENSES (ID_NOTE_DEP, NUM_NOTE_DEP, DATE_NOTE_DEP, MONTANT_NOTE_DEP, "
            "LIBELLE_NOTE_DEP) VALUES (:ID, :N, :D, 10, 'Fournitures')",
            {{"ID", id},
             {"N", QStringLiteral("%1").arg(first + n - 1, 5, 10, QLatin1Char('0'))},
             {"D", QDate(2026, 2, 1).addDays(n % 28)}});
        db::executeSql(tr,
                       "INSERT INTO DET_NTE_DEP (ID_DET, ID_ENTET, DESIGNATION, QTE, MONTANT) "
                       "VALUES (GEN_ID(DET_NTE_DEP_ID_DET_GEN, 1), :ID, 'Papier', 1, 10)",
                       {{"ID", id}});
    }
}

void storeReceiptNotes(db::Transaction& tr, int count, int first)
{
    for (int n = 1; n <= count; ++n)
        db::executeSql(
            tr,
            "INSERT INTO NOTES_RECETTES (ID_NOTE_REC, NUM_NOTE_REC, DATE_NOTE_REC, MONTANT_NOTE_REC, "
            "LIBELLE_NOTE_REC) VALUES (GEN_ID(NOTES_RECETTES_ID_NOTE_REC_GEN, 1), :N, :D, 10, 'Vente')",
            {{"N", QStringLiteral("%1").arg(first + n - 1, 5, 10, QLatin1Char('0'))},
             {"D", QDate(2026, 2, 1).addDays(n % 28)}});
}

// The notes have no lock: every list case but the lock's.
const Family kNoteFamilies[] = {
    {"ExpenseNotes", QStringLiteral("Notesdedepenses1Click"), treasury::expenseNoteSchema, 0,
     storeExpenseNotes, "NUM = 150    MONTANTS : 1 500.00"},
    {"ReceiptNotes", QStringLiteral("Notesdencaissement1Click"), treasury::receiptNoteSchema, 0,
     storeReceiptNotes, "NUM = 150    MONTANTS : 1 500.00"},
};

// The extraction sheets and the derived-product sheets: production sheets of their own variant.
void storeSheetsOfVariant(db::Transaction& tr, int variant, int count, int first)
{
    storeEntries(tr, production::kProductionKind, count, first);
    db::executeSql(tr, "UPDATE ENTETE_ENTREES SET TYPE_PRODUCTION = :T WHERE NATURE_ENTREE = 3",
                   {{"T", variant}});
}

// "Ajouter" of a production list needs the settings' two production depots.
void productionDepots(db::Transaction& tr)
{
    db::executeSql(tr, "UPDATE PARAMETRES SET ID_DEPOT_PF = 1, ID_DEPOT_MT = 1");
}

const Family kExtractionFamilies[] = {
    {"ExtractionSheets", QStringLiteral("Fichedeproduction1Click"), production::productionSchema,
     production::kProductionKind,
     [](db::Transaction& tr, int n, int first) { storeSheetsOfVariant(tr, 3, n, first); },
     "Nombre de facture = 150    1 500.00    00.00", true, productionDepots},
    {"DerivedSheets", QStringLiteral("Fichesdeproduction1Click"), production::productionSchema,
     production::kProductionKind,
     [](db::Transaction& tr, int n, int first) { storeSheetsOfVariant(tr, 7, n, first); },
     "Nombre de facture = 150    1 500.00    00.00", true, productionDepots},
};

// Weighbridge tickets of one load each (tare 10, gross 30), numbered as the register numbers them.
void storeTickets(db::Transaction& tr, int count, int first)
{
    for (int n = 1; n <= count; ++n)
        db::executeSql(
            tr,
            "INSERT INTO BULLETIN_PESEES (ID_BUL, NUM_BUL, ID_CAMION, ID_CLIENT, ID_ARTICLE, TARE, "
            "BRUTE, NET, DATE_TARE, DATE_BRUTE, LOCKED, ACHAT_VENTE, IS_TARED, IS_WEIGHTED, "
            "IS_AUTO, IS_TRANSERED) VALUES (GEN_ID(BULLETIN_PESEES_ID_BUL_GEN, 1), :N, 1, 1, 1, "
            "10, 30, 20, :D, :D, 1, 1, 1, 1, 1, 0)",
            {{"D", QDateTime(QDate(2026, 2, 1).addDays(n % 28), QTime(8, 0))},
             {"N", QStringLiteral("%1").arg(first + n - 1, 5, 10, QLatin1Char('0'))}});
}

// The weighbridge tickets: their register lists and enters them on one screen, so the cases of an
// entry screen of its own (a new document given up or saved, a change relocked on return, the lines
// shown) are not theirs, and neither is the fiscal-year check (a ticket is dated when it is weighed).
const Family kTickets{
    "WeighbridgeTickets", QStringLiteral("Bacule1Click"), weighbridge::ticketSchema, 0, storeTickets, ""};

const Family kEditedFamilies[] = {
    kListFamilies[0],       kListFamilies[1],       kListFamilies[2], kListFamilies[3],  kListFamilies[4],
    kListFamilies[5],       kListFamilies[6],       kListFamilies[7], kListFamilies[8],  kNoteFamilies[0],
    kNoteFamilies[1],       kListFamilies[9],       kSupplierOrders,  kListFamilies[10], kListFamilies[11],
    kExtractionFamilies[0], kExtractionFamilies[1],
};

// Every list screen's footer: the families above and the purchase credit notes, a list of their own.
const Family kFooterFamilies[] = {
    kListFamilies[0],
    kListFamilies[1],
    kListFamilies[2],
    kListFamilies[3],
    kListFamilies[4],
    kListFamilies[5],
    kListFamilies[6],
    kListFamilies[7],
    kListFamilies[8],
    kNoteFamilies[0],
    kNoteFamilies[1],
    {"PurchaseCreditNotes", purchases::purchaseKinds().at(purchases::kCreditNote).command,
     purchases::purchaseSchema, purchases::kCreditNote,
     [](db::Transaction& tr, int n, int first) { storeEntries(tr, purchases::kCreditNote, n, first); },
     "Nombre de facture = 150    TOTAL H.T. : 1 500.00    TOTAL TVA : 285.00    TOTAL T.T.C. : 1 785.00    "
     "NET A PAYER : 1 785.00"},
    {"ProductionSheets", QStringLiteral("Production2Click"), production::productionSchema,
     production::kProductionKind, storeProductionSheets, "150"},
    {"ImportFiles", QStringLiteral("Imoprtation1Click"), purchases::importFileSchema, purchases::kImportFile,
     storeImportFiles,
     "Nombre de dossiers = 150    MNT DEVISE : 600.00    FRET : 0.00    C.V. DINARS : 1 800.00    D.D. : "
     "0.00    "
     "TRANSPORT : 0.00    TRANSIT : 0.00    AUTRES : 0.00    TOTAL IMPORT : 2 250.00    FRET DA : 0.00    "
     "CHARGES : 0.00    EN STOCK : 2 250.00    ECART : 0.00    PRECOMPTES : 0.00"},
    kListFamilies[9],
    kSupplierOrders,
    kListFamilies[10],
    kListFamilies[11],
    kExtractionFamilies[0],
    kExtractionFamilies[1],
    // Not the weighbridge tickets: their register stands on the last ticket weighed, so its list has
    // fetched every row before the footer shows.
};

const Family kNumberedFamilies[] = {
    kListFamilies[0],
    kListFamilies[1],
    kListFamilies[2],
    kListFamilies[3],
    kListFamilies[4],
    kListFamilies[5],
    kListFamilies[6],
    kListFamilies[7],
    kListFamilies[8],
    kNoteFamilies[0],
    kNoteFamilies[1],
    {"Expenses", QString(), treasury::expenseSchema, 0, storeExpenses, ""},
    {"Receipts", QString(), treasury::receiptSchema, 0, storeReceipts, ""},
    kFooterFamilies[12],
    kListFamilies[9],
    kSupplierOrders,
    kListFamilies[10],
    kExtractionFamilies[0],
    kExtractionFamilies[1],
    kTickets,
};

// The families whose list keeps a locked document from change and deletion: those with a list screen
// and the weighbridge tickets.
const Family kLockedFamilies[] = {
    kListFamilies[0],  kListFamilies[1],  kListFamilies[2], kListFamilies[3], kListFamilies[4],
    kListFamilies[5],  kListFamilies[6],  kListFamilies[7], kListFamilies[8], kListFamilies[9],
    kListFamilies[10], kListFamilies[11], kTickets,
};

// The families whose list deletes a free document: those with an entry screen and the tickets.
const Family kDeletedFamilies[] = {
    kEditedFamilies[0],  kEditedFamilies[1],  kEditedFamilies[2],
    kEditedFamilies[3],  kEditedFamilies[4],  kEditedFamilies[5],
    kEditedFamilies[6],  kEditedFamilies[7],  kEditedFamilies[8],
    kEditedFamilies[9],  kEditedFamilies[10], kEditedFamilies[11],
    kEditedFamilies[12], kEditedFamilies[13], kEditedFamilies[14],
    kEditedFamilies[15], kEditedFamilies[16], kTickets,
};

// A family's list as the cases drive it: a list screen of its own, or the weighbridge tickets' register,
// whose list and entry share one screen.
struct ListDriver
{
    data::Dataset* documents = nullptr;
    QLabel* footer = nullptr;
    QAbstractButton* modify = nullptr;
    QAbstractButton* remove = nullptr;
    std::function<int(const QString& field)> column;
    std::function<void(int column)> doubleClick;
    std::function<void()> close;

    explicit operator bool() const { return documents != nullptr; }
};

ListDriver listOf(QDialog& d)
{
    if (auto* list = qobject_cast<widgets::DocumentListScreen*>(&d))
        return {&list->documentsGrid->dataset(),
                list->documentsFooter,
                list->MODIFIER,
                list->SUPPRIMER,
                [list](const QString& field) { return list->documentColumn(field); },
                [list](int column) { list->documentsDblClick(column); },
                [list] { list->cxButton4Click(); }};
    if (auto* reg = qobject_cast<weighbridge::ui::TBULLETIN_PESEES_FRM*>(&d)) {
        widgets::DatasetGrid* grid = reg->BULLETIN_PESEE;
        return {&grid->dataset(),
                reg->footer,
                reg->MODIFIERBtn,
                reg->SUPPRIMERbtn,
                [grid](const QString& field) {
                    for (int c = 0; c < grid->columnsModel()->columnCount(); ++c)
                        if (grid->columnsModel()->column(c).field == field)
                            return c;
                    return -1;
                },
                [grid](int column) {
                    emit grid->doubleClicked(grid->model()->index(grid->dataset().recNo(), column));
                },
                [reg] { reg->cxButton5Click(); }};
    }
    return {};
}

class DocumentFamilyContract : public FamilyFixture, public ::testing::WithParamInterface<Family>
{
};

std::string familyName(const ::testing::TestParamInfo<Family>& info)
{
    return info.param.name;
}

} // namespace

// The list opens on its first packet of documents; its footer still counts and sums every document of
// the period, as the server does over the list's own query.
TEST_P(DocumentFamilyContract, TheListFooterTotalsEveryDocumentBeyondTheFirstFetch)
{
    const Family& family = GetParam();
    const int count = 150; // more than one packet of the list's rows
    family.store(dm->TR_VORTA, count, 1);
    dm->TR_VORTA.commitRetaining();
    QString footer;
    int fetched = -1;
    onScreen = [&](QDialog& d) {
        const ListDriver list = listOf(d);
        ASSERT_TRUE(list) << d.objectName().toStdString();
        QApplication::processEvents();
        footer = list.footer->text();
        fetched = list.documents->recordCount();
    };
    run(family.command);
    EXPECT_LT(fetched, count) << "the list is expected to open on its first rows only";
    EXPECT_EQ(footer.toStdString(), family.footer);
}

INSTANTIATE_TEST_SUITE_P(Families, DocumentFamilyContract, ::testing::ValuesIn(kFooterFamilies), familyName);

namespace {

// The family's documents and lines as the company database holds them: through the list's own
// transaction, and as another workstation sees them (committed only).
struct Counts
{
    int headers = 0, lines = 0;
    bool operator==(const Counts&) const = default;
};

void PrintTo(const Counts& c, std::ostream* os)
{
    *os << c.headers << " documents, " << c.lines << " lines";
}

class FamilyDocuments : public FamilyFixture
{
protected:
    void SetUp() override
    {
        FamilyFixture::SetUp();
        if (family().prepare) {
            family().prepare(dm->TR_VORTA);
            dm->TR_VORTA.commitRetaining();
            dm->PARAMETRES().close();
            dm->PARAMETRES().open();
        }
    }
    const documents::DocumentSchema& schema() const { return family().schema(); }
    virtual const Family& family() const = 0;

    QString headersOfFamily() const
    {
        const documents::DocumentSchema& s = schema();
        return s.kind.isEmpty()
                   ? s.headerTable
                   : QStringLiteral("%1 WHERE %2 = %3").arg(s.headerTable, s.kind).arg(family().kind);
    }
    QString headersSql() const { return QStringLiteral("SELECT COUNT(*) FROM %1").arg(headersOfFamily()); }
    // A family without lines counts none.
    QString linesSql() const
    {
        return schema().linesTable.isEmpty()
                   ? QStringLiteral("SELECT 0 FROM RDB$DATABASE")
                   : QStringLiteral("SELECT COUNT(*) FROM %1").arg(schema().linesTable);
    }
    // `documents` stored of one line each, as the family's store writes them.
    Counts stored(int documents) const { return {documents, schema().linesTable.isEmpty() ? 0 : documents}; }

    Counts own()
    {
        return {db::selectValue(dm->TR_VORTA, headersSql()).toInt(),
                db::selectValue(dm->TR_VORTA, linesSql()).toInt()};
    }
    QVariant committed(const QString& sql)
    {
        db::Database other;
        other.setParams(embeddedParams(copies.company));
        other.connect();
        db::Transaction tr(other);
        const QVariant v = db::selectValue(tr, sql);
        tr.rollback();
        return v;
    }
    Counts committedCounts() { return {committed(headersSql()).toInt(), committed(linesSql()).toInt()}; }

    // One document of the family with its line, stored and committed with its lock and closing.
    QVariant storeOne(int locked, int closed)
    {
        family().store(dm->TR_VORTA, 1, 1);
        const documents::DocumentSchema& s = schema();
        // A family without a lock (notes) stores its documents free.
        if (s.locked.isEmpty()) {
        } else if (s.closed.isEmpty())
            exec(QStringLiteral("UPDATE %1 SET %2 = :L").arg(s.headerTable, s.locked), {{"L", locked}});
        else
            exec(QStringLiteral("UPDATE %1 SET %2 = :L, %3 = :C").arg(s.headerTable, s.locked, s.closed),
                 {{"L", locked}, {"C", closed}});
        dm->TR_VORTA.commitRetaining();
        return db::selectValue(dm->TR_VORTA,
                               QStringLiteral("SELECT MAX(%1) FROM %2").arg(s.key, s.headerTable));
    }
    QVariant committedOf(const QString& column, const QVariant& id)
    {
        return committed(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4")
                             .arg(column, schema().headerTable, schema().key, id.toString()));
    }

    static QAbstractButton* button(QWidget& w, const QString& caption)
    {
        for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
            if (b->text().remove('&') == caption && b->isVisible())
                return b;
        return nullptr;
    }
    // Leaves the entry screen as the user gives a document up, the abandon confirmation answered yes.
    static void giveUp(QDialog& entry, bool byEscape, ScriptedInteraction& ui)
    {
        ui.confirmAnswers = {true};
        QApplication::setActiveWindow(&entry);
        QApplication::processEvents();
        if (byEscape) {
            QWidget* focus = entry.focusWidget() ? entry.focusWidget() : &entry;
            QTest::keyClick(focus, Qt::Key_Escape);
        } else {
            QAbstractButton* cancel = button(entry, QStringLiteral("Annuler"));
            ASSERT_NE(cancel, nullptr) << "no \"Annuler\" on " << entry.objectName().toStdString();
            cancel->click();
        }
        QApplication::processEvents();
        EXPECT_FALSE(entry.isVisible()) << "the entry screen stayed open";
    }
};

class FamilyDocument : public FamilyDocuments, public ::testing::WithParamInterface<Family>
{
protected:
    const Family& family() const override { return GetParam(); }
};

// The numbered families: those with a list screen; the settlements numbered per kind of settlement.
class SeriesNumbering : public FamilyDocument
{
};

// The families whose list locks documents, through their list screen or register.
class LockedDocument : public FamilyDocument
{
};

// How the user leaves the entry screen of a new document without saving it.
enum class GivenUpBy { Cancel, Escape };

class NewDocumentGivenUp : public FamilyDocuments,
                           public ::testing::WithParamInterface<std::tuple<Family, GivenUpBy>>
{
protected:
    const Family& family() const override { return std::get<0>(GetParam()); }
};

// Answer to "Confirmer la suppression".
class DocumentDeletion : public FamilyDocuments,
                         public ::testing::WithParamInterface<std::tuple<Family, bool>>
{
protected:
    const Family& family() const override { return std::get<0>(GetParam()); }
};

} // namespace

// "Ajouter" then "Annuler" or Escape: whatever the family stored for the new document when it was
// added (a transfer, an other exit or entry are stored at once, numbered or not) goes again, lines
// included, and nothing of it is committed.
TEST_P(NewDocumentGivenUp, NothingOfTheNewDocumentIsLeft)
{
    const auto& [family, by] = GetParam();
    const Counts before = own();
    bool entryShown = false;
    onScreen = [&](QDialog& d) {
        if (auto* list = qobject_cast<widgets::DocumentListScreen*>(&d)) {
            QApplication::processEvents();
            list->AJOUTER->click();
            return;
        }
        ASSERT_NE(qobject_cast<widgets::EntryForm*>(&d), nullptr) << d.objectName().toStdString();
        entryShown = true;
        QApplication::processEvents();
        giveUp(d, by == GivenUpBy::Escape, ui);
    };
    run(family.command);
    EXPECT_TRUE(entryShown);
    EXPECT_EQ(own(), before);
    EXPECT_EQ(committedCounts(), before);
}

INSTANTIATE_TEST_SUITE_P(Families, NewDocumentGivenUp,
                         ::testing::Combine(::testing::ValuesIn(kEditedFamilies),
                                            ::testing::Values(GivenUpBy::Cancel, GivenUpBy::Escape)),
                         [](const ::testing::TestParamInfo<std::tuple<Family, GivenUpBy>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == GivenUpBy::Cancel ? "_Annuler" : "_Escape");
                         });

// "Modifier" opens the entry screen on a free document (LOCKED 0) in edit; once the screen is left
// ("Annuler", or Escape where "Annuler" serves new documents only) the list locks it again and
// commits, so other workstations see it locked.
TEST_P(FamilyDocument, ModifyingAFreeDocumentLocksItAgainOnReturn)
{
    const QVariant id = storeOne(0, 0);
    bool entryShown = false;
    onScreen = [&](QDialog& d) {
        if (auto* list = qobject_cast<widgets::DocumentListScreen*>(&d)) {
            QApplication::processEvents();
            ASSERT_TRUE(list->documentsGrid->dataset().locate(schema().key, id));
            list->MODIFIER->click();
            return;
        }
        ASSERT_NE(qobject_cast<widgets::EntryForm*>(&d), nullptr) << d.objectName().toStdString();
        entryShown = true;
        data::Dataset& h = dm->ds(schema().headerDataset);
        EXPECT_TRUE(h.isEditing());
        EXPECT_EQ(h.field(schema().key).value(), id);
        if (!GetParam().cancelsChanges) {
            QAbstractButton* cancel = button(d, QStringLiteral("Annuler"));
            ASSERT_NE(cancel, nullptr);
            EXPECT_FALSE(cancel->isEnabled());
        }
        giveUp(d, !GetParam().cancelsChanges, ui);
    };
    run(GetParam().command);
    EXPECT_TRUE(entryShown);
    EXPECT_EQ(committedOf(schema().locked, id).toInt(), 1);
    EXPECT_EQ(committed(headersSql()).toInt(), 1);
}

// The list opens standing on its first document with that document's lines shown, before the user
// moves to any row.
TEST_P(FamilyDocument, TheListOpensWithTheLinesOfItsFirstDocument)
{
    if (schema().linesDataset.isEmpty())
        GTEST_SKIP() << "a family without lines";
    const QVariant id = storeOne(1, 0);
    dm->ds(schema().linesDataset).close();
    bool shown = false;
    onScreen = [&](QDialog& d) {
        auto* list = qobject_cast<widgets::DocumentListScreen*>(&d);
        ASSERT_NE(list, nullptr) << d.objectName().toStdString();
        shown = true;
        QApplication::processEvents();
        // The tile sheets' lists show their documents only.
        if (!list->linesGrid) {
            list->cxButton4Click();
            return;
        }
        data::Dataset& lines = list->linesGrid->dataset();
        EXPECT_TRUE(lines.isActive());
        EXPECT_EQ(lines.recordCount(), 1);
        if (lines.isActive() && lines.recordCount() > 0)
            EXPECT_EQ(lines.field(schema().lineHeaderKey).value(), id);
        list->cxButton4Click();
    };
    run(GetParam().command);
    EXPECT_TRUE(shown);
}

// A closed document (VEROUILLE 1, locked): "Modifier" shows no entry screen, "Supprimer" deletes
// nothing, and a user without the VEROUILLER right cannot unlock it on the lock column. A family
// without closing (proformas) keeps a locked document from both the same way, and its lock column
// frees it for anyone.
TEST_P(LockedDocument, AClosedDocumentIsNeitherChangedNorDeleted)
{
    db::executeSql(dm->T_GEST_DOS, "UPDATE USERS SET VEROUILLER = 0");
    dm->T_GEST_DOS.commitRetaining();
    const QVariant id = storeOne(1, 1);
    bool entryShown = false;
    onScreen = [&](QDialog& d) {
        const ListDriver list = listOf(d);
        if (!list) {
            entryShown = true;
            d.reject();
            return;
        }
        QApplication::processEvents();
        ASSERT_TRUE(list.documents->locate(schema().key, id));
        list.modify->click();
        list.remove->click();
        const int lockColumn = list.column(schema().locked);
        ASSERT_GE(lockColumn, 0);
        list.doubleClick(lockColumn);
    };
    run(GetParam().command);
    EXPECT_FALSE(entryShown);
    EXPECT_FALSE(ui.messages.contains(documents::deleteQuestion(schema())));
    // A family whose lock needs the right keeps every locked document as the others keep a closed one.
    const bool closes = !schema().closed.isEmpty() || schema().lockNeedsRight;
    EXPECT_EQ(ui.messages.contains(QString::fromUtf8(documents::list_texts::kClosedDocument)), closes)
        << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(committedOf(schema().locked, id).toInt(), closes ? 1 : 0);
    EXPECT_EQ(committedCounts(), stored(1));
}

// "Supprimer" on a free document asks "Confirmer la suppression": Yes removes it with its lines and
// commits; No keeps both.
TEST_P(DocumentDeletion, DeletingAsksAndTakesTheLinesAlong)
{
    const auto& [family, yes] = GetParam();
    const QVariant id = storeOne(0, 0);
    onScreen = [&](QDialog& d) {
        const ListDriver list = listOf(d);
        ASSERT_TRUE(list) << d.objectName().toStdString();
        QApplication::processEvents();
        ASSERT_TRUE(list.documents->locate(schema().key, id));
        ui.confirmAnswers = {yes};
        list.remove->click();
    };
    run(family.command);
    EXPECT_TRUE(ui.messages.contains(documents::deleteQuestion(schema())))
        << ui.messages.join(" | ").toStdString();
    const Counts left = stored(yes ? 0 : 1);
    EXPECT_EQ(own(), left);
    EXPECT_EQ(committedCounts(), left);
}

INSTANTIATE_TEST_SUITE_P(Families, DocumentDeletion,
                         ::testing::Combine(::testing::ValuesIn(kDeletedFamilies), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Family, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_Yes" : "_No");
                         });

namespace {

// The families with an entry screen, and the receipts, whose list adds a document through theirs.
std::vector<Family> numberedAtAdd()
{
    std::vector<Family> all(std::begin(kEditedFamilies), std::end(kEditedFamilies));
    all.push_back(
        {"Receipts", QStringLiteral("Recettes1Click"), treasury::receiptSchema, 0, storeReceipts, ""});
    std::vector<Family> numbered;
    for (const Family& f : all)
        if (f.schema().life.newHeader == documents::NewHeader::Numbered)
            numbered.push_back(f);
    return numbered;
}

// Answer to the offer to remove the empty documents left.
class EmptyDocumentLeft : public FamilyDocuments,
                          public ::testing::WithParamInterface<std::tuple<Family, bool>>
{
protected:
    const Family& family() const override { return std::get<0>(GetParam()); }
};

} // namespace

// The program stops (killed, a power cut) while a new document of a family numbered at "Ajouter" is
// typed: what "Ajouter" committed stays, numbered and empty. A second workstation opening the list
// meanwhile is not offered the document being typed; the next opening once the program is gone offers
// to remove it: "Oui" removes it as "Annuler" would, "Non" keeps it.
TEST_P(EmptyDocumentLeft, TheNextOpeningOfTheListOffersToRemoveIt)
{
    const auto& [family, yes] = GetParam();
    const Counts before = committedCounts();
    QVariant id;
    QString number;
    std::size_t offeredElsewhere = 1;
    onScreen = [&](QDialog& d) {
        if (auto* list = qobject_cast<widgets::DocumentListScreen*>(&d)) {
            QApplication::processEvents();
            list->AJOUTER->click();
            return;
        }
        ASSERT_NE(qobject_cast<widgets::EntryForm*>(&d), nullptr) << d.objectName().toStdString();
        data::Dataset& h = dm->ds(schema().headerDataset);
        id = h.field(schema().key).value();
        number = h.field(schema().number).asString().trimmed();
        auto second = openDataModule(copies);
        offeredElsewhere = documents::emptyNumberedDocuments(*second, schema(), family.kind).size();
        // The program stops here: nothing after what "Ajouter" committed runs.
        throw Cancelled();
    };
    run(family.command);
    // What it had not committed goes with it.
    dm->TR_VORTA.rollbackRetaining();
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(offeredElsewhere, 0u) << "the document being typed was offered to another workstation";
    ASSERT_EQ(committedCounts().headers, before.headers + 1);

    ui.messages.clear();
    ui.confirmAnswers = {yes};
    bool shown = false;
    onScreen = [&](QDialog&) { shown = true; };
    run(family.command);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(
        ui.messages.contains(QString::fromUtf8(documents::list_texts::kEmptyDocumentsLeft).arg(number)))
        << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(committedCounts().headers, before.headers + (yes ? 0 : 1));
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3")
                            .arg(schema().headerTable, schema().key, id.toString()))
                  .toInt(),
              yes ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Families, EmptyDocumentLeft,
                         ::testing::Combine(::testing::ValuesIn(numberedAtAdd()), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Family, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_Oui" : "_Non");
                         });

// Two workstations on the company numbering a new document of the same kind at once: while the first
// holds the series (drawn, not yet committed) the second is refused rather than given the same
// number; once the first has stored and committed, the second draws the next one.
TEST_P(SeriesNumbering, TwoWorkstationsNumberingAtOnceGetConsecutiveNumbers)
{
    const Family& family = GetParam();
    db::executeSql(dm->T_GEST_DOS, "UPDATE LISTE_DOS SET NUM_FACT_MAGAZIN = 0");
    dm->T_GEST_DOS.commitRetaining();
    auto second = openDataModule(copies);
    second->setCurrentUserId(8);
    for (TDM* m : {dm.get(), second.get()}) {
        m->PARAMETRES().close();
        m->PARAMETRES().open();
        m->DOSSIERS().close();
        m->DOSSIERS().open();
    }

    const QString first = documents::drawDocumentNumber(*dm, schema(), family.kind, QVariant());
    try {
        documents::drawNumber(second->TR_VORTA, schema().numbering.perKind, family.kind, 0,
                              {1, std::chrono::milliseconds(0)});
        ADD_FAILURE() << "the second workstation drew a number while the first held the series";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.category(), db::ErrorCategory::LockConflict) << e.what();
    }
    family.store(dm->TR_VORTA, 1, first.toInt());
    dm->TR_VORTA.commitRetaining();

    const QString next = documents::drawDocumentNumber(*second, schema(), family.kind, QVariant());
    family.store(second->TR_VORTA, 1, next.toInt());
    second->TR_VORTA.commitRetaining();

    EXPECT_EQ(next.toInt(), first.toInt() + 1) << first.toStdString() << " then " << next.toStdString();
    EXPECT_EQ(committed(QStringLiteral("SELECT COUNT(DISTINCT %1) || ' ' || COUNT(*) FROM %2")
                            .arg(schema().number, headersOfFamily()))
                  .toString(),
              "2 2");
}

INSTANTIATE_TEST_SUITE_P(Families, FamilyDocument, ::testing::ValuesIn(kListFamilies), familyName);
INSTANTIATE_TEST_SUITE_P(Families, SeriesNumbering, ::testing::ValuesIn(kNumberedFamilies), familyName);
INSTANTIATE_TEST_SUITE_P(Families, LockedDocument, ::testing::ValuesIn(kLockedFamilies), familyName);

namespace {

void choose(QComboBox* box, int id)
{
    box->setFocus();
    QApplication::processEvents();
    const int i = box->findData(id);
    ASSERT_GE(i, 0) << box->objectName().toStdString();
    box->setCurrentIndex(i);
    emit box->activated(i);
    QApplication::processEvents();
}

void scan(QLineEdit* box, const char* code)
{
    box->setFocus();
    QTest::keyClicks(box, QLatin1String(code));
    QTest::keyClick(box, Qt::Key_Return);
    QApplication::processEvents();
}

void focusInto(QWidget* w)
{
    // The entry screen was opened from the list, which kept the keyboard: the user's click on the
    // entry screen gives it back to that window first.
    QApplication::setActiveWindow(w->window());
    w->window()->activateWindow();
    QApplication::processEvents();
    w->setFocus();
    QApplication::processEvents();
}

// The least each family's entry screen needs of the user before "Valider": its depots, its customer or
// supplier or its kind of movement, and one line of one tile (picked by its barcode where the screen has
// a barcode box); then the screen's "Valider".
struct SavedFamily
{
    Family family;
    std::function<void(FamilyFixture&, QDialog&)> fill;
    std::function<QAbstractButton*(QDialog&)> valider;
};

const SavedFamily kSavedFamilies[] = {
    {kFamilies[0],
     [](FamilyFixture& f, QDialog& d) {
         auto& e = static_cast<stock::ui::TEDIT_TRANSFERT&>(d);
         choose(e.DEPOT_1, 1);
         choose(e.DEPOT_2, 2);
         focusInto(e.DETAIL_VENTE);
         data::Dataset& l = e.entry().lines();
         ASSERT_TRUE(l.isEditing()) << f.ui.messages.join(" | ").toStdString();
         l.field("ID_ARTICLE").setValue(1);
         l.field("QUANTITE").setValue(1.0);
     },
     [](QDialog& d) -> QAbstractButton* { return static_cast<stock::ui::TEDIT_TRANSFERT&>(d).Valider; }},
    {kFamilies[1],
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
     [](QDialog& d) -> QAbstractButton* { return static_cast<purchases::ui::TEDIT_ACHAT&>(d).cxButton5; }},
    {kFamilies[2],
     [](FamilyFixture&, QDialog& d) {
         auto& e = static_cast<stock::ui::TEDITION_AUTRES_SORTIES&>(d);
         choose(e.TYPE_AUTRE_SORTIE, 1);
         choose(e.DEPOT, 1);
         scan(e.bare_code, "6130001");
     },
     [](QDialog& d) -> QAbstractButton* {
         return static_cast<stock::ui::TEDITION_AUTRES_SORTIES&>(d).Valider;
     }},
    {kFamilies[3],
     [](FamilyFixture&, QDialog& d) {
         auto& e = static_cast<stock::ui::TEDIT_AUTRES_ENTREES&>(d);
         choose(e.TYPE_AUTRE, 1);
         scan(e.bare_code, "6130001");
     },
     [](QDialog& d) -> QAbstractButton* {
         return static_cast<stock::ui::TEDIT_AUTRES_ENTREES&>(d).cxButton5;
     }},
    {kListFamilies[4],
     [](FamilyFixture& f, QDialog& d) {
         auto& e = static_cast<sales::ui::TEDIT_VENTE&>(d);
         choose(e.CODE_CLIENT, 1);
         choose(e.DEPOT, 1);
         focusInto(e.DETAIL_VENTE);
         data::Dataset& l = f.dm->SORTIES();
         ASSERT_TRUE(l.isEditing()) << f.ui.messages.join(" | ").toStdString();
         l.field("ID_ARTICLE").setValue(1);
         l.field("QUANTITE").setValue(1.0);
     },
     [](QDialog& d) -> QAbstractButton* { return static_cast<sales::ui::TEDIT_VENTE&>(d).valider; }},
    {kListFamilies[5],
     [](FamilyFixture& f, QDialog& d) {
         auto& e = static_cast<sales::ui::TEDIT_PROFORMA&>(d);
         choose(e.Client, 1);
         focusInto(e.cxGrid1);
         data::Dataset& l = f.dm->ds("LIGNES_PROFORMA");
         ASSERT_TRUE(l.isEditing()) << f.ui.messages.join(" | ").toStdString();
         l.field("ID_ART").setValue(1);
         l.field("QTE").setValue(1.0);
         l.field("PRIX_U").setValue(QVariant::fromValue(Money::fromInt(10)));
     },
     [](QDialog& d) -> QAbstractButton* { return static_cast<sales::ui::TEDIT_PROFORMA&>(d).cxButton5; }},
    {kListFamilies[6],
     [](FamilyFixture&, QDialog& d) {
         auto& e = static_cast<treasury::ui::TEDIT_REGLT_TIERS&>(d);
         choose(e.COMPTE, 1);
         choose(e.TIERS, 1);
         e.TIERSExit();
         focusInto(e.MONTANT);
         QTest::keyClicks(e.MONTANT, QStringLiteral("100"));
     },
     [](QDialog& d) -> QAbstractButton* { return static_cast<treasury::ui::TEDIT_REGLT_TIERS&>(d).VALIDER; }},
    {kListFamilies[7],
     [](FamilyFixture&, QDialog& d) {
         auto& e = static_cast<treasury::ui::TEDIT_VIR_FONDS&>(d);
         choose(e.COMPTE1, 1);
         choose(e.COMPTE2, 2);
         focusInto(e.LIBELLE);
         QTest::keyClicks(e.LIBELLE, QStringLiteral("Versement"));
         focusInto(e.MONTANT);
         QTest::keyClicks(e.MONTANT, QStringLiteral("100"));
     },
     [](QDialog& d) -> QAbstractButton* { return static_cast<treasury::ui::TEDIT_VIR_FONDS&>(d).VALIDER; }},
    {kNoteFamilies[0],
     [](FamilyFixture& f, QDialog& d) {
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
     [](QDialog& d) -> QAbstractButton* { return static_cast<treasury::ui::NoteForm&>(d).VALIDER; }},
    {kNoteFamilies[1],
     [](FamilyFixture&, QDialog& d) {
         auto& e = static_cast<treasury::ui::TEDIT_NOTE_RECETTE&>(d);
         focusInto(e.LIBELLE);
         QTest::keyClicks(e.LIBELLE, QStringLiteral("Vente de cartons"));
         focusInto(e.MONTANT);
         QTest::keyClicks(e.MONTANT, QStringLiteral("300"));
     },
     [](QDialog& d) -> QAbstractButton* { return static_cast<treasury::ui::NoteForm&>(d).VALIDER; }},
    {kListFamilies[8],
     [](FamilyFixture&, QDialog& d) {
         auto& e = static_cast<treasury::ui::TEDIT_ACHAT_PRESTATION&>(d);
         choose(e.Fournisseur, 10);
         focusInto(e.MONTANT_HT);
         QTest::keyClicks(e.MONTANT_HT, QStringLiteral("1000"));
         choose(e.REGLEMENT, 1);
     },
     [](QDialog& d) -> QAbstractButton* {
         return static_cast<treasury::ui::TEDIT_ACHAT_PRESTATION&>(d).VALIDER;
     }},
    // A tile of the opening stock, the lot without number.
    {kListFamilies[9],
     [](FamilyFixture& f, QDialog& d) {
         auto& e = static_cast<sales::ui::TEDIT_VENTE&>(d);
         ASSERT_EQ(e.objectName(), "EDIT_VENTE_LOT");
         choose(e.CODE_CLIENT, 1);
         choose(e.DEPOT, 1);
         focusInto(e.DETAIL_VENTE);
         data::Dataset& l = f.dm->SORTIES();
         ASSERT_TRUE(l.isEditing()) << f.ui.messages.join(" | ").toStdString();
         l.field("ID_ARTICLE").setValue(1);
         l.field("QUANTITE").setValue(1.0);
     },
     [](QDialog& d) -> QAbstractButton* { return static_cast<sales::ui::TEDIT_VENTE&>(d).valider; }},
    // Tiles off the press into the central depot.
    {kListFamilies[10],
     [](FamilyFixture& f, QDialog& d) {
         auto& e = static_cast<production::ui::TileSheetForm&>(d);
         choose(e.MAGAZIN_MP, 1);
         focusInto(e.cxGrid2);
         data::Dataset& l = f.dm->ENTREES();
         ASSERT_TRUE(l.isEditing()) << f.ui.messages.join(" | ").toStdString();
         l.field("ID_ARTICLE").setValue(1);
         l.field("QUANTITE").setValue(1.0);
     },
     [](QDialog& d) -> QAbstractButton* { return static_cast<production::ui::TileSheetForm&>(d).cxButton1; }},
};

void PrintTo(const SavedFamily& f, std::ostream* os)
{
    *os << f.family.name;
}

class NewDocumentSaved : public FamilyDocuments, public ::testing::WithParamInterface<SavedFamily>
{
protected:
    const Family& family() const override { return GetParam().family; }

    // "Ajouter" on the list, the least the document needs, "Valider"; `focused` gets the document the
    // list stands on after "Ajouter".
    void addAndValidate(QVariant& focused)
    {
        exec("INSERT INTO TYPE_AUTRES_SORTIES (ID_TYPE, LIBELLE) VALUES (1, 'Casse')");
        exec("INSERT INTO TYPE_AUTRES_ENTREES (ID_TYPE, LIBELLE) VALUES (1, 'Don')");
        exec("UPDATE ARTICLES SET BAR_CODE = '6130001' WHERE ID_ART = 1");
        addBankAccount(dm->TR_VORTA);
        dm->TR_VORTA.commitRetaining();
        onScreen = [&](QDialog& d) {
            if (auto* list = qobject_cast<widgets::DocumentListScreen*>(&d)) {
                QApplication::processEvents();
                list->AJOUTER->click();
                QApplication::processEvents();
                data::Dataset& h = list->documentsGrid->dataset();
                if (h.isActive() && !h.isEmpty())
                    focused = h.field(schema().key).value();
                return;
            }
            GetParam().fill(*this, d);
            if (HasFatalFailure())
                return;
            GetParam().valider(d)->click();
            QApplication::processEvents();
            EXPECT_FALSE(d.isVisible()) << ui.messages.join(" | ").toStdString();
        };
        run(family().command);
    }
};

} // namespace

// "Ajouter", the least the document needs, "Valider": one document of one line stored, committed and
// numbered once (the first number of its series, the next one still free), and the list on it.
TEST_P(NewDocumentSaved, OneDocumentIsStoredNumberedOnceAndTheListStandsOnIt)
{
    QVariant focused;
    addAndValidate(focused);
    EXPECT_EQ(committedCounts(), stored(1)) << ui.messages.join(" | ").toStdString();
    const QVariant id =
        committed(QStringLiteral("SELECT MAX(%1) FROM %2").arg(schema().key, headersOfFamily()));
    EXPECT_EQ(committedOf(schema().number, id).toString(), documents::numberText(schema().numbering, 1));
    EXPECT_EQ(focused, id);
    EXPECT_EQ(documents::drawNumber(dm->TR_VORTA, schema().numbering.perKind, family().kind), 2);
    dm->TR_VORTA.rollbackRetaining();
}

// Saved in a year already closed into the next one (the company's year list holds 2027), a document of
// a family the closing carries says that 2027's opening figures no longer follow and offers the closing
// again, once; a proforma, which the closing leaves behind, says nothing.
TEST_P(NewDocumentSaved, InAYearClosedIntoTheNextSaysSoAndOffersTheClosingAgain)
{
    db::executeSql(
        dm->T_GEST_DOS,
        "INSERT INTO EXERCICES (ID_EXERCICE, ID_DOSSIER, EXERCICE, FDB_NAME) VALUES (NEXT VALUE FOR "
        "EXER_ID_EXER_GEN, :D, 2027, '2027')",
        {{"D", company::kFile}});
    dm->T_GEST_DOS.commitRetaining();
    int offered = 0;
    dm->closeYearAgain = [&] { ++offered; };
    QVariant focused;
    addAndValidate(focused);
    dm->closeYearAgain = {};
    EXPECT_EQ(committedCounts(), stored(1)) << ui.messages.join(" | ").toStdString();
    const QString said =
        QString::fromUtf8(documents::closed_year_texts::kSavedInClosedYear).arg(2026).arg(2027) +
        QLatin1Char('\n') + QString::fromUtf8(documents::closed_year_texts::kCloseAgain).arg(2026);
    const int expected = schema().carriedIntoNextYear ? 1 : 0;
    EXPECT_EQ(ui.messages.count(said), expected) << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(offered, expected);
}

INSTANTIATE_TEST_SUITE_P(Families, NewDocumentSaved, ::testing::ValuesIn(kSavedFamilies),
                         [](const ::testing::TestParamInfo<SavedFamily>& info) {
                             return std::string(info.param.family.name);
                         });

// ------------------------------------------------------------------ a line left without its article

namespace {

// A family whose documents have article lines, and its lines' quantity column.
struct HalfLineCase
{
    SavedFamily saved;
    const char* quantity;
    // The dataset and table of the lines the user types, where they are not the schema's: a production
    // sheet's product is one line of its header's, its consumption is typed in the grid.
    const char* lines = nullptr;
    // What the family's screens need on the test company before the list is opened.
    std::function<void(FamilyFixture&)> prepare = {};
};

const SavedFamily kSupplierOrderSaved{
    kSupplierOrders,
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
    [](QDialog& d) -> QAbstractButton* { return static_cast<purchases::ui::TEDIT_BC_F&>(d).Valider; }};

// An import file: its supplier and the date of its customs declaration, one line of one tile.
const SavedFamily kImportFileSaved{
    kFooterFamilies[13],
    [](FamilyFixture& f, QDialog& d) {
        auto& e = static_cast<purchases::ui::TEDITION_D10&>(d);
        data::Dataset& h = f.dm->ENTET_ENTREES();
        h.field("ID_FOURN").setValue(10);
        h.field("NUM_D10").setValue("D10-1");
        h.field("DATE_D10").setValue(QDate(2026, 3, 10));
        // The list, following the file it added, takes the keyboard back once after the entry is
        // shown: the user's click on the grid comes after that.
        QApplication::processEvents();
        focusInto(e.DETAILD10);
        data::Dataset& l = f.dm->ENTREES();
        ASSERT_TRUE(l.isEditing()) << f.ui.messages.join(" | ").toStdString();
        l.field("ID_ARTICLE").setValue(1);
        l.field("QUANTITE").setValue(1.0);
    },
    [](QDialog& d) -> QAbstractButton* { return static_cast<purchases::ui::TEDITION_D10&>(d).cxButton5; }};

// A production sheet: both depots, the tiles by the norm "Standard", one made, one line of cement
// consumed.
const SavedFamily kProductionSheetSaved{
    kFooterFamilies[12],
    [](FamilyFixture& f, QDialog& d) {
        auto& e = static_cast<production::ui::TEDIT_FICHE_PRODUCTION&>(d);
        choose(e.MAGAZIN_PF, 1);
        choose(e.magazin_mp, 1);
        choose(e.PRODUIT, 1);
        focusInto(e.Normes); // the product left: its norms are offered
        choose(e.Normes, 1);
        focusInto(e.QTE_PF);
        e.QTE_PF->selectAll();
        QTest::keyClicks(e.QTE_PF, QStringLiteral("1"));
        focusInto(e.DETAIL_VENTE);
        data::Dataset& l = f.dm->SORTIES();
        ASSERT_TRUE(l.isEditing()) << f.ui.messages.join(" | ").toStdString();
        l.field("ID_ARTICLE").setValue(3);
        l.field("QUANTITE").setValue(1.0);
    },
    [](QDialog& d) -> QAbstractButton* {
        return static_cast<production::ui::TEDIT_FICHE_PRODUCTION&>(d).Valider;
    }};

// The production list shows its sheets' entry through the context (without the consumption generator,
// which these cases do not run), on the company's depots of finished products and of materials; the
// tiles are made by the norm "Standard".
void prepareProductionSheets(FamilyFixture& f)
{
    f.exec("INSERT INTO CAT_PROD (ID_CAT_PROD, ID_FAM_PROD, LIBELLE) VALUES (1, 1, 'Standard')");
    f.exec("UPDATE PARAMETRES SET ID_DEPOT_PF = 1, ID_DEPOT_MT = 1");
    f.dm->PARAMETRES().close();
    f.dm->PARAMETRES().open();
    auto context = f.screens<production::ui::ProductionScreenContext>();
    context.sheetEntry = [](const widgets::ScreenContext& c, const production::ui::ProductionSheetOpening& o,
                            QWidget* parent) {
        // The consumption grid is shown to an administrator only: the cashier of the test company.
        widgets::ScreenContext admin = c;
        admin.login.userId = company::kCashier;
        admin.login.userName = QStringLiteral("caisse");
        production::ui::TEDIT_FICHE_PRODUCTION entry(admin, o, parent);
        c.run(entry);
        return entry.stored();
    };
    production::ui::registerProductionCommands(f.commands, {[context] { return context; }});
}

const HalfLineCase kHalfLineCases[] = {
    {kSavedFamilies[0], "QUANTITE"},  {kSavedFamilies[1], "QUANTITE"},
    {kSavedFamilies[2], "QUANTITE"},  {kSavedFamilies[3], "QUANTITE"},
    {kSavedFamilies[4], "QUANTITE"},  {kSavedFamilies[5], "QTE"},
    {kSavedFamilies[11], "QUANTITE"}, {kSupplierOrderSaved, "QTE"},
    {kImportFileSaved, "QUANTITE"},   {kProductionSheetSaved, "QUANTITE", "SORTIES", prepareProductionSheets},
};

void PrintTo(const HalfLineCase& c, std::ostream* os)
{
    *os << c.saved.family.name;
}

class HalfTypedLine : public FamilyDocuments, public ::testing::WithParamInterface<HalfLineCase>
{
protected:
    const Family& family() const override { return GetParam().saved.family; }

    // A new document of the family filled with its line with an article, then `typing` on its lines,
    // then "Valider": the document must be stored with that one line, of quantity 1.
    void validatedAfter(const std::function<void(QDialog&, data::Dataset& lines)>& typing)
    {
        exec("INSERT INTO TYPE_AUTRES_SORTIES (ID_TYPE, LIBELLE) VALUES (1, 'Casse')");
        exec("INSERT INTO TYPE_AUTRES_ENTREES (ID_TYPE, LIBELLE) VALUES (1, 'Don')");
        exec("UPDATE ARTICLES SET BAR_CODE = '6130001' WHERE ID_ART = 1");
        const HalfLineCase& c = GetParam();
        if (c.prepare)
            c.prepare(*this);
        dm->TR_VORTA.commitRetaining();
        const QString lines = c.lines ? QLatin1String(c.lines) : schema().linesDataset;
        const QString linesTable = c.lines ? QLatin1String(c.lines) : schema().linesTable;
        bool validated = false;
        onScreen = [&](QDialog& d) {
            if (auto* list = qobject_cast<widgets::DocumentListScreen*>(&d)) {
                QApplication::processEvents();
                list->AJOUTER->click();
                return;
            }
            c.saved.fill(*this, d);
            if (HasFatalFailure())
                return;
            typing(d, dm->ds(lines));
            if (HasFatalFailure())
                return;
            c.saved.valider(d)->click();
            QApplication::processEvents();
            validated = true;
            EXPECT_FALSE(d.isVisible()) << ui.messages.join(" | ").toStdString();
        };
        run(family().command);
        EXPECT_TRUE(validated);
        EXPECT_EQ(committedCounts(), stored(1)) << ui.messages.join(" | ").toStdString();
        EXPECT_EQ(committed(QStringLiteral("SELECT SUM(%1) FROM %2").arg(c.quantity, linesTable)).toDouble(),
                  1.0);
    }
};

} // namespace

// A line with its article, then a line started below it and given a quantity but no article, then
// "Valider": the document is stored with its one real line. The half-typed line is dropped, neither
// stored empty nor a reason to refuse the document. (A line with its article still being edited at
// "Valider" is stored by the same step: NewDocumentSaved.)
TEST_P(HalfTypedLine, IsDroppedAtValiderAndTheDocumentStoredWithItsLines)
{
    validatedAfter([&](QDialog&, data::Dataset& l) {
        l.append(); // the line with its article goes through its rules first
        ASSERT_TRUE(l.isEditing());
        l.field(QLatin1String(GetParam().quantity)).setValue(2.0);
    });
}

// The real line grid: a line with its article, Down on it (the line posted, a new one started), Up
// before anything was typed in the new line, then "Valider". The new line is given up when the user
// leaves it, neither stored empty nor refused for its missing article, and the document is stored
// with its one real line.
TEST_P(HalfTypedLine, ANewLineLeftUntouchedInTheGridIsGivenUp)
{
    validatedAfter([&](QDialog& d, data::Dataset& l) {
        widgets::DatasetGrid* grid = nullptr;
        for (auto* g : d.findChildren<widgets::DatasetGrid*>())
            if (&g->dataset() == &l && g->isVisible())
                grid = g;
        ASSERT_NE(grid, nullptr);
        QTest::keyClick(grid, Qt::Key_Down);
        ASSERT_EQ(l.state(), data::DatasetState::Insert) << ui.messages.join(" | ").toStdString();
        ASSERT_EQ(l.recordCount(), 2);
        QTest::keyClick(grid, Qt::Key_Up);
        EXPECT_EQ(l.state(), data::DatasetState::Browse);
        EXPECT_EQ(l.recordCount(), 1);
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
    });
}

INSTANTIATE_TEST_SUITE_P(Families, HalfTypedLine, ::testing::ValuesIn(kHalfLineCases),
                         [](const ::testing::TestParamInfo<HalfLineCase>& info) {
                             return std::string(info.param.saved.family.name);
                         });

// ------------------------------------------------------------------ a new document's life

namespace {

// How each family starts a new document and what giving it up leaves, with one document of the family
// stored before (dated 2 February 2026, number 1; the clock says 14 March 2026).
struct LifeCase
{
    SavedFamily saved;
    const char* firstDate;   // the new header's date as the entry screen opens
    const char* numberShown; // its number then
    int committedShown;      // the family's documents another workstation sees then
    const char* quantity;    // the lines' quantity column
};

const LifeCase kLifeCases[] = {
    {kSavedFamilies[0], "2026-02-02", "0", 1, "QUANTITE"},
    {kSavedFamilies[1], "2026-02-02", "0", 1, "QUANTITE"},
    {kSavedFamilies[2], "2026-03-14", "2", 2, "QUANTITE"},
    {kSavedFamilies[3], "2026-03-14", "2", 2, "QUANTITE"},
    {kSavedFamilies[4], "2026-02-02", "00000", 1, "QUANTITE"},
    {kSavedFamilies[5], "2026-03-14", "2", 2, "QTE"},
    {kSavedFamilies[12], "2026-02-02", "2", 2, "QUANTITE"},
};

void PrintTo(const LifeCase& c, std::ostream* os)
{
    *os << c.saved.family.name;
}

class NewDocumentLife : public FamilyDocuments, public ::testing::WithParamInterface<LifeCase>
{
protected:
    const Family& family() const override { return GetParam().saved.family; }

    // What another workstation reads of the article the lines take: a given-up document changes none of it.
    QString committedArticle()
    {
        return committed("SELECT COALESCE(DERNIER_P_ACHAT, 0) FROM ARTICLES WHERE ID_ART = 1").toString();
    }
    QString linesQuantity()
    {
        return committed(
                   QStringLiteral("SELECT SUM(%1) FROM %2").arg(GetParam().quantity, schema().linesTable))
            .toString();
    }
};

} // namespace

// "Ajouter" starts the document as its family does (its first date, its number, stored and committed
// at once or not); a line typed and "Annuler": nothing of the document stays, in the list's transaction
// or for another workstation, nothing its lines wrote stays, and a number drawn for it is drawn again
// by the next document.
TEST_P(NewDocumentLife, ANewDocumentStartsByItsFamilysRuleAndLeavesNothingWhenGivenUp)
{
    const LifeCase& c = GetParam();
    exec("INSERT INTO TYPE_AUTRES_SORTIES (ID_TYPE, LIBELLE) VALUES (1, 'Casse')");
    exec("INSERT INTO TYPE_AUTRES_ENTREES (ID_TYPE, LIBELLE) VALUES (1, 'Don')");
    exec("UPDATE ARTICLES SET BAR_CODE = '6130001' WHERE ID_ART = 1");
    storeOne(1, 0);
    const Counts before = own();
    const QString article = committedArticle();
    bool entryShown = false;
    onScreen = [&](QDialog& d) {
        if (auto* list = qobject_cast<widgets::DocumentListScreen*>(&d)) {
            QApplication::processEvents();
            list->AJOUTER->click();
            return;
        }
        entryShown = true;
        data::Dataset& h = dm->ds(schema().headerDataset);
        EXPECT_EQ(h.field(schema().date).asDate().toString(Qt::ISODate).toStdString(), c.firstDate);
        EXPECT_EQ(h.field(schema().number).asString().toStdString(), c.numberShown);
        EXPECT_EQ(committed(headersSql()).toInt(), c.committedShown);
        c.saved.fill(*this, d);
        if (HasFatalFailure())
            return;
        giveUp(d, false, ui);
    };
    run(family().command);
    EXPECT_TRUE(entryShown);
    EXPECT_EQ(own(), before) << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(committedCounts(), before);
    EXPECT_EQ(committedArticle(), article);
    EXPECT_EQ(documents::drawNumber(dm->TR_VORTA, schema().numbering.perKind, family().kind), 2);
    dm->TR_VORTA.rollbackRetaining();
}

// "Modifier" on a free document, its line changed through the line's rules, then given up ("Annuler",
// or Escape where "Annuler" serves new documents only): the document is as it was stored.
TEST_P(NewDocumentLife, AChangeGivenUpGoesBackToWhatWasStored)
{
    const LifeCase& c = GetParam();
    const QVariant id = storeOne(0, 0);
    const QString quantity = linesQuantity();
    bool entryShown = false;
    onScreen = [&](QDialog& d) {
        if (auto* list = qobject_cast<widgets::DocumentListScreen*>(&d)) {
            QApplication::processEvents();
            ASSERT_TRUE(list->documentsGrid->dataset().locate(schema().key, id));
            list->MODIFIER->click();
            return;
        }
        entryShown = true;
        data::Dataset& l = dm->ds(schema().linesDataset);
        ASSERT_FALSE(l.isEmpty());
        l.first();
        l.edit();
        l.field(QLatin1String(c.quantity)).setValue(3.0);
        l.post();
        EXPECT_NE(
            db::selectValue(dm->TR_VORTA,
                            QStringLiteral("SELECT SUM(%1) FROM %2").arg(c.quantity, schema().linesTable))
                .toString(),
            quantity);
        giveUp(d, !family().cancelsChanges, ui);
    };
    run(family().command);
    EXPECT_TRUE(entryShown);
    EXPECT_EQ(committedCounts(), (Counts{1, 1}));
    EXPECT_EQ(own(), (Counts{1, 1}));
    EXPECT_EQ(linesQuantity(), quantity);
    EXPECT_EQ(db::selectValue(dm->TR_VORTA,
                              QStringLiteral("SELECT SUM(%1) FROM %2").arg(c.quantity, schema().linesTable))
                  .toString(),
              quantity);
}

INSTANTIATE_TEST_SUITE_P(Families, NewDocumentLife, ::testing::ValuesIn(kLifeCases),
                         [](const ::testing::TestParamInfo<LifeCase>& info) {
                             return std::string(info.param.saved.family.name);
                         });

// The one numbering of a new document, for saves and conversions alike: per kind, per kind and depot
// by the company switch (a document without a depot refused), unnumbered for any other switch value.
struct NumberingCase
{
    int perDepotSwitch;
    QVariant depot;
    const char* number;  // nullptr: refused
    const char* refusal; // the reason, when refused
};

class DocumentNumbering : public FamilyFixture, public ::testing::WithParamInterface<NumberingCase>
{
};

TEST_P(DocumentNumbering, OneRuleDrawsEveryNewDocumentsNumber)
{
    const NumberingCase& c = GetParam();
    db::executeSql(dm->T_GEST_DOS, "UPDATE LISTE_DOS SET NUM_FACT_MAGAZIN = :S", {{"S", c.perDepotSwitch}});
    dm->T_GEST_DOS.commitRetaining();
    dm->DOSSIERS().close();
    dm->DOSSIERS().open();
    int drawnInDepot = 0;
    const auto draw = [&] {
        return documents::drawDocumentNumber(*dm, sales::salesSchema(), 1, c.depot, [&] { ++drawnInDepot; });
    };
    if (!c.number) {
        try {
            draw();
            ADD_FAILURE() << "a number was drawn";
        } catch (const data::ValidationError& e) {
            EXPECT_STREQ(e.what(), c.refusal);
        }
        return;
    }
    EXPECT_EQ(draw().toStdString(), c.number);
    EXPECT_EQ(drawnInDepot, c.perDepotSwitch == 1 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Switches, DocumentNumbering,
                         ::testing::Values(NumberingCase{0, QVariant(), "00001", ""},
                                           NumberingCase{1, 1, "00001", ""},
                                           NumberingCase{1, QVariant(), nullptr, "Dépôt obligatoire"},
                                           NumberingCase{2, 1, "00000", ""}));

// The date check of each family's entry screen: which rule of the fiscal year it follows, and whether
// its check refuses the date of the header it is given (a new header of the family dated `date`).
struct DatedFamily
{
    const char* name;
    documents::FiscalYearRule rule;
    std::function<bool(FamilyFixture&, const QDate&)> refuses;
};

// A new header of `dataset`, opened on the fiscal year and `params`, dated `date` in `dateColumn`.
data::Dataset& newHeader(FamilyFixture& f, const char* dataset, const char* dateColumn, const QDate& date,
                         const QVariantMap& params = {})
{
    data::Dataset& h = f.dm->ds(QLatin1String(dataset));
    h.close();
    for (auto it = params.begin(); it != params.end(); ++it)
        h.setParam(it.key(), it.value());
    h.open();
    h.append();
    h.field(QLatin1String(dateColumn)).setValue(date);
    return h;
}

const QVariantMap kYear{{"D1", QDate(2026, 1, 1)},
                        {"D2", QDate(2027, 12, 31)},
                        {"DU", QDate(2026, 1, 1)},
                        {"AU", QDate(2027, 12, 31)}};

QVariantMap with(QVariantMap m, const QString& key, const QVariant& value)
{
    m.insert(key, value);
    return m;
}

const DatedFamily kDatedFamilies[] = {
    {"Sales", documents::FiscalYearRule::Period,
     [](FamilyFixture& f, const QDate& d) {
         newHeader(f, "ENTET_SORTIES", "DATE_PIECE", d, with(kYear, "NATURE_SORTIE", 1));
         sales::EntryOptions options;
         options.kind = 1;
         options.inserted = true;
         sales::SalesEntry e(*f.dm, f.ui, f.clock, {}, options);
         return !e.dateExit().ok;
     }},
    {"Purchases", documents::FiscalYearRule::Period,
     [](FamilyFixture& f, const QDate& d) {
         newHeader(f, "ENTET_ENTREES", "DATE_FACT", d, with(kYear, "NATURE_ENTREE", purchases::kPurchase));
         purchases::PurchaseEntry e(*f.dm, f.ui, f.clock, nullptr, true);
         return e.invoiceDateExit().focus == documents::EntryField::InvoiceDate;
     }},
    {"Settlements", documents::FiscalYearRule::Period,
     [](FamilyFixture& f, const QDate& d) {
         newHeader(f, "REGLT_TIERS", "DATE_REGT", d, with(kYear, "type_reg", 1));
         return !treasury::SettlementEntry(*f.dm, f.ui, f.clock).dateLeft().ok;
     }},
    {"Proformas", documents::FiscalYearRule::Year,
     [](FamilyFixture& f, const QDate& d) {
         newHeader(f, "ENTET_PROFORMA", "DATE_FACT", d, kYear);
         return !sales::ProformaEntry(*f.dm, f.ui).dateCheck().ok;
     }},
    {"SupplierOrders", documents::FiscalYearRule::Year,
     [](FamilyFixture& f, const QDate& d) {
         newHeader(f, "ENTET_BC_F", "DATE_BC", d);
         return !purchases::SupplierOrderEntry(*f.dm, f.ui).dateCheck().ok;
     }},
    {"Transfers", documents::FiscalYearRule::Year,
     [](FamilyFixture& f, const QDate& d) {
         newHeader(f, "ENTET_TRANSFERT", "DATE_PIECE", d, kYear);
         return !stock::TransferEntry(*f.dm, nullptr, f.ui, true).dateLeft().ok;
     }},
    {"ImportFiles", documents::FiscalYearRule::Year,
     [](FamilyFixture& f, const QDate& d) {
         newHeader(f, "ENTET_ENTREES", "DATE_DOS", d, with(kYear, "NATURE_ENTREE", purchases::kImportNature));
         return purchases::ImportFileEntry(*f.dm, f.ui, f.clock, true).fileDateExit().focus ==
                documents::EntryField::Date;
     }},
    {"FundTransfers", documents::FiscalYearRule::Period,
     [](FamilyFixture& f, const QDate& d) {
         newHeader(f, "VIR_FONDS", "DATE_OPER", d, kYear);
         return !treasury::FundTransferEntry(*f.dm, f.ui).dateLeft().ok;
     }},
    {"OtherExits", documents::FiscalYearRule::Year,
     [](FamilyFixture& f, const QDate& d) {
         newHeader(f, "ENTET_SORTIES", "DATE_PIECE", d, with(kYear, "NATURE_SORTIE", 10));
         return stock::OtherExitEntry(*f.dm, f.ui, f.clock, true, nullptr, nullptr).dateExit().focus ==
                documents::EntryField::Date;
     }},
};

// A fiscal year of the settings running from 1 April 2026 to 31 March 2027 (EXERCICE 2026).
struct DateCase
{
    QDate date;
    bool inPeriod; // between EXER_DU and EXER_AU
    bool inYear;   // in the year EXERCICE
};

class FiscalYearCheck : public FamilyFixture,
                        public ::testing::WithParamInterface<std::tuple<DatedFamily, DateCase>>
{
};

TEST_P(FiscalYearCheck, AnEntryRefusesADateOutsideItsFiscalYear)
{
    const auto& [family, c] = GetParam();
    exec("UPDATE PARAMETRES SET EXERCICE = 2026, EXER_DU = '2026-04-01', EXER_AU = '2027-03-31'");
    dm->TR_VORTA.commitRetaining();
    dm->PARAMETRES().close();
    dm->PARAMETRES().open();
    EXPECT_EQ(documents::inFiscalYear(*dm, c.date, family.rule),
              family.rule == documents::FiscalYearRule::Period ? c.inPeriod : c.inYear);
    ui.messages.clear();
    const bool expected = !(family.rule == documents::FiscalYearRule::Period ? c.inPeriod : c.inYear);
    EXPECT_EQ(family.refuses(*this, c.date), expected) << c.date.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(ui.messages.contains(QString::fromUtf8(documents::kOutsideFiscalYear)), expected)
        << ui.messages.join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Families, FiscalYearCheck,
                         ::testing::Combine(::testing::ValuesIn(kDatedFamilies),
                                            ::testing::Values(DateCase{QDate(2026, 3, 31), false, true},
                                                              DateCase{QDate(2026, 4, 1), true, true},
                                                              DateCase{QDate(2027, 3, 31), true, false},
                                                              DateCase{QDate(2025, 12, 31), false, false})),
                         [](const ::testing::TestParamInfo<std::tuple<DatedFamily, DateCase>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).date.toString("yyyyMMdd").toStdString();
                         });

// "Valider" of a settlement stamps, numbers, posts and balances the row: a failure at its last write
// takes all of it back, the number drawn included, so another workstation numbering meanwhile is not
// kept waiting on a number nobody will store.
TEST_F(FamilyFixture, ASettlementRefusedAtItsLastWriteKeepsNeitherItsNumberNorAHalfWrittenRow)
{
    // The database refuses any balance on a settlement: the last write of the save fails.
    db::Query(dm->TR_VORTA, "ALTER TABLE REGL_TIERS ADD CONSTRAINT CHK_NO_BALANCE CHECK (SOLDE_FIN IS NULL)")
        .executeRaw();
    dm->TR_VORTA.commitRetaining();
    treasury::SettlementEntry entry(*dm, ui, clock);
    entry.openFor(1, QDate(2026, 1, 1), QDate(2026, 12, 31));
    entry.appendNew(1);
    data::Dataset& r = entry.rows();
    r.field("ID_CPTE").setValue(1);
    r.field("ID_TIER").setValue(1);
    r.field("MONTANT").set(Money::fromDouble(1000.0));
    treasury::SettlementOpening opening;
    opening.kind = 1;
    opening.isNew = true;
    documents::CheckResult result;
    EXPECT_NO_THROW(result = entry.validate(opening));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.focus, documents::EntryField::None);
    EXPECT_TRUE(ui.messages.join(" | ").contains("CHK_NO_BALANCE")) << ui.messages.join(" | ").toStdString();

    // Nothing of the save is left in the transaction: no number, no stamp, no balance. (The row as typed
    // is stored before the save's savepoint, with the third party's name its rule copied when chosen.)
    EXPECT_EQ(db::selectValue(dm->TR_VORTA, "SELECT COUNT(*) FROM REGL_TIERS WHERE NUM_PIECE <> 0 "
                                            "OR DATETIME_PIECE IS NOT NULL OR SOLDE_ANT IS NOT NULL")
                  .toInt(),
              0);
    // The series is free: another workstation draws the first number at once.
    db::Database other;
    other.setParams(embeddedParams(copies.company));
    other.connect();
    db::Transaction tr(other);
    EXPECT_EQ(documents::drawNumber(tr, treasury::settlementSchema().numbering.perKind, 1, 0,
                                    {1, std::chrono::milliseconds(0)}),
              1);
    tr.rollback();
    // What the user typed is still there to be saved again.
    EXPECT_EQ(r.field("MONTANT").asMoney(), Money::fromDouble(1000.0));
}

// ------------------------------------------------------------------ the list each menu command opens

namespace {

// What a family declares of its list, once: the rights row its buttons follow (none: every right),
// the entries of its print menu (its top level, in order) and its footer before any document exists.
struct DeclaredList
{
    const char* name;
    QString command;
    std::optional<int> rightsScreen;
    QStringList printEntries;
    const char* emptyFooter;
};

void PrintTo(const DeclaredList& l, std::ostream* os)
{
    *os << l.name;
}

// The four settlement lists declare one print menu, each behind the rights row of its kind.
DeclaredList settlementList(const char* name, int kind)
{
    const documents::DocumentKind& k = treasury::settlementKinds().at(kind);
    return {name,
            k.command,
            k.listRightsRow,
            {QString::fromUtf8("L'etat des réglements clients"), QString::fromUtf8("Reçu de paiement"),
             QStringLiteral("Vers Excel")},
            "REMISE : 0.00    MONTANT : 00.00"};
}

const DeclaredList kDeclaredLists[] = {
    {"Transfers",
     QStringLiteral("Bonsdetransfert1Click"),
     std::nullopt,
     {"Etats des transfert", "Etat détails des transfert", "Bon de transfert 01", "Bon de transfert 02",
      "Imprimer selection", "Factures de session", "Transferer la selection en B.L.", "vers Excel",
      "Infos Transfert"},
     "Nombre de facture = 0    TOTAL H.T. : 00.00"},
    {"Purchases",
     purchases::purchaseKinds().at(purchases::kPurchase).command,
     purchases::purchaseKinds().at(purchases::kPurchase).screenNumber,
     {"L'etat des factures", "Le bon de reception standard", "Bon de reception détaillé",
      "Facture fournisseur", "Feuille d'imputation", "Vers Excel", "Organiser les numéros"},
     "Nombre de facture = 0    TOTAL H.T. : 0.00    TOTAL TVA : 0.00    TOTAL T.T.C. : 0.00    "
     "NET A PAYER : 0.00"},
    {"PurchaseCreditNotes",
     purchases::purchaseKinds().at(purchases::kCreditNote).command,
     purchases::purchaseKinds().at(purchases::kCreditNote).screenNumber,
     {"L'etat des factures d'avoir", "Bon de retour", "Vers Excel"},
     "Nombre de facture = 0    TOTAL H.T. : 0.00    TOTAL TVA : 0.00    TOTAL T.T.C. : 0.00    "
     "NET A PAYER : 0.00"},
    {"ImportFiles",
     QStringLiteral("Imoprtation1Click"),
     purchases::kImportFileScreen,
     {"Etat des dossiers importation", "Bon de reception standard", "Bon de reception détaillé",
      "Bon de reception détaillé vers Excel", "Fiche calcul de coût", "Feuille d'imputation", "Vers Excel"},
     "Nombre de dossiers = 0    MNT DEVISE : 0.00    FRET : 0.00    C.V. DINARS : 0.00    D.D. : 0.00    "
     "TRANSPORT : 0.00    TRANSIT : 0.00    AUTRES : 0.00    TOTAL IMPORT : 0.00    FRET DA : 0.00    "
     "CHARGES : 0.00    EN STOCK : 0.00    ECART : 0.00    PRECOMPTES : 0.00"},
    {"OtherExits",
     QStringLiteral("Autressorties1Click"),
     stock::otherExitKind().screenNumber,
     {"L'etat des bons de sorties", "Liste des articles sorties", "Sorties détails ", "Vers Excel",
      "Bon de sortie A4 valorisé", "Bon de sortie A4 quantitatif", "Bon de sortie 1/2 page"},
     "0   TOTAL : 0.00"},
    {"OtherEntries",
     QStringLiteral("AutresEntres1Click"),
     stock::otherEntryKind().screenNumber,
     {"L'etat des bons d'entrées", "Liste des articles entrées", "Vers Excel", "Bon d'entrée A4",
      "Bon d'entrée 1/2 page"},
     "0   TOTAL : 0.00"},
    {"Sales",
     sales::salesKind(1).command,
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
     "Nombre de facture = 0    TOTAL H.T. : 0.00    TOTAL TVA : 0.00    TOTAL T.T.C. : 0.00    TIMBRE : 0.00 "
     "   "
     "REMISE : 0.00    NET A PAYER : 0.00"},
    // The lot sales invoices: the sales invoices' list, behind its own rights row (16).
    {"LotSales",
     sales::lots::lotSalesKind(1).command,
     sales::lots::lotSalesKind(1).screenNumber,
     {"L'etat des factures", "Racp. des ventes", "Recap ventes par taux tva", "Selection vers PDF",
      "Imprimer selection", "Imprimer une facture", "Bon de livraison", "Bon de commande", "Bon de sortie",
      "Bon de chargement", "Fiche de consommation", "Imprimer la selection", "Feuille d'imputation",
      "Vers Excel", "Infos Poids et Volumes"},
     "Nombre de facture = 0    TOTAL H.T. : 0.00    TOTAL TVA : 0.00    TOTAL T.T.C. : 0.00    TIMBRE : 0.00 "
     "   "
     "REMISE : 0.00    NET A PAYER : 0.00"},
    {"Proformas",
     QStringLiteral("Proformas1Click"),
     15,
     {"Facture proforma M1", "Facture proforma M1.1", "Facture proforma M2", "Facture proforma M3",
      "Facture proforma M4", "Proforma papier entête", "Proforma sans logo", "Facture proforma détaillée 01",
      "Facture proforma détaillée 02", "Facture proforma 01", "Facture proforma 02", "Facture proforma 03",
      "Facture proforma 04", "Facture proforma 05", "L'etat des factures", "Proforma excel 01",
      "Proforma excel 02", "Vers Excel"},
     "Nombre de facture = 0    TOTAL H.T. : 0.00    TOTAL TVA : 0.00    TOTAL T.T.C. : 0.00    TIMBRE : 0.00 "
     "   "
     "TOTAL FACTURE : 0.00    REMISE : 0.00"},
    {"SupplierOrders",
     QStringLiteral("Bonsdecommandes1Click"),
     purchases::kSupplierOrderRights,
     {"Bon de commande M_00", "Bon de commande M_01", "Bon de commande M_02", "Bon de commande M_03",
      "Bon de commande M_04", "Bon de commande M_05", "L'etat des bons", "Vers Excel"},
     "Nombre de facture = 0    TOTAL H.T. : 0.00    TOTAL TVA : 0.00    TOTAL T.T.C. : 0.00"},
    {"ProductionSheets",
     QStringLiteral("Production2Click"),
     production::kProductionScreen,
     {"Fiche de consommation"},
     "0"},
    {"TilePressSheets",
     QStringLiteral("Presse1Click"),
     production::kProductionScreen,
     {"Imprimer la selection", "Fiche de consommation", "Vers Excel"},
     "Nombre de facture = 0"},
    {"TilePolishingSheets",
     QStringLiteral("Ponage1Click"),
     production::kProductionScreen,
     {"Imprimer la selection", "Fiche de consommation", "Vers Excel"},
     "Nombre de facture = 0"},
    settlementList("CustomerPayments", treasury::settlement_kinds::CustomerPayment),
    settlementList("CustomerCreditNotes", treasury::settlement_kinds::CustomerCreditNote),
    settlementList("SupplierPayments", treasury::settlement_kinds::SupplierPayment),
    settlementList("SupplierCreditNotes", treasury::settlement_kinds::SupplierCreditNote),
    {"FundTransfers", QStringLiteral("Virementdefonds1Click"), treasury::kFundTransferScreen, {}, "0.00"},
    {"ServicePurchases",
     treasury::servicePurchaseKind().command,
     std::nullopt,
     {"Le bon de reception", "Vers Excel"},
     "Nombre de facture = 0    TOTAL H.T. : 0.00    TOTAL TVA : 0.00    TOTAL T.T.C. : 0.00    TIMBRE : 0.00 "
     "   "
     "NET A PAYER : 0.00    REMISE : 0.00"},
    {"ExpenseNotes",
     QStringLiteral("Notesdedepenses1Click"),
     treasury::kExpenseNoteScreen,
     {},
     "NUM = 0    MONTANTS : 0.00"},
    {"ReceiptNotes",
     QStringLiteral("Notesdencaissement1Click"),
     treasury::kReceiptNoteScreen,
     {},
     "NUM = 0    MONTANTS : 0.00"},
};

// The user's rights on the list's own row: adding and deleting, neither changing nor printing; every
// right on any other row, so that a list reading the wrong row shows it.
Rights partialRights()
{
    Rights r = Rights::all();
    r.modifier = false;
    r.imprimer = false;
    r.found = true;
    return r;
}

class DeclaredListOpening : public FamilyFixture, public ::testing::WithParamInterface<DeclaredList>
{
protected:
    void SetUp() override
    {
        FamilyFixture::SetUp();
        // The families' commands again, their contexts giving partialRights() on the list's row.
        const auto limited = [this](auto context) {
            const std::optional<int> row = GetParam().rightsScreen;
            context.rights = [row](int screen) {
                return !row || screen == *row ? partialRights() : Rights::all();
            };
            return context;
        };
        stock::ui::registerTransferCommands(
            commands, {[=, this] { return limited(screens<stock::ui::StockScreenContext>()); }});
        stock::ui::registerOtherMovementCommands(
            commands, {[=, this] { return limited(screens<stock::ui::StockScreenContext>()); }});
        purchases::ui::registerPurchaseCommands(
            commands, {[=, this] { return limited(screens<purchases::ui::PurchaseScreenContext>()); }});
        sales::ui::registerSalesCommands(
            commands, {[=, this] { return limited(screens<sales::ui::SalesScreenContext>()); }});
        sales::lots::ui::registerLotSalesCommands(
            commands, {[=, this] { return limited(screens<sales::ui::SalesScreenContext>()); }});
        sales::ui::registerProformaCommands(
            commands, {[=, this] { return limited(screens<sales::ui::ProformaScreenContext>()); }});
        production::ui::registerProductionCommands(
            commands, {[=, this] { return limited(screens<production::ui::ProductionScreenContext>()); }});
        treasury::ui::registerTreasuryCommands(
            commands,
            {[=, this] { return limited(screens<treasury::ui::TreasuryScreenContext>()); }, nullptr});
    }
};

QStringList topEntries(const QMenu* menu)
{
    QStringList captions;
    if (menu)
        for (const QAction* a : menu->actions())
            if (!a->isSeparator())
                captions << a->text();
    return captions;
}

} // namespace

// Opened by its menu command, each list has what its family declares: the buttons following the
// rights of its own row (every right for a list without one), the fiscal year in its period, the
// context's modal runner and rights for what it opens, every entry of its print menu reachable by its
// caption, and its footer counting and summing from the first opening, before any document exists.
TEST_P(DeclaredListOpening, TheListHasTheRightsPeriodPrintsAndFooterItsFamilyDeclares)
{
    const DeclaredList& declared = GetParam();
    const Rights expected = declared.rightsScreen ? partialRights() : Rights::all();
    bool shown = false;
    onScreen = [&](QDialog& d) {
        auto* list = qobject_cast<widgets::DocumentListScreen*>(&d);
        ASSERT_NE(list, nullptr) << d.objectName().toStdString();
        shown = true;
        QApplication::processEvents();
        EXPECT_EQ(list->AJOUTER->isEnabled(), expected.ajouter);
        EXPECT_EQ(list->MODIFIER->isEnabled(), expected.modifier);
        EXPECT_EQ(list->SUPPRIMER->isEnabled(), expected.supprimer);
        EXPECT_EQ(list->IMPRIMER->isEnabled(), expected.imprimer);
        EXPECT_EQ(list->DU->date(), QDate(2026, 1, 1));
        EXPECT_EQ(list->AU->date(), QDate(2026, 12, 31));
        EXPECT_TRUE(list->modalRunner())
            << "the list's own screens would not go through the context's runner";
        EXPECT_TRUE(list->rightsLookup()) << "the list's own screens would read another user's rights";
        EXPECT_EQ(topEntries(list->printPopup).join(" | ").toStdString(),
                  declared.printEntries.join(" | ").toStdString());
        for (const QString& caption : declared.printEntries)
            EXPECT_NE(list->printAction({caption}), nullptr) << caption.toStdString();
        EXPECT_EQ(list->documentsFooter->text().toStdString(), declared.emptyFooter);
        list->cxButton4Click();
    };
    run(declared.command);
    EXPECT_TRUE(shown);
}

INSTANTIATE_TEST_SUITE_P(Families, DeclaredListOpening, ::testing::ValuesIn(kDeclaredLists),
                         [](const ::testing::TestParamInfo<DeclaredList>& info) { return info.param.name; });

} // namespace vorta::test::families
