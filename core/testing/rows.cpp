/*
 * Builds parameterized INSERT and UPDATE statements from maps of column names to values. The
 * depot, article and party helpers fill such a map and pass it to insertRow, so their SQL is made
 * in one place. Names go into the SQL text and pass through checked first; values are bound as
 * parameters. Everything runs in the caller's transaction, which is not committed here.
 */
#include "core/testing/rows.h"

#include <QStringList>
#include <stdexcept>

namespace vorta::test {

namespace {

// Returns its own argument, so it can wrap a name where it is used; a bad name throws before the
// statement is run.
const QString& checked(const QString& name)
{
    if (!db::isSafeIdentifier(name))
        throw std::invalid_argument(("test rows: not an identifier: " + name).toStdString());
    return name;
}

} // namespace

void insertRow(db::Transaction& tr, const QString& table, const QVariantMap& values)
{
    // Both lists follow the map's key order, so ID_MAG and MAGAZIN give (ID_MAG, MAGAZIN) VALUES
    // (:ID_MAG, :MAGAZIN). At least one column is needed for valid SQL.
    QStringList columns, parameters;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << checked(it.key());
        parameters << QLatin1Char(':') + it.key();
    }
    db::executeSql(
        tr,
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(checked(table), columns.join(QStringLiteral(", ")), parameters.join(QStringLiteral(", "))),
        values);
}

void setRow(db::Transaction& tr, const QString& table, const QString& keyColumn, const QVariant& key,
            const QVariantMap& values)
{
    QStringList assignments;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        assignments << checked(it.key()) + QStringLiteral(" = :") + it.key();
    QVariantMap params = values;
    // The key has a parameter name of its own, so `values` may also change the key column: the old
    // key selects the row while the new one is assigned. No column in `values` may be called
    // KEY_OF_ROW.
    params.insert(QStringLiteral("KEY_OF_ROW"), key);
    db::executeSql(tr,
                   QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :KEY_OF_ROW")
                       .arg(checked(table), assignments.join(QStringLiteral(", ")), checked(keyColumn)),
                   params);
}

void addDepot(db::Transaction& tr, qint64 id, const QString& name)
{
    insertRow(tr, QStringLiteral("MAGAZINS"),
              {{QStringLiteral("ID_MAG"), id}, {QStringLiteral("MAGAZIN"), name}});
}

void addArticle(db::Transaction& tr, qint64 id, const QString& ref, int matiere, int gestionStock,
                const QVariantMap& more)
{
    // `more` is copied first, so the named arguments win when it holds the same column.
    QVariantMap row = more;
    row.insert(QStringLiteral("ID_ART"), id);
    row.insert(QStringLiteral("REF"), ref);
    row.insert(QStringLiteral("DESIGNATION"), QStringLiteral("Article ") + ref);
    row.insert(QStringLiteral("MATIERE"), matiere);
    row.insert(QStringLiteral("GESTION_STOCK"), gestionStock);
    insertRow(tr, QStringLiteral("ARTICLES"), row);
}

void addParty(db::Transaction& tr, qint64 id, const QString& code, const QString& name, int client,
              const QVariantMap& more)
{
    QVariantMap row = more;
    row.insert(QStringLiteral("ID_CLIENT"), id);
    row.insert(QStringLiteral("CODE"), code);
    row.insert(QStringLiteral("DENOMINATION"), name);
    row.insert(QStringLiteral("CLIENT"), client);
    insertRow(tr, QStringLiteral("CLIENTS"), row);
}

qint64 drawKey(db::Transaction& tr, const char* generator)
{
    return db::nextGeneratorValue(tr, QString::fromLatin1(generator));
}

} // namespace vorta::test
