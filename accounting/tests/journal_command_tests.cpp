// The journal commands of the menus run through the command table on the test company's data module,
// the period dialog and the save dialog answered by the test.
#include "accounting/ui/journal_commands.h"
#include "core/dm/tdm.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/money_literals.h"
#include "core/testing/rows.h"
#include "core/testing/scripted_interaction.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::accounting;
using namespace vorta::test::literals;

namespace {

// Each test gets its own company database and output folder. The command context replaces both
// dialogs with lambdas that record what they were offered and return a prepared answer, so a test
// sets the answer, runs a command and then checks the records, the messages and the folder.
class JournalCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = test::openDataModule(test::freshTestCompany(test::currentTestName()));
        folder = QDir(test::tempRoot()).absoluteFilePath(test::currentTestName());
        // The export writes into the folder of the accepted path, so it has to exist before a
        // command runs.
        QDir().mkpath(folder);
        registerJournalCommandsFor();
    }

    void registerJournalCommandsFor()
    {
        // The handlers receive a function that builds the context, not a finished one. The lambdas
        // capture the fixture and read its members when called, so an answer changed after the
        // registration is still the one returned.
        accounting::ui::registerJournalCommands(table, [this] {
            accounting::ui::JournalCommandContext c;
            c.dm = dm.get();
            c.ui = &ui;
            c.companyCode = QStringLiteral("C01");
            c.askPeriod = [this](const accounting::ui::JournalPeriodChoice& preset, bool depot, QWidget*) {
                presets << preset;
                depotShown << depot;
                return answer;
            };
            // The name any.txt differs from the proposal on purpose: the export uses only the
            // folder, and the tests then look for the file under the journal's own name.
            c.askSavePath = [this](const QString& proposed, QWidget*) {
                proposedNames << proposed;
                return folder + QStringLiteral("/any.txt");
            };
            return c;
        });
    }

    // Writes one sale as a header and a single detail line. The same id serves as the key of both
    // rows and as the link between them, so each call needs a new one.
    void writeSale(int id, const char* number, const QDate& day, int depot, const Money& ht)
    {
        db::Transaction& tr = dm->TR_VORTA;
        test::insertRow(tr, "ENTETE_SORTIES",
                        {{"ID_ENT_SORT", id},
                         {"NATURE_SORTIE", 1},
                         {"NUM_PIECE", number},
                         {"DATE_PIECE", day},
                         {"ID_CLIENT", 1},
                         {"ID_MAGAZIN", depot},
                         {"TOTAL_FACTURE", QVariant::fromValue(ht)}});
        // The consumption is half the amount before tax: a sale of 1000 consumes 500. Date and
        // depot repeat those of the header, so both rows fall in the same period and depot.
        test::insertRow(tr, "SORTIES",
                        {{"ID_SORTIE", id},
                         {"ID_ENTETE", id},
                         {"NATURE_SORTIE", 1},
                         {"ID_ARTICLE", 1},
                         {"ID_CLIENT", 1},
                         {"ID_MAGAZIN", depot},
                         {"DATE_PIECE", day},
                         {"HT", QVariant::fromValue(ht)},
                         {"CONSOMATION", QVariant::fromValue(ht / 2)}});
    }

    void run(const char* name)
    {
        const Command* command = table.find(QString::fromLatin1(name));
        // A fatal assertion leaves only this helper, not the test that called it; it prevents the
        // null dereference below, and the caller's checks still run.
        ASSERT_NE(command, nullptr) << name;
        command->handler();
    }

    // Returns an empty list when the file cannot be opened, so a missing file shows up as a wrong
    // line count.
    QList<QByteArray> linesOf(const char* name)
    {
        QFile f(QDir(folder).absoluteFilePath(QString::fromLatin1(name)));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // The file ends with a line break, so the split yields one empty piece too many: two
        // records give three pieces. Each line kept still ends with its carriage return.
        QList<QByteArray> l = f.readAll().split('\n');
        l.removeLast();
        return l;
    }

    // Declared first and therefore destroyed last, after the command table whose handlers reach it
    // through the fixture.
    std::unique_ptr<TDM> dm;
    ScriptedInteraction ui;
    CommandTable table;
    QString folder;
    // March 2026 and no depot, unless a test changes it before running the command.
    accounting::ui::JournalPeriodChoice answer{QDate(2026, 3, 1), QDate(2026, 3, 31), {}};
    // These three lists get one entry per dialog call, so their sizes also tell whether a dialog
    // was shown at all.
    QList<accounting::ui::JournalPeriodChoice> presets;
    QList<bool> depotShown;
    QStringList proposedNames;
};

