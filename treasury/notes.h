#pragma once
// Expense notes (`NOTES_DEPENSES`, their lines `DET_NTE_DEP`) and receipt notes (`NOTES_RECETTES`):
// internal vouchers touching no treasury account and no stock, each numbered in its own series. Both
// are families of the documents' machinery without kinds and without a lock: the lists
// (TNOTES_DEPENSES, TNOTES_RECETTES) add, change and delete any note; a new note is "0000" until its
// first "Valider" numbers it under the series lock ("00012": five digits at least) and commits it.
// An expense note is stored as soon as its lines are entered, so that they have its key; its amount
// follows its lines when they are left.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "documents/document_life.h"
#include "documents/document_list.h"
#include "documents/printing/print_run.h"

namespace vorta {
class TDM;
}

namespace vorta::treasury {

enum class NoteKind { Expense, Receipt };

inline constexpr int kExpenseNoteScreen = 40; // rights row of "Notes de depenses"
inline constexpr int kReceiptNoteScreen = 39; // rights row of "Notes d'encaissement"

const documents::DocumentSchema& expenseNoteSchema();
const documents::DocumentSchema& receiptNoteSchema();
const documents::DocumentSchema& noteSchema(NoteKind kind);
// The rights row of the kind's list.
int noteScreen(NoteKind kind);

// The data module's rule on the notes: a new expense-note line belongs to the note the list is on.
void installNoteRules(TDM& dm);

class NoteList : public documents::DocumentList
{
public:
    NoteList(TDM& dm, UserInteraction& ui, const Clock& clock, NoteKind kind, documents::ListUser user);

    NoteKind noteKind() const { return m_kind; }

protected:
    // An expense note goes with its lines.
    void deleteWith(db::Transaction& tr, const QVariant& id) override;

private:
    NoteKind m_kind;
};

// The entry screens' logic (TEDIT_NOTE_DEPENSE, TEDIT_NOTE_RECETTE) on the note the list appended
// (flagged as a new document) or put in edit.
class NoteEntry
{
public:
    NoteEntry(TDM& dm, UserInteraction& ui, NoteKind kind);

    NoteKind kind() const { return m_kind; }
    bool isNew() const;
    data::Dataset& note() const;
    // The expense note's lines (an expense note only).
    data::Dataset& lines() const;

    // Entering the lines: the note stored (it takes its key), its lines read, a first line appended
    // when it has none.
    void linesEntered();
    // Leaving them: the line being typed stored (dropped when nothing was typed in it), the note's
    // amount replaced by the sum of its stored lines, the note stored.
    void linesLeft();

    // "Valider": the pending line stored, the note numbered while it is "0000", stored and committed,
    // as one save. False, the reason said, when the save failed; the note stays as typed.
    bool validate();
    // "Annuler": a new note leaves nothing (its lines neither), a change goes back to what was
    // stored.
    void cancel();

private:
    void postPendingLine();

    TDM& m_dm;
    UserInteraction& m_ui;
    NoteKind m_kind;
    documents::EntryStay m_stay;
};

// The note's voucher ("NOTES_DEPENSES" with its lines, or "NOTES_RECETTES") of the current note,
// with LETTRE, its amount in words, and the company.
documents::DocumentPrint notePrint(TDM& dm, NoteKind kind, const QString& archiveFolder);

} // namespace vorta::treasury
