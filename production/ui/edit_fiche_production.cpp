/*
 * Builds and runs the entry window of one production sheet. Three binders tie the boxes to the
 * sheet header, its product line and the consumption header, while the grid works straight on the
 * consumption lines. Leaving a box runs the matching check of ProductionSheetEntry, then
 * refreshScreen reloads the boxes, the grid total and the state of "Valider" from the entry. The
 * window does no calculation of its own beyond that total. The entry must therefore exist before
 * the widgets are built and must outlive the grid, whose callbacks reach into it.
 */
#include "production/ui/edit_fiche_production.h"

#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/money/format.h"
#include "documents/document_data.h"
#include "stock/other_movement_prints.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/list_pick_delegate.h"
#include "ui_common/lookup_box.h"
#include "ui_common/wait_box.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::production::ui {

using documents::EntryField;
using widgets::GridColumn;

TEDIT_FICHE_PRODUCTION::TEDIT_FICHE_PRODUCTION(const widgets::ScreenContext& context,
                                               const ProductionSheetOpening& opening, QWidget* parent)
    : EntryForm(context, Rights::all(), parent), m_ctx(context), m_opening(opening)
{
    setObjectName(QStringLiteral("TEDIT_FICHE_PRODUCTION"));
    setWindowTitle(QStringLiteral("Edition fiche de production"));
    // Room for the consumption's columns; the boxes alone would open the window too narrow for them.
    resize(1100, 620);
    ProductionSheetSettings settings;
    settings.isNew = opening.isNew;
    settings.variant = opening.variant;
    settings.userName = context.login.userName;
    settings.stockGuard = context.stockGuard;
    settings.dmRef = context.dmRef;
    if (opening.generate)
        // The run reads the bills, the stock and the costs: the user waits for it, and what it found is
        // said once the box is gone.
        settings.generate = [this, generate = opening.generate](const ProductionSheetEntry& entry) {
            widgets::WaitBox wait(this);
            return generate(entry);
        };
    // Created before buildWindow, which dereferences m_entry for its binders, the norms list and
    // the grid. The context's dm and ui and the opening's schema are dereferenced here without a
    // test, so the caller must supply all three.
    m_entry = std::make_unique<ProductionSheetEntry>(*context.dm, *context.ui, *opening.schema, settings);
    m_costsShown = userSeesCosts(*context.dm, context.login.userId);
    buildWindow();
    // Has to follow buildWindow: it hides widgets and rewires the focus path that buildWindow has
    // just set up.
    if (!m_costsShown)
        hideCosts();
    refreshScreen();
}

// The grid is deleted by hand because Qt would otherwise delete it in the base class destructor,
// after m_entry is already gone, while the grid's delegates and focus callbacks still refer to the
// entry. Focus following stops first, so that the focus change caused by deleting the grid does
// not run linesLeft on a window being torn down.
TEDIT_FICHE_PRODUCTION::~TEDIT_FICHE_PRODUCTION()
{
    stopFollowingFocus();
    delete DETAIL_VENTE;
    DETAIL_VENTE = nullptr;
}

