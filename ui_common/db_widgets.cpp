/*
 * Moves values between input widgets and the current row of one dataset. Dataset signals reach
 * DataBinder, which calls load on its registered editors; a user's change goes the other way,
 * through beginChange, which puts the row in edit, and then Field::setValue. Line edits and memos
 * hold typed text as dirty until they lose focus or the binder flushes, while check, combo and
 * radio boxes write at once and then show what the field holds. m_loading marks a widget being
 * filled by load, so that its change handler does not take the new content for typing.
 */
#include "ui_common/db_widgets.h"

#include "core/db/database_error.h"
#include "core/money/format.h"

#include <QButtonGroup>
#include <QDate>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vorta::widgets {

using data::FieldKind;

// ---------------------------------------------------------------- BoundEditor

data::Field* BoundEditor::field() const
{
    data::Dataset& ds = m_binder.dataset();
    // Looked up by name on each call rather than cached, so closing or reopening the dataset
    // leaves no stale pointer. Callers must test for null.
    return ds.isActive() ? ds.findField(m_field) : nullptr;
}

// A true result means that the field exists, a row is current and the row is in edit, which is why
// the click handlers use field() without testing it. On false the caller has to put the stored
// value back on screen; a failure of edit() has been reported already.
bool BoundEditor::beginChange()
{
    data::Dataset& ds = m_binder.dataset();
    data::Field* f = field();
    if (!f || ds.recNo() < 0 || m_binder.isReadOnly() || f->isReadOnly())
        return false;
    if (!ds.isEditing()) {
        try {
            ds.edit();
        } catch (const std::exception& e) {
            m_binder.report(e);
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- DbLineEdit

DbLineEdit::DbLineEdit(DataBinder& binder, const QString& column, QWidget* parent)
    : QLineEdit(parent), BoundEditor(binder, column)
{
    setObjectName(column);
    // textEdited comes from typing and not from setText. The first keystroke puts the row in edit;
    // when that is refused, the typed character is taken back.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (m_loading)
            return;
        // Marked first: putting the record in edit reloads the boxes that are not being typed in.
        m_dirty = true;
        if (!beginChange()) {
            m_dirty = false;
            load(true);
        }
    });
    // The box may outlive its binder and lose focus while the window is being destroyed. m_binder
    // would then be a dangling reference, so the guarded pointer is tested before anything else.
    QPointer<DataBinder> guard(&binder);
    connect(this, &QLineEdit::editingFinished, this, [this, guard] {
        if (!guard || !m_dirty)
            return;
        try {
            flush();
        } catch (const std::exception& e) {
            // A refused text is given up: the dirty mark is cleared and the stored value comes
            // back.
            m_binder.report(e);
            m_dirty = false;
            load(true);
        }
    });
}

// Blank text becomes a null value for every kind of field. Numbers go trimmed to the field, which
// converts them, while plain text keeps its spaces: " 12 " gives "12" for an Integer field and "
// 12 " for a Text field.
QVariant DbLineEdit::typedValue() const
{
    const data::Field* f = field();
    const QString t = text();
    if (t.trimmed().isEmpty())
        return {};
    switch (f ? f->kind() : FieldKind::Text) {
    case FieldKind::Date:
    case FieldKind::DateTime: {
        auto d = parseDate(t, QDate::currentDate().year());
        if (!d)
            throw data::ValidationError(QStringLiteral("« %1 » n'est pas une date valide.").arg(t));
        return *d;
    }
    case FieldKind::Money:
    case FieldKind::Float:
    case FieldKind::Integer:
        return t.trimmed();
    default:
        return t;
    }
}

void DbLineEdit::flush()
{
    if (!m_dirty)
        return;
    data::Field* f = field();
    if (!f) {
        m_dirty = false;
        return;
    }
    // Both the conversion and setValue can throw. The dirty mark is cleared only after them, so a
    // refused text stays pending and an unforced load does not overwrite it.
    const QVariant v = typedValue();
    f->setValue(v);
    m_dirty = false;
}

void DbLineEdit::load(bool force)
{
    if (m_dirty && !force)
        return;
    const data::Field* f = field();
    QString shown;
    if (f && m_binder.dataset().recNo() >= 0 && !f->isNull()) {
        switch (f->kind()) {
        case FieldKind::Date:
        case FieldKind::DateTime:
            shown = formatDate(f->asDate());
            break;
        case FieldKind::Float:
            // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is shown as 0.3 and not
            // as 0.30000000000000004.
            shown = QString::number(f->asDouble(), 'g', 15);
            break;
        default:
            shown = f->asString();
        }
    }
    m_loading = true;
    // Typing stops at the field's size. A size of 0 sets no limit.
    if (f && f->kind() == FieldKind::Text && f->size() > 0)
        setMaxLength(f->size());
    // setText moves the cursor and clears the selection and the undo history, so it is skipped
    // when the text is the same.
    if (text() != shown)
        setText(shown);
    m_loading = false;
    m_dirty = false;
    // Worked out again on each load, since a field that was missing while the dataset was closed
    // may now exist.
    applyReadOnly(m_binder.isReadOnly());
}

void DbLineEdit::applyReadOnly(bool readOnly)
{
    const data::Field* f = field();
    setReadOnly(readOnly || !f || f->isReadOnly());
}

// ---------------------------------------------------------------- DbMemo

DbMemo::DbMemo(DataBinder& binder, const QString& column, QWidget* parent)
    : QPlainTextEdit(parent), BoundEditor(binder, column)
{
    setObjectName(column);
    setTabChangesFocus(true);
    // Unlike textEdited, textChanged also fires for setPlainText. Without the m_loading test,
    // merely showing a record would put it in edit.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading)
            return;
        m_dirty = true;
        if (!beginChange()) {
            m_dirty = false;
            load(true);
        }
    });
}

