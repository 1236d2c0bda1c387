/*
 * Describes the treasury's list and statement screens and registers the commands that open them. A
 * builder opens its dataset, then fills a ReportSetup with columns, object names and handlers,
 * which the shared report widgets turn into a screen. The handlers outlive the builder, so they
 * hold copies of the context and refer to datasets that belong to the data module. From a list,
 * the current row and the period lead on to a statement or an edit dialog. The commands ask for
 * their context when they run and do nothing if it lacks the data module or the user interface.
 */
#include "treasury/ui/balance_screens.h"

#include "core/commands/rights.h"
#include "core/dataset/dataset.h"
#include "core/dm/tdm.h"
#include "treasury/receivables.h"
#include "treasury/ui/edit_consigne.h"
#include "ui_common/list_command.h"
#include "ui_common/report_screen.h"
#include "ui_common/show_print.h"

#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace vorta::treasury::ui {

using widgets::ReportButton;
using widgets::ReportColumn;
using widgets::ReportScreen;
using widgets::ReportSetup;

namespace {

// The context's clock goes before the system date, so the periods and default dates built here
// follow that clock when one is supplied.
QDate todayOf(const widgets::ScreenContext& context)
{
    return context.clock ? context.clock->today() : QDate::currentDate();
}

// Without a caption the column's caption stays an empty string, as for ROTATION and ACHATS.
// Captions are decoded as UTF-8 because they may hold accents; field names are plain Latin-1.
ReportColumn balanceColumn(const char* field, const char* caption = nullptr, bool sum = false,
                           bool count = false)
{
    ReportColumn c;
    c.field = QLatin1String(field);
    c.caption = caption ? QString::fromUtf8(caption) : QString();
    c.sum = sum;
    c.count = count;
    return c;
}

// The rotation's mean under its column, in whole numbers.
ReportColumn rotationColumn()
{
    ReportColumn c = balanceColumn("ROTATION");
    c.average = true;
    c.sumFormat = QStringLiteral("0");
    return c;
}

// Common part of the three third-party lists. `from` and `to` are names of dataset parameters,
// whereas `du` and `au` are the dates first shown. The dates must be those the dataset was just
// opened with, or the boxes would disagree with the rows. The setup stores the dataset's address,
// so the dataset has to outlive it.
ReportSetup balanceList(const char* objectName, const char* title, data::Dataset& ds, const char* from,
                        const char* to, const QDate& du, const QDate& au)
{
    ReportSetup s;
    s.objectName = QLatin1String(objectName);
    s.title = QString::fromUtf8(title);
    s.headingName = QStringLiteral("Label1");
    s.dataset = &ds;
    s.dates = ReportSetup::Dates::Period;
    s.dateCaption = QStringLiteral("Du");
    s.fromParam = QLatin1String(from);
    s.toParam = QLatin1String(to);
    s.from = du;
    s.to = au;
    s.printPeriod = true;
    s.closeName = QStringLiteral("cxButton3");
    return s;
}

// The statement request of the list's current row over the list's own period; no third party on an
// empty list.
StatementRequest requestOf(const ReportScreen& screen)
{
    StatementRequest r;
    // ID_TIER is read from the dataset although no list shows it as a column, so the queries must
    // go on returning it. Without a current row thirdParty keeps its default, and the handlers
    // take 0 to mean that there is nobody to open.
    if (screen.dataset().isActive() && !screen.dataset().isEmpty())
        r.thirdParty = int(screen.current(QStringLiteral("ID_TIER")).toLongLong());
    // Read from the boxes at the moment of the click, so a period changed by the user is carried
    // into the statement; a missing box gives a null date.
    r.from = screen.DU ? screen.DU->date() : QDate();
    r.to = screen.AU ? screen.AU->date() : QDate();
    return r;
}

// A statement of the current row's third party; nothing on an empty list.
ReportButton statementButton(const char* name, const char* caption, const TreasuryScreenContext& context,
                             const StatementOpeners::Open& open)
{
    // The handler holds its own copies of the context and the opener, since it runs long after
    // this function has returned. An opener that was not supplied is an empty function, and the
    // button then does nothing.
    return {QLatin1String(name), QString::fromUtf8(caption), [context, open](ReportScreen& screen) {
                const StatementRequest r = requestOf(screen);
                if (open && r.thirdParty != 0)
                    open(context, r, &screen);
            }};
}

// The receivables' colours, darker as the customer's rotation passes its bounds.
void rotationColours(widgets::ReportCellStyle& style, const data::Dataset& ds, int row, const QString&)
{
    // Reads the row being painted, not the current one. A field the dataset lacks comes back as a
    // null variant, and rotationTier receives it like a null value.
    const auto at = [&](const char* field) {
        const data::Field* f = ds.findField(QLatin1String(field));
        return f ? ds.valueAt(row, f->index()) : QVariant();
    };
    // The bounds come from the row itself, so two customers with the same rotation can get
    // different colours. The None tier leaves the style as it was passed in.
    switch (rotationTier(at("ROTATION"), at("MIN_ROT_CREANCES"), at("MID_ROT_CREANCES"),
                         at("MAX_ROT_CREANCES"))) {
    case RotationTier::Light:
        style.background = QColor(255, 193, 193);
        style.text = Qt::black;
        break;
    case RotationTier::Medium:
        style.background = QColor(255, 83, 83);
        style.text = Qt::black;
        break;
    case RotationTier::Dark:
        style.background = QColor(202, 0, 0);
        style.text = Qt::white;
        break;
    case RotationTier::None:
        break;
    }
}

// "Imprimer": the named layout over the screen's rows; the grid print where the program has no
// report project.
void printBalanceLayout(ReportScreen& screen, const char* layout,
                        const QList<std::pair<QString, QString>>& parameters)
{
    // The screen's dataset goes to the preview as it stands, so the printed rows are the ones the
    // user has filtered and sorted. The screen is also the parent of the print window.
    const widgets::ScreenContext& c = screen.context();
    if (!c.reports) {
        screen.printGrid();
        return;
    }
    widgets::showPrint(c,
                       previewBalanceLayout(*c.dm, *c.reports, QLatin1String(layout), screen.dataset(),
                                            parameters, c.archiveFolder),
                       &screen);
}

// The list's period, as its boxes show it.
QList<std::pair<QString, QString>> periodOf(const ReportScreen& screen)
{
    // Passes the boxes' text instead of dates, so the layout prints the period exactly as the user
    // reads it.
    return {{QStringLiteral("DU"), screen.fromText()}, {QStringLiteral("AU"), screen.toText()}};
}

const char* statementObjectName(AccountStatementScreen screen)
{
    // Statement leaves the switch for the final return, which also answers for a value outside the
    // enumeration, so the result is never null.
    switch (screen) {
    case AccountStatementScreen::Families:
        return "TRELEVE_COMPTE2";
    case AccountStatementScreen::Plain:
        return "TRELEVE_COMPTE_SANS";
    case AccountStatementScreen::Statement:
        break;
    }
    return "TRELEVE_COMPTE";
}

// The layout each statement screen prints.
const char* statementLayoutName(AccountStatementScreen screen)
{
    // Families and Statement read the same procedure but print different layouts, which is why the
    // choice depends on the screen and not on the AccountStatementKind.
    switch (screen) {
    case AccountStatementScreen::Families:
        return "RELEVE_COMPTE2";
    case AccountStatementScreen::Plain:
        return "RELEVE_COMPTE_SANS";
    case AccountStatementScreen::Statement:
        break;
    }
    return "RELEVE_COMPTE";
}

// A list's command: its description over the fiscal year's first day to today (see yearToDate), its screen
// made with `adjust` run on it, its filter and order put back when it closes.
void runBalanceList(const TreasuryScreenContext& context, QWidget* parent,
                    const std::function<ReportSetup(const QDate&, const QDate&)>& describe,
                    const std::function<void(ReportScreen&)>& adjust = {})
{
    // Both lambdas below capture by reference, so the command is valid just while this function
    // runs and must not be kept after runReportCommand returns.
    widgets::ReportCommand command;
    command.describe = [&](const Period& year) {
        // The fiscal year supplied by the command is cut by yearToDate before the description is
        // built, so the dataset opens directly over the shortened period.
        const Period period = yearToDate(year, todayOf(context));
        return describe(period.du, period.au);
    };
    command.make = [&](ReportSetup setup, QWidget* owner) {
        // The screen exists completely before `adjust` sees it, so buttons made from the setup can
        // be found by name there. With no `adjust` given the function is empty and is skipped.
        auto screen = std::make_unique<ReportScreen>(context, std::move(setup), owner);
        if (adjust)
            adjust(*screen);
        return screen;
    };
    widgets::runReportCommand(context, command, parent);
}

} // namespace

