#pragma once
// What the entry screens of documents share: a check run when the user leaves a header box (once
// what was typed is in its field), which either lets the user go on or sends the focus back to a box;
// the entering and leaving of the lines grid; Enter moving to the next control (or along the routes a
// screen gives, a button taking it as a click); the keys of the lines grid a screen asks for; and
// leaving the screen ("Annuler", Escape, the window's close button), asking once when what the user
// typed would be lost.
//
// The checks never trap the user: a move runs at most one refusal; moves the screen makes itself
// (sending the focus back after a refusal) run no check; a box may name the boxes its check lets the
// user reach first (the number's check needs a depot: the depot box may be opened and chosen); and no
// check runs on the way to a cancelling control.
#include "documents/check_result.h"
#include "ui_common/screen.h"

#include <QHash>
#include <QPointer>
#include <functional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QTableView;

namespace vorta::data {
class Dataset;
}

namespace vorta::widgets {

class DataBinder;
class DatasetGrid;
class ListPickDelegate;

// The question asked before the typed work of an entry screen is given up.
inline constexpr auto kGiveUpChanges = "Abandonner les modifications ?";
namespace entry_texts {
// Asked when Enter leaves the last column of a line.
inline constexpr auto kAddLine = "Ajouter une nouvelle ligne?";
} // namespace entry_texts

class EntryForm : public Screen
{
    Q_OBJECT
public:
    EntryForm(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
    // An entry opened from its family's screens: the context's data module, interaction, modal
    // runner and rights lookup (Screen's context constructor); every right on the document by default.
    explicit EntryForm(const ScreenContext& context, Rights rights = Rights::all(),
                       QWidget* parent = nullptr);
    ~EntryForm() override;

    // Where the last check sent the focus (for the tests; the screen also moves it there).
    QWidget* refocused() const { return m_refocused; }
    // The user changed something since the screen opened (typed a key, or a change reached one of
    // the followed datasets through the mouse or the keyboard).
    bool hasChanges() const { return m_changed; }

public slots:
    // "Annuler", Escape and the close button: asks once when the user's work would be lost (No: the
    // screen stays), then the document's cancelling with the checks off, and the screen goes.
    void cancelEntry();
    // Once, however the screen closes.
    void FormClose();
    void reject() override;

protected:
    // `box` runs `entered` when the focus comes into it and `left` once the user has left it (after
    // what was typed went into its field, when the focus has settled); focus taken by a message box,
    // a popup or another window is not the user leaving. Either may be empty: a box without a check
    // still writes its text into its field when it is left.
    void watchBox(QWidget* box, std::function<void()> entered = {}, std::function<void()> left = {});
    // Leaving `box` for one of `targets` puts its check off: the user is on the way to what satisfies
    // it. The check runs when the user leaves those boxes for another place (after their own check),
    // and is forgotten when the user comes back to `box`.
    void letReach(QWidget* box, const QList<QWidget*>& targets);
    // A control that gives the document up ("Annuler"): moving to it runs no check and does not
    // leave the lines grid.
    void addCancelControl(QWidget* control);
    // Changes the user makes to `ds` count as work that leaving the screen would lose.
    void followChanges(data::Dataset& ds);

    // The lines grid: `entered` and `left` run when the focus moves into or out of it between this
    // window's own controls (a message box or a drop-down taking the focus for a moment is neither),
    // and when the focus comes into this window on another control than the one it left (a screen
    // that opens on its lines, or sends the focus there after a dialog, enters them).
    // Whether the focus is in the grid is what the handlers last said with setInLinesGrid().
    void followLinesGrid(QWidget* grid, std::function<void()> entered, std::function<void()> left);
    // Stops following the focus (before the screen deletes its grids itself).
    void stopFollowingFocus();
    void setInLinesGrid(bool in) { m_inLines = in; }
    bool isInLinesGrid() const { return m_inLines; }
    bool inLinesGrid(QWidget* w) const;

    // The focus goes to `target` once the current event is done, without running the check of the
    // box it leaves; remembered for refocused().
    void sendFocus(QWidget* target);
    // Remembers `target` for refocused() where the screen moves the focus there itself.
    void noteRefocused(QWidget* target) { m_refocused = target; }
    // `box` stands for `field` on this screen: the checks naming the field send the focus there.
    void bindField(documents::EntryField field, QWidget* box);
    // The box bound to `field`; null for EntryField::None and for a field the screen did not bind.
    QWidget* fieldBox(documents::EntryField field) const;
    // Sends the focus to the box bound to the field `check` names (a refusal's box, or where an
    // accepted check moves on to; none: the focus stays where the user put it); returns check.ok.
    // A refusal ends the checks of this move.
    bool followCheck(const documents::CheckResult& check);

    // Enter in `from` moves to `to` (rather than to the next control).
    void routeEnter(QWidget* from, QWidget* to);

    // A right-aligned label named `name` showing the money column `column` of `header`'s current row
    // ("#,0.00"; empty without a row), filled again by showMoneyLabels().
    QLabel* moneyLabel(const data::Dataset& header, const QString& column, const QString& name,
                       int minimumWidth);
    // Every money label shows its column again.
    void showMoneyLabels();

    // Keys of the lines grid a screen asks for: Insert, Down on the last line and a click below the
    // last line append a line (the current one is posted first, through its rules); Delete and the
    // grid's context menu ask `deleteQuestion` and, on Yes, delete the focused line; Escape gives up
    // the changes of the line being edited; Enter moves through the editable columns, and in the last
    // one runs `lastColumnEnter`.
    struct LineKeys
    {
        bool append = false;
        QString deleteQuestion; // empty: Delete is the grid's own
        bool escapeCancelsLine = false;
        bool enterThroughColumns = false;
        // The column whose Enter ends the line as the last one's does, the columns after it being
        // reached by a click only; empty: the last editable column.
        QString lastEnterColumn;
        std::function<void()> lastColumnEnter;
        std::function<void()> appended; // a line was appended by the user (where the focus goes)
    };
    void setLineKeys(DatasetGrid& grid, const LineKeys& keys);

    // Enter in the last column of a line (LineKeys::lastColumnEnter): "Ajouter une nouvelle ligne?"
    // asked, then the line finished by `finish` given the answer (false: the line was refused and the
    // focus stays on it, or `finish` placed the focus itself). On Yes a new line (appended here when
    // `append`, else by `finish`) is entered on `firstColumn`, its editor opened when
    // `editFirstColumn` (or `enterNewLine` places the focus on it instead, for a screen whose first
    // column depends on its settings); on No the focus goes to `after`.
    struct NewLineStep
    {
        DatasetGrid* grid = nullptr;
        std::function<bool(bool another)> finish;
        bool append = true;
        QString firstColumn = QStringLiteral("ID_ARTICLE");
        bool editFirstColumn = true;
        QWidget* after = nullptr;
        std::function<void()> enterNewLine;
    };
    void askNewLine(const NewLineStep& step);
    // The focused line deleted after the question; false when there is none or the user said No.
    bool deleteLine();

    // Runs `work` with the boxes' checks and the grid's entering and leaving off (cancel, save).
    void withoutChecks(const std::function<void()>& work);
    // The status line (when given) and the screen accepted, with the checks off.
    void closeSaying(const QString& saidOnSave);
    // "Valider": `save` (which first puts the boxes' pending texts into their fields) run with the
    // checks off and inside guarded(). True when it stored the document; a failure is told by
    // guarded(), a refusal of the checked form sends the focus to the box it names.
    bool runSave(const std::function<bool()>& save);
    bool runCheckedSave(const std::function<documents::CheckResult()>& save);
    // "Valider" of an entry that closes once its document is stored: runSave / runCheckedSave, then
    // `saidOnSave` (when given) on the status bar and the screen accepted, with the checks still off.
    // False when nothing was stored (the screen stays, the focus where the refusal sent it).
    bool closeOnSave(const std::function<bool()>& save, const QString& saidOnSave = {});
    bool closeOnCheckedSave(const std::function<documents::CheckResult()>& save,
                            const QString& saidOnSave = {});
    // `box`'s exit check answered by the logic (the date's fiscal-year check, a party, a depot...):
    // once the user has left it, `check` runs inside guarded() and the focus follows its answer
    // (followCheck). A check that throws is said and sends the focus nowhere.
    void watchCheck(QWidget* box, std::function<documents::CheckResult()> check);
    bool checksOff() const { return m_checksOff; }
    bool isClosed() const { return m_closed; }

    // ---- hooks of the document; each runs inside guarded()
    virtual void cancelDocument() {}
    // Why the document can no longer be given up (a payment of it is stored already); empty when it
    // can. "Annuler", Escape and the window's close button then say it and leave the screen open.
    virtual QString cannotCancel() const { return {}; }
    virtual void closeEntry() {}

    bool enterPressed(QWidget* focus) override;
    void escapePressed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int result) override;

private:
    struct MoneyLabel
    {
        QPointer<QLabel> label;
        const data::Dataset* header;
        QString column;
    };
    struct Watch
    {
        std::function<void()> entered, left;
        QList<QPointer<QWidget>> reach;
    };
    void focusChanged(QWidget* old, QWidget* now);
    void settleMove(int move, QPointer<QWidget> left, QPointer<QWidget> now);
    // The lines' entry or exit when the focus reaches `now`.
    void followLinesFocus(QWidget* now);
    bool runLeft(QWidget* box, int move);
    QWidget* watchedBoxOf(QWidget* w) const;
    bool belongsHere(const QObject* o) const;
    bool isCancelControl(QWidget* w) const;
    bool reaches(QWidget* box, QWidget* w) const;
    bool lineKey(QKeyEvent* key);
    // Enter's move to the next editable column of the line; false at the line's last Enter column.
    bool enterNextColumn(DatasetGrid& grid);
    void noteUserInput(QObject* watched, QEvent* event);

