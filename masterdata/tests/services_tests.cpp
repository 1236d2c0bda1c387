/*
 * Checks the master-data service functions: proposed codes and warnings for third parties, article
 * and reference-list changes, serial numbers, the catalogue copy and user rights. Functions given
 * dm->TR_VORTA work on that transaction, while those given *dm go through the data module's
 * datasets; the serial-number, quick-article and catalogue tests therefore open and position these
 * first. exec, count and value share TR_VORTA and see its uncommitted rows, so a test calls
 * commitRetaining when rows must outlive a rollback or be seen from another transaction.
 */
#include "masterdata/tests/md_fixture.h"

#include "masterdata/article_service.h"
#include "masterdata/catalogue.h"
#include "masterdata/reference_lists.h"
#include "masterdata/rights.h"
#include "masterdata/serial_numbers.h"
#include "masterdata/third_parties.h"

#include "core/settings/path_builder.h"

using namespace vorta;
using namespace vorta::masterdata;
using vorta::data::Dataset;

using ThirdPartyService = test::MasterDataFixture;

// The proposal is the code of the kind's last row plus one, with its letter and width kept, and
// numbers already taken are skipped. F0001 on row 4 gives F0002. Once row 4 holds F0008, the next
// number F0009 belongs to supplier 3, so F0010 comes out. The result is empty when there is no row
// to follow or the next number would be too long.
TEST_F(ThirdPartyService, ProposedCodeFollowsTheKindsLastRowAndIsFree)
{
    // Suppliers 3 "F0009" and 4 "F0001": the last one by key is followed, not the highest code.
    EXPECT_EQ(proposedCode(dm->TR_VORTA, kSuppliers), "F0002");
    // Row 5, the mixed third party, also counts as a customer and has the last key, so its letter
    // M is followed rather than the C of the others.
    EXPECT_EQ(proposedCode(dm->TR_VORTA, kCustomers), "M0002");
    // Codes already stored, of either kind, are stepped over.
    exec("UPDATE CLIENTS SET CODE = 'F0008' WHERE ID_CLIENT = 4");
    EXPECT_EQ(proposedCode(dm->TR_VORTA, kSuppliers), "F0010");
    // The trailing space must not spoil the number: C0001 leads to C0002, which customer 2 has,
    // and so to C0003.
    exec("UPDATE CLIENTS SET CODE = 'C0001 ' WHERE ID_CLIENT = 5");
    EXPECT_EQ(proposedCode(dm->TR_VORTA, kCustomers), "C0003");
    exec("UPDATE CLIENTS SET CODE = 'C99999999999' WHERE ID_CLIENT = 5");
    EXPECT_EQ(proposedCode(dm->TR_VORTA, kCustomers), ""); // would not fit the column

    // A new company file: only the counter customer, whose code is never offered again.
    exec("DELETE FROM CLIENTS WHERE CLIENT = 1");
    // Without any customer there is no code to follow, and none is made up.
    EXPECT_EQ(proposedCode(dm->TR_VORTA, kCustomers), "");
    exec("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE) "
         "VALUES (0, 'C0000', 'Client comptoire', 1, 0)");
    EXPECT_EQ(proposedCode(dm->TR_VORTA, kCustomers), "C0001");
    exec("DELETE FROM CLIENTS WHERE CLIENT = 1");

    Dataset& c = openClients(kCustomers);
    // All customers are gone again, so no code can be proposed and CODE stays null instead of
    // holding an empty text. The row the function starts is the one seen through c.
    appendThirdParty(*dm, kCustomers);
    EXPECT_TRUE(c.field("CODE").isNull());
    EXPECT_EQ(c.field("CLIENT").asInt(), 1);
    EXPECT_EQ(c.field("RC_AGR").asString(), "REGISTRE");
    EXPECT_EQ(c.field("SOLDE_INI_CLIENT").asMoney(), Money());
    EXPECT_EQ(c.field("SOLDE_INI_FOURN").asMoney(), Money());
    EXPECT_EQ(c.field("MIXTE").asInt(), 0);
    EXPECT_EQ(c.field("LOCAL").asInt(), 0);
    c.field("DENOMINATION").setValue("Nouveau");
    c.post();
    // Keys up to 5 belonged to the fixture's rows. Three of those were deleted above, but their
    // keys are not given out again.
    EXPECT_GT(c.field("ID_CLIENT").asInt(), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CLIENTS WHERE DENOMINATION = 'Nouveau' AND CLIENT = 1"), 1);
}

// customerWithAi looks among customers only and answers with an empty text when nobody matches or
// nothing was typed. fraudListMatches ignores surrounding spaces and what follows the slash: "
// 08A1842660/99-01 " finds the listed 08A1842660/36-00, while 08A1842661 finds nothing.
TEST_F(ThirdPartyService, AiAndFraudListWarnings)
{
    exec("UPDATE CLIENTS SET AI = '16001' WHERE ID_CLIENT = 2");
    exec("UPDATE CLIENTS SET AI = '31009' WHERE ID_CLIENT = 3"); // a supplier only
    EXPECT_EQ(customerWithAi(dm->TR_VORTA, "16001"), "C0002");
    EXPECT_EQ(customerWithAi(dm->TR_VORTA, "31009"), "");
    EXPECT_EQ(customerWithAi(dm->TR_VORTA, ""), "");
    EXPECT_EQ(existingCustomerWarning("C0002"), "Ce client existe : C0002");

    exec("INSERT INTO FRAUDEURS (ID_FRAUD, RC) VALUES (1, '08A1842660/36-00')");
    exec("INSERT INTO FRAUDEURS (ID_FRAUD, RC) VALUES (2, '99B0000001')");
    struct Case
    {
        const char* rc;
        qint64 matches;
    } cases[] = {{"08A1842660", 1}, {"  08A1842660/99-01 ", 1}, {"08A1842661", 0},
                 {"", 0},           {"99B0000001", 1},          {"08A%", 0},
                 {"O'Neil", 0}};
    // Some texts are there for how they are searched: an empty RC must not match every row, the
    // percent sign must not act as a wildcard, and the apostrophe must not break the statement.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rc);
        EXPECT_EQ(fraudListMatches(dm->TR_VORTA, c.rc), c.matches);
    }
}

