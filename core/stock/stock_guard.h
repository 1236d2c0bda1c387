#pragma once
// Stock guards: may a line take goods out of a depot without the stock turning negative, at the
// document's date or at any later date of the fiscal year?
//
// The guard answers before the line is written, in the caller's transaction (so it sees the document's
// other, uncommitted lines): the stock of the pair at the document's date is its running total
// (STOCK_CUMULS, kept by the movement tables' triggers) less the movements dated after it; the stored
// version of the line being changed is left out, the new quantity added at the document's date and the
// later movements walked. It writes nothing, so a refused line leaves nothing behind in the transaction.
#include "core/db/database.h"
#include "core/stock/stock_procedures.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vorta::stock {

// "Quantité insuffisante en stock": what the callers say when the guard refuses a line.
QString shortStockMessage();
// "Quantité insuffisante en stock pour créer un avoir fournisseur": the purchase screen's wording.
QString shortStockForCreditNoteMessage();

// The table a line lives in; together with its key it tells which stored movement the new line replaces.
enum class LineTable { Sorties, LignesTransfert, Entrees };

struct StockExit
{
    int article = 0;
    int depot = 0;       // the depot the goods leave
    QDate date;          // the document's date (a purchase credit-note line: the line's own date)
    double quantity = 0; // what the line takes out; a negative quantity brings goods back
    QString refEntree;   // the entry reference drawn on, used in entry-reference mode
    LineTable table = LineTable::Sorties;
    std::optional<int> replacedLine; // key of the stored line being changed; empty for a new line
};

struct StockVerdict
{
    enum class Outcome {
        NotTested,     // the line does not take stock out, or the article is not managed in stock
        Accepted,      // no balance turns negative
        ShortAtDate,   // the stock at the document's date would be negative: refused, no message
        NegativeLater, // a later balance would turn negative: refused with `message`
    };
    Outcome outcome = Outcome::NotTested;
    double stockAtDate = 0;   // balance at the end of the document's date, the line included
    QDate negativeDate;       // NegativeLater: date of the first later movement leaving stock below 0,
    QString documentNumber;   //   that movement's document number,
    double negativeStock = 0; //   and the balance after it
    QString message;          // NegativeLater: the guard's own message, empty otherwise

    bool accepted() const { return outcome == Outcome::NotTested || outcome == Outcome::Accepted; }
};

// A stored document whose exit lines a save is about to commit: the sales document (SORTIES lines
// that take stock out, DESTOCKER 1) or the transfer (LIGNES_TRANSFERT, leaving `depot`) of key `key`,
// dated `date`. A sales line without a depot takes `depot`, the header's.
struct StoredDocument
{
    LineTable table = LineTable::Sorties;
    QVariant key;
    QDate date;
    QVariant depot;
};

// The first line of a stored document that the stock cannot supply: its key and the verdict on it.
struct DocumentRefusal
{
    qint64 line = 0;
    StockVerdict verdict;
};

// How long the save waits for another workstation's save of the same articles to end.
struct StockHoldPolicy
{
    int attempts = 25;
    std::chrono::milliseconds pause{200};
};

// "Contrôle du stock impossible pour le moment...": what the save says when another workstation keeps
// the stock of the same articles longer than the hold waits.
QString stockBusyMessage();

class StockGuard
{
public:
    StockGuard(db::Transaction& tr, StockMode mode) : m_tr(&tr), m_mode(mode) {}

    // Later balances are checked up to this day; without it, up to PARAMETRES.EXER_AU, read at each
    // check (or to the last movement when the settings row has no end date).
    void setFiscalYearEnd(const QDate& d) { m_yearEnd = d; }
    // Whether the refusal of a later balance below zero ends with the balance (" sera négatif de : -1",
    // the default) or with " sera négatif" alone (the lot sales' wording).
    void setLaterAmountSaid(bool said) { m_laterAmountSaid = said; }

    // Exit-document lines (STOCK_OK): tested unless the header is a credit note or a customer return
    // (kinds 5 and 7) or the line does not take stock out (DESTOCKER other than 1).
    StockVerdict checkSaleLine(int headerKind, int destocker, const StockExit& line) const;
    // Transfer lines (TRANSFERT_STOCK_OK): tested when the header's SORTIE_STOCK is 1; the depot is
    // the one the transfer leaves (ID_MAGAZIN_1).
    StockVerdict checkTransferLine(int sortieStock, const StockExit& line) const;
    // Purchase credit-note lines (AVOIR_ACHAT_STOCK_OK): tested when the header's kind is 4 and the
    // line's STOCKER is 1, at the line's own date.
    StockVerdict checkPurchaseCreditLine(int headerKind, int stocker, const StockExit& line) const;

    // The test itself, for a line known to take goods out; services and articles whose GESTION_STOCK
    // is not 1 are accepted untested.
    StockVerdict checkExit(const StockExit& line) const;
    // The same test for many lines at once (a document's lines at its save), each line on its own as
    // checkExit tests it, with the running totals and later movements of all their pairs read together.
    // One verdict per line, in order.
    std::vector<StockVerdict> checkExits(const std::vector<StockExit>& lines) const;

    // The save's hold on the stock: takes, for the rest of the transaction, the lock of every (article,
    // depot) the document's stock-managed lines take goods from (a row of VERROU_SERIES each), so that
    // another workstation saving a document of the same articles waits until this one is committed or
    // rolled back and then sees it. Taken before the check below and kept until the commit, it makes
    // the check hold for what is committed. Retries while another save holds them; then throws
    // DatabaseError(LockConflict) with stockBusyMessage(). Held, a pair whose running-total rows have
    // piled up is folded into one row per entry reference (by the lock row's trigger). Must not be
    // undone by a savepoint before the commit.
    void holdStock(const StoredDocument& document, const StockHoldPolicy& policy = {}) const;
    // The document's stored lines all at once, as they are about to be committed: for each (article,
    // depot) its lines take from (and entry reference, in entry-reference mode), the stock at the
    // document's date and every later balance of the year, in one statement that sends back two
    // figures a pair (the pair's movements are read only when one is short, to say where). The first
    // line refused in key order, or empty. Articles kept out of stock and services are not tested.
    // Writes nothing.
    std::optional<DocumentRefusal> checkStoredDocument(const StoredDocument& document) const;

private:
    void runHold(const QString& sql, const std::function<void(db::Query&)>& bind,
                 const StockHoldPolicy& policy) const;
    db::Transaction* m_tr;
    StockMode m_mode;
    std::optional<QDate> m_yearEnd;
    bool m_laterAmountSaid = true;

    StockVerdict said(StockVerdict verdict) const;
};

} // namespace vorta::stock
