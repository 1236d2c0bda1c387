#pragma once
// Cheques printed on the bank's pre-printed forms: CHEQUE_BARRE for a crossed cheque,
// CHEQUE_NON_BARRE for one that is not. The amount in words is wrapped as the screens' narrow
// multi-line box wraps it (Verdana 8 points, a few hundred pixels wide); its first line prints on
// the cheque's first line of words, its second and third together on the second, and a fourth is
// left out. Nothing is stored by a cheque print.
#include "core/money/money.h"
#include "core/report/document.h"
#include "documents/printing/print_run.h"

#include <QDate>
#include <QFont>
#include <QString>
#include <QStringList>

namespace vorta {
class TDM;
}
namespace vorta::report {
class ReportProject;
}

namespace vorta::treasury {

// Widths of the wrapping box, in pixels: the settlement entry's, the free cheque's and the
// expense entry's.
inline constexpr int kSettlementChequeWidth = 303;
inline constexpr int kFreeChequeWidth = 313;

struct Cheque
{
    Money amount;
    QString payee; // ORDRE
    QDate date;    // le
    bool crossed = true;
    int wrapWidth = kFreeChequeWidth;
};

// The font of the wrapping box: Verdana 8 points as an 11-pixel font (96 dots per inch), so that
// the lines break the same way whatever the display.
QFont chequeFont();
// `text` broken at word boundaries (anywhere inside a word longer than the box) into the lines of a
// box `widthPx` wide in `font`. Each line keeps the blank it was broken at.
QStringList wrappedLines(const QString& text, const QFont& font, int widthPx);

QString chequeLayout(bool crossed);
// CH (the amount with thousands blanks and two decimals), L1, L2, ORDRE, a (the company's COMMUNE)
// and le (dd/MM/yyyy).
documents::ReportParameters chequeParameters(TDM& dm, const Cheque& cheque);
// The cheque laid out for the printer; throws report::ReportError when the project lacks its layout.
report::Document chequeDocument(const report::ReportProject& project, TDM& dm, const Cheque& cheque);

} // namespace vorta::treasury
