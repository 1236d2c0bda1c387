/*
 * Saves and restores the order, width and visibility of a grid's columns through an ini section.
 * The list of field names links the two directions: entry i names logical column i, so both calls
 * need the same list. Restoring first applies visibility and width column by column, then moves
 * the sections in a second pass.
 */
#include "ui_common/grid_layout.h"

#include "core/settings/ini_file.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>
#include <vector>

namespace vorta::widgets {

void storeGridLayout(const QTableView& view, const QStringList& fields, IniFile& ini, const QString& section)
{
    const QHeaderView* header = view.horizontalHeader();
    // Stops at the shorter of the two, so a list and a header of different lengths are tolerated.
    for (int logical = 0; logical < fields.size() && logical < header->count(); ++logical) {
        const bool hidden = view.isColumnHidden(logical);
        // A hidden section reports width 0; keep the width it had so that showing it again looks right.
        const int width = hidden ? header->defaultSectionSize() : header->sectionSize(logical);
        // "2,120,1" means third place from the left, 120 pixels wide, visible.
        ini.writeString(
            section, fields[logical],
            QStringLiteral("%1,%2,%3").arg(header->visualIndex(logical)).arg(width).arg(hidden ? 0 : 1));
    }
}

void restoreGridLayout(QTableView& view, const QStringList& fields, const IniFile& ini,
                       const QString& section)
{
    QHeaderView* header = view.horizontalHeader();
    struct Saved
    {
        int logical;
        int position;
    };
    std::vector<Saved> order;
    for (int logical = 0; logical < fields.size() && logical < header->count(); ++logical) {
        if (!ini.hasKey(section, fields[logical]))
            continue;
        const QStringList parts = ini.readString(section, fields[logical]).split(QChar(','));
        if (parts.size() != 3)
            continue;
        bool okPos = false, okWidth = false, okVisible = false;
        const int position = parts[0].trimmed().toInt(&okPos);
        const int width = parts[1].trimmed().toInt(&okWidth);
        const int visible = parts[2].trimmed().toInt(&okVisible);
        // An entry is applied whole or not at all: "3,abc,1" changes neither the place nor the
        // visibility of its column.
        if (!okPos || !okWidth || !okVisible)
            continue;
        view.setColumnHidden(logical, visible == 0);
        if (width >= 10 && visible != 0)
            header->resizeSection(logical, width);
        order.push_back({logical, position});
    }
    // Sections are moved in the order of their saved positions, so each lands where it was.
    std::sort(order.begin(), order.end(),
              [](const Saved& a, const Saved& b) { return a.position < b.position; });
    for (const Saved& s : order) {
        // A position saved when there were more columns is brought back into range: 9 in a grid of
        // five becomes 4.
        const int target = std::clamp(s.position, 0, header->count() - 1);
        // Read anew for each column, since earlier moves shift the others. With A, B, C saved at
        // 2, 0, 1, moving B gives B A C, moving C gives B C A, and A is already in place.
        const int from = header->visualIndex(s.logical);
        if (from != target)
            header->moveSection(from, target);
    }
}

} // namespace vorta::widgets
