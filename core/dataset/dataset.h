#pragma once
// The dataset: a buffered, lazily fetched result of a select, with typed fields, states, events,
// field rules, generated keys, master-detail links and the update statements that write it back.
#include "core/dataset/field.h"
#include "core/db/database.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vorta::data {

enum class DatasetState { Inactive, Browse, Edit, Insert };

// When a new record takes its key from the generator.
enum class KeyMoment { OnCreate, OnPost };

// Named marks a dataset carries for the rules and screens that share it.
enum class DatasetFlag : unsigned {
    Quiet = 1u << 0,             // bulk work: the rules skip defaults, checks and footer refreshes
    NewDocument = 1u << 1,       // a header the list has just appended ("Ajouter"), not yet saved
    EntrySerials = 1u << 2,      // NUM_SERIES lists the serial numbers of an entry line
    SalesSerials = 1u << 3,      // NUM_SERIES lists those of a sales line: its new-row rule stays silent
    ThirdPartyArchive = 1u << 4, // ARCHIVES is opened on the pages of a third party
    DetailsHeld = 1u << 5,       // a detail list its master leaves as it is when it moves
};

// One condition of a grid filter: the shape comes from code, the value is always a parameter.
struct FilterCondition
{
    enum Op {
        Equal,
        NotEqual,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        Contains,
        StartsWith,
        IsNull,
        NotNull
    };
    QString field;
    Op op = Equal;
    QVariant value;
};

class Dataset : public QObject
{
    Q_OBJECT
public:
    Dataset(const QString& name, db::Transaction& tr, QObject* parent = nullptr);
    ~Dataset() override;

    QString name() const { return m_name; }
    db::Transaction& transaction() const { return *m_tr; }
    void setTransaction(db::Transaction& tr);

    // ---- SQL texts. The select text is a list of lines; callers replace lines, reached by the name
    // of a slot declared with the text (or, for texts without slots, by number).
    void setSelectSql(const QStringList& lines);
    // The text with its named slots (slot name -> line number). Slots declared before stay unless
    // named again.
    void setSelectSql(const QStringList& lines, const QMap<QString, int>& namedSlots);
    void declareSlot(const QString& name, int line);
    bool hasSlot(const QString& name) const { return m_slots.contains(name); }
    // The line of a slot; throws std::out_of_range for a slot never declared.
    int slotLine(const QString& name) const;
    QString slotText(const QString& name) const { return sqlLine(slotLine(name)); }
    QString defaultSlotText(const QString& name) const { return defaultSqlLine(slotLine(name)); }
    // Replaces the slot's line (the dataset must be reopened to see it) / puts its text back.
    void setSlot(const QString& name, const QString& text) { setSqlLine(slotLine(name), text); }
    void restoreSlot(const QString& name) { restoreSqlLine(slotLine(name)); }
    QStringList selectSql() const { return m_lines; }
    QString sqlLine(int index) const;
    // Replaces line `index`; the dataset must be reopened to see it.
    void setSqlLine(int index, const QString& text);
    // Puts the line's original text back.
    void restoreSqlLine(int index);
    QString defaultSqlLine(int index) const;
    QString selectText() const { return m_lines.join(QChar('\n')); }

    // Binds the dataset to one table: the insert, modify, delete and refresh statements are built
    // from the fields that belong to it (every written column, key included; ":OLD_<KEY>" in the
    // where clauses), unless explicit texts are set.
    void setUpdateTable(const QString& table, const QString& keyField);
    QString updateTable() const { return m_table; }
    QString keyFieldName() const { return m_keyField; }
    void setInsertSql(const QString& sql) { m_insertSql = sql; }
    void setModifySql(const QString& sql) { m_modifySql = sql; }
    void setDeleteSql(const QString& sql) { m_deleteSql = sql; }
    void setRefreshSql(const QString& sql) { m_refreshSql = sql; }
    QString insertSql() const;
    QString modifySql() const;
    QString deleteSql() const;
    QString refreshSql() const;
    // Columns read but never written by this dataset.
    void setReadOnlyColumns(const QStringList& columns)
    {
        m_readOnlyColumns = columns;
        forgetWriteStatements();
    }
    bool isEditable() const { return !m_table.isEmpty() || !m_insertSql.isEmpty() || !m_modifySql.isEmpty(); }

    void setKeyGenerator(const QString& keyField, const QString& generator,
                         KeyMoment moment = KeyMoment::OnCreate);
    QString generator() const { return m_generator; }
    KeyMoment keyMoment() const { return m_keyMoment; }

