/*
 * Builds the complete ORDER BY text before touching the dataset, so a refused key throws while the
 * line is still unchanged. The slot overload only resolves its line number and delegates.
 */
#include "core/dataset/sort_line.h"

#include "core/dataset/dataset.h"

#include <QStringList>

namespace vorta::data {

void applySort(Dataset& ds, int line, const std::vector<SortKey>& keys)
{
    if (keys.empty()) {
        ds.restoreSqlLine(line);
        return;
    }
    QStringList columns;
    for (const SortKey& k : keys) {
        const Field* f = ds.findField(k.field);
        if (!f || f->isCalculated() || f->isLookup() || !db::isSafeIdentifier(f->name()))
            throw ValidationError(QStringLiteral("Tri sur une colonne inconnue : %1").arg(k.field));
        // Keys NAME descending, then ID, give ORDER BY "NAME" DESC, "ID"; the quoted name is the
        // field's own, not the key's text.
        columns << QLatin1Char('"') + f->name() + QLatin1Char('"') +
                       (k.descending ? QStringLiteral(" DESC") : QString());
    }
    ds.setSqlLine(line, QStringLiteral("ORDER BY ") + columns.join(QStringLiteral(", ")));
}

void applySort(Dataset& ds, const QString& slot, const std::vector<SortKey>& keys)
{
    applySort(ds, ds.slotLine(slot), keys);
}

} // namespace vorta::data
