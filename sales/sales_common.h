#pragma once
// Helpers shared by the sales services (not part of the library's interface).
#include "core/dataset/dataset.h"
#include "core/money/money.h"
#include "sales/rules/sales_common.h"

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

// The quiet flag for a scope, the current row's value of a column and whether there is a current
// row: the sales rules' own.
using rules::detail::currentValue;
using rules::detail::hasCurrentRow;
using rules::detail::QuietMark;
// Opens the dataset unless it is open, and returns it.
data::Dataset& opened(data::Dataset& d);
// Adds a read-only query to the data module unless another part of the program already did (the
// rules' own, so that both layers define their queries one way).
using rules::detail::ensureQuery;

// The fiscal year of the open settings row (PARAMETRES.EXER_DU / EXER_AU), opened when needed; an
// invalid date when unset.
QDate fiscalYearStart(TDM& dm);
QDate fiscalYearEnd(TDM& dm);
// A column of the open company's row (DOSSIERS: NUM_FACT_MAGAZIN, DATE_FACT, TAUX_IFU...), 0 when unset.
qint64 companySwitch(TDM& dm, const QString& column);

// Closes and reopens the header list, then goes back to the document `id` (the first row when it is
// no longer listed).
void reloadKeepingDocument(data::Dataset& headers, const QVariant& id);

// The message of a failure as the user reads it: the French text of a refusal, the server's text of
// a database error, the text of anything else.
QString failureMessage(const std::exception& e);

// Assigns a field without running its change and validation rules (restoring a row as it was).
void setQuietly(data::Field& f, const QVariant& v);

// Sums of a document's stored lines, and writing them into the header being edited (the header
// goes into edit mode when it is browsing).
struct LineTotals
{
    Money beforeDiscount, ht, vat, otherTaxes;
};
LineTotals storedLineTotals(db::Transaction& tr, const QVariant& document);
void writeHeaderTotals(data::Dataset& header, const LineTotals& t);

} // namespace vorta::sales::detail