// Opening the dataset comes first and also fixes the period shown in the boxes. `canPrint` governs
// the print button here; the statement button is disabled later, by the command that makes the
// screen, because the setup's button entries carry no such state.
ReportSetup receivablesScreen(const TreasuryScreenContext& context, const QDate& from, const QDate& to,
                              const StatementOpeners& openers, bool canPrint)
{
    data::Dataset& ds = openReceivables(*context.dm, from, to);
    ReportSetup s = balanceList("TETAT_CREANCES", "Etat des creances clients", ds, "D1", "D2", from, to);
    s.columns = {rotationColumn(),
                 balanceColumn("CODE_TIERS", "CODE TIERS"),
                 balanceColumn("DENOMINATION", "CLIENTS", false, true),
                 balanceColumn("TEL", "TELEPHONE"),
                 balanceColumn("SOLDE_INI", "SOLDE INI", true),
                 balanceColumn("CREANCE", "VENTES", true),
                 balanceColumn("REGLEMENT", "REGLEMENTS", true),
                 balanceColumn("ECART", "SOLDES", true)};
    // Gives the amount totals two decimals. ROTATION is an average and not a sum, so it keeps the
    // whole-number format set in rotationColumn.
    for (ReportColumn& c : s.columns)
        if (c.sum)
            c.sumFormat = QStringLiteral("0,0.00");
    s.filterSlot = QLatin1String(kBalanceFilterSlot);
    s.sortSlot = QLatin1String(kBalanceOrderSlot);
    s.cellStyle = rotationColours;
    s.printable = canPrint;
    s.print = [](ReportScreen& screen) { printBalanceLayout(screen, "ETAT_CREANCES", periodOf(screen)); };
    s.excelName = QStringLiteral("cxButton5");
    s.exportNeedsRow = true;
    // The object name RELEVE is looked up by the receivables command to apply the printing right.
    // If it were renamed here alone, the lookup would find nothing and the button would stay
    // enabled without an error.
    s.buttons = {
        statementButton("RELEVE", "Relevé", context, openers.customer),
        statementButton("cxButton1", "Relevé détaillé", context, openers.customerDetailed),
        {QStringLiteral("cxButton2"), QStringLiteral("Commande"), [context, openers](ReportScreen& screen) {
             // The goods screen opens on an empty list too, listing nothing.
             if (openers.goodsDelivered)
                 openers.goodsDelivered(context, requestOf(screen), &screen);
         }}};
    // The dataset is shared through the data module, so a filter or order left on it would reach
    // its next user; it is therefore restored when the screen closes.
    s.closing = [&ds] { restoreBalanceList(ds); };
    return s;
}

