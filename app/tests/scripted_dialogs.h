#pragma once
// Drives the program's dialogs without their event loop: each dialog the program shows is handed to
// the next step of the script, which fills it through its controls and presses its buttons.
#include "app/ui/dialog_runner.h"

#include <QStringList>
#include <deque>
#include <functional>

namespace vorta::test {

class ScriptedDialogs : public DialogRunner
{
public:
    using Step = std::function<void(QDialog&)>;
    void then(Step step) { m_steps.push_back(std::move(step)); }
    bool done() const { return m_steps.empty(); }

    // Names of the dialogs shown, in order.
    QStringList shown;

    int run(QDialog& dialog) override
    {
        shown << dialog.objectName();
        if (m_steps.empty())
            return QDialog::Rejected;
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        dialog.setResult(QDialog::Rejected);
        step(dialog);
        return dialog.result();
    }

private:
    std::deque<Step> m_steps;
};

} // namespace vorta::test
