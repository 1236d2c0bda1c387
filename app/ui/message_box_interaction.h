#pragma once
// UserInteraction through message boxes, parented to the window in front; the notes of what was
// done go to the main window's status bar for a few seconds.
#include "core/common/user_interaction.h"

#include <QPointer>
#include <QStatusBar>

namespace vorta {

class MessageBoxInteraction : public UserInteraction
{
public:
    bool confirm(const QString& message, const QString& caption = {}) override;
    void inform(const QString& message, const QString& caption = {}) override;
    void warn(const QString& message, const QString& caption = {}) override;
    void error(const QString& message, const QString& caption = {}) override;
    int choose(const QString& message, const QStringList& choices, const QString& caption = {}) override;
    QString askText(const QString& prompt, const QString& initial, bool* ok, bool password = false,
                    const QString& caption = {}) override;
    void status(const QString& message) override;

    // Where status() writes; none: the notes are dropped.
    void showStatusIn(QStatusBar* bar) { m_statusBar = bar; }

private:
    QPointer<QStatusBar> m_statusBar;
};

} // namespace vorta
