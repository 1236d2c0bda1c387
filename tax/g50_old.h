#pragma once
// The older G50 return (table G50), still kept for the periods declared on the earlier form: the
// record with the totals it keeps, the figures of a period from the company's documents (TAP by
// code and commune, VAT by code, stamp duty, recoverable and omitted VAT), the builders "sans
// timbre" and "uniquement timbre", its store in the caller's transaction (nothing committed) and the
// list of income tax on salaries read from the stored returns.
#include "core/db/database.h"
#include "core/money/money.h"
#include "core/procedures/tax_summaries.h"
#include "tax/g50_builder.h"
#include "tax/g50_period.h"
#include "tax/vat_recovery.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <vector>

namespace vorta::tax {

class G50OldReturn
{
public:
    // The 65 columns of G50 in table order.
    static const QStringList& columns();
    static bool isAmount(const QString& column);

    // A new return: the deductions and credits the form starts at 0.
    G50OldReturn();

    qint64 id() const { return m_id; }
    void setId(qint64 id) { m_id = id; }

    QVariant value(const QString& column) const { return m_values.value(column.toUpper()); }
    // 0 for an empty amount.
    Money amount(const QString& column) const;
    QString text(const QString& column) const { return value(column).toString(); }
    // Sets a column and recomputes the totals; an amount may be given as Money or as typed text.
    void set(const QString& column, const QVariant& value);
    void setAmount(const QString& column, Money value) { set(column, QVariant::fromValue(value)); }

    // The record's totals: IRG and IBS lines, other taxes, deductions (B), duties to recall (C), VAT to
    // pay or credit carried, MNT_G50.
    void applyRules();

private:
    qint64 m_id = 0;
    QVariantMap m_values;
};

// One row of the TAP table: a TAP code of the company's commune (credit notes give a second, negative
// row per code) or, with an empty code, another commune where invoices of the period were made.
struct G50TapRow
{
    QString code, label;
    Money rebateRate, rate;
    Money turnover, taxable, tap;
};

// TAP of months of `period` in `year`: invoices (kind 1) and credit notes (kind 5), cessions left
// out, of commune `communeId` by code; with `otherCommunes` the invoiced turnover of each other
// commune follows.
std::vector<G50TapRow> g50TapRows(db::Transaction& tr, const G50Period& period, int year, int communeId,
                                  bool otherCommunes);

struct G50TapTotals
{
    Money tap, turnover, taxable;
};
G50TapTotals g50TapTotals(const std::vector<G50TapRow>& rows);

// ID_COM of the commune whose CODE_COM is `code`, 0 when none.
int communeIdByCode(db::Transaction& tr, const QString& code);

struct G50OldFigures
{
    std::vector<G50TapRow> tap;
    std::vector<procedures::VatCodeTurnover> vat;
    Money stamp;     // stamp duty of the period's invoices carrying one
    Money stampBase; // their TTC plus other taxes
    Money purchaseVat, investmentVat, omittedVat;
    // The period's documents that none of these deduct for want of their recovery month.
    RecoveryGap withoutMonth;
};
G50OldFigures readG50OldFigures(db::Transaction& tr, const G50Period& period, int communeId);

// The stored return (kind, number, type), or none.
std::optional<G50OldReturn> findG50OldReturn(db::Transaction& tr, const QString& kindLetter, int number,
                                             G50Type type);
// Inserts (key drawn from G50_ID_G50_GEN) or updates every column by ID_G50. Not committed.
void storeG50OldReturn(db::Transaction& tr, G50OldReturn& r);
// The credit carried in: PARAMETRES.PRECOMPTE for the first period, otherwise the PRECOMPTE of the
// previous period's "sans timbre" return, 0 when it was never built.
Money g50OldCreditIn(db::Transaction& tr, const G50Period& period, Money openingCredit);

// Fills `r` (new, or the stored return of the period) for the variant: without stamp (2) or stamp
// only (3). On a stored return only what the build computes is replaced; typed lines are kept.
void fillG50OldReturn(G50OldReturn& r, G50Type type, const G50Period& period, const G50OldFigures& f,
                      const G50Company& company, Money creditIn);

// Builds the return of the period (finds it, fills it, stores it uncommitted) and returns it.
G50OldReturn buildG50OldReturn(db::Transaction& tr, G50Type type, const G50Period& period,
                               const G50Company& company, const QString& communeCode, G50OldFigures* figures);

// Every stored return, in key order (the list of returns).
std::vector<G50OldReturn> allG50OldReturns(db::Transaction& tr);
void deleteG50OldReturn(db::Transaction& tr, qint64 id);

// One row of the list of income tax on salaries.
struct IrgsRow
{
    int period = 0;
    QString month; // French name of PERIODE, empty outside 1-12
    Money base, irg;
};
std::vector<IrgsRow> irgsRows(db::Transaction& tr);
QString frenchMonthName(int month);

} // namespace vorta::tax

namespace vorta::excel {
class DesktopOpener;
}

namespace vorta::tax {
// Writes the list of income tax on salaries (MOIS, ASSIETTE, IRG) into the workbook `path`, no
// heading rows, and opens it with `opener` (none: left unopened).
void exportIrgsWorkbook(const QString& path, const std::vector<IrgsRow>& rows, excel::DesktopOpener* opener);
} // namespace vorta::tax
