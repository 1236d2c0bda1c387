/*
 * Edits the INVENTAIRE dataset through a grid that is locked at first and opens when its box is
 * cleared. buildGrid lays out columns and cell delegates, FormShow hides columns by costing mode,
 * user and settings, and applyLock opens or closes typing. Focus drives the pending row: entering
 * an empty grid starts one, leaving the grid posts or drops it. Enter and F1 arrive at cellKey
 * from an open editor or from the event filter. Validating and importing first commit the open
 * cell and leave the grid, while reject discards it and cancels the inventory.
 */
#include "stock/ui/inventaire.h"

#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/excel/desktop_opener.h"
#include "core/money/format.h"
#include "core/settings/dialog_folder.h"
#include "documents/document_data.h"
#include "masterdata/article_service.h"
#include "masterdata/rights.h"
#include "stock/opening_inventory.h"
#include "stock/ui/imprt_article.h"
#include "ui_common/filter_row.h"
#include "ui_common/grid_export.h"
#include "ui_common/grid_print.h"
#include "ui_common/list_pick_delegate.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorta::stock::ui {

using data::Dataset;
using widgets::GridColumn;

namespace {

// These captions also serve as keys: columnOf compares them letter by letter, so the grid and the
// code that hides columns must use the same text.
const QString kDate = QStringLiteral("DATE ACHAT");
const QString kEntryRef = QStringLiteral("REF. ENTREE");
const QString kPrice = QStringLiteral("PRIX VENTE");
const QString kExpiry = QStringLiteral("PEREMPTION");
const QString kImport = QStringLiteral("IMPORT");
const QString kFonct = QStringLiteral("FONCT.");
const QString kDepot = QStringLiteral("DEPOT");
const QString kFamily = QStringLiteral("FAMMILE");

Dataset& inventory(TDM& dm)
{
    return dm.ds(QStringLiteral("INVENTAIRE"));
}

// A widget counts as within itself, and a null widget is within nothing. The focus handler relies
// on both, as Qt reports a null widget when focus comes from or goes to another program.
bool within(const QWidget* w, const QWidget* ancestor)
{
    for (; w; w = w->parentWidget())
        if (w == ancestor)
            return true;
    return false;
}

} // namespace

