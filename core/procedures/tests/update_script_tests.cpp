#include "company_db.h"
#include "core/procedures/update_scripts.h"
#include "core/testing/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <map>
#include <set>

using namespace vorta;
using namespace vorta::procedures;

namespace {

QString readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + path).toStdString());
    return QString::fromUtf8(f.readAll());
}

QString sourceDir()
{
    return qEnvironmentVariable("VORTA_SOURCE_DIR");
}

// Procedure name -> its source and its parameters (direction, position, name, type, length, scale,
// default). The generated domain names of the parameters change at every ALTER and are left out.
using ProcedureSet = std::map<QString, QStringList>;

// A sub-type left unset by a CREATE reads as 0 once the engine has restored the database (as the
// test templates are): the two are the same type.
ProcedureSet procedureSet(db::Transaction& tr, bool withSource = true)
{
    ProcedureSet out;
    {
        db::Query q(tr, "SELECT TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES "
                        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
        q.open();
        while (q.next())
            out[q.value(0).toString()] << (withSource ? q.value(1).toString() : QString());
    }
    db::Query q(tr,
                "SELECT TRIM(P.RDB$PROCEDURE_NAME), P.RDB$PARAMETER_TYPE, P.RDB$PARAMETER_NUMBER, "
                "TRIM(P.RDB$PARAMETER_NAME), F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SUB_TYPE, 0), "
                "F.RDB$FIELD_PRECISION, "
                "F.RDB$FIELD_SCALE, F.RDB$CHARACTER_LENGTH, P.RDB$DEFAULT_SOURCE "
                "FROM RDB$PROCEDURE_PARAMETERS P JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE "
                "WHERE COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0 "
                "ORDER BY 1, 2, 3");
    q.open();
    while (q.next()) {
        QStringList parts;
        for (int i = 1; i < q.columnCount(); ++i)
            parts << q.value(i).toString().trimmed();
        out[q.value(0).toString()] << parts.join('|');
    }
    return out;
}

QStringList columns(db::Transaction& tr, const QString& table)
{
    db::Query q(
        tr, "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SCALE, F.RDB$CHARACTER_LENGTH, "
            "F.RDB$FIELD_PRECISION, RF.RDB$NULL_FLAG FROM RDB$RELATION_FIELDS RF "
            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
            "WHERE RF.RDB$RELATION_NAME = :T ORDER BY 1");
    q.bind("T", table);
    q.open();
    QStringList out;
    while (q.next()) {
        QStringList parts;
        for (int i = 0; i < q.columnCount(); ++i)
            parts << q.value(i).toString();
        out << parts.join('|');
    }
    return out;
}

class UpdateScriptsTest : public test::CompanyDb
{
};

} // namespace

TEST_F(UpdateScriptsTest, RunningTheUpdateAgainGivesTheSameProcedures)
{
    const ProcedureSet before = procedureSet(*tr);
    const UpdateScripts scripts = UpdateScripts::load(test::runtimeDir());
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        const UpdateReport report = runUpdateScripts(*tr, scripts);
        ASSERT_TRUE(report.ok()) << (report.passes.size() > 0 && report.passes[3].failure
                                         ? report.passes[3].failure->what()
                                         : "");
        ASSERT_EQ(report.passes.size(), 5u);
        EXPECT_TRUE(report.passes[0].ran);
        EXPECT_FALSE(report.passes[1].ran); // CLIENTS_ACTIVITES exists
        EXPECT_FALSE(report.passes[2].ran); // G50_2025 exists
        EXPECT_TRUE(report.passes[3].ran);
        const ProcedureSet after = procedureSet(*tr);
        EXPECT_EQ(after.size(), before.size());
        for (const auto& [name, definition] : before) {
            SCOPED_TRACE(name.toStdString());
            ASSERT_TRUE(after.count(name));
            EXPECT_EQ(after.at(name), definition);
        }
    }
}

