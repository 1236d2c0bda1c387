/*
 * Describes the transport report screens, builds the drivers' pay list and registers the menu
 * commands that open them. A report screen starts as a ReportSetup from periodScreen, to which its
 * own setup function adds columns, buttons and hooks before ReportScreen is constructed with it.
 * The driver balance and the truck list open a statement over themselves through showNested,
 * handing it the key of the current row and the dates then in DU and AU. The pay list is instead
 * an editable grid whose pending row is settled, and whose transaction is committed, in done().
 * Datasets are fetched from the data module by name, so screens over the same query share its rows
 * and parameters.
 */
#include "weighbridge/ui/transport_screens.h"

#include "core/commands/commands.h"
#include "core/dm/tdm.h"
#include "core/excel/desktop_opener.h"
#include "core/settings/dialog_folder.h"
#include "documents/document_data.h"
#include "ui_common/column_footer.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/grid_export.h"
#include "ui_common/grid_print.h"
#include "weighbridge/transport_statements.h"
#include "weighbridge/ui/achat_vente.h"

#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::weighbridge::ui {

using data::Dataset;
using widgets::ReportColumn;
using widgets::ReportSetup;
using namespace transport_queries;

namespace {

// With no caption the field name doubles as the heading: transportColumn("MATRICULE") is headed
// MATRICULE. The field is read as Latin-1 and the caption as UTF-8, so accents belong in captions
// and field names must stay ASCII.
ReportColumn transportColumn(const char* field, const char* caption = nullptr)
{
    ReportColumn c;
    c.field = QLatin1String(field);
    c.caption = caption ? QString::fromUtf8(caption) : c.field;
    return c;
}

// The format is stored for the footer total; nothing here sets how the rows themselves are shown.
// A call that passes no format gets "#,0.00".
ReportColumn summed(const char* field, const char* caption, const char* format = "#,0.00")
{
    ReportColumn c = transportColumn(field, caption);
    c.sum = true;
    c.sumFormat = QLatin1String(format);
    return c;
}

// Sets count instead of sum, which suits a text column such as a name or a registration, where
// there is nothing to add up.
ReportColumn counted(const char* field, const char* caption)
{
    ReportColumn c = transportColumn(field, caption);
    c.count = true;
    return c;
}

// What every period screen of the menu shares: its dates on the period, reopened when one is left,
// Enter going from "Du" to "Au" and back, and "Imprimer" writing the grid as a workbook.
ReportSetup periodScreen(const widgets::ScreenContext& context, const char* name, const char* title,
                         const char* query, const QDate& from, const QDate& to)
{
    // Comes before the ds() lookup below, which asks for one of these queries by name.
    ensureTransportQueries(*context.dm);
    ReportSetup s;
    s.objectName = QLatin1String(name);
    s.title = QString::fromUtf8(title);
    // The setup holds a pointer to the data module's own dataset, not a copy, so closing it or
    // changing a parameter is seen by whatever else uses that query.
    s.dataset = &context.dm->ds(QLatin1String(query));
    s.dates = ReportSetup::Dates::Period;
    s.from = from;
    s.to = to;
    s.refresh = ReportSetup::Refresh::OnLeave;
    s.enterMoves = ReportSetup::EnterMoves::Cycle;
    s.excel = false;
    // transportSetup is the one setup here that turns this back on.
    s.printNeedsRow = false;
    s.print = [](widgets::ReportScreen& screen) { screen.exportExcel(); };
    return s;
}

// Shows a statement on top of the screen that opened it. The runner and the rights lookup are
// handed over first, so that they are in place when the rows load and FormShow runs. The caller
// keeps the statement as a local variable, so showThrough has to last until the statement is
// finished with.
template <typename Statement> void showNested(widgets::ReportScreen& from, Statement& screen)
{
    screen.setModalRunner(from.context().run);
    screen.setRightsLookup(from.context().rights);
    // The statement setups close their dataset, so it is loaded here unless constructing the
    // screen has already opened it; the test avoids running the query twice.
    if (!screen.dataset().isActive())
        screen.reload();
    screen.FormShow();
    widgets::showThrough(from.context(), screen);
    // Leaves no rows of this driver or truck behind in the shared dataset once the statement is
    // gone.
    screen.dataset().close();
}

// The footer counts the names and totals the four amounts. "Relevé" opens the statement of the
// current row, so the query must supply ID_CHAUFFEUR even though no column shows it.
ReportSetup balanceSetup(const widgets::ScreenContext& context, const QDate& from, const QDate& to)
{
    ReportSetup s =
        periodScreen(context, "TBALANCE_CHAUFFEUR", transport_titles::kBalance, kDriverBalances, from, to);
    s.columns = {counted("DENOMINATION", "CHAUFFEURS"), summed("SOLDE_INI", "SOLDE INI"),
                 summed("CREANCE", "RENUMERATION"), summed("REGLEMENT", "REGLEMENTS"),
                 summed("ECART", "ECART")};
    s.buttons = {{QStringLiteral("RELEVE"), QStringLiteral("Relevé"), [](widgets::ReportScreen& screen) {
                      // An empty balance has no current row from which to take a driver's key and
                      // name.
                      if (screen.dataset().isEmpty())
                          return;
                      // The dates are read from DU and AU at the click, not from the setup's from
                      // and to, so the statement covers the period the operator has since chosen.
                      // The key and the name come from the same current row.
                      TRELEVE_CHAUFFEUR statement(screen.context(),
                                                  screen.current(QStringLiteral("ID_CHAUFFEUR")),
                                                  screen.current(QStringLiteral("DENOMINATION")).toString(),
                                                  screen.DU->date(), screen.AU->date(), &screen);
                      showNested(screen, statement);
                  }}};
    return s;
}

// Needs the driver's key as well as the period, which is why it is reached from the balance and
// not from a menu command. Its balance column has no total, unlike the two amounts beside it.
ReportSetup driverStatementSetup(const widgets::ScreenContext& context, const QVariant& driver,
                                 const QString& name, const QDate& from, const QDate& to)
{
    ReportSetup s = periodScreen(context, "TRELEVE_CHAUFFEUR", transport_titles::kDriverStatement,
                                 kDriverStatement, from, to);
    // Replaces the title periodScreen has just set: the heading names the driver, while the window
    // keeps the general caption.
    s.title = name;
    s.windowTitle = QString::fromUtf8(transport_titles::kDriverStatement);
    s.columns = {transportColumn("DATE_OPER", "DATES"), transportColumn("LIBELLE", "LIBELLES"),
                 summed("CREANCE", "RENUMERATIONS", "0,0.00"), summed("REGLEMENT", "REGLEMENTS", "0,0.00"),
                 transportColumn("SOLDE", "SOLDES")};
    // The hook is kept in the setup and runs after this function has returned, so the key is
    // captured by value. Setting ID again at a reopening keeps the statement on this driver when
    // the dates change.
    s.beforeReopen = [driver](widgets::ReportScreen& screen) {
        screen.dataset().setParam(QStringLiteral("ID"), driver);
    };
    // Rows left open for another driver must go before ID changes: showNested skips its reload
    // when the dataset is active, and would show them under the new name.
    s.dataset->close();
    s.dataset->setParam(QStringLiteral("ID"), driver);
    return s;
}

// The trucks' counterpart of balanceSetup: the registrations are counted, the three amounts are
// totalled, and "Relevé" opens the current truck's statement.
ReportSetup trucksSetup(const widgets::ScreenContext& context, const QDate& from, const QDate& to)
{
    ReportSetup s = periodScreen(context, "TETAT_CAMIONS", transport_titles::kTrucks, kTruckStates, from, to);
    s.columns = {counted("MATRICULE", "MATRICULES"), summed("CA", "C.A.", "0,0.00"),
                 summed("FRAIS", "FRAIS", "0,0.00"), summed("DEPENSE", "DEPENSE", "0,0.00")};
    s.buttons = {{QStringLiteral("RELEVE"), QStringLiteral("Relevé"), [](widgets::ReportScreen& screen) {
                      // ID_CAMION and MATRICULE are read from the current row below, and an empty
                      // list has none.
                      if (screen.dataset().isEmpty())
                          return;
                      TRELEVE_CAMION statement(screen.context(), screen.current(QStringLiteral("ID_CAMION")),
                                               screen.current(QStringLiteral("MATRICULE")).toString(),
                                               screen.DU->date(), screen.AU->date(), &screen);
                      showNested(screen, statement);
                  }}};
    return s;
}

// Works as the driver's statement does, with the truck's key in the ID parameter. The heading
// joins the caption and the registration: for "123" it reads "Relevé camion : 123".
ReportSetup truckStatementSetup(const widgets::ScreenContext& context, const QVariant& truck,
                                const QString& registration, const QDate& from, const QDate& to)
{
    ReportSetup s =
        periodScreen(context, "TRELEVE_CAMION", transport_titles::kTruckStatement, kTruckStatement, from, to);
    s.title = QStringLiteral("Relevé camion : ") + registration;
    s.windowTitle = QString::fromUtf8(transport_titles::kTruckStatement);
    s.columns = {transportColumn("DATE_OPER", "DATES"), transportColumn("LIBELLE", "LIBELLES"),
                 summed("CA", "C.A.", "0,0.00"), summed("FRAIS", "FRAIS", "0,0.00"),
                 summed("DEPENSE", "DEPENSES")};
    // Holds its own copy of the truck's key, because the argument is gone by the time a change of
    // dates reopens the query.
    s.beforeReopen = [truck](widgets::ReportScreen& screen) {
        screen.dataset().setParam(QStringLiteral("ID"), truck);
    };
    // The same order as for a driver: close first, then set ID, so that the next opening reads
    // this truck's rows.
    s.dataset->close();
    s.dataset->setParam(QStringLiteral("ID"), truck);
    return s;
}

// Its button and row hooks cast the screen to TETAT_TR without a check, so this setup may drive
// that class alone. A plain ReportScreen built from it would make those casts invalid, hence the
// make function in registerTransportCommands.
ReportSetup transportSetup(const widgets::ScreenContext& context, const QDate& from, const QDate& to)
{
    ReportSetup s = periodScreen(context, "TETAT_TR", transport_titles::kTransport, kTransport, from, to);
    // The two dates go to this query under the names DU and AU; the other setups keep the
    // parameter names ReportSetup starts with.
    s.fromParam = QStringLiteral("DU");
    s.toParam = QStringLiteral("AU");
    s.filterSlot = QStringLiteral("GRID_FILTER");
    s.printNeedsRow = true;
    s.columns = {transportColumn("TYPE_TRAN", "TYPE TRAN"),
                 transportColumn("NUM_PIECE", "NUM PIECE"),
                 transportColumn("DATE_PIECE", "DATE"),
                 transportColumn("DENOMINATION", "FOURNISSEUR"),
                 transportColumn("NOM", "CHAUFFEUR"),
                 transportColumn("MATRICULE"),
                 transportColumn("DEPRAT"),
                 transportColumn("ARRIVE"),
                 summed("QTE_TR", "QTE"),
                 transportColumn("PU_TR", "PRIX"),
                 summed("MONTANT_TR", "MONTANT", "0,0.00"),
                 summed("DEPENSES", "DEPENSES")};
    widgets::ReportGrid details;
    details.name = QStringLiteral("DEP_TR_CXGRID");
    // Opened on -1, a key without expenses, so that the second grid has a dataset and its columns
    // from the start but no rows until toggleExpenses loads some.
    details.dataset = &openTripExpenses(*context.dm, -1);
    details.columns = {transportColumn("LIBELLES"), summed("MNT_DEP_TR", "MONTANT")};
    s.grids = {details};
    s.buttons = {{QStringLiteral("DETAILS"), QStringLiteral("détails dépenses"),
                  [](widgets::ReportScreen& screen) { static_cast<TETAT_TR&>(screen).toggleExpenses(); }}};
    // Moving through the list reloads the expenses for the new current row, but only while their
    // grid is visible; with the grid hidden no query runs at each move.
    s.rowChanged = [](widgets::ReportScreen& screen) {
        auto& self = static_cast<TETAT_TR&>(screen);
        if (self.expensesShown())
            openTripExpenses(*screen.context().dm, screen.current(QStringLiteral("ID_ENT_SORT")));
    };
    // Captures the data module pointer by value, since the context reference may no longer be
    // valid when the screen closes. A query that is not found is passed over rather than created
    // just to be closed.
    s.closing = [dm = context.dm] {
        if (Dataset* d = dm->findDataset(QLatin1String(kTripExpenses)))
            d->close();
    };
    return s;
}

} // namespace

