#pragma once
// UserInteraction through message boxes, parented to the window in front.
#include "core/common/user_interaction.h"

namespace vorta {

class MessageBoxInteraction : public UserInteraction
{
public:
    bool confirm(const QString& message, const QString& caption = {}) override;
    void inform(const QString& message, const QString& caption = {}) override;
    void warn(const QString& message, const QString& caption = {}) override;
    void error(const QString& message, const QString& caption = {}) override;
    int choose(const QString& message, const QStringList& choices, const QString& caption = {}) override;
    QString askText(const QString& prompt, const QString& initial, bool* ok, bool password = false) override;
};

} // namespace vorta
