// The window of a document list on real datasets: each button reaches its hook only with its right,
// the period and the filter row only when what they hold changed, and the grid's layout comes back
// from the list's ini file while the columns a list forces hidden keep what the file had for them.
#include "core/testing/catalogue_fixture.h"

#include "core/settings/ini_file.h"
#include "ui_common/document_list_screen.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace vorta;
using namespace vorta::widgets;

namespace {

// The brands as documents, the units as their lines; every hook notes that it ran.
class BrandList : public DocumentListScreen
{
public:
    BrandList(TDM& dm, UserInteraction& ui, Rights rights, const QString& folder)
        : DocumentListScreen(dm, ui, rights)
    {
        // The first column given is logical index 0 and the second index 1, whatever order the
        // screen shows them in; the tests address the grid by these numbers.
        Setup setup;
        setup.title = QStringLiteral("Liste des marques");
        setup.from = QDate(2026, 1, 1);
        setup.to = QDate(2026, 12, 31);
        setup.documents = {QStringLiteral("MARQUES"),
                           &dm.ds("MARQUES"),
                           {GridColumn::plain("ID_MARQUE", "N°"), GridColumn::plain("MARQUE", "MARQUE")},
                           {}};
        setup.lines = {QStringLiteral("UNITES"), &dm.ds("UNITES"), {GridColumn::plain("UNITE", "UNITE")}, {}};
        setup.layoutFile = QStringLiteral("marques.ini");
        setup.layoutSection = QStringLiteral("MARQUES");
        setup.programFolder = folder;
        buildList(setup);
        applyRights();
    }
    using DocumentListScreen::restoreLayout;

    // Hooks append here in the order they run, and the tests compare the whole list, so an extra
    // call fails them as much as a missing one.
    QStringList ran;
    std::vector<data::FilterCondition> filter;

protected:
    void periodChanged(const QDate& from, const QDate& to) override
    {
        // Only day and month are noted: 1 March to 31 December reads "period 01/03 31/12".
        ran << QStringLiteral("period %1 %2").arg(from.toString("dd/MM"), to.toString("dd/MM"));
    }
    void filterChanged(const std::vector<data::FilterCondition>& conditions) override
    {
        ran << QStringLiteral("filter");
        filter = conditions;
    }
    void addDocument() override { ran << QStringLiteral("add"); }
    void modifyDocument() override { ran << QStringLiteral("modify"); }
    void removeDocument() override { ran << QStringLiteral("remove"); }
    void doubleClicked(int column) override { ran << QStringLiteral("double click %1").arg(column); }
    void closeList() override { ran << QStringLiteral("close"); }
};

class DocumentList : public test::CatalogueFixture
{
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        for (const char* brand : {"1001, 'ALPHA'", "1002, 'BETA'"})
            exec(QStringLiteral("INSERT INTO MARQUES (ID_MARQUE, MARQUE) VALUES (%1)")
                     .arg(QLatin1String(brand)));
        dm->ds("MARQUES").open();
        dm->ds("UNITES").open();
    }
    // A new folder for each test, removed with the fixture, so a layout saved by one test is not
    // read by the next.
    QTemporaryDir folder;
};

} // namespace

TEST_F(DocumentList, EachButtonReachesItsHookOnlyWithItsRight)
{
    // The rights not set here count as refused, which is why MODIFIER and IMPRIMER are expected
    // disabled below.
    Rights rights;
    rights.ouvrir = rights.ajouter = rights.supprimer = true;
    BrandList l(*dm, ui, rights, folder.path());
    EXPECT_EQ(l.Label1->text(), "Liste des marques");
    EXPECT_TRUE(l.AJOUTER->isEnabled());
    EXPECT_FALSE(l.MODIFIER->isEnabled());
    EXPECT_TRUE(l.SUPPRIMER->isEnabled());
    EXPECT_FALSE(l.IMPRIMER->isEnabled());
    // The click slots are called directly, which a disabled button does not prevent, so "modify"
    // stays out of the list only if the slot itself checks the right.
    l.AJOUTERClick();
    l.MODIFIERClick();
    l.SUPPRIMERClick();
    l.IMPRIMERClick();
    l.documentsDblClick(1);
    l.cxButton4Click();
    // "Fermer" closes the list, and so does the closing of the screen that follows.
    EXPECT_EQ(l.ran, (QStringList{"add", "remove", "double click 1", "close", "close"}));
    EXPECT_EQ(l.result(), QDialog::Rejected);
}

