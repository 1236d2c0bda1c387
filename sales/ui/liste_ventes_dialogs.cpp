// The small screens TLISTE_VENTES opens from its print menu.
#include "sales/ui/liste_ventes.h"

#include "core/dm/tdm.h"
#include "sales/printing/print_menus.h"
#include "sales/printing/vat_recaps.h"
#include "sales/sales_common.h"
#include "sales/ui/small_dialogs.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/grid_print.h"

#include <QDateEdit>

namespace vorta::sales::ui {

using data::Dataset;

// Runs one action of the print menu on the list's own documents dataset and on the period shown in
// DU and AU. Each case opens its screen modally or prints the grid, and ends when that closes; any
// action without a case here does nothing. The cases that need a focused document test for it
// first and return silently on an empty list.
void TLISTE_VENTES::runListDialog(ListAction action)
{
    Dataset& headers = m_list->documents();
    switch (action) {
    case ListAction::WeightsAndVolumes: {
        if (!detail::hasCurrentRow(headers))
            return;
        TINFOS_FACTURE infos(m_dm, m_ui, this);
        showModal(infos);
        return;
    }
    case ListAction::VatRecap:
    case ListAction::DepotVatRecap: {
        const bool byDepot = action == ListAction::DepotVatRecap;
        QVariant depot;
        QString depotName;
        if (byDepot) {
            if (!detail::hasCurrentRow(headers))
                return;
            depot = detail::currentValue(headers, QStringLiteral("ID_MAGAZIN"));
            // A document without a depot has to stop here: a null depot is what the plain VAT
            // recap passes to vatRecap, so going on would ask for that recap under a depot's
            // title.
            if (depot.isNull())
                return;
            depotName = db::selectValue(m_dm.TR_VORTA,
                                        QStringLiteral("SELECT MAGAZIN FROM MAGAZINS WHERE ID_MAG = :ID"),
                                        {{QStringLiteral("ID"), depot}})
                            .toString();
        }
        // For VatRecap the depot is still the null QVariant declared above; only the depot recap
        // has filled it by now.
        Dataset& recap = vatRecap(m_dm, DU->date(), AU->date(), depot);
        // vatRecap hands back a reference, so this scope does not own the dataset, only its open
        // state. The guard closes it on every way out, an exception included, and after the screen
        // below is destroyed, since that screen lives in an inner block.
        struct Close
        {
            Dataset& d;
            ~Close() { d.close(); }
        } close{recap};
        const QString period = recapPeriod(DU->date().toString(QStringLiteral("dd/MM/yyyy")),
                                           AU->date().toString(QStringLiteral("dd/MM/yyyy")));
        if (byDepot) {
            TFACT_TAUX_TVA_DEPOT screen(m_ctx, recap, period, recapDepotLabel(depotName), this);
            showModal(screen);
        } else {
            TFACT_TAUX_TVA screen(m_ctx, recap, period, this);
            showModal(screen);
        }
        return;
    }
    case ListAction::PrintGrid: {
        if (!detail::hasCurrentRow(headers))
            return;
        // The depot, the payment mode (and on invoices the paid flag) are the list's own matters; the
        // lock and cession pictures do not print. Only what this hid is shown again.
        QStringList fields{QStringLiteral("ID_MAGAZIN"), QStringLiteral("ID_REGLEMENT"),
                           QStringLiteral("LOCKED"), QStringLiteral("CESSION")};
        if (m_kind == 1)
            fields << QStringLiteral("REGLEE");
        QList<int> hidden;
        for (const QString& f : std::as_const(fields)) {
            const int column = documentColumn(f);
            // The column is negative when the grid has no such field. One already hidden is left
            // out of the list: if LOCKED was hidden before and the other three were visible, three
            // columns are recorded and LOCKED stays hidden afterwards.
            if (column >= 0 && !VENTES->isColumnHidden(column)) {
                VENTES->setColumnHidden(column, true);
                hidden << column;
            }
        }
        // Holds a reference to the list of hidden columns, so that list must be declared before it
        // and outlive it. The destructor also runs if printing throws, which keeps the screen grid
        // from losing columns.
        struct Restore
        {
            QTableView* grid;
            const QList<int>& columns;
            ~Restore()
            {
                for (int c : columns)
                    grid->setColumnHidden(c, false);
            }
        } restore{VENTES, hidden};
        widgets::GridPrintTitles titles;
        titles.title = Label1->text();
        titles.periodLine = QStringLiteral("Du %1 au %2")
                                .arg(DU->date().toString(QStringLiteral("dd/MM/yyyy")),
                                     AU->date().toString(QStringLiteral("dd/MM/yyyy")));
        titles.landscape = true;
        widgets::printGrid(*VENTES, titles, m_ctx, this);
        return;
    }
    default:
        return;
    }
}

} // namespace vorta::sales::ui
