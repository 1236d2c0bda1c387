/*
 * Relays a dataset's signals into Qt's model protocol and answers the view from the dataset
 * itself, keeping no copy of the values. Model rows are the dataset's row numbers unchanged, while
 * model columns are positions in m_columns, the list of visible field indexes, and have to be
 * translated through it. Edits travel the other way: setData positions the dataset, then assigns
 * the field.
 */
#include "core/dataset/dataset_model.h"

#include "core/db/database_error.h"

namespace vorta::data {

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent) : QAbstractTableModel(parent), m_ds(dataset)
{
    connect(m_ds, &Dataset::aboutToReset, this, [this] { beginResetModel(); });
    connect(m_ds, &Dataset::resetDone, this, [this] {
        // The list must change between the begin and end calls, because views ask for columns
        // again once the reset ends. A visibility change made later shows only after the next
        // reset.
        rebuildColumns();
        endResetModel();
    });
    connect(m_ds, &Dataset::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(m_ds, &Dataset::rowsInserted, this, [this] { endInsertRows(); });
    connect(m_ds, &Dataset::rowAboutToBeRemoved, this, [this](int row) { beginRemoveRows({}, row, row); });
    connect(m_ds, &Dataset::rowRemoved, this, [this] { endRemoveRows(); });
    connect(m_ds, &Dataset::rowChanged, this, [this](int row) {
        // A negative row or an empty column list would produce invalid indexes, so nothing is
        // emitted then.
        if (row >= 0 && !m_columns.empty())
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    });
    rebuildColumns();
}

void DatasetModel::rebuildColumns()
{
    m_columns.clear();
    // With fields 0, 1 and 2 and field 1 hidden, the list becomes 0, 2, so model column 1 shows
    // field 2.
    for (int i = 0; i < m_ds->fieldCount(); ++i)
        if (m_ds->field(i).isVisible())
            m_columns.push_back(i);
}

Field* DatasetModel::fieldAt(int column) const
{
    if (column < 0 || column >= int(m_columns.size()))
        return nullptr;
    return &m_ds->field(m_columns[size_t(column)]);
}

int DatasetModel::columnOf(const QString& fieldName) const
{
    for (size_t c = 0; c < m_columns.size(); ++c)
        if (m_ds->field(m_columns[c]).name().compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(c);
    return -1;
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_ds->recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    int f = m_columns[size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return m_ds->displayTextAt(index.row(), f);
    case Qt::EditRole:
        return m_ds->valueAt(index.row(), f);
    case Qt::TextAlignmentRole: {
        FieldKind k = m_ds->field(f).kind();
        if (k == FieldKind::Money || k == FieldKind::Float || k == FieldKind::Integer)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (o == Qt::Horizontal) {
        Field* f = fieldAt(section);
        return f ? f->displayLabel() : QVariant();
    }
    return section + 1;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    Field* f = fieldAt(index.column());
    if (f && !f->isReadOnly() && !f->isCalculated() && !f->isLookup() && m_ds->isEditable())
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    Field* f = fieldAt(index.column());
    if (!f)
        return false;
    try {
        // The field writes to the dataset's current record, so the move has to come first or the
        // value would land in another row. A ValidationError or DatabaseError from either step
        // becomes lastError and a false return; other exceptions pass through.
        m_ds->moveTo(index.row());
        f->setValue(value);
        m_lastError.clear();
        return true;
    } catch (const ValidationError& e) {
        m_lastError = e.message();
    } catch (const db::DatabaseError& e) {
        m_lastError = e.message();
    }
    return false;
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_ds->canFetchMore();
}

void DatasetModel::fetchMore(const QModelIndex& parent)
{
    // Announces no rows itself; insertions reach the view only through the dataset signals
    // connected in the constructor.
    if (!parent.isValid())
        m_ds->fetchMore();
}

} // namespace vorta::data
