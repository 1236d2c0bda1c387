#pragma once
// The lines of a document whose header totals are the sums of its VAT breakdown, a query of the
// document's lines grouped by rate (TAUX, HT, TVA, TCC) read again after each line: the proformas and
// the supplier orders. The header's TOTAL_HT, TOTAL_TVA and TOTAL_TTC take its sums.
#include "core/money/money.h"

#include <QString>
#include <functional>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::documents {

struct DocumentSchema;

struct BreakdownSums
{
    Money ht, tva, ttc;
};
// The sums of the open breakdown's HT, TVA and TCC over every rate; zero when it is closed.
BreakdownSums breakdownSums(const data::Dataset& breakdown);

class BreakdownLines
{
public:
    // `breakdown` is the query of one document's rates, `param` its parameter taking the header's key.
    BreakdownLines(TDM& dm, const DocumentSchema& schema, std::function<data::Dataset&()> breakdown,
                   QString param);

    // The breakdown read again for the current header and its sums copied into the header's totals
    // (the header put in edit).
    void copyTotals();
    // Enter in a line's last column: the line being edited posted and the totals copied; a line
    // still without its article stays as it is, for the user to finish.
    void lineDone();
    // Leaving the lines: the line being edited posted, or dropped without its article
    // (postOrDropLine); the totals copied when the document has lines.
    void gridExit();

private:
    TDM& m_dm;
    const DocumentSchema& m_schema;
    std::function<data::Dataset&()> m_breakdown;
    QString m_param;
};

} // namespace vorta::documents
