#include "ui_common/dataset_grid.h"

#include "core/db/database_error.h"
#include "core/money/format.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace vorta::widgets {

using data::FieldKind;

QString messageOf(const std::exception& e)
{
    if (auto* v = dynamic_cast<const data::ValidationError*>(&e))
        return v->message();
    if (auto* d = dynamic_cast<const db::DatabaseError*>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

namespace {
bool sameText(const QVariant& a, const QVariant& b)
{
    return !a.isNull() && a.toString() == b.toString();
}
} // namespace

// ---------------------------------------------------------------- ColumnsModel

ColumnsModel::ColumnsModel(data::Dataset& ds, QList<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_ds(ds), m_columns(std::move(columns))
{
    connect(&ds, &data::Dataset::aboutToReset, this, [this] { beginResetModel(); });
    connect(&ds, &data::Dataset::resetDone, this, [this] { endResetModel(); });
    connect(&ds, &data::Dataset::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(&ds, &data::Dataset::rowsInserted, this, [this] { endInsertRows(); });
    connect(&ds, &data::Dataset::rowAboutToBeRemoved, this, [this](int row) {
        m_removing = true;
        beginRemoveRows({}, row, row);
    });
    connect(&ds, &data::Dataset::rowRemoved, this, [this] {
        endRemoveRows();
        m_removing = false;
    });
    connect(&ds, &data::Dataset::rowChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount() && !m_columns.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    });
    for (const GridColumn& c : m_columns) {
        if (c.kind != GridColumn::Kind::Lookup || !c.list)
            continue;
        auto refresh = [this] {
            if (rowCount() > 0 && !m_columns.isEmpty())
                emit dataChanged(index(0, 0), index(rowCount() - 1, int(m_columns.size()) - 1));
        };
        connect(c.list, &data::Dataset::resetDone, this, refresh);
        connect(c.list, &data::Dataset::rowChanged, this, refresh);
        connect(c.list, &data::Dataset::rowsInserted, this, refresh);
    }
}

int ColumnsModel::columnOf(const QString& field) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void ColumnsModel::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void ColumnsModel::setColumnEditable(const QString& field, bool editable)
{
    const int c = columnOf(field);
    if (c >= 0)
        m_columns[c].editable = editable;
}

bool ColumnsModel::isColumnEditable(const QString& field) const
{
    const int c = columnOf(field);
    return c >= 0 && m_columns[c].editable && !m_readOnly;
}

const data::Field* ColumnsModel::fieldOf(int column) const
{
    if (m_detached || column < 0 || column >= m_columns.size() || !m_ds.isActive())
        return nullptr;
    return m_ds.findField(m_columns[column].field);
}

int ColumnsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || m_detached || !m_ds.isActive() ? 0 : m_ds.recordCount();
}

int ColumnsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString ColumnsModel::lookupText(const GridColumn& c, const QVariant& key) const
{
    if (!c.list || !c.list->isActive() || key.isNull())
        return {};
    c.list->fetchAll();
    auto row = c.list->find(c.listKey, key);
    const data::Field* shown = c.list->findField(c.listDisplay);
    return row && shown ? c.list->displayTextAt(*row, shown->index()) : QString();
}

QVariant ColumnsModel::data(const QModelIndex& index, int role) const
{
    if (m_detached)
        return {};
    const data::Field* f = fieldOf(index.column());
    if (!index.isValid() || !f)
        return {};
    const GridColumn& c = m_columns[index.column()];
    const QVariant v = m_ds.valueAt(index.row(), f->index());
    switch (role) {
    case Qt::DisplayRole:
        if (c.kind == GridColumn::Kind::Check)
            return {};
        if (c.kind == GridColumn::Kind::Lookup)
            return lookupText(c, v);
        if (c.format)
            return c.format(v);
        return m_ds.displayTextAt(index.row(), f->index());
    case Qt::EditRole:
        if (c.kind != GridColumn::Kind::Plain || v.isNull())
            return v;
        switch (f->kind()) {
        case FieldKind::Money:
            return v.value<Money>().toString(f->scale() > 0 && f->scale() <= 4 ? f->scale() : 2);
        case FieldKind::Float:
            return QString::number(v.toDouble(), 'g', 15);
        case FieldKind::Date:
            return formatDate(v.toDate());
        case FieldKind::DateTime:
            return formatDate(v.toDateTime().date());
        default:
            return v.toString();
        }
    case Qt::CheckStateRole:
        if (c.kind == GridColumn::Kind::Check)
            return sameText(v, c.checked) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (c.kind == GridColumn::Kind::Plain &&
            (f->kind() == FieldKind::Money || f->kind() == FieldKind::Float ||
             f->kind() == FieldKind::Integer))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant ColumnsModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_columns.size())
        return {};
    return m_columns[section].caption.isEmpty() ? m_columns[section].field : m_columns[section].caption;
}

Qt::ItemFlags ColumnsModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const data::Field* f = fieldOf(index.column());
    if (!f || m_readOnly || !m_columns[index.column()].editable || f->isReadOnly() || !m_ds.isEditable())
        return fl;
    return fl | (m_columns[index.column()].kind == GridColumn::Kind::Check ? Qt::ItemIsUserCheckable
                                                                           : Qt::ItemIsEditable);
}

bool ColumnsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const GridColumn& c = m_columns[index.column()];
    try {
        if (index.row() != m_ds.recNo())
            m_ds.moveTo(index.row());
        data::Field& f = m_ds.field(c.field);
        if (c.kind == GridColumn::Kind::Check) {
            if (role != Qt::CheckStateRole)
                return false;
            f.setValue(value.toInt() == Qt::Checked ? c.checked : c.unchecked);
            return true;
        }
        if (role != Qt::EditRole)
            return false;
        // An editor left as it opened stores nothing: storing would run the field's rules again, and
        // a rule that clears a neighbour (the waste rate and quantity) would undo what the user typed.
        if (c.kind == GridColumn::Kind::Plain && value.userType() == QMetaType::QString &&
            value.toString() == data(index, Qt::EditRole).toString())
            return true;
        QVariant v = value;
        if (c.kind == GridColumn::Kind::Plain && v.userType() == QMetaType::QString) {
            const QString t = v.toString();
            if (t.trimmed().isEmpty()) {
                v = QVariant();
            } else if (f.kind() == FieldKind::Date || f.kind() == FieldKind::DateTime) {
                auto d = parseDate(t, QDate::currentDate().year());
                if (!d)
                    throw data::ValidationError(QStringLiteral("« %1 » n'est pas une date valide.").arg(t));
                v = *d;
            }
        }
        f.setValue(v);
        return true;
    } catch (const std::exception& e) {
        emit editRefused(messageOf(e));
    }
    return false;
}

