#pragma once
// Helpers shared by the sales services (not part of the library's interface).
#include "core/dataset/dataset.h"
#include "core/money/money.h"
#include "core/rules/sales_common.h"
#include "documents/document_data.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace vorta {
class TDM;
}

namespace vorta::sales::detail {

// A named savepoint of a transaction. Firebird drops every savepoint at a commit (retaining or not),
// so rollback() reports whether the savepoint was still there.
class Savepoint
{
public:
    Savepoint(db::Transaction& tr, const QString& name);
    // Undoes what the transaction did since the savepoint and keeps the savepoint; false when it is
    // gone (a commit came in between) and nothing was undone.
    bool rollback();
    // Forgets the savepoint, keeping the work; nothing happens when it is already gone.
    void release();
    QString name() const { return m_name; }

private:
    db::Transaction& m_tr;
    QString m_name;
};

// Raises a dataset's quiet flag (its tag = 1) for a scope.
class QuietMark
{
public:
    explicit QuietMark(data::Dataset& d) : m_ds(d), m_previous(d.tag) { d.tag = 1; }
    ~QuietMark() { m_ds.tag = m_previous; }
    QuietMark(const QuietMark&) = delete;
    QuietMark& operator=(const QuietMark&) = delete;

private:
    data::Dataset& m_ds;
    int m_previous;
};

// The document layer's helpers, as the sales services and screens name them.
using documents::companySwitch;
using documents::currentValue;
using documents::failureMessage;
using documents::fiscalYearEnd;
using documents::fiscalYearStart;
using documents::hasCurrentRow;
using documents::opened;
using documents::setQuietly;
// Adds a read-only query to the data module unless another part of the program already did (the
// rules' own, so that both layers define their queries one way).
using rules::detail::ensureQuery;

// Closes and reopens the header list, then goes back to the sales document `id` (the first row when
// it is no longer listed).
void reloadKeepingDocument(data::Dataset& headers, const QVariant& id);

// Sums of a document's stored lines, and writing them into the header being edited (the header
// goes into edit mode when it is browsing).
struct LineTotals
{
    Money beforeDiscount, ht, vat, otherTaxes;
};
LineTotals storedLineTotals(db::Transaction& tr, const QVariant& document);
void writeHeaderTotals(data::Dataset& header, const LineTotals& t);

} // namespace vorta::sales::detail
