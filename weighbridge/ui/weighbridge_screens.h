#pragma once
// What the weighing screens are given by the command that opens them: what every document screen is
// given, the scale's settings file and the ways a ticket reaches the printer.
#include "core/report/document.h"
#include "ui_common/screen_context.h"

#include <QString>
#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace vorta::weighbridge::ui {

struct WeighbridgeScreenContext : widgets::ScreenContext
{
    // "Comport.ini"; empty: the one in the program's folder.
    QString comportIni;
    // Pause between a request to the serial scale and the read of its answer.
    int answerWait = 100;
    // A scale server's silence before the screens say it is not answering, and the pause before each
    // new attempt to reach it (milliseconds); empty: the link's own.
    std::optional<std::pair<int, int>> tcpTimings;
    // Sends a laid-out ticket to the printer `copies` times; empty: the preview (showPrint), with its
    // printer dialog and PDF file.
    std::function<void(const report::Document& ticket, int copies)> printTicket;
    // The treasury-account list when a payment mode names no account: the account chosen, or none.
    // Empty: the accounts list of pickList, the account it ends on.
    std::function<std::optional<int>(QWidget* parent)> chooseAccount;

    QString comportIniPath() const;
};

// The quarry sale over `parent` for a sales list of kind `kind` (its BPESEE button), shown modally.
void showQuarrySale(const WeighbridgeScreenContext& context, int kind, QWidget* parent);

} // namespace vorta::weighbridge::ui
