/*
 * Checks the closing of documents when a company is opened on a given day. The tests write rows
 * dated around a fixed 2 March 2025, call the procedure with that day, then compare each row's
 * VEROUILLE flag and the counts in the returned report. Sales documents are tested apart, because
 * their closing also depends on the CLASSE setting.
 */
#include "company_db.h"
#include "core/procedures/locking.h"

using namespace vorta;
using namespace vorta::procedures;

namespace {

// The day is passed to the procedure and not read from the clock, so the results do not change
// with the date of the run. Yesterday is the first of the month, and last month's date lies 28
// days back.
class Locking : public test::CompanyDb
{
protected:
    // today: 2 March 2025
    const QDate today{2025, 3, 2};
    const QDate yesterday{2025, 3, 1};
    const QDate lastMonth{2025, 2, 2};

    // The class is a QVariant because a null CLASSE is one of the cases.
    void settings(QVariant classe)
    {
        exec("INSERT INTO PARAMETRES (ID_PARAM, CLASSE) VALUES (1, :C)", {{"C", classe}});
    }
    // A null flag reads as 0, so a row never closed and a row reopened look the same here. Table
    // and key names are placed in the text because SQL parameters can stand only for values.
    int locked(const QString& table, const QString& key, int id)
    {
        return value(QString("SELECT COALESCE(VEROUILLE, 0) FROM %1 WHERE %2 = :ID").arg(table, key),
                     {{"ID", id}})
            .toInt();
    }
};

// One case of the table below. The date is bound to :D, which feeds whichever date column the
// insert names, so for import files it is the declaration date and not the invoice date.
struct Row
{
    const char* name;
    const char* table;
    const char* key;
    const char* insert; // with :ID and :D
    QVariant date;
    bool expectLocked;
};

} // namespace

TEST_F(Locking, DocumentsDatedADayOrMoreBeforeTodayAreClosed)
{
    settings(0);
    // An invalid QVariant is bound as null, for the settlement without a date.
    const QVariant none;
    const char* entry =
        "INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, DATE_FACT) VALUES (:ID, 2, :D)";
    const char* settlement = "INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, DATE_REGT) VALUES (:ID, 1, :D)";
    // The two import rows set their dates against each other. An invoice of 1 February declared
    // today stays open, while an invoice of 2 March declared yesterday is closed, so a rule
    // reading DATE_FACT would fail on both.
    const std::vector<Row> rows = {
        {"settlement of yesterday", "REGL_TIERS", "ID_REGL", settlement, yesterday, true},
        {"settlement of today", "REGL_TIERS", "ID_REGL", settlement, today, false},
        {"settlement dated tomorrow", "REGL_TIERS", "ID_REGL", settlement, QDate(2025, 3, 3), false},
        {"settlement without a date", "REGL_TIERS", "ID_REGL", settlement, none, false},
        {"local purchase of last month", "ENTETE_ENTREES", "ID_ENT_ENT", entry, lastMonth, true},
        {"local purchase of today", "ENTETE_ENTREES", "ID_ENT_ENT", entry, today, false},
        {"entry without a kind", "ENTETE_ENTREES", "ID_ENT_ENT",
         "INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, DATE_FACT) VALUES (:ID, NULL, :D)",
         lastMonth, false},
        // Import files go by their customs declaration.
        {"import file, old invoice, declared today", "ENTETE_ENTREES", "ID_ENT_ENT",
         "INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, DATE_FACT, DATE_D10) VALUES (:ID, 1, "
         "'2025-02-01', :D)",
         today, false},
        {"import file declared yesterday", "ENTETE_ENTREES", "ID_ENT_ENT",
         "INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, DATE_FACT, DATE_D10) VALUES (:ID, 1, "
         "'2025-03-02', :D)",
         yesterday, true},
        {"expense", "DEPENSES", "ID_DEP", "INSERT INTO DEPENSES (ID_DEP, DATE_DEP) VALUES (:ID, :D)",
         yesterday, true},
        {"receipt", "RECETTES", "ID_REC", "INSERT INTO RECETTES (ID_REC, DATE_REC) VALUES (:ID, :D)",
         yesterday, true},
        {"receipt of today", "RECETTES", "ID_REC", "INSERT INTO RECETTES (ID_REC, DATE_REC) VALUES (:ID, :D)",
         today, false},
        {"transfer", "ENTETE_TRANSFERT", "ID_ENTETE",
         "INSERT INTO ENTETE_TRANSFERT (ID_ENTETE, DATE_PIECE) VALUES (:ID, :D)", yesterday, true},
        {"fund transfer", "VIR_FONDS", "ID_VIR", "INSERT INTO VIR_FONDS (ID_VIR, DATE_OPER) VALUES (:ID, :D)",
         yesterday, true},
        {"sales invoice while CLASSE is 0", "ENTETE_SORTIES", "ID_ENT_SORT",
         "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE) VALUES (:ID, 1, "
         ":ID, :D)",
         lastMonth, false},
    };
    // ids[i] is the key of rows[i], and the checks rely on that pairing. The reopened row below is
    // ids[0], so yesterday's settlement must stay first in the table.
    std::vector<int> ids;
    for (const Row& r : rows) {
        ids.push_back(nextId());
        exec(r.insert, {{"ID", ids.back()}, {"D", r.date}});
    }
    // Already closed and reopened rows: a reopened row (0) of yesterday is closed again at the next opening.
    exec("UPDATE REGL_TIERS SET VEROUILLE = 0 WHERE ID_REGL = :ID", {{"ID", ids[0]}});

    // The reopened settlement holds 0 and not null at this point, so the procedure has to close
    // both kinds of open row.
    const LockingReport report = verouiller(*tr, today);
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(locked(rows[i].table, rows[i].key, ids[i]) == 1, rows[i].expectLocked);
    }
    EXPECT_EQ(report.settlements, 1);
    EXPECT_EQ(report.entries, 1);
    EXPECT_EQ(report.importFiles, 1);
    EXPECT_EQ(report.sales, 0);
    // One settlement, one local purchase and one import file, plus one expense, one receipt, one
    // transfer and one fund transfer, make 7. Rows dated today or later, rows without a date or
    // kind, and the sales invoice add nothing.
    EXPECT_EQ(report.total(), 7);
    // A second opening the same day closes nothing more.
    EXPECT_EQ(verouiller(*tr, today).total(), 0);
}

