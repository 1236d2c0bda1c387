/*
 * Tests FiscalYears on a company opened through CompanySession: listing, switching and deleting
 * years, and the rights needed for the settings. The panel, the session and the test share one
 * data module, so the session has to be opened before the panel is used, and its state tells which
 * year is protected from deletion. Scripted answers stand in for the user's replies.
 */
#include "app/files/fiscal_years.h"
#include "app/files/tests/files_fixture.h"

#include <QFileInfo>

using namespace vorta;
using namespace vorta::test;

namespace {

class FiscalYearPanel : public FilesFixture
{
protected:
    QStringList captions(const std::vector<FiscalYearItem>& items)
    {
        QStringList names;
        for (const FiscalYearItem& i : items)
            names << i.fdbName;
        return names;
    }
};

} // namespace

TEST_F(FiscalYearPanel, DeletesAnotherYearOnlyAfterThreeYesAndKeepsTheOpenOne)
{
    const qint64 id = addCompany("001", "SARL Atlas", {2023, 2024, 2025});
    CompanySession& s = companySession();
    s.open(id);
    files::FiscalYears years(env(), s);
    EXPECT_EQ(captions(years.yearItems()), QStringList({"2023", "2024", "2025"}));

    EXPECT_FALSE(years.deleteYear(""));
    EXPECT_EQ(ui.messages.last(), "Selectionner un exercice");
    // The open year, also after a switch.
    years.switchTo("2024");
    EXPECT_EQ(s.state().fdbName, "2024");
    EXPECT_FALSE(years.deleteYear("2024"));
    EXPECT_EQ(ui.messages.last(), "Impossible de supprimer un exercice encours d'utilisation");

    // Here no is the number of Yes answers before the No: 0 gives {No}, 2 gives {Yes, Yes, No}.
    // The file must survive a refusal at any of the three questions.
    for (int no = 0; no < 3; ++no) {
        SCOPED_TRACE(no);
        ui.confirmAnswers.clear();
        for (int i = 0; i < no; ++i)
            ui.confirmAnswers << true;
        ui.confirmAnswers << false;
        EXPECT_FALSE(years.deleteYear("2023"));
        EXPECT_TRUE(QFileInfo::exists(paths->companyDatabasePath("001", "2023")));
    }
    ui.confirmAnswers = {true, true, true};
    // A successful deletion returns the remaining years, a refusal returns an empty result.
    const auto left = years.deleteYear("2023");
    ASSERT_TRUE(left);
    EXPECT_EQ(captions(*left), QStringList({"2024", "2025"}));
    EXPECT_FALSE(QFileInfo::exists(paths->companyDatabasePath("001", "2023")));
    EXPECT_EQ(s.state().fdbName, "2024");
    EXPECT_EQ(dm->PARAMETRES().field("EXERCICE").asInt(), 2024);

    // A year whose file was removed by hand goes from the list on Yes.
    QFile::remove(paths->companyDatabasePath("001", "2025"));
    // The fourth Yes answers the extra question, asked because the file is gone, about removing
    // the year's row alone.
    ui.confirmAnswers = {true, true, true, true};
    ui.messages.clear();
    const auto last = years.deleteYear("2025");
    ASSERT_TRUE(last);
    EXPECT_EQ(captions(*last), QStringList({"2024"}));
    EXPECT_EQ(ui.messages.last(), "Supprimer l'exercices depuis tables exercices...?");
    EXPECT_TRUE(dm->VORTA.isConnected());
}

TEST_F(FiscalYearPanel, SettingsNeedASuperAdministratorWithModifierOnScreenOne)
{
    const qint64 id = addCompany("001", "SARL Atlas", {2025});
    CompanySession& s = companySession();
    s.open(id);
    files::FiscalYears years(env(), s);
    int shown = 0;
    // The callback stands for the settings window: MAGAZINS must be open while it runs and closed
    // again afterwards.
    EXPECT_TRUE(years.openSettings([&] {
        ++shown;
        EXPECT_TRUE(dm->ds("MAGAZINS").isActive());
    }));
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(dm->ds("MAGAZINS").isActive());

    db::executeSql(dm->T_GEST_DOS, "UPDATE ROLES SET MODIFIER = 0 WHERE ID_USER = :U AND ID_TABLE = 1",
                   {{"U", login.userId}});
    dm->T_GEST_DOS.commitRetaining();
    // Closed so that rights loaded earlier are not used in place of the changed row.
    dm->ROLES().close();
    EXPECT_FALSE(years.openSettings([&] { ++shown; }));
    // Still 1, so the refused call never ran its callback.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(ui.messages.last(), QString::fromUtf8("Vous n'avez pas pour modifier les paramètres"));
}
