#pragma once
// The sources the delivery-note, voucher and recap commands bind beside the document's own: each
// function binds its sources on the run and returns what must live until the run is over.
#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/report/data_source.h"
#include "core/report/report_runner.h"
#include "documents/printing/row_sources.h"

#include <QVariantMap>
#include <memory>

namespace vorta::sales {

// The list's period and kind, as ENTET_SORTIES was opened with them.
struct ListPeriod
{
    QDate from, to;
    int kind = 0;
    QString fromText() const { return from.toString(QStringLiteral("dd/MM/yyyy")); }
    QString toText() const { return to.toString(QStringLiteral("dd/MM/yyyy")); }
};
ListPeriod listPeriod(TDM& dm);

// "lignes" and "sum_lignes": the fiscal invoice of the current document.
std::shared_ptr<void> bindFiscalInvoice(TDM& dm, report::ReportRunner& runner);
// "ENTET_SORTIE" (the header with its customer's names, none when the customer is gone), "SORTIES"
// (the lines whose article and unit exist, with the article's Arabic name), "Tiers" (the
// customer's Arabic identity) and "ARTICLES".
std::shared_ptr<void> bindArabicNote(TDM& dm, report::ReportRunner& runner);
// "BON" and "LIGNES" of the stock vouchers' layouts, from the current sales document.
std::shared_ptr<void> bindStockVoucher(TDM& dm, report::ReportRunner& runner);

// The recaps of the list's period.
std::shared_ptr<void> bindSalesRecap(TDM& dm, report::ReportRunner& runner);       // RECAP_VENTE_CA, _TVA
std::shared_ptr<void> bindDepotRecap(TDM& dm, report::ReportRunner& runner);       // ..._DEPOT
std::shared_ptr<void> bindTurnoverByKind(TDM& dm, report::ReportRunner& runner);   // DETAIL_CA_CAT_PROD
std::shared_ptr<void> bindArticlesOut(TDM& dm, report::ReportRunner& runner);      // liste_articles_sorties
std::shared_ptr<void> bindSettledDocuments(TDM& dm, report::ReportRunner& runner); // ETAT_V_R
std::shared_ptr<void> bindCustomerProducts(TDM& dm, report::ReportRunner& runner); // VENTE_PROD_CLIENT
// LISTE_SORTIES (the lines view as it is filtered), and for the delivery notes the period's
// settlements per customer and account (regls_tiers_periode) and sales per payment mode (VENTES_MR).
std::shared_ptr<void> bindLinesView(TDM& dm, report::ReportRunner& runner, bool withSettlements);

} // namespace vorta::sales
