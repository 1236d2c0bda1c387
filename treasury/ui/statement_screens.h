#pragma once
// The statements of one third party over a period: the customer's (TRELEVE_CLIENT), the supplier's
// (TRELEVE_FOURNISSEUR), their detailed forms (TRELEVE_CLIENT_DETAIL, TRELEVE_FOURNISSEUR_DETAIL), the
// goods delivered to a customer (TSORTIES_CLIENT) and, for a third party that is both customer and
// supplier, both statements side by side (Treleve_client_fournisseur) and both detailed statements
// side by side (Tdetails_clients_fournisseurs). No menu command opens them: the receivables, payables
// and combined lists open them on the third party of their current row and their own period.
//
// Each function reads the statement for `from` .. `to` (whole days, inclusive), shows the screen
// modally through the context's modal runner and closes the statement's dataset(s) afterwards. The
// period boxes of the screen reopen the statement of the same third party. The opener checks that its
// own list has a current row; nothing here validates the period (a start after the end shows the
// opening lines alone). A database error while the statement opens is told through the context's
// interaction and the screen is not shown.
#include "core/money/money.h"

#include <QDate>
#include <QString>

class QWidget;

namespace vorta::widgets {
struct ScreenContext;
}

namespace vorta::treasury::ui {

// The third party and the period a statement is opened on.
struct StatementRequest
{
    int thirdParty = 0; // CLIENTS.ID_CLIENT
    // The heading's name (Label1); empty: the third party's DENOMINATION read from CLIENTS.
    QString name;
    QDate from, to;
};

// "Relevé" of the receivables list.
void showCustomerStatement(const widgets::ScreenContext& context, const StatementRequest& request,
                           QWidget* parent = nullptr);
// "Relevé détaillé" of the receivables list.
void showCustomerDetailedStatement(const widgets::ScreenContext& context, const StatementRequest& request,
                                   QWidget* parent = nullptr);
// "Relevé" of the payables list.
void showSupplierStatement(const widgets::ScreenContext& context, const StatementRequest& request,
                           QWidget* parent = nullptr);
// "Relevé détaillé" of the payables list.
void showSupplierDetailedStatement(const widgets::ScreenContext& context, const StatementRequest& request,
                                   QWidget* parent = nullptr);
// "Commande" of the receivables list: the customer's exit lines of the period summed per article and
// unit price. Shown even without a current row (the request's third party is then 0: nothing listed).
void showGoodsDeliveredToCustomer(const widgets::ScreenContext& context, const StatementRequest& request,
                                  QWidget* parent = nullptr);
// "Relevé" of the combined list: `gap` is that list's ECART of the current row (the customer balance
// less the supplier balance), shown as "Solde : " and printed as the statement's "SOLDE".
void showCombinedStatement(const widgets::ScreenContext& context, const StatementRequest& request,
                           const Money& gap, QWidget* parent = nullptr);
// "Relevé détaillé" of the combined list; its print computes the period totals itself.
void showCombinedDetailedStatement(const widgets::ScreenContext& context, const StatementRequest& request,
                                   QWidget* parent = nullptr);

} // namespace vorta::treasury::ui
