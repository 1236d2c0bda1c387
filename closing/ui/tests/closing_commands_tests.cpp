// The closing commands from the tools menu, as a super-administrator uses them: the criteria dialog
// given up with Escape, then filled and closed with "Fermer", the year list gaining the new year, a
// rerun asked about first.
#include "closing/partial_closing.h"
#include "closing/ui/closing_commands.h"
#include "closing/ui/critere_cloture.h"

#include "core/commands/commands.h"
#include "core/testing/company_files.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/scripted_interaction.h"
#include "core/testing/test_company.h"
#include "core/testing/ui/scripted_dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace vorta::closing::ui {
namespace {

class ClosingCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        copies = test::freshTestCompany(QStringLiteral("closing_ui"));
        dm = test::openDataModule(copies);
        nextPath = QDir(test::tempRoot()).filePath(test::currentTestName() + QStringLiteral("_2027.FDB"));
        QFile::remove(nextPath);
        context.dm = dm.get();
        context.ui = &ui;
        context.programFolder = test::runtimeDir();
        context.runModal = dialogs.runner();
        hooks.companyId = [] { return test::company::kFile; };
        hooks.company = [] {
            return procedures::CompanyIdentity{QString::fromLatin1(test::company::kCode),
                                               QString::fromUtf8(test::company::kName)};
        };
        hooks.yearDatabase = [this](const QString& fdbName) {
            years << fdbName;
            return test::embeddedParams(nextPath);
        };
        hooks.yearsChanged = [this] { ++refreshed; };
    }
    void TearDown() override
    {
        dm.reset();
        QFile::remove(nextPath);
    }

    int listedYears()
    {
        db::Transaction tr(dm->GEST_DOS);
        return db::selectValue(tr,
                               QStringLiteral("SELECT COUNT(*) FROM EXERCICES WHERE ID_DOSSIER = :D AND "
                                              "EXERCICE = 2027 AND FDB_NAME = '2027'"),
                               {{QStringLiteral("D"), test::company::kFile}})
            .toInt();
    }

    test::CompanyCopies copies;
    std::unique_ptr<TDM> dm;
    ScriptedInteraction ui;
    test::DialogScript dialogs;
    CommandContext context;
    YearClosingHooks hooks;
    QString nextPath;
    QStringList years;
    int refreshed = 0;
};

TEST_F(ClosingCommands, YearEndClosingFromItsCriteriaDialog)
{
    // Escape gives the closing up before anything is made.
    dialogs.then([](QDialog& d) {
        auto& criteria = dynamic_cast<TCRITERE_CLOTURE&>(d);
        EXPECT_TRUE(criteria.remplacer->isHidden());
        EXPECT_TRUE(criteria.findChild<QRadioButton*>(QStringLiteral("clients_0"))->isChecked());
        QTest::keyClick(&criteria, Qt::Key_Escape);
    });
    closeYearCommand(context, hooks);
    EXPECT_EQ(years, QStringList{QStringLiteral("2027")});
    EXPECT_FALSE(QFile::exists(nextPath));
    EXPECT_EQ(listedYears(), 0);
    // So does "Annuler", a criterion chosen or not.
    dialogs.then([](QDialog& d) {
        auto& criteria = dynamic_cast<TCRITERE_CLOTURE&>(d);
        QTest::mouseClick(criteria.findChild<QRadioButton*>(QStringLiteral("Produits_2")), Qt::LeftButton);
        QTest::mouseClick(criteria.annuler, Qt::LeftButton);
    });
    closeYearCommand(context, hooks);
    EXPECT_TRUE(dialogs.done());
    EXPECT_FALSE(QFile::exists(nextPath));
    EXPECT_EQ(listedYears(), 0);

    // The customers not settled, everything else; "Fermer" goes on.
    dialogs.then([](QDialog& d) {
        auto& criteria = dynamic_cast<TCRITERE_CLOTURE&>(d);
        QTest::mouseClick(criteria.findChild<QRadioButton*>(QStringLiteral("clients_2")), Qt::LeftButton);
        QTest::mouseClick(criteria.cxButton1, Qt::LeftButton);
        EXPECT_EQ(criteria.criteria().customers, 2);
        EXPECT_EQ(criteria.criteria().articles, 0);
    });
    ui.messages.clear();
    closeYearCommand(context, hooks);
    ASSERT_TRUE(QFile::exists(nextPath));
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.messages.last().startsWith(QStringLiteral("Exercice 2026 clôturé")))
        << ui.messages.last().toStdString();
    EXPECT_EQ(listedYears(), 1);
    EXPECT_EQ(refreshed, 1);
    // Without a balance owed, no customer but the built-in ones reached the new year.
    EXPECT_EQ(test::valueIn(nextPath,
                            QStringLiteral("SELECT COUNT(*) FROM CLIENTS WHERE CLIENT = 1 AND ID_CLIENT > 0"))
                  .toInt(),
              0);

    // A rerun is asked about first; "No" leaves everything.
    ui.messages.clear();
    ui.confirmAnswers = {false};
    closeYearCommand(context, hooks);
    EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(kYearClosedQuestion)});
    EXPECT_TRUE(dialogs.done());

    // "Yes": the dialog offers the rebuild; the year list keeps one row.
    dialogs.then([](QDialog& d) {
        auto& criteria = dynamic_cast<TCRITERE_CLOTURE&>(d);
        EXPECT_FALSE(criteria.remplacer->isHidden());
        criteria.remplacer->setChecked(true);
        EXPECT_TRUE(criteria.replaceNextYearEntries());
        QTest::mouseClick(criteria.cxButton1, Qt::LeftButton);
    });
    ui.confirmAnswers = {true, true};
    closeYearCommand(context, hooks);
    EXPECT_TRUE(dialogs.done());
    EXPECT_EQ(listedYears(), 1);
    EXPECT_EQ(refreshed, 2);
}

