#pragma once
// The footers of the document lists: the count and sums documents::footerText asks the server for over
// the list's whole select (period, named lines, grid filter), so that a list of many documents still
// opens on its first rows only and its footer still counts them all.
#include "documents/list_totals.h"

class QLabel;

namespace vorta::widgets {

using FooterTotals = documents::ListTotals;

// The count and sums of the list's whole select as it stands.
inline FooterTotals footerTotals(const data::Dataset& list, const QStringList& columns)
{
    return documents::listTotals(list, columns);
}

// Shows the footer `spec` of `list` on `label`; a footer that cannot be summed shows why and leaves the
// list usable.
void showFooter(QLabel& label, const data::Dataset& list, const documents::FooterSpec& spec);

} // namespace vorta::widgets
