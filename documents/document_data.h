#pragma once
// Small dataset helpers of the document services: reading the current row, reopening on a key,
// the fiscal year and the company switches, going back to a document after a reload, the message of
// a failure, and putting back what the user typed.
#include "core/dataset/dataset.h"
#include "documents/check_result.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <exception>
#include <functional>
#include <initializer_list>
#include <vector>

namespace vorta {
class TDM;
namespace db {
class Transaction;
}
} // namespace vorta

namespace vorta::documents {

struct DocumentSchema;

// The current row's value of a column; NULL when the dataset is closed, empty or lacks the column.
QVariant currentValue(const data::Dataset& d, const QString& column);
inline bool hasCurrentRow(const data::Dataset& d)
{
    return d.isActive() && d.recNo() >= 0;
}
// Opens the dataset unless it is open, and returns it.
data::Dataset& opened(data::Dataset& d);
// Closes the dataset, sets one parameter and opens it again.
void reopenWith(data::Dataset& d, const QString& param, const QVariant& value);

// The fiscal year of the open settings row (PARAMETRES.EXER_DU / EXER_AU), opened when needed; an
// invalid date when unset.
QDate fiscalYearStart(TDM& dm);
QDate fiscalYearEnd(TDM& dm);
// A column of the open company's row (DOSSIERS: NUM_FACT_MAGAZIN, DATE_FACT, TAUX_IFU...), 0 when unset.
qint64 companySwitch(TDM& dm, const QString& column);

// Closes and reopens the header list, then goes back to the document whose `keyColumn` is `id` (the
// first row when it is no longer listed).
void reloadKeepingDocument(data::Dataset& headers, const QString& keyColumn, const QVariant& id);

// The message of a failure as the user reads it: the French text of a refusal, the server's text of
// a database error, the text of anything else.
QString failureMessage(const std::exception& e);

// The line being edited settled before the document goes on (the lines grid left, "Valider", lines
// appended from a list or a scan): a line started and left without its `article` is no line and is
// dropped; one with an article is posted through its rules, or handed to `post` where the family
// checks or posts it its own way (false: refused, the line stays in edit). With `article` empty every
// line is posted. Nothing is done while no line is edited. False only when `post` refused the line.
bool postOrDropLine(data::Dataset& lines, const QString& article, const std::function<bool()>& post = {});

// The fields of the header's current row that a step needs, in their order: the first one left empty
// (no value, or text of blanks only) is said and refused, the user sent back to its box; accepted
// when every one is filled.
CheckResult checkFilled(UserInteraction& ui, const data::Dataset& header,
                        std::initializer_list<RequiredField> fields, Saying saying = Saying::Warn);

// Entering a document's lines: the line being edited stays; otherwise the last line is focused, or
// a first one appended to a document without lines.
void enterLines(data::Dataset& lines);

// Assigns a field without running its change and validation rules (restoring a row as it was).
void setQuietly(data::Field& f, const QVariant& v);

// NULL equals only NULL; other values compare as values.
bool sameValue(const QVariant& a, const QVariant& b);

// The values of a row's columns, taken to put back what the user typed after a failed save.
class RowSnapshot
{
public:
    explicit RowSnapshot(const data::Dataset& d);
    // Writes the taken values back into the row being edited, without running the field rules;
    // calculated and looked-up fields are left to their own computation.
    void restore(data::Dataset& d) const;

private:
    std::vector<QVariant> m_values;
};

// A new document given up once stored: the lines holding document `id` and its header deleted from
// the tables, lines first (no line is left without its header); the caller commits.
void deleteStoredDocument(db::Transaction& tr, const DocumentSchema& schema, const QVariant& id);

} // namespace vorta::documents
