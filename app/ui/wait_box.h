#pragma once
// The waiting boxes of the long steps: the plain one (ui_common's, here for the automatic backup on
// closing, the backups and restores), the box of a task made of named steps, and the interaction that
// takes the plain box away before it says anything.
#include "core/common/user_interaction.h"
#include "ui_common/wait_box.h"

#include <QElapsedTimer>
#include <QString>
#include <memory>

class QMessageBox;
class QProgressDialog;
class QWidget;

namespace vorta {

// The plain waiting box is the screens' own (ui_common).
using widgets::kWaitCaption;
using widgets::kWaitMessage;
using widgets::WaitBox;

// The waiting box of a long task made of named steps (the creation of a company file): the step under
// way and one bar over every step, redrawn at each report so the window never looks frozen. Modal, so
// nothing else is clicked meanwhile; no cancel button, since a half-made task cannot be stopped.
class StepsBox
{
public:
    StepsBox(QWidget* parent, const QString& title, int steps);
    ~StepsBox();
    StepsBox(const StepsBox&) = delete;
    StepsBox& operator=(const StepsBox&) = delete;

    // Shows `caption` as step `step` (from 0) with `done` of `total` of its work behind it (0 of 0:
    // just begun), then lets the window events run.
    void show(int step, const QString& caption, int done = 0, int total = 0);
    void close();
    QProgressDialog* dialog() const { return m_dialog.get(); }

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    int m_steps;
    QElapsedTimer m_shown;
};

// What a long step says goes through this: the waiting box is closed first, so that a message is
// never hidden behind a box that stays on top.
class AfterWaitInteraction : public UserInteraction
{
public:
    AfterWaitInteraction(WaitBox& wait, UserInteraction& ui) : m_wait(wait), m_ui(ui) {}

    bool confirm(const QString& message, const QString& caption = {}) override;
    void inform(const QString& message, const QString& caption = {}) override;
    void warn(const QString& message, const QString& caption = {}) override;
    void error(const QString& message, const QString& caption = {}) override;
    int choose(const QString& message, const QStringList& choices, const QString& caption = {}) override;
    QString askText(const QString& prompt, const QString& initial, bool* ok, bool password = false,
                    const QString& caption = {}) override;
    // A note in the status bar hides nothing: the waiting box stays.
    void status(const QString& message) override { m_ui.status(message); }

private:
    WaitBox& m_wait;
    UserInteraction& m_ui;
};

} // namespace vorta
