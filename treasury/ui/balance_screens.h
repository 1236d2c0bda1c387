#pragma once
// The balance lists of the "Finances" menu, each a report screen: the receivables TETAT_CREANCES
// (rows coloured by their rotation against their customer's bounds), the payables TETAT_DETTES_LOCAL,
// the third parties both customer and supplier Tcreances_dettes, each opening the statements of its
// current row's third party; the treasury accounts' balances TETAT_TRESORERIE and the account's three
// statements TRELEVE_COMPTE, TRELEVE_COMPTE2 (the families of the receipts and expenses) and
// TRELEVE_COMPTE_SANS (without the opening lines). The lists filter and sort on the server.
#include "core/commands/commands.h"
#include "core/money/money.h"
#include "treasury/treasury_balances.h"
#include "treasury/ui/statement_screens.h"
#include "treasury/ui/treasury_screens.h"
#include "ui_common/report_setup.h"

#include <QDate>
#include <functional>

class QWidget;

namespace vorta::widgets {
class ReportScreen;
}

namespace vorta::treasury::ui {

inline constexpr int kTreasuryBalanceScreen = 25;
inline constexpr int kReceivablesScreen = 27;
inline constexpr int kPayablesScreen = 29;

// How the lists open a third party's statements (the statements' own screens); an opener left empty
// leaves its button doing nothing.
struct StatementOpeners
{
    using Open = std::function<void(const widgets::ScreenContext&, const StatementRequest&, QWidget*)>;
    Open customer, customerDetailed, goodsDelivered, supplier, supplierDetailed, combinedDetailed;
    std::function<void(const widgets::ScreenContext&, const StatementRequest&, const Money& gap, QWidget*)>
        combined;
};

// The descriptions of the screens over the period from..to (the receivables' datasets opened on it).
// `canPrint`: the rights row's IMPRIMER, which "Imprimer" and "Relevé" of the receivables follow.
widgets::ReportSetup receivablesScreen(const TreasuryScreenContext& context, const QDate& from,
                                       const QDate& to, const StatementOpeners& openers, bool canPrint);
widgets::ReportSetup payablesScreen(const TreasuryScreenContext& context, const QDate& from, const QDate& to,
                                    const StatementOpeners& openers);
widgets::ReportSetup receivablesAndPayablesScreen(const TreasuryScreenContext& context, const QDate& from,
                                                  const QDate& to, const StatementOpeners& openers);
widgets::ReportSetup treasuryBalanceScreen(const TreasuryScreenContext& context);

// The consignment documents of the direction `direction` (1 "Liste consignations", -1
// "Déconsignations") dated du..au; "Modifier" opens the current document's entry.
widgets::ReportSetup consignmentsScreen(const TreasuryScreenContext& context, int direction, const QDate& du,
                                        const QDate& au);
// The entry of the document `number` in that direction, shown modally; the list's datasets of the
// lines and the packaging closed afterwards.
void editConsignment(const TreasuryScreenContext& context, int direction, const QString& number,
                     QWidget* parent);

// The statement screens of the treasury account `account`, first over today alone.
enum class AccountStatementScreen {
    Statement, // TRELEVE_COMPTE
    Families,  // TRELEVE_COMPTE2
    Plain      // TRELEVE_COMPTE_SANS
};
void showAccountStatement(const TreasuryScreenContext& context, AccountStatementScreen screen, int account,
                          QWidget* parent);

// "Etat des comptes", "Etat des creances", "Etat des dettes", "Etat Créances dettes", "Consignations"
// and "Déconsignations".
void registerBalanceCommands(CommandTable& table, const std::function<TreasuryScreenContext()>& context,
                             QWidget* parent, const StatementOpeners& openers);

} // namespace vorta::treasury::ui
