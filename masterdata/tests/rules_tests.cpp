/*
 * Checks the rules that run while master-data rows are edited, posted and deleted: article prices,
 * accounts and VAT, the single principal depot, third-party codes and balances, deletion refusals
 * and new keys. The tests drive datasets of the fixture's data module dm, then look at the
 * dataset's fields or, through count and value, at the stored rows. Messages and confirmations go
 * through the fixture's ui object, so confirmAnswers has to be set before the call that asks. A
 * setValue on a browsed row starts the edit by itself, and post or cancel then settles it.
 */
#include "masterdata/tests/md_fixture.h"

#include "masterdata/pricing.h"
#include "masterdata/third_parties.h"

using namespace vorta;
using namespace vorta::masterdata;
using vorta::data::Dataset;

namespace {

// Adds to the master-data fixture one accessor that opens the article list. The groups for other
// datasets use the fixture under an alias, which gives each its own suite name.
class ArticleRules : public test::MasterDataFixture
{
protected:
    // Returns the data module's own dataset by reference, so a second call gives the same object
    // with its current state. The price test calls it on every pass while the list is already
    // open, so open() has to accept that.
    Dataset& articles()
    {
        Dataset& a = dm->ARTICLES();
        a.open();
        return a;
    }
};

bool isNull(Dataset& d, const QString& column)
{
    return d.field(column).isNull();
}

} // namespace

// Sets the nine inputs in turn, three kinds on three levels, and looks at all nine each time. With
// the margin of level 2, MARGE2 must read 7, TAUX_M2 and PRIX_V2 must be null, and the six columns
// of levels 1 and 3 must still be filled.
TEST_F(ArticleRules, SettingOneInputOfALevelClearsTheOtherTwoOfThatLevelOnly)
{
    // Every input of every level filled, as rows copied from elsewhere may be.
    exec("UPDATE ARTICLES SET TAUX_M1 = 20, MARGE1 = 5, PRIX_V1 = 100, TAUX_M2 = 10, MARGE2 = 4, PRIX_V2 = "
         "90, "
         "TAUX_M3 = 8, MARGE3 = 3, PRIX_V3 = 80 WHERE ID_ART = 1");
    for (int level = 1; level <= 3; ++level) {
        for (PriceInput input : {PriceInput::Rate, PriceInput::Margin, PriceInput::Price}) {
            SCOPED_TRACE(priceColumn(input, level).toStdString());
            Dataset& a = articles();
            ASSERT_TRUE(a.locate("ID_ART", 1));
            a.edit();
            a.field(priceColumn(input, level)).set(Money::fromInt(7));
            // These checks come before any post: the rule has to act as soon as the field is set.
            for (int l = 1; l <= 3; ++l) {
                for (PriceInput other : {PriceInput::Rate, PriceInput::Margin, PriceInput::Price}) {
                    const QString column = priceColumn(other, l);
                    if (l != level)
                        EXPECT_FALSE(isNull(a, column)) << column.toStdString();
                    else if (other == input)
                        EXPECT_EQ(a.field(column).asMoney(), Money::fromInt(7));
                    else
                        EXPECT_TRUE(isNull(a, column)) << column.toStdString();
                }
            }
            // Brings back the nine filled inputs. Without it, the two nulls left on level 1 would
            // still be there when level 2 is set, and the check that other levels stay filled
            // would fail.
            a.cancel();
            // Clearing the neighbours changes fields while another field's change is still being
            // handled, hence the running mark. Afterwards no column of the dataset may still carry
            // it, price column or not.
            for (int r = 0; r < a.fieldCount(); ++r)
                EXPECT_FALSE(a.field(r).isRunning())
                    << "running mark left on " << a.field(r).name().toStdString();
        }
    }
}

// Follows the same rule down to the stored row: level 1 starts with a rate of 20, a margin of 15
// is posted, and the rate must be null in the table while level 2 keeps its rate of 10.
TEST_F(ArticleRules, TypingTheMarginClearsRateAndPriceAndIsStored)
{
    Dataset& a = articles();
    ASSERT_TRUE(a.locate("ID_ART", 1)); // TAUX_M1 20
    a.field("MARGE1").setValue("15");
    a.post();
    EXPECT_TRUE(value("SELECT TAUX_M1 FROM ARTICLES WHERE ID_ART = 1").isNull());
    EXPECT_EQ(value("SELECT MARGE1 FROM ARTICLES WHERE ID_ART = 1").value<Money>(), Money::fromInt(15));
    EXPECT_EQ(value("SELECT TAUX_M2 FROM ARTICLES WHERE ID_ART = 1").value<Money>(), Money::fromInt(10));
}