// The leading zeros and the small letter of 0041a must survive, so the account is text and not a
// number. The mixed row is changed with the customers, while suppliers that are not customers stay
// without an account.
TEST_F(ThirdPartyService, AccountForAllRowsOfTheKindIsStoredAsTyped)
{
    applyAccountToAll(dm->TR_VORTA, kCustomers, "0041a");
    EXPECT_EQ(count("SELECT COUNT(*) FROM CLIENTS WHERE CPTE = '0041a'"), 3); // C0001, C0002, mixed row
    EXPECT_EQ(count("SELECT COUNT(*) FROM CLIENTS WHERE CLIENT = 0 AND CPTE IS NOT NULL"), 0);
}

// A part containing ".." could lead out of the archive folder, so it throws PathError instead of
// being corrected. The three refusals put it in the customer code, the company and the year in
// turn.
TEST_F(ThirdPartyService, PicturePathsStayInsideTheArchiveFolder)
{
    EXPECT_EQ(qrCodePicturePath("/arch", "SOC1", "C0001"), "/arch/CLISOC1/cliC0001_QrCode.jpg");
    EXPECT_EQ(vorta::archivePagePath("/arch", "SOC1", "2026", 17), "/arch/ARHICVES/CLISOC1/2026/17.JPG");
    EXPECT_EQ(blankPicturePath("/arch"), "/arch/blanc.jpg");
    EXPECT_THROW(qrCodePicturePath("/arch", "SOC1", "../../etc/x"), PathError);
    EXPECT_THROW(qrCodePicturePath("/arch", "../SOC1", "C1"), PathError);
    EXPECT_THROW(vorta::archivePagePath("/arch", "SOC1", "2026/..", 1), PathError);
}

using ArticleService = test::MasterDataFixture;

