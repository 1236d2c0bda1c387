#pragma once
// The prints of the 2025 return: the return on the four pages of the form (layout "G50_2025"), the
// recap of the period's returns ("RECAP_G50"), the VAT-recovery and omitted-VAT statements
// ("RECUP_TVA") and the VAT-recovery workbook under the company's identity.
#include "core/excel/desktop_opener.h"
#include "core/report/data_source.h"
#include "core/report/report_runner.h"
#include "tax/g50_builder.h"

#include <memory>
#include <vector>

namespace vorta::tax {

// The company's identity on the prints: the main depot's figures (MAGAZINS.INITIAL = 'O'), empty
// texts for a missing depot or an empty value, and the company's name and commune.
struct G50Identity
{
    QString denomination, commune;
    QString address, ai, nif, nin, bp, activity, inspection, recette;
};
G50Identity readG50Identity(db::Transaction& tr, const QString& denomination, const QString& commune);

// Prepares the runs of the report project; each prepare...() binds its sources and sets its
// parameters and returns the layout to preview or render. The sources live as long as this object.
class G50Prints
{
public:
    G50Prints(report::ReportRunner& runner, G50Identity identity);
    ~G50Prints();

    // The return on its form: every stored column and TOTAL_CA_TIMBRE, the six identity texts.
    QString prepareReturn(const G50Return& r);
    // The returns of one period (one per variant stored), `periodText` the period box's text.
    QString prepareRecap(const QString& periodText, const std::vector<G50Return>& returns);
    // The statement of `lines`; `omitted` adds " T.V.A. OMISE" to the period label.
    QString prepareRecovery(const QString& periodLabel, const QString& date,
                            const std::vector<RecoveryLine>& lines, bool omitted);

private:
    report::ReportRunner& m_runner;
    G50Identity m_id;
    std::unique_ptr<report::MemoryDataSource> m_return, m_recap, m_recovery;
};

// The recap's name of a variant: "G50 avec timbre" (1), "G50 sans timbre" (2), "G50 uniquement timbre".
QString g50TypeLabel(qint64 type);

// The returns of a period stored for each variant, in variant order.
std::vector<G50Return> periodReturns(db::Transaction& tr, const G50Period& period);

// Writes a VAT-recovery list (a return's: every document it deducts, recoveryDeclared) into the
// workbook `path`: seven heading rows (the
// company's name in bold, its address, tax numbers, post box and the period), an empty row, the
// column captions and the lines with their sums; then opens it with `opener` (none: left unopened).
void exportRecoveryWorkbook(const QString& path, const std::vector<RecoveryLine>& lines,
                            const G50Identity& id, const QString& periodLabel, excel::DesktopOpener* opener);

} // namespace vorta::tax
