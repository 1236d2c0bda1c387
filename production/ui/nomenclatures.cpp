/*
 * Builds and drives the editing window for production bills on top of the data module's own
 * datasets. Moving the current record of PF or CAT_PROD calls the matching focus method of
 * `m_logic`, after which `followRights` sets again what may be typed in both halves of the bill.
 * Materials and packaging share one set of code, told apart by a `BillPart`. Enter in a cell,
 * focus leaving a grid and the buttons all end in `m_logic` or a dataset, mostly inside `guarded`,
 * whose false result makes the caller stop. The window closes through `saveAndClose` or `reject`,
 * which share `m_leaving` so that giving up is settled only once.
 */
#include "production/ui/nomenclatures.h"

#include "core/dm/tdm.h"
#include "core/excel/desktop_opener.h"
#include "core/report/report_runner.h"
#include "core/settings/dialog_folder.h"
#include "production/ui/pf.h"
#include "production/ui/rounding_captions.h"
#include "ui_common/grid_export.h"
#include "ui_common/heading.h"
#include "ui_common/line_cell_delegate.h"
#include "ui_common/show_print.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace vorta::production::ui {

using data::Dataset;
using widgets::DatasetGrid;
using widgets::GridColumn;

namespace {

inline constexpr auto kConfirmBillRowDeletion = "Confirmer la suppression de la ligne...?";

// The lookup cells of a bill row: the wheel over an open article list closes it and scrolls the rows,
// as the wheel does over the grid, rather than picking the next article of the list without a word.
class BillLookupDelegate : public widgets::LookupDelegate
{
public:
    explicit BillLookupDelegate(DatasetGrid* grid) : widgets::LookupDelegate(grid), m_grid(grid) {}

protected:
    // Handles the wheel itself and passes every other event to the base delegate, so keys and
    // focus changes in the editor keep their usual handling.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(watched);
        // The order matters: closing an editor does not write its value, so the commit comes
        // first, and the rows scroll once the list is gone. `NoHint` keeps the view from opening a
        // neighbouring cell, and returning true stops the wheel from reaching the combo box.
        if (editor && event->type() == QEvent::Wheel) {
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            widgets::scrollRowsByWheel(*m_grid, *static_cast<QWheelEvent*>(event));
            return true;
        }
        return widgets::LookupDelegate::eventFilter(watched, event);
    }

private:
    DatasetGrid* m_grid;
};

// Auto-default is switched off because a dialog lets Enter press such a button, while here Enter
// belongs to the grid cells.
QPushButton* billsNavButton(const QString& text, const QString& tip, QWidget* parent, QLayout* layout)
{
    auto* b = new QPushButton(text, parent);
    b->setToolTip(tip);
    b->setAutoDefault(false);
    b->setFixedWidth(34);
    layout->addWidget(b);
    return b;
}

QPushButton* billsBottomButton(const QString& text, const char* name, QWidget* parent, QLayout* layout)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    layout->addWidget(b);
    return b;
}

// A null widget or container counts as outside, which covers focus that comes from no widget at
// all. Cell editors are descendants of their grid, so moving between a cell and its open editor
// stays inside.
bool billsWithin(const QWidget* widget, const QWidget* container)
{
    return widget && container && (widget == container || container->isAncestorOf(widget));
}

} // namespace

