/*
 * Edits the invoices attached to an import file: boxes bound to the current invoice, a read-only
 * grid of them all and a footer of sums, all on the one dataset held by m_invoices. Each button
 * flushes the boxes where typed text matters, calls m_invoices inside guarded(), then refreshes
 * through afterChange(). Leaving the TYPE_FACT box also drives the entry, by way of the event
 * filter. In Show mode the same screen is built with its editing controls switched off, and
 * closing it changes nothing.
 */
#include "purchases/ui/fact_dd_joint.h"

#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "documents/document_data.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/enter_moves_focus.h"
#include "ui_common/lookup_box.h"
#include "ui_common/scan_form.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::purchases::ui {

using data::Dataset;
using widgets::GridColumn;

// Both context.dm and context.ui are dereferenced in the initializer list, so they must be set.
// The invoices are opened before any widget is made, because the binder, the grid and the footer
// all attach to that dataset.
TFACT_DD_JOINT::TFACT_DD_JOINT(const PurchaseScreenContext& context, const QStringList& kinds,
                               const QString& title, QWidget* parent, AttachedInvoicesUse use)
    : Screen(context, Rights::all(), parent), m_ctx(context), m_use(use), m_invoices(*context.dm, *context.ui)
{
    setObjectName(QStringLiteral("FACT_DD_JOINT"));
    setWindowTitle(title);
    resize(900, 600);
    m_invoices.open();
    Dataset& d = m_invoices.invoices();
    Dataset& suppliers = documents::opened(m_dm.CLIENTS());

    auto* main = new QVBoxLayout(this);
    Label1 = new QLabel(title, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    main->addWidget(Label1);
    m_binder = new widgets::DataBinder(d, m_ui, this);
    // The field name doubles as the object name, so a box can be found by the column it edits.
    auto line = [this](const char* field) {
        QLineEdit* box = m_binder->lineEdit(QLatin1String(field), this);
        box->setObjectName(QLatin1String(field));
        return box;
    };
    // Both supplier boxes share the CLIENTS dataset: ID_CLIENT is the key and DENOMINATION the
    // text shown. The picker runs long after the constructor has returned, so it captures only
    // this and none of the locals; it yields false when the context has no pickList.
    auto supplier = [&](const char* field) {
        auto* box = new widgets::LookupBox(*m_binder, QLatin1String(field), suppliers,
                                           QStringLiteral("ID_CLIENT"), QStringLiteral("DENOMINATION"), this);
        box->setObjectName(QLatin1String(field));
        box->setPicker(
            [this] { return m_ctx.pickList && m_ctx.pickList(m_ctx, widgets::MasterList::Suppliers, this); });
        return box;
    };
    NUM_FACT = line("NUM_FACT");
    DATE_FACT = line("DATE_FACT");
    ID_FOURN = supplier("ID_FOURN");
    ID_FOURN_FISCAL = supplier("ID_FOURN_FISCAL");
    MNT_HT = line("MNT_HT");
    TVA = line("TVA");
    TIMBRE = line("TIMBRE");
    TTC = line("TTC");
    TTC->setReadOnly(true);
    CPTE_DEBIT = line("CPTE_DEBIT");
    CPTE_TVA = line("CPTE_TVA");
    CPTE_TBRE = line("CPTE_TBRE");
    TYPE_FACT = m_binder->comboBox(QStringLiteral("TYPE_FACT"), kinds, this);
    TYPE_FACT->setObjectName(QStringLiteral("TYPE_FACT"));
    // Installed in both modes; eventFilter() turns the loss of focus into TYPE_FACTExit().
    TYPE_FACT->installEventFilter(this);
    MOIS = line("MOIS");
    ANNEE = line("ANNEE");
    REGLEE = m_binder->checkBox(QStringLiteral("REGLEE"), QStringLiteral("Réglée"), 1, 0, this);
    REGLEE->setObjectName(QStringLiteral("REGLEE"));

    auto* boxes = new QGridLayout;
    // Each logical column takes two grid columns, caption then box: put(2, 1, ...) places the
    // caption in grid column 2 and the box in column 3 of row 2. REGLEE carries its own caption,
    // so it is added straight to grid column 1, under the boxes of the first pair.
    auto put = [&](int row, int column, const QString& caption, QWidget* box) {
        boxes->addWidget(new QLabel(caption, this), row, column * 2);
        boxes->addWidget(box, row, column * 2 + 1);
    };
    put(0, 0, QStringLiteral("Numéro"), NUM_FACT);
    put(0, 1, QStringLiteral("Date Facture"), DATE_FACT);
    put(1, 0, QStringLiteral("Fournisseur"), ID_FOURN);
    put(1, 1, QStringLiteral("Fournisseur Fiscal"), ID_FOURN_FISCAL);
    put(2, 0, QStringLiteral("Montant H.T."), MNT_HT);
    put(2, 1, QStringLiteral("Compte Debit"), CPTE_DEBIT);
    put(3, 0, QStringLiteral("Montant TVA"), TVA);
    put(3, 1, QStringLiteral("Cpte TVA A."), CPTE_TVA);
    put(4, 0, QStringLiteral("Timbre"), TIMBRE);
    put(4, 1, QStringLiteral("Cpte Timbre"), CPTE_TBRE);
    put(5, 0, QStringLiteral("TOTAL TTC"), TTC);
    put(5, 1, QStringLiteral("Nature charge"), TYPE_FACT);
    put(6, 0, QStringLiteral("Mois"), MOIS);
    put(6, 1, QStringLiteral("Année"), ANNEE);
    boxes->addWidget(REGLEE, 7, 1);
    main->addLayout(boxes);

    cxGrid1 = new widgets::DatasetGrid(d, m_ui, this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    QList<GridColumn> columns{GridColumn::plain(QStringLiteral("NUM_FACT"), QStringLiteral("NUM")),
                              GridColumn::plain(QStringLiteral("DATE_FACT"), QStringLiteral("DATE")),
                              GridColumn::lookup(QStringLiteral("ID_FOURN"), QStringLiteral("FOURNISSUER"),
                                                 suppliers, QStringLiteral("ID_CLIENT"),
                                                 QStringLiteral("DENOMINATION")),
                              GridColumn::plain(QStringLiteral("MNT_HT"), QStringLiteral("H.T.")),
                              GridColumn::plain(QStringLiteral("TVA"), QStringLiteral("TVA")),
                              GridColumn::plain(QStringLiteral("TIMBRE"), QStringLiteral("TIMBRE")),
                              GridColumn::plain(QStringLiteral("TTC"), QStringLiteral("TTC")),
                              GridColumn::plain(QStringLiteral("TYPE_FACT"), QStringLiteral("TYPE"))};
    for (GridColumn& c : columns)
        c.editable = false;
    cxGrid1->setColumns(columns);
    cxGrid1->setReadOnly(true);
    main->addWidget(cxGrid1, 1);
    footer = new QLabel(this);
    footer->setObjectName(QStringLiteral("footer"));
    main->addWidget(footer);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& caption) {
        QPushButton* b = widgets::namedButton(name, caption, this);
        buttons->addWidget(b);
        return b;
    };
    AJOUTER = button("AJOUTER", QStringLiteral("Ajouter"));
    VALIDER = button("VALIDER", QStringLiteral("Valider"));
    ANNULER = button("ANNULER", QStringLiteral("Annuler"));
    Supprimer = button("Supprimer", QStringLiteral("Supprimer"));
    edocs = button("edocs", QStringLiteral("eDocs"));
    buttons->addStretch();
    FERMER = button("FERMER", QStringLiteral("Fermer"));
    main->addLayout(buttons);
    connect(AJOUTER, &QPushButton::clicked, this, &TFACT_DD_JOINT::AJOUTERClick);
    connect(VALIDER, &QPushButton::clicked, this, &TFACT_DD_JOINT::VALIDERClick);
    connect(ANNULER, &QPushButton::clicked, this, &TFACT_DD_JOINT::ANNULERClick);
    connect(Supprimer, &QPushButton::clicked, this, &TFACT_DD_JOINT::SupprimerClick);
    connect(FERMER, &QPushButton::clicked, this, &TFACT_DD_JOINT::FERMERClick);
    connect(edocs, &QPushButton::clicked, this, &TFACT_DD_JOINT::edocsClick);
    // The footer also follows changes that do not pass through this screen's buttons, whether the
    // dataset is reset or a single row changes.
    connect(&d, &Dataset::resetDone, this, &TFACT_DD_JOINT::refreshFooter);
    connect(&d, &Dataset::rowChanged, this, &TFACT_DD_JOINT::refreshFooter);
    if (m_use == AttachedInvoicesUse::Show) {
        for (QPushButton* b : {AJOUTER, VALIDER, ANNULER, Supprimer})
            b->setEnabled(false);
        // Shown only: a box typed in would post its invoice on leaving "Nature charge".
        m_binder->setReadOnly(true);
        // These are not plain line edits, so they are disabled one by one besides the binder's
        // read-only state. eDocs and Fermer stay enabled, as does the grid.
        for (QWidget* box : std::initializer_list<QWidget*>{ID_FOURN, ID_FOURN_FISCAL, TYPE_FACT, REGLEE})
            box->setEnabled(false);
    }
    m_binder->reload(true);
    refreshFooter();
}

// The screen lives on the stack with the opener as parent: showModal() returns before it is
// destroyed, and its destructor then takes it off the parent, so it is not deleted twice.
void showImportFileInvoices(widgets::Screen& opener, const PurchaseScreenContext& context,
                            AttachedInvoicesUse use)
{
    TFACT_DD_JOINT invoices(context, attachedInvoiceKinds(),
                            QString::fromUtf8(attached_texts::kImportFileTitle), &opener, use);
    opener.showModal(invoices);
}

TFACT_DD_JOINT::~TFACT_DD_JOINT()
{
    // The grid follows the shared dataset: it goes before the dataset closes.
    delete cxGrid1;
    // Pairs with the open() in the constructor, on whichever way the screen was left.
    m_invoices.close();
}

// Sums are read by row index, which leaves the current invoice where it is. Two rows with MNT_HT
// 100 and 250 give 350 after "MNT_HT : ". With the dataset closed or a column missing, f is null,
// the loop does not run and the sum keeps its initial value.
void TFACT_DD_JOINT::refreshFooter()
{
    const Dataset& d = m_invoices.invoices();
    QStringList parts;
    for (const char* column : {"MNT_HT", "TVA", "TIMBRE", "TTC"}) {
        Money sum;
        const data::Field* f = d.isActive() ? d.findField(QLatin1String(column)) : nullptr;
        for (int r = 0; f && r < d.recordCount(); ++r)
            sum += moneyFromVariant(d.valueAt(r, f->index()));
        parts << QStringLiteral("%1 : %2").arg(QLatin1String(column),
                                               formatNumber(sum, QStringLiteral("0,0.00")));
    }
    footer->setText(parts.join(QStringLiteral("    ")));
}

// Called after guarded() whether or not the action went through, so the boxes show what the record
// really holds and not what was last typed.
void TFACT_DD_JOINT::afterChange()
{
    m_binder->reload(true);
    refreshFooter();
}

void TFACT_DD_JOINT::AJOUTERClick()
{
    // The boxes are flushed before add(), so text still waiting in one belongs to the invoice
    // being left and not to the new one.
    guarded([&] {
        m_binder->flush();
        m_invoices.add();
    });
    afterChange();
    NUM_FACT->setFocus();
}

void TFACT_DD_JOINT::VALIDERClick()
{
    // Flush comes first: post() stores the record, and text still held by a box would otherwise be
    // missing from it.
    guarded([&] {
        m_binder->flush();
        m_invoices.post();
    });
    afterChange();
}

void TFACT_DD_JOINT::ANNULERClick()
{
    // No flush here, since the typed text is to be given up; afterChange() then reloads the boxes
    // from the record.
    guarded([&] { m_invoices.cancelEdit(); });
    afterChange();
}

void TFACT_DD_JOINT::SupprimerClick()
{
    guarded([&] { m_invoices.remove(); });
    afterChange();
}

// The flag stays false if guarded() stops before kindLeft() answers, so the focus moves to
// NUM_FACT only when the step succeeded and kindLeft() returned true.
void TFACT_DD_JOINT::TYPE_FACTExit()
{
    if (m_use == AttachedInvoicesUse::Show)
        return;
    bool another = false;
    guarded([&] {
        m_binder->flush();
        another = m_invoices.kindLeft();
    });
    afterChange();
    if (another)
        NUM_FACT->setFocus();
}

void TFACT_DD_JOINT::FERMERClick()
{
    // Show mode leaves before the flush, the cancel and closing(), so looking at the invoices has
    // no effect on them.
    if (m_use == AttachedInvoicesUse::Show) {
        accept();
        return;
    }
    // closing() comes last, once the unposted invoice is gone. The screen is accepted afterwards
    // whatever guarded() returned.
    guarded([&] {
        m_binder->flush();
        // An invoice still being typed counts in no sum.
        m_invoices.cancelEdit();
        m_invoices.closing();
    });
    accept();
}

// Works in two steps: with an invoice in edit, Escape only gives up that edit and the screen stays
// open; pressed again, it rejects the screen. This way out does not go through closing(), which
// FERMERClick() calls.
void TFACT_DD_JOINT::escapePressed()
{
    if (m_invoices.invoices().isEditing()) {
        guarded([&] { m_invoices.cancelEdit(); });
        afterChange();
        return;
    }
    reject();
}

bool TFACT_DD_JOINT::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving "Nature charge" for another box (not for a message box or its own list).
    if (watched == TYPE_FACT && event->type() == QEvent::FocusOut) {
        // The call is queued because the focus is still moving while FocusOut is handled.
        // TYPE_FACTExit() runs once the new box has the focus, so its own setFocus() on NUM_FACT
        // is not overridden by the move in progress.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::MouseFocusReason)
            QMetaObject::invokeMethod(this, &TFACT_DD_JOINT::TYPE_FACTExit, Qt::QueuedConnection);
    }
    return Screen::eventFilter(watched, event);
}

void TFACT_DD_JOINT::edocsClick()
{
    Dataset& d = m_invoices.invoices();
    if (!d.isActive() || d.isEmpty())
        return;
    QVariant piece;
    // An invoice in edit is posted first, so that ID_FACT is read from a stored record. If the
    // post fails, guarded() returns false and the archive is not opened. Reading the id inside the
    // lambda and opening outside keeps the archive window out of the guarded step.
    if (!guarded([&] {
            if (d.isEditing())
                m_invoices.post();
            piece = d.field(QStringLiteral("ID_FACT")).value();
        }))
        return;
    widgets::openArchive(m_ctx, archive::kAttachedInvoices, piece, this);
}

} // namespace vorta::purchases::ui
