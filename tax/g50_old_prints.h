#pragma once
// The prints of the older G50 return: the return on its form (layout "G50": the stored row, the
// period's TAP table, the VAT figures of every VAT code and the company's identity) and the recap of
// the period's returns (layout "RECAP_G50", shared with the 2025 return).
#include "core/report/data_source.h"
#include "core/report/report_runner.h"
#include "tax/g50_old.h"
#include "tax/g50_prints.h"

#include <QVariantMap>
#include <memory>
#include <vector>

namespace vorta::tax {

// The parameters of "G50" beyond the row and the tables: "TR" (a quarter's period text) or "MOIS"
// (a month's), "periode" (the editor's caption), "BP", and for every VAT code X of `vatCodes`
// X_CAT, X_EXO, X_IMP, X_MNT: the code's turnover, exempt and taxable turnover and VAT in whole dinars
// with thousands separators, empty when the period has none of it. A stamp-only return (no VAT table)
// sets no code's figures.
QVariantMap g50OldPrintParameters(const G50OldFigures& figures, const QStringList& vatCodes,
                                  const G50Period& period, const QString& caption, const QString& bp,
                                  bool stampOnly);

class G50OldPrints
{
public:
    G50OldPrints(report::ReportRunner& runner, G50Identity identity);
    ~G50OldPrints();

    QString prepareReturn(const G50OldReturn& r, const G50OldFigures& figures, const QStringList& vatCodes,
                          const G50Period& period, const QString& caption, bool stampOnly);
    // One line per variant stored for the period; `periodText` is the period box's text.
    QString prepareRecap(const QString& periodText, const std::vector<G50OldReturn>& returns);

private:
    report::ReportRunner& m_runner;
    G50Identity m_id;
    std::unique_ptr<report::MemoryDataSource> m_return, m_tap, m_vat, m_company, m_recap;
};

// The older returns of a period stored for each variant, in variant order.
std::vector<G50OldReturn> periodOldReturns(db::Transaction& tr, const G50Period& period);

} // namespace vorta::tax
