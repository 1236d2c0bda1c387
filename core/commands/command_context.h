#pragma once
// What a subsystem's menu commands are given when the composition root registers them: the data
// module, the way they ask and tell the user, the clock, the window their screens belong to and how
// a screen is shown modally, and accessors for what is known only once a command runs (who is
// logged in, the user's rights, the open company file).
#include "core/commands/login_state.h"
#include "core/commands/rights.h"

#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace vorta {

class TDM;
class Clock;
class UserInteraction;

// The open company file as a command finds it.
struct OpenCompany
{
    QString code;          // its code; empty when no company file is open
    QString archiveFolder; // the path builder's archive folder ("Net_Dir")
};

struct CommandContext
{
    TDM* dm = nullptr;
    UserInteraction* ui = nullptr;
    const Clock* clock = nullptr;
    QString programFolder;     // settings files beside the program
    QWidget* parent = nullptr; // owner of the screens the commands open
    // Shows a screen modally and answers its result; the screens it opens go the same way.
    std::function<int(QDialog&)> runModal;
    std::function<LoginState()> login;
    // The logged-in user's rights per screen number.
    RightsLookup rights;
    std::function<OpenCompany()> company;
};

} // namespace vorta
