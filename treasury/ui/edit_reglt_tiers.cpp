/*
 * Builds the window that edits one settlement row and the two functions that open it for other
 * screens. The boxes are bound to the dataset inside m_entry, so saving, printing and opening the
 * invoice picker flush the binder before the entry or a print reads the row. Leaving the date,
 * party or cheque number box runs the matching step of the entry. The kind in the opening decides
 * which of the two invoice grids serves. A successful save sets m_stored, which
 * showSettlementEntry returns and settleDocument uses to decide whether an unfinished edit has to
 * be given up.
 */
#include "treasury/ui/edit_reglt_tiers.h"

#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "core/report/ui/printing.h"
#include "documents/document_data.h"
#include "treasury/cheque.h"
#include "treasury/settlement_prints.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/enter_moves_focus.h"
#include "ui_common/heading.h"
#include "ui_common/lookup_box.h"
#include "ui_common/show_print.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::treasury::ui {

using widgets::DataBinder;
using widgets::DatasetGrid;
using widgets::GridColumn;
using widgets::LookupBox;

namespace {

// Sets up a grid meant for choosing, not editing: whole rows, several at a time, read-only. It
// starts hidden, and facturesClick relies on that hidden state to tell its first click from its
// second.
DatasetGrid* invoicePicker(data::Dataset& list, UserInteraction& ui, QWidget* parent, const char* name,
                           const QList<GridColumn>& columns)
{
    auto* grid = new DatasetGrid(list, ui, parent);
    grid->setObjectName(QLatin1String(name));
    grid->setColumns(columns);
    grid->setReadOnly(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->hide();
    return grid;
}

} // namespace

// Keeps its own copies of the context and the opening, which the click handlers use long after
// construction. The dm, ui and clock pointers are dereferenced in the initializer list, so they
// must not be null.
TEDIT_REGLT_TIERS::TEDIT_REGLT_TIERS(const TreasuryScreenContext& context, const SettlementOpening& opening,
                                     QWidget* parent)
    : EntryForm(context, Rights::all(), parent), m_ctx(context), m_opening(opening),
      m_entry(*context.dm, *context.ui, *context.clock, context.rights)
{
    setObjectName(QStringLiteral("EDIT_REGLT_TIERS"));
    setWindowTitle(QStringLiteral("Edtion reglement"));
    setTag(opening.origin == SettlementOrigin::Document ? 1 : 0);
    data::Dataset& rows = m_entry.rows();
    m_binder = new DataBinder(rows, m_ui, this);

    auto* main = new QVBoxLayout(this);
    auto* header = widgets::headingLabel(QStringLiteral("Edtion reglement"), this);
    main->addWidget(header);

    auto* form = new QGridLayout;
    main->addLayout(form);
    int row = 0;
    // A caption and its box take two grid columns, so column 1 here lands on grid columns 2 and 3.
    // The span widens the box alone: LIBELLE with span 3 covers grid columns 1 to 3. The row
    // counter is captured by reference, so each ++row below moves the next calls down. The label
    // is returned because the cheque number's caption is hidden later together with its box.
    const auto put = [&](const char* caption, QWidget* w, int column = 0, int span = 1) {
        auto* label = new QLabel(QString::fromUtf8(caption), this);
        form->addWidget(label, row, column * 2);
        form->addWidget(w, row, column * 2 + 1, 1, span);
        return label;
    };
    const auto line = [this](const char* name, const char* column) {
        auto* box = m_binder->lineEdit(QLatin1String(column), this);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    const auto lookup = [this](const char* name, data::Dataset& list, const char* key, const char* display,
                               const char* column) {
        auto* box = new LookupBox(*m_binder, QLatin1String(column), list, QLatin1String(key),
                                  QLatin1String(display), this);
        box->setObjectName(QLatin1String(name));
        return box;
    };

    DATE_REGT = line("DATE_REGT", "DATE_REGT");
    COMPTE = lookup("COMPTE", m_dm.ds(QStringLiteral("COMPTES")), "ID_CPTE", "NOM_CPTE", "ID_CPTE");
    // CODE and TIERS are two views of one field: both are bound to ID_TIER over the client list,
    // one showing the code and the other the name. That is why they share one exit handler below.
    CODE = lookup("CODE", m_dm.CLIENTS(), "ID_CLIENT", "CODE", "ID_TIER");
    TIERS = lookup("TIERS", m_dm.CLIENTS(), "ID_CLIENT", "DENOMINATION", "ID_TIER");
    REPRESENTANT = line("REPRESENTANT", "REPRESENTANT");
    LIBELLE = line("LIBELLE", "LIBELLE");
    MONTANT = line("MONTANT", "MONTANT");
    REMISE = line("REMISE", "REMISE");
    NUM_CHEQUE = line("NUM_CHEQUE", "NUM_CHEQUE");
    NUM_CHEQUE->setMaxLength(20);
    DATE_CHEQUE = line("DATE_CHEQUE", "DATE_CHEQUE");
    DATE_CHEQUE->setPlaceholderText(QStringLiteral("jj/mm/aaaa"));
    ETAT = m_binder->comboBox(QStringLiteral("ETAT"),
                              {QStringLiteral("Instance"), QStringLiteral("Ok"), QString::fromUtf8("Annulé")},
                              this);
    ETAT->setObjectName(QStringLiteral("ETAT"));
    // The crossed-cheque tick is kept in the column AVANCE, 1 when ticked and 0 when not.
    // IMP_CHEQUEClick compares the column with the same 1, so the two must change together.
    BARRE = m_binder->checkBox(QStringLiteral("AVANCE"), QString::fromUtf8("Chèque barré"), 1, 0, this);
    BARRE->setObjectName(QStringLiteral("BARRE"));
    solde = new QLabel(this);
    solde->setObjectName(QStringLiteral("solde"));
    solde->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));

