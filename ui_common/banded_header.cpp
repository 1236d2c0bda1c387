#include "ui_common/banded_header.h"

#include <QPainter>
#include <QStyleOptionHeader>

#include <algorithm>

namespace vorta::widgets {

BandedHeader::BandedHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(true);
}

void BandedHeader::setBands(const QList<HeaderBand>& bands)
{
    m_bands = bands;
    updateGeometry();
    viewport()->update();
}

QString BandedHeader::bandOf(int logicalIndex) const
{
    for (const HeaderBand& b : m_bands)
        if (logicalIndex >= b.firstSection && logicalIndex <= b.lastSection)
            return b.caption;
    return {};
}

int BandedHeader::bandHeight() const
{
    return m_bands.isEmpty() ? 0 : fontMetrics().height() + 8;
}

QSize BandedHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    s.setHeight(s.height() + bandHeight());
    return s;
}

void BandedHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The column's own caption takes the lower part; the bands are painted over the upper one.
    QHeaderView::paintSection(painter, rect.adjusted(0, bandHeight(), 0, 0), logicalIndex);
}

void BandedHeader::paintEvent(QPaintEvent* e)
{
    QHeaderView::paintEvent(e);
    if (m_bands.isEmpty())
        return;
    QPainter painter(viewport());
    const int h = bandHeight();
    for (const HeaderBand& b : m_bands) {
        int left = -1, right = -1;
        for (int s = b.firstSection; s <= b.lastSection && s < count(); ++s) {
            if (isSectionHidden(s))
                continue;
            const int x = sectionViewportPosition(s);
            left = left < 0 ? x : std::min(left, x);
            right = std::max(right, x + sectionSize(s));
        }
        if (left < 0)
            continue;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = QRect(left, 0, right - left, h);
        opt.section = b.firstSection;
        opt.text = b.caption;
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::Middle;
        style()->drawControl(QStyle::CE_Header, &opt, &painter, this);
    }
}

} // namespace vorta::widgets
