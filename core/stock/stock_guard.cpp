#include "core/stock/stock_guard.h"

#include "core/money/format.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace vorta::stock {

namespace {

// Quantities are summed in millionths (the six decimals of the quantity columns), so that a stock
// used up exactly is 0 and not a rounding remainder below it.
qint64 micro(double quantity)
{
    return std::llround(quantity * 1e6);
}

double fromMicro(qint64 units)
{
    return double(units) / 1e6;
}

// VIEW_MOUVEMENTS.SENS values produced by the lines of each table.
bool comesFrom(LineTable table, const QString& sens)
{
    switch (table) {
    case LineTable::Sorties:
        return sens == u"4" || sens == u"6";
    case LineTable::LignesTransfert:
        return sens == u"3" || sens == u"5";
    case LineTable::Entrees:
        return sens == u"2" || sens == u"7";
    }
    return false;
}

std::optional<QDate> fiscalYearEnd(db::Transaction& tr)
{
    const QVariant v =
        db::selectValue(tr, QStringLiteral("SELECT FIRST 1 EXER_AU FROM PARAMETRES ORDER BY ID_PARAM"));
    if (v.isNull() || !v.toDate().isValid())
        return std::nullopt;
    return v.toDate();
}

QString laterNegativeMessage(const QDate& date, const QString& number, std::optional<double> stock)
{
    const QString text = QStringLiteral("Vous allez perturber le stock apèrs cette opération") +
                         QLatin1Char('\n') + QStringLiteral("Stock le : ") + formatDate(date) +
                         QStringLiteral(" après la pièce N° : ") + number;
    return stock ? text + QStringLiteral(" sera négatif de : ") + formatNumber(*stock, QString())
                 : text + QStringLiteral(" sera négatif");
}

} // namespace

StockVerdict StockGuard::said(StockVerdict verdict) const
{
    if (!m_laterAmountSaid && verdict.outcome == StockVerdict::Outcome::NegativeLater)
        verdict.message = laterNegativeMessage(verdict.negativeDate, verdict.documentNumber, std::nullopt);
    return verdict;
}

QString shortStockMessage()
{
    return QStringLiteral("Quantité insuffisante en stock");
}

QString shortStockForCreditNoteMessage()
{
    return QStringLiteral("Quantité insuffisante en stock pour créer un avoir fournisseur");
}

QString stockBusyMessage()
{
    return QStringLiteral("Contrôle du stock impossible pour le moment : un autre poste enregistre une pièce "
                          "des mêmes articles. Réessayez dans un instant.");
}

StockVerdict StockGuard::checkSaleLine(int headerKind, int destocker, const StockExit& line) const
{
    if (headerKind == 5 || headerKind == 7 || destocker != 1)
        return {};
    return checkExit(line);
}

StockVerdict StockGuard::checkTransferLine(int sortieStock, const StockExit& line) const
{
    if (sortieStock != 1)
        return {};
    return checkExit(line);
}

StockVerdict StockGuard::checkPurchaseCreditLine(int headerKind, int stocker, const StockExit& line) const
{
    if (headerKind != 4 || stocker != 1)
        return {};
    return checkExit(line);
}