    put("Date", DATE_REGT);
    put("Compte", COMPTE, 1);
    ++row;
    put("Code", CODE);
    put("Tiers", TIERS, 1);
    ++row;
    put("Repres", REPRESENTANT);
    put("Solde", solde, 1);
    ++row;
    put("Libelle", LIBELLE, 0, 3);
    ++row;
    put("Montant", MONTANT);
    put("Remise", REMISE, 1);
    ++row;
    Label7 = put("Chèque N°", NUM_CHEQUE);
    put("Date du chèque", DATE_CHEQUE, 1);
    ++row;
    put("Etat", ETAT);
    // The tick box carries its own caption, so it bypasses put and goes straight to grid column 3,
    // in line with the boxes of the right-hand pair.
    form->addWidget(BARRE, row, 3);

    // The customer and supplier lists name their columns differently (NUM_FACT, DATE_FACT, MONTANT
    // against NUM, DTE, MNT), so each gets its own grid and picker() chooses between them.
    FACT_CLIENTS =
        invoicePicker(m_dm.ds(QStringLiteral("FACT_CLIENT_NON_REGLEE")), m_ui, this, "FACT_CLIENTS",
                      {GridColumn::plain("NUM_FACT", QString::fromUtf8("N°")),
                       GridColumn::plain("DATE_FACT", QStringLiteral("DATE")),
                       GridColumn::plain("MONTANT", QStringLiteral("MONTANT"))});
    FACT_FOURN = invoicePicker(m_dm.ds(QStringLiteral("FACT_FOURN_NON_REGLEE")), m_ui, this, "FACT_FOURN",
                               {GridColumn::plain("NUM", QString::fromUtf8("N°")),
                                GridColumn::plain("DTE", QStringLiteral("DATE")),
                                GridColumn::plain("MNT", QStringLiteral("MONTANT"))});
    // With stretch 1 against the final stretch of 0, a grid that is shown takes the spare height.
    main->addWidget(FACT_CLIENTS, 1);
    main->addWidget(FACT_FOURN, 1);
    pickedTotal = new QLabel(this);
    pickedTotal->setObjectName(QStringLiteral("pickedTotal"));
    pickedTotal->setAlignment(Qt::AlignRight);
    pickedTotal->hide();
    main->addWidget(pickedTotal);
    // Without an invoice picker shown, what the window has to spare goes below the boxes.
    main->addStretch(0);
    // This connects to the selection model each grid has at this moment. In Qt a later setModel
    // brings a new selection model, and the total would then no longer follow the selection.
    for (DatasetGrid* grid : {FACT_CLIENTS, FACT_FOURN})
        connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &TEDIT_REGLT_TIERS::refreshPickedTotal);

    auto* buttons = new QHBoxLayout;
    main->addLayout(buttons);
    const auto button = [&](const char* caption, const char* name) {
        QPushButton* b = widgets::namedButton(name, QString::fromUtf8(caption), this);
        buttons->addWidget(b);
        return b;
    };
    factures = button("Factures", "factures");
    IMP_CHEQUE = button("Imprimer Chèque", "IMP_CHEQUE");
    buttons->addStretch(1);
    IMPRIMER = button("Imprimer", "IMPRIMER");
    VALIDER = button("Valider", "VALIDER");
    ANNULER = button("Annuler", "ANNULER");
    connect(factures, &QPushButton::clicked, this, &TEDIT_REGLT_TIERS::facturesClick);
    connect(IMP_CHEQUE, &QPushButton::clicked, this, &TEDIT_REGLT_TIERS::IMP_CHEQUEClick);
    connect(IMPRIMER, &QPushButton::clicked, this, &TEDIT_REGLT_TIERS::IMPRIMERClick);
    connect(VALIDER, &QPushButton::clicked, this, &TEDIT_REGLT_TIERS::VALIDERClick);
    connect(ANNULER, &QPushButton::clicked, this, &TEDIT_REGLT_TIERS::ANNULERClick);
    addCancelControl(ANNULER);

    // The cheque belongs to the suppliers' side of the list; credit notes carry no cheque.
    const bool creditNote = opening.kind == settlement_kinds::CustomerCreditNote ||
                            opening.kind == settlement_kinds::SupplierCreditNote;
    BARRE->setVisible(opening.chequeShown && !creditNote);
    IMP_CHEQUE->setVisible(opening.chequeShown && !creditNote);
    // These three depend on the credit note test alone, so they stay visible when chequeShown is
    // false. The casts give the braced list a single element type, which cannot be deduced from
    // mixed pointer types.
    for (QWidget* w :
         {static_cast<QWidget*>(factures), static_cast<QWidget*>(Label7), static_cast<QWidget*>(NUM_CHEQUE)})
        w->setVisible(!creditNote);

    // Pairs the fields a check result can name with their boxes. Party, the field TIERSExit
    // refuses on, is paired with TIERS and not with CODE.
    bindField(documents::EntryField::Date, DATE_REGT);
    bindField(documents::EntryField::Account, COMPTE);
    bindField(documents::EntryField::Party, TIERS);
    bindField(documents::EntryField::Amount, MONTANT);
    watchBox(DATE_REGT, {}, [this] { DATE_REGTExit(); });
    watchBox(CODE, {}, [this] { TIERSExit(); });
    watchBox(TIERS, {}, [this] { TIERSExit(); });
    watchBox(NUM_CHEQUE, {}, [this] { NUM_CHEQUEExit(); });
    for (QWidget* box :
         {static_cast<QWidget*>(COMPTE), static_cast<QWidget*>(REPRESENTANT), static_cast<QWidget*>(LIBELLE),
          static_cast<QWidget*>(MONTANT), static_cast<QWidget*>(REMISE), static_cast<QWidget*>(DATE_CHEQUE)})
        watchBox(box);
    followChanges(rows);
    resize(720, 420);
}

