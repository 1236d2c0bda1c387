/*
 * Draws a table header with a strip of group captions above the column captions, and lays a second
 * view over a table so that its first columns stay in place while the others scroll. The overlay
 * shares the table's model and selection, and signals keep its column widths, row heights and
 * vertical position in step. follow() copies the table's whole state and placeOverTable() only the
 * geometry. A new model or new bands on the table reach the overlay only when follow() runs.
 */
#include "ui_common/banded_header.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>

#include <algorithm>

namespace vorta::widgets {

BandedHeader::BandedHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    // A QHeaderView made by hand is neither clickable nor highlighted, unlike the header
    // QTableView creates for itself, so both are switched on here.
    setSectionsClickable(true);
    setHighlightSections(true);
}

void BandedHeader::setBands(const QList<HeaderBand>& bands)
{
    m_bands = bands;
    // Going from no bands to some changes the height, hence the new geometry; the repaint is for
    // captions that change at the same height.
    updateGeometry();
    viewport()->update();
}

QString BandedHeader::bandOf(int logicalIndex) const
{
    // Both ends are inclusive and the first match wins: with a band over 2 to 4, index 4 gives its
    // caption and index 5 an empty string.
    for (const HeaderBand& b : m_bands)
        if (logicalIndex >= b.firstSection && logicalIndex <= b.lastSection)
            return b.caption;
    return {};
}

int BandedHeader::bandHeight() const
{
    // Zero without bands, so the header then looks like an ordinary one. With a font 16 pixels
    // high the strip takes 24.
    return m_bands.isEmpty() ? 0 : fontMetrics().height() + 8;
}

QSize BandedHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // paintSection takes the same height off the top again, so a column caption keeps its usual
    // room: 22 plus 24 gives 46, with the caption drawn from 24 down.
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
    // Opened only after the base class has finished, as a widget can have one active painter at a
    // time; the bands also have to land on top of the sections.
    QPainter painter(viewport());
    const int h = bandHeight();
    for (const HeaderBand& b : m_bands) {
        int left = -1, right = -1;
        // A band may reach past the last column, so the loop also stops at count(). Hidden
        // sections add no width: with 3 hidden, 2 at 100 to 150 and 4 at 150 to 220, the band
        // spans 100 to 220.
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

FrozenColumns::FrozenColumns(QTableView* table, int columns)
    : QTableView(table), m_table(table), m_columns(columns)
{
    setObjectName(QStringLiteral("frozenColumns"));
    // The table must already have its banded header at this point, since the overlay gets one only
    // if it finds one. The resize connection below is also tied to the header present now.
    if (qobject_cast<BandedHeader*>(table->horizontalHeader())) {
        m_bandedHeader = new BandedHeader(this);
        setHorizontalHeader(m_bandedHeader);
    }
    // The table keeps the keyboard; a click here still selects, the selection being the table's.
    setFocusPolicy(Qt::NoFocus);
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    // Scroll bar values count rows in one mode and pixels in the other, so the modes must match
    // before the values are exchanged.
    setVerticalScrollMode(table->verticalScrollMode());
    table->viewport()->stackUnder(this);
    // The two connections feed each other without looping, because setting a scroll bar to the
    // value it already has emits nothing.
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
            &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, table->verticalScrollBar(),
            &QScrollBar::setValue);
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                if (section < m_columns) {
                    setColumnWidth(section, size);
                    placeOverTable();
                }
            });
    connect(table->verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) { setRowHeight(section, size); });
    table->installEventFilter(this);
    follow();
}

// Can be called repeatedly: the model's signals are connected only when the model differs from the
// one followed last.
void FrozenColumns::follow()
{
    QAbstractItemModel* model = m_table->model();
    if (model != m_followedModel) {
        QItemSelectionModel* own = selectionModel();
        setModel(model);
        // setModel gives the view a new selection model and does not delete the former one. That
        // one is released here, unless it is the one the table is using.
        if (own && own != m_table->selectionModel())
            own->deleteLater();
        m_followedModel = model;
        if (model) {
            // Columns added to the table's model (a table widget given more columns) stay out of here.
            connect(model, &QAbstractItemModel::columnsInserted, this, &FrozenColumns::follow);
            connect(model, &QAbstractItemModel::modelReset, this, &FrozenColumns::follow);
        }
    }
    if (!model)
        return;
    // Must come after setModel, as a selection model has to belong to the view's own model.
    // Sharing it makes a click in either view select in both.
    if (m_table->selectionModel() && selectionModel() != m_table->selectionModel()) {
        QItemSelectionModel* own = selectionModel();
        setSelectionModel(m_table->selectionModel());
        if (own)
            own->deleteLater();
    }
    horizontalHeader()->setHidden(m_table->horizontalHeader()->isHidden());
    for (int c = 0; c < model->columnCount(); ++c) {
        // With two frozen columns in a model of five, 2 to 4 are hidden here, along with whatever
        // the table itself hides.
        setColumnHidden(c, c >= m_columns || m_table->isColumnHidden(c));
        if (c < m_columns)
            setColumnWidth(c, m_table->columnWidth(c));
    }
    if (m_bandedHeader) {
        QList<HeaderBand> bands;
        if (const auto* header = qobject_cast<BandedHeader*>(m_table->horizontalHeader()))
            for (HeaderBand b : header->bands())
                if (b.firstSection < m_columns) {
                    // The band is a copy, so the table's header keeps its full range. With three
                    // frozen columns, a band over 1 to 5 becomes 1 to 2, and one starting at 3 is
                    // dropped.
                    b.lastSection = std::min(b.lastSection, m_columns - 1);
                    bands << b;
                }
        m_bandedHeader->setBands(bands);
        // The header's height follows its bands; the view lays its header out again for it.
        updateGeometries();
    }
    // The signals carry only later changes, so the present position is copied by hand.
    verticalScrollBar()->setValue(m_table->verticalScrollBar()->value());
    placeOverTable();
}

bool FrozenColumns::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_table && (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                               event->type() == QEvent::LayoutRequest))
        placeOverTable();
    // The event is only observed here and goes on to the table.
    return QTableView::eventFilter(watched, event);
}

void FrozenColumns::placeOverTable()
{
    int width = 0;
    for (int c = 0; c < m_columns && model() && c < model()->columnCount(); ++c)
        if (!isColumnHidden(c))
            width += columnWidth(c);
    const int frame = m_table->frameWidth();
    // isHidden() tells whether the header was hidden on purpose, so the sum also holds before the
    // table is first shown. With a frame of 1 and a row header of 30, the overlay starts at 31.
    const int left = frame + (m_table->verticalHeader()->isHidden() ? 0 : m_table->verticalHeader()->width());
    const int header = m_table->horizontalHeader()->isHidden() ? 0 : m_table->horizontalHeader()->height();
    setGeometry(left, frame, width, m_table->viewport()->height() + header);
    // The width is zero without a model or with every frozen column hidden, and the overlay then
    // disappears.
    setVisible(width > 0);
}

} // namespace vorta::widgets
