/*
 * Copies the missing rows of one table from another company's database into the open one, under
 * keys drawn here. The entry points fill a TableCopy for CLIENTS or ARTICLES and hand it to
 * copyTable, which compares identities, reads the other file row by row and inserts through one
 * reused statement. For articles, each reference column goes through a ReferenceMap that turns the
 * other file's key into one of this file's, adding the row when needed. The column list from
 * sharedColumns sets the order of the SELECT, the values and the :P0, :P1... parameters, so these
 * must stay in step.
 */
#include "masterdata/company_copy.h"

#include "core/db/savepoint.h"
#include "documents/row_copy.h"

#include <QHash>
#include <QSet>

namespace vorta::masterdata {

namespace {

// A column of an article naming a row of a reference table, and how that row is recognised in
// another company file: by its label or code, spaces around and letter case aside.
struct Reference
{
    const char* column;
    const char* table;
    const char* key;
    const char* generator;
    const char* match;
};

// The article's column and the key it points to can differ in name: ID_CODE_TVA holds an ID_TVA of
// CODE_TVA, and ID_DEFAULT_EMPLACEMENT an ID_EMPL of EMPLACEMENTS.
constexpr Reference kArticleReferences[] = {
    {"ID_FAMILLE", "FAMILLES", "ID_FAMILLE", "FAMILLES_ID_FAMILLE_GEN", "FAMILLE"},
    {"ID_UNITE", "UNITES", "ID_UNITE", "UNITES_ID_UNITE_GEN", "UNITE"},
    {"ID_MARQUE", "MARQUES", "ID_MARQUE", "MARQUES_ID_MARQUE_GEN", "MARQUE"},
    {"ID_CODE_TVA", "CODE_TVA", "ID_TVA", "CODE_TVA_ID_TVA_GEN", "CODE"},
    {"ID_CODE_TAP", "CODE_TAP", "ID_TAP", "CODE_TAP_ID_TAP_GEN", "CODE"},
    {"ID_DEFAULT_EMPLACEMENT", "EMPLACEMENTS", "ID_EMPL", "EMPLACEMENTS_ID_EMPL_GEN", "EMPLACEMENT"},
    {"ID_CAT_PROD", "CAT_PROD", "ID_CAT_PROD", "CAT_PROD_ID_CAT_PROD_GEN", "LIBELLE"},
};

QString ident(const char* name)
{
    return QString::fromLatin1(name);
}

// The columns both databases have for `table`, in the target's order, the key left out.
QStringList sharedColumns(db::Transaction& target, db::Transaction& source, const QString& table,
                          const QString& key)
{
    // A column that only one of the two files has is dropped, so files of differing structure can
    // still be copied; the INSERT then does not name it.
    const QStringList there = documents::writableColumns(source, table);
    QStringList out;
    for (const QString& c : documents::writableColumns(target, table))
        if (c != key && there.contains(c))
            out << c;
    return out;
}

// For CLIENTS with the columns CODE and NOM this gives INSERT INTO CLIENTS (ID_CLIENT,CODE,NOM)
// VALUES (:P_KEY,:P0,:P1). Callers bind P_KEY, then each column by its index.
QString insertSql(const QString& table, const QString& key, const QStringList& columns)
{
    QStringList names{key}, params{QStringLiteral(":P_KEY")};
    for (int i = 0; i < columns.size(); ++i) {
        names << columns[i];
        params << QStringLiteral(":P%1").arg(i);
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), params.join(u','));
}

// Maps the keys of one reference table of the other file onto this file's rows, creating the rows
// this file lacks (their own references left empty: they would be the other file's numbers too).
class ReferenceMap
{
public:
    ReferenceMap(db::Transaction& target, db::Transaction& source, const Reference& ref)
        : m_target(target), m_source(source), m_ref(ref)
    {
    }

