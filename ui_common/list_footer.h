#pragma once
// The footers of the document lists (count and sums) computed by the server over the list's whole query,
// filters included, so that a list of many documents still opens on its first rows only.
#include "core/dataset/dataset.h"
#include "core/money/money.h"

#include <QHash>
#include <QStringList>
#include <vector>

namespace vorta::widgets {

struct FooterTotals
{
    qint64 count = 0;
    QHash<QString, Money> sums; // by column, 0 for an empty list
};

// Runs "select count(*), sum(<column>)... from (<the list's select>)" in the list's transaction with
// the list's parameters (`params`, by name) and the values of the grid filter applied on line
// `filterLine` (`filter`, the conditions that were passed to Dataset::applyFilter, in order).
FooterTotals footerTotals(const data::Dataset& list, const QStringList& params, const QStringList& columns,
                          int filterLine, const std::vector<data::FilterCondition>& filter);

} // namespace vorta::widgets
