#pragma once
// The bold heading at the top of a screen, its text `scale` times the window's own size.
#include <QLabel>

namespace vorta::widgets {

inline QLabel* headingLabel(const QString& text, QWidget* parent, qreal scale = 1.3)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    return label;
}

} // namespace vorta::widgets
