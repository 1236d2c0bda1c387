/*
 * Puts a tile production sheet on screen, pressing or polishing, and returns whether it was
 * stored. One form serves both stages: polishing adds a finished depot box and a grid of consumed
 * tiles. Header boxes write through data binders and lines are typed straight into dataset grids,
 * both over the datasets of one TileSheetEntry, which does the checks, the saving and the
 * cancelling. Focus drives the entry logic: moving into or out of a grid flushes the boxes, then
 * tells the entry which set of lines was left and which was entered.
 */
#include "production/ui/tile_sheet_form.h"

#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "documents/document_list.h"
#include "production/production_sheet.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/lookup_box.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::production::ui {

using widgets::GridColumn;

namespace {

// The grades a grid offers, as a list its grade column picks from (the texts are parameters).
data::Dataset& tileGradeList(TDM& dm, const QString& name, const QStringList& grades)
{
    // The dataset is registered once per name and filled once: while it stays active, a later call
    // under the same name gets the first grades back, whatever list it passes. That is why the
    // output and input grids use different names.
    if (!dm.hasDataset(name))
        dm.addDataset(name, TDM::On::Company,
                      {QStringLiteral("select cast(:G1 as varchar(20)) as GRADE from RDB$DATABASE"),
                       QStringLiteral("union all select cast(:G2 as varchar(20)) from RDB$DATABASE"),
                       QStringLiteral("union all select cast(:G3 as varchar(20)) from RDB$DATABASE")});
    data::Dataset& d = dm.ds(name);
    if (!d.isActive()) {
        // The query has exactly three rows, so i = 0 fills G1 and i = 2 fills G3. A shorter list
        // leaves default strings in the remaining rows, and grades past the third are ignored.
        for (int i = 0; i < 3; ++i)
            d.setParam(QStringLiteral("G%1").arg(i + 1), grades.value(i));
        d.open();
    }
    return d;
}

} // namespace

