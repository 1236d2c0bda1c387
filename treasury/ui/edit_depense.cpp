/*
 * Edits one expense through boxes that a DataBinder ties to the row of a TreasuryRowEntry. Typed
 * text goes from box to binder to row, so a method that reads the row has to flush the binder
 * first, as the date check and both prints do. The constructor creates the boxes, then places
 * them, then connects the buttons and the date checks. Validation receives the binder, the entry
 * and the stored flag together, and cancelling reaches the entry through the base form.
 */
#include "treasury/ui/edit_depense.h"

#include "core/dm/tdm.h"
#include "core/report/ui/printing.h"
#include "documents/document_data.h"
#include "ui_common/db_widgets.h"
#include "ui_common/enter_moves_focus.h"
#include "ui_common/heading.h"
#include "ui_common/lookup_box.h"
#include "ui_common/show_print.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::treasury::ui {

using widgets::DataBinder;
using widgets::LookupBox;

TEDIT_DEPENSE::TEDIT_DEPENSE(const TreasuryScreenContext& context, bool nouveau, QWidget* parent)
    : EntryForm(context, Rights::all(), parent), m_ctx(context),
      m_entry(*context.dm, *context.ui, TreasuryRow::Expense, nouveau)
{
    setObjectName(QStringLiteral("EDIT_DEPENSE"));
    setWindowTitle(QString::fromUtf8("edition dépense"));
    // The entry is already constructed here, on a new or an existing expense, so its row can be
    // bound. The binder must exist before the helpers below are called, since each of them creates
    // its box through it.
    data::Dataset& row = m_entry.row();
    m_binder = new DataBinder(row, m_ui, this);

    auto* main = new QVBoxLayout(this);
    main->addWidget(widgets::headingLabel(QString::fromUtf8("edition dépense"), this));
    auto* form = new QGridLayout;
    main->addLayout(form);
    // The object name follows the column unless another is given: box("DATE_DEP", "DATE_REGT")
    // edits DATE_DEP but is found as DATE_REGT.
    const auto box = [this](const char* column, const char* name = nullptr) {
        auto* b = m_binder->lineEdit(QLatin1String(column), this);
        b->setObjectName(QLatin1String(name ? name : column));
        return b;
    };
    // The box shows the `shown` field of the list and keeps the `key` value in the expense's
    // `column`: choosing the account with ID_CPTE 3 displays its NOM_CPTE and puts 3 in the
    // expense.
    const auto lookup = [this](const char* name, data::Dataset& list, const char* key, const char* shown,
                               const char* column) {
        auto* b = new LookupBox(*m_binder, QLatin1String(column), documents::opened(list), QLatin1String(key),
                                QLatin1String(shown), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    // The flags are kept in the row as the numbers 1 and 0.
    const auto check = [this](const char* column, const char* caption) {
        auto* b = m_binder->checkBox(QLatin1String(column), QString::fromUtf8(caption), 1, 0, this);
        b->setObjectName(QLatin1String(column));
        return b;
    };
    int line = 0;
    // `column` counts caption and field pairs, not grid columns: pair 0 takes grid columns 0 and
    // 1, pair 1 takes 2 and 3. LIBELLE, in pair 0 with a span of 3, therefore fills columns 1 to
    // 3. `line` is captured by reference, so each ++line below moves the next pairs down.
    const auto put = [&](const char* caption, QWidget* w, int column = 0, int span = 1) {
        form->addWidget(new QLabel(QString::fromUtf8(caption), this), line, column * 2);
        form->addWidget(w, line, column * 2 + 1, 1, span);
    };

    data::Dataset& families = m_dm.ds(QStringLiteral("FAMILLES_DEPENSES"));
    DATE_REGT = box("DATE_DEP", "DATE_REGT");
    COMPTE = lookup("COMPTE", m_dm.ds(QStringLiteral("COMPTES")), "ID_CPTE", "NOM_CPTE", "ID_CPTE");
    // Both lookups edit ID_CHARGE over the same families, one showing the account and the other
    // the name, so the user can pick a family by either. They are two views of one value and
    // cannot hold different families in the row.
    CPTE_FAM_DEP = lookup("CPTE_FAM_DEP", families, "ID_FAM", "CPTE", "ID_CHARGE");
    FAM_DEP = lookup("FAM_DEP", families, "ID_FAM", "FAMILLE", "ID_CHARGE");
    CPTE_CHARGE = box("CPTE_CHARGE");
    LIBELLE = box("LIB_DEP", "LIBELLE");
    Fournisseur = lookup("Fournisseur", m_dm.CLIENTS(), "ID_CLIENT", "DENOMINATION", "ID_TIERS");
    MONTANT_HT = box("MONTANT_HT");
    MONTANT_TVA = box("MONTANT_TVA");
    MONTANT_TIMBRE = box("MONTANT_TIMBRE");
    REMISE = box("REMISE");
    MONTANT = box("MONTANT");
    DATE_FACT = box("DATE_FACT");
    NUM_FACT = box("NUM_FACT");
    MOIS = box("MOIS");
    ANNEE = box("ANNEE");
    IS_INVESTISSEMENT = check("IS_INVESTISSEMENT", "Investissement (Infos pour récupération T.V.A.)");
    COMPTABILISE_REGLEMENT = check("COMPTABILISE_REGLEMENT", "Comptabilisé le règlement");
    COMPTABILISE_ENGAGEMENT = check("COMPTABILISE_ENGAGEMENT", "Comptabilisé la constation");
    ORDRE_DE = box("ORDRE_DE");
    NUM_CHEQUE = box("NUM_CHEQUE");
    NUM_CHEQUE->setMaxLength(7);
    BARRE = check("BARRE", "Chèque barré");
    ETAT = m_binder->comboBox(QStringLiteral("ETAT"),
                              {QStringLiteral("Instance"), QStringLiteral("Ok"), QString::fromUtf8("Annulé")},
                              this);
    ETAT->setObjectName(QStringLiteral("ETAT"));

    put("Date", DATE_REGT);
    put("Compte trésorie", COMPTE, 1);
    ++line;
    put("Charge", CPTE_FAM_DEP);
    // Placed without put() because it has no caption: it starts where pair 1's caption would be
    // and covers both of its columns.
    form->addWidget(FAM_DEP, line, 2, 1, 2);
    ++line;
    put("Compte ", CPTE_CHARGE);
    put("Fournis.", Fournisseur, 1);
    ++line;
    put("Libelle", LIBELLE, 0, 3);
    ++line;
    put("H.T.", MONTANT_HT);
    put("T.V.A.", MONTANT_TVA, 1);
    ++line;
    put("Timbre", MONTANT_TIMBRE);
    put("Remise", REMISE, 1);
    ++line;
    put("T.T.C.", MONTANT);
    put("Etat", ETAT, 1);
    ++line;
    put("Date facture", DATE_FACT);
    put("Num facture", NUM_FACT, 1);

    auto* vat = new QGroupBox(QString::fromUtf8("Récupération T.V.A."), this);
    auto* vatForm = new QGridLayout(vat);
    vatForm->addWidget(new QLabel(QStringLiteral("Mois"), vat), 0, 0);
    // The box was created as a child of the form; adding it to the group's layout makes the group
    // box its parent. The member pointer stays valid, and the box is now shown, hidden and
    // disabled with the group.
    vatForm->addWidget(MOIS, 0, 1);
    vatForm->addWidget(new QLabel(QString::fromUtf8("Année"), vat), 0, 2);
    vatForm->addWidget(ANNEE, 0, 3);
    vatForm->addWidget(IS_INVESTISSEMENT, 1, 0, 1, 4);
    main->addWidget(vat);
    auto* posting = new QHBoxLayout;
    posting->addWidget(COMPTABILISE_REGLEMENT);
    posting->addWidget(COMPTABILISE_ENGAGEMENT);
    main->addLayout(posting);
    auto* cheque = new QGroupBox(QString::fromUtf8("Information chèque"), this);
    auto* chequeForm = new QGridLayout(cheque);
    chequeForm->addWidget(new QLabel(QStringLiteral("Odre de"), cheque), 0, 0);
    chequeForm->addWidget(ORDRE_DE, 0, 1, 1, 3);
    chequeForm->addWidget(new QLabel(QString::fromUtf8("Chèque N°"), cheque), 1, 0);
    chequeForm->addWidget(NUM_CHEQUE, 1, 1);
    chequeForm->addWidget(BARRE, 1, 3);
    main->addWidget(cheque);

    auto* buttons = new QHBoxLayout;
    main->addLayout(buttons);
    buttons->addStretch(1);
    IMPRIMER = widgets::namedButton("IMPRIMER", QStringLiteral("Imprimer"), this);
    VALIDER = widgets::namedButton("VALIDER", QStringLiteral("Valider"), this);
    ANNULER = widgets::namedButton("ANNULER", QStringLiteral("Annuler"), this);
    IMP_CHEQUE = widgets::namedButton("IMP_CHEQUE", QString::fromUtf8("Imprimer Chèque"), this);
    for (QPushButton* b : {IMPRIMER, VALIDER, ANNULER, IMP_CHEQUE})
        buttons->addWidget(b);
    connect(IMPRIMER, &QPushButton::clicked, this, &TEDIT_DEPENSE::IMPRIMERClick);
    connect(VALIDER, &QPushButton::clicked, this, &TEDIT_DEPENSE::VALIDERClick);
    connect(ANNULER, &QPushButton::clicked, this, &TEDIT_DEPENSE::ANNULERClick);
    connect(IMP_CHEQUE, &QPushButton::clicked, this, &TEDIT_DEPENSE::IMP_CHEQUEClick);
    addCancelControl(ANNULER);

    bindField(documents::EntryField::Date, DATE_REGT);
    // The payment date and the invoice date share one handler, which is not told which of them was
    // left.
    watchBox(DATE_REGT, {}, [this] { dateLeft(); });
    watchBox(DATE_FACT, {}, [this] { dateLeft(); });
    followChanges(row);
    resize(640, 560);
}

TEDIT_DEPENSE::~TEDIT_DEPENSE()
{
    // Done while m_entry still exists. Members are destroyed before the child widgets, so a focus
    // change arriving in between would run dateLeft() on a destroyed entry.
    stopFollowingFocus();
}

void TEDIT_DEPENSE::FormShow()
{
    // Brings into the boxes what the row holds at showing time, including values set since the
    // constructor ran.
    m_binder->reload();
}

bool TEDIT_DEPENSE::dateLeft()
{
    // Declared outside the guarded block so that followCheck() has a result in every case: if the
    // flush or the check throws and guarded() absorbs it, the default result is what gets
    // followed.
    documents::CheckResult result;
    guarded([&] {
        // Without this the check would judge the date held in the row before the user typed.
        m_binder->flush();
        result = m_entry.dateLeft();
    });
    return followCheck(result);
}

void TEDIT_DEPENSE::VALIDERClick()
{
    // The flag goes along with the binder and the entry so that the code that opened the form can
    // ask stored() once it has closed.
    closeOnCheckedSave(storingValidation(*m_binder, m_entry, m_stored));
}

void TEDIT_DEPENSE::cancelDocument()
{
    // ANNULERClick() only calls the inherited cancelEntry(); what cancelling does to the expense
    // row is supplied here.
    m_entry.cancel();
}

void TEDIT_DEPENSE::IMPRIMERClick()
{
    guarded([&] {
        // Puts the typed values in the row for the voucher. Nothing is committed here, so printing
        // does not replace "Valider".
        m_binder->flush();
        widgets::showDocumentPrint(m_ctx, m_entry.row(), expenseVoucherPrint(m_dm, m_ctx.archiveFolder),
                                   this);
    });
}

void TEDIT_DEPENSE::IMP_CHEQUEClick()
{
    guarded([&] {
        // expenseCheque() is given the data module and not the entry, so the typed amount and
        // payee must already be in the dataset when it runs.
        m_binder->flush();
        // Without a reports object no cheque can be built and the click ends silently, with the
        // boxes already flushed.
        if (!m_ctx.reports)
            return;
        const report::Document doc = chequeDocument(*m_ctx.reports, m_dm, expenseCheque(m_dm));
        // A chequePrinter set in the context takes the document in place of the default printer.
        if (m_ctx.chequePrinter)
            m_ctx.chequePrinter(doc);
        else
            report::printOnDefaultPrinter(doc);
    });
}

} // namespace vorta::treasury::ui
