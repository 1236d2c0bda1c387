#pragma once
// The screen of a report: one read-only grid over a shared dataset of the data
// module, the boxes that reopen it (a date, a period, a depot, choice boxes writing its filter
// lines), a footer of sums, an optional chart of its rows, and the buttons "Imprimer" (a grid print
// under the company header, or a menu of named layouts), "Vers Excel" and "Fermer". Each report is a
// description (ReportSetup) given by its command; the screen only shows and reopens. Reopening
// shows its progress and may be stopped; the reports write nothing, so a stopped one leaves nothing.
#include "core/commands/commands.h"
#include "core/dataset/sort_line.h"
#include "ui_common/column_footer.h"
#include "ui_common/report_setup.h"
#include "ui_common/screen.h"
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
class QHBoxLayout;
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

class BandedHeader;
class DatasetGrid;
class FilterRow;
class FrozenColumns;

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
    QTabWidget* pages = nullptr;       // the tabs of the grids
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
    // The line of text under the grid (null when the description has none).
    QLabel* textFooter() const { return m_textFooter; }
    // The bands over the first grid's header and its columns kept in view (null when none).
    BandedHeader* bandedHeader() const { return m_bands; }
    FrozenColumns* frozenColumns() const { return m_frozen; }
    // New columns for the first grid (a report whose columns are named after what the period holds):
    // its footers, bands and columns kept in view follow.
    void setColumns(const QList<ReportColumn>& columns);
    // The depot box's MAGAZINS.ID_MAG of `index`.
    int depotIdAt(int index) const;
    QChartView* chartView() const { return m_chart; }

    QString dateText() const;
    QString fromText() const;
    QString toText() const;
    int depotId() const; // MAGAZINS.ID_MAG of the depot box, 0 when none
    QString depotName() const;

    // The focused row's value of `field` (invalid when the list is empty).
    QVariant current(const QString& field) const;

    // The chart drawn as a picture (null when the screen has none).
    QImage chartImage() const;

    void FormShow() override;

    // The server sort's click on the header of the grid's column `column` (sortSlot): that column
    // alone, or after the columns sorted already when `add`; a column sorted again turns the other
    // way. The rows are read again.
    void sortBy(int column, bool add);
    const std::vector<data::SortKey>& sortKeys() const { return m_sort; }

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
    // The footers under every grid, summed again: a screen that reopens a further grid's rows itself.
    void refreshFooter();

private:
    QHBoxLayout* buildBoxes();
    QWidget* buildGrids();
    QHBoxLayout* buildButtons();
    QPushButton* makeButton(const ReportButton& b);
    void fillDepots();
    void refreshChart();
    void refreshGroups();
    void placeBands();
    void fitColumns();
    QString textFooterLine() const;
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
    QLabel* m_textFooter = nullptr;
    BandedHeader* m_bands = nullptr;
    FrozenColumns* m_frozen = nullptr;
    bool m_stopped = false; // the last computation was stopped or failed
    bool computeInBackground();
    QList<std::pair<int, QString>> m_depots;
    bool m_reloading = false;
    std::vector<data::SortKey> m_sort;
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
