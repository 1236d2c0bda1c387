/*
 * Common base of the simple list screens: a title, a grid on one dataset, optional navigator
 * buttons and a closing button. A derived constructor sets the columns, the navigator, appending
 * and the governed columns; `showEvent` then runs `FormShow`, which narrows them by the rights,
 * and starts a new row or focuses a column if asked. `m_newRow` marks the row begun by
 * `startNewRow`, so that it can be dropped while nothing is typed in it. The navigator works on
 * single rows; `cxLabel1Click` posts, commits and closes.
 */
#include "masterdata/ui/reference_list.h"

#include "core/dm/tdm.h"
#include "masterdata/third_parties.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::masterdata::ui {

using widgets::ColumnsModel;
using widgets::DatasetGrid;
using widgets::GridColumn;
using widgets::Screen;

ReferenceListScreen::ReferenceListScreen(TDM& dm, UserInteraction& ui, Rights rights, data::Dataset& ds,
                                         const QString& title, QWidget* parent)
    : Screen(dm, ui, rights, parent), m_ds(ds), m_saves(dm, ds)
{
    auto* outer = new QVBoxLayout(this);
    // Title and grid have a layout of their own, so that `addNavigator` can later put its buttons
    // between them.
    m_body = new QVBoxLayout;
    outer->addLayout(m_body);
    titleLabel = new QLabel(this);
    titleLabel->setObjectName("titleLabel");
    QFont f = titleLabel->font();
    f.setBold(true);
    titleLabel->setFont(f);
    m_body->addWidget(titleLabel);
    cxGrid1 = new DatasetGrid(ds, ui, this);
    cxGrid1->setObjectName("cxGrid1");
    m_body->addWidget(cxGrid1, 1);
    m_buttons = new QHBoxLayout;
    outer->addLayout(m_buttons);
    m_buttons->addStretch(1);
    cxLabel1 = new QPushButton(QStringLiteral("X"), this);
    cxLabel1->setObjectName("cxLabel1");
    cxLabel1->setToolTip(QStringLiteral("Enregistrer et fermer"));
    cxLabel1->setAutoDefault(false);
    m_buttons->addWidget(cxLabel1);
    connect(cxLabel1, &QPushButton::clicked, this, &ReferenceListScreen::cxLabel1Click);
    setTitle(title);
    resize(720, 460);
    // Keys arrive at the grid but mouse presses at its viewport, so the filter is needed on both.
    cxGrid1->installEventFilter(this);
    cxGrid1->viewport()->installEventFilter(this);
}

ReferenceListScreen::~ReferenceListScreen()
{
    // A row still being edited is posted before the commit. The work is guarded because an
    // exception leaving a destructor would end the program.
    if (m_saves.keptApart()) {
        // What the list posted is kept, as the session kept it.
        guarded([this] {
            m_ds.checkBrowseMode();
            m_saves.commit();
        });
    }
    // Back on the session's transaction while the grid bound to the dataset still stands.
    m_saves.release();
    // The handler captures `this` while the dataset lives on: left in place, the next post would
    // call into a destroyed screen.
    if (m_savedHandler)
        m_ds.afterPost.remove(m_savedHandler);
}

// A second call replaces the text: the earlier handler is removed first, so that one post gives
// one message.
void ReferenceListScreen::announceSaves(const QString& text)
{
    if (m_savedHandler)
        m_ds.afterPost.remove(m_savedHandler);
    m_savedHandler = m_ds.afterPost.add([this, text](data::Dataset&) { m_ui.status(text); });
}

// Rows can be added through the grid itself or through a "+" button that is not hidden. `isHidden`
// is asked because `isVisible` would also be false while the window is not yet on screen. The
// `ajouter` right counts only when columns are governed.
bool ReferenceListScreen::mayAddRows() const
{
    if (!m_ds.isActive())
        return false;
    const bool takesRows = cxGrid1->isAppending() || (navAppend && !navAppend->isHidden());
    return takesRows && (m_governed.isEmpty() || m_rights.ajouter);
}

