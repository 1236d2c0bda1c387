/*
 * Builds and runs a window that lists the documents of a period, with an optional grid of lines
 * below, footers, action buttons and a print menu. buildList makes the widgets and has to run
 * before openOn, applyRights and the layout methods, which use them. A user's action goes from its
 * slot, through guarded, to a hook method such as periodChanged or addDocument, which forwards it
 * to the DocumentList given to setDocumentList and does nothing without one. m_inEntry is set
 * while adding or modifying runs and holds back row and footer updates until it ends. Closing
 * passes through FormClose, which closes the list and stores the column layout once.
 */
#include "ui_common/document_list_screen.h"
#include "ui_common/heading.h"

#include "ui_common/list_footer.h"

#include "core/excel/desktop_opener.h"
#include "core/settings/dialog_folder.h"
#include "core/settings/ini_file.h"
#include "documents/document_list.h"
#include "ui_common/enter_moves_focus.h"
#include "ui_common/grid_export.h"
#include "ui_common/grid_layout.h"
#include "ui_common/scan_form.h"
#include "ui_common/screen_context.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

namespace vorta::widgets {

DocumentListScreen::DocumentListScreen(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : Screen(dm, ui, rights, parent)
{
}

// Takes the defaults that the context offers. buildList may later replace the folder, the file
// prompt and the opener with those of its Setup, but only where the Setup gives one.
DocumentListScreen::DocumentListScreen(const ScreenContext& context, Rights rights, QWidget* parent)
    : Screen(context, rights, parent), m_programFolder(context.programFolder),
      m_askExcelFile(context.askExcelFile), m_opener(context.opener), m_company(context.company)
{
}

DocumentListScreen::~DocumentListScreen()
{
    // The grids' models follow shared datasets; they go before anything else.
    delete documentsGrid;
    // Deleting a child widget takes it out of its parent, so Qt does not delete it a second time
    // with the window. A list without lines has no such grid, and deleting null does nothing.
    delete linesGrid;
}

// ------------------------------------------------------------------ the list's logic

void DocumentListScreen::eDocsClick()
{
    // The archive needs a positive category and a current document, so a closed or empty dataset
    // ends here.
    if (!m_documents || m_archiveCategory <= 0 || !m_documents->isActive() || m_documents->isEmpty())
        return;
    QVariant piece;
    // The key is read on its own first: if reading it fails, the archive is not opened with an
    // empty key.
    if (!guarded([&] { piece = m_documents->field(m_documents->keyFieldName()).value(); }))
        return;
    openArchive(m_dm, m_ui, m_company, modalRunner(), m_archiveCategory, piece, this);
}

void DocumentListScreen::setDocumentList(documents::DocumentList& list, bool filtersQuery)
{
    // Only the address is kept, so the list must stay alive while the screen can still use it.
    // filtersQuery decides two things: whether the filter row's conditions are passed to the list,
    // and whether closing the screen closes it.
    m_list = &list;
    m_listFiltersQuery = filtersQuery;
    // Freeing a document is the first step of changing it: it takes the right to change, as the
    // rights stand at the moment of the double click.
    list.setMayUnlock([this] { return rights().modifier; });
}

void DocumentListScreen::periodChanged(const QDate& from, const QDate& to)
{
    if (m_list)
        m_list->setPeriod(from, to);
}

void DocumentListScreen::filterChanged(const std::vector<data::FilterCondition>& conditions)
{
    // For a list that does not filter its query, the conditions stop here; the caller still
    // records them and refreshes the footers.
    if (m_list && m_listFiltersQuery)
        m_list->setGridFilter(conditions);
}

void DocumentListScreen::addDocument()
{
    // The entry screen is handed over as a callback, so it opens from within the list's own add
    // step. True stands for a new document, and modifyDocument passes false.
    if (m_list)
        m_list->add([this] { showEntry(true); });
}

void DocumentListScreen::modifyDocument()
{
    if (m_list)
        m_list->modify([this] { showEntry(false); });
}

void DocumentListScreen::removeDocument()
{
    if (m_list)
        m_list->remove();
}

void DocumentListScreen::doubleClicked(int column)
{
    if (m_list)
        m_list->doubleClick(isLockColumn(column));
}

GridColumn DocumentListScreen::lockColumn(const documents::DocumentSchema& schema)
{
    // The column has no caption. A lock value of 1 reads "Verouillée", any other value "Libre",
    // and NULL stays blank.
    return GridColumn::state(schema.locked, QString(), QStringLiteral("Verouillée"), QStringLiteral("Libre"));
}

GridColumn DocumentListScreen::lockCheckColumn(const documents::DocumentSchema& schema)
{
    return GridColumn::check(schema.locked, QString());
}

GridColumn DocumentListScreen::numberColumn(const documents::DocumentSchema& schema, const QString& caption)
{
    return GridColumn::plain(schema.number, caption);
}

GridColumn DocumentListScreen::dateColumn(const documents::DocumentSchema& schema, const QString& caption)
{
    return GridColumn::plain(schema.date, caption);
}

bool DocumentListScreen::isLockColumn(int column) const
{
    return m_list && isLockColumn(column, m_list->schema());
}

bool DocumentListScreen::isLockColumn(int column, const documents::DocumentSchema& schema) const
{
    // documentColumn can answer -1, so without the test on column >= 0 a call with -1 could match
    // a lock field that the grid does not show.
    return !schema.locked.isEmpty() && column >= 0 && column == documentColumn(schema.locked);
}

void DocumentListScreen::focusedRowChanged()
{
    if (m_list)
        m_list->documentFocused();
}

void DocumentListScreen::closeList()
{
    // A list that does not filter its query is left open here.
    if (m_list && m_listFiltersQuery)
        m_list->close();
}

// ------------------------------------------------------------------ window

DatasetGrid* DocumentListScreen::makeGrid(const Grid& g)
{
    auto* grid = new DatasetGrid(*g.dataset, m_ui, this);
    grid->setObjectName(g.name);
    // Works on a copy, because the columns are made non-editable whatever the Setup says. The
    // whole grid is then made read-only as well.
    QList<GridColumn> columns = g.columns;
    for (GridColumn& c : columns)
        c.editable = false;
    grid->setColumns(columns);
    grid->setReadOnly(true);
    if (g.cellStyle)
        setCellStyle(*grid, g.cellStyle);
    // Runs last, so the caller's adjustments find the columns and the cell style in place.
    if (g.prepare)
        g.prepare(*grid);
    return grid;
}

// Fills the menu recursively and records each entry under its captions joined by "/". A submenu
// "Factures" holding an action "Liste" is recorded as "Factures" and "Factures/Liste", which is
// how printAction finds it. Separators are not recorded.
void DocumentListScreen::addPrintEntries(QMenu& menu, const QList<PrintEntry>& entries,
                                         const QStringList& path)
{
    for (const PrintEntry& e : entries) {
        QAction* a = nullptr;
        switch (e.kind) {
        case PrintEntry::Separator:
            menu.addSeparator();
            continue;
        case PrintEntry::Submenu: {
            QMenu* sub = menu.addMenu(e.caption);
            if (!e.name.isEmpty())
                sub->setObjectName(e.name);
            addPrintEntries(*sub, e.entries, path + QStringList{e.caption});
            sub->setEnabled(e.enabled);
            a = sub->menuAction();
            break;
        }
        case PrintEntry::Action:
            a = menu.addAction(e.caption);
            if (!e.name.isEmpty())
                a->setObjectName(e.name);
            a->setEnabled(e.enabled);
            // An entry without a run function still appears in the menu, but choosing it does
            // nothing.
            if (e.run)
                connect(a, &QAction::triggered, this, e.run);
            break;
        }
        m_printActions.insert((path + QStringList{e.caption}).join(QChar('/')), a);
    }
}

QAction* DocumentListScreen::printAction(const QStringList& path) const
{
    // An unknown path gives a null action, so callers must test the result.
    return m_printActions.value(path.join(QChar('/')));
}

QList<int> DocumentListScreen::selectedDocumentRows() const
{
    // Gives the selected rows, or the dataset's current row when none is selected, or an empty
    // list when there is no current row either.
    QList<int> rows;
    if (documentsGrid && documentsGrid->selectionModel())
        for (const QModelIndex& i : documentsGrid->selectionModel()->selectedRows())
            rows << i.row();
    if (rows.isEmpty() && documentsGrid && documentsGrid->dataset().recNo() >= 0)
        rows << documentsGrid->dataset().recNo();
    // Selection order depends on how the user clicked: picking row 7 and then row 2 still gives 2,
    // 7.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QWidget* DocumentListScreen::addPane(QWidget* filter, QWidget* grid, QWidget* footer)
{
    // Being created as a child of the splitter is enough to become its next pane, so m_panes must
    // exist first and the order of calls sets the order from top to bottom. Null parts are
    // skipped.
    auto* pane = new QWidget(m_panes);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* w : {filter, grid, footer})
        if (w)
            layout->addWidget(w);
    return pane;
}

void DocumentListScreen::buildList(const Setup& setup)
{
    m_layoutFile = setup.layoutFile;
    m_layoutSection = setup.layoutSection;
    if (!setup.programFolder.isEmpty())
        m_programFolder = setup.programFolder;
    if (setup.askExcelFile)
        m_askExcelFile = setup.askExcelFile;
    if (setup.opener)
        m_opener = setup.opener;
    m_from = setup.from;
    m_to = setup.to;

    setWindowTitle(setup.title);
    resize(1200, 720);
    auto* main = new QVBoxLayout(this);

    m_topBar = new QHBoxLayout;
    Label1 = headingLabel(setup.title, this, 1.4);
    m_topBar->addWidget(Label1);
    m_topBar->addStretch();
    auto dateEdit = [this](const char* name) {
        auto* e = new QDateEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
        return e;
    };
    DU = dateEdit("DU");
    AU = dateEdit("AU");
    DU->setDate(setup.from);
    AU->setDate(setup.to);
    m_topBar->addWidget(new QLabel(QStringLiteral("Du"), this));
    m_topBar->addWidget(DU);
    m_topBar->addWidget(new QLabel(QStringLiteral("Au"), this));
    m_topBar->addWidget(AU);
    // What is made here takes its place in the Tab order, after the period.
    if (setup.addFilters)
        setup.addFilters();
    main->addLayout(m_topBar);

    m_documentsFooter = {setup.documents.dataset, setup.documents.footer};
    m_linesFooter = {setup.lines.dataset, setup.lines.footer};
    documentsGrid = makeGrid(setup.documents);
    documentsFilter = new FilterRow(*documentsGrid, m_ui, this);
    // The hook runs before the conditions are recorded. If it fails, m_documentFilter still holds
    // the previous conditions and the footers are left alone.
    documentsFilter->onChange = [this](const std::vector<data::FilterCondition>& conds) {
        guarded([&] {
            filterChanged(conds);
            m_documentFilter = conds;
            refreshFooters();
        });
    };
    documentsFooter = new QLabel(this);
    documentsFooter->setObjectName(setup.documents.name + QStringLiteral("Footer"));
    if (setup.lines.dataset) {
        linesGrid = makeGrid(setup.lines);
        linesFooter = new QLabel(this);
        linesFooter->setObjectName(setup.lines.name + QStringLiteral("Footer"));
    }

    // The documents pane must be added first, since the stretch factors below go by position:
    // index 0 is the documents, index 1 the pane under them.
    m_panes = new QSplitter(Qt::Vertical, this);
    addPane(documentsFilter, documentsGrid, documentsFooter);
    if (linesGrid)
        addPane(nullptr, linesGrid, linesFooter);
    if (setup.addPanes)
        setup.addPanes();
    m_panes->setStretchFactor(0, 3);
    m_panes->setStretchFactor(1, 1);
    main->addWidget(m_panes, 1);

    auto* buttons = new QHBoxLayout;
    m_buttons = buttons;
    auto button = [this, buttons](const char* name, const QString& caption) {
        QPushButton* b = namedButton(name, caption, this);
        buttons->addWidget(b);
        return b;
    };
    AJOUTER = button("AJOUTER", QStringLiteral("Ajouter"));
    MODIFIER = button("MODIFIER", QStringLiteral("Modifier"));
    SUPPRIMER = button("SUPPRIMER", QStringLiteral("Supprimer"));
    IMPRIMER = button("IMPRIMER", QStringLiteral("Imprimer"));
    // Without this block m_documents is not set here, and eDocsClick returns at once when it is
    // null.
    if (setup.archiveButton) {
        eDocs = button("eDocs", QStringLiteral("eDocs"));
        m_archiveCategory = setup.archiveCategory;
        m_documents = setup.documents.dataset;
        eDocs->setEnabled(m_archiveCategory > 0 && m_documents);
        connect(eDocs, &QPushButton::clicked, this, &DocumentListScreen::eDocsClick);
    }
    buttons->addStretch();
    cxButton4 = button("cxButton4", QStringLiteral("Fermer"));
    main->addLayout(buttons);
    // With no print entries the menu is not made, and print() then does nothing.
    if (!setup.printEntries.isEmpty()) {
        printPopup = new QMenu(this);
        if (!setup.printMenuName.isEmpty())
            printPopup->setObjectName(setup.printMenuName);
        addPrintEntries(*printPopup, setup.printEntries, {});
    }

    // editingFinished comes on Enter and again when the focus leaves, so the slots compare with
    // the last period before they query.
    connect(DU, &QDateEdit::editingFinished, this, &DocumentListScreen::DUExit);
    connect(AU, &QDateEdit::editingFinished, this, &DocumentListScreen::AUExit);
    connect(AJOUTER, &QPushButton::clicked, this, &DocumentListScreen::AJOUTERClick);
    connect(MODIFIER, &QPushButton::clicked, this, &DocumentListScreen::MODIFIERClick);
    connect(SUPPRIMER, &QPushButton::clicked, this, &DocumentListScreen::SUPPRIMERClick);
    connect(IMPRIMER, &QPushButton::clicked, this, &DocumentListScreen::IMPRIMERClick);
    connect(cxButton4, &QPushButton::clicked, this, &DocumentListScreen::cxButton4Click);
    connect(documentsGrid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& i) { documentsDblClick(i.column()); });
    // rowEntered reports the user's own moves, so rows that the program makes current do not pass
    // through here.
    connect(documentsGrid, &DatasetGrid::rowEntered, this, &DocumentListScreen::documentsRowChanged);
    focusColumnOnHeaderClick(*documentsGrid);
    // The footers follow what the datasets show; the entry screen's work is not the list's.
    for (data::Dataset* ds : {setup.documents.dataset, setup.lines.dataset})
        if (ds)
            connect(ds, &data::Dataset::resetDone, this, [this] {
                if (!m_inEntry)
                    refreshFooters();
            });
    // The list opens on datasets its command opened already: the footers it declares show at once.
    guarded([&] { showDeclaredFooters(); });
}

void DocumentListScreen::openOn(const QDate& from, const QDate& to)
{
    // The dates are shown without reopening anything: the command opened the list on them.
    m_from = from;
    // Kept in step with the two date boxes, so leaving a box with its date unchanged does not
    // query the period again.
    m_to = to;
    DU->setDate(from);
    AU->setDate(to);
    applyRights();
    // The command opened the documents only: the lines shown are the first document's from the start,
    // not only once the user moves to another row.
    // Before anything is shown: what a program stopped while typing left empty.
    if (m_list)
        guarded([&] { m_list->offerToRemoveEmptyDocuments(); });
    // Guarded apart from the offer above, so a failure there does not keep the first document's
    // lines from being shown.
    guarded([&] {
        focusedRowChanged();
        refreshFooters();
    });
}

void DocumentListScreen::refreshFooters()
{
    showDeclaredFooters();
}

void DocumentListScreen::showDeclaredFooters()
{
    const auto show = [](QLabel* label, const DeclaredFooter& f) {
        // A list without lines has no second label, and a grid may declare no footer; both are
        // skipped.
        if (label && f.dataset && f.spec)
            showFooter(*label, *f.dataset, *f.spec);
    };
    show(documentsFooter, m_documentsFooter);
    show(linesFooter, m_linesFooter);
}

void DocumentListScreen::addToEnterRound(QWidget* w)
{
    // The order of the calls is the order in which Enter visits the widgets, after the two dates.
    m_enterRound << w;
}

// The menu is held by pointer and must live as long as the grid. The requested position is in the
// viewport's coordinates, hence the mapping through the viewport and not through the grid.
void DocumentListScreen::setPopup(QTableView& grid, QMenu* menu)
{
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&grid, &QWidget::customContextMenuRequested, this,
            [&grid, menu](const QPoint& p) { menu->popup(grid.viewport()->mapToGlobal(p)); });
}

