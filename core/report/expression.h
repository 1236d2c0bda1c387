#pragma once
// The text of a layout object: literal text with expressions in square brackets.
//   [NAME]                 a parameter of the run (or an option of the layout)
//   [SOURCE.FIELD]         the current row's field of a data source; also [SOURCE."FIELD"]
//   [SUM(SOURCE.FIELD)]    the total of the field over the rows printed so far (or of the group)
//   [COUNT(SOURCE)]        the number of rows printed so far (or of the group)
//   [PAGE], [PAGES]        the page number and the number of pages
// A display format after "|" applies to that value alone, in place of the object's number or
// date format: [PIED_VENTE.TAUX|0], [ENTET_SORTIES.DATE_PIECE|dd/mm/yy].
// "[[" writes a literal "[". Names compare without case.
#include <QList>
#include <QString>

namespace vorta::report {

struct Segment
{
    enum Kind { Literal, Parameter, Field, Sum, Count, Page, Pages };
    Kind kind = Literal;
    QString text;   // the literal text, or the parameter's name
    QString source; // Field, Sum, Count
    QString field;  // Field, Sum
    QString format; // the display format given after "|", if any
    bool hasFormat = false;
};

// Splits a text into segments; throws ReportError on an unclosed bracket or an expression it
// does not know (the message names the expression, the caller adds where it stands).
QList<Segment> parseTemplate(const QString& text);

} // namespace vorta::report
