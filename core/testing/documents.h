#pragma once
// Writers of stored documents for tests that need them as data: the documents that move stock
// (one header and one line each), sales headers and settlements as the balance procedures read
// them, and invoices with their lines and totals as the entry screen stores them. Each writes
// only the columns it names; keys are the writer's own or drawn from the tables' generators.
#include "core/db/database.h"
#include "core/money/money.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

namespace vorta::test {

// ---------------------------------------------------------------- documents that move stock

struct SaleLine
{
    int kind = 1; // NATURE_SORTIE
    QString number;
    QDate date;
    int article = 1;
    int depot = 1;
    double quantity = 0;
    Money crU; // unit cost carried by the line
    int destocker = 1;
    int cession = 0;
    QString refEntree;
    Money price;
    int id = 0; // key of the header and of the line; 0: drawn from the generators
};

struct EntryLine
{
    int kind = 2; // NATURE_ENTREE
    QString number;
    QDate date;
    int article = 1;
    int depot = 1;
    double quantity = 0;
    Money cost; // COUT_ACHAT
    int stocker = 1;
    QString refEntree;
    int id = 0; // key of the header and of the line; 0: drawn from the generators
};

struct TransferLine
{
    QString number;
    QDate date;
    int article = 1;
    int from = 1;
    int to = 2;
    double quantity = 0;
    Money pamp;
    int sortieStock = 1;
    int entreeStock = 1;
    QString refEntree;
};

// Each writer stores a header and one line and returns the line's key.
class StockDocuments
{
public:
    explicit StockDocuments(db::Transaction& tr) : m_tr(&tr) {}

    int inventory(int article, int depot, const QDate& date, double quantity, const Money& cost,
                  const QString& refEntree = {});
    int sale(const SaleLine& line);
    // A second line on an existing exit header.
    int saleLineOn(int header, const SaleLine& line);
    int entry(const EntryLine& line);
    int transfer(const TransferLine& line);

    // A stocked purchase (kind 2) numbered after its date.
    int purchase(const QDate& date, double quantity, const Money& cost, int article = 1, int depot = 1,
                 const QString& ref = {});
    int sell(const QDate& date, double quantity, const QString& number = QStringLiteral("00001"),
             int article = 1, int depot = 1, int kind = 1);

    // The header of a sales line.
    int headerOf(int saleLine);

protected:
    // For a fixture that opens its transaction in SetUp.
    StockDocuments() = default;
    void attach(db::Transaction& tr) { m_tr = &tr; }

private:
    int next(const char* generator);
    db::Transaction* m_tr = nullptr;
};

// ---------------------------------------------------------------- balances

// A sales header without lines; `number` and `depot` may be NULL.
struct SalesHeader
{
    int id = 0;
    int kind = 1;
    QVariant depot;
    QVariant number;
    QDate date;
    QDateTime moment; // DATETIME_PIECE
    int customer = 1;
    Money total;
    int addToReceivable = 1;
};
void writeSalesHeader(db::Transaction& tr, const SalesHeader& h);

// A settlement of a third party (TYPE_REGT `kind`), valid ("Ok"), for a document or none.
struct Settlement
{
    int id = 0;
    int kind = 1;
    int party = 1;
    Money amount;
    QDate date;
    QDateTime moment;
    QVariant document; // ID_ENTET_PIECE
};
void writeSettlement(db::Transaction& tr, const Settlement& s);

// ---------------------------------------------------------------- invoices

struct InvoiceLine
{
    QString ref;
    QString designation;
    double quantity = 1;
    Money price;   // unit price excluding VAT
    Money vatRate; // 19.00, 9.00
};

struct Invoice
{
    QString number = QStringLiteral("00001");
    QDate date = QDate(2026, 3, 14);
    qint64 customer = 0; // 0: the writer's default customer
    QList<InvoiceLine> lines;
    QVariant imp = 0; // IMP as stored (NULL allowed)
    Money stampDuty;  // TIMBRE
    qint64 depot = 1;
};

// The amounts of one line and of a document as the sales rules store them: HT = price x quantity
// and TVA = HT x rate / 100, each rounded to the centime; the header sums its lines.
struct Totals
{
    Money ht, tva, ttc, total;
};
Money lineHt(const InvoiceLine& l);
Money lineTva(const InvoiceLine& l);
Totals totalsOf(const Invoice& invoice);

// Saved invoices (kind 1, taking their goods out of stock and adding to the customer's balance)
// paid by `paymentMode`; their articles (unit 1, goods managed in stock) are created by reference
// on first use. Header and line keys count from 1.
class InvoiceWriter
{
public:
    InvoiceWriter(db::Transaction& tr, qint64 paymentMode);
    ~InvoiceWriter();

    // A customer with an address, an activity and a register identity; returns its key.
    qint64 addCustomer(const QString& name, const QString& nameAr = {});
    // The article of that reference, created on first use.
    qint64 article(const QString& ref, const QString& designation);
    // The invoice with its lines; returns ID_ENT_SORT.
    qint64 write(const Invoice& invoice, qint64 defaultCustomer);

private:
    db::Transaction& m_tr;
    qint64 m_paymentMode;
    std::unique_ptr<db::Query> m_insertHeader;
    std::unique_ptr<db::Query> m_insertLine;
    QHash<QString, qint64> m_articles;
    qint64 m_nextHeader = 1;
    qint64 m_nextLine = 1;
};

} // namespace vorta::test
