/*
 * Turns a fixed table of menu commands into command-table entries, each exporting one accounting
 * journal. Registration stores the journal and the depot flag in a handler. When the handler runs,
 * it asks for a context, settles the period and, for a one-depot command, the depot, then hands a
 * request to JournalExport with a callback that obtains the save path. Functions set in the
 * context stand in for the dialogs.
 */
#include "accounting/ui/journal_commands.h"

#include "accounting/journal_export.h"
#include "accounting/journal_sources.h"
#include "core/common/user_interaction.h"
#include "core/dm/tdm.h"
#include "core/settings/dialog_folder.h"

#include <QFileDialog>

namespace vorta::accounting::ui {

namespace {

QString askJournalSavePath(const JournalCommandContext& c, const QString& proposedName)
{
    if (c.askSavePath)
        return c.askSavePath(proposedName, c.parent);
    QFileDialog dialog(c.parent, QString(), fileDialogFolder());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(proposedName);
    const int result = c.runModal ? c.runModal(dialog) : dialog.exec();
    // Cancelling and accepting without a file both give the empty path, so the caller has a single
    // "no file" case to handle.
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

const std::vector<JournalCommand>& journalCommands()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. Labels such as "Par dépôt" recur under several journals; only the name tells those
    // entries apart.
    static const std::vector<JournalCommand> commands = {
        {"Exportercrituresprestationsetservices1Click", "Exporter écritures prestations et services",
         Journal::Services, false},
        {"N221211Click", "Exporter écritures des factures jointes sur achats", Journal::AttachedInvoices,
         false},
        {"Exportercrituresachatslocaux1Click", "Tous les dépôts", Journal::LocalPurchases, false},
        {"Pardpt5Click", "Par dépôt", Journal::LocalPurchases, true},
        {"Exporterentresenstock1Click", "Tous les dépôts", Journal::StockEntries, false},
        {"Pardpt6Click", "Par dépôt", Journal::StockEntries, true},
        {"ExoptrerEcrituresVentes1Click", "Tous les dépôts", Journal::Sales, false},
        {"Pardpt1Click", "Par dépôt", Journal::Sales, true},
        {"Parfacture1Click", "Tous les dépôts", Journal::ConsumptionPerDocument, false},
        {"Pardpt2Click", "Par dépôt", Journal::ConsumptionPerDocument, true},
        {"Mensuel1Click", "Tous les dépôts", Journal::ConsumptionPerMonth, false},
        {"Pardpt3Click", "Par dépôt", Journal::ConsumptionPerMonth, true},
        {"Annuel1Click", "Tous les dépôts", Journal::ConsumptionOfYear, false},
        {"Pardpt4Click", "Par dépôt", Journal::ConsumptionOfYear, true},
        {"RglementsClients1Click", "Règlements Clients/Fournisseurs", Journal::Settlements, false},
        {"Dpenses1Click", "Dépenses", Journal::Expenses, false},
        {"Virementdefonds2Click", "Virement de fonds", Journal::FundTransfers, false},
    };
    return commands;
}

void runJournalCommand(const JournalCommandContext& c, Journal journal, bool oneDepot)
{
    if (!c.dm || !c.ui)
        return;
    db::Transaction& tr = c.dm->TR_VORTA;
    const JournalLayout& layout = journalLayout(journal);
    const JournalSettings settings = readJournalSettings(tr);
    JournalPeriodChoice choice{settings.exerDu, settings.exerAu, {}};
    // A one-depot command opens the dialog even for a journal that asks no period, because the
    // depot is chosen there. Without askPeriod the choice stays the settings' dates and an empty
    // depot name.
    if (layout.periodAsked || oneDepot) {
        if (c.askPeriod)
            choice = c.askPeriod(choice, oneDepot, c.parent);
    }
    JournalRequest request;
    request.journal = journal;
    request.companyCode = c.companyCode;
    // The monthly and yearly consumption cover the fiscal year whatever dates the dialog showed.
    request.du = layout.periodAsked ? choice.du : settings.exerDu;
    request.au = layout.periodAsked ? choice.au : settings.exerAu;
    if (oneDepot) {
        request.depot = depotNamed(tr, choice.depot);
        // Stops before the export starts: a one-depot command must not go on with an unset depot,
        // which is what the all-depots commands send.
        if (!request.depot) {
            c.ui->warn(QStringLiteral(
                "Aucun dépôt n'est choisi : créez d'abord un dépôt dans la table des dépôts."));
            return;
        }
    }
    // The callback holds c by reference, so it may be called only while this function is running.
    JournalExport(tr, *c.ui).run(request,
                                 [&c](const QString& proposed) { return askJournalSavePath(c, proposed); });
}

void registerJournalCommands(CommandTable& table, std::function<JournalCommandContext()> context)
{
    for (const JournalCommand& command : journalCommands()) {
        Command entry;
        entry.name = QString::fromLatin1(command.name);
        entry.label = QString::fromUtf8(command.label);
        entry.check = CommandCheck::None;
        const Journal journal = command.journal;
        const bool oneDepot = command.oneDepot;
        // The handler outlives the loop, so it captures copies. context() is called at each run,
        // not at registration, so the command works on the company open at that moment.
        entry.handler = [context, journal, oneDepot] { runJournalCommand(context(), journal, oneDepot); };
        table.add(std::move(entry));
    }
}

} // namespace vorta::accounting::ui
