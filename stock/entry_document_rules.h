#pragma once
// The field rules every entry document shares on the data module's datasets (`ENTET_ENTREES`,
// `ENTREES`): the defaults of a new header and of a new line, the copy of the header into its lines,
// the article's figures copied into a line, the line's arithmetic (EntryLineRules: discount, net
// price, amounts, landed cost, packs, import costing), the article's last purchase price and the
// lines deleted with their header. Other entries, purchases and production outputs are written
// through them; the purchase header's totals are the purchases' own rules.
#include "core/common/clock.h"
#include "core/money/money.h"
#include "stock/entry_line_costing.h"

#include <QString>
#include <functional>

namespace vorta {
class TDM;
}

namespace vorta::stock {

struct EntryRulesDeps
{
    const Clock* clock = nullptr;      // "today" of a header without an earlier one of its kind
    std::function<QString()> userName; // written to UTILISATEUR
};

void installEntryDocumentRules(TDM& dm, const EntryRulesDeps& deps);

} // namespace vorta::stock