    // Each key of the other file is resolved once and then answered from m_done, empty answers
    // included. A hundred articles of one missing family thus create it once and add 1 to
    // `created`.
    QVariant map(const QVariant& sourceKey, int& created)
    {
        if (!sourceKey.isValid() || sourceKey.isNull())
            return {};
        const qint64 k = sourceKey.toLongLong();
        if (auto it = m_done.find(k); it != m_done.end())
            return it.value();
        const QVariant mapped = resolve(k, created);
        m_done.insert(k, mapped);
        return mapped;
    }

private:
    QVariant resolve(qint64 sourceKey, int& created)
    {
        const QString table = ident(m_ref.table), key = ident(m_ref.key), match = ident(m_ref.match);
        db::Query row(m_source, QStringLiteral("SELECT * FROM %1 WHERE %2 = :K").arg(table, key));
        row.bind(QStringLiteral("K"), sourceKey);
        row.open();
        if (!row.next())
            return {}; // the other file names a row it does not have
        const QString label = row.fieldValue(match).toString().trimmed();
        if (label.isEmpty())
            return {};
        // The label is trimmed above and both sides are upper-cased, so " Boissons " finds
        // BOISSONS. When several rows here share a label, the ordering makes the lowest key win.
        const QVariant here = db::selectValue(
            m_target,
            QStringLiteral("SELECT FIRST 1 %1 FROM %2 WHERE UPPER(TRIM(%3)) = UPPER(:L) ORDER BY %1")
                .arg(key, table, match),
            {{QStringLiteral("L"), label}});
        if (!here.isNull())
            return here;

        if (m_columns.isEmpty())
            m_columns = sharedColumns(m_target, m_source, table, key);
        const qint64 newKey = db::nextGeneratorValue(m_target, ident(m_ref.generator));
        db::Query insert(m_target, insertSql(table, key, m_columns));
        insert.bind(QStringLiteral("P_KEY"), newKey);
        for (int i = 0; i < m_columns.size(); ++i) {
            const QString& c = m_columns[i];
            // The prefix alone decides: columns starting with ID_ or ANC_ID_ are bound as null,
            // while one such as LIBELLE keeps its value.
            const bool nested =
                c.startsWith(QStringLiteral("ID_")) || c.startsWith(QStringLiteral("ANC_ID_"));
            insert.bind(QStringLiteral("P%1").arg(i), nested ? QVariant() : row.fieldValue(c));
        }
        insert.execute();
        ++created;
        return newKey;
    }

