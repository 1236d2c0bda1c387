#include "closing/year_end_closing.h"

#include "core/db/services.h"
#include "core/db/write_mode.h"
#include "core/procedures/company_database.h"
#include "treasury/receivables.h"
#include "treasury/treasury_balances.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QVariantMap>
#include <optional>

namespace vorta::closing {

namespace {

// Old key of N -> key of N+1, per table.
using YearKeyMap = QHash<qint64, QVariant>;

// A table carried row by row: a row of N+1 is found again by the first of `keys` that the row of N
// fills (its rows with none are not carried), updated or else inserted under a new key; every column
// both years have is copied but the key and `kept`, and each of `remaps` goes through the map of the
// table it names. Names here are the program's own, never outside text.
struct CarriedTable
{
    QString table, id, generator; // no generator: the key of N when free, else the next above the largest
    QStringList keys;
    QString order;        // read order in N; the key when empty
    QString sourceFilter; // rows of N carried
    QString targetFilter; // rows of N+1 looked at
    QStringList kept;
    std::vector<std::pair<QString, QString>> remaps; // column, table whose map it goes through
};

QStringList tableColumns(db::Transaction& tr, const QString& table)
{
    db::Query q(tr, QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                   "WHERE RDB$RELATION_NAME = :T ORDER BY RDB$FIELD_POSITION"));
    q.bind(QStringLiteral("T"), table);
    q.open();
    QStringList columns;
    while (q.next())
        columns << q.value(0).toString();
    return columns;
}

std::vector<QVariantMap> rowsOf(db::Transaction& tr, const QString& sql, const QVariantMap& params = {})
{
    db::Query q(tr, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bind(it.key(), it.value());
    q.open();
    std::vector<QVariantMap> rows;
    while (q.next()) {
        QVariantMap row;
        const auto& columns = q.columns();
        for (int c = 0; c < int(columns.size()); ++c)
            row.insert(columns[size_t(c)].name, q.value(c));
        rows.push_back(std::move(row));
    }
    return rows;
}

class YearCarrier
{
public:
    YearCarrier(db::Transaction& from, db::Transaction& to) : m_from(from), m_to(to) {}

    YearKeyMap& mapOf(const QString& table) { return m_maps[table]; }

    using Accept = std::function<bool(const QVariantMap& row)>;
    using Adjust = std::function<void(QVariantMap& values, const QVariantMap& row)>;

    // The rows carried.
    int carry(const CarriedTable& t, const Accept& accept = {}, const Adjust& adjust = {})
    {
        const QStringList target = tableColumns(m_to, t.table);
        QStringList copied;
        for (const QString& c : tableColumns(m_from, t.table))
            if (c != t.id && !t.kept.contains(c) && target.contains(c))
                copied << c;
        const QString order = t.order.isEmpty() ? t.id : t.order;
        const std::vector<QVariantMap> rows =
            rowsOf(m_from,
                   QStringLiteral("SELECT * FROM %1%2 ORDER BY %3")
                       .arg(t.table,
                            t.sourceFilter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + t.sourceFilter,
                            order));
        YearKeyMap& map = m_maps[t.table];
        QSet<qint64>& seen = m_seen[t.table];
        for (const QVariantMap& row : rows)
            seen.insert(row.value(t.id).toLongLong());
        int carried = 0;
        for (const QVariantMap& row : rows) {
            if (accept && !accept(row))
                continue;
            QString keyColumn;
            for (const QString& k : t.keys)
                if (!row.value(k).isNull()) {
                    keyColumn = k;
                    break;
                }
            if (keyColumn.isEmpty())
                continue;
            QVariantMap values;
            for (const QString& c : copied)
                values.insert(c, row.value(c));
            for (const auto& [column, table] : t.remaps) {
                values.insert(column, remapped(table, row.value(column)));
            }
            if (adjust)
                adjust(values, row);

            const QVariant found =
                db::selectValue(m_to,
                                QStringLiteral("SELECT FIRST 1 %1 FROM %2 WHERE %3 = :K%4 ORDER BY %1")
                                    .arg(t.id, t.table, keyColumn,
                                         t.targetFilter.isEmpty()
                                             ? QString()
                                             : QStringLiteral(" AND (") + t.targetFilter + QLatin1Char(')')),
                                {{QStringLiteral("K"), row.value(keyColumn)}});
            QVariantMap params;
            QStringList names, placeholders, sets;
            int n = 0;
            for (auto it = values.begin(); it != values.end(); ++it, ++n) {
                const QString p = QStringLiteral("P%1").arg(n);
                params.insert(p, it.value());
                names << it.key();
                placeholders << QLatin1Char(':') + p;
                sets << it.key() + QStringLiteral(" = :") + p;
            }
            qint64 key = 0;
            if (!found.isNull()) {
                key = found.toLongLong();
                params.insert(QStringLiteral("ID"), key);
                db::executeSql(
                    m_to,
                    QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :ID").arg(t.table, sets.join(u", "), t.id),
                    params);
            } else {
                key = newKey(t, row.value(t.id).toLongLong());
                params.insert(QStringLiteral("ID"), key);
                db::executeSql(m_to,
                               QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (:ID, %4)")
                                   .arg(t.table, t.id, names.join(u", "), placeholders.join(u", ")),
                               params);
            }
            map.insert(row.value(t.id).toLongLong(), key);
            ++carried;
        }
        return carried;
    }

    // The row of N+1 that stands for the row `old` of N's `table`: the one carried in this run, else
    // the one an earlier run (or a user) left there under the same `key`; nothing when there is none.
    QVariant counterpart(const QString& table, const QString& id, const QString& key, const QVariant& old)
    {
        if (old.isNull())
            return {};
        const qint64 oldKey = old.toLongLong();
        YearKeyMap& map = m_maps[table];
        if (const auto it = map.constFind(oldKey); it != map.cend())
            return it.value();
        const QVariant value =
            db::selectValue(m_from, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ID").arg(key, table, id),
                            {{QStringLiteral("ID"), old}});
        if (value.isNull())
            return {};
        const QVariant found = db::selectValue(
            m_to, QStringLiteral("SELECT FIRST 1 %1 FROM %2 WHERE %3 = :K ORDER BY %1").arg(id, table, key),
            {{QStringLiteral("K"), value}});
        if (!found.isNull())
            map.insert(oldKey, found);
        return found;
    }

    // A reference to a row of N that was carried points at its row of N+1, one to a row of N left
    // behind points at nothing; one to no row of N (a national code the company's tables do not hold)
    // is kept as it is.
    QVariant remapped(const QString& table, const QVariant& old)
    {
        if (old.isNull())
            return {};
        const qint64 key = old.toLongLong();
        if (const auto it = m_maps[table].constFind(key); it != m_maps[table].cend())
            return it.value();
        return m_seen[table].contains(key) ? QVariant() : old;
    }

private:
    qint64 newKey(const CarriedTable& t, qint64 oldKey)
    {
        if (!t.generator.isEmpty())
            return db::nextGeneratorValue(m_to, t.generator);
        if (db::selectValue(m_to, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :ID").arg(t.table, t.id),
                            {{QStringLiteral("ID"), oldKey}})
                .toInt() == 0)
            return oldKey;
        return db::selectValue(m_to,
                               QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2").arg(t.id, t.table))
            .toLongLong();
    }

    db::Transaction& m_from;
    db::Transaction& m_to;
    QHash<QString, YearKeyMap> m_maps;
    QHash<QString, QSet<qint64>> m_seen;
};

// The reference tables in the order they are carried: a table comes after those its rows point at.
std::vector<CarriedTable> referenceTables()
{
    const auto t = [](const char* table, const char* id, const char* generator, QStringList keys,
                      const char* order = "") {
        return CarriedTable{QLatin1String(table), QLatin1String(id), QLatin1String(generator),
                            std::move(keys), QLatin1String(order)};
    };
    std::vector<CarriedTable> tables{
        t("COMMUNES", "ID_COM", "", {"CODE_COM", "COMMUNE"}),
        t("CODE_TVA", "ID_TVA", "CODE_TVA_ID_TVA_GEN", {"CODE"}),
        t("CODE_TAP", "ID_TAP", "CODE_TAP_ID_TAP_GEN", {"CODE"}),
        t("EMPLACEMENTS", "ID_EMPL", "EMPLACEMENTS_ID_EMPL_GEN", {"EMPLACEMENT"}),
        t("DESTINATION", "ID_DESTINATION", "DESTINATION_ID_DESTINATION_GEN", {"DEPRAT", "ARRIVE"}),
        t("CHAUFFEURS", "ID_CHAUFFEUR", "CHAUFFEURS_ID_CHAUFFEUR_GEN", {"NOM"}),
        t("COMPTES_TRESORIE", "ID_CPTE", "COMPTES_TRESORIE_ID_CPTE_GEN", {"NOM_CPTE"}),
        t("MAGAZINS", "ID_MAG", "MAGAZINS_ID_MAG_GEN", {"MAGAZIN"}),
        t("FAMILLES", "ID_FAMILLE", "FAMILLES_ID_FAMILLE_GEN", {"FAMILLE"}, "FAMILLE"),
        t("UNITES", "ID_UNITE", "UNITES_ID_UNITE_GEN", {"UNITE"}, "UNITE"),
        t("MARQUES", "ID_MARQUE", "MARQUES_ID_MARQUE_GEN", {"MARQUE"}),
        t("FAMILLES_RECETTES", "ID_FAM_REC", "FAM_RECETTES_ID_FAM_REC_GEN", {"FAMILLE"}),
        t("FAMILLES_CHARGES", "ID_FAM", "FAMILLES_CHARGES_ID_FAM_GEN", {"FAMILLE"}),
        t("TYPE_AUTRES_ENTREES", "ID_TYPE", "TYPE_AUTRES_ENTREES_ID_TYPE_GEN", {"LIBELLE"}, "LIBELLE"),
        t("TYPE_AUTRES_SORTIES", "ID_TYPE", "TYPE_AUTRES_SORTIES_ID_TYPE_GEN", {"LIBELLE"}, "LIBELLE"),
        t("DEVISES", "ID_DEVISE", "DEVISES_ID_DEVISE_GEN", {"DEVISE"}, "DEVISE"),
        t("REGLEMENTS", "ID_REGLEMENT", "REGLEMENTS_ID_REGLEMENT_GEN", {"LIBELLE"}),
    };
    for (CarriedTable& table : tables) {
        if (table.table == QLatin1String("MAGAZINS"))
            table.remaps = {{QStringLiteral("ID_COMMUNE"), QStringLiteral("COMMUNES")}};
        if (table.table == QLatin1String("REGLEMENTS"))
            table.remaps = {{QStringLiteral("ID_COMPTE"), QStringLiteral("COMPTES_TRESORIE")}};
    }
    return tables;
}

// The generators of the tables whose keys were drawn, moved past the largest key (a table of N+1
// given keys by hand before would otherwise collide).
void moveGeneratorsPastKeys(db::Transaction& to)
{
    for (const CarriedTable& t : referenceTables()) {
        if (t.generator.isEmpty())
            continue;
        const qint64 largest =
            db::selectValue(to, QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(t.id, t.table))
                .toLongLong();
        if (db::selectValue(to, QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(t.generator))
                .toLongLong() < largest)
            db::executeSql(to, QStringLiteral("SET GENERATOR %1 TO %2").arg(t.generator).arg(largest));
    }
}

bool nonZero(const QVariant& v)
{
    return !v.isNull() && !v.value<Money>().isZero();
}

// The customers' criterion: 0 all (the built-in parties too), 1 those with a row in the receivables at
// the year's end, 2 those whose balance there is not zero.
bool customerCarried(int criterion, qint64 id, const QHash<qint64, QVariant>& receivable)
{
    if (criterion == 0)
        return true;
    return id > 0 && receivable.contains(id) && (criterion == 1 || nonZero(receivable.value(id)));
}

// The articles with an opening stock, an entry or an exit in the year, and their stock at `last`.
QHash<qint64, double> articleStock(db::Transaction& from, const QDate& last)
{
    QHash<qint64, double> stock;
    for (const QVariantMap& row :
         rowsOf(from,
                QStringLiteral("SELECT ID_ART, SUM(STOCK) AS STOCK FROM INVENTAIRES(:D) "
                               "WHERE ID_ART IS NOT NULL AND (ST_INI <> 0 OR ST_ENT <> 0 OR ST_SRT <> 0) "
                               "GROUP BY ID_ART"),
                {{QStringLiteral("D"), last}}))
        stock.insert(row.value(QStringLiteral("ID_ART")).toLongLong(),
                     row.value(QStringLiteral("STOCK")).toDouble());
    return stock;
}

// The articles' criterion: 0 all, 1 those with movements, 2 those in stock at the year's end; the first
// found again in N+1 by their reference, the others by their designation.
bool articleCarried(int criterion, qint64 id, const QHash<qint64, double>& stock)
{
    if (criterion == 0)
        return true;
    return stock.contains(id) && (criterion == 1 || stock.value(id) != 0);
}

QString articleKey(int criterion)
{
    return criterion == 0 ? QStringLiteral("REF") : QStringLiteral("DESIGNATION");
}

// The customers and articles the criteria carry that lack the key they are found again by in N+1: one
// without it would be left out, several blank ones merged into one, and with them a balance or a stock
// (and the prices, the bills of materials and every later run that finds them by it). The closing is
// refused before anything is made, naming them, for the user to give them their codes. Read in a
// transaction of its own, before the main depot is given.
void refuseRowsWithoutKey(db::Database& openYear, const ClosingCriteria& criteria)
{
    db::Transaction tr(openYear);
    const auto listed = [](const std::vector<QVariantMap>& rows, const QString& label) {
        constexpr int kShown = 20;
        QStringList lines;
        for (const QVariantMap& row : rows) {
            if (lines.size() == kShown) {
                lines << QStringLiteral("  … et %1 autre(s)").arg(rows.size() - kShown);
                break;
            }
            lines << QStringLiteral("  - %1 (n° %2)")
                         .arg(row.value(label).toString().trimmed(),
                              row.value(QStringLiteral("ID")).toString());
        }
        return lines.join(QLatin1Char('\n'));
    };
    std::optional<std::pair<QDate, QDate>> year;
    const auto period = [&] {
        if (!year) {
            const std::vector<QVariantMap> settings = rowsOf(
                tr, QStringLiteral("SELECT FIRST 1 EXER_DU, EXER_AU FROM PARAMETRES ORDER BY ID_PARAM"));
            year.emplace(
                settings.empty() ? QDate() : settings.front().value(QStringLiteral("EXER_DU")).toDate(),
                settings.empty() ? QDate() : settings.front().value(QStringLiteral("EXER_AU")).toDate());
        }
        return *year;
    };
    QStringList parts;
    ClosingStep step = ClosingStep::Customers;
    if (criteria.customers != 3) {
        std::vector<QVariantMap> keyless = rowsOf(
            tr, QStringLiteral("SELECT ID_CLIENT AS ID, DENOMINATION FROM CLIENTS WHERE (CLIENT = 1 OR "
                               "MIXTE = 1) AND COALESCE(TRIM(CODE), '') = '' ORDER BY ID_CLIENT"));
        if (!keyless.empty() && criteria.customers != 0) {
            QHash<qint64, QVariant> receivable;
            for (const treasury::PartyBalance& b : treasury::receivables(tr, period().first, period().second))
                receivable.insert(b.party, QVariant::fromValue(b.balance));
            std::erase_if(keyless, [&](const QVariantMap& row) {
                return !customerCarried(criteria.customers, row.value(QStringLiteral("ID")).toLongLong(),
                                        receivable);
            });
        }
        if (!keyless.empty())
            parts << QStringLiteral(
                         "ces clients n'ont pas de code, alors que c'est par son code qu'un client "
                         "est retrouvé dans le nouvel exercice (son solde d'ouverture, ses prix, "
                         "chaque nouvelle clôture) :\n%1")
                         .arg(listed(keyless, QStringLiteral("DENOMINATION")));
    }
    if (criteria.articles != 3) {
        const QString key = articleKey(criteria.articles);
        const bool byReference = key == QLatin1String("REF");
        std::vector<QVariantMap> keyless = rowsOf(
            tr, QStringLiteral("SELECT ID_ART AS ID, %1 AS NAME FROM ARTICLES WHERE COALESCE(TRIM(%2), "
                               "'') = '' ORDER BY ID_ART")
                    .arg(byReference ? QStringLiteral("DESIGNATION") : QStringLiteral("REF"), key));
        if (!keyless.empty() && criteria.articles != 0) {
            const QHash<qint64, double> stock = articleStock(tr, period().second);
            std::erase_if(keyless, [&](const QVariantMap& row) {
                return !articleCarried(criteria.articles, row.value(QStringLiteral("ID")).toLongLong(),
                                       stock);
            });
        }
        if (!keyless.empty()) {
            if (parts.isEmpty())
                step = ClosingStep::Articles;
            parts << (byReference
                          ? QStringLiteral(
                                "ces produits n'ont pas de référence, alors que c'est par sa référence "
                                "qu'un produit est retrouvé dans le nouvel exercice (son stock "
                                "initial, ses prix, ses nomenclatures, chaque nouvelle clôture) :\n%1")
                          : QStringLiteral(
                                "ces produits n'ont pas de désignation, alors que c'est par sa "
                                "désignation qu'un produit avec mouvements ou en stock est retrouvé "
                                "dans le nouvel exercice (son stock initial, chaque nouvelle "
                                "clôture) :\n%1"))
                         .arg(listed(keyless, QStringLiteral("NAME")));
        }
    }
    tr.rollback();
    if (!parts.isEmpty())
        throw ClosingError(step, QStringLiteral("Clôture impossible : %1\nComplétez-les puis relancez la "
                                                "clôture. Rien n'a été modifié.")
                                     .arg(parts.join(QStringLiteral("\n"))));
}

void writeSettings(db::Transaction& from, db::Transaction& to, int nextYear)
{
    const QStringList target = tableColumns(to, QStringLiteral("PARAMETRES"));
    const std::vector<QVariantMap> rows =
        rowsOf(from, QStringLiteral("SELECT FIRST 1 * FROM PARAMETRES ORDER BY ID_PARAM"));
    QVariantMap values;
    if (!rows.empty())
        for (auto it = rows.front().begin(); it != rows.front().end(); ++it)
            if (it.key() != QLatin1String("ID_PARAM") && target.contains(it.key()))
                values.insert(it.key(), it.value());
    values.insert(QStringLiteral("EXERCICE"), nextYear);
    values.insert(QStringLiteral("EXER_DU"), QDate(nextYear, 1, 1));
    values.insert(QStringLiteral("EXER_AU"), QDate(nextYear, 12, 31));
    QVariantMap params;
    QStringList names, placeholders, sets;
    int n = 0;
    for (auto it = values.begin(); it != values.end(); ++it, ++n) {
        const QString p = QStringLiteral("P%1").arg(n);
        params.insert(p, it.value());
        names << it.key();
        placeholders << QLatin1Char(':') + p;
        sets << it.key() + QStringLiteral(" = :") + p;
    }
    const QVariant existing =
        db::selectValue(to, QStringLiteral("SELECT FIRST 1 ID_PARAM FROM PARAMETRES ORDER BY ID_PARAM"));
    if (!existing.isNull()) {
        params.insert(QStringLiteral("ID"), existing);
        db::executeSql(to,
                       QStringLiteral("UPDATE PARAMETRES SET %1 WHERE ID_PARAM = :ID").arg(sets.join(u", ")),
                       params);
    } else {
        params.insert(QStringLiteral("ID"),
                      db::nextGeneratorValue(to, QStringLiteral("PARAMETRES_ID_PARAM_GEN")));
        db::executeSql(to,
                       QStringLiteral("INSERT INTO PARAMETRES (ID_PARAM, %1) VALUES (:ID, %2)")
                           .arg(names.join(u", "), placeholders.join(u", ")),
                       params);
    }
}

// The settings' references (default depots, payment mode, tax codes, commune) copied from N point at
// N's rows: each goes through the map of its table once the reference tables are carried.
void remapSettings(YearCarrier& carrier, db::Transaction& to)
{
    static const std::pair<const char*, const char*> references[] = {
        {"ID_DEFALUT_DEPOT", "MAGAZINS"}, {"ID_DEPOT_ACHAT", "MAGAZINS"},  {"ID_DEPOT_PF", "MAGAZINS"},
        {"ID_DEPOT_MT", "MAGAZINS"},      {"ID_DEF_M_REGL", "REGLEMENTS"}, {"ID_CODE_TVA", "CODE_TVA"},
        {"ID_CODE_TAP", "CODE_TAP"},      {"ID_CODE_COMMUNE", "COMMUNES"}};
    const QStringList columns = tableColumns(to, QStringLiteral("PARAMETRES"));
    const std::vector<QVariantMap> rows = rowsOf(to, QStringLiteral("SELECT * FROM PARAMETRES"));
    for (const QVariantMap& row : rows)
        for (const auto& [column, table] : references) {
            const QString c = QLatin1String(column);
            if (!columns.contains(c) || row.value(c).isNull())
                continue;
            db::executeSql(to, QStringLiteral("UPDATE PARAMETRES SET %1 = :V WHERE ID_PARAM = :ID").arg(c),
                           {{QStringLiteral("V"), carrier.remapped(QLatin1String(table), row.value(c))},
                            {QStringLiteral("ID"), row.value(QStringLiteral("ID_PARAM"))}});
        }
}

// The invoices not settled at N's end become old invoices of N+1 (FACT_ANT): N's own old invoices,
// the sales invoices and the delivery notes not invoiced (an invoiced note is owed through its
// invoice), and the local purchases. Each row of N+1 remembers the document it stands for (ORIGINE,
// ID_ORIGINE), so that a note and an invoice sharing a number and a party stay two rows, a rerun
// rewrites the row rather than adding one, and a carried row whose document was settled since in N
// goes, unless it was settled in N+1 meanwhile.
int carryOpenInvoices(db::Transaction& from, db::Transaction& to, YearCarrier& carrier)
{
    struct Source
    {
        int origin;
        const char* sql;
    };
    static const Source sources[] = {
        {1,
         "SELECT ID_FACT AS ID, NUM_FACT AS NUM, ID_TIERS AS PARTY, MONTANT AS AMOUNT, DATE_FACT AS DOC_DATE "
         "FROM FACT_ANT WHERE COALESCE(REGLEE, 0) = 0 ORDER BY ID_FACT"},
        {2,
         "SELECT ID_ENT_SORT AS ID, NUM_PIECE AS NUM, ID_CLIENT AS PARTY, TOTAL_FACTURE AS AMOUNT, "
         "DATE_PIECE AS DOC_DATE FROM ENTETE_SORTIES WHERE COALESCE(REGLEE, 0) = 0 AND (NATURE_SORTIE = 1 OR "
         "(NATURE_SORTIE = 2 AND COALESCE(FACTURE, 0) = 0 AND ID_FACTURE IS NULL)) ORDER BY ID_ENT_SORT"},
        {3, "SELECT ID_ENT_ENT AS ID, NUM_FACT AS NUM, ID_FOURN AS PARTY, NET_A_PAYER AS AMOUNT, "
            "DATE_FACT AS DOC_DATE FROM ENTETE_ENTREES WHERE COALESCE(REGLEE, 0) = 0 AND NATURE_ENTREE = 2 "
            "ORDER BY ID_ENT_ENT"},
    };
    // A next year made before the origin columns existed is matched on number, party and date.
    const bool tracked = tableColumns(to, QStringLiteral("FACT_ANT")).contains(QStringLiteral("ID_ORIGINE"));
    // The rows carried by an earlier run, read once: a year of invoices is matched without a query each.
    QHash<QString, qint64> carriedBefore;
    QSet<qint64> settledSince; // carried rows settled in N+1 meanwhile
    const auto originKey = [](const QVariant& origin, const QVariant& id) {
        return origin.toString() + QLatin1Char('/') + id.toString();
    };
    const auto plainKey = [](const QVariant& number, const QVariant& party, const QVariant& day) {
        return number.toString() + QLatin1Char('/') + party.toString() + QLatin1Char('/') +
               day.toDate().toString(Qt::ISODate);
    };
    for (const QVariantMap& row : rowsOf(
             to, tracked
                     ? QStringLiteral("SELECT ID_FACT, ORIGINE, ID_ORIGINE, REGLEE, ID_REGL FROM FACT_ANT "
                                      "WHERE ORIGINE IS NOT NULL ORDER BY ID_FACT DESC")
                     : QStringLiteral("SELECT ID_FACT, NUM_FACT, ID_TIERS, DATE_FACT, REGLEE, ID_REGL FROM "
                                      "FACT_ANT ORDER BY ID_FACT DESC"))) {
        const qint64 id = row.value(QStringLiteral("ID_FACT")).toLongLong();
        carriedBefore.insert(
            tracked ? originKey(row.value(QStringLiteral("ORIGINE")), row.value(QStringLiteral("ID_ORIGINE")))
                    : plainKey(row.value(QStringLiteral("NUM_FACT")), row.value(QStringLiteral("ID_TIERS")),
                               row.value(QStringLiteral("DATE_FACT"))),
            id);
        if (row.value(QStringLiteral("REGLEE")).toInt() != 0 ||
            !row.value(QStringLiteral("ID_REGL")).isNull())
            settledSince.insert(id);
    }
    db::Query update(to, QStringLiteral("UPDATE FACT_ANT SET NUM_FACT = :NUM, ID_TIERS = :T, MONTANT = :M, "
                                        "DATE_FACT = :D WHERE ID_FACT = :ID"));
    db::Query insert(
        to, tracked ? QStringLiteral("INSERT INTO FACT_ANT (ID_FACT, NUM_FACT, ID_TIERS, MONTANT, REGLEE, "
                                     "DATE_FACT, ORIGINE, ID_ORIGINE) VALUES (:ID, :NUM, :T, :M, 0, :D, "
                                     ":O, :I)")
                    : QStringLiteral("INSERT INTO FACT_ANT (ID_FACT, NUM_FACT, ID_TIERS, MONTANT, REGLEE, "
                                     "DATE_FACT) VALUES (:ID, :NUM, :T, :M, 0, :D)"));
    struct Pending
    {
        int origin;
        QVariantMap row;
        QVariant party;
        qint64 id; // the row of N+1, 0 for a new one
    };
    std::vector<Pending> pending;
    int fresh = 0;
    for (const Source& source : sources)
        for (QVariantMap& row : rowsOf(from, QLatin1String(source.sql))) {
            const QVariant party =
                carrier.counterpart(QStringLiteral("CLIENTS"), QStringLiteral("ID_CLIENT"),
                                    QStringLiteral("CODE"), row.value(QStringLiteral("PARTY")));
            if (party.isNull())
                continue;
            const QString key = tracked ? originKey(source.origin, row.value(QStringLiteral("ID")))
                                        : plainKey(row.value(QStringLiteral("NUM")), party,
                                                   row.value(QStringLiteral("DOC_DATE")));
            const qint64 id = carriedBefore.value(key, 0);
            fresh += id == 0 ? 1 : 0;
            pending.push_back({source.origin, std::move(row), party, id});
        }
    // The keys of the new rows drawn in one block.
    qint64 nextKey =
        fresh > 0 ? db::nextGeneratorValue(to, QStringLiteral("FACT_ANT_ID_FACT_GEN"), fresh) - fresh + 1 : 0;
    QSet<qint64> kept;
    for (const Pending& p : pending) {
        // A row found again is rewritten; what was settled in N+1 meanwhile stays settled.
        db::Query& q = p.id != 0 ? update : insert;
        const qint64 id = p.id != 0 ? p.id : nextKey++;
        if (p.id == 0 && tracked) {
            q.bind(QStringLiteral("O"), p.origin);
            q.bind(QStringLiteral("I"), p.row.value(QStringLiteral("ID")));
        }
        q.bind(QStringLiteral("ID"), id);
        q.bind(QStringLiteral("NUM"), p.row.value(QStringLiteral("NUM")));
        q.bind(QStringLiteral("T"), p.party);
        q.bind(QStringLiteral("M"), p.row.value(QStringLiteral("AMOUNT")));
        q.bind(QStringLiteral("D"), p.row.value(QStringLiteral("DOC_DATE")));
        q.execute();
        kept.insert(id);
    }
    const int carried = int(pending.size());
    if (tracked)
        for (auto it = carriedBefore.cbegin(); it != carriedBefore.cend(); ++it)
            if (!kept.contains(it.value()) && !settledSince.contains(it.value()))
                db::executeSql(to, QStringLiteral("DELETE FROM FACT_ANT WHERE ID_FACT = :ID"),
                               {{QStringLiteral("ID"), it.value()}});
    return carried;
}

// A row of N+1 found by the columns of `where` (NULL matching NULL), updated with `values`, or else
// inserted under a key of `generator`; the key of N+1.
QVariant upsertRow(db::Transaction& to, const QString& table, const QString& id, const QString& generator,
                   const QVariantMap& where, const QVariantMap& values)
{
    QStringList conditions;
    QVariantMap params;
    int n = 0;
    for (auto it = where.begin(); it != where.end(); ++it, ++n) {
        conditions << QStringLiteral("%1 IS NOT DISTINCT FROM :W%2").arg(it.key()).arg(n);
        params.insert(QStringLiteral("W%1").arg(n), it.value());
    }
    QVariant found = db::selectValue(to,
                                     QStringLiteral("SELECT FIRST 1 %1 FROM %2 WHERE %3 ORDER BY %1")
                                         .arg(id, table, conditions.join(u" AND ")),
                                     params);
    QVariantMap all = where;
    for (auto it = values.begin(); it != values.end(); ++it)
        all.insert(it.key(), it.value());
    QVariantMap row;
    QStringList names, placeholders, sets;
    n = 0;
    for (auto it = all.begin(); it != all.end(); ++it, ++n) {
        const QString p = QStringLiteral("P%1").arg(n);
        row.insert(p, it.value());
        names << it.key();
        placeholders << QLatin1Char(':') + p;
        sets << it.key() + QStringLiteral(" = :") + p;
    }
    if (found.isNull()) {
        found = db::nextGeneratorValue(to, generator);
        row.insert(QStringLiteral("ID"), found);
        db::executeSql(to,
                       QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (:ID, %4)")
                           .arg(table, id, names.join(u", "), placeholders.join(u", ")),
                       row);
    } else {
        row.insert(QStringLiteral("ID"), found);
        db::executeSql(to, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :ID").arg(table, sets.join(u", "), id),
                       row);
    }
    return found;
}

// The production data: the norms by name; the extraction rates by their material, product and norm;
// the product categories by the key they had in N (ANC_ID_CAT_PRO), pointing at the family or the
// article of N+1 as DEPUIS_FAMILLE says; the bills of materials by their category (or article and
// category, on the older rows that name the norm apart), component and kind. Rows whose article,
// category or norm has no counterpart in N+1 are not carried.
void carryProductionData(db::Transaction& from, db::Transaction& to, YearCarrier& carrier, bool replace)
{
    const auto article = [&](const QVariant& old) {
        return carrier.counterpart(QStringLiteral("ARTICLES"), QStringLiteral("ID_ART"),
                                   QStringLiteral("REF"), old);
    };
    if (replace)
        for (const char* table : {"NOMENCLATURES", "TAUX_EXTRACTION", "CAT_PROD"})
            db::executeSql(to, QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));

    carrier.carry(CarriedTable{QStringLiteral("NORMES"),
                               QStringLiteral("ID_NORME"),
                               QStringLiteral("NORMES_ID_NORME_GEN"),
                               {QStringLiteral("NORME")}});

    for (const QVariantMap& row :
         rowsOf(from, QStringLiteral("SELECT * FROM TAUX_EXTRACTION ORDER BY ID_TAUX"))) {
        const QVariant material = article(row.value(QStringLiteral("ID_MAT")));
        const QVariant product = article(row.value(QStringLiteral("ID_PF")));
        const QVariant oldNorm = row.value(QStringLiteral("ID_NORME"));
        const QVariant norm = carrier.counterpart(QStringLiteral("NORMES"), QStringLiteral("ID_NORME"),
                                                  QStringLiteral("NORME"), oldNorm);
        if (material.isNull() || product.isNull() || (!oldNorm.isNull() && norm.isNull()))
            continue;
        upsertRow(to, QStringLiteral("TAUX_EXTRACTION"), QStringLiteral("ID_TAUX"),
                  QStringLiteral("TAUX_EXTRACTION_ID_TAUX_GEN"),
                  {{QStringLiteral("ID_MAT"), material},
                   {QStringLiteral("ID_PF"), product},
                   {QStringLiteral("ID_NORME"), norm}},
                  {{QStringLiteral("TAUX"), row.value(QStringLiteral("TAUX"))},
                   {QStringLiteral("ARRONDI"), row.value(QStringLiteral("ARRONDI"))}});
    }

    const bool byFamily =
        db::selectValue(from,
                        QStringLiteral("SELECT FIRST 1 DEPUIS_FAMILLE FROM PARAMETRES ORDER BY ID_PARAM"))
            .toInt() == 1;
    YearKeyMap& categories = carrier.mapOf(QStringLiteral("CAT_PROD"));
    for (const QVariantMap& row :
         rowsOf(from, QStringLiteral("SELECT * FROM CAT_PROD ORDER BY ID_CAT_PROD"))) {
        const QVariant owner = row.value(QStringLiteral("ID_FAM_PROD"));
        const QVariant target =
            byFamily ? carrier.counterpart(QStringLiteral("FAMILLES"), QStringLiteral("ID_FAMILLE"),
                                           QStringLiteral("FAMILLE"), owner)
                     : article(owner);
        categories.insert(
            row.value(QStringLiteral("ID_CAT_PROD")).toLongLong(),
            upsertRow(to, QStringLiteral("CAT_PROD"), QStringLiteral("ID_CAT_PROD"),
                      QStringLiteral("CAT_PROD_ID_CAT_PROD_GEN"),
                      {{QStringLiteral("ANC_ID_CAT_PRO"), row.value(QStringLiteral("ID_CAT_PROD"))}},
                      {{QStringLiteral("ID_FAM_PROD"), target},
                       {QStringLiteral("LIBELLE"), row.value(QStringLiteral("LIBELLE"))}}));
    }

    const auto category = [&](const QVariant& old) {
        return old.isNull() ? QVariant() : categories.value(old.toLongLong());
    };
    for (const QVariantMap& row :
         rowsOf(from, QStringLiteral("SELECT * FROM NOMENCLATURES ORDER BY ID_NOM"))) {
        const QVariant oldNorm = row.value(QStringLiteral("ID_NORME"));
        // The bills screen keys a row by its category; older rows name the article and the category.
        const QVariant owner = oldNorm.isNull() ? category(row.value(QStringLiteral("ID_PRODUIT_FINI")))
                                                : article(row.value(QStringLiteral("ID_PRODUIT_FINI")));
        const QVariant norm = category(oldNorm);
        const QVariant component = article(row.value(QStringLiteral("ID_MATIERE")));
        if (owner.isNull() || component.isNull() || (!oldNorm.isNull() && norm.isNull()))
            continue;
        upsertRow(to, QStringLiteral("NOMENCLATURES"), QStringLiteral("ID_NOM"),
                  QStringLiteral("NOMENCLATURES_ID_NOM_GEN"),
                  {{QStringLiteral("ID_PRODUIT_FINI"), owner},
                   {QStringLiteral("ID_MATIERE"), component},
                   {QStringLiteral("MAT_EMB"), row.value(QStringLiteral("MAT_EMB"))},
                   {QStringLiteral("ID_NORME"), norm}},
                  {{QStringLiteral("QTE"), row.value(QStringLiteral("QTE"))},
                   {QStringLiteral("TX_DECHET"), row.value(QStringLiteral("TX_DECHET"))},
                   {QStringLiteral("QTE_DECHET"), row.value(QStringLiteral("QTE_DECHET"))},
                   {QStringLiteral("ARRONDI"), row.value(QStringLiteral("ARRONDI"))},
                   {QStringLiteral("PROD_STRICT"), row.value(QStringLiteral("PROD_STRICT"))}});
    }
}

constexpr const char* kMonths[12] = {"JANVIER", "FEVRIER", "MARS",      "AVRIL",   "MAI",       "JUIN",
                                     "JUILLET", "AOUT",    "SEPTEMBRE", "OCTOBRE", "NOMVEMBRE", "DECEMBRE"};

} // namespace

const std::vector<ClosingStep>& closingSteps()
{
    static const std::vector<ClosingStep> steps{
        ClosingStep::Creation,  ClosingStep::Settings,     ClosingStep::ReferenceTables,
        ClosingStep::Customers, ClosingStep::Suppliers,    ClosingStep::OpenInvoices,
        ClosingStep::Articles,  ClosingStep::OpeningStock, ClosingStep::ProductionData,
        ClosingStep::Catalogue, ClosingStep::Periods,      ClosingStep::YearList,
        ClosingStep::Commit};
    return steps;
}

QString closingStepName(ClosingStep step)
{
    switch (step) {
    case ClosingStep::Creation:
        return QStringLiteral("création de la base du nouvel exercice");
    case ClosingStep::Settings:
        return QStringLiteral("paramètres du nouvel exercice");
    case ClosingStep::ReferenceTables:
        return QStringLiteral("tables de référence");
    case ClosingStep::Customers:
        return QStringLiteral("clients et leurs soldes");
    case ClosingStep::Suppliers:
        return QStringLiteral("fournisseurs, leurs soldes et les camions");
    case ClosingStep::Articles:
        return QStringLiteral("produits");
    case ClosingStep::OpeningStock:
        return QStringLiteral("stock initial par dépôt");
    case ClosingStep::OpenInvoices:
        return QStringLiteral("factures non réglées");
    case ClosingStep::ProductionData:
        return QStringLiteral("normes, taux d'extraction, catégories et nomenclatures");
    case ClosingStep::Catalogue:
        return QStringLiteral("prix du catalogue");
    case ClosingStep::YearList:
        return QStringLiteral("liste des exercices du dossier");
    case ClosingStep::Periods:
        return QStringLiteral("périodes");
    case ClosingStep::Commit:
        return QStringLiteral("validation du nouvel exercice");
    }
    return {};
}

namespace {

QString openedElsewhere(int year, int others, bool meanwhile)
{
    return meanwhile ? QStringLiteral("l'exercice %1 a été ouvert sur %2 autre(s) poste(s) pendant la "
                                      "clôture ; fermez-le sur ces postes puis relancez la clôture")
                           .arg(year)
                           .arg(others)
                     : QStringLiteral("l'exercice %1 est ouvert sur %2 autre(s) poste(s) ; fermez-le sur "
                                      "ces postes avant de rectifier ses soldes")
                           .arg(year)
                           .arg(others);
}

// True when the company database `year` is attached to has its settings row (a half-made one may lack
// the table itself).
bool finishedYear(db::Database& year)
{
    db::Transaction tr(year);
    return db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                                              "'PARAMETRES'"))
                   .toInt() > 0 &&
           db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM PARAMETRES")).toInt() > 0;
}

