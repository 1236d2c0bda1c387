// The grids of a report screen: the first one with its filter row, its header's bands, its columns
// kept in view and its footers (sums under the columns, a line of text), the further grids below it
// or on tabs, how their cells are drawn and grouped, and their columns' widths.
#include "ui_common/report_screen.h"

#include "core/dataset/dataset.h"
#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "core/money/money.h"
#include "ui_common/banded_header.h"
#include "ui_common/cell_style.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/filter_row.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace vorta::widgets {

namespace {

// A column is never narrower than its caption ("Clients / Fournissseurs" read "ents / Fournisssei").
void fitCaptions(QTableView& grid)
{
    QHeaderView* header = grid.horizontalHeader();
    for (int i = 0; i < header->count(); ++i)
        if (header->sectionSizeHint(i) > header->sectionSize(i))
            header->resizeSection(i, header->sectionSizeHint(i));
}

bool superAdmin(TDM& dm)
{
    data::Dataset& user = dm.Actif_user();
    if (!user.isActive() || user.isEmpty())
        return true;
    const data::Field* f = user.findField(QStringLiteral("SUPER_ADM"));
    return !f || f->value().toInt() == 1;
}

// Gives the grid the columns of a description, read-only, each at least as wide as its caption;
// answers each summed or counted one with the grid column it stands in.
QList<std::pair<int, ReportColumn>> showColumns(DatasetGrid& grid, const QList<ReportColumn>& columns,
                                                bool admin)
{
    QList<GridColumn> out;
    QList<int> folded;
    QList<std::pair<int, ReportColumn>> summed;
    for (const ReportColumn& c : columns) {
        if ((c.costOnly && !admin) || c.hidden)
            continue;
        GridColumn g = c.lookup
                           ? GridColumn::lookup(c.field, c.caption, *c.lookup, c.lookupKey, c.lookupDisplay)
                       : c.check ? GridColumn::check(c.field, c.caption)
                                 : GridColumn::plain(c.field, c.caption);
        g.editable = false;
        out.append(g);
        if (c.folded)
            folded.append(int(out.size()) - 1);
        if (c.sum || c.count || c.average)
            summed.append({int(out.size()) - 1, c});
    }
    grid.setColumns(out);
    grid.setReadOnly(true);
    for (int i = 0; i < out.size(); ++i)
        grid.setColumnHidden(i, folded.contains(i));
    fitCaptions(grid);
    return summed;
}

// A column as wide as its longest text (names, addresses), never narrower than it was and never
// wider than `widest`, so that no name is cut while the grid has room.
void fitColumnsToContents(QTableView& grid, int widest)
{
    for (int c = 0; c < (grid.model() ? grid.model()->columnCount() : 0); ++c) {
        if (grid.isColumnHidden(c))
            continue;
        const int before = grid.columnWidth(c);
        grid.resizeColumnToContents(c);
        grid.setColumnWidth(c, std::max(before, std::min(grid.columnWidth(c), widest)));
    }
}

} // namespace

