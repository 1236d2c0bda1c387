#pragma once
// The server sort of a list: the order line of a dataset's text written from the dataset's own fields
// (the grid's columns), never from a text.
#include <QString>
#include <vector>

namespace vorta::data {

class Dataset;

// One column of a server sort, named by a field of the dataset.
struct SortKey
{
    QString field;
    bool descending = false;
};

// Replaces line `line` of the select text with "ORDER BY" and the keys' columns, in their order, each
// one a field of the opened dataset; an empty list puts the line's default text back. A name that is
// not a plain field of the dataset (unknown, calculated, looked up) is refused with ValidationError and
// the line is left as it was. The dataset must be reopened to see the order.
void applySort(Dataset& ds, int line, const std::vector<SortKey>& keys);
void applySort(Dataset& ds, const QString& slot, const std::vector<SortKey>& keys);

} // namespace vorta::data
