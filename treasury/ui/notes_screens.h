#pragma once
// The note screens: the lists TNOTES_DEPENSES ("Liste  des notes de depenses") and TNOTES_RECETTES,
// each adding, changing, deleting and printing its notes, and the entries TEDIT_NOTE_DEPENSE (the
// note with its lines grid) and TEDIT_NOTE_RECETTE (the note with the memo of its operation). The
// logic is NoteList's and NoteEntry's.
#include "treasury/notes.h"
#include "treasury/ui/treasury_commands.h"
#include "treasury/ui/treasury_screens.h"
#include "ui_common/document_list_screen.h"
#include "ui_common/entry_form.h"

#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vorta::widgets {
class DataBinder;
class DatasetGrid;
class DbLineEdit;
class DbMemo;
} // namespace vorta::widgets

namespace vorta::treasury::ui {

class NoteListScreen : public widgets::DocumentListScreen
{
    Q_OBJECT
public:
    NoteListScreen(const TreasuryScreenContext& context, NoteKind kind, Rights rights, QWidget* parent);
    ~NoteListScreen() override;

    NoteList& list() { return *m_list; }

protected:
    void showEntry(bool isNew) override;
    // "Imprimer": the voucher of the focused note.
    void print() override;

private:
    TreasuryScreenContext m_ctx;
    std::unique_ptr<NoteList> m_list;
};

class TNOTES_DEPENSES : public NoteListScreen
{
    Q_OBJECT
public:
    TNOTES_DEPENSES(const TreasuryScreenContext& context, Rights rights, QWidget* parent = nullptr);
};

class TNOTES_RECETTES : public NoteListScreen
{
    Q_OBJECT
public:
    TNOTES_RECETTES(const TreasuryScreenContext& context, Rights rights, QWidget* parent = nullptr);
};

// What both entries have: "Num", "Date", "Objet", "Montant", "Valider", "Annuler" and the label "X"
// closing the screen as Escape does.
class NoteForm : public widgets::EntryForm
{
    Q_OBJECT
public:
    NoteForm(const TreasuryScreenContext& context, NoteKind kind, QWidget* parent);
    ~NoteForm() override;

    NoteEntry& entry() { return m_entry; }
    bool stored() const { return m_stored; }

    widgets::DbLineEdit* NUM = nullptr;
    widgets::DbLineEdit* DATE = nullptr;
    widgets::DbLineEdit* LIBELLE = nullptr; // "Objet"
    widgets::DbLineEdit* MONTANT = nullptr;
    QPushButton* VALIDER = nullptr;
    QPushButton* ANNULER = nullptr;
    QLabel* X = nullptr;

public slots:
    void VALIDERClick();
    void ANNULERClick() { cancelEntry(); }
    void FormShow() override;

protected:
    void cancelDocument() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Where the kind's own part goes, between the boxes and the buttons.
    QVBoxLayout* body() const { return m_body; }

    TreasuryScreenContext m_ctx;
    NoteEntry m_entry;
    widgets::DataBinder* m_binder = nullptr;

private:
    QVBoxLayout* m_body = nullptr;
    bool m_stored = false;
};

class TEDIT_NOTE_DEPENSE : public NoteForm
{
    Q_OBJECT
public:
    explicit TEDIT_NOTE_DEPENSE(const TreasuryScreenContext& context, QWidget* parent = nullptr);
    ~TEDIT_NOTE_DEPENSE() override;

    widgets::DatasetGrid* LIGNES = nullptr;
    QLabel* linesFooter = nullptr; // the sum of the lines' amounts

    void FormShow() override;

private:
    void linesEntered();
    void linesLeft();
    void refreshFooter();
};

class TEDIT_NOTE_RECETTE : public NoteForm
{
    Q_OBJECT
public:
    explicit TEDIT_NOTE_RECETTE(const TreasuryScreenContext& context, QWidget* parent = nullptr);

    widgets::DbMemo* PRESTATIONS = nullptr; // the operation, over several lines
};

// "Notes de depenses" and "Notes d'encaissement", each behind the rights row of its list.
void registerNoteCommands(CommandTable& table, const TreasuryCommandDeps& deps);

} // namespace vorta::treasury::ui
