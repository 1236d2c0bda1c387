/*
 * Lays out the entry form of an extraction or derived-product sheet and passes the user's actions
 * to m_entry, which owns the datasets, the checks and the saving. Header boxes write through
 * m_headerBinder, while the two grids work directly on the outputs and consumption datasets.
 * Leaving a watched box flushes the typed text, runs the matching check, redraws the screen and
 * then follows the check's result. Valider and Imprimer share saveSheet, and the derived variant
 * shows neither Imprimer nor Recalcul.
 */
#include "production/ui/fiche_prod_extraction.h"

#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "documents/document_data.h"
#include "production/extraction_list.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/lookup_box.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::production::ui {

using documents::EntryField;
using widgets::GridColumn;

namespace {

// The products a sheet yields (articles of kind 4 or 6) and the raw materials it consumes (2 or 6).
data::Dataset& extractionPicks(TDM& dm, const char* name, const char* kinds)
{
    // The query is registered once per data module and reused by later calls, so kinds counts only
    // the first time a name is used; another set of kinds needs another name. The text goes into
    // the SQL as it stands: "2, 6" gives "where MATIERE in (2, 6)". An article of kind 6 therefore
    // appears in both lists.
    if (!dm.hasDataset(QLatin1String(name)))
        dm.addDataset(QLatin1String(name), TDM::On::Company,
                      {QStringLiteral("select ID_ART, REF, DESIGNATION, ID_UNITE from ARTICLES"),
                       QStringLiteral("where MATIERE in (%1)").arg(QLatin1String(kinds)),
                       QStringLiteral("order by DESIGNATION")});
    return documents::opened(dm.ds(QLatin1String(name)));
}

Money columnSum(const data::Dataset& d, const QString& field)
{
    // Adds up the rows held in memory, so lines not yet stored count too. Values are read by row
    // and column index, which leaves the dataset's current row where it is. A closed dataset gives
    // the initial total instead of an error.
    Money total;
    if (!d.isActive())
        return total;
    const int column = d.field(field).index();
    for (int row = 0; row < d.recordCount(); ++row)
        total += moneyFromVariant(d.valueAt(row, column));
    return total;
}

} // namespace

TFICHE_PROD_EXTRACTION::TFICHE_PROD_EXTRACTION(const widgets::ScreenContext& context,
                                               const documents::DocumentSchema& schema, bool isNew,
                                               QWidget* parent, std::function<void()> print, int variant)
    : EntryForm(context, Rights::all(), parent), m_ctx(context), m_print(std::move(print))
{
    setObjectName(QStringLiteral("TFICHE_PROD_EXTRACTION"));
    setWindowTitle(QString::fromUtf8(kExtractionEntryTitle));
    resize(1100, 640);
    // m_entry has to exist before buildWindow, which binds every box and grid to its datasets, and
    // refreshScreen comes last because it writes into the widgets built there. The print callback
    // may be empty; the derived-product screen passes none.
    ExtractionEntrySettings settings;
    settings.isNew = isNew;
    settings.variant = variant;
    settings.userName = context.login.userName;
    m_entry = std::make_unique<ExtractionSheetEntry>(*context.dm, *context.ui, schema, settings);
    buildWindow();
    refreshScreen();
}

TFICHE_PROD_EXTRACTION::~TFICHE_PROD_EXTRACTION()
{
    // Members such as m_entry are destroyed before Qt deletes the child widgets. A focus change
    // during that time would otherwise run a check on an entry that is already gone.
    stopFollowingFocus();
}

