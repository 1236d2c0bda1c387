#include "core/report/document.h"

#include "core/common/replacing_file.h"
#include "core/report/report_error.h"
#include "core/report/text_layout.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

namespace vorta::report {

namespace {

// PDF pages are written at the text layout's own resolution: no scaling between measure and print.
constexpr int kPdfResolution = 720;

void paintItem(QPainter& p, const PageItem& item)
{
    switch (item.kind) {
    case PageItem::Text:
        detail::drawText(p, item.text, {item.font, item.alignment, item.wordWrap, item.rightToLeft},
                         item.rect, item.color);
        break;
    case PageItem::Picture: {
        if (item.image.isNull())
            break;
        QRectF target = item.rect;
        if (item.keepAspect) {
            QSizeF s = item.image.size();
            s.scale(item.rect.size(), Qt::KeepAspectRatio);
            target = QRectF(QPointF(), s);
            target.moveCenter(item.rect.center());
        }
        if (item.sharp) {
            p.save();
            p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            p.drawImage(target, item.image);
            p.restore();
        } else {
            p.drawImage(target, item.image);
        }
        break;
    }
    case PageItem::Line:
        if (item.penWidth > 0) {
            p.setPen(QPen(item.color, item.penWidth, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(item.line);
        }
        break;
    case PageItem::Rect:
        p.setPen(item.penWidth > 0
                     ? QPen(item.color, item.penWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin)
                     : QPen(Qt::NoPen));
        p.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
        p.drawRect(item.rect);
        break;
    }
}

} // namespace

Document::Document(const QString& title, const QPageSize& size, QPageLayout::Orientation orientation)
    : m_title(title), m_size(size), m_orientation(orientation)
{
}

QSizeF Document::pageSizeMm() const
{
    return QPageLayout(m_size, m_orientation, QMarginsF()).fullRect(QPageLayout::Millimeter).size();
}

QStringList Document::texts(int page) const
{
    QStringList out;
    for (const PageItem& item : m_pages.at(page))
        if (item.kind == PageItem::Text)
            out.append(item.text);
    return out;
}

QList<PageItem>& Document::addPage()
{
    m_pages.append(QList<PageItem>());
    return m_pages.last();
}

void Document::paintPage(QPainter& painter, int page, const QRectF& target) const
{
    const QSizeF mm = pageSizeMm();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(target.topLeft());
    painter.scale(target.width() / mm.width(), target.height() / mm.height());
    painter.setClipRect(QRectF(QPointF(), mm));
    for (const PageItem& item : m_pages.at(page))
        paintItem(painter, item);
    painter.restore();
}

QImage Document::pageImage(int page, double dpi) const
{
    const QSizeF mm = pageSizeMm();
    QImage image(qMax(1, qRound(mm.width() / 25.4 * dpi)), qMax(1, qRound(mm.height() / 25.4 * dpi)),
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, QRectF(QPointF(), image.size()));
    return image;
}

void Document::paintPages(QPagedPaintDevice& device, QPainter& painter) const
{
    const QSizeF mm = pageSizeMm();
    const double dpmmX = device.logicalDpiX() / 25.4;
    const double dpmmY = device.logicalDpiY() / 25.4;
    for (int i = 0; i < pageCount(); ++i) {
        if (i > 0 && !device.newPage())
            throw ReportError(QStringLiteral("Impossible de commencer la page %1 du document.").arg(i + 1));
        paintPage(painter, i, QRectF(0, 0, mm.width() * dpmmX, mm.height() * dpmmY));
    }
}

void Document::writePdf(const QString& path) const
{
    try {
        std::unique_ptr<ReplacingFile> out = startPdf(path);
        out->commit();
    } catch (const FileWriteError& e) {
        throw ReportError(e.message());
    }
}

std::unique_ptr<ReplacingFile> Document::startPdf(const QString& path) const
{
    QFileInfo info(path);
    if (path.isEmpty() || !info.absoluteDir().exists())
        throw ReportError(
            QStringLiteral("Impossible d'écrire le fichier PDF « %1 » : dossier introuvable.").arg(path));
    try {
        // QPdfWriter goes on after a failed write and never says so: the file it writes into
        // remembers the failure, and an earlier PDF of that name stays until the new one is whole.
        auto out = std::make_unique<ReplacingFile>(path);
        {
            QPdfWriter writer(&out->device());
            writer.setResolution(kPdfResolution);
            writer.setTitle(m_title);
            writer.setCreator(QStringLiteral("Vorta"));
            writer.setPageLayout(QPageLayout(m_size, m_orientation, QMarginsF()));
            QPainter painter;
            if (!painter.begin(&writer))
                throw ReportError(QStringLiteral("Impossible d'écrire le fichier PDF « %1 ».").arg(path));
            paintPages(writer, painter);
            if (!painter.end())
                throw ReportError(QStringLiteral("Impossible d'écrire le fichier PDF « %1 ».").arg(path));
        }
        if (out->device().pos() == 0)
            throw ReportError(QStringLiteral("Impossible d'écrire le fichier PDF « %1 ».").arg(path));
        out->finishWriting();
        return out;
    } catch (const FileWriteError& e) {
        throw ReportError(e.message());
    }
}

} // namespace vorta::report
