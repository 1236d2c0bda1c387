#pragma once
// The treasury accounts' balances (ETAT_TRESORERIE: every row of every date and state) and their
// statements over a period (RELEVE_COMPTE with the opening totals, RELEVE_COMPTE_SANS without; rows in
// state "Annulé" left out), their typed callers and the data module's datasets the screens show.
#include "core/db/database.h"
#include "core/money/money.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace vorta {
class TDM;
namespace data {
class Dataset;
}
namespace report {
class Document;
class ReportProject;
} // namespace report
} // namespace vorta

namespace vorta::treasury {

inline constexpr const char* kTreasuryBalanceDataset = "ETAT_TRESORERIE";
inline constexpr const char* kAccountStatementDataset = "RELEVE_COMPTE";
inline constexpr const char* kPlainAccountStatementDataset = "RELEVE_COMPTE_SANS";
inline constexpr const char* kTreasuryFilterSlot = "GRID_FILTER";

struct AccountBalance
{
    int account = 0;
    QString name;
    Money opening;
    std::optional<Money> in, out, balance; // empty when 0
};

struct AccountStatementLine
{
    QDate date;
    QString label, cheque, family, state;
    std::optional<Money> in, out, balance; // empty when 0
    int op = 0;                            // 1 money in, 2 money out
};

enum class AccountStatementKind {
    WithOpening, // RELEVE_COMPTE: the totals before the period first
    Plain        // RELEVE_COMPTE_SANS: the period alone, each settlement named by its third party
};

// ETAT_TRESORERIE, one row per account in key order.
std::vector<AccountBalance> treasuryBalances(db::Transaction& tr);
// The account's statement from d1 to d2, in its order.
std::vector<AccountStatementLine> accountStatement(db::Transaction& tr, AccountStatementKind kind,
                                                   int account, const QDate& d1, const QDate& d2);

// The datasets, made on first use: ETAT_TRESORERIE (its row condition a grid-filter slot) and the two
// statements (parameters ID, D1, D2), their amounts with two decimals.
void ensureTreasuryBalanceDatasets(TDM& dm);
data::Dataset& openTreasuryBalances(TDM& dm);
data::Dataset& accountStatementDataset(TDM& dm, AccountStatementKind kind);
// The statement closed and reopened on the account over the period.
data::Dataset& openAccountStatement(TDM& dm, AccountStatementKind kind, int account, const QDate& d1,
                                    const QDate& d2);
// "NOM_CPTE NUM_CPTE" of the account, as its statement is headed; empty for an unknown account.
QString accountHeading(db::Transaction& tr, int account);

// The named layout of a balance list or an account statement laid out over `rows` (bound by the
// dataset's name, as it stands: filtered and sorted) and the company (DOSSIERS), with the parameters
// (DU, AU, COMPTE).
report::Document previewBalanceLayout(TDM& dm, const report::ReportProject& project, const QString& layout,
                                      data::Dataset& rows,
                                      const QList<std::pair<QString, QString>>& parameters,
                                      const QString& archiveFolder);

} // namespace vorta::treasury