    // ---- parameters of the select (":NAME"); unset ones are NULL.
    void setParam(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;
    void clearParams() { m_params.clear(); }
    // The value the select's parameter `name` is opened with: the grid filter's own values first,
    // then the parameters set; NULL when neither has it.
    QVariant selectParamValue(const QString& name) const;

    // ---- grid filter: replaces line `line` with "And (...)" built from the conditions; values are
    // parameters. An empty list puts the line's default text back. Unknown fields are refused.
    void applyFilter(int line, const std::vector<FilterCondition>& conditions);
    void applyFilter(const QString& slot, const std::vector<FilterCondition>& conditions)
    {
        applyFilter(slotLine(slot), conditions);
    }

    // ---- persistent field definitions, made before opening (labels, formats, rules, visibility).
    // A definition for a column the select does not return is kept and ignored.
    Field& defineField(const QString& column, FieldKind kind = FieldKind::Unknown);
    Field& addCalculatedField(const QString& name, FieldKind kind);
    Field& addLookupField(const QString& name, FieldKind kind, const QString& keyField, Dataset* lookup,
                          const QString& lookupKey, const QString& lookupResult);

    // ---- lifecycle
    void open();
    void close();
    void reopen()
    {
        close();
        open();
    }
    bool isActive() const { return m_state != DatasetState::Inactive; }
    DatasetState state() const { return m_state; }
    bool isEditing() const { return m_state == DatasetState::Edit || m_state == DatasetState::Insert; }

    // ---- lazy fetching: open() fetches `packetSize` rows; more come on demand.
    void setPacketSize(int n) { m_packet = n; }
    int packetSize() const { return m_packet; }
    bool canFetchMore() const;
    int fetchMore(int count = -1);
    void fetchAll();
    // Rows fetched so far (fetchAll first for the full count).
    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const;

    // ---- navigation (posting a pending edit first, as leaving a row does)
    int recNo() const { return m_cur; } // 0-based, -1 when empty
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    // Moves to the first row whose field equals the value (text compared case-insensitively
    // when `caseInsensitive`); false and no move when none. Rows not fetched yet are read only as far
    // as the match, in large batches. For an exact search of a value on an integer or text column, the
    // database is first asked whether the select returns such a row at all, so that looking for a
    // row the list no longer holds does not fetch the whole list.
    bool locate(const QString& field, const QVariant& value, bool caseInsensitive = false);
    // The first fetched row whose field equals the value; nothing is fetched.
    std::optional<int> find(const QString& field, const QVariant& value) const;
    // Whether the select, with its current text and parameters, returns a row whose column equals
    // `value` (never for NULL), whatever was fetched so far; empty when the text cannot be asked that
    // way (its columns cannot be read from a derived table).
    std::optional<bool> selectsRow(const QString& column, const QVariant& value);

    // ---- fields
    int fieldCount() const { return int(m_fields.size()); }
    Field& field(int i) const { return *m_fields[size_t(i)]; }
    Field* findField(const QString& name) const;
    // The same for a name given as Latin-1 text (the rules' column names): looked up without making a
    // QString once it has been found.
    Field* findField(QLatin1String name) const;
    // Throws when absent. Accepts the column name or the persistent name (dataset + column).
    Field& field(const QString& name) const;
    Field& field(QLatin1String name) const;
    Field& operator[](const QString& name) const { return field(name); }
    QVariant valueAt(int row, int fieldIndex) const;
    QString displayTextAt(int row, int fieldIndex) const;

    // ---- editing
    void append();
    void insert() { append(); }
    void edit();
    void post();
    void cancel();
    void remove();  // deletes the current row (Delphi's Delete)
    void refresh(); // re-reads the current row from the database
    // Ends an edit the way leaving the row does: posts when a change is pending.
    void checkBrowseMode();
    bool isModified() const { return m_modified; }

    // ---- named flags (see DatasetFlag)
    bool hasFlag(DatasetFlag flag) const { return (m_flags & unsigned(flag)) != 0; }
    void setFlag(DatasetFlag flag, bool on = true)
    {
        m_flags = on ? (m_flags | unsigned(flag)) : (m_flags & ~unsigned(flag));
    }
    // The quiet flag: bulk work switches off defaults, checks and refreshes.
    bool quiet() const { return hasFlag(DatasetFlag::Quiet); }

    // ---- master-detail: on every scroll or reopen of the master, this dataset reopens with
    // each parameter taken from the master's field.
    void setMaster(Dataset* master, const QList<QPair<QString, QString>>& paramFromField);

    // ---- events (Delphi names without the dataset prefix); each holds the handlers of every
    // installer, run in the order added.
    Event<Dataset&> beforeOpen, afterOpen, beforeClose, afterScroll;
    Event<Dataset&> beforeInsert, afterInsert, beforeEdit, afterEdit;
    Event<Dataset&> beforePost, afterPost, beforeCancel, afterCancel;
    Event<Dataset&> beforeDelete, afterDelete, onCalcFields;

signals:
    // Before/after pairs so that item models can follow exactly.
    void aboutToReset();
    void resetDone();
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted();
    void rowAboutToBeRemoved(int row);
    void rowRemoved();
    void rowChanged(int row);
    void currentChanged(int row);
    void stateChanged();

private:
    friend class Field;
    struct Row
    {
        std::vector<QVariant> values;
    };
    QVariant currentValue(const Field& f) const;
    void storeValue(Field& f, const QVariant& v);
    void buildFields();
    // True when the fields of the last open match the query's columns one for one (the calculated and
    // lookup fields after them): an open on the same select keeps them as they are.
    bool refreshSameFields();
    void fetchRows(int count);
    // Fetches rows until one whose column `fieldIndex` equals the value (included) or the end of the
    // cursor; the match's row number or -1.
    int fetchRowsUntil(int fieldIndex, const QVariant& value, bool caseInsensitive);
    void appendFetched(std::vector<Row>& batch);
    void computeCalculated(Row& row);
    void setCurrent(int row, bool notify = true);
    void takeKey();
    void bindRecordParams(db::Query& q, const Row& row, const Row* old) const;
    void forgetWriteStatements();
    void loadRowFromQuery(Row& row, db::Query& q);
    void masterScrolled();
    QString buildFilterText(const std::vector<FilterCondition>& conds, int line);
    void requireActive() const;

    QString m_name;
    db::Transaction* m_tr;
    QStringList m_lines, m_defaultLines;
    QMap<QString, int> m_slots;
    unsigned m_flags = 0;
    QString m_table, m_keyField, m_generator;
    KeyMoment m_keyMoment = KeyMoment::OnCreate;
    QString m_insertSql, m_modifySql, m_deleteSql, m_refreshSql;
    QStringList m_readOnlyColumns;
    QVariantMap m_params;
    QVariantMap m_filterParams;

    std::vector<std::unique_ptr<Field>> m_fields;      // live fields, in select order then extras
    std::vector<std::unique_ptr<Field>> m_definitions; // persistent definitions
    // Names already looked up, as they were asked: the rules ask a line's fields by name many times per
    // line typed. Emptied whenever the live fields are built again.
    mutable QHash<QString, Field*> m_fieldByName;
    struct NameHash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    mutable std::unordered_map<std::string, Field*, NameHash, std::equal_to<>> m_fieldByLatin1;
    // The insert and modify texts built from the fields, and for each write statement where its
    // parameters come from (a field's value, its value before the edit, or a parameter of the select):
    // a line posted does not build them again. Emptied with the fields and by the setters they follow.
    struct ParamSource
    {
        QString name;
        int field = -1; // -1: the select's parameter of that name
        bool old = false;
    };
    mutable QString m_builtInsertSql, m_builtModifySql;
    mutable QHash<QString, std::vector<ParamSource>> m_paramSources;
    std::unique_ptr<db::Query> m_query;
    std::vector<Row> m_rows;
    Row m_editRow; // buffer of the row being edited or inserted
    Row m_oldRow;  // values before the edit
    int m_cur = -1;
    int m_insertAt = -1;
    int m_packet = 100;
    bool m_eof = true, m_bof = true;
    bool m_cursorOpen = false;
    bool m_modified = false;
    DatasetState m_state = DatasetState::Inactive;
    Dataset* m_master = nullptr;
    QList<QPair<QString, QString>> m_masterParams;
    QMetaObject::Connection m_masterConn, m_masterOpenConn;
};

// Sets a flag of a dataset for a scope and puts its previous state back.
class FlagScope
{
public:
    FlagScope(Dataset& d, DatasetFlag flag, bool on = true)
        : m_ds(d), m_flag(flag), m_previous(d.hasFlag(flag))
    {
        d.setFlag(flag, on);
    }
    ~FlagScope() { m_ds.setFlag(m_flag, m_previous); }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    Dataset& m_ds;
    DatasetFlag m_flag;
    bool m_previous;
};

// The quiet flag for a scope.
class QuietScope : public FlagScope
{
public:
    explicit QuietScope(Dataset& d) : FlagScope(d, DatasetFlag::Quiet) {}
};

} // namespace vorta::data
