/*
 * Checks how a company file is opened, switched between years and closed, and how the user's
 * rights decide menus and commands. The fixture prepares an administrator, a company with
 * databases for 2025 and 2026 and the link between them, so a test is one open() away from a
 * connected company. Results are read in two ways: companyValue() looks through the program's own
 * transaction, committedValue() through a second connection. Data that must exist before the
 * opening is written over a separate connection, committed and disconnected first.
 */
#include "app/tests/app_fixture.h"

#include "app/main_menu.h"
#include "core/commands/commands.h"
#include "core/commands/rights.h"

using namespace vorta;

namespace {

class OpeningACompanyFile : public test::AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The apostrophe in the name is deliberate: it would break any SQL text into which the
        // name is pasted unescaped.
        admin = users->createFirstAdministrator("D'ALI", password());
        loginAs("D'ALI");
        idDos = addCompany("ESSAI", "SARL ESSAI", 2026, {2025, 2026}, 6);
        link(admin, idDos);
        // Comes last because the list is the logged-in user's: it needs the login and the link
        // made above.
        openCompanyList();
    }
    QVariant companyValue(const QString& sql, const QVariantMap& params = {})
    {
        // Runs on the program's connection, so it sees its uncommitted writes and its USER_SESSION
        // context variables, which belong to one connection and can't be read from another.
        return db::selectValue(dm->TR_VORTA, sql, params);
    }
    // What another workstation sees: only committed data.
    QVariant committedValue(const QString& year, const QString& sql)
    {
        db::Database other;
        other.setParams(test::embeddedParams(paths->companyDatabasePath("ESSAI", year)));
        other.connect();
        QVariant v;
        {
            // The block ends the transaction before the disconnect; the value is kept outside it.
            db::Transaction tr(other);
            v = db::selectValue(tr, sql);
        }
        other.disconnect();
        return v;
    }
    qint64 admin = 0, idDos = 0;
};

} // namespace

TEST_F(OpeningACompanyFile, PreparesTheDatabaseOfTheDefaultYear)
{
    // A counter customer deleted and its code reused by another customer.
    {
        // Customer 5 takes the code C0000, which the opening needs for customer 0. The list
        // checked further down holds only rows -1 and 0, so row 5 must not survive the opening.
        db::Database company;
        company.setParams(test::embeddedParams(paths->companyDatabasePath("ESSAI", "2026")));
        company.connect();
        db::Transaction tr(company);
        db::executeSql(tr, "INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE) "
                           "VALUES (5, 'C0000', 'Ancien comptoir', 1, 0)");
        tr.commit();
        company.disconnect();
    }
    const CompanyState& st = companySession().open(idDos);
    EXPECT_EQ(st.code, "ESSAI");
    EXPECT_EQ(st.denomination, "SARL ESSAI");
    EXPECT_EQ(st.fdbName, "2026");
    EXPECT_TRUE(st.superAdmin);
    EXPECT_FALSE(st.stockMenusHidden);
    // An assertion that stops the test, since the next lines index the two entries.
    ASSERT_EQ(st.years.size(), 2u);
    EXPECT_EQ(st.years[0].fdbName, "2025");
    EXPECT_FALSE(st.years[0].isDefault);
    EXPECT_TRUE(st.years[1].isDefault);
    EXPECT_TRUE(dm->VORTA.databaseName().endsWith("/cliESSAI_2026.fdb"));
    EXPECT_EQ(companyCaption(st.denomination), QString::fromUtf8("Tarmelo gestion commerciale : SARL ESSAI"));

    // LIST has no order of its own here, so the rows are sorted in the inner query first. Each row
    // becomes id:code:name:client flag, with a bar between rows.
    const char* parties =
        "SELECT LIST(ID_CLIENT || ':' || CODE || ':' || DENOMINATION || ':' || CLIENT, '|') "
        "FROM (SELECT * FROM CLIENTS ORDER BY ID_CLIENT)";
    // Read over a second connection, so it also proves that the opening committed these rows and
    // didn't leave them pending.
    EXPECT_EQ(committedValue("2026", parties).toString(),
              QString::fromUtf8("-1:F0000:Fournissuer production:0|0:C0000:Client comptoire:1"));
    // What the opening wrote is in the audit trail under the user who opened the file.
    EXPECT_EQ(committedValue("2026", "SELECT LIST(DISTINCT COALESCE(APP_USERNAME, '?')) FROM AUDIT_LOG WHERE "
                                     "TABLE_NAME = 'CLIENTS' AND OP = 'I' AND (CHANGES CONTAINING "
                                     "'Client comptoire' OR CHANGES CONTAINING 'Fournissuer production')")
                  .toString(),
              "D'ALI");
    // The twelve months are compared letter for letter and in the order of CODE, not of the
    // alphabet.
    EXPECT_EQ(committedValue("2026", "SELECT LIST(MOIS, ',') FROM (SELECT MOIS FROM PERIODES ORDER BY CODE)")
                  .toString(),
              "JANVIER,FEVRIER,MARS,AVRIL,MAI,JUIN,JUILLET,AOUT,SEPTEMBRE,OCTOBRE,NOMVEMBRE,DECEMBRE");
    EXPECT_EQ(committedValue("2026",
                             "SELECT CODE_DOSSIER || '/' || NOM_DOSSIER || '/' || ORDER_ASC FROM PARAMETRES")
                  .toString(),
              "ESSAI/SARL ESSAI/0");
    // The user reaches the audit triggers as parameters: the apostrophe of the name goes through.
    EXPECT_EQ(
        companyValue("SELECT RDB$GET_CONTEXT('USER_SESSION', 'APP_USERNAME') FROM RDB$DATABASE").toString(),
        "D'ALI");
    EXPECT_EQ(
        companyValue("SELECT RDB$GET_CONTEXT('USER_SESSION', 'APP_USER_ID') FROM RDB$DATABASE").toLongLong(),
        admin);

    // A second opening re-creates nothing.
    companySession().close();
    companySession().open(idDos);
    // Still the two rows -1 and 0 and the twelve months: a repeated opening must find them and add
    // none.
    EXPECT_EQ(companyValue("SELECT COUNT(*) FROM CLIENTS").toInt(), 2);
    EXPECT_EQ(companyValue("SELECT COUNT(*) FROM PERIODES").toInt(), 12);
}