// A database created with an older re-costing gets the current one on update, the entry-reference
// re-costing included although it comes with the database's creation.
TEST_F(UpdateScriptsTest, TheUpdateReplacesAnOlderRecosting)
{
    const ProcedureSet current = procedureSet(*tr);
    for (const char* name : {"UPDATE_COUT_REF_ENTREE", "UPDATE_PAMP"}) {
        ASSERT_TRUE(current.count(name)) << name;
        db::executeSql(*tr, QStringLiteral("CREATE OR ALTER PROCEDURE %1 AS BEGIN END").arg(name));
    }
    tr->commitRetaining();
    const UpdateReport report = runUpdateScripts(*tr, UpdateScripts::load(test::runtimeDir()));
    ASSERT_TRUE(report.ok());
    const ProcedureSet after = procedureSet(*tr);
    for (const char* name : {"UPDATE_COUT_REF_ENTREE", "UPDATE_PAMP"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(after.count(name));
        EXPECT_EQ(after.at(name), current.at(name));
    }
}

namespace {

// The part of the assembled upgrade that came from `name` (each part opens with a "-- ---- <name>" line).
QString partOf(const QString& script, const QString& name)
{
    const QString mark = QStringLiteral("-- ---- %1\n").arg(name);
    const qsizetype start = script.indexOf(mark);
    if (start < 0)
        return QString();
    const qsizetype end = script.indexOf(QStringLiteral("\n-- ---- "), start + mark.size());
    return script.mid(start + mark.size(), end < 0 ? -1 : end - start - mark.size());
}

// Every procedure of the upgrade's body files and of its hand file of declared ones, by name.
std::set<QString> namesWritten(bool declared)
{
    static const QRegularExpression comments("--[^\n]*|/\\*.*?\\*/",
                                             QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression head(
        "\\b(?:CREATE\\s+OR\\s+ALTER|RECREATE|CREATE|ALTER)\\s+PROCEDURE\\s+(\\w+)",
        QRegularExpression::CaseInsensitiveOption);
    const QDir dir(QDir(sourceDir()).absoluteFilePath("core/sql/updates/alter_all_proc.d"));
    std::set<QString> names;
    for (const QString& file : dir.entryList({"*.sql"}, QDir::Files)) {
        if ((file == "11_declared_unwritten.sql") != declared)
            continue;
        const QString text = readFile(dir.absoluteFilePath(file)).remove(comments);
        for (auto it = head.globalMatch(text); it.hasNext();)
            names.insert(it.next().captured(1).toUpper());
    }
    return names;
}

} // namespace

// Every procedure of the upgrade is created by the stub pass, which the build derives from the bodies, or
// by the hand file of those not written yet; a stub must have the parameters and results of the body
// that replaces it, since the other bodies are compiled against the stub.
TEST_F(UpdateScriptsTest, StubsHaveTheSignaturesOfTheirBodies)
{
    const QString script = readFile(QDir(test::runtimeDir()).absoluteFilePath("alter_all_proc.sql"));
    const QString stubs = partOf(script, "10_stubs.sql");
    const QString declared = partOf(script, "11_declared_unwritten.sql");
    ASSERT_FALSE(stubs.isEmpty());
    std::set<QString> stubbed;
    QRegularExpression re("CREATE OR ALTER PROCEDURE (\\w+)");
    for (auto it = re.globalMatch(stubs); it.hasNext();)
        stubbed.insert(it.next().captured(1));
    const std::set<QString> written = namesWritten(false);
    const std::set<QString> unwritten = namesWritten(true);
    EXPECT_EQ(stubbed, written);
    for (const QString& name : unwritten)
        EXPECT_FALSE(written.count(name)) << name.toStdString() << " is declared unwritten and has a body";

    auto stubDb = test::createEmptyDatabase(QDir(test::tempRoot()).absoluteFilePath("stubs_only.fdb"));
    ProcedureSet stubSet;
    {
        db::Transaction st(*stubDb);
        db::ScriptRunner(st).run(stubs + "\n" + declared, "10_stubs.sql");
        stubSet = procedureSet(st, false);
        st.commit();
    }
    stubDb->disconnect();
    const ProcedureSet installed = procedureSet(*tr, false);
    std::set<QString> names = written;
    names.insert(unwritten.begin(), unwritten.end());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(installed.count(name)) << "missing from the company database";
        ASSERT_TRUE(stubSet.count(name)) << "missing from the stub pass";
        EXPECT_EQ(stubSet.at(name), installed.at(name));
    }
}

// The upgraded company database carries no procedure that refuses to run: every stub of the first
// pass is replaced by its body.
TEST_F(UpdateScriptsTest, EveryProcedureOfTheCompanyDatabaseHasItsBody)
{
    QStringList stubs;
    db::Query q(*tr, "SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES "
                     "WHERE RDB$PROCEDURE_SOURCE CONTAINING 'PROCEDURE_NON_DISPONIBLE' ORDER BY 1");
    q.open();
    while (q.next())
        stubs << q.value(0).toString();
    EXPECT_TRUE(stubs.isEmpty()) << stubs.join(", ").toStdString();
}

// A procedure whose body is not written yet fails with its own name, selected or executed, instead of
// answering one empty row that a report would show as "nothing to report": every stub of the first
// pass, run alone on an empty database.
TEST_F(UpdateScriptsTest, AProcedureWithoutItsBodyRefusesToRunAndNamesItself)
{
    // The stub pass as the build generates it into the assembled upgrade script.
    const QString script = readFile(QDir(test::runtimeDir()).absoluteFilePath("alter_all_proc.sql"));
    const QString stubsPass = partOf(script, "10_stubs.sql");
    ASSERT_FALSE(stubsPass.isEmpty());
    auto stubDb = test::createEmptyDatabase(QDir(test::tempRoot()).absoluteFilePath("stubs_run.fdb"));
    db::Transaction st(*stubDb);
    db::ScriptRunner(st).run(stubsPass, "10_stubs.sql");
    st.commitRetaining();
    std::vector<std::pair<QString, int>> stubs; // name, procedure type (1 selectable)
    {
        db::Query q(st, "SELECT TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_TYPE FROM RDB$PROCEDURES "
                        "WHERE RDB$PROCEDURE_SOURCE CONTAINING 'PROCEDURE_NON_DISPONIBLE' ORDER BY 1");
        q.open();
        while (q.next())
            stubs.emplace_back(q.value(0).toString(), q.value(1).toInt());
    }
    ASSERT_FALSE(stubs.empty());
    for (const auto& [name, type] : stubs) {
        SCOPED_TRACE(name.toStdString());
        const int inputs = db::selectValue(st,
                                           "SELECT COUNT(*) FROM RDB$PROCEDURE_PARAMETERS "
                                           "WHERE RDB$PROCEDURE_NAME = :P AND RDB$PARAMETER_TYPE = 0",
                                           {{"P", name}})
                               .toInt();
        QStringList nulls;
        for (int i = 0; i < inputs; ++i)
            nulls << "NULL";
        const QString arguments = inputs > 0 ? "(" + nulls.join(", ") + ")" : QString();
        // A stub without outputs is selectable by its SUSPEND but can only be executed.
        const int outputs = db::selectValue(st,
                                            "SELECT COUNT(*) FROM RDB$PROCEDURE_PARAMETERS "
                                            "WHERE RDB$PROCEDURE_NAME = :P AND RDB$PARAMETER_TYPE = 1",
                                            {{"P", name}})
                                .toInt();
        const bool selected = type == 1 && outputs > 0;
        const QString sql =
            selected ? "SELECT * FROM " + name + arguments : "EXECUTE PROCEDURE " + name + arguments;
        try {
            if (selected) {
                db::Query q(st, sql);
                q.open();
                q.next();
            } else {
                db::executeSql(st, sql);
            }
            ADD_FAILURE() << "answered without an error";
        } catch (const db::DatabaseError& e) {
            EXPECT_EQ(e.category(), db::ErrorCategory::UserException);
            EXPECT_TRUE(
                e.serverMessage().contains(QString::fromUtf8("Procédure %1 non disponible").arg(name)))
                << e.serverMessage().toStdString();
        }
    }
}

// The register modifications of third parties come with the scripts: in a new company database, and
// through the update in an older year that lacks them.
TEST(UpdatePasses, RegisterModificationsComeWithTheScripts)
{
    auto has = [](db::Transaction& t, const char* sql, const char* name) {
        return db::selectValue(t, sql, {{"N", name}}).toInt() == 1;
    };
    auto schemaOf = [&](db::Transaction& t) {
        return std::vector<bool>{
            has(t, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :N",
                "CLIENTS_MODIFICATIONS"),
            has(t, "SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = :N", "IDX_CLIMODIF_CLIENT"),
            has(t, "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = :N",
                "GEN_CLIENTS_MODIFICATIONS_ID"),
            has(t,
                "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'CLIENTS' AND "
                "RDB$FIELD_NAME = :N",
                "DATE_DERNIERE_MODIF_CNRC")};
    };
    const std::vector<bool> all{true, true, true, true};

    QString script = readFile(QDir(test::runtimeDir()).absoluteFilePath("creer_dossier.sql"));
    {
        const QString path = QDir(test::tempRoot()).absoluteFilePath("created_only.fdb");
        auto created = test::createEmptyDatabase(path);
        db::Transaction tr(*created);
        db::ScriptRunner(tr).run(script, "creer_dossier.sql");
        EXPECT_EQ(schemaOf(tr), all);
        tr.commit();
        created->disconnect();
    }

    script.remove(QRegularExpression("CREATE TABLE CLIENTS_MODIFICATIONS \\(.*?\\n\\);",
                                     QRegularExpression::DotMatchesEverythingOption));
    script.remove(QRegularExpression("CREATE INDEX IDX_CLIMODIF_CLIENT[^;]*;"));
    script.remove(QRegularExpression("CREATE SEQUENCE GEN_CLIENTS_MODIFICATIONS_ID;"));
    script.remove(QRegularExpression("\\n\\s*DATE_DERNIERE_MODIF_CNRC\\s+DATE,"));
    const QString path = QDir(test::tempRoot()).absoluteFilePath("year_without_modifications.fdb");
    auto old = test::createEmptyDatabase(path);
    db::Transaction tr(*old);
    db::ScriptRunner(tr).run(script, "ancien creer_dossier.sql");
    tr.commitRetaining();
    ASSERT_EQ(schemaOf(tr), std::vector<bool>(4, false));

    const UpdateReport report = runUpdateScripts(tr, UpdateScripts::load(test::runtimeDir()));
    EXPECT_TRUE(report.ok());
    EXPECT_EQ(schemaOf(tr), all);
    db::Database fresh;
    fresh.setParams(test::embeddedParams(test::freshCompanyCopy("modifications_reference")));
    fresh.connect();
    {
        db::Transaction ref(fresh);
        EXPECT_EQ(columns(tr, "CLIENTS_MODIFICATIONS"), columns(ref, "CLIENTS_MODIFICATIONS"));
        EXPECT_EQ(columns(tr, "CLIENTS"), columns(ref, "CLIENTS"));
    }
    fresh.disconnect();
    tr.commit();
    old->disconnect();
}

// An older fiscal year: no G50_2025 nor activity tables, a settings row with few columns, no managing
// tax service on the third parties.
TEST(UpdatePasses, BringAnOlderYearUpToDate)
{
    QString script = readFile(QDir(test::runtimeDir()).absoluteFilePath("creer_dossier.sql"));
    script.remove(QRegularExpression("CREATE TABLE G50_2025 \\(.*?\\n\\);",
                                     QRegularExpression::DotMatchesEverythingOption));
    script.remove(QRegularExpression("CREATE INDEX IDX_G50_2025_PERIODE[^;]*;"));
    script.remove(QRegularExpression("CREATE SEQUENCE GEN_G50_2025_ID;"));
    script.remove(QRegularExpression("\\n\\s*SERVICE_GESTION\\s+VARCHAR\\(64\\),"));
    script.replace(QRegularExpression("CREATE TABLE PARAMETRES \\(.*?\\n\\);",
                                      QRegularExpression::DotMatchesEverythingOption),
                   "CREATE TABLE PARAMETRES (ID_PARAM INTEGER NOT NULL, EXERCICE SMALLINT, "
                   "CONSTRAINT PK_PARAMETRES PRIMARY KEY (ID_PARAM));");
    ASSERT_FALSE(script.contains("G50_2025 ("));

    const QString path = QDir(test::tempRoot()).absoluteFilePath("older_year.fdb");
    auto old = test::createEmptyDatabase(path);
    db::Transaction tr(*old);
    db::ScriptRunner(tr).run(script, "ancien creer_dossier.sql");
    db::executeSql(tr, "INSERT INTO PARAMETRES (ID_PARAM, EXERCICE) VALUES (1, 2024)");
    tr.commitRetaining();

    const UpdateScripts scripts = UpdateScripts::load(test::runtimeDir());
    UpdateReport first = runUpdateScripts(tr, scripts, CompanyIdentity{"007", "SARL Atlas"});
    for (const UpdatePass& p : first.passes) {
        SCOPED_TRACE(p.script.toStdString());
        EXPECT_FALSE(p.failure.has_value()) << (p.failure ? p.failure->what() : "");
        EXPECT_TRUE(p.ran);
    }
    EXPECT_EQ(db::selectValue(tr, "SELECT CODE_DOSSIER || ' ' || NOM_DOSSIER FROM PARAMETRES").toString(),
              "007 SARL Atlas");
    EXPECT_EQ(db::selectValue(tr,
                              "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'CLIENTS' "
                              "AND RDB$FIELD_NAME = 'SERVICE_GESTION'")
                  .toInt(),
              1);
    db::executeSql(tr, "INSERT INTO CLIENTS_ACTIVITES (ID_CLIENT, ID_ACTIVITE, PRINCIPALE) VALUES (1, 2, 1)");
    EXPECT_EQ(db::selectValue(tr, "SELECT COUNT(*) FROM CLIENTS_ACTIVITES WHERE ID IS NOT NULL").toInt(), 1);
    EXPECT_GE(db::nextGeneratorValue(tr, "GEN_G50_2025_ID"), 1);

    // The tables the passes added are those of a new company database.
    db::Database fresh;
    fresh.setParams(test::embeddedParams(test::freshCompanyCopy("reference")));
    fresh.connect();
    {
        db::Transaction ref(fresh);
        for (const char* table : {"G50_2025", "PARAMETRES", "ACTIVITES", "CLIENTS_ACTIVITES"}) {
            SCOPED_TRACE(table);
            EXPECT_EQ(columns(tr, table), columns(ref, table));
        }
        EXPECT_EQ(procedureSet(tr).size(), procedureSet(ref).size());
    }
    fresh.disconnect();

    // A second update: the table passes have nothing to do and the company row is not written again.
    UpdateReport second = runUpdateScripts(tr, scripts, CompanyIdentity{"008", "Autre"});
    EXPECT_TRUE(second.ok());
    EXPECT_FALSE(second.passes[1].ran);
    EXPECT_FALSE(second.passes[2].ran);
    EXPECT_EQ(db::selectValue(tr, "SELECT CODE_DOSSIER FROM PARAMETRES").toString(), "007");
    tr.commit();
    old->disconnect();
}

// A 2025 G50 table made before most of its columns joined the form: the update gives it every column of
// the table's one definition, as a new company database has them.
TEST(UpdatePasses, AnOlderG50TableGetsTheColumnsOfItsDefinition)
{
    QString script = readFile(QDir(test::runtimeDir()).absoluteFilePath("creer_dossier.sql"));
    const QRegularExpression table("CREATE TABLE G50_2025 \\(.*?\\n\\);",
                                   QRegularExpression::DotMatchesEverythingOption);
    ASSERT_TRUE(table.match(script).hasMatch());
    script.replace(
        table, "CREATE TABLE G50_2025 (ID_G50_2025 BIGINT NOT NULL, TYPE_G50 SMALLINT, M_T_G50 VARCHAR(3), "
               "MOIS SMALLINT, CONSTRAINT PK_G50_2025 PRIMARY KEY (ID_G50_2025));");
    const QString path = QDir(test::tempRoot()).absoluteFilePath("older_g50.fdb");
    auto old = test::createEmptyDatabase(path);
    db::Transaction tr(*old);
    db::ScriptRunner(tr).run(script, "ancien creer_dossier.sql");
    tr.commitRetaining();
    ASSERT_EQ(columns(tr, "G50_2025").size(), 4);

    const UpdateReport report = runUpdateScripts(tr, UpdateScripts::load(test::runtimeDir()));
    EXPECT_TRUE(report.passes[3].ran);
    EXPECT_FALSE(report.passes[3].failure.has_value())
        << (report.passes[3].failure ? report.passes[3].failure->what() : "");
    db::Database fresh;
    fresh.setParams(test::embeddedParams(test::freshCompanyCopy("g50_reference")));
    fresh.connect();
    {
        db::Transaction ref(fresh);
        const QStringList expected = columns(ref, "G50_2025");
        EXPECT_GT(expected.size(), 200);
        EXPECT_EQ(columns(tr, "G50_2025"), expected);
    }
    fresh.disconnect();
    tr.commit();
    old->disconnect();
}

TEST(UpdatePasses, AFailingScriptNamesItsStatementAndTheNextPassesStillRun)
{
    const QString folder = QDir(test::tempRoot()).absoluteFilePath("broken_scripts");
    QDir().mkpath(folder);
    for (const QString& name : updateScriptNames()) {
        QFile::remove(QDir(folder).absoluteFilePath(name));
        QFile::copy(QDir(test::runtimeDir()).absoluteFilePath(name), QDir(folder).absoluteFilePath(name));
    }
    {
        QFile f(QDir(folder).absoluteFilePath("alter_params_double_u.sql"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("-- broken\n\nALTER TABLE PARAMETRES ADD COLONNE_INCONNUE TYPE_INCONNU;\n");
    }
    db::Database d;
    d.setParams(test::embeddedParams(test::freshCompanyCopy("broken")));
    d.connect();
    {
        db::Transaction tr(d);
        const UpdateReport r = runUpdateScripts(tr, UpdateScripts::load(folder));
        ASSERT_TRUE(r.passes[0].failure.has_value());
        const QString message = r.passes[0].failure->message();
        EXPECT_TRUE(message.contains("alter_params_double_u.sql")) << message.toStdString();
        EXPECT_TRUE(message.contains("ligne 3")) << message.toStdString();
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.passes[3].ran);
        EXPECT_FALSE(r.passes[3].failure.has_value());
        EXPECT_TRUE(r.passes[4].ran);
    }
    d.disconnect();

    // Without the procedure upgrade (or the G50 update) nothing runs.
    QFile::remove(QDir(folder).absoluteFilePath("alter_all_proc.sql"));
    try {
        UpdateScripts::load(folder);
        FAIL() << "loaded without alter_all_proc.sql";
    } catch (const UpdateScriptMissing& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Fichier mise à jour introuvable...!"));
    }
}
