/*
 * Edits one receipt in a single column of boxes bound to the row of a TreasuryRowEntry opened for
 * receipts. Leaving the date flushes the boxes and checks the row; "Valider" passes binder, entry
 * and stored flag to the shared validation, and "Imprimer" flushes and prints the voucher from the
 * same row. "Annuler" goes through the base form, which leaves the row's part to cancelDocument().
 */
#include "treasury/ui/edit_recette.h"

#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "treasury/ui/row_print.h"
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

TEDIT_RECETTE::TEDIT_RECETTE(const TreasuryScreenContext& context, bool isNew, QWidget* parent)
    : EntryForm(context, Rights::all(), parent), m_ctx(context),
      m_entry(*context.dm, *context.ui, TreasuryRow::Receipt, isNew)
{
    setObjectName(QStringLiteral("EDIT_RECETTE"));
    setWindowTitle(QStringLiteral("Edition recette"));
    // The binder is made on the entry's row before any box, because both helpers below create
    // their boxes from it.
    data::Dataset& row = m_entry.row();
    m_binder = new DataBinder(row, m_ui, this);

    auto* main = new QVBoxLayout(this);
    main->addWidget(widgets::headingLabel(QStringLiteral("Edition recette"), this));
    auto* form = new QGridLayout;
    main->addLayout(form);
    int line = 0;
    // Adds one caption and box and moves down by itself: `line` is raised only in the second
    // addWidget(), so both land on the same row. "Num" takes row 0, "Date" row 1 and so on to
    // "Etat" on row 7; the order of the calls is the order on screen.
    const auto put = [&](const char* caption, QWidget* w) {
        form->addWidget(new QLabel(QString::fromUtf8(caption), this), line, 0);
        form->addWidget(w, line++, 1);
    };
    const auto box = [this](const char* column) {
        auto* b = m_binder->lineEdit(QLatin1String(column), this);
        b->setObjectName(QLatin1String(column));
        return b;
    };
    // The list is named here and opened on the way. The key and the receipt's column may have
    // different names: TYPE_REC takes ID_FAM_REC from the chosen family and keeps it in
    // ID_TYPE_REC.
    const auto lookup = [this](const char* name, const char* list, const char* key, const char* shown,
                               const char* column) {
        auto* b =
            new LookupBox(*m_binder, QLatin1String(column), documents::opened(m_dm.ds(QLatin1String(list))),
                          QLatin1String(key), QLatin1String(shown), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    NUM_REC = box("NUM_REC");
    // The number is given when the list appends the receipt, so it is only displayed; without
    // focus, Tab and clicks pass over it and entry begins at the date.
    NUM_REC->setReadOnly(true);
    NUM_REC->setFocusPolicy(Qt::NoFocus);
    DATE_REC = box("DATE_REC");
    COMPTE = lookup("COMPTE", "COMPTES", "ID_CPTE", "NOM_CPTE", "ID_CPTE");
    TYPE_REC = lookup("TYPE_REC", "FAMILLES_RECETTES", "ID_FAM_REC", "FAMILLE", "ID_TYPE_REC");
    LIB_REC = box("LIB_REC");
    MONTANT = box("MONTANT");
    NUM_CHEQUE = box("NUM_CHEQUE");
    NUM_CHEQUE->setMaxLength(7);
    ETAT = m_binder->comboBox(QStringLiteral("ETAT"),
                              {QStringLiteral("Instance"), QStringLiteral("Ok"), QString::fromUtf8("Annulé")},
                              this);
    ETAT->setObjectName(QStringLiteral("ETAT"));
    put("Num", NUM_REC);
    put("Date", DATE_REC);
    put("Compte", COMPTE);
    put("Recette", TYPE_REC);
    put("Libelle", LIB_REC);
    put("Montant", MONTANT);
    put("Chèque N°", NUM_CHEQUE);
    put("Etat", ETAT);

    auto* buttons = new QHBoxLayout;
    main->addLayout(buttons);
    buttons->addStretch(1);
    IMPRIMER = widgets::namedButton("IMPRIMER", QStringLiteral("Imprimer"), this);
    VALIDER = widgets::namedButton("VALIDER", QStringLiteral("Valider"), this);
    ANNULER = widgets::namedButton("ANNULER", QStringLiteral("Annuler"), this);
    for (QPushButton* b : {IMPRIMER, VALIDER, ANNULER})
        buttons->addWidget(b);
    connect(IMPRIMER, &QPushButton::clicked, this, &TEDIT_RECETTE::IMPRIMERClick);
    connect(VALIDER, &QPushButton::clicked, this, &TEDIT_RECETTE::VALIDERClick);
    connect(ANNULER, &QPushButton::clicked, this, &TEDIT_RECETTE::ANNULERClick);
    addCancelControl(ANNULER);

    bindField(documents::EntryField::Date, DATE_REC);
    // The account is registered beside the date because a receipt without one is refused, and the
    // form needs to know which box stands for that field.
    bindField(documents::EntryField::Account, COMPTE);
    watchBox(DATE_REC, {}, [this] { dateLeft(); });
    followChanges(row);
    resize(480, 320);
}

TEDIT_RECETTE::~TEDIT_RECETTE()
{
    // Must stay in this destructor: the watcher on DATE_REC calls into m_entry, which is gone by
    // the time the base class destroys the boxes.
    stopFollowingFocus();
}

void TEDIT_RECETTE::FormShow()
{
    // The boxes were filled from the row as it was at construction; this shows its state at
    // opening.
    m_binder->reload();
}

bool TEDIT_RECETTE::dateLeft()
{
    // Keeps its default value if an exception cuts the guarded block short, and followCheck() then
    // works on that.
    documents::CheckResult result;
    guarded([&] {
        // The typed date reaches the row only here, so the check has to come after it.
        m_binder->flush();
        result = m_entry.dateLeft();
    });
    return followCheck(result);
}

void TEDIT_RECETTE::VALIDERClick()
{
    // Closing is left to the base form, which is handed the validation to run; m_stored goes with
    // it and is what stored() reports afterwards.
    closeOnCheckedSave(storingValidation(*m_binder, m_entry, m_stored));
}

void TEDIT_RECETTE::cancelDocument()
{
    // Called for the form's cancelling, so that undoing the receipt row stays with the entry that
    // opened it.
    m_entry.cancel();
}

void TEDIT_RECETTE::IMPRIMERClick()
{
    guarded([&] {
        // The voucher takes its values from the row, so text still in the boxes is moved there
        // first; the receipt is not committed by printing.
        m_binder->flush();
        widgets::showDocumentPrint(m_ctx, m_entry.row(), receiptVoucherPrint(m_dm, m_ctx.archiveFolder),
                                   this);
    });
}

} // namespace vorta::treasury::ui
