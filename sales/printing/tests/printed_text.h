#pragma once
// What the sales print tests read off a printed page: amounts written as the layouts write them and
// the words of one printed row.
#include "core/money/format.h"
#include "core/money/money.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace vorta::sales::test {

inline Money money(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Two decimals, halves away from zero, blanks between thousands.
inline QString amount(Money m)
{
    return formatNumber(m, QStringLiteral("#,0.00"));
}

// The words in this order on one line of the page, whatever the blanks between them.
inline bool hasRow(const QString& text, const QStringList& words)
{
    QString pattern;
    for (const QString& w : words) {
        // pdftotext may drop the blank before a "%" that sits close to its number.
        if (!pattern.isEmpty())
            pattern += w == QLatin1String("%") ? QStringLiteral("[ \\t]*") : QStringLiteral("[ \\t]+");
        pattern += QRegularExpression::escape(w);
    }
    return text.contains(QRegularExpression(pattern));
}

} // namespace vorta::sales::test