// ------------------------------------------------------------------ the drivers' pay list

TRENUMERATION_CHAUFFEURS::TRENUMERATION_CHAUFFEURS(const widgets::ScreenContext& context, QWidget* parent)
    : Screen(context, Rights::all(), parent), m_ctx(context)
{
    setObjectName(QStringLiteral("TRENUMERATION_CHAUFFEURS"));
    setWindowTitle(QString::fromUtf8(transport_titles::kPayList));
    TDM& dm = *context.dm;
    // Both datasets are opened before the grid is built. The drivers are there for the lookup
    // column, which stores ID_CHAUFFEUR in the pay row and shows the matching NOM.
    Dataset& pay = documents::opened(dm.ds(QStringLiteral("RENUM_CHAUFFEURS")));
    Dataset& drivers = documents::opened(dm.ds(QStringLiteral("CHAUFFEURS")));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QString::fromUtf8(transport_titles::kPayList), this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    heading->setFont(bold);
    layout->addWidget(heading);
    REN_CHAUFFEURS = new widgets::DatasetGrid(pay, *context.ui, this);
    REN_CHAUFFEURS->setObjectName(QStringLiteral("REN_CHAUFFEURS"));
    // The order counts. Columns are numbered from 0, so the width set below for column 1 goes to
    // CHAUFFEURS and the footer's column 3 is MONTANT; inserting a column means changing both
    // numbers.
    REN_CHAUFFEURS->setColumns(
        {widgets::GridColumn::plain(QStringLiteral("DATE_RENUM"), QStringLiteral("DATES")),
         widgets::GridColumn::lookup(QStringLiteral("ID_CHAUFFEUR"), QStringLiteral("CHAUFFEURS"), drivers,
                                     QStringLiteral("ID_CHAUFFEUR"), QStringLiteral("NOM")),
         widgets::GridColumn::plain(QStringLiteral("LIBELLES")),
         widgets::GridColumn::plain(QStringLiteral("MONTANT"))});
    REN_CHAUFFEURS->setAppending(true);
    REN_CHAUFFEURS->setColumnWidth(1, 350);
    layout->addWidget(REN_CHAUFFEURS, 1);
    ReportColumn total = summed("MONTANT", "MONTANT");
    m_footer = new widgets::ColumnFooter(*REN_CHAUFFEURS, {{3, total}}, this);
    layout->addWidget(m_footer);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    AJOUTER = new QPushButton(QStringLiteral("Imprimer"), this);
    AJOUTER->setObjectName(QStringLiteral("AJOUTER"));
    EXCEL = new QPushButton(QStringLiteral("Excel"), this);
    EXCEL->setObjectName(QStringLiteral("EXCEL"));
    FERMER = new QPushButton(QStringLiteral("Fermer"), this);
    FERMER->setObjectName(QStringLiteral("FERMER"));
    for (QPushButton* b : {AJOUTER, EXCEL, FERMER}) {
        // In a QDialog an auto-default button is pressed by Enter, a key the operator also uses
        // while typing in the grid.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(AJOUTER, &QPushButton::clicked, this, [this] { guarded([this] { print(); }); });
    connect(EXCEL, &QPushButton::clicked, this, [this] { guarded([this] { exportRows(); }); });
    // accept() goes through done(), where the row being typed is stored, so closing needs no
    // saving code of its own.
    connect(FERMER, &QPushButton::clicked, this, &QDialog::accept);
    // Together the four model signals cover a changed cell, a reload, an added row and a removed
    // row. Without one of them the total would go stale after that kind of change.
    connect(REN_CHAUFFEURS->columnsModel(), &QAbstractItemModel::dataChanged, this,
            [this] { refreshFooter(); });
    connect(REN_CHAUFFEURS->columnsModel(), &QAbstractItemModel::modelReset, this,
            [this] { refreshFooter(); });
    connect(REN_CHAUFFEURS->columnsModel(), &QAbstractItemModel::rowsInserted, this,
            [this] { refreshFooter(); });
    connect(REN_CHAUFFEURS->columnsModel(), &QAbstractItemModel::rowsRemoved, this,
            [this] { refreshFooter(); });
    // The rows were loaded before the signals were connected, so the first total has to be asked
    // for.
    refreshFooter();
    resize(900, 520);
}

// Gives the MONTANT total as the footer displays it, that is, as the last refreshFooter left it.
QString TRENUMERATION_CHAUFFEURS::footerText() const
{
    return m_footer->text(QStringLiteral("MONTANT"));
}

void TRENUMERATION_CHAUFFEURS::refreshFooter()
{
    m_footer->refresh(REN_CHAUFFEURS->dataset());
}

// Prints the grid with a total of MONTANT, after storing what is being typed so that the paper
// agrees with the table.
void TRENUMERATION_CHAUFFEURS::print()
{
    Dataset& pay = REN_CHAUFFEURS->dataset();
    // The open cell editor is committed before the post: it puts its text into the row, and
    // posting first would leave out the cell being typed.
    REN_CHAUFFEURS->commitOpenEditor();
    if (pay.isEditing())
        pay.post();
    // Tested after the post, so a list whose single row has just been typed still prints.
    if (pay.isEmpty())
        return;
    widgets::GridPrintTitles titles;
    titles.title = QString::fromUtf8(transport_titles::kPayList);
    titles.sums = {QStringLiteral("MONTANT")};
    widgets::printGrid(*REN_CHAUFFEURS, titles, m_ctx, this);
}

void TRENUMERATION_CHAUFFEURS::exportRows()
{
    REN_CHAUFFEURS->commitOpenEditor();
    // A file chooser supplied by the context replaces the Qt dialog. From either one an empty path
    // means the operator gave up, and nothing is written.
    QString path = m_ctx.askExcelFile ? m_ctx.askExcelFile(this)
                                      : QFileDialog::getSaveFileName(this, QString(), fileDialogFolder(),
                                                                     QStringLiteral("Excel files (*.xlsx)"));
    if (path.isEmpty())
        return;
    // "juin" becomes "juin.xlsx" and "juin.XLSX" is kept, but "juin.xls" becomes "juin.xls.xlsx".
    if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        path += QLatin1String(".xlsx");
    // Stands in when the context supplies no opener. It is declared in this scope because
    // exportGrid receives its address and needs it for the length of the call.
    excel::SystemDesktopOpener system;
    widgets::exportGrid(*REN_CHAUFFEURS, path, m_ctx.opener ? m_ctx.opener : &system, &interaction());
}

// Escape leaves by accept(), as "Fermer" does, and done() stores the typed row whatever the result
// code, so this key does not discard the entry.
void TRENUMERATION_CHAUFFEURS::escapePressed()
{
    accept();
}

// However the screen is left, the row being typed is posted and the pay list committed.
void TRENUMERATION_CHAUFFEURS::done(int r)
{
    // Set once the row has been settled, so that a further call to done() goes straight to the
    // base class without posting or committing again.
    if (!m_closing) {
        bool stored = true;
        guarded([&] {
            REN_CHAUFFEURS->commitOpenEditor();
            Dataset& pay = REN_CHAUFFEURS->dataset();
            // A typed row is posted, while a new row in which nothing was entered is cancelled so
            // that no blank record is stored. With no row in edit the commit alone runs.
            if (pay.isEditing() && !REN_CHAUFFEURS->newRowUntouched())
                pay.post();
            else if (pay.isEditing())
                pay.cancel();
            // A retaining commit makes the changes permanent but keeps the transaction going for
            // the datasets that are open in it.
            dm().TR_VORTA.commitRetaining();
        });
        // A post that fails leaves the dataset in edit, and that is how the failure is noticed
        // here. Returning without Screen::done keeps the window open with the row still on it,
        // ready to be corrected.
        stored = !REN_CHAUFFEURS->dataset().isEditing();
        if (!stored)
            return;
        m_closing = true;
    }
    Screen::done(r);
}

// ------------------------------------------------------------------ the statements

TBALANCE_CHAUFFEUR::TBALANCE_CHAUFFEUR(const widgets::ScreenContext& context, const QDate& from,
                                       const QDate& to, QWidget* parent)
    : ReportScreen(context, balanceSetup(context, from, to), parent)
{
}

// The setup is evaluated as an argument, so the dataset is already closed and set to this driver
// when the ReportScreen constructor starts.
TRELEVE_CHAUFFEUR::TRELEVE_CHAUFFEUR(const widgets::ScreenContext& context, const QVariant& driver,
                                     const QString& name, const QDate& from, const QDate& to, QWidget* parent)
    : ReportScreen(context, driverStatementSetup(context, driver, name, from, to), parent)
{
}

TETAT_CAMIONS::TETAT_CAMIONS(const widgets::ScreenContext& context, const QDate& from, const QDate& to,
                             QWidget* parent)
    : ReportScreen(context, trucksSetup(context, from, to), parent)
{
}

// As for a driver, the truck's key is in the dataset before the base class is constructed.
TRELEVE_CAMION::TRELEVE_CAMION(const widgets::ScreenContext& context, const QVariant& truck,
                               const QString& registration, const QDate& from, const QDate& to,
                               QWidget* parent)
    : ReportScreen(context, truckStatementSetup(context, truck, registration, from, to), parent)
{
}

TETAT_TR::TETAT_TR(const widgets::ScreenContext& context, const QDate& from, const QDate& to, QWidget* parent)
    : ReportScreen(context, transportSetup(context, from, to), parent)
{
    // The expenses start hidden and "détails dépenses" brings them up. Grid 0 is the only entry
    // that transportSetup puts in grids.
    if (widgets::DatasetGrid* details = extraGrid(0))
        details->setVisible(false);
}

// Qt counts a widget as visible only when its window is shown too, so this is false until the
// screen itself appears, and the row hook loads no expenses before then.
bool TETAT_TR::expensesShown() const
{
    widgets::DatasetGrid* details = extraGrid(0);
    return details && details->isVisible();
}

// Visibility is the only state: there is no separate flag to keep in step with the grid, and
// rowChanged consults the same thing through expensesShown.
void TETAT_TR::toggleExpenses()
{
    widgets::DatasetGrid* details = extraGrid(0);
    if (!details)
        return;
    if (details->isVisible()) {
        // Going back to -1 empties the detail, so the expenses of the last row do not linger in
        // the dataset while the grid is hidden.
        openTripExpenses(*context().dm, -1);
        details->setVisible(false);
        refreshFooter();
        return;
    }
    // A purchase row's ID_ENT_SORT is -1: no expense.
    openTripExpenses(*context().dm,
                     dataset().isEmpty() ? QVariant(-1) : current(QStringLiteral("ID_ENT_SORT")));
    // The rows are loaded before the grid appears, and the footer is refreshed last, once both the
    // rows and the visibility are settled.
    details->setVisible(true);
    refreshFooter();
}

// ------------------------------------------------------------------ commands

void registerTransportCommands(CommandTable& table, const TransportCommandDeps& deps)
{
    // Wraps a handler into a command and hands it to the table. Labels are UTF-8 and may carry
    // accents; names are read as Latin-1 and must stay plain ASCII.
    auto add = [&](const char* name, const char* label, std::function<void()> handler) {
        Command c;
        c.name = QLatin1String(name);
        c.label = QString::fromUtf8(label);
        c.check = CommandCheck::None;
        c.handler = std::move(handler);
        table.add(std::move(c));
    };
    // The handlers outlive this function, so they copy deps. Each one calls deps.context() when it
    // runs instead of keeping a context from registration time.
    add("Rnumrationschauffeurs1Click", "Rénumérations chauffeurs", [deps] {
        const widgets::ScreenContext c = deps.context();
        ScreenCommand command;
        command.datasets = {QStringLiteral("CHAUFFEURS"), QStringLiteral("RENUM_CHAUFFEURS")};
        // Captures the local context by reference, which holds because the command is a local too
        // and is run before the handler returns. The period is ignored: the pay list has no dates
        // to fill.
        command.show = [&](const Period&) {
            TRENUMERATION_CHAUFFEURS screen(c, deps.parent);
            screen.setModalRunner(c.run);
            widgets::showThrough(c, screen);
        };
        runScreenCommand(*c.dm, command);
    });
    // Turns a setup function taking a context and two dates into a menu action. balanceSetup and
    // trucksSetup have that form; the statement setups also need a key and do not fit.
    const auto report = [deps](auto describe) {
        const widgets::ScreenContext c = deps.context();
        widgets::ReportCommand command;
        command.describe = [&](const Period& period) { return describe(c, period.du, period.au); };
        widgets::runReportCommand(c, command, deps.parent);
    };
    add("Soldesdeschauffeurs1Click", "Soldes des chauffeurs", [report] { report(balanceSetup); });
    add("Etatscamions1Click", "Etat Camions", [report] { report(trucksSetup); });
    // Cannot use the shared report action, because the screen created must be a TETAT_TR for the
    // casts in transportSetup to hold.
    add("ETATDESTRANSPORTS1Click", "Etat des transport", [deps] {
        const widgets::ScreenContext c = deps.context();
        widgets::ReportCommand command;
        command.describe = [&](const Period& period) { return transportSetup(c, period.du, period.au); };
        // Only the dates are taken from the setup received: the TETAT_TR constructor calls
        // transportSetup again. Anything else changed in that setup beforehand would not reach the
        // screen.
        command.make = [&](ReportSetup setup, QWidget* parent) -> std::unique_ptr<widgets::ReportScreen> {
            return std::make_unique<TETAT_TR>(c, setup.from, setup.to, parent);
        };
        widgets::runReportCommand(c, command, deps.parent);
    });
    add("AchatetVentedirect1Click", "Achat et Vente direct", [deps] {
        const widgets::ScreenContext c = deps.context();
        ScreenCommand command;
        // Names the datasets this screen relies on, so that runScreenCommand has the list before
        // show builds the screen.
        command.datasets = {QStringLiteral("REGLEMENTS"), QStringLiteral("ARTICLES"),
                            QStringLiteral("CHAUFFEURS"), QStringLiteral("MAGAZINS"),
                            QStringLiteral("CAMIONS"),    QStringLiteral("DESTINATION"),
                            QStringLiteral("UNITES")};
        command.show = [&](const Period&) {
            TACHAT_VENTE screen(c, deps.parent);
            screen.setModalRunner(c.run);
            widgets::showThrough(c, screen);
        };
        runScreenCommand(*c.dm, command);
    });
}

} // namespace vorta::weighbridge::ui