TEST_F(Locking, SalesDocumentsAreClosedOnlyWhenTheSettingsSayClasse1)
{
    // A null CLASSE must behave like 0, so sales are closed only on an explicit 1.
    const struct
    {
        const char* name;
        QVariant classe;
        bool yesterdaysInvoiceLocked;
    } cases[] = {{"CLASSE 0", 0, false}, {"CLASSE null", QVariant(), false}, {"CLASSE 1", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one transaction, so the settings row and the sales of the previous case
        // are removed first; otherwise the key 1 would be inserted again and old invoices could
        // enter the count.
        exec("DELETE FROM PARAMETRES");
        exec("DELETE FROM ENTETE_SORTIES");
        settings(c.classe);
        const int old = sale(1, 1, "00001", yesterday);
        const int current = sale(1, 1, "00002", today);
        const int undated = sale(2, 1, "00001", lastMonth);
        // The document is written with an old date and then loses both its date and its moment, so
        // nothing is left by which it could be closed, even with CLASSE 1.
        exec("UPDATE ENTETE_SORTIES SET DATE_PIECE = NULL, DATETIME_PIECE = NULL WHERE ID_ENT_SORT = :ID",
             {{"ID", undated}});
        const LockingReport r = verouiller(*tr, today);
        EXPECT_EQ(locked("ENTETE_SORTIES", "ID_ENT_SORT", old) == 1, c.yesterdaysInvoiceLocked);
        EXPECT_EQ(locked("ENTETE_SORTIES", "ID_ENT_SORT", current), 0);
        EXPECT_EQ(locked("ENTETE_SORTIES", "ID_ENT_SORT", undated), 0);
        // With CLASSE 1 only yesterday's invoice counts; today's and the undated document stay
        // out.
        EXPECT_EQ(r.sales, c.yesterdaysInvoiceLocked ? 1 : 0);
    }
    // An invalid day must raise an error instead of passing as a run that closed nothing.
    EXPECT_THROW(verouiller(*tr, QDate()), db::DatabaseError);
}