// The signals are connected last because refreshFooter reads the grid's columns and writes the
// footer label, so both must exist by then.
TINVENTAIRE::TINVENTAIRE(const StockScreenContext& context, Rights rights, QWidget* parent)
    : Screen(context, rights, parent), m_ctx(context)
{
    setObjectName(QStringLiteral("TINVENTAIRE"));
    setWindowTitle(QStringLiteral("Inventaire"));

    ver = new QCheckBox(QStringLiteral("Verouiller la saisie"), this);
    // The screen opens locked; the applyLock call at the end of the constructor puts that state on
    // the grid.
    ver->setChecked(true);
    dt = new QDateEdit(this);
    dt->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dt->setReadOnly(true);
    dt->setDate(inventoryDate(m_dm));
    auto* top = new QHBoxLayout;
    top->addWidget(ver);
    top->addStretch();
    top->addWidget(new QLabel(QStringLiteral("Date inventaire"), this));
    top->addWidget(dt);

    // Applied at every key, case-insensitively, on the rows as stored (pending ones included).
    filterRow = new widgets::FilterRow(inventory(m_dm), kInventoryFilterLine,
                                       {QStringLiteral("REF"), QStringLiteral("DESIGNATION")}, m_ui, this);
    INVENTAIRES = new widgets::DatasetGrid(inventory(m_dm), m_ui, this);
    INVENTAIRES->setObjectName(QStringLiteral("INVENTAIRES"));
    buildGrid();

    navAppend = new QToolButton(this);
    navAppend->setText(QStringLiteral("+"));
    navAppend->setToolTip(QStringLiteral("Ajouter une ligne"));
    navDelete = new QToolButton(this);
    navDelete->setText(QStringLiteral("−"));
    navDelete->setToolTip(QStringLiteral("Supprimer la ligne"));
    footer = new QLabel(this);
    auto* nav = new QHBoxLayout;
    nav->addWidget(navAppend);
    nav->addWidget(navDelete);
    nav->addStretch();
    nav->addWidget(footer);

    cxButton1 = new QPushButton(QStringLiteral("Valider"), this);
    cxButton3 = new QPushButton(QStringLiteral("Annuler"), this);
    cxButton2 = new QPushButton(QStringLiteral("Imprimer"), this);
    cxButton4 = new QPushButton(QStringLiteral("Ajouter nouveau article"), this);
    cxButton5 = new QPushButton(QStringLiteral("Importer"), this);
    // Enter moves from cell to cell in this screen, so no button may take it as a dialog's
    // default.
    for (QPushButton* b : {cxButton1, cxButton3, cxButton2, cxButton4, cxButton5})
        b->setAutoDefault(false);
    auto* menu = new QMenu(cxButton2);
    menu->addAction(QStringLiteral("Inventaire"), this, &TINVENTAIRE::InventaireClick);
    menu->addAction(QStringLiteral("Vers Excel"), this, &TINVENTAIRE::VersExcelClick);
    cxButton2->setMenu(menu);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cxButton4);
    buttons->addWidget(cxButton5);
    buttons->addStretch();
    buttons->addWidget(cxButton2);
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton3);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(filterRow);
    layout->addWidget(INVENTAIRES, 1);
    layout->addLayout(nav);
    layout->addLayout(buttons);
    resize(1100, 600);

    connect(ver, &QCheckBox::clicked, this, &TINVENTAIRE::verClick);
    connect(cxButton1, &QPushButton::clicked, this, &TINVENTAIRE::cxButton1Click);
    connect(cxButton3, &QPushButton::clicked, this, &TINVENTAIRE::cxButton3Click);
    connect(cxButton4, &QPushButton::clicked, this, &TINVENTAIRE::cxButton4Click);
    connect(cxButton5, &QPushButton::clicked, this, &TINVENTAIRE::cxButton5Click);
    // The button plays the Insert key on the grid, so a click and the keyboard follow the same
    // path. sendEvent delivers at once, which is why the event can live on the stack.
    connect(navAppend, &QToolButton::clicked, this, [this] {
        INVENTAIRES->setFocus();
        QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
        QApplication::sendEvent(INVENTAIRES, &insert);
    });
    connect(navDelete, &QToolButton::clicked, this, [this] {
        guarded([this] {
            Dataset& rows = inventory(m_dm);
            // A row still being inserted is not stored yet, so it is cancelled rather than
            // removed. With no current row (recNo below 0) nothing happens.
            if (rows.isEditing() && rows.state() == data::DatasetState::Insert)
                rows.cancel();
            else if (rows.recNo() >= 0)
                rows.remove();
        });
        refreshFooter();
    });
    // This signal covers the whole application. Moving between the grid and its own editors is
    // neither entering nor leaving, and when focus goes to no widget, as on a switch to another
    // program, the pending row stays pending.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (now && within(now, INVENTAIRES) && !within(old, INVENTAIRES))
            enterGrid();
        else if (now && within(old, INVENTAIRES) && !within(now, INVENTAIRES) && within(now, this))
            leaveGrid();
    });
    Dataset& rows = inventory(m_dm);
    for (auto signal : {&Dataset::resetDone, &Dataset::rowsInserted, &Dataset::rowRemoved})
        connect(&rows, signal, this, [this] { refreshFooter(); });
    // Connected apart because this signal carries a row number: the list above needs signals of
    // one single type.
    connect(&rows, &Dataset::rowChanged, this, [this](int) { refreshFooter(); });
    INVENTAIRES->installEventFilter(this);
    refreshFooter();
    applyLock();
}