// The body runs while m_entry still exists. Members are destroyed right after it and the child
// widgets later still, in the QWidget destructor, so a focus move during that teardown could
// otherwise reach a handler that uses a destroyed entry.
TEDIT_REGLT_TIERS::~TEDIT_REGLT_TIERS()
{
    stopFollowingFocus();
}

void TEDIT_REGLT_TIERS::FormShow()
{
    m_binder->reload();
}

// A side of 1 means customers; every other value of sideOf leads to the supplier grid.
DatasetGrid* TEDIT_REGLT_TIERS::picker() const
{
    return sideOf(m_opening.kind) == 1 ? FACT_CLIENTS : FACT_FOURN;
}

// Returns row positions in the current picker. Qt gives selected rows in no particular order,
// hence the sort: rows picked as 4, 1, 2 come back as 1, 2, 4.
QList<int> TEDIT_REGLT_TIERS::pickedRows() const
{
    QList<int> out;
    for (const QModelIndex& i : picker()->selectionModel()->selectedRows())
        out << i.row();
    std::sort(out.begin(), out.end());
    return out;
}

void TEDIT_REGLT_TIERS::refreshPickedTotal()
{
    // Both grids report their selection changes here, even while hidden, and the text is then left
    // alone. isHidden tells whether the grid itself was hidden, while isVisible would also be
    // false whenever the window is not on screen.
    if (picker()->isHidden())
        return;
    pickedTotal->setText(
        formatNumber(m_entry.invoicesTotal(m_opening.kind, pickedRows()), QStringLiteral("#,0.00")));
}

// The balance stays empty when the guarded call does not complete, and an empty balance becomes a
// refusal on the party. A balance of zero is still a value, so it is shown and accepted.
bool TEDIT_REGLT_TIERS::TIERSExit()
{
    std::optional<Money> balance;
    guarded([&] { balance = m_entry.partyLeft(m_opening.kind); });
    if (balance) {
        solde->setText(formatNumber(*balance, QStringLiteral("#,0.00")));
        m_binder->reload(false);
    }
    return followCheck(balance ? documents::CheckResult::accepted()
                               : documents::CheckResult::refused(documents::EntryField::Party));
}

bool TEDIT_REGLT_TIERS::DATE_REGTExit()
{
    documents::CheckResult check;
    guarded([&] { check = m_entry.dateLeft(); });
    return followCheck(check);
}

void TEDIT_REGLT_TIERS::NUM_CHEQUEExit()
{
    // Nothing is handed to followCheck here, unlike for the date and the party, so leaving the
    // cheque number gives no refusal.
    guarded([&] { m_entry.chequeLeft(); });
}

