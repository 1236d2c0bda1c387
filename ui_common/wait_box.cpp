#include "ui_common/wait_box.h"

#include <QApplication>
#include <QMessageBox>

namespace vorta::widgets {

WaitBox::WaitBox(QWidget* parent, const QString& text)
    : m_box(std::make_unique<QMessageBox>(
          QMessageBox::NoIcon, QString::fromUtf8(kWaitCaption), text, QMessageBox::NoButton, parent,
          Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint))
{
    m_box->setObjectName(QStringLiteral("WaitBox"));
    // A message box shown without a button gets an "OK" of its own, which would close the box while
    // the step goes on: a hidden one stands in its place.
    m_box->addButton(QMessageBox::Ok)->hide();
    m_active = QApplication::activeWindow();
    m_box->setModal(false);
    // It only tells: the window being worked in keeps the keyboard.
    m_box->setAttribute(Qt::WA_ShowWithoutActivating);
    m_box->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_cursor = true;
    // The box must be drawn before the step blocks the event loop. What the user typed or clicked
    // meanwhile waits for the step to end: run here, it would act inside the step (a key reaching the
    // grid whose lines the step is reopening).
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

WaitBox::~WaitBox()
{
    close();
}

void WaitBox::close()
{
    if (m_cursor) {
        QApplication::restoreOverrideCursor();
        m_cursor = false;
    }
    if (m_box && m_box->isVisible()) {
        m_box->hide();
        if (m_active && QApplication::activeWindow() != m_active)
            m_active->activateWindow();
    }
}

bool WaitBox::isShown() const
{
    return m_box && m_box->isVisible();
}

} // namespace vorta::widgets
