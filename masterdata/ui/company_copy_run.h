#pragma once
// The copy of third parties or articles from another company file as the lists run it: the company
// chosen, a progress window that can stop the copy, the result told.
#include "masterdata/company_copy.h"

namespace vorta::widgets {
class Screen;
}

namespace vorta::masterdata::ui {

// Chooses the other company through `choose` (mode 2 third parties, 3 articles), copies with a
// progress window over `screen` into `target` (the transaction the list saves in), commits it, and
// says in the status bar how many rows came; failures are shown by the screen. True when rows were
// copied (the caller reopens its list).
bool runCompanyCopy(widgets::Screen& screen, db::Transaction& target, const OtherCompanyChooser& choose,
                    CopyKind kind, int mode);

} // namespace vorta::masterdata::ui
