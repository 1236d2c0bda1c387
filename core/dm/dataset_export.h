#pragma once
// Any open dataset to a workbook: header row from the display names, one row per record, then the
// workbook opened with the desktop's program for .xlsx files.
#include "core/dataset/dataset.h"
#include "core/excel/workbook_export.h"

namespace vorta {

// Reads the dataset's rows in order without moving its current record (so no scroll rule runs),
// fetching the rest of a lazy list as it goes. Every field is a column; a hidden field leaves its
// column empty.
class DatasetRowSource : public excel::RowSource
{
public:
    explicit DatasetRowSource(data::Dataset& ds) : m_ds(ds) {}
    QList<excel::ExportColumn> columns() const override;
    bool next() override;
    QVariant value(int column) const override;
    qint64 rowCount() const override;

private:
    data::Dataset& m_ds;
    int m_row = -1;
};

// Dates as date cells.
excel::ExportResult ExportQueryToExcel(data::Dataset& ds, const QString& path,
                                       excel::ProgressSink* sink = nullptr,
                                       excel::DesktopOpener* opener = nullptr);
// Dates as "dd/mm/yyyy" text.
excel::ExportResult export_Dataset_to_excel(data::Dataset& ds, const QString& path,
                                            excel::ProgressSink* sink = nullptr,
                                            excel::DesktopOpener* opener = nullptr);

} // namespace vorta
