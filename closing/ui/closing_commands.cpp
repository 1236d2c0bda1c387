/*
 * Puts the dialogue with the user around the table exchange, stock repair, opening stock import
 * and closing routines, which do the database work themselves. Each command first checks that a
 * company is open, then gathers its choices and confirmations, calls the routine under a busy
 * cursor or wait box, and reports the result through c.ui. An empty folder, an empty file name, an
 * invalid date or a rejected dialog ends a command quietly. Folder, workbook and cut-off choosers
 * come in as callables, so the commands don't build those dialogs. registerClosingCommands builds
 * some of the choosers and binds everything to the command table.
 */
#include "closing/ui/closing_commands.h"

#include "closing/opening_stock_import.h"
#include "closing/partial_closing.h"
#include "closing/stock_maintenance.h"
#include "closing/table_exchange.h"
#include "closing/ui/critere_cloture.h"
#include "closing/year_end_closing.h"
#include "core/common/clock.h"
#include "core/common/replacing_file.h"
#include "core/common/user_interaction.h"
#include "core/db/database_error.h"
#include "core/db/services.h"
#include "core/dm/tdm.h"
#include "core/procedures/company_database.h"
#include "core/settings/dialog_folder.h"
#include "documents/archive/archive_pages.h"
#include "documents/document_data.h"
#include "ui_common/file_choice.h"
#include "ui_common/wait_box.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace vorta::closing::ui {