// Works like the receivables but without row colours or a printing right, and its totals keep the
// widget's own format.
ReportSetup payablesScreen(const TreasuryScreenContext& context, const QDate& from, const QDate& to,
                           const StatementOpeners& openers)
{
    data::Dataset& ds = openPayables(*context.dm, from, to);
    ReportSetup s =
        balanceList("TETAT_DETTES_LOCAL", "Etat des dettes fournisseurs", ds, "D1", "D2", from, to);
    s.columns = {rotationColumn(),
                 balanceColumn("CODE_TIERS", "CODE TIERS"),
                 balanceColumn("DENOMINATION", "TIERS", false, true),
                 balanceColumn("SOLDE_INI", "SOLDE INI", true),
                 balanceColumn("ACHATS", nullptr, true),
                 balanceColumn("REGLEMENT", "REGLEMENTS", true),
                 balanceColumn("ECART", "SOLDES", true)};
    s.filterSlot = QLatin1String(kBalanceFilterSlot);
    s.sortSlot = QLatin1String(kBalanceOrderSlot);
    // Object names have a meaning per screen: cxButton2 prints here, but is the "Commande" button
    // on the receivables list.
    s.printName = QStringLiteral("cxButton2");
    s.print = [](ReportScreen& screen) { printBalanceLayout(screen, "ETAT_DETTES", periodOf(screen)); };
    s.excelName = QStringLiteral("cxButton5");
    s.buttons = {statementButton("cxButton1", "Relevé", context, openers.supplier),
                 statementButton("cxButton4", "Relevé détaillé", context, openers.supplierDetailed)};
    s.closing = [&ds] { restoreBalanceList(ds); };
    return s;
}