// A next year the program cannot reach (its server does not answer) is not taken for an absent one:
// the command says why it cannot close and shows no criteria.
TEST_F(ClosingCommands, ANextYearItCannotReachIsSaidBeforeAnythingIsAsked)
{
    hooks.yearDatabase = [this](const QString&) {
        return test::embeddedParams(QStringLiteral("127.0.0.1/1:") + nextPath);
    };
    closeYearCommand(context, hooks);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith(
        QStringLiteral("Clôture impossible : la base du nouvel exercice (127.0.0.1/1:")))
        << ui.messages[0].toStdString();
    EXPECT_TRUE(dialogs.shown.isEmpty()) << dialogs.shown.join(u' ').toStdString();
}

TEST_F(ClosingCommands, ClosingsAreForSuperAdministrators)
{
    hooks.chooseCutOff = [](const QDate&) { return QDate(); };
    CommandTable table;
    registerClosingCommands(table, context, hooks);
    for (const char* name : {"Cloturerexercice1Click", "Cloturepartielle1Click"}) {
        SCOPED_TRACE(name);
        const Command* command = table.find(QLatin1String(name));
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->check, CommandCheck::SuperAdmin);
        EXPECT_EQ(command->refusal, QString::fromUtf8(kNoClosingRightMessage));
    }
}

TEST_F(ClosingCommands, PartialClosingAfterItsConfirmation)
{
    QDate answer;
    const CutOffChoice choose = [&answer](const QDate& preset) {
        EXPECT_EQ(preset, QDate::currentDate());
        return answer;
    };
    const auto inventoryDay = [this] {
        return test::valueIn(copies.company, QStringLiteral("SELECT MAX(DATE_INVENTAIRE) FROM INVENTAIRE"))
            .toDate();
    };
    const QDate opening = inventoryDay();
    // Given up at the date, then at the question: nothing done, nothing said to be done.
    partialClosingCommand(context, choose);
    EXPECT_TRUE(ui.messages.isEmpty());
    answer = QDate(2026, 6, 30);
    ui.confirmAnswers = {false};
    partialClosingCommand(context, choose);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith(QString::fromUtf8(closing::kPartialClosingQuestion)));
    EXPECT_TRUE(ui.messages[0].contains(QStringLiteral("30/06/2026")));
    EXPECT_EQ(inventoryDay(), opening);

    ui.messages.clear();
    partialClosingCommand(context, choose);
    EXPECT_EQ(ui.messages.last(), QString::fromUtf8(closing::kPartialClosingDone));
    EXPECT_EQ(inventoryDay(), answer);
}

// Another workstation in the year: the closing asks before it starts ("Non" makes nothing), the
// partial closing refuses itself after its confirmation, nothing purged and no end message.
TEST_F(ClosingCommands, AnotherWorkstationInTheYearIsToldOfOrWaitedFor)
{
    db::Database elsewhere;
    elsewhere.setParams(test::embeddedParams(copies.company));
    elsewhere.connect();

    ui.confirmAnswers = {false};
    closeYearCommand(context, hooks);
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith(QStringLiteral("1 autre(s) poste(s) travaille(nt)")))
        << ui.messages[0].toStdString();
    EXPECT_TRUE(dialogs.done());
    EXPECT_FALSE(QFile::exists(nextPath));

    const auto inventory = [this] {
        return test::valueIn(copies.company, QStringLiteral("SELECT COUNT(*) || '/' || MAX(DATE_INVENTAIRE) "
                                                            "FROM INVENTAIRE"))
            .toString();
    };
    const QString before = inventory();
    ui.messages.clear();
    ui.confirmAnswers = {true};
    partialClosingCommand(context, [](const QDate&) { return QDate(2026, 6, 30); });
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_TRUE(ui.messages[1].contains(QStringLiteral("1 autre(s) poste(s)")))
        << ui.messages[1].toStdString();
    EXPECT_EQ(inventory().toStdString(), before.toStdString());
}

} // namespace
} // namespace vorta::closing::ui
