/*
 * Reads the type, scale and length of the columns of given tables once from Firebird's system
 * tables, then checks values in memory. The constructor fills a map keyed by table and column, and
 * refusal looks a column up there and answers with a French message, or an empty string when the
 * value fits. Nothing goes to the server after construction, so a later change of the tables is
 * not seen.
 */
#include "core/db/column_limits.h"

#include <QLocale>
#include <cmath>

namespace vorta::db {

namespace {

QString keyOf(const QString& table, const QString& column)
{
    return table + QLatin1Char('.') + column;
}

// The largest magnitude a scaled integer of the storage holds, as the number written before the scale.
double largestStored(int fieldType)
{
    // The type codes are those of RDB$FIELD_TYPE. A NUMERIC column is stored as one of these
    // integers, with its scale kept apart.
    switch (fieldType) {
    case 7: // SMALLINT
        return 32767;
    case 8: // INTEGER
        return 2147483647.0;
    case 16: // BIGINT, NUMERIC(18,x)
        return 9223372036854775807.0;
    default:
        return 0;
    }
}

} // namespace

// One query serves all the tables: it is bound and opened again for each, which saves preparing it
// each time. A table the catalogue does not know gives no rows and so no limits.
ColumnLimits::ColumnLimits(Transaction& tr, const QStringList& tables)
{
    Query q(tr, QStringLiteral(
                    "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SCALE, 0), "
                    "COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) "
                    "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                    "WHERE RF.RDB$RELATION_NAME = :T"));
    for (const QString& table : tables) {
        q.bind(QStringLiteral("T"), table);
        q.open();
        while (q.next()) {
            ColumnLimit l;
            const int type = q.value(1).toInt();
            // The catalogue keeps the scale as a negative number: NUMERIC(18,2) has -2, which
            // becomes 2 here.
            const int scale = -q.value(2).toInt();
            switch (type) {
            case 14: // CHAR
            case 37: // VARCHAR
                l.kind = ColumnLimit::Text;
                l.length = q.value(3).toInt();
                break;
            case 7:
            case 8:
            case 16:
                l.kind = scale > 0 ? ColumnLimit::Decimal : ColumnLimit::Whole;
                l.scale = scale;
                // Brings the integer limit back to the column's own unit: a NUMERIC(9,2) stored as
                // INTEGER holds at most 2147483647 / 100 = 21474836.47.
                l.largest = largestStored(type) / std::pow(10.0, scale);
                break;
            case 10: // FLOAT
            case 27: // DOUBLE PRECISION
                l.kind = ColumnLimit::Float;
                break;
            default:
                break;
            }
            m_limits.insert(keyOf(table, q.value(0).toString()), l);
        }
        q.close();
    }
}

ColumnLimit ColumnLimits::limit(const QString& table, const QString& column) const
{
    // A name not in the map gives a default ColumnLimit, whose kind is Other, and refusal accepts
    // any value for it.
    return m_limits.value(keyOf(table, column));
}

QString frenchNumber(double value)
{
    QLocale french(QLocale::French, QLocale::Algeria);
    french.setNumberOptions(QLocale::DefaultNumberOptions);
    // A whole number below 1e15 is written in full with no decimals. Others get up to 15
    // significant digits, about what a double holds exactly.
    const bool whole = value == std::floor(value) && std::fabs(value) < 1e15;
    QString text = french.toString(value, whole ? 'f' : 'g', whole ? 0 : 15);
    // Plain blanks between the thousands, as the messages' other numbers are written.
    text.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
    return text;
}

QString ColumnLimits::refusal(const QString& table, const QString& column, const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return {};
    const ColumnLimit l = limit(table, column);
    const int type = value.userType();
    if (l.kind == ColumnLimit::Text) {
        const QString text = value.toString();
        // A text never has more characters than UTF-16 units, so when the units fit there is no
        // need for the conversion below.
        if (text.size() <= l.length)
            return {};
        // Firebird counts characters, not UTF-16 units: a character outside the basic plane is one.
        const qsizetype characters = text.toUcs4().size();
        if (characters <= l.length)
            return {};
        QString shown = text.left(40);
        if (shown.size() < text.size())
            shown += QStringLiteral("…");
        return QStringLiteral("« %1 » a %2 caractères, la zone en accepte %3")
            .arg(shown)
            .arg(characters)
            .arg(l.length);
    }
    if (l.kind == ColumnLimit::Other)
        return {};
    const bool number = type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int ||
                        type == QMetaType::LongLong || type == QMetaType::Short || type == QMetaType::UInt ||
                        type == QMetaType::ULongLong;
    if (!number)
        return {};
    const double d = value.toDouble();
    // NaN and infinity are tested before the Float case, which accepts any other number.
    if (std::isnan(d))
        return QStringLiteral("la valeur n'est pas un nombre");
    if (std::isinf(d))
        return QStringLiteral("la valeur est un nombre infini");
    if (l.kind == ColumnLimit::Float)
        return {};
    // The engine rounds to the column's scale, then stores the scaled integer.
    const double factor = std::pow(10.0, l.scale);
    // For a whole column stored as SMALLINT, 32767.4 rounds to 32767 and passes, while 32767.5
    // rounds to 32768 and is refused. The sign is dropped, so both ends have the same limit.
    const double rounded = std::round(std::fabs(d) * factor) / factor;
    if (rounded <= l.largest)
        return {};
    // The limit is shown without its decimals: 21474836.47 reads "21 474 836".
    return QStringLiteral("%1 dépasse ce que la zone peut contenir (au plus %2)")
        .arg(frenchNumber(d), frenchNumber(std::floor(l.largest)));
}

} // namespace vorta::db
