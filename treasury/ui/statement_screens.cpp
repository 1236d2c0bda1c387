/*
 * Shows the account statements of one third party, and the goods delivered to a customer, on
 * report screens with printing and Excel export. Each public function opens the datasets for the
 * requested party and period, describes the window in a ReportSetup, shows it and then closes the
 * datasets. The single statements share one path that varies by kind; the combined ones add the
 * supplier's grid to the customer's and reopen it when the customer side is reopened. The datasets
 * belong to the data module and not to the screens, so they have to stay open while a window uses
 * them.
 */
#include "treasury/ui/statement_screens.h"

#include "core/dataset/dataset.h"
#include "core/db/database_error.h"
#include "core/dm/tdm.h"
#include "core/excel/desktop_opener.h"
#include "core/money/format.h"
#include "core/report/document.h"
#include "core/settings/dialog_folder.h"
#include "core/settings/ini_file.h"
#include "documents/document_data.h"
#include "treasury/statements.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/grid_export.h"
#include "ui_common/grid_layout.h"
#include "ui_common/report_screen.h"
#include "ui_common/show_print.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace vorta::treasury::ui {

namespace {

using widgets::ReportColumn;
using widgets::ReportScreen;
using widgets::ReportSetup;

// Formats of the column totals: this one for the simple statements, the next for the detailed ones
// and the goods list.
const QString kStatementSums = QStringLiteral("0,0.00");
const QString kDetailSums = QStringLiteral("#,0.00");

// A column is totalled exactly when a sum format is given, so no separate flag has to be kept in
// step. The caption may be null while a format follows: QTE in the detailed statements has a total
// but no caption of its own.
ReportColumn statementColumn(const char* field, const char* caption = nullptr, const QString& sumFormat = {},
                             bool hidden = false)
{
    ReportColumn c;
    c.field = QLatin1String(field);
    c.caption = caption ? QString::fromUtf8(caption) : QString();
    c.sum = !sumFormat.isEmpty();
    c.sumFormat = sumFormat;
    c.hidden = hidden;
    return c;
}

// The two sides differ in one column, VENTE or ACHAT. Anything other than Customer gets the
// supplier's column, so detailed kinds must not be passed here. SOLDE has no total because adding
// up balances gives no meaningful figure.
QList<ReportColumn> simpleColumns(PartyStatement kind)
{
    const bool customer = kind == PartyStatement::Customer;
    return {statementColumn("DATE_OPER", "DATES"),
            statementColumn("LIBELLE", "LIBELLES"),
            statementColumn("NUM"),
            customer ? statementColumn("VENTE", "VENTES", kStatementSums)
                     : statementColumn("ACHAT", "ACHATS", kStatementSums),
            statementColumn("REGLT", "REGLEMENTS", kStatementSums),
            statementColumn("SOLDE", "SOLDES")};
}

// The detailed statements' columns; the customer's carries the truck's registration.
QList<ReportColumn> detailedColumns(PartyStatement kind)
{
    // MATRICULE goes in second, which shifts all that follows: LIBELLE is at index 2 for the
    // customer and 1 for the supplier. Code that addresses these columns should use field names,
    // not positions.
    QList<ReportColumn> c{statementColumn("DATE_OPER", "DATES")};
    if (kind == PartyStatement::CustomerDetailed)
        c << statementColumn("MATRICULE");
    c << statementColumn("LIBELLE", "NUM PIECES");
    c << statementColumn("PRODUIT", "PRODUIT / LIBELLE REGLEMENT") << statementColumn("UNITE")
      << statementColumn("QTE", nullptr, kDetailSums) << statementColumn("PU", "P.U.")
      << statementColumn("MONTANT") << statementColumn("TTC", nullptr, kDetailSums)
      << statementColumn("RGT", "REGLEMENT", kDetailSums) << statementColumn("SOLDE");
    return c;
}

// Quantities and amounts are totalled; the unit price is not, since a sum of prices means nothing.
QList<ReportColumn> goodsColumns()
{
    return {statementColumn("DESIGNATION"), statementColumn("QTE", "QUANTITES", kDetailSums),
            statementColumn("PRIX_UNITAIRE", "PRIX U"), statementColumn("HT", "MONTANT", kDetailSums)};
}

// GoodsDelivered breaks out to the final return. With no default label, a compiler can still warn
// when a new kind is added and not handled, and the last return gives the function a value on any
// path.
const char* windowTitleOf(PartyStatement kind)
{
    switch (kind) {
    case PartyStatement::Customer:
        return "Relevé client";
    case PartyStatement::CustomerDetailed:
        return "Relevé client détaillé";
    case PartyStatement::Supplier:
        return "Relevé fournisseur";
    case PartyStatement::SupplierDetailed:
        return "Relevé fournisseur détaillé";
    case PartyStatement::GoodsDelivered:
        break;
    }
    return "Liste des produits à commander";
}

// The screen's object name is also handed to the layout store, so changing TRELEVE_CLIENT_DETAIL
// would cut users off from the grid layout they saved.
const char* objectNameOf(PartyStatement kind)
{
    switch (kind) {
    case PartyStatement::Customer:
        return "TRELEVE_CLIENT";
    case PartyStatement::CustomerDetailed:
        return "TRELEVE_CLIENT_DETAIL";
    case PartyStatement::Supplier:
        return "TRELEVE_FOURNISSEUR";
    case PartyStatement::SupplierDetailed:
        return "TRELEVE_FOURNISSEUR_DETAIL";
    case PartyStatement::GoodsDelivered:
        break;
    }
    return "TSORTIES_CLIENT";
}

// A name already in the request is used as it stands; only an empty one is looked up by the third
// party's ID.
QString nameOf(const widgets::ScreenContext& context, const StatementRequest& request)
{
    return request.name.isEmpty() ? thirdPartyName(*context.dm, request.thirdParty) : request.name;
}

// A closed dataset counts as having no lines, and isActive is asked first so that isEmpty is put
// only to an open one.
bool hasLines(data::Dataset& d)
{
    return d.isActive() && !d.isEmpty();
}

// A named layout over the screen's statement datasets, previewed.
void runStatementLayout(ReportScreen& screen, const QString& layout, const QList<PartyStatement>& sources,
                        const StatementParameters& parameters)
{
    const widgets::ScreenContext& c = screen.context();
    // Without a report project the button does nothing. When there is one, the layout reads the
    // datasets as they are open now, so `sources` must name kinds this screen has opened.
    if (!c.reports)
        return;
    widgets::showPrint(
        c, previewPartyStatement(*c.dm, *c.reports, layout, sources, parameters, c.archiveFolder), &screen);
}

// Where "Vers Excel" writes: the context's choice, else a save dialog on "Excel files|*.xlsx".
QString askWorkbook(const widgets::ScreenContext& context, QWidget* parent)
{
    QString path = context.askExcelFile
                       ? context.askExcelFile(parent)
                       : QFileDialog::getSaveFileName(parent, QString(), fileDialogFolder(),
                                                      QStringLiteral("Excel files (*.xlsx)"));
    // An empty path means the user cancelled and is returned untouched, so that callers can test
    // for it. Otherwise "releve" becomes "releve.xlsx", while "releve.XLSX" is kept because the
    // test ignores case.
    if (!path.isEmpty() && !path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        path += QLatin1String(".xlsx");
    return path;
}

// The period boxes reopen the statement of the same third party: its ID stays in the dataset.
void describePeriod(ReportSetup& s, const StatementRequest& request, bool enterMovesToOther)
{
    // `enterMovesToOther` chooses what Enter does in a date box: go to the other one, or stay. The
    // simple and the combined statements cycle; the detailed single ones stay.
    s.dates = ReportSetup::Dates::Period;
    s.from = request.from;
    s.to = request.to;
    s.refresh = ReportSetup::Refresh::OnLeave;
    s.enterMoves = enterMovesToOther ? ReportSetup::EnterMoves::Cycle : ReportSetup::EnterMoves::Stay;
}

// The goods list returns early because it has no period, heading or report layout. The other four
// kinds share the rest, where `detailed` decides the columns, the Enter key and the extra
// "Selection" button. The setup points at a dataset of the data module, which must outlive the
// screen.
ReportSetup singleStatement(const widgets::ScreenContext& context, PartyStatement kind,
                            const StatementRequest& request, const QString& name)
{
    ReportSetup s;
    s.objectName = QLatin1String(objectNameOf(kind));
    s.windowTitle = QString::fromUtf8(windowTitleOf(kind));
    s.dataset = &partyStatementDataset(*context.dm, kind);
    s.closeName = QStringLiteral("cxButton5");
    // The standard Excel button is off because each kind adds its own below, with its own name and
    // caption.
    s.excel = false;
    // This suits a screen with a single grid; combinedSetup turns it off, since there the other
    // grid may be the one with lines.
    s.printNeedsRow = true;
    if (kind == PartyStatement::GoodsDelivered) {
        // No heading and no title line on its print: the company's header alone.
        s.columns = goodsColumns();
        s.closeName = QStringLiteral("fermer");
        s.printName = QStringLiteral("cxButton1");
        s.print = [](ReportScreen& screen) { screen.printGrid(); };
        s.buttons = {{QStringLiteral("cxButton2"), QStringLiteral("Vers Excel"),
                      [](ReportScreen& screen) { screen.exportExcel(); }}};
        return s;
    }
    s.title = name;
    s.headingName = QStringLiteral("Label1");
    const bool detailed =
        kind == PartyStatement::CustomerDetailed || kind == PartyStatement::SupplierDetailed;
    describePeriod(s, request, !detailed);
    s.columns = detailed ? detailedColumns(kind) : simpleColumns(kind);
    s.printName = QStringLiteral("cxButton2");
    // `kind` and `name` are copied because the callback is used long after this function has
    // returned. The period is read from the screen when the button is pressed, so the print
    // follows dates changed since opening.
    s.print = [kind, name](ReportScreen& screen) {
        runStatementLayout(screen, partyStatementLayout(kind), {kind},
                           partyStatementParameters(kind, name, screen.fromText(), screen.toText()));
    };
    s.printTitle = partyStatementPrintTitle(kind, name);
    // "Selection" prints the grid itself, whereas the button above prints the report layout.
    if (detailed)
        s.buttons << widgets::ReportButton{QStringLiteral("cxButton1"), QStringLiteral("Selection"),
                                           [](ReportScreen& screen) { screen.printGrid(); }};
    s.buttons << widgets::ReportButton{QStringLiteral("SpeedButton1"),
                                       kind == PartyStatement::Customer ? QStringLiteral("Excel")
                                                                        : QStringLiteral("Exc"),
                                       [](ReportScreen& screen) { screen.exportExcel(); }};
    return s;
}

// The detailed customer statement keeps its grid's layout in "releve_client_detail.ini" beside the
// program: put back when shown, stored when closed.
class StatementScreen : public ReportScreen
{
public:
    // An empty `layoutFile` switches layout keeping off and leaves a plain ReportScreen.
    // showSingle gives a file name for CustomerDetailed alone.
    StatementScreen(const widgets::ScreenContext& context, ReportSetup setup, QString layoutFile,
                    QWidget* parent)
        : ReportScreen(context, std::move(setup), parent), m_layoutFile(std::move(layoutFile))
    {
    }

    void FormShow() override
    {
        // The base goes first so that the stored layout is applied last, over whatever the base
        // sets on the grid.
        ReportScreen::FormShow();
        if (m_layoutFile.isEmpty())
            return;
        IniFile ini(layoutPath());
        widgets::restoreGridLayout(*grid(), fields(), ini, objectName());
    }

protected:
    // In Qt, accepting, rejecting and closing a dialog all end in done(), so the layout is stored
    // whichever way the user leaves. It is stored before the base call, and a file that cannot be
    // written brings a warning without keeping the window open.
    void done(int r) override
    {
        if (!m_layoutFile.isEmpty()) {
            IniFile ini(layoutPath());
            widgets::storeGridLayout(*grid(), fields(), ini, objectName());
            if (!ini.save())
                interaction().warn(QStringLiteral("Impossible d'enregistrer la disposition du relevé : %1")
                                       .arg(QDir::toNativeSeparators(layoutPath())));
        }
        ReportScreen::done(r);
    }

private:
    // The context's program folder wins; when it is empty, the folder of the running executable is
    // used. Loading and saving both come through here, so they cannot end up with different files.
    QString layoutPath() const
    {
        const QString folder = context().programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                                 : context().programFolder;
        return QDir(folder).filePath(m_layoutFile);
    }
    // Storing and restoring must describe the columns by the same list, in the setup's order and
    // without the hidden ones, or a saved layout would be put back on other columns.
    QStringList fields() const
    {
        QStringList f;
        for (const ReportColumn& c : setup().columns)
            if (!c.hidden)
                f << c.field;
        return f;
    }

    QString m_layoutFile;
};

void showScreen(const widgets::ScreenContext& context, ReportScreen& screen)
{
    // Called explicitly before the window is shown. FormShow is virtual, so for a StatementScreen
    // this is also where the saved layout is restored.
    screen.FormShow();
    widgets::showThrough(context, screen);
}

// Opens the statement datasets; a database error is told and nothing is shown.
bool openPartyStatements(const widgets::ScreenContext& context, const QList<PartyStatement>& kinds,
                         const StatementRequest& request)
{
    // With two kinds the second may fail after the first has opened, so the handler closes all of
    // them and not just the failing one. Only a DatabaseError is turned into a message; any other
    // exception passes on to the caller.
    try {
        for (PartyStatement kind : kinds)
            openPartyStatement(*context.dm, kind, request.thirdParty, request.from, request.to);
        return true;
    } catch (const db::DatabaseError& e) {
        for (PartyStatement kind : kinds)
            partyStatementDataset(*context.dm, kind).close();
        context.ui->error(e.message());
    }
    return false;
}

void closePartyStatements(const widgets::ScreenContext& context, const QList<PartyStatement>& kinds)
{
    for (PartyStatement kind : kinds)
        partyStatementDataset(*context.dm, kind).close();
}

void showSingle(const widgets::ScreenContext& context, PartyStatement kind, const StatementRequest& request,
                QWidget* parent)
{
    if (!openPartyStatements(context, {kind}, request))
        return;
    // The goods list has no heading to fill, so the look-up of the name is spared.
    const QString name = kind == PartyStatement::GoodsDelivered ? QString() : nameOf(context, request);
    StatementScreen screen(
        context, singleStatement(context, kind, request, name),
        kind == PartyStatement::CustomerDetailed ? QStringLiteral("releve_client_detail.ini") : QString(),
        parent);
    // The screen is a local that reads the open datasets, so closing them has to wait until the
    // window is done.
    showScreen(context, screen);
    closePartyStatements(context, {kind});
}

// The supplier side of a combined screen follows the customer side's period, read to its end.
void reopenSupplierSide(ReportScreen& screen, PartyStatement kind)
{
    // Both sides concern the same third party, so its ID is taken from the customer dataset's
    // parameter instead of being carried separately.
    data::Dataset& d = partyStatementDataset(screen.dm(), kind);
    const QVariant party = screen.dataset().param(QStringLiteral("ID"));
    // The dataset is closed before its parameters change and opened afterwards, so that the query
    // runs with the new dates. Reading to the end leaves the cursor on the last row; first()
    // brings it back to the top.
    d.close();
    d.setParam(QStringLiteral("ID"), party);
    d.setParam(QStringLiteral("D1"), screen.DU->date());
    d.setParam(QStringLiteral("D2"), screen.AU->date());
    d.open();
    d.fetchAll();
    d.first();
}

// The combined screens show the customer side above the supplier side, both over the same period.
ReportSetup combinedSetup(const widgets::ScreenContext& context, const StatementRequest& request,
                          const QString& name, bool detailed)
{
    // The customer side is the screen's main dataset and follows the period boxes by itself. The
    // supplier side is only an extra grid, which is why it needs the `reopened` callback at the
    // end. The print action is left for the caller to set, because the two combined screens print
    // different layouts.
    const PartyStatement customer = detailed ? PartyStatement::CustomerDetailed : PartyStatement::Customer;
    const PartyStatement supplier = detailed ? PartyStatement::SupplierDetailed : PartyStatement::Supplier;
    ReportSetup s;
    s.objectName = detailed ? QStringLiteral("Tdetails_clients_fournisseurs")
                            : QStringLiteral("Treleve_client_fournisseur");
    s.windowTitle = detailed ? QStringLiteral("Relevé client détaillé") : QStringLiteral("Relevé client");
    s.title = name;
    s.headingName = QStringLiteral("Label1");
    s.dataset = &partyStatementDataset(*context.dm, customer);
    describePeriod(s, request, true);
    s.closeName = QStringLiteral("cxButton5");
    s.printName = QStringLiteral("cxButton2");
    s.excel = false;
    s.printNeedsRow = false; // either side's lines let it print
    if (detailed) {
        QList<ReportColumn> customerColumns = detailedColumns(customer);
        s.columns = customerColumns;
        // This is the only extra grid, hence index 0, which exportBothSides relies on.
        s.grids = {{QStringLiteral("cxGrid2"), QString(), &partyStatementDataset(*context.dm, supplier),
                    detailedColumns(supplier)}};
    } else {
        s.columns = simpleColumns(customer);
        s.grids = {{QStringLiteral("cxGrid2"), QString(), &partyStatementDataset(*context.dm, supplier),
                    simpleColumns(supplier)}};
    }
    // `supplier` is copied since it is a local of this function. The guard keeps a failed
    // reopening from escaping into the screen's own refresh.
    s.reopened = [supplier](ReportScreen& screen) {
        screen.guarded([&] { reopenSupplierSide(screen, supplier); });
    };
    return s;
}

// Adds a bold "Solde" line to the combined window. The figure is the `gap` handed in by the
// caller; it is not computed from the grids.
class CombinedStatementScreen : public ReportScreen
{
public:
    CombinedStatementScreen(const widgets::ScreenContext& context, ReportSetup setup, const Money& gap,
                            QWidget* parent)
        : ReportScreen(context, std::move(setup), parent)
    {
        auto* solde =
            new QLabel(QStringLiteral("Solde : ") + formatNumber(gap, QStringLiteral("#,0.00")), this);
        solde->setObjectName(QStringLiteral("Solde"));
        QFont f = solde->font();
        f.setBold(true);
        solde->setFont(f);
        // Inserting at count - 1 puts the label just before the last item: with four items it goes
        // to index 3 and the old last one moves to 4, staying at the bottom.
        if (auto* outer = qobject_cast<QVBoxLayout*>(layout()))
            outer->insertWidget(outer->count() - 1, solde);
    }
};

// Does for the combined screens what printNeedsRow does for the single ones. It is evaluated on
// each press of the print button, because a new period may have emptied or filled either side.
bool eitherSide(ReportScreen& screen, PartyStatement supplier)
{
    return hasLines(screen.dataset()) || hasLines(partyStatementDataset(screen.dm(), supplier));
}

// Both detailed grids into one workbook: the customer's on its first sheet, the supplier's on "Sheet2".
void exportBothSides(ReportScreen& screen)
{
    const widgets::ScreenContext& c = screen.context();
    const QString path = askWorkbook(c, &screen);
    // Cancelling the file choice ends the export before anything is written or opened.
    if (path.isEmpty())
        return;
    // The rows come from the two grids of the screen; extraGrid(0) is the supplier's, as set up in
    // combinedSetup.
    widgets::GridRowSource customer(*screen.grid()), supplier(*screen.extraGrid(0));
    excel::ExportOptions first, second;
    first.sheetName = QStringLiteral("Sheet1");
    second.sheetName = QStringLiteral("Sheet2");
    excel::exportSheetsToWorkbook({{&customer, first}, {&supplier, second}}, path, nullptr);
    c.ui->status(widgets::exportWrittenText(path));
    // An opener supplied by the context takes precedence over the desktop's. The local one needs
    // to live only until open() returns.
    excel::SystemDesktopOpener system;
    (c.opener ? c.opener : static_cast<excel::DesktopOpener*>(&system))->open(path);
}

} // namespace

void showCustomerStatement(const widgets::ScreenContext& context, const StatementRequest& request,
                           QWidget* parent)
{
    showSingle(context, PartyStatement::Customer, request, parent);
}

void showCustomerDetailedStatement(const widgets::ScreenContext& context, const StatementRequest& request,
                                   QWidget* parent)
{
    showSingle(context, PartyStatement::CustomerDetailed, request, parent);
}

void showSupplierStatement(const widgets::ScreenContext& context, const StatementRequest& request,
                           QWidget* parent)
{
    showSingle(context, PartyStatement::Supplier, request, parent);
}

void showSupplierDetailedStatement(const widgets::ScreenContext& context, const StatementRequest& request,
                                   QWidget* parent)
{
    showSingle(context, PartyStatement::SupplierDetailed, request, parent);
}

// Of the request, the name has no effect here, since this screen shows no heading; the third party
// and the period still select the rows.
void showGoodsDeliveredToCustomer(const widgets::ScreenContext& context, const StatementRequest& request,
                                  QWidget* parent)
{
    showSingle(context, PartyStatement::GoodsDelivered, request, parent);
}

void showCombinedStatement(const widgets::ScreenContext& context, const StatementRequest& request,
                           const Money& gap, QWidget* parent)
{
    // The same list serves for opening and closing, so no dataset is left open.
    const QList<PartyStatement> kinds{PartyStatement::Customer, PartyStatement::Supplier};
    if (!openPartyStatements(context, kinds, request))
        return;
    const QString name = nameOf(context, request);
    ReportSetup s = combinedSetup(context, request, name, false);
    // The gap is printed as received, matching the figure on screen, whereas the detailed variant
    // computes its totals when printing. Both values are copied into the callback, so it does not
    // depend on the caller's references.
    s.print = [name, gap](ReportScreen& screen) {
        if (!eitherSide(screen, PartyStatement::Supplier))
            return;
        runStatementLayout(screen, QLatin1String(kCombinedLayout),
                           {PartyStatement::Customer, PartyStatement::Supplier},
                           combinedParameters(name, screen.fromText(), screen.toText(), gap));
    };
    CombinedStatementScreen screen(context, std::move(s), gap, parent);
    showScreen(context, screen);
    closePartyStatements(context, kinds);
}

void showCombinedDetailedStatement(const widgets::ScreenContext& context, const StatementRequest& request,
                                   QWidget* parent)
{
    const QList<PartyStatement> kinds{PartyStatement::CustomerDetailed, PartyStatement::SupplierDetailed};
    if (!openPartyStatements(context, kinds, request))
        return;
    const QString name = nameOf(context, request);
    const int party = request.thirdParty;
    ReportSetup s = combinedSetup(context, request, name, true);
    // Only the party's ID is copied from the request: the dates must come from the screen, where
    // the user may have changed them.
    s.print = [name, party](ReportScreen& screen) {
        if (!eitherSide(screen, PartyStatement::SupplierDetailed))
            return;
        TDM& dm = screen.dm();
        const QDate from = screen.DU->date(), to = screen.AU->date();
        // The customer's balances count from the fiscal year's first day.
        QDate yearStart = documents::fiscalYearStart(dm);
        // When no fiscal year start is available, 1 January of the period's first year stands in:
        // a period from 15/03/2024 then counts its balances from 01/01/2024.
        if (!yearStart.isValid())
            yearStart = QDate(from.year(), 1, 1);
        // Computed on each print, with the same dates that the layout's texts show, so totals and
        // heading agree after a change of period.
        const CombinedTotals totals = combinedTotals(dm.TR_VORTA, party, yearStart, from, to);
        runStatementLayout(screen, QLatin1String(kCombinedDetailedLayout),
                           {PartyStatement::CustomerDetailed, PartyStatement::SupplierDetailed},
                           combinedDetailedParameters(name, screen.fromText(), screen.toText(), totals));
    };
    s.buttons = {{QStringLiteral("Button1"), QStringLiteral("Vers Excel"), exportBothSides}};
    // A plain ReportScreen is enough: this variant receives no gap, so there is no "Solde" line to
    // add.
    ReportScreen screen(context, std::move(s), parent);
    showScreen(context, screen);
    closePartyStatements(context, kinds);
}

} // namespace vorta::treasury::ui
