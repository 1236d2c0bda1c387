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

TLISTE_TRANSFERT::TLISTE_TRANSFERT(const StockScreenContext& context, QWidget* parent)
    : DocumentListScreen(*context.dm, *context.ui, Rights::all(), parent), m_ctx(context)
{
    setObjectName(QStringLiteral("LISTE_TRANSFERT"));
    setModalRunner(context.run);
    setRightsLookup(context.rights);
    m_list = std::make_unique<TransferList>(
        m_dm, m_ui, *context.clock, documents::ListUser{context.login.userId, context.login.verouiller});
    // The transfers' query keeps no grid filter (the filter row is hidden).
    setDocumentList(*m_list, false);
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
    Dataset& depots = documents::opened(m_dm.MAGAZINS());
    GridColumn lock = GridColumn::plain(QStringLiteral("LOCKED"), QString());
    lock.format = [](const QVariant& v) {
        return v.isNull()            ? QString()
               : v.toLongLong() == 1 ? QStringLiteral("Verouillée")
                                     : QStringLiteral("Libre");
    };
    setup.documents.columns << lock
                            << GridColumn::plain(QStringLiteral("NUM_PIECE"), QStringLiteral("N° BON"))
                            << GridColumn::plain(QStringLiteral("DATE_PIECE"), QStringLiteral("DATE"))
                            << GridColumn::lookup(QStringLiteral("ID_MAGAZIN_1"),
                                                  QStringLiteral("MAGAZIN DEPART"), depots,
                                                  QStringLiteral("ID_MAG"), QStringLiteral("MAGAZIN"))
                            << GridColumn::lookup(QStringLiteral("ID_MAGAZIN_2"),
                                                  QStringLiteral("MAGAZIN DESTINATION"), depots,
                                                  QStringLiteral("ID_MAG"), QStringLiteral("MAGAZIN"))
                            << GridColumn::plain(QStringLiteral("TOTAL_HT"), QStringLiteral("TOTAL H.T."));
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
    setup.lines.prepare = [](widgets::DatasetGrid& g) {
        g.setColumnHidden(2, true);
        g.horizontalHeader()->resizeSection(1, 280);
    };
    setup.documents.footer = documents::FooterSpec{
        QStringLiteral("Nombre de facture"),
        {{QStringLiteral("TOTAL_HT"), QStringLiteral("TOTAL H.T."), QStringLiteral("0,0.00")}}};
    setup.lines.footer = documents::FooterSpec{QString(), {{QStringLiteral("HT"), QStringLiteral("H.T.")}}};
    setup.lines.footer->showCount = false;
    setup.programFolder = m_ctx.programFolder;
    setup.askExcelFile = m_ctx.askExcelFile;
    setup.opener = m_ctx.opener;
    buildList(setup);
    VENTES = documentsGrid;
    // The transfer lists keep no grid layout.
    if (documentsFilter)
        documentsFilter->hide();

    printPopup = new QMenu(this);
    printPopup->setObjectName(QStringLiteral("AdvPopupMenu1"));
    auto add = [this](QMenu* menu, const QString& caption, const char* name) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    Etatsdestransfert1 = add(printPopup, QStringLiteral("Etats des transfert"), "Etatsdestransfert1");
    add(printPopup, QStringLiteral("Etat détails des transfert"), "Etatdtailsdestransfert1");
    Bondetransfert011 = add(printPopup, QStringLiteral("Bon de transfert 01"), "Bondetransfert011");
    Bondetransfert021 = add(printPopup, QStringLiteral("Bon de transfert 02"), "Bondetransfert021");
    QMenu* selection = printPopup->addMenu(QStringLiteral("Imprimer selection"));
    SelectionBon011 = add(selection, QStringLiteral("Bon de transfert 01"), "SelectionBon011");
    SelectionBon021 = add(selection, QStringLiteral("Bon de transfert 02"), "SelectionBon021");
    QMenu* cession = printPopup->addMenu(QStringLiteral("Factures de session"));
    FacturesSelection1 = add(cession, QStringLiteral("Imprimer selection"), "FacturesSelection1");
    FactureUne1 = add(cession, QStringLiteral("Imprimer une facture"), "FactureUne1");
    Transfererlaselection1 =
        add(printPopup, QStringLiteral("Transferer la selection en B.L."), "Transfererlaselection1");
    versExcel1 = add(printPopup, QStringLiteral("vers Excel"), "versExcel1");
    InfosTransfert1 = add(printPopup, QStringLiteral("Infos Transfert"), "InfosTransfert1");
    const bool printable = m_ctx.reports != nullptr;
    for (QAction* a : {Bondetransfert011, Bondetransfert021, SelectionBon011, SelectionBon021,
                       FacturesSelection1, FactureUne1})
        a->setEnabled(printable);
    connect(Etatsdestransfert1, &QAction::triggered, this, &TLISTE_TRANSFERT::EtatsdestransfertClick);
    connect(Bondetransfert011, &QAction::triggered, this,
            [this] { printFocused(int(TransferLayout::Voucher01)); });
    connect(Bondetransfert021, &QAction::triggered, this,
            [this] { printFocused(int(TransferLayout::Voucher02)); });
    connect(FactureUne1, &QAction::triggered, this,
            [this] { printFocused(int(TransferLayout::CessionInvoice)); });
    connect(SelectionBon011, &QAction::triggered, this,
            [this] { printSelected(int(TransferLayout::Voucher01)); });
    connect(SelectionBon021, &QAction::triggered, this,
            [this] { printSelected(int(TransferLayout::Voucher02)); });
    connect(FacturesSelection1, &QAction::triggered, this,
            [this] { printSelected(int(TransferLayout::CessionInvoice)); });
    connect(Transfererlaselection1, &QAction::triggered, this, &TLISTE_TRANSFERT::TransfererlaselectionClick);
    connect(versExcel1, &QAction::triggered, this, &TLISTE_TRANSFERT::VersExcel1Click);
    connect(InfosTransfert1, &QAction::triggered, this, &TLISTE_TRANSFERT::InfosTransfertClick);
    refreshFooters();
}

