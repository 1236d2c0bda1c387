#pragma once
// The screen of a report: one read-only grid over a shared dataset of the data
// module, the boxes that reopen it (a date, a period, a depot, choice boxes writing its filter
// lines), a footer of sums, an optional chart of its rows, and the buttons "Imprimer" (a grid print
// under the company header, or a menu of named layouts), "Vers Excel" and "Fermer". Each report is a
// description (ReportSetup) given by its command; the screen only shows and reopens. Reopening
// shows its progress and may be stopped; the reports write nothing, so a stopped one leaves nothing.
#include "ui_common/screen.h"
#include "core/commands/commands.h"
#include "ui_common/screen_context.h"

#include <QColor>
#include <QDate>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QTabWidget;
class QLabel;
class QPushButton;
class QMenu;

class QChartView;

namespace vorta::data {
class Dataset;
}

namespace vorta::widgets {

class DatasetGrid;
class FilterRow;
class ReportScreen;

struct ReportColumn
{
    QString field;
    QString caption; // empty: the field's name
    bool sum = false;   // its sum under the column (on screen and in the grid print)
    bool count = false; // the number of rows under the column
    bool costOnly = false; // shown to a super-administrator only
    data::Dataset* lookup = nullptr; // the key shown as lookup[lookupDisplay] where lookup[lookupKey] matches
    QString lookupKey, lookupDisplay;
    bool check = false; // shown as a check box, ticked for 1
    bool hidden = false; // left out of the grid (a switch of the company turns it off)
    QString sumFormat;   // the footer sum's format; empty: the field's display format, else "#,0.00"
};

// An amount box beside the dates; its value goes into `param` when the dataset reopens.
struct ReportAmount
{
    QString name; // object name of the box
    QString caption;
    QString param;
    double value = 0; // the first value
};

// A further grid of the screen, read-only: below the first one (its details) or on a tab of its own.
struct ReportGrid
{
    QString name;    // object name of the grid
    QString caption; // the tab's caption
    data::Dataset* dataset = nullptr;
    QList<ReportColumn> columns;
};

// How one cell of a report grid is drawn; a rule given by the report sets what differs.
struct ReportCellStyle
{
    QColor background; // invalid: the grid's own
    QColor text;
    QIcon icon;            // drawn in place of the text when not null
    bool hideText = false;
};

// A check box in the buttons row; a click runs `apply` with its state, then the dataset is reopened.
struct ReportCheck
{
    QString name;
    QString caption;
    bool checked = true;
    std::function<void(bool checked)> apply;
};

// A button of the report beside "Imprimer" (or after the boxes when `inBoxes`).
struct ReportButton
{
    QString name;
    QString caption;
    std::function<void(ReportScreen&)> run;
    bool inBoxes = false;
    bool visible = true;
};

// The box of the number of decimals shown for the quantities; leaving it runs `changed`.
struct ReportDecimals
{
    QString caption;
    double value = 2;
    std::function<void(ReportScreen&, double typed)> changed;
};

// A box of fixed choices; choosing runs `apply` with the index, then the dataset is reopened.
struct ReportChoice
{
    QString name; // object name of the box
    QString caption;
    QStringList items;
    std::function<void(int index)> apply;
};

struct ReportAction
{
    QString caption;
    std::function<void(ReportScreen&)> run;
};

// A chart of the rows: one bar (or line) series per field, categories from `category`.
struct ReportChart
{
    QString title;
    QString category; // field giving the category labels
    QList<std::pair<QString, QString>> series; // field, legend
    bool lines = false;
    bool pie = false; // a pie of the first series, one slice per row
    // One stacked series per distinct value of this field, the first series' field giving the
    // values (a month's sales split by payment mode). Empty: one series per field.
    QString seriesBy;
};

struct ReportSetup
{
    QString objectName; // TMVT_SORTIES, ...
    QString title;      // the heading label
    data::Dataset* dataset = nullptr;
    QList<ReportColumn> columns;
    QString windowTitle;     // empty: the heading
    QString headingName;     // the heading label's object name; empty: none
    QString gridName = QStringLiteral("cxGrid1");
    // How a cell is drawn (row colours, icons); none: the grid's own.
    std::function<void(ReportCellStyle&, const data::Dataset&, int row, const QString& field)> cellStyle;
    std::optional<ReportDecimals> decimals;
    QList<ReportCheck> checks;
    QList<ReportButton> buttons;
    QString printName = QStringLiteral("IMPRIMER");
    QString closeName = QStringLiteral("fermer");
    bool depotFirst = false; // the depot box before the dates