// The grids are created before any signal that uses them is connected, and the first product is
// loaded by hand at the end. `m_logic` takes over `productionType`, so the parameter must not be
// used in the body.
TNOMENCLATURES::TNOMENCLATURES(const widgets::ScreenContext& context, Rights rights, QWidget* parent,
                               std::function<int()> productionType)
    : Screen(context, rights, parent), m_context(context),
      m_logic(*context.dm, *context.ui, std::move(productionType))
{
    setObjectName(QStringLiteral("TNOMENCLATURES"));
    setWindowTitle(QStringLiteral("Nomenclatures"));
    TDM& dm = *context.dm;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(widgets::headingLabel(QStringLiteral("Nomenclatures"), this));
    auto* body = new QHBoxLayout;

    auto* products = new QGroupBox(QStringLiteral("Produit fini"), this);
    auto* productsLayout = new QVBoxLayout(products);
    cxGrid1 = new DatasetGrid(dm.ds(QStringLiteral("PF")), *context.ui, products);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setReadOnly(true);
    cxGrid1->setColumns({GridColumn::plain(QStringLiteral("REF"), QStringLiteral("REF")),
                         GridColumn::plain(QStringLiteral("DESIGNATION"), QStringLiteral("PRODUITS")),
                         GridColumn::plain(QStringLiteral("UNITE"), QStringLiteral("UNITE"))});
    cxGrid1->setColumnWidth(0, 90);
    cxGrid1->setColumnWidth(1, 230);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    productsLayout->addWidget(cxGrid1);
    body->addWidget(products, 4);

    auto* right = new QVBoxLayout;
    auto* norms = new QGroupBox(QStringLiteral("Normes de production"), this);
    auto* normsLayout = new QHBoxLayout(norms);
    cxGrid4 = new DatasetGrid(dm.ds(QStringLiteral("CAT_PROD")), *context.ui, norms);
    cxGrid4->setObjectName(QStringLiteral("cxGrid4"));
    cxGrid4->setColumns({GridColumn::plain(QStringLiteral("LIBELLE"), QStringLiteral("NORMES"))});
    cxGrid4->setAppending(rights.ajouter);
    cxGrid4->horizontalHeader()->setStretchLastSection(true);
    normsLayout->addWidget(cxGrid4, 1);
    auto* normsNav = new QVBoxLayout;
    normAppend = billsNavButton(QStringLiteral("+"), QStringLiteral("Ajouter une norme"), norms, normsNav);
    normDelete = billsNavButton(QStringLiteral("-"), QStringLiteral("Supprimer la norme"), norms, normsNav);
    normsNav->addStretch(1);
    normsLayout->addLayout(normsNav);
    norms->setMaximumHeight(170);
    right->addWidget(norms);

    auto* materials = new QGroupBox(QString::fromUtf8("Matière"), this);
    buildBillGrid(BillPart::Materials, materials);
    right->addWidget(materials, 3);
    auto* packaging = new QGroupBox(QStringLiteral("Emballage"), this);
    buildBillGrid(BillPart::Packaging, packaging);
    right->addWidget(packaging, 2);
    body->addLayout(right, 7);
    layout->addLayout(body, 1);

    auto* bottom = new QHBoxLayout;
    cxButton3 = billsBottomButton(QStringLiteral("Importer"), "cxButton3", this, bottom);
    cxButton5 = billsBottomButton(QStringLiteral("Vers Excel"), "cxButton5", this, bottom);
    cxButton7 = billsBottomButton(QStringLiteral("Imprimer"), "cxButton7", this, bottom);
    // Without a report context there is nothing to print with, so the button stays grey;
    // `cxButton7Click` tests the same pointer again.
    cxButton7->setEnabled(context.reports != nullptr);
    bottom->addStretch(1);
    cxButton1 = billsBottomButton(QStringLiteral("Valider"), "cxButton1", this, bottom);
    cxButton2 = billsBottomButton(QStringLiteral("Fermer"), "cxButton2", this, bottom);
    cxLabel1 = billsBottomButton(QStringLiteral("Annuler"), "cxLabel1", this, bottom);
    layout->addLayout(bottom);

    Dataset& pf = dm.ds(QStringLiteral("PF"));
    Dataset& normRows = dm.ds(QStringLiteral("CAT_PROD"));
    // These two connections follow the datasets, not the grids, so a record change made by code
    // refreshes the bill just as a click does.
    connect(&pf, &Dataset::currentChanged, this, &TNOMENCLATURES::cxGrid1DBTableView1FocusedRecordChanged);
    connect(&normRows, &Dataset::currentChanged, this,
            &TNOMENCLATURES::cxGridDBTableView1FocusedRecordChanged);
    connect(normAppend, &QPushButton::clicked, this, [this, &normRows] {
        guarded([&] {
            normRows.append();
            cxGrid4->setFocus();
            cxGrid4->focusColumn(QStringLiteral("LIBELLE"));
        });
    });
    connect(normDelete, &QPushButton::clicked, this, [this, &normRows] {
        if (!normRows.isActive() || normRows.recNo() < 0)
            return;
        // The data module asks "Confirmer la suppression de la nomres..." and takes the bill along.
        guarded([&] {
            // A norm still being inserted is not stored yet, so it is dropped with `cancel` and no
            // deletion is run for it.
            if (normRows.state() == data::DatasetState::Insert)
                normRows.cancel();
            else
                normRows.remove();
        });
        // Runs whether or not the deletion went through, so the bill and the rights match the norm
        // that is current now.
        cxGridDBTableView1FocusedRecordChanged();
    });
    connect(cxGrid4, &QAbstractItemView::doubleClicked, this, &TNOMENCLATURES::NOMENCLATUREDblClick);
    connect(cxButton1, &QPushButton::clicked, this, &TNOMENCLATURES::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &TNOMENCLATURES::cxButton2Click);
    connect(cxButton3, &QPushButton::clicked, this, &TNOMENCLATURES::cxButton3Click);
    connect(cxButton5, &QPushButton::clicked, this, &TNOMENCLATURES::cxButton5Click);
    connect(cxButton7, &QPushButton::clicked, this, &TNOMENCLATURES::cxButton7Click);
    connect(cxLabel1, &QPushButton::clicked, this, &TNOMENCLATURES::cxLabel1Click);
    // `focusChanged` is sent for the whole application, so `followFocus` has to sort out moves
    // that do not concern this window.
    connect(qApp, &QApplication::focusChanged, this, &TNOMENCLATURES::followFocus);

    // The signals above report only later moves, so the product that is already current is loaded
    // here, before the footer is first summed.
    guarded([this] { m_logic.productFocused(); });
    updateFooter();
    resize(1240, 660);
}

