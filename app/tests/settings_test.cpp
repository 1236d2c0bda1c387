/*
 * Checks that the settings editor stores its switches, applies them to the open datasets and
 * undoes them on cancel, and who may use it. The fixture opens a company with three sales, and the
 * tests edit the PARAMETRES row through the data module before calling validate() or cancel().
 * Results are read in two ways: through the program's own datasets, and through a second
 * connection that sees committed data only.
 */
#include "app/tests/app_fixture.h"

#include "app/settings_editor.h"

using namespace vorta;

namespace {

class SettingsForm : public test::AppFixture
{
protected:
    // The company must exist and be linked to the user before the list is opened, and be open
    // before the sales go in. The sales are numbered 00001 to 00003 on 1, 2 and 3 January 2026, so
    // number and date give the same order.
    void SetUp() override
    {
        AppFixture::SetUp();
        admin = firstAdmin();
        loginAs("ADMIN");
        idDos = addCompany("ESSAI", "SARL ESSAI", 2026, {2026});
        link(admin, idDos);
        openCompanyList();
        companySession().open(idDos);
        for (int i = 1; i <= 3; ++i)
            db::executeSql(
                dm->TR_VORTA,
                "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, F_POSE, "
                "REFACTION) VALUES (:ID, 1, :NUM, :D, 0, 0)",
                {{"ID", i}, {"NUM", QString("0000%1").arg(i)}, {"D", QDate(2026, 1, i)}});
        dm->TR_VORTA.commitRetaining();
    }
    // Reads through a connection of its own, so an edit that is posted but not committed does not
    // show.
    QVariant committed(const QString& sql)
    {
        db::Database other;
        other.setParams(test::embeddedParams(paths->companyDatabasePath("ESSAI", "2026")));
        other.connect();
        QVariant v;
        {
            // The inner block ends the transaction before its database is disconnected.
            db::Transaction tr(other);
            v = db::selectValue(tr, sql);
        }
        other.disconnect();
        return v;
    }
    // Closes and reopens the list so that it runs with the present sort order: 00003 comes first
    // when ORDER_ASC is 0, 00001 when it is 1.
    QString firstSaleNumber()
    {
        auto& es = dm->ENTET_SORTIES();
        es.close();
        es.setParam("NATURE_SORTIE", 1);
        es.setParam("D1", QDate(2026, 1, 1));
        es.setParam("D2", QDate(2026, 12, 31));
        es.open();
        const QString n = es.field("NUM_PIECE").asString();
        es.close();
        return n;
    }
    qint64 admin = 0, idDos = 0;
};

} // namespace

TEST_F(SettingsForm, ValidateSavesAndAppliesTheSwitchesAtOnce)
{
    SettingsEditor editor(*dm);
    // A row without a pallet rounding shows the first choice and is given 1 at once.
    EXPECT_EQ(editor.prepare(), 0);
    EXPECT_EQ(dm->PARAMETRES().field("NEW_SQL").asInt(), 1);
    EXPECT_EQ(firstSaleNumber(), "00003");

    auto& p = dm->PARAMETRES();
    p.edit();
    p.field("ORDER_ASC").setValue(1);
    p.field("TAILLE_VIRGULE").setValue(3);
    p.field("DEPUIS_FAMILLE").setValue(1);
    editor.validate(0);

    EXPECT_EQ(
        committed("SELECT ORDER_ASC || '/' || TAILLE_VIRGULE || '/' || NEW_SQL FROM PARAMETRES").toString(),
        "1/3/1");
    EXPECT_EQ(firstSaleNumber(), "00001");
    EXPECT_EQ(dm->ds("FICHE_DE_STOCK").defineField("ENTREE").displayFormat(), "#,0.000");
    EXPECT_TRUE(dm->ds("PF").selectText().contains("FAMILLE", Qt::CaseInsensitive));

    // Going back to 0 shows that the switches are applied in both directions: the order turns
    // round again and the format loses its decimals, "#,0.000" becoming "#,0".
    p.edit();
    p.field("ORDER_ASC").setValue(0);
    p.field("TAILLE_VIRGULE").setValue(0);
    editor.validate(0);
    EXPECT_EQ(firstSaleNumber(), "00003");
    EXPECT_EQ(dm->ds("FICHE_DE_STOCK").defineField("STOCK").displayFormat(), "#,0");
}

TEST_F(SettingsForm, CancelLeavesTheStoredRowUnchanged)
{
    SettingsEditor editor(*dm);
    editor.prepare();
    // Stores the row once, so that cancel() has only the two edits below to undo.
    editor.validate(0);
    auto& p = dm->PARAMETRES();
    p.edit();
    p.field("TAUX_TIMBRE").set(*Money::parse("2.5"));
    p.field("ORDER_ASC").setValue(1);
    editor.cancel();
    EXPECT_FALSE(p.isEditing());
    EXPECT_TRUE(p.field("TAUX_TIMBRE").isNull());
    EXPECT_TRUE(committed("SELECT TAUX_TIMBRE FROM PARAMETRES").isNull());
    EXPECT_EQ(firstSaleNumber(), "00003");
}

TEST_F(SettingsForm, OnlySuperAdministratorsWithModifyOnScreen1)
{
    EXPECT_TRUE(maySettings(*dm, login));
    db::executeSql(dm->T_GEST_DOS, "UPDATE ROLES SET MODIFIER = 0 WHERE ID_USER = :U AND ID_TABLE = 1",
                   {{"U", admin}});
    // The UPDATE went straight to the database, so the dataset must be reopened to read the new
    // right.
    dm->ROLES().reopen();
    EXPECT_FALSE(maySettings(*dm, login));

    // The opposite case: this user has the modify right on table 1 but is no super-administrator,
    // and is refused too.
    const qint64 seller = newUser("VENDEUR");
    db::executeSql(dm->T_GEST_DOS, "UPDATE ROLES SET MODIFIER = 1 WHERE ID_USER = :U AND ID_TABLE = 1",
                   {{"U", seller}});
    loginAs("VENDEUR");
    EXPECT_FALSE(maySettings(*dm, login));
}