namespace {

// One movement of the view, as the guards read it.
struct ViewMovement
{
    QDate date;
    QString sens;
    qint64 id = 0;
    QString number;
    qint64 quantity = 0; // millionths
};

ViewMovement movementOf(const db::Query& q, int first)
{
    return {q.value(first).toDate(), q.value(first + 1).toString(), q.value(first + 2).toLongLong(),
            q.value(first + 3).toString(), micro(q.value(first + 4).toDouble())};
}

// Within a day entries come before exits, as on the stock card, then by kind and line.
void sortMovements(std::vector<ViewMovement>& rows)
{
    const auto entersFirst = [](const ViewMovement& m) {
        return m.sens == u"1" || m.sens == u"2" || m.sens == u"3" || m.sens == u"4" ? 0 : 1;
    };
    std::sort(rows.begin(), rows.end(), [&](const ViewMovement& x, const ViewMovement& y) {
        return std::make_tuple(x.date, entersFirst(x), x.sens, x.id) <
               std::make_tuple(y.date, entersFirst(y), y.sens, y.id);
    });
}

// The day up to which the stock of a pair is taken from its running total: the document's date, or the
// end of the year when the document lies beyond it (later movements are not counted then).
QDate lastCountedDay(const QDate& date, const std::optional<QDate>& until)
{
    return until && *until < date ? *until : date;
}

// What the guards know of a pair (article, depot, and entry reference in entry-reference mode): its stock
// over every dated movement (STOCK_CUMULS) and its movements dated after a day, in movement order.
struct PairStock
{
    qint64 total = 0; // millionths
    std::vector<ViewMovement> after;
};

// The verdict on `line` given its pair: the stock at the document's date is the total less what came
// after that date (and less the stored version of the line being changed), the later balances are
// walked over the movements up to the end of the year. `after` holds at least the movements dated after
// lastCountedDay(line.date, until); `replaced` is the stored version of the line when it counts in the
// pair.
StockVerdict verdictOn(const StockExit& line, const PairStock& pair, const std::optional<QDate>& until,
                       const std::optional<ViewMovement>& replaced)
{
    const QDate counted = lastCountedDay(line.date, until);
    const auto isReplaced = [&](const ViewMovement& m) {
        return line.replacedLine && m.id == *line.replacedLine && comesFrom(line.table, m.sens);
    };
    qint64 atDate = pair.total;
    for (const ViewMovement& m : pair.after)
        if (m.date > counted)
            atDate -= m.quantity;
    if (replaced && replaced->date <= counted)
        atDate -= replaced->quantity;

    StockVerdict verdict;
    atDate -= micro(line.quantity);
    verdict.stockAtDate = fromMicro(atDate);
    if (atDate < 0) {
        verdict.outcome = StockVerdict::Outcome::ShortAtDate;
        return verdict;
    }
    qint64 running = atDate;
    for (const ViewMovement& m : pair.after) {
        if (m.date <= line.date || (until && m.date > *until) || isReplaced(m))
            continue;
        running += m.quantity;
        if (running < 0) {
            verdict.outcome = StockVerdict::Outcome::NegativeLater;
            verdict.negativeDate = m.date;
            verdict.documentNumber = m.number;
            verdict.negativeStock = fromMicro(running);
            verdict.message = laterNegativeMessage(m.date, m.number, verdict.negativeStock);
            return verdict;
        }
    }
    verdict.outcome = StockVerdict::Outcome::Accepted;
    return verdict;
}

// An IN list of parameters named prefix0, prefix1... for `count` values.
QString parameterList(const QString& prefix, std::size_t count)
{
    QStringList names;
    for (std::size_t i = 0; i < count; ++i)
        names << QStringLiteral(":%1%2").arg(prefix).arg(i);
    return names.join(QStringLiteral(", "));
}

// A derived table of `count` rows of parameters: for each column name C, the column C of row i is the
// integer parameter :C<i>. The statements join their tables to it, so that each key is read through
// its own index whatever the index statistics.
QString parameterRows(std::size_t count, const QStringList& columns)
{
    QStringList rows;
    for (std::size_t i = 0; i < count; ++i) {
        QStringList values;
        for (const QString& c : columns)
            values << QStringLiteral("CAST(:%1%2 AS INTEGER) AS %1").arg(c).arg(i);
        rows << QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(values.join(QStringLiteral(", ")));
    }
    return rows.join(QStringLiteral(" UNION ALL "));
}

// Entry references compare as the server compares them: blanks at the end left out, an empty
// reference the same as none.
QString referenceKey(const QVariant& v)
{
    QString t = v.isNull() ? QString() : v.toString();
    while (t.endsWith(u' '))
        t.chop(1);
    return t;
}

// The entry reference a line asks for, compared as COALESCE(REF_ENTREE, ''): a batch without a reference
// is one batch whether its lines were stored with null or with an empty text.
constexpr auto kReferenceParam = "COALESCE(CAST(:REF_ENTREE AS VARCHAR(12)), '')";

// The rows a pair query gives: kind 0 a running total, kind 1 a movement after the day asked.
// Columns: kind, article, depot, reference, date, sens, line, number, quantity.
constexpr auto kTotalRow =
    "SELECT 0 AS K, %1 AS A, %2 AS D, %3 AS R, CAST(NULL AS DATE), CAST(NULL AS VARCHAR(1)), "
    "CAST(NULL AS INTEGER), CAST(NULL AS VARCHAR(12)), SUM(C.QTE) ";
constexpr auto kAfterRow = "SELECT 1, %1, %2, %3, M.DATE_OPER, M.SENS, M.ID_ES, M.NUM, M.QTE ";

} // namespace