// Customer and supplier figures of a third party stand side by side in one row, with ECART as the
// overall balance. The period parameters of this dataset are called du and au, where the two other
// lists use D1 and D2, so the names passed to balanceList must differ as well.
ReportSetup receivablesAndPayablesScreen(const TreasuryScreenContext& context, const QDate& from,
                                         const QDate& to, const StatementOpeners& openers)
{
    data::Dataset& ds = openReceivablesAndPayables(*context.dm, from, to);
    ReportSetup s = balanceList("Tcreances_dettes", "Etat des creances clients", ds, "du", "au", from, to);
    s.columns = {balanceColumn("DENOMINATION", "DENOMINATIONS", false, true),
                 balanceColumn("SOLDE_INI_FOURN", "SOLDE INI F.", true),
                 balanceColumn("ACHATS", nullptr, true),
                 balanceColumn("REGLEMENT_FOURN", "REGL ACHAT", true),
                 balanceColumn("ECART_FOURN", "DETTE", true),
                 balanceColumn("SOLDE_INI_CLIENT", "SOLDE INI CL", true),
                 balanceColumn("CREANCE", "VENTES", true),
                 balanceColumn("REGLEMENT_CLIENT", "REGL VENTES", true),
                 balanceColumn("ECART_CLIENT", "CREANCES", true),
                 balanceColumn("ECART", "SOLDE", true)};
    s.filterSlot = QLatin1String(kBalanceFilterSlot);
    // "Imprimer" of this list writes the grid to a workbook.
    s.excel = false;
    s.print = [](ReportScreen& screen) { screen.exportExcel(); };
    s.printNeedsRow = false;
    s.buttons = {{QStringLiteral("RELEVE"), QStringLiteral("Relevé"),
                  [context, openers](ReportScreen& screen) {
                      // Does not go through statementButton because the combined opener also needs
                      // the third party's name and balance. Both are taken from the current row,
                      // so the check for an empty list has to come before they are read.
                      StatementRequest r = requestOf(screen);
                      if (!openers.combined || r.thirdParty == 0)
                          return;
                      r.name = screen.current(QStringLiteral("DENOMINATION")).toString();
                      // A null balance is handed over as a default Money, so the opener receives
                      // an amount in either case.
                      const QVariant gap = screen.current(QStringLiteral("ECART"));
                      openers.combined(context, r, gap.isNull() ? Money() : gap.value<Money>(), &screen);
                  }},
                 statementButton("cxButton1", "Relevé détaillé", context, openers.combinedDetailed)};
    s.closing = [&ds] { restoreBalanceList(ds); };
    return s;
}

// A negative direction selects the returns, and other values the consignments. The period is used
// to open the dataset but is not put in the setup, so the rows stay those of the dates passed in.
ReportSetup consignmentsScreen(const TreasuryScreenContext& context, int direction, const QDate& du,
                               const QDate& au)
{
    data::Dataset& ds = openConsignments(*context.dm, direction, du, au);
    ReportSetup s;
    s.objectName = QStringLiteral("Tliste_consignations");
    s.title = direction < 0 ? QString::fromUtf8("Déconsignations") : QStringLiteral("Liste consignations");
    s.headingName = QStringLiteral("Label1");
    s.dataset = &ds;
    s.columns = {balanceColumn("NUM_PIECE", "NUM"),        balanceColumn("DATE_PIECE", "DATE"),
                 balanceColumn("DENOMINATION", "CLIENTS"), balanceColumn("TOTAL_HT", "TOTAL HT"),
                 balanceColumn("TOTAL_TVA", "TOTAL TVA"),  balanceColumn("TOTAL_TTC", "TOTAL TTC")};
    s.filterSlot = QLatin1String(kBalanceFilterSlot);
    // Its print and its other buttons carry no command.
    s.printable = false;
    s.excel = false;
    s.buttons = {
        {QStringLiteral("Modifier"), QStringLiteral("Modifier"), [context, direction](ReportScreen& screen) {
             data::Dataset& list = screen.dataset();
             if (!list.isActive() || list.isEmpty())
                 return;
             // The position is noted before the dialog because the reload below fetches the rows
             // anew and would lose it.
             const int row = list.recNo();
             editConsignment(context, direction, screen.current(QStringLiteral("NUM_PIECE")).toString(),
                             &screen);
             screen.reload();
             // The list may have become shorter. With row 4 noted and 4 records left, min(4, 3)
             // moves to 3; with 10 records left, the position stays 4.
             list.moveTo(std::min(row, list.recordCount() - 1));
         }}};
    // The dataset is closed before its filter is emptied, so the change applies to the next
    // opening and does not act on rows still on show.
    s.closing = [&ds] {
        ds.close();
        ds.applyFilter(QLatin1String(kBalanceFilterSlot), {});
    };
    return s;
}