// The first grid with its filter row and footers, and the further grids below it or on tabs.
QWidget* ReportScreen::buildGrids()
{
    const bool admin = superAdmin(m_dm);
    m_grid = new DatasetGrid(*m_setup.dataset, m_ui, this);
    m_grid->setObjectName(m_setup.gridName);
    if (!m_setup.rowHeader)
        m_grid->verticalHeader()->hide();
    if (!m_setup.bands.isEmpty()) {
        m_bands = new BandedHeader(m_grid);
        m_grid->setHorizontalHeader(m_bands);
    }
    const QList<std::pair<int, ReportColumn>> summed = showColumns(*m_grid, m_setup.columns, admin);
    if (m_setup.cellStyle)
        setCellStyle(*m_grid, m_setup.cellStyle);
    connect(m_grid, &QTableView::doubleClicked, this, [this] {
        if (m_setup.doubleClick && m_setup.dataset->isActive() && !m_setup.dataset->isEmpty())
            guarded([&] { m_setup.doubleClick(*this); });
    });
    connect(m_grid, &DatasetGrid::rowEntered, this, &ReportScreen::focusedRowChanged);
    // The first grid: its filter row above it (when its dataset has the slot), its footers under it.
    auto* gridPart = new QWidget(this);
    auto* gridColumn = new QVBoxLayout(gridPart);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->setSpacing(0);
    if (!m_setup.filterSlot.isEmpty() && m_setup.dataset->hasSlot(m_setup.filterSlot)) {
        m_filter = new FilterRow(*m_grid, m_ui, gridPart);
        m_filter->setObjectName(QStringLiteral("filtre"));
        m_filter->setToolTip(QStringLiteral("Cherchez..."));
        m_filter->onChange = [this](const std::vector<data::FilterCondition>& conditions) {
            guarded([&] { m_setup.dataset->applyFilter(m_setup.filterSlot, conditions); });
            reload();
        };
        gridColumn->addWidget(m_filter);
    }
    if (!m_setup.sortSlot.isEmpty() && m_setup.dataset->hasSlot(m_setup.sortSlot)) {
        QHeaderView* header = m_grid->horizontalHeader();
        header->setSectionsClickable(true);
        header->setSortIndicatorShown(true);
        header->setSortIndicator(-1, Qt::AscendingOrder);
        connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
            sortBy(section, QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
        });
    }
    m_footer = new ColumnFooter(*m_grid, summed, gridPart);
    m_footer->setObjectName(QStringLiteral("footerRow"));
    gridColumn->addWidget(m_grid, 1);
    gridColumn->addWidget(m_footer);
    if (m_setup.textFooter) {
        m_textFooter = new QLabel(gridPart);
        m_textFooter->setObjectName(m_setup.textFooter->name);
        m_textFooter->setWordWrap(true);
        gridColumn->addWidget(m_textFooter);
    }
    // Whoever reads across a wide grid still sees whose row it is.
    if (m_setup.frozenColumns > 0) {
        m_frozen = new FrozenColumns(m_grid, m_setup.frozenColumns);
        m_footer->setFrozen(m_setup.frozenColumns);
    }
    placeBands();
    // The further grids: below the first one or on tabs beside it, each with its footer.
    if (!m_setup.grids.isEmpty()) {
        auto* holder = new QWidget(this);
        auto* v = new QVBoxLayout(holder);
        v->setContentsMargins(0, 0, 0, 0);
        if (m_setup.tabs) {
            pages = new QTabWidget(holder);
            pages->setObjectName(QStringLiteral("pages"));
            pages->addTab(gridPart, m_setup.tabCaption);
            v->addWidget(pages, 1);
        } else {
            v->addWidget(gridPart, 1);
        }
        for (const ReportGrid& g : m_setup.grids) {
            auto* page = new QWidget(holder);
            auto* pv = new QVBoxLayout(page);
            pv->setContentsMargins(0, 0, 0, 0);
            pv->setSpacing(0);
            auto* grid = new DatasetGrid(*g.dataset, m_ui, page);
            grid->setObjectName(g.name);
            auto* footerRow = new ColumnFooter(*grid, showColumns(*grid, g.columns, admin), page);
            footerRow->setObjectName(g.name + QStringLiteral("_footer"));
            pv->addWidget(grid, 1);
            pv->addWidget(footerRow);
            m_extra.append(grid);
            m_extraFooters.append(footerRow);
            if (pages)
                pages->addTab(page, g.caption);
            else
                v->addWidget(page, 1);
        }
        gridPart = holder;
    }
    return gridPart;
}