// Choosing a family copies its accounts into the article, but an account already filled keeps its
// value. Article 1 gets 60100 from family 2; article 2 was given 60200 beforehand and keeps it,
// while its three other accounts come from the family.
TEST_F(ArticleRules, FamilyFillsOnlyTheEmptyAccounts)
{
    // Done before articles() opens the list, so that the dataset reads this account along with the
    // row.
    exec("UPDATE ARTICLES SET CPTE_ACHAT = '60200' WHERE ID_ART = 2");
    Dataset& a = articles();
    struct Case
    {
        int article;
        const char* purchase;
    } cases[] = {{1, "60100"}, {2, "60200"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.article);
        ASSERT_TRUE(a.locate("ID_ART", c.article));
        a.field("ID_FAMILLE").setValue(2);
        EXPECT_EQ(a.field("CPTE_ACHAT").asString(), c.purchase);
        EXPECT_EQ(a.field("CPTE_STOCK").asString(), "30000");
        EXPECT_EQ(a.field("CPTE_CONSOM").asString(), "60300");
        EXPECT_EQ(a.field("CPTE_VENTE").asString(), "70000");
        // Ends the edit before locate() moves on. Article 2 is still the current row after the
        // loop and serves the last check.
        a.post();
    }
    // A family without accounts empties nothing.
    a.field("ID_FAMILLE").setValue(1);
    EXPECT_EQ(a.field("CPTE_ACHAT").asString(), "60200");
    a.cancel();
}

// Setting the code copies its rate into TAUX_TVA at once, without a post. The rule depends on the
// code and not on the article, so the row that is current after opening will do.
TEST_F(ArticleRules, VatCodeGivesItsRate)
{
    Dataset& a = articles();
    a.field("ID_CODE_TVA").setValue(2);
    EXPECT_EQ(a.field("TAUX_TVA").asMoney(), Money::fromInt(9));
    a.field("ID_CODE_TVA").setValue(1);
    EXPECT_EQ(a.field("TAUX_TVA").asMoney(), Money::fromInt(19));
    a.field("ID_CODE_TVA").setValue(99); // unknown code: the rate stays
    EXPECT_EQ(a.field("TAUX_TVA").asMoney(), Money::fromInt(19));
    a.cancel();
}

// The settings are read at each append, so a file changed between two rows changes the next one. A
// key missing from the file falls back to its default: with tva=9 alone the rates stay 15 and 10,
// with M1=20 alone the VAT stays 19. REF can be typed in the new row and is locked again once the
// row is posted.
TEST_F(ArticleRules, NewArticleTakesTheProductSettingsAndItsReferenceIsTypedOnlyWhileNew)
{
    struct Case
    {
        const char* file;
        // Expected TAUX_TVA, TAUX_M1 and TAUX_M2 of the new row, not values to write: the file
        // text alone has to lead to them.
        int tva, m1, m2;
    } cases[] = {
        {nullptr, 19, 15, 10}, {"[Connection]\ntva=9\n", 9, 15, 10}, {"[Connection]\nM1=20\n", 19, 20, 10}};
    Dataset& a = articles();
    EXPECT_TRUE(a.field("REF").isReadOnly());
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        // Each case starts without a settings file, so the first shows the defaults 19, 15 and 10,
        // and the others only what they write themselves.
        QFile::remove(settingsDir.path() + "/Vorta.ini");
        if (c.file)
            writeProductSettings(c.file);
        a.append();
        EXPECT_FALSE(a.field("REF").isReadOnly());
        EXPECT_EQ(a.field("TAUX_TVA").asMoney(), Money::fromInt(c.tva));
        EXPECT_EQ(a.field("TAUX_M1").asMoney(), Money::fromInt(c.m1));
        EXPECT_EQ(a.field("TAUX_M2").asMoney(), Money::fromInt(c.m2));
        EXPECT_EQ(a.field("GESTION_STOCK").asInt(), 1);
        EXPECT_EQ(a.field("BLOCKER").asInt(), 0);
        EXPECT_EQ(a.field("IMPORTATION").asInt(), 0);
        EXPECT_EQ(a.field("MATIERE").asInt(), 3);
        // N1, N2 and N3: a different reference for each row, with a first letter the final count
        // can select on.
        a.field("REF").setValue(QStringLiteral("N%1").arg(++n));
        a.post();
        EXPECT_TRUE(a.field("REF").isReadOnly());
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM ARTICLES WHERE REF STARTING WITH 'N'"), 3);
}