bool ReferenceListScreen::startNewRow()
{
    if (!mayAddRows())
        return false;
    // On a new row the governed columns follow the add right instead of the change right: a user
    // with `ajouter` but not `modifier` can still fill it in.
    if (!guarded([this] {
            m_ds.append();
            if (!m_governed.isEmpty())
                setGovernedEditable(m_rights.ajouter);
        }))
        return false;
    m_newRow = m_ds.recNo();
    ColumnsModel* model = cxGrid1->columnsModel();
    // Puts the cursor in the first column that is visible and editable, read after the rights are
    // applied. With column 0 hidden and column 1 locked, it goes to column 2.
    for (int c = 0; c < model->columnCount(); ++c) {
        if (cxGrid1->isColumnHidden(c) || !(model->flags(model->index(m_newRow, c)) & Qt::ItemIsEditable))
            continue;
        cxGrid1->focusColumn(model->column(c).field);
        break;
    }
    cxGrid1->setFocus();
    return true;
}

// -1 stands for no new row. The record number is compared as well, since the cursor may have moved
// to another row since.
bool ReferenceListScreen::newRowUntouched() const
{
    return m_newRow >= 0 && m_ds.recNo() == m_newRow && cxGrid1->newRowUntouched();
}

bool ReferenceListScreen::dropUntouchedNewRow()
{
    // Read before `cancel`, which ends the insertion. The mark is also cleared when the dataset
    // has left the Insert state by another way; it stays while a row with typed values is still
    // being added.
    const bool untouched = newRowUntouched();
    if (untouched)
        m_ds.cancel();
    if (untouched || m_ds.state() != data::DatasetState::Insert)
        m_newRow = -1;
    return untouched;
}

void ReferenceListScreen::showEvent(QShowEvent* e)
{
    Screen::showEvent(e); // runs FormShow, which may reopen the list
    // A window can be shown more than once; the flag keeps a later showing from adding a second
    // row.
    if (m_openForAdding && !m_addedOnShow) {
        m_addedOnShow = true;
        startNewRow();
    }
    if (!m_openOnColumn.isEmpty()) {
        // A negative record number means no current row, and the cursor needs one to stand on.
        if (m_ds.isActive() && !m_ds.isEmpty() && m_ds.recNo() < 0)
            m_ds.first();
        cxGrid1->setFocus();
        cxGrid1->focusColumn(m_openOnColumn);
    }
}

bool ReferenceListScreen::eventFilter(QObject* watched, QEvent* e)
{
    // Leaving the untouched new row for another one drops it, where the grid would store it empty.
    if (m_newRow >= 0 && !cxGrid1->isEditing()) {
        if (watched == cxGrid1->viewport() && e->type() == QEvent::MouseButtonPress) {
            const QModelIndex at = cxGrid1->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
            // A press on the new row itself or on the empty part of the grid keeps the row.
            if (at.isValid() && at.row() != m_newRow)
                dropUntouchedNewRow();
        } else if (watched == cxGrid1 && e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // After the drop PageUp and Home still go on to the grid, since they move further than
            // one row. A row with something typed in it is left for the grid to handle.
            if (key == Qt::Key_Up || key == Qt::Key_PageUp || key == Qt::Key_Home) {
                // Dropped, the row above is current already: Up has done its move.
                if (dropUntouchedNewRow() && key == Qt::Key_Up)
                    return true;
            }
        }
    }
    return Screen::eventFilter(watched, e);
}

void ReferenceListScreen::done(int result)
{
    // `accept` and `reject` both end here, so the untouched row is dropped whichever way the
    // window closes. After `cxLabel1Click` the mark is already cleared and this does nothing.
    dropUntouchedNewRow();
    Screen::done(result);
}

void ReferenceListScreen::setTitle(const QString& title)
{
    setWindowTitle(title);
    titleLabel->setText(title);
}

QString ReferenceListScreen::title() const
{
    return titleLabel->text();
}

void ReferenceListScreen::setColumns(const QList<GridColumn>& columns)
{
    cxGrid1->setColumns(columns);
}