void TEDIT_FICHE_PRODUCTION::buildWindow()
{
    TDM& dm = m_dm;
    ProductionSheetEntry& e = *m_entry;
    m_headerBinder = new widgets::DataBinder(e.header(), m_ui, this);
    m_productBinder = new widgets::DataBinder(e.product(), m_ui, this);
    m_consumptionBinder = new widgets::DataBinder(e.consumption(), m_ui, this);
    // One depots dataset feeds both depot boxes, and one products dataset feeds both product
    // boxes.
    data::Dataset& depots = documents::opened(dm.MAGAZINS());
    data::Dataset& products = finishedProducts(dm);

    auto* main = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Edition fiche de production"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    main->addWidget(title);

    auto* boxes = new QGridLayout;
    auto label = [&](const QString& text, int row, int column) {
        auto* l = new QLabel(text, this);
        boxes->addWidget(l, row, column);
        return l;
    };
    auto named = [](QWidget* w, const char* name) { w->setObjectName(QLatin1String(name)); };

    NUM = m_headerBinder->lineEdit(QStringLiteral("NUM_FACT"), this);
    DATE = m_headerBinder->lineEdit(QStringLiteral("DATE_FACT"), this);
    MAGAZIN_PF = new widgets::LookupBox(*m_headerBinder, QStringLiteral("ID_MAGAZIN"), depots,
                                        QStringLiteral("ID_MAG"), QStringLiteral("MAGAZIN"), this);
    m_headerBinder->add(MAGAZIN_PF);
    // The same field name as the box above but another record: this depot belongs to the
    // consumption header, the other to the sheet header. It goes through its own binder, which
    // ValiderClick has to flush as well.
    magazin_mp = new widgets::LookupBox(*m_consumptionBinder, QStringLiteral("ID_MAGAZIN"), depots,
                                        QStringLiteral("ID_MAG"), QStringLiteral("MAGAZIN"), this);
    m_consumptionBinder->add(magazin_mp);
    // REF and PRODUIT are two views of the same ID_ARTICLE, one by reference and one by
    // designation. A choice made in one shows in the other once the product binder is reloaded,
    // and both run the same productExit check.
    REF = new widgets::LookupBox(*m_productBinder, QStringLiteral("ID_ARTICLE"), products,
                                 QStringLiteral("ID_ART"), QStringLiteral("REF"), this);
    PRODUIT = new widgets::LookupBox(*m_productBinder, QStringLiteral("ID_ARTICLE"), products,
                                     QStringLiteral("ID_ART"), QStringLiteral("DESIGNATION"), this);
    Normes = new widgets::LookupBox(*m_productBinder, QStringLiteral("ID_NORME"), e.norms(),
                                    QStringLiteral("ID_CAT_PROD"), QStringLiteral("LIBELLE"), this);
    for (widgets::LookupBox* b : {REF, PRODUIT, Normes})
        m_productBinder->add(b);
    NBRE_PREPARATION = m_productBinder->lineEdit(QStringLiteral("NBRE_PREPARATION"), this);
    PALETTES = m_productBinder->lineEdit(QStringLiteral("PALETTES"), this);
    QTE_PF = m_productBinder->lineEdit(QStringLiteral("QUANTITE"), this);
    QTE_RECETTE = m_productBinder->lineEdit(QStringLiteral("QTE_RECETTE"), this);
    COUT = m_productBinder->lineEdit(QStringLiteral("P_U_DA_AV_REM"), this);
    VALEUR = m_productBinder->lineEdit(QStringLiteral("HT_AVANT_REMISE"), this);
    AUTRES_CHARGES = m_productBinder->lineEdit(QStringLiteral("AUTRES_CHARGES"), this);
    cxDBTextEdit1 = m_productBinder->lineEdit(QStringLiteral("AUTRE_TAXE_U"), this);
    COUT_DINARS = m_productBinder->lineEdit(QStringLiteral("COUT_DINARS"), this);
    for (widgets::DbLineEdit* ro : {COUT, VALEUR, COUT_DINARS})
        ro->setReadOnly(true);
    named(NUM, "NUM");
    named(DATE, "DATE");
    named(MAGAZIN_PF, "MAGAZIN_PF");
    named(magazin_mp, "magazin_mp");
    named(REF, "REF");
    named(PRODUIT, "PRODUIT");
    named(Normes, "Normes");
    named(NBRE_PREPARATION, "NBRE_PREPARATION");
    named(PALETTES, "PALETTES");
    named(QTE_PF, "QTE_PF");
    named(QTE_RECETTE, "QTE_RECETTE");
    named(COUT, "COUT");
    named(VALEUR, "VALEUR");
    named(AUTRES_CHARGES, "AUTRES_CHARGES");
    named(cxDBTextEdit1, "cxDBTextEdit1");
    named(COUT_DINARS, "COUT_DINARS");

    label(QStringLiteral("N° Fiche"), 0, 0);
    boxes->addWidget(NUM, 0, 1);
    label(QStringLiteral("Date"), 0, 2);
    boxes->addWidget(DATE, 0, 3);
    label(QStringLiteral("Dépôt P.F."), 0, 4);
    boxes->addWidget(MAGAZIN_PF, 0, 5);
    label(QStringLiteral("M.P."), 0, 6);
    boxes->addWidget(magazin_mp, 0, 7);
    label(QStringLiteral("Produit fini"), 1, 0);
    boxes->addWidget(REF, 1, 1);
    boxes->addWidget(PRODUIT, 1, 2, 1, 3);
    label(QStringLiteral("Norme"), 1, 5);
    boxes->addWidget(Normes, 1, 6, 1, 2);
    LabelPreparation = label(QStringLiteral("Préparation"), 2, 0);
    boxes->addWidget(NBRE_PREPARATION, 2, 1);
    LabelPalettes = label(QStringLiteral("Palettes"), 2, 2);
    boxes->addWidget(PALETTES, 2, 3);
    label(QStringLiteral("Quantité"), 2, 4);
    boxes->addWidget(QTE_PF, 2, 5);
    label(QStringLiteral("Qte / Recette"), 2, 6);
    boxes->addWidget(QTE_RECETTE, 2, 7);
    // Labels put in m_costLabels disappear for users who may not see costs. A new cost box needs
    // its label added here and its widget added to the list in hideCosts; "Charges/Unité" is left
    // out because its box stays in use there.
    m_costLabels << label(QStringLiteral("Cout"), 3, 0);
    boxes->addWidget(COUT, 3, 1);
    m_costLabels << label(QStringLiteral("Valeur M.P."), 3, 2);
    boxes->addWidget(VALEUR, 3, 3);
    main->addLayout(boxes);

    // The batches box follows the variant given at opening, the pallets box follows the entry.
    // Hidden boxes are still created and bound, so the rest of the code can use them without a
    // null test.
    LabelPreparation->setVisible(m_opening.variant == 1);
    NBRE_PREPARATION->setVisible(m_opening.variant == 1);
    LabelPalettes->setVisible(e.usesPallets());
    PALETTES->setVisible(e.usesPallets());
    if (!e.isNew()) {
        // The product of a stored sheet is what its consumption was made for.
        REF->setEnabled(false);
        PRODUIT->setEnabled(false);
    }

    // Creates gridTitle, DETAIL_VENTE and the footer, which the next three lines put in the
    // layout; called later, those pointers would still be null.
    buildGrid();
    main->addWidget(gridTitle);
    main->addWidget(DETAIL_VENTE, 1);
    main->addWidget(DETAIL_VENTEFooter);

    auto* charges = new QHBoxLayout;
    auto chargeLabel = [&](const QString& text) {
        auto* l = new QLabel(text, this);
        charges->addWidget(l);
        return l;
    };
    m_costLabels << chargeLabel(QStringLiteral("Charges"));
    charges->addWidget(AUTRES_CHARGES);
    chargeLabel(QStringLiteral("Charges/Unité"));
    charges->addWidget(cxDBTextEdit1);
    m_costLabels << chargeLabel(QStringLiteral("Total cout"));
    charges->addWidget(COUT_DINARS);
    main->addLayout(charges);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->hide();
    main->addWidget(ProgressBar);

    auto* buttons = new QHBoxLayout;
    Valider = new QPushButton(QStringLiteral("Valider"), this);
    Valider->setObjectName(QStringLiteral("Valider"));
    Annuler = new QPushButton(QStringLiteral("Annuler"), this);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    for (QPushButton* b : {Valider, Annuler}) {
        // In a dialog, Qt lets Enter press an auto-default button. With this off, Enter in a box
        // does not store the sheet or give it up.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    main->addLayout(buttons);
    connect(Valider, &QPushButton::clicked, this, &TEDIT_FICHE_PRODUCTION::ValiderClick);
    connect(Annuler, &QPushButton::clicked, this, &TEDIT_FICHE_PRODUCTION::AnnulerClick);
    addCancelControl(Annuler);

    // The chain is built from neighbouring pairs: 19 widgets give 18 setTabOrder calls, starting
    // with NUM to DATE. QTE_RECETTE and cxDBTextEdit1 come after "Annuler" here, and hideCosts
    // moves them forward when the grid and the costs are hidden.
    QWidget* order[] = {NUM,     DATE,        MAGAZIN_PF,       magazin_mp,     REF,
                        PRODUIT, Normes,      NBRE_PREPARATION, PALETTES,       QTE_PF,
                        COUT,    VALEUR,      DETAIL_VENTE,     AUTRES_CHARGES, Valider,
                        Annuler, COUT_DINARS, QTE_RECETTE,      cxDBTextEdit1};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    followChanges(e.header());
    followChanges(e.product());
    followChanges(e.lines());
    // Gives the entry's abstract fields their boxes, so that the focus named by a check result can
    // be turned into a widget. Amount stands for the charges box, which followed() handles apart
    // when it is hidden.
    bindField(EntryField::Date, DATE);
    bindField(EntryField::Depot, MAGAZIN_PF);
    bindField(EntryField::SourceDepot, magazin_mp);
    bindField(EntryField::Product, PRODUIT);
    bindField(EntryField::Norm, Normes);
    bindField(EntryField::Pallets, PALETTES);
    bindField(EntryField::Quantity, QTE_PF);
    bindField(EntryField::Amount, AUTRES_CHARGES);

    // The empty first callback means that nothing runs on entering the box; the second one runs
    // the entry's check on leaving it.
    watchBox(DATE, {}, [this] { followed([this] { return m_entry->dateExit(); }); });
    watchBox(MAGAZIN_PF, {}, [this] { followed([this] { return m_entry->finishedDepotExit(); }); });
    watchBox(magazin_mp, {}, [this] { followed([this] { return m_entry->materialsDepotExit(); }); });
    for (widgets::LookupBox* b : {REF, PRODUIT})
        watchBox(b, {}, [this] { followed([this] { return m_entry->productExit(); }); });
    watchBox(Normes, {}, [this] { followed([this] { return m_entry->normExit(); }); });
    // The typed pallets are flushed to the product line first, since palletsExit takes no argument
    // and works from the data. The reload then shows what it changed, and the focus goes on to the
    // quantity.
    watchBox(PALETTES, {}, [this] {
        guarded([&] {
            m_productBinder->flush();
            m_entry->palletsExit();
        });
        m_productBinder->reload(false);
        sendFocus(QTE_PF);
    });
    // These three boxes share one pair of checks: quantityEnter on the way in and quantityExit on
    // the way out. Other boxes have only an exit check, so a new box that influences the generated
    // consumption belongs in this list.
    for (widgets::DbLineEdit* b : {QTE_PF, QTE_RECETTE, NBRE_PREPARATION}) {
        watchBox(
            b,
            [this] {
                guarded([&] { m_entry->quantityEnter(); });
                refreshScreen();
            },
            [this] { followed([this] { return m_entry->quantityExit(); }); });
        b->installEventFilter(this);
    }
    // The total charge and the charge per unit share chargesExit. The flush comes first so that
    // the check sees the figure just typed and not the previous one.
    for (widgets::DbLineEdit* b : {AUTRES_CHARGES, cxDBTextEdit1})
        watchBox(b, {}, [this] {
            guarded([&] {
                m_productBinder->flush();
                m_entry->chargesExit();
            });
            refreshScreen();
        });
    followLinesGrid(
        DETAIL_VENTE, [this] { linesEntered(); }, [this] { linesLeft(); });
}

// Builds the consumption grid in one of two forms, chosen by the entry's lot mode: materials
// picked by lot, or by article alone. Both forms share one column list and differ in the columns
// hidden and the picker installed.
void TEDIT_FICHE_PRODUCTION::buildGrid()
{
    TDM& dm = m_dm;
    ProductionSheetEntry& e = *m_entry;
    stock::ensureOtherMovementQueries(dm);
    data::Dataset& articles = documents::opened(dm.ds(QStringLiteral("PRODUIT_ACHAT_LOCAL")));
    data::Dataset& units = documents::opened(dm.ds(QStringLiteral("UNITES")));
    gridTitle = new QLabel(QStringLiteral("Fiche de consommation matière première et emballage"), this);
    DETAIL_VENTE = new widgets::DatasetGrid(e.lines(), m_ui, this);
    DETAIL_VENTE->setObjectName(QStringLiteral("DETAIL_VENTE"));
    // The column positions matter: the read-only list, the hiding loops, the delegates and
    // focusMaterial all refer to them by number. 0 to 2 are the lot's reference, designation and
    // entry reference, 3 and 4 the plain reference and designation, 5 to 12 run from unit to
    // value. Inserting a column means renumbering all those places.
    QList<GridColumn> columns{
        GridColumn::lookup(QStringLiteral("ID_ARTICLE"), QStringLiteral("REF"), articles,
                           QStringLiteral("ID_ART"), QStringLiteral("REF")),
        GridColumn::lookup(QStringLiteral("ID_ARTICLE"), QStringLiteral("DESIGNATION"), articles,
                           QStringLiteral("ID_ART"), QStringLiteral("DESIGNATION")),
        GridColumn::plain(QStringLiteral("REF_ENTREE"), QStringLiteral("REF ENTREE")),
        GridColumn::lookup(QStringLiteral("ID_ARTICLE"), QStringLiteral("REF"), articles,
                           QStringLiteral("ID_ART"), QStringLiteral("REF")),
        GridColumn::lookup(QStringLiteral("ID_ARTICLE"), QStringLiteral("DESIGNATION"), articles,
                           QStringLiteral("ID_ART"), QStringLiteral("DESIGNATION")),
        GridColumn::lookup(QStringLiteral("ID_UNITE"), QStringLiteral("UNITE"), units,
                           QStringLiteral("ID_UNITE"), QStringLiteral("UNITE")),
        GridColumn::check(QStringLiteral("PROD_STRICT"), QStringLiteral("OBLIG.")),
        GridColumn::plain(QStringLiteral("STOCK"), QStringLiteral("STOCK")),
        GridColumn::plain(QStringLiteral("QUANTITE_NECESSAIRE"), QStringLiteral("QTE NES.")),
        GridColumn::plain(QStringLiteral("DECHETS"), QStringLiteral("DECHETS")),
        GridColumn::plain(QStringLiteral("QUANTITE"), QStringLiteral("QTE")),
        GridColumn::plain(QStringLiteral("PRIX_UNITAIRE"), QStringLiteral("COUT")),
        GridColumn::plain(QStringLiteral("HT"), QStringLiteral("VALEUR"))};
    // Entry reference, plain designation, unit, stock, needed quantity and value are display only.
    // That leaves the material columns 0, 1 and 3, the mandatory tick, the waste, the quantity and
    // the unit cost open to typing.
    for (int c : {2, 4, 5, 7, 8, 12})
        columns[c].editable = false;
    DETAIL_VENTE->setColumns(columns);
    // Read once, while the window is built: hidden columns and pickers are not changed afterwards,
    // so the mode has to stay the same for as long as the window is open.
    const bool lots = e.lotMode();
    for (int c : {0, 1, 2})
        DETAIL_VENTE->setColumnHidden(c, !lots);
    for (int c : {3, 4})
        DETAIL_VENTE->setColumnHidden(c, lots);
    DETAIL_VENTE->setAppending(true);
    setLineKeys(*DETAIL_VENTE, {true, QString(), true, true, {}, [this] { focusMaterial(); }});

    // The pickers: the materials of the depot at the sheet's date, or its lots.
    auto pickedBy = [this](widgets::ListPickDelegate* pick) {
        // The row is a position in the list the picker is showing, so list and row are handed to
        // the entry together. The callback is stored in the delegate itself, which makes capturing
        // its pointer sound.
        pick->onPicked = [this, pick](int row) {
            guarded([&] { m_entry->pickMaterial(pick->list(), row); });
        };
    };
    if (lots) {
        // Two separate delegates, as reference and designation can both open the list. They are
        // children of the grid because setItemDelegateForColumn does not take ownership.
        for (int c : {0, 1}) {
            auto* pick = new widgets::ListPickDelegate(
                [this]() -> data::Dataset& { return m_entry->picker(); },
                widgets::plainColumns({QStringLiteral("REF"), QStringLiteral("DESIGNATION"),
                                       QStringLiteral("STOCK"), QStringLiteral("COUT"),
                                       QStringLiteral("PRIX"), QStringLiteral("REF_ENTREE")}),
                DETAIL_VENTE);
            // The key column differs by mode: ID_ART in the lot list, ID_ARTICLE in the other one.
            pick->setKey(QStringLiteral("ID_ART"));
            // Two lots of one article share the same ID_ART, so the key alone would not tell them
            // apart; the current line's entry reference is read at the moment it is asked for.
            pick->setEntryReference(QStringLiteral("REF_ENTREE"), [this] {
                return m_entry->lines().field(QStringLiteral("REF_ENTREE")).asString();
            });
            pickedBy(pick);
            DETAIL_VENTE->setItemDelegateForColumn(c, pick);
        }
    } else {
        auto* pick = new widgets::ListPickDelegate(
            [this]() -> data::Dataset& { return m_entry->picker(); },
            widgets::plainColumns(
                {QStringLiteral("REF"), QStringLiteral("DESIGNATION"), QStringLiteral("STOCK")}),
            DETAIL_VENTE);
        pick->setKey(QStringLiteral("ID_ARTICLE"));
        pickedBy(pick);
        // Column 3 alone gets the picker, since the designation in column 4 is read-only in this
        // mode.
        DETAIL_VENTE->setItemDelegateForColumn(3, pick);
    }
    // The quantity left: the stock guard of the line.
    connect(DETAIL_VENTE, &widgets::DatasetGrid::editSubmitted, this, [this](const QString& field) {
        // Edits of other columns skip both the stock check and the refresh.
        if (field != QLatin1String("QUANTITE"))
            return;
        // A refused quantity brings the cursor back to the same cell. The refresh after it runs
        // either way, so the total under the grid follows the edit.
        guarded([&] {
            if (!m_entry->lineQuantityLeft().ok)
                DETAIL_VENTE->focusColumn(QStringLiteral("QUANTITE"));
        });
        refreshScreen();
    });
    DETAIL_VENTEFooter = new QLabel(this);
    DETAIL_VENTEFooter->setObjectName(QStringLiteral("DETAIL_VENTEFooter"));
    DETAIL_VENTEFooter->setAlignment(Qt::AlignRight);
}

void TEDIT_FICHE_PRODUCTION::hideCosts()
{
    for (QLabel* l : m_costLabels)
        l->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{COUT, VALEUR, AUTRES_CHARGES, COUT_DINARS, gridTitle,
                                                      DETAIL_VENTE, DETAIL_VENTEFooter})
        w->hide();
    // The quantity leads to the recipe's quantity, and that one to the charge per unit, rather than
    // past the hidden boxes to "Annuler", so that leaving them by Enter or Tab runs the generator.
    routeEnter(QTE_PF, QTE_RECETTE);
    setTabOrder(QTE_PF, QTE_RECETTE);
    // With both calls the path is QTE_PF, QTE_RECETTE, cxDBTextEdit1, in place of the QTE_PF to
    // COUT step laid down in buildWindow.
    setTabOrder(QTE_RECETTE, cxDBTextEdit1);
    // Keeps the width and asks for a low window, now that the grid is gone; the layout's minimum
    // height still applies if it is larger.
    resize(width(), 150);
}

