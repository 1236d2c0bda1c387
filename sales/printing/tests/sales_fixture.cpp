/*
 * Sets up a fresh company copy with a logged-in cashier and one default customer, then lets tests
 * open the 2026 invoice list and turn a header id into a row. rowOf searches the list as it
 * stands, so openInvoices must come first.
 */
#include "sales_fixture.h"

#include "core/testing/data_module.h"

namespace vorta::sales::test {

namespace company = vorta::test::company;

SalesCompany::SalesCompany(const QString& name)
    : m_dm(vorta::test::openDataModule(vorta::test::freshTestCompany(name)))
{
    m_dm->setCurrentUserId(company::kCashier);
    m_dm->DOSSIERS().open();
    m_invoices = std::make_unique<vorta::test::InvoiceWriter>(m_dm->TR_VORTA, company::kCash);
    m_defaultCustomer = addCustomer(QString::fromLatin1(kCustomer));
}

SalesCompany::~SalesCompany()
{
    // The writer works on a transaction of the data module, so it must be gone before m_dm.
    m_invoices.reset();
}

void SalesCompany::openInvoices()
{
    data::Dataset& list = m_dm->ENTET_SORTIES();
    list.close();
    list.setSqlLine(6, QStringLiteral("ORDER BY DATE_PIECE, NUM_PIECE, ID_ENT_SORT"));
    list.setParam(QStringLiteral("NATURE_SORTIE"), 1);
    list.setParam(QStringLiteral("D1"), QDate(2026, 1, 1));
    list.setParam(QStringLiteral("D2"), QDate(2026, 12, 31));
    list.open();
    list.fetchAll();
}

int SalesCompany::rowOf(qint64 headerId)
{
    const std::optional<int> row = m_dm->ENTET_SORTIES().find(QStringLiteral("ID_ENT_SORT"), headerId);
    // -1 stands for an id the open list does not hold.
    return row ? *row : -1;
}

} // namespace vorta::sales::test
