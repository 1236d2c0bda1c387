#include "ui_common/entry_form.h"

#include "core/dataset/dataset.h"
#include "core/money/format.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace vorta::widgets {

namespace {

// Sees every event of the application, and lets each one go on.
class EventTap : public QObject
{
public:
    EventTap(std::function<void(QObject*, QEvent*)> tap, QObject* parent)
        : QObject(parent), m_tap(std::move(tap))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        m_tap(watched, event);
        return false;
    }

private:
    std::function<void(QObject*, QEvent*)> m_tap;
};

} // namespace

EntryForm::EntryForm(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : Screen(dm, ui, rights, parent),
      m_inputTap(new EventTap([this](QObject* o, QEvent* e) { noteUserInput(o, e); }, this))
{
    connect(qApp, &QApplication::focusChanged, this, &EntryForm::focusChanged);
}

EntryForm::EntryForm(const ScreenContext& context, Rights rights, QWidget* parent)
    : Screen(context, rights, parent),
      m_inputTap(new EventTap([this](QObject* o, QEvent* e) { noteUserInput(o, e); }, this))
{
    connect(qApp, &QApplication::focusChanged, this, &EntryForm::focusChanged);
}

EntryForm::~EntryForm()
{
    stopFollowingFocus();
    qApp->removeEventFilter(m_inputTap);
}

// ------------------------------------------------------------------ boxes

void EntryForm::watchBox(QWidget* box, std::function<void()> entered, std::function<void()> left)
{
    Watch& w = m_watched[box];
    w.entered = std::move(entered);
    w.left = std::move(left);
    box->installEventFilter(this);
}

void EntryForm::letReach(QWidget* box, const QList<QWidget*>& targets)
{
    if (!m_watched.contains(box))
        watchBox(box);
    for (QWidget* t : targets)
        m_watched[box].reach << t;
}

void EntryForm::addCancelControl(QWidget* control)
{
    m_cancelControls << control;
}

void EntryForm::followChanges(data::Dataset& ds)
{
    // Only what the user's own keys and clicks bring about counts: the rules and the screen's set-up
    // change the same rows without the user having typed anything.
    auto changed = [this] {
        if (m_userInput && !m_checksOff)
            m_changed = true;
    };
    connect(&ds, &data::Dataset::rowChanged, this, changed);
    connect(&ds, &data::Dataset::rowsInserted, this, changed);
    connect(&ds, &data::Dataset::rowRemoved, this, changed);
}

bool EntryForm::belongsHere(const QObject* o) const
{
    // The drop-down of a box is a window of its own whose parent is the box.
    for (auto* w = qobject_cast<const QWidget*>(o); w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}

QWidget* EntryForm::watchedBoxOf(QWidget* w) const
{
    for (; w && w != this; w = w->parentWidget())
        if (m_watched.contains(w))
            return w;
    return nullptr;
}

bool EntryForm::isCancelControl(QWidget* w) const
{
    for (const QPointer<QWidget>& c : m_cancelControls)
        if (c && (w == c || c->isAncestorOf(w)))
            return true;
    return false;
}

bool EntryForm::reaches(QWidget* box, QWidget* w) const
{
    const auto it = m_watched.constFind(box);
    if (it == m_watched.constEnd() || !w)
        return false;
    for (const QPointer<QWidget>& t : it->reach)
        if (t && (w == t || t->isAncestorOf(w)))
            return true;
    return false;
}

void EntryForm::noteUserInput(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        break;
    default:
        return;
    }
    if (!watched->isWidgetType() || !belongsHere(watched))
        return;
    if (event->type() == QEvent::KeyPress) {
        // A typed character is work, even before it reaches a field.
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint() && !qobject_cast<QAbstractButton*>(watched))
            m_changed = true;
    }
    if (!m_userInput) {
        m_userInput = true;
        QTimer::singleShot(0, this, [this] { m_userInput = false; });
    }
}

bool EntryForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_keysGrid && event->type() == QEvent::KeyPress && lineKey(static_cast<QKeyEvent*>(event)))
        return true;
    if (m_checksOff || !m_watched.contains(watched))
        return Screen::eventFilter(watched, event);
    const Watch watch = m_watched.value(watched);
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Coming back from a message box or from the box's own drop-down is not entering it.
        if (watch.entered && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            watch.entered();
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus taken by a message box, a popup or another window is not the user leaving the box.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return Screen::eventFilter(watched, event);
        // What was typed goes into the field before any check reads it.
        if (auto* editor = dynamic_cast<BoundEditor*>(watched)) {
            try {
                editor->flush();
            } catch (const std::exception& e) {
                editor->binder().report(e);
                editor->load(true);
            }
        }
    }
    return Screen::eventFilter(watched, event);
}

