#pragma once
// The description of a report screen (ReportSetup and its parts): what a report command gives the
// screen, which only shows and reopens it.
#include "ui_common/cell_style.h"

#include <QColor>
#include <QDate>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vorta::data {
class Dataset;
}
namespace vorta::excel {
struct ExportOptions;
}

namespace vorta::widgets {

class ReportScreen;

struct ReportColumn
{
    QString field;
    QString caption;                 // empty: the field's name
    bool sum = false;                // its sum under the column (on screen and in the grid print)
    bool count = false;              // the number of rows under the column
    bool average = false;            // the mean of the column over the rows (an empty value counts 0)
    bool costOnly = false;           // shown to a super-administrator only
    data::Dataset* lookup = nullptr; // the key shown as lookup[lookupDisplay] where lookup[lookupKey] matches
    QString lookupKey, lookupDisplay;
    bool check = false;  // shown as a check box, ticked for 1
    bool hidden = false; // left out of the grid (a switch of the company turns it off)
    QString sumFormat;   // the footer sum's format; empty: the field's display format, else "#,0.00"
    // Kept in the grid (its place counts in the header's bands) but not shown: a numbered column of
    // a cross-tab left without a heading over the period.
    bool folded = false;
};

// A sum of a line of text under the grid.
struct ReportFooterSum
{
    QString field;
    QString caption;
    QString format = QStringLiteral("#,0.00");
};

// A line of text under the grid: the number of rows and the sums of some columns, each captioned
// ("Nombre de facture = 2    CA : 3 500.00"), over every row of the dataset.
struct ReportTextFooter
{
    QString name;      // object name of the line
    QString countText; // "%1" takes the number of rows; empty: no count
    QList<ReportFooterSum> sums;
    QString sumText = QStringLiteral("%1 : %2");
    QString separator = QStringLiteral("    ");
};

// A band of the grid's header over a run of columns, counted in the grid's order; `last` below zero
// runs it to the last column, however many the report was given.
struct ReportBand
{
    QString caption;
    int first = 0;
    int last = -1;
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
    QString category;                          // field giving the category labels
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
    QString windowTitle; // empty: the heading
    QString headingName; // the heading label's object name; empty: none
    QString gridName = QStringLiteral("cxGrid1");
    bool rowHeader = true; // the grid's row header at its left
    // Bands over the grid's header, and its first columns kept in view while it scrolls sideways.
    QList<ReportBand> bands;
    int frozenColumns = 0;
    int widestColumn = 420; // the widest a column grows to fit its texts
    std::optional<ReportTextFooter> textFooter;
    // How a cell is drawn (row colours, icons); none: the grid's own.
    CellStyleRule cellStyle;
    std::optional<ReportDecimals> decimals;
    QList<ReportCheck> checks;
    QList<ReportButton> buttons;
    QString printName = QStringLiteral("IMPRIMER");
    QString closeName = QStringLiteral("fermer");
    bool depotFirst = false; // the depot box before the dates

    enum class Dates { None, One, Period };
    Dates dates = Dates::None;
    QString dateCaption = QStringLiteral("Date");
    QString dateParam = QStringLiteral("D");                                  // Dates::One
    QString fromParam = QStringLiteral("D1"), toParam = QStringLiteral("D2"); // Dates::Period
    QDate date, from, to;                                                     // the boxes' first values
    bool datesHidden = false; // the date boxes kept out of sight: the command asked the period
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
    // A click on a column's header sorts the rows on the server by that column (again: the other way;
    // with Shift: after the columns sorted already), writing "ORDER BY" and the grid's own column names
    // into this slot of the dataset; none when empty or when the dataset has no such slot.
    QString sortSlot;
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
    bool printNeedsRow = true;                     // the print does nothing on an empty list
    bool printable = true;                         // false: "Imprimer" shown disabled
    bool excel = true;                             // a "Vers Excel" button (or menu item of the print menu)
    QString excelName = QStringLiteral("AJOUTER"); // the button's object name
    // The workbook "Vers Excel" writes: headers above the grid, sums below it; none: the grid alone
    // with its dates as texts.
    std::function<excel::ExportOptions(ReportScreen&)> exportOptions;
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

} // namespace vorta::widgets
