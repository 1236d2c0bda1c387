#pragma once
// A dataset of the program as a report data source. The layouts read the data module's datasets
// (the header list, the lines of one document, the company row) through this adapter: it reads the
// fetched rows by index, so walking the rows for a layout never scrolls the dataset, never fires its
// scroll events and leaves the screens' current row where it was.
#include "core/report/data_source.h"

#include <QHash>
#include <QString>
#include <functional>

namespace vorta::data {
class Dataset;
}

namespace vorta::report {

class DatasetSource : public DataSource
{
public:
    // `dataset` (not owned) must outlive the source.
    explicit DatasetSource(data::Dataset& dataset);

    // A field the dataset does not have, computed for a row index (a value looked up elsewhere,
    // such as the article reference of a line). The dataset's own fields win over these.
    void addField(const QString& name, std::function<QVariant(int row)> value);

    // Until the first call of first(), and again after followCurrent(), fields are read from the
    // dataset's current row: the way a layout reads a header or the company row it does not walk.
    void followCurrent() { m_row = -1; }

    // Fetches every row (a closed dataset gives none) and stands on the first.
    void first() override;
    bool eof() const override;
    void next() override;
    // The value of the row the source stands on; an invalid QVariant for NULL, an unknown field, a
    // closed dataset or past the last row.
    QVariant value(const QString& field) const override;
    // The row read: the walked row, or the dataset's current row while following it.
    int row() const;

private:
    int fieldIndex(const QString& key) const;

    data::Dataset* m_dataset;
    int m_row = -1;                                       // -1: follow the dataset's current row
    QHash<QString, std::function<QVariant(int)>> m_extra; // upper-cased name
    mutable QHash<QString, int> m_indexes;                // upper-cased name -> field index, -1 none
};

} // namespace vorta::report
