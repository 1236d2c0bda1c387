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
    case LineTable::Sorties: return sens == u"4" || sens == u"6";
    case LineTable::LignesTransfert: return sens == u"3" || sens == u"5";
    case LineTable::Entrees: return sens == u"2" || sens == u"7";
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

QString laterNegativeMessage(const QDate& date, const QString& number, double stock)
{
    return QStringLiteral("Vous allez perturber le stock apèrs cette opération") + QLatin1Char('\n') +
           QStringLiteral("Stock le : ") + formatDate(date) + QStringLiteral(" après la pièce N° : ") + number +
           QStringLiteral(" sera négatif de : ") + formatNumber(stock, QString());
}

} // namespace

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

// Within a day, entries come before exits, as on the stock card.
constexpr auto kMovementOrder = "M.DATE_OPER, IIF(M.SENS IN ('1', '2', '3', '4'), 0, 1), M.ID_ES";

// The verdict on `line` given the movements of its article and depot (and entry reference), in the
// order of kMovementOrder.
template <typename Movements> StockVerdict verdictOn(const StockExit& line, const Movements& movements)
{
    StockVerdict verdict;
    struct Later
    {
        QDate date;
        QString number;
        qint64 quantity;
    };
    std::vector<Later> later;
    qint64 atDate = 0;
    for (const ViewMovement& m : movements) {
        if (line.replacedLine && m.id == *line.replacedLine && comesFrom(line.table, m.sens))
            continue; // the stored version of the line being changed
        if (m.date <= line.date)
            atDate += m.quantity;
        else
            later.push_back({m.date, m.number, m.quantity});
    }

    atDate -= micro(line.quantity);
    verdict.stockAtDate = fromMicro(atDate);
    if (atDate < 0) {
        verdict.outcome = StockVerdict::Outcome::ShortAtDate;
        return verdict;
    }
    qint64 running = atDate;
    for (const Later& row : later) {
        running += row.quantity;
        if (running < 0) {
            verdict.outcome = StockVerdict::Outcome::NegativeLater;
            verdict.negativeDate = row.date;
            verdict.documentNumber = row.number;
            verdict.negativeStock = fromMicro(running);
            verdict.message = laterNegativeMessage(row.date, row.number, verdict.negativeStock);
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

} // namespace

StockVerdict StockGuard::checkExit(const StockExit& line) const
{
    // While a line is typed: the article's kind and flag with the end of the fiscal year in one
    // look-up, then the movements of the article in the depot, the pair driving the view through its
    // (article, depot, date) indexes as in checkExits (a condition on the view itself, or one that
    // names the article row or a sub-select, makes the server read several times the pages).
    std::optional<QDate> until = m_yearEnd;
    {
        db::Query q(*m_tr, QStringLiteral("SELECT AR.MATIERE, AR.GESTION_STOCK, "
                                          "(SELECT FIRST 1 EXER_AU FROM PARAMETRES ORDER BY ID_PARAM) "
                                          "FROM ARTICLES AR WHERE AR.ID_ART = :ID_ART"));
        q.bind(QStringLiteral("ID_ART"), line.article);
        q.open();
        if (!q.next())
            return {}; // no article row: nothing to test, as for an article kept out of stock
        // An empty kind or flag reads as 0, as the screens read it.
        const qint64 matiere = q.value(0).isNull() ? 0 : q.value(0).toLongLong();
        const qint64 gestion = q.value(1).isNull() ? 0 : q.value(1).toLongLong();
        if (matiere == 1 || gestion != 1)
            return {};
        if (!until && !q.isNull(2) && q.value(2).toDate().isValid())
            until = q.value(2).toDate();
    }

    QString sql = QStringLiteral(
        "SELECT M.DATE_OPER, M.SENS, M.ID_ES, M.NUM, M.QTE_INI + M.QTE_ENT - M.QTE_SRT AS QTE "
        "FROM (SELECT CAST(:ID_ART AS INTEGER) AS A, CAST(:ID_MAG AS INTEGER) AS D FROM RDB$DATABASE) P "
        "LEFT JOIN VIEW_MOUVEMENTS M ON M.ID_ARTICLE = P.A AND M.ID_MAGAZIN = P.D "
        "WHERE M.DATE_OPER IS NOT NULL ");
    if (m_mode == StockMode::EntryReference)
        sql += QStringLiteral("AND M.REF_ENTREE IS NOT DISTINCT FROM :REF_ENTREE ");
    if (until)
        sql += QStringLiteral("AND M.DATE_OPER <= :AU ");
    sql += QStringLiteral("ORDER BY ") + QLatin1String(kMovementOrder);
    db::Query q(*m_tr, sql);
    q.bind(QStringLiteral("ID_ART"), line.article);
    q.bind(QStringLiteral("ID_MAG"), line.depot);
    if (m_mode == StockMode::EntryReference)
        q.bind(QStringLiteral("REF_ENTREE"), line.refEntree.isEmpty() ? QVariant() : QVariant(line.refEntree));
    if (until)
        q.bind(QStringLiteral("AU"), *until);
    q.open();
    std::vector<ViewMovement> movements;
    while (q.next())
        movements.push_back(movementOf(q, 0));
    return verdictOn(line, movements);
}

std::vector<StockVerdict> StockGuard::checkExits(const std::vector<StockExit>& lines) const
{
    std::vector<StockVerdict> verdicts(lines.size());
    if (lines.empty())
        return verdicts;
    // Articles, and (article, depot) pairs, in ascending order, each once; the statements take them as
    // parameters.
    std::vector<int> articles;
    std::vector<std::pair<int, int>> pairs;
    for (const StockExit& line : lines) {
        articles.push_back(line.article);
        pairs.emplace_back(line.article, line.depot);
    }
    std::sort(articles.begin(), articles.end());
    articles.erase(std::unique(articles.begin(), articles.end()), articles.end());
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    // Far below the server's limits on the length of an IN list and on the size of a statement.
    constexpr std::size_t kChunk = 200;
    const std::optional<QDate> until = m_yearEnd ? m_yearEnd : fiscalYearEnd(*m_tr);
    const bool byReference = m_mode == StockMode::EntryReference;

    // What each article is (a service, kept out of stock).
    std::set<int> managed;
    for (std::size_t from = 0; from < articles.size(); from += kChunk) {
        const std::size_t count = std::min(kChunk, articles.size() - from);
        db::Query q(*m_tr, QStringLiteral("SELECT ID_ART, MATIERE, GESTION_STOCK FROM ARTICLES "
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
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [&](const auto& p) { return !managed.count(p.first); }),
                pairs.end());

    // The movements of each managed article in each depot (and reference). The pairs are a derived
    // table that the view is left-joined to: for each pair the server then reads every table through
    // its (article, depot, date) index on both columns, whatever the index statistics, and each row
    // once. Conditions on the view itself do worse: IN lists are tested again on every row read (a
    // cost per row that grows with the list) and, with statistics never computed, take the one-column
    // depot indexes; an OR of (article, depot) pairs reads every table whole; an inner join is taken
    // as a hash join over every movement.
    std::map<std::pair<int, int>, std::vector<std::pair<QVariant, ViewMovement>>> movements;
    for (std::size_t from = 0; from < pairs.size(); from += kChunk) {
        const std::size_t count = std::min(kChunk, pairs.size() - from);
        QStringList rows;
        for (std::size_t i = 0; i < count; ++i)
            rows << QStringLiteral("SELECT CAST(:A%1 AS INTEGER) AS A, CAST(:D%1 AS INTEGER) AS D FROM RDB$DATABASE")
                        .arg(i);
        QString sql = QStringLiteral(
            "SELECT M.ID_ARTICLE, M.ID_MAGAZIN, %1, M.DATE_OPER, M.SENS, M.ID_ES, M.NUM, "
            "M.QTE_INI + M.QTE_ENT - M.QTE_SRT AS QTE "
            "FROM (%2) P LEFT JOIN VIEW_MOUVEMENTS M ON M.ID_ARTICLE = P.A AND M.ID_MAGAZIN = P.D "
            "WHERE M.DATE_OPER IS NOT NULL ")
                          .arg(byReference ? QStringLiteral("M.REF_ENTREE") : QStringLiteral("NULL"),
                               rows.join(QStringLiteral(" UNION ALL ")));
        if (until)
            sql += QStringLiteral("AND M.DATE_OPER <= :AU ");
        sql += QStringLiteral("ORDER BY ") + QLatin1String(kMovementOrder);
        db::Query q(*m_tr, sql);
        for (std::size_t i = 0; i < count; ++i) {
            q.bind(QStringLiteral("A%1").arg(i), pairs[from + i].first);
            q.bind(QStringLiteral("D%1").arg(i), pairs[from + i].second);
        }
        if (until)
            q.bind(QStringLiteral("AU"), *until);
        q.open();
        while (q.next())
            movements[{int(q.value(0).toLongLong()), int(q.value(1).toLongLong())}].push_back(
                {q.isNull(2) ? QVariant() : q.value(2), movementOf(q, 3)});
    }

    static const std::vector<std::pair<QVariant, ViewMovement>> kNone;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const StockExit& line = lines[i];
        if (!managed.count(line.article))
            continue; // not tested
        const auto found = movements.find({line.article, line.depot});
        const auto& all = found == movements.end() ? kNone : found->second;
        // In entry-reference mode only the movements of the line's reference count (an empty
        // reference is the movements without one); text compares as the server does, blanks at
        // the end left out.
        const auto unpadded = [](QString t) {
            while (t.endsWith(u' '))
                t.chop(1);
            return t;
        };
        const bool noReference = line.refEntree.isEmpty();
        const QString reference = unpadded(line.refEntree);
        std::vector<ViewMovement> own;
        own.reserve(all.size());
        for (const auto& [ref, m] : all)
            if (!byReference || (ref.isNull() ? noReference : !noReference && unpadded(ref.toString()) == reference))
                own.push_back(m);
        verdicts[i] = verdictOn(line, own);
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
            "SELECT S.ID_SORTIE AS ID, S.ID_ARTICLE AS A, COALESCE(S.ID_MAGAZIN, CAST(:HDEPOT AS INTEGER)) AS D, "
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

// Entry references compare as the server compares them: blanks at the end left out, an empty
// reference the same as none.
QString referenceKey(const QVariant& v)
{
    QString t = v.isNull() ? QString() : v.toString();
    while (t.endsWith(u' '))
        t.chop(1);
    return t;
}

} // namespace

void StockGuard::holdStock(const StoredDocument& document, const StockHoldPolicy& policy) const
{
    // One statement for every pair, in (article, depot) order, so that two saves of overlapping
    // documents take their locks in the same order. The first save of a pair inserts its row; two
    // first saves at once collide on the primary key and the second retries like a lock conflict.
    const QString sql =
        QStringLiteral("MERGE INTO VERROU_SERIES V "
                       "USING (SELECT DISTINCT L.A, L.D FROM (%1) L WHERE L.A IS NOT NULL AND L.D IS NOT NULL) P "
                       "ON V.SERIE = 'STOCK' AND V.CLE1 = P.A AND V.CLE2 = P.D "
                       "WHEN MATCHED THEN UPDATE SET DERNIER_APPEL = CURRENT_TIMESTAMP "
                       "WHEN NOT MATCHED THEN INSERT (SERIE, CLE1, CLE2, DERNIER_APPEL) "
                       "VALUES ('STOCK', P.A, P.D, CURRENT_TIMESTAMP)")
            .arg(documentLines(document.table));
    const int attempts = std::max(1, policy.attempts);
    for (int attempt = 1;; ++attempt) {
        try {
            db::Query q(*m_tr, sql);
            bindDocument(q, document);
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

    // Each pair's movements as stored, the document's own lines among them at the date and depot the
    // save gives them: the document's pairs drive the view through its (article, depot, date) indexes,
    // as in checkExits, in one statement of a fixed text whatever the document. The balances are
    // summed here: the server's window sums over the same rows cost several times the reading.
    const QString sql =
        QStringLiteral("SELECT P.A, P.D, P.R, M.DATE_OPER, M.SENS, M.ID_ES, M.NUM, "
                       "M.QTE_INI + M.QTE_ENT - M.QTE_SRT "
                       "FROM (SELECT DISTINCT L.A, L.D, %1 AS R FROM (%2) L) P "
                       "LEFT JOIN VIEW_MOUVEMENTS M ON M.ID_ARTICLE = P.A AND M.ID_MAGAZIN = P.D "
                       "WHERE M.DATE_OPER IS NOT NULL %3 %4")
            .arg(byReference ? QStringLiteral("NULLIF(L.R, '')") : QStringLiteral("CAST(NULL AS VARCHAR(12))"),
                 lines, until ? QStringLiteral("AND M.DATE_OPER <= :AU") : QString(),
                 byReference ? QStringLiteral("AND M.REF_ENTREE IS NOT DISTINCT FROM P.R") : QString());
    struct PairKey
    {
        qint64 article, depot;
        QString reference;
        bool operator<(const PairKey& o) const
        {
            return std::tie(article, depot, reference) < std::tie(o.article, o.depot, o.reference);
        }
    };
    std::map<PairKey, std::vector<ViewMovement>> movements;
    {
        db::Query q(*m_tr, sql);
        bindDocument(q, document);
        if (until)
            q.bind(QStringLiteral("AU"), *until);
        q.open();
        while (q.next())
            movements[{q.value(0).toLongLong(), q.value(1).toLongLong(), referenceKey(q.value(2))}].push_back(
                movementOf(q, 3));
    }

    // Within a day entries before exits, as on the stock card (kMovementOrder), then by line.
    const auto entersFirst = [](const ViewMovement& m) {
        return m.sens == u"1" || m.sens == u"2" || m.sens == u"3" || m.sens == u"4" ? 0 : 1;
    };
    std::map<PairKey, StockVerdict> refused;
    for (auto& [key, rows] : movements) {
        std::sort(rows.begin(), rows.end(), [&](const ViewMovement& x, const ViewMovement& y) {
            return std::make_tuple(x.date, entersFirst(x), x.sens, x.id) <
                   std::make_tuple(y.date, entersFirst(y), y.sens, y.id);
        });
        // Every stored line is already in the stream: the verdict of a line adding nothing.
        StockExit asStored;
        asStored.date = document.date;
        const StockVerdict v = verdictOn(asStored, rows);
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
