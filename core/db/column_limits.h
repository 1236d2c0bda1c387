#pragma once
// What the columns of a few tables can hold, read from the database's own catalogue, so that a value
// coming from outside the program (a workbook cell, a file) is refused with a French reason before
// the engine refuses it in English: a text longer than its column, a number beyond what the column's
// storage holds, a number that is not finite.
#include "core/db/database.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace vorta::db {

struct ColumnLimit
{
    enum Kind { Text, Whole, Decimal, Float, Other };
    Kind kind = Other;
    int length = 0;     // Text: characters
    double largest = 0; // Whole, Decimal: the largest magnitude stored
    int scale = 0;      // Decimal: digits after the point
};

class ColumnLimits
{
public:
    // The stored columns of `tables` (names as the catalogue keeps them, upper case).
    ColumnLimits(Transaction& tr, const QStringList& tables);

    // The limit of TABLE.COLUMN; Other for a column the catalogue did not give.
    ColumnLimit limit(const QString& table, const QString& column) const;

    // Why `value` cannot be stored in TABLE.COLUMN, in French and without a capital, such as
    // "« 0123456789ABC » a 13 caractères, la zone en accepte 12"; empty when it can. NULL and an
    // invalid value always can; a number is checked against the column's storage as Firebird rounds
    // it to the column's scale; a text in a number column is left to the caller.
    QString refusal(const QString& table, const QString& column, const QVariant& value) const;

private:
    QHash<QString, ColumnLimit> m_limits; // by "TABLE.COLUMN"
};

// A number as a French reader writes it, for the messages: "1 234 567,5".
QString frenchNumber(double value);

} // namespace vorta::db
