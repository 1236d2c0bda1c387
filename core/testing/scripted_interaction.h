#pragma once
// The interaction of the tests: answers from a script, records what was said.
#include "core/common/user_interaction.h"

namespace vorta {

class ScriptedInteraction : public UserInteraction
{
public:
    QStringList messages;       // every text shown, in order
    QList<bool> confirmAnswers; // consumed in order; default true when empty
    QList<int> choiceAnswers;   // consumed in order; default 0
    QStringList textAnswers;    // consumed in order; default: cancelled
    QStringList statuses;       // the notes of what was done, in order (not in `messages`)

    bool confirm(const QString& m, const QString& = {}) override
    {
        messages << m;
        return confirmAnswers.isEmpty() ? true : confirmAnswers.takeFirst();
    }
    void inform(const QString& m, const QString& = {}) override { messages << m; }
    void warn(const QString& m, const QString& = {}) override { messages << m; }
    void status(const QString& m) override { statuses << m; }
    int choose(const QString& m, const QStringList&, const QString& = {}) override
    {
        messages << m;
        return choiceAnswers.isEmpty() ? 0 : choiceAnswers.takeFirst();
    }
    QString askText(const QString& prompt, const QString& initial, bool* ok, bool = false,
                    const QString& = {}) override
    {
        messages << prompt;
        if (textAnswers.isEmpty()) {
            if (ok)
                *ok = false;
            return initial;
        }
        if (ok)
            *ok = true;
        return textAnswers.takeFirst();
    }
};

} // namespace vorta