void TINVENTAIRE::buildGrid()
{
    TDM& dm = m_dm;
    Dataset& articles = dm.ARTICLES();
    // A lookup column keeps a key in the inventory row and shows a text from another list: REF
    // shows the article whose ID_ART equals the row's ID_ARTICLE.
    auto lookup = [](const char* field, const QString& caption, Dataset& list, const char* key,
                     const char* shown, bool editable) {
        GridColumn c =
            GridColumn::lookup(QLatin1String(field), caption, list, QLatin1String(key), QLatin1String(shown));
        c.editable = editable;
        return c;
    };
    auto plain = [](const char* field, const QString& caption, bool editable = true) {
        GridColumn c = GridColumn::plain(QLatin1String(field), caption);
        c.editable = editable;
        return c;
    };
    // REF must stay first: its delegate is set on column 0, and enterGrid and cellKey start a row
    // there. REF and DESIGNATION are two views of the same ID_ARTICLE, so choosing in either
    // changes both. Captions must stay unique, since columnOf stops at the first match.
    INVENTAIRES->setColumns({
        lookup("ID_ARTICLE", QStringLiteral("REF"), articles, "ID_ART", "REF", true),
        plain("DATE_INVENTAIRE", kDate),
        plain("REF_ENTREE", kEntryRef),
        // A company costing lot by lot sells from its lots, whose expiry the lot list of the sales shows:
        // the opening stock of a lot carries it as a receipt line does.
        plain("DATE_PEREMPTION", kExpiry),
        lookup("ID_ARTICLE", QStringLiteral("DESIGNATION"), articles, "ID_ART", "DESIGNATION", true),
        lookup("ID_FAMILLE", kFamily, dm.ds(QStringLiteral("FAMILLES_ARTICLES")), "ID_FAMILLE", "FAMILLE",
               false),
        lookup("ID_MAGAZIN", kDepot, dm.MAGAZINS(), "ID_MAG", "MAGAZIN", true),
        lookup("ID_UNITE", QStringLiteral("UNITE"), dm.ds(QStringLiteral("UNITES")), "ID_UNITE", "UNITE",
               false),
        plain("PALETTES", QStringLiteral("PALETTES")),
        plain("CARTONS", QStringLiteral("CARTONS")),
        plain("QUANTITE", QStringLiteral("QTE")),
        plain("COUT", QStringLiteral("COUT")),
        // Quantity x cost: computed, never typed.
        plain("VALEUR", QStringLiteral("VALEUR"), false),
        plain("PRIX_VENTE", kPrice),
        GridColumn::check(QStringLiteral("IMPORTATION"), kImport),
        GridColumn::check(QStringLiteral("FONCTIONNEMENT"), kFonct),
    });
    INVENTAIRES->horizontalHeader()->setStretchLastSection(false);
    INVENTAIRES->setColumnWidth(columnOf(QStringLiteral("DESIGNATION")), 280);

    // Serves the columns without a delegate of their own; in Qt a delegate set for a column takes
    // precedence over the view's.
    auto* cells = new widgets::LineCellDelegate(INVENTAIRES);
    INVENTAIRES->setItemDelegate(cells);
    // Both article pickers use the same list and key; only the order of the two fields differs,
    // reference first here and designation first in the next.
    auto* byRef = new widgets::ListPickDelegate(
        articles, QStringList{QStringLiteral("REF"), QStringLiteral("DESIGNATION")}, INVENTAIRES);
    auto* byName = new widgets::ListPickDelegate(
        articles, QStringList{QStringLiteral("DESIGNATION"), QStringLiteral("REF")}, INVENTAIRES);
    auto* depots =
        new widgets::ListPickDelegate(dm.MAGAZINS(), QStringList{QStringLiteral("MAGAZIN")}, INVENTAIRES);
    byRef->setKey(QStringLiteral("ID_ART"));
    byName->setKey(QStringLiteral("ID_ART"));
    depots->setKey(QStringLiteral("ID_MAG"));
    // The picked list row is turned into its ID_ART and handed to putInventoryArticle, as
    // cxButton4Click does, instead of being written into the field here. The handlers outlive this
    // method, but the references they capture lead to m_dm and its datasets, not to locals.
    auto pickArticle = [this, &articles](int row) {
        guarded([&] {
            putInventoryArticle(m_dm,
                                articles.valueAt(row, articles.field(QStringLiteral("ID_ART")).index()));
        });
    };
    byRef->onPicked = pickArticle;
    byName->onPicked = pickArticle;
    depots->onPicked = [this, &dm](int row) {
        guarded([&] {
            const QVariant id =
                dm.MAGAZINS().valueAt(row, dm.MAGAZINS().field(QStringLiteral("ID_MAG")).index());
            inventory(m_dm).field(QStringLiteral("ID_MAGAZIN")).setValue(id);
        });
    };
    INVENTAIRES->setItemDelegateForColumn(0, byRef);
    INVENTAIRES->setItemDelegateForColumn(columnOf(QStringLiteral("DESIGNATION")), byName);
    INVENTAIRES->setItemDelegateForColumn(columnOf(kDepot), depots);
    // Holds all four delegates, because locking, committing and discarding go through this list.
    // One left out would keep its editor open or writable when the others are not.
    m_delegates = {cells, byRef, byName, depots};
    // Sends keys pressed inside an open editor to cellKey; the modifiers are ignored, so
    // Shift+Enter acts like Enter.
    for (widgets::LineCellDelegate* d : m_delegates)
        d->keyHandler = [this](int column, int key, Qt::KeyboardModifiers) { return cellKey(column, key); };
}