StockVerdict StockGuard::checkExit(const StockExit& line) const
{
    // While a line is typed, one statement: the article's kind and stock flag with the end of the
    // fiscal year (kind 3, in the date, line and quantity columns), the pair's running total, its
    // movements after the document's date (or after the year's end for a document beyond it) and, for
    // a line being changed, its stored version.
    const bool byReference = m_mode == StockMode::EntryReference;
    const QString yearEnd =
        m_yearEnd ? QStringLiteral("CAST(:AU AS DATE)")
                  : QStringLiteral("(SELECT FIRST 1 EXER_AU FROM PARAMETRES ORDER BY ID_PARAM)");
    const QString pairColumns[] = {QStringLiteral("CAST(:ID_ART AS INTEGER)"),
                                   QStringLiteral("CAST(:ID_MAG AS INTEGER)"),
                                   QStringLiteral("CAST(NULL AS VARCHAR(12))")};
    QString sql = QStringLiteral("SELECT 3, %1, %2, %3, %4, CAST(NULL AS VARCHAR(1)), AR.MATIERE, "
                                 "CAST(NULL AS VARCHAR(12)), AR.GESTION_STOCK FROM ARTICLES AR "
                                 "WHERE AR.ID_ART = :ID_ART UNION ALL ")
                      .arg(pairColumns[0], pairColumns[1], pairColumns[2], yearEnd);
    sql += QLatin1String(kTotalRow).arg(pairColumns[0], pairColumns[1], pairColumns[2]) +
           QStringLiteral("FROM STOCK_CUMULS C WHERE C.ID_ARTICLE = :ID_ART AND C.ID_MAGAZIN = :ID_MAG ");
    if (byReference)
        sql += QStringLiteral("AND COALESCE(C.REF_ENTREE, '') = %1 ").arg(QLatin1String(kReferenceParam));
    sql += QStringLiteral("UNION ALL ") +
           QLatin1String(kAfterRow).arg(pairColumns[0], pairColumns[1], pairColumns[2]) +
           QStringLiteral("FROM MOUVEMENTS_APRES(:ID_ART, :ID_MAG, "
                          "MINVALUE(CAST(:D AS DATE), COALESCE(%1, CAST(:D AS DATE)))) M ")
               .arg(yearEnd);
    if (byReference)
        sql += QStringLiteral("WHERE COALESCE(M.REF_ENTREE, '') = %1 ").arg(QLatin1String(kReferenceParam));
    if (line.replacedLine) {
        // The stored version of the line, when it counts in this pair; the view's key columns reach each
        // table's primary key, the pair's columns are only tested ("+ 0").
        sql += QStringLiteral("UNION ALL SELECT 2, %1, %2, %3, M.DATE_OPER, M.SENS, M.ID_ES, M.NUM, "
                              "M.QTE_INI + M.QTE_ENT - M.QTE_SRT FROM VIEW_MOUVEMENTS M "
                              "WHERE M.ID_ES = :LINE AND M.DATE_OPER IS NOT NULL "
                              "AND M.ID_ARTICLE + 0 = :ID_ART AND M.ID_MAGAZIN + 0 = :ID_MAG ")
                   .arg(pairColumns[0], pairColumns[1], pairColumns[2]);
        if (byReference)
            sql += QStringLiteral("AND COALESCE(M.REF_ENTREE, '') = %1 ").arg(QLatin1String(kReferenceParam));
    }
    db::Query q(*m_tr, sql);
    q.bind(QStringLiteral("ID_ART"), line.article);
    q.bind(QStringLiteral("ID_MAG"), line.depot);
    q.bind(QStringLiteral("D"), line.date);
    if (m_yearEnd)
        q.bind(QStringLiteral("AU"), *m_yearEnd);
    if (byReference)
        q.bind(QStringLiteral("REF_ENTREE"),
               line.refEntree.isEmpty() ? QVariant() : QVariant(line.refEntree));
    if (line.replacedLine)
        q.bind(QStringLiteral("LINE"), *line.replacedLine);
    q.open();
    bool article = false, managed = false;
    std::optional<QDate> until;
    PairStock pair;
    std::optional<ViewMovement> replaced;
    while (q.next()) {
        const qint64 kind = q.value(0).toLongLong();
        if (kind == 3) {
            article = true;
            // An empty kind or flag reads as 0, as the screens read it.
            const qint64 matiere = q.isNull(6) ? 0 : q.value(6).toLongLong();
            const qint64 gestion = q.isNull(8) ? 0 : q.value(8).toLongLong();
            managed = matiere != 1 && gestion == 1;
            if (!q.isNull(4) && q.value(4).toDate().isValid())
                until = q.value(4).toDate();
        } else if (kind == 0) {
            pair.total = q.isNull(8) ? 0 : micro(q.value(8).toDouble());
        } else {
            ViewMovement m = movementOf(q, 4);
            if (kind == 1)
                pair.after.push_back(std::move(m));
            else if (comesFrom(line.table, m.sens))
                replaced = std::move(m);
        }
    }
    // No article row: nothing to test, as for an article kept out of stock or a service.
    if (!article || !managed)
        return {};
    sortMovements(pair.after);
    return said(verdictOn(line, pair, until, replaced));
}