// Common path of the exit checks that return a result: run the check, show what it changed, then
// move the focus where the result says.
void TEDIT_FICHE_PRODUCTION::followed(const std::function<documents::CheckResult()>& check)
{
    guarded([&] {
        const documents::CheckResult result = check();
        // Has to come before the focus is moved, because it sets whether "Valider" is enabled,
        // which is tested below. The visibility test uses isVisibleTo, which tells a box hidden on
        // purpose from one whose window is merely not shown yet.
        refreshScreen();
        // After the consumption is written the focus goes to the charges, or to "Valider" where the
        // charges are out of sight.
        if (result.ok && result.focus == EntryField::Amount && !AUTRES_CHARGES->isVisibleTo(this)) {
            // A disabled button cannot take the focus, so in that case the focus is left where it
            // is.
            if (Valider->isEnabled())
                sendFocus(Valider);
            return;
        }
        followCheck(result);
    });
    // Runs again outside the guarded part, so the screen also matches the data when the check
    // stopped before the refresh above.
    refreshScreen();
}

void TEDIT_FICHE_PRODUCTION::refreshScreen()
{
    Valider->setEnabled(m_entry->canValidate());
    m_headerBinder->reload(false);
    m_productBinder->reload(false);
    m_consumptionBinder->reload(false);
    // The footer is null until buildGrid has run. The total is read by row and column index, which
    // leaves the current line where it is: lines of 120.50 and 30.25 add up to 150.75. An inactive
    // dataset is not read at all.
    if (DETAIL_VENTEFooter) {
        Money total;
        data::Dataset& s = m_entry->lines();
        if (s.isActive()) {
            const int ht = s.field(QStringLiteral("HT")).index();
            for (int row = 0; row < s.recordCount(); ++row)
                total += moneyFromVariant(s.valueAt(row, ht));
        }
        DETAIL_VENTEFooter->setText(formatNumber(total, QStringLiteral("0,0.00")));
    }
}

