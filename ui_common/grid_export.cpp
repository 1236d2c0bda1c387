/*
 * Feeds a grid's rows to the workbook writer and reports the written file. The source settles its
 * column list and loads the whole dataset when it is built, then works as a forward cursor: next
 * moves to a row and value reads from it. Columns are numbered by their place among the visible
 * ones, and m_logical translates that into the model's numbering. A view whose model is not a
 * ColumnsModel yields no columns and no rows.
 */
#include "ui_common/grid_export.h"

#include "core/common/user_interaction.h"
#include "ui_common/dataset_grid.h"

#include <QDir>
#include <QHeaderView>
#include <QTableView>

namespace vorta::widgets {

QString exportWrittenText(const QString& path)
{
    return QStringLiteral("Export écrit : %1").arg(QDir::toNativeSeparators(path));
}

// Keeps a reference to the view and a plain pointer to its model, so both must outlive the source.
GridRowSource::GridRowSource(const QTableView& view)
    : m_view(view), m_model(qobject_cast<ColumnsModel*>(view.model()))
{
    const QHeaderView* header = view.horizontalHeader();
    if (!m_model)
        return;
    for (int visual = 0; visual < header->count(); ++visual) {
        // Walking by visual position follows the user's order: if column 2 was dragged to the
        // front of three, m_logical becomes 2, 0, 1.
        const int logical = header->logicalIndex(visual);
        if (!view.isColumnHidden(logical))
            m_logical << logical;
    }
    // next and rowCount rely on recordCount, so the rows still on the server are loaded before
    // either is called.
    m_model->dataset().fetchAll();
}

QList<excel::ExportColumn> GridRowSource::columns() const
{
    QList<excel::ExportColumn> out;
    if (!m_model)
        return out;
    const data::Dataset& ds = m_model->dataset();
    for (int logical : m_logical) {
        const GridColumn& c = m_model->column(logical);
        excel::ExportColumn e;
        e.name = c.field;
        e.displayLabel = m_model->headerData(logical, Qt::Horizontal).toString();
        const data::Field* f = ds.isActive() ? ds.findField(c.field) : nullptr;
        e.kind = excel::ExportColumn::Text;
        // A typed cell is declared only where the field's own value is exported; a column with a
        // format stays Text even over an integer field.
        if (f && c.kind == GridColumn::Kind::Plain && !c.format) {
            switch (f->kind()) {
            case data::FieldKind::Integer:
                e.kind = excel::ExportColumn::Integer;
                break;
            case data::FieldKind::Float:
                e.kind = excel::ExportColumn::Number;
                break;
            case data::FieldKind::Money:
                e.kind = excel::ExportColumn::Money;
                break;
            case data::FieldKind::Date:
                e.kind = excel::ExportColumn::Date;
                break;
            case data::FieldKind::DateTime:
                e.kind = excel::ExportColumn::DateTime;
                break;
            default:
                break;
            }
        }
        out << e;
    }
    return out;
}

bool GridRowSource::next()
{
    if (!m_model || !m_model->dataset().isActive())
        return false;
    // m_row starts at -1, so next must be called before the first value. With three records it
    // returns true for rows 0, 1 and 2, then false; there is no way back to the start.
    ++m_row;
    return m_row < m_model->dataset().recordCount();
}

QVariant GridRowSource::value(int column) const
{
    if (column < 0 || column >= m_logical.size())
        return {};
    const int logical = m_logical[column];
    const GridColumn& c = m_model->column(logical);
    const data::Dataset& ds = m_model->dataset();
    if (c.kind == GridColumn::Kind::Plain && !c.format) {
        const data::Field* f = ds.findField(c.field);
        return f ? ds.valueAt(m_row, f->index()) : QVariant();
    }
    if (c.kind == GridColumn::Kind::Check) {
        const data::Field* f = ds.findField(c.field);
        return f ? ds.valueAt(m_row, f->index()) : QVariant();
    }
    // What the model displays, for columns with a format or shown through a list; it agrees with
    // the Text kind declared in columns.
    return m_model->data(m_model->index(m_row, logical), Qt::DisplayRole);
}

qint64 GridRowSource::rowCount() const
{
    return m_model && m_model->dataset().isActive() ? m_model->dataset().recordCount() : 0;
}

excel::ExportResult exportGrid(const QTableView& view, const QString& path, excel::DesktopOpener* opener,
                               UserInteraction* ui)
{
    excel::ExportOptions options;
    // Date cells shown day/month/year, so that the spreadsheet sorts and filters them as dates.
    options.dates = excel::DateMode::DateCells;
    return exportGrid(view, path, options, opener, ui);
}

excel::ExportResult exportGrid(const QTableView& view, const QString& path,
                               const excel::ExportOptions& options, excel::DesktopOpener* opener,
                               UserInteraction* ui)
{
    GridRowSource source(view);
    // Said before the file is opened, which may take the user to another program.
    const excel::ExportResult result = excel::exportToWorkbook(source, path, options, nullptr, nullptr);
    // A cancelled export is not announced as written.
    if (ui && !result.cancelled)
        ui->status(exportWrittenText(path));
    if (opener)
        opener->open(path);
    return result;
}

} // namespace vorta::widgets
