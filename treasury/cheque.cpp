/*
 * Turns a sum of money, a payee and a date into a cheque laid out for printing. The amount is
 * written out in words and broken into lines by Qt's text layout in a fixed pixel font, and those
 * lines become named report parameters. The report runner then receives the parameters and
 * previews the crossed or uncrossed layout.
 */
#include "treasury/cheque.h"

#include "core/dm/tdm.h"
#include "core/money/amount_in_words.h"
#include "core/money/format.h"
#include "core/report/report_runner.h"
#include "documents/document_data.h"

#include <QTextLayout>

namespace vorta::treasury {

QFont chequeFont()
{
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(11);
    return f;
}

QStringList wrappedLines(const QString& text, const QFont& font, int widthPx)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // createLine returns an invalid line once the text is used up, which ends the loop. The width
    // must be set before textStart and textLength are read, since it decides where the line
    // breaks.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(widthPx);
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

QString chequeLayout(bool crossed)
{
    return crossed ? QStringLiteral("CHEQUE_BARRE") : QStringLiteral("CHEQUE_NON_BARRE");
}

documents::ReportParameters chequeParameters(TDM& dm, const Cheque& cheque)
{
    const QStringList lines = wrappedLines(convertir(cheque.amount), chequeFont(), cheque.wrapWidth);
    documents::ReportParameters p;
    p.insert(QStringLiteral("CH"), formatNumber(cheque.amount, QStringLiteral("#,0.00")));
    p.insert(QStringLiteral("L1"), lines.value(0));
    // value() gives an empty string past the end of the list, so a one-line amount leaves L2
    // empty. No separator is added because each wrapped line keeps its own blank.
    p.insert(QStringLiteral("L2"), lines.value(1) + lines.value(2));
    p.insert(QStringLiteral("ORDRE"), cheque.payee);
    p.insert(QStringLiteral("a"),
             documents::currentValue(documents::opened(dm.DOSSIERS()), QStringLiteral("COMMUNE"))
                 .toString()
                 .trimmed());
    p.insert(QStringLiteral("le"), cheque.date.toString(QStringLiteral("dd/MM/yyyy")));
    return p;
}

report::Document chequeDocument(const report::ReportProject& project, TDM& dm, const Cheque& cheque)
{
    report::ReportRunner runner(project);
    const documents::ReportParameters p = chequeParameters(dm, cheque);
    for (auto it = p.begin(); it != p.end(); ++it)
        runner.setParameter(it.key(), it.value());
    return runner.preview(chequeLayout(cheque.crossed));
}

} // namespace vorta::treasury
