/*
 * Prints a table model as an A4 document with ruled columns, repeated headings and numbered pages.
 * gridDocument reads the whole model into cells while measuring each column's natural width, fits
 * those widths to the page, then feeds the rows one by one to GridLayouter, which opens a page
 * whenever the next row does not fit. Headings and widths must both be set before the first row,
 * since each new page draws the heading band from them. finish comes last, because the page count
 * is known only then.
 */
#include "core/report/grid_document.h"

#include "core/money/format.h"
#include "core/report/text_layout.h"

#include <QAbstractItemModel>
#include <algorithm>
#include <numeric>
#include <vector>

namespace vorta::report {

namespace {

constexpr double kMargin = 10.0; // mm on every side
constexpr double kPadX = 1.0;    // mm between a cell's text and its borders
constexpr double kPadY = 0.7;
constexpr double kGap = 3.0;          // mm between the page header and the table
constexpr double kFooterHeight = 6.0; // the page number's band
constexpr double kMinColumn = 8.0;    // no column narrower than this, however wide the table
constexpr double kRule = 0.15;

// Measuring and placing both take their fonts from here, so a text is laid out in the font it was
// measured in.
QFont font(double points, bool bold = false)
{
    QFont f(QStringLiteral("Noto Sans"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// One cell's text and alignment; only the horizontal part of the alignment is used when the cell
// is placed.
struct Cell
{
    QString text;
    Qt::Alignment alignment;
};

// Columns keep their natural width when the page allows it, and the extra room is shared out in
// proportion; a table too wide for the page keeps its narrow columns (those under a fair share of
// the page) and narrows the others in proportion, so that a long designation wraps rather than
// squeezing a date or a quantity.
std::vector<double> fitWidths(const std::vector<double>& natural, double available)
{
    const double total = std::accumulate(natural.begin(), natural.end(), 0.0);
    std::vector<double> widths(natural);
    if (natural.empty() || total <= 0)
        return widths;
    // The scaled widths fill the page exactly: 50 and 100 in 190 mm become about 63.3 and 126.7.
    if (total <= available) {
        for (double& w : widths)
            w *= available / total;
        return widths;
    }
    std::vector<bool> fixed(natural.size(), false);
    double left = available;
    // Each pass fixes the columns at or under an equal share of the room left, which can raise the
    // share for the others, so it repeats until a pass fixes none. With 190 mm and widths 20, 30,
    // 100 and 200, the share is 47.5 and fixes the first two; 140 mm remain, the share is 70 and
    // nothing more is fixed.
    for (bool changed = true; changed;) {
        changed = false;
        const auto open = std::count(fixed.begin(), fixed.end(), false);
        if (open == 0)
            break;
        const double share = left / double(open);
        for (size_t i = 0; i < natural.size(); ++i)
            if (!fixed[i] && natural[i] <= share) {
                fixed[i] = true;
                left -= natural[i];
                changed = true;
            }
    }
    double openNatural = 0;
    for (size_t i = 0; i < natural.size(); ++i)
        if (!fixed[i])
            openNatural += natural[i];
    // The open columns split the remaining room by natural width: in the example above, 140 mm
    // over 100 and 200 gives about 46.7 and 93.3. The minimum takes precedence over the available
    // width.
    for (size_t i = 0; i < natural.size(); ++i)
        if (!fixed[i])
            widths[i] = std::max(kMinColumn, left * natural[i] / openNatural);
    return widths;
}

// Places rows downwards on the current page and keeps the position between calls. It holds
// references to the page description and the document, so both must outlive it.
class GridLayouter
{
public:
    // On a 210 x 297 mm page this gives a usable width of 190 and a lowest row edge of 281, the
    // footer band lying below that.
    GridLayouter(const GridPrintPage& page, Document& doc) : m_page(page), m_doc(doc)
    {
        const QSizeF size = doc.pageSizeMm();
        m_width = size.width() - 2 * kMargin;
        m_bottom = size.height() - kMargin - kFooterHeight;
    }

    // Turns widths into left edges: 20 and 30 give edges at 10 and 30 and a right edge at 60. Row
    // heights depend on these widths, so they must not change once rows are placed.
    void setWidths(std::vector<double> widths)
    {
        m_widths = std::move(widths);
        m_lefts.clear();
        double x = kMargin;
        for (double w : m_widths) {
            m_lefts.push_back(x);
            x += w;
        }
        m_right = x;
    }

    // The height is measured first, so that a row which does not fit moves whole to the next page
    // instead of being split.
    void addRow(const std::vector<Cell>& cells, const QFont& f, bool totals = false)
    {
        const double h = rowHeight(cells, f);
        if (m_items == nullptr || m_y + h > m_bottom)
            newPage();
        // Drawn over the thin rule that the previous row, or the heading band, left at the same
        // height.
        if (totals)
            line(kMargin, m_y, m_right, m_y, 0.4);
        placeCells(cells, f, m_y, h);
        m_y += h;
        line(kMargin, m_y, m_right, m_y, totals ? 0.4 : kRule);
    }

    // Call once, after the last row: it closes the last page and appends a number to each page of
    // the document.
    void finish()
    {
        // A table without rows still gets one page, with its header and headings.
        if (m_items == nullptr)
            newPage();
        // newPage closes only the page before it, so the last one has to be closed here.
        closeBody();
        const int count = m_doc.pageCount();
        const QSizeF size = m_doc.pageSizeMm();
        for (int i = 0; i < count; ++i) {
            PageItem item;
            item.text = QStringLiteral("Page %1 / %2").arg(i + 1).arg(count);
            item.font = font(8);
            item.alignment = Qt::AlignRight | Qt::AlignVCenter;
            // Starts 1 mm below the lowest row edge and ends at the bottom margin: from 282 to 287
            // on a page 297 mm high.
            item.rect =
                QRectF(kMargin, size.height() - kMargin - kFooterHeight + 1, m_width, kFooterHeight - 1);
            m_doc.page(i).append(item);
        }
    }

    // Filled by the caller, one entry per column in the order of the widths, since both are read
    // with the same index.
    std::vector<Cell> headings;

private:
    // Starts from the height of one line, so a row of empty cells keeps a normal height. The text
    // width used must match the one in placeCells, or the text would wrap differently from what
    // was measured.
    double rowHeight(const std::vector<Cell>& cells, const QFont& f) const
    {
        double h = detail::textHeightMm(QStringLiteral("X"), {f, Qt::AlignLeft, true, false}, 100);
        for (size_t i = 0; i < cells.size(); ++i)
            h = std::max(h, detail::textHeightMm(cells[i].text, {f, cells[i].alignment, true, false},
                                                 m_widths[i] - 2 * kPadX));
        return h + 2 * kPadY;
    }

    void placeCells(const std::vector<Cell>& cells, const QFont& f, double top, double h)
    {
        for (size_t i = 0; i < cells.size(); ++i) {
            if (cells[i].text.isEmpty())
                continue;
            PageItem item;
            item.text = cells[i].text;
            item.font = f;
            // Top alignment is forced so that a short cell starts level with a neighbour that
            // wraps over several lines.
            item.alignment = (cells[i].alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
            item.wordWrap = true;
            item.rect = QRectF(m_lefts[i] + kPadX, top + kPadY, m_widths[i] - 2 * kPadX, h - 2 * kPadY);
            m_items->append(item);
        }
    }

    // Like text and placeCells, needs an open page: m_items must not be null.
    void line(double x1, double y1, double x2, double y2, double width)
    {
        PageItem item;
        item.kind = PageItem::Line;
        item.line = QLineF(x1, y1, x2, y2);
        item.penWidth = width;
        m_items->append(item);
    }

    void text(const QString& t, const QFont& f, Qt::Alignment a, const QRectF& r)
    {
        PageItem item;
        item.text = t;
        item.font = f;
        item.alignment = a;
        item.wordWrap = true;
        item.rect = r;
        m_items->append(item);
    }

    // The column borders of the rows placed on the page so far.
    void closeBody()
    {
        // The first call to newPage arrives here before any page exists.
        if (m_items == nullptr)
            return;
        // The borders start at the top of the heading band, so they run through the headings as
        // well as the rows.
        for (double x : m_lefts)
            line(x, m_bodyTop, x, m_y, kRule);
        line(m_right, m_bodyTop, m_right, m_y, kRule);
    }

    void newPage()
    {
        // Must come before addPage: the borders belong to the page being left, and need its
        // m_items, m_bodyTop and m_y before these are replaced.
        closeBody();
        m_items = &m_doc.addPage();
        double y = kMargin;
        const QFont small = font(8);
        for (int i = 0; i < m_page.companyLines.size(); ++i) {
            const QFont f = i == 0 ? font(10, true) : small;
            // Company lines wrap within 60 % of the usable width, 114 mm out of 190; the same
            // width serves for measuring and for the rectangle.
            const double h =
                detail::textHeightMm(m_page.companyLines[i], {f, Qt::AlignLeft, true, false}, m_width * 0.6);
            text(m_page.companyLines[i], f, Qt::AlignLeft | Qt::AlignTop,
                 QRectF(kMargin, y, m_width * 0.6, h));
            y += h;
        }
        if (!m_page.title.isEmpty()) {
            y += 2;
            const QFont f = font(13, true);
            const double h = detail::textHeightMm(m_page.title, {f, Qt::AlignHCenter, true, false}, m_width);
            text(m_page.title, f, Qt::AlignHCenter | Qt::AlignTop, QRectF(kMargin, y, m_width, h));
            y += h;
        }
        if (!m_page.periodLine.isEmpty()) {
            const QFont f = font(9);
            const double h =
                detail::textHeightMm(m_page.periodLine, {f, Qt::AlignHCenter, true, false}, m_width);
            text(m_page.periodLine, f, Qt::AlignHCenter | Qt::AlignTop, QRectF(kMargin, y, m_width, h));
            y += h;
        }
        // The picture appears once, on the first page; later pages have that room for rows.
        if (!m_picturePlaced && !m_page.picture.isNull()) {
            m_picturePlaced = true;
            const double ratio = double(m_page.picture.height()) / std::max(1, m_page.picture.width());
            // The height follows from the full width, up to pictureHeight: an 800 x 400 image over
            // 190 mm asks for 95 mm, and gets 60 if that is the limit. The rectangle stays full
            // width either way.
            const double h = std::min(m_page.pictureHeight, m_width * ratio);
            PageItem picture;
            picture.kind = PageItem::Picture;
            picture.image = m_page.picture;
            picture.rect = QRectF(kMargin, y + kGap, m_width, h);
            m_items->append(picture);
            y += kGap + h;
        }
        y += kGap;
        const QFont bold = font(8, true);
        const double h = rowHeight(headings, bold);
        PageItem band;
        band.kind = PageItem::Rect;
        band.rect = QRectF(kMargin, y, m_right - kMargin, h);
        band.fill = QColor(225, 225, 225);
        band.penWidth = kRule;
        // The filled band goes into the list ahead of the heading texts, so that painting in list
        // order leaves the texts on top.
        m_items->append(band);
        placeCells(headings, bold, y, h);
        m_bodyTop = y;
        m_y = y + h;
    }

    const GridPrintPage& m_page;
    Document& m_doc;
    // The items of the current page, owned by the document; null until the first page is opened.
    QList<PageItem>* m_items = nullptr;
    std::vector<double> m_widths, m_lefts;
    // Millimetres from the page's top left corner, except m_width, the room between the margins.
    // m_right is the table's own right edge, m_y the top of the next row.
    double m_width = 0, m_right = 0, m_bottom = 0, m_y = 0, m_bodyTop = 0;
    bool m_picturePlaced = false;
};

} // namespace

// The name comes first because newPage sets the first company line larger and in bold. Labels stay
// even when their value is empty, and an invalid date leaves nothing after "DU :".
QStringList companyHeaderLines(const CompanyIdentity& c)
{
    return {c.name, QStringLiteral("Adresse : ") + c.address, QStringLiteral("Activité : ") + c.activity,
            QStringLiteral("Id. fiscal : ") + c.taxId,
            QStringLiteral("N° d'article : ") + c.articleNumber + QStringLiteral("  - R.C. : ") +
                c.registerNumber + QStringLiteral(" DU : ") +
                (c.registerDate.isValid() ? formatDate(c.registerDate) : QString())};
}

Document gridDocument(QAbstractItemModel& model, const QList<GridPrintColumn>& columns,
                      const GridPrintPage& page)
{
    // A model may load its rows in batches; rowCount below would otherwise count only those
    // already loaded.
    while (model.canFetchMore({}))
        model.fetchMore({});
    // The fallback title names the document only; newPage prints page.title, and prints nothing
    // when it is empty.
    Document doc(page.title.isEmpty() ? QStringLiteral("Impression") : page.title, QPageSize(QPageSize::A4),
                 page.orientation);
    GridLayouter layouter(page, doc);

    const QFont plain = font(8), bold = font(8, true);
    const int rowCount = model.rowCount();
    std::vector<std::vector<Cell>> rows(size_t(std::max(0, rowCount)));
    std::vector<double> natural(size_t(columns.size()), 0.0);
    bool anyTotal = false;
    for (int c = 0; c < columns.size(); ++c) {
        const GridPrintColumn& col = columns[c];
        const QString caption =
            col.caption.isEmpty()
                ? model.headerData(col.modelColumn, Qt::Horizontal, Qt::DisplayRole).toString()
                : col.caption;
        // A heading stands over its values: aligned as the header says, else as the first row is.
        QVariant headAlign = model.headerData(col.modelColumn, Qt::Horizontal, Qt::TextAlignmentRole);
        if (!headAlign.isValid() && rowCount > 0)
            headAlign = model.data(model.index(0, col.modelColumn), Qt::TextAlignmentRole);
        layouter.headings.push_back(
            {caption, headAlign.isValid() ? Qt::Alignment(headAlign.toInt()) : Qt::AlignLeft});
        // Headings and totals are both set in bold, so both are measured in bold; the plain rows
        // widen the column further below.
        natural[c] = std::max(detail::textWidthMm(caption, bold), detail::textWidthMm(col.total, bold));
        anyTotal = anyTotal || !col.total.isEmpty();
    }
    for (int r = 0; r < rowCount; ++r) {
        auto& cells = rows[size_t(r)];
        cells.reserve(size_t(columns.size()));
        for (int c = 0; c < columns.size(); ++c) {
            const QModelIndex index = model.index(r, columns[c].modelColumn);
            const QVariant align = model.data(index, Qt::TextAlignmentRole);
            // The text is read once and kept, so what is placed is exactly what was measured.
            cells.push_back({model.data(index, Qt::DisplayRole).toString(),
                             align.isValid() ? Qt::Alignment(align.toInt()) : Qt::AlignLeft});
            natural[size_t(c)] = std::max(natural[size_t(c)], detail::textWidthMm(cells.back().text, plain));
        }
    }
    // Adds the padding that rowHeight and placeCells take off again, leaving the text 0.2 mm more
    // than it measured: 20 mm becomes 22.2, while 3 mm gives 5.2 and is raised to 8.
    for (double& w : natural)
        w = std::max(kMinColumn, w + 2 * kPadX + 0.2);
    layouter.setWidths(fitWidths(natural, doc.pageSizeMm().width() - 2 * kMargin));

    for (const auto& cells : rows)
        layouter.addRow(cells, plain);
    // One total is enough to print the row; columns without one get an empty cell, which keeps the
    // others under their own column.
    if (anyTotal) {
        std::vector<Cell> totals;
        for (int c = 0; c < columns.size(); ++c)
            totals.push_back({columns[c].total, Qt::AlignRight});
        layouter.addRow(totals, bold, true);
    }
    layouter.finish();
    return doc;
}

} // namespace vorta::report
