#include "app/ui/wait_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>

namespace vorta {

namespace {

// Each step spans this many units of the bar, so that a counted step moves it smoothly.
constexpr int kStepUnits = 100;

} // namespace

StepsBox::StepsBox(QWidget* parent, const QString& title, int steps)
    : m_dialog(std::make_unique<QProgressDialog>(parent,
                                                 Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)),
      m_steps(steps)
{
    m_dialog->setObjectName(QStringLiteral("StepsBox"));
    m_dialog->setWindowTitle(title);
    m_dialog->setCancelButton(nullptr);
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumDuration(0);
    m_dialog->setMinimumWidth(360);
    m_dialog->setRange(0, steps * kStepUnits);
    m_dialog->setValue(0);
}

StepsBox::~StepsBox()
{
    close();
}

void StepsBox::show(int step, const QString& caption, int done, int total)
{
    // A counted step reports every statement; redrawing a few times a second is enough.
    if (m_dialog->isVisible() && caption == m_dialog->labelText() && done < total && m_shown.isValid() &&
        m_shown.elapsed() < 40)
        return;
    m_shown.start();
    if (!m_dialog->isVisible())
        m_dialog->show();
    m_dialog->setLabelText(caption);
    const int within = total > 0 ? int(qint64(done) * kStepUnits / total) : 0;
    m_dialog->setValue(qBound(0, step * kStepUnits + within, m_steps * kStepUnits));
    // The task runs on this thread: the box is drawn and the windows repainted only here.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void StepsBox::close()
{
    if (!m_dialog || !m_dialog->isVisible())
        return;
    m_dialog->hide();
    // The window the box stood over takes the keyboard back: nothing else gives it back when the
    // box was the active window.
    if (QWidget* under = m_dialog->parentWidget())
        under->window()->activateWindow();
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

QString AfterWaitInteraction::askText(const QString& prompt, const QString& initial, bool* ok, bool password,
                                      const QString& caption)
{
    m_wait.close();
    return m_ui.askText(prompt, initial, ok, password, caption);
}

} // namespace vorta
