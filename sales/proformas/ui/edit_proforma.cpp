/*
 * Runs the entry window of one proforma: it binds header boxes, line grid and totals to shared
 * datasets and passes the user's steps to ProformaEntry. Leaving a box, entering or leaving the
 * line grid, picking an article and finishing a line each call an entry method, and most then call
 * refreshTotals to show the amounts again. Values still held in an open picker or a bound box have
 * to be written to the datasets before the entry checks or saves them, which is why the commit and
 * flush calls come first.
 */
#include "sales/proformas/ui/edit_proforma.h"

#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "documents/document_data.h"
#include "masterdata/article_service.h"
#include "masterdata/rights.h"
#include "sales/proformas/rules/proforma_rules.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/full_designation.h"
#include "ui_common/list_pick_delegate.h"
#include "ui_common/lookup_box.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace vorta::sales::ui {

using data::Dataset;
using widgets::DataBinder;
using widgets::DatasetGrid;
using widgets::GridColumn;
using widgets::LookupBox;
using namespace proforma_texts;

namespace {

constexpr auto kNoRights = "Vous n'avez pas les autorisatins nécessaires";

Dataset& linesOf(TDM& dm)
{
    return dm.ds(QStringLiteral("LIGNES_PROFORMA"));
}

} // namespace

TEDIT_PROFORMA::TEDIT_PROFORMA(const ProformaScreenContext& context, QWidget* parent)
    : EntryForm(context, Rights::all(), parent), m_ctx(context)
{
    setObjectName(QStringLiteral("EDIT_PROFORMA"));
    m_entry = std::make_unique<ProformaEntry>(m_dm, m_ui);
    buildWindow();
    // Comes after buildWindow, which creates cxGrid1; before that the pointer is still null. The
    // two callbacks use m_entry when they run, so it also has to exist before the focus can reach
    // the grid.
    followLinesGrid(
        cxGrid1, [this] { cxGrid1Enter(); }, [this] { cxGrid1Exit(); });
    followChanges(m_dm.ds(QStringLiteral("ENTET_PROFORMA")));
    followChanges(linesOf(m_dm));
}

TEDIT_PROFORMA::~TEDIT_PROFORMA()
{
    // Deleting a grid that has the focus moves the focus elsewhere, so following stops first;
    // otherwise cxGrid1Exit could run while the window is being destroyed.
    stopFollowingFocus();
    // The grids follow shared datasets: they go first.
    delete cxGrid1;
    delete cxGrid2;
}

