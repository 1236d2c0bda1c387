/*
 * Builds the list of transfers between depots with the lines of the focused one, and runs the
 * actions of its print menu. The constructor creates the list logic, hands it to the base and
 * calls buildWindow, which describes both grids and the menu, has the base build them, and then
 * fetches the resulting widgets and actions into the public members. Prints take either the
 * focused row or the sorted grid selection; the conversion to a delivery note works from the
 * period and a depot instead. The handlers share the list's documents dataset, so its current row
 * decides what they act on.
 */
#include "stock/ui/liste_transfert.h"

#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "core/report/ui/printing.h"
#include "documents/document_data.h"
#include "stock/transfer_conversion.h"
#include "stock/transfer_prints.h"
#include "stock/ui/edit_transfert.h"
#include "ui_common/grid_print.h"
#include "ui_common/show_print.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>

namespace vorta::stock::ui {

using data::Dataset;
using widgets::GridColumn;

// Takes no rights argument, unlike the lists of other movements: the base receives Rights::all().
TLISTE_TRANSFERT::TLISTE_TRANSFERT(const StockScreenContext& context, QWidget* parent)
    : DocumentListScreen(context, Rights::all(), parent), m_ctx(context)
{
    setObjectName(QStringLiteral("LISTE_TRANSFERT"));
    m_list = std::make_unique<TransferList>(
        m_dm, m_ui, *context.clock, documents::ListUser{context.login.userId, context.login.verouiller});
    // The transfers' query keeps no grid filter (the filter row is hidden).
    setDocumentList(*m_list, false);
    // Comes last because buildWindow reads period, schema and datasets from m_list.
    buildWindow();
}

TLISTE_TRANSFERT::~TLISTE_TRANSFERT() = default;

void TLISTE_TRANSFERT::buildWindow()
{
    Setup setup;
    setup.title = QStringLiteral("Liste  des transferts inter_dépots");
    setup.from = m_list->from();
    setup.to = m_list->to();
    setup.documents.name = QStringLiteral("VENTES");
    setup.documents.dataset = &m_list->documents();
    // One open dataset serves both depot columns; ID_MAGAZIN_1 is the departure and ID_MAGAZIN_2
    // the destination.
    Dataset& depots = documents::opened(m_dm.MAGAZINS());
    const GridColumn lock = lockColumn(m_list->schema());
    setup.documents.columns << lock << numberColumn(m_list->schema(), QStringLiteral("N° BON"))
                            << dateColumn(m_list->schema())
                            << GridColumn::lookup(QStringLiteral("ID_MAGAZIN_1"),
                                                  QStringLiteral("MAGAZIN DEPART"), depots,
                                                  QStringLiteral("ID_MAG"), QStringLiteral("MAGAZIN"))
                            << GridColumn::lookup(QStringLiteral("ID_MAGAZIN_2"),
                                                  QStringLiteral("MAGAZIN DESTINATION"), depots,
                                                  QStringLiteral("ID_MAG"), QStringLiteral("MAGAZIN"))
                            << GridColumn::plain(QStringLiteral("TOTAL_HT"), QStringLiteral("TOTAL H.T."));
    // Several transfers can be selected for the "selection" prints. Whole-row selection matters
    // too: Qt's selectedRows(), on which our selectedRows() relies, reports only rows in which
    // every column is selected.
    setup.documents.prepare = [](widgets::DatasetGrid& g) {
        g.setSelectionBehavior(QAbstractItemView::SelectRows);
        g.setSelectionMode(QAbstractItemView::ExtendedSelection);
    };
    setup.lines.name = QStringLiteral("DETAIL_VENTE");
    setup.lines.dataset = &m_list->lines();
    Dataset& articles = documents::opened(m_dm.ARTICLES());
    setup.lines.columns << GridColumn::lookup(QStringLiteral("ID_ARTICLE"), QStringLiteral("REF"), articles,
                                              QStringLiteral("ID_ART"), QStringLiteral("REF"))
                        << GridColumn::lookup(QStringLiteral("ID_ARTICLE"), QStringLiteral("DESIGNATION"),
                                              articles, QStringLiteral("ID_ART"),
                                              QStringLiteral("DESIGNATION"))
                        << GridColumn::plain(QStringLiteral("STOCK"), QStringLiteral("STOCK"))
                        << GridColumn::plain(QStringLiteral("QUANTITE"), QStringLiteral("QUANTITE"))
                        << GridColumn::plain(QStringLiteral("PAMP"), QStringLiteral("COUT"))
                        << GridColumn::plain(QStringLiteral("HT"), QStringLiteral("H.T."));
    // The numbers count the columns above from 0: REF is 0, DESIGNATION 1, STOCK 2. So STOCK is
    // hidden and DESIGNATION gets 280 pixels; inserting a column before them means changing these
    // numbers.
    setup.lines.prepare = [](widgets::DatasetGrid& g) {
        g.setColumnHidden(2, true);
        g.horizontalHeader()->resizeSection(1, 280);
    };
    setup.documents.footer = documents::FooterSpec{
        QStringLiteral("Nombre de facture"),
        {{QStringLiteral("TOTAL_HT"), QStringLiteral("TOTAL H.T."), QStringLiteral("0,0.00")}}};
    setup.lines.footer = documents::FooterSpec{QString(), {{QStringLiteral("HT"), QStringLiteral("H.T.")}}};
    setup.lines.footer->showCount = false;
    // The same condition is tested again in printFocused and printSelected, which are public slots
    // and can be called without the menu.
    const bool printable = m_ctx.reports != nullptr;
    using Entry = PrintEntry;
    // Makes one print entry. `selection` chooses between printing the selected rows and the
    // focused one, and the layout travels as an int because that is what the two slots take.
    auto print = [this, printable](const char* caption, const char* name, TransferLayout layout,
                                   bool selection) {
        return Entry::action(
            QString::fromUtf8(caption), QLatin1String(name),
            [this, layout, selection] { selection ? printSelected(int(layout)) : printFocused(int(layout)); },
            printable);
    };
    setup.printMenuName = QStringLiteral("AdvPopupMenu1");
    setup.printEntries = {
        Entry::action(QStringLiteral("Etats des transfert"), QStringLiteral("Etatsdestransfert1"),
                      [this] { EtatsdestransfertClick(); }),
        Entry::action(QStringLiteral("Etat détails des transfert"), QStringLiteral("Etatdtailsdestransfert1"),
                      {}),
        print("Bon de transfert 01", "Bondetransfert011", TransferLayout::Voucher01, false),
        print("Bon de transfert 02", "Bondetransfert021", TransferLayout::Voucher02, false),
        Entry::submenu(QStringLiteral("Imprimer selection"), {},
                       {print("Bon de transfert 01", "SelectionBon011", TransferLayout::Voucher01, true),
                        print("Bon de transfert 02", "SelectionBon021", TransferLayout::Voucher02, true)}),
        Entry::submenu(
            QStringLiteral("Factures de session"), {},
            {print("Imprimer selection", "FacturesSelection1", TransferLayout::CessionInvoice, true),
             print("Imprimer une facture", "FactureUne1", TransferLayout::CessionInvoice, false)}),
        Entry::action(QStringLiteral("Transferer la selection en B.L."),
                      QStringLiteral("Transfererlaselection1"), [this] { TransfererlaselectionClick(); }),
        Entry::action(QStringLiteral("vers Excel"), QStringLiteral("versExcel1"),
                      [this] { VersExcel1Click(); }),
        Entry::action(QStringLiteral("Infos Transfert"), QStringLiteral("InfosTransfert1"),
                      [this] { InfosTransfertClick(); }),
    };
    buildList(setup);
    // The grid exists only after buildList; selectedRows and EtatsdestransfertClick depend on this
    // pointer.
    VENTES = documentsGrid;
    // The transfer lists keep no grid layout.
    if (documentsFilter)
        documentsFilter->hide();

    // Actions are found by their path of captions, which must equal the texts given in
    // printEntries. The full path is needed because captions repeat: "Bon de transfert 01" stands
    // at the top level and again under "Imprimer selection". Whoever changes a caption has to
    // change it in both places.
    Etatsdestransfert1 = printAction({QStringLiteral("Etats des transfert")});
    Bondetransfert011 = printAction({QStringLiteral("Bon de transfert 01")});
    Bondetransfert021 = printAction({QStringLiteral("Bon de transfert 02")});
    SelectionBon011 =
        printAction({QStringLiteral("Imprimer selection"), QStringLiteral("Bon de transfert 01")});
    SelectionBon021 =
        printAction({QStringLiteral("Imprimer selection"), QStringLiteral("Bon de transfert 02")});
    FacturesSelection1 =
        printAction({QStringLiteral("Factures de session"), QStringLiteral("Imprimer selection")});
    FactureUne1 =
        printAction({QStringLiteral("Factures de session"), QStringLiteral("Imprimer une facture")});
    Transfererlaselection1 = printAction({QStringLiteral("Transferer la selection en B.L.")});
    versExcel1 = printAction({QStringLiteral("vers Excel")});
    InfosTransfert1 = printAction({QStringLiteral("Infos Transfert")});
    refreshFooters();
}

// Gives the selected grid rows from top to bottom. Qt promises no order for the selection, so
// clicking rows 5, 2 and 9 must still print 2, 5, 9. With nothing selected the list is empty.
QList<int> TLISTE_TRANSFERT::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& i : VENTES->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The entry screen is a local, so it lives exactly as long as the modal call.
void TLISTE_TRANSFERT::showEntry(bool isNew)
{
    TEDIT_TRANSFERT entry(m_ctx, isNew, this);
    showModal(entry);
}

// `layout` must be the int value of a TransferLayout, as it is cast back without a check. Without
// a report engine or a current row nothing is printed.
void TLISTE_TRANSFERT::printFocused(int layout)
{
    guarded([&] {
        if (!m_ctx.reports || !documents::hasCurrentRow(m_list->documents()))
            return;
        widgets::showDocumentPrint(m_ctx, m_list->documents(),
                                   transferPrint(m_dm, TransferLayout(layout), m_ctx.archiveFolder), this);
    });
    // Stands outside the lambda, so an early return above does not skip it.
    m_list->documentFocused();
}

// Prints the selected transfers one run at a time through PrintRun. A current row is required even
// though the rows come from the selection, and the layout follows the same rule as in
// printFocused.
void TLISTE_TRANSFERT::printSelected(int layout)
{
    guarded([&] {
        if (!m_ctx.reports || !documents::hasCurrentRow(m_list->documents()))
            return;
        documents::PrintRun run(m_list->documents(), *m_ctx.reports, m_ui);
        // The output has to be set before printSelection starts, which sends the vouchers to the
        // default printer.
        run.setPrinterOutput(report::printOnDefaultPrinter);
        run.printSelection(transferPrint(m_dm, TransferLayout(layout), m_ctx.archiveFolder), selectedRows());
    });
    m_list->documentFocused();
}

// Prints the documents grid itself, under a title and the list's period. The lock column is hidden
// for the print and shown again afterwards; its position is looked up from the schema, so
// reordering the columns does no harm here.
void TLISTE_TRANSFERT::EtatsdestransfertClick()
{
    guarded([&] {
        const int lockColumn = documentColumn(m_list->schema().locked);
        VENTES->setColumnHidden(lockColumn, true);
        const QString period =
            QStringLiteral("Du %1 au %2").arg(formatDate(m_list->from()), formatDate(m_list->to()));
        widgets::printGrid(*VENTES, {QStringLiteral("Etat des transferts"), period, false}, m_ctx, this);
        VENTES->setColumnHidden(lockColumn, false);
    });
}

// Converts transfers into a delivery note. The request holds the period, the destination depot of
// the focused transfer and the user's name; the grid's selected rows are not part of it. With the
// focus on a transfer to depot 3, the request is for depot 3.
void TLISTE_TRANSFERT::TransfererlaselectionClick()
{
    guarded([&] {
        TransferConversion conversion(m_dm, m_ui, *m_ctx.clock);
        ConversionRequest request{
            m_list->from(), m_list->to(),
            documents::currentValue(m_list->documents(), QStringLiteral("ID_MAGAZIN_2")),
            m_ctx.login.userName};
        // Asks for the customer when the conversion needs one. The picker's choice is read from
        // the current row of CLIENTS; with no picker set, that is the first row.
        conversion.toDeliveryNote(request, [this]() -> QVariant {
            Dataset& customers = m_dm.CLIENTS();
            // A parameter takes effect when the query opens, hence close, set, open.
            customers.close();
            customers.setParam(QStringLiteral("C"), 1);
            customers.open();
            customers.first();
            if (m_ctx.pickList)
                m_ctx.pickList(m_ctx, widgets::MasterList::Customers, this);
            // Must be read before the close, after which there is no current row.
            const QVariant chosen = documents::currentValue(customers, QStringLiteral("ID_CLIENT"));
            customers.close();
            return chosen;
        });
    });
}

// Hands over the data module and the user interface, but no transfer id.
void TLISTE_TRANSFERT::InfosTransfertClick()
{
    guarded([&] {
        TINFOS_TRANSFERT infos(m_dm, m_ui, this);
        showModal(infos);
    });
}

} // namespace vorta::stock::ui