// The position on the last row matters beyond this test: appendArticle takes the current unit and
// family for a new article, so it is what decides those defaults.
TEST_F(ArticleRules, OpeningArticlesOpensItsListsAtTheirLastRowAndClosingClosesThem)
{
    Dataset& a = articles();
    EXPECT_TRUE(dm->ds("UNITES").isActive());
    EXPECT_EQ(dm->ds("UNITES").field("UNITE").asString(), "PIECE"); // ordered by name, last row
    EXPECT_EQ(dm->ds("FAMILLES_ARTICLES").field("FAMILLE").asString(), "MATERIAUX");
    EXPECT_TRUE(dm->ds("CODE_TVA").isActive());
    EXPECT_TRUE(dm->ds("CODE_TAP").isActive());
    a.close();
    EXPECT_FALSE(dm->ds("UNITES").isActive());
    EXPECT_FALSE(dm->ds("FAMILLES_ARTICLES").isActive());
    EXPECT_FALSE(dm->ds("CODE_TVA").isActive());
}

using DepotRules = test::MasterDataFixture;

// The check runs when INITIAL is set to 'O', not at post. For the second depot it shows the
// message and cancels the whole edit, so the name typed just before is lost as well and DEPOT B
// comes back.
TEST_F(DepotRules, OnlyOnePrincipalDepot)
{
    Dataset& d = dm->MAGAZINS();
    d.open();
    d.append();
    EXPECT_EQ(d.field("VAC").asInt(), 0);
    d.field("MAGAZIN").setValue("DEPOT A");
    d.field("INITIAL").setValue("O"); // the only depot: accepted
    d.post();
    EXPECT_TRUE(ui.messages.isEmpty());
    // A check that counted each stored 'O' without leaving out the current row would refuse this.
    d.field("INITIAL").setValue("O"); // set again on itself: still the only one
    d.post();
    EXPECT_TRUE(ui.messages.isEmpty());

    d.append();
    d.field("MAGAZIN").setValue("DEPOT B");
    // Posted first so that the refusal below has a stored row to return to; a row still being
    // inserted would simply vanish with the cancel.
    d.post();
    d.field("MAGAZIN").setValue("DEPOT B2");
    d.field("INITIAL").setValue("O");
    // Comparing the whole list also shows that the refusal is said once, since no message had been
    // given before.
    EXPECT_EQ(ui.messages, QStringList{kOnePrincipalDepot});
    EXPECT_EQ(d.state(), data::DatasetState::Browse); // the whole change of the depot is cancelled
    EXPECT_EQ(d.field("MAGAZIN").asString(), "DEPOT B");
    EXPECT_EQ(count("SELECT COUNT(*) FROM MAGAZINS WHERE INITIAL = 'O'"), 1);
}

using ThirdPartyRules = test::MasterDataFixture;

// New catalogue rows and open invoices start out tied to third party 2, for which their lists were
// opened. Closing the third parties must also close the catalogue, although the test opened it
// separately.
TEST_F(ThirdPartyRules, NewRowsOfThirdPartiesCataloguesAndOpenInvoices)
{
    Dataset& c = openClients(1);
    ASSERT_TRUE(c.locate("ID_CLIENT", 2));
    Dataset& cat = dm->ds("CATALOGUE");
    cat.setParam("ID_TIER", 2);
    cat.open();
    cat.append();
    EXPECT_EQ(cat.field("ID_TIER").asInt(), 2);
    cat.cancel();
    Dataset& fa = dm->ds("FACT_ANT");
    fa.setParam("ID_TIERS", 2);
    fa.open();
    fa.append();
    EXPECT_EQ(fa.field("ID_TIERS").asInt(), 2);
    EXPECT_EQ(fa.field("REGLEE").asInt(), 0);
    fa.cancel();

    c.append();
    EXPECT_EQ(c.field("PARTICULIER").asInt(), 0);
    EXPECT_TRUE(c.field("ID_CLIENT").isNull()); // the key comes with the first post
    c.cancel();
    c.close();
    EXPECT_FALSE(cat.isActive());
}