void TEDIT_FICHE_PRODUCTION::linesEntered()
{
    guarded([&] {
        // The product boxes are flushed before gridEnter so that it works on the quantities as
        // typed. If gridEnter throws, the grid is not marked as entered and no line is appended.
        m_productBinder->flush();
        m_entry->gridEnter();
        setInLinesGrid(true);
        // An empty consumption gets a first line, otherwise there would be no cell for
        // focusMaterial to go to.
        if (m_entry->lines().isEmpty())
            m_entry->lines().append();
        focusMaterial();
    });
    refreshScreen();
}

void TEDIT_FICHE_PRODUCTION::focusMaterial()
{
    // The material's picker: the lot's reference, or the average-cost one.
    const int row = std::max(0, m_entry->lines().recNo());
    // A negative record number is raised to 0, so -1 gives the first row. The column is 0 with
    // lots and 3 without, the first visible column in each mode and one that carries a picker.
    DETAIL_VENTE->setCurrentIndex(DETAIL_VENTE->model()->index(row, m_entry->lotMode() ? 0 : 3));
}

void TEDIT_FICHE_PRODUCTION::linesLeft()
{
    // Cleared outside the guarded call, so the mark is gone whatever gridExit does.
    setInLinesGrid(false);
    guarded([&] { m_entry->gridExit(); });
    refreshScreen();
}