TNOMENCLATURES::~TNOMENCLATURES()
{
    // The articles list a look-up may have opened (FormClose), and the rounding captions.
    m_dm.ARTICLES().close();
    // The rounding datasets belong to the data module and outlive the window. They are looked up
    // by name, and one that is not found is skipped.
    for (const char* name : {"ARRONDIS_MATIERES", "ARRONDIS_EMBALLAGES"})
        if (Dataset* d = m_dm.findDataset(QLatin1String(name)))
            d->close();
}

// Makes one half of the bill: its buttons, its grid and their connections. The halves differ in
// their row set, article list and names, and only the materials get a footer. It must run once for
// each part before `gridOf` returns a grid for that part.
void TNOMENCLATURES::buildBillGrid(BillPart part, QWidget* box)
{
    const bool materials = part == BillPart::Materials;
    TDM& dm = m_dm;
    Dataset& rows = billRows(dm, part);
    Dataset& picks = dm.ds(materials ? QStringLiteral("MATIERES") : QStringLiteral("EMBALLAGE"));
    Dataset& rounding = billRoundingCaptions(dm, part);
    auto* boxLayout = new QVBoxLayout(box);
    auto* navLayout = new QHBoxLayout;
    Navigator& nav = navigatorOf(part);
    nav.append = billsNavButton(QStringLiteral("+"), QStringLiteral("Ajouter"), box, navLayout);
    nav.remove = billsNavButton(QStringLiteral("-"), QStringLiteral("Supprimer"), box, navLayout);
    nav.edit = billsNavButton(QStringLiteral("✎"), QStringLiteral("Modifier"), box, navLayout);
    nav.post = billsNavButton(QStringLiteral("✓"), QStringLiteral("Enregistrer"), box, navLayout);
    nav.cancel = billsNavButton(QStringLiteral("✗"), QStringLiteral("Annuler la ligne"), box, navLayout);
    navLayout->addStretch(1);
    boxLayout->addLayout(navLayout);

    auto* grid = new DatasetGrid(rows, m_ui, box);
    grid->setObjectName(materials ? QStringLiteral("cxGrid2") : QStringLiteral("cxGrid3"));
    // The first two columns are both look-ups on ID_MATIERE, one showing the reference and the
    // other the designation, so a pick in either sets the same article. `billCellSubmitted`, the
    // delegate loop and the widths below rely on this column order.
    grid->setColumns(
        {GridColumn::lookup(QStringLiteral("ID_MATIERE"), QStringLiteral("REF"), picks,
                            QStringLiteral("ID_ART"), QStringLiteral("REF")),
         GridColumn::lookup(QStringLiteral("ID_MATIERE"),
                            materials ? QStringLiteral("MATIERES") : QStringLiteral("EMBALLAGES"), picks,
                            QStringLiteral("ID_ART"), QStringLiteral("DESIGNATION")),
         GridColumn::plain(QStringLiteral("QTE"), QStringLiteral("QTE")),
         GridColumn::check(QStringLiteral("PROD_STRICT"), QStringLiteral("OBLIG.")),
         GridColumn::lookup(QStringLiteral("ARRONDI"), QStringLiteral("ARRONDI"), rounding,
                            QStringLiteral("CODE"), QStringLiteral("LIBELLE")),
         GridColumn::plain(QStringLiteral("TX_DECHET"), QStringLiteral("TX.DECHET")),
         GridColumn::plain(QStringLiteral("QTE_DECHET"), QStringLiteral("QTE.DECHET"))});
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // Columns 0, 1 and 4 are the look-ups (REF, designation, ARRONDI). A Qt view neither owns nor
    // deletes a column delegate, so the previous one is fetched first and deleted only after the
    // new one has replaced it.
    for (int column : {0, 1, 4}) {
        QAbstractItemDelegate* plain = grid->itemDelegateForColumn(column);
        grid->setItemDelegateForColumn(column, new BillLookupDelegate(grid));
        delete plain;
    }
    for (const auto& [column, width] :
         {std::pair{0, 80}, {1, 200}, {2, 70}, {3, 55}, {4, 125}, {5, 80}, {6, 85}})
        grid->setColumnWidth(column, width);
    boxLayout->addWidget(grid, 1);
    if (materials) {
        cxGrid2 = grid;
        materialsFooter = new QLabel(box);
        materialsFooter->setObjectName(QStringLiteral("materialsFooter"));
        materialsFooter->setAlignment(Qt::AlignRight);
        boxLayout->addWidget(materialsFooter);
        // Loading, adding, removing or changing a material row each alters the sum, so all four
        // signals lead to the footer.
        for (auto signal : {&Dataset::resetDone, &Dataset::rowsInserted, &Dataset::rowRemoved})
            connect(&rows, signal, this, &TNOMENCLATURES::updateFooter);
        connect(&rows, &Dataset::rowChanged, this, &TNOMENCLATURES::updateFooter);
        connect(grid, &QAbstractItemView::doubleClicked, this, &TNOMENCLATURES::NOMENCLATUREDblClick);
    } else {
        cxGrid3 = grid;
        connect(grid, &QAbstractItemView::doubleClicked, this, &TNOMENCLATURES::EMBALLAGESDblClick);
    }

    connect(nav.append, &QPushButton::clicked, this, [this, part] { NOMENCLATURENavigatorAppend(part); });
    connect(nav.remove, &QPushButton::clicked, this, [this, &rows] {
        if (!rows.isActive() || rows.recNo() < 0)
            return;
        // An unsaved row is simply cancelled, without a question; the confirmation is kept for
        // rows that are already stored.
        if (rows.state() == data::DatasetState::Insert) {
            rows.cancel();
            return;
        }
        if (m_ui.confirm(QString::fromUtf8(kConfirmBillRowDeletion)))
            guarded([&] { rows.remove(); });
    });
    connect(nav.edit, &QPushButton::clicked, this, [this, &rows, grid] {
        if (rows.isActive() && rows.recNo() >= 0)
            guarded([&] {
                rows.edit();
                grid->setFocus();
            });
    });
    // The rights are applied again even when the post is refused, since the row may then still be
    // in insert state.
    connect(nav.post, &QPushButton::clicked, this, [this, &rows, part] {
        guarded([&] {
            if (rows.isEditing())
                rows.post();
        });
        followRights(part);
    });
    connect(nav.cancel, &QPushButton::clicked, this, [this, &rows, part] {
        if (rows.isActive())
            rows.cancel();
        followRights(part);
    });
    connect(grid, &DatasetGrid::editSubmitted, this, [this, part] { billCellSubmitted(part); });
    // Both signals are needed: the state tells a new row from a stored one, and the current record
    // can change without a change of state.
    connect(&rows, &Dataset::stateChanged, this, [this, part] { followRights(part); });
    connect(&rows, &Dataset::currentChanged, this, [this, part] { followRights(part); });
}

