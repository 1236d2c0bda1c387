/*
 * Shows the expenses of a period as a list screen. The constructor builds an ExpenseList,
 * describes columns, footer and print menu in one Setup, and hands it to the inherited
 * buildList(). The grid and the print actions exist only after that call, so the members pointing
 * at them, the hidden supplier column and the rights come last. The print handlers read the same
 * documents dataset as the grid, and the statement changes the list's order while it prints.
 */
#include "treasury/ui/depenses.h"

#include "core/dm/tdm.h"
#include "documents/archive/archive_pages.h"
#include "documents/document_data.h"
#include "treasury/ui/edit_depense.h"
#include "treasury/ui/row_print.h"
#include "ui_common/show_print.h"

namespace vorta::treasury::ui {

using data::Dataset;
using widgets::GridColumn;

TDEPENSES::TDEPENSES(const TreasuryScreenContext& context, Rights rights, QWidget* parent)
    : DocumentListScreen(context, rights, parent), m_ctx(context)
{
    setObjectName(QStringLiteral("DEPENSES"));
    // Built before the setup because the period, the dataset and the column schemas below are all
    // read from it. The setup keeps a pointer to its dataset, not a copy.
    m_list = std::make_unique<ExpenseList>(
        m_dm, m_ui, *context.clock, documents::ListUser{context.login.userId, context.login.verouiller});
    setDocumentList(*m_list);

    Setup setup;
    setup.title = QString::fromUtf8("Dépenses");
    setup.from = m_list->from();
    setup.to = m_list->to();
    setup.documents.name = QStringLiteral("DEPENSES");
    setup.documents.dataset = &m_list->documents();
    // The lookup columns turn a stored key into a name through these datasets: an expense with
    // ID_CPTE 3 shows the NOM_CPTE of the COMPTES row whose ID_CPTE is 3.
    Dataset& accounts = documents::opened(m_dm.ds(QStringLiteral("COMPTES")));
    Dataset& families = documents::opened(m_dm.ds(QStringLiteral("FAMILLES_DEPENSES")));
    Dataset& suppliers = documents::opened(m_dm.CLIENTS());
    setup.documents.columns
        << lockColumn(m_list->schema()) << numberColumn(m_list->schema(), QStringLiteral("NUM"))
        << dateColumn(m_list->schema())
        << GridColumn::lookup(QStringLiteral("ID_TIERS"), QStringLiteral("FOURNISSEURS"), suppliers,
                              QStringLiteral("ID_CLIENT"), QStringLiteral("DENOMINATION"))
        << GridColumn::lookup(QStringLiteral("ID_CPTE"), QStringLiteral("COMPTE"), accounts,
                              QStringLiteral("ID_CPTE"), QStringLiteral("NOM_CPTE"))
        << GridColumn::plain(QStringLiteral("NUM_CHEQUE"), QStringLiteral("CHEQUE"))
        << GridColumn::lookup(QStringLiteral("ID_CHARGE"), QStringLiteral("TYPE DEPENSE"), families,
                              QStringLiteral("ID_FAM"), QStringLiteral("FAMILLE"))
        << GridColumn::plain(QStringLiteral("LIB_DEP"), QStringLiteral("LIBELLE"))
        << GridColumn::plain(QStringLiteral("MONTANT"), QStringLiteral("MONTANT"))
        << GridColumn::plain(QStringLiteral("ETAT"), QStringLiteral("ETAT"));
    setup.documents.prepare = [](widgets::DatasetGrid& g) {
        g.setSelectionBehavior(QAbstractItemView::SelectRows);
    };
    documents::FooterSpec footer{QString(),
                                 {{QStringLiteral("MONTANT"), QString(), QStringLiteral("0,0.00")}}};
    footer.showCount = false;
    setup.documents.footer = footer;
    setup.archiveButton = true;
    setup.archiveCategory = archive::kExpenses;
    setup.programFolder = m_ctx.programFolder;
    using Entry = widgets::DocumentListScreen::PrintEntry;
    // Only the voucher entry depends on a reports object; the statement and Excel entries are
    // given without that condition.
    const bool printable = m_ctx.reports != nullptr;
    const QString statement = QString::fromUtf8("L'etat des dépenses");
    const QString voucher = QString::fromUtf8("Bon de dépense");
    setup.printMenuName = QStringLiteral("PopupMenu1");
    setup.printEntries = {
        Entry::action(statement, QStringLiteral("Letatdesdpenses1"), [this] { Letatdesdpenses1Click(); }),
        Entry::action(
            voucher, QStringLiteral("Bondedpense1"), [this] { Bondedpense1Click(); }, printable),
        Entry::action(QStringLiteral("Excel"), QStringLiteral("Excel1"), [this] { VersExcel1Click(); })};
    buildList(setup);
    DEPENSES = documentsGrid;
    // The actions are found again by caption, which is why the captions are shared constants: one
    // changed in a single place would no longer match its entry.
    Letatdesdpenses1 = printAction({statement});
    Bondedpense1 = printAction({voucher});
    Excel1 = printAction({QStringLiteral("Excel")});
    // The supplier of an expense is shown where the company asks for it.
    if (!expenseSupplierShown(m_dm))
        forceHidden(QStringLiteral("ID_TIERS"));
    applyRights();
    refreshFooters();
}

TDEPENSES::~TDEPENSES() = default;

void TDEPENSES::showEntry(bool isNew)
{
    // The entry lives for this call only, so nothing may keep a pointer to it or its boxes once
    // showModal() has returned.
    TEDIT_DEPENSE entry(m_ctx, isNew, this);
    showModal(entry);
}

void TDEPENSES::Bondedpense1Click()
{
    guarded([&] {
        widgets::showDocumentPrint(m_ctx, m_list->documents(), expenseVoucherPrint(m_dm, m_ctx.archiveFolder),
                                   this);
    });
}

void TDEPENSES::Letatdesdpenses1Click()
{
    // With no expense there is nothing to print, and the list's order is left untouched.
    if (m_list->documents().isEmpty())
        return;
    guarded([&] {
        // Comes before the guard object: if this call throws, no Back exists yet and no return to
        // the usual order is tried.
        m_list->setStatementOrder(true);
        // The list goes back to its own order whatever the print did.
        struct Back
        {
            ExpenseList& list;
            ~Back()
            {
                // The destructor may run while a print error is unwinding the stack; an exception
                // leaving it then would end the program.
                try {
                    list.setStatementOrder(false);
                } catch (...) {
                }
            }
        } back{*m_list};
        const QString title = QStringLiteral("ETAT DES DEPENSES");
        // The last argument prints from the grid instead of a report. It captures locals by
        // reference, so it may only be called before showListStatement() returns.
        showListStatement(
            m_ctx, ListStatement::Expenses, m_list->documents(), title, m_list->from(), m_list->to(), this,
            [&] { printPeriodStatement(m_ctx, *DEPENSES, title, m_list->from(), m_list->to(), this); });
    });
    // Back is destroyed with the guarded block, so the list is out of statement order before the
    // footers are worked out.
    refreshFooters();
}

} // namespace vorta::treasury::ui
