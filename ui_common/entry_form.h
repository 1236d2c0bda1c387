#pragma once
// What the entry screens of documents share: a check run when the user leaves a header box (once
// what was typed is in its field), which either lets the user go on or sends the focus back to a box;
// the entering and leaving of the lines grid; Enter moving to the next control (or along the routes a
// screen gives, a button taking it as a click); the keys of the lines grid a screen asks for;
// "Annuler" and Escape in the boxes that cancel; and the closing of the screen, once.
#include "ui_common/screen.h"

#include <QHash>
#include <QPointer>
#include <functional>

class QTableView;

namespace vorta::widgets {

class DatasetGrid;

class EntryForm : public Screen
{
    Q_OBJECT
public:
    // What a box's check answers: whether the user may go on, and where the focus goes (a refusal's
    // box, or where an accepted check moves on to); no box: the focus stays where the user put it.
    struct Check
    {
        bool ok = true;
        QWidget* focus = nullptr;
    };

    EntryForm(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
    ~EntryForm() override;

    // Where the last check sent the focus (for the tests; the screen also moves it there).
    QWidget* refocused() const { return m_refocused; }

public slots:
    // "Annuler" (and Escape in the boxes that cancel): the document's cancelling with the checks
    // off, then the screen goes.
    void cancelEntry();
    // Once, however the screen closes.
    void FormClose();

protected:
    // `box` runs `entered` when the focus comes into it and `left` once the user has left it (after
    // what was typed went into its field, when the focus has settled); focus taken by a message box,
    // a popup or another window is not the user leaving. Either may be empty: a box without a check
    // still writes its text into its field when it is left.
    void watchBox(QWidget* box, std::function<void()> entered = {}, std::function<void()> left = {});
    // The lines grid: `entered` and `left` run when the focus moves into or out of it between this
    // window's own controls (a message box or a drop-down taking the focus for a moment is neither).
    // Whether the focus is in the grid is what the handlers last said with setInLinesGrid().
    void followLinesGrid(QWidget* grid, std::function<void()> entered, std::function<void()> left);
    // Stops following the focus (before the screen deletes its grids itself).
    void stopFollowingFocus();
    void setInLinesGrid(bool in) { m_inLines = in; }
    bool isInLinesGrid() const { return m_inLines; }
    bool inLinesGrid(QWidget* w) const;

    // The focus goes to `target` once the current event is done; remembered for refocused().
    void sendFocus(QWidget* target);
    // Remembers `target` for refocused() where the screen moves the focus there itself.
    void noteRefocused(QWidget* target) { m_refocused = target; }
    // Sends the focus where `check` says; returns check.ok.
    bool followCheck(const Check& check);

    // Enter in `from` moves to `to` (rather than to the next control).
    void routeEnter(QWidget* from, QWidget* to);
    // Escape in one of `boxes` (or a child of one) is "Annuler".
    void cancelOnEscapeIn(const QList<QWidget*>& boxes) { m_escapeBoxes = boxes; }

    // Keys of the lines grid a screen asks for: Insert, and Down on the last line, append a line; Delete
    // asks `deleteQuestion` and, on Yes, deletes the focused line; Escape gives up the changes of the
    // line being edited.
    struct LineKeys
    {
        bool append = false;
        QString deleteQuestion; // empty: Delete is the grid's own
        bool escapeCancelsLine = false;
    };
    void setLineKeys(DatasetGrid& grid, const LineKeys& keys);

    // Runs `work` with the boxes' checks and the grid's entering and leaving off (cancel, save).
    void withoutChecks(const std::function<void()>& work);
    bool checksOff() const { return m_checksOff; }
    bool isClosed() const { return m_closed; }

    // ---- hooks of the document; each runs inside guarded()
    virtual void cancelDocument() {}
    virtual void closeEntry() {}

    bool enterPressed(QWidget* focus) override;
    void escapePressed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    struct Watch
    {
        std::function<void()> entered, left;
    };
    void focusChanged(QWidget* old, QWidget* now);
    bool lineKey(QKeyEvent* key);

    QHash<QObject*, Watch> m_watched;
    QHash<QWidget*, QWidget*> m_routes;
    QList<QWidget*> m_escapeBoxes;
    QWidget* m_linesGrid = nullptr;
    std::function<void()> m_linesEntered, m_linesLeft;
    DatasetGrid* m_keysGrid = nullptr;
    LineKeys m_lineKeys;
    QPointer<QWidget> m_refocused;
    bool m_inLines = false;
    bool m_checksOff = false;
    bool m_closed = false;
};

} // namespace vorta::widgets
