/*
 * Feeds a dataset to the workbook writer one row at a time. The row source keeps its own row
 * index, fetches further batches when the index reaches the loaded records, and maps field kinds
 * to column kinds. The two export functions share one helper and differ in how dates are written.
 */
#include "core/dm/dataset_export.h"

namespace vorta {

using data::FieldKind;

QList<excel::ExportColumn> DatasetRowSource::columns() const
{
    QList<excel::ExportColumn> cols;
    for (int i = 0; i < m_ds.fieldCount(); ++i) {
        const data::Field& f = m_ds.field(i);
        excel::ExportColumn c;
        c.name = f.name();
        c.displayLabel = f.displayLabel();
        switch (f.kind()) {
        case FieldKind::Integer:
            c.kind = excel::ExportColumn::Integer;
            break;
        case FieldKind::Money:
            c.kind = excel::ExportColumn::Money;
            break;
        case FieldKind::Float:
            c.kind = excel::ExportColumn::Number;
            break;
        case FieldKind::Date:
            c.kind = excel::ExportColumn::Date;
            break;
        case FieldKind::DateTime:
            c.kind = excel::ExportColumn::DateTime;
            break;
        // A kind not listed above is exported as text, so a new field kind needs its own case to
        // become a typed cell.
        default:
            c.kind = excel::ExportColumn::Text;
            break;
        }
        c.visible = f.isVisible();
        cols << c;
    }
    return cols;
}

bool DatasetRowSource::next()
{
    if (!m_ds.isActive())
        return false;
    // The index starts at -1, before the first row. With 1000 records loaded and the index at 999,
    // the next row is not there yet, so another batch is asked for. The count is tested again
    // afterwards because the fetch may bring nothing.
    if (m_row + 1 >= m_ds.recordCount() && m_ds.canFetchMore())
        m_ds.fetchMore(1000);
    if (m_row + 1 >= m_ds.recordCount())
        return false;
    ++m_row;
    return true;
}

QVariant DatasetRowSource::value(int column) const
{
    return m_ds.valueAt(m_row, column);
}

// Returns -1 while the size is unknown, so the answer can change from -1 to a count during one
// export.
qint64 DatasetRowSource::rowCount() const
{
    // A lazy list does not know its size until it is read; the progress shows what is known.
    return m_ds.canFetchMore() ? -1 : m_ds.recordCount();
}

namespace {
excel::ExportResult run(data::Dataset& ds, const QString& path, excel::DateMode mode,
                        excel::ProgressSink* sink, excel::DesktopOpener* opener)
{
    ds.checkBrowseMode();
    DatasetRowSource source(ds);
    excel::ExportOptions options;
    options.dates = mode;
    return excel::exportToWorkbook(source, path, options, sink, opener);
}
} // namespace

excel::ExportResult ExportQueryToExcel(data::Dataset& ds, const QString& path, excel::ProgressSink* sink,
                                       excel::DesktopOpener* opener)
{
    return run(ds, path, excel::DateMode::DateCells, sink, opener);
}

excel::ExportResult export_Dataset_to_excel(data::Dataset& ds, const QString& path, excel::ProgressSink* sink,
                                            excel::DesktopOpener* opener)
{
    return run(ds, path, excel::DateMode::Text, sink, opener);
}

} // namespace vorta