// True when one of the document tables of the company database `year` is attached to has a row.
bool holdsDocuments(db::Database& year)
{
    db::Transaction tr(year);
    for (const char* table :
         {"ENTETE_SORTIES", "ENTETE_ENTREES", "DEPENSES", "RECETTES", "REGL_TIERS", "VIR_FONDS",
          "ENTETE_TRANSFERT", "PROFORMA", "ENTET_BC_C", "ENTET_BC_F", "NOTES_DEPENSES", "NOTES_RECETTES"}) {
        if (db::selectValue(tr,
                            QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :T"),
                            {{QStringLiteral("T"), QLatin1String(table)}})
                .toInt() == 0)
            continue;
        if (!db::selectValue(tr, QStringLiteral("SELECT FIRST 1 1 FROM %1").arg(QLatin1String(table)))
                 .isNull())
            return true;
    }
    return false;
}

// A failure to tell is said, never taken for an absent year: the creation would then fail on the file
// that is there, and nothing of that year may be touched.
bool nextYearThere(const YearEndRequest& request)
{
    try {
        return (request.nextYearPresence
                    ? request.nextYearPresence(request.nextYear)
                    : db::Database::presence(request.nextYear)) == db::Database::Presence::Present;
    } catch (const std::exception& e) {
        throw std::runtime_error(
            QStringLiteral("la base du nouvel exercice (%1) n'a pas pu être ouverte pour savoir si elle "
                           "existe déjà : %2 ; vérifiez que le serveur répond et qu'aucun autre programme "
                           "ne tient ce fichier, puis relancez la clôture")
                .arg(request.nextYear.database, db::failureReason(e))
                .toStdString());
    }
}

} // namespace

