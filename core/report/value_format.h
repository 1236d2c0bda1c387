#pragma once
#include <QString>
#include <QVariant>

namespace vorta::report {

// A field or parameter value as a layout prints it. Numbers (vorta::Money, integers, doubles) go
// through the program's number format with `numberFormat` ("#,0.00"; empty: the plain form such
// as "1234.5"); dates and timestamps through its date format with `dateFormat` ("dd/mm/yyyy";
// empty: "dd/MM/yyyy", with the time when it is not midnight). NULL gives an empty text; a text
// is printed as it stands, whatever the formats. Throws ReportError on a number format it cannot
// read.
QString formatValue(const QVariant& value, const QString& numberFormat, const QString& dateFormat);

// Throws ReportError when `numberFormat` is not a display format the program knows.
void checkNumberFormat(const QString& numberFormat);

} // namespace vorta::report
