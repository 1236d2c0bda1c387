/*
 * Checks the central data module on fresh copies of the company and list databases: connection
 * state, completion of the settings row, switches for sorting and decimals, the link between
 * company files and fiscal years, export to a workbook, and stored query texts. Tests write rows
 * with plain SQL through TR_VORTA or T_GEST_DOS and then read them through the module's datasets.
 * Settings take effect in a fixed order: post the row in PARAMETRES, call applyCompanySwitches,
 * then open the list.
 */
#include "core/dm/tdm.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace vorta;

namespace {

// Gives each test an opened TDM; the tests insert the rows they need themselves.
class TdmTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = test::openDataModule({test::freshCompanyCopy("company"), test::freshListCopy("list")});
    }
    std::unique_ptr<TDM> dm;
};

} // namespace

TEST_F(TdmTest, CreateLeavesBothDatabasesDisconnectedWithTheAccount)
{
    // The fixture has already given the module its two files, so the empty names below show that
    // this call clears them.
    dm->DataModuleCreate({"VENTES", "secret"});
    EXPECT_FALSE(dm->VORTA.isConnected());
    EXPECT_FALSE(dm->GEST_DOS.isConnected());
    EXPECT_TRUE(dm->VORTA.databaseName().isEmpty());
    EXPECT_TRUE(dm->GEST_DOS.databaseName().isEmpty());
    // The account must reach all four connections, including the two that the checks above leave
    // out.
    for (db::Database* d : {&dm->VORTA, &dm->GEST_DOS, &dm->DB_N_PLUS_1, &dm->Create_Dos_DB}) {
        EXPECT_EQ(d->params().user, "VENTES");
        EXPECT_EQ(d->params().password, "secret");
    }
}

// Opening fills null settings with defaults, which are not all zero: PROD_STRICT becomes 1, the
// other two 0. Values already present must survive, even a PROD_STRICT of 0.
TEST_F(TdmTest, SettingsRowIsCompletedOnOpenAndLeftAloneOtherwise)
{
    db::executeSql(dm->TR_VORTA,
                   "INSERT INTO PARAMETRES (ID_PARAM, EXERCICE, PROD_STRICT, ARRONDI_TIMBRE, USE_PALETTE) "
                   "VALUES (1, '2026', NULL, NULL, NULL)");
    dm->PARAMETRES().open();
    EXPECT_EQ(dm->PARAMETRES().field("PROD_STRICT").asInt(), 1);
    EXPECT_EQ(dm->PARAMETRES().field("ARRONDI_TIMBRE").asInt(), 0);
    EXPECT_EQ(dm->PARAMETRES().field("USE_PALETTE").asInt(), 0);
    // Reads the table directly, to show that the default was written to the row and not just to
    // the open dataset.
    EXPECT_EQ(db::selectValue(dm->TR_VORTA, "SELECT PROD_STRICT FROM PARAMETRES").toInt(), 1);
    dm->PARAMETRES().close();
    db::executeSql(dm->TR_VORTA,
                   "UPDATE PARAMETRES SET PROD_STRICT = 0, ARRONDI_TIMBRE = 1, USE_PALETTE = 1");
    dm->PARAMETRES().open();
    EXPECT_EQ(dm->PARAMETRES().field("PROD_STRICT").asInt(), 0);
    EXPECT_EQ(dm->PARAMETRES().field("ARRONDI_TIMBRE").asInt(), 1);
    // Opening must not leave the row in edit state when there was nothing to complete.
    EXPECT_EQ(dm->PARAMETRES().state(), data::DatasetState::Browse);
}