// Opening the articles puts the unit and family lists on their last row. The test moves UNITES
// back to its first row to show that the current row decides: the article gets unit 1, but still
// the last family, 2.
TEST_F(ArticleService, NewArticleTakesTheCurrentUnitAndFamilyAndTheScreenDefaults)
{
    // Written into settingsDir, the folder handed to appendArticle below; 25 takes the place of
    // the default first rate of 15.
    writeProductSettings("[Connection]\nM1=25\n");
    Dataset& a = dm->ARTICLES();
    a.open();
    dm->ds("UNITES").first(); // "KG"
    appendArticle(*dm, settingsDir.path());
    EXPECT_EQ(a.field("ID_UNITE").asInt(), 1);
    EXPECT_EQ(a.field("ID_FAMILLE").asInt(), 2); // last family by name, with its accounts
    // The family was set by the function and not typed, yet the rule that fills the empty accounts
    // has run all the same.
    EXPECT_EQ(a.field("CPTE_ACHAT").asString(), "60100");
    EXPECT_EQ(a.field("TAUX_M1").asMoney(), Money::fromInt(25));
    EXPECT_EQ(a.field("PEREMPTION").asInt(), 0);
    EXPECT_EQ(a.field("GESTION_EMPLACEMENT").asInt(), 0);
    EXPECT_TRUE(a.field("REF").isNull());
    a.cancel();
}