// Buttons the user has no right to are hidden rather than greyed. Post and cancel stay visible, as
// they only finish or drop an edit that another right allowed.
void TNOMENCLATURES::FormShow()
{
    for (BillPart part : {BillPart::Materials, BillPart::Packaging}) {
        Navigator& nav = navigatorOf(part);
        nav.append->setVisible(m_rights.ajouter);
        nav.remove->setVisible(m_rights.supprimer);
        nav.edit->setVisible(m_rights.modifier);
        followRights(part);
    }
    normAppend->setVisible(m_rights.ajouter);
    normDelete->setVisible(m_rights.supprimer);
    cxGrid4->setReadOnly(!m_rights.canWrite());
}

// A new row takes what AJOUTER allows, a stored row what MODIFIER allows; keyboard appending needs
// AJOUTER and a norm to hang the row from.
void TNOMENCLATURES::followRights(BillPart part)
{
    // The grid pointer is null until `buildBillGrid` has made that half.
    DatasetGrid* grid = gridOf(part);
    if (!grid)
        return;
    const Dataset& rows = billRows(m_dm, part);
    const bool inserting = rows.state() == data::DatasetState::Insert;
    const bool editable = inserting ? m_rights.ajouter : m_rights.modifier;
    // The switch covers a whole column and not a single row, which is why this method has to run
    // at each change of row or state. With AJOUTER but not MODIFIER, both fields open on an
    // inserted row and lock when a stored row becomes current.
    for (const char* field : {"ID_MATIERE", "QTE"})
        grid->columnsModel()->setColumnEditable(QLatin1String(field), editable);
    grid->setAppending(m_rights.ajouter && m_logic.hasNorm());
}

