#pragma once
// The invoice families of the sales list's print menus beyond model 01 (models 00 and without logo,
// 02 and its franchise invoices, 03 and the QR-code invoice, 04, 05 to 07, the pre-printed,
// discount, perfume, half-page and quality invoices), the credit notes, cession invoices and customer
// returns, as menu entries; and the parameters and choices of their commands.
#include "core/report/report_runner.h"
#include "sales/printing/print_command.h"
#include "sales/printing/print_menus.h"

#include <QList>
#include <QString>

namespace vorta {
class TDM;
}

namespace vorta::sales {

// The groups of the invoice menu as each destination holds them (captions and numbering differ
// between destinations: the pre-printed and discount invoices are "Model 07" in the PDF submenu and
// "Model 08" in the other two; the perfume, half-page and quality invoices "Model 08" and "Model 09").
PrintMenuEntry model00Group(PrintDestination destination);
PrintMenuEntry model02Group(PrintDestination destination);
PrintMenuEntry model03Group(PrintDestination destination);
PrintMenuEntry model04Group(PrintDestination destination);
// Models 05 to 07 as they stand in the destination's submenu, in order.
QList<PrintMenuEntry> models05To07(PrintDestination destination);
PrintMenuEntry stationeryAndDiscountGroup(PrintDestination destination);
PrintMenuEntry perfumeHalfPageQualityGroup(PrintDestination destination);
// "Facture avec franchise" at the root of the invoice menu (the preview; the selections hold it
// in their "Model 00").
PrintMenuEntry franchiseInvoicePreview();
// The documents of the credit-note (5), cession (6) and return (7) menus.
QList<PrintMenuEntry> ownDocumentEntries(int kind);

// "Facture N° : " + number, or "Facture de cession N° : " + number when CESSION is 1 (the half-page
// delivery note says "B.L. N° : "); empty for any other CESSION (the title is then not set).
QString documentTitle(const QVariant& cession, const QString& number, bool deliveryNote = false);
// "BL N° " + number + " DU : " + date (dd/MM/yyyy, empty for no date).
QString deliveryMention(const QString& number, const QDate& date);
// The franchise of a document as the franchise invoices print it: its sign reversed, two decimals
// rounded half away from zero, thousands separated by a space ("34 200.00", "-1 234 567.50",
// never "-0.00").
QString franchiseText(const Money& franchise);
// The layout of "Model 06" / "Model 06.1": `termLayout` when the payment mode's label is "A TERME"
// whatever its case (and nothing else), FACT_M6 otherwise or without a mode.
QString layoutByPaymentMode(const QString& paymentLabel, const QString& termLayout);

// The QR code's text of the current invoice (ENTET_SORTIES): the company's name, activity, address,
// e-mail, telephone and fax, the customer's name, address and activity, then per line (SORTIES,
// in line order) its designation, quantity and unit price, each item followed by "|". A customer
// that is not found gives three empty items.
QString invoiceQrPayload(TDM& dm);
// The pieces of that text: a quantity as its shortest decimal text (15 significant digits at
// most), a price with up to four decimals; "." before decimals, no thousands separator.
QString qrQuantity(double quantity);
QString qrPrice(const Money& price);

// The company's letterhead "fond1.jpg" in the picture "fond" of the next run of `runner`, where the
// company folder holds one; otherwise the company pictures stay as they are.
void setLetterhead(report::ReportRunner& runner, TDM& dm, const QString& archiveFolder);

} // namespace vorta::sales
