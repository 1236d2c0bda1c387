/*
 * Supplies the document tests with a schema held as plain data and a fixture running on real
 * databases. Before each test the fixture takes fresh copies of both, connects, seeds the rows the
 * documents refer to and commits them. Its helpers then work in TR_VORTA and leave committing to
 * the test, so a row from addDocument reaches committedValue only after a commitRetaining. Column
 * and parameter names recur in the schema, in addDocument's SQL and in openHeaders, and have to
 * change together.
 */
#pragma once
// A second family of documents on the document layer, to show that nothing in it is tied to sales:
// the entry documents of the company database (ENTETE_ENTREES and ENTREES in the data module's
// ENTET_ENTREES and ENTREES, numbered by NUM_DOS_IMPORTATION, unpadded, "0" until numbered), with a
// company database and a company-file list built from the project's scripts.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/dm/tdm.h"
#include "core/testing/db_fixture.h"
#include "core/testing/scripted_interaction.h"
#include "documents/document_schema.h"

#include <gtest/gtest.h>
#include <memory>

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the global namespace,
// where QString lives; failed comparisons then show readable text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace vorta::documents::test {

inline const DocumentSchema& entriesSchema()
{
    // Built at the first call and shared by later ones. A test that needs another variant changes
    // a copy.
    static const DocumentSchema schema = [] {
        DocumentSchema s;
        s.name = QStringLiteral("ENTRIES");
        s.headerDataset = QStringLiteral("ENTET_ENTREES");
        s.headerTable = QStringLiteral("ENTETE_ENTREES");
        s.key = QStringLiteral("ID_ENT_ENT");
        s.number = QStringLiteral("NUM_DOS");
        s.date = QStringLiteral("DATE_FACT");
        s.kind = QStringLiteral("NATURE_ENTREE");
        s.party = QStringLiteral("ID_FOURN");
        s.depot = QStringLiteral("ID_MAGAZIN");
        s.linesDataset = QStringLiteral("ENTREES");
        s.linesTable = QStringLiteral("ENTREES");
        s.lineKey = QStringLiteral("ID_ENTREE");
        s.lineHeaderKey = QStringLiteral("ID_ENTETE");
        s.linesParam = QStringLiteral("ID_ENT_ENT");
        s.kindParam = QStringLiteral("NATURE_ENTREE");
        s.fromParam = QStringLiteral("D1");
        s.toParam = QStringLiteral("D2");
        // The names after the colons must be those of fromParam and toParam above.
        s.periodText = QStringLiteral("AND DATE_FACT BETWEEN :D1 AND :D2");
        // The numbers are the lines of the dataset's SQL that get replaced: sqlLine(2) takes the
        // period, sqlLine(3) the grid filter.
        s.selectSlots = {{QStringLiteral("PERIOD"), 2}, {QStringLiteral("GRID_FILTER"), 3}};
        // True for every stored document, so the slot holds valid SQL while no filter is set.
        s.noGridFilter = QStringLiteral("AND ID_ENT_ENT IS NOT NULL");
        s.numbering.perKind = {QStringLiteral("NUM_DOS_IMPORTATION"),
                               {NumberInput::Kind},
                               QStringLiteral("ENTETE_ENTREES.NUM_DOS"),
                               {NumberInput::Kind}};
        s.numbering.unnumbered = QStringLiteral("0");
        // No padding: the first two documents numbered get "1" and "2".
        s.numbering.width = 0;
        return s;
    }();
    return schema;
}

class EntriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = std::make_unique<TDM>();
        dm->DataModuleCreate({"SYSDBA", {}});
        companyPath = vorta::test::freshCompanyCopy("entries");
        // The copies' paths must be set before connecting.
        dm->VORTA.setDatabaseName(companyPath);
        dm->GEST_DOS.setDatabaseName(vorta::test::freshListCopy("entries_list"));
        dm->VORTA.connect();
        dm->GEST_DOS.connect();
        exec("INSERT INTO PARAMETRES (ID_PARAM, EXERCICE, EXER_DU, EXER_AU) "
             "VALUES (1, 2026, '2026-01-01', '2026-12-31')");
        exec("INSERT INTO MAGAZINS (ID_MAG, MAGAZIN) VALUES (1, 'Dépôt central')");
        // Suppliers live in CLIENTS too; this row is the party 1 that addDocument puts in
        // ID_FOURN.
        exec("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT) VALUES (1, 'F0001', 'SARL Nour', "
             "0)");
        exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, GESTION_STOCK) VALUES (1, 'CIM', 'Ciment', 1)");
        // Keeps generated keys clear of those the tests choose. addDocument gives a line ten times
        // its document's key, so document 260 uses 2600; keys from 500 up would reach the
        // generated range.
        for (const char* generator : {"ENTETE_ENTREES_ID_ENT_ENT_GEN", "ENTREES_ID_ENTREE_GEN"})
            db::Query(dm->TR_VORTA, QString("ALTER SEQUENCE %1 RESTART WITH 5000").arg(generator))
                .executeRaw();
        dm->TR_VORTA.commitRetaining();
        // The users are in the other database, which has a transaction of its own and so needs its
        // own commit.
        db::executeSql(dm->T_GEST_DOS,
                       "INSERT INTO USERS (ID_USERS, USERS, VEROUILLER) VALUES (7, 'ALI', 0)");
        dm->T_GEST_DOS.commitRetaining();
        dm->PARAMETRES().open();
    }

    // `dm` is declared first and would otherwise be destroyed last, after the path, the clock and
    // the interaction.
    void TearDown() override { dm.reset(); }

    void exec(const QString& sql, const QVariantMap& params = {})
    {
        db::executeSql(dm->TR_VORTA, sql, params);
    }
    QVariant value(const QString& sql, const QVariantMap& params = {})
    {
        // Reads in the session's transaction, so uncommitted work counts, unlike in
        // committedValue.
        return db::selectValue(dm->TR_VORTA, sql, params);
    }
    // What another workstation sees: only what was committed.
    QVariant committedValue(const QString& sql) { return vorta::test::committedValue(companyPath, sql); }

    // A stored entry document of kind 2 with one line.
    void addDocument(int id, const char* number, const QDate& date, const char* supplier, int locked = 0,
                     int closed = 0)
    {
        // :N fills both NUM_DOS and NUM_FACT.
        exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_DOS, NUM_FACT, DATE_FACT, ID_FOURN, "
             "DENOMINATION, ID_MAGAZIN, LOCKED, VEROUILLE) VALUES (:ID, 2, :N, :N, :D, 1, :S, 1, :L, :V)",
             {{"ID", id}, {"N", number}, {"D", date}, {"S", supplier}, {"L", locked}, {"V", closed}});
        exec("INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, ID_ARTICLE, QUANTITE, HT) "
             "VALUES (:ID, :H, 2, 1, 10, 500)",
             {{"ID", id * 10}, {"H", id}});
    }

    // What an opener does before it shows the list of kind 2.
    void openHeaders()
    {
        data::Dataset& h = dm->ENTET_ENTREES();
        // Closed first, so that the open below runs the query with the new parameters. Documents
        // dated outside 2026 do not show.
        h.close();
        h.setParam("NATURE_ENTREE", 2);
        h.setParam("D1", QDate(2026, 1, 1));
        h.setParam("D2", QDate(2026, 12, 31));
        h.open();
    }

    std::unique_ptr<TDM> dm;
    QString companyPath;
    // New documents take this day as their date; it lies within the year seeded in PARAMETRES and
    // the period of openHeaders.
    FixedClock clock{QDateTime(QDate(2026, 4, 15), QTime(9, 30))};
    ScriptedInteraction ui;
};

} // namespace vorta::documents::test
