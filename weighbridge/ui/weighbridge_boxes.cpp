#include "weighbridge/ui/weighbridge_boxes.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>

namespace vorta::weighbridge::ui {

QVariant chosenKey(const QComboBox* box)
{
    const int index = box->findText(box->currentText().trimmed(), Qt::MatchFixedString);
    if (box->currentText().trimmed().isEmpty() || index < 0)
        return {};
    return box->itemData(index);
}

void chooseKey(QComboBox* box, const QVariant& key)
{
    const int index = key.isNull() ? -1 : box->findData(key);
    box->setCurrentIndex(index);
    if (index < 0)
        box->setEditText(QString());
}

// Items "text" with their key from a statement of two columns: the key, then the text.
void fillKeyBox(QComboBox* box, db::Transaction& tr, const QString& sql, const QVariantMap& params)
{
    const QVariant kept = chosenKey(box);
    box->blockSignals(true);
    box->clear();
    db::Query q(tr, sql);
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        q.bind(it.key(), it.value());
    q.open();
    while (q.next())
        box->addItem(q.value(1).toString(), q.value(0));
    chooseKey(box, kept);
    box->blockSignals(false);
}

QComboBox* makeLookupBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->completer()->setCompletionMode(QCompleter::PopupCompletion);
    box->completer()->setFilterMode(Qt::MatchContains);
    box->setMinimumWidth(200);
    return box;
}

QLineEdit* makeNumberBox(QWidget* parent, const char* name, bool readOnly)
{
    auto* box = new QLineEdit(QStringLiteral("0"), parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(readOnly);
    box->setAlignment(Qt::AlignRight);
    return box;
}

} // namespace vorta::weighbridge::ui
