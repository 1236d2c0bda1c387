#pragma once
// The pages of a file the user opens: a picture in any format Qt reads, or a PDF document whose
// pages are drawn at the archive's resolution. The file is recognised by its content, not its
// name, and only read.
#include "documents/archive/archive_pages.h"

#include <memory>

namespace vorta::archive {

// A PDF with more pages than this is refused rather than filed page after page.
inline constexpr int kMaxPdfPages = 200;
// A page larger than this many pixels at the archive's resolution (about an A2 sheet) is refused.
inline constexpr qint64 kMaxPagePixels = 36'000'000;

// The pages of `path`. Throws ArchiveError naming the file when it cannot be read, is neither a
// picture nor a PDF, is a damaged PDF or has too many or too large pages.
std::unique_ptr<PageSource> openPageFile(const QString& path);

// The name filter of the file dialog: the picture formats Qt reads, and PDF.
QString pageFileFilter();

} // namespace vorta::archive