// SOLDE_INI follows the opening balance of the row's own side when the row is posted. Customer 1
// goes from 1000 to 1250.50 through SOLDE_INI_CLIENT. For supplier 3, 10 on the customer side
// leaves SOLDE_INI null, and 700 in SOLDE_INI_FOURN makes it 700.
TEST_F(ThirdPartyRules, OpeningBalanceReachesTheBalanceColumnAndSurvivesOtherSaves)
{
    exec("UPDATE CLIENTS SET SOLDE_INI = 1000, SOLDE_INI_CLIENT = 1000 WHERE ID_CLIENT = 1");
    Dataset& c = openClients(1);
    ASSERT_TRUE(c.locate("ID_CLIENT", 1));
    // A save that touches no balance field: a rule that emptied or recomputed SOLDE_INI wrongly on
    // any post would lose the 1000 here.
    c.field("DENOMINATION").setValue("Client un renommé");
    c.post();
    EXPECT_EQ(value("SELECT SOLDE_INI FROM CLIENTS WHERE ID_CLIENT = 1").value<Money>(),
              Money::fromInt(1000));

    c.field("SOLDE_INI_CLIENT").setValue("1250.50");
    c.post();
    EXPECT_EQ(value("SELECT SOLDE_INI FROM CLIENTS WHERE ID_CLIENT = 1").value<Money>(),
              *Money::parse("1250.50"));

    // A supplier's own side is SOLDE_INI_FOURN; its customer side does not count.
    Dataset& s = openClients(0);
    ASSERT_TRUE(s.locate("ID_CLIENT", 3));
    s.field("SOLDE_INI_CLIENT").setValue("10");
    s.post();
    EXPECT_TRUE(value("SELECT SOLDE_INI FROM CLIENTS WHERE ID_CLIENT = 3").isNull());
    s.field("SOLDE_INI_FOURN").setValue("700");
    s.post();
    EXPECT_EQ(value("SELECT SOLDE_INI FROM CLIENTS WHERE ID_CLIENT = 3").value<Money>(), Money::fromInt(700));
}

// The check sits in post(), which throws DuplicateCode and leaves the row pending, so one new row
// can try code after code. Surrounding spaces are ignored and customers and suppliers share one
// set of codes. On a stored row a clash counts only when the code itself is changed.
TEST_F(ThirdPartyRules, ACodeAnotherThirdPartyHasIsRefusedAndNothingIsStored)
{
    // This customer has key 0, easily taken for no row at all; the first case shows that its code
    // is protected too.
    exec("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE) "
         "VALUES (0, 'C0000', 'Client comptoire', 1, 0)");
    const qint64 before = count("SELECT COUNT(*) FROM CLIENTS");
    Dataset& c = openClients(kCustomers);
    struct Case
    {
        const char* code;
        const char* message; // null: stored
    };
    const Case cases[] = {
        {"C0000", "Ce code est déjà utilisé par un autre tiers : C0000 (Client comptoire)"},
        {" C0002 ", "Ce code est déjà utilisé par un autre tiers : C0002 (Client deux)"},
        {"F0009", "Ce code est déjà utilisé par un autre tiers : F0009 (Fournisseur A)"}, // any kind
    };
    c.append();
    c.field("DENOMINATION").setValue("Nouveau");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        c.field("CODE").setValue(k.code);
        try {
            c.post();
            // Reached only when post() does not throw. ADD_FAILURE records the failure without
            // leaving the test, so the remaining codes are still tried.
            ADD_FAILURE() << "stored";
        } catch (const DuplicateCode& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(k.message));
        }
        EXPECT_EQ(c.state(), data::DatasetState::Insert); // what was typed stays
        EXPECT_EQ(count("SELECT COUNT(*) FROM CLIENTS"), before);
    }
    // Still the row of the loop, with its name: only the code had to be corrected.
    c.field("CODE").setValue("C0003");
    c.post();
    EXPECT_EQ(count("SELECT COUNT(*) FROM CLIENTS WHERE CODE = 'C0003'"), 1);

    // Changing a stored row's code to another's is refused; keeping its own is not a clash.
    ASSERT_TRUE(c.locate("ID_CLIENT", 1));
    c.field("CODE").setValue("C0002");
    EXPECT_THROW(c.post(), DuplicateCode);
    // The refused edit is still pending after the throw. Unless it is given up, the next post
    // would carry C0002 again.
    c.cancel();
    c.field("DENOMINATION").setValue("Client un renommé");
    c.post();
    // Two rows of one code stored before the check: either can still be edited, and given a free
    // code.
    exec("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE) "
         "VALUES (7, 'C0001', 'Doublon ancien', 1, 0)");
    // The row was inserted by SQL and not through the dataset, so the list must be read again
    // before locate() can find it.
    c.reopen();
    ASSERT_TRUE(c.locate("ID_CLIENT", 7));
    c.field("DENOMINATION").setValue("Doublon ancien, vu");
    c.post();
    c.field("CODE").setValue("C0009");
    c.post();
    EXPECT_EQ(value("SELECT CODE FROM CLIENTS WHERE ID_CLIENT = 7").toString(), "C0009");
}

