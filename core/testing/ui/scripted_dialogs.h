#pragma once
// Drives the program's modal dialogs without their event loop: each dialog the program shows is
// handed to the next step of the script, which fills it through its controls and presses its
// buttons; the dialog's result is what the step left (rejected when it set none).
#include <QDialog>
#include <QStringList>
#include <deque>
#include <functional>

namespace vorta::test {

class DialogScript
{
public:
    using Step = std::function<void(QDialog&)>;

    void then(Step step) { m_steps.push_back(std::move(step)); }
    bool done() const { return m_steps.empty(); }

    // Object names of the dialogs shown, in order.
    QStringList shown;

    // Shows `dialog` to the next step; a dialog with no step left is rejected.
    int run(QDialog& dialog)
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

    // The script as a modal runner (`int(QDialog&)`), for screens that take one.
    std::function<int(QDialog&)> runner()
    {
        return [this](QDialog& d) { return run(d); };
    }

private:
    std::deque<Step> m_steps;
};

// The script behind an interface of the program that shows dialogs through a virtual
// `int run(QDialog&)` (the main window's DialogRunner).
template <class Runner> class ScriptedRunner : public Runner, public DialogScript
{
public:
    int run(QDialog& dialog) override { return DialogScript::run(dialog); }
};

} // namespace vorta::test