// The seventeen commands of the menus, each registered without a rights check of its own.
TEST_F(JournalCommands, EveryJournalItemOfTheMenusIsRegistered)
{
    // Eleven journals, plus a one-depot command for each of the six layouts that have a depot
    // variant, make the seventeen names.
    const char* names[] = {"Exportercrituresprestationsetservices1Click",
                           "N221211Click",
                           "Exportercrituresachatslocaux1Click",
                           "Pardpt5Click",
                           "Exporterentresenstock1Click",
                           "Pardpt6Click",
                           "ExoptrerEcrituresVentes1Click",
                           "Pardpt1Click",
                           "Parfacture1Click",
                           "Pardpt2Click",
                           "Mensuel1Click",
                           "Pardpt3Click",
                           "Annuel1Click",
                           "Pardpt4Click",
                           "RglementsClients1Click",
                           "Dpenses1Click",
                           "Virementdefonds2Click"};
    // The count rules out extra commands and the loop rules out missing ones; together they fix
    // the exact set.
    EXPECT_EQ(table.names().size(), std::size(names));
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const Command* command = table.find(QString::fromLatin1(name));
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->check, CommandCheck::None);
    }
}

// One menu command with the depot answered in the dialog and everything the run should leave
// behind: dialogs shown, file name, line count and message.
struct CommandCase
{
    const char* label;
    const char* command;
    const char* depot; // the depot the dialog shows when closed
    bool dialog;       // the period dialog is shown
    bool depotList;    // with its depot list
    const char* file;
    int lines; // lines of the file written, -1: none written
    const char* message;
    // The account columns the written file leaves empty (the test company gives no account), which the
    // message names after the success.
    std::vector<std::pair<QString, qint64>> emptyAccounts = {};
};

// Joins the fixture with the case parameter, so SetUp() gives every case a fresh company and
// folder.
class JournalCommandRuns : public JournalCommands, public ::testing::WithParamInterface<CommandCase>
{
};

// Sales of March in both depots and of May in the main one, the dialog closed on March.
TEST_P(JournalCommandRuns, PeriodDepotAndFile)
{
    const CommandCase& c = GetParam();
    // March has one sale in each depot and May has one in depot 1. A March period thus gives 2
    // sales over all depots and 1 per depot, while a source that ignores the period also sees May.
    writeSale(9001, "00001", QDate(2026, 3, 2), 1, 1000_m);
    writeSale(9002, "00002", QDate(2026, 3, 3), 2, 2000_m);
    writeSale(9003, "00003", QDate(2026, 5, 4), 1, 3000_m);
    answer.depot = QString::fromUtf8(c.depot);
    run(c.command);
    // Comparing the whole list also proves that nothing else was said. For a case without empty
    // accounts, emptyAccountsText() adds nothing to the message.
    EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(c.message) + emptyAccountsText(c.emptyAccounts)});
    // Fatal because front() is called on the list below, which must not be empty then.
    ASSERT_EQ(presets.size(), c.dialog ? 1 : 0);
    if (c.dialog) {
        // Preset to the fiscal year.
        EXPECT_EQ(presets.front().du, QDate(2026, 1, 1));
        EXPECT_EQ(presets.front().au, QDate(2026, 12, 31));
        EXPECT_EQ(depotShown.front(), c.depotList);
    }
    // With no file expected the save dialog must not have been opened either: the export asks for
    // a folder only once the source has a row.
    if (c.lines < 0) {
        EXPECT_TRUE(proposedNames.isEmpty());
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    } else {
        // The proposed name joins the company code C01 of the context, the fiscal year 2026 and
        // the journal's suffix.
        EXPECT_EQ(proposedNames, QStringList{QString::fromLatin1(c.file)});
        EXPECT_EQ(linesOf(c.file).size(), c.lines);
    }
}

