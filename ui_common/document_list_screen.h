#pragma once
// The window of a list of documents: the title, the period (DU, AU), the documents grid with its
// filter row and footer, the lines of the focused document with their footer, and the buttons
// "Ajouter", "Modifier", "Supprimer", "Imprimer" (each following its right) and "Fermer". The grid's
// layout is kept in the list's ini file beside the program, "Vers Excel" writes the grid shown to a
// workbook, and a click on a column header focuses that column.
//
// The subsystem's logic is reached through the protected hooks below; the subsystem's screen builds
// the window with buildList() from its constructor and adds what its list has beyond these. Made on a
// ScreenContext, the screen takes from it the modal runner, the rights of the screens it opens and
// where "Vers Excel" writes; the menu command opens it through runListCommand (list_command.h). A list
// over a documents::DocumentList gives it with setDocumentList(): the hooks then pass the period,
// the filter, the additions and changes (through showEntry()), the deletion, the lock toggle, the
// focused document and the closing on to it, and the screen overrides only what it does beyond.
#include "core/excel/workbook_export.h"
#include "documents/list_totals.h"
#include "ui_common/cell_style.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/filter_row.h"
#include "ui_common/screen.h"

#include <QDate>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;

namespace vorta::excel {
class DesktopOpener;
}

namespace vorta::documents {
class DocumentList;
struct DocumentSchema;
} // namespace vorta::documents

namespace vorta::widgets {

struct ScreenContext;

class DocumentListScreen : public Screen
{
    Q_OBJECT
public:
    // One grid of the list: its dataset and columns (shown read-only), and what the subsystem sets on
    // it (hidden columns, widths, selection) before its filter row is laid under it.
    struct Grid
    {
        QString name; // the grid's object name
        data::Dataset* dataset = nullptr;
        QList<GridColumn> columns;
        std::function<void(DatasetGrid&)> prepare;
        // The footer under the grid, totalled by the server over the grid's whole select; none: the
        // subsystem's refreshFooters() writes it, if anything.
        std::optional<documents::FooterSpec> footer;
        // How its cells are drawn (row colours by a state); none: the grid's own.
        CellStyleRule cellStyle;
    };
    // One entry of the print menu under "Imprimer", filed by its path of captions (printAction()).
    struct PrintEntry
    {
        enum Kind { Action, Submenu, Separator };
        Kind kind = Action;
        QString caption;
        QString name;              // the object name of the action (of the menu, for a submenu)
        std::function<void()> run; // none: the entry is shown and does nothing
        bool enabled = true;
        QList<PrintEntry> entries; // a submenu's

        static PrintEntry action(const QString& caption, const QString& name, std::function<void()> run,
                                 bool enabled = true)
        {
            return {Action, caption, name, std::move(run), enabled, {}};
        }
        static PrintEntry submenu(const QString& caption, const QString& name, QList<PrintEntry> entries,
                                  bool enabled = true)
        {
            return {Submenu, caption, name, {}, enabled, std::move(entries)};
        }
        static PrintEntry separator() { return {Separator, {}, {}, {}, true, {}}; }
    };
    struct Setup
    {
        QString title;
        QDate from, to; // the period shown at first
        Grid documents;
        Grid lines; // no dataset: a family without lines, the list shows no lines pane
        // "eDocs", the scanned pages of the focused document: its button has its place in the row of
        // buttons, and opens the archive (openArchive) of the focused document under this category,
        // the document's id read from the documents dataset's key; 0: the button stays disabled.
        bool archiveButton = false;
        int archiveCategory = 0;
        QString layoutFile;    // the ini file of the documents grid's layout ("ventes.ini"); empty: none kept
        QString layoutSection; // its section
        // Where that file is; empty: the context's program folder, else the program's folder.
        QString programFolder;
        // "Vers Excel" asks where to write (an empty answer writes nothing); the context's, else
        // QFileDialog, when empty.
        std::function<QString(QWidget* parent)> askExcelFile;
        // Opens the written workbook; none: the context's, else the desktop's program for .xlsx files.
        excel::DesktopOpener* opener = nullptr;
        // The print menu under "Imprimer" (its object name, its entries); no entries: none, and the
        // subsystem's print() does what "Imprimer" does.
        QString printMenuName;
        QList<PrintEntry> printEntries;
        // Called while the window is built, so that what they make takes its place in the Tab order:
        // the list's own filters (into topBar(), after the period), its own panes (addPane(), after
        // the lines).
        std::function<void()> addFilters;
        std::function<void()> addPanes;
    };

