#pragma once
// The statements the treasury lists print over their rows as the list holds them (its period, filter
// and order): the settlements ("ETAT_REGLT_TIERS", and "ETAT_REG_TIERS_REGROUPE" by account and third
// party), the expenses ("ETAT_DEPENSES", by account and family), the receipts ("ETAT_RECETTES") and
// the fund transfers ("ETAT_VIR_FONDS"). Each row carries the names its keys stand for, read once per
// key, and the company (DOSSIERS) heads the page; TITRE, DU and AU are the parameters.
#include "core/report/document.h"

#include <QDate>
#include <QString>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}
namespace vorta::report {
class ReportProject;
}

namespace vorta::treasury {

enum class ListStatement {
    Settlements,        // REGLT_TIERS with COMPTE (account's name) and CODE (third party's)
    GroupedSettlements, // the same, grouped by account then third party
    Expenses,           // DEPENSES with NOM_CPTE, FAMILLE and DENOMINATION (supplier)
    Receipts,           // RECETTES with NOM_CPTE and FAMILLE
    FundTransfers,      // VIR_FONDS with COMPTE_CREDIT and COMPTE_DEBIT
};

QString listStatementLayout(ListStatement statement);

// The statement laid out over `rows` (bound by the dataset's name), titled `title` over the period;
// the expenses show their supplier where the company asks for it (expenseSupplierShown).
report::Document previewListStatement(TDM& dm, const report::ReportProject& project, ListStatement statement,
                                      data::Dataset& rows, const QString& title, const QDate& from,
                                      const QDate& to, const QString& archiveFolder);

// Whether the expenses show their supplier (the settings row's FOURN_DEP), on the list and its
// statement.
bool expenseSupplierShown(TDM& dm);

} // namespace vorta::treasury