namespace {

// The busy cursor for the length of a run, put back however it ends.
struct BusyCursor
{
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore. The
    // commands declare this object inside their try block: unwinding destroys it before a catch
    // body runs, and the warning then appears under the normal cursor.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// Tells the user itself when VORTA isn't connected, so a caller only has to return on false. It
// must run before anything that reads the database, including the company switches.
bool companyOpen(const CommandContext& c)
{
    if (c.dm->VORTA.isConnected())
        return true;
    c.ui->warn(QStringLiteral("Aucun dossier n'est ouvert."));
    return false;
}

// Returns an empty string when the dialog is rejected, which the export and import commands take
// as a cancel. forWriting changes only the title.
QString chooseSqlFolder(const CommandContext& c, bool forWriting)
{
    widgets::PdfFolderDialog dialog(fileDialogFolderOf(c.programFolder), c.parent);
    dialog.setObjectName(QStringLiteral("SqlFolderDialog"));
    dialog.setWindowTitle(forWriting ? QStringLiteral("Dossier où exporter les tables")
                                     : QStringLiteral("Dossier des tables à importer"));
    if (c.runModal(dialog) != QDialog::Accepted)
        return {};
    return dialog.folder();
}

} // namespace

// The chooser gets true because the folder is to be written to, so it may name one that doesn't
// exist yet. Both the refusal to create it and a failed creation stop the command before any table
// is read.
void exportTablesCommand(const CommandContext& c, const FolderChoice& chooseFolder)
{
    if (!companyOpen(c))
        return;
    const QString folder = chooseFolder(true);
    if (folder.isEmpty())
        return;
    if (!QFileInfo(folder).isDir()) {
        // isDir is also false when the path names an ordinary file. The question is then asked all
        // the same, mkpath fails because the name is taken, and the warning below ends the
        // command.
        if (!c.ui->confirm(QStringLiteral("Le dossier %1 n'existe pas. Voulez-vous le créer ?")
                               .arg(QDir::toNativeSeparators(folder))))
            return;
        // mkpath creates missing parent folders as well, so a path several levels deep needs only
        // one confirmation.
        if (!QDir().mkpath(folder)) {
            c.ui->warn(
                QStringLiteral("Le dossier %1 n'a pas pu être créé.").arg(QDir::toNativeSeparators(folder)));
            return;
        }
    }
    // Three kinds of failure are told apart: one from the exchange brings its own message, a file
    // that can't be written gives its text as UTF-8 bytes, and a database refusal is reduced to
    // its reason. Each handler returns, so the closing message is reached only after a full
    // export.
    try {
        BusyCursor busy;
        exportTables(c.dm->VORTA, folder);
    } catch (const TableExchangeError& e) {
        c.ui->warn(e.message());
        return;
    } catch (const FileWriteError& e) {
        c.ui->warn(QString::fromUtf8(e.what()));
        return;
    } catch (const db::DatabaseError& e) {
        c.ui->warn(QStringLiteral("L'exportation a échoué : %1").arg(db::refusalReason(e)));
        return;
    }
    c.ui->inform(QStringLiteral("fin exportation de données"));
}

// Unlike the export, a missing folder is refused here rather than offered for creation, since
// there would be nothing in it to import.
void importTablesCommand(const CommandContext& c, const FolderChoice& chooseFolder)
{
    if (!companyOpen(c))
        return;
    const QString folder = chooseFolder(false);
    if (folder.isEmpty())
        return;
    if (!QFileInfo(folder).isDir()) {
        c.ui->warn(QStringLiteral("Le dossier %1 n'existe pas.").arg(QDir::toNativeSeparators(folder)));
        return;
    }
    QString question =
        QStringLiteral("Importer les tables des fichiers SQL du dossier %1 dans la base de données "
                       "ouverte ?")
            .arg(QDir::toNativeSeparators(folder));
    // Checked before the question so that the user agrees to losing the open database's audit
    // trail knowingly. The final message relies on the summary from importTables instead, which
    // tells what the import really did.
    if (folderHoldsAuditTrail(folder))
        question += QStringLiteral("\nLe journal d'audit du dossier remplacera celui de la base de données "
                                   "ouverte.");
    if (!c.ui->confirm(question))
        return;
    // Declared outside the try block because the message after it still needs the result.
    ExchangeSummary summary;
    try {
        BusyCursor busy;
        summary = importTables(c.dm->VORTA, folder);
    } catch (const TableExchangeError& e) {
        c.ui->warn(e.message());
        return;
    } catch (const db::DatabaseError& e) {
        c.ui->warn(
            QStringLiteral("Importation refusée, rien n'a été importé : %1").arg(db::refusalReason(e)));
        return;
    }
    c.ui->inform(
        summary.auditTrailReplaced
            ? QStringLiteral("Fin importation...\nLe journal d'audit est désormais celui du dossier.")
            : QStringLiteral("Fin importation..."));
}

// Deletes rows rather than recomputing quantities, although the final message speaks of a
// recalculation. The confirmation names what goes: consumptions whose production sheet no longer
// exists and lines without a header.
void cleanUpStockCommand(const CommandContext& c)
{
    if (!companyOpen(c))
        return;
    if (!c.ui->confirm(
            QStringLiteral("Supprimer les mouvements de stock orphelins (consommations dont la fiche de "
                           "production n'existe plus, lignes sans en-tête) ?")))
        return;
    try {
        BusyCursor busy;
        cleanUpStockMovements(c.dm->VORTA);
    } catch (const db::DatabaseError& e) {
        c.ui->warn(QStringLiteral("Le nettoyage des mouvements de stock a échoué, rien n'a été supprimé : %1")
                       .arg(db::refusalReason(e)));
        return;
    }
    c.ui->inform(QStringLiteral("Fin opération recalcul des stock"));
}

// The kind of recalculation follows from two company switches, not from a choice by the user. It
// is worked out before the confirmation, so a company that needs none is told so and isn't asked
// to approve a run that would do nothing.
void recalculateCostsCommand(const CommandContext& c)
{
    if (!companyOpen(c))
        return;
    const CostRecalculation recalculation =
        costRecalculationFor(Money::fromInt(documents::companySwitch(*c.dm, QStringLiteral("TAUX_IFU"))),
                             int(documents::companySwitch(*c.dm, QStringLiteral("TYPE_PRODUCTION"))));
    if (recalculation == CostRecalculation::None) {
        c.ui->inform(
            QStringLiteral("Rien à recalculer : le mode de valorisation et le type de production du dossier "
                           "ne demandent aucun recalcul des coûts."));
        return;
    }
    if (!c.ui->confirm(
            QStringLiteral("Recalculer le PAMP et les consommations des mouvements de l'exercice ?")))
        return;
    try {
        BusyCursor busy;
        recalculateCosts(c.dm->VORTA, recalculation);
    } catch (const db::DatabaseError& e) {
        c.ui->warn(QStringLiteral("Le recalcul des coûts a échoué, rien n'a été modifié : %1")
                       .arg(db::refusalReason(e)));
        return;
    }
    c.ui->inform(QStringLiteral("Fin calcul PAMP"));
}

// Serves both origins of the opening stock. origin is passed on in the request and otherwise
// affects only the closing message.
void openingStockCommand(const CommandContext& c, OpeningStockOrigin origin,
                         const WorkbookChoice& chooseWorkbook)
{
    if (!companyOpen(c))
        return;
    // Parallel lists: the depot at one position has its name at the same position in the other, so
    // both must be filled together and never sorted apart.
    QList<qint64> depots;
    QStringList names;
    {
        // The block ends this transaction before the user is asked anything, so it doesn't stay
        // open while a dialog waits.
        db::Transaction tr(c.dm->VORTA);
        db::Query q(tr, QStringLiteral("SELECT ID_MAG, MAGAZIN FROM MAGAZINS ORDER BY ID_MAG"));
        q.open();
        while (q.next()) {
            depots << q.value(0).toLongLong();
            names << q.value(1).toString();
        }
    }
    if (depots.isEmpty()) {
        c.ui->warn(QStringLiteral("Le dossier n'a aucun dépôt : créez d'abord le dépôt du stock initial."));
        return;
    }
    // A single depot is taken without asking. Otherwise choose answers with a position in names,
    // not a depot ID, and a negative value means cancelled. With three depots, the answer 1
    // selects depots[1] and names[1].
    const int depot =
        depots.size() == 1 ? 0 : c.ui->choose(QStringLiteral("Dépôt du stock initial :"), names);
    if (depot < 0)
        return;
    const QString workbook = chooseWorkbook();
    if (workbook.isEmpty())
        return;
    OpeningStockRequest request;
    request.origin = origin;
    request.depot = depots[depot];
    // The stock is dated from the start of the fiscal year, not from today, and the same date is
    // shown in the result message.
    request.date = documents::fiscalYearStart(*c.dm);
    try {
        BusyCursor busy;
        const OpeningStockResult done = importOpeningStock(c.dm->VORTA, workbook, request);
        QString said =
            QStringLiteral("Stock initial importé dans le dépôt %1 au %2 : %3 lignes, %4 articles créés.")
                .arg(names[depot], request.date.toString(QStringLiteral("dd/MM/yyyy")))
                .arg(done.inventoryRows)
                .arg(done.articlesCreated);
        // Only this origin reports replaced rows, so the user learns that the earlier opening
        // inventory was emptied first.
        if (origin == OpeningStockOrigin::Imported)
            said += QStringLiteral("\nL'inventaire d'ouverture a été vidé avant l'importation (%1 lignes "
                                   "remplacées).")
                        .arg(done.rowsReplaced);
        c.ui->inform(said);
    } catch (const OpeningStockError& e) {
        c.ui->warn(e.message());
    } catch (const db::DatabaseError& e) {
        c.ui->warn(
            QStringLiteral("Importation refusée, rien n'a été importé : %1").arg(db::refusalReason(e)));
    }
}

// The day is inclusive: the confirmation announces that entries up to and including it are deleted
// and that balances and stock at that date become the opening ones. Nothing is changed until that
// question is accepted.
void partialClosingCommand(const CommandContext& c, const CutOffChoice& chooseDay)
{
    if (!companyOpen(c))
        return;
    // The chooser receives today's date from the context's clock if there is one, otherwise from
    // the system.
    const QDate day = chooseDay(c.clock ? c.clock->today() : QDate::currentDate());
    if (!day.isValid())
        return;
    // Passing both strings to one arg call fills %1 and %2 in a single pass, so a percent sign in
    // the question text can't be mistaken for the date's marker.
    if (!c.ui->confirm(
            QStringLiteral("%1\n\nToutes les pièces, lignes, règlements et mouvements de trésorerie "
                           "jusqu'au %2 inclus seront supprimés ; les soldes et le stock à cette date "
                           "deviendront les soldes et le stock initiaux de l'exercice.")
                .arg(QString::fromUtf8(kPartialClosingQuestion), day.toString(QStringLiteral("dd/MM/yyyy")))))
        return;
    PartialClosingRequest request;
    request.upTo = day;
    // Lot costing is on only when the switch equals 2; closeYearCommand applies the same test, and
    // the two must agree.
    request.lotCosting = documents::companySwitch(*c.dm, QStringLiteral("TAUX_IFU")) == 2;
    PartialClosingResult done;
    {
        // The block bounds the life of the wait box, which is gone before the archive files are
        // handled and the final message is shown.
        widgets::WaitBox wait(c.parent);
        // Captures wait by reference while request outlives the block, so the callback may be
        // called only during closeUpTo.
        request.progress = [&wait](const QString& what) {
            if (QMessageBox* box = wait.box())
                box->setText(QStringLiteral("%1\n%2...").arg(QString::fromUtf8(widgets::kWaitMessage), what));
            // The closing occupies this thread, so the new text is painted only if events are
            // processed here. User input stays queued, which keeps a click from starting another
            // command halfway through.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        try {
            done = closeUpTo(c.dm->VORTA, request);
        } catch (const PartialClosingError& e) {
            // The box is closed by hand because the warning is shown before the end of the block
            // would remove it.
            wait.close();
            c.ui->warn(e.message());
            return;
        }
    }
    // The pages' files go once their rows are gone for good; a file that stays is only disk space.
    if (!done.archivePages.isEmpty()) {
        const OpenCompany company = c.company ? c.company() : OpenCompany{};
        QString fiscalYear;
        {
            db::Transaction tr(c.dm->VORTA);
            fiscalYear =
                db::selectValue(tr, QStringLiteral("SELECT FIRST 1 EXERCICE FROM PARAMETRES ORDER BY "
                                                   "ID_PARAM"))
                    .toString();
        }
        archive::ArchivePages pages(c.dm->ds(QStringLiteral("ARCHIVES")),
                                    {company.archiveFolder, company.code, fiscalYear});
        // The try sits inside the loop so that a page whose path can't be worked out is skipped
        // and the remaining files are still removed.
        for (qint64 page : std::as_const(done.archivePages))
            try {
                QFile::remove(pages.pagePath(page));
            } catch (const archive::ArchiveError&) {
            }
    }
    c.ui->inform(QString::fromUtf8(kPartialClosingDone));
}

// Gathers everything that can stop the closing, then calls closeYear last. The order matters: the
// year found gives the next year's database, the request built from it tells whether this is a
// rerun, and the rerun flag shapes the criteria dialog.
void closeYearCommand(const CommandContext& c, const YearClosingHooks& hooks)
{
    if (!companyOpen(c))
        return;
    // Two failures are distinguished: an exception brings its own text, while an empty optional
    // means that there is no script. The script is read here as an early check only; the request
    // carries the program folder, not the text.
    std::optional<QString> script;
    try {
        script = procedures::readCreationScript(c.programFolder);
    } catch (const std::exception& e) {
        c.ui->warn(QString::fromUtf8(e.what()));
        return;
    }
    if (!script) {
        c.ui->warn(QStringLiteral("Fichier sql pour création exercice manquant...!"));
        return;
    }
    int year = 0;
    {
        db::Transaction tr(c.dm->VORTA);
        // toInt gives 0 for a value that isn't a number, and the test below treats that as a year
        // without parameters.
        year =
            db::selectValue(tr, QStringLiteral("SELECT FIRST 1 EXERCICE FROM PARAMETRES ORDER BY ID_PARAM"))
                .toInt();
    }
    if (year <= 0) {
        c.ui->warn(QStringLiteral("Clôture impossible : l'exercice ouvert n'a pas de paramètres."));
        return;
    }
    YearEndRequest request;
    // With 2024 open, the hook is asked for the database of "2025".
    request.nextYear = hooks.yearDatabase(QString::number(year + 1));
    request.programFolder = c.programFolder;
    request.company = hooks.company();
    request.lotCosting = documents::companySwitch(*c.dm, QStringLiteral("TAUX_IFU")) == 2;
    request.list = &c.dm->GEST_DOS;
    request.companyId = hooks.companyId();
    bool rerun = false;
    try {
        rerun = nextYearExists(request);
    } catch (const ClosingError& e) {
        c.ui->warn(e.message());
        return;
    }
    // The question is asked only when the next year already exists; a first closing goes straight
    // on.
    if (rerun && !c.ui->confirm(QString::fromUtf8(kYearClosedQuestion)))
        return;
    // The closing reads the year as it stands when it starts; what the others save afterwards reaches
    // the new year only through a rerun.
    if (const int others = db::otherAttachments(c.dm->VORTA); others > 0)
        if (!c.ui->confirm(
                QStringLiteral("%1 autre(s) poste(s) travaille(nt) en ce moment dans l'exercice %2. La "
                               "clôture reporte ce qui est enregistré à son début ; ce qu'ils "
                               "enregistreront ensuite n'atteindra l'exercice %3 qu'en relançant la "
                               "clôture. Continuer ?")
                    .arg(others)
                    .arg(year)
                    .arg(year + 1)))
            return;
    {
        // The dialog lives only in this block, so its answers are copied into the request before
        // it is destroyed.
        TCRITERE_CLOTURE criteria(*c.dm, *c.ui, rerun, c.parent);
        if (c.runModal(criteria) != QDialog::Accepted)
            return;
        request.criteria = criteria.criteria();
        request.replaceNextYearEntries = criteria.replaceNextYearEntries();
    }
    YearEndResult done;
    {
        widgets::WaitBox wait(c.parent, QStringLiteral("Patientez SVP!"));
        if (QMessageBox* box = wait.box())
            box->setWindowTitle(QString());
        // As with the partial closing, the callback refers to a wait box that the request
        // outlives, so it may run only while closeYear does.
        request.beforeStep = [&wait](ClosingStep step) {
            if (QMessageBox* box = wait.box())
                box->setText(QStringLiteral("Patientez SVP!\n%1...").arg(closingStepName(step)));
            // The box's new text is drawn; a click or key waits for the end, or it could start a
            // second closing inside this one.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        try {
            done = closeYear(c.dm->VORTA, request);
        } catch (const ClosingError& e) {
            wait.close();
            if (hooks.yearsChanged)
                hooks.yearsChanged();
            c.ui->warn(e.message());
            return;
        } catch (const std::exception& e) {
            wait.close();
            c.ui->warn(QStringLiteral("La clôture de l'exercice %1 a échoué : %2")
                           .arg(year)
                           .arg(QString::fromUtf8(e.what())));
            return;
        }
    }
    // The hook is optional and is called before the message, so its work is done by the time the
    // user reads the result.
    if (hooks.yearsChanged)
        hooks.yearsChanged();
    // Each arg call fills the lowest marker left, so the calls must stay in the order %1 to %7.
    c.ui->inform(
        QStringLiteral("Exercice %1 clôturé : l'exercice %2 a reçu %3 client(s), %4 fournisseur(s), %5 "
                       "produit(s), %6 ligne(s) de stock initial et %7 facture(s) non réglée(s).")
            .arg(year)
            .arg(done.nextYear)
            .arg(done.customers)
            .arg(done.suppliers)
            .arg(done.articles)
            .arg(done.inventoryRows)
            .arg(done.openInvoices));
}

// The handlers hold copies of the context and hooks because they run after this function has
// returned. The copies still point to the same data module and user interface, which must outlive
// the table.
void registerClosingCommands(CommandTable& table, const CommandContext& c, const YearClosingHooks& hooks)
{
    const WorkbookChoice workbook = [c] {
        QFileDialog dialog(c.parent, QStringLiteral("Classeur du stock initial"),
                           fileDialogFolderOf(c.programFolder), QStringLiteral("Classeurs Excel (*.xlsx)"));
        dialog.setObjectName(QStringLiteral("OpeningStockWorkbookDialog"));
        // Qt's own dialog is requested because a native one need not honour the button label set
        // below.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Annuler"));
        // An explicit QString() is needed because the lambda declares no return type, and one
        // can't be deduced from empty braces.
        if (c.runModal(dialog) != QDialog::Accepted)
            return QString();
        // value(0) yields an empty string if the list is empty, where indexing would be out of
        // range; the command reads that as a cancel.
        return dialog.selectedFiles().value(0);
    };
    table.add(Command{
        QStringLiteral("exeClick"), QStringLiteral("Local"), CommandCheck::SuperAdmin, 0, {}, [c, workbook] {
            openingStockCommand(c, OpeningStockOrigin::Local, workbook);
        }});
    table.add(Command{QStringLiteral("Button1Click"),
                      QStringLiteral("Impor"),
                      CommandCheck::SuperAdmin,
                      0,
                      {},
                      [c, workbook] { openingStockCommand(c, OpeningStockOrigin::Imported, workbook); }});
    // Shared by the two stock repairs and the two closings; the other commands leave this field
    // empty.
    const QString noPermission = QStringLiteral(
        "Vous n'avez pas la permession pour faire cette tâche, merci de contacter votre administrateur...!");
    // The caption speaks of recalculating, but the handler is the one that deletes orphan
    // movements.
    table.add(Command{QStringLiteral("Recalculerlesmouvementsdesstocks1Click"),
                      QStringLiteral("Recalculer les mouvements des stocks"), CommandCheck::SuperAdmin, 0,
                      noPermission, [c] { cleanUpStockCommand(c); }});
    table.add(Command{QStringLiteral("RecalculerPAMP1Click"),
                      QStringLiteral("Recalculer PAMP et consommations"), CommandCheck::SuperAdmin, 0,
                      noPermission, [c] { recalculateCostsCommand(c); }});
    // Without a way to choose the cut-off day the command isn't added at all, so its handler never
    // meets an empty chooser.
    if (hooks.chooseCutOff)
        table.add(Command{QStringLiteral("Cloturepartielle1Click"), QStringLiteral("Cloture partielle"),
                          CommandCheck::SuperAdmin, 0, noPermission,
                          [c, choose = hooks.chooseCutOff] { partialClosingCommand(c, choose); }});
    // Only yearDatabase is tested here, yet closeYearCommand also calls company and companyId
    // unconditionally. Whoever sets the first must set the other two; yearsChanged may stay empty.
    if (hooks.yearDatabase)
        table.add(Command{QStringLiteral("Cloturerexercice1Click"), QStringLiteral("Cloturer exercice"),
                          CommandCheck::SuperAdmin, 0, noPermission,
                          [c, hooks] { closeYearCommand(c, hooks); }});
    // One chooser serves both exchange commands; the flag each passes, true for export and false
    // for import, selects the dialog's title.
    const FolderChoice choose = [c](bool forWriting) { return chooseSqlFolder(c, forWriting); };
    table.add(Command{QStringLiteral("Exporter1Click"),
                      QStringLiteral("Exporter"),
                      CommandCheck::SuperAdmin,
                      0,
                      {},
                      [c, choose] { exportTablesCommand(c, choose); }});
    table.add(Command{QStringLiteral("Import1Click"),
                      QStringLiteral("Importer"),
                      CommandCheck::SuperAdmin,
                      0,
                      {},
                      [c, choose] { importTablesCommand(c, choose); }});
}

} // namespace vorta::closing::ui