    QObject* m_inputTap;
    QHash<QObject*, Watch> m_watched;
    QHash<QWidget*, QWidget*> m_routes;
    QHash<documents::EntryField, QPointer<QWidget>> m_fieldBoxes;
    QList<QPointer<QWidget>> m_cancelControls;
    QList<MoneyLabel> m_moneyLabels;
    QList<QPointer<QWidget>> m_putOff; // boxes whose check waits until the user goes elsewhere
    QWidget* m_linesGrid = nullptr;
    std::function<void()> m_linesEntered, m_linesLeft;
    DatasetGrid* m_keysGrid = nullptr;
    LineKeys m_lineKeys;
    QPointer<QWidget> m_refocused;
    QPointer<QWidget> m_lastOwnFocus; // the last of this screen's controls that had the focus
    int m_move = 0;                   // the user's moves between this screen's controls
    int m_currentMove = 0;            // the move whose checks run
    int m_refusedMove = -1;           // the last move a check refused
    bool m_formMoving = false;
    bool m_inLines = false;
    bool m_checksOff = false;
    bool m_closed = false;
    bool m_leaving = false;
    bool m_changed = false;
    bool m_userInput = false; // an input event of the user is being handled
};

// The entry screen of a document with a header bound to its dataset and one lines grid: the title,
// the number and date boxes, the grid's columns by field and its footer.
class DocumentEntryForm : public EntryForm
{
    Q_OBJECT
public:
    // The lines grid's column showing `field` (-1 when none).
    int lineColumn(const QString& field) const;

    QLabel* Label1 = nullptr; // the title
    QLineEdit* NUM_FACT = nullptr;
    QLineEdit* DATE_FACT = nullptr;
    QLabel* linesFooter = nullptr;

protected:
    DocumentEntryForm(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
    explicit DocumentEntryForm(const ScreenContext& context, Rights rights = Rights::all(),
                               QWidget* parent = nullptr);
    ~DocumentEntryForm() override;

    // Label1 showing `title`, added to `layout`.
    void addTitle(QBoxLayout* layout, const QString& title);
    // The lines grid, and linesFooter added under it to `layout`.
    void setLinesGrid(DatasetGrid* grid);
    void addLinesFooter(QBoxLayout* layout);
    // The grid follows a shared dataset: the screen's destructor drops it (and stops following the
    // focus) before the document's logic goes.
    void dropLinesGrid();

    DataBinder* m_binder = nullptr;          // the header's boxes
    ListPickDelegate* m_refPicker = nullptr; // the article cell's picker

private:
    DatasetGrid* m_linesGrid = nullptr;
};

} // namespace vorta::widgets