TEST_F(ArticleService, FamilyChangeOfAnExistingArticleReachesItsLines)
{
    exec("INSERT INTO ENTREES (ID_ENTREE, ID_ARTICLE, ID_FAMILLE) VALUES (1, 1, 1)");
    exec("INSERT INTO SORTIES (ID_SORTIE, ID_ARTICLE, ID_FAMILLE) VALUES (1, 1, 1)");
    exec("INSERT INTO SORTIES (ID_SORTIE, ID_ARTICLE, ID_FAMILLE) VALUES (2, 2, 1)");
    Dataset& a = dm->ARTICLES();
    a.open();
    ASSERT_TRUE(a.locate("ID_ART", 1));
    EXPECT_FALSE(familyChangedOnEdit(a));
    a.field("ID_FAMILLE").setValue(2);
    // The answer concerns the pending edit, so it has to be asked for before post() ends that
    // edit.
    EXPECT_TRUE(familyChangedOnEdit(a));
    moveArticleLinesToFamily(dm->TR_VORTA, 1, 2);
    a.post();
    EXPECT_EQ(count("SELECT COUNT(*) FROM ENTREES WHERE ID_FAMILLE = 2"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SORTIES WHERE ID_FAMILLE = 2"), 1);
    appendArticle(*dm, settingsDir.path());
    EXPECT_FALSE(familyChangedOnEdit(a)); // a new article never asks
    a.cancel();
}

// Unlike the choice of a family, this overwrites accounts that are already filled, on both
// articles. The values go in the order purchase, stock, consumption, sale.
TEST_F(ArticleService, AccountsForAllArticlesIncludingEmptyOnes)
{
    applyAccountsToAllArticles(dm->TR_VORTA, {"60100", "30000", "60300", "70000"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM ARTICLES WHERE CPTE_ACHAT = '60100' AND CPTE_STOCK = '30000' AND "
                    "CPTE_CONSOM = '60300' AND CPTE_VENTE = '70000'"),
              2);
    // Empty accounts are a value to apply, not a sign to leave the column alone. The query accepts
    // null and empty text alike as no account.
    applyAccountsToAllArticles(dm->TR_VORTA, {});
    EXPECT_EQ(count("SELECT COUNT(*) FROM ARTICLES WHERE COALESCE(CPTE_ACHAT, '') = '' AND "
                    "COALESCE(CPTE_VENTE, '') = ''"),
              2);
}

// A line already being edited takes the article in place, so the count stays 1. Once it is posted,
// the next call finds the list in browse state and starts a second line. The first number selects
// the line list: 5 reaches LIGNES_BC_F here, and 6 is rejected with an exception.
TEST_F(ArticleService, QuickArticleGoesIntoThePendingLineOrANewOne)
{
    exec("INSERT INTO ENTET_BC_F (ID_ENT_BD_F, NUM_BC) VALUES (1, 1)");
    exec("INSERT INTO BC_F (ID_BC_F, ID_ENTET, ID_ART) VALUES (1, 1, 2)");
    Dataset& lines = dm->ds("LIGNES_BC_F");
    lines.setParam("ID_ENT_BD_F", 1);
    lines.open();
    lines.edit();
    putArticleIntoLine(*dm, 5, 1);
    EXPECT_EQ(lines.recordCount(), 1);
    EXPECT_EQ(lines.field("ID_ART").asInt(), 1);
    lines.post();
    putArticleIntoLine(*dm, 5, 2);
    EXPECT_EQ(lines.state(), data::DatasetState::Insert);
    EXPECT_EQ(lines.recordCount(), 2);
    EXPECT_EQ(lines.field("ID_ART").asInt(), 2);
    lines.cancel();
    EXPECT_THROW(putArticleIntoLine(*dm, 6, 1), std::invalid_argument);
}

using ReferenceLists = test::MasterDataFixture;

// Four documents and lines are stored without a depot, one in each table, and all must come out
// attached to depot 1. A second call must fail in the database instead of adding another main
// depot.
TEST_F(ReferenceLists, MainDepotOfANewCompanyFileTakesEveryDocument)
{
    exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE) VALUES (1, 1)");
    exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE) VALUES (1, 1)");
    exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE) VALUES (1, 2)");
    exec("INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE) VALUES (1, 1)");
    addMainDepot(dm->TR_VORTA);
    EXPECT_EQ(value("SELECT MAGAZIN FROM MAGAZINS WHERE ID_MAG = 1").toString(), "PRINCIPALE");
    EXPECT_EQ(value("SELECT VAC FROM MAGAZINS WHERE ID_MAG = 1").toInt(), 0);
    // The principal mark is 'O', so a depot stored with '-' does not hold it.
    EXPECT_EQ(value("SELECT INITIAL FROM MAGAZINS WHERE ID_MAG = 1").toString(), "-");
    for (const char* t : {"ENTETE_SORTIES", "SORTIES", "ENTETE_ENTREES", "ENTREES"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_MAGAZIN = 1").arg(t)), 1) << t;
    EXPECT_THROW(addMainDepot(dm->TR_VORTA), db::DatabaseError);
    // The next depot added from the list draws another key.
    Dataset& d = dm->MAGAZINS();
    d.open();
    d.append();
    // ID_MAG has its value right after append, whereas a third party's key stays null until the
    // first post.
    EXPECT_GT(d.field("ID_MAG").asInt(), 1);
    d.field("MAGAZIN").setValue("DEPOT 2");
    d.post();
    EXPECT_EQ(count("SELECT COUNT(*) FROM MAGAZINS"), 2);
}

// The text is matched from the start of the column, and the column filtered on also sets the
// order: "16" keeps 1601, 1602 and 1603 in code order, although SIDI M'HAMED then comes before EL
// MADANIA. An empty text keeps all four communes.
TEST_F(ReferenceLists, CommuneFiltersTakeTheTypedTextAsAParameter)
{
    // These strings are pasted into an INSERT, so the apostrophe is doubled; the stored name has a
    // single one, as the expected lists show.
    const char* communes[] = {"1, '1601', 'ALGER CENTRE'", "2, '1602', 'SIDI M''HAMED'", "3, '0901', 'BLIDA'",
                              "4, '1603', 'EL MADANIA'"};
    for (const char* c : communes)
        exec(QStringLiteral("INSERT INTO COMMUNES (ID_COM, CODE_COM, COMMUNE) VALUES (%1)")
                 .arg(QLatin1String(c)));
    Dataset& d = dm->ds("COMMUNES");
    struct Case
    {
        CommuneFilter by;
        const char* text;
        QStringList names;
    } cases[] = {
        {CommuneFilter::ByCode, "16", {"ALGER CENTRE", "SIDI M'HAMED", "EL MADANIA"}},
        {CommuneFilter::ByCode, "", {"BLIDA", "ALGER CENTRE", "SIDI M'HAMED", "EL MADANIA"}},
        {CommuneFilter::ByName, "SIDI M'", {"SIDI M'HAMED"}},
        {CommuneFilter::ByName, "", {"ALGER CENTRE", "BLIDA", "EL MADANIA", "SIDI M'HAMED"}},
        {CommuneFilter::ByName, "x' or 1=1 --", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        filterCommunes(d, c.by, QString::fromUtf8(c.text));
        // The loop below goes by recordCount(), so all the rows are brought in first.
        d.fetchAll();
        QStringList names;
        for (int r = 0; r < d.recordCount(); ++r)
            names << d.valueAt(r, d.field("COMMUNE").index()).toString();
        EXPECT_EQ(names, c.names);
    }
    closeCommunes(d);
    // Closing also puts the where line back to a condition without typed text, so the next opening
    // does not inherit the last filter.
    EXPECT_EQ(d.sqlLine(1), "where CODE_COM is not null");
    EXPECT_FALSE(d.isActive());

    exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE) VALUES (1, 1)");
    exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE) VALUES (2, 2)");
    // Both documents must change, although their NATURE_SORTIE differs.
    setCommuneOfAllSalesDocuments(dm->TR_VORTA, 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE ID_CODE_COMMUNE = 3"), 2);
    EXPECT_EQ(askCommuneForAllInvoices("BLIDA"), "Affectez BLIDApour toutes le factures...? ");
}

// The first two functions return the number of articles they changed. Going from 17 to 19 touches
// articles 3 and 4 and returns 2; with the one already at 19 that makes three, and the one at 9 is
// left alone. Setting the margins then runs the price rule on each article, so the PRIX_V1 of 500
// on article 3 ends null.
TEST_F(ReferenceLists, BulkVatAndMarginChangesGoThroughTheArticleRules)
{
    exec("INSERT INTO ARTICLES (ID_ART, REF, TAUX_TVA, PRIX_V1) VALUES (3, 'A003', 17, 500)");
    exec("INSERT INTO ARTICLES (ID_ART, REF, TAUX_TVA) VALUES (4, 'A004', 17)");
    dm->TR_VORTA.commitRetaining(); // saved articles: the change runs on a transaction of its own
    // From 17 to 19: only the articles at 17 change.
    EXPECT_EQ(replaceVatRateOfArticles(*dm, Money::fromInt(17), Money::fromInt(19)), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ARTICLES WHERE TAUX_TVA = 19"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ARTICLES WHERE TAUX_TVA = 9"), 1);
    // The list was closed before the call and must be closed again after it.
    EXPECT_FALSE(dm->ARTICLES().isActive());

    EXPECT_EQ(setMarginsOfAllArticles(*dm, *Money::parse("12.5"), Money::fromInt(8)), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ARTICLES WHERE TAUX_M1 = 12.5 AND TAUX_M2 = 8"), 4);
    // The rates replace the margins and prices of their levels.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ARTICLES WHERE MARGE1 IS NOT NULL OR PRIX_V1 IS NOT NULL "
                    "OR PRIX_V2 IS NOT NULL"),
              0);

    // This function is given the transaction and not the data module, and it receives the rate
    // together with the code instead of looking it up.
    applyVatCodeToAllArticles(dm->TR_VORTA, 2, QVariant::fromValue(Money::fromInt(9)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ARTICLES WHERE ID_CODE_TVA = 2 AND TAUX_TVA = 9"), 4);
}

// A bulk change is all or nothing: an article the database refuses takes back those changed before.
TEST_F(ReferenceLists, ABulkChangeRefusedHalfwayChangesNoArticle)
{
    exec("INSERT INTO ARTICLES (ID_ART, REF, TAUX_TVA) VALUES (3, 'A003', 19)");
    // Divides by zero for article 3 alone, so the refusal comes from the database in the middle of
    // the change and not from a rule checked beforehand.
    db::Query trigger(dm->TR_VORTA, "CREATE TRIGGER REFUSE_A003 FOR ARTICLES BEFORE UPDATE AS "
                                    "BEGIN IF (NEW.ID_ART = 3) THEN NEW.TAUX_M1 = 1 / 0; END");
    trigger.executeRaw();
    // The trigger and article 3 have to be committed, because the bulk change runs on another
    // transaction and would not meet them otherwise.
    dm->TR_VORTA.commitRetaining();
    // 0 runs the margin change and 1 the VAT change. The second starts from the rows the first
    // must have left as they were.
    for (int vat : {0, 1}) {
        SCOPED_TRACE(vat);
        EXPECT_ANY_THROW(vat ? replaceVatRateOfArticles(*dm, Money::fromInt(19), Money::fromInt(17))
                             : setMarginsOfAllArticles(*dm, Money::fromInt(30), Money::fromInt(15)));
        // These are the starting values: article 3 and one fixture article at 19, and article 1
        // alone with a first rate of 20. A change left half done would lower one of the counts.
        EXPECT_EQ(count("SELECT COUNT(*) FROM ARTICLES WHERE TAUX_TVA = 19"), 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ARTICLES WHERE TAUX_M1 = 20"), 1);
        EXPECT_FALSE(dm->ARTICLES().isActive());
    }
}

using SerialNumbers = test::MasterDataFixture;

// The line has a quantity of 3, so three new numbers are stored and a fourth gets the message that
// the count is reached. SN-OLD is refused although it belongs to another article: on an entry, a
// number must be new altogether.
TEST_F(SerialNumbers, EntryLineTakesAsManyNewNumbersAsItsQuantity)
{
    exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE) VALUES (1, 2)");
    exec("INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, ID_ARTICLE, QUANTITE) VALUES (1, 1, 1, 3)");
    exec("INSERT INTO NUM_SERIES (ID_NUM, ID_ARTICLE, NUM_SERIE, ID_ENTREE) VALUES (100, 2, 'SN-OLD', 9)");
    Dataset& line = dm->ENTREES();
    line.setParam("ID_ENT_ENT", 1);
    line.open();
    Dataset& s = dm->ds("NUM_SERIES");
    // The flag tells an entry from an exit, which uses SalesSerials instead, and the same
    // enterSerialNumber call then follows different rules. It has to be set before the first
    // number is entered.
    s.setFlag(data::DatasetFlag::EntrySerials);
    s.setParam("ID_ARTICLE", 1);
    s.setParam("ID_ENTREE", 1);
    // Closed so that the open() below runs the query with the new parameters and the changed SQL
    // line.
    s.close();
    s.setSqlLine(3, ""); // an entry line's numbers have no exit yet
    s.open();
    dm->ds("ALL_SERIES").open();
    enterSerialNumber(*dm, ui, "SN-OLD");
    // takeLast() also removes the message, so the isEmpty() check below speaks for the three
    // accepted numbers alone.
    EXPECT_EQ(ui.messages.takeLast(), kSerialKnown);
    for (const char* n : {"SN1", "SN2", "SN3"})
        enterSerialNumber(*dm, ui, n);
    EXPECT_TRUE(ui.messages.isEmpty());
    enterSerialNumber(*dm, ui, "SN4");
    EXPECT_EQ(ui.messages.takeLast(), kSerialCountReached);
    EXPECT_EQ(
        count(
            "SELECT COUNT(*) FROM NUM_SERIES WHERE ID_ARTICLE = 1 AND ID_ENTREE = 1 AND ARTICLE = 'Ciment'"),
        3);
    // SN-OLD and the three accepted numbers; the refused SN4 added no row.
    EXPECT_EQ(dm->ds("ALL_SERIES").recordCount(), 4); // reopened after each post
    s.setFlag(data::DatasetFlag::EntrySerials, false);
}

// On an exit a known number gets no second row: its existing row receives ID_SORTIE. SN-B belongs
// to article 2 and is refused for this line of article 1, while SN-A is taken. SN-NEW is unknown,
// so the user is asked: no stores nothing, yes inserts it for article 1.
TEST_F(SerialNumbers, ExitLineTakesKnownNumbersOfItsArticleAndAsksForUnknownOnes)
{
    exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE) VALUES (50, 2)");
    exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, ID_ARTICLE, QUANTITE) VALUES (1, 50, 1, 5)");
    exec("INSERT INTO NUM_SERIES (ID_NUM, ID_ARTICLE, NUM_SERIE, ID_ENTREE) VALUES (100, 1, 'SN-A', 9)");
    exec("INSERT INTO NUM_SERIES (ID_NUM, ID_ARTICLE, NUM_SERIE, ID_ENTREE) VALUES (101, 2, 'SN-B', 9)");
    Dataset& head = dm->ENTET_SORTIES();
    head.setSqlLine(1, "where ID_ENT_SORT = 50");
    for (int l = 2; l <= 5; ++l)
        head.setSqlLine(l, "");
    head.open();
    Dataset& line = dm->SORTIES();
    line.setParam("ID", 50);
    line.open();
    Dataset& s = dm->ds("NUM_SERIES");
    s.setFlag(data::DatasetFlag::SalesSerials);
    s.setSqlLine(1, "where ID_SORTIE = :ID_SORTIE");
    s.setSqlLine(2, "");
    s.setSqlLine(3, "");
    s.setParam("ID_SORTIE", 50);
    s.open();
    dm->ds("ALL_SERIES").open();

    enterSerialNumber(*dm, ui, "SN-B");
    EXPECT_EQ(ui.messages.takeLast(), kSerialOtherArticle);
    enterSerialNumber(*dm, ui, "SN-A");
    // The value stored is 50, the document's key and the list's parameter, and not 1, the key of
    // the line.
    EXPECT_EQ(value("SELECT ID_SORTIE FROM NUM_SERIES WHERE ID_NUM = 100").toInt(), 50);
    // The row existed before and has only just received its ID_SORTIE, so it shows here only if
    // the list is read again.
    EXPECT_EQ(s.recordCount(), 1);
    ui.confirmAnswers = {false};
    enterSerialNumber(*dm, ui, "SN-NEW");
    EXPECT_EQ(ui.messages.takeLast(), kSerialNotInStock);
    EXPECT_EQ(count("SELECT COUNT(*) FROM NUM_SERIES WHERE NUM_SERIE = 'SN-NEW'"), 0);
    ui.confirmAnswers = {true};
    enterSerialNumber(*dm, ui, "SN-NEW");
    EXPECT_EQ(count("SELECT COUNT(*) FROM NUM_SERIES WHERE NUM_SERIE = 'SN-NEW' AND ID_ARTICLE = 1 AND "
                    "ID_SORTIE = 50"),
              1);
    s.setFlag(data::DatasetFlag::EntrySerials, false);
}

