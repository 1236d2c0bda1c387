/*
 * Prints a cheque from values typed by hand, with no dataset or binder behind the boxes. The
 * constructor proposes a date and a crossed cheque, and ImprimerClick reads the boxes, turns the
 * amount into Money and builds the document. Printing leaves the window open, so several cheques
 * can follow one another, and both the close button and Escape end it with accept().
 */
#include "treasury/ui/imp_cheque.h"

#include "core/commands/commands.h"
#include "core/report/ui/printing.h"
#include "treasury/cheque.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::treasury::ui {

TIMP_CHEQUE::TIMP_CHEQUE(const TreasuryScreenContext& context, QWidget* parent)
    : Screen(context, Rights::all(), parent), m_ctx(context)
{
    setObjectName(QStringLiteral("IMP_CHEQUE"));
    setWindowTitle(QString::fromUtf8("Imprimer un chèque"));
    auto* main = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    main->addLayout(form);
    montant = new QLineEdit(this);
    montant->setObjectName(QStringLiteral("montant"));
    montant->setAlignment(Qt::AlignRight);
    ordre = new QLineEdit(this);
    ordre->setObjectName(QStringLiteral("ordre"));
    // Today, or the open year's nearest day when today lies outside it.
    du = new QDateEdit(proposedDate(m_dm, context.clock ? context.clock->today() : QDate::currentDate()),
                       this);
    du->setObjectName(QStringLiteral("du"));
    du->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    du->setCalendarPopup(true);
    barre = new QCheckBox(QString::fromUtf8("Chèque Barré"), this);
    barre->setObjectName(QStringLiteral("barre"));
    barre->setChecked(true);
    form->addRow(QStringLiteral("Montant"), montant);
    form->addRow(QStringLiteral("Ordre de "), ordre);
    form->addRow(QStringLiteral("Le"), du);
    form->addRow(QString(), barre);
    auto* buttons = new QHBoxLayout;
    main->addLayout(buttons);
    buttons->addStretch(1);
    Imprimer = new QPushButton(QStringLiteral("Imprimer"), this);
    Imprimer->setObjectName(QStringLiteral("Imprimer"));
    cxButton1 = new QPushButton(QStringLiteral("Fermer"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    for (QPushButton* b : {Imprimer, cxButton1}) {
        // In a Qt dialog an auto-default button can be pressed by Enter typed in a line edit.
        // Turning this off keeps Enter in the amount or payee from printing a cheque.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(Imprimer, &QPushButton::clicked, this, &TIMP_CHEQUE::ImprimerClick);
    connect(cxButton1, &QPushButton::clicked, this, &TIMP_CHEQUE::cxButton1Click);
    // Room for a payee's whole name and the window's title.
    setMinimumWidth(400);
}

void TIMP_CHEQUE::ImprimerClick()
{
    guarded([&] {
        // Accepts French-style input by dropping spaces and turning commas into dots before
        // parsing: "1 250,50" becomes "1250.50".
        QString typed = montant->text();
        typed.remove(QLatin1Char(' '));
        typed.replace(QLatin1Char(','), QLatin1Char('.'));
        // An empty box, or one holding only spaces, counts as an amount of zero and is not parsed.
        // Other text that Money::parse cannot read leaves the optional empty.
        const std::optional<Money> amount =
            typed.isEmpty() ? std::optional<Money>(Money()) : Money::parse(typed);
        if (!amount) {
            // The warning quotes the text as it was typed, not the normalized copy, and the window
            // stays open for a correction.
            m_ui.warn(QString::fromUtf8("« %1 » n'est pas un montant valide.").arg(montant->text()));
            return;
        }
        // Tested after the amount, so a wrong amount is reported even when the context has no
        // reports to build a cheque from.
        if (!m_ctx.reports)
            return;
        Cheque cheque;
        cheque.amount = *amount;
        cheque.payee = ordre->text();
        cheque.date = du->date();
        cheque.crossed = barre->isChecked();
        // A freely typed cheque has its own wrap width, separate from the one used for
        // settlements.
        cheque.wrapWidth = kFreeChequeWidth;
        const report::Document doc = chequeDocument(*m_ctx.reports, m_dm, cheque);
        // The context can supply its own printing function; otherwise the document goes to the
        // default printer.
        if (m_ctx.chequePrinter)
            m_ctx.chequePrinter(doc);
        else
            report::printOnDefaultPrinter(doc);
    });
}

} // namespace vorta::treasury::ui