void DocumentListScreen::focusColumnOnHeaderClick(QTableView& grid)
{
    QHeaderView* header = grid.horizontalHeader();
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    // QTableView selects the whole column when its header is pressed. That link is cut so that a
    // click only moves the current cell to the column, keeping its row.
    disconnect(header, &QHeaderView::sectionPressed, &grid, nullptr);
    connect(header, &QHeaderView::sectionClicked, &grid, [&grid](int section) {
        // With no current cell the first row is used. On an empty grid the row count is 0, so the
        // test below fails and nothing moves.
        const int row = grid.currentIndex().isValid() ? grid.currentIndex().row() : 0;
        if (grid.model() && row < grid.model()->rowCount())
            grid.setCurrentIndex(grid.model()->index(row, section));
    });
}

QStringList DocumentListScreen::documentFields() const
{
    // Fields are listed in the model's order, not as the user has arranged them, so a position in
    // this list is a model column number.
    QStringList out;
    if (auto* model = documentsGrid->columnsModel())
        for (int c = 0; c < model->columnCount(); ++c)
            out << model->column(c).field;
    return out;
}

// Hides the column now and remembers the field, because restoring a layout could show it again.
// Call it before restoreLayout, which also saves the stored entry of each remembered field.
void DocumentListScreen::forceHidden(const QString& field)
{
    if (!m_forcedHidden.contains(field))
        m_forcedHidden << field;
    documentsGrid->setColumnHidden(documentColumn(field), true);
}

