#pragma once
// The screen of a report: one read-only grid over a shared dataset of the data
// module, the boxes that reopen it (a date, a period, a depot, choice boxes writing its filter
// lines), a footer of sums, an optional chart of its rows, and the buttons "Imprimer" (a grid print
// under the company header, or a menu of named layouts), "Vers Excel" and "Fermer". Each report is a
// description (ReportSetup) given by its command; the screen only shows and reopens. Reopening
// shows its progress and may be stopped; the reports write nothing, so a stopped one leaves nothing.
#include "ui_common/screen.h"
#include "ui_common/screen_context.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QMenu;

class QChartView;

namespace vorta::data {
class Dataset;
}

namespace vorta::widgets {

class DatasetGrid;
class ReportScreen;

struct ReportColumn
{
    QString field;
    QString caption; // empty: the field's name
    bool sum = false;   // its sum in the footer (and under the column in the grid print)
    bool count = false; // the number of rows in the footer
    bool costOnly = false; // shown to a super-administrator only
    data::Dataset* lookup = nullptr; // the key shown as lookup[lookupDisplay] where lookup[lookupKey] matches
    QString lookupKey, lookupDisplay;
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
};

struct ReportSetup
{
    QString objectName; // TMVT_SORTIES, ...
    QString title;      // the heading label
    data::Dataset* dataset = nullptr;
    QList<ReportColumn> columns;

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

    // "Imprimer": a menu of these items; empty: the grid print.
    QList<ReportAction> printMenu;
    QString printTitle;       // the grid print's centre title (empty: the heading)
    bool printPeriod = false; // the grid print's period line "Du: ... Au: ..."
    bool landscape = false;
    bool printNeedsRow = true; // the print does nothing on an empty list
    bool excel = true;         // a "Vers Excel" button (or menu item of the print menu)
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
    QComboBox* choiceBox(const QString& name) const;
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
    void printGrid();
    void exportExcel();
    void depotChanged();

protected:
    bool enterPressed(QWidget* focus) override;
    void done(int r) override;

private:
    void refreshFooter();
    void refreshChart();
    void setParameters();

    ScreenContext m_ctx;
    ReportSetup m_setup;
    DatasetGrid* m_grid = nullptr;
    QChartView* m_chart = nullptr;
    QList<QComboBox*> m_choices;
    QList<std::pair<int, QString>> m_depots;
    bool m_reloading = false;
};

} // namespace vorta::widgets