// Both halves are refreshed even if the load failed, because keyboard appending depends on
// `hasNorm()`, which another product can change.
void TNOMENCLATURES::cxGrid1DBTableView1FocusedRecordChanged()
{
    guarded([this] { m_logic.productFocused(); });
    followRights(BillPart::Materials);
    followRights(BillPart::Packaging);
}

void TNOMENCLATURES::cxGridDBTableView1FocusedRecordChanged()
{
    guarded([this] { m_logic.normFocused(); });
    followRights(BillPart::Materials);
    followRights(BillPart::Packaging);
}

// Also serves the double clicks, so a row started either way passes the same check in `appendRow`.
void TNOMENCLATURES::NOMENCLATURENavigatorAppend(BillPart part)
{
    bool appended = false;
    guarded([&] { appended = m_logic.appendRow(part); });
    followRights(part);
    // `appended` stays false both when the logic refuses and when `guarded` stops an error. The
    // focus then goes to the norms, where the user can create or pick the one the row needs.
    if (!appended) {
        cxGrid4->setFocus();
        return;
    }
    DatasetGrid* grid = gridOf(part);
    grid->setFocus();
    // The dataset's record number is used directly as the model row, so the grid has to show the
    // rows in dataset order. The editor opens on column 0, the article reference.
    const QModelIndex first = grid->model()->index(billRows(m_dm, part).recNo(), 0);
    grid->setCurrentIndex(first);
    grid->edit(first);
}