TEST_F(TdmTest, SwitchesChangeSortOrderAndQuantityFormats)
{
    db::executeSql(
        dm->TR_VORTA,
        "INSERT INTO PARAMETRES (ID_PARAM, EXERCICE, ORDER_ASC, TAILLE_VIRGULE) VALUES (1, '2026', NULL, 3)");
    // Three documents dated 1 to 3 January, so the first row tells the direction: 00001 when
    // ascending, 00003 when descending.
    for (int i = 1; i <= 3; ++i)
        db::executeSql(dm->TR_VORTA,
                       "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, "
                       "F_POSE, REFACTION) VALUES (:ID, 1, :NUM, :D, 0, 0)",
                       {{"ID", i}, {"NUM", QString("0000%1").arg(i)}, {"D", QDate(2026, 1, i)}});
    dm->PARAMETRES().open();
    dm->applyCompanySwitches();
    // ORDER_ASC was inserted as null and reads 0 here, which means descending.
    EXPECT_EQ(dm->PARAMETRES().field("ORDER_ASC").asInt(), 0);
    auto& es = dm->ENTET_SORTIES();
    es.setParam("NATURE_SORTIE", 1);
    es.setParam("D1", QDate(2026, 1, 1));
    es.setParam("D2", QDate(2026, 12, 31));
    es.open();
    EXPECT_EQ(es.field("NUM_PIECE").asString(), "00003");
    es.close();

    // Goes from ascending to descending and back, so a switch that worked only once would fail.
    // The decimals run from 0, without a decimal point, to 6.
    struct Case
    {
        int asc;
        int decimals;
        const char* first;
        const char* format;
    } cases[] = {{1, 3, "00001", "#,0.000"}, {0, 0, "00003", "#,0"}, {1, 6, "00001", "#,0.000000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        dm->PARAMETRES().edit();
        dm->PARAMETRES().field("ORDER_ASC").setValue(c.asc);
        dm->PARAMETRES().field("TAILLE_VIRGULE").setValue(c.decimals);
        dm->PARAMETRES().post();
        dm->applyCompanySwitches();
        es.open();
        EXPECT_EQ(es.field("NUM_PIECE").asString(), c.first);
        es.close();
        dm->SORTIES().defineField("QUANTITE").setDisplayFormat(c.format);
        dm->applyCompanySwitches();
        // DECHETS is a quantity as well and must show the decimals of the setting, so 3 gives
        // #,0.000.
        EXPECT_EQ(dm->SORTIES().defineField("DECHETS").displayFormat(), c.format);
    }
}

// User 7 is linked to files 1 and 2 only. File 1 has two fiscal years and file 2 has one, so the
// record count shows which file the years belong to.
TEST_F(TdmTest, FiscalYearsFollowTheCurrentCompanyFile)
{
    auto& tr = dm->T_GEST_DOS;
    db::executeSql(tr, "INSERT INTO USERS (ID_USERS, USERS) VALUES (7, 'ali')");
    for (int d = 1; d <= 2; ++d) {
        db::executeSql(tr, "INSERT INTO LISTE_DOS (ID_DOS, CODE_DOS, DENOMINATION) VALUES (:ID, :C, :N)",
                       {{"ID", d}, {"C", QString("D%1").arg(d)}, {"N", QString("Société %1").arg(d)}});
        db::executeSql(tr, "INSERT INTO USERS_DOSSIERS (ID_USER_DOS, ID_USER, ID_DOS) VALUES (:ID, 7, :D)",
                       {{"ID", d}, {"D", d}});
    }
    db::executeSql(tr, "INSERT INTO LISTE_DOS (ID_DOS, CODE_DOS, DENOMINATION) VALUES (3, 'D3', 'Autre')");
    db::executeSql(
        tr,
        "INSERT INTO EXERCICES (ID_EXERCICE, ID_DOSSIER, EXERCICE, FDB_NAME) VALUES (1, 1, '2025', '2025')");
    db::executeSql(
        tr,
        "INSERT INTO EXERCICES (ID_EXERCICE, ID_DOSSIER, EXERCICE, FDB_NAME) VALUES (2, 1, '2026', '2026')");
    db::executeSql(
        tr,
        "INSERT INTO EXERCICES (ID_EXERCICE, ID_DOSSIER, EXERCICE, FDB_NAME) VALUES (3, 2, '2026', '2026')");
    dm->setCurrentUserId(7);
    // Opened before DOSSIERS, so its rows have to follow once a current company file exists.
    dm->exercices().open();
    dm->DOSSIERS().open();
    ASSERT_EQ(dm->DOSSIERS().recordCount(), 2); // file 3 is not linked to the user
    EXPECT_EQ(dm->DOSSIERS().field("CODE_DOS").asString(), "D1");
    EXPECT_EQ(dm->exercices().recordCount(), 2);
    dm->DOSSIERS().next();
    EXPECT_EQ(dm->exercices().recordCount(), 1);
    dm->exercices().append();
    // The new year takes the id of the current file, 2, without the caller setting it.
    EXPECT_EQ(dm->exercices().field("ID_DOSSIER").asInt(), 2);
    // Drops the unfinished row before DOSSIERS is closed and filtered.
    dm->exercices().cancel();
    // The company-file manager's search replaces line 31.
    auto& d = dm->DOSSIERS();
    d.close();
    d.applyFilter(31, {{"CODE_DOS", data::FilterCondition::StartsWith, "D2"}});
    // The condition is joined with And, so it narrows the list further and leaves the conditions
    // before it in force.
    EXPECT_TRUE(d.sqlLine(31).startsWith("And ("));
    d.open();
    EXPECT_EQ(d.recordCount(), 1);
}

// Posting alone does not commit: the depot is gone after the reconnect, and the open dataset has
// been closed.
TEST_F(TdmTest, DisconnectingTheCompanyDatabaseDiscardsUncommittedEdits)
{
    dm->MAGAZINS().open();
    dm->MAGAZINS().append();
    dm->MAGAZINS().field("MAGAZIN").setValue("Dépôt central");
    dm->MAGAZINS().post();
    dm->VORTA.disconnect();
    EXPECT_FALSE(dm->MAGAZINS().isActive());
    dm->VORTA.connect();
    EXPECT_EQ(db::selectValue(dm->TR_VORTA, "SELECT COUNT(*) FROM MAGAZINS").toInt(), 0);
    EXPECT_TRUE(dm->is_db_exists(dm->VORTA.databaseName()));
    EXPECT_FALSE(dm->is_db_exists(dm->VORTA.databaseName() + ".x"));
}

#include "core/dm/dataset_export.h"
#include "core/excel/workbook_reader.h"

namespace {
// Takes the place of the desktop, so the export can be tested without starting a program, and
// keeps the path it was handed.
struct RecordingOpener : excel::DesktopOpener
{
    QStringList opened;
    void open(const QString& path) override { opened << path; }
};
} // namespace

TEST_F(TdmTest, DatasetExportWritesHeadersAndCellsWithoutMovingTheList)
{
    // Row 1 gets 10050 units, which is 1.005, to test rounding; row 2 gets a null total, to test
    // an empty cell.
    for (int i = 1; i <= 1500; ++i)
        db::executeSql(dm->TR_VORTA,
                       "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, "
                       "F_POSE, REFACTION, TOTAL_HT) VALUES (:ID, 1, :NUM, :D, 0, 0, :HT)",
                       {{"ID", i},
                        {"NUM", QString::number(i).rightJustified(5, '0')},
                        {"D", QDate(2026, 3, 1)},
                        {"HT", i == 2 ? QVariant() : QVariant::fromValue(Money::fromUnits(i * 10050))}});
    auto& es = dm->ENTET_SORTIES();
    es.setParam("NATURE_SORTIE", 1);
    es.setParam("D1", QDate(2026, 1, 1));
    es.setParam("D2", QDate(2026, 12, 31));
    // Sorting by id puts record n in sheet row n, below the header in row 0; the cell checks rely
    // on this.
    es.setSqlLine(6, "ORDER BY ID_ENT_SORT");
    es.open();
    // A hidden field gets no header but keeps its column, so field indexes still match sheet
    // columns.
    es.field("NATURE_SORTIE").setVisible(false);
    es.moveTo(3);
    // Counting starts after moveTo, so any scroll counted comes from the export.
    int scrolls = 0;
    es.afterScroll.add([&](data::Dataset&) { ++scrolls; });
    RecordingOpener opener;
    QString path = QDir(test::tempRoot()).absoluteFilePath("export.xlsx");
    auto result = export_Dataset_to_excel(es, path, nullptr, &opener);
    EXPECT_EQ(result.rows, 1500);
    EXPECT_EQ(opener.opened, QStringList{path});
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(es.recNo(), 3);
    excel::WorkbookReader reader(path);
    auto sheet = reader.sheet(0);
    ASSERT_TRUE(sheet);
    const int datePiece = es.field("DATE_PIECE").index();
    const int nature = es.field("NATURE_SORTIE").index();
    const int total = es.field("TOTAL_HT").index();
    // The header shows the underscore of the field name as a space.
    EXPECT_EQ(sheet->cell(0, datePiece).toString(), "DATE PIECE");
    EXPECT_TRUE(sheet->cell(0, nature).isNull() || sheet->cell(0, nature).toString().isEmpty());
    EXPECT_EQ(sheet->cell(1, datePiece).toString(), "01/03/2026");
    EXPECT_DOUBLE_EQ(sheet->cell(1, total).toDouble(), 1.01); // stored with two decimals
    EXPECT_TRUE(sheet->cell(2, total).isNull() || sheet->cell(2, total).toString().isEmpty());
    // 1500 records and the header row.
    EXPECT_EQ(sheet->rowCount(), 1501);
}

TEST_F(TdmTest, StoredArticleListsRunOnTheCompanySchema)
{
    // Every stored text the switches and the credit-note commands swap in must prepare and open.
    for (const char* name : {"PRIX_A_VENDRE_S_P", "PRIX_A_VENDRE_A_P", "PRIX_A_VENDRE_S_S",
                             "ARTICLES_PROFORMA_A_S", "PRIX_A_VENDRE_RETOUR", "PF_ARTICLES", "PF_FAMILLES",
                             "sql_avoir", "INVENTAIRES_DEPOT_REF_ENTREE", "PAVV", "PAVA"}) {
        SCOPED_TRACE(name);
        // A dataset of its own for each text, so that no text or parameter carries over from the
        // one before.
        data::Dataset d("T", dm->TR_VORTA);
        d.setSelectSql(TDM::storedText(name));
        d.setParam("ID_MAGAZIN", 1);
        d.setParam("D", QDate(2026, 6, 30));
        d.setParam("ID_ENTETE", 1);
        EXPECT_NO_THROW(d.open());
    }
}
