/*
 * Tests the lookup of a business register on the CNRC portal, from the answer received to the rows
 * stored. FakePortal plays the portal, ScriptedDialogs plays the windows, and a separate list
 * database holds the portal account, its password protected by a key file. PortalRegisterClient
 * gets all of these through RegisterLookupEnv, which keeps pointers, so the fixture owns them for
 * the whole test. A lookup proposes fields line by line, writes the ticked ones and links
 * activities and modifications. The bulk run does so for a whole list, and the company file has a
 * variant of its own. One test without a database covers the text routines underneath.
 */
#include "masterdata/cnrc_text.h"
#include "masterdata/register_lookup.h"
#include "masterdata/tests/md_fixture.h"
#include "registry/cnrc_settings.h"
#include "registry/tests/fake_portal.h"

#include <QTemporaryDir>

using namespace vorta;
using namespace vorta::masterdata;
using registry::parseCnrcDate;
using registry::rcThirdPartyForm;
using registry::wilayaCodeFromRc;
using registry::testing::FakePortal;

namespace {

// The windows of the lookup as a script: the check list answered with `ticks` (all kept when empty,
// cancelled when `cancelList`), the bulk run stopped once `stopAfter` rows were shown.
struct ScriptedDialogs : registry::RegisterDialogs
{
    // Recorded before the cancel check, so the proposed lines can be read even when the list is
    // cancelled.
    QStringList checkLines;
    // One flag per proposed line, in the order of checkLines.
    QList<bool> ticks;
    bool cancelList = false;
    // -1 lets the run go to its end. The value is compared with steps, so 1 asks for a stop as
    // soon as one row has been announced.
    int stopAfter = -1;
    int steps = 0;
    QStringList progress;
    QString reportText;
    QList<QStringList> tableRows;
    // Showing the settings only counts here: nothing is filled in, so a lookup without an account
    // still lacks one afterwards.
    int settingsShown = 0;

    std::optional<QList<bool>> checkList(const QString&, const QString&, const QStringList& lines) override
    {
        checkLines = lines;
        if (cancelList)
            return std::nullopt;
        return ticks.isEmpty() ? QList<bool>(lines.size(), true) : ticks;
    }
    void progressStart(const QString&, int) override {}
    void progressStep(int, const QString& label) override
    {
        ++steps;
        progress << label;
    }
    bool progressStopped() override { return stopAfter >= 0 && steps >= stopAfter; }
    void progressEnd() override {}
    void report(const QString&, const QString& text) override { reportText = text; }
    // Keeps the rows alone, so the title and the headings are not checked. A second table replaces
    // the first.
    void table(const QString&, const QString&, const QStringList&, const QList<QStringList>& rows) override
    {
        tableRows = rows;
    }
    void portalSettings() override { ++settingsShown; }
    void taxNumberCheck(const QString&) override {}
};

class RegisterLookup : public test::MasterDataFixture
{
protected:
    void SetUp() override
    {
        // The base class comes first, since the inserts below need its data module.
        MasterDataFixture::SetUp();
        list.setParams(test::embeddedParams(test::freshListCopy("register_lookup")));
        list.connect();
        // The transaction can only start once its database is connected.
        listTr.start();
        env.ui = &ui;
        env.dialogs = &dialogs;
        env.list = &list;
        env.listTr = &listTr;
        // The key lives in a temporary directory, so each test starts without one and leaves none
        // behind.
        env.keyFile = keys.filePath(registry::kPortalKeyFileName);
        // The activities of a register are linked to rows of this table, so the codes of the
        // portal's answers have to exist here. The labels are the ones expected in the ACTIVITE
        // line and in the activities table.
        exec("INSERT INTO ACTIVITES (ID, CODE, ACTIVITE) VALUES (1, '407101', 'Commerce de gros')");
        exec("INSERT INTO ACTIVITES (ID, CODE, ACTIVITE) VALUES (2, '407102', 'Importation')");
        exec("INSERT INTO ACTIVITES (ID, CODE, ACTIVITE) VALUES (3, '601201', 'Boulangerie')");
        dm->TR_VORTA.commitRetaining();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the transaction ends before its database is
        // disconnected, and the base class goes last.
        listTr.rollback();
        list.disconnect();
        MasterDataFixture::TearDown();
    }
    void savePortalAccount()
    {
        // The protector must use the same key file as env, or the client could not read the
        // password back.
        const registry::PasswordProtector protector(env.keyFile);
        // Written through the transaction that env hands to the client, so the account is visible
        // to it without a commit.
        registry::saveCnrcSettings(listTr, {portal.loginUrl(), FakePortal::kUser, FakePortal::kPassword},
                                   protector);
    }
    qint64 links(qint64 client)
    {
        return count("select count(*) from clients_activites where id_client = :c", {{"c", client}});
    }

