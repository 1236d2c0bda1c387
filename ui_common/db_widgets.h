#pragma once
// Boxes bound to one field of a dataset. Each shows the current record's value and writes what
// the user typed back through the field, so that the field's rules run as they do from a grid or
// an import; typing in a box puts the record in edit, as the data-aware boxes of the screens do.
// Text boxes write when they are left (or when the screen flushes them before a save).
#include "core/common/user_interaction.h"
#include "core/dataset/dataset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <vector>

class QButtonGroup;

namespace vorta::widgets {

class DataBinder;

// What every bound box does for its binder.
class BoundEditor
{
public:
    virtual ~BoundEditor() = default;
    QString fieldName() const { return m_field; }
    DataBinder& binder() const { return m_binder; }
    // Shows the field's value (a pending typed text is kept unless `force`).
    virtual void load(bool force) = 0;
    // Writes a pending typed text into the field; throws the field's refusal.
    virtual void flush() {}
    virtual QWidget* widget() = 0;
    virtual void applyReadOnly(bool readOnly) = 0;

protected:
    BoundEditor(DataBinder& binder, const QString& field) : m_binder(binder), m_field(field) {}
    data::Field* field() const;
    // Puts the record in edit before a change; false when the box may not change it.
    bool beginChange();
    DataBinder& m_binder;
    QString m_field;
};

// A one-line box for text, amounts, numbers and dates ("dd/MM/yyyy").
class DbLineEdit : public QLineEdit, public BoundEditor
{
    Q_OBJECT
public:
    DbLineEdit(DataBinder& binder, const QString& field, QWidget* parent = nullptr);
    void load(bool force) override;
    void flush() override;
    QWidget* widget() override { return this; }
    void applyReadOnly(bool readOnly) override;
    bool isDirty() const { return m_dirty; }

private:
    QVariant typedValue() const;
    bool m_dirty = false;
    bool m_loading = false;
};

// A memo box; Enter is a line break in it.
class DbMemo : public QPlainTextEdit, public BoundEditor
{
    Q_OBJECT
public:
    DbMemo(DataBinder& binder, const QString& field, QWidget* parent = nullptr);
    void load(bool force) override;
    void flush() override;
    QWidget* widget() override { return this; }
    void applyReadOnly(bool readOnly) override { setReadOnly(readOnly); }

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool m_dirty = false;
    bool m_loading = false;
};

// A check box storing one value when ticked and another when not (1/0, "O"/"N").
class DbCheckBox : public QCheckBox, public BoundEditor
{
    Q_OBJECT
public:
    DbCheckBox(DataBinder& binder, const QString& field, const QString& caption, QVariant checked,
               QVariant unchecked, QWidget* parent = nullptr);
    void load(bool force) override;
    QWidget* widget() override { return this; }
    void applyReadOnly(bool readOnly) override { setEnabled(!readOnly); }

private:
    QVariant m_checked, m_unchecked;
    bool m_loading = false;
};

// A drop-down list of fixed texts; the field takes the chosen text.
class DbComboBox : public QComboBox, public BoundEditor
{
    Q_OBJECT
public:
    DbComboBox(DataBinder& binder, const QString& field, const QStringList& items, QWidget* parent = nullptr);
    void load(bool force) override;
    QWidget* widget() override { return this; }
    void applyReadOnly(bool readOnly) override { setEnabled(!readOnly); }

private:
    QStringList m_items;
    bool m_loading = false;
};

// Radio buttons, each storing its own value.
class DbRadioGroup : public QGroupBox, public BoundEditor
{
    Q_OBJECT
public:
    DbRadioGroup(DataBinder& binder, const QString& field, const QString& caption,
                 const QList<QPair<QString, QVariant>>& choices, QWidget* parent = nullptr);
    void load(bool force) override;
    QWidget* widget() override { return this; }
    void applyReadOnly(bool readOnly) override { setEnabled(!readOnly); }
    // The button of a value (tests and screens).
    QAbstractButton* button(const QVariant& value) const;

private:
    QButtonGroup* m_group;
    QList<QVariant> m_values;
    bool m_loading = false;
};

// The bound boxes of one dataset on one screen.
class DataBinder : public QObject
{
    Q_OBJECT
public:
    DataBinder(data::Dataset& ds, UserInteraction& ui, QObject* parent = nullptr);

    data::Dataset& dataset() const { return m_ds; }
    UserInteraction& interaction() const { return m_ui; }

    DbLineEdit* lineEdit(const QString& field, QWidget* parent = nullptr);
    DbMemo* memo(const QString& field, QWidget* parent = nullptr);
    DbCheckBox* checkBox(const QString& field, const QString& caption, QVariant checked = 1,
                         QVariant unchecked = 0, QWidget* parent = nullptr);
    DbComboBox* comboBox(const QString& field, const QStringList& items, QWidget* parent = nullptr);
    DbRadioGroup* radioGroup(const QString& field, const QString& caption,
                             const QList<QPair<QString, QVariant>>& choices, QWidget* parent = nullptr);
    // Binds a box made elsewhere (a lookup box).
    void add(BoundEditor* editor);

    // The box of a field, or null.
    QWidget* editor(const QString& field) const;

    // Writes every pending typed text into its field (before a save); throws the first refusal.
    void flush();
    // Shows the current record in every box.
    void reload(bool force = true);
    // Read-only boxes when the user may not change rows; a read-only field stays read-only.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    // Shows a refusal of a typed value (bad number, rule) to the user.
    void report(const std::exception& e);

private:
    void applyReadOnly();
    data::Dataset& m_ds;
    UserInteraction& m_ui;
    std::vector<BoundEditor*> m_editors;
    bool m_readOnly = false;
};

} // namespace vorta::widgets