// The search gives the model's column number, which also counts hidden columns.
int TINVENTAIRE::columnOf(const QString& caption) const
{
    const widgets::ColumnsModel* model = INVENTAIRES->columnsModel();
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->column(c).caption == caption)
            return c;
    return -1;
}

bool TINVENTAIRE::isColumnShown(const QString& caption) const
{
    // An unknown caption gives -1 and counts as not shown.
    const int c = columnOf(caption);
    return c >= 0 && !INVENTAIRES->isColumnHidden(c);
}

void TINVENTAIRE::FormShow()
{
    // TAUX_IFU is a numeric column ("2.00"): read as a whole number it never said lot by lot, and the
    // lot's reference, purchase date and expiry stayed hidden from a company costing lot by lot.
    documents::opened(m_dm.DOSSIERS());
    const bool entryReference = entryReferenceMode(m_dm);
    const bool pallets =
        documents::currentValue(documents::opened(m_dm.PARAMETRES()), QStringLiteral("USE_PALETTE"))
            .toInt() == 1;
    // The cost and the value are the administrators' (USERS.ADM of the logged-in user's name).
    bool administrator = false;
    // Without a connection or a user name the flag stays false and the cost columns are hidden. An
    // unknown user ends the same way, since an empty result converts to 0. If several rows carry
    // the name, the one with the lowest ID_USERS decides.
    if (m_dm.GEST_DOS.isConnected() && !m_ctx.login.userName.isEmpty())
        administrator =
            db::selectValue(
                m_dm.T_GEST_DOS,
                QStringLiteral("SELECT FIRST 1 ADM FROM USERS WHERE USERS = :NAME ORDER BY ID_USERS"),
                {{QStringLiteral("NAME"), m_ctx.login.userName}})
                .toInt() == 1;
    const auto show = [this](const QString& caption, bool shown) {
        INVENTAIRES->setColumnHidden(columnOf(caption), !shown);
    };
    // The lot's details and the sale price appear together, only when costing goes by entry
    // reference.
    for (const QString& caption : {kDate, kEntryRef, kExpiry, kPrice})
        show(caption, entryReference);
    for (const char* caption : {"COUT", "VALEUR"})
        show(QLatin1String(caption), administrator);
    for (const char* caption : {"PALETTES", "CARTONS"})
        show(QLatin1String(caption), pallets);
    show(kImport, false);
    show(kFonct, false);

    // Since the screen opens locked, a user lacking one of the three rights cannot unlock it: with
    // adding and modifying but no deleting, the whole grid stays read-only.
    ver->setEnabled(m_rights.ajouter && m_rights.modifier && m_rights.supprimer);
    // The rights decide whether these buttons are visible, and applyLock whether they are enabled.
    navAppend->setVisible(m_rights.ajouter);
    navDelete->setVisible(m_rights.supprimer);
    applyLock();
}

