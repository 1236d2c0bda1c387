#pragma once
// Arabic letters turned into their contextual presentation forms (isolated, final, initial, medial
// and the lam-alef ligatures) before the text reaches Qt. Qt's PDF writer names a glyph in the
// page's text only when the font's character map leads to it; the lam-alef ligature that the
// font's own substitutions build has no character of its own, so the words lost their "لا" when
// a PDF was read back or searched. Presentation forms are characters of their own, every Noto
// Arabic face maps them, and a reader folds them back into plain letters.
#include <QString>

namespace vorta::report::detail {

// `text` with every Arabic letter of U+0621..U+064A in its joining form and every lam followed by
// an alef as one ligature; other characters (Latin, digits, marks, blanks) stay as they are. The
// order stays logical: the layout still runs the text right to left.
QString arabicPresentationForms(const QString& text);

} // namespace vorta::report::detail