// A serial number taken by an exit line goes out with the document being typed: nothing is committed
// by it, neither the number nor the document's pending header and lines.
TEST_F(SerialNumbers, AKnownNumberTakenByALineCommitsNothing)
{
    exec("INSERT INTO NUM_SERIES (ID_NUM, ID_ARTICLE, NUM_SERIE, ID_ENTREE) VALUES (100, 1, 'SN-A', 9)");
    // Commits the number before the document exists. The header and line that follow stay pending,
    // so the rollback at the end removes them but leaves the SN-A row, whose ID_SORTIE can then be
    // seen to be null.
    dm->TR_VORTA.commitRetaining();
    exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE) VALUES (50, 2)");
    exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, ID_ARTICLE, QUANTITE) VALUES (1, 50, 1, 5)");
    Dataset& head = dm->ENTET_SORTIES();
    head.setSqlLine(1, "where ID_ENT_SORT = 50");
    for (int l = 2; l <= 5; ++l)
        head.setSqlLine(l, "");
    head.open();
    Dataset& line = dm->SORTIES();
    line.setParam("ID", 50);
    line.open();
    Dataset& s = dm->ds("NUM_SERIES");
    s.setFlag(data::DatasetFlag::SalesSerials);
    s.setSqlLine(1, "where ID_SORTIE = :ID_SORTIE");
    s.setSqlLine(2, "");
    s.setSqlLine(3, "");
    s.setParam("ID_SORTIE", 50);
    s.open();
    dm->ds("ALL_SERIES").open();
    enterSerialNumber(*dm, ui, "SN-A");
    EXPECT_EQ(s.recordCount(), 1) << "the line lists the number it took";
    // committedValue is given the database name and not the transaction, so it sees committed rows
    // only; count() would see the pending header as well.
    const QString company = dm->VORTA.databaseName();
    EXPECT_EQ(
        vorta::test::committedValue(company, "SELECT COUNT(*) FROM ENTETE_SORTIES WHERE ID_ENT_SORT = 50")
            .toInt(),
        0)
        << "the document being typed is not committed by its serial number";
    EXPECT_TRUE(
        vorta::test::committedValue(company, "SELECT ID_SORTIE FROM NUM_SERIES WHERE ID_NUM = 100").isNull());
    dm->TR_VORTA.rollbackRetaining(); // the document given up
    EXPECT_TRUE(value("SELECT ID_SORTIE FROM NUM_SERIES WHERE ID_NUM = 100").isNull())
        << "the number is free again";
    s.setFlag(data::DatasetFlag::SalesSerials, false);
}

