/*
 * Builds the entry window of a stock transfer between two depots, and a small modal window that
 * shows the transfer's weight and volume. The boxes edit the header dataset of a TransferEntry
 * through m_binder, and the grid edits its lines dataset. Checks, picks, saving and cancelling are
 * passed on to that entry. Text typed in a box may not have reached the header yet, so the
 * handlers that save, offer products, show the totals or enter the lines flush the binder first.
 * The footer total is computed from the lines dataset and has to be refreshed after changes to it.
 */
#include "stock/ui/edit_transfert.h"

#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "documents/document_data.h"
#include "stock/transfer_prints.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/line_cell_delegate.h"
#include "ui_common/list_pick_delegate.h"
#include "ui_common/lookup_box.h"
#include "ui_common/show_print.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::stock::ui {

using data::Dataset;
using widgets::GridColumn;

namespace {

// Shared by the footer and the infos window, so both show amounts with two decimals; a zero amount
// still shows its digits instead of a blank.
QString amount(const Money& m)
{
    return formatNumber(m, QStringLiteral("#,0.00"));
}

} // namespace

// The entry is created in the initialiser list because buildWindow() asks it at once for its
// header, its lines and its costing mode. context.dm and context.ui are dereferenced here, so
// neither may be null.
TEDIT_TRANSFERT::TEDIT_TRANSFERT(const StockScreenContext& context, bool isNew, QWidget* parent)
    : DocumentEntryForm(context, Rights::all(), parent), m_ctx(context),
      m_entry(std::make_unique<TransferEntry>(*context.dm, context.dmRef, *context.ui, isNew))
{
    setObjectName(QStringLiteral("EDIT_TRANSFERT"));
    setWindowTitle(QStringLiteral("Edition autres sorties"));
    buildWindow();
}

// Members are destroyed right after this body, while child widgets otherwise wait for the QWidget
// base destructor. The grid is therefore dropped here, while m_entry still exists.
TEDIT_TRANSFERT::~TEDIT_TRANSFERT()
{
    dropLinesGrid();
}

