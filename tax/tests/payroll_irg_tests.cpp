// The income tax on salaries read from a small payroll database the tests build. The payroll server is
// outside this machine: the connector given to the reader records what it would have been asked and
// opens the same file on the embedded engine.
#include "core/settings/ini_file.h"
#include "core/testing/db_fixture.h"
#include "core/testing/money_literals.h"
#include "tax/payroll_irg.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace vorta::tax {
namespace {

using vorta::test::m;

// Builds a small payroll database and its ini for each test, then reads the income tax from them
// and compares the sums, the connection string and the error texts. The read helper hands the
// reader a connector that notes the requested database and charset, cuts the server part off and
// connects to the local file instead. Tests that need another starting state change a member or
// the ini and, where the database must be rebuilt, call SetUp a second time on the same folder.
class PayrollIrgReader : public ::testing::Test
{
public:
    void SetUp() override
    {
        folder = vorta::test::tempRoot() + "/paie_" + vorta::test::currentTestName();
        QDir().mkpath(folder);
        ini = folder + "/Vorta.ini";
        writeIni("host/3051", folder);
        payroll = folder + "/DOS001.fdb";
        auto db = vorta::test::createEmptyDatabase(payroll);
        db::Transaction tr(*db);
        tr.start();
        db::executeSql(tr, "CREATE TABLE PARAM_RUB_PAIE (ID_PARAM INTEGER, ID_RUB INTEGER)");
        db::executeSql(tr, "CREATE TABLE PAIE (ANNEE SMALLINT, MOIS SMALLINT, ID_RUBRIQUE INTEGER, "
                           "MONTANT NUMERIC(18,2), RETENUES NUMERIC(18,2))");
        // The tables must be committed before rows can go into them; retaining keeps the
        // transaction open, so the inserts need no second start.
        tr.commitRetaining();
        // Parameter 16 points at rubric 40 and 17 at rubric 41. The expected sums count rubric 41
        // only, so the reader has to go through parameter 17.
        db::executeSql(tr, "INSERT INTO PARAM_RUB_PAIE VALUES (16, 40)");
        if (withRubric)
            db::executeSql(tr, "INSERT INTO PARAM_RUB_PAIE VALUES (17, 41)");
        // The 999999 row has the other rubric and the 555555 row the other year; either would show
        // at once in a sum that took it by mistake.
        const char* rows[][5] = {
            {"2026", "1", "41", "100000.40", "12000.10"}, {"2026", "2", "41", "110000.30", "13000.20"},
            {"2026", "3", "41", "120000.20", "14000.30"}, {"2026", "3", "40", "999999", "99999"},
            {"2025", "2", "41", "555555", "55555"},       {"2026", "4", "41", "130000", "15000"},
        };
        for (const auto& r : rows)
            db::executeSql(tr, "INSERT INTO PAIE VALUES (:A, :M, :R, :MT, :RET)",
                           {{"A", QString(r[0]).toInt()},
                            {"M", QString(r[1]).toInt()},
                            {"R", QString(r[2]).toInt()},
                            {"MT", QVariant::fromValue(m(r[3]))},
                            {"RET", QVariant::fromValue(m(r[4]))}});
        tr.commit();
        db->disconnect();
    }

    void writeIni(const QString& server, const QString& payrollFolder)
    {
        // Starts from no file, so no key of an earlier call survives in the new ini.
        QFile::remove(ini);
        IniFile f(ini);
        f.writeString("PAIE", "Serveur", server);
        f.writeString("PAIE", "Folder", payrollFolder);
        // A failed ASSERT leaves only this function; the caller goes on, with the failure
        // recorded.
        ASSERT_TRUE(f.save());
    }

    PayrollIrg read(const QString& code, int m1, int m2, int year = 2026)
    {
        return readPayrollIrg(ini, code, m1, m2, year, "SYSDBA", {},
                              [this](db::Database& database, const db::ConnectionParams& params) {
                                  asked = params.database;
                                  charset = params.charset;
                                  // The first colon ends the server part:
                                  // "host/3051:/x/DOS001.fdb" gives "/x/DOS001.fdb". A colon later
                                  // in the path, as after a drive letter, stays in it.
                                  db::ConnectionParams local = vorta::test::embeddedParams(
                                      params.database.mid(params.database.indexOf(':') + 1));
                                  database.setParams(local);
                                  database.connect();
                              });
    }