namespace {

// Far below the server's limits on the length of an IN list and on the size of a statement.
constexpr std::size_t kChunk = 200;

template <typename T> void sortUnique(std::vector<T>& values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

// Of `articles`, those whose stock is tested: not a service, kept in stock.
std::set<int> stockManagedArticles(db::Transaction& tr, const std::vector<int>& articles)
{
    std::set<int> managed;
    for (std::size_t from = 0; from < articles.size(); from += kChunk) {
        const std::size_t count = std::min(kChunk, articles.size() - from);
        db::Query q(tr, QStringLiteral("SELECT ID_ART, MATIERE, GESTION_STOCK FROM ARTICLES "
                                       "WHERE ID_ART IN (%1)")
                            .arg(parameterList(QStringLiteral("A"), count)));
        for (std::size_t i = 0; i < count; ++i)
            q.bind(QStringLiteral("A%1").arg(i), articles[from + i]);
        q.open();
        while (q.next()) {
            // An empty kind or flag reads as 0, as the screens read it.
            const qint64 matiere = q.value(1).isNull() ? 0 : q.value(1).toLongLong();
            const qint64 gestion = q.value(2).isNull() ? 0 : q.value(2).toLongLong();
            if (matiere != 1 && gestion == 1)
                managed.insert(int(q.value(0).toLongLong()));
        }
    }
    return managed;
}

// The earliest last counted day of the lines: the movements after it are read once for all.
QDate earliestCountedDay(const std::vector<StockExit>& lines, const std::optional<QDate>& until)
{
    QDate after;
    for (const StockExit& line : lines) {
        const QDate counted = lastCountedDay(line.date, until);
        if (!after.isValid() || counted < after)
            after = counted;
    }
    return after;
}

// A pair's row by its entry reference.
struct ReferenceRow
{
    QVariant reference;
    ViewMovement movement;
};

// What is read of a pair: its running totals by entry reference and its movements after a day.
struct PairRows
{
    std::vector<std::pair<QVariant, qint64>> totals; // by reference
    std::vector<ReferenceRow> after;
};

using ArticleDepot = std::pair<int, int>;

// Each pair's running totals by entry reference and its movements after `after`. The pairs are a
// derived table that the totals and the movements are left-joined to, so that each pair is read
// through the (article, depot) indexes whatever the index statistics.
std::map<ArticleDepot, PairRows> readPairRows(db::Transaction& tr, const std::vector<ArticleDepot>& pairs,
                                              const QDate& after)
{
    std::map<ArticleDepot, PairRows> read;
    // The pairs' derived table appears twice in the statement, and a statement may name at most 256
    // tables, views and procedures.
    constexpr std::size_t kPairChunk = 100;
    for (std::size_t from = 0; from < pairs.size(); from += kPairChunk) {
        const std::size_t count = std::min(kPairChunk, pairs.size() - from);
        const QString derived = parameterRows(count, {QStringLiteral("A"), QStringLiteral("D")});
        const QString sql =
            QLatin1String(kTotalRow).arg(QStringLiteral("P.A"), QStringLiteral("P.D"),
                                         QStringLiteral("C.REF_ENTREE")) +
            QStringLiteral(
                "FROM (%1) P LEFT JOIN STOCK_CUMULS C ON C.ID_ARTICLE = P.A AND C.ID_MAGAZIN = P.D "
                "WHERE C.ID_ARTICLE IS NOT NULL GROUP BY P.A, P.D, C.REF_ENTREE UNION ALL ")
                .arg(derived) +
            QLatin1String(kAfterRow).arg(QStringLiteral("P.A"), QStringLiteral("P.D"),
                                         QStringLiteral("M.REF_ENTREE")) +
            QStringLiteral("FROM (%1) P LEFT JOIN MOUVEMENTS_APRES(P.A, P.D, :APRES) M ON 1 = 1 "
                           "WHERE M.ID_ES IS NOT NULL")
                .arg(derived);
        db::Query q(tr, sql);
        for (std::size_t i = 0; i < count; ++i) {
            q.bind(QStringLiteral("A%1").arg(i), pairs[from + i].first);
            q.bind(QStringLiteral("D%1").arg(i), pairs[from + i].second);
        }
        q.bind(QStringLiteral("APRES"), after);
        q.open();
        while (q.next()) {
            PairRows& r = read[{int(q.value(1).toLongLong()), int(q.value(2).toLongLong())}];
            const QVariant reference = q.isNull(3) ? QVariant() : q.value(3);
            if (q.value(0).toLongLong() == 0)
                r.totals.emplace_back(reference, q.isNull(8) ? 0 : micro(q.value(8).toDouble()));
            else
                r.after.push_back({reference, movementOf(q, 4)});
        }
    }
    return read;
}

// The stored movements of a line being changed, each with the pair it is in.
using StoredVersions = std::map<qint64, std::vector<std::pair<ReferenceRow, ArticleDepot>>>;

// The stored versions of the lines being changed, of the articles tested.
StoredVersions readStoredVersions(db::Transaction& tr, const std::vector<StockExit>& lines,
                                  const std::set<int>& managed)
{
    StoredVersions stored;
    std::vector<qint64> replacedIds;
    for (const StockExit& line : lines)
        if (line.replacedLine && managed.count(line.article))
            replacedIds.push_back(*line.replacedLine);
    sortUnique(replacedIds);
    for (std::size_t from = 0; from < replacedIds.size(); from += kChunk) {
        const std::size_t count = std::min(kChunk, replacedIds.size() - from);
        db::Query q(tr,
                    QStringLiteral("SELECT M.ID_ARTICLE, M.ID_MAGAZIN, M.REF_ENTREE, M.DATE_OPER, M.SENS, "
                                   "M.ID_ES, M.NUM, M.QTE_INI + M.QTE_ENT - M.QTE_SRT "
                                   "FROM (%1) I LEFT JOIN VIEW_MOUVEMENTS M ON M.ID_ES = I.L "
                                   "WHERE M.DATE_OPER IS NOT NULL")
                        .arg(parameterRows(count, {QStringLiteral("L")})));
        for (std::size_t i = 0; i < count; ++i)
            q.bind(QStringLiteral("L%1").arg(i), replacedIds[from + i]);
        q.open();
        while (q.next()) {
            ViewMovement m = movementOf(q, 3);
            const qint64 id = m.id;
            stored[id].push_back({ReferenceRow{q.isNull(2) ? QVariant() : q.value(2), std::move(m)},
                                  {int(q.value(0).toLongLong()), int(q.value(1).toLongLong())}});
        }
    }
    return stored;
}

// The part of a pair's rows a line counts on, and the stored version of the line it replaces. In
// entry-reference mode only the rows of the line's reference count (an empty reference is the rows
// without one, stored null or empty); text compares as the server does, blanks at the end left out.
struct LineStock
{
    PairStock pair;
    std::optional<ViewMovement> replaced;
};

LineStock lineStock(const StockExit& line, const PairRows& all, const StoredVersions& stored,
                    bool byReference)
{
    const QString reference = referenceKey(line.refEntree);
    const auto ownReference = [&](const QVariant& ref) {
        return !byReference || referenceKey(ref) == reference;
    };
    LineStock s;
    for (const auto& [ref, total] : all.totals)
        if (ownReference(ref))
            s.pair.total += total;
    for (const ReferenceRow& row : all.after)
        if (ownReference(row.reference))
            s.pair.after.push_back(row.movement);
    sortMovements(s.pair.after);
    if (!line.replacedLine)
        return s;
    const auto versions = stored.find(*line.replacedLine);
    if (versions != stored.end())
        for (const auto& [row, where] : versions->second)
            if (comesFrom(line.table, row.movement.sens) &&
                where == std::make_pair(line.article, line.depot) && ownReference(row.reference))
                s.replaced = row.movement;
    return s;
}

} // namespace

std::vector<StockVerdict> StockGuard::checkExits(const std::vector<StockExit>& lines) const
{
    std::vector<StockVerdict> verdicts(lines.size());
    if (lines.empty())
        return verdicts;
    // Articles, and (article, depot) pairs, in ascending order, each once; the statements take them as
    // parameters.
    std::vector<int> articles;
    std::vector<ArticleDepot> pairs;
    for (const StockExit& line : lines) {
        articles.push_back(line.article);
        pairs.emplace_back(line.article, line.depot);
    }
    sortUnique(articles);
    sortUnique(pairs);
    const std::optional<QDate> until = m_yearEnd ? m_yearEnd : fiscalYearEnd(*m_tr);

    // What each article is (a service, kept out of stock).
    const std::set<int> managed = stockManagedArticles(*m_tr, articles);
    pairs.erase(
        std::remove_if(pairs.begin(), pairs.end(), [&](const auto& p) { return !managed.count(p.first); }),
        pairs.end());
    const std::map<ArticleDepot, PairRows> read =
        readPairRows(*m_tr, pairs, earliestCountedDay(lines, until));
    const StoredVersions stored = readStoredVersions(*m_tr, lines, managed);

    static const PairRows kNone;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const StockExit& line = lines[i];
        if (!managed.count(line.article))
            continue; // not tested
        const auto found = read.find({line.article, line.depot});
        const LineStock s = lineStock(line, found == read.end() ? kNone : found->second, stored,
                                      m_mode == StockMode::EntryReference);
        verdicts[i] = said(verdictOn(line, s.pair, until, s.replaced));
    }
    return verdicts;
}

