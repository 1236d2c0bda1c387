#pragma once
// Supplier deliveries brought in from workbooks: every usable row of the first worksheet becomes one
// purchase document of the list's kind (2 local purchases, 4 purchase credit notes) with one line,
// as the purchase list's three imports read them:
// - Transport ("Imôrter depuis Excel"): the supplier, depot, payment mode and VAT-recovery period
//   named row by row;
// - Dormane ("Importer Fichier Excel Dormane"): that supplier's export, the supplier by its code, the
//   date as a text, the unit prices derived from the amounts;
// - Kestovia ("Imôrter depuis Excel Kestovia"): that supplier's export, filed for the one supplier
//   the user picked, the VAT rate derived from the amounts.
// Row 1 holds the titles; the data end at the first row whose counting column is empty. A row is
// skipped (and counted) when its supplier invoice number is already filed for the supplier in this
// kind (by an earlier document or an earlier row), its quantity is 0, or its article or supplier is
// unknown. Trucks and drivers the rows name are created once. A transport row's stock switch holds
// for its document's line too: a document marked to be stocked enters stock at the import.
//
// The import is all or nothing: a cell that cannot be read (a text, NaN or an infinity where a number is
// expected, a formula whose result the workbook does not keep), a value its column cannot hold (a
// text too long, a number too large), a rule that cannot be computed, a
// document dated outside the fiscal year (as the purchase entry bounds it), a transport row whose depot
// is unknown while the settings choose no purchase depot, or a credit note's stocked
// line the depot cannot supply (at its date or later, once every row is written, as the entry's stock
// guard judges a line) stops it with a French message naming the sheet, row and column, and a stopped import
// (the progress answered "stop") keeps nothing either; otherwise everything is committed once at the end.
#include "core/excel/workbook_reader.h"
#include "core/money/money.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

namespace vorta {
class TDM;
}

