/*
 * Turns the ROLES row whose ID_TABLE is the given screen number into that screen's rights; a
 * closed dataset or a screen without a row gives a default Rights.
 */
#include "masterdata/rights.h"

#include "core/dm/tdm.h"

namespace vorta::masterdata {

Rights rightsOf(const TDM& dm, int screen)
{
    data::Dataset& roles = dm.ROLES();
    if (!roles.isActive())
        return {};
    roles.fetchAll();
    auto row = roles.find(QStringLiteral("ID_TABLE"), screen);
    if (!row)
        return {};
    // A right needs exactly 1: a missing column, a null or another number counts as not granted.
    auto flag = [&](const char* column) {
        const data::Field* f = roles.findField(QLatin1String(column));
        return f && roles.valueAt(*row, f->index()).toLongLong() == 1;
    };
    return {flag("OUVRIR"), flag("AJOUTER"), flag("MODIFIER"), flag("SUPPRIMER"), flag("IMPRIMER")};
}

} // namespace vorta::masterdata
