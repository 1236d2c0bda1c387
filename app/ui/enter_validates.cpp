/*
 * Catches Enter in the last box before a button and turns it into a click on that button. The
 * filter belongs to the box and dies with it, while the button is held weakly.
 */
#include "app/ui/enter_validates.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

namespace vorta {

namespace {

class EnterClicks : public QObject
{
public:
    EnterClicks(QPushButton* button, QObject* parent) : QObject(parent), m_button(button) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        if (m_button && m_button->isEnabled() && m_button->isVisibleTo(m_button->window()))
            m_button->click();
        // Enter is swallowed even when the button can't be clicked, so the focus stays put.
        return true;
    }

private:
    QPointer<QPushButton> m_button;
};

} // namespace

void validateOnEnter(QPushButton* button)
{
    button->setDefault(true);
    // Walks the tab order backwards: with name, password, OK, the password box gets the filter.
    for (QWidget* w = button->previousInFocusChain(); w && w != button; w = w->previousInFocusChain()) {
        if (w == button->window())
            break;
        if (!(w->focusPolicy() & Qt::TabFocus) || qobject_cast<QAbstractButton*>(w))
            continue;
        // Installed last, so it sees Enter before the filter that would move the focus on.
        w->installEventFilter(new EnterClicks(button, w));
        break;
    }
}

} // namespace vorta