    enum class Dates { None, One, Period };
    Dates dates = Dates::None;
    QString dateCaption = QStringLiteral("Date");
    QString dateParam = QStringLiteral("D");                            // Dates::One
    QString fromParam = QStringLiteral("D1"), toParam = QStringLiteral("D2"); // Dates::Period
    QDate date, from, to; // the boxes' first values
    // Dates::One: a new date is used only at the next depot change (the depot inventory).
    bool dateWaitsForDepot = false;

    // A depot box filled with every depot (MAGAZINS) in list order; a change reopens the dataset
    // with the depot's id in `depotParam`. Empty: no box.
    QString depotParam;
    QList<ReportChoice> choices;
    QList<ReportAmount> amounts;

    // What reopens the dataset: leaving a box or Enter in it, Enter only, or the button "Actualiser"
    // (a long computation: the boxes then only set the parameters, the depot box too). A choice or a
    // check box reopens it at once.
    enum class Refresh { OnLeave, OnEnter, Button };
    Refresh refresh = Refresh::OnLeave;
    QString refreshName = QStringLiteral("ACTUALISER"); // the button's object name
    // Where Enter in a box moves: to the next box (the last one back to the first), from the last box
    // to the grid, or nowhere.
    enum class EnterMoves { Cycle, ToGrid, Stay };
    EnterMoves enterMoves = EnterMoves::Cycle;
    // The grid's filter row ("Cherchez...") above it, writing its conditions into this slot of the
    // dataset (reopened at once); none when empty or when the dataset has no such slot.
    QString filterSlot;
    // Consecutive rows with the same value of this field show it once, in one cell (one group per value).
    QString groupBy;
    // Further grids: below the first one, or each on a tab beside the first (captioned `tabCaption`).
    QList<ReportGrid> grids;
    bool tabs = false;
    QString tabCaption;
    // After the focused row of the first grid changed, and after each reopening.
    std::function<void(ReportScreen&)> rowChanged;

    // "Imprimer": a menu of these items; empty: `print`, or the grid print when none.
    QList<ReportAction> printMenu;
    std::function<void(ReportScreen&)> print;
    QString printTitle;       // the grid print's centre title (empty: the heading)
    bool printPeriod = false; // the grid print's period line "Du: ... Au: ..."
    bool landscape = false;
    bool printNeedsRow = true; // the print does nothing on an empty list
    bool excel = true;         // a "Vers Excel" button (or menu item of the print menu)
    bool exportNeedsRow = false; // "Vers Excel" does nothing on an empty list
    std::optional<ReportChart> chart;
    // Double-click on a row; none: nothing.
    std::function<void(ReportScreen&)> doubleClick;
    // After each reopening (a second grid following the first, ...).
    std::function<void(ReportScreen&)> reopened;
    // Before the dataset reopens (other parameters); runs after the screen's own parameters are set.
    std::function<void(ReportScreen&)> beforeReopen;
    // The screen's own "Fermer" step (filter lines put back).
    std::function<void()> closing;
};

// Sums and counts in a row under their columns of a grid, following the columns' widths and the
// grid's scrolling.
class ColumnFooter : public QWidget
{
public:
    // `cells`: the grid column and the description of each summed or counted column.
    ColumnFooter(DatasetGrid& grid, QList<std::pair<int, ReportColumn>> cells, QWidget* parent);
    void refresh(const data::Dataset& ds);
    QString text(const QString& field) const;
    QHash<QString, QString> texts() const; // field -> text
    void place();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    DatasetGrid& m_grid;
    QList<std::pair<int, ReportColumn>> m_columns;
    QList<QLabel*> m_cells;
};

class ReportScreen : public Screen
{
    Q_OBJECT
public:
    ReportScreen(const ScreenContext& context, ReportSetup setup, QWidget* parent = nullptr);

