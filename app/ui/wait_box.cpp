#include "app/ui/wait_box.h"

#include <QApplication>
#include <QMessageBox>

namespace vorta {

WaitBox::WaitBox(QWidget* parent, const QString& text)
    : m_box(std::make_unique<QMessageBox>(
          QMessageBox::NoIcon, QString::fromUtf8(kWaitCaption), text, QMessageBox::NoButton, parent,
          Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint))
{
    m_box->setObjectName(QStringLiteral("WaitBox"));
    m_box->setModal(false);
    m_box->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_cursor = true;
    // The box must be drawn before the step blocks the event loop.
    QApplication::processEvents();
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
    if (m_box && m_box->isVisible())
        m_box->hide();
}

bool WaitBox::isShown() const
{
    return m_box && m_box->isVisible();
}

bool AfterWaitInteraction::confirm(const QString& message, const QString& caption)
{
    m_wait.close();
    return m_ui.confirm(message, caption);
}

void AfterWaitInteraction::inform(const QString& message, const QString& caption)
{
    m_wait.close();
    m_ui.inform(message, caption);
}

void AfterWaitInteraction::warn(const QString& message, const QString& caption)
{
    m_wait.close();
    m_ui.warn(message, caption);
}

void AfterWaitInteraction::error(const QString& message, const QString& caption)
{
    m_wait.close();
    m_ui.error(message, caption);
}

int AfterWaitInteraction::choose(const QString& message, const QStringList& choices, const QString& caption)
{
    m_wait.close();
    return m_ui.choose(message, choices, caption);
}

QString AfterWaitInteraction::askText(const QString& prompt, const QString& initial, bool* ok, bool password)
{
    m_wait.close();
    return m_ui.askText(prompt, initial, ok, password);
}

} // namespace vorta