// ------------------------------------------------------------------ a stored document at its save

namespace {

// The document's stock-managed lines that take goods out: ID, A (article), D (depot), R (entry
// reference), for :DOC and the header's depot :HDEPOT.
QString documentLines(LineTable table)
{
    switch (table) {
    case LineTable::Sorties:
        return QStringLiteral(
            "SELECT S.ID_SORTIE AS ID, S.ID_ARTICLE AS A, COALESCE(S.ID_MAGAZIN, CAST(:HDEPOT AS INTEGER)) "
            "AS D, "
            "S.REF_ENTREE AS R FROM SORTIES S LEFT JOIN ARTICLES AR ON AR.ID_ART = S.ID_ARTICLE "
            "WHERE S.ID_ENTETE = :DOC AND S.DESTOCKER = 1 AND COALESCE(AR.MATIERE, 0) <> 1 "
            "AND AR.GESTION_STOCK = 1");
    case LineTable::LignesTransfert:
        return QStringLiteral(
            "SELECT T.ID_LIGNE AS ID, T.ID_ARTICLE AS A, CAST(:HDEPOT AS INTEGER) AS D, T.REF_ENTREE AS R "
            "FROM LIGNES_TRANSFERT T LEFT JOIN ARTICLES AR ON AR.ID_ART = T.ID_ARTICLE "
            "WHERE T.ID_ENTETE = :DOC AND COALESCE(AR.MATIERE, 0) <> 1 AND AR.GESTION_STOCK = 1");
    case LineTable::Entrees:
        break;
    }
    throw std::logic_error("no stored-document check for entry lines");
}

void bindDocument(db::Query& q, const StoredDocument& document)
{
    q.bind(QStringLiteral("DOC"), document.key);
    q.bind(QStringLiteral("HDEPOT"), document.depot);
}

} // namespace

