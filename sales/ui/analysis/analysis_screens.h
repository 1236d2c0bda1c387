#pragma once
// The descriptions of the sales analysis screens on the shared report screen, and the layout runs
// their prints and the "Etats" commands share. Each description takes the period its command chose
// (the fiscal year, or the period dialog's) and leaves its dataset closed: the screen opens it.
#include "ui_common/report_screen.h"

#include <QList>
#include <QString>
#include <utility>

namespace vorta::report {
class Document;
}

namespace vorta::sales::ui {

struct AnalysisPeriod
{
    QDate du, au;
};

using LayoutParameters = QList<std::pair<QString, QString>>;
using LayoutSources = QList<std::pair<QString, data::Dataset*>>;

// Runs the named layout of the context's report project over `sources` (the company row bound as
// DOSSIERS) and shows it through the context's preview (the preview window when it has none);
// nothing without a report project.
void showLayout(const widgets::ScreenContext& ctx, const QString& layout, const LayoutParameters& parameters,
                const LayoutSources& sources, QWidget* parent);

widgets::ReportSetup salesByArticleScreen(const widgets::ScreenContext& ctx,
                                          const AnalysisPeriod& p); // TLISTE_VENTES_PRODUITS_CLIENTS
widgets::ReportSetup monthlyByPaymentModeScreen(const widgets::ScreenContext& ctx); // TVENTES_MENS_MR
widgets::ReportSetup salesByWilayaScreen(const widgets::ScreenContext& ctx);        // TVENTES_WILAYA
widgets::ReportSetup articlesByWilayaScreen(const widgets::ScreenContext& ctx);     // TVENTES_WILAYA_PRODUITS
widgets::ReportSetup turnoverBandsScreen(const widgets::ScreenContext& ctx,
                                         const AnalysisPeriod& p);      // TCLIENTS_TRANCHES
widgets::ReportSetup rotationScreen(const widgets::ScreenContext& ctx); // TROTATION
widgets::ReportSetup turnoverShareScreen(const widgets::ScreenContext& ctx,
                                         const AnalysisPeriod& p); // TCAPROD_CACLIENT
widgets::ReportSetup customerArticlesScreen(const widgets::ScreenContext& ctx,
                                            const AnalysisPeriod& p);       // Tvente_client_produit
widgets::ReportSetup invoiceLinesScreen(const widgets::ScreenContext& ctx); // Tetat_vente_clients_produits
widgets::ReportSetup alcoholJournalScreen(const widgets::ScreenContext& ctx,
                                          const AnalysisPeriod& p); // Tjournal_alccol
// TLISTE_CLIENTS_QUANTITES, or TLISTE_CLIENTS_QUANTITES_DEPOTS with its depot box.
widgets::ReportSetup customerQuantitiesScreen(const widgets::ScreenContext& ctx, const AnalysisPeriod& p,
                                              bool byDepot);
widgets::ReportSetup wholesaleScreen(const widgets::ScreenContext& ctx,
                                     const AnalysisPeriod& p);                // TETAT_VENTES_DCP
widgets::ReportSetup customerOrdersScreen(const widgets::ScreenContext& ctx); // TLISTE_BC_C

} // namespace vorta::sales::ui
