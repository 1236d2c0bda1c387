#pragma once
// The period of a return as the period box gives it: the type "M" is a monthly return, any other
// type ("T", "A") a quarterly one over the quarter chosen.
#include <QString>

namespace vorta::tax {

struct G50Period
{
    QString type = QStringLiteral("M"); // "A", "T" or "M" as chosen
    int number = 1;                     // the month (1-12) or the quarter (1-4)
    int year = 0;

    bool monthly() const { return type == QLatin1String("M"); }
    // "M" or "T": what the return stores in M_T_G50.
    QString kindLetter() const { return monthly() ? QStringLiteral("M") : QStringLiteral("T"); }
    int firstMonth() const { return monthly() ? number : 3 * number - 2; }
    int lastMonth() const { return monthly() ? number : 3 * number; }
    // The type, a blank, the month or quarter, "/" and the year: "T 3/2026".
    QString text() const { return QStringLiteral("%1 %2/%3").arg(type).arg(number).arg(year); }
};

// The period with its number checked against its type (a month 1-12, a quarter 1-4); throws
// std::invalid_argument with a French message otherwise.
G50Period checkedPeriod(const QString& type, int number, int year);

} // namespace vorta::tax