int DocumentListScreen::documentColumn(const QString& field) const
{
    return documentsGrid->columnsModel() ? documentsGrid->columnsModel()->columnOf(field) : -1;
}

// Only the four action buttons follow the rights; the archive button's state comes from buildList.
// Their slots test the rights again.
void DocumentListScreen::applyRights()
{
    AJOUTER->setEnabled(m_rights.ajouter);
    MODIFIER->setEnabled(m_rights.modifier);
    SUPPRIMER->setEnabled(m_rights.supprimer);
    IMPRIMER->setEnabled(m_rights.imprimer);
}

// ------------------------------------------------------------------ layout

QString DocumentListScreen::layoutFile() const
{
    // Without a program folder, the folder of the executable is used. An absolute m_layoutFile is
    // returned as it is, since QDir::filePath leaves absolute paths alone.
    const QString folder =
        m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder;
    return QDir(folder).filePath(m_layoutFile);
}

void DocumentListScreen::restoreLayout()
{
    if (m_layoutFile.isEmpty())
        return; // a list that keeps no layout
    // One layout file may serve several lists: what a kind, the settings or the user's rights hide
    // stays hidden here without changing what the other lists restore.
    IniFile ini(layoutFile());
    // Remembers what the file held for the hidden fields before this screen writes to it, so that
    // storeLayout can put it back.
    for (const QString& f : std::as_const(m_forcedHidden))
        if (ini.hasKey(m_layoutSection, f))
            m_storedForced.insert(f, ini.readString(m_layoutSection, f));
    restoreGridLayout(*documentsGrid, documentFields(), ini, m_layoutSection);
    // Has to come after the restore, which may have shown these columns again.
    for (const QString& f : std::as_const(m_forcedHidden))
        documentsGrid->setColumnHidden(documentColumn(f), true);
}

