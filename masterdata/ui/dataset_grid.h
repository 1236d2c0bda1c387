#pragma once
// The grids of the master-data screens: chosen columns of a dataset with their captions, check-box
// columns storing two values, columns showing a key through a lookup list, the grid's current row
// following the dataset's (and moving it, which posts a pending edit, when the user moves), edits
// going through the fields, and a filter row whose texts become parameterised conditions.
#include "core/common/user_interaction.h"
#include "core/dataset/dataset.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>
#include <functional>

class QLineEdit;

namespace vorta::masterdata::ui {

struct GridColumn
{
    enum class Kind { Plain, Check, Lookup };
    QString field;
    QString caption;
    Kind kind = Kind::Plain;
    QVariant checked = 1, unchecked = 0; // Check
    data::Dataset* list = nullptr;       // Lookup: the key in `field` shown as list[display]
    QString listKey, listDisplay;
    bool editable = true;
    std::function<QString(const QVariant&)> format; // Plain: how a value is shown, when set

    static GridColumn plain(const QString& field, const QString& caption = {})
    {
        GridColumn c;
        c.field = field;
        c.caption = caption;
        return c;
    }
    static GridColumn check(const QString& field, const QString& caption, QVariant on = 1, QVariant off = 0)
    {
        GridColumn c = plain(field, caption);
        c.kind = Kind::Check;
        c.checked = std::move(on);
        c.unchecked = std::move(off);
        return c;
    }
    static GridColumn lookup(const QString& field, const QString& caption, data::Dataset& list,
                             const QString& listKey, const QString& listDisplay)
    {
        GridColumn c = plain(field, caption);
        c.kind = Kind::Lookup;
        c.list = &list;
        c.listKey = listKey;
        c.listDisplay = listDisplay;
        return c;
    }
};

class ColumnsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    ColumnsModel(data::Dataset& ds, QList<GridColumn> columns, QObject* parent = nullptr);

    data::Dataset& dataset() const { return m_ds; }
    const GridColumn& column(int c) const { return m_columns[c]; }
    int columnOf(const QString& field) const;
    // The whole grid read-only, or one column (rights on a column).
    void setReadOnly(bool readOnly);
    void setColumnEditable(const QString& field, bool editable);
    bool isColumnEditable(const QString& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // True while the dataset takes a row out of the buffer (a cancelled insert, a deleted row).
    bool isRemovingRows() const { return m_removing; }

signals:
    // An edit refused by a rule or by the server, with its message.
    void editRefused(const QString& message);

private:
    const data::Field* fieldOf(int column) const;
    QString lookupText(const GridColumn& c, const QVariant& key) const;
    data::Dataset& m_ds;
    QList<GridColumn> m_columns;
    bool m_readOnly = false;
    bool m_removing = false;
};

// Edits a lookup column with a drop-down of the list's rows.
class LookupDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

class DatasetGrid : public QTableView
{
    Q_OBJECT
public:
    DatasetGrid(data::Dataset& ds, UserInteraction& ui, QWidget* parent = nullptr);

    void setColumns(const QList<GridColumn>& columns);
    ColumnsModel* columnsModel() const { return m_model; }
    data::Dataset& dataset() const { return m_ds; }
    void setReadOnly(bool readOnly);
    // Down on the last row or Insert adds a row (the grids that allow appending).
    void setAppending(bool allowed) { m_appending = allowed; }
    bool isAppending() const { return m_appending; }
    // Puts the grid's current cell on a column of the dataset's current row.
    void focusColumn(const QString& field);

signals:
    // A cell edit was ended with Enter (its value is already in the field).
    void editSubmitted(const QString& field);
    // The user moved to another row.
    void rowEntered();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void followDataset();
    void userMoved(const QModelIndex& current, const QModelIndex& previous);
    void append();
    data::Dataset& m_ds;
    UserInteraction& m_ui;
    ColumnsModel* m_model = nullptr;
    bool m_appending = false;
    bool m_readOnly = false;
    bool m_syncing = false;
};

// One "Cherchez..." box per grid column; their texts become the dataset's filter line (each a
// CONTAINING condition, so without regard to case), applied at once by reopening the dataset.
class FilterRow : public QWidget
{
    Q_OBJECT
public:
    // `line`: the select line the conditions go into (one past the lines callers replace).
    FilterRow(data::Dataset& ds, int line, const QStringList& fields, UserInteraction& ui,
              QWidget* parent = nullptr);
    QLineEdit* box(const QString& field) const;
    // Empties the boxes and puts the dataset's line back, reopening it when a filter was applied.
    void clear();

private:
    void apply();
    data::Dataset& m_ds;
    int m_line;
    QStringList m_fields;
    QList<QLineEdit*> m_boxes;
    UserInteraction& m_ui;
};

} // namespace vorta::masterdata::ui