// The order of the parts matters: the binder comes first because the boxes are made from it, the
// grid before the delegate and the key handling attached to it, and the wiring after all the
// widgets it names.
void TEDIT_TRANSFERT::buildWindow()
{
    Dataset& h = m_entry->header();
    Dataset& l = m_entry->lines();
    auto* main = new QVBoxLayout(this);
    addTitle(main, QStringLiteral("Edition autres sorties"));

    m_binder = new widgets::DataBinder(h, m_ui, this);
    auto* form = new QFormLayout;
    NUM_FACT = m_binder->lineEdit(QStringLiteral("NUM_PIECE"), this);
    NUM_FACT->setObjectName(QStringLiteral("NUM_FACT"));
    DATE_FACT = m_binder->lineEdit(QStringLiteral("DATE_PIECE"), this);
    DATE_FACT->setObjectName(QStringLiteral("DATE_FACT"));
    // Both boxes look up in this one dataset and differ only in the header field they write:
    // ID_MAGAZIN_1 for the departure, ID_MAGAZIN_2 for the destination.
    Dataset& depots = documents::opened(m_dm.MAGAZINS());
    DEPOT_1 = new widgets::LookupBox(*m_binder, QStringLiteral("ID_MAGAZIN_1"), depots,
                                     QStringLiteral("ID_MAG"), QStringLiteral("MAGAZIN"), this);
    DEPOT_1->setObjectName(QStringLiteral("DEPOT_1"));
    DEPOT_2 = new widgets::LookupBox(*m_binder, QStringLiteral("ID_MAGAZIN_2"), depots,
                                     QStringLiteral("ID_MAG"), QStringLiteral("MAGAZIN"), this);
    DEPOT_2->setObjectName(QStringLiteral("DEPOT_2"));
    // The binder creates the line edits and check boxes itself, but the lookup boxes are
    // constructed by hand and so have to be added to it. The picker returns false without opening
    // anything when the context has no pickList callback.
    for (widgets::LookupBox* box : {DEPOT_1, DEPOT_2}) {
        m_binder->add(box);
        box->setPicker(
            [this] { return m_ctx.pickList && m_ctx.pickList(m_ctx, widgets::MasterList::Depots, this); });
    }
    sortiesustock =
        m_binder->checkBox(QStringLiteral("SORTIE_STOCK"), QStringLiteral("Sortie du stock"), 1, 0, this);
    sortiesustock->setObjectName(QStringLiteral("sortiesustock"));
    entreeenstock =
        m_binder->checkBox(QStringLiteral("ENTREE_STOCK"), QStringLiteral("Entrée en stock"), 1, 0, this);
    entreeenstock->setObjectName(QStringLiteral("entreeenstock"));
    CHAUFFEUR = m_binder->lineEdit(QStringLiteral("CHAUFFEUR"), this);
    CHAUFFEUR->setObjectName(QStringLiteral("CHAUFFEUR"));
    chauffeurButton = new QPushButton(QStringLiteral("..."), this);
    chauffeurButton->setObjectName(QStringLiteral("chauffeurButton"));
    MATRICULE = m_binder->lineEdit(QStringLiteral("MATRICULE"), this);
    MATRICULE->setObjectName(QStringLiteral("MATRICULE"));
    matriculeButton = new QPushButton(QStringLiteral("..."), this);
    matriculeButton->setObjectName(QStringLiteral("matriculeButton"));
    form->addRow(QStringLiteral("N° Bon"), NUM_FACT);
    form->addRow(QStringLiteral("Date  du bon"), DATE_FACT);
    form->addRow(QStringLiteral("Dépôt  départ"), DEPOT_1);
    form->addRow(QStringLiteral("Destination"), DEPOT_2);
    auto* flags = new QHBoxLayout;
    flags->addWidget(sortiesustock);
    flags->addWidget(entreeenstock);
    form->addRow(flags);
    auto* driver = new QHBoxLayout;
    driver->addWidget(CHAUFFEUR);
    driver->addWidget(chauffeurButton);
    form->addRow(QStringLiteral("Chauffeur"), driver);
    auto* truck = new QHBoxLayout;
    truck->addWidget(MATRICULE);
    truck->addWidget(matriculeButton);
    form->addRow(QStringLiteral("Matricule"), truck);
    main->addLayout(form);

    // One grid serves both costing modes: the entry reference shows, and the cost is the batch's,
    // in entry-reference mode.
    const bool byBatch = m_entry->mode() == StockMode::EntryReference;
    DETAIL_VENTE = new widgets::DatasetGrid(l, m_ui, this);
    // The object name follows the costing mode, so a search by one of the two names finds the grid
    // in that mode only.
    DETAIL_VENTE->setObjectName(byBatch ? QStringLiteral("cxGridDBTableView1")
                                        : QStringLiteral("DETAIL_VENTE"));
    setLinesGrid(DETAIL_VENTE);
    // The code below addresses these columns by position: 0 ID_ARTICLE, 1 DESIGNATION, 2
    // REF_ENTREE, 3 STOCK, 4 QUANTITE, 5 PAMP, 6 HT. Inserting or moving one means changing those
    // numbers too.
    QList<GridColumn> columns;
    columns << GridColumn::lookup(QStringLiteral("ID_ARTICLE"), QStringLiteral("REF"),
                                  documents::opened(m_dm.ARTICLES()), QStringLiteral("ID_ART"),
                                  QStringLiteral("REF"))
            << GridColumn::plain(QStringLiteral("DESIGNATION"), QStringLiteral("DESIGNATION"))
            << GridColumn::plain(QStringLiteral("REF_ENTREE"), QStringLiteral("REF ENTREE"))
            << GridColumn::plain(QStringLiteral("STOCK"), QStringLiteral("STOCK"))
            << GridColumn::plain(QStringLiteral("QUANTITE"),
                                 byBatch ? QStringLiteral("QTE") : QStringLiteral("QUANTITE"))
            << GridColumn::plain(QStringLiteral("PAMP"), QStringLiteral("COUT"))
            << GridColumn::plain(QStringLiteral("HT"), QStringLiteral("H.T."));
    // Designation, stock and amount are closed to typing in both modes, and PAMP is closed as well
    // in entry-reference mode.
    columns[1].editable = false;
    columns[3].editable = false;
    columns[5].editable = !byBatch;
    columns[6].editable = false;
    DETAIL_VENTE->setColumns(columns);
    // The column is hidden rather than left out, which keeps the positions the same in both modes:
    // QUANTITE is column 4 either way.
    DETAIL_VENTE->setColumnHidden(2, !byBatch);
    DETAIL_VENTE->horizontalHeader()->resizeSection(1, 280);
    // The product list of the costing mode, one choice per row (two batches of one article are two
    // choices).
    m_refPicker = new widgets::ListPickDelegate([this]() -> Dataset& { return m_entry->productList(); },
                                                {{QStringLiteral("REF")},
                                                 {QStringLiteral("DESIGNATION")},
                                                 {QStringLiteral("STOCK"), QStringLiteral("#,0.##")},
                                                 {QStringLiteral("COUT"), QStringLiteral("#,0.00")},
                                                 {QStringLiteral("REF_ENTREE")}},
                                                DETAIL_VENTE);
    DETAIL_VENTE->setItemDelegateForColumn(0, m_refPicker);
    // The row is a position in the list that productList() returns, not an article id, so
    // pickArticle() can tell two batches of one article apart.
    m_refPicker->onPicked = [this](int row) { guarded([&] { m_entry->pickArticle(row); }); };
    main->addWidget(DETAIL_VENTE, 1);
    addLinesFooter(main);

    auto* buttons = new QHBoxLayout;
    cxButton2 = new QPushButton(QStringLiteral("Produits"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    cxButton1 = new QPushButton(QStringLiteral("Infos"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    Valider = new QPushButton(QStringLiteral("Valider"), this);
    Valider->setObjectName(QStringLiteral("Valider"));
    Imprimer = new QPushButton(QStringLiteral("Imprimer"), this);
    Imprimer->setObjectName(QStringLiteral("Imprimer"));
    Annuler = new QPushButton(QStringLiteral("Annuler"), this);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    for (QPushButton* b : {cxButton2, cxButton1, Valider, Imprimer, Annuler}) {
        // Push buttons in a QDialog are auto-default, so Enter could click one of them. Enter is
        // needed here to walk through the grid columns.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    main->addLayout(buttons);
    connect(Valider, &QPushButton::clicked, this, &TEDIT_TRANSFERT::ValiderClick);
    connect(Imprimer, &QPushButton::clicked, this, &TEDIT_TRANSFERT::ImprimerClick);
    connect(Annuler, &QPushButton::clicked, this, &TEDIT_TRANSFERT::cancelEntry);
    connect(cxButton2, &QPushButton::clicked, this, &TEDIT_TRANSFERT::cxButton2Click);
    connect(cxButton1, &QPushButton::clicked, this, &TEDIT_TRANSFERT::cxButton1Click);
    connect(chauffeurButton, &QPushButton::clicked, this, [this] {
        guarded([&] {
            Dataset& drivers = m_dm.ds(QStringLiteral("CHAUFFEURS"));
            // Closing before opening makes the list be read afresh each time the button is used.
            drivers.close();
            drivers.open();
            // The choice comes back as the current row of the drivers dataset; the callback itself
            // only says whether one was made. Without a callback, a choice or a current row,
            // CHAUFFEUR keeps its value.
            if (m_ctx.pickList && m_ctx.pickList(m_ctx, widgets::MasterList::Drivers, this) &&
                documents::hasCurrentRow(drivers)) {
                Dataset& h = m_entry->header();
                // The header may already be in edit from typing in another box, so edit mode is
                // entered only when needed.
                if (!h.isEditing())
                    h.edit();
                h.field(QStringLiteral("CHAUFFEUR"))
                    .setValue(documents::currentValue(drivers, QStringLiteral("NOM")));
                // The value went straight into the field, past the box, so the binder has to show
                // it again.
                m_binder->reload();
            }
            // The close waits until NOM has been copied, because the current row is gone once the
            // dataset is closed.
            drivers.close();
        });
    });
    connect(matriculeButton, &QPushButton::clicked, this, [this] {
        guarded([&] {
            Dataset& carriers = m_dm.CLIENTS();
            carriers.close();
            // The parameter is set between close and open so that this opening uses it, whatever
            // value an earlier use of the shared CLIENTS dataset left there.
            carriers.setParam(QStringLiteral("C"), 0);
            carriers.open();
            Dataset& trucks = documents::opened(m_dm.ds(QStringLiteral("CAMIONS")));
            // The carriers stay open while the picker runs, though only the truck's MATRICULE is
            // copied into the header. Both datasets are closed after the copy.
            if (m_ctx.pickList && m_ctx.pickList(m_ctx, widgets::MasterList::Trucks, this) &&
                documents::hasCurrentRow(trucks)) {
                Dataset& h = m_entry->header();
                if (!h.isEditing())
                    h.edit();
                h.field(QStringLiteral("MATRICULE"))
                    .setValue(documents::currentValue(trucks, QStringLiteral("MATRICULE")));
                m_binder->reload();
            }
            trucks.close();
            carriers.close();
        });
    });

    addCancelControl(Annuler);
    followChanges(h);
    followChanges(l);
    // These bindings tie the fields named in a check result to their boxes; cxButton2Click()
    // relies on them when it sends the focus to fieldBox(refusal->focus).
    bindField(documents::EntryField::Number, NUM_FACT);
    bindField(documents::EntryField::Date, DATE_FACT);
    bindField(documents::EntryField::SourceDepot, DEPOT_1);
    bindField(documents::EntryField::DestinationDepot, DEPOT_2);
    // Only the date and the destination have a check of their own here; DEPOT_1 is bound above but
    // not watched.
    watchCheck(DATE_FACT, [this] { return m_entry->dateLeft(); });
    watchCheck(DEPOT_2, [this] { return m_entry->destinationLeft(); });
    followLinesGrid(
        DETAIL_VENTE, [this] { linesEntered(); }, [this] { setInLinesGrid(false); });
    connect(DETAIL_VENTE->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // Only a move to another column counts as leaving a cell. Going from row 0 to row
                // 1 within QUANTITE does nothing here, while going from column 4 to column 5 calls
                // cellLeft(4). An invalid index means there was no cell before or there is none
                // now.
                if (!previous.isValid() || !current.isValid() || current.column() == previous.column())
                    return;
                cellLeft(previous.column());
            });
    // A quantity submitted without a change of column is caught here. Moving on afterwards can run
    // the same check again if the line is still in edit.
    connect(DETAIL_VENTE, &widgets::DatasetGrid::editSubmitted, this, [this](const QString& field) {
        if (field == QLatin1String("QUANTITE"))
            cellLeft(lineColumn(field));
    });
    LineKeys keys;
    keys.append = true;
    keys.enterThroughColumns = true;
    keys.lastColumnEnter = [this] {
        guarded([&] {
            askNewLine({DETAIL_VENTE,
                        [this](bool) {
                            // Only a line still in edit is posted, since one already stored has
                            // nothing pending. The bool argument is ignored and the result is true
                            // unless post() throws.
                            Dataset& lines = m_entry->lines();
                            if (lines.isEditing())
                                lines.post();
                            return true;
                        },
                        true, QStringLiteral("ID_ARTICLE"), true, Valider});
        });
        // This stands after the guarded block, not inside it, so the total is brought up to date
        // even when no new line was added.
        refreshFooter();
    };
    keys.appended = [this] { DETAIL_VENTE->focusColumn(QStringLiteral("ID_ARTICLE")); };
    setLineKeys(*DETAIL_VENTE, keys);
    // A reset of the lines dataset replaces the rows under the footer, so the total is summed
    // again each time.
    connect(&l, &data::Dataset::resetDone, this, [this] { refreshFooter(); });
    // The lines may have been loaded before the signal was connected, so the first total is
    // requested explicitly.
    refreshFooter();
}

// Runs when the focus enters the grid. The flush comes first so that the entry checks what was
// just typed in the header. A refused check returns before the form is marked as being in the
// lines.
void TEDIT_TRANSFERT::linesEntered()
{
    guarded([&] {
        m_binder->flush();
        if (!followCheck(m_entry->linesEntered()))
            return;
        setInLinesGrid(true);
        DETAIL_VENTE->focusColumn(QStringLiteral("ID_ARTICLE"));
    });
}

// Does nothing unless the line is in edit, so moving around stored lines triggers no check.
// QUANTITE is the only column with a rule on leaving.
void TEDIT_TRANSFERT::cellLeft(int column)
{
    Dataset& l = m_entry->lines();
    if (!l.isEditing())
        return;
    if (column == lineColumn(QStringLiteral("QUANTITE"))) {
        guarded([&] {
            // A refused quantity puts the cursor back in its cell, and noteRefocused() tells the
            // base form that the code moved the focus.
            if (!m_entry->quantityLeft()) {
                DETAIL_VENTE->focusColumn(QStringLiteral("QUANTITE"));
                noteRefocused(DETAIL_VENTE);
            }
        });
        refreshFooter();
    }
}

// Sums HT over all rows on each call instead of keeping a running total, so edits and removals
// need no bookkeeping: rows of 120.50 and 79.50 give 200.00. A closed dataset or a missing HT
// field gives zero. Rows are read by number, without stepping the current record that the grid is
// using.
void TEDIT_TRANSFERT::refreshFooter()
{
    Dataset& l = m_entry->lines();
    Money sum;
    if (l.isActive()) {
        const data::Field* ht = l.findField(QStringLiteral("HT"));
        for (int r = 0; ht && r < l.recordCount(); ++r)
            sum += moneyFromVariant(l.valueAt(r, ht->index()));
    }
    linesFooter->setText(QStringLiteral("H.T. : %1").arg(amount(sum)));
}

// The flush runs inside the callback, so a failure while writing the boxes is handled in the same
// place as a failed save. The result of valider() goes back to closeOnSave().
void TEDIT_TRANSFERT::ValiderClick()
{
    closeOnSave([&] {
        m_binder->flush();
        return m_entry->valider();
    });
}

// Does nothing without a reports service, with the lines closed or with no line to print.
void TEDIT_TRANSFERT::ImprimerClick()
{
    guarded([&] {
        Dataset& l = m_entry->lines();
        if (!m_ctx.reports || !l.isActive() || l.recordCount() == 0)
            return;
        widgets::showDocumentPrint(m_ctx, m_entry->header(),
                                   transferPrint(m_dm, TransferLayout::Voucher01, m_ctx.archiveFolder), this);
        // The lines are loaded again for the same ID_ENTETE, so the grid shows this transfer's
        // rows after the print.
        documents::reopenWith(l, QStringLiteral("ID_ENTETE"),
                              documents::currentValue(m_entry->header(), QStringLiteral("ID_ENTETE")));
    });
}

void TEDIT_TRANSFERT::cxButton2Click()
{
    guarded([&] {
        m_binder->flush();
        auto offer = m_entry->products();
        // products() answers with either a refusal or an offer. A refusal sends the focus to the
        // box it names and leaves the lines as they are.
        if (auto* refusal = std::get_if<documents::CheckResult>(&offer)) {
            sendFocus(fieldBox(refusal->focus));
            return;
        }
        const auto& products = std::get<TransferEntry::ProductsOffer>(offer);
        // The callback is optional. The steps after it run either way, so the lines are reloaded
        // and the picker becomes read-only even when it is absent.
        if (m_ctx.transferMultiPick)
            m_ctx.transferMultiPick(m_ctx, products.rows, products.batches, this);
        // The lines it appended are read again; the pickers stay read-only from now on.
        documents::reopenWith(m_entry->lines(), QStringLiteral("ID_ENTETE"),
                              documents::currentValue(m_entry->header(), QStringLiteral("ID_ENTETE")));
        m_refPicker->setReadOnly(true);
        refreshFooter();
        sendFocus(DETAIL_VENTE);
    });
}

// infos() has to run before the window is built, because TINFOS_TRANSFERT reads POIDS and CBM
// once, in its constructor.
void TEDIT_TRANSFERT::cxButton1Click()
{
    guarded([&] {
        m_binder->flush();
        m_entry->infos();
        TINFOS_TRANSFERT infos(m_dm, m_ui, this);
        showModal(infos);
    });
}

// Hook of the base form. The Annuler button is wired to cancelEntry(), not to this method.
void TEDIT_TRANSFERT::cancelDocument()
{
    m_entry->annuler();
}

void TEDIT_TRANSFERT::closeEntry()
{
    m_entry->closing();
}

// Reads the totals from the current record of ENTET_TRANSFERT in the data module rather than from
// an entry passed in, so the transfer has to be the current one there. The labels are filled once
// and do not follow later changes.
TINFOS_TRANSFERT::TINFOS_TRANSFERT(TDM& dm, UserInteraction& ui, QWidget* parent)
    : Screen(dm, ui, Rights::all(), parent)
{
    setObjectName(QStringLiteral("INFOS_TRANSFERT"));
    setWindowTitle(QStringLiteral("Infos Transfert"));
    auto* main = new QVBoxLayout(this);
    const Dataset& h = dm.ds(QStringLiteral("ENTET_TRANSFERT"));
    poids = new QLabel(QStringLiteral("Total poids : ") +
                           amount(moneyFromVariant(documents::currentValue(h, QStringLiteral("POIDS")))),
                       this);
    poids->setObjectName(QStringLiteral("poids"));
    cbm = new QLabel(QStringLiteral("Total C.B.M:") +
                         amount(moneyFromVariant(documents::currentValue(h, QStringLiteral("CBM")))),
                     this);
    cbm->setObjectName(QStringLiteral("cbm"));
    for (QLabel* label : {poids, cbm}) {
        label->setStyleSheet(QStringLiteral("color: red; font-weight: bold; font-style: italic;"));
        main->addWidget(label);
    }
    Fermer = new QPushButton(QStringLiteral("Fermer"), this);
    Fermer->setObjectName(QStringLiteral("Fermer"));
    main->addWidget(Fermer);
    connect(Fermer, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace vorta::stock::ui