// Puts the state of the lock box on each part that can change a row: the grid, its appending, the
// two buttons and the delegates. Appending needs the adding right as well as an open lock.
void TINVENTAIRE::applyLock()
{
    const bool open = !ver->isChecked();
    INVENTAIRES->setReadOnly(!open);
    INVENTAIRES->setAppending(open && m_rights.ajouter);
    navAppend->setEnabled(open);
    navDelete->setEnabled(open);
    for (widgets::LineCellDelegate* d : m_delegates)
        d->setReadOnly(!open);
}

void TINVENTAIRE::verClick()
{
    applyLock();
}

void TINVENTAIRE::enterGrid()
{
    // An empty inventory starts on a new row, ready to type; a locked one stays empty.
    Dataset& rows = inventory(m_dm);
    // A row already being edited is left alone too, so focus coming back does not start a second
    // one.
    if (ver->isChecked() || !rows.isActive() || !rows.isEmpty() || rows.isEditing())
        return;
    guarded([&] { rows.append(); });
    // Puts the cursor in the new row's first cell, the reference.
    INVENTAIRES->setCurrentIndex(INVENTAIRES->columnsModel()->index(rows.recNo(), 0));
}

// Settles the pending row, if there is one. Besides the focus handler, validating and importing
// call it directly, so they do not depend on where the focus was.
void TINVENTAIRE::leaveGrid()
{
    Dataset& rows = inventory(m_dm);
    if (!rows.isEditing())
        return;
    guarded([&] {
        // A new row left without an article is no stock: it is dropped, never stored empty.
        if (rows.state() == data::DatasetState::Insert && rows.field(QStringLiteral("ID_ARTICLE")).isNull())
            rows.cancel();
        else
            rows.post();
    });
    refreshFooter();
}

// The dataset belongs to m_dm and outlives this screen, so a filter left under
// kInventoryFilterLine would still apply after closing. An empty one replaces it.
TINVENTAIRE::~TINVENTAIRE()
{
    // The next opening shows every row again.
    inventory(m_dm).applyFilter(kInventoryFilterLine, {});
}

void TINVENTAIRE::refreshFooter()
{
    Dataset& rows = inventory(m_dm);
    if (!rows.isActive())
        return;
    // Totals need every row, so those not loaded yet are fetched first.
    rows.fetchAll();
    Money value;
    double quantity = 0;
    // The fields are found once and read by index in the loop. If either is missing the loop does
    // not run and both totals stay at zero.
    const data::Field* v = rows.findField(QStringLiteral("VALEUR"));
    const data::Field* q = rows.findField(QStringLiteral("QUANTITE"));
    for (int r = 0; v && q && r < rows.recordCount(); ++r) {
        // Values are added up as Money, while quantities are plain doubles rounded only when
        // displayed.
        value = value + moneyFromVariant(rows.valueAt(r, v->index()));
        quantity += rows.valueAt(r, q->index()).toDouble();
    }
    QString text = QStringLiteral("QTE : %1").arg(formatNumber(quantity, QStringLiteral("#,0.00")));
    if (isColumnShown(QStringLiteral("VALEUR")))
        text += QStringLiteral("     VALEUR : %1").arg(formatNumber(value, QStringLiteral("0,0.00")));
    footer->setText(text);
}

