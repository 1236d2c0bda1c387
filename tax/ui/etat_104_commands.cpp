// The "Etat 104" commands: the statement of the fiscal year on its screen, its print and workbook,
// and the check of every listed customer's NIF with a progress box that can stop it.
#include "core/dm/tdm.h"
#include "core/excel/desktop_opener.h"
#include "core/report/report_project.h"
#include "core/report/report_runner.h"
#include "tax/etat_104.h"
#include "tax/nif_verification.h"
#include "tax/ui/etat_104.h"
#include "tax/ui/tax_commands.h"
#include "tax/ui/workbook_path.h"
#include "ui_common/show_print.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QProgressDialog>

namespace vorta::tax::ui {

namespace {

// Registers four commands that open the same statement screen for different kinds of sale, and
// supplies everything that screen does. Opening reads the company and its fiscal year, fills the
// depots and dates, sets the load callback and reads once, then attaches printing, export and the
// NIF check before the screen is shown. The callbacks capture locals of the opening function by
// reference, so the screen must be finished with before that function returns. Failures while
// reading, printing or exporting are caught and shown to the user.
Etat104Company readEtat104Company(TDM& dm)
{
    Etat104Company c;
    // With no company record open the texts stay empty, and the fiscal year is still read below.
    if (dm.DOSSIERS().isActive()) {
        auto text = [&](const char* name) {
            const data::Field* f = dm.DOSSIERS().findField(QString::fromLatin1(name));
            // A column the table lacks gives an empty text, not an error.
            return f ? f->asString() : QString();
        };
        c.denomination = text("DENOMINATION");
        c.activity = text("ACTIVITE");
        c.address = text("ADRESSE");
        c.rc = text("R_C");
        c.nif = text("I_F");
        c.ai = text("A_I");
        c.phone = text("TEL");
    }
    db::Query q(dm.TR_VORTA, QStringLiteral("SELECT FIRST 1 EXER_DU, EXER_AU, EXERCICE FROM PARAMETRES"));
    q.open();
    // Without a row in PARAMETRES the year and its dates keep their initial values.
    if (q.next()) {
        c.yearFrom = q.value(0).toDate();
        c.yearTo = q.value(1).toDate();
        c.year = q.value(2).toInt();
    }
    return c;
}

void runEtat104(const TaxCommandDeps& deps, Etat104Kind kind)
{
    const widgets::ScreenContext c = deps.context();
    // Returns silently, because without the interaction object there is no way to show a message.
    if (!c.dm || !c.ui)
        return;
    TDM& dm = *c.dm;
    UserInteraction& ui = *c.ui;
    try {
        const Etat104Company company = readEtat104Company(dm);
        TETAT_104 screen(kind, deps.parent);
        if (kind == Etat104Kind::Depot) {
            db::Query q(dm.TR_VORTA, QStringLiteral("SELECT ID_MAG, MAGAZIN FROM MAGAZINS ORDER BY ID_MAG"));
            q.open();
            // The first item moves the current index from -1 to 0, which would signal a reload;
            // the blocker keeps the filling quiet until the end of this block.
            const QSignalBlocker quiet(screen.depot);
            // The name is what the user sees; the id goes into the item's data, where depotId
            // finds it.
            while (q.next())
                screen.depot->addItem(q.value(1).toString(), q.value(0));
        }
        {
            // The inner braces release both blockers before the screen is shown, so the user's own
            // edits signal normally.
            const QSignalBlocker quietFrom(screen.DU), quietTo(screen.AU);
            screen.DU->setDate(company.yearFrom);
            screen.AU->setDate(company.yearTo);
        }
        // Catches here so that no exception travels through the Qt signal that called reload.
        // After the message the empty list clears the grid, so rows of an earlier period do not
        // stay under the new dates.
        screen.load = [&](const QDate& from, const QDate& to, qint64 depot) {
            try {
                return readEtat104(dm.TR_VORTA, kind, from, to, depot);
            } catch (const std::exception& e) {
                ui.error(QStringLiteral("Etat 104 illisible : %1").arg(QString::fromUtf8(e.what())));
                return std::vector<Etat104Row>{};
            }
        };
        // The first read has to be asked for, and only after load is set.
        screen.reload();
        excel::SystemDesktopOpener system;
        // The fallback opener is declared outside the callbacks because they keep this pointer for
        // as long as the screen is open.
        excel::DesktopOpener* opener = c.opener ? c.opener : &system;

        screen.onPrint = [&] {
            try {
                // Thrown so that the missing project is reported through the same message as other
                // print failures.
                if (!c.reports)
                    throw std::runtime_error("Le projet de rapports n'est pas chargé.");
                bool withService = false;
                Etat104Depot depot;
                if (kind == Etat104Kind::Depot) {
                    depot = readDepot(dm.TR_VORTA, screen.depotId());
                } else {
                    // The question is put in the negative: yes to "Sans service gestionnaire"
                    // makes withService false. The per-depot statement is not asked and keeps
                    // false.
                    withService = !ui.confirm(QStringLiteral("Sans service gestionnaire...?"));
                    depot = readMainDepot(dm.TR_VORTA);
                }
                // The runner that Etat104Print prepares must be the one that previews, so both use
                // this object.
                report::ReportRunner runner(*c.reports);
                Etat104Print print(runner);
                // The period comes from the date fields, not from the fiscal year, so the print
                // follows what the user chose.
                const QString layout = print.prepare(kind, screen.rows(), depot, company, screen.DU->date(),
                                                     screen.AU->date(), withService);
                widgets::showPrint(c, runner.preview(layout), &screen);
            } catch (const std::exception& e) {
                ui.error(QStringLiteral("Impression de l'état 104 impossible : %1")
                             .arg(QString::fromUtf8(e.what())));
            }
        };
        screen.onExcel = [&] {
            try {
                const QString path = askWorkbookPath(c, &screen);
                // An empty path means no file was chosen, and nothing is written.
                if (!path.isEmpty())
                    exportEtat104Workbook(path, screen.rows(), company, opener);
            } catch (const std::exception& e) {
                ui.error(QString::fromUtf8(e.what()));
            }
        };
        screen.onVerify = [&] {
            // Without a provider the check runs with default-constructed options.
            const registry::NifServiceOptions service =
                deps.nifService ? deps.nifService() : registry::NifServiceOptions{};
            // Locks the controls before the check, which lets events through while it runs.
            screen.setBusy(true);
            QProgressDialog progress(QStringLiteral("Veuillez patientez SVP..."), QStringLiteral("Arrêter"),
                                     0, int(screen.rows().size()), &screen);
            progress.setWindowTitle(QStringLiteral("Traitement encours"));
            progress.setWindowModality(Qt::WindowModal);
            // Shows the box at once; by default Qt waits a few seconds first.
            progress.setMinimumDuration(0);
            // Called as the check advances; its result tells the check whether to go on, and it is
            // false once "Arrêter" has been pressed.
            const NifVerification v = verifyNifs(screen.rows(), service, [&](int done, int total) {
                progress.setMaximum(total);
                progress.setValue(done);
                progress.setLabelText(
                    QStringLiteral("Veuillez patientez SVP... %1 / %2").arg(done).arg(total));
                // The check runs on this thread, so the click on "Arrêter" is handled only if
                // events are processed here.
                QCoreApplication::processEvents();
                return !progress.wasCanceled();
            });
            // Closing may mark the box as cancelled, but the outcome is already in v.
            progress.close();
            screen.setBusy(false);
            try {
                // Errors found so far are offered as a workbook even when the check was stopped or
                // failed midway. The message that all are recognised needs a complete run; a
                // stopped run without errors says nothing.
                if (!v.errors.empty()) {
                    const QString path = askWorkbookPath(c, &screen);
                    if (!path.isEmpty())
                        exportNifErrorsWorkbook(path, v.errors, company, opener);
                } else if (v.failure.isEmpty() && !v.stopped) {
                    ui.inform(QStringLiteral("Tous les N.I.F. sont reconnus."));
                }
            } catch (const std::exception& e) {
                ui.error(QString::fromUtf8(e.what()));
            }
            // Comes last and apart from the branches above, so a failed run can give both a
            // workbook and this message.
            if (!v.failure.isEmpty())
                ui.error(v.failure);
        };
        widgets::showThrough(c, screen);
    } catch (const std::exception& e) {
        // Catches what happens outside the callbacks, such as a failed read of the company or the
        // depots.
        ui.error(QStringLiteral("Etat 104 impossible : %1").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace

void registerEtat104Commands(CommandTable& table, const TaxCommandDeps& deps)
{
    const std::tuple<const char*, const char*, Etat104Kind> commands[] = {
        {"EtatdesventesGros1Click", "Etat des ventes (Etat 104)", Etat104Kind::All},
        {"Etat104parDpt1Click", "Etat 104 par Dépôt", Etat104Kind::Depot},
        {"Etatdesventesgros2Click", "Etat 104 Gros", Etat104Kind::Wholesale},
        {"Etatdesventesparticulier1Click", "Etat 104 Particulier", Etat104Kind::Private},
    };
    // The captions hold accented letters and need UTF-8; the names are plain ASCII. Each handler
    // copies deps and kind, since it runs long after this function has returned.
    for (const auto& [name, caption, kind] : commands)
        table.add(Command{QString::fromLatin1(name),
                          QString::fromUtf8(caption),
                          CommandCheck::Screen,
                          21,
                          {},
                          [deps, kind] { runEtat104(deps, kind); }});
}

} // namespace vorta::tax::ui
