#pragma once
// A company ready to print sales documents: the data module on fresh copies of the test company
// with its cashier logged in, a customer with a full identity (the documents' default) and saved
// invoices written as the entry screen stores them, paid in cash. Shared by the tests and the print
// benchmark.
#include "core/dm/tdm.h"
#include "core/testing/documents.h"
#include "core/testing/test_company.h"

#include <QString>
#include <memory>

namespace vorta::sales::test {

using Line = vorta::test::InvoiceLine;
using vorta::test::Invoice;
using vorta::test::lineHt;
using vorta::test::lineTva;
using vorta::test::Totals;
using vorta::test::totalsOf;

class SalesCompany
{
public:
    static constexpr const char* kCode = vorta::test::company::kCode;
    static constexpr const char* kName = vorta::test::company::kName;
    static constexpr const char* kCustomer = "Etablissements Benali et Fils";
    static constexpr const char* kDepotActivity = vorta::test::company::kMainDepotActivity;
    static constexpr const char* kDepotAddress = vorta::test::company::kMainDepotAddress;

    // `name` labels the database copies.
    explicit SalesCompany(const QString& name);
    ~SalesCompany();

    TDM& dm() { return *m_dm; }

    qint64 addCustomer(const QString& name, const QString& nameAr = {})
    {
        return m_invoices->addCustomer(name, nameAr);
    }
    // The article of that reference, created on first use.
    qint64 article(const QString& ref, const QString& designation)
    {
        return m_invoices->article(ref, designation);
    }
    // A saved invoice (kind 1) with its lines; returns ID_ENT_SORT.
    qint64 addInvoice(const Invoice& invoice) { return m_invoices->write(invoice, m_defaultCustomer); }
    // Opens ENTET_SORTIES on the invoices of 2026 (the list of kind 1), dates ascending.
    void openInvoices();
    // The row of ENTET_SORTIES holding `headerId`.
    int rowOf(qint64 headerId);

    qint64 defaultCustomer() const { return m_defaultCustomer; }

private:
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<vorta::test::InvoiceWriter> m_invoices;
    qint64 m_defaultCustomer = 0;
};

} // namespace vorta::sales::test