void DbMemo::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    // Exceptions must not leave a Qt event handler, so a refusal is reported here and the stored
    // text is shown again.
    try {
        flush();
    } catch (const std::exception& ex) {
        m_binder.report(ex);
        m_dirty = false;
        load(true);
    }
}

void DbMemo::flush()
{
    if (!m_dirty)
        return;
    if (data::Field* f = field()) {
        const QString t = toPlainText();
        // Only a truly empty memo is stored as null; spaces alone are kept as text, unlike in
        // DbLineEdit.
        f->setValue(t.isEmpty() ? QVariant() : QVariant(t));
    }
    m_dirty = false;
}

void DbMemo::load(bool force)
{
    if (m_dirty && !force)
        return;
    const data::Field* f = field();
    const QString shown = f && m_binder.dataset().recNo() >= 0 ? f->asString() : QString();
    m_loading = true;
    if (toPlainText() != shown)
        setPlainText(shown);
    m_loading = false;
    m_dirty = false;
    setReadOnly(m_binder.isReadOnly() || !f || f->isReadOnly());
}

// ---------------------------------------------------------------- DbCheckBox

namespace {
// Compares as text, so an integer 1 matches "1". A null first value matches nothing, which leaves
// a check box unticked for a NULL field.
bool sameText(const QVariant& a, const QVariant& b)
{
    return !a.isNull() && a.toString() == b.toString();
}
} // namespace

DbCheckBox::DbCheckBox(DataBinder& binder, const QString& column, const QString& caption, QVariant checked,
                       QVariant unchecked, QWidget* parent)
    : QCheckBox(caption, parent), BoundEditor(binder, column), m_checked(std::move(checked)),
      m_unchecked(std::move(unchecked))
{
    setObjectName(column);
    connect(this, &QCheckBox::clicked, this, [this](bool on) {
        if (m_loading)
            return;
        // The box has already toggled itself when clicked arrives, so a refusal must reload it to
        // take the tick back.
        if (!beginChange()) {
            load(true);
            return;
        }
        try {
            field()->setValue(on ? m_checked : m_unchecked);
        } catch (const std::exception& e) {
            m_binder.report(e);
        }
        // Reloaded after success too, so the box shows the value the field ended up with.
        load(true);
    });
}

void DbCheckBox::load(bool)
{
    const data::Field* f = field();
    m_loading = true;
    // Any value other than the checked one shows as unticked: with 1 and 0, a stored 2 looks like
    // 0.
    setChecked(f && m_binder.dataset().recNo() >= 0 && sameText(f->value(), m_checked));
    m_loading = false;
}

// ---------------------------------------------------------------- DbComboBox

DbComboBox::DbComboBox(DataBinder& binder, const QString& column, const QStringList& items, QWidget* parent)
    : QComboBox(parent), BoundEditor(binder, column), m_items(items)
{
    setObjectName(column);
    addItems(items);
    // activated comes from the user's choice, not from setCurrentIndex. It also fires when the
    // same entry is picked again, which still puts the row in edit.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_loading)
            return;
        const QString chosen = itemText(index);
        if (!beginChange()) {
            load(true);
            return;
        }
        try {
            field()->setValue(chosen);
        } catch (const std::exception& e) {
            m_binder.report(e);
        }
        load(true);
    });
}

void DbComboBox::load(bool)
{
    const data::Field* f = field();
    const QString v = f && m_binder.dataset().recNo() >= 0 ? f->asString() : QString();
    m_loading = true;
    // An empty value selects nothing. findText is exact and case-sensitive here, so "oui" does not
    // find "Oui".
    int index = v.isEmpty() ? -1 : findText(v);
    if (index < 0 && !v.isEmpty()) {
        // A stored value outside the list stays visible; the list itself offers only its entries.
        addItem(v);
        index = count() - 1;
    }
    setCurrentIndex(index);
    m_loading = false;
}

// ---------------------------------------------------------------- DbRadioGroup

DbRadioGroup::DbRadioGroup(DataBinder& binder, const QString& column, const QString& caption,
                           const QList<QPair<QString, QVariant>>& choices, QWidget* parent)
    : QGroupBox(caption, parent), BoundEditor(binder, column), m_group(new QButtonGroup(this))
{
    setObjectName(column);
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < choices.size(); ++i) {
        auto* b = new QRadioButton(choices[i].first, this);
        // The button's id is its position in m_values; the click handler and button() both rely on
        // the two staying aligned.
        m_group->addButton(b, i);
        m_values << choices[i].second;
        layout->addWidget(b);
    }
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        if (m_loading)
            return;
        if (!beginChange()) {
            load(true);
            return;
        }
        try {
            field()->setValue(m_values[id]);
        } catch (const std::exception& e) {
            m_binder.report(e);
        }
        load(true);
    });
}