    FakePortal portal;
    // Declared before listTr, which is built on it: members are created in this order and
    // destroyed in the opposite one.
    db::Database list;
    db::Transaction listTr{list};
    QTemporaryDir keys;
    ScriptedDialogs dialogs;
    RegisterLookupEnv env;
};

} // namespace

TEST_F(RegisterLookup, SingleLookupFillsTheTickedFieldsAndLinksTheRegister)
{
    PortalRegisterClient client(env);
    data::Dataset& clients = openClients(1);
    ASSERT_TRUE(clients.locate("CODE", "C0001"));

    // Without settings the settings screen is offered once, then the loader's message is shown.
    client.lookUp(clients, "16B0123456");
    EXPECT_EQ(dialogs.settingsShown, 1);
    EXPECT_EQ(ui.messages.last(), registry::failureText(registry::kMissingPortalSettings));

    savePortalAccount();
    // A register made of blanks is refused with a message of its own, a JSON text like the other
    // failures.
    client.lookUp(clients, "  ");
    EXPECT_EQ(ui.messages.last(), R"({"success":false,"message":"Saisir le RC avant la recherche CNRC."})");
    client.lookUp(clients, "16B7654321");
    EXPECT_EQ(ui.messages.last(),
              registry::failureText(QString::fromUtf8("Aucun résultat ne correspond à votre recherche")));
    dialogs.cancelList = true;
    client.lookUp(clients, "16B0123456");
    EXPECT_EQ(ui.messages.last(), R"({"success":false,"message":"Application CNRC annulee."})");
    // Cancelling the list leaves the record as it was, register included.
    EXPECT_TRUE(clients.field("REF_RC").isNull());

    // Every line ticked but the e-mail's; the filled name is kept.
    dialogs.cancelList = false;
    dialogs.ticks = {true, true, true, true, false, true, true, true, true};
    ui.confirmAnswers = {true}; // the date of the last modification is kept
    client.lookUp(clients, "16B0123456");
    // Each line gives the column, its present value or "(vide)", and the proposed value. The name
    // is missing because this client already has one, "Client un", and the client lookup proposes
    // empty fields only. The register is listed as NUM_RC but stored in ref_rc.
    const QStringList expected{
        "DATE_RC: (vide) -> 12/03/2010",
        "NUM_RC: (vide) -> 16B0123456",
        "ACTIVITE: (vide) -> Commerce de gros / Importation",
        "I_F: (vide) -> 000116012345678",
        "EMAIL: (vide) -> contact@atlas.dz",
        "ADRESSE1: (vide) -> 12 RUE DES FRERES, ALGER CENTRE", // the wilaya is named in the commune
        "CODE_POSTE: (vide) -> 16000",
        "COMMUNE: (vide) -> ALGER CENTRE",
        "WILAYA: (vide) -> ALGER",
    };
    EXPECT_EQ(dialogs.checkLines.join('\n').toStdString(), expected.join('\n').toStdString());
    const qint64 id = clients.field("ID_CLIENT").asInt();
    // Checked by SQL and not through the dataset, to show that the values reached the table.
    EXPECT_EQ(value("select ref_rc from clients where id_client = :i", {{"i", id}}).toString(), "16B0123456");
    EXPECT_EQ(value("select date_rc from clients where id_client = :i", {{"i", id}}).toDate(),
              QDate(2010, 3, 12));
    EXPECT_EQ(value("select denomination from clients where id_client = :i", {{"i", id}}).toString(),
              "Client un");
    // The fifth line was the only one left unticked, so the e-mail stays null though the portal
    // gave one.
    EXPECT_TRUE(value("select email from clients where id_client = :i", {{"i", id}}).isNull());
    EXPECT_EQ(value("select wilaya from clients where id_client = :i", {{"i", id}}).toString(), "ALGER");
    EXPECT_EQ(ui.messages.last(), "Nouvelle date de derniere modification CNRC : 05/01/2024\r\n"
                                  "Enregistrer cette date dans la fiche client ?");
    EXPECT_EQ(
        value("select date_derniere_modif_cnrc from clients where id_client = :i", {{"i", id}}).toDate(),
        QDate(2024, 1, 5));
    EXPECT_EQ(count("select count(*) from clients_modifications where id_client = :i and motif = :m",
                    {{"i", id}, {"m", QString::fromUtf8("Transfert du siège")}}),
              1);

    client.showActivities(clients);
    // "Oui" marks the principal activity, the first of the two named in the ACTIVITE line.
    EXPECT_EQ(dialogs.tableRows,
              QList<QStringList>({{"Oui", "407101", "Commerce de gros"}, {"Non", "407102", "Importation"}}));
    client.showModifications(clients);
    EXPECT_EQ(dialogs.tableRows,
              QList<QStringList>({{"1", "05/01/2024", QString::fromUtf8("Transfert du siège")}}));
}