// The order matters here: the entry logic comes first because binders and grids are built on its
// datasets, and the focus connections come last because their handlers use the finished grids.
// Widgets that belong to polishing alone stay null on a press sheet, so shared code tests them
// before use.
TileSheetForm::TileSheetForm(const widgets::ScreenContext& context, int stage, bool isNew, QWidget* parent)
    : EntryForm(context, Rights::all(), parent), m_ctx(context)
{
    const bool polishing = stage == kTilePolishing;
    setObjectName(polishing ? QStringLiteral("TPROD_PROCES_2") : QStringLiteral("TPROD_PROCES_1"));
    const QString title =
        QString::fromUtf8(polishing ? tile_texts::kPolishingTitle : tile_texts::kPressTitle);
    setWindowTitle(title);
    resize(900, polishing ? 640 : 480);
    m_entry =
        std::make_unique<TileSheetEntry>(m_dm, m_ui, TileSheetSettings{stage, isNew, context.stockGuard});
    TileSheetEntry& e = *m_entry;

    data::Dataset& depots = documents::opened(m_dm.MAGAZINS());
    data::Dataset& crews = documents::opened(m_dm.ds(QStringLiteral("CHAUFFEURS")));
    m_headerBinder = new widgets::DataBinder(e.header(), m_ui, this);
    // Polishing has two headers, one for what is produced and one for what is consumed, hence a
    // second binder. On a press sheet it stays null.
    if (polishing)
        m_consumptionBinder = new widgets::DataBinder(e.consumption(), m_ui, this);

    auto* main = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    main->addWidget(heading);

    auto* boxes = new QGridLayout;
    auto label = [&](const char* text, int row, int column) {
        boxes->addWidget(new QLabel(QString::fromUtf8(text), this), row, column);
    };
    DATE = m_headerBinder->lineEdit(QStringLiteral("DATE_FACT"), this);
    DATE->setObjectName(QStringLiteral("DATE"));
    NUM = m_headerBinder->lineEdit(QStringLiteral("NUM_FACT"), this);
    NUM->setObjectName(QStringLiteral("NUM"));
    // The semi-finished depot is where a press sheet's tiles enter and where a polishing sheet's
    // consumption takes them from.
    widgets::DataBinder& semiFinished = polishing ? *m_consumptionBinder : *m_headerBinder;
    // Both depot boxes bind a field called ID_MAGAZIN, but on a polishing sheet they sit on
    // different headers: this one on the consumption, MAGAZIN_PF on the output. Using the same
    // binder for both would make one choice overwrite the other.
    MAGAZIN_MP = new widgets::LookupBox(semiFinished, QStringLiteral("ID_MAGAZIN"), depots,
                                        QStringLiteral("ID_MAG"), QStringLiteral("MAGAZIN"), this);
    semiFinished.add(MAGAZIN_MP);
    MAGAZIN_MP->setObjectName(QStringLiteral("MAGAZIN_MP"));
    // The crew is kept in the header's ID_FOURN: choosing the crew whose ID_CHAUFFEUR is 1 stores
    // ID_FOURN = 1.
    EQUIPE = new widgets::LookupBox(*m_headerBinder, QStringLiteral("ID_FOURN"), crews,
                                    QStringLiteral("ID_CHAUFFEUR"), QStringLiteral("NOM"), this);
    m_headerBinder->add(EQUIPE);
    EQUIPE->setObjectName(polishing ? QStringLiteral("EQUIPE") : QStringLiteral("equipe"));
    label("Date fiche", 0, 0);
    boxes->addWidget(DATE, 0, 1);
    label("N° Fiche", 0, 2);
    boxes->addWidget(NUM, 0, 3);
    label("Dépôt Semi fini", 1, 0);
    boxes->addWidget(MAGAZIN_MP, 1, 1);
    if (polishing) {
        MAGAZIN_PF = new widgets::LookupBox(*m_headerBinder, QStringLiteral("ID_MAGAZIN"), depots,
                                            QStringLiteral("ID_MAG"), QStringLiteral("MAGAZIN"), this);
        m_headerBinder->add(MAGAZIN_PF);
        MAGAZIN_PF->setObjectName(QStringLiteral("MAGAZIN_PF"));
        label("Dépôt Produit Fini", 1, 2);
        boxes->addWidget(MAGAZIN_PF, 1, 3);
    }
    label(polishing ? "Chèf d'équipe" : "Chef d'équipe", 2, 0);
    boxes->addWidget(EQUIPE, 2, 1, 1, 3);
    main->addLayout(boxes);

    // Both grids are the screen's lines: the boxes' Enter-as-Tab stays out of them.
    m_grids = new QWidget(this);
    auto* gridsLayout = new QVBoxLayout(m_grids);
    gridsLayout->setContentsMargins(0, 0, 0, 0);
    cxGrid2 = makeGrid(e.outputs(), "cxGrid2",
                       tileGradeList(m_dm, QStringLiteral("TILE_GRADES_OUT"), polishedGrades()));
    // Hidden rather than left out, so column numbers are the same in both stages; 3 is the grade
    // column set up in makeGrid.
    if (!polishing)
        cxGrid2->setColumnHidden(3, true); // every press tile is semi-finished
    gridsLayout->addWidget(new QLabel(
        QString::fromUtf8(polishing ? "Produits finis apèrs ponçage" : "Produits finis apèrs prèsse"),
        m_grids));
    gridsLayout->addWidget(cxGrid2, 1);
    if (polishing) {
        cxGrid1 = makeGrid(e.inputs(), "cxGrid1",
                           tileGradeList(m_dm, QStringLiteral("TILE_GRADES_IN"), polishingInputGrades()));
        gridsLayout->addWidget(new QLabel(QString::fromUtf8("Produits finis à poncer"), m_grids));
        gridsLayout->addWidget(cxGrid1, 1);
        connect(cxGrid1, &widgets::DatasetGrid::editSubmitted, this, [this](const QString& field) {
            if (field != QLatin1String("QUANTITE"))
                return;
            // A consumed quantity is checked as soon as it is submitted, and a refused one brings
            // the user back to the quantity cell instead of letting the line go on.
            guarded([&] {
                if (!m_entry->inputQuantityLeft().ok)
                    cxGrid1->focusColumn(QStringLiteral("QUANTITE"));
            });
        });
    }
    main->addWidget(m_grids, 1);

    auto* buttons = new QHBoxLayout;
    cxButton1 = new QPushButton(QStringLiteral("Valider"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    Annuler = new QPushButton(QStringLiteral("Annuler"), this);
    Annuler->setObjectName(QStringLiteral("Annuler"));
    for (QPushButton* b : {cxButton1, Annuler}) {
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in a box
        // could then trigger one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    main->addLayout(buttons);
    connect(cxButton1, &QPushButton::clicked, this, &TileSheetForm::cxButton1Click);
    connect(Annuler, &QPushButton::clicked, this, &TileSheetForm::AnnulerClick);
    addCancelControl(Annuler);

    // Tab follows the reading order of the boxes, then the grids, then the buttons. The list is
    // chained pair by pair, so a null widget must never get into it: a press sheet links seven
    // widgets, a polishing sheet nine.
    QList<QWidget*> order{DATE, NUM, MAGAZIN_MP};
    if (MAGAZIN_PF)
        order << MAGAZIN_PF;
    order << EQUIPE << cxGrid2;
    if (cxGrid1)
        order << cxGrid1;
    order << cxButton1 << Annuler;
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    followChanges(e.header());
    followChanges(e.outputs());
    if (polishing) {
        followChanges(e.consumption());
        followChanges(e.inputs());
    }
    bindField(documents::EntryField::Date, DATE);
    bindField(documents::EntryField::Quantity, polishing ? cxGrid1 : cxGrid2);
    watchCheck(DATE, [this] {
        // The typed date has to reach the header before dateExit checks it.
        m_headerBinder->flush();
        return m_entry->dateExit();
    });
    followLinesGrid(
        m_grids, [this] { gridFocus(QApplication::focusWidget()); }, [this] { gridFocus(nullptr); });
    // Moving from one grid to the other leaves the first and enters the second.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // A null widget means the focus left the application; it is ignored so that switching
        // windows does not count as leaving the grid.
        if (isInLinesGrid() && now && m_grids->isAncestorOf(now))
            gridFocus(now);
    });
}

TileSheetForm::~TileSheetForm()
{
    // Focus handlers are cut off first: deleting a focused grid moves the focus, and the handlers
    // would then run on a form half taken down. Qt's own disconnection happens only in the base
    // destructor, too late for that.
    stopFollowingFocus();
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    // The grids follow shared datasets: they go before the logic closes them.
    delete m_grids;
    m_grids = nullptr;
    cxGrid1 = cxGrid2 = nullptr;
}

// Reference and designation are two lookups on the same ID_ARTICLE, so picking either one sets the
// product for both. The grid's parent is m_grids, which must already exist.
widgets::DatasetGrid* TileSheetForm::makeGrid(data::Dataset& lines, const char* name, data::Dataset& grades)
{
    data::Dataset& products = finishedProducts(m_dm);
    auto* grid = new widgets::DatasetGrid(lines, m_ui, m_grids);
    grid->setObjectName(QLatin1String(name));
    grid->setColumns({GridColumn::lookup(QStringLiteral("ID_ARTICLE"), QStringLiteral("REF"), products,
                                         QStringLiteral("ID_ART"), QStringLiteral("REF")),
                      GridColumn::lookup(QStringLiteral("ID_ARTICLE"), QStringLiteral("DESIGNATION"),
                                         products, QStringLiteral("ID_ART"), QStringLiteral("DESIGNATION")),
                      GridColumn::plain(QStringLiteral("QUANTITE"), QStringLiteral("QTE")),
                      GridColumn::lookup(QStringLiteral("REF_ENTREE"), QStringLiteral("QUALITE"), grades,
                                         QStringLiteral("GRADE"), QStringLiteral("GRADE"))});
    grid->setAppending(true);
    grid->installEventFilter(this);
    return grid;
}

// Works out which grid holds the focus, counting a cell editor as part of its grid, and null when
// neither does. Nothing happens while the focus stays within one grid, so leave and enter run once
// per move.
void TileSheetForm::gridFocus(QWidget* now)
{
    widgets::DatasetGrid* target = nullptr;
    for (widgets::DatasetGrid* g : {cxGrid2, cxGrid1})
        if (g && now && (now == g || g->isAncestorOf(now)))
            target = g;
    if (target == m_inGrid)
        return;
    // The boxes are flushed first so the entry logic sees the current header, then the old grid is
    // left before the new one is entered. m_inGrid changes only after the leave step, so an
    // exception there keeps the old grid as the current one.
    guarded([&] {
        m_headerBinder->flush();
        if (m_consumptionBinder)
            m_consumptionBinder->flush();
        if (m_inGrid == cxGrid2)
            m_entry->outputsLeft();
        else if (m_inGrid && m_inGrid == cxGrid1)
            m_entry->inputsLeft();
        m_inGrid = target;
        setInLinesGrid(target != nullptr);
        if (target == cxGrid2)
            m_entry->outputsEnter();
        else if (target && target == cxGrid1)
            m_entry->inputsEnter();
        // A grid entered with no current cell gets one, on the dataset's record; a record number
        // of -1 becomes row 0.
        if (target && !target->currentIndex().isValid())
            target->setCurrentIndex(target->model()->index(std::max(0, target->dataset().recNo()), 0));
    });
}

bool TileSheetForm::eventFilter(QObject* watched, QEvent* event)
{
    // Delete removes a line only when no cell is being edited; during editing it keeps its usual
    // meaning in the text. The key is consumed even if the user then declines the confirmation.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete)
        for (widgets::DatasetGrid* g : {cxGrid2, cxGrid1})
            if (g && watched == g && !g->isEditing()) {
                deleteLine(*g);
                return true;
            }
    return EntryForm::eventFilter(watched, event);
}

void TileSheetForm::deleteLine(widgets::DatasetGrid& grid)
{
    data::Dataset& lines = grid.dataset();
    // Tested before the question, so the user is not asked to confirm when there is no current
    // line.
    if (!lines.isActive() || lines.isEmpty() || lines.recNo() < 0)
        return;
    if (!m_ui.confirm(QString::fromUtf8(documents::list_texts::kConfirmDelete)))
        return;
    guarded([&] {
        // A line not stored yet is only given up; a stored one goes with the sheet's other changes
        // (undone by "Annuler").
        if (lines.state() == data::DatasetState::Insert)
            lines.cancel();
        else
            lines.remove();
    });
}

void TileSheetForm::flushAll()
{
    m_headerBinder->flush();
    if (m_consumptionBinder)
        m_consumptionBinder->flush();
}

void TileSheetForm::cxButton1Click()
{
    closeOnCheckedSave([&] {
        // Text still sitting in a box must be in the datasets before the save. m_stored is set
        // only on a successful save, and it is what showTileSheet reports to its caller.
        flushAll();
        const documents::CheckResult saved = m_entry->save();
        if (saved.ok)
            m_stored = true;
        return saved;
    });
}

void TileSheetForm::cancelDocument()
{
    // Nothing is flushed beforehand, as the boxes' pending text is being given up with the rest.
    m_entry->cancel();
}

bool showTileSheet(const widgets::ScreenContext& context, int stage, bool isNew, QWidget* parent)
{
    // The form is owned here and destroyed on return, even with a parent, so its result is read
    // before that. Any stage other than polishing opens the press sheet.
    std::unique_ptr<TileSheetForm> form;
    if (stage == kTilePolishing)
        form = std::make_unique<TPROD_PROCES_2>(context, isNew, parent);
    else
        form = std::make_unique<TPROD_PROCES_1>(context, isNew, parent);
    widgets::showThrough(context, *form);
    return form->stored();
}

} // namespace vorta::production::ui
