#include "weighbridge/ui/weighbridge_boxes.h"

#include <QComboBox>
#include <QCompleter>
#include <QLabel>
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

namespace {

QString indicatorStyle(bool answering, int fontPx)
{
    // The state in words is longer than a weight: smaller, so that it fits the panel.
    return answering ? QStringLiteral("QLabel { background: black; color: #30ff30; font-size: %1px; "
                                      "font-weight: bold; }")
                           .arg(fontPx)
                     : QStringLiteral("QLabel { background: black; color: #ff4040; font-size: %1px; "
                                      "font-weight: bold; }")
                           .arg(fontPx * 3 / 5);
}

} // namespace

QLabel* makeIndicator(QWidget* parent, int width, int height, int fontPx)
{
    auto* panel = new QLabel(QStringLiteral("0"), parent);
    panel->setObjectName(QStringLiteral("indicateur_panel"));
    panel->setAlignment(Qt::AlignCenter);
    // A fixed size: a new reading repaints the panel alone, never lays the window out again.
    panel->setFixedSize(width, height);
    panel->setProperty("fontPx", fontPx);
    panel->setProperty("answering", true);
    panel->setStyleSheet(indicatorStyle(true, fontPx));
    return panel;
}

void showOnIndicator(QLabel* panel, const ScaleReading& reading)
{
    // The style sheet is set again only when the state changes: readings come several times a second.
    if (panel->property("answering").toBool() != reading.answering()) {
        panel->setProperty("answering", reading.answering());
        panel->setStyleSheet(indicatorStyle(reading.answering(), panel->property("fontPx").toInt()));
    }
    panel->setText(reading.caption());
}

} // namespace vorta::weighbridge::ui