TEST_F(RegisterLookup, BulkUpdateLinksEveryListedThirdPartyAndStopsWhenAsked)
{
    savePortalAccount();
    exec("UPDATE CLIENTS SET REF_RC = '16B0123456' WHERE CODE = 'C0001'");
    exec("UPDATE CLIENTS SET REF_RC = '08A1842660' WHERE CODE = 'C0002'");
    // This register is one the portal has no result for, which supplies the failure of the second
    // run.
    exec("UPDATE CLIENTS SET REF_RC = '16B7654321' WHERE CODE = 'M0001'");
    dm->TR_VORTA.commitRetaining();
    PortalRegisterClient client(env);
    data::Dataset& clients = openClients(1);
    // The whole list is read first, so that the count is complete and moveTo can reach the last
    // row.
    clients.fetchAll();
    ASSERT_EQ(clients.recordCount(), 3);
    // Rows count from 0, so this is the third. Starting away from the first row shows that the run
    // covers the list from its top and later returns here.
    clients.moveTo(2);
    const QString current = clients.field("CODE").asString();

    // Stopped after the first row: only that one is linked, the others are left as they were.
    dialogs.stopAfter = 1;
    client.updateAll(clients);
    // The launch question and the summary are the last two messages, so the row treated between
    // them asked nothing, unlike the single lookup, which has its date confirmed.
    EXPECT_TRUE(ui.messages.at(ui.messages.size() - 2)
                    .startsWith("Lancer la mise a jour groupee des activites et modifications CNRC "
                                "?\r\nTiers a parcourir : 3\r\n"));
    const QString summary = ui.messages.last();
    EXPECT_TRUE(summary.contains("Tiers parcourus : 1 / 3\r\nMis a jour avec succes : 1\r\n"
                                 "Ignores (REF_RC vide) : 0\r\nEn erreur : 0\r\n"
                                 "** Traitement INTERROMPU par l'utilisateur a 1 / 3 **"))
        << summary.toStdString();
    clients.moveTo(0);
    const QString first = clients.field("CODE").asString();
    EXPECT_EQ(first, "C0001");
    EXPECT_EQ(links(1), 2);
    // The second client has a valid register too, so the absence of links comes from the stop and
    // not from a failed lookup.
    EXPECT_EQ(links(2), 0);
    EXPECT_TRUE(value("select date_derniere_modif_cnrc from clients where id_client = 2").isNull());

    // The whole list: the one the portal does not know goes to the report.
    dialogs.stopAfter = -1;
    dialogs.steps = 0;
    clients.moveTo(2);
    client.updateAll(clients);
    EXPECT_EQ(clients.field("CODE").asString(), current); // back on the row it started from
    EXPECT_EQ(links(2), 1);
    // A register with a single activity has it marked as the principal one.
    EXPECT_EQ(value("select principale from clients_activites where id_client = 2").toInt(), 1);
    EXPECT_EQ(value("select date_derniere_modif_cnrc from clients where id_client = 1").toDate(),
              QDate(2024, 1, 5));
    // With a failure to list, the summary goes to the report window, while the stopped run had
    // none and used a message. The counts add up to the rows visited: 2 updated, 0 ignored and 1
    // in error make 3.
    EXPECT_TRUE(
        dialogs.reportText.contains("Tiers parcourus : 3 / 3\r\nMis a jour avec succes : 2\r\n"
                                    "Ignores (REF_RC vide) : 0\r\nEn erreur : 1\r\n\r\n"
                                    "Tiers en erreur (Code | Denomination | RC | Motif) :\r\n" +
                                    QString(100, '-') + "\r\nM0001 | Mixte | RC 16B7654321 | " +
                                    QString::fromUtf8("Aucun résultat ne correspond à votre recherche")))
        << dialogs.reportText.toStdString();
    EXPECT_EQ(dialogs.progress.last(), "3 / 3  -  M0001  Mixte");
}