// Needs restoreLayout to have run first: otherwise m_storedForced is empty and the entries of the
// hidden fields are deleted from the shared section.
void DocumentListScreen::storeLayout()
{
    if (m_layoutFile.isEmpty())
        return;
    IniFile ini(layoutFile());
    storeGridLayout(*documentsGrid, documentFields(), ini, m_layoutSection);
    // Undoes what was just written for the hidden columns. If the file held "120" for such a
    // field, "120" goes back; if it held nothing, the key is removed.
    for (const QString& f : std::as_const(m_forcedHidden)) {
        if (m_storedForced.contains(f))
            ini.writeString(m_layoutSection, f, m_storedForced.value(f));
        else
            ini.deleteKey(m_layoutSection, f);
    }
    // Changes reach the disk here. A failure is only a warning, so it does not stop the window
    // from closing.
    if (!ini.save())
        m_ui.warn(QStringLiteral("Impossible d'enregistrer la disposition de la liste : %1")
                      .arg(ini.errorString()));
}

// ------------------------------------------------------------------ close

void DocumentListScreen::FormClose()
{
    // closeEvent and done may both run during one closing, so the second call returns. The flag is
    // set before the work, which means that a failure is not tried again; if closing the list
    // fails, the layout is not stored.
    if (m_closed)
        return;
    m_closed = true;
    guarded([&] {
        closeList();
        storeLayout();
    });
}

