#pragma once
// The 2025 return of a period built from the company's documents: the stamp-duty bands, the TLS and
// VAT of the sales invoices, the VAT of the customer credit notes, the deductible VAT of purchases,
// services, import files, their joined invoices and expenses, the credit carried from the previous
// return and the income tax on salaries of the payroll. Everything runs in the caller's transaction
// and nothing is committed: the editor commits.
#include "core/db/database.h"
#include "core/money/money.h"
#include "tax/g50_period.h"
#include "tax/g50_return.h"
#include "tax/payroll_irg.h"
#include "tax/vat_recovery.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vorta::tax {

// The three variants of the return (TYPE_G50).
enum class G50Type { WithStamp = 1, WithoutStamp = 2, StampOnly = 3 };

// A build that cannot go on, in French (a code naming no line of the return, an unreadable payroll).
class G50BuildError : public std::runtime_error
{
public:
    explicit G50BuildError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

struct StampBand
{
    Money rate;    // 1.00, 1.50, 2.00
    Money baseTtc; // TTC of the invoices of the band carrying stamp duty
    Money stamp;   // their stamp duty
};

struct TlsFigure
{
    QString code;
    Money turnover; // sum of TOTAL_HT
    Money taxable;  // turnover less its rebate, whole dinars toward zero
    Money tax;      // taxable x rate / 100, whole dinars toward zero
};

struct VatFigure
{
    QString code;
    Money rate;
    Money total;   // turnover, toward zero to a multiple of 10
    Money exempt;  // of lines at rate 0, the same
    Money taxable; // of lines with a rate, the same
};

struct G50Figures
{
    std::array<StampBand, 3> stampBands;
    std::vector<TlsFigure> tls;
    std::vector<VatFigure> vat; // ordered by code
    Money cancelledVat;         // VAT of the customer credit notes
    // Deductible VAT of purchases, services, imports, joined invoices and expenses (recoveryTotals):
    Money purchaseVat;   // invoiced in the period, investments left out
    Money investmentVat; // of investments invoiced in the period
    Money omittedVat;    // declared in the period on invoices of the 23 months before it
};

// The figures of `period` from the company database.
G50Figures readG50Figures(db::Transaction& tr, const G50Period& period);

// The company's settings a build reads.
struct G50Company
{
    QString commune;                        // DOSSIERS.COMMUNE
    QString payrollCode;                    // DOSSIERS.CODE_DOS_PAIE, empty when the company has no payroll
    int fiscalYear = 0;                     // PARAMETRES.EXERCICE
    Money openingCredit;                    // PARAMETRES.PRECOMPTE
    QString otherTaxLabel;                  // PARAMETRES.AUTRES_CHARGES_LIB
    QString direction, inspection, recette; // the main depot's tax offices
};

// PARAMETRES and the main depot (MAGAZINS.INITIAL = 'O') of the company database; the commune and
// payroll code come from the company-file list, given by the caller.
G50Company readG50Company(db::Transaction& tr, const QString& commune, const QString& payrollCode);

// The stored return of the period and variant, or none.
std::optional<G50Return> findG50Return(db::Transaction& tr, const QString& kindLetter, int number,
                                       G50Type type);
// Inserts a return without a key (drawn from GEN_G50_2025_ID), or updates the columns changed since
// it was read; forgets the changes. Not committed.
void storeG50Return(db::Transaction& tr, G50Return& r);

// The payroll read of a build: payroll code, first and last month, year.
using PayrollRead = std::function<PayrollIrg(const QString& code, int m1, int m2, int year)>;

struct G50BuildInput
{
    G50Period period;
    G50Type type = G50Type::WithStamp;
    QDate today;
    G50Company company;
    PayrollRead payroll;
    QStringList tlsCodes; // every CODE of CODE_TLS
    QStringList vatCodes; // every CODE of CODE_TVA
};

// Fills `r` (a new return, or the stored one the user chose to change) for the period and variant:
// what a build fills is replaced, what only the user enters is kept, the totals follow the rules.
// Throws G50BuildError, leaving `r` as it may be half filled (the caller stores nothing), when a
// code names no line of the return or the payroll cannot be read: a return is never built on a
// silent zero of the income tax on salaries.
void fillG50Return(G50Return& r, const G50BuildInput& in, db::Transaction& tr);

// The codes of CODE_TLS and CODE_TVA.
QStringList tlsCodes(db::Transaction& tr);
QStringList vatCodes(db::Transaction& tr);

// The label of a stamp line: "TIMBRE SUR VENTES TAUX : 1,5 %".
QString stampLineLabel(Money rate);

} // namespace vorta::tax
