#pragma once
// The layout of a list's grid (column order, widths, visibility) kept in the list's ini file beside the
// program, one section per grid and one key per column, named after the column's field so that a column
// added in a later version simply starts where the code puts it.
#include <QStringList>

class QTableView;

namespace vorta {
class IniFile;
}

namespace vorta::widgets {

// Writes, for each logical column i of `view` named `fields[i]`, "position,width,visible" under
// `section` (the file itself is saved by the caller).
void storeGridLayout(const QTableView& view, const QStringList& fields, IniFile& ini, const QString& section);

// Puts back what storeGridLayout wrote. Keys that are missing, malformed or name no column are
// ignored; a width below 10 pixels is not applied, so that a column never comes back invisible by
// its width alone.
void restoreGridLayout(QTableView& view, const QStringList& fields, const IniFile& ini,
                       const QString& section);

} // namespace vorta::widgets