// The dialog opens on the whole year but is answered with March, so 2 sales lines and not 3 show
// that the answer was used. Monthly consumption gives a line for March and one for May even when
// the dialog was closed on March, since only its depot counts there. The yearly one merges them
// into a single line. Cases are named by index because test names accept only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Menus, JournalCommandRuns,
    ::testing::Values(CommandCase{"sales of every depot in March",
                                  "ExoptrerEcrituresVentes1Click",
                                  "",
                                  true,
                                  false,
                                  "C01_2026_VTE.txt",
                                  2,
                                  "Exportation des écritures de ventes avec succès",
                                  {{"CPTE_CA", 2},
                                   {"CPTE_TVA_VENTE", 2},
                                   {"CPTE_TIMBRE_VENTE", 2},
                                   {"CPTE_REMISE", 2},
                                   {"CPTE_AUTRES", 2},
                                   {"CPTE_TIER", 2}}},
                      CommandCase{"sales of the Algiers depot",
                                  "Pardpt1Click",
                                  "Dépôt Alger",
                                  true,
                                  true,
                                  "C01_2026_VTE.txt",
                                  1,
                                  "Exportation des écritures de ventes avec succès",
                                  {{"CPTE_CA", 1},
                                   {"CPTE_TVA_VENTE", 1},
                                   {"CPTE_TIMBRE_VENTE", 1},
                                   {"CPTE_REMISE", 1},
                                   {"CPTE_AUTRES", 1},
                                   {"CPTE_TIER", 1}}},
                      CommandCase{"monthly consumption: the whole year, no dialog",
                                  "Mensuel1Click",
                                  "",
                                  false,
                                  false,
                                  "C01_2026_CNM.txt",
                                  2,
                                  "Exportation des écritures de consomations avec succès",
                                  {{"CPTE_STOCK", 2}, {"CPTE_CONSOM", 2}}},
                      CommandCase{"monthly consumption of one depot: the whole year",
                                  "Pardpt3Click",
                                  "Dépôt central",
                                  true,
                                  true,
                                  "C01_2026_CNM.txt",
                                  2,
                                  "Exportation des écritures de consomations avec succès",
                                  {{"CPTE_STOCK", 2}, {"CPTE_CONSOM", 2}}},
                      CommandCase{"yearly consumption: no dialog",
                                  "Annuel1Click",
                                  "",
                                  false,
                                  false,
                                  "C01_2026_CNA.txt",
                                  1,
                                  "Exportation des écritures de consomations avec succès",
                                  {{"CPTE_STOCK", 1}, {"CPTE_CONSOM", 1}}},
                      CommandCase{"consumption per document of one depot",
                                  "Pardpt2Click",
                                  "Dépôt central",
                                  true,
                                  true,
                                  "C01_2026_CON.txt",
                                  1,
                                  "Exportation des écritures de consomations avec succès",
                                  {{"CPTE_STOCK", 1}, {"CPTE_CONSO", 1}}},
                      CommandCase{"no purchase in the period", "Pardpt5Click", "Dépôt central", true, true,
                                  "", -1, "Fichier à exporter vide"},
                      CommandCase{
                          "a depot the list does not hold", "Pardpt6Click", "", true, true, "", -1,
                          "Aucun dépôt n'est choisi : créez d'abord un dépôt dans la table des dépôts."}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::to_string(info.index); });

} // namespace
