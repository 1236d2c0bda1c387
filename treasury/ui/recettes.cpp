/*
 * Shows the receipts of a period in a grid and leads from there to the entry, the voucher and the
 * statement. The constructor makes the ReceiptList, describes the window in a Setup and hands it
 * to buildList; only after that are the grid and the menu actions there to be fetched. Menu clicks
 * come back through lambdas into the click methods, which take rows and period from the same list.
 */
#include "treasury/ui/recettes.h"

#include "core/dm/tdm.h"
#include "documents/archive/archive_pages.h"
#include "documents/document_data.h"
#include "treasury/settlement_list.h"
#include "treasury/ui/edit_recette.h"
#include "treasury/ui/row_print.h"
#include "ui_common/show_print.h"

namespace vorta::treasury::ui {

using data::Dataset;
using widgets::GridColumn;

TRECETTES::TRECETTES(const TreasuryScreenContext& context, Rights rights, QWidget* parent)
    : DocumentListScreen(context, rights, parent), m_ctx(context)
{
    setObjectName(QStringLiteral("RECETTES"));
    m_list = std::make_unique<ReceiptList>(
        m_dm, m_ui, *context.clock, documents::ListUser{context.login.userId, context.login.verouiller});
    setDocumentList(*m_list);

    Setup setup;
    setup.title = QStringLiteral("Recettes");
    setup.from = m_list->from();
    setup.to = m_list->to();
    setup.documents.name = QStringLiteral("RECETTES");
    setup.documents.dataset = &m_list->documents();
    // The account and family columns show names looked up by id in these tables, so both are
    // opened before the grid is built on them.
    Dataset& accounts = documents::opened(m_dm.ds(QStringLiteral("COMPTES")));
    Dataset& families = documents::opened(m_dm.ds(QStringLiteral("FAMILLES_RECETTES")));
    setup.documents.columns << lockColumn(m_list->schema())
                            << numberColumn(m_list->schema(), QStringLiteral("NUM"))
                            << dateColumn(m_list->schema())
                            << GridColumn::lookup(QStringLiteral("ID_CPTE"), QStringLiteral("COMPTE"),
                                                  accounts, QStringLiteral("ID_CPTE"),
                                                  QStringLiteral("NOM_CPTE"))
                            << GridColumn::plain(QStringLiteral("NUM_CHEQUE"), QStringLiteral("CHEQUE"))
                            << GridColumn::lookup(QStringLiteral("ID_TYPE_REC"),
                                                  QStringLiteral("TYPE RECETTE"), families,
                                                  QStringLiteral("ID_FAM_REC"), QStringLiteral("FAMILLE"))
                            << GridColumn::plain(QStringLiteral("LIB_REC"), QStringLiteral("LIBELLE"))
                            << GridColumn::plain(QStringLiteral("MONTANT"), QStringLiteral("MONTANT"))
                            << GridColumn::plain(QStringLiteral("ETAT"), QStringLiteral("ETAT"));
    // A click selects the whole receipt rather than one cell.
    setup.documents.prepare = [](widgets::DatasetGrid& g) {
        g.setSelectionBehavior(QAbstractItemView::SelectRows);
    };
    documents::FooterSpec footer{QString(),
                                 {{QStringLiteral("MONTANT"), QString(), QStringLiteral("0,0.00")}}};
    footer.showCount = false;
    setup.documents.footer = footer;
    // Cancelled receipts in red, pending ones in navy.
    setup.documents.cellStyle = [](widgets::ReportCellStyle& style, const Dataset& d, int row,
                                   const QString&) {
        // The colour depends on the row's state alone, so the cells of a receipt look alike and
        // the column argument goes unused. Other states, or a dataset without ETAT, leave the
        // style as it was.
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
    setup.archiveCategory = archive::kReceipts;
    setup.programFolder = m_ctx.programFolder;
    using Entry = widgets::DocumentListScreen::PrintEntry;
    // The voucher can be chosen only when the context has reports. The statement is not tied to
    // this flag, as it hands over a grid print of its own.
    const bool printable = m_ctx.reports != nullptr;
    const QString statement = QStringLiteral("L'etat des recettes");
    const QString voucher = QStringLiteral("Bon de recette");
    setup.printMenuName = QStringLiteral("PopupMenu1");
    setup.printEntries = {
        Entry::action(statement, QStringLiteral("Letatdesrecettes1"), [this] { Letatdesrecettes1Click(); }),
        Entry::action(
            voucher, QStringLiteral("Bonderecette1"), [this] { Bonderecette1Click(); }, printable),
        Entry::action(QStringLiteral("Excel"), QStringLiteral("Excel1"), [this] { VersExcel1Click(); })};
    buildList(setup);
    RECETTES = documentsGrid;
    // Actions are found by caption, so these strings must be the very ones given to the entries
    // above. They are fetched before applyRights, which may then count on them being set.
    Letatdesrecettes1 = printAction({statement});
    Bonderecette1 = printAction({voucher});
    Excel1 = printAction({QStringLiteral("Excel")});
    applyRights();
    refreshFooters();
}

TRECETTES::~TRECETTES() = default;

void TRECETTES::showEntry(bool isNew)
{
    // The entry lives on the stack and is destroyed as soon as showModal has returned.
    TEDIT_RECETTE entry(m_ctx, isNew, this);
    showModal(entry);
}

void TRECETTES::Bonderecette1Click()
{
    guarded([&] {
        widgets::showDocumentPrint(m_ctx, m_list->documents(), receiptVoucherPrint(m_dm, m_ctx.archiveFolder),
                                   this);
    });
}

void TRECETTES::Letatdesrecettes1Click()
{
    // An empty period prints nothing. Further down, the title is captured by reference, so the
    // grid print has to run before this method returns.
    if (m_list->documents().isEmpty())
        return;
    guarded([&] {
        const QString title = QStringLiteral("ETAT DES RECETTES");
        showListStatement(
            m_ctx, ListStatement::Receipts, m_list->documents(), title, m_list->from(), m_list->to(), this,
            [&] { printPeriodStatement(m_ctx, *RECETTES, title, m_list->from(), m_list->to(), this); });
    });
}

} // namespace vorta::treasury::ui