void EntryForm::showEvent(QShowEvent* e)
{
    // The user's input is seen while the screen is shown.
    qApp->removeEventFilter(m_inputTap);
    qApp->installEventFilter(m_inputTap);
    Screen::showEvent(e);
}

// ------------------------------------------------------------------ moves

void EntryForm::focusChanged(QWidget* old, QWidget* now)
{
    if (m_checksOff || m_closed)
        return;
    // Only moves between this screen's own controls count: a message box or a drop-down list taking
    // the focus for a moment is neither entering nor leaving a box or the grid.
    const bool oldHere = old && old->window() == this;
    const bool nowHere = now && now->window() == this;
    if (!nowHere)
        return;
    const QPointer<QWidget> lastOwn = m_lastOwnFocus;
    m_lastOwnFocus = now;
    if (!oldHere) {
        // The focus comes back from another window (a message, a list, the window this screen was
        // opened from, the window manager activating this one, often after the screen itself sent the
        // focus on): back on the control it left, nothing moved. Elsewhere no box was left by the
        // user, but the focus did go into or out of the lines: a screen that opens on its grid, or
        // sends the focus there after a dialog, enters its lines when its window gets the focus.
        if (lastOwn != now && !isCancelControl(now))
            followLinesFocus(now);
        return;
    }
    const int move = ++m_move;
    m_currentMove = move;
    // Entering or leaving the grid may reopen the lines, and the grid's editor with them: both ends
    // of the move are followed, not trusted, past that step.
    const QPointer<QWidget> from = old;
    const QPointer<QWidget> to = now;
    if (!isCancelControl(now))
        followLinesFocus(now);
    // The screen's own moves (the focus sent back after a refusal) check nothing, and a move whose
    // target went away meanwhile leads nowhere to check.
    if (m_formMoving || !to)
        return;
    QPointer<QWidget> left = from ? watchedBoxOf(from) : nullptr;
    QTimer::singleShot(0, this, [this, move, left, to] { settleMove(move, left, to); });
}

void EntryForm::followLinesFocus(QWidget* now)
{
    if (!m_linesGrid)
        return;
    if (!m_inLines && inLinesGrid(now)) {
        if (m_linesEntered)
            m_linesEntered();
    } else if (m_inLines && !inLinesGrid(now)) {
        if (m_linesLeft)
            m_linesLeft();
    }
}

bool EntryForm::runLeft(QWidget* box, int move)
{
    const auto it = m_watched.constFind(box);
    if (it != m_watched.constEnd() && it->left) {
        m_currentMove = move;
        const auto left = it->left;
        left();
    }
    return m_refusedMove != move;
}

void EntryForm::settleMove(int move, QPointer<QWidget> left, QPointer<QWidget> now)
{
    if (m_closed || m_checksOff || m_refusedMove == move || !now)
        return;
    // On the way to "Annuler" nothing is checked; what was put off still waits.
    if (isCancelControl(now))
        return;
    QWidget* nowBox = watchedBoxOf(now);
    // The control reached has opened a window of its own already (a button's message or list): the
    // box's check waits for the next move rather than stacking a second window over that one.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) {
        if (left && left != nowBox && !m_putOff.contains(left))
            m_putOff << left;
        return;
    }
    if (left && left != nowBox) {
        if (reaches(left, now)) {
            if (!m_putOff.contains(left))
                m_putOff << left;
        } else {
            m_putOff.removeAll(left);
            if (!runLeft(left, move))
                return;
        }
    }
    const QList<QPointer<QWidget>> waiting = m_putOff;
    for (const QPointer<QWidget>& box : waiting) {
        if (!box || box == nowBox) {
            // Back in the box: its check runs when the user leaves it again.
            m_putOff.removeAll(box);
            continue;
        }
        if (reaches(box, now))
            continue;
        m_putOff.removeAll(box);
        if (!runLeft(box, move) || m_closed)
            return;
    }
}

void EntryForm::sendFocus(QWidget* target)
{
    m_refocused = target;
    if (target)
        QTimer::singleShot(0, target, [this, target] {
            m_formMoving = true;
            target->setFocus(Qt::OtherFocusReason);
            m_formMoving = false;
        });
}

void EntryForm::bindField(documents::EntryField field, QWidget* box)
{
    m_fieldBoxes.insert(field, box);
}

QWidget* EntryForm::fieldBox(documents::EntryField field) const
{
    if (field == documents::EntryField::None)
        return nullptr;
    return m_fieldBoxes.value(field);
}

bool EntryForm::followCheck(const documents::CheckResult& check)
{
    if (!check.ok)
        m_refusedMove = m_currentMove;
    if (QWidget* box = fieldBox(check.focus))
        sendFocus(box);
    return check.ok;
}

// ------------------------------------------------------------------ lines grid