TEST_F(OpeningACompanyFile, SwitchingYearsReconnectsAndKeepsTheAuditUser)
{
    // The 2025 database has not been through the audit script: the context is set all the same.
    {
        db::Database company;
        company.setParams(test::embeddedParams(paths->companyDatabasePath("ESSAI", "2025")));
        company.connect();
        db::Transaction tr(company);
        // Dropping a procedure that doesn't exist is an error, so its presence is checked first.
        if (db::selectValue(tr, "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = "
                                "'SP_SET_APP_CONTEXT'")
                .toInt() > 0)
            db::executeSql(tr, "DROP PROCEDURE SP_SET_APP_CONTEXT");
        // Must be committed before the session connects, otherwise its own connection would still
        // find the procedure.
        tr.commit();
        company.disconnect();
    }
    companySession().open(idDos);
    companySession().switchYear("2025");
    EXPECT_TRUE(dm->VORTA.databaseName().endsWith("/cliESSAI_2025.fdb"));
    // Reading the dataset, and not just the database name, shows that PARAMETRES was reopened on
    // the new year's file.
    EXPECT_EQ(dm->PARAMETRES().field("EXERCICE").asInt(), 2025);
    EXPECT_EQ(companySession().state().fdbName, "2025");
    EXPECT_EQ(
        companyValue("SELECT RDB$GET_CONTEXT('USER_SESSION', 'APP_USERNAME') FROM RDB$DATABASE").toString(),
        "D'ALI");

    // A year whose database is missing leaves the year that was open connected.
    EXPECT_THROW(companySession().switchYear("2024"), db::DatabaseError);
    // Stops here if the failed switch closed the company, because the checks below read from its
    // open dataset.
    ASSERT_TRUE(companySession().isOpen());
    EXPECT_TRUE(dm->VORTA.isConnected());
    EXPECT_EQ(dm->PARAMETRES().field("EXERCICE").asInt(), 2025);
    EXPECT_EQ(companySession().state().fdbName, "2025");
    // A year name is checked before it becomes part of a path.
    EXPECT_THROW(companySession().switchYear("../2025"), PathError);
}