void TNOMENCLATURES::NOMENCLATUREDblClick()
{
    // A row already being edited is left alone, so the double click that opens a cell does not
    // also offer another row. The norms grid is connected here too and therefore adds a material.
    // `EMBALLAGESDblClick` does the same for packaging.
    if (billRows(m_dm, BillPart::Materials).isEditing())
        return;
    if (m_ui.confirm(QString::fromUtf8(kAnotherBillRow)))
        NOMENCLATURENavigatorAppend(BillPart::Materials);
}

void TNOMENCLATURES::EMBALLAGESDblClick()
{
    if (billRows(m_dm, BillPart::Packaging).isEditing())
        return;
    if (m_ui.confirm(QString::fromUtf8(kAnotherBillRow)))
        NOMENCLATURENavigatorAppend(BillPart::Packaging);
}

// Turns the submitted cell into a field name, asks `m_logic` for the next step and moves the
// editor accordingly.
void TNOMENCLATURES::billCellSubmitted(BillPart part)
{
    DatasetGrid* grid = gridOf(part);
    const int column = grid->currentIndex().column();
    // Only REF, designation and QTE (columns 0 to 2) take part in the Enter chain; from OBLIG.
    // onwards nothing more happens here. A negative column means that no cell is current.
    if (column < 0 || column > 2)
        return;
    // The name is that of the displayed field, not the stored one: column 1 gives DESIGNATION
    // although it writes ID_MATIERE.
    const QString name = column == 2   ? QStringLiteral("QTE")
                         : column == 0 ? QStringLiteral("REF")
                                       : QStringLiteral("DESIGNATION");
    BillsOfMaterials::EnterStep step = BillsOfMaterials::EnterStep::Stay;
    if (!guarded([&] { step = m_logic.enterPressed(part, name); }))
        return;
    switch (step) {
    case BillsOfMaterials::EnterStep::Stay:
        // A refusal's box may have taken the focus while the editor closed: typing goes on in the cell.
        grid->setFocus();
        grid->edit(grid->currentIndex());
        return;
    case BillsOfMaterials::EnterStep::NextColumn:
        grid->editNextColumn();
        return;
    case BillsOfMaterials::EnterStep::AskAnotherRow:
        // The result of `guarded` is not tested: whatever the answer, editing resumes in the first
        // cell of the row that is current afterwards.
        guarded([&] { m_logic.askAnotherRow(part); });
        const QModelIndex first = grid->model()->index(billRows(m_dm, part).recNo(), 0);
        grid->setCurrentIndex(first);
        grid->edit(first);
        return;
    }
}

// Tells the logic when the focus leaves a grid for another place in this window. Going from
// materials to packaging calls `leaveRows` for materials only; going from a QTE editor back to its
// own grid calls nothing.
void TNOMENCLATURES::followFocus(QWidget* old, QWidget* now)
{
    if (!now || !isAncestorOf(now))
        return; // another window: the grids keep what is being typed
    // The norms come before the bill rows, and each call has its own `guarded`, so a refusal in
    // one does not skip the others.
    if (billsWithin(old, cxGrid4) && !billsWithin(now, cxGrid4))
        guarded([this] { m_logic.leaveNorms(); });
    for (BillPart part : {BillPart::Materials, BillPart::Packaging})
        if (billsWithin(old, gridOf(part)) && !billsWithin(now, gridOf(part)))
            guarded([this, part] { m_logic.leaveRows(part); });
}

