#pragma once
// A new document's life, once for every family: the date it starts with and the fiscal-year rule that
// checks it, when its number is drawn and stored with its header, and what giving it up leaves (nothing)
// or, for a change, what "Annuler" takes back (everything since the entry screen opened). A family
// describes its own in its schema (DocumentSchema::life); the list starts new documents by it and
// each entry screen's logic holds an EntryStay while the screen shows.
#include "documents/check_result.h"
#include "documents/fiscal_year.h"

#include <QDate>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

namespace vorta {
class Clock;
class TDM;
} // namespace vorta
namespace vorta::db {
class Savepoint;
class Transaction;
} // namespace vorta::db

namespace vorta::documents {

class DocumentSave;
struct DocumentSchema;

// The date a new document starts with.
enum class FirstDate {
    Today,                  // the clock's day
    LatestUnlessDateSwitch, // the latest date of the kind's documents, unless the company's DATE_FACT is 1;
                            // the clock's day without one
    LatestOrYearStart, // the latest date of the kind's documents; the fiscal year's first day without one
    LatestOrToday,     // the latest date of the kind's documents; the clock's day without one
};

// When a new header is stored, and with which number.
enum class NewHeader {
    Appended, // stored by its first line or by "Valider", whose save draws its number (sales, purchases)
    Stored,   // stored unnumbered at once, uncommitted (transfers: the stock procedures read a transfer's
              // lines through its stored header); "Valider" draws its number
    Numbered, // numbered at once and stored with its number, committed, so that the series is free again
              // while the user types (proformas, other entries and exits); the number a given-up document
              // had is drawn again by the next one
    Saved,    // stored by "Valider" alone, inside the save's savepoint with its number, so that a refused
              // save leaves nothing of it stored (weighbridge tickets, entered in the boxes of their
              // register rather than through the header)
};

struct DocumentLife
{
    FirstDate firstDate = FirstDate::Today;
    FiscalYearRule yearRule = FiscalYearRule::Period; // the entry's date check
    NewHeader newHeader = NewHeader::Appended;
    // A family without lines numbered at once: its header's amount, null or 0 as long as nothing was
    // typed (for a family with lines, a stored document without any line is empty).
    QString amount = {};
};

// The date a new document of `kind` starts with, by the family's rule.
QDate firstDate(TDM& dm, const Clock& clock, const DocumentSchema& schema, int kind);
// The latest date of the stored documents of `kind` (of the family for a family of one kind); empty when
// there is none.
std::optional<QDate> latestDocumentDate(db::Transaction& tr, const DocumentSchema& schema, int kind);
// Whether `date` lies in the fiscal year by the family's rule (an invalid date passes: its own check
// says it is required).
bool inFamilyYear(TDM& dm, const DocumentSchema& schema, const QDate& date);

// The fiscal-year check of every entry screen, on leaving a document's date box (and at "Valider" of
// a family whose save refuses such a date): `date` by the family's rule. Outside the year "Date hors
// exercice" is said and the check sends the user back to `back`, the date kept as typed. Where a family
// only warns, its "Valider" goes on whatever this answered; where it refuses, its save stops on it.
CheckResult checkFamilyYear(TDM& dm, UserInteraction& ui, const DocumentSchema& schema, const QDate& date,
                            EntryField back = EntryField::Date, Saying saying = Saying::Warn);

// After "Ajouter" appended the header and the family gave its values: the header stored as the family
// stores a new one (NewHeader); a numbered one in the one numbering of documents (drawDocumentNumber),
// stored and committed. The header is left in edit. Throws the database's refusal (the series kept by
// another workstation) with nothing stored.
void startNewDocument(TDM& dm, const DocumentSchema& schema, int kind);

// A document "Ajouter" numbered and stored, which nothing was typed into since.
struct EmptyDocument
{
    QVariant id;
    QString number;
};

// The documents of `kind` that "Ajouter" numbered and committed (NewHeader::Numbered) and that stayed
// empty: no line (no amount, for a family without lines), left by a
// program stopped while one was typed (killed, a power cut). One that a workstation is typing right
// now is not among them: its row is held from "Ajouter" on (holdNewDocument). Oldest number first;
// none for the other families.
std::vector<EmptyDocument> emptyNumberedDocuments(TDM& dm, const DocumentSchema& schema, int kind);

// A given-up new document `id` that is still stored (committed before, or written since): its lines
// deleted through the lines dataset (their rules take what goes with them) and its header through the
// header dataset when it holds it, by statement otherwise, lines first; the deletion committed. Nothing
// happens for a document no longer stored. True when something was deleted.
bool removeStoredDocument(TDM& dm, const DocumentSchema& schema, const QVariant& id);

// An entry screen's stay on one document, from the moment the screen opens: a rollback point taken
// then, and the document's key. "Annuler" (and Escape) gives the stay up:
// - a new document leaves nothing: what the stay wrote is undone (to the rollback point, or to the
//   last commit when a commit came in between), then what is still stored of it (stored and committed
//   when it was added, or by a commit since) is removed and the removal committed;
// - a change goes back to what was stored: undone to the last commit (the list commits every change
//   of its own at once, so that is the document as it was when the screen opened).
// Either way the header list is read again, on the changed document or on its first row, and the lines
// follow it. Destroyed without giveUp() or saved(), the stay leaves its work to the list that opened it.
class EntryStay
{
public:
    EntryStay(TDM& dm, const DocumentSchema& schema, bool isNew);
    ~EntryStay();
    EntryStay(const EntryStay&) = delete;
    EntryStay& operator=(const EntryStay&) = delete;

    bool isNew() const { return m_new; }
    // The document's key as the screen opened, or as the stay first saw it stored (a header appended
    // gets its key then).
    QVariant document() const;
    void giveUp();
    // "Valider" committed the document: the rollback point went with the commit.
    void saved();
    // "Valider" through the family's save (DocumentSave::save): the stay is saved when the save
    // committed, and kept otherwise so that "Annuler" still undoes everything.
    bool savedBy(DocumentSave& save, int kind, bool inserted);
    // The new document was given up and nothing of it is stored.
    bool givenUp() const { return m_givenUp; }

private:
    void undoSinceOpening();

    TDM& m_dm;
    const DocumentSchema& m_schema;
    bool m_new;
    bool m_givenUp = false;
    QVariant m_id;
    std::unique_ptr<db::Savepoint> m_point;
};

} // namespace vorta::documents
