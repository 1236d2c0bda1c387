#include "treasury/settlement_rules.h"

#include "core/dm/tdm.h"
#include "core/money/money.h"

namespace vorta::treasury {

using data::Dataset;
using data::Field;

void installSettlementRules(TDM& dm, std::function<QString()> userName)
{
    Dataset& rows = dm.REGLT_TIERS();
    rows.afterInsert.add([userName](Dataset& r) {
        if (userName)
            r.field(QStringLiteral("UTILISATEUR")).setValue(userName().left(32));
        r.field(QStringLiteral("REMISE")).set(Money());
    });
    // Read by its key rather than by moving CLIENTS, whose current row the screens' boxes follow.
    rows.defineField(QStringLiteral("ID_TIER")).onChange.add([&rows](Field& f) {
        if (f.isNull())
            return;
        rows.field(QStringLiteral("DENOMINATION"))
            .setValue(db::selectValue(
                rows.transaction(), QStringLiteral("SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = :ID"),
                {{QStringLiteral("ID"), f.value()}}));
    });
}

} // namespace vorta::treasury
