/*
 * Lists the settlements of one kind over a period, with their statements, receipts and the entry
 * opened from the list. The kind is given once to SettlementList and read back from there for the
 * window title, the statement title, the receipt layouts and the entry. buildWindow describes the
 * grid and menus in a Setup, lets buildList create them, then adds the grouped print button and
 * the popup, which need the finished window. The grouped print changes the order of the shared
 * list for a while and puts it back.
 */
#include "treasury/ui/reglt_tiers.h"

#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "documents/document_data.h"
#include "documents/document_kind.h"
#include "treasury/settlement_schema.h"
#include "treasury/ui/edit_reglt_tiers.h"
#include "treasury/ui/row_print.h"
#include "ui_common/enter_moves_focus.h"
#include "ui_common/grid_print.h"
#include "ui_common/scan_form.h"
#include "ui_common/show_print.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>

namespace vorta::treasury::ui {

using data::Dataset;
using widgets::GridColumn;

TREGLT_TIERS::TREGLT_TIERS(const TreasuryScreenContext& context, int kind, Rights rights, QWidget* parent)
    : DocumentListScreen(context, rights, parent), m_ctx(context)
{
    setObjectName(QStringLiteral("REGLT_TIERS"));
    m_list =
        std::make_unique<SettlementList>(m_dm, m_ui, *context.clock, kind,
                                         documents::ListUser{context.login.userId, context.login.verouiller});
    // The list must be in place before buildWindow, which asks it for the kind, period, schema and
    // rows. Rights come last, once the buttons and menu actions they may concern exist.
    setDocumentList(*m_list);
    buildWindow();
    applyRights();
}

TREGLT_TIERS::~TREGLT_TIERS() = default;

void TREGLT_TIERS::buildWindow()
{
    const int kind = m_list->kind();
    Setup setup;
    setup.title = settlementKinds().at(kind).listTitle;
    setup.from = m_list->from();
    setup.to = m_list->to();
    setup.documents.name = QStringLiteral("REGLT_TIERS");
    setup.documents.dataset = &m_list->documents();
    // The account and party columns find their text by id in these two tables, so both are opened
    // before the grid uses them.
    Dataset& accounts = documents::opened(m_dm.ds(QStringLiteral("COMPTES")));
    Dataset& parties = documents::opened(m_dm.CLIENTS());
    const GridColumn lock = lockColumn(m_list->schema());
    setup.documents.columns << lock << numberColumn(m_list->schema(), QStringLiteral("NUM"))
                            << dateColumn(m_list->schema())
                            << GridColumn::lookup(QStringLiteral("ID_CPTE"), QStringLiteral("COMPTE"),
                                                  accounts, QStringLiteral("ID_CPTE"),
                                                  QStringLiteral("NOM_CPTE"))
                            << GridColumn::plain(QStringLiteral("NUM_CHEQUE"), QStringLiteral("CHEQUE"))
                            << GridColumn::lookup(QStringLiteral("ID_TIER"), QStringLiteral("CODE"), parties,
                                                  QStringLiteral("ID_CLIENT"), QStringLiteral("CODE"))
                            << GridColumn::plain(QStringLiteral("DENOMINATION"), QStringLiteral("TIERS"))
                            << GridColumn::plain(QStringLiteral("REPRESENTANT"),
                                                 QStringLiteral("REPRESENTANT"))
                            << GridColumn::plain(QStringLiteral("LIBELLE"), QStringLiteral("LIBELLE"))
                            << GridColumn::plain(QStringLiteral("REMISE"), QStringLiteral("REMISE"))
                            << GridColumn::plain(QStringLiteral("MONTANT"), QStringLiteral("MONTANT"))
                            << GridColumn::plain(QStringLiteral("ETAT"), QStringLiteral("ETAT"));
    setup.documents.prepare = [](widgets::DatasetGrid& g) {
        g.setSelectionBehavior(QAbstractItemView::SelectRows);
        // The index counts from 0 in the order the columns were added: lock 0, number 1, date 2,
        // account 3, cheque 4, code 5, TIERS 6, REPRESENTANT 7. Adding or moving a column before
        // it means changing this number too, or another column is hidden.
        g.setColumnHidden(7, true); // REPRESENTANT
    };
    documents::FooterSpec footer{
        QString(),
        {{QStringLiteral("REMISE"), QStringLiteral("REMISE"), QStringLiteral("#,0.00")},
         {QStringLiteral("MONTANT"), QStringLiteral("MONTANT"), QStringLiteral("0,0.00")}}};
    footer.showCount = false;
    setup.documents.footer = footer;
    // Cancelled settlements in red, pending ones in navy.
    setup.documents.cellStyle = [](widgets::ReportCellStyle& style, const Dataset& d, int row,
                                   const QString&) {
        // Without an ETAT field the cells keep their style, as they do for states other than the
        // two tested here.
        const data::Field* state = d.findField(QStringLiteral("ETAT"));
        if (!state)
            return;
        const QString s = d.valueAt(row, state->index()).toString();
        if (s == QString::fromUtf8(settlement_states::kCancelled))
            style.text = Qt::red;
        else if (s == QString::fromUtf8(settlement_states::kPending))
            style.text = QColor(0, 0, 128);
    };
    setup.archiveButton = true;
    setup.archiveCategory = archive::kSettlements;
    using Entry = widgets::DocumentListScreen::PrintEntry;
    // Without reports in the context the three receipts are greyed out, while the statement stays
    // available because it carries a grid print of its own.
    const bool printable = m_ctx.reports != nullptr;
    const QString statement = QString::fromUtf8("L'etat des réglements clients");
    const QString receipts = QString::fromUtf8("Reçu de paiement");
    setup.printMenuName = QStringLiteral("AdvPopupMenu1");
    setup.printEntries = {
        Entry::action(statement, QStringLiteral("Letatdesfactures1"), [this] { LetatdesfacturesClick(); }),
        Entry::submenu(receipts, {},
                       {Entry::action(
                            QStringLiteral("Model 01"), QStringLiteral("Lafacture1"),
                            [this] { printReceipt(int(SettlementReceipt::Model01)); }, printable),
                        Entry::action(
                            QStringLiteral("Model 02"), QStringLiteral("Model021"),
                            [this] { printReceipt(int(SettlementReceipt::Model02)); }, printable),
                        Entry::action(
                            QStringLiteral("BON DE CAISSE"), QStringLiteral("BONDECAISSE1"),
                            [this] { printReceipt(int(SettlementReceipt::CashVoucher)); }, printable)}),
        Entry::action(QStringLiteral("Vers Excel"), QStringLiteral("VersExcel1"),
                      [this] { VersExcel1Click(); })};
    buildList(setup);
    REGLT_TIERS = documentsGrid;

    cxButton1 = widgets::namedButton("cxButton1", QString::fromUtf8("Imprimer état regroupée"), this);
    // buildList has already put IMPRIMER in the row, so the new button lands just to its right:
    // with IMPRIMER at 2 it goes to 3. Were IMPRIMER not in the row, indexOf would give -1 and the
    // button would come first.
    buttonRow()->insertWidget(buttonRow()->indexOf(IMPRIMER) + 1, cxButton1);
    connect(cxButton1, &QPushButton::clicked, this, &TREGLT_TIERS::cxButton1Click);
    cxButton1->setEnabled(m_rights.imprimer);

    Letatdesfactures1 = printAction({statement});
    // The path repeats the captions given above, submenu first, so a caption changed there has to
    // change here as well.
    Lafacture1 = printAction({receipts, QStringLiteral("Model 01")});
    Model021 = printAction({receipts, QStringLiteral("Model 02")});
    BONDECAISSE1 = printAction({receipts, QStringLiteral("BON DE CAISSE")});
    VersExcel1 = printAction({QStringLiteral("Vers Excel")});

    auto* popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    MenuItem3 = popup->addAction(QString::fromUtf8("Paiement reçu"));
    MenuItem3->setObjectName(QStringLiteral("MenuItem3"));
    connect(MenuItem3, &QAction::triggered, this, &TREGLT_TIERS::MenuItem3Click);
    // What handing cheques to the bank does is not settled yet: the item shows on the supplier
    // payments only, disabled.
    Remisedechque = popup->addAction(QString::fromUtf8("Remise de chèque"));
    Remisedechque->setObjectName(QStringLiteral("Remisedechque"));
    Remisedechque->setVisible(kind == settlement_kinds::SupplierPayment);
    Remisedechque->setEnabled(false);
    setPopup(*REGLT_TIERS, popup);
    refreshFooters();
}

void TREGLT_TIERS::showEntry(bool isNew)
{
    const int kind = m_list->kind();
    // The kind comes from the list, so an entry opened here is of the same kind as the rows shown.
    SettlementOpening opening{kind, SettlementOrigin::List, isNew, sideOf(kind) == 0};
    showSettlementEntry(m_ctx, opening, this);
}

QString TREGLT_TIERS::statementTitle() const
{
    switch (m_list->kind()) {
    case settlement_kinds::CustomerPayment:
        return QStringLiteral("ETAT DES REGLEMENTS CLIENTS");
    case settlement_kinds::SupplierPayment:
        return QStringLiteral("ETAT DES REGLEMENTS FOURNISSEURS");
    default:
        // Kinds other than these two print under an empty title.
        return {};
    }
}

// Serves both the plain and the grouped statement. The lambda prints the grid as it stands, with
// the period as subtitle and sums for the same two columns as the footer. It captures the
// arguments by reference, so it has to run before this method returns.
void TREGLT_TIERS::printStatement(ListStatement statement, const QString& title)
{
    showListStatement(m_ctx, statement, m_list->documents(), title, m_list->from(), m_list->to(), this, [&] {
        const QString period =
            QStringLiteral("Du %1 au %2").arg(formatDate(m_list->from()), formatDate(m_list->to()));
        widgets::GridPrintTitles titles{title, period, true};
        titles.sums = {QStringLiteral("REMISE"), QStringLiteral("MONTANT")};
        widgets::printGrid(*REGLT_TIERS, titles, m_ctx, this);
    });
}

void TREGLT_TIERS::LetatdesfacturesClick()
{
    guarded([&] { printStatement(ListStatement::Settlements, statementTitle()); });
}

void TREGLT_TIERS::cxButton1Click()
{
    // The right is tested again here, so the slot does not depend on the button being disabled. An
    // empty list leaves before its order is touched.
    if (!m_rights.imprimer || m_list->documents().isEmpty())
        return;
    guarded([&] {
        // The order is switched before printing so that the statement reads the rows grouped. back
        // is destroyed at the end of the lambda, after printStatement has returned or thrown, and
        // so never while the print is still reading.
        m_list->setGroupedOrder(true);
        // The list goes back to its own order whatever the print did.
        struct Back
        {
            SettlementList& list;
            ~Back()
            {
                // Destructors are noexcept by default, so an exception leaving this one would end
                // the program; it is swallowed instead.
                try {
                    list.setGroupedOrder(false);
                } catch (...) {
                }
            }
        } back{*m_list};
        printStatement(ListStatement::GroupedSettlements, statementTitle());
    });
    // Stands outside guarded because the order has changed twice by now, whether or not the print
    // succeeded, and the footers are brought up to date with the rows.
    refreshFooters();
}

void TREGLT_TIERS::printReceipt(int receipt)
{
    guarded([&] {
        const auto which = SettlementReceipt(receipt);
        // Nothing is printed, and no message given here, without reports, without a current row,
        // or when the chosen receipt has no layout for this kind of settlement. The tests run
        // before listReceiptPrint is built, which works on the current row.
        if (!m_ctx.reports || !documents::hasCurrentRow(m_list->documents()) ||
            receiptLayout(which, m_list->kind()).isEmpty())
            return;
        widgets::showDocumentPrint(m_ctx, m_list->documents(),
                                   listReceiptPrint(m_dm, *m_list, which, m_ctx.archiveFolder), this);
    });
}

void TREGLT_TIERS::MenuItem3Click()
{
    guarded([&] { m_list->markReceived(); });
}

} // namespace vorta::treasury::ui
