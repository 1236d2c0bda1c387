#pragma once
// What the workbook reader and editor both need of a package: cell references and part names.
// Internal to the workbook layer.
#include <QString>

namespace vorta::excel::package {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

// Column of an "AB12"-style reference counted from 0; -1 when it has no letters, kMaxColumns
// for more than three.
int referenceColumn(const char* ref);
// Row of an "AB12"-style reference counted from 0; -1 when it has no digits or is off the sheet.
int referenceRow(const char* ref);

// A relationship's target read from the folder of the part naming it ("../x.xml", "/xl/x.xml").
QString joinPath(const QString& base, const QString& target);
// The folder of a part ("xl" for "xl/workbook.xml").
QString folderOf(const QString& part);
// The relationships part of a part ("xl/_rels/workbook.xml.rels").
QString relationshipsOf(const QString& part);

} // namespace vorta::excel::package