// Handles F1 on the article columns and Enter on all columns. True means the key was used; with
// false the caller lets it go on its way.
bool TINVENTAIRE::cellKey(int column, int key)
{
    const QString caption = INVENTAIRES->columnsModel()->column(column).caption;
    if (key == Qt::Key_F1 && (caption == QLatin1String("REF") || caption == QLatin1String("DESIGNATION"))) {
        // The half-typed text is dropped before the articles file opens, so no editor stays open
        // behind it.
        for (widgets::LineCellDelegate* d : m_delegates)
            d->discardOpen();
        openArticlesFile();
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    // The open cell has to reach the row before the cursor moves on.
    for (widgets::LineCellDelegate* d : m_delegates)
        d->commitOpen(true);
    // While the row has another cell to edit, Enter stops there; the rest deals with the end of a
    // row.
    if (INVENTAIRES->editNextColumn())
        return true;
    // Past the last cell: the next row, a new one at the end, in its first cell.
    Dataset& rows = inventory(m_dm);
    // Records count from 0, so with 5 rows the last has recNo 4. A row being inserted counts as
    // last wherever it stands.
    const bool last = rows.recNo() == rows.recordCount() - 1 || rows.state() == data::DatasetState::Insert;
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // The Down key is left to the grid, which moves on or adds a row. On the last row of a grid
    // that may not append, no key is sent and only checkBrowseMode is called on the dataset.
    if (!last || INVENTAIRES->isAppending())
        QApplication::sendEvent(INVENTAIRES, &down);
    else
        guarded([&] { rows.checkBrowseMode(); });
    // With no current row recNo is negative, so it is raised to 0 before being used as a row
    // index.
    const QModelIndex first = INVENTAIRES->columnsModel()->index(std::max(rows.recNo(), 0), 0);
    INVENTAIRES->setCurrentIndex(first);
    // The editor opens by itself only on a row already being edited, such as one just added; on a
    // stored row the cell is merely selected.
    if (rows.isEditing() && !ver->isChecked())
        INVENTAIRES->edit(first);
    return true;
}

// Catches the keys pressed while a cell is selected but not open. An open editor already reports
// its keys through its delegate, hence the isEditing test, without which one key could be handled
// twice.
bool TINVENTAIRE::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == INVENTAIRES && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = INVENTAIRES->currentIndex();
        if (current.isValid() && !INVENTAIRES->isEditing() &&
            (key->key() == Qt::Key_F1 || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            cellKey(current.column(), key->key()))
            return true;
    }
    return Screen::eventFilter(watched, event);
}

void TINVENTAIRE::openArticlesFile()
{
    // The callback that opens the articles file is optional in the context; without it F1 does
    // nothing.
    if (!m_ctx.articlesFile)
        return;
    guarded([this] {
        Dataset& articles = m_dm.ARTICLES();
        if (articles.isActive())
            articles.first();
        m_ctx.articlesFile(m_ctx, this);
    });
}

void TINVENTAIRE::cxButton1Click()
{
    // The order matters: the open cell goes into the row, leaveGrid stores the row, and only then
    // is the inventory validated, so the last value typed is part of it.
    for (widgets::LineCellDelegate* d : m_delegates)
        d->commitOpen(true);
    leaveGrid();
    // If validation fails the window stays open with m_closing still false, so a later "Annuler"
    // still cancels the inventory.
    if (!guarded([this] { validateInventory(m_dm); }))
        return;
    m_closing = true;
    accept();
}

void TINVENTAIRE::cxButton3Click()
{
    reject();
}

// Leaves without keeping the changes. m_closing makes the cancelling run once at most and never
// after a successful validation.
void TINVENTAIRE::reject()
{
    if (!m_closing) {
        // Open editors are discarded first, so that closing them cannot write into rows being
        // cancelled.
        for (widgets::LineCellDelegate* d : m_delegates)
            d->discardOpen();
        guarded([this] { cancelInventory(m_dm); });
        m_closing = true;
    }
    Screen::reject();
}

