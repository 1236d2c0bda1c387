/*
 * Runs the window that edits one transfer of money between a credited and a debited account. Its
 * boxes are bound to the row of m_entry, which must already stand on the transfer, and FormShow
 * loads them from it. When a checked box is left, the binder is flushed and the entry's check for
 * that box runs on the updated row. Saving and cancelling are passed to the entry, while printing
 * flushes the boxes and works from the same row.
 */
#include "treasury/ui/edit_vir_fonds.h"

#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "ui_common/db_widgets.h"
#include "ui_common/enter_moves_focus.h"
#include "ui_common/heading.h"
#include "ui_common/lookup_box.h"
#include "ui_common/show_print.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::treasury::ui {

using widgets::DataBinder;
using widgets::LookupBox;

TEDIT_VIR_FONDS::TEDIT_VIR_FONDS(const TreasuryScreenContext& context, QWidget* parent)
    : EntryForm(context, Rights::all(), parent), m_ctx(context), m_entry(*context.dm, *context.ui)
{
    setObjectName(QStringLiteral("EDIT_VIR_FONDS"));
    setWindowTitle(QStringLiteral("Edtion virement de fonds"));
    data::Dataset& row = m_entry.row();
    m_binder = new DataBinder(row, m_ui, this);

    auto* main = new QVBoxLayout(this);
    auto* header = widgets::headingLabel(QStringLiteral("Edtion virement de fonds"), this);
    main->addWidget(header);
    auto* form = new QGridLayout;
    main->addLayout(form);
    int line = 0;
    // The counter goes up only in the second call, so a caption and its box share a grid row and
    // the next pair starts on a new one.
    const auto put = [&](const char* caption, QWidget* w) {
        form->addWidget(new QLabel(QString::fromUtf8(caption), this), line, 0);
        form->addWidget(w, line++, 1);
    };
    const auto box = [this](const char* column) {
        auto* b = m_binder->lineEdit(QLatin1String(column), this);
        b->setObjectName(QLatin1String(column));
        return b;
    };
    // One opened account list serves both lookups, which differ only in the column they write.
    data::Dataset& accounts = documents::opened(m_dm.ds(QStringLiteral("COMPTES")));
    const auto account = [&](const char* name, const char* column) {
        auto* b = new LookupBox(*m_binder, QLatin1String(column), accounts, QStringLiteral("ID_CPTE"),
                                QStringLiteral("NOM_CPTE"), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    NUM_VIR_FOND = box("NUM_VIR_FOND");
    // The number is not typed here. Besides being read-only, the box takes no focus, so it drops
    // out of the tab order and neither Tab nor a click lands on it.
    NUM_VIR_FOND->setReadOnly(true);
    NUM_VIR_FOND->setFocusPolicy(Qt::NoFocus);
    DATE_OPER = box("DATE_OPER");
    // COMPTE1 is the credit side and COMPTE2 the debit side. The bindField and watchCheck calls
    // below repeat this pairing, so a swap in one place must be made in all.
    COMPTE1 = account("COMPTE1", "ID_COMPTE_CREDIT");
    COMPTE2 = account("COMPTE2", "ID_COMPTE_DEBIT");
    LIBELLE = box("LIBELLE");
    MONTANT = box("MONTANT");
    put("Num", NUM_VIR_FOND);
    put("Date", DATE_OPER);
    put("Crédit", COMPTE1);
    put("Débit", COMPTE2);
    put("Libelle", LIBELLE);
    put("Montant", MONTANT);

    auto* buttons = new QHBoxLayout;
    main->addLayout(buttons);
    buttons->addStretch(1);
    IMPRIMER = widgets::namedButton("IMPRIMER", QStringLiteral("Imprimer"), this);
    VALIDER = widgets::namedButton("VALIDER", QStringLiteral("Valider"), this);
    ANNULER = widgets::namedButton("ANNULER", QStringLiteral("Annuler"), this);
    for (QPushButton* b : {IMPRIMER, VALIDER, ANNULER})
        buttons->addWidget(b);
    connect(IMPRIMER, &QPushButton::clicked, this, &TEDIT_VIR_FONDS::IMPRIMERClick);
    connect(VALIDER, &QPushButton::clicked, this, &TEDIT_VIR_FONDS::VALIDERClick);
    connect(ANNULER, &QPushButton::clicked, this, &TEDIT_VIR_FONDS::ANNULERClick);
    addCancelControl(ANNULER);

    bindField(documents::EntryField::Date, DATE_OPER);
    bindField(documents::EntryField::CreditAccount, COMPTE1);
    bindField(documents::EntryField::DebitAccount, COMPTE2);
    bindField(documents::EntryField::Label, LIBELLE);
    bindField(documents::EntryField::Amount, MONTANT);
    // Turns a check method of the entry into a callable for watchCheck. The flush must precede the
    // check, or the check would see the row without the text just typed. The method pointer is
    // copied into the inner lambda because the parameter is gone by the time a box is left.
    const auto left = [this](documents::CheckResult (FundTransferEntry::*check)()) {
        return [this, check] {
            m_binder->flush();
            return (m_entry.*check)();
        };
    };
    watchCheck(DATE_OPER, left(&FundTransferEntry::dateLeft));
    watchCheck(COMPTE1, left(&FundTransferEntry::creditLeft));
    watchCheck(COMPTE2, left(&FundTransferEntry::debitLeft));
    watchCheck(LIBELLE, left(&FundTransferEntry::labelLeft));
    watchCheck(MONTANT, left(&FundTransferEntry::amountLeft));
    followChanges(row);
    resize(520, 300);
}

// Focus following has to end before m_entry is destroyed, since the checks registered in the
// constructor call into it.
TEDIT_VIR_FONDS::~TEDIT_VIR_FONDS()
{
    stopFollowingFocus();
}

void TEDIT_VIR_FONDS::FormShow()
{
    m_binder->reload();
}

void TEDIT_VIR_FONDS::VALIDERClick()
{
    // This class does not set m_stored itself; it hands the flag to storingValidation along with
    // the binder and the entry.
    closeOnCheckedSave(storingValidation(*m_binder, m_entry, m_stored));
}

void TEDIT_VIR_FONDS::cancelDocument()
{
    m_entry.cancel();
}

void TEDIT_VIR_FONDS::IMPRIMERClick()
{
    guarded([&] {
        m_binder->flush();
        widgets::showDocumentPrint(m_ctx, m_entry.row(), fundTransferPrint(m_dm, m_ctx.archiveFolder), this);
    });
}

} // namespace vorta::treasury::ui