TEST_F(DocumentList, ThePeriodAndTheFilterGoOnlyWhenTheyChanged)
{
    BrandList l(*dm, ui, Rights::all(), folder.path());
    // Leaving both boxes with the dates the list opened on must report nothing.
    l.DUExit();
    l.AUExit();
    EXPECT_TRUE(l.ran.isEmpty());
    // The change is reported once, with both dates, when DU is left; leaving AU afterwards finds
    // the same period and adds no second entry.
    l.DU->setDate(QDate(2026, 3, 1));
    l.DUExit();
    l.AUExit();
    EXPECT_EQ(l.ran, QStringList{"period 01/03 31/12"});

    l.ran.clear();
    QLineEdit* box = l.documentsFilter->box("MARQUE");
    ASSERT_NE(box, nullptr);
    // The blanks are there to be trimmed: " alp " must become a Contains condition on "alp". The
    // second apply() builds the same condition, so the hook runs once.
    box->setText(" alp ");
    l.documentsFilter->apply();
    l.documentsFilter->apply();
    EXPECT_EQ(l.ran, QStringList{"filter"});
    ASSERT_EQ(l.documentFilter().size(), 1u);
    EXPECT_EQ(l.documentFilter()[0].field, "MARQUE");
    EXPECT_EQ(l.documentFilter()[0].op, data::FilterCondition::Contains);
    EXPECT_EQ(l.documentFilter()[0].value, "alp");
}

TEST_F(DocumentList, TheLayoutComesBackAndForcedColumnsKeepWhatTheFileHad)
{
    const QString ini = QDir(folder.path()).filePath("marques.ini");
    {
        IniFile file(ini);
        // The assertions at the end read this entry back as a shown column, 90 pixels wide, at
        // visual position 1.
        file.writeString("MARQUES", "ID_MARQUE", "1,90,1");
        ASSERT_TRUE(file.save());
    }
    {
        BrandList l(*dm, ui, Rights::all(), folder.path());
        // Forced before the layout is restored: the file has this column shown, and the restore
        // must not bring it back.
        l.forceHidden("ID_MARQUE");
        l.restoreLayout();
        EXPECT_TRUE(l.documentsGrid->isColumnHidden(0));
        QHeaderView* header = l.documentsGrid->horizontalHeader();
        header->resizeSection(1, 250);
        // Closing writes the layout to the ini file and runs closeList; the second call must not
        // run the hook again.
        l.FormClose();
        l.FormClose(); // once, however the screen closes
        EXPECT_EQ(l.ran, QStringList{"close"});
    }
    IniFile file(ini);
    // The forced hiding is not written back, so the entry is still the one the test put there,
    // while MARQUE's second value is the width set above, 250.
    EXPECT_EQ(file.readString("MARQUES", "ID_MARQUE"), "1,90,1");
    EXPECT_EQ(file.readString("MARQUES", "MARQUE").section(',', 1, 1), "250");

    // A second list on the same file, with nothing forced, shows that the saved entries are
    // applied: ID_MARQUE is visible again and stands after MARQUE, though its logical index is
    // still 0.
    BrandList again(*dm, ui, Rights::all(), folder.path());
    again.restoreLayout();
    EXPECT_FALSE(again.documentsGrid->isColumnHidden(0));
    EXPECT_EQ(again.documentsGrid->horizontalHeader()->sectionSize(0), 90);
    EXPECT_EQ(again.documentsGrid->horizontalHeader()->sectionSize(1), 250);
    EXPECT_EQ(again.documentsGrid->horizontalHeader()->visualIndex(0), 1);
}