QList<int> TLISTE_TRANSFERT::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& i : VENTES->selectionModel()->selectedRows())
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TLISTE_TRANSFERT::showEntry(bool isNew)
{
    TEDIT_TRANSFERT entry(m_ctx, isNew, this);
    showModal(entry);
}

void TLISTE_TRANSFERT::printFocused(int layout)
{
    guarded([&] {
        if (!m_ctx.reports || !documents::hasCurrentRow(m_list->documents()))
            return;
        documents::PrintRun run(m_list->documents(), *m_ctx.reports, m_ui);
        if (auto doc = run.previewCurrent(transferPrint(m_dm, TransferLayout(layout), m_ctx.archiveFolder))) {
            widgets::showPrint(m_ctx, *doc, this);
        }
    });
    m_list->documentFocused();
}

void TLISTE_TRANSFERT::printSelected(int layout)
{
    guarded([&] {
        if (!m_ctx.reports || !documents::hasCurrentRow(m_list->documents()))
            return;
        documents::PrintRun run(m_list->documents(), *m_ctx.reports, m_ui);
        run.setPrinterOutput(report::printOnDefaultPrinter);
        run.printSelection(transferPrint(m_dm, TransferLayout(layout), m_ctx.archiveFolder), selectedRows());
    });
    m_list->documentFocused();
}

void TLISTE_TRANSFERT::EtatsdestransfertClick()
{
    guarded([&] {
        const int lockColumn = documentColumn(QStringLiteral("LOCKED"));
        VENTES->setColumnHidden(lockColumn, true);
        const QString period =
            QStringLiteral("Du %1 au %2").arg(formatDate(m_list->from()), formatDate(m_list->to()));
        widgets::printGrid(*VENTES, {QStringLiteral("Etat des transferts"), period, false}, m_ctx, this);
        VENTES->setColumnHidden(lockColumn, false);
    });
}

void TLISTE_TRANSFERT::TransfererlaselectionClick()
{
    guarded([&] {
        TransferConversion conversion(m_dm, m_ui, *m_ctx.clock);
        ConversionRequest request{
            m_list->from(), m_list->to(),
            documents::currentValue(m_list->documents(), QStringLiteral("ID_MAGAZIN_2")),
            m_ctx.login.userName};
        conversion.toDeliveryNote(request, [this]() -> QVariant {
            Dataset& customers = m_dm.CLIENTS();
            customers.close();
            customers.setParam(QStringLiteral("C"), 1);
            customers.open();
            customers.first();
            if (m_ctx.pickList)
                m_ctx.pickList(m_ctx, widgets::MasterList::Customers, this);
            const QVariant chosen = documents::currentValue(customers, QStringLiteral("ID_CLIENT"));
            customers.close();
            return chosen;
        });
    });
}

void TLISTE_TRANSFERT::InfosTransfertClick()
{
    guarded([&] {
        TINFOS_TRANSFERT infos(m_dm, m_ui, this);
        showModal(infos);
    });
}

} // namespace vorta::stock::ui
