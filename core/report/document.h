#pragma once
// A report once laid out: its pages as lists of positioned items, in millimetres from the page's
// top left corner, page numbers already written. The same pages go to the preview, the printer
// and the PDF file, so the three always agree.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <memory>

class QPainter;
class QPagedPaintDevice;

namespace vorta {
class ReplacingFile;
}

namespace vorta::report {

struct PageItem
{
    enum Kind { Text, Picture, Line, Rect };
    Kind kind = Text;
    QRectF rect;
    QLineF line;
    QString text;
    QFont font;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    bool wordWrap = false;
    bool rightToLeft = false;
    QImage image;
    bool keepAspect = true;
    bool sharp = false; // drawn without smoothing (a code's modules)
    double penWidth = 0.2;
    QColor fill;
};

class Document
{
public:
    Document() = default;
    Document(const QString& title, const QPageSize& size, QPageLayout::Orientation orientation);

    QString title() const { return m_title; }
    QPageSize pageSize() const { return m_size; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    // The page as printed, in mm (landscape already turned).
    QSizeF pageSizeMm() const;
    int pageCount() const { return int(m_pages.size()); }
    const QList<PageItem>& items(int page) const { return m_pages.at(page); }
    // Text of every item of a page, in the order laid out (for checks and searches).
    QStringList texts(int page) const;

    // Paints page `page` so that it fills `target` (in the painter's coordinates).
    void paintPage(QPainter& painter, int page, const QRectF& target) const;
    // The page as an image at `dpi`, white background.
    QImage pageImage(int page, double dpi) const;
    // Writes every page to a PDF file, fonts embedded; throws ReportError when the file cannot be
    // written whole (a full disk included). An existing file is replaced only by a complete one.
    void writePdf(const QString& path) const;
    // The same file written but not yet in its place, for a run that puts its files on the disk
    // together (commitTogether); the target is untouched until then. Throws ReportError.
    std::unique_ptr<ReplacingFile> startPdf(const QString& path) const;
    // Paints every page on `device`, one device page each, the device's page layout already set
    // (the PDF file, or a printer of the report UI library); throws ReportError when the device
    // refuses a new page.
    void paintPages(QPagedPaintDevice& device, QPainter& painter) const;

    // Building (the layout engine)
    QList<PageItem>& addPage();
    QList<PageItem>& page(int index) { return m_pages[index]; }

private:
    QString m_title;
    QPageSize m_size = QPageSize(QPageSize::A4);
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QList<QList<PageItem>> m_pages;
};

} // namespace vorta::report
