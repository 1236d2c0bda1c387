#pragma once
// How logic asks and tells the user without opening a dialog itself: screens implement it with
// message boxes, tests with scripted answers. Texts are the program's French messages.
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace vorta {

// Raised where the user stopped an operation (a question answered No): the operation is abandoned
// and nothing more is shown.
class Cancelled : public std::runtime_error
{
public:
    Cancelled() : std::runtime_error("cancelled by the user") {}
};

class UserInteraction
{
public:
    virtual ~UserInteraction() = default;
    // Yes/No question; true for Yes.
    virtual bool confirm(const QString& message, const QString& caption = {}) = 0;
    virtual void inform(const QString& message, const QString& caption = {}) = 0;
    virtual void warn(const QString& message, const QString& caption = {}) = 0;
    virtual void error(const QString& message, const QString& caption = {}) { warn(message, caption); }
    // One of several choices; returns its index, -1 when cancelled.
    virtual int choose(const QString& message, const QStringList& choices, const QString& caption = {}) = 0;
    // A short note of what was just done ("Client enregistré"), shown where it does not interrupt
    // the user (the main window's status bar); nowhere by default.
    virtual void status(const QString& message) { Q_UNUSED(message); }
    // A line of text; empty optional-like result: `ok` false when cancelled. The caption is the
    // question's own title, the program's name when empty.
    virtual QString askText(const QString& prompt, const QString& initial, bool* ok, bool password = false,
                            const QString& caption = {})
    {
        Q_UNUSED(prompt);
        Q_UNUSED(password);
        Q_UNUSED(caption);
        if (ok)
            *ok = false;
        return initial;
    }
};

} // namespace vorta
