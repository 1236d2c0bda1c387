#pragma once
// The print menus of the lot sales list and of the lot sale entry: a shorter menu than the sales
// list's, over the same layouts (the lot columns come with the printer's lot mode, not with the
// menu). The list's invoice menu holds the period lists and recaps, the invoice models to preview,
// printer and PDF, the delivery-note models and the vouchers; its delivery-note menu the note models
// in the three destinations. The entry's menus preview the document being typed as it stands.
#include "sales/printing/print_menus.h"

#include <optional>

namespace vorta::sales {

// The lot sales list's print menu of `kind`: 1 invoices ("AdvPopupMenu1"), 2 delivery notes
// ("AdvPopupMenu4"); none for any other kind.
std::optional<PrintMenu> lotListPrintMenu(int kind);

// The lot sale entry's print menu of `kind` (1 invoices, 2 delivery notes; none otherwise): every
// command previews the entry's document with its lines and VAT footer as the screen holds them.
std::optional<PrintMenu> lotEntryPrintMenu(int kind);

} // namespace vorta::sales
