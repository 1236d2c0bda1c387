#pragma once
// What the workbook reader and editor both need of a package: cell references and part names.
// Internal to the workbook layer.
#include <QString>

#include <zip.h>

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

// A part of the archive found and its announced size checked before a byte of it is inflated:
// within `maxSize`, and not a large part inflating far more than XML compresses (ten to thirty times),
// which is a zip bomb. Each caller says the outcome in its own words.
struct CheckedPart
{
    enum Status { Missing, Unreadable, TooLarge, Ok };
    Status status = Missing;
    zip_uint64_t index = 0;
    zip_uint64_t size = 0; // inflated, as the archive announces it
};
CheckedPart checkPart(zip_t* archive, const QString& part, zip_uint64_t maxSize);

} // namespace vorta::excel::package