// One button does two steps, told apart by whether the picker is hidden. The first click opens the
// invoices and shows the grid with nothing selected; the second hands the picked rows to the
// entry, hides the grid and disables the button, so the picking happens once per window. An empty
// selection takes the same path with an empty list.
void TEDIT_REGLT_TIERS::facturesClick()
{
    DatasetGrid* grid = picker();
    if (grid->isHidden()) {
        // The flush comes first so that the invoices are opened for what the boxes hold now. On
        // failure the grid stays hidden and the caption unchanged, so the next click tries again.
        if (!guarded([&] {
                m_binder->flush();
                m_entry.openInvoices(m_opening.kind);
            }))
            return;
        grid->clearSelection();
        grid->show();
        pickedTotal->show();
        // The selection was cleared while the grid was still hidden, when refreshPickedTotal does
        // nothing, so the total has to be set explicitly once the grid is shown.
        refreshPickedTotal();
        factures->setText(QStringLiteral("Selectionner"));
        return;
    }
    factures->setText(QStringLiteral("Factures"));
    const QList<int> rows = pickedRows();
    grid->hide();
    pickedTotal->hide();
    guarded([&] { m_entry.invoicesPicked(m_opening.kind, rows); });
    // The entry may have changed the row from the picked invoices, so the boxes are read from it
    // again.
    m_binder->reload();
    factures->setEnabled(false);
}

void TEDIT_REGLT_TIERS::VALIDERClick()
{
    // A save that failed names no box: the entry stays as the user left it.
    closeOnCheckedSave([&] {
        m_binder->flush();
        const documents::CheckResult saved = m_entry.validate(m_opening);
        // Set only after validate has returned an accepted result; if it is refused or throws,
        // stored() stays false.
        if (saved.ok)
            m_stored = true;
        return saved;
    });
}

void TEDIT_REGLT_TIERS::cancelDocument()
{
    m_entry.cancel(m_opening);
}

// Prints the row as the boxes have it now, flushed but not validated. The side of the settlement
// selects the form of the receipt.
void TEDIT_REGLT_TIERS::IMPRIMERClick()
{
    guarded([&] {
        m_binder->flush();
        widgets::showDocumentPrint(m_ctx, m_entry.rows(),
                                   receiptPrint(m_dm, sideOf(m_opening.kind), m_ctx.archiveFolder), this);
    });
}

void TEDIT_REGLT_TIERS::IMP_CHEQUEClick()
{
    guarded([&] {
        m_binder->flush();
        // The reports pointer may be null and is dereferenced below, so the click ends here
        // without a cheque, though the boxes are already flushed.
        if (!m_ctx.reports)
            return;
        data::Dataset& r = m_entry.rows();
        Cheque cheque;
        cheque.amount = r.field(QStringLiteral("MONTANT")).asMoney();
        // The row holds the party as ID_TIER, so the payee's name is taken from the text the box
        // shows.
        cheque.payee = TIERS->currentText();
        cheque.date = r.field(QStringLiteral("DATE_REGT")).asDate();
        cheque.crossed = r.field(QStringLiteral("AVANCE")).asInt() == 1;
        cheque.wrapWidth = kSettlementChequeWidth;
        const report::Document doc = chequeDocument(*m_ctx.reports, m_dm, cheque);
        // A printer function supplied by the context takes the place of the default printer.
        if (m_ctx.chequePrinter)
            m_ctx.chequePrinter(doc);
        else
            report::printOnDefaultPrinter(doc);
    });
}

bool showSettlementEntry(const TreasuryScreenContext& context, const SettlementOpening& opening,
                         QWidget* parent)
{
    // The window lives on the stack and stored() is read on the next line, so showThrough must not
    // return before the window is closed.
    TEDIT_REGLT_TIERS screen(context, opening, parent);
    widgets::showThrough(context, screen);
    return screen.stored();
}

// This entry and the one inside the window are two objects over the same dm. The row prepared here
// is the one the window then edits, so a failed preparation returns before a window is built.
bool settleDocument(const TreasuryScreenContext& context, const DocumentSettlement& document, QWidget* parent)
{
    SettlementEntry entry(*context.dm, *context.ui, *context.clock, context.rights);
    if (!entry.prepareForDocument(document))
        return false;
    // Only the kind and the origin are set; the other members, chequeShown among them, keep the
    // defaults of SettlementOpening.
    SettlementOpening opening;
    opening.kind = document.kind;
    opening.origin = SettlementOrigin::Document;
    const bool stored = showSettlementEntry(context, opening, parent);
    // The window's own cancel may already have ended the edit, so the row is cancelled only if it
    // is still being edited.
    if (!stored && entry.rows().isEditing())
        entry.rows().cancel();
    return stored;
}

} // namespace vorta::treasury::ui
