#include "core/report/text_layout.h"

#include "core/report/arabic_forms.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <QTransform>

#include <memory>

namespace vorta::report::detail {

namespace {

// Text is laid out in dots of 1/720 inch: fine enough that glyph advances are not rounded to
// coarse pixels, so a line measured here breaks at the same place on a 300 dpi printer and in a
// zoomed preview.
constexpr double kDotsPerInch = 720.0;
constexpr double kDotsPerMm = kDotsPerInch / 25.4;

const QPaintDevice* measureDevice()
{
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        const int dpm = qRound(kDotsPerInch / 0.0254);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return &device;
}

void layoutText(QTextLayout& layout, const QString& text, const TextStyle& style, double widthMm,
                double& height)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QChar('\n'), QChar::LineSeparator);
    QFont font = style.font;
    font.setHintingPreference(QFont::PreferNoHinting);
    // Arabic goes in as presentation forms, so that the PDF's text keeps every letter (the lam-alef
    // ligatures included) of what the page shows.
    layout.setText(arabicPresentationForms(t));
    layout.setFont(QFont(font, measureDevice()));
    QTextOption option(style.alignment & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute));
    option.setWrapMode(style.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setTextDirection(style.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    const double width = qMax(0.0, widthMm * kDotsPerMm);
    height = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
}

// A text laid out once for a box width and a style.
struct LaidOut
{
    QTextLayout layout;
    double height = 0; // dots
};

// The same captions, company lines, designations and amounts in words come back document after
// document of a run, and each is measured when laid out and again when drawn: each is shaped and
// broken into lines once. One cache per thread (a laid-out text is not shared between threads),
// left to the end of the program rather than torn down after the fonts it holds.
std::shared_ptr<const LaidOut> laidOut(const QString& text, const TextStyle& style, double widthMm)
{
    constexpr qsizetype kMaxTexts = 4000;
    thread_local auto* cache = new QHash<QString, std::shared_ptr<const LaidOut>>;
    const QChar sep(0x1f);
    const QString key = style.font.key() + sep + QString::number(int(style.alignment)) + sep +
                        QString::number(int(style.wordWrap) * 2 + int(style.rightToLeft)) + sep +
                        QString::number(widthMm, 'g', 17) + sep + text;
    if (auto it = cache->constFind(key); it != cache->constEnd())
        return it.value();
    auto made = std::make_shared<LaidOut>();
    layoutText(made->layout, text, style, widthMm, made->height);
    if (cache->size() >= kMaxTexts)
        cache->clear();
    cache->insert(key, made);
    return made;
}

} // namespace

double textHeightMm(const QString& text, const TextStyle& style, double widthMm)
{
    if (text.isEmpty())
        return 0;
    return laidOut(text, style, widthMm)->height / kDotsPerMm;
}

double textWidthMm(const QString& text, const QFont& font)
{
    if (text.isEmpty())
        return 0;
    QTextLayout layout;
    double height = 0;
    layoutText(layout, text, {font, Qt::AlignLeft, false, false}, 1e6, height);
    double width = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        width = qMax(width, layout.lineAt(i).naturalTextWidth());
    return width / kDotsPerMm;
}

void drawText(QPainter& painter, const QString& text, const TextStyle& style, const QRectF& rect,
              const QColor& color)
{
    if (text.isEmpty())
        return;
    const std::shared_ptr<const LaidOut> laid = laidOut(text, style, rect.width());
    const double height = laid->height;
    double top = 0;
    const double boxHeight = rect.height() * kDotsPerMm;
    if (style.alignment & Qt::AlignBottom)
        top = boxHeight - height;
    else if (style.alignment & Qt::AlignVCenter)
        top = (boxHeight - height) / 2;
    // The transform is set and put back rather than the whole painter state saved and restored:
    // on a PDF page every restore writes the graphics state out again.
    const QTransform page = painter.worldTransform();
    painter.setWorldTransform(QTransform::fromScale(1.0 / kDotsPerMm, 1.0 / kDotsPerMm) *
                              QTransform::fromTranslate(rect.x(), rect.y()) * page);
    painter.setPen(color);
    laid->layout.draw(&painter, QPointF(0, top));
    painter.setWorldTransform(page);
}

} // namespace vorta::report::detail
