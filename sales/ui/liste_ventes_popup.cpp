// The commands of the documents grid's popup that change documents without opening them: filing,
// paid or unpaid, the conversions into an invoice, a credit note or a return, and the cash
// settlement of the list. The logic is in sales/conversions and sales/status_commands.
#include "sales/conversions.h"
#include "sales/sales_kind.h"
#include "sales/status_commands.h"
#include "sales/ui/liste_ventes.h"

#include <QItemSelectionModel>

namespace vorta::sales::ui {

namespace {

constexpr int kCreditNotesRights = 18; // the rights row of credit notes and returns

} // namespace

// What the list shows after a command: the lines of the focused document and the footers.
void TLISTE_VENTES::afterPopupCommand()
{
    m_list->documentFocused();
    refreshFooters();
}

void TLISTE_VENTES::Classe1Click()
{
    guarded([&] {
        SalesStatusCommands(m_dm, m_ui, *m_ctx.clock, m_ctx.login).toggleFiled();
        afterPopupCommand();
    });
}

void TLISTE_VENTES::Rgle1Click()
{
    guarded([&] {
        SalesStatusCommands(m_dm, m_ui, *m_ctx.clock, m_ctx.login).togglePaid();
        afterPopupCommand();
    });
}

void TLISTE_VENTES::Rglerlesfacturesenspce1Click()
{
    guarded([&] {
        SalesStatusCommands(m_dm, m_ui, *m_ctx.clock, m_ctx.login).settleInCash();
        afterPopupCommand();
    });
}

void TLISTE_VENTES::ransfererenfactures1Click()
{
    guarded([&] {
        // The merge writes an invoice: it needs the right to add one, as the invoices' list asks.
        if (!rightsFor(salesKind(1).listRightsRow).ajouter) {
            m_ui.inform(QString::fromUtf8(conversion_texts::kNoRights));
            return;
        }
        // The rows the user selected, whatever row has the focus.
        QList<int> rows;
        if (VENTES->selectionModel())
            for (const QModelIndex& i : VENTES->selectionModel()->selectedRows())
                rows << i.row();
        SalesConversions(m_dm, m_ui, *m_ctx.clock, m_ctx.login)
            .deliveryNotesToInvoice(rows, m_shape.merge ? *m_shape.merge : salesListMerge(),
                                    m_ctx.stockGuard);
        afterPopupCommand();
    });
}

void TLISTE_VENTES::ransfertenavoir1Click()
{
    guarded([&] {
        SalesConversions(m_dm, m_ui, *m_ctx.clock, m_ctx.login)
            .copyAs(5, rightsFor(kCreditNotesRights).ajouter);
        afterPopupCommand();
    });
}

void TLISTE_VENTES::ransfererenretour1Click()
{
    guarded([&] {
        SalesConversions(m_dm, m_ui, *m_ctx.clock, m_ctx.login)
            .copyAs(7, rightsFor(kCreditNotesRights).ajouter);
        afterPopupCommand();
    });
}

} // namespace vorta::sales::ui