TEST(CnrcText, RoutinesOnTheirWorkedCases)
{
    // A number already written with a slash is kept. Otherwise the first ten characters are the
    // base and the digits after them are rearranged: 3600 becomes /00-36, its last two digits
    // first. A lone 00 is dropped, a lone 01 becomes -01, and the letter is put in upper case.
    const std::pair<const char*, const char*> rcs[] = {{"08A1842660/36-00", "08A1842660/36-00"},
                                                       {"08A18426603600", "08A1842660/00-36"},
                                                       {"08A184266000", "08A1842660"},
                                                       {"08A184266001", "08A1842660-01"},
                                                       {"08c1842660", "08C1842660"},
                                                       {"", ""}};
    for (const auto& [in, out] : rcs)
        EXPECT_EQ(rcThirdPartyForm(in), out) << in;
    // The first two numbers differ only by their letter: with C there is no wilaya, with A it is
    // the last two digits, 16. In the slashed form it is the two digits after the slash.
    EXPECT_EQ(wilayaCodeFromRc("08C18426603616"), "");
    EXPECT_EQ(wilayaCodeFromRc("08A18426603616"), "16");
    EXPECT_EQ(wilayaCodeFromRc("08A1842660/31-02"), "31");

    const QStringList list{"ALGER", "BOUIRA", "SIDI BEL ABBES", "BEL ABBES", "ORAN"};
    struct Place
    {
        const char* text;
        const char* commune;
        // A separator is tried before the list of names, so "Sidi Bel-Abbes" is cut at its hyphen.
        // Without one, a known name at the end is the wilaya, as in "HYDRA ALGER". A name found in
        // the list comes back in the list's spelling, "Oran" as "ORAN", and text with neither
        // gives two empty parts.
        const char* wilaya;
    } places[] = {{"BOUIRA / BOUIRA", "BOUIRA", "BOUIRA"},
                  {"Sidi Bel-Abbes", "Sidi Bel", "Abbes"},
                  {"HYDRA ALGER", "HYDRA", "ALGER"},
                  {"Ain Tmouchent (wilaya de Oran)", "Ain Tmouchent", "ORAN"},
                  {"NULLE PART", "", ""}};
    for (const Place& p : places) {
        const auto [commune, wilaya] = splitCommuneWilaya(p.text, list);
        EXPECT_EQ(commune, p.commune) << p.text;
        EXPECT_EQ(wilaya, p.wilaya) << p.text;
    }

    // The day comes first unless the text starts with a year, a time after the date is ignored,
    // and single digits are accepted. A day that does not exist, such as 31 February, gives no
    // date and is not moved into March.
    const std::pair<const char*, std::optional<QDate>> dates[] = {{"12/03/2010", QDate(2010, 3, 12)},
                                                                  {"2010-03-12 00:00", QDate(2010, 3, 12)},
                                                                  {"1.2.2020", QDate(2020, 2, 1)},
                                                                  {"31/02/2020", std::nullopt},
                                                                  {"", std::nullopt}};
    for (const auto& [text, date] : dates)
        EXPECT_EQ(parseCnrcDate(text), date) << text;

    // Builds only the part of the portal's answer that the alert reads: the entity's status and
    // the registration's radiation date, both under "normalized".
    auto alert = [](const char* status, const char* radiation) {
        QJsonObject reg{{"radiation_date", radiation}};
        return cnrcStatusAlert(QJsonObject{
            {"normalized", QJsonObject{{"entity", QJsonObject{{"status", status}}}, {"registration", reg}}}});
    };
    EXPECT_EQ(alert("RADIE", "01/02/2020"),
              "ALERTE CNRC: statut registre = RADIE - date radiation = 01/02/2020");
    EXPECT_EQ(alert("Radié", ""),
              QString::fromUtf8("ALERTE CNRC: statut registre = Radié - date radiation non trouvee"));
    // The text contains RADIE but denies it, so looking for the word alone would raise a false
    // alert.
    EXPECT_EQ(alert("NON RADIE", ""), "");
    EXPECT_EQ(alert("Actif", ""), "");
    EXPECT_EQ(alert("", ""), "");
    // A status that is neither active nor struck off is reported too, without the part about the
    // radiation date.
    EXPECT_EQ(alert("Suspendu", ""), "ALERTE CNRC: statut registre = Suspendu");

    // Forty times "mot " is 160 characters. The 128th is the space after the 32nd word, so the cut
    // falls there: the piece keeps 127 characters without that space, and the rest holds the other
    // 8 words without their trailing one.
    const auto [piece, rest] = cutAtWord(QString("mot ").repeated(40), 128);
    EXPECT_EQ(piece.size(), 127);
    EXPECT_EQ(rest, QString("mot ").repeated(8).trimmed());
    EXPECT_EQ(readCnrcAmount("1 000 000,00 DA"), 1000000.0);
    // Repeated dots can only separate thousands, so this is 1250000 and not a decimal number.
    EXPECT_EQ(readCnrcAmount("1.250.000"), 1250000.0);
    EXPECT_EQ(readCnrcAmount("abc"), std::nullopt);
}

