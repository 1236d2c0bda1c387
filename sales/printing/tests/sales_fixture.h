#pragma once
// A company ready to print sales documents: fresh copies of a company database and of the list
// database attached to a data module, the company row, a depot, a payment mode, a unit and saved
// invoices written as the entry screen stores them. Shared by the tests and the print benchmark.
#include "core/dm/tdm.h"
#include "core/money/money.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

namespace vorta::sales::test {

struct Line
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
    qint64 customer = 0; // 0: the default customer
    QList<Line> lines;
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
Money lineHt(const Line& l);
Money lineTva(const Line& l);
Totals totalsOf(const Invoice& invoice);

class SalesCompany
{
public:
    static constexpr const char* kCode = "C01";
    static constexpr const char* kName = "SARL Nour El Djazair";
    static constexpr const char* kCustomer = "Etablissements Benali et Fils";
    static constexpr const char* kDepotActivity = "Distribution de produits alimentaires";
    static constexpr const char* kDepotAddress = "Zone industrielle, lot 12, Sétif";

    // `name` labels the database copies.
    explicit SalesCompany(const QString& name);
    ~SalesCompany();

    TDM& dm() { return *m_dm; }

    qint64 addCustomer(const QString& name, const QString& nameAr = {});
    // The article of that reference, created on first use.
    qint64 article(const QString& ref, const QString& designation);
    // A saved invoice (kind 1) with its lines; returns ID_ENT_SORT.
    qint64 addInvoice(const Invoice& invoice);
    // Opens ENTET_SORTIES on the invoices of 2026 (the list of kind 1), dates ascending.
    void openInvoices();
    // The row of ENTET_SORTIES holding `headerId`.
    int rowOf(qint64 headerId);

    qint64 defaultCustomer() const { return m_defaultCustomer; }

private:
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<db::Query> m_insertHeader;
    std::unique_ptr<db::Query> m_insertLine;
    QHash<QString, qint64> m_articles;
    qint64 m_defaultCustomer = 0;
    qint64 m_nextCustomer = 1;
    qint64 m_nextHeader = 1;
    qint64 m_nextLine = 1;
};

} // namespace vorta::sales::test