void TNOMENCLATURES::updateFooter()
{
    // Dataset signals may arrive before the label exists.
    if (!materialsFooter)
        return;
    const Dataset& rows = billRows(m_dm, BillPart::Materials);
    Money sum;
    if (rows.isActive()) {
        const int qte = rows.field(QStringLiteral("QTE")).index();
        // Values are read by row number, so the current record does not move and no
        // `currentChanged` is set off. Null quantities are skipped: 2, null and 3 add up to 5. An
        // inactive dataset gives a sum of zero.
        for (int r = 0; r < rows.recordCount(); ++r) {
            const QVariant v = rows.valueAt(r, qte);
            if (!v.isNull())
                sum += moneyFromVariant(v);
        }
    }
    materialsFooter->setText(QStringLiteral("QTE : %1").arg(sum.toString(3)));
}

void TNOMENCLATURES::saveAndClose()
{
    // If saving fails the window stays open with the entry still in place.
    if (!guarded([this] { m_logic.save(); }))
        return;
    // Set before `accept()`, so that a later `reject()` does not ask the logic to give up what has
    // just been saved.
    m_leaving = true;
    accept();
}

void TNOMENCLATURES::cxButton1Click()
{
    saveAndClose();
}

// Closing with this button saves exactly as "Valider" does; leaving without saving goes through
// `reject`.
void TNOMENCLATURES::cxButton2Click()
{
    saveAndClose();
}

// The picker is opened by a callback, so `copyFromNorm` decides whether and when it appears.
// Product and norm are returned by value because the picker is destroyed when the callback ends.
void TNOMENCLATURES::cxButton3Click()
{
    guarded([this] {
        m_logic.copyFromNorm([this] {
            TPF picker(m_dm, m_ui, this);
            showModal(picker);
            return std::pair<QVariant, QVariant>(picker.chosenProduct(), picker.chosenNorm());
        });
    });
    // The footer is summed again even if the copy was refused or stopped halfway.
    updateFooter();
}

void TNOMENCLATURES::cxButton5Click()
{
    guarded([this] {
        auto askFile = [this] {
            QString path = m_context.askExcelFile
                               ? m_context.askExcelFile(this)
                               : QFileDialog::getSaveFileName(this, QString(), fileDialogFolder(),
                                                              QStringLiteral("Excel files (*.xlsx)"));
            // An empty path means the dialog was cancelled and must stay empty. Otherwise the
            // extension is added only where there is none: "bills" becomes "bills.xlsx", while
            // "bills.xls" is kept as typed.
            if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
                path += QStringLiteral(".xlsx");
            return path;
        };
        excel::SystemDesktopOpener system;
        QString written;
        // The callback also keeps the chosen path in `written`, since the call itself returns only
        // a row count and the status text needs the file. The local opener serves when the context
        // brings none, and it outlives the call.
        const qint64 rows = m_logic.exportWorkbook(
            [&] {
                written = askFile();
                return written;
            },
            m_context.opener ? m_context.opener : &system);
        if (rows > 0)
            m_ui.status(widgets::exportWrittenText(written));
    });
}

void TNOMENCLATURES::cxButton7Click()
{
    if (!m_context.reports)
        return;
    guarded([this] {
        report::ReportRunner runner(*m_context.reports);
        // An empty result ends the command with no preview. Otherwise `sources` stays in scope
        // until the print has been shown, and `runner`, declared before it, is destroyed after it.
        const auto sources = m_logic.preparePrint(runner);
        if (!sources)
            return;
        const report::Document document = runner.preview(QLatin1String(kBillsLayout));
        widgets::showPrint(m_context, document, this);
    });
}

void TNOMENCLATURES::cxLabel1Click()
{
    reject();
}

// "Annuler" and Escape both arrive here. A refusal by `giveUp()`, or an error in it, keeps the
// window open; once it agrees, `m_leaving` lets a repeated call through without asking again.
void TNOMENCLATURES::reject()
{
    if (!m_leaving) {
        bool leave = false;
        if (!guarded([&] { leave = m_logic.giveUp(); }) || !leave)
            return;
        m_leaving = true;
    }
    Screen::reject();
}

} // namespace vorta::production::ui
