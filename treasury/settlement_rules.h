#pragma once
// The data module's rules on the settlement rows (`REGLT_TIERS`), whoever writes them (the
// settlement entry, the sales entry's payment row): a new row carries the logged-in user and no
// discount; choosing a third party copies its name into the row.
#include <QString>
#include <functional>

namespace vorta {
class TDM;
}

namespace vorta::treasury {

void installSettlementRules(TDM& dm, std::function<QString()> userName);

} // namespace vorta::treasury
