#include "ui_common/enter_moves_focus.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

namespace vorta::widgets {

int titleBarWidth(const QWidget& window)
{
    // What the title bar takes besides the title: the window's icon and its buttons.
    constexpr int kTitleBarExtras = 120;
    return window.fontMetrics().horizontalAdvance(window.windowTitle()) + kTitleBarExtras;
}

QPushButton* namedButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

bool keepsEnter(const QWidget* w)
{
    return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QAbstractItemView*>(w);
}

void EnterMovesFocus::install(QWidget* dialog)
{
    auto* filter = new EnterMovesFocus(dialog);
    for (QWidget* w : dialog->findChildren<QWidget*>())
        w->installEventFilter(filter);
}

bool EnterMovesFocus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || keepsEnter(w))
        return false;
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->click();
        return true;
    }
    // A date box or an editable list holds its own line edit, which follows it in the focus chain and
    // hands the focus back to it: the next control is the first one outside it.
    QWidget* control = w;
    if (QWidget* parent = w->parentWidget(); parent && parent->focusProxy() == w)
        control = parent;
    for (QWidget* next = w->nextInFocusChain(); next && next != w; next = next->nextInFocusChain()) {
        if (next == control || control->isAncestorOf(next))
            continue;
        if ((next->focusPolicy() & Qt::TabFocus) && next->isEnabled() && next->isVisible() &&
            next->window() == w->window()) {
            next->setFocus(Qt::TabFocusReason);
            break;
        }
    }
    return true;
}

} // namespace vorta::widgets