void EntryForm::followLinesGrid(QWidget* grid, std::function<void()> entered, std::function<void()> left)
{
    m_linesGrid = grid;
    m_linesEntered = std::move(entered);
    m_linesLeft = std::move(left);
}

void EntryForm::stopFollowingFocus()
{
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

bool EntryForm::inLinesGrid(QWidget* w) const
{
    return w && m_linesGrid && (w == m_linesGrid || m_linesGrid->isAncestorOf(w));
}

void EntryForm::askNewLine(const NewLineStep& step)
{
    const bool another = m_ui.confirm(QString::fromUtf8(entry_texts::kAddLine));
    if (step.finish && !step.finish(another))
        return;
    if (!another) {
        if (step.after)
            sendFocus(step.after);
        return;
    }
    if (step.append)
        step.grid->dataset().append();
    if (step.enterNewLine) {
        step.enterNewLine();
        return;
    }
    step.grid->focusColumn(step.firstColumn);
    if (step.editFirstColumn)
        step.grid->edit(step.grid->currentIndex());
}

void EntryForm::setLineKeys(DatasetGrid& grid, const LineKeys& keys)
{
    const bool first = m_keysGrid != &grid;
    m_keysGrid = &grid;
    m_lineKeys = keys;
    grid.setAppending(keys.append);
    grid.installEventFilter(this);
    if (!first)
        return;
    connect(&grid, &DatasetGrid::appended, this, [this] {
        if (m_lineKeys.appended)
            m_lineKeys.appended();
    });
    // Enter in a cell editor moves on to the next column, as Enter on a closed cell does.
    connect(&grid, &DatasetGrid::editSubmitted, this, [this, &grid] {
        if (!m_lineKeys.enterThroughColumns)
            return;
        QTimer::singleShot(0, &grid, [this, &grid] {
            if (m_closed || !grid.currentIndex().isValid())
                return;
            if (!enterNextColumn(grid) && m_lineKeys.lastColumnEnter)
                m_lineKeys.lastColumnEnter();
        });
    });
    auto* remove = new QAction(QStringLiteral("Supprimer la ligne"), &grid);
    remove->setObjectName(QStringLiteral("deleteLine"));
    remove->setShortcutContext(Qt::WidgetShortcut);
    connect(remove, &QAction::triggered, this, [this] { deleteLine(); });
    grid.addAction(remove);
    grid.setContextMenuPolicy(keys.deleteQuestion.isEmpty() ? Qt::DefaultContextMenu
                                                            : Qt::ActionsContextMenu);
}

bool EntryForm::deleteLine()
{
    if (!m_keysGrid || m_lineKeys.deleteQuestion.isEmpty() || m_keysGrid->isReadOnly())
        return false;
    data::Dataset& lines = m_keysGrid->dataset();
    if (!lines.isActive() || lines.isEmpty() || lines.recNo() < 0)
        return false;
    if (!m_ui.confirm(m_lineKeys.deleteQuestion))
        return false;
    return guarded([&] { lines.remove(); });
}

bool EntryForm::lineKey(QKeyEvent* key)
{
    // A key typed in an open cell editor is the editor's.
    if (m_keysGrid->isEditing())
        return false;
    data::Dataset& lines = m_keysGrid->dataset();
    if (key->key() == Qt::Key_Delete && !m_lineKeys.deleteQuestion.isEmpty()) {
        deleteLine();
        return true;
    }
    if (key->key() == Qt::Key_Escape && m_lineKeys.escapeCancelsLine && lines.isActive() &&
        lines.isEditing()) {
        guarded([&] { lines.cancel(); });
        return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_lineKeys.enterThroughColumns &&
        m_keysGrid->currentIndex().isValid()) {
        if (!enterNextColumn(*m_keysGrid) && m_lineKeys.lastColumnEnter)
            m_lineKeys.lastColumnEnter();
        return true;
    }
    return false;
}

bool EntryForm::enterNextColumn(DatasetGrid& grid)
{
    if (!m_lineKeys.lastEnterColumn.isEmpty() && grid.columnsModel() &&
        grid.currentIndex().column() == grid.columnsModel()->columnOf(m_lineKeys.lastEnterColumn))
        return false;
    return grid.editNextColumn();
}

// ------------------------------------------------------------------ keys, cancel and close

void EntryForm::routeEnter(QWidget* from, QWidget* to)
{
    m_routes.insert(from, to);
}

QLabel* EntryForm::moneyLabel(const data::Dataset& header, const QString& column, const QString& name,
                              int minimumWidth)
{
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(minimumWidth);
    m_moneyLabels.push_back({label, &header, column});
    return label;
}

void EntryForm::showMoneyLabels()
{
    for (const MoneyLabel& m : std::as_const(m_moneyLabels)) {
        if (!m.label)
            continue;
        const bool current = m.header->isActive() && m.header->recNo() >= 0;
        m.label->setText(current ? formatNumber(m.header->field(m.column).asMoney(), QStringLiteral("#,0.00"))
                                 : QString());
    }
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
    // An open cell editor or drop-down has taken its own Escape before it gets here.
    cancelEntry();
}

void EntryForm::withoutChecks(const std::function<void()>& work)
{
    struct Restore
    {
        bool& flag;
        bool was;
        ~Restore() { flag = was; }
    } restore{m_checksOff, m_checksOff};
    m_checksOff = true;
    work();
}

bool EntryForm::runSave(const std::function<bool()>& save)
{
    bool saved = false;
    withoutChecks([&] { guarded([&] { saved = save(); }); });
    return saved;
}

bool EntryForm::runCheckedSave(const std::function<documents::CheckResult()>& save)
{
    documents::CheckResult result = documents::CheckResult::refused(documents::EntryField::None);
    withoutChecks([&] { guarded([&] { result = save(); }); });
    if (!result.ok) {
        if (QWidget* back = fieldBox(result.focus))
            sendFocus(back);
        return false;
    }
    return true;
}

bool EntryForm::closeOnSave(const std::function<bool()>& save, const QString& saidOnSave)
{
    if (!runSave(save))
        return false;
    closeSaying(saidOnSave);
    return true;
}

void EntryForm::closeSaying(const QString& saidOnSave)
{
    withoutChecks([&] {
        if (!saidOnSave.isEmpty())
            m_ui.status(saidOnSave);
        accept();
    });
}

bool EntryForm::closeOnCheckedSave(const std::function<documents::CheckResult()>& save,
                                   const QString& saidOnSave)
{
    if (!runCheckedSave(save))
        return false;
    closeSaying(saidOnSave);
    return true;
}

void EntryForm::watchCheck(QWidget* box, std::function<documents::CheckResult()> check)
{
    watchBox(box, {}, [this, check = std::move(check)] {
        documents::CheckResult result;
        if (guarded([&] { result = check(); }))
            followCheck(result);
    });
}

void EntryForm::cancelEntry()
{
    if (m_closed || m_leaving)
        return;
    m_leaving = true;
    struct Restore
    {
        bool& flag;
        ~Restore() { flag = false; }
    } restore{m_leaving};
    if (const QString reason = cannotCancel(); !reason.isEmpty()) {
        m_ui.warn(reason);
        return;
    }
    if (m_changed && !m_ui.confirm(QString::fromUtf8(kGiveUpChanges)))
        return;
    withoutChecks([&] { guarded([&] { cancelDocument(); }); });
    done(QDialog::Rejected);
}

void EntryForm::reject()
{
    cancelEntry();
}

void EntryForm::closeEvent(QCloseEvent* e)
{
    // The window's close button gives the document up as "Annuler" does.
    if (m_closed) {
        Screen::closeEvent(e);
        return;
    }
    e->ignore();
    cancelEntry();
}

void EntryForm::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    qApp->removeEventFilter(m_inputTap);
    guarded([&] { closeEntry(); });
}

