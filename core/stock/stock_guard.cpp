#include "core/stock/stock_guard.h"

#include "core/money/format.h"

#include <cmath>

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

bool isManagedInStock(db::Transaction& tr, int article)
{
    db::Query q(tr, QStringLiteral("SELECT MATIERE, GESTION_STOCK FROM ARTICLES WHERE ID_ART = :ID_ART"));
    q.bind(QStringLiteral("ID_ART"), article);
    q.open();
    if (!q.next())
        return false; // no article row: nothing to test, as for an article kept out of stock
    // An empty kind or flag reads as 0, as the screens read it.
    const qint64 matiere = q.value(0).isNull() ? 0 : q.value(0).toLongLong();
    const qint64 gestion = q.value(1).isNull() ? 0 : q.value(1).toLongLong();
    return matiere != 1 && gestion == 1;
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

StockVerdict StockGuard::checkExit(const StockExit& line) const
{
    StockVerdict verdict;
    if (!isManagedInStock(*m_tr, line.article))
        return verdict;

    const std::optional<QDate> until = m_yearEnd ? m_yearEnd : fiscalYearEnd(*m_tr);
    // Within a day, entries come before exits, as on the stock card.
    QString sql = QStringLiteral(
        "SELECT M.DATE_OPER, M.SENS, M.ID_ES, M.NUM, M.QTE_INI + M.QTE_ENT - M.QTE_SRT AS QTE "
        "FROM VIEW_MOUVEMENTS M "
        "WHERE M.ID_ARTICLE = :ID_ART AND M.ID_MAGAZIN = :ID_MAG AND M.DATE_OPER IS NOT NULL ");
    if (m_mode == StockMode::EntryReference)
        sql += QStringLiteral("AND M.REF_ENTREE IS NOT DISTINCT FROM :REF_ENTREE ");
    if (until)
        sql += QStringLiteral("AND M.DATE_OPER <= :AU ");
    sql += QStringLiteral("ORDER BY M.DATE_OPER, IIF(M.SENS IN ('1', '2', '3', '4'), 0, 1), M.ID_ES");

    db::Query q(*m_tr, sql);
    q.bind(QStringLiteral("ID_ART"), line.article);
    q.bind(QStringLiteral("ID_MAG"), line.depot);
    if (m_mode == StockMode::EntryReference)
        q.bind(QStringLiteral("REF_ENTREE"), line.refEntree.isEmpty() ? QVariant() : QVariant(line.refEntree));
    if (until)
        q.bind(QStringLiteral("AU"), *until);
    q.open();

    struct Later
    {
        QDate date;
        QString number;
        qint64 quantity;
    };
    std::vector<Later> later;
    qint64 atDate = 0;
    while (q.next()) {
        if (line.replacedLine && q.value(2).toLongLong() == *line.replacedLine &&
            comesFrom(line.table, q.value(1).toString()))
            continue; // the stored version of the line being changed
        const QDate date = q.value(0).toDate();
        const qint64 quantity = micro(q.value(4).toDouble());
        if (date <= line.date)
            atDate += quantity;
        else
            later.push_back({date, q.value(3).toString(), quantity});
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

} // namespace vorta::stock
