#include "ui_common/entry_form.h"

#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

namespace vorta::widgets {

EntryForm::EntryForm(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : Screen(dm, ui, rights, parent)
{
}

EntryForm::~EntryForm()
{
    stopFollowingFocus();
}

// ------------------------------------------------------------------ boxes

void EntryForm::watchBox(QWidget* box, std::function<void()> entered, std::function<void()> left)
{
    m_watched.insert(box, Watch{std::move(entered), std::move(left)});
    box->installEventFilter(this);
}

bool EntryForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_keysGrid && event->type() == QEvent::KeyPress && lineKey(static_cast<QKeyEvent*>(event)))
        return true;
    if (m_checksOff || !m_watched.contains(watched))
        return Screen::eventFilter(watched, event);
    const Watch watch = m_watched.value(watched);
    if (event->type() == QEvent::FocusIn) {
        if (watch.entered)
            watch.entered();
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus taken by a message box, a popup or another window is not the user leaving the box.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return Screen::eventFilter(watched, event);
        // What was typed goes into the field before the box's check reads it.
        if (auto* editor = dynamic_cast<BoundEditor*>(watched)) {
            try {
                editor->flush();
            } catch (const std::exception& e) {
                editor->binder().report(e);
                editor->load(true);
            }
        }
        if (watch.left)
            QTimer::singleShot(0, this, [this, left = watch.left] {
                if (!m_closed)
                    left();
            });
    }
    return Screen::eventFilter(watched, event);
}

void EntryForm::sendFocus(QWidget* target)
{
    m_refocused = target;
    if (target)
        QTimer::singleShot(0, target, [target] { target->setFocus(Qt::OtherFocusReason); });
}

bool EntryForm::followCheck(const Check& check)
{
    if (check.focus)
        sendFocus(check.focus);
    return check.ok;
}

// ------------------------------------------------------------------ lines grid

void EntryForm::followLinesGrid(QWidget* grid, std::function<void()> entered, std::function<void()> left)
{
    m_linesGrid = grid;
    m_linesEntered = std::move(entered);
    m_linesLeft = std::move(left);
    connect(qApp, &QApplication::focusChanged, this, &EntryForm::focusChanged);
}

void EntryForm::stopFollowingFocus()
{
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

bool EntryForm::inLinesGrid(QWidget* w) const
{
    return w && m_linesGrid && (w == m_linesGrid || m_linesGrid->isAncestorOf(w));
}

void EntryForm::focusChanged(QWidget* old, QWidget* now)
{
    if (m_checksOff || m_closed)
        return;
    // Only moves between this screen's own controls count: a message box or a drop-down list taking
    // the focus for a moment is neither entering nor leaving the grid.
    const bool oldHere = old && old->window() == this;
    const bool nowHere = now && now->window() == this;
    if (!m_inLines && oldHere && nowHere && !inLinesGrid(old) && inLinesGrid(now)) {
        if (m_linesEntered)
            m_linesEntered();
    } else if (m_inLines && oldHere && nowHere && inLinesGrid(old) && !inLinesGrid(now)) {
        if (m_linesLeft)
            m_linesLeft();
    }
}

void EntryForm::setLineKeys(DatasetGrid& grid, const LineKeys& keys)
{
    m_keysGrid = &grid;
    m_lineKeys = keys;
    grid.setAppending(keys.append);
    grid.installEventFilter(this);
}

bool EntryForm::lineKey(QKeyEvent* key)
{
    // A key typed in an open cell editor is the editor's.
    if (m_keysGrid->isEditing())
        return false;
    data::Dataset& lines = m_keysGrid->dataset();
    if (key->key() == Qt::Key_Delete && !m_lineKeys.deleteQuestion.isEmpty()) {
        if (!lines.isActive() || lines.isEmpty() || lines.recNo() < 0)
            return true;
        if (m_ui.confirm(m_lineKeys.deleteQuestion))
            guarded([&] { lines.remove(); });
        return true;
    }
    if (key->key() == Qt::Key_Escape && m_lineKeys.escapeCancelsLine && lines.isActive() &&
        lines.isEditing()) {
        guarded([&] { lines.cancel(); });
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ keys, cancel and close

void EntryForm::routeEnter(QWidget* from, QWidget* to)
{
    m_routes.insert(from, to);
}

bool EntryForm::enterPressed(QWidget* focus)
{
    if (QWidget* to = m_routes.value(focus)) {
        to->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (auto* button = qobject_cast<QPushButton*>(focus)) {
        button->click();
        return true;
    }
    return false;
}

void EntryForm::escapePressed()
{
    QWidget* focus = focusWidget();
    for (QWidget* w : std::as_const(m_escapeBoxes))
        if (focus == w || (focus && w->isAncestorOf(focus))) {
            cancelEntry();
            return;
        }
}

void EntryForm::withoutChecks(const std::function<void()>& work)
{
    struct Restore
    {
        bool& flag;
        ~Restore() { flag = false; }
    } restore{m_checksOff};
    m_checksOff = true;
    work();
}

void EntryForm::cancelEntry()
{
    withoutChecks([&] { guarded([&] { cancelDocument(); }); });
    reject();
}

void EntryForm::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    guarded([&] { closeEntry(); });
}

void EntryForm::done(int result)
{
    FormClose();
    Screen::done(result);
}

} // namespace vorta::widgets