    DocumentListScreen(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
    // On the context's data module and interaction, showing what it opens through the context's modal
    // runner and rights, "Vers Excel" writing where the context says.
    DocumentListScreen(const ScreenContext& context, Rights rights, QWidget* parent = nullptr);
    ~DocumentListScreen() override;

    // What the opening command does once the list is built, before showing it: the period its datasets
    // were opened on shown in DU and AU, the buttons following the rights, the footers computed (also
    // over a list with no document yet).
    void openOn(const QDate& from, const QDate& to);

    QLabel* Label1 = nullptr; // the title
    QDateEdit* DU = nullptr;
    QDateEdit* AU = nullptr;
    DatasetGrid* documentsGrid = nullptr;
    FilterRow* documentsFilter = nullptr; // "Cherchez..."
    QLabel* documentsFooter = nullptr;
    DatasetGrid* linesGrid = nullptr; // lines of the focused document; none for a family without lines
    QLabel* linesFooter = nullptr;
    QPushButton* AJOUTER = nullptr;
    QPushButton* MODIFIER = nullptr;
    QPushButton* SUPPRIMER = nullptr;
    QPushButton* IMPRIMER = nullptr;
    QPushButton* eDocs = nullptr;     // "eDocs", when the Setup asks for it
    QPushButton* cxButton4 = nullptr; // "Fermer"
    QMenu* printPopup = nullptr;      // the print menu shown under "Imprimer" (the subsystem's)

    // Hides a documents column whatever the stored layout says (the kind or the user's rights want it
    // hidden); the stored layout keeps what it had for that column.
    void forceHidden(const QString& field);
    // The column of the documents grid showing `field` (-1 when none).
    int documentColumn(const QString& field) const;
    // The documents grid's columns that play a role of the family's schema, named by it rather than
    // by the screen: the lock as a state in words without caption ("Verouillée" / "Libre") or as a
    // check box, the number and the date under the captions the list shows.
    static GridColumn lockColumn(const documents::DocumentSchema& schema);
    static GridColumn lockCheckColumn(const documents::DocumentSchema& schema);
    static GridColumn numberColumn(const documents::DocumentSchema& schema, const QString& caption);
    static GridColumn dateColumn(const documents::DocumentSchema& schema,
                                 const QString& caption = QStringLiteral("DATE"));
    // The conditions of the documents filter row last applied.
    const std::vector<data::FilterCondition>& documentFilter() const { return m_documentFilter; }
    // The print menu's entry reached by a path of captions (a submenu's own action by its path); none
    // when no entry has that path.
    QAction* printAction(const QStringList& path) const;

public slots:
    // Once, however the screen closes: the list's own closing, then the grid layout stored.
    void FormClose();
    void DUExit();
    void AUExit();
    void AJOUTERClick();
    void MODIFIERClick();
    void SUPPRIMERClick();
    void IMPRIMERClick();
    // "Fermer": the list's closing, then the screen goes.
    void cxButton4Click();
    // "Vers Excel": the grid shown, to a workbook the user names, opened afterwards.
    void VersExcel1Click();
    // A double click in the documents grid on `column` (-1: no column); nothing on an empty list.
    void documentsDblClick(int column);
    // The documents grid's current row moved (ignored while an entry screen is open).
    void documentsRowChanged();
    // "eDocs": the archive of the focused document's pages; nothing on an empty list.
    void eDocsClick();

protected:
    // Builds the window; call once from the subsystem's constructor.
    void buildList(const Setup& setup);
    // The title row (title, period); the subsystem's own filters go after the period.
    QHBoxLayout* topBar() const { return m_topBar; }
    // The panes of the grids, one above the other; the subsystem may add its own.
    QSplitter* panes() const { return m_panes; }
    // The row of buttons; the subsystem's own go before "Fermer".
    QHBoxLayout* buttonRow() const { return m_buttons; }
    // A pane of `panes()` holding a filter row (or none), a grid and a footer.
    QWidget* addPane(QWidget* filter, QWidget* grid, QWidget* footer);
    // Enter goes round the period and then the controls added here, back to DU.
    void addToEnterRound(QWidget* w);
    // The right-click menu of a grid.
    void setPopup(QTableView& grid, QMenu* menu);
    // A click on a column header of `grid` focuses that column instead of selecting it.
    static void focusColumnOnHeaderClick(QTableView& grid);
    // The buttons follow m_rights.
    void applyRights();
    // The stored layout of the documents grid put back, columns forced hidden staying hidden.
    void restoreLayout();
    // The documents grid's layout written to the list's ini file (a failure to save is told).
    void storeLayout();
    QString layoutFile() const;
    // The documents grid's fields, by column.
    QStringList documentFields() const;
    // True while "Ajouter" or "Modifier" shows the entry screen.
    bool inEntry() const { return m_inEntry; }
    // The list's logic the hooks pass their work on to. `filtersQuery`: the documents filter row filters
    // the list's query and closing puts its neutral text back; otherwise the query keeps no grid
    // filter and neither happens.
    void setDocumentList(documents::DocumentList& list, bool filtersQuery = true);
    documents::DocumentList* documentList() const { return m_list; }

    // `column` (of the documents grid's model, -1 for none) shows the lock column of the document
    // list's schema (of `schema` for a list that keeps its logic itself); false without a document
    // list or for a family without a lock.
    bool isLockColumn(int column) const;
    bool isLockColumn(int column, const documents::DocumentSchema& schema) const;

    // The documents a print runs on: the rows selected in the documents grid, else the focused one
    // (none on an empty list), in the grid's order.
    QList<int> selectedDocumentRows() const;
    // Every entry of the print menu, by caption path joined with "/".
    const QHash<QString, QAction*>& printActions() const { return m_printActions; }

    // ---- hooks of the subsystem; each runs inside guarded(), but print(), which guards its own work.
    // Without a document list they do nothing.
    virtual void periodChanged(const QDate& from, const QDate& to);
    virtual void filterChanged(const std::vector<data::FilterCondition>& conditions);
    // "Ajouter" and "Modifier": the list's add and modify around showEntry().
    virtual void addDocument();
    virtual void modifyDocument();
    // The entry screen of the document the list appended (`isNew`) or put in edit, shown modally.
    virtual void showEntry(bool /*isNew*/) {}
    virtual void removeDocument();
    // `column`: of the documents grid's model, -1 for none. On the LOCKED column the lock toggles.
    virtual void doubleClicked(int column);
    virtual void focusedRowChanged();
    // "Imprimer" with the right: the print menu under the button by default.
    virtual void print();
    // The grid "Vers Excel" writes, and what it writes around it (nothing by default).
    virtual const QTableView& exportedGrid() const;
    virtual excel::ExportOptions exportOptions() const;
    // `grid` written to a workbook the user names (nothing when none is named), then opened.
    void exportToWorkbook(const QTableView& grid, const excel::ExportOptions& options);
    // "Fermer" and the closing of the screen.
    virtual void closeList();
    // The footers' texts, after each change of what the grids show: by default the footers the
    // Setup's grids declare.
    virtual void refreshFooters();

    bool enterPressed(QWidget* focus) override;
    // Escape closes the list as "Fermer" does.
    void escapePressed() override { cxButton4Click(); }
    void closeEvent(QCloseEvent* e) override;
    void done(int result) override;

private:
    DatasetGrid* makeGrid(const Grid& grid);
    void addPrintEntries(QMenu& menu, const QList<PrintEntry>& entries, const QStringList& path);
    // The entries of the print menu, by caption path joined with "/".
    QHash<QString, QAction*> m_printActions;
    void showDeclaredFooters();
    struct DeclaredFooter
    {
        data::Dataset* dataset = nullptr;
        std::optional<documents::FooterSpec> spec;
    };
    DeclaredFooter m_documentsFooter, m_linesFooter;
    void afterDocumentsChanged();

    QHBoxLayout* m_topBar = nullptr;
    QHBoxLayout* m_buttons = nullptr;
    QSplitter* m_panes = nullptr;
    QList<QWidget*> m_enterRound;
    QString m_layoutFile, m_layoutSection, m_programFolder;
    std::function<QString(QWidget*)> m_askExcelFile;
    excel::DesktopOpener* m_opener = nullptr;
    CompanyContext m_company;
    int m_archiveCategory = 0;
    data::Dataset* m_documents = nullptr;
    documents::DocumentList* m_list = nullptr;
    bool m_listFiltersQuery = false;
    QDate m_from, m_to; // the period last passed on
    std::vector<data::FilterCondition> m_documentFilter;
    QStringList m_forcedHidden;
    QHash<QString, QString> m_storedForced; // their stored layout values, put back on close
    bool m_inEntry = false;
    bool m_closed = false;
};

} // namespace vorta::widgets
