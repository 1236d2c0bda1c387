#pragma once
// What the treasury screens are given by whoever opens them: what every document screen is given,
// and the printer the cheques go to.
#include "core/report/document.h"
#include "documents/check_result.h"
#include "ui_common/db_widgets.h"
#include "ui_common/screen_context.h"

#include <functional>

namespace vorta::treasury::ui {

struct TreasuryScreenContext : widgets::ScreenContext
{
    // Cheques go straight to a printer, without a dialog; none: the system's default printer.
    std::function<void(const report::Document&)> chequePrinter;
};

// "Valider" of a treasury entry: the boxes' pending texts into their fields, then the entry's own
// validation; `stored` is set once it stored the row.
template <class Entry>
std::function<documents::CheckResult()> storingValidation(widgets::DataBinder& binder, Entry& entry,
                                                          bool& stored)
{
    return [&binder, &entry, &stored] {
        binder.flush();
        const documents::CheckResult saved = entry.validate();
        if (saved.ok)
            stored = true;
        return saved;
    };
}

} // namespace vorta::treasury::ui