    db::Transaction& m_target;
    db::Transaction& m_source;
    Reference m_ref;
    QStringList m_columns;
    QHash<qint64, QVariant> m_done;
};

struct TableCopy
{
    QString table, key, generator;
    QString identity;       // the column telling whether a row is already here (CODE, REF)
    QString sourceWhere;    // which rows of the other file
    QSet<QString> excluded; // identities never copied
    bool articles = false;
};

CopyResult copyTable(db::Transaction& target, db::Transaction& source, const TableCopy& t, int mode,
                     const CopyProgress& progress)
{
    CopyResult result;
    // Opened before the first write, so that leaving without release(), by exception or cancel,
    // takes back both the rows and the references created. Generator values drawn meanwhile are
    // not given back, which leaves gaps in the keys.
    db::Savepoint savepoint(target, QStringLiteral("COMPANY_COPY"));

    // Identities are loaded once and compared as exact strings, unlike the reference labels: "ab1"
    // and "AB1" count as two.
    QSet<QString> present;
    {
        db::Query q(target,
                    QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL").arg(t.identity, t.table));
        q.open();
        while (q.next())
            present.insert(q.value(0).toString());
    }

    const QStringList columns = sharedColumns(target, source, t.table, t.key);
    std::vector<ReferenceMap> maps;
    std::vector<int> mapColumn;
    if (t.articles) {
        for (const Reference& r : kArticleReferences) {
            // Position in `columns`, or -1 when one of the files lacks the column; such a
            // reference gets no map.
            const int at = int(columns.indexOf(ident(r.column)));
            if (at < 0)
                continue;
            maps.emplace_back(target, source, r);
            mapColumn.push_back(at);
        }
    }

    // Only the third-party filter names :MODE. Binding depends on its presence, so the 0 passed
    // for articles is never sent.
    const bool byMode = t.sourceWhere.contains(QStringLiteral(":MODE"));
    QVariantMap params;
    if (byMode)
        params.insert(QStringLiteral("MODE"), mode);
    const int total =
        db::selectValue(source, QStringLiteral("SELECT COUNT(*) FROM %1 %2").arg(t.table, t.sourceWhere),
                        params)
            .toInt();
    db::Query read(source, QStringLiteral("SELECT %1 FROM %2 %3 ORDER BY %4")
                               .arg(columns.join(u','), t.table, t.sourceWhere, t.key));
    if (byMode)
        read.bind(QStringLiteral("MODE"), mode);
    db::Query insert(target, insertSql(t.table, t.key, columns));
    const int identityAt = int(columns.indexOf(t.identity));
    read.open();
    int done = 0;
    while (read.next()) {
        const QVariant identity = read.value(identityAt);
        const QString id = identity.toString();
        // Rows without an identity and excluded codes count as neither copied nor present, yet
        // still advance `done`, since `total` counts them too.
        if (identity.isNull() || t.excluded.contains(id)) {
        } else if (present.contains(id)) {
            ++result.present;
        } else {
            std::vector<QVariant> values(read.row().begin(), read.row().end());
            for (size_t m = 0; m < maps.size(); ++m)
                values[size_t(mapColumn[m])] =
                    maps[m].map(values[size_t(mapColumn[m])], result.referencesCreated);
            insert.bind(QStringLiteral("P_KEY"), db::nextGeneratorValue(target, t.generator));
            for (int i = 0; i < columns.size(); ++i)
                insert.bind(QStringLiteral("P%1").arg(i), values[size_t(i)]);
            insert.execute();
            // A second row of the other file with the same identity is then counted as present
            // instead of being inserted twice.
            present.insert(id);
            ++result.copied;
        }
        ++done;
        if (progress && !progress(done, total)) {
            // The counts are reset because the rows they describe are undone.
            result = CopyResult{};
            result.cancelled = true;
            return result; // the savepoint undoes the rows copied so far
        }
    }
    savepoint.release();
    return result;
}

} // namespace

CopyResult copyThirdParties(db::Transaction& target, db::Transaction& source, int mode,
                            const CopyProgress& progress)
{
    TableCopy t;
    t.table = QStringLiteral("CLIENTS");
    t.key = QStringLiteral("ID_CLIENT");
    t.generator = QStringLiteral("CLIENTS_ID_CLIENT_GEN");
    t.identity = QStringLiteral("CODE");
    t.sourceWhere = QStringLiteral("WHERE (CLIENT = :MODE OR MIXTE = 1)");
    t.excluded = {QStringLiteral("C0000"), QStringLiteral("F0000")};
    return copyTable(target, source, t, mode, progress);
}

CopyResult copyArticles(db::Transaction& target, db::Transaction& source, const CopyProgress& progress)
{
    TableCopy t;
    t.table = QStringLiteral("ARTICLES");
    t.key = QStringLiteral("ID_ART");
    t.generator = QStringLiteral("ARTICLES_ID_ART_GEN");
    t.identity = QStringLiteral("REF");
    t.sourceWhere = QStringLiteral("WHERE ID_ART IS NOT NULL");
    t.articles = true;
    return copyTable(target, source, t, 0, progress);
}

CopyResult copyFromOtherCompany(db::Transaction& target, const OtherCompany& other, CopyKind kind, int mode,
                                const CopyProgress& progress)
{
    db::Database database;
    database.setParams(other.connection);
    database.connect();
    CopyResult result;
    {
        // The inner block ends the source transaction before its database is disconnected.
        db::TransactionOptions options;
        options.readOnly = true;
        db::Transaction source(database, options);
        result = kind == CopyKind::ThirdParties ? copyThirdParties(target, source, mode, progress)
                                                : copyArticles(target, source, progress);
        source.commit();
    }
    database.disconnect();
    // Commits all that is pending in the target's transaction, including changes made before this
    // call. After a cancel the savepoint has already undone the copy and that earlier work stays
    // pending; an exception leaves before this line.
    if (!result.cancelled)
        target.commitRetaining();
    return result;
}

} // namespace vorta::masterdata