namespace vorta::purchases {

enum class SupplierWorkbookLayout { Transport, Dormane, Kestovia };

namespace workbook_import_texts {
inline constexpr auto kEnd = "Fin opération d'importation...!";
inline constexpr auto kFileFilter = "Fichies Excel (*.xls *.xlsx)";
inline constexpr auto kStopped = "Importation interrompue : aucun document n'a été enregistré.";
inline constexpr auto kProgress = "Importation des lignes du classeur...";
inline constexpr auto kNoPurchaseDepot =
    "Le « Dépôt d'achat » n'est pas choisi dans « Paramètres » : les documents importés n'auraient pas de "
    "dépôt. Choisissez-le, puis refaites l'importation.";
} // namespace workbook_import_texts

// A row that cannot be read; the message is French and names the sheet, row and column.
class WorkbookImportError : public std::runtime_error
{
public:
    explicit WorkbookImportError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// ---- how the layouts read their cells, as pure functions

// A cell as text: empty for no cell, a whole number without decimals, a date as "dd/MM/yyyy".
QString importCellText(const QVariant& cell);
// A cell as a number: 0 for no cell or blank text, a date as its Excel day number, a text read with
// "." or "," as the decimal separator (spaces between thousands allowed); empty for any other text.
std::optional<double> importCellNumber(const QVariant& cell);
// A Dormane date text: from its first blank, 12 characters go (a time of day), "-" reads as "/", and
// the rest is a day, a month and a year; empty when it does not read so.
std::optional<QDate> dormaneDate(const QString& text);

// One row of a workbook as its layout reads it, before the lookups.
struct SupplierWorkbookRow
{
    int sheetRow = 0;      // counted from 1, as the workbook shows it
    QString fileNumber;    // NUM_DOS
    QString invoiceNumber; // NUM_FACT, the duplicate test
    QDate date;            // DATE_DOS and DATE_FACT
    QString supplierCode;  // CLIENTS.CODE (Kestovia: empty, the picked supplier)
    int stock = 1;         // Transport: the header's STOCKER
    QString truck, driver; // CAMION.MATRICULE, CHAUFFEURS.NOM
    QString paymentMode;   // Transport: REGLEMENTS.LIBELLE
    QString depot;         // Transport: MAGAZINS.MAGAZIN
    QString articleRef;    // ARTICLES.REF (Transport, Dormane)
    QString articleName;   // ARTICLES.DESIGNATION (Kestovia)
    double quantity = 0;
    double unitPrice = 0;        // Transport: P_U_DA_AV_REM and P_U_DA
    double htBeforeDiscount = 0; // HT_AVANT_REMISE, TOTAL_HT_AVANT_REMISE
    double ht = 0, vat = 0, ttc = 0;
    double discount = 0;           // Transport: header and line REMISE
    std::optional<double> vatRate; // Dormane, Kestovia: TAUX_TVA; none: the article's
    int month = 0, year = 0;       // Transport: MOIS, ANNEE
    bool hasPeriod = false;        // MOIS and ANNEE are written (Transport only)
};

// The unit figures of an imported line, from its row (quantity not 0).
struct SupplierWorkbookPrices
{
    Money priceBeforeDiscount, discount, net; // P_U_DA_AV_REM, REMISE, P_U_DA
};
SupplierWorkbookPrices supplierWorkbookPrices(const SupplierWorkbookRow& row, SupplierWorkbookLayout layout);

// How many data rows the sheet has: from row 2 down to the first empty counting cell.
int supplierWorkbookRowCount(const excel::Sheet& sheet, SupplierWorkbookLayout layout);
// Row `index` (from 0, row 1 being the titles) read as `layout`. Throws WorkbookImportError.
SupplierWorkbookRow readSupplierWorkbookRow(const excel::Sheet& sheet, int index,
                                            SupplierWorkbookLayout layout);

// ---- the import

struct SupplierWorkbookRequest
{
    SupplierWorkbookLayout layout = SupplierWorkbookLayout::Transport;
    int kind = 2;         // NATURE_ENTREE of the documents
    QString supplierCode; // Kestovia: the picked supplier's CODE
    QDate today;          // DATE_SAISIE, DATE_ECHEANCE
    QString userName;     // UTILISATEUR
    // Heard after each row with the rows done and the rows in all; false stops the import, which
    // then keeps nothing.
    std::function<bool(int done, int total)> progress;
};

struct SupplierWorkbookResult
{
    int documents = 0;
    int duplicates = 0, zeroQuantity = 0, unknownArticle = 0, unknownSupplier = 0;
    int trucksCreated = 0, driversCreated = 0;
    bool stopped = false;
    int skipped() const { return duplicates + zeroQuantity + unknownArticle + unknownSupplier; }
    // "Fin opération d'importation...!" with what was created and what was skipped and why.
    QString summary() const;
};

// Why `layout` cannot be imported with the settings as they are, in French; empty when it can. The
// Dormane and Kestovia layouts file every document in the settings' purchase depot (ID_DEPOT_ACHAT),
// which must be chosen. Asked before the workbook is read.
QString supplierWorkbookSettingsRefusal(TDM& dm, SupplierWorkbookLayout layout);

// The first sheet of the workbook at `path` (.xlsx or .xls) imported as `request` says, in the
// transaction of the data module (TR_VORTA), committed (commit retaining) when every row went in.
// Throws WorkbookImportError for settings that do not allow the import (before the workbook is read)
// or for a row, excel::ExcelError for a workbook that cannot be read, and database errors as they
// come; nothing is kept then.
SupplierWorkbookResult importSupplierWorkbook(TDM& dm, const QString& path,
                                              const SupplierWorkbookRequest& request);
// The same over a sheet already read.
SupplierWorkbookResult importSupplierSheet(TDM& dm, const excel::Sheet& sheet,
                                           const SupplierWorkbookRequest& request);

} // namespace vorta::purchases