using DeletionGuard = test::MasterDataFixture;

// Each case runs a statement that makes one master row used, then tries to remove that row.
// remove() must throw, naming what uses the row and how many times: the family case puts both
// articles in family 2, hence "articles (2)". The cases share one database, so what their
// statements store adds up.
TEST_F(DeletionGuard, UsedMasterRowsAreNotDeletedAndUnusedOnesAre)
{
    struct Case
    {
        const char* dataset;
        const char* use;   // statement that makes row `key` used
        const char* label; // what the refusal names
        // Key of the row to remove. It is also written inside `use`, and the two have to agree.
        int key;
    } cases[] = {
        {"CLIENTS", "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, ID_CLIENT) VALUES (1, 1, 1)",
         "documents de vente (1)", 1},
        {"CLIENTS", "INSERT INTO REGL_TIERS (ID_REGL, ID_TIER, TYPE_REGT) VALUES (1, 2, 1)", "règlements (1)",
         2},
        {"ARTICLES", "INSERT INTO ENTREES (ID_ENTREE, ID_ARTICLE) VALUES (1, 1)", "lignes d'achat (1)", 1},
        {"UNITES", "INSERT INTO SORTIES (ID_SORTIE, ID_UNITE) VALUES (7, 2)", "lignes de vente (1)", 2},
        {"FAMILLES_ARTICLES", "UPDATE ARTICLES SET ID_FAMILLE = 2", "articles (2)", 2},
        {"CODE_TVA", "UPDATE ARTICLES SET ID_CODE_TVA = 2 WHERE ID_ART = 2", "articles (1)", 2},
        {"MAGAZINS", "INSERT INTO ENTETE_TRANSFERT (ID_ENTETE, ID_MAGAZIN_2) VALUES (1, 4)", "transferts (1)",
         4},
        {"COMPTES", "INSERT INTO VIR_FONDS (ID_VIR, ID_COMPTE_CREDIT, ID_COMPTE_DEBIT) VALUES (1, 6, 6)",
         "virements de fonds (1)", 6},
        {"CHAUFFEURS", "INSERT INTO BULLETIN_PESEES (ID_BUL, ID_CHAUFFEUR) VALUES (1, 3)",
         "bulletins de pesée (1)", 3},
    };
    // The depot, treasury account and driver of the last cases must exist before the loop, or the
    // assertion on locate() would end the test.
    exec("INSERT INTO MAGAZINS (ID_MAG, MAGAZIN) VALUES (4, 'D4')");
    exec("INSERT INTO COMPTES_TRESORIE (ID_CPTE, NOM_CPTE) VALUES (6, 'Caisse')");
    exec("INSERT INTO CHAUFFEURS (ID_CHAUFFEUR, NOM) VALUES (3, 'Ali')");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataset);
        exec(c.use);
        Dataset& d = dm->ds(c.dataset);
        d.setParam("C", 1);
        // Closing first makes open() run the query again, even if the list was already open;
        // opening ARTICLES, for one, opens UNITES with it.
        d.close();
        d.open();
        ASSERT_TRUE(d.locate(d.keyFieldName(), c.key));
        try {
            d.remove();
            ADD_FAILURE() << "deleted while used";
        } catch (const data::ValidationError& e) {
            EXPECT_TRUE(e.message().startsWith("Suppression impossible")) << e.message().toStdString();
            // The transfer case has account 6 on both its credit and its debit side, yet the
            // expected count is 1: rows are counted, not references.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.label))) << e.message().toStdString();
        }
        // Table and key names come from the dataset because its own name may differ from the
        // table's: COMPTES is stored in COMPTES_TRESORIE.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3")
                            .arg(d.updateTable(), d.keyFieldName())
                            .arg(c.key)),
                  1);
        d.close();
    }
    // Nothing uses supplier 4: it goes.
    Dataset& s = openClients(0);
    ASSERT_TRUE(s.locate("ID_CLIENT", 4));
    // The counterpart of the loop: without it, a guard that refused every deletion would pass.
    s.remove();
    EXPECT_EQ(count("SELECT COUNT(*) FROM CLIENTS WHERE ID_CLIENT = 4"), 0);
}