void EntryForm::done(int result)
{
    FormClose();
    Screen::done(result);
}

// ------------------------------------------------------------------ document entry

DocumentEntryForm::DocumentEntryForm(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : EntryForm(dm, ui, rights, parent)
{
    // Room for the lines' columns on a 1366 x 768 screen; the header boxes alone would open the
    // window too narrow to read a line.
    resize(1100, 660);
}

DocumentEntryForm::DocumentEntryForm(const ScreenContext& context, Rights rights, QWidget* parent)
    : DocumentEntryForm(*context.dm, *context.ui, rights, parent)
{
    setModalRunner(context.run);
    setRightsLookup(context.rights);
}

DocumentEntryForm::~DocumentEntryForm() = default;

int DocumentEntryForm::lineColumn(const QString& field) const
{
    return m_linesGrid && m_linesGrid->columnsModel() ? m_linesGrid->columnsModel()->columnOf(field) : -1;
}

void DocumentEntryForm::addTitle(QBoxLayout* layout, const QString& title)
{
    Label1 = new QLabel(title, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
}

void DocumentEntryForm::setLinesGrid(DatasetGrid* grid)
{
    m_linesGrid = grid;
}

void DocumentEntryForm::addLinesFooter(QBoxLayout* layout)
{
    linesFooter = new QLabel(this);
    linesFooter->setObjectName(QStringLiteral("linesFooter"));
    layout->addWidget(linesFooter);
}

void DocumentEntryForm::dropLinesGrid()
{
    stopFollowingFocus();
    delete m_linesGrid;
    m_linesGrid = nullptr;
}

} // namespace vorta::widgets
