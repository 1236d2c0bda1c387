/*
 * Registers the tax menu commands and runs two of their flows: the builder shared by the three
 * 2025 return variants, and the VAT recovery statement. Both fetch a fresh ScreenContext when the
 * command runs, ask the period in TPERIODE_G50 and read the company's tables through TR_VORTA. The
 * builder hands the period to a G50Session and opens an editor whose buttons are wired here to
 * prints and a workbook. The recovery statement has no editor and sends its passes straight to a
 * workbook or a preview.
 */
#include "tax/ui/tax_commands.h"

#include "core/dm/tdm.h"
#include "core/excel/desktop_opener.h"
#include "core/report/report_project.h"
#include "core/report/report_runner.h"
#include "core/settings/connection_settings.h"
#include "core/settings/database_account.h"
#include "core/settings/dialog_folder.h"
#include "tax/g50_prints.h"
#include "tax/g50_session.h"
#include "tax/ui/g50_2025.h"
#include "tax/ui/g50_a_screens.h"
#include "tax/ui/g50_old_screens.h"
#include "tax/ui/periode_g50.h"
#include "tax/ui/workbook_path.h"
#include "tax/vat_recovery.h"
#include "ui_common/show_print.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>

namespace vorta::tax::ui {

// Returns an empty string when the user cancels, which callers must test before writing. The
// suffix is added only when missing, whatever its case: "mars" becomes "mars.xlsx", "MARS.XLSX"
// stays, "mars.xls" becomes "mars.xls.xlsx".
QString askWorkbookPath(const widgets::ScreenContext& c, QWidget* parent)
{
    QString path = c.askExcelFile ? c.askExcelFile(parent)
                                  : QFileDialog::getSaveFileName(parent, QString(), fileDialogFolder(),
                                                                 QStringLiteral("Excel files (*.xlsx)"));
    if (!path.isEmpty() && !path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        path += QLatin1String(".xlsx");
    return path;
}

namespace {

// Keeps the order of the lines and copies just the five values the editor's recovery grids show.
std::vector<G50ListRow> listRows(const std::vector<RecoveryLine>& lines)
{
    std::vector<G50ListRow> rows;
    for (const RecoveryLine& l : lines)
        rows.push_back({l.denomination, l.number, l.date, l.ttc, l.vat});
    return rows;
}

// The context may supply its own way of running a dialog, which replaces exec(). The callers here
// ignore the result, since closing the period box confirms it.
int runDialog(const widgets::ScreenContext& c, QDialog& d)
{
    return c.run ? c.run(d) : d.exec();
}

// The builder of one variant: the period, the return built or the stored one offered, its editor.
void runG50Builder(const TaxCommandDeps& deps, G50Type type)
{
    const widgets::ScreenContext c = deps.context();
    if (!c.dm || !c.ui)
        return;
    TDM& dm = *c.dm;
    UserInteraction& ui = *c.ui;
    const QDate today = c.clock ? c.clock->today() : QDate::currentDate();
    const QString commune = dm.DOSSIERS().isActive() ? dm.DOSSIERS().field("COMMUNE").asString() : QString();
    const QString payrollCode =
        dm.DOSSIERS().isActive() ? dm.DOSSIERS().field("CODE_DOS_PAIE").asString().trimmed() : QString();

    TPERIODE_G50 periodBox(deps.parent);
    G50BuildInput in;
    in.company = readG50Company(dm.TR_VORTA, commune, payrollCode);
    // The fiscal year has to be set before the dialog runs: its year box is hidden, so the user
    // has no means to correct it.
    periodBox.ANNEE->setValue(in.company.fiscalYear);
    periodBox.prepare(commune, today);
    runDialog(c, periodBox);

    in.period = periodBox.period();
    in.type = type;
    in.today = today;
    in.tlsCodes = tlsCodes(dm.TR_VORTA);
    in.vatCodes = vatCodes(dm.TR_VORTA);
    const QString programFolder = c.programFolder;
    // The account is loaded when payroll is read, not when the command starts, so a return that
    // never calls this needs no readable settings. A SettingsError is rethrown as PayrollError,
    // which spares the caller from knowing about settings. The folder is captured by value, so the
    // function does not depend on this frame.
    in.payroll = [programFolder](const QString& code, int m1, int m2, int year) {
        DatabaseAccount account;
        try {
            account = loadDatabaseAccount(programFolder);
        } catch (const SettingsError& e) {
            throw PayrollError(QString::fromUtf8(e.what()));
        }
        return readPayrollIrg(QDir(programFolder).filePath(QString::fromLatin1(kProductSettingsFile)), code,
                              m1, m2, year, account.user, account.password);
    };

    // Declared before the editor, which works on this session, so that the editor is destroyed
    // first.
    G50Session session(dm.TR_VORTA, ui);
    try {
        // A build that fails is reported with its own message and no editor opens.
        session.start(in);
    } catch (const G50BuildError& e) {
        ui.error(e.message());
        return;
    }
    TG50_2025 editor(dm, ui, session, deps.parent);
    editor.periode->setText(in.period.text());
    if (c.run)
        editor.setModalRunner(c.run);
    const G50Period period = in.period;
    // The flag selects the list: false gives the first grid its recovery lines, true gives the
    // second its omitted ones.
    editor.setLists(listRows(recoveryLines(dm.TR_VORTA, period, false)),
                    listRows(recoveryLines(dm.TR_VORTA, period, true)));
    const QString denomination =
        dm.DOSSIERS().isActive() ? dm.DOSSIERS().field("DENOMINATION").asString() : QString();
    const G50Identity identity = readG50Identity(dm.TR_VORTA, denomination, commune);
    const QString statementDate = periodBox.Le->date().toString(QStringLiteral("dd/MM/yyyy"));
    // Shared by the print buttons: each passes a function that prepares its layout and returns the
    // name to preview. Capturing by reference works because the editor runs inside this function,
    // while the session, identity and period are still alive.
    auto print = [&](const std::function<QString(G50Prints&)>& prepare) {
        if (!c.reports)
            throw std::runtime_error("Le projet de rapports n'est pas chargé.");
        report::ReportRunner runner(*c.reports);
        G50Prints prints(runner, identity);
        const QString layout = prepare(prints);
        widgets::showPrint(c, runner.preview(layout), &editor);
    };
    editor.onPrint = [&] {
        try {
            // What the user typed is stored and committed first, as the printed form must be the stored one.
            session.validate();
            // The record is read after validate(), inside the callback, so the form gets the
            // values just stored.
            print([&](G50Prints& p) { return p.prepareReturn(session.record()); });
        } catch (const std::exception& e) {
            ui.error(QStringLiteral("Impression G50 impossible : %1").arg(QString::fromUtf8(e.what())));
        }
    };
    // The returns are queried at each click, so the recap reflects what is stored then and not
    // what was there when the editor opened.
    editor.onRecap = [&] {
        print(
            [&](G50Prints& p) { return p.prepareRecap(period.text(), periodReturns(dm.TR_VORTA, period)); });
    };
    editor.onRecovery = [&] {
        print([&](G50Prints& p) {
            return p.prepareRecovery(period.text(), statementDate, recoveryLines(dm.TR_VORTA, period, false),
                                     false);
        });
    };
    editor.onOmitted = [&] {
        print([&](G50Prints& p) {
            return p.prepareRecovery(period.text(), statementDate, recoveryLines(dm.TR_VORTA, period, true),
                                     true);
        });
    };
    editor.onExcel = [&] {
        // An empty path is a cancelled file choice: nothing is queried or written.
        const QString path = askWorkbookPath(c, &editor);
        if (path.isEmpty())
            return;
        // A local fallback opener that outlives the export call below, which takes it by pointer
        // when the context supplies none.
        excel::SystemDesktopOpener system;
        exportRecoveryWorkbook(path, recoveryDeclared(dm.TR_VORTA, returnMonths(period)), identity,
                               period.text(), c.opener ? c.opener : &system);
    };
    // The handlers above must be set before this call, which returns once the editor is closed.
    runDialog(c, editor);
}

// "Etat récupération T.V.A.": the period, then the month pass and the omitted pass, each to a
// workbook or to the layout; an empty pass asks and shows nothing.
void runVatRecovery(const TaxCommandDeps& deps)
{
    const widgets::ScreenContext c = deps.context();
    if (!c.dm || !c.ui)
        return;
    TDM& dm = *c.dm;
    UserInteraction& ui = *c.ui;
    const QDate today = c.clock ? c.clock->today() : QDate::currentDate();
    const QString commune = dm.DOSSIERS().isActive() ? dm.DOSSIERS().field("COMMUNE").asString() : QString();
    const QString denomination =
        dm.DOSSIERS().isActive() ? dm.DOSSIERS().field("DENOMINATION").asString() : QString();
    try {
        TPERIODE_G50 periodBox(deps.parent);
        // The payroll code is left empty because only the fiscal year is taken from the result.
        periodBox.ANNEE->setValue(readG50Company(dm.TR_VORTA, commune, QString()).fiscalYear);
        periodBox.prepare(commune, today);
        runDialog(c, periodBox);
        const G50Period period = periodBox.period();
        const RecoveryMonths months = recoveryMonths(period);
        G50Identity identity = readG50Identity(dm.TR_VORTA, denomination, commune);
        // The place comes from the dialog, so a commune the user retyped in "A" is the one put on
        // the statement.
        identity.commune = periodBox.A->text();
        const QString statementDate = periodBox.Le->date().toString(QStringLiteral("dd/MM/yyyy"));
        const QString label = recoveryPeriodLabel(period);
        // An empty message means no gap. The warning comes before the passes, so the user knows of
        // purchases without a recovery month before choosing an output.
        if (const QString gap = recoveryGapMessage(recoveryWithoutMonth(dm.TR_VORTA, months)); !gap.isEmpty())
            ui.warn(gap);
        // false is the month pass and true the omitted pass. Each asks for its own output, so one
        // can go to a workbook and the other to a preview.
        for (const bool omitted : {false, true}) {
            const std::vector<RecoveryLine> lines = recoveryStatement(dm.TR_VORTA, months, omitted);
            if (lines.empty())
                continue;
            if (ui.confirm(QStringLiteral("Exporter vers Excel"))) {
                const QString path = askWorkbookPath(c, deps.parent);
                // Cancelling the file choice drops this pass only; the omitted pass still follows
                // the month pass.
                if (path.isEmpty())
                    continue;
                excel::SystemDesktopOpener system;
                exportRecoveryWorkbook(path, lines, identity,
                                       omitted ? label + QStringLiteral(" T.V.A. OMISE") : label,
                                       c.opener ? c.opener : &system);
            } else {
                // Checked only on the print branch, so workbooks can be exported without a report
                // project.
                if (!c.reports)
                    throw std::runtime_error("Le projet de rapports n'est pas chargé.");
                report::ReportRunner runner(*c.reports);
                G50Prints prints(runner, identity);
                const QString layout = prints.prepareRecovery(label, statementDate, lines, omitted);
                widgets::showPrint(c, runner.preview(layout), deps.parent);
            }
        }
    } catch (const std::exception& e) {
        ui.error(
            QStringLiteral("Etat de récupération T.V.A. impossible : %1").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace

void registerTaxCommands(CommandTable& table, const TaxCommandDeps& deps)
{
    // Paired by index with the captions below: a new variant needs an entry in both arrays, at the
    // same position, and a higher loop bound.
    const std::pair<const char*, G50Type> builders[] = {
        {"SrieG503Click", G50Type::WithStamp},
        {"SrieG50sanstimbre1Click", G50Type::WithoutStamp},
        {"SrieG50uniquementtimbre1Click", G50Type::StampOnly},
    };
    const char* const captions[] = {"Série G 50 avec timbre", "Série G 50 sans timbre",
                                    "Série G 50 uniquement timbre"};
    for (int i = 0; i < 3; ++i) {
        // Copied out of the array because the handler keeps it by value and runs long after this
        // function has returned.
        const G50Type type = builders[i].second;
        table.add(Command{QString::fromLatin1(builders[i].first),
                          QString::fromUtf8(captions[i]),
                          CommandCheck::None,
                          0,
                          {},
                          [deps, type] { runG50Builder(deps, type); }});
    }
    registerG50OldCommands(table, deps);
    registerG50ACommand(table, deps);
    table.add(Command{QStringLiteral("EtatrcuprationTVA1Click"),
                      QStringLiteral("Etat récupération T.V.A."),
                      CommandCheck::None,
                      0,
                      {},
                      [deps] { runVatRecovery(deps); }});
    registerEtat104Commands(table, deps);
}

} // namespace vorta::tax::ui
