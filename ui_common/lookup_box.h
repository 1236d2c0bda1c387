#pragma once
// A box choosing a row of a list dataset for a key field of another dataset (a document's customer,
// an article's family...). It shows the list's display column; typing "+" in it is swallowed and
// opens the list modally through the picker given by the caller (the master-data screen, where the
// user may create a row); when the picker returns, the list's current row (the created one, or
// the one the user moved to) goes into the key field.
#include "ui_common/db_widgets.h"

#include <QComboBox>
#include <functional>

namespace vorta::widgets {

class LookupBox : public QComboBox, public BoundEditor
{
    Q_OBJECT
public:
    LookupBox(DataBinder& binder, const QString& keyField, data::Dataset& list, const QString& listKey,
              const QString& listDisplay, QWidget* parent = nullptr);

    // What "+" opens; it returns once the list is closed, false when the list was not opened (no
    // right), so that the field is left alone. No picker: "+" is only swallowed.
    void setPicker(std::function<bool()> picker) { m_picker = std::move(picker); }
    data::Dataset& list() const { return m_list; }

    void load(bool force) override;
    QWidget* widget() override { return this; }
    void applyReadOnly(bool readOnly) override { setEnabled(!readOnly); }

public slots:
    // What "+" does: opens the picker, then puts the list's current row into the key field.
    void pick();

signals:
    void picked();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void refreshItems();
    data::Dataset& m_list;
    QString m_listKey, m_listDisplay;
    std::function<bool()> m_picker;
    bool m_loading = false;
};

// The same "+" on a box that is not bound to a field (an editable box of the weighing screens, whose
// line edit takes the keys): "+" typed in it is swallowed and runs `pick`, which opens the list and
// puts the row chosen there into the box.
void pickOnPlus(QComboBox& box, std::function<void()> pick);

} // namespace vorta::widgets
