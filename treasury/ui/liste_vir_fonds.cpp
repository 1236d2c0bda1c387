/*
 * Shows the fund transfers of a period in a grid and opens, prints or summarizes them. The
 * constructor creates the list object, hands it to the base screen, describes the grid in a Setup
 * and lets buildList make the widgets. The base screen's hooks showEntry and print then work on
 * that list's dataset, the first through a modal entry window. The statement button prints the
 * whole period and needs at least one transfer in it.
 */
#include "treasury/ui/liste_vir_fonds.h"

#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "documents/document_data.h"
#include "treasury/ui/edit_vir_fonds.h"
#include "treasury/ui/row_print.h"
#include "ui_common/enter_moves_focus.h"
#include "ui_common/grid_print.h"
#include "ui_common/show_print.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace vorta::treasury::ui {

using data::Dataset;
using widgets::GridColumn;

TLISTE_VIR_FONDS::TLISTE_VIR_FONDS(const TreasuryScreenContext& context, Rights rights, QWidget* parent)
    : DocumentListScreen(context, rights, parent), m_ctx(context)
{
    setObjectName(QStringLiteral("LISTE_VIR_FONDS"));
    m_list = std::make_unique<FundTransferList>(
        m_dm, m_ui, *context.clock, documents::ListUser{context.login.userId, context.login.verouiller});
    // The base screen is given the list before buildList and applyRights are called on it.
    setDocumentList(*m_list);

    Setup setup;
    setup.title = QStringLiteral("Liste autres des virements de fonds");
    setup.from = m_list->from();
    setup.to = m_list->to();
    setup.documents.name = QStringLiteral("VIR_FONDS");
    setup.documents.dataset = &m_list->documents();
    // The rows hold account identifiers, so the two lookup columns share this opened list to show
    // NOM_CPTE in place of ID_CPTE.
    Dataset& accounts = documents::opened(m_dm.ds(QStringLiteral("COMPTES")));
    const GridColumn lock = lockColumn(m_list->schema());
    setup.documents.columns << lock << numberColumn(m_list->schema(), QStringLiteral("NUM"))
                            << dateColumn(m_list->schema())
                            << GridColumn::plain(QStringLiteral("LIBELLE"), QStringLiteral("LIBELLE"))
                            << GridColumn::lookup(QStringLiteral("ID_COMPTE_CREDIT"),
                                                  QStringLiteral("COMPTE CREDIT"), accounts,
                                                  QStringLiteral("ID_CPTE"), QStringLiteral("NOM_CPTE"))
                            << GridColumn::lookup(QStringLiteral("ID_COMPTE_DEBIT"),
                                                  QStringLiteral("COMPTE DEBIT"), accounts,
                                                  QStringLiteral("ID_CPTE"), QStringLiteral("NOM_CPTE"))
                            << GridColumn::plain(QStringLiteral("MONTANT"), QStringLiteral("MONTANT"));
    // The footer totals MONTANT and, with showCount off, gives no number of rows.
    documents::FooterSpec footer{QString(),
                                 {{QStringLiteral("MONTANT"), QString(), QStringLiteral("#,0.00")}}};
    footer.showCount = false;
    setup.documents.footer = footer;
    buildList(setup);
    // documentsGrid, IMPRIMER and the button row are used only after buildList.
    VIR_FONDS = documentsGrid;
    cxButton1 = widgets::namedButton("cxButton1", QStringLiteral("Imprimer l'état"), this);
    // Placed right after the voucher button: if IMPRIMER is at index 2, this one goes in at 3 and
    // the rest move along.
    buttonRow()->insertWidget(buttonRow()->indexOf(IMPRIMER) + 1, cxButton1);
    connect(cxButton1, &QPushButton::clicked, this, &TLISTE_VIR_FONDS::cxButton1Click);
    // Called last so that the added button already exists when rights and footers are applied.
    applyRights();
    refreshFooters();
}

TLISTE_VIR_FONDS::~TLISTE_VIR_FONDS() = default;

// The flag is ignored because the dataset already stands on the row to edit, appended or put in
// edit, when the window opens.
void TLISTE_VIR_FONDS::showEntry(bool)
{
    TEDIT_VIR_FONDS entry(m_ctx, this);
    showModal(entry);
}

void TLISTE_VIR_FONDS::print()
{
    guarded([&] {
        widgets::showDocumentPrint(m_ctx, m_list->documents(), fundTransferPrint(m_dm, m_ctx.archiveFolder),
                                   this);
    });
}

void TLISTE_VIR_FONDS::cxButton1Click()
{
    // An empty period gets a message with its two dates instead of a blank statement.
    if (m_list->documents().isEmpty()) {
        m_ui.inform(QString::fromUtf8(fund_transfer_texts::kNothingToPrint)
                        .arg(formatDate(m_list->from()), formatDate(m_list->to())));
        return;
    }
    guarded([&] {
        const QString title = QStringLiteral("ETAT DES VIREMENTS DE FONDS");
        // The last argument is a way to print the grid itself, left to showListStatement to call.
        // It captures the local title by reference, so it may run only before that call returns.
        showListStatement(
            m_ctx, ListStatement::FundTransfers, m_list->documents(), title, m_list->from(), m_list->to(),
            this, [&] {
                const QString period =
                    QStringLiteral("Du %1 au %2").arg(formatDate(m_list->from()), formatDate(m_list->to()));
                widgets::GridPrintTitles titles{title, period, false};
                // The printed grid totals the same column as the footer on screen.
                titles.sums = {QStringLiteral("MONTANT")};
                widgets::printGrid(*VIR_FONDS, titles, m_ctx, this);
            });
    });
}

} // namespace vorta::treasury::ui