// Works in three stages: the datasets are opened, the widgets are laid out over them, and the
// checks are connected at the end, when every widget they refer to exists.
void TFICHE_PROD_EXTRACTION::buildWindow()
{
    TDM& dm = m_dm;
    ExtractionSheetEntry& e = *m_entry;
    m_headerBinder = new widgets::DataBinder(e.header(), m_ui, this);
    data::Dataset& depots = documents::opened(dm.MAGAZINS());
    data::Dataset& materials = extractionPicks(dm, "MP_EXTRACTION", "2, 6");
    data::Dataset& products = extractionPicks(dm, "PF_EXTRACTION", "4, 6");
    data::Dataset& norms = documents::opened(dm.ds(QStringLiteral("normes")));
    data::Dataset& articles = documents::opened(dm.ARTICLES());
    data::Dataset& units = documents::opened(dm.ds(QStringLiteral("UNITES")));

    auto* main = new QVBoxLayout(this);
    auto* boxes = new QGridLayout;
    auto label = [&](const char* text, int row, int column) {
        boxes->addWidget(new QLabel(QString::fromUtf8(text), this), row, column);
    };
    // The number is shown but cannot be typed, which is also why NUM has no place in the tab order
    // below.
    NUM = m_headerBinder->lineEdit(QStringLiteral("NUM_FACT"), this);
    NUM->setReadOnly(true);
    DATE = m_headerBinder->lineEdit(QStringLiteral("DATE_FACT"), this);
    // One depot list serves two header fields: ID_DEPART is where the material is taken from,
    // ID_MAGAZIN where the products go.
    MAGAZIN_MP = new widgets::LookupBox(*m_headerBinder, QStringLiteral("ID_DEPART"), depots,
                                        QStringLiteral("ID_MAG"), QStringLiteral("MAGAZIN"), this);
    MAGAZIN_PF = new widgets::LookupBox(*m_headerBinder, QStringLiteral("ID_MAGAZIN"), depots,
                                        QStringLiteral("ID_MAG"), QStringLiteral("MAGAZIN"), this);
    // The header row is shared with other kinds of document, so field names mislead here:
    // ID_DEVISES holds the raw material's article and ID_TYPE_AUTRES_ENTREES the norm.
    MP = new widgets::LookupBox(*m_headerBinder, QStringLiteral("ID_DEVISES"), materials,
                                QStringLiteral("ID_ART"), QStringLiteral("DESIGNATION"), this);
    NORME = new widgets::LookupBox(*m_headerBinder, QStringLiteral("ID_TYPE_AUTRES_ENTREES"), norms,
                                   QStringLiteral("ID_NORME"), QStringLiteral("NORME"), this);
    // The binder makes its line edits itself, but these boxes are created outside it and have to
    // be added by hand.
    for (widgets::LookupBox* b : {MAGAZIN_MP, MAGAZIN_PF, MP, NORME})
        m_headerBinder->add(b);
    // TAUX_CHANGE holds the quantity of raw material on these sheets, not a rate, and
    // TOTAL_AUTRES_HT the other charges.
    QTE_MP = m_headerBinder->lineEdit(QStringLiteral("TAUX_CHANGE"), this);
    AUTRES = m_headerBinder->lineEdit(QStringLiteral("TOTAL_AUTRES_HT"), this);
    const std::pair<QWidget*, const char*> names[] = {
        {NUM, "NUM"}, {DATE, "DATE"},   {MAGAZIN_MP, "MAGAZIN_MP"}, {MAGAZIN_PF, "MAGAZIN_PF"},
        {MP, "MP"},   {NORME, "NORME"}, {QTE_MP, "QTE_MP"},         {AUTRES, "AUTRES"}};
    for (const auto& [w, name] : names)
        w->setObjectName(QLatin1String(name));
    label("N° Fiche", 0, 0);
    boxes->addWidget(NUM, 0, 1);
    label("Date fiche", 0, 2);
    boxes->addWidget(DATE, 0, 3);
    label("Dépôt M.P.", 1, 0);
    boxes->addWidget(MAGAZIN_MP, 1, 1);
    label("Dépôt P.F.", 1, 2);
    boxes->addWidget(MAGAZIN_PF, 1, 3);
    label("Matière première", 2, 0);
    boxes->addWidget(MP, 2, 1);
    label("Norme", 2, 2);
    boxes->addWidget(NORME, 2, 3);
    label("Quantité", 3, 0);
    boxes->addWidget(QTE_MP, 3, 1);
    label("Autres charges", 3, 2);
    boxes->addWidget(AUTRES, 3, 3);
    main->addLayout(boxes);

    enstock = new QLabel(this);
    enstock->setObjectName(QStringLiteral("enstock"));
    enstock->setStyleSheet(QStringLiteral("color: red"));
    main->addWidget(enstock);

    main->addWidget(new QLabel(QString::fromUtf8("Produits finis apèrs extraction"), this));
    DETAIL_ACHAT = new widgets::DatasetGrid(e.outputs(), m_ui, this);
    DETAIL_ACHAT->setObjectName(QStringLiteral("DETAIL_ACHAT"));
    // REF and DESIGNATION are two views of the same ID_ARTICLE, so choosing a product in one
    // column changes the other as well.
    QList<GridColumn> outputs{GridColumn::lookup(QStringLiteral("ID_ARTICLE"), QStringLiteral("REF"),
                                                 products, QStringLiteral("ID_ART"), QStringLiteral("REF")),
                              GridColumn::lookup(QStringLiteral("ID_ARTICLE"), QStringLiteral("DESIGNATION"),
                                                 products, QStringLiteral("ID_ART"),
                                                 QStringLiteral("DESIGNATION")),
                              GridColumn::plain(QStringLiteral("QUANTITE"), QStringLiteral("QTE")),
                              GridColumn::plain(QStringLiteral("P_U_DA_AV_REM"), QStringLiteral("P.U.")),
                              GridColumn::plain(QStringLiteral("HT"), QStringLiteral("H.T.")),
                              GridColumn::plain(QStringLiteral("AUTRES"), QStringLiteral("AUTRES")),
                              GridColumn::plain(QStringLiteral("COUT_DINARS"), QStringLiteral("TOTAL COUT")),
                              GridColumn::plain(QStringLiteral("COUT_ACHAT"), QStringLiteral("COUT U"))};
    // The numbers are positions in the list above, counted from 0: H.T., AUTRES, TOTAL COUT and
    // COUT U. The user can type in columns 0 to 3 only. Adding or moving a column means adapting
    // these positions, and the loop must run before setColumns receives the list.
    for (int c : {4, 5, 6, 7})
        outputs[c].editable = false;
    DETAIL_ACHAT->setColumns(outputs);
    DETAIL_ACHAT->setAppending(true);
    main->addWidget(DETAIL_ACHAT, 1);
    DETAIL_ACHATFooter = new QLabel(this);
    DETAIL_ACHATFooter->setObjectName(QStringLiteral("DETAIL_ACHATFooter"));
    DETAIL_ACHATFooter->setAlignment(Qt::AlignRight);
    main->addWidget(DETAIL_ACHATFooter);

    main->addWidget(
        new QLabel(QString::fromUtf8("Fiche de consommation matière première et emballage"), this));
    DETAIL_VENTE = new widgets::DatasetGrid(e.lines(), m_ui, this);
    DETAIL_VENTE->setObjectName(QStringLiteral("DETAIL_VENTE"));
    // The lines look up their article in ARTICLES rather than in the two filtered picks, so their
    // text does not depend on the article being of a kind offered for choice.
    DETAIL_VENTE->setColumns(
        {GridColumn::lookup(QStringLiteral("ID_ARTICLE"), QStringLiteral("REF"), articles,
                            QStringLiteral("ID_ART"), QStringLiteral("REF")),
         GridColumn::lookup(QStringLiteral("ID_ARTICLE"), QStringLiteral("DESIGNATION"), articles,
                            QStringLiteral("ID_ART"), QStringLiteral("DESIGNATION")),
         GridColumn::lookup(QStringLiteral("ID_UNITE"), QStringLiteral("UNITE"), units,
                            QStringLiteral("ID_UNITE"), QStringLiteral("UNITE")),
         GridColumn::plain(QStringLiteral("QUANTITE"), QStringLiteral("QTE")),
         GridColumn::plain(QStringLiteral("PRIX_UNITAIRE"), QStringLiteral("COUT")),
         GridColumn::plain(QStringLiteral("HT"), QStringLiteral("VALEUR"))});
    // The consumption is the generation's: what the material and packaging really took.
    DETAIL_VENTE->setReadOnly(true);
    // Same stretch as the products grid, so the two share the window's spare height equally.
    main->addWidget(DETAIL_VENTE, 1);
    DETAIL_VENTEFooter = new QLabel(this);
    DETAIL_VENTEFooter->setObjectName(QStringLiteral("DETAIL_VENTEFooter"));
    DETAIL_VENTEFooter->setAlignment(Qt::AlignRight);
    main->addWidget(DETAIL_VENTEFooter);

    auto* buttons = new QHBoxLayout;
    cxButton1 = new QPushButton(QStringLiteral("Valider"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton2 = new QPushButton(QStringLiteral("Imprimer"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));
    Button1 = new QPushButton(QStringLiteral("Recalcul"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Annuler = new QPushButton(QStringLiteral("Annuler"), this);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    // With auto-default off, pressing Enter in a box does not set off one of these buttons in the
    // middle of an entry.
    for (QPushButton* b : {cxButton1, cxButton2, Button1, Annuler}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    cxButton2->setVisible(!e.derived());
    Button1->setVisible(!e.derived());
    main->addLayout(buttons);
    connect(cxButton1, &QPushButton::clicked, this, &TFICHE_PROD_EXTRACTION::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &TFICHE_PROD_EXTRACTION::cxButton2Click);
    connect(Button1, &QPushButton::clicked, this, &TFICHE_PROD_EXTRACTION::Button1Click);
    connect(Annuler, &QPushButton::clicked, this, &TFICHE_PROD_EXTRACTION::AnnulerClick);
    addCancelControl(Annuler);

    // setTabOrder links one pair at a time, so the chain has to be built from first to last: the
    // 12 widgets give 11 calls. A widget added to the form needs its place in this array.
    QWidget* order[] = {DATE,   MAGAZIN_MP,   MAGAZIN_PF,   MP,        NORME,     QTE_MP,
                        AUTRES, DETAIL_ACHAT, DETAIL_VENTE, cxButton1, cxButton2, Annuler};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The two datasets the user edits are followed; the consumption grid is read-only and is left
    // out.
    followChanges(e.header());
    followChanges(e.outputs());
    // Ties the entry's own field names to the widgets on this form, with Lines standing for the
    // whole products grid.
    bindField(EntryField::Date, DATE);
    bindField(EntryField::Product, MP);
    bindField(EntryField::Quantity, QTE_MP);
    bindField(EntryField::Amount, AUTRES);
    bindField(EntryField::Lines, DETAIL_ACHAT);

    // Wraps a check for use by watchBox. The checks read the header dataset, not the boxes, so
    // without the flush they would judge the value from before the typing. The check is captured
    // by copy because the returned function is called long after buildWindow has ended.
    auto flushed = [this](const std::function<documents::CheckResult()>& check) {
        return [this, check] {
            followed([&] {
                m_headerBinder->flush();
                return check();
            });
        };
    };
    // The second argument runs on entering a box and the third on leaving it; an empty one means
    // nothing happens on entry. Only the quantity needs both.
    watchBox(DATE, {}, flushed([this] { return m_entry->dateExit(); }));
    watchBox(MP, {}, flushed([this] { return m_entry->materialExit(); }));
    watchBox(QTE_MP, flushed([this] { return m_entry->quantityEnter(); }),
             flushed([this] { return m_entry->quantityExit(); }));
    // The charges have no verdict to follow, so a default CheckResult is returned to fit the
    // common form.
    watchBox(AUTRES, {}, flushed([this] {
                 m_entry->chargesExit();
                 return documents::CheckResult{};
             }));
    // Leaving the grid goes straight to followed without the flush, because the grid edits the
    // outputs dataset and not the header boxes.
    followLinesGrid(
        DETAIL_ACHAT, [this] { setInLinesGrid(true); },
        [this] {
            // The flag is cleared before the check, so whatever gridExit sets off already finds
            // the user outside the grid.
            setInLinesGrid(false);
            followed([this] { return m_entry->gridExit(); });
        });
    // The submitted field's name is ignored: outputCellLeft is called whichever column was edited.
    connect(DETAIL_ACHAT, &widgets::DatasetGrid::editSubmitted, this,
            [this](const QString&) { guarded([&] { m_entry->outputCellLeft(); }); });
}

void TFICHE_PROD_EXTRACTION::followed(const std::function<documents::CheckResult()>& check)
{
    guarded([&] {
        const documents::CheckResult result = check();
        // The screen is redrawn before the result is followed, so the user already sees the values
        // the check has set when it is reported.
        refreshScreen();
        followCheck(result);
    });
    // Repeated outside guarded, because an error in the check skips the redraw above, and
    // following the result may itself change what is shown.
    refreshScreen();
}

void TFICHE_PROD_EXTRACTION::refreshScreen()
{
    m_headerBinder->reload(false);
    enstock->setText(m_entry->stockLabel());
    const data::Dataset& o = m_entry->outputs();
    // Three totals in the order H.T., AUTRES, TOTAL COUT: two products with an HT of 100 and 50
    // put 150 in first place. The numbers come from the datasets and not from the grid's cells, so
    // this has to be called again after each change.
    DETAIL_ACHATFooter->setText(
        QStringLiteral("%1    %2    %3")
            .arg(formatNumber(columnSum(o, QStringLiteral("HT")), QStringLiteral("0,0.00")),
                 formatNumber(columnSum(o, QStringLiteral("AUTRES")), QStringLiteral("0,0.00")),
                 formatNumber(columnSum(o, QStringLiteral("COUT_DINARS")), QStringLiteral("0,0.00"))));
    DETAIL_VENTEFooter->setText(
        formatNumber(columnSum(m_entry->lines(), QStringLiteral("HT")), QStringLiteral("0,0.00")));
}

bool TFICHE_PROD_EXTRACTION::saveSheet()
{
    return runCheckedSave([&] {
        // The text of the box still being edited reaches the header first; otherwise the save
        // would store the former value.
        m_headerBinder->flush();
        const documents::CheckResult result = m_entry->save();
        // A refused save redraws the form, as the checks may have altered values. m_stored is set
        // only once save() has reported success, and it stays set while the form remains open
        // after printing.
        if (!result.ok)
            refreshScreen();
        else
            m_stored = true;
        return result;
    });
}

void TFICHE_PROD_EXTRACTION::cxButton1Click()
{
    // A refused save leaves the form open with what was entered.
    if (saveSheet())
        accept();
}

void TFICHE_PROD_EXTRACTION::cxButton2Click()
{
    // Printing saves first, so that the paper shows the stored sheet. The derived test comes
    // first, so a derived sheet is not even saved from here.
    if (m_entry->derived() || !saveSheet())
        return;
    // The form stays open after this save, and saveSheet redraws only when it is refused.
    refreshScreen();
    // Calling an empty std::function would throw, so without a callback the button simply saves.
    if (m_print)
        guarded([&] { m_print(); });
}

void TFICHE_PROD_EXTRACTION::Button1Click()
{
    guarded([&] { m_entry->recalcul(); });
}

void TFICHE_PROD_EXTRACTION::cancelDocument()
{
    // Text still in the boxes is not flushed first, since the sheet is being given up; the undoing
    // is entirely the entry's.
    m_entry->cancel();
}

} // namespace vorta::production::ui