void StockGuard::holdStock(const StoredDocument& document, const StockHoldPolicy& policy) const
{
    // One statement for every pair, in (article, depot) order, so that two saves of overlapping
    // documents take their locks in the same order. The first save of a pair inserts its row; two
    // first saves at once collide on the primary key and the second retries like a lock conflict.
    const QString sql =
        QStringLiteral(
            "MERGE INTO VERROU_SERIES V "
            "USING (SELECT DISTINCT L.A, L.D FROM (%1) L WHERE L.A IS NOT NULL AND L.D IS NOT NULL) P "
            "ON V.SERIE = 'STOCK' AND V.CLE1 = P.A AND V.CLE2 = P.D "
            "WHEN MATCHED THEN UPDATE SET DERNIER_APPEL = CURRENT_TIMESTAMP "
            "WHEN NOT MATCHED THEN INSERT (SERIE, CLE1, CLE2, DERNIER_APPEL) "
            "VALUES ('STOCK', P.A, P.D, CURRENT_TIMESTAMP)")
            .arg(documentLines(document.table));
    runHold(
        sql, [&document](db::Query& q) { bindDocument(q, document); }, policy);
}

void StockGuard::runHold(const QString& sql, const std::function<void(db::Query&)>& bind,
                         const StockHoldPolicy& policy) const
{
    const int attempts = std::max(1, policy.attempts);
    for (int attempt = 1;; ++attempt) {
        try {
            db::Query q(*m_tr, sql);
            bind(q);
            q.execute();
            return;
        } catch (const db::DatabaseError& e) {
            const bool busy = e.category() == db::ErrorCategory::LockConflict ||
                              e.category() == db::ErrorCategory::Duplicate;
            if (!busy)
                throw;
            if (attempt >= attempts)
                throw db::DatabaseError(db::ErrorCategory::LockConflict, stockBusyMessage(), e.gdsCode(),
                                        e.sqlCode(), e.sqlState());
        }
        if (policy.pause.count() > 0)
            QThread::msleep(static_cast<unsigned long>(policy.pause.count()));
    }
}