TEST_F(RegisterLookup, CompanyFileIdentityProposesFilledFieldsTooAndLinksNothing)
{
    dm->GEST_DOS.setDatabaseName(test::freshListCopy("register_lookup_dossier"));
    dm->GEST_DOS.connect();
    dm->T_GEST_DOS.start();
    // The client is pointed at the company list database before it is built. The list opened by
    // SetUp is left unused and is still closed by TearDown.
    env.list = &dm->GEST_DOS;
    env.listTr = &dm->T_GEST_DOS;
    const registry::PasswordProtector protector(env.keyFile);
    // The account is saved again because savePortalAccount writes to the other list.
    registry::saveCnrcSettings(dm->T_GEST_DOS, {portal.loginUrl(), FakePortal::kUser, FakePortal::kPassword},
                               protector);
    db::executeSql(dm->T_GEST_DOS, "INSERT INTO LISTE_DOS (ID_DOS, CODE_DOS, DENOMINATION, I_F) "
                                   "VALUES (1, 'ATL', 'ANCIEN NOM', '000116012345678')");
    // Commits the row and the account, so that a rollback during the lookup could not take them
    // away.
    dm->T_GEST_DOS.commitRetaining();
    data::Dataset& dossiers = dm->ds("LISTE_DOSSIERS");
    dossiers.open();
    ASSERT_EQ(dossiers.recordCount(), 1);

    PortalRegisterClient client(env);
    dialogs.ticks = QList<bool>(20, true);
    // Index 2 is the third line, DENOMINATION. It is proposed although the file has a name, so
    // only the tick protects the old one.
    dialogs.ticks[2] = false; // the name stays as it is
    client.lookUpCompanyFile(dossiers, "16B0123456");
    EXPECT_EQ(dialogs.checkLines.mid(0, 3),
              QStringList({"DATE_RC: (vide) -> 12/03/2010", "R_C: (vide) -> 16B0123456",
                           "DENOMINATION: ANCIEN NOM -> SARL ATLAS & FILS"}));
    EXPECT_FALSE(dialogs.checkLines.join('\n').contains("I_F")); // the same NIF is not proposed
    EXPECT_TRUE(dialogs.checkLines.contains("ADRESSE: (vide) -> 12 RUE DES FRERES, ALGER CENTRE"));
    auto stored = [&](const char* column) {
        // Reads by the database's name and not through T_GEST_DOS, so the checks rest on what the
        // lookup committed.
        return test::committedValue(dm->GEST_DOS.databaseName(),
                                    QString("select %1 from liste_dos where id_dos = 1").arg(column));
    };
    EXPECT_EQ(stored("r_c").toString(), "16B0123456");
    EXPECT_EQ(stored("date_rc").toDate(), QDate(2010, 3, 12));
    EXPECT_EQ(stored("denomination").toString(), "ANCIEN NOM");
    EXPECT_EQ(stored("wilaya").toString(), "ALGER");
    EXPECT_EQ(count("select count(*) from clients_activites"), 0);
    // This test opened the database itself and therefore closes it, transaction first.
    dm->T_GEST_DOS.rollback();
    dm->GEST_DOS.disconnect();
}

// The portal shows no modification for this natural person: the date kept from an earlier lookup
// is no answer of the portal and must stay.
TEST_F(RegisterLookup, BulkUpdateKeepsTheStoredDateWhenTheAnswerHasNone)
{
    savePortalAccount();
    exec("UPDATE CLIENTS SET REF_RC = '08A1842660', DATE_DERNIERE_MODIF_CNRC = '2020-06-30' WHERE CODE = "
         "'C0002'");
    dm->TR_VORTA.commitRetaining();
    PortalRegisterClient client(env);
    data::Dataset& clients = openClients(1);
    client.updateAll(clients);
    EXPECT_TRUE(ui.messages.last().contains("Mis a jour avec succes : 1\r\n"))
        << ui.messages.last().toStdString();
    // The link shows that the portal's answer was applied to this client, so the date below was
    // kept on purpose and not because the row was skipped.
    EXPECT_EQ(links(2), 1);
    EXPECT_EQ(value("select date_derniere_modif_cnrc from clients where id_client = 2").toDate(),
              QDate(2020, 6, 30));
}