// Opens the lines of one document, fills the dialog's heading from them and shows it. The lines
// dataset is opened before the dialog is built and closed after it is gone.
void editConsignment(const TreasuryScreenContext& context, int direction, const QString& number,
                     QWidget* parent)
{
    data::Dataset& lines = openConsignmentLines(*context.dm, number);
    {
        EditConsigne edit(context, direction, parent);
        // The heading comes from the current line when there is one. For a number "12" without
        // lines the dialog shows "12", today's date and no customer.
        edit.num_piece->setText(lines.isEmpty() ? number
                                                : lines.field(QStringLiteral("NUM_PIECE")).asString());
        edit.date_piece->setDate(
            lines.isEmpty() ? todayOf(context) : lines.field(QStringLiteral("DATE_PIECE")).value().toDate());
        edit.setCustomer(lines.isEmpty() ? QVariant() : lines.field(QStringLiteral("ID_TIERS")).value());
        widgets::showThrough(context, edit);
    }
    // The dialog has been destroyed at the end of the block above, so no control of it is still
    // using the two datasets when they are closed.
    lines.close();
    context.dm->ds(QLatin1String(kPackagingDataset)).close();
}

// The balances have no period, so the setup names no date parameters and the layout is printed
// without parameters. From the current account the three buttons lead to the same statement
// function, each with its own screen kind.
ReportSetup treasuryBalanceScreen(const TreasuryScreenContext& context)
{
    data::Dataset& ds = openTreasuryBalances(*context.dm);
    ReportSetup s;
    s.objectName = QStringLiteral("TETAT_TRESORERIE");
    s.title = QString::fromUtf8("Etat trésorerie");
    s.headingName = QStringLiteral("Label1");
    s.dataset = &ds;
    s.gridName = QStringLiteral("ETAT_COMPTES");
    s.columns = {balanceColumn("CPTE", "COMPTES"), balanceColumn("SOLDE_INI", "SOLDE INI", true),
                 balanceColumn("RECETTE", "RECETTES", true), balanceColumn("DEPENSE", "DEPENSES", true),
                 balanceColumn("SOLDE", "SOLDES", true)};
    for (ReportColumn& c : s.columns)
        if (c.sum)
            c.sumFormat = QStringLiteral("0,0.00");
    s.filterSlot = QLatin1String(kTreasuryFilterSlot);
    s.printName = QStringLiteral("cxButton2");
    s.print = [](ReportScreen& screen) { printBalanceLayout(screen, "ETAT_TRESORERIE", {}); };
    s.excelName = QStringLiteral("cxButton3");
    s.closeName = QStringLiteral("cxButton5");
    // Makes one handler per statement kind. The inner lambda copies the context again, because the
    // outer one is gone once the buttons have been built.
    const auto statement = [context](AccountStatementScreen kind) {
        return [context, kind](ReportScreen& screen) {
            if (!screen.dataset().isActive() || screen.dataset().isEmpty())
                return;
            // ID_CPTE is not among the displayed columns; it is available because the balance
            // query selects it, and must remain there for these buttons to work.
            const int account = int(screen.current(QStringLiteral("ID_CPTE")).toLongLong());
            showAccountStatement(context, kind, account, &screen);
        };
    };
    s.buttons = {
        {QStringLiteral("cxButton1"), QString::fromUtf8("Relevé"),
         statement(AccountStatementScreen::Statement)},
        {QStringLiteral("cxButton4"), QString::fromUtf8("Relevé avec familles de recettes/depenses"),
         statement(AccountStatementScreen::Families)},
        {QStringLiteral("Button1"), QStringLiteral("Sans solde"), statement(AccountStatementScreen::Plain)}};
    // The balance's row condition is put back for the next showing: a filter of this one is not shown
    // by the next grid, so it must not narrow its rows unseen.
    s.closing = [&ds] {
        ds.close();
        ds.applyFilter(QLatin1String(kTreasuryFilterSlot), {});
    };
    return s;
}