// When two choices have the same text, the first one wins. Null means that no choice has this
// value.
QAbstractButton* DbRadioGroup::button(const QVariant& value) const
{
    for (int i = 0; i < m_values.size(); ++i)
        if (sameText(m_values[i], value))
            return m_group->button(i);
    return nullptr;
}

void DbRadioGroup::load(bool)
{
    const data::Field* f = field();
    const QVariant v = f && m_binder.dataset().recNo() >= 0 ? f->value() : QVariant();
    m_loading = true;
    // An exclusive group does not let its checked button be unchecked. Lifting the rule for a
    // moment allows no button to be checked when the value matches no choice.
    m_group->setExclusive(false);
    for (QAbstractButton* b : m_group->buttons())
        b->setChecked(false);
    m_group->setExclusive(true);
    if (QAbstractButton* b = button(v))
        b->setChecked(true);
    m_loading = false;
}

// ---------------------------------------------------------------- DataBinder

DataBinder::DataBinder(data::Dataset& ds, UserInteraction& ui, QObject* parent)
    : QObject(parent), m_ds(ds), m_ui(ui)
{
    // A move to another row forces the reload: text still pending for the old row is dropped
    // rather than written into the new one. Flush before moving to keep it.
    connect(&ds, &data::Dataset::currentChanged, this, [this](int) { reload(true); });
    connect(&ds, &data::Dataset::resetDone, this, [this] { reload(true); });
    // A change within the current row, such as a rule filling another field, reloads without
    // force, so text being typed survives.
    connect(&ds, &data::Dataset::rowChanged, this, [this](int row) {
        if (row == m_ds.recNo())
            reload(false);
    });
    // Back in browse after a cancel: what was typed is gone with the edit.
    connect(&ds, &data::Dataset::stateChanged, this,
            [this] { reload(m_ds.state() == data::DatasetState::Browse || !m_ds.isActive()); });
}

// The binder keeps a plain pointer and does not own the box, which must stay alive as long as the
// binder can reload it.
void DataBinder::add(BoundEditor* editor)
{
    m_editors.push_back(editor);
    editor->applyReadOnly(m_readOnly);
    editor->load(true);
}

DbLineEdit* DataBinder::lineEdit(const QString& field, QWidget* parent)
{
    auto* e = new DbLineEdit(*this, field, parent);
    add(e);
    return e;
}

DbMemo* DataBinder::memo(const QString& field, QWidget* parent)
{
    auto* e = new DbMemo(*this, field, parent);
    add(e);
    return e;
}

DbCheckBox* DataBinder::checkBox(const QString& field, const QString& caption, QVariant checked,
                                 QVariant unchecked, QWidget* parent)
{
    auto* e = new DbCheckBox(*this, field, caption, std::move(checked), std::move(unchecked), parent);
    add(e);
    return e;
}

DbComboBox* DataBinder::comboBox(const QString& field, const QStringList& items, QWidget* parent)
{
    auto* e = new DbComboBox(*this, field, items, parent);
    add(e);
    return e;
}

DbRadioGroup* DataBinder::radioGroup(const QString& field, const QString& caption,
                                     const QList<QPair<QString, QVariant>>& choices, QWidget* parent)
{
    auto* e = new DbRadioGroup(*this, field, caption, choices, parent);
    add(e);
    return e;
}

QWidget* DataBinder::editor(const QString& field) const
{
    // When several boxes show the same field, the first one registered is returned.
    for (BoundEditor* e : m_editors)
        if (e->fieldName().compare(field, Qt::CaseInsensitive) == 0)
            return e->widget();
    return nullptr;
}

void DataBinder::flush()
{
    // Boxes are written in the order they were added. A refusal stops the loop: earlier texts are
    // already in their fields, later ones stay pending.
    for (BoundEditor* e : m_editors)
        e->flush();
}

void DataBinder::reload(bool force)
{
    for (BoundEditor* e : m_editors)
        e->load(force);
}

void DataBinder::setReadOnly(bool readOnly)
{
    // beginChange reads this flag too, so a change is refused even if a widget still accepts
    // input.
    m_readOnly = readOnly;
    applyReadOnly();
}

void DataBinder::applyReadOnly()
{
    for (BoundEditor* e : m_editors)
        e->applyReadOnly(m_readOnly);
}

void DataBinder::report(const std::exception& e)
{
    if (auto* v = dynamic_cast<const data::ValidationError*>(&e))
        m_ui.warn(v->message());
    else if (auto* d = dynamic_cast<const db::DatabaseError*>(&e))
        m_ui.warn(d->message());
    else
        m_ui.warn(QString::fromUtf8(e.what()));
}

} // namespace vorta::widgets