void ReportScreen::sortBy(int column, bool add)
{
    if (!m_grid || m_setup.sortSlot.isEmpty() || column < 0 ||
        column >= m_grid->columnsModel()->columnCount())
        return;
    const GridColumn& c = m_grid->columnsModel()->column(column);
    // A lookup column shows another list's text: its key would not sort what the user reads.
    if (c.kind == GridColumn::Kind::Lookup)
        return;
    std::vector<data::SortKey> keys = add ? m_sort : std::vector<data::SortKey>{};
    auto same = [&c](const data::SortKey& k) { return k.field.compare(c.field, Qt::CaseInsensitive) == 0; };
    const auto was = std::find_if(m_sort.begin(), m_sort.end(), same);
    const bool descending = was != m_sort.end() && !was->descending;
    const auto at = std::find_if(keys.begin(), keys.end(), same);
    if (at != keys.end())
        at->descending = descending;
    else
        keys.push_back({c.field, descending});
    if (!guarded([&] { data::applySort(*m_setup.dataset, m_setup.sortSlot, keys); }))
        return;
    m_sort = std::move(keys);
    m_grid->horizontalHeader()->setSortIndicator(column,
                                                 descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    reload();
}

void ReportScreen::setColumns(const QList<ReportColumn>& columns)
{
    m_setup.columns = columns;
    m_footer->setCells(showColumns(*m_grid, columns, superAdmin(m_dm)));
    placeBands();
    if (m_frozen)
        m_frozen->follow();
    fitColumns();
    refreshFooter();
}

// The bands over the header, the open-ended ones up to the grid's last column.
void ReportScreen::placeBands()
{
    if (!m_bands)
        return;
    const int last = m_grid->model() ? m_grid->model()->columnCount() - 1 : -1;
    QList<HeaderBand> bands;
    for (const ReportBand& b : m_setup.bands)
        bands.append({b.caption, b.first, b.last < 0 ? last : b.last});
    m_bands->setBands(bands);
}

void ReportScreen::fitColumns()
{
    for (DatasetGrid* grid : QList<DatasetGrid*>{m_grid} + m_extra)
        fitColumnsToContents(*grid, m_setup.widestColumn);
}

DatasetGrid* ReportScreen::activeGrid() const
{
    if (pages && pages->currentIndex() > 0)
        return m_extra.value(pages->currentIndex() - 1, m_grid);
    return m_grid;
}

void ReportScreen::refreshGroups()
{
    m_grid->clearSpans();
    data::Dataset& ds = *m_setup.dataset;
    const data::Field* f =
        m_setup.groupBy.isEmpty() || !ds.isActive() ? nullptr : ds.findField(m_setup.groupBy);
    const int column = m_grid->columnsModel()->columnOf(m_setup.groupBy);
    if (!f || column < 0)
        return;
    for (int start = 0; start < ds.recordCount();) {
        int end = start + 1;
        while (end < ds.recordCount() && ds.valueAt(end, f->index()) == ds.valueAt(start, f->index()))
            ++end;
        if (end - start > 1)
            m_grid->setSpan(start, column, end - start, 1);
        start = end;
    }
}

QString ReportScreen::footerText(const QString& field) const
{
    return m_footer->text(field);
}

QWidget* ReportScreen::footerRow() const
{
    return m_footer;
}

void ReportScreen::refreshFooter()
{
    data::Dataset& ds = *m_setup.dataset;
    m_footer->refresh(ds);
    for (int i = 0; i < m_extra.size(); ++i)
        m_extraFooters[i]->refresh(*m_setup.grids[i].dataset);
    if (m_textFooter)
        m_textFooter->setText(textFooterLine());
    QString state;
    if (m_stopped)
        state = QStringLiteral("Calcul interrompu : rien n'est affiché");
    else if (ds.isActive() && ds.isEmpty())
        state = QStringLiteral("<Rien à afficher>");
    footer->setText(state);
}

// The text footer's line over every row of the dataset, also those the grid has not fetched yet.
QString ReportScreen::textFooterLine() const
{
    const ReportTextFooter& spec = *m_setup.textFooter;
    data::Dataset& ds = *m_setup.dataset;
    int count = 0;
    if (ds.isActive()) {
        ds.fetchAll();
        count = ds.recordCount();
    }
    QStringList parts;
    if (!spec.countText.isEmpty())
        parts << spec.countText.arg(count);
    for (const ReportFooterSum& s : spec.sums) {
        Money sum;
        const data::Field* f = ds.isActive() ? ds.findField(s.field) : nullptr;
        for (int r = 0; f && r < count; ++r)
            sum += moneyFromVariant(ds.valueAt(r, f->index()));
        parts << spec.sumText.arg(s.caption, formatNumber(sum, s.format));
    }
    return parts.join(spec.separator);
}

} // namespace vorta::widgets