// A company is opened again on the year last used, not on the year it was created with: after a
// year-end closing the user works in the new year and expects to find it after a restart.
TEST_F(OpeningACompanyFile, ReopensOnTheYearLastUsed)
{
    companySession().open(idDos);
    // The company was created with 2026 as its default year, so finding 2025 after the close can
    // only come from this switch.
    companySession().switchYear("2025");
    companySession().close();

    const CompanyState& st = companySession().open(idDos);
    EXPECT_TRUE(dm->VORTA.databaseName().endsWith("/cliESSAI_2025.fdb"))
        << dm->VORTA.databaseName().toStdString();
    EXPECT_EQ(dm->PARAMETRES().field("EXERCICE").asInt(), 2025);
    EXPECT_EQ(st.defaultYear, 2025);
    // The default mark must have moved: 2025 carries it and 2026 has lost it.
    for (const FiscalYearItem& y : st.years)
        EXPECT_EQ(y.isDefault, y.fdbName == "2025") << y.fdbName.toStdString();
}

TEST_F(OpeningACompanyFile, ClosingRollsBackAndHandsOverToTheBackup)
{
    companySession().open(idDos);
    std::vector<ClosedCompany> backups;
    // Called during close(). The check inside it fixes the order: the company database is already
    // disconnected when the backup gets its turn, so the file is no longer held by the program.
    companySession().setAutomaticBackup([&](const ClosedCompany& c) {
        EXPECT_FALSE(dm->VORTA.isConnected());
        backups.push_back(c);
    });
    // Left uncommitted on purpose. The count of 0 read at the end over another connection shows
    // that closing rolled it back.
    db::executeSql(dm->TR_VORTA, "INSERT INTO UNITES (ID_UNITE, UNITE) VALUES (1, 'KG')");
    companySession().close();
    EXPECT_FALSE(companySession().isOpen());
    EXPECT_FALSE(dm->VORTA.isConnected());
    // One close gives one backup call; the entry is read only once its presence is certain.
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0].code, "ESSAI");
    EXPECT_EQ(backups[0].fdbName, "2026");
    EXPECT_TRUE(backups[0].databasePath.endsWith("/cliESSAI_2026.fdb"));
    EXPECT_EQ(committedValue("2026", "SELECT COUNT(*) FROM UNITES").toInt(), 0);
}

TEST_F(OpeningACompanyFile, FailedOpeningLeavesNoCompanyOpen)
{
    // The list still names 2026 as the default year, so the opening gets as far as connecting and
    // fails there.
    QFile::remove(paths->companyDatabasePath("ESSAI", "2026"));
    EXPECT_THROW(companySession().open(idDos), db::DatabaseError);
    EXPECT_FALSE(companySession().isOpen());
    EXPECT_FALSE(dm->VORTA.isConnected());
}

TEST_F(OpeningACompanyFile, StockMenusFollowRow37ThenRow34)
{
    const qint64 seller = newUser("VENDEUR");
    link(seller, idDos);
    // Puts one rights row of the seller into a known state. The old row is deleted first, so
    // nothing is left from user creation or from the previous case; an empty value then leaves no
    // row at all, which is different from a row with 0. The commit keeps the transaction going for
    // the next statements.
    auto setRow = [&](int table, std::optional<int> open) {
        db::executeSql(dm->T_GEST_DOS, "DELETE FROM ROLES WHERE ID_USER = :U AND ID_TABLE = :T",
                       {{"U", seller}, {"T", table}});
        if (open)
            db::executeSql(dm->T_GEST_DOS,
                           "INSERT INTO ROLES (ID_ROLE, ID_USER, ID_TABLE, NOM_TABLE, OUVRIR) VALUES "
                           "(NEXT VALUE FOR ROLES_ID_ROLE_GEN, :U, :T, 'x', :O)",
                           {{"U", seller}, {"T", table}, {"O", *open}});
        dm->T_GEST_DOS.commitRetaining();
    };
    struct Case
    {
        std::optional<int> row37;
        std::optional<int> row34;
        bool hidden;
    };
    // Row 37 decides whenever it exists: 0 hides the menus although row 34 says 1, and 1 shows
    // them although row 34 says 0. Without row 37, row 34 decides. With neither row the menus stay
    // visible.
    const Case cases[] = {{0, 1, true},
                          {1, 0, false},
                          {std::nullopt, 0, true},
                          {std::nullopt, 1, false},
                          {std::nullopt, std::nullopt, false}};
    for (const Case& c : cases) {
        // A missing row shows as -1 in the trace, so "-1/0" means no row 37 and row 34 at 0.
        SCOPED_TRACE(testing::Message() << c.row37.value_or(-1) << "/" << c.row34.value_or(-1));
        setRow(37, c.row37);
        setRow(34, c.row34);
        // Login, list and opening are repeated for each case, so that each starts from the rows
        // just written.
        loginAs("VENDEUR");
        openCompanyList();
        const CompanyState& st = companySession().open(idDos);
        EXPECT_EQ(st.stockMenusHidden, c.hidden);
        EXPECT_FALSE(st.superAdmin);
        const MenuState menus = companyMenuState(st);
        EXPECT_EQ(menus.hidden.contains("Etats1"), c.hidden);
        // Holds in all five cases, whatever rows 37 and 34 say.
        EXPECT_TRUE(menus.disabled.contains("parametre"));
        companySession().close();
    }
}

