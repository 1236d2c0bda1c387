/*
 * Turns a chosen period into a checked one, or refuses it with a French message in a
 * std::invalid_argument.
 */
#include "tax/g50_period.h"

#include <stdexcept>

namespace vorta::tax {

G50Period checkedPeriod(const QString& type, int number, int year)
{
    G50Period p{type.trimmed().toUpper(), number, year};
    if (p.type != QLatin1String("M") && p.type != QLatin1String("T") && p.type != QLatin1String("A"))
        throw std::invalid_argument(
            QStringLiteral("Type de déclaration « %1 » inconnu : A, T ou M.").arg(type).toStdString());
    // Only M counts to 12: M 5 passes, while T 5 and A 5 are refused.
    const int last = p.monthly() ? 12 : 4;
    if (number < 1 || number > last)
        throw std::invalid_argument(
            QStringLiteral("Période %1 hors de 1 à %2.").arg(number).arg(last).toStdString());
    return p;
}

} // namespace vorta::tax
