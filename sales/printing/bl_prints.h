#pragma once
// The print commands of the delivery notes, the vouchers and the lists and recaps of the sales list:
// what each command gives its layout beyond the template (the customer's balances, the pallets, the
// fiscal invoice rebuilt from the articles' fiscal prices, the Arabic note's texts, the period's
// recaps) and the menu entries that hold them. UI-free: the list screen asks the free number and
// date and shows the preview.
#include "core/dm/tdm.h"
#include "core/money/money.h"
#include "sales/printing/print_command.h"
#include "sales/printing/print_menus.h"

#include <QDate>
#include <QList>
#include <QString>

namespace vorta::sales {

// ---- what the commands compute for the current document of ENTET_SORTIES

// "SOLDE_ANT", "ENCAISSE", "SOLDE_FIN": the balance around the note from SOLDE_CLIENT_BON, at the
// note's own moment and number, so that each note of a selection gets its own.
void noteBalanceParameters(TDM& dm, ReportParameters& p);
// "soldeav" and "solde": the customer's balance from the fiscal year's first day to the note's
// date, without and with the note (SOLDE_CLIENT_SAUF_CETTE, SOLDE_CLIENT). For the counter customer
// "C0000" no balance: "periode" is set to 0 instead.
void periodBalanceParameters(TDM& dm, ReportParameters& p);
// "ANSOLDE" (SOLDE_CLIENT less the note's total) and "NVSOLDE" (SOLDE_CLIENT).
void voucherBalanceParameters(TDM& dm, ReportParameters& p);
// "TITRE": "B.L. N° : " + number, or "Facture de cession N° : " + number for a cession invoice.
void titleByCession(TDM& dm, ReportParameters& p);
// "T_P": the pallets of the note's lines as plain text, empty when no line carries any.
void palletTotal(TDM& dm, ReportParameters& p);
// "net": gross less tare weight, whole kilograms with thousands separated, and " Kg".
void netWeight(TDM& dm, ReportParameters& p);
// What a weighing ticket says was weighed: the designations of document `document`'s lines and their
// quantities with their units ("24 T"), several lines joined by " / "; empty texts for no line.
struct WeighedGoods
{
    QString products, quantities;
};
WeighedGoods weighedGoods(db::Transaction& tr, qint64 document);
// "produit" and "quantite" of the current document: weighedGoods.
void weighedGoodsParameters(TDM& dm, ReportParameters& p);

// "chauffeur", "matricule", "destination": the note's first driver, truck and destination, empty
// when the note has none or it no longer exists.
void transportParameters(TDM& dm, ReportParameters& p);
// The name of the current document's depot, of its customer (empty when none).
QString depotName(TDM& dm);
QString customerName(TDM& dm);

// `customer` is the counter customer of the walk-in sales (code "C0000", whatever its key).
bool isCounterCustomer(db::Transaction& tr, const QVariant& customer);

// An amount as the layouts get it: two decimals, a blank between thousands (-1 234.50).
QString amountText(Money m);

// One line of the fiscal invoice: the note's line valued at the article's fiscal price and rate.
struct FiscalLine
{
    QString ref, designation, unite;
    Money vatRate, unitPrice;
    double quantity = 0;
    Money amount, vat, ttc; // amount = price x quantity, vat = rate x amount / 100, ttc = amount + vat
};
struct FiscalInvoice
{
    QList<FiscalLine> lines;
    Money ht, vat, ttc, stampDuty, total; // sums of the lines; stamp duty by the note's payment mode
};
// The fiscal invoice of the current document, rebuilt from its lines (nothing is written). The sums
// are the lines' sums; the stamp duty applies when the payment mode bears it and the TTC is not 0.
FiscalInvoice fiscalInvoice(TDM& dm);
// The current document has at least one line.
bool documentHasLines(TDM& dm);

// ---- the menu entries

// The delivery-note print menu (kinds 2 and 3).
PrintMenu deliveryNoteMenu();
// Pieces of the invoice menu: the lists and recaps at its top (the two VAT recap windows stand
// between "Racp. des ventes /Dépôt" and "Etat des articles sorties"), the "B.L.F" items, the
// consumption sheet, the vouchers and the "Bon de livraison" submenu.
QList<PrintMenuEntry> invoiceListEntries();
PrintMenuEntry invoiceArticlesOut();
QList<PrintMenuEntry> invoiceBlfEntries();
PrintMenuEntry consumptionSheet();
QList<PrintMenuEntry> invoiceVoucherEntries(); // "Bon de sortie", "Bon de commande", "Bon de livraison"
QList<PrintMenuEntry> invoicePickupEntries();  // "Bon d'enlèvement", "Bon de récéption"
// "L'etat des ..." of the credit-note, cession and return lists, by their caption.
PrintMenuEntry stateOfDocuments(const QString& caption);

} // namespace vorta::sales