// Shows one account's statement and returns after the window has been dealt with. It starts on
// today alone, and the date boxes let the user widen the period.
void showAccountStatement(const TreasuryScreenContext& context, AccountStatementScreen screen, int account,
                          QWidget* parent)
{
    // Families takes the same rows as Statement, opening totals included; the two differ in object
    // name, columns and printed layout. Plain is the one that reads the other procedure.
    const AccountStatementKind kind = screen == AccountStatementScreen::Plain
                                          ? AccountStatementKind::Plain
                                          : AccountStatementKind::WithOpening;
    const QDate today = todayOf(context);
    data::Dataset& ds = openAccountStatement(*context.dm, kind, account, today, today);
    // Fetched once and used three times: as the screen's title, in the printed title and as the
    // layout's COMPTE parameter. For an unknown account it is empty, and the statement opens all
    // the same.
    const QString heading = accountHeading(context.dm->TR_VORTA, account);
    ReportSetup s;
    s.objectName = QLatin1String(statementObjectName(screen));
    s.windowTitle = QString::fromUtf8("Relevé de compte");
    s.title = heading;
    s.headingName = QStringLiteral("Label1");
    s.dataset = &ds;
    s.dates = ReportSetup::Dates::Period;
    s.dateCaption = QStringLiteral("Du");
    s.from = today;
    s.to = today;
    s.fromParam = QStringLiteral("D1");
    s.toParam = QStringLiteral("D2");
    const ReportColumn date = balanceColumn("DATE_OP", "DATE");
    const ReportColumn label = balanceColumn("LIB", "LIBELLE");
    const ReportColumn in = balanceColumn("RECETTE", "RECETTES", true);
    const ReportColumn out = balanceColumn("DEPENSE", "DEPENSES", true);
    // No sum is asked for, unlike money in and money out, so the loop below gives this column no
    // total format either.
    ReportColumn solde = balanceColumn("SOLDE");
    if (screen == AccountStatementScreen::Families)
        s.columns = {date, balanceColumn("FAM_REC_DEP", "FAMILLES REC/DEP"), label, in, out, solde};
    else
        s.columns = {date, balanceColumn("CHEQUE"), balanceColumn("ETAT"), label, in, out, solde};
    for (ReportColumn& c : s.columns)
        if (c.sum)
            c.sumFormat = QStringLiteral("0,0.00");
    s.printTitle = QString::fromUtf8("Relevé de compte ") + heading;
    s.printPeriod = true;
    s.printName = QStringLiteral("cxButton2");
    // The heading is copied into the handler and the layout name is a string literal, so both stay
    // valid while the screen is open. COMPTE is appended to the period, giving the layout DU, AU
    // and COMPTE.
    s.print = [heading, layout = statementLayoutName(screen)](ReportScreen& r) {
        printBalanceLayout(r, layout, periodOf(r) << std::pair{QStringLiteral("COMPTE"), heading});
    };
    s.excelName = QStringLiteral("cxButton1");
    s.closeName = QStringLiteral("cxButton5");
    // The setup tells the widget about the two date parameters but not about the account, so ID is
    // set again before a reopening to keep the new period on the same account.
    s.beforeReopen = [account](ReportScreen& r) { r.dataset().setParam(QStringLiteral("ID"), account); };
    {
        // The setup is moved into the screen and must not be used below this point. The block
        // makes the screen go away before its dataset is closed.
        ReportScreen statement(context, std::move(s), parent);
        statement.FormShow();
        widgets::showThrough(context, statement);
    }
    ds.close();
}

