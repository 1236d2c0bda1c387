/*
 * Keeps a header's three totals in step with the sums of its breakdown query. lineDone and
 * gridExit first settle the line being edited, then go through copyTotals, which runs the query
 * again for the header's key, adds up its rows and writes the sums into the header. The header is
 * left in edit, not posted.
 */
#include "documents/breakdown_lines.h"

#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "documents/document_schema.h"

namespace vorta::documents {

BreakdownSums breakdownSums(const data::Dataset& breakdown)
{
    BreakdownSums out;
    if (!breakdown.isActive())
        return out;
    const data::Field* ht = breakdown.findField(QStringLiteral("HT"));
    const data::Field* tva = breakdown.findField(QStringLiteral("TVA"));
    const data::Field* ttc = breakdown.findField(QStringLiteral("TCC"));
    // One row per rate: HT 100 and 50 with TVA 19 and 4.5 give ht 150 and tva 23.5.
    for (int row = 0; row < breakdown.recordCount(); ++row) {
        out.ht += moneyFromVariant(breakdown.valueAt(row, ht->index()));
        out.tva += moneyFromVariant(breakdown.valueAt(row, tva->index()));
        out.ttc += moneyFromVariant(breakdown.valueAt(row, ttc->index()));
    }
    return out;
}

BreakdownLines::BreakdownLines(TDM& dm, const DocumentSchema& schema,
                               std::function<data::Dataset&()> breakdown, QString param)
    : m_dm(dm), m_schema(schema), m_breakdown(std::move(breakdown)), m_param(std::move(param))
{
}

void BreakdownLines::copyTotals()
{
    data::Dataset& h = m_dm.ds(m_schema.headerDataset);
    data::Dataset& breakdown = m_breakdown();
    reopenWith(breakdown, m_param, h.field(m_schema.key).value());
    const BreakdownSums sums = breakdownSums(breakdown);
    if (!h.isEditing())
        h.edit();
    h.field(QStringLiteral("TOTAL_HT")).set(sums.ht);
    h.field(QStringLiteral("TOTAL_TVA")).set(sums.tva);
    h.field(QStringLiteral("TOTAL_TTC")).set(sums.ttc);
}

void BreakdownLines::lineDone()
{
    data::Dataset& s = m_dm.ds(m_schema.linesDataset);
    if (s.isEditing()) {
        if (s.field(m_schema.lineArticle).isNull())
            return;
        // Posted before copyTotals, since the breakdown is a query and reads the lines as stored.
        s.post();
    }
    copyTotals();
}

void BreakdownLines::gridExit()
{
    data::Dataset& s = m_dm.ds(m_schema.linesDataset);
    postOrDropLine(s, m_schema.lineArticle);
    // Tested after postOrDropLine, which may have just cancelled the only line.
    if (s.isActive() && !s.isEmpty())
        copyTotals();
}

} // namespace vorta::documents