void DocumentListScreen::closeEvent(QCloseEvent* e)
{
    FormClose();
    Screen::closeEvent(e);
}

void DocumentListScreen::done(int result)
{
    FormClose();
    Screen::done(result);
}

void DocumentListScreen::cxButton4Click()
{
    // Guarded on its own, so the window goes away even when closing the list fails.
    guarded([&] { closeList(); });
    reject();
}

bool DocumentListScreen::enterPressed(QWidget* focus)
{
    // Enter goes round the period and the list's own filters.
    const QList<QWidget*> round = QList<QWidget*>{DU, AU} + m_enterRound;
    for (int i = 0; focus && i < round.size(); ++i) {
        // The focus may be in an editor inside a compound widget, so a direct child of a stop
        // counts as that stop.
        if (focus == round[i] || focus->parentWidget() == round[i]) {
            // The round wraps: with the two dates and one filter, Enter in the filter at index 2
            // goes to (2 + 1) % 3 = 0, the start date. A widget outside the round gives false,
            // which tells the caller that Enter was not used.
            round[(i + 1) % round.size()]->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

// ------------------------------------------------------------------ period

void DocumentListScreen::DUExit()
{
    if (DU->date() == m_from)
        return;
    // Both ends are recorded before the query, so leaving either box again with the same dates
    // does not repeat it, even after a failure.
    m_from = DU->date();
    m_to = AU->date();
    guarded([&] { periodChanged(DU->date(), AU->date()); });
}

void DocumentListScreen::AUExit()
{
    if (AU->date() == m_to)
        return;
    m_from = DU->date();
    m_to = AU->date();
    guarded([&] { periodChanged(DU->date(), AU->date()); });
}

// ------------------------------------------------------------------ documents

void DocumentListScreen::documentsRowChanged()
{
    if (m_inEntry)
        return;
    guarded([&] { focusedRowChanged(); });
}

void DocumentListScreen::afterDocumentsChanged()
{
    // Cleared before the refresh. Dataset resets during the entry left the footers alone, so they
    // are brought up to date once here, also when the entry failed inside guarded.
    m_inEntry = false;
    refreshFooters();
}

void DocumentListScreen::AJOUTERClick()
{
    // A disabled button stops clicks only; testing here also covers a direct call of the slot.
    if (!m_rights.ajouter)
        return;
    m_inEntry = true;
    guarded([&] { addDocument(); });
    afterDocumentsChanged();
}

void DocumentListScreen::MODIFIERClick()
{
    if (!m_rights.modifier)
        return;
    m_inEntry = true;
    guarded([&] { modifyDocument(); });
    afterDocumentsChanged();
}

void DocumentListScreen::SUPPRIMERClick()
{
    if (!m_rights.supprimer)
        return;
    guarded([&] { removeDocument(); });
    // m_inEntry is not set for a removal, so a dataset reset refreshes the footers by itself; this
    // call covers a removal that causes no reset.
    refreshFooters();
}

void DocumentListScreen::documentsDblClick(int column)
{
    // On an empty list there is no document to open or unlock.
    if (documentsGrid->dataset().isEmpty())
        return;
    guarded([&] { doubleClicked(column); });
}

void DocumentListScreen::IMPRIMERClick()
{
    if (!m_rights.imprimer)
        return;
    print();
}

void DocumentListScreen::print()
{
    // Opens with its corner at the button's lower left. popup returns at once, so nothing after it
    // may count on a choice having been made.
    if (printPopup)
        printPopup->popup(IMPRIMER->mapToGlobal(QPoint(0, IMPRIMER->height())));
}

const QTableView& DocumentListScreen::exportedGrid() const
{
    return *documentsGrid;
}

void DocumentListScreen::VersExcel1Click()
{
    guarded([&] { exportToWorkbook(exportedGrid(), exportOptions()); });
}

excel::ExportOptions DocumentListScreen::exportOptions() const
{
    return {};
}

void DocumentListScreen::exportToWorkbook(const QTableView& grid, const excel::ExportOptions& options)
{
    // A file prompt supplied by the context or the Setup replaces the system dialog. An empty path
    // from either means that the user gave up.
    QString path = m_askExcelFile ? m_askExcelFile(this)
                                  : QFileDialog::getSaveFileName(this, QString(), fileDialogFolder(),
                                                                 QStringLiteral("Excel files (*.xlsx)"));
    if (path.isEmpty())
        return;
    // Only a name without any suffix is completed: "liste" becomes "liste.xlsx", while "liste.old"
    // is kept.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");
    // The fallback opener lives only until this method returns, so exportGrid must not keep the
    // pointer.
    excel::SystemDesktopOpener system;
    excel::DesktopOpener* opener = m_opener ? m_opener : &system;
    exportGrid(grid, path, options, opener, &m_ui);
}

} // namespace vorta::widgets