TEST_F(OpeningACompanyFile, ScreenCommandPresetsTheFiscalYearAndCleansUp)
{
    companySession().open(idDos);
    // One dataset starts closed and the other open, to tell what the command opened itself from
    // what it found open.
    dm->ds("UNITES").close();
    dm->ds("MAGAZINS").open();
    Period seen;
    bool unitsOpenWhileShown = false;
    ScreenCommand screen;
    screen.datasets = {"UNITES", "MAGAZINS"};
    screen.prepare = [](TDM& d, const Period&) { d.ENTET_SORTIES().setSqlLine(5, "and 1 = 1"); };
    screen.show = [&](const Period& p) {
        seen = p;
        unitsOpenWhileShown = dm->ds("UNITES").isActive();
        // Failing while the screen is shown is the hard case: the datasets and the SQL line must
        // be put back all the same, and the exception must still reach the caller.
        throw std::runtime_error("écran en échec");
    };
    screen.cleanup = [](TDM& d) { d.ENTET_SORTIES().restoreSqlLine(5); };
    EXPECT_THROW(runScreenCommand(*dm, screen), std::runtime_error);
    // The preset period is the whole of the open fiscal year, 2026.
    EXPECT_EQ(seen.du, QDate(2026, 1, 1));
    EXPECT_EQ(seen.au, QDate(2026, 12, 31));
    EXPECT_TRUE(unitsOpenWhileShown);
    EXPECT_FALSE(dm->ds("UNITES").isActive());  // opened by the command, closed by it
    EXPECT_TRUE(dm->ds("MAGAZINS").isActive()); // open before, left open
    // This is the line's own text, back in place of the "and 1 = 1" that prepare had put there.
    EXPECT_EQ(dm->ENTET_SORTIES().sqlLine(5), "and REFACTION is not null");
}

TEST_F(OpeningACompanyFile, CommandsCheckTheirRightFirst)
{
    const qint64 seller = newUser("VENDEUR");
    // An update, not an insert: it relies on newUser() having created the seller's row for table
    // 8. Only this right is granted, so tables 16 and 1 remain refused.
    db::executeSql(dm->T_GEST_DOS, "UPDATE ROLES SET OUVRIR = 1 WHERE ID_USER = :U AND ID_TABLE = 8",
                   {{"U", seller}});
    dm->T_GEST_DOS.commitRetaining();
    loginAs("VENDEUR");
    int runs = 0;
    const Command clients{"Clients1Click", "Clients", CommandCheck::Screen, 8, {}, [&] { ++runs; }};
    // Has no refusal text of its own, so the general message is expected for it, unlike the next
    // two commands.
    const Command ventes{"Facruresdeventes1Click", "Factures de ventes", CommandCheck::Screen, 16, {},
                         [&] { ++runs; }};
    const Command dossiers{"Dossiers1Click",
                           "Dossiers",
                           CommandCheck::Screen,
                           1,
                           QString::fromUtf8("Vous n'avez pas le droit à ouvrir la liste des dosseirs"),
                           [&] { ++runs; }};
    const Command usersCmd{"Utilisateurs1Click",
                           "Utilisateurs",
                           CommandCheck::SuperAdmin,
                           0,
                           QString::fromUtf8("Vous n'avez pas les droits pour gérer les comptes utilisateur"),
                           [&] { ++runs; }};
    // Without a check it runs for a user who holds no right to it.
    const Command report{"Rotation1Click", "Rotation", CommandCheck::None, 0, {}, [&] { ++runs; }};
    CommandEnv env{*dm, login, ui};
    EXPECT_TRUE(runCommand(clients, env));
    EXPECT_FALSE(runCommand(ventes, env));
    EXPECT_FALSE(runCommand(dossiers, env));
    EXPECT_FALSE(runCommand(usersCmd, env));
    EXPECT_TRUE(runCommand(report, env));
    // Only the granted screen and the unchecked report ran; a refused command must not reach its
    // action.
    EXPECT_EQ(runs, 2);
    // One message for each of the three refusals, in the order the commands were tried; the two
    // that ran add none.
    EXPECT_EQ(
        ui.messages,
        (QStringList{QString::fromUtf8("Vous n'avez pas les autorisatins nécessaires"),
                     QString::fromUtf8("Vous n'avez pas le droit à ouvrir la liste des dosseirs"),
                     QString::fromUtf8("Vous n'avez pas les droits pour gérer les comptes utilisateur")}));
}