std::optional<DocumentRefusal> StockGuard::checkStoredDocument(const StoredDocument& document) const
{
    const bool byReference = m_mode == StockMode::EntryReference;
    const QString lines = documentLines(document.table);
    const std::optional<QDate> until = m_yearEnd ? m_yearEnd : fiscalYearEnd(*m_tr);
    // The document's pairs, its own lines counted at the date and depot the save gives them.
    const QString pairs = QStringLiteral("(SELECT DISTINCT L.A, L.D, %1 AS R FROM (%2) L) P ")
                              .arg(byReference ? QStringLiteral("NULLIF(L.R, '')")
                                               : QStringLiteral("CAST(NULL AS VARCHAR(12))"),
                                   lines);
    const QString totals =
        QStringLiteral("FROM ") + pairs +
        QStringLiteral("LEFT JOIN STOCK_CUMULS C ON C.ID_ARTICLE = P.A AND C.ID_MAGAZIN = P.D %1 GROUP BY "
                       "P.A, P.D, P.R ")
            .arg(byReference ? QStringLiteral("AND COALESCE(C.REF_ENTREE, '') = COALESCE(P.R, '')")
                             : QString());
    struct PairKey
    {
        qint64 article, depot;
        QString reference;
        bool operator<(const PairKey& o) const
        {
            return std::tie(article, depot, reference) < std::tie(o.article, o.depot, o.reference);
        }
    };

    // First each pair's running total and the two figures of its later movements summed on the server:
    // a document the stock supplies is accepted without its pairs' movements travelling.
    {
        const QString sql =
            QStringLiteral("SELECT 0, P.A, P.D, P.R, SUM(C.QTE), CAST(NULL AS NUMERIC(18,6)) ") + totals +
            QStringLiteral("UNION ALL SELECT 1, P.A, P.D, P.R, S.APRES, S.PLUS_BAS FROM ") + pairs +
            QStringLiteral(
                "LEFT JOIN STOCK_APRES_RESUME(P.A, P.D, %1, P.R, CAST(:D AS DATE), CAST(:AU AS DATE)) S "
                "ON 1 = 1")
                .arg(byReference ? 1 : 0);
        struct Summary
        {
            qint64 total = 0, after = 0;
            std::optional<qint64> lowest;
        };
        std::map<PairKey, Summary> summaries;
        db::Query q(*m_tr, sql);
        bindDocument(q, document);
        q.bind(QStringLiteral("D"), document.date);
        q.bind(QStringLiteral("AU"), until ? QVariant(*until) : QVariant());
        q.open();
        while (q.next()) {
            Summary& s =
                summaries[{q.value(1).toLongLong(), q.value(2).toLongLong(), referenceKey(q.value(3))}];
            const qint64 value = q.isNull(4) ? 0 : micro(q.value(4).toDouble());
            if (q.value(0).toLongLong() == 0) {
                s.total += value;
            } else {
                s.after += value;
                if (!q.isNull(5))
                    s.lowest = micro(q.value(5).toDouble());
            }
        }
        const bool supplied = std::all_of(summaries.begin(), summaries.end(), [](const auto& entry) {
            const Summary& s = entry.second;
            const qint64 atDate = s.total - s.after;
            return atDate >= 0 && (!s.lowest || atDate + *s.lowest >= 0);
        });
        if (supplied)
            return std::nullopt;
    }

    // Some pair is short: its movements are read to say which balance turns negative and where.
    const QString sql =
        QLatin1String(kTotalRow).arg(QStringLiteral("P.A"), QStringLiteral("P.D"), QStringLiteral("P.R")) +
        totals + QStringLiteral("UNION ALL ") +
        QLatin1String(kAfterRow).arg(QStringLiteral("P.A"), QStringLiteral("P.D"), QStringLiteral("P.R")) +
        QStringLiteral("FROM ") + pairs +
        QStringLiteral("LEFT JOIN MOUVEMENTS_APRES(P.A, P.D, :APRES) M ON 1 = 1 WHERE M.ID_ES IS NOT NULL %1")
            .arg(byReference ? QStringLiteral("AND COALESCE(M.REF_ENTREE, '') = COALESCE(P.R, '')")
                             : QString());
    std::map<PairKey, PairStock> stock;
    {
        db::Query q(*m_tr, sql);
        bindDocument(q, document);
        q.bind(QStringLiteral("APRES"), lastCountedDay(document.date, until));
        q.open();
        while (q.next()) {
            PairStock& pair =
                stock[{q.value(1).toLongLong(), q.value(2).toLongLong(), referenceKey(q.value(3))}];
            if (q.value(0).toLongLong() == 0)
                pair.total += q.isNull(8) ? 0 : micro(q.value(8).toDouble());
            else
                pair.after.push_back(movementOf(q, 4));
        }
    }

    std::map<PairKey, StockVerdict> refused;
    for (auto& [key, pair] : stock) {
        sortMovements(pair.after);
        // Every stored line is already counted: the verdict of a line adding nothing.
        StockExit asStored;
        asStored.date = document.date;
        const StockVerdict v = said(verdictOn(asStored, pair, until, std::nullopt));
        if (!v.accepted())
            refused.emplace(key, v);
    }
    if (refused.empty())
        return std::nullopt;

    db::Query q(*m_tr, QStringLiteral("SELECT L.ID, L.A, L.D, L.R FROM (%1) L ORDER BY L.ID").arg(lines));
    bindDocument(q, document);
    q.open();
    while (q.next()) {
        const PairKey key{q.value(1).toLongLong(), q.value(2).toLongLong(),
                          byReference ? referenceKey(q.value(3)) : QString()};
        const auto found = refused.find(key);
        if (found != refused.end())
            return DocumentRefusal{q.value(0).toLongLong(), found->second};
    }
    return std::nullopt;
}

} // namespace vorta::stock
