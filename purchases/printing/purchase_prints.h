#pragma once
// The prints of the purchase list (layouts of reports/purchase_prints.xml) and the queries of its
// views. Every document print reads its own statements of the focused header of ENTET_ENTREES, so
// the list's lines pane is left as it stands; the sources are ENTETE_ENTREES (the header with its
// depot and payment mode), FOURNISSEURS (its supplier), ENTREES (its lines in entry order, with REF,
// DESIGNATION and UNITE), PIED_ACHAT (the lines per VAT rate) and DOSSIERS (the company).
#include "documents/printing/print_run.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace vorta {
class TDM;
}

namespace vorta::purchases {

namespace purchase_layouts {
inline const QString kInvoiceState = QStringLiteral("ETAT_FACT_ENTREES");
inline const QString kReception = QStringLiteral("BR");
inline const QString kDetailedReception = QStringLiteral("BRLD");
inline const QString kSupplierInvoice = QStringLiteral("FACT_FOURNISSEUR");
inline const QString kReturnNote = QStringLiteral("Bon_Retour_achats");
inline const QString kRecap = QStringLiteral("RECAP_ACHATS_PP");
inline const QString kTransportServices = QStringLiteral("ETAT_PRESTATIONS_TRANSPORT");
// The import file's reception notes and list, on the same tables (kind 1).
inline const QString kImportReception = QStringLiteral("BRDD");
inline const QString kImportDetailedReception = QStringLiteral("BON_RECEPTION_DD");
inline const QString kImportFiles = QStringLiteral("LISTE_D10");
inline const QString kImportCostSheet = QStringLiteral("calcul_de_cout");
// Every layout of the family, for the checks that the project holds them.
QStringList all();
} // namespace purchase_layouts

// The data module's queries of the purchase list's views, added once:
// - LISTE_ACHAT_PRODUITS (DU, AU): one row per line of a local purchase or an import file with a
//   quantity, the import file's D10 number and landed unit cost in place of the invoice's number
//   and net price; its grid filter replaces line kByProductFilterLine;
// - LISTE_ENTREES (d1, d2): every entry header of the period with its lines (once when it has none),
//   article and driver; its grid filter replaces line kFlatFilterLine;
// - RECAP_ACHATS_PP (D1, D2): quantity and amount per article designation and unit cost.
// Both views read a derived table, so that their filters name the columns as the grids show them.
void ensurePurchaseViewQueries(TDM& dm);
inline constexpr int kByProductFilterLine = 9;
inline constexpr int kFlatFilterLine = 8;

// One document of the focused purchase header: BR, BRLD, Bon_Retour_achats, BRDD, BON_RECEPTION_DD
// without parameters; FACT_FOURNISSEUR with "LETTRE" (the net to pay in words) and "periode" ("DU : "
// and "AU : " the first and last days of the invoice's month).
documents::DocumentPrint purchaseDocumentPrint(TDM& dm, const QString& layout, const QString& archiveFolder);

// ETAT_FACT_ENTREES over the header dataset as listed: "TITRE", "DU", "AU" as given.
documents::DocumentPrint invoiceStatePrint(TDM& dm, const QString& title, const QString& du,
                                           const QString& au, const QString& archiveFolder);
// RECAP_ACHATS_PP over its open query: "DU", "AU" as given. Needs no focused document.
documents::DocumentPrint recapPrint(TDM& dm, const QString& du, const QString& au,
                                    const QString& archiveFolder);
// ETAT_PRESTATIONS_TRANSPORT over LISTE_ACHAT_PRODUITS as it is open: "duau" = "Du : " + du + " Au : "
// + au, "le" = `today` (dd/MM/yyyy). Needs no focused document.
documents::DocumentPrint transportServicesPrint(TDM& dm, const QString& du, const QString& au,
                                                const QDate& today, const QString& archiveFolder);
// LISTE_D10 over the header dataset as listed (the import files): "DU", "AU" as given.
documents::DocumentPrint importFilesPrint(TDM& dm, const QString& du, const QString& au,
                                          const QString& archiveFolder);

// calcul_de_cout of the focused import file: its attached invoices (one row per supplier an invoice
// names, as ID_FOURN and ID_FOURN_FISCAL) and the file's own customs value, identical rows once, as
// the source calcul_cout; the file as ENTETE_ENTREES.
documents::DocumentPrint importCostSheetPrint(TDM& dm, const QString& archiveFolder);
// The statement of calcul_cout, its parameter ID_ENT_ENT the file.
QString importCostSheetStatement();

// RECAP_ACHATS_PP reopened on [from, to]; false (and closed again) when it has no row, or when no
// period is known (an invalid date).
bool openRecap(TDM& dm, const QDate& from, const QDate& to);

// "DU : 01/03/2026 AU : 31/03/2026" for an invoice of March 2026.
QString invoiceMonth(const QDate& date);

} // namespace vorta::purchases
