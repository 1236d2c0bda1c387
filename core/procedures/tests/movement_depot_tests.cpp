// Stock leaves and enters named depots only: the database itself refuses a movement without its depot,
// whichever program or import writes it, on a new company file and on one brought up to date.
#include "company_db.h"
#include "core/db/savepoint.h"
#include "core/procedures/update_scripts.h"

using namespace vorta;
using namespace vorta::procedures;

namespace {

// Gives every test one header per kind of movement, so that a refused line is refused for its
// depot and not for want of a header.
class MovementDepot : public test::CompanyDb
{
protected:
    void SetUp() override
    {
        CompanyDb::SetUp();
        // The headers do have depots, yet the lines below that lack their own are refused: a
        // header's depot does not stand in for the line's.
        exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, ID_MAGAZIN) "
             "VALUES (1, 2, '00001', 1)");
        exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, ID_MAGAZIN) VALUES (1, 2, 1)");
        exec("INSERT INTO ENTETE_TRANSFERT (ID_ENTETE, NUM_PIECE, ID_MAGAZIN_1, ID_MAGAZIN_2, SORTIE_STOCK, "
             "ENTREE_STOCK) VALUES (1, 1, 1, 2, 1, 1)");
    }

    // Runs a write and says what the database answered: "" when it took it, else the exception's name.
    std::string refusalOf(const QString& sql)
    {
        // The savepoint confines a failed write: rolling back to it leaves the transaction usable,
        // with the earlier writes still there. A write that is taken stays in the transaction, and
        // later statements may count on its row.
        db::Savepoint savepoint(*tr, QStringLiteral("ONE_WRITE"));
        try {
            exec(sql);
        } catch (const db::DatabaseError& e) {
            savepoint.rollback();
            savepoint.release();
            // Only an exception declared in the database gives its bare name. Any other error gets
            // the "other: " prefix, so a key or syntax error matches neither expected answer and
            // fails the test.
            if (e.category() == db::ErrorCategory::UserException)
                return e.exceptionName().toStdString();
            return std::string("other: ") + e.what();
        }
        savepoint.release();
        return {};
    }
};

// One statement to try, the label shown when it fails, and whether the database must refuse it.
struct Write
{
    const char* what;
    const char* sql;
    bool refused;
};

// The order matters: the two updates at the end work on rows 11 and 12, which earlier inserts
// leave behind. Without those rows they would change nothing and come back as taken. A depot is
// needed once a line moves stock (DESTOCKER or STOCKER at 1, or an opening quantity other than 0),
// and a transfer line needs both of its depots.
const Write kWrites[] = {
    {"a delivery-note line without its depot",
     "INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, QUANTITE, DESTOCKER, DATE_PIECE) "
     "VALUES (10, 1, 2, 1, 20, 1, '2026-03-01')",
     true},
    {"the same line in its depot",
     "INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, QUANTITE, DESTOCKER, DATE_PIECE, "
     "ID_MAGAZIN) VALUES (11, 1, 2, 1, 20, 1, '2026-03-01', 1)",
     false},
    {"an invoice line copied from a note, taking no stock",
     "INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, QUANTITE, DESTOCKER, DATE_PIECE) "
     "VALUES (12, 1, 1, 1, 20, 0, '2026-03-01')",
     false},
    {"a purchase line stocked without its depot",
     "INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, ID_ARTICLE, QUANTITE, STOCKER, DATE_ENTREE) "
     "VALUES (10, 1, 2, 1, 5, 1, '2026-03-01')",
     true},
    {"a purchase line not stocked",
     "INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE, NATURE_ENTREE, ID_ARTICLE, QUANTITE, STOCKER, DATE_ENTREE) "
     "VALUES (11, 1, 2, 1, 5, 0, '2026-03-01')",
     false},
    {"an opening-stock row without its depot",
     "INSERT INTO INVENTAIRE (ID_INVENTAIRE, ID_ARTICLE, QUANTITE, DATE_INVENTAIRE) "
     "VALUES (10, 1, 7, '2026-01-01')",
     true},
    {"an opening-stock row of nothing",
     "INSERT INTO INVENTAIRE (ID_INVENTAIRE, ID_ARTICLE, QUANTITE, DATE_INVENTAIRE) "
     "VALUES (11, 1, 0, '2026-01-01')",
     false},
    {"a transfer line without the depot it leaves",
     "INSERT INTO LIGNES_TRANSFERT (ID_LIGNE, ID_ENTETE, ID_ARTICLE, QUANTITE, DATE_PIECE, ID_MAGAZIN_2) "
     "VALUES (10, 1, 1, 3, '2026-03-01', 2)",
     true},
    {"a transfer line without the depot it enters",
     "INSERT INTO LIGNES_TRANSFERT (ID_LIGNE, ID_ENTETE, ID_ARTICLE, QUANTITE, DATE_PIECE, ID_MAGAZIN_1) "
     "VALUES (11, 1, 1, 3, '2026-03-01', 1)",
     true},
    {"a transfer line between its depots",
     "INSERT INTO LIGNES_TRANSFERT (ID_LIGNE, ID_ENTETE, ID_ARTICLE, QUANTITE, DATE_PIECE, ID_MAGAZIN_1, "
     "ID_MAGAZIN_2) VALUES (12, 1, 1, 3, '2026-03-01', 1, 2)",
     false},
    {"a stocked line losing its depot", "UPDATE SORTIES SET ID_MAGAZIN = NULL WHERE ID_SORTIE = 11", true},
    {"a line that took no stock starting to", "UPDATE SORTIES SET DESTOCKER = 1 WHERE ID_SORTIE = 12", true},
};

} // namespace

