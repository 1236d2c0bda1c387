#pragma once
// The grids of the screens: chosen columns of a dataset with their captions, check-box columns
// storing two values, columns showing a key through a lookup list, the grid's current row following
// the dataset's (and moving it, which posts a pending edit, when the user moves), and edits going
// through the fields. The filter row under a grid is in filter_row.h.
#include "core/common/user_interaction.h"
#include "core/dataset/dataset.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>
#include <functional>

namespace vorta::widgets {

// The French text of a failure shown to the user: a rule's message, the server's message, or the
// exception's own text.
QString messageOf(const std::exception& e);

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
    // Lookup: text may be typed in the cell. Text naming a row of the list (its shown column,
    // without case) picks that row; other text is handed to this, which gives the key of the row it
    // made for it, or a null value when it made none (having said why or asked the user).
    std::function<QVariant(const QString& typed)> addTyped;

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
    // A flag shown in words: `on` for 1, `off` for any other value, nothing for NULL (a document's
    // lock, paid and invoiced states).
    static GridColumn state(const QString& field, const QString& caption, const QString& on,
                            const QString& off)
    {
        GridColumn c = plain(field, caption);
        c.format = [on, off](const QVariant& v) {
            if (v.isNull())
                return QString();
            return v.toLongLong() == 1 ? on : off;
        };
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
    // While detached the model shows no rows and never reads the dataset (another thread fills it);
    // the caller resets the model when it attaches it again.
    void setDetached(bool detached) { m_detached = detached; }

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
    bool m_detached = false;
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
    using QTableView::edit;
    DatasetGrid(data::Dataset& ds, UserInteraction& ui, QWidget* parent = nullptr);

    void setColumns(const QList<GridColumn>& columns);
    ColumnsModel* columnsModel() const { return m_model; }
    data::Dataset& dataset() const { return m_ds; }
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    // Down on the last row, Insert or a click below the last row adds a row (the grids that allow
    // appending); the row being edited is posted first, through its rules.
    void setAppending(bool allowed) { m_appending = allowed; }
    bool isAppending() const { return m_appending; }
    // A cell editor is open.
    bool isEditing() const { return state() == EditingState; }
    // Puts the grid's current cell on a column of the dataset's current row.
    void focusColumn(const QString& field);
    // Moves to the next shown and editable column of the current row and opens its editor; false
    // when the current column is the last one.
    bool editNextColumn();

signals:
    // A cell edit was ended with Enter (its value is already in the field).
    void editSubmitted(const QString& field);
    // The user moved to another row.
    void rowEntered();
    // The user appended a row (Insert, Down on the last row, a click below the last row).
    void appended();

public:
    // The open cell editor's text goes into its cell and the editor closes.
    void commitOpenEditor();
    // Whether the current row is a new one, not posted yet, holding nothing but the values the
    // dataset's defaults gave it. Appending from it keeps it, and moving to another row gives it up,
    // instead of storing it empty.
    bool newRowUntouched() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void followDataset();
    void userMoved(const QModelIndex& current, const QModelIndex& previous);
    bool append();
    bool mayAppend() const;
    data::Dataset& m_ds;
    UserInteraction& m_ui;
    ColumnsModel* m_model = nullptr;
    bool m_appending = false;
    bool m_readOnly = false;
    bool m_syncing = false;
    bool m_insertStarted = false;      // the dataset went into Insert; its defaults are not in yet
    int m_newRow = -1;                 // the row of that insert
    std::vector<QVariant> m_newValues; // its values as the defaults left them
};

} // namespace vorta::widgets
