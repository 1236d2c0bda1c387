#pragma once
#include "core/dataset/event.h"
#include "core/money/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace vorta::data {

class Dataset;

enum class FieldKind { Integer, Money, Float, Text, Memo, Date, Time, DateTime, Boolean, Blob, Unknown };

// One column of a dataset: the persistent field of the screens. Its value lives in the dataset's
// current record; setting it runs the field's change rule at once.
class Field
{
public:
    Field(Dataset* owner, const QString& name, FieldKind kind);

    QString name() const { return m_name; } // column name, upper case
    QString fullName() const;               // dataset name + column (UNITESID_UNITE)
    FieldKind kind() const { return m_kind; }
    int size() const { return m_size; }       // characters for text
    int scale() const { return m_scale; }     // decimals for stored numbers
    QString table() const { return m_table; } // underlying table, empty for expressions
    int index() const { return m_index; }

    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void setDisplayLabel(const QString& l) { m_label = l; }
    QString displayFormat() const { return m_format; }
    void setDisplayFormat(const QString& f) { m_format = f; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool r) { m_readOnly = r; }
    bool isCalculated() const { return m_calculated; }
    bool isLookup() const { return m_lookup; }
    // Not written by the insert and modify statements (read-only columns of the dataset).
    bool isWritten() const { return m_written && !m_calculated && !m_lookup; }
    void setWritten(bool w) { m_written = w; }

    // The running mark of the field rules: a rule sets it (through RunningMark) while it assigns
    // other fields, and the rules it would trigger back skip their step while it is set.
    bool isRunning() const { return m_running; }

    // Run after every assignment of the field (also by another rule), in the order added.
    Event<Field&> onChange;
    // Run before the value is stored; may throw ValidationError to refuse it.
    Event<Field&, QVariant&> onValidate;

    QVariant value() const;
    // Stores the value in the current record (the dataset must be in edit or insert state) and runs
    // onChange. Text longer than the column is refused by the server at post.
    void setValue(const QVariant& v);
    void clear() { setValue(QVariant()); }
    // Stores the value without running the field's own onValidate and onChange handlers (the
    // dataset's calculated fields still follow).
    void setValueWithoutRules(const QVariant& v);
    bool isNull() const;
    // The value before the current edit began (for the modify statement and for rules).
    QVariant oldValue() const;

    qint64 asInt() const;
    Money asMoney() const;    // NULL -> 0
    double asDouble() const;  // NULL -> 0
    QString asString() const; // NULL -> ""
    QDate asDate() const;
    QDateTime asDateTime() const;
    bool asBool() const;
    void set(const Money& m) { setValue(QVariant::fromValue(m)); }

    // The value as a grid shows it, through the display format.
    QString displayText() const;
    static QString formatValue(const QVariant& v, FieldKind kind, const QString& format);

private:
    friend class Dataset;
    friend class RunningMark;
    Dataset* m_owner;
    QString m_name;
    FieldKind m_kind;
    QString m_table;
    QString m_label;
    QString m_format;
    int m_size = 0;
    int m_scale = 0;
    int m_index = -1;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_calculated = false;
    bool m_lookup = false;
    bool m_written = true;
    bool m_running = false;
    bool m_rulesSuspended = false;
    // Lookup definition: value = lookupDataset[resultField] where lookupKey = this dataset's keyField.
    QString m_lookupKeyField;
    Dataset* m_lookupDataset = nullptr;
    QString m_lookupKey;
    QString m_lookupResult;
};

// Refusal of a value or of a post, with the French message a screen shows.
class ValidationError : public std::runtime_error
{
public:
    explicit ValidationError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Sets a field's running mark for a scope (see Field::isRunning).
class RunningMark
{
public:
    explicit RunningMark(Field& f) : m_field(f), m_previous(f.m_running) { f.m_running = true; }
    ~RunningMark() { m_field.m_running = m_previous; }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;

private:
    Field& m_field;
    bool m_previous;
};

} // namespace vorta::data