bool TEDIT_FICHE_PRODUCTION::eventFilter(QObject* watched, QEvent* event)
{
    // F (either case) in the quantity boxes gives the sheet up, as "Annuler" does.
    if (event->type() == QEvent::KeyPress && (watched == QTE_PF || watched == QTE_RECETTE)) {
        // The cast holds because the event type was tested as KeyPress just before.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F) {
            cancelEntry();
            // Returning true swallows the key, so the letter does not reach a box of a sheet being
            // given up.
            return true;
        }
    }
    return EntryForm::eventFilter(watched, event);
}

void TEDIT_FICHE_PRODUCTION::ValiderClick()
{
    closeOnCheckedSave([&] {
        // Text still sitting in the boxes is written to all three records before save, which reads
        // the data and not the widgets. A flush added after save would come too late for the
        // stored sheet.
        m_headerBinder->flush();
        m_productBinder->flush();
        m_consumptionBinder->flush();
        const documents::CheckResult saved = m_entry->save();
        // After a refusal the window is brought back in line with the entry's data, including the
        // state of "Valider".
        if (!saved.ok)
            refreshScreen();
        // The one place that sets the mark; the opener reads it through stored() to tell a stored
        // sheet from one given up.
        if (saved.ok)
            m_stored = true;
        return saved;
    });
}

void TEDIT_FICHE_PRODUCTION::cancelDocument()
{
    // The window keeps no copy of the old values; undoing the sheet is entirely the entry's work.
    m_entry->cancel();
}

} // namespace vorta::production::ui