// Optional: without this call the navigator and its buttons stay null, which is why `FormShow` and
// `mayAddRows` test them.
void ReferenceListScreen::addNavigator()
{
    navigator = new QWidget(this);
    navigator->setObjectName("navigator");
    auto* row = new QHBoxLayout(navigator);
    row->setContentsMargins(0, 0, 0, 0);
    // The buttons show symbols: their tooltips say what they do.
    auto button = [&](const char* text, const char* name, void (ReferenceListScreen::*slot)(),
                      const char* tip) {
        auto* b = new QPushButton(QString::fromUtf8(text), navigator);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QString::fromUtf8(tip));
        b->setAutoDefault(false);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    navAppend = button("+", "navAppend", &ReferenceListScreen::navAppendClick, "Ajouter une ligne");
    navDelete = button("-", "navDelete", &ReferenceListScreen::navDeleteClick, "Supprimer la ligne");
    navEdit = button("▲", "navEdit", &ReferenceListScreen::navEditClick, "Modifier la ligne");
    navPost = button("✓", "navPost", &ReferenceListScreen::navPostClick, "Enregistrer la ligne");
    navCancel =
        button("✗", "navCancel", &ReferenceListScreen::navCancelClick, "Annuler la saisie de la ligne");
    row->addStretch(1);
    m_body->insertWidget(1, navigator);
}

void ReferenceListScreen::setAppending(bool allowed)
{
    cxGrid1->setAppending(allowed);
}

// Meant for one call, before the screen is shown: each call connects a further handler, and the
// rights take effect on the cells in `FormShow`.
void ReferenceListScreen::governByRights(const QStringList& columns)
{
    m_governed = columns;
    // Moving to another row (not while a row is being added) gives back the change right.
    connect(cxGrid1, &DatasetGrid::rowEntered, this, [this] {
        if (m_ds.state() != data::DatasetState::Insert)
            setGovernedEditable(m_rights.modifier);
    });
}

void ReferenceListScreen::setGovernedEditable(bool editable)
{
    for (const QString& c : m_governed)
        cxGrid1->columnsModel()->setColumnEditable(c, editable);
}

void ReferenceListScreen::FormShow()
{
    // Without governed columns the rights flags change nothing in the list.
    if (m_governed.isEmpty())
        return;
    if (navigator) {
        navAppend->setVisible(m_rights.ajouter);
        navDelete->setVisible(m_rights.supprimer);
        navEdit->setVisible(m_rights.modifier);
    }
    setGovernedEditable(m_rights.modifier);
    // Can only take appending away: a list that did not ask for it does not gain it through the
    // right.
    cxGrid1->setAppending(cxGrid1->isAppending() && m_rights.ajouter);
}

void ReferenceListScreen::postAndCommit()
{
    // Ends a pending edit by posting it; committed first, that row would be left out.
    m_ds.checkBrowseMode();
    commitOwn();
}

void ReferenceListScreen::cxLabel1Click()
{
    // Comes before `postAndCommit`, which would otherwise store the empty row. If the save fails,
    // the window stays open with the data.
    dropUntouchedNewRow();
    if (guarded([this] {
            if (m_ds.isActive())
                postAndCommit();
        }))
        accept();
}

// Escape does not give up the edits: it saves and closes as "X" does, or does nothing while
// `m_escapeCloses` is false.
void ReferenceListScreen::escapePressed()
{
    if (m_escapeCloses)
        cxLabel1Click();
}

void ReferenceListScreen::navAppendClick()
{
    // The new row opens ready to type, the keys going to its first cell rather than to the button.
    startNewRow();
}

void ReferenceListScreen::navDeleteClick()
{
    // The right is tested here too, not only by hiding the button in `FormShow`.
    if (!m_ds.isActive() || m_ds.isEmpty() || (!m_governed.isEmpty() && !m_rights.supprimer))
        return;
    if (!m_ui.confirm(QString::fromUtf8(kConfirmDeletion)))
        return;
    guarded([this] { m_ds.remove(); });
}

void ReferenceListScreen::navEditClick()
{
    if (!m_governed.isEmpty() && !m_rights.modifier)
        return;
    guarded([this] { m_ds.edit(); });
}

void ReferenceListScreen::navPostClick()
{
    // A new row nothing was typed in is dropped: stored, it would be an empty choice in every box
    // that lists these rows.
    if (!dropUntouchedNewRow())
        guarded([this] { m_ds.post(); });
    if (!m_governed.isEmpty())
        setGovernedEditable(m_rights.modifier);
}

void ReferenceListScreen::navCancelClick()
{
    m_ds.cancel();
    // The cursor is back on a stored row, so the change right replaces the add right given by
    // `startNewRow`.
    if (!m_governed.isEmpty())
        setGovernedEditable(m_rights.modifier);
}

} // namespace vorta::masterdata::ui