using OtherRules = test::MasterDataFixture;

// On no, remove() throws Cancelled and nothing is deleted. On yes, the variant goes with the bill
// rows whose ID_PRODUIT_FINI is its key: row 1 belongs to variant 10 and goes, row 2 belongs to 11
// and stays.
TEST_F(OtherRules, VariantDeletionTakesItsBillOfMaterialsOnlyWhenConfirmed)
{
    exec("INSERT INTO CAT_PROD (ID_CAT_PROD, ID_FAM_PROD, LIBELLE) VALUES (10, 1, 'Standard')");
    exec("INSERT INTO NOMENCLATURES (ID_NOM, ID_PRODUIT_FINI, ID_MATIERE, MAT_EMB) VALUES (1, 10, 2, 1)");
    exec("INSERT INTO NOMENCLATURES (ID_NOM, ID_PRODUIT_FINI, ID_MATIERE, MAT_EMB) VALUES (2, 11, 2, 1)");
    Dataset& v = dm->ds("CAT_PROD");
    v.setParam("ID_FAM_PROD", 1);
    v.open();
    ui.confirmAnswers = {false};
    // The variant is still the current row after this throw, so the second remove() needs no
    // locate().
    EXPECT_THROW(v.remove(), Cancelled);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CAT_PROD"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM NOMENCLATURES"), 2);
    ui.confirmAnswers = {true};
    v.remove();
    // ui keeps the text of a question in the same list as plain messages.
    EXPECT_EQ(ui.messages.last(), kConfirmVariantDeletion);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CAT_PROD"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM NOMENCLATURES"), 1); // the other product's stays

    // A new variant belongs to the current product of the finished-products list.
    exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, MATIERE) VALUES (9, 'PF1', 'Parpaing', 4)");
    dm->ds("PF").open();
    // With an empty list the two keys compared below could both be null, and their being equal
    // would prove nothing.
    ASSERT_FALSE(dm->ds("PF").isEmpty());
    v.append();
    EXPECT_EQ(v.field("ID_FAM_PROD").value(), dm->ds("PF").field("ID_ART").value());
    v.cancel();
}

TEST_F(OtherRules, NewTreasuryAccountsDriversAndListKeys)
{
    Dataset& c = dm->ds("COMPTES");
    c.open();
    c.append();
    EXPECT_EQ(c.field("REG_V_C").asInt(), 0);
    c.cancel();
    Dataset& ch = dm->ds("CHAUFFEURS");
    ch.open();
    ch.append();
    EXPECT_EQ(ch.field("SOLDE").asMoney(), Money());
    // A null might also read as a zero amount, so the zero checked above is not enough by itself.
    EXPECT_FALSE(ch.field("SOLDE").isNull());
    ch.cancel();

    // Tax codes and communes have no generator: the next free key.
    for (const char* name : {"CODE_TVA", "CODE_TLS", "COMMUNES"}) {
        SCOPED_TRACE(name);
        Dataset& d = dm->ds(name);
        d.open();
        d.append();
        // The loop does not know the lists' column names: it types in the second column, or in the
        // key when there is no other.
        d.field(d.fieldCount() > 1 ? d.field(1).name() : d.keyFieldName()).setValue("X");
        d.post();
        const qint64 first = d.field(d.keyFieldName()).asInt();
        d.append();
        // Nothing is typed in this row, and post() must still give it a key. CODE_TVA holds 1 and
        // 2, so its new rows get 3 and 4.
        d.post();
        EXPECT_EQ(d.field(d.keyFieldName()).asInt(), first + 1);
        d.close();
    }
    EXPECT_EQ(count("SELECT MAX(ID_TVA) FROM CODE_TVA"), 4); // after the seeded 1 and 2
}