bool ColumnsModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && !m_detached && m_ds.canFetchMore();
}

void ColumnsModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid() && !m_detached)
        m_ds.fetchMore();
}

// ---------------------------------------------------------------- LookupDelegate

QWidget* LookupDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                      const QModelIndex& index) const
{
    auto* model = qobject_cast<const ColumnsModel*>(index.model());
    auto* box = new QComboBox(parent);
    if (!model)
        return box;
    const GridColumn& c = model->column(index.column());
    if (c.addTyped) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    if (c.list && c.list->isActive()) {
        c.list->fetchAll();
        const data::Field* key = c.list->findField(c.listKey);
        const data::Field* shown = c.list->findField(c.listDisplay);
        if (key && shown)
            for (int r = 0; r < c.list->recordCount(); ++r)
                box->addItem(c.list->displayTextAt(r, shown->index()), c.list->valueAt(r, key->index()));
    }
    return box;
}

void LookupDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    const QVariant key = index.data(Qt::EditRole);
    int at = -1;
    for (int i = 0; i < box->count() && at < 0; ++i)
        if (!key.isNull() && box->itemData(i).toLongLong() == key.toLongLong())
            at = i;
    box->setCurrentIndex(at);
    // Typing replaces the commune shown rather than adding to it.
    if (QLineEdit* typed = box->lineEdit())
        typed->selectAll();
}

void LookupDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    auto* columns = qobject_cast<const ColumnsModel*>(index.model());
    if (!box->isEditable() || !columns || !columns->column(index.column()).addTyped) {
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentData(), Qt::EditRole);
        return;
    }
    // What was typed is kept: a row of the list it names, else the row made for it.
    const QString typed = box->currentText().trimmed();
    if (typed.isEmpty())
        return;
    const int at = box->findText(typed, Qt::MatchFixedString);
    if (at >= 0) {
        model->setData(index, box->itemData(at), Qt::EditRole);
        return;
    }
    const QVariant made = columns->column(index.column()).addTyped(typed);
    if (!made.isNull())
        model->setData(index, made, Qt::EditRole);
}

// ---------------------------------------------------------------- DatasetGrid

DatasetGrid::DatasetGrid(data::Dataset& ds, UserInteraction& ui, QWidget* parent)
    : QTableView(parent), m_ds(ds), m_ui(ui)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    connect(&ds, &data::Dataset::stateChanged, this, [this] {
        const bool inserting = m_ds.state() == data::DatasetState::Insert;
        if (inserting && m_newRow < 0)
            m_insertStarted = true;
        if (!inserting) {
            m_insertStarted = false;
            m_newRow = -1;
        }
    });
    connect(&ds, &data::Dataset::currentChanged, this, [this](int) {
        // The dataset tells the new row's place once its defaults are set: they are what "untouched" means.
        if (m_insertStarted && m_ds.state() == data::DatasetState::Insert) {
            m_insertStarted = false;
            m_newRow = m_ds.recNo();
            m_newValues.clear();
            for (int f = 0; f < m_ds.fieldCount(); ++f)
                m_newValues.push_back(m_ds.valueAt(m_newRow, f));
        }
        followDataset();
    });
}

bool DatasetGrid::newRowUntouched() const
{
    if (m_newRow < 0 || m_ds.state() != data::DatasetState::Insert || m_ds.recNo() != m_newRow)
        return false;
    for (int f = 0; f < m_ds.fieldCount() && f < int(m_newValues.size()); ++f)
        if (m_ds.valueAt(m_newRow, f) != m_newValues[size_t(f)])
            return false;
    return true;
}