    QString folder, ini, payroll, asked, charset;
    // Read by SetUp, so a change takes effect only when SetUp is called again.
    bool withRubric = true;
};

TEST_F(PayrollIrgReader, SumsTheRubricOverTheMonths)
{
    struct Case
    {
        int m1, m2;
        const char* base;
        const char* tax;
    };
    // Months 1 to 3 give 100000.40 + 110000.30 + 120000.20 = 330000.90, both ends included. Months
    // 5 and 6 have no rows and must give zero, not an error.
    const Case cases[] = {
        {1, 3, "330000.90", "39000.60"},
        {3, 3, "120000.20", "14000.30"},
        {5, 6, "0", "0"},
        {2, 4, "360000.50", "42000.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m1 * 100 + c.m2);
        // The blanks around the code must be trimmed, or DOS001.fdb would not be found.
        const PayrollIrg irg = read(" 001 ", c.m1, c.m2);
        EXPECT_EQ(irg.base, m(c.base));
        EXPECT_EQ(irg.tax, m(c.tax));
    }
    // Holds what the last of the reads above asked for.
    EXPECT_EQ(asked, "host/3051:" + payroll);
    EXPECT_EQ(charset, "WIN1252");
}

TEST_F(PayrollIrgReader, ThePortIsTheServerSettingsNumberOr3055)
{
    // A port that is absent, empty or not a number falls back to 3055, and blanks around the
    // setting are dropped.
    const std::pair<const char*, const char*> cases[] = {
        {"host/3051", "host/3051:"},
        {"host/", "host/3055:"},
        {"host/abc", "host/3055:"},
        {"host", "host/3055:"},
        {" paie.local/3060 ", "paie.local/3060:"},
    };
    for (const auto& [server, prefix] : cases) {
        SCOPED_TRACE(server);
        writeIni(server, folder);
        EXPECT_EQ(payrollSource(ini, "001").connection, prefix + payroll);
    }
}

TEST_F(PayrollIrgReader, WithoutARubricRowBothAreZero)
{
    withRubric = false;
    // The test framework has already run SetUp with the rubric row, so the database is rebuilt
    // here without it. The PAIE rows of rubric 41 are still there; the zeros come from the absent
    // parameter 17.
    SetUp();
    const PayrollIrg irg = read("001", 1, 12);
    EXPECT_EQ(irg.base, m("0"));
    EXPECT_EQ(irg.tax, m("0"));
}

TEST_F(PayrollIrgReader, EveryFailureNamesItsCauseInFrench)
{
    struct Case
    {
        const char* name;
        std::function<void(PayrollIrgReader&)> arrange;
        QString code;
        QString message;
    };
    const QString missing = QDir::cleanPath(folder + "/DOS002.fdb");
    // A folder of two blanks counts as empty, and the file cut to 100 bytes still exists, so it
    // fails on reading and not as missing.
    const Case cases[] = {
        {"missing ini", [](PayrollIrgReader& t) { QFile::remove(t.ini); }, "001",
         "Fichier INI introuvable : " + ini},
        {"no section",
         [](PayrollIrgReader& t) {
             QFile::remove(t.ini);
             IniFile f(t.ini);
             f.writeString("Rave", "Rave_File", "x");
             f.save();
         },
         "001", "Clé [PAIE] Serveur absente ou vide."},
        {"no folder", [](PayrollIrgReader& t) { t.writeIni("host", "  "); }, "001",
         "Clé [PAIE] Folder absente ou vide."},
        {"missing file", [](PayrollIrgReader&) {}, "002", "Base PAIE introuvable : " + missing},
        {"code leaving the folder", [](PayrollIrgReader&) {}, "../001", "code paie"},
        {"not a database", [](PayrollIrgReader& t) { QFile::resize(t.payroll, 100); }, "001",
         "Lecture de la paie impossible"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the damage of the case before, such as the deleted ini, so that each case fails
        // for its own cause only.
        SetUp();
        c.arrange(*this);
        try {
            read(c.code, 1, 1);
            // Reached only when the read returns without throwing.
            ADD_FAILURE() << "read";
        } catch (const PayrollError& e) {
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
    }
}

} // namespace
} // namespace vorta::tax