void TEDIT_PROFORMA::buildWindow()
{
    setWindowTitle(QStringLiteral("Edition facture proforma"));
    resize(1200, 680);
    Dataset& h = m_dm.ds(QStringLiteral("ENTET_PROFORMA"));
    m_binder = new DataBinder(h, m_ui, this);
    auto* main = new QVBoxLayout(this);
    auto* header = new QGridLayout;
    main->addLayout(header);

    // Binds a header column to the key of a list and shows another column of that list. The two
    // key names may differ: DESTINATION stores ID_DESTINATION of the list in the header's ID_DEST
    // and displays ARRIVE.
    const auto lookup = [this](const char* name, const char* column, Dataset& list, const char* key,
                               const char* display) {
        auto* box = new LookupBox(*m_binder, QLatin1String(column), documents::opened(list),
                                  QLatin1String(key), QLatin1String(display), this);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    const auto line = [this](const char* name, const char* column) {
        auto* box = m_binder->lineEdit(QLatin1String(column), this);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    const auto total = [this, &h](const char* column) {
        return moneyLabel(h, QLatin1String(column), QLatin1String(column), 110);
    };
    Client = lookup("Client", "ID_CLIENT", m_dm.CLIENTS(), "ID_CLIENT", "DENOMINATION");
    // Gives false without calling anything when the context supplies no pickList.
    Client->setPicker(
        [this] { return m_ctx.pickList && m_ctx.pickList(m_ctx, widgets::MasterList::Customers, this); });
    NUM_FACT = line("NUM_FACT", "NUM_FACT");
    BIS = line("BIS", "BIS");
    DATE_FACT = line("DATE_FACT", "DATE_FACT");
    REGLEMENT = lookup("REGLEMENT", "ID_REGLEMENT", m_dm.ds("REGLEMENTS"), "ID_REGLEMENT", "LIBELLE");
    REGLEMENT->setPicker(
        [this] { return m_ctx.pickList && m_ctx.pickList(m_ctx, widgets::MasterList::PaymentModes, this); });
    CHAUFFEUR = lookup("CHAUFFEUR", "ID_CHAUF", m_dm.ds("CHAUFFEURS"), "ID_CHAUFFEUR", "NOM");
    MATRICULE = lookup("MATRICULE", "ID_CAMION", m_dm.ds("CAMIONS"), "ID_CAMION", "MATRICULE");
    DESTINATION = lookup("DESTINATION", "ID_DEST", m_dm.ds("DESTINATION"), "ID_DESTINATION", "ARRIVE");
    DEPOT = lookup("DEPOT", "ID_MAG", m_dm.MAGAZINS(), "ID_MAG", "MAGAZIN");
    int row = 0;
    // Each logical column takes two layout columns, caption then box: column 1 puts its caption in
    // 2 and its box in 3. The row is captured by reference, so each ++row below moves the
    // following calls down.
    const auto put = [&](const char* caption, QWidget* w, int column) {
        header->addWidget(new QLabel(QString::fromUtf8(caption), this), row, column * 2);
        header->addWidget(w, row, column * 2 + 1);
    };
    put("Client", Client, 0);
    put("N° Facture", NUM_FACT, 1);
    put("Bis", BIS, 2);
    ++row;
    put("Date", DATE_FACT, 0);
    put("Règlement", REGLEMENT, 1);
    put("Dépôt", DEPOT, 2);
    ++row;
    put("Chauffeur", CHAUFFEUR, 0);
    put("Matricule", MATRICULE, 1);
    put("Destination", DESTINATION, 2);

    cxGrid1 = new DatasetGrid(linesOf(m_dm), m_ui, this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    Dataset& articles = m_dm.ds(QStringLiteral("ARTICLES_PROFORMA"));
    QList<GridColumn> columns;
    // The order matters, because later code addresses these columns by position: 0 and 1 receive
    // the article pickers, 2 (UNITE) and 6 (H.T.) are closed to editing, and FormShow hides 3 (REF
    // ENTREE) and widens 1. Inserting a column means adjusting all those indexes. REF and
    // DESIGNATION are two views of the same ID_ART field.
    columns << GridColumn::lookup("ID_ART", QStringLiteral("REF"), m_dm.ARTICLES(), "ID_ART", "REF")
            << GridColumn::lookup("ID_ART", QStringLiteral("DESIGNATION"), m_dm.ARTICLES(), "ID_ART",
                                  "DESIGNATION")
            << GridColumn::lookup("ID_UNITE", QStringLiteral("UNITE"), m_dm.ds("UNITES"), "ID_UNITE", "UNITE")
            << GridColumn::plain("REF_ENTREE", QStringLiteral("REF ENTREE"))
            << GridColumn::plain("QTE", QStringLiteral("QTE"))
            << GridColumn::plain("PRIX_U", QStringLiteral("PRIX U."))
            << GridColumn::plain("HT", QStringLiteral("H.T."))
            << GridColumn::plain("TAUX_TVA", QStringLiteral("TVA"));
    columns[2].editable = false;
    columns[6].editable = false;
    cxGrid1->setColumns(columns);
    cxGrid1->setAppending(true);
    const widgets::PickColumn price{QStringLiteral("PRIX_HT"), QStringLiteral("#,0.00")};
    m_byRef = new widgets::ListPickDelegate(
        articles, {{QStringLiteral("REF")}, {QStringLiteral("DESIGNATION")}, price}, cxGrid1);
    // Both pickers read the same list, so the row index means the same thing in either; the flag
    // tells articlePicked whether to look the article up by reference or by designation.
    m_byRef->onPicked = [this](int r) { articlePicked(r, true); };
    m_byName = new widgets::ListPickDelegate(articles, {{QStringLiteral("DESIGNATION")}, price}, cxGrid1);
    m_byName->onPicked = [this](int r) { articlePicked(r, false); };
    // The same column that articlePicked compares with the line's ID_ART.
    for (widgets::ListPickDelegate* d : {m_byRef, m_byName})
        d->setKey(QStringLiteral("ID_ARTICLE"));
    cxGrid1->setItemDelegateForColumn(0, m_byRef);
    cxGrid1->setItemDelegateForColumn(1, m_byName);
    cxGrid1->horizontalHeader()->resizeSection(1, 240);
    main->addWidget(cxGrid1, 1);

    auto* bottom = new QHBoxLayout;
    main->addLayout(bottom);
    cxGrid2 = new DatasetGrid(rules::PIED_PROFORMA(m_dm), m_ui, this);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2->setColumns({GridColumn::plain("TAUX", QStringLiteral("TAUX")),
                         GridColumn::plain("HT", QStringLiteral("TOTAL H.T.")),
                         GridColumn::plain("TVA", QStringLiteral("TOTAL T.V.A.")),
                         GridColumn::plain("TCC", QStringLiteral("TOTAL T.T.C."))});
    cxGrid2->setReadOnly(true);
    // A disabled widget takes no focus in Qt, so the footer stays out of the tab order as well as
    // being read-only.
    cxGrid2->setEnabled(false);
    bottom->addWidget(cxGrid2, 1);
    auto* side = new QGridLayout;
    bottom->addLayout(side);
    OBS = m_binder->memo(QStringLiteral("OBS"), this);
    OBS->setObjectName(QStringLiteral("OBS"));
    TX_REM = line("TX_REM", "TAUX_REMISE");
    REMISE = line("REMISE", "REMISE");
    TOTAL_TTC = total("TOTAL_TTC");
    TIMBRE = total("TIMBRE");
    AUTRES_TAXES = total("AUTRES_TAXES");
    TOTAL_FACTURE = total("TOTAL_FACTURE");
    int r = 0;
    // Caption and box share row r; the increment happens in the second call, once the caption is
    // placed.
    const auto sideRow = [&](const char* caption, QWidget* w) {
        side->addWidget(new QLabel(QString::fromUtf8(caption), this), r, 0);
        side->addWidget(w, r++, 1);
    };
    sideRow("Taux remise", TX_REM);
    sideRow("Remise", REMISE);
    sideRow("TOTAL T.T.C.", TOTAL_TTC);
    sideRow("TIMBRE", TIMBRE);
    sideRow("AUTRES TAXES", AUTRES_TAXES);
    sideRow("TOTAL FACT.", TOTAL_FACTURE);
    bottom->addWidget(OBS, 1);

    auto* buttons = new QHBoxLayout;
    main->addLayout(buttons);
    cxButton4 = new QPushButton(QStringLiteral("Ajouter un nouveau article"), this);
    cxButton4->setObjectName(QStringLiteral("cxButton4"));
    cxButton5 = new QPushButton(QStringLiteral("Valider"), this);
    cxButton5->setObjectName(QStringLiteral("cxButton5"));
    cxButton2 = new QPushButton(QStringLiteral("Annuler"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    buttons->addWidget(cxButton4);
    buttons->addStretch(1);
    buttons->addWidget(cxButton5);
    buttons->addWidget(cxButton2);
    connect(cxButton5, &QPushButton::clicked, this, &TEDIT_PROFORMA::cxButton5Click);
    connect(cxButton2, &QPushButton::clicked, this, &TEDIT_PROFORMA::cancelEntry);
    connect(cxButton4, &QPushButton::clicked, this, &TEDIT_PROFORMA::cxButton4Click);
    addCancelControl(cxButton2);

    // Each box's check when the user leaves it.
    bindField(documents::EntryField::Number, NUM_FACT);
    bindField(documents::EntryField::Date, DATE_FACT);
    bindField(documents::EntryField::Customer, Client);
    watchCheck(NUM_FACT, [this] { return m_entry->numberCheck(); });
    watchCheck(BIS, [this] { return m_entry->numberCheck(); });
    watchCheck(DATE_FACT, [this] { return m_entry->dateCheck(); });
    watchCheck(Client, [this] { return m_entry->customerCheck(); });
    // Leaving any of these four boxes runs the same paymentModeExit step, not just the payment
    // mode, and the totals are shown again afterwards. The casts give the braced list a single
    // element type.
    for (QWidget* box : {static_cast<QWidget*>(REGLEMENT), static_cast<QWidget*>(CHAUFFEUR),
                         static_cast<QWidget*>(MATRICULE), static_cast<QWidget*>(DESTINATION)})
        watchBox(box, {}, [this] {
            guarded([&] {
                m_entry->paymentModeExit();
                refreshTotals();
            });
        });
    // No entry step is tied to these boxes; leaving one just shows the amounts again, for instance
    // after a new discount rate in TX_REM.
    for (QWidget* box : {static_cast<QWidget*>(TX_REM), static_cast<QWidget*>(REMISE),
                         static_cast<QWidget*>(OBS), static_cast<QWidget*>(DEPOT)})
        watchBox(box, {}, [this] { refreshTotals(); });

    LineKeys keys;
    keys.append = true;
    keys.enterThroughColumns = true;
    keys.escapeCancelsLine = true;
    keys.lastColumnEnter = [this] { lastColumnEnter(); };
    // The entry prepares the appended line before the cursor moves to its article column, so
    // typing starts on a line that lineAppended has already handled.
    keys.appended = [this] {
        guarded([&] {
            m_entry->lineAppended();
            refreshTotals();
        });
        cxGrid1->focusColumn(QStringLiteral("ID_ART"));
    };
    setLineKeys(*cxGrid1, keys);
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), cxGrid1);
    // Lets F1 work while a cell editor inside the grid has the focus, and not just when the grid
    // itself has it.
    f1->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f1, &QShortcut::activated, this, [this] { fullDesignation(); });
}

void TEDIT_PROFORMA::fullDesignation()
{
    data::Dataset& lines = m_dm.ds(QStringLiteral("LIGNES_PROFORMA"));
    // Without an open dataset, a current line and an article on it there is nothing to describe,
    // so F1 does nothing.
    if (!lines.isActive() || lines.recNo() < 0 || lines.field(QStringLiteral("ID_ART")).isNull())
        return;
    // Writes the cell being typed before the dialog opens on the same lines dataset.
    cxGrid1->commitOpenEditor();
    widgets::TFULL_DESIGNATION designation(m_dm, m_ui, lines, this);
    designation.FULL_DESIGNATION_VENTE->setVisible(true);
    showModal(designation);
    // Repaints the lines, since the dialog worked on the dataset this grid displays.
    cxGrid1->viewport()->update();
}

void TEDIT_PROFORMA::FormShow()
{
    // The entry reference is shown only to a company costing by entry reference.
    if (documents::companySwitch(m_dm, QStringLiteral("TAUX_IFU")) != 2) {
        cxGrid1->setColumnHidden(3, true);
        cxGrid1->horizontalHeader()->resizeSection(1, 300);
    }
    refreshTotals();
}

// Shows the amounts again without calculating them: the money labels are redrawn, then the bound
// boxes are reloaded. Call it after the entry or a field change, once the datasets hold the new
// values.
void TEDIT_PROFORMA::refreshTotals()
{
    showMoneyLabels();
    m_binder->reload(false);
}

void TEDIT_PROFORMA::cxGrid1Enter()
{
    guarded([&] {
        // Flushed first, so that gridEnter checks what was just typed in the header and not the
        // older dataset values. When followCheck refuses, the window is not marked as being in the
        // lines and the cursor is not sent to the article column.
        m_binder->flush();
        if (!followCheck(m_entry->gridEnter()))
            return;
        setInLinesGrid(true);
        cxGrid1->focusColumn(QStringLiteral("ID_ART"));
    });
}

void TEDIT_PROFORMA::cxGrid1Exit()
{
    setInLinesGrid(false);
    guarded([&] {
        // Pickers still open are committed before gridExit, so a choice made just before leaving
        // the grid is part of the line that the entry closes. The totals come last because both
        // steps can change the amounts.
        m_byRef->commitOpen();
        m_byName->commitOpen();
        m_entry->gridExit();
        refreshTotals();
    });
}

// Applies row `row` of ARTICLES_PROFORMA to the current line. For example, on a line with ID_ART
// 12 and a typed price of 90, choosing article 12 again returns early and keeps 90, while choosing
// article 15 passes that article's PRIX_HT to the entry. The null test matters because an empty
// ID_ART converts to 0 and could equal an id that reads as 0.
void TEDIT_PROFORMA::articlePicked(int row, bool byReference)
{
    guarded([&] {
        const Dataset& list = m_dm.ds(QStringLiteral("ARTICLES_PROFORMA"));
        const auto cell = [&](const char* column) {
            const data::Field* f = list.findField(QLatin1String(column));
            return f ? list.valueAt(row, f->index()) : QVariant();
        };
        Dataset& s = linesOf(m_dm);
        // A drop-down left on the line's own article changes nothing (the price typed stays).
        if (!s.field(QStringLiteral("ID_ART")).isNull() &&
            s.field(QStringLiteral("ID_ART")).value().toLongLong() == cell("ID_ARTICLE").toLongLong())
            return;
        // An edit already under way is continued rather than started again.
        if (!s.isEditing())
            s.edit();
        const Money price = moneyFromVariant(cell("PRIX_HT"));
        // The entry receives the text of the chosen column and the list price, not the article's
        // id.
        if (byReference)
            m_entry->pickByRef(cell("REF").toString(), price);
        else
            m_entry->pickByDesignation(cell("DESIGNATION").toString(), price);
    });
}

void TEDIT_PROFORMA::lastColumnEnter()
{
    guarded([&] {
        // The callback disregards its argument and returns true once lineDone has run and the
        // totals are shown.
        askNewLine({cxGrid1,
                    [this](bool) {
                        m_entry->lineDone();
                        refreshTotals();
                        return true;
                    },
                    true, QStringLiteral("ID_ART"), false, TX_REM});
    });
}

void TEDIT_PROFORMA::cxButton4Click()
{
    // Checked before anything is appended, so a user without the add right leaves the articles
    // dataset untouched.
    if (!rightsFor(masterdata::screens::Articles).ajouter) {
        m_ui.warn(QString::fromUtf8(kNoRights));
        return;
    }
    guarded([&] {
        // The article is kept even if the proforma is given up: it is saved on its own, and the
        // proforma's lines stay pending for its "Valider" or "Annuler".
        const masterdata::OwnArticleSave ownSave(m_dm);
        Dataset& articles = documents::opened(m_dm.ARTICLES());
        articles.append();
        articles.field(QStringLiteral("GESTION_STOCK")).setValue(1);
        articles.field(QStringLiteral("BLOCKER")).setValue(0);
        articles.field(QStringLiteral("PEREMPTION")).setValue(0);
        articles.field(QStringLiteral("MATIERE")).setValue(3);
        articles.field(QStringLiteral("IMPORTATION")).setValue(0);
        // The unit and the family start from whichever row is current in their own lists.
        articles.field(QStringLiteral("ID_UNITE"))
            .setValue(documents::currentValue(m_dm.ds("UNITES"), QStringLiteral("ID_UNITE")));
        articles.field(QStringLiteral("ID_FAMILLE"))
            .setValue(documents::currentValue(m_dm.ds("FAMILLES_ARTICLES"), QStringLiteral("ID_FAMILLE")));
        // Stays null when the context has no factory for the form; the record appended above is
        // then dropped by the cancel below.
        const std::unique_ptr<widgets::Screen> form =
            m_ctx.newArticleForm ? m_ctx.newArticleForm(m_ctx, rightsFor(masterdata::screens::Articles), this)
                                 : nullptr;
        if (form) {
            form->setTag(3);
            showModal(*form);
        }
        // A record still in edit here was not posted by the form, so it is cancelled. This keeps a
        // half-entered article from staying pending in the shared dataset, and it happens while
        // ownSave is still in force.
        if (articles.isEditing())
            articles.cancel();
    });
    cxGrid1->setFocus();
}

void TEDIT_PROFORMA::cxButton5Click()
{
    closeOnSave(
        [&] {
            // The order is required: open pickers write their choice to the line, flush writes the
            // header boxes, and validate then works on complete datasets. Its result is what
            // closeOnSave receives.
            m_byRef->commitOpen();
            m_byName->commitOpen();
            m_binder->flush();
            return m_entry->validate();
        },
        QStringLiteral("Facture proforma enregistrée"));
}

void TEDIT_PROFORMA::cancelDocument()
{
    // Discarded rather than committed, and before the entry cancels, so that an open picker cannot
    // write its choice into lines that are being given up.
    m_byRef->discardOpen();
    m_byName->discardOpen();
    m_entry->cancel();
}

} // namespace vorta::sales::ui