    const ScreenContext& context() const { return m_ctx; }
    const ReportSetup& setup() const { return m_setup; }
    data::Dataset& dataset() const { return *m_setup.dataset; }
    DatasetGrid* grid() const { return m_grid; }

    QDateEdit* D = nullptr;  // Dates::One
    QDateEdit* DU = nullptr; // Dates::Period
    QDateEdit* AU = nullptr;
    QComboBox* depot = nullptr;
    QPushButton* IMPRIMER = nullptr;
    QPushButton* EXCEL = nullptr;
    QPushButton* fermer = nullptr;
    QLabel* footer = nullptr;
    QMenu* printMenu = nullptr;
    QPushButton* ACTUALISER = nullptr; // Refresh::Button
    QTabWidget* pages = nullptr;        // the tabs of the grids
    QComboBox* choiceBox(const QString& name) const;
    QDoubleSpinBox* amountBox(const QString& name) const;
    // The further grids, in the order of the description.
    DatasetGrid* extraGrid(int index) const { return m_extra.value(index); }
    // The grid of the tab shown (the first grid without tabs): the one "Vers Excel" writes.
    DatasetGrid* activeGrid() const;
    FilterRow* filterRow() const { return m_filter; }
    QCheckBox* checkBox(const QString& name) const;
    QPushButton* button(const QString& name) const;
    QDoubleSpinBox* decimal = nullptr;
    QLabel* heading = nullptr;
    // The footer under the first grid: one cell under each summed or counted column.
    QWidget* footerRow() const;
    // The footer's text under the column of `field` (empty when it has none).
    QString footerText(const QString& field) const;
    // The depot box's MAGAZINS.ID_MAG of `index`.
    int depotIdAt(int index) const;
    QChartView* chartView() const { return m_chart; }

    QString dateText() const;
    QString fromText() const;
    QString toText() const;
    int depotId() const;        // MAGAZINS.ID_MAG of the depot box, 0 when none
    QString depotName() const;

    // The focused row's value of `field` (invalid when the list is empty).
    QVariant current(const QString& field) const;

    // The chart drawn as a picture (null when the screen has none).
    QImage chartImage() const;

    void FormShow() override;

public slots:
    // Sets the boxes' values into the parameters and reopens the dataset with progress; false when
    // stopped or failed (the grid is then empty).
    bool reload();
    // A period or amount box was left: reload, after the click that left it when there is one.
    void boxLeft();
    void printGrid();
    void exportExcel();
    void depotChanged();

protected:
    bool enterPressed(QWidget* focus) override;
    // Escape closes the report as "Fermer" does.
    void escapePressed() override;
    void done(int r) override;

private:
    void refreshFooter();
    void refreshChart();
    void refreshGroups();
    void setParameters();
    void focusedRowChanged();

    ScreenContext m_ctx;
    ReportSetup m_setup;
    DatasetGrid* m_grid = nullptr;
    QChartView* m_chart = nullptr;
    FilterRow* m_filter = nullptr;
    QList<DatasetGrid*> m_extra;
    QList<ColumnFooter*> m_extraFooters;
    QList<QDoubleSpinBox*> m_amounts;
    QList<QComboBox*> m_choices;
    QList<QCheckBox*> m_checks;
    QList<QPushButton*> m_buttons;
    ColumnFooter* m_footer = nullptr;
    bool m_stopped = false; // the last computation was stopped or failed
    bool computeInBackground();
    QList<std::pair<int, QString>> m_depots;
    bool m_reloading = false;
};

// A report command's run: the screen `make` builds over the setup `describe` gives for the period
// (a ReportScreen by default) is shown modally through the context, its rows read first when the
// description left its dataset closed; afterwards its dataset is closed and its `closing` step runs,
// and the reference lists `lists` opened for it are closed again.
struct ReportCommand
{
    QStringList lists;
    std::function<ReportSetup(const Period&)> describe;
    std::function<std::unique_ptr<ReportScreen>(ReportSetup, QWidget* parent)> make;
};
void runReportCommand(const ScreenContext& context, const ReportCommand& command, QWidget* parent);

} // namespace vorta::widgets
