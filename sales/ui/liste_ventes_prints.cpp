// What TLISTE_VENTES adds to a print command before it runs: the lines view's own print, the
// number and date the user types ("Numéro et date"), and the weighing tickets of its buttons.
#include "sales/printing/bl_prints.h"
#include "sales/printing/sales_printer.h"
#include "sales/sales_common.h"
#include "sales/ui/liste_ventes.h"
#include "sales/ui/small_dialogs.h"
#include "ui_common/show_print.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace vorta::sales::ui {

// Works on a copy, because the menu's command is const and is used again for the next print. A
// command with a lines-view twin is swapped for it only while that view is shown; without a twin
// it is kept as it is. Only commands with freeNumber go on to the dialog, whose two texts become
// report parameters.
std::optional<PrintCommand> TLISTE_VENTES::commandAsAsked(const PrintCommand& command)
{
    PrintCommand c = m_list->linesListingShown() && command.inLinesView ? *command.inLinesView : command;
    if (c.layout.isEmpty())
        return std::nullopt;
    if (!c.freeNumber)
        return c;
    // No cancel: whatever the dialog holds when it closes is printed.
    if (!m_printer || !m_printer->hasCurrentDocument())
        return std::nullopt;
    // Tested before the dialog opens, so the user is not asked to type a number for a print that
    // will not run.
    if (c.freeNumber->onlyWithLines && !documentHasLines(m_dm))
        return std::nullopt;
    Tnum_fact_fisc dialog(m_dm, m_ui, this);
    if (c.freeNumber->presetFromDocument) {
        const data::Dataset& h = m_list->documents();
        dialog.num->setText(detail::currentValue(h, QStringLiteral("NUM_PIECE")).toString());
        dialog.DU->setText(detail::currentValue(h, QStringLiteral("DATE_PIECE"))
                               .toDate()
                               .toString(QStringLiteral("dd/MM/yyyy")));
    }
    showModal(dialog);
    // Read into strings here because the function built below runs after this dialog is gone.
    const QString number = dialog.numberText(), date = dialog.dateText();
    const PrintCommand::FreeNumber names = *c.freeNumber;
    // The command's earlier parameter function is copied into the capture before the assignment
    // replaces it, then called first, so the typed number and date are added after its values.
    // Everything is captured by value since c is returned to the caller.
    c.parameters = [own = c.parameters, names, number, date](TDM& dm, ReportParameters& p) {
        if (own)
            own(dm, p);
        p.insert(names.number, number);
        p.insert(names.date, date);
    };
    return c;
}

void TLISTE_VENTES::addWeighingButtons()
{
    BPESEE = new QToolButton(this);
    BPESEE->setObjectName(QStringLiteral("BPESEE"));
    BPESEE->setText(QStringLiteral("Pesée"));
    // The click handler calls quarrySale without testing it; the disabled button is what keeps an
    // empty one from being called.
    BPESEE->setEnabled(bool(m_ctx.quarrySale));
    topBar()->addWidget(BPESEE);
    connect(BPESEE, &QToolButton::clicked, this, [this] {
        guarded([&] {
            m_ctx.quarrySale(m_kind, this);
            // The loads saved there are documents of this list.
            m_list->setPeriod(m_list->from(), m_list->to());
            refreshFooters();
        });
    });
    // On kinds other than 2, imp_bon and imp_bon_a4 stay null, so code using them must test them
    // first.
    if (m_kind != 2)
        return;
    imp_bon = new QPushButton(QStringLiteral("Bulletin de pesée"), this);
    imp_bon->setObjectName(QStringLiteral("imp_bon"));
    imp_bon_a4 = new QPushButton(QStringLiteral("Bulletin de pesée A4"), this);
    imp_bon_a4->setObjectName(QStringLiteral("imp_bon_a4"));
    topBar()->addWidget(imp_bon);
    topBar()->addWidget(imp_bon_a4);
    connect(imp_bon, &QPushButton::clicked, this,
            [this] { printWeighingTicket(QStringLiteral("BULLETIN_PESSEE")); });
    connect(imp_bon_a4, &QPushButton::clicked, this,
            [this] { printWeighingTicket(QStringLiteral("BULLETIN_PESSEE_A4")); });
}

// Shared by both ticket buttons, which differ only in the layout name they pass. The command is
// built here instead of coming from the print menu, so it does not go through commandAsAsked.
void TLISTE_VENTES::printWeighingTicket(const QString& layout)
{
    guarded([&] {
        if (!m_printer)
            return;
        PrintCommand c;
        c.layout = layout;
        c.headerSize = c.num = c.lettre = c.reopenLines = false;
        c.needsDocument = false;
        // Fills the report from two sources in turn, the net weight and then the weighed goods,
        // both writing into the same parameter set.
        c.parameters = [](TDM& dm, ReportParameters& p) {
            netWeight(dm, p);
            weighedGoodsParameters(dm, p);
        };
        // When the printer gives back no document, nothing is shown and the click ends quietly.
        if (auto doc = m_printer->previewCurrent(c)) {
            widgets::showPrint(m_ctx, *doc, this);
        }
    });
}

} // namespace vorta::sales::ui
