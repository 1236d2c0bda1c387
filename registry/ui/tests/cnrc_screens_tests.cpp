/*
 * Drives the register and tax-id screens through their real widgets, against local fake servers
 * and a fresh copy of the list database. Each test fills a RegistryEnv with pointers to its own
 * database, transaction and scripted interaction, so those objects have to outlive the screens
 * built from it. Keys and clicks run the checks synchronously, which is why results can be read on
 * the next line. Messages that would be shown to the user are collected in ui.messages and
 * compared there.
 */
#include "registry/tests/fake_portal.h"
#include "registry/ui/cnrc_screens.h"
#include "registry/ui/workbook_batch_screens.h"

#include "core/db/database.h"
#include "core/excel/workbook_reader.h"
#include "core/excel/workbook_writer.h"
#include "core/testing/db_fixture.h"
#include "core/testing/scripted_interaction.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::registry;
using namespace vorta::registry::ui;

// First use: no settings yet, so the check opens the settings screen; the account typed there is
// kept protected and the check then runs against the portal with its log.
TEST(SingleRegisterCheck, AsksForTheSettingsOnceThenShowsTheExchange)
{
    registry::testing::FakePortal portal;
    QTemporaryDir dir;
    db::Database list;
    list.setParams(test::embeddedParams(test::freshListCopy("cnrc_screens")));
    list.connect();
    db::Transaction tr(list);
    tr.start();
    ScriptedInteraction ui;
    RegistryEnv env;
    env.list = &list;
    env.listTr = &tr;
    env.ui = &ui;
    // The key file sits in the temporary folder, so the protected password can be read back only
    // with this test's own key.
    env.keyFile = dir.filePath(kPortalKeyFileName);
    env.isSuperAdmin = [] { return true; };
    env.runModal = [&](QDialog& d) {
        auto* settings = qobject_cast<TCNRC_PARAMETRES_FRM*>(&d);
        EXPECT_TRUE(settings);
        // Queued before exec() starts, so it runs as soon as the dialog's own event loop turns.
        // Filling the boxes directly here would be too early, and after exec() too late, since
        // exec() returns only once btnValider has closed the dialog.
        QTimer::singleShot(0, settings, [&, settings] {
            EXPECT_EQ(settings->edtLoginUrl->text(), defaultLoginUrl());
            settings->edtLoginUrl->setText(portal.loginUrl());
            QTest::keyClicks(settings->edtUser, registry::testing::FakePortal::kUser);
            QTest::keyClicks(settings->edtPassword, registry::testing::FakePortal::kPassword);
            settings->rgBloc1Secondaire->setChecked(true);
            QTest::mouseClick(settings->btnValider, Qt::LeftButton);
        });
        return d.exec();
    };
    TCNRC_VERIFIER_FRM check(env);
    check.show();
    QTest::keyClicks(check.edtRc, "16B0123456");
    QTest::keyClick(check.edtRc, Qt::Key_Return);
    const QString text = check.memResult->toPlainText();
    EXPECT_TRUE(text.startsWith("Verification CNRC du numero : 16B0123456\n\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("  Session absente. Tentative de connexion automatique.\n"));
    EXPECT_TRUE(text.contains(
        "===== RESULTAT =====\nCNRC_TROUVE : OUI\nRC normalise : 16B0123456\nType : Personnes Morales\n\n"
        "Recherche Sidjilcom\n"));
    EXPECT_FALSE(text.contains("s3cret"));
    EXPECT_TRUE(check.btnVerifier->isEnabled());
    // The radio button chosen in the settings dialog has to reach the client of the screen that
    // was already open.
    EXPECT_EQ(check.client().pairFirstBlock, PairFirstBlock::Secondaire);
    // Read with plain SQL because loadCnrcSettings gives back the readable password and would hide
    // how the column is stored.
    const QString stored =
        db::selectValue(tr, "select user_password from cnrc_parametres where id = 1").toString();
    EXPECT_TRUE(PasswordProtector::isProtected(stored));

    // A second check no longer asks; an unreadable number shows the error under the result.
    env.runModal = [](QDialog&) {
        ADD_FAILURE() << "the settings are there";
        return 0;
    };
    check.edtRc->setText("abc");
    QTest::mouseClick(check.btnVerifier, Qt::LeftButton);
    EXPECT_TRUE(check.memResult->toPlainText().endsWith("\nCNRC_TROUVE : NON\n" + QString(kInvalidRcFormat)));
    // An empty box is refused with a message to the user, whereas the unreadable "abc" above was
    // answered in the result box.
    check.edtRc->clear();
    QTest::mouseClick(check.btnVerifier, Qt::LeftButton);
    EXPECT_EQ(ui.messages.last(), "Saisir le numero RC a verifier.");
}

// Needs no list database: the address of the fake page in env.nif is enough for a single lookup.
// The whole result text is compared, so an added or missing line fails the test.
TEST(SingleNifCheck, ShowsTheTaxIdPageAnswer)
{
    registry::testing::FakeNifPage page;
    ScriptedInteraction ui;
    RegistryEnv env;
    env.ui = &ui;
    env.nif.address = page.url();
    TtsNif screen(env);
    screen.show();
    // Three outcomes: a number that is found, an input refused as invalid, which has no
    // NIF_NORMALISE line, and a well-formed number the page does not know, which does have one.
    struct Case
    {
        const char* input;
        const char* shown;
    } cases[] = {
        {"000116012345678",
         "DGI_NIF_TROUVE : OUI\nNIF_NORMALISE : 000116012345678\nNOM_DGI : SARL ATLAS & FILS"},
        {"", "DGI_NIF_TROUVE : NON\nMESSAGE : NIF invalide: saisir uniquement des chiffres, maximum 20."},
        {"999",
         "DGI_NIF_TROUVE : NON\nNIF_NORMALISE : 999\nMESSAGE : NIF introuvable ou reponse DGI non reconnue."},
    };
    for (const Case& c : cases) {
        // Names the input in a failure, since the three cases share the same assertion.
        SCOPED_TRACE(c.input);
        screen.edtNifNumber->setText(c.input);
        QTest::keyClick(screen.edtNifNumber, Qt::Key_Return);
        EXPECT_EQ(screen.memNifResult->toPlainText(), QString::fromUtf8(c.shown));
    }
}

// The register workbook check as its screen runs it: the inputs refused first, then a run against
// the portal with its progress and the offer to open the result.
TEST(RegisterWorkbookScreen, RefusesMissingInputsThenChecksTheWorkbook)
{
    registry::testing::FakePortal portal;
    QTemporaryDir dir;
    db::Database list;
    list.setParams(test::embeddedParams(test::freshListCopy("rc_workbook_screen")));
    list.connect();
    db::Transaction tr(list);
    tr.start();
    ScriptedInteraction ui;
    RegistryEnv env;
    env.list = &list;
    env.listTr = &tr;
    env.ui = &ui;
    env.keyFile = dir.filePath(kPortalKeyFileName);
    env.isSuperAdmin = [] { return true; };
    // The value is set even though it is empty, so proofBrowser returns it and does not look for
    // an installed browser.
    env.browser = QString(); // no proof images in this run
    // Stored beforehand, so that EnsureCnrcSettings finds the account and has no reason to open
    // the settings dialog; this test gives no runModal.
    saveCnrcSettings(
        tr,
        {portal.loginUrl(), registry::testing::FakePortal::kUser, registry::testing::FakePortal::kPassword},
        PasswordProtector(env.keyFile));
    const QString source = dir.filePath("tiers.xlsx");
    {
        // Row and column indexes start at 0: row 0 holds the headings and column 1 the register
        // numbers. The portal knows 16B0123456 and not 16B7654321, which gives one row of each
        // outcome. The file is closed before the screen opens it.
        excel::WorkbookWriter w(source);
        w.writeText(0, 0, "Nom");
        w.writeText(0, 1, "N RC");
        w.writeText(1, 0, "Atlas");
        w.writeText(1, 1, "16B0123456");
        w.writeText(2, 0, "Inconnu");
        w.writeText(2, 1, "16B7654321");
        w.close();
    }
    TfrmCnrcRcExcelNormalizer screen(env);
    screen.show();
    QTest::mouseClick(screen.btnProcess, Qt::LeftButton);
    EXPECT_EQ(ui.messages.last(), "Choisis le fichier Excel source.");
    screen.edtInput->setText(source);
    screen.edtRcColumn->setText("x");
    QTest::mouseClick(screen.btnProcess, Qt::LeftButton);
    EXPECT_EQ(ui.messages.last(), "La colonne RC doit etre un numero positif, par exemple 6.");
    // The output box was left empty, yet it is filled although the run was refused:
    // ValidateBatchInputs writes the completed path back before it looks at the column.
    EXPECT_EQ(screen.edtOutput->text(), dir.filePath("tiers_cnrc_resultat.xlsx"));

    // An empty column box is accepted, unlike "x", and makes the run look for the column by its
    // heading; the log line checked below proves that path was taken.
    screen.edtRcColumn->clear();
    // No pause between the rows, in place of the 400 ms the hidden box starts with.
    screen.edtDelayMs->setText("0");
    // Declining the offer keeps the test from starting a desktop program, as env.opener is not
    // set.
    ui.confirmAnswers = {false};
    QTest::mouseClick(screen.btnProcess, Qt::LeftButton);
    const QString output = dir.filePath("tiers_cnrc_resultat.xlsx");
    EXPECT_EQ(ui.messages.last(), "Traitement termine.\nFichier de sortie: " + output +
                                      "\n\nVoulez-vous ouvrir le fichier Excel resultat maintenant ?");
    // The heading row is not counted: three rows in the sheet, two of them processed.
    EXPECT_EQ(screen.lblProgress->text(), "Lignes traitees : 2 / 2");
    EXPECT_TRUE(screen.btnProcess->isEnabled());
    EXPECT_FALSE(screen.btnStop->isEnabled());
    const QString log = screen.memLog->toPlainText();
    EXPECT_TRUE(log.contains("  Recherche automatique de la colonne N-RC.\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("  Traitement termine avec succes."));
    EXPECT_FALSE(log.contains("s3cret"));
    const excel::Sheet s = *excel::WorkbookReader(output).sheet(0);
    // Row 1 is Atlas with the known number, row 2 is Inconnu with the unknown one; the found flag
    // is in the eighth column, index 7.
    EXPECT_EQ(s.cell(1, 7).toString(), "OUI");
    EXPECT_EQ(s.cell(2, 7).toString(), "NON");
}

namespace {

// A list database with a portal account already stored, and an env pointing at it. The order of
// the members matters: tr is built from list, so it comes after it and is destroyed before it. A
// screen made from env must not outlive this object.
struct ListWithPortalAccount
{
    registry::testing::FakePortal portal;
    registry::testing::FakeNifPage nifPage;
    QTemporaryDir dir;
    db::Database list;
    db::Transaction tr{list};
    ScriptedInteraction ui;
    RegistryEnv env;
    explicit ListWithPortalAccount(const QString& name, const QString& nifAddress = {})
    {
        list.setParams(test::embeddedParams(test::freshListCopy(name)));
        list.connect();
        tr.start();
        env.list = &list;
        env.listTr = &tr;
        env.ui = &ui;
        env.keyFile = dir.filePath(kPortalKeyFileName);
        env.isSuperAdmin = [] { return true; };
        // Written through the same transaction that env hands to the screens, and protected with
        // the same key file, so the screens can read the account back.
        saveCnrcSettings(tr,
                         {portal.loginUrl(), registry::testing::FakePortal::kUser,
                          registry::testing::FakePortal::kPassword, PairFirstBlock::Wilaya, nifAddress},
                         PasswordProtector(env.keyFile));
    }
};

} // namespace

// Enter in the number's box runs the check once, not once more through the dialog's default button.
TEST(CheckScreens, OneEnterRunsOneCheck)
{
    ListWithPortalAccount setup("enter_checks");
    setup.env.nif.address = setup.nifPage.url();
    TCNRC_VERIFIER_FRM rc(setup.env);
    rc.show();
    QTest::keyClicks(rc.edtRc, "16B0123456");
    QTest::keyClick(rc.edtRc, Qt::Key_Return);
    const auto searches = setup.portal.requests();
    // Counts only the POSTs to the search page, because the portal also receives the requests of
    // the login. A second check started by the same Enter would make this 2.
    EXPECT_EQ(std::count_if(searches.begin(), searches.end(),
                            [](const auto& r) {
                                return r.method == "POST" &&
                                       r.path() == "/fr/group/sidjilcom/repertoire-des-commercants";
                            }),
              1);
    EXPECT_TRUE(rc.memResult->toPlainText().contains("CNRC_TROUVE : OUI"));

    TtsNif nif(setup.env);
    nif.show();
    QTest::keyClicks(nif.edtNifNumber, "000116012345678");
    QTest::keyClick(nif.edtNifNumber, Qt::Key_Return);
    // One tax-id lookup is a single request, so the total can be compared without a filter.
    EXPECT_EQ(setup.nifPage.requests().size(), 1);
    EXPECT_TRUE(nif.memNifResult->toPlainText().startsWith("DGI_NIF_TROUVE : OUI"));
}

// The tax-id page's address typed in the portal settings is the one the checks ask.
TEST(CheckScreens, TheTaxIdPageAddressComesFromTheSettings)
{
    ListWithPortalAccount setup("nif_address_setting");
    {
        TCNRC_PARAMETRES_FRM settings(setup.env);
        settings.show();
        EXPECT_EQ(settings.edtNifUrl->text(), "");
        settings.edtNifUrl->setText(setup.nifPage.url());
        QTest::mouseClick(settings.btnValider, Qt::LeftButton);
        EXPECT_EQ(settings.result(), QDialog::Accepted);
    }
    TCNRC_PARAMETRES_FRM again(setup.env);
    again.show();
    EXPECT_EQ(again.edtNifUrl->text(), setup.nifPage.url());

    TtsNif nif(setup.env); // its own address left as built in
    nif.show();
    nif.edtNifNumber->setText("000116012345678");
    QTest::mouseClick(nif.btnVerifyNif, Qt::LeftButton);
    // Proves that the lookup went to the address saved above, because only the fake page records
    // its requests here.
    EXPECT_EQ(setup.nifPage.requests().size(), 1);
    EXPECT_EQ(nif.memNifResult->toPlainText(),
              "DGI_NIF_TROUVE : OUI\nNIF_NORMALISE : 000116012345678\nNOM_DGI : SARL ATLAS & FILS");
}

// The portal password is a secret: the settings never show the stored one, an empty box keeps it, and
// only a super-administrator replaces it.
TEST(CheckScreens, TheStoredPortalPasswordIsNeverShownAndOnlyTheSuperAdministratorReplacesIt)
{
    ListWithPortalAccount setup("portal_password_hidden");
    // Reads the password back in readable form with the key file that protected it, so it can be
    // compared with what was typed.
    auto storedPassword = [&] {
        return loadCnrcSettings(&setup.list, &setup.tr, defaultLoginUrl(),
                                PasswordProtector(setup.env.keyFile))
            .settings.password;
    };
    for (bool super : {true, false}) {
        SCOPED_TRACE(super ? "super-administrator" : "clerk");
        setup.env.isSuperAdmin = [super] { return super; };
        TCNRC_PARAMETRES_FRM settings(setup.env);
        settings.show();
        EXPECT_EQ(settings.edtPassword->text(), "");
        // Ticking the box that reveals the password must not bring out the stored one either, for
        // both roles.
        settings.chkAfficher->setChecked(true);
        EXPECT_FALSE(settings.edtPassword->text().contains(registry::testing::FakePortal::kPassword));
        EXPECT_EQ(settings.edtPassword->isEnabled(), super);
        // "Valider" with the box left empty keeps the stored password.
        settings.edtUser->setText("autre");
        setup.ui.messages.clear();
        QTest::mouseClick(settings.btnValider, Qt::LeftButton);
        EXPECT_EQ(settings.result(), QDialog::Accepted) << setup.ui.messages.join('|').toStdString();
        EXPECT_EQ(storedPassword(), registry::testing::FakePortal::kPassword);
    }
    // A clerk's typed password is refused (the box is disabled; a value set behind it is refused all
    // the same), a super-administrator's replaces the stored one.
    for (bool super : {false, true}) {
        SCOPED_TRACE(super ? "super-administrator" : "clerk");
        setup.env.isSuperAdmin = [super] { return super; };
        TCNRC_PARAMETRES_FRM settings(setup.env);
        settings.show();
        // setText works on a disabled box too, so this reaches the check made when saving and not
        // just the disabled state.
        settings.edtPassword->setText("nouveau");
        // Messages pile up over the rounds; clearing them lets the list be compared exactly, one
        // refusal for the clerk and none for the super-administrator.
        setup.ui.messages.clear();
        QTest::mouseClick(settings.btnValider, Qt::LeftButton);
        EXPECT_EQ(storedPassword(), super ? "nouveau" : registry::testing::FakePortal::kPassword);
        EXPECT_EQ(setup.ui.messages,
                  super ? QStringList{} : QStringList{QString::fromUtf8(kPasswordForSuperAdmin)});
    }
}
