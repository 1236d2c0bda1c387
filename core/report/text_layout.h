#pragma once
// Text is measured and drawn through one QTextLayout set up the same way, so that the line breaks
// found when the band heights are computed are the ones printed on every device.
#include <QFont>
#include <QString>

class QPainter;
class QRectF;

namespace vorta::report::detail {

struct TextStyle
{
    QFont font;
    Qt::Alignment alignment;
    bool wordWrap = false;
    bool rightToLeft = false;
};

// Height in mm that `text` takes in a box `widthMm` wide.
double textHeightMm(const QString& text, const TextStyle& style, double widthMm);
// Width in mm of `text` on one line (its widest line when it holds line breaks).
double textWidthMm(const QString& text, const QFont& font);
// Draws `text` in `rect` (mm); the painter maps mm to its device.
void drawText(QPainter& painter, const QString& text, const TextStyle& style, const QRectF& rect,
              const QColor& color);

} // namespace vorta::report::detail
