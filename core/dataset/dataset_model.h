#pragma once
// Shows a dataset in a Qt view: columns from its visible fields, rows fetched lazily as the view
// scrolls, edits going through the fields so the same rules run as from a form.
#include "core/dataset/dataset.h"

#include <QAbstractTableModel>

namespace vorta::data {

class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return m_ds; }
    // Field shown in a column.
    Field* fieldAt(int column) const;
    int columnOf(const QString& fieldName) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // The message of the last refused edit (rule or server), for the screen to show.
    QString lastError() const { return m_lastError; }

private:
    void rebuildColumns();
    Dataset* m_ds;
    std::vector<int> m_columns; // field indexes of the visible fields
    QString m_lastError;
};

} // namespace vorta::data