void TINVENTAIRE::cxButton4Click()
{
    // "Ajouter nouveau article": a goods-for-resale article made on the spot, behind the articles'
    // adding right, and its inventory row started.
    if (!rightsFor(masterdata::screens::Articles).ajouter) {
        m_ui.warn(QString::fromUtf8(kNoRightsMessage));
        return;
    }
    guarded([this] {
        Dataset& articles = documents::opened(m_dm.ARTICLES());
        masterdata::makeAllColumnsWritable(articles);
        masterdata::appendArticle(m_dm, m_ctx.programFolder);
        // The form's factory is optional. Without it no form is shown, and an article still
        // pending is cancelled below.
        const std::unique_ptr<widgets::Screen> form =
            m_ctx.newArticleForm ? m_ctx.newArticleForm(m_ctx, rightsFor(masterdata::screens::Articles), this)
                                 : nullptr;
        if (form) {
            form->setTag(4);
            showModal(*form);
        }
        // An article still being edited once the form has closed was not stored, so it is dropped
        // and does not linger in the shared list.
        if (articles.isEditing())
            articles.cancel();
        Dataset& rows = inventory(m_dm);
        const QVariant article = documents::currentValue(rows, QStringLiteral("ID_ARTICLE"));
        // The article is applied only to a row being edited that already names one; a stored row
        // is not touched.
        if (rows.isEditing() && !article.isNull())
            putInventoryArticle(m_dm, article);
        INVENTAIRES->setFocus();
        // Commits at once but keeps the transaction open. What it held up to here can no longer be
        // rolled back by "Annuler".
        m_dm.TR_VORTA.commitRetaining();
        // This list is reopened only if it exists and is already open, so that it reads the
        // articles again.
        if (Dataset* purchases = m_dm.findDataset(QStringLiteral("PRODUIT_ACHAT_LOCAL"));
            purchases && purchases->isActive())
            purchases->reopen();
    });
    // Stands outside the guarded block, so the totals are brought up to date even if a step above
    // failed.
    refreshFooter();
}

void TINVENTAIRE::cxButton5Click()
{
    for (widgets::LineCellDelegate* d : m_delegates)
        d->commitOpen(true);
    // The typed row is settled before the import window opens, so the import does not start with a
    // row half entered.
    leaveGrid();
    Timprt_article form(m_ctx, this);
    showModal(form);
    refreshFooter();
}

void TINVENTAIRE::InventaireClick()
{
    Dataset& rows = inventory(m_dm);
    if (!rows.isActive() || rows.isEmpty())
        return;
    // The print leaves out what only the screen needs.
    QList<int> hidden;
    // Only columns hidden here are noted, so the restoring loop cannot reveal one that was hidden
    // before. After FormShow, IMPORT and FONCT. are hidden already, which leaves DEPOT and FAMMILE
    // to hide and bring back.
    for (const QString& caption : {kImport, kFonct, kDepot, kFamily}) {
        const int c = columnOf(caption);
        if (!INVENTAIRES->isColumnHidden(c)) {
            INVENTAIRES->setColumnHidden(c, true);
            hidden << c;
        }
    }
    guarded([this] {
        widgets::printGrid(*INVENTAIRES, {QStringLiteral("Stock début d'exercice"), {}, false}, m_ctx, this);
    });
    // Kept outside the guarded block so that the columns come back even when printing fails.
    for (int c : hidden)
        INVENTAIRES->setColumnHidden(c, false);
}

void TINVENTAIRE::VersExcelClick()
{
    guarded([this] {
        // A callback in the context, when set, supplies the path in place of the file dialog.
        QString path = m_ctx.askExcelFile
                           ? m_ctx.askExcelFile(this)
                           : QFileDialog::getSaveFileName(this, QString(), fileDialogFolder(),
                                                          QStringLiteral("Excel files (*.xlsx)"));
        // An empty path means the choice was cancelled, and nothing is exported.
        if (path.isEmpty())
            return;
        // A name typed without an extension gets one: "stock" becomes "stock.xlsx".
        if (QFileInfo(path).suffix().isEmpty())
            path += QStringLiteral(".xlsx");
        // The fallback opener is a local, declared before the call so that it lives until
        // exportGrid returns. It is used only when the context brings none.
        excel::SystemDesktopOpener system;
        widgets::exportGrid(*INVENTAIRES, path, m_ctx.opener ? m_ctx.opener : &system, &m_ui);
    });
}

} // namespace vorta::stock::ui