TEST_F(OpeningACompanyFile, LocksDocumentsDatedBeforeTodayButNotTodays)
{
    // The clock says 14/03/2026; every kind of document dated the 13th and the 14th.
    struct Table
    {
        const char* table;
        const char* key;
        const char* date;
        const char* extra; // columns of the insert beyond key and date
        // Both extra strings start with their own comma, so they can be empty. REGL_TIERS gives
        // "(ID_REGL, DATE_REGT, TYPE_REGT) VALUES (:ID, :D, 1)", DEPENSES only the key and the
        // date.
        const char* extraValues;
    };
    const Table tables[] = {
        {"ENTETE_ENTREES", "ID_ENT_ENT", "DATE_FACT", ", NATURE_ENTREE", ", 2"},
        {"REGL_TIERS", "ID_REGL", "DATE_REGT", ", TYPE_REGT", ", 1"},
        {"DEPENSES", "ID_DEP", "DATE_DEP", "", ""},
        {"RECETTES", "ID_REC", "DATE_REC", "", ""},
        {"ENTETE_TRANSFERT", "ID_ENTETE", "DATE_PIECE", "", ""},
        {"VIR_FONDS", "ID_VIR", "DATE_OPER", "", ""},
        {"ENTETE_SORTIES", "ID_ENT_SORT", "DATE_PIECE", ", NATURE_SORTIE", ", 1"},
    };
    // Rewrites the documents while no company is open, over a connection of its own, and commits
    // so that the next opening finds them.
    auto seed = [&](int classe) {
        db::Database company;
        company.setParams(test::embeddedParams(paths->companyDatabasePath("ESSAI", "2026")));
        company.connect();
        db::Transaction tr(company);
        db::executeSql(tr, "UPDATE PARAMETRES SET CLASSE = :C", {{"C", classe}});
        for (const Table& t : tables) {
            // The second round would otherwise meet the keys 13 and 14 of the first, with the
            // locks they were given.
            db::executeSql(tr, QString("DELETE FROM %1").arg(t.table));
            // The day doubles as the key: document 13 is yesterday's and document 14 today's.
            for (int day : {13, 14})
                db::executeSql(tr,
                               QString("INSERT INTO %1 (%2, %3%4) VALUES (:ID, :D%5)")
                                   .arg(t.table, t.key, t.date, t.extra, t.extraValues),
                               {{"ID", day}, {"D", QDate(2026, 3, day)}});
        }
        tr.commit();
        company.disconnect();
    };
    for (int classe : {0, 1}) {
        SCOPED_TRACE(classe);
        seed(classe);
        companySession().open(idDos);
        for (const Table& t : tables) {
            SCOPED_TRACE(t.table);
            // Sales documents are the one kind whose lock depends on CLASSE.
            const bool sales = QLatin1String(t.table) == QLatin1String("ENTETE_SORTIES");
            const QString sql =
                QString("SELECT COALESCE(VEROUILLE, 0) FROM %1 WHERE %2 = :ID").arg(t.table, t.key);
            // For document 13, ENTETE_SORTIES expects 0 with CLASSE 0 and 1 with CLASSE 1, while
            // the other six tables expect 1 in both rounds. The key is put into a copy of the text
            // because committedValue() takes no parameters, and the original is needed again for
            // document 14.
            EXPECT_EQ(committedValue("2026", QString(sql).replace(":ID", "13")).toInt(),
                      sales && classe == 0 ? 0 : 1);
            EXPECT_EQ(committedValue("2026", QString(sql).replace(":ID", "14")).toInt(), 0);
        }
        // Locking is done on opening, so the company is closed to let the next round seed and open
        // it afresh.
        companySession().close();
    }
}