// The handlers are stored in the table and run later, so they capture `contextOf`, the parent and
// the openers by value. Calling `contextOf` inside the handler gives the context of the moment of
// the click, not that of registration.
void registerBalanceCommands(CommandTable& table, const std::function<TreasuryScreenContext()>& contextOf,
                             QWidget* parent, const StatementOpeners& openers)
{
    const auto add = [&table](const char* name, const char* label, std::optional<int> screen,
                              std::function<void()> handler) {
        Command c;
        c.name = QLatin1String(name);
        c.label = QString::fromUtf8(label);
        // A command with a screen number is checked against that screen; one registered with
        // nullopt gets CommandCheck::None and carries 0 as its number.
        c.check = screen ? CommandCheck::Screen : CommandCheck::None;
        c.screen = screen.value_or(0);
        c.handler = std::move(handler);
        table.add(std::move(c));
    };
    add("Etatdescomptes1Click", "Etat des comptes", kTreasuryBalanceScreen, [contextOf, parent] {
        const TreasuryScreenContext c = contextOf();
        if (!c.dm || !c.ui)
            return;
        widgets::ReportCommand command;
        // The fiscal year is ignored because the balances have no period. `c` is captured by
        // reference, which holds since it outlives the runReportCommand call below.
        command.describe = [&](const Period&) { return treasuryBalanceScreen(c); };
        widgets::runReportCommand(c, command, parent);
    });
    add("Etatdesreances1Click", "Etat des creances", kReceivablesScreen, [contextOf, parent, openers] {
        const TreasuryScreenContext c = contextOf();
        if (!c.dm || !c.ui)
            return;
        // "Imprimer" and "Relevé" follow the rights row's printing right.
        const bool canPrint = widgets::contextRights(c, kReceivablesScreen).imprimer;
        // The right is read before the screen is built, so one value decides both the print
        // button, through the setup, and the statement button, through the adjustment.
        runBalanceList(
            c, parent,
            [&](const QDate& du, const QDate& au) { return receivablesScreen(c, du, au, openers, canPrint); },
            [canPrint](ReportScreen& screen) {
                // Done after construction, when the button exists. The other statement button,
                // "Relevé détaillé", is not affected by this right.
                if (QPushButton* b = screen.button(QStringLiteral("RELEVE")))
                    b->setEnabled(canPrint);
            });
    });
    add("Etatdesdettes1Click", "Etat des dettes", kPayablesScreen, [contextOf, parent, openers] {
        const TreasuryScreenContext c = contextOf();
        if (!c.dm || !c.ui)
            return;
        // No adjustment is passed, so the screen is shown exactly as payablesScreen describes it.
        runBalanceList(c, parent,
                       [&](const QDate& du, const QDate& au) { return payablesScreen(c, du, au, openers); });
    });
    // The combined list checks no right.
    add("Creancesdettes1Click", "Etat Créances dettes", std::nullopt, [contextOf, parent, openers] {
        const TreasuryScreenContext c = contextOf();
        if (!c.dm || !c.ui)
            return;
        // The description is built inside the call, so references to the local context and to the
        // handler's own copy of the openers are enough here.
        runBalanceList(c, parent, [&](const QDate& du, const QDate& au) {
            return receivablesAndPayablesScreen(c, du, au, openers);
        });
    });
    // The consignment documents of the fiscal year, lent or taken back; no right is checked.
    for (const int direction : {1, -1}) {
        // Direction 1 registers Consignations1Click and -1 registers Dconsignations1Click. The
        // handler copies the value because the loop variable is gone when the command runs.
        add(direction > 0 ? "Consignations1Click" : "Dconsignations1Click",
            direction > 0 ? "Consignations" : "Déconsignations", std::nullopt,
            [contextOf, parent, direction] {
                const TreasuryScreenContext c = contextOf();
                if (!c.dm || !c.ui)
                    return;
                widgets::ReportCommand command;
                // Takes the fiscal year from its first to its last day, without the cut at today
                // that runBalanceList makes, so documents dated later in the year are within the
                // period.
                command.describe = [&](const Period& year) {
                    return consignmentsScreen(c, direction, year.du, year.au);
                };
                widgets::runReportCommand(c, command, parent);
            });
    }
}

} // namespace vorta::treasury::ui
