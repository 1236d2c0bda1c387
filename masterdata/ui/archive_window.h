#pragma once
// The scan and archive window of document pages, as the third party screen opens it. It belongs
// to the purchases subsystem; the screen only prepares `ARCHIVES` and hands over the first page.
#include <QString>

namespace vorta::masterdata::ui {

class ArchiveWindow
{
public:
    virtual ~ArchiveWindow() = default;
    // Shows the pages of `ARCHIVES` (open on the category and the third party) modally; `firstPage`
    // is the picture file of its first row, empty when there is none or the file is gone.
    virtual void showArchive(int category, const QString& firstPage) = 0;
};

} // namespace vorta::masterdata::ui
