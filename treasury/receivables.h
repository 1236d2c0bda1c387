#pragma once
// Receivables and payables: one row per third party with its opening balance, its movements over a
// period and its closing balance (ETAT_CREANCES, ETAT_DETTES_LOCALES, ETAT_DETTE_CREANCES), the data
// module's datasets the lists show them through (their row-condition and order lines as named slots,
// so that a grid filter and a server sort replace them and closing the list puts them back), and the
// receivables' rotation colours.
#include "core/db/database.h"
#include "core/money/money.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <vector>

namespace vorta {
class TDM;
namespace data {
class Dataset;
}
} // namespace vorta

namespace vorta::treasury {

inline constexpr const char* kReceivablesDataset = "ETAT_CREANCES";
inline constexpr const char* kPayablesDataset = "ETAT_DETTES_LOCALES";
inline constexpr const char* kCombinedDataset = "creance_dette";
// The slots of the receivables and payables texts: the grid filter's line and the order line.
inline constexpr const char* kBalanceFilterSlot = "GRID_FILTER";
inline constexpr const char* kBalanceOrderSlot = "ORDER";

// One row of the receivables (CREANCE: net sales) or of the payables (CREANCE: net purchases).
struct PartyBalance
{
    int party = 0;
    QString code, name;
    Money opening;     // SOLDE_INI: the balance at the period's first day
    Money movements;   // CREANCE or ACHATS
    Money settlements; // REGLEMENT
    Money balance;     // ECART
    int rotation = 0;
};

// One row of the combined list of the third parties that are customer and supplier.
struct MixedBalance
{
    int party = 0;
    QString name;
    Money supplierOpening, purchases, supplierSettlements, supplierBalance;
    Money customerOpening, sales, customerSettlements, customerBalance;
    Money balance; // customer side less supplier side
};

// ETAT_CREANCES(D1, D2), in the procedure's order.
std::vector<PartyBalance> receivables(db::Transaction& tr, const QDate& d1, const QDate& d2);
// ETAT_DETTES_LOCALES(D1, D2).
std::vector<PartyBalance> payables(db::Transaction& tr, const QDate& d1, const QDate& d2);
// ETAT_DETTE_CREANCES(D1, D2).
std::vector<MixedBalance> receivablesAndPayables(db::Transaction& tr, const QDate& d1, const QDate& d2);

// A party's two sides: what it owes as a customer, what it is owed as a supplier.
enum class PartySide { Customer, Supplier };
// The SET list of an UPDATE of CLIENTS that makes the parameter `parameter` (a name, without its colon)
// the row's opening balance on `side`, in the columns the balances read it from (the view
// SOLDES_OUVERTURE): SOLDE_INI when the party was entered as that side, and always that side's own column
// (SOLDE_INI_CLIENT or SOLDE_INI_FOURN), which holds it for the other side of a party that is both.
QString openingBalanceAssignment(PartySide side, const QString& parameter);
// Adds `owed` to the customer side's opening balance of party `party` and `owing` to its supplier
// side's, each side read and written where the balances read it. Nothing is written for a zero.
void shiftOpeningBalances(db::Transaction& tr, qint64 party, const Money& owed, const Money& owing);

// The three lists' datasets of the data module, made on first use: ETAT_CREANCES (with the customer's
// phone and rotation bounds beside each row), ETAT_DETTES_LOCALES and creance_dette, parameters D1 and
// D2 (du and au for the combined list), each with the grid filter's and the order's slots.
void ensureReceivableDatasets(TDM& dm);
// The dataset closed and reopened over the period, its filter and order lines as they stand.
data::Dataset& openReceivables(TDM& dm, const QDate& d1, const QDate& d2);
data::Dataset& openPayables(TDM& dm, const QDate& d1, const QDate& d2);
data::Dataset& openReceivablesAndPayables(TDM& dm, const QDate& d1, const QDate& d2);
// Closes the list's dataset and puts back its row condition and its order (what closing a list does).
void restoreBalanceList(data::Dataset& list);

// The consignment documents: liste_consignations (parameters sens, du, au: one row per document of
// LIGNES_CONSIGNATION in that direction, 1 packaging lent, -1 taken back, with its lines' sums), its
// row condition in the grid filter's slot; CONSIGNES, the lines of one document (num_piece), which the
// entry screen edits; EMBALLAGE, the packaging articles its lines pick from.
inline constexpr const char* kConsignmentsDataset = "liste_consignations";
inline constexpr const char* kConsignmentLinesDataset = "CONSIGNES";
inline constexpr const char* kPackagingDataset = "EMBALLAGE";
void ensureConsignmentDatasets(TDM& dm);
data::Dataset& openConsignments(TDM& dm, int direction, const QDate& du, const QDate& au);
data::Dataset& openConsignmentLines(TDM& dm, const QString& number);
// The document's number, date, customer and direction written on each of its lines, each line's
// amounts worked out from its quantity, price and rate, every line posted and the work committed.
// Throws (nothing committed) when the number or the customer is missing.
void saveConsignmentDocument(TDM& dm, const QString& number, const QDate& date, const QVariant& customer,
                             int direction);

// The colour of a receivables row by its rotation against its customer's bounds (MIN_ROT_CREANCES,
// MID_ROT_CREANCES, MAX_ROT_CREANCES): each bound reached gives the next, darker one; an empty bound
// is never reached, and a row below the first bound keeps the grid's own colours.
enum class RotationTier { None, Light, Medium, Dark };
RotationTier rotationTier(const QVariant& rotation, const QVariant& min, const QVariant& mid,
                          const QVariant& max);

} // namespace vorta::treasury