TEST_F(MovementDepot, AMovementWithoutItsDepotIsRefused)
{
    for (const Write& w : kWrites) {
        SCOPED_TRACE(w.what);
        EXPECT_EQ(refusalOf(QString::fromUtf8(w.sql)), w.refused ? "DEPOT_OBLIGATOIRE" : "");
    }
    // The refusal says what is missing, in French.
    try {
        // Run directly, since refusalOf keeps only the exception's name and drops its text. Row 10
        // was refused above, so its id is still free and cannot cause another error.
        exec(QString::fromUtf8(kWrites[0].sql));
        FAIL() << "taken";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8("Mouvement de stock sans dépôt"))) << e.what();
    }
}

// A file of an earlier version, whose movements were stored without a depot, is brought up to date: its
// old rows still change as before, a new movement without a depot is refused.
TEST_F(MovementDepot, TheUpdateRefusesNewMovementsWithoutDepotAndKeepsOldRowsWorking)
{
    // Without these triggers the file accepts movements that have no depot, as an older one did.
    for (const char* trigger :
         {"DEPOT_SORTIES", "DEPOT_ENTREES", "DEPOT_INVENTAIRE", "DEPOT_LIGNES_TRANSFERT"})
        exec(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(trigger)));
    // The drops take effect at the commit, so it has to come before the inserts. Retaining keeps
    // `tr` open for the statements that follow.
    tr->commitRetaining();
    exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, QUANTITE, DESTOCKER, "
         "DATE_PIECE) "
         "VALUES (20, 1, 2, 1, 20, 1, '2026-03-01')");
    exec("INSERT INTO INVENTAIRE (ID_INVENTAIRE, ID_ARTICLE, QUANTITE, DATE_INVENTAIRE) "
         "VALUES (20, 1, 7, '2026-01-01')");
    // The old rows are committed before the scripts run, so the update meets them as data already
    // stored.
    tr->commitRetaining();

    const UpdateReport report = runUpdateScripts(*tr, UpdateScripts::load(test::runtimeDir()));
    ASSERT_TRUE(report.ok());
    // Row 20 takes stock and has no depot, and its quantity may still go from 20 to 24. On update,
    // what is refused is losing a depot or starting to take stock without one, as the last two
    // entries of kWrites show.
    EXPECT_EQ(refusalOf("UPDATE SORTIES SET PRIX_UNITAIRE = 12, QUANTITE = 24 WHERE ID_SORTIE = 20"), "");
    EXPECT_EQ(refusalOf("UPDATE INVENTAIRE SET COUT = 3 WHERE ID_INVENTAIRE = 20"), "");
    // The same line as row 20 under a new id. This refusal proves that the scripts brought the
    // trigger back; the accepted updates above would also pass with no trigger at all.
    EXPECT_EQ(refusalOf("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, QUANTITE, "
                        "DESTOCKER, DATE_PIECE) VALUES (21, 1, 2, 1, 20, 1, '2026-03-01')"),
              "DEPOT_OBLIGATOIRE");
    EXPECT_EQ(refusalOf("INSERT INTO INVENTAIRE (ID_INVENTAIRE, ID_ARTICLE, QUANTITE, DATE_INVENTAIRE) "
                        "VALUES (21, 1, 7, '2026-01-01')"),
              "DEPOT_OBLIGATOIRE");
}