void DatasetGrid::setColumns(const QList<GridColumn>& columns)
{
    auto* old = m_model;
    m_model = new ColumnsModel(m_ds, columns, this);
    m_model->setReadOnly(m_readOnly);
    setModel(m_model);
    delete old;
    // A column starts at least as wide as its heading, so that no caption is cut; a screen's own
    // widths and the user's saved layout come after.
    for (int c = 0; c < columns.size(); ++c)
        if (horizontalHeader()->sectionSize(c) < horizontalHeader()->sectionSizeHint(c))
            horizontalHeader()->resizeSection(c, horizontalHeader()->sectionSizeHint(c));
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].kind == GridColumn::Kind::Lookup)
            setItemDelegateForColumn(c, new LookupDelegate(this));
    connect(m_model, &ColumnsModel::editRefused, this, [this](const QString& m) { m_ui.warn(m); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { followDataset(); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { followDataset(); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &DatasetGrid::userMoved);
    followDataset();
}

void DatasetGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (m_model)
        m_model->setReadOnly(readOnly);
}

void DatasetGrid::followDataset()
{
    if (!m_model || m_syncing)
        return;
    m_syncing = true;
    const int row = m_ds.isActive() ? m_ds.recNo() : -1;
    // A cell in a hidden column is no cell the arrows can leave: the grid stands on the first shown one
    // (a line placed by the program, a scanned barcode, stood on one). Without a cell yet the grid keeps
    // to its first column, as the entries' own placing of a new line's cell expects.
    int column = currentIndex().isValid() ? currentIndex().column() : 0;
    if (currentIndex().isValid() && isColumnHidden(column)) {
        column = 0;
        for (int c = 0; c < m_model->columnCount(); ++c)
            if (!isColumnHidden(c)) {
                column = c;
                break;
            }
    }
    if (row >= 0 && row < m_model->rowCount())
        setCurrentIndex(m_model->index(row, column));
    m_syncing = false;
}

void DatasetGrid::focusColumn(const QString& field)
{
    if (!m_model)
        return;
    const int c = m_model->columnOf(field);
    if (c >= 0 && m_ds.recNo() >= 0) {
        m_syncing = true;
        setCurrentIndex(m_model->index(m_ds.recNo(), c));
        m_syncing = false;
    }
}

void DatasetGrid::userMoved(const QModelIndex& current, const QModelIndex& previous)
{
    // While the dataset drops a row (a cancelled insert, a deleted row) the view moves its current
    // cell off that row before the dataset has left it; taken for the user's move, it would post the
    // very row being cancelled. The dataset says where it stands once the row is gone.
    if (m_syncing || (m_model && m_model->isRemovingRows()))
        return;
    if (!current.isValid() || current.row() == previous.row() || current.row() == m_ds.recNo())
        return;
    try {
        // A new row left before anything was typed in it is given up: moving on would store it empty.
        // New rows stand last, so the row the user went to keeps its place once it is gone.
        if (newRowUntouched()) {
            const int target = current.row();
            m_ds.cancel();
            if (target < m_ds.recordCount())
                m_ds.moveTo(target);
        } else {
            m_ds.moveTo(current.row());
        }
    } catch (const std::exception& e) {
        m_ui.warn(messageOf(e));
    }
    followDataset();
    emit rowEntered();
}

bool DatasetGrid::append()
{
    bool done = false;
    try {
        // The row being edited is posted first: a refusal of its rules is said, and no row is added.
        // A new row nothing was typed in is the row asked for: it stays, rather than being stored empty.
        if (!newRowUntouched())
            m_ds.append();
        done = true;
    } catch (const std::exception& e) {
        m_ui.warn(messageOf(e));
    }
    followDataset();
    if (done)
        emit appended();
    return done;
}

bool DatasetGrid::mayAppend() const
{
    return m_appending && m_model && !m_readOnly && m_ds.isActive() && m_ds.isEditable();
}

bool DatasetGrid::editNextColumn()
{
    const QModelIndex current = currentIndex();
    if (!m_model || !current.isValid())
        return false;
    for (int c = current.column() + 1; c < m_model->columnCount(); ++c) {
        const QModelIndex next = m_model->index(current.row(), c);
        if (isColumnHidden(c) || !(m_model->flags(next) & Qt::ItemIsEditable))
            continue;
        setCurrentIndex(next);
        edit(next);
        return true;
    }
    return false;
}

void DatasetGrid::keyPressEvent(QKeyEvent* e)
{
    if (mayAppend()) {
        const bool atEnd = currentIndex().row() == m_model->rowCount() - 1 && !m_ds.canFetchMore();
        if (e->key() == Qt::Key_Insert || (e->key() == Qt::Key_Down && (atEnd || m_model->rowCount() == 0))) {
            // A cell editor that leaves the key to the grid (a line box has no use for Down) gives
            // what was typed to its line before the line is posted and a new one added.
            if (state() == EditingState)
                commitOpenEditor();
            append();
            e->accept();
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

bool DatasetGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // A click on the current cell opens its editor at once: the view would wait for a double click
    // and drop, meanwhile, the first keys the user types after the click.
    if (trigger == SelectedClicked && (editTriggers() & SelectedClicked))
        return QTableView::edit(index, AllEditTriggers, event);
    return QTableView::edit(index, trigger, event);
}

void DatasetGrid::commitOpenEditor()
{
    QWidget* editor = QApplication::focusWidget();
    while (editor && editor->parentWidget() != viewport())
        editor = editor->parentWidget();
    if (!editor)
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DatasetGrid::mousePressEvent(QMouseEvent* e)
{
    // A click in the empty space below the last row starts a new row there (a first click from
    // outside only brings the focus in: entering the grid has its own rules).
    if (e->button() == Qt::LeftButton && hasFocus() && mayAppend() && !indexAt(e->pos()).isValid() &&
        !m_ds.canFetchMore()) {
        const int rows = m_model->rowCount();
        const int bottom = rows > 0 ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : 0;
        if (e->pos().y() >= bottom && append())
            return;
    }
    QTableView::mousePressEvent(e);
}

void DatasetGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    if (hint == QAbstractItemDelegate::SubmitModelCache && m_model && currentIndex().isValid())
        emit editSubmitted(m_model->column(currentIndex().column()).field);
}

} // namespace vorta::widgets
