#pragma once
// The prints of the other exits and other entries: the vouchers of the current document (layouts of
// the "BON_STOCK" family in reports/stock_vouchers.xml) and the period lists of the list screens.
// The vouchers read the sources "BON" (the document with its depot, kind and total), "LIGNES" (its
// lines with reference, unit, quantity, cost and value) and "DOSSIERS" (the company).
#include "core/report/document.h"
#include "core/report/report_project.h"
#include "documents/printing/print_run.h"

#include <QDate>
#include <QString>
#include <optional>

namespace vorta {
class TDM;
}

namespace vorta::stock {

// The data module's queries of the other-movement screens, added once: `LISTE_AUTRES_SORTIES`
// (parameters du, au), `liste_articles_sorties`, `liste_articles_entree` (NATURE, DU, AU),
// `ventes_details` (NATURE_SORTIE, ID_MAGAZIN, Du, Au) and `PRODUIT_ACHAT_LOCAL`.
void ensureOtherMovementQueries(TDM& dm);

enum class MovementFamily { OtherExit, OtherEntry };

// The voucher `layout` of the current document of the family's list.
documents::DocumentPrint movementVoucher(TDM& dm, MovementFamily family, const QString& layout,
                                         const QString& archiveFolder);

// A period list: `layout` over the data module's `dataset` (opened with the period, and the kind
// and the depot where it takes them), the parameters "DU" and "AU" set to the dates as the boxes show
// them. Empty when the dataset has no row and `skipWhenEmpty`. Throws report::ReportError (French).
struct PeriodListPrint
{
    QString layout, dataset;
    QDate from, to;
    QVariant depot; // ventes_details only
    bool skipWhenEmpty = false;
};
std::optional<report::Document> previewPeriodList(TDM& dm, const report::ReportProject& project,
                                                  const PeriodListPrint& print, const QString& archiveFolder);

} // namespace vorta::stock
