/*
 * Keeps a combo box in step with a list dataset on one side and a bound key field on the other.
 * refreshItems rebuilds the items with their keys as data, load selects the item matching the
 * field, and a change in the list runs both. A choice by the user or through pick is written to
 * the field only if beginChange allows it, and load then brings the box back to what the field
 * holds. m_loading is set while the box changes itself, and the activated handler does nothing
 * meanwhile.
 */
#include "ui_common/lookup_box.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace vorta::widgets {

LookupBox::LookupBox(DataBinder& binder, const QString& keyColumn, data::Dataset& list,
                     const QString& listKey, const QString& listDisplay, QWidget* parent)
    : QComboBox(parent), BoundEditor(binder, keyColumn), m_list(list), m_listKey(listKey),
      m_listDisplay(listDisplay)
{
    setObjectName(keyColumn);
    auto follow = [this] {
        refreshItems();
        load(true);
    };
    connect(&list, &data::Dataset::resetDone, this, follow);
    connect(&list, &data::Dataset::rowsInserted, this, follow);
    connect(&list, &data::Dataset::rowRemoved, this, follow);
    connect(&list, &data::Dataset::rowChanged, this, follow);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (m_loading)
            return;
        const QVariant key = itemData(index);
        // When the change is refused, the box already shows the new item, so load puts the field's
        // own value back.
        if (!beginChange()) {
            load(true);
            return;
        }
        try {
            field()->setValue(key);
        } catch (const std::exception& e) {
            m_binder.report(e);
        }
        load(true);
    });
    refreshItems();
    binder.add(this);
}

// A closed list, or one lacking either column, leaves the box empty. Clearing loses the selection,
// so load has to follow.
void LookupBox::refreshItems()
{
    m_loading = true;
    clear();
    if (m_list.isActive()) {
        m_list.fetchAll();
        const data::Field* key = m_list.findField(m_listKey);
        const data::Field* shown = m_list.findField(m_listDisplay);
        if (key && shown) {
            for (int r = 0; r < m_list.recordCount(); ++r) {
                const QVariant k = m_list.valueAt(r, key->index());
                // A null key could not be told from no choice, so such rows are not offered.
                if (!k.isNull())
                    addItem(m_list.displayTextAt(r, shown->index()), k);
            }
        }
    }
    m_loading = false;
}

void LookupBox::load(bool)
{
    const data::Field* f = field();
    // Without a current record the key counts as null and nothing is selected; the same happens
    // for a key missing from the list.
    const QVariant key = f && m_binder.dataset().recNo() >= 0 ? f->value() : QVariant();
    int index = -1;
    if (!key.isNull())
        for (int i = 0; i < count() && index < 0; ++i)
            if (itemData(i).toLongLong() == key.toLongLong())
                index = i;
    m_loading = true;
    setCurrentIndex(index);
    m_loading = false;
}

void LookupBox::pick()
{
    if (!m_picker || !m_picker())
        return;
    // The picker may have added or renamed rows, so the items are rebuilt before load looks for
    // the key.
    refreshItems();
    if (m_list.isActive() && m_list.recNo() >= 0) {
        const QVariant key = m_list.field(m_listKey).value();
        if (beginChange()) {
            try {
                field()->setValue(key);
            } catch (const std::exception& e) {
                m_binder.report(e);
            }
        }
    }
    load(true);
    // Emitted whenever the picker returned true, even if the field was not changed.
    emit picked();
}

void LookupBox::keyPressEvent(QKeyEvent* e)
{
    // Testing the text rather than the key code catches the "+" of the keypad as well.
    if (e->text() == QLatin1String("+")) {
        e->accept();
        pick();
        return;
    }
    QComboBox::keyPressEvent(e);
}

namespace {

// Swallows "+" typed in the watched object and runs the pick instead.
class PlusFilter : public QObject
{
public:
    PlusFilter(QObject* parent, std::function<void()> pick) : QObject(parent), m_pick(std::move(pick)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->text() == QLatin1String("+")) {
            event->accept();
            m_pick();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_pick;
};

} // namespace

void pickOnPlus(QComboBox& box, std::function<void()> pick)
{
    auto* filter = new PlusFilter(&box, std::move(pick));
    box.installEventFilter(filter);
    // Both objects are watched because either may receive the key. The box must already be
    // editable here, as a line edit created later would not be covered. The filter is a child of
    // the box and is deleted with it.
    if (QLineEdit* edit = box.lineEdit())
        edit->installEventFilter(filter);
}

} // namespace vorta::widgets