using CatalogueCopy = test::MasterDataFixture;

// importCatalogue runs the given callback to let another customer be picked, then asks. On no,
// customer 1 is current again with its price of 100. On yes, its rows give way to copies of
// customer 2's, 90 + 40 = 130, and customer 2 keeps its own two rows.
TEST_F(CatalogueCopy, CopyReplacesTheCatalogueOnYesAndRestoresItOnNo)
{
    exec("INSERT INTO CATALOGUE (ID_CAT, ID_TIER, ID_ART, PRIX) VALUES (1, 1, 1, 100)");
    exec("INSERT INTO CATALOGUE (ID_CAT, ID_TIER, ID_ART, PRIX) VALUES (2, 2, 1, 90)");
    exec("INSERT INTO CATALOGUE (ID_CAT, ID_TIER, ID_ART, PRIX) VALUES (3, 2, 2, 40)");
    // Keys 1 to 3 were written by hand above. Moving the generator on by 3 keeps the copies from
    // being given the same keys.
    db::nextGeneratorValue(dm->TR_VORTA, "CATALOGUE_ID_CAT_GEN", 3);
    // Committed so that giving up an import cannot take the starting rows with it.
    dm->TR_VORTA.commitRetaining();
    Dataset& c = openClients(kCustomers);
    // Plays the user's choice by moving the customer list to the given row. The returned function
    // holds id by value, since pick's own parameter no longer exists when it runs.
    auto pick = [&](int id) { return [&c, id] { c.locate("ID_CLIENT", id); }; };

    ASSERT_TRUE(c.locate("ID_CLIENT", 1));
    ui.confirmAnswers = {false};
    importCatalogue(*dm, ui, pick(2));
    EXPECT_EQ(ui.messages.last(), kConfirmCatalogueImport);
    EXPECT_EQ(c.field("ID_CLIENT").asInt(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CATALOGUE WHERE ID_TIER = 1 AND PRIX = 100"), 1);
    EXPECT_EQ(dm->ds("CATALOGUE").recordCount(), 1);

    ui.confirmAnswers = {true};
    importCatalogue(*dm, ui, pick(2));
    EXPECT_EQ(count("SELECT COUNT(*) FROM CATALOGUE WHERE ID_TIER = 1"), 2);
    EXPECT_EQ(value("SELECT SUM(PRIX) FROM CATALOGUE WHERE ID_TIER = 1").value<Money>(), Money::fromInt(130));
    EXPECT_EQ(count("SELECT COUNT(*) FROM CATALOGUE WHERE ID_TIER = 2"), 2);

    // Left on the same customer: the catalogue ends empty.
    importCatalogue(*dm, ui, pick(1));
    // Source and target are the same customer here, so once the old rows are cleared nothing is
    // left to copy.
    EXPECT_EQ(count("SELECT COUNT(*) FROM CATALOGUE WHERE ID_TIER = 1"), 0);
}

// Needs no company data, so it builds its own data module on a fresh copy of the list database.
// rightsOf reads the open ROLES list, restricted to user 7, for the row of the given table. Table
// 8 has a row and gives its flags; table 9 has none and so gives no right to open or write.
TEST(Rights, ReadFromTheUsersRolesRow)
{
    TDM dm;
    dm.DataModuleCreate({"SYSDBA", {}});
    dm.GEST_DOS.setDatabaseName(test::freshListCopy("roles"));
    dm.GEST_DOS.connect();
    db::executeSql(dm.T_GEST_DOS, "INSERT INTO ROLES (ID_ROLE, ID_USER, ID_TABLE, OUVRIR, AJOUTER, MODIFIER, "
                                  "SUPPRIMER, IMPRIMER) VALUES (1, 7, 8, 1, 1, 0, 1, 0)");
    // The row is already stored, but the list is not open: the answer is a refusal and not an
    // error.
    EXPECT_FALSE(rightsOf(dm, 8).ouvrir); // ROLES closed
    dm.ROLES().setParam("ID", 7);
    dm.ROLES().open();
    const Rights r = rightsOf(dm, 8);
    EXPECT_TRUE(r.ouvrir);
    EXPECT_TRUE(r.ajouter);
    EXPECT_FALSE(r.modifier);
    EXPECT_TRUE(r.supprimer);
    EXPECT_FALSE(r.imprimer);
    // Adding and deleting are granted but modifying is not, so canWrite() does not require all
    // three.
    EXPECT_TRUE(r.canWrite());
    EXPECT_FALSE(rightsOf(dm, 9).ouvrir);
    EXPECT_FALSE(rightsOf(dm, 9).canWrite());
}
