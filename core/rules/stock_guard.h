#pragma once
// What the sales line rules ask of the stock guard before a line that takes stock out is posted.
#include <QDate>
#include <QString>
#include <QVariant>
#include <cstddef>
#include <optional>
#include <vector>

namespace vorta::rules {

class StockGuard
{
public:
    virtual ~StockGuard() = default;

    // May `quantity` of `article` leave `depot` on `date` (drawn on the entry reference `refEntree`
    // in entry-reference mode), in place of what the stored line `lineId` (empty for a new line)
    // took out until now, without a balance turning negative at that date or later in the year? Empty
    // optional: yes. Otherwise the refusal, carrying the guard's own French message for a later negative
    // balance, or an empty text when the stock at the date itself is short (the caller then says "Quantité
    // insuffisante en stock").
    //
    // Called only for lines of a stock-managed article (GESTION_STOCK 1, not a service) that take
    // stock out (DESTOCKER 1, not a credit note or a return), inside a savepoint of the open
    // transaction that is rolled back once it has answered (unless writes() says the guard only
    // reads): a guard may store the line to test it, nothing it writes stays, and a refused line
    // leaves nothing posted.
    virtual std::optional<QString> check(qint64 article, qint64 depot, const QDate& date, double quantity,
                                         std::optional<qint64> lineId, const QString& refEntree) = 0;
    // False for a guard that only reads: its callers then ask it without the savepoint.
    virtual bool writes() const { return true; }

    // A stored line of a document, as its save asks the stock again.
    struct StoredLine
    {
        qint64 id = 0;
        qint64 article = 0;
        qint64 depot = 0;
        double quantity = 0;
        QString refEntree;
    };
    struct Refusal
    {
        std::size_t line = 0; // index in the lines given
        QString message;      // as check() gives it
    };
    // Every stored line of a document dated `date`, each tested as check() tests it in place of its
    // stored version; the first line refused, in the order given, or empty when the stock supplies
    // them all. Called inside one savepoint rolled back once it has answered. This asks check() line
    // by line; a guard that can answer for all the lines at once does so.
    virtual std::optional<Refusal> checkStoredLines(const QDate& date, const std::vector<StoredLine>& lines)
    {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const StoredLine& l = lines[i];
            if (auto refusal = check(l.article, l.depot, date, l.quantity, l.id, l.refEntree))
                return Refusal{i, *refusal};
        }
        return std::nullopt;
    }

    // The save ("Valider") of the sales document `document` dated `date`, whose lines without a depot
    // take `headerDepot`; `lines` are its stored lines that take stock out, as checkStoredLines gets
    // them.
    //
    // holdStock keeps the stock of the lines' articles in their depots for the rest of the transaction,
    // so that no other workstation's save changes it before this document is committed; it is asked
    // before checkStoredDocument and outside any savepoint the save rolls back before its commit. A
    // guard that keeps nothing does nothing.
    virtual void holdStock(const QVariant& document, const QVariant& headerDepot)
    {
        (void)document;
        (void)headerDepot;
    }
    struct DocumentRefusal
    {
        qint64 line = 0; // the refused line's key
        QString message; // as check() gives it
    };
    // Every stored line all at once, as the document is about to be committed: the first line refused
    // in key order, or empty. Called inside one savepoint rolled back once it has answered. By default,
    // the lines through checkStoredLines.
    virtual std::optional<DocumentRefusal> checkStoredDocument(const QVariant& document, const QDate& date,
                                                               const QVariant& headerDepot,
                                                               const std::vector<StoredLine>& lines)
    {
        (void)document;
        (void)headerDepot;
        if (auto refusal = checkStoredLines(date, lines))
            return DocumentRefusal{lines[refusal->line].id, refusal->message};
        return std::nullopt;
    }
};

} // namespace vorta::rules
