#pragma once
// The writer of documents made from other documents (a ticket's delivery note or purchase receipt, the
// quarry sale, a merge of delivery notes into an invoice, a proforma or transfers turned into a note,
// consumptions, imported workbooks): a header and its lines written straight into the family's tables,
// with no field rule running on them, yet under the same rules as a document entered by hand:
// - the number is drawn through the one numbering of documents (drawDocumentNumber: per kind or per kind
//   and depot, under the series lock, kept until the transaction ends);
// - the moment (DATETIME_PIECE) is documentMoment of the document's day;
// - the totals come from the stored lines by the family's DocumentTotals, the stamp duty through
//   rules::StampDuty on the payment mode;
// - everything is written inside one savepoint named from the schema ("<NAME>_WRITE"), so that a
//   failure half-way leaves no header, no line, no number and no lock behind.
// Column names come from code (checked as identifiers); values are always parameters.
#include "core/common/clock.h"
#include "core/db/database.h"
#include "core/money/money.h"
#include "documents/document_schema.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace vorta {
class TDM;
class UserInteraction;
} // namespace vorta

namespace vorta::documents {

// A header to write: its kind, its day, the depot whose series numbers it (when the family numbers per
// depot) and its other columns (the kind, number, date and moment are the writer's).
struct HeaderToWrite
{
    int kind = 0;
    QDate date;
    QVariant depot;
    QVariantMap columns;
    bool numbered = true; // false: the header takes the family's unnumbered text
    // The number its origin gives it (a consumption takes its production sheet's, an imported document
    // the workbook's, even an empty one); none: drawn.
    std::optional<QString> number;
    // The moment written; invalid: documentMoment of `date` (a ticket keeps its own weighing's).
    QDateTime moment;
};

struct WrittenHeader
{
    qint64 key = 0;
    QString number;
};

// The totals the family's rule gave a document.
struct WrittenTotals
{
    Money ht, vat, ttc, otherTaxes, stamp, discount, net;
    Money waivedVat;  // the VAT a document exempt of it did not bear (negative), else 0
    QVariantMap sums; // every summed header column and its value
};

// The family's totals over line sums: the VAT (none when `vatExempt`, the waived amount kept), the
// total including tax, the duty `stampOf` gives it (0 for a zero total), the net. Pure; what the
// writer computes once it has read the stored lines' sums, and what a family's save computes over its
// entry's (sales: SaveSalesDocument::headerTotals).
WrittenTotals totalsOf(const DocumentTotals& rule, const QVariantMap& sums, Money headerOtherTaxes,
                       Money discount, bool vatExempt, const std::function<Money(Money ttc)>& stampOf);

class DocumentWriter
{
public:
    // `ui`, when given, hears what the stamp duty has to say (a missing rate).
    DocumentWriter(TDM& dm, const DocumentSchema& schema, const Clock& clock, UserInteraction* ui = nullptr);
    // A writer in `tr` alone, for documents whose number their origin gives and whose totals are their
    // own (a production sheet's consumption): it draws no number and computes no duty (drawNumber and
    // writeTotals throw std::logic_error).
    DocumentWriter(db::Transaction& tr, const DocumentSchema& schema, const Clock& clock);

    // Runs `work` in the savepoint of the family in TR_VORTA and commits (commit retaining) once it has
    // run. A failure rolls the work back to the savepoint (the numbers drawn, the next depot numbers of
    // the data module forgotten) and is thrown again to the caller, who says it.
    void write(const std::function<void()>& work);
    // The same savepoint without the commit: for a write that is one part of the caller's (who commits).
    void writeWithin(const std::function<void()>& work);
    // The savepoint's name: "<schema name>_WRITE".
    QString savepointName() const;

    // A new header, numbered (drawDocumentNumber) unless asked otherwise, dated, stamped with its moment.
    WrittenHeader insertHeader(const HeaderToWrite& header);
    // A copy of the stored header `source` as a new header of `kind` on `date` (number drawn, moment of
    // `date`), with `overrides` set and `leftOut` empty.
    WrittenHeader copyHeader(const QVariant& source, int kind, const QDate& date, const QVariant& depot,
                             const QVariantMap& overrides = {}, const QStringList& leftOut = {});
    // A copy of the stored header `source`, its number and date kept, with `overrides` set: a document
    // whose number another series gives (a purchase's credit note takes the supplier invoices' NUM_FACT).
    qint64 copyHeaderAsIs(const QVariant& source, const QVariantMap& overrides);
    // A new line of `header` with `columns`; its key.
    qint64 insertLine(qint64 header, const QVariantMap& columns);
    // A new line of `header` with `columns` and, for each pair, a line column taken from the column of
    // the line's article `article` (ARTICLES, read by the insert itself); no line when the article is
    // gone. Its key.
    qint64 insertLineOfArticle(qint64 header, const QVariantMap& columns,
                               const QList<std::pair<QString, QString>>& fromArticle,
                               const QVariant& article);
    // A copy of the stored line `source` onto `header` with `overrides` set and `leftOut` empty; its key.
    qint64 copyLine(const QVariant& source, qint64 header, const QVariantMap& overrides = {},
                    const QStringList& leftOut = {});
    // A stored document written again (a weighing rewritten onto it): its line `replaced` taken off, or,
    // without one, the single line of a document written before its line was remembered.
    void dropRewrittenLine(qint64 header, const QVariant& replaced);
    // Sets `columns` of a stored header.
    void updateHeader(qint64 header, const QVariantMap& columns);
    // The family's totals over the stored lines of `header`, written on it (with `extra` columns).
    WrittenTotals writeTotals(qint64 header, const QVariantMap& extra = {});

    // The number a new document of `kind` in `depot` takes (drawDocumentNumber).
    QString drawNumber(int kind, const QVariant& depot);
    // The moment of a document of day `day`.
    QDateTime moment(const QDate& day) const { return documentMoment(day, m_clock); }
    const DocumentSchema& schema() const { return m_schema; }
    TDM& dm() const;
    db::Transaction& transaction() const { return m_tr; }
    UserInteraction* ui() const { return m_ui; }

private:
    qint64 insertRow(const QString& table, const QString& key, const QVariantMap& columns);

    TDM* m_dm = nullptr;
    db::Transaction& m_tr;
    const DocumentSchema& m_schema;
    const Clock& m_clock;
    UserInteraction* m_ui = nullptr;
    // The inserts written so far, by their text: a writer that writes many rows of one shape (an import)
    // prepares each shape once.
    std::map<QString, std::unique_ptr<db::Query>> m_inserts;
};

} // namespace vorta::documents