bool nextYearExists(const YearEndRequest& request)
{
    try {
        return nextYearThere(request);
    } catch (const std::exception& e) {
        throw ClosingError(ClosingStep::Creation,
                           QStringLiteral("Clôture impossible : %1.\nRien n'a été modifié.")
                               .arg(QString::fromUtf8(e.what())));
    }
}

bool giveMainDepotIfNone(db::Database& openYear)
{
    db::Transaction tr(openYear);
    if (db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM MAGAZINS")).toInt() > 0)
        return false;
    try {
        db::executeSql(
            tr, QStringLiteral("INSERT INTO MAGAZINS (ID_MAG, MAGAZIN, ADRESSE, A_I, I_F, RC, INITIAL, "
                               "ACTIVITE, DIRECTION, INSPECTION, RECETTE, NIS, VAC) VALUES (1, "
                               "'PRINCIPALE', '-', '-', '-', '-', '-', '-', '-', '-', '-', '-', 0)"));
        // The depot's key drawn by hand: the next depot created must not draw it again.
        db::selectValue(
            tr, QStringLiteral("SELECT GEN_ID(MAGAZINS_ID_MAG_GEN, IIF(GEN_ID(MAGAZINS_ID_MAG_GEN, 0) "
                               "< 1, 1 - GEN_ID(MAGAZINS_ID_MAG_GEN, 0), 0)) FROM RDB$DATABASE"));
        // Without a depot no stock can be counted at the year's end; the opening inventory goes with
        // the movements, or its quantities would be left out of the closing stock.
        for (const char* table : {"ENTETE_SORTIES", "SORTIES", "ENTETE_ENTREES", "ENTREES", "INVENTAIRE"})
            db::executeSql(tr, QStringLiteral("UPDATE %1 SET ID_MAGAZIN = 1").arg(QLatin1String(table)));
        tr.commit();
    } catch (const std::exception& e) {
        if (tr.isActive())
            tr.rollback();
        throw ClosingError(
            ClosingStep::Creation,
            QStringLiteral("Clôture impossible : l'exercice ouvert n'a aucun dépôt et le dépôt "
                           "« PRINCIPALE » n'a pas pu y être ajouté : %1\nRien n'a été modifié.")
                .arg(QString::fromUtf8(e.what())));
    }
    return true;
}

namespace {

struct YearBounds
{
    int year = 0;
    QDate first, last;
};

// The open year's number and dates, from its settings row.
YearBounds readYearBounds(db::Transaction& from, ClosingStep step)
{
    const std::vector<QVariantMap> settings = rowsOf(
        from, QStringLiteral("SELECT FIRST 1 EXERCICE, EXER_DU, EXER_AU FROM PARAMETRES ORDER BY ID_PARAM"));
    if (settings.empty() || settings.front().value(QStringLiteral("EXERCICE")).isNull())
        throw ClosingError(step,
                           QStringLiteral("Clôture impossible : l'exercice ouvert n'a pas de paramètres."));
    return {settings.front().value(QStringLiteral("EXERCICE")).toInt(),
            settings.front().value(QStringLiteral("EXER_DU")).toDate(),
            settings.front().value(QStringLiteral("EXER_AU")).toDate()};
}

// The database of N+1 as this run found or made it. Only the database this run made may be dropped
// when it fails: a file that was there before (found, or made meanwhile by another closing) is
// somebody's year.
struct NextYearDatabase
{
    db::Database db;
    bool madeHere = false;
    bool leftoverDropped = false; // an unfinished next year without documents, made again
};

// Opens the N+1 that is there; an unfinished one without documents is dropped, to be made again
// (result.created then turns true).
void openExistingNextYear(const YearEndRequest& request, YearEndResult& result, NextYearDatabase& next)
{
    next.db.setParams(request.nextYear);
    next.db.connect();
    if (const int others = db::otherAttachments(next.db); others > 0)
        throw std::runtime_error(openedElsewhere(result.nextYear, others, false).toStdString());
    // The settings row goes in with the carried rows, in the closing's one transaction: a database
    // without it is what a closing left when it failed and could not remove its database (another
    // workstation attached to it then). It is made again, unless it holds documents: then it is
    // something else, and it stays as it is.
    if (finishedYear(next.db))
        return;
    if (holdsDocuments(next.db))
        throw std::runtime_error(
            QStringLiteral("la base de l'exercice %1 n'a pas de paramètres mais contient des "
                           "pièces ; la clôture ne la modifie pas")
                .arg(result.nextYear)
                .toStdString());
    next.db.drop();
    next.leftoverDropped = true;
    result.created = true;
}

// Makes N+1 from the creation and update scripts of the program folder.
void createNextYear(const YearEndRequest& request, NextYearDatabase& next)
{
    const std::optional<QString> script = procedures::readCreationScript(request.programFolder);
    if (!script)
        throw std::runtime_error("Fichier sql pour création exercice manquant...!");
    procedures::createEmptyCompanyDatabase(next.db, request.nextYear, request.forcedWrites);
    next.madeHere = true;
    // The scripts' commits unsynced; a database that syncs its writes gets the switch back before the
    // carried rows go in.
    const bool synced = db::forcedWrites(next.db);
    if (synced)
        db::setForcedWrites(request.nextYear, false);
    {
        db::Transaction create(next.db, db::TransactionOptions::serverDefault());
        procedures::runCreationScript(create, *script);
    }
    db::Transaction update(next.db);
    const procedures::UpdateReport updates = procedures::runUpdateScripts(
        update, procedures::UpdateScripts::load(request.programFolder), request.company);
    for (const procedures::UpdatePass& pass : updates.passes)
        if (pass.failure)
            throw *pass.failure;
    if (update.isActive())
        update.commit();
    if (synced)
        db::setForcedWrites(request.nextYear, true);
}

// The reference tables, the treasury accounts opening on N's closing balances.
void carryReferenceTables(db::Transaction& from, YearCarrier& carrier)
{
    QHash<qint64, Money> treasury;
    for (const treasury::AccountBalance& b : treasury::treasuryBalances(from))
        treasury.insert(b.account, b.balance.value_or(Money()));
    for (const CarriedTable& t : referenceTables()) {
        if (t.table == QLatin1String("COMPTES_TRESORIE"))
            carrier.carry(t, {}, [&](QVariantMap& values, const QVariantMap& row) {
                const qint64 account = row.value(t.id).toLongLong();
                if (treasury.contains(account))
                    values.insert(QStringLiteral("SOLDE_INI"), QVariant::fromValue(treasury.value(account)));
            });
        else
            carrier.carry(t);
    }
}

CarriedTable partiesTable()
{
    return CarriedTable{QStringLiteral("CLIENTS"),
                        QStringLiteral("ID_CLIENT"),
                        QStringLiteral("CLIENTS_ID_CLIENT_GEN"),
                        {QStringLiteral("CODE")}};
}

// Each balance of `balances` becomes the opening balance of its party's side in N+1.
void writeOpeningBalances(db::Transaction& to, const std::vector<treasury::PartyBalance>& balances,
                          treasury::PartySide side)
{
    const QString sideFilter = side == treasury::PartySide::Customer
                                   ? QStringLiteral("CLIENT = 1 OR MIXTE = 1")
                                   : QStringLiteral("CLIENT = 0 OR MIXTE = 1");
    for (const treasury::PartyBalance& b : balances)
        db::executeSql(
            to,
            QStringLiteral("UPDATE CLIENTS SET %1 WHERE CODE = :C AND (%2)")
                .arg(treasury::openingBalanceAssignment(side, QStringLiteral("E")), sideFilter),
            {{QStringLiteral("E"), QVariant::fromValue(b.balance)}, {QStringLiteral("C"), b.code}});
}

// The customers the criterion keeps, then every receivable as an opening balance; the count carried.
int carryCustomers(db::Transaction& from, db::Transaction& to, YearCarrier& carrier,
                   const YearEndRequest& request, const YearBounds& bounds)
{
    int carried = 0;
    QHash<qint64, QVariant> receivable;
    const std::vector<treasury::PartyBalance> receivables =
        treasury::receivables(from, bounds.first, bounds.last);
    for (const treasury::PartyBalance& b : receivables)
        receivable.insert(b.party, QVariant::fromValue(b.balance));
    if (request.criteria.customers != 3) {
        CarriedTable customers = partiesTable();
        customers.sourceFilter = QStringLiteral("CLIENT = 1 OR MIXTE = 1");
        customers.targetFilter = customers.sourceFilter;
        const int criterion = request.criteria.customers;
        carried = carrier.carry(customers, [&](const QVariantMap& row) {
            return customerCarried(criterion, row.value(QStringLiteral("ID_CLIENT")).toLongLong(),
                                   receivable);
        });
    }
    writeOpeningBalances(to, receivables, treasury::PartySide::Customer);
    return carried;
}

// The suppliers the criterion keeps, then every payable as an opening balance; the count carried.
int carrySuppliers(db::Transaction& from, db::Transaction& to, YearCarrier& carrier,
                   const YearEndRequest& request, const YearBounds& bounds)
{
    int carried = 0;
    QHash<qint64, QVariant> payable;
    const std::vector<treasury::PartyBalance> payables = treasury::payables(from, bounds.first, bounds.last);
    for (const treasury::PartyBalance& b : payables)
        payable.insert(b.party, QVariant::fromValue(b.balance));
    if (request.criteria.suppliers != 3) {
        CarriedTable suppliers = partiesTable();
        suppliers.sourceFilter = QStringLiteral("(CLIENT = 0 OR MIXTE = 1) AND ID_CLIENT > 0");
        suppliers.targetFilter = QStringLiteral("CLIENT = 0 OR MIXTE = 1");
        // A party that is both keeps the customer balance written before: in SOLDE_INI_CLIENT, and in
        // SOLDE_INI too when it was entered as a customer.
        suppliers.kept = {QStringLiteral("SOLDE_INI_CLIENT")};
        const int criterion = request.criteria.suppliers;
        carried = carrier.carry(
            suppliers,
            [&](const QVariantMap& row) {
                const qint64 id = row.value(QStringLiteral("ID_CLIENT")).toLongLong();
                if (criterion == 0)
                    return true;
                // A party that is both and is no row of the receivables (bought from only) was not
                // carried with the customers: its debt goes with it here.
                return payable.contains(id) && (criterion == 1 || nonZero(payable.value(id)));
            },
            [](QVariantMap& values, const QVariantMap& row) {
                if (row.value(QStringLiteral("MIXTE")).toInt() == 1 &&
                    row.value(QStringLiteral("CLIENT")).toInt() == 1)
                    values.remove(QStringLiteral("SOLDE_INI"));
            });
    }
    writeOpeningBalances(to, payables, treasury::PartySide::Supplier);
    return carried;
}

void carryTrucks(YearCarrier& carrier)
{
    carrier.carry(CarriedTable{QStringLiteral("CAMION"),
                               QStringLiteral("ID_CAMION"),
                               QStringLiteral("CAMION_ID_CAMION_GEN"),
                               {QStringLiteral("MATRICULE")},
                               {},
                               {},
                               {},
                               {},
                               {{QStringLiteral("ID_FOURNISSEUR"), QStringLiteral("CLIENTS")}}});
}

// The articles the criterion keeps; the count carried.
int carryArticles(db::Transaction& from, YearCarrier& carrier, const YearEndRequest& request,
                  const YearBounds& bounds)
{
    if (request.criteria.articles == 3)
        return 0;
    const QHash<qint64, double> stock = articleStock(from, bounds.last);
    const int criterion = request.criteria.articles;
    CarriedTable articles{QStringLiteral("ARTICLES"),
                          QStringLiteral("ID_ART"),
                          QStringLiteral("ARTICLES_ID_ART_GEN"),
                          {articleKey(criterion)}};
    articles.remaps = {{QStringLiteral("ID_UNITE"), QStringLiteral("UNITES")},
                       {QStringLiteral("ID_FAMILLE"), QStringLiteral("FAMILLES")},
                       {QStringLiteral("ID_MARQUE"), QStringLiteral("MARQUES")},
                       {QStringLiteral("ID_CODE_TVA"), QStringLiteral("CODE_TVA")},
                       {QStringLiteral("ID_CODE_TAP"), QStringLiteral("CODE_TAP")},
                       {QStringLiteral("ID_DEFAULT_EMPLACEMENT"), QStringLiteral("EMPLACEMENTS")}};
    return carrier.carry(articles, [&](const QVariantMap& row) {
        return articleCarried(criterion, row.value(QStringLiteral("ID_ART")).toLongLong(), stock);
    });
}

// A depot's stock at N's last day: per article, or per lot when the stock is costed by lot.
std::vector<QVariantMap> depotStockLines(db::Transaction& from, qint64 depot, const QDate& last,
                                         bool lotCosting)
{
    const QVariantMap params{{QStringLiteral("M"), depot}, {QStringLiteral("D"), last}};
    return lotCosting
               ? rowsOf(from,
                        QStringLiteral("SELECT ID_ART, STOCK, COUT, VALEUR, PRIX_HT, REF_ENTREE "
                                       "FROM INVENTAIRE_DEPOT_REF_ENTREE(:M, :D) WHERE ID_ART IS NOT NULL"),
                        params)
               : rowsOf(from,
                        QStringLiteral("SELECT ID_ARTICLE AS ID_ART, STOCK, COUT, PRIX_HT "
                                       "FROM ETAT_STOCK_DEPOT(:M, :D) WHERE ID_ARTICLE IS NOT NULL"),
                        params);
}

// A lot keeps its entry date and expiry into the next year: the earliest typed on the lines that
// brought it in, as the lot list of the sales reads it. The date stays `date` when none is found.
void lotOrigin(db::Transaction& from, qint64 article, const QVariant& lot, QDate& date, QVariant& expiry)
{
    const std::vector<QVariantMap> first = rowsOf(
        from,
        QStringLiteral("SELECT MIN(D) AS D, MIN(P) AS P FROM (SELECT DATE_ENTREE AS D, "
                       "IIF(STOCKER = 1 AND NATURE_ENTREE IS DISTINCT FROM 4, DATE_PEREMPTION, NULL) AS "
                       "P "
                       "FROM ENTREES WHERE ID_ARTICLE = :A AND REF_ENTREE = :L UNION ALL "
                       "SELECT DATE_INVENTAIRE, DATE_PEREMPTION FROM INVENTAIRE WHERE ID_ARTICLE = :A "
                       "AND REF_ENTREE = :L)"),
        {{QStringLiteral("A"), article}, {QStringLiteral("L"), lot}});
    if (first.empty())
        return;
    if (!first.front().value(QStringLiteral("D")).isNull())
        date = first.front().value(QStringLiteral("D")).toDate();
    expiry = first.front().value(QStringLiteral("P"));
}

// One opening inventory row of N+1 from a stock line of N.
void insertOpeningLine(db::Transaction& from, db::Transaction& to, const QVariantMap& line,
                       const QVariant& depot, const QVariant& article, int nextYear, bool lotCosting)
{
    const double quantity = line.value(QStringLiteral("STOCK")).toDouble();
    QDate date(nextYear, 1, 1);
    QVariant lot, expiry;
    if (lotCosting) {
        lot = line.value(QStringLiteral("REF_ENTREE"));
        lotOrigin(from, line.value(QStringLiteral("ID_ART")).toLongLong(), lot, date, expiry);
    }
    db::executeSql(
        to,
        QStringLiteral("INSERT INTO INVENTAIRE (ID_INVENTAIRE, ID_MAGAZIN, DATE_INVENTAIRE, ID_ARTICLE, "
                       "ID_FAMILLE, "
                       "REF, DESIGNATION, IMPORTATION, ID_UNITE, QUANTITE, COUT, VALEUR, PRIX_VENTE, "
                       "REF_ENTREE, DATE_PEREMPTION, "
                       "FONCTIONNEMENT) "
                       "SELECT :ID, :M, :D, A.ID_ART, A.ID_FAMILLE, A.REF, A.DESIGNATION, A.IMPORTATION, "
                       "A.ID_UNITE, :Q, :C, %1, :P, :L, :EXP, "
                       "CASE WHEN A.MATIERE IS DISTINCT FROM 2 THEN 0 WHEN A.IMPORTATION = 1 THEN 1 END "
                       "FROM ARTICLES A WHERE A.ID_ART = :A")
            .arg(lotCosting ? QStringLiteral(":V")
                            : QStringLiteral("CAST(CAST(:Q AS NUMERIC(18,6)) * CAST(:C AS NUMERIC(18,2)) "
                                             "AS NUMERIC(18,2))")),
        {{QStringLiteral("ID"), db::nextGeneratorValue(to, QStringLiteral("INVENTAIRE_ID_INVENTAIRE_GEN"))},
         {QStringLiteral("M"), depot},
         {QStringLiteral("D"), date},
         {QStringLiteral("A"), article},
         {QStringLiteral("Q"), lotCosting ? quantity : QString::number(quantity, 'g', 15).toDouble()},
         {QStringLiteral("C"), line.value(QStringLiteral("COUT"))},
         {QStringLiteral("V"), line.value(QStringLiteral("VALEUR"))},
         {QStringLiteral("P"), line.value(QStringLiteral("PRIX_HT"))},
         {QStringLiteral("L"), lot},
         {QStringLiteral("EXP"), expiry}});
}

// N+1's opening inventory: N's closing stock of every carried article in every carried depot; the
// rows written.
int carryOpeningStock(db::Transaction& from, db::Transaction& to, YearCarrier& carrier,
                      const YearEndRequest& request, const YearBounds& bounds, int nextYear)
{
    db::executeSql(to, QStringLiteral("DELETE FROM INVENTAIRE"));
    const YearKeyMap& depots = carrier.mapOf(QStringLiteral("MAGAZINS"));
    const YearKeyMap& carriedArticles = carrier.mapOf(QStringLiteral("ARTICLES"));
    int written = 0;
    for (const QVariantMap& depot :
         rowsOf(from, QStringLiteral("SELECT ID_MAG FROM MAGAZINS ORDER BY ID_MAG"))) {
        const qint64 oldDepot = depot.value(QStringLiteral("ID_MAG")).toLongLong();
        if (!depots.contains(oldDepot))
            continue;
        for (const QVariantMap& line : depotStockLines(from, oldDepot, bounds.last, request.lotCosting)) {
            const qint64 oldArticle = line.value(QStringLiteral("ID_ART")).toLongLong();
            if (line.value(QStringLiteral("STOCK")).isNull() ||
                line.value(QStringLiteral("STOCK")).toDouble() == 0 || !carriedArticles.contains(oldArticle))
                continue;
            insertOpeningLine(from, to, line, depots.value(oldDepot), carriedArticles.value(oldArticle),
                              nextYear, request.lotCosting);
            ++written;
        }
    }
    return written;
}

// The customers' prices of articles, both carried.
void carryCatalogue(db::Transaction& from, db::Transaction& to, YearCarrier& carrier, bool replace)
{
    if (replace)
        db::executeSql(to, QStringLiteral("DELETE FROM CATALOGUE"));
    // A customer's price of an article is found again by the two, so that a rerun rewrites it rather
    // than adding it a second time.
    for (const QVariantMap& row :
         rowsOf(from, QStringLiteral("SELECT ID_ART, ID_TIER, PRIX FROM CATALOGUE ORDER BY ID_CAT"))) {
        const QVariant article =
            carrier.counterpart(QStringLiteral("ARTICLES"), QStringLiteral("ID_ART"), QStringLiteral("REF"),
                                row.value(QStringLiteral("ID_ART")));
        const QVariant party =
            carrier.counterpart(QStringLiteral("CLIENTS"), QStringLiteral("ID_CLIENT"),
                                QStringLiteral("CODE"), row.value(QStringLiteral("ID_TIER")));
        if (article.isNull() || party.isNull())
            continue;
        const QVariant found =
            db::selectValue(to,
                            QStringLiteral("SELECT FIRST 1 ID_CAT FROM CATALOGUE WHERE ID_ART = :A AND "
                                           "ID_TIER = :T ORDER BY ID_CAT"),
                            {{QStringLiteral("A"), article}, {QStringLiteral("T"), party}});
        if (!found.isNull())
            db::executeSql(
                to, QStringLiteral("UPDATE CATALOGUE SET PRIX = :P WHERE ID_CAT = :ID"),
                {{QStringLiteral("P"), row.value(QStringLiteral("PRIX"))}, {QStringLiteral("ID"), found}});
        else
            db::executeSql(
                to,
                QStringLiteral(
                    "INSERT INTO CATALOGUE (ID_CAT, ID_ART, ID_TIER, PRIX) VALUES (:ID, :A, :T, :P)"),
                {{QStringLiteral("ID"), db::nextGeneratorValue(to, QStringLiteral("CATALOGUE_ID_CAT_GEN"))},
                 {QStringLiteral("A"), article},
                 {QStringLiteral("T"), party},
                 {QStringLiteral("P"), row.value(QStringLiteral("PRIX"))}});
    }
}

void writePeriods(db::Transaction& to)
{
    if (db::selectValue(to, QStringLiteral("SELECT COUNT(*) FROM PERIODES")).toInt() > 0)
        return;
    for (int m = 1; m <= 12; ++m)
        db::executeSql(to, QStringLiteral("INSERT INTO PERIODES (ID_PER, CODE, MOIS) VALUES (:M, :M, :N)"),
                       {{QStringLiteral("M"), m}, {QStringLiteral("N"), QLatin1String(kMonths[m - 1])}});
}

// N+1's row in the company's year list, in the list's own transaction (committed after N+1).
void addToYearList(db::Transaction& list, const YearEndRequest& request, int nextYear)
{
    if (db::selectValue(list,
                        QStringLiteral("SELECT COUNT(*) FROM EXERCICES WHERE ID_DOSSIER = :D AND "
                                       "EXERCICE = :E"),
                        {{QStringLiteral("D"), request.companyId}, {QStringLiteral("E"), nextYear}})
            .toInt() > 0)
        return;
    db::executeSql(list,
                   QStringLiteral("INSERT INTO EXERCICES (ID_EXERCICE, ID_DOSSIER, EXERCICE, FDB_NAME) "
                                  "VALUES (NEXT VALUE FOR EXER_ID_EXER_GEN, :D, :E, :F)"),
                   {{QStringLiteral("D"), request.companyId},
                    {QStringLiteral("E"), nextYear},
                    {QStringLiteral("F"), QString::number(nextYear)}});
}

// Undoes what a failed run did to N+1 and says what became of it; never throws.
QString undoFailedRun(NextYearDatabase& next, std::optional<db::Transaction>& to,
                      std::optional<db::Transaction>& listTr)
{
    try {
        if (listTr && listTr->isActive())
            listTr->rollback();
        listTr.reset();
        if (to && to->isActive())
            to->rollback();
        to.reset();
        if (next.madeHere) {
            next.db.drop();
            return QStringLiteral("la base du nouvel exercice a été supprimée");
        }
        if (next.db.isConnected())
            next.db.disconnect();
        return next.leftoverDropped
                   ? QStringLiteral("la base inachevée qu'une clôture précédente avait laissée, "
                                    "sans pièce, a été retirée")
                   : QStringLiteral("le nouvel exercice est resté tel qu'il était");
    } catch (const std::exception& dropFailure) {
        // What the failed run left has no settings row: the next run makes it again.
        return QStringLiteral("la base inachevée du nouvel exercice est restée (%1) : ne l'ouvrez pas, "
                              "relancez la clôture, qui la refera")
            .arg(QString::fromUtf8(dropFailure.what()));
    }
}

// N+1 is whole from here: a year list that refuses its row leaves it out of the list only, and a rerun
// of the closing adds it.
void commitYearList(std::optional<db::Transaction>& listTr, int year, int nextYear)
{
    if (!listTr)
        return;
    try {
        listTr->commit();
    } catch (const std::exception& e) {
        throw ClosingError(
            ClosingStep::YearList,
            QStringLiteral("L'exercice %1 a été clôturé dans la base de %2, mais %2 n'a pas pu "
                           "être ajouté à la liste des exercices du dossier : %3\n"
                           "Relancez la clôture (réponse Oui) pour l'y ajouter.")
                .arg(year)
                .arg(nextYear)
                .arg(QString::fromUtf8(e.what())));
    }
}

} // namespace

YearEndResult closeYear(db::Database& openYear, const YearEndRequest& request)
{
    YearEndResult result;
    ClosingStep step = ClosingStep::Creation;
    const auto enter = [&](ClosingStep s) {
        step = s;
        if (request.beforeStep)
            request.beforeStep(s);
    };

    refuseRowsWithoutKey(openYear, request.criteria);
    giveMainDepotIfNone(openYear);

    // N is read in one snapshot and never written: the transaction is rolled back at the end.
    db::TransactionOptions snapshot;
    snapshot.isolation = db::TransactionOptions::Snapshot;
    db::Transaction from(openYear, snapshot);
    const YearBounds bounds = readYearBounds(from, step);
    result.nextYear = bounds.year + 1;

    NextYearDatabase next;
    std::optional<db::Transaction> to;
    std::optional<db::Transaction> listTr;
    try {
        enter(ClosingStep::Creation);
        result.created = !nextYearThere(request);
        if (!result.created)
            openExistingNextYear(request, result, next);
        if (result.created)
            createNextYear(request, next);
        to.emplace(next.db);
        procedures::addBuiltInParties(*to);

        if (result.created) {
            enter(ClosingStep::Settings);
            writeSettings(from, *to, result.nextYear);
        }

        enter(ClosingStep::ReferenceTables);
        YearCarrier carrier(from, *to);
        carryReferenceTables(from, carrier);
        moveGeneratorsPastKeys(*to);
        if (result.created)
            remapSettings(carrier, *to);
        // The two built-in parties keep their keys in every year.
        carrier.mapOf(QStringLiteral("CLIENTS")).insert(-1, -1);
        carrier.mapOf(QStringLiteral("CLIENTS")).insert(0, 0);

        enter(ClosingStep::Customers);
        result.customers = carryCustomers(from, *to, carrier, request, bounds);
        enter(ClosingStep::Suppliers);
        result.suppliers = carrySuppliers(from, *to, carrier, request, bounds);
        carryTrucks(carrier);
        enter(ClosingStep::OpenInvoices);
        result.openInvoices = carryOpenInvoices(from, *to, carrier);
        enter(ClosingStep::Articles);
        result.articles = carryArticles(from, carrier, request, bounds);
        enter(ClosingStep::OpeningStock);
        result.inventoryRows = carryOpeningStock(from, *to, carrier, request, bounds, result.nextYear);
        enter(ClosingStep::ProductionData);
        const bool replace = !result.created && request.replaceNextYearEntries;
        carryProductionData(from, *to, carrier, replace);
        enter(ClosingStep::Catalogue);
        carryCatalogue(from, *to, carrier, replace);
        enter(ClosingStep::Periods);
        writePeriods(*to);
        enter(ClosingStep::YearList);
        if (request.list) {
            listTr.emplace(*request.list);
            addToYearList(*listTr, request, result.nextYear);
        }

        enter(ClosingStep::Commit);
        // Nothing locks N+1 while it is carried: a workstation that opened it meanwhile would see its
        // opening balances and stock change under its documents at the commit.
        if (const int others = db::otherAttachments(next.db); others > 0)
            throw std::runtime_error(openedElsewhere(result.nextYear, others, true).toStdString());
        to->commit();
    } catch (const std::exception& e) {
        const QString cause = QString::fromUtf8(e.what());
        const QString fate = undoFailedRun(next, to, listTr);
        if (from.isActive())
            from.rollback();
        throw ClosingError(step, QStringLiteral("La clôture de l'exercice %1 a échoué à l'étape « %2 » : %3\n"
                                                "L'exercice %1 n'a pas été modifié, %4.")
                                     .arg(bounds.year)
                                     .arg(closingStepName(step), cause, fate));
    }
    from.rollback();
    next.db.disconnect();
    commitYearList(listTr, bounds.year, result.nextYear);
    return result;
}

} // namespace vorta::closing
