#pragma once
// The statements of one third party over a period, as the statement screens read and print them: the
// data module's datasets over the statement procedures (RELEVE_CLIENT, RELEVE_FOURNISSEUR, their
// detailed forms) and over the goods delivered to a customer, opened for a third party and a period;
// the third party's name; the named layouts and their parameters; the grid print's title; and the
// period totals of the combined detailed print. The running balances, the labels and the order of the
// operations of a day are the procedures' own. Nothing here writes to the database.
#include "core/money/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <utility>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}
namespace vorta::db {
class Transaction;
}
namespace vorta::report {
class Document;
class ReportProject;
} // namespace vorta::report

namespace vorta::treasury {

enum class PartyStatement {
    Customer,         // RELEVE_CLEINT over RELEVE_CLIENT
    CustomerDetailed, // RELEVE_CLEINT_DETAIL over RELEVE_CLIENT_DETAIL
    Supplier,         // RELEVE_FOURNISSEUR
    SupplierDetailed, // releve_fournisseur_detail over RELEVE_FOURNISSEUR_DETAIL
    GoodsDelivered,   // SORTIES_CLIENTS: the customer's exit lines per article and unit price
};

// The data module's dataset of a statement (added to the module the first time).
data::Dataset& partyStatementDataset(TDM& dm, PartyStatement kind);

// The dataset closed, given the third party and the period (ID, D1, D2; ID_CLIENT for the goods
// delivered) and opened. Nothing checks the period: a start after the end gives the opening lines alone.
data::Dataset& openPartyStatement(TDM& dm, PartyStatement kind, int party, const QDate& from,
                                  const QDate& to);

// CLIENTS.DENOMINATION of the third party; empty when there is none.
QString thirdPartyName(TDM& dm, int party);

// A named parameter of a layout run.
using StatementParameters = QList<std::pair<QString, QString>>;

// The named layout of a single statement's "Imprimer" and its parameters: "CLIENT" (or "FOURNISSEUR")
// with the third party's name, "DU" and "AU" as the period boxes show them.
QString partyStatementLayout(PartyStatement kind);
StatementParameters partyStatementParameters(PartyStatement kind, const QString& name, const QString& du,
                                             const QString& au);

// The centre title of the grid print ("Selection"): "Relevé client : " or "Relevé fournisseur : " and
// the name; none for the goods delivered.
QString partyStatementPrintTitle(PartyStatement kind, const QString& name);

// The combined statement's layout "releve_client_fournisseur" and its parameters: those of the customer
// statement and "SOLDE", the combined list's gap (customer balance less supplier balance).
inline constexpr auto kCombinedLayout = "releve_client_fournisseur";
StatementParameters combinedParameters(const QString& name, const QString& du, const QString& au,
                                       const Money& gap);

// The period totals of the combined detailed statement of a third party that is both customer and
// supplier.
struct CombinedTotals
{
    Money sales;               // net sales of the period (TOTAL_VENTES_CLIENT)
    Money customerPayments;    // settled plus discount, kind 1
    Money customerCreditNotes; // kind 2
    Money purchases;           // net local purchases of the period (TOTAL_ACHAT_LOCAL)
    Money supplierPayments;    // kind 0
    Money supplierCreditNotes; // kind 3
    Money balanceBefore;       // customer balance less supplier balance on the day before the period
    Money balance;             // the same at the period's last day
};
// `yearStart` is the fiscal year's first day, from which the customer's balances are counted.
CombinedTotals combinedTotals(db::Transaction& tr, int party, const QDate& yearStart, const QDate& from,
                              const QDate& to);

// Settled amounts plus their discounts (MONTANT + REMISE) of the third party's settlements of `kind`
// dated in the period (TOTAL_REGLT_REMISE_TIERS).
Money settledWithDiscount(db::Transaction& tr, int party, int kind, const QDate& from, const QDate& to);

// The combined detailed statement's layout "details_client_fournisseur" and its parameters.
inline constexpr auto kCombinedDetailedLayout = "details_client_fournisseur";
StatementParameters combinedDetailedParameters(const QString& name, const QString& du, const QString& au,
                                               const CombinedTotals& totals);

// The layout run over the screen's statement datasets (each bound under its dataset's name, the
// company as DOSSIERS) with the parameters given. Throws ReportError when the project lacks the layout.
report::Document previewPartyStatement(TDM& dm, const report::ReportProject& project, const QString& layout,
                                       const QList<PartyStatement>& sources,
                                       const StatementParameters& parameters, const QString& archiveFolder);

} // namespace vorta::treasury
