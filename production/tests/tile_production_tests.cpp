// Tile production: press sheets putting semi-finished tiles into stock, polishing sheets taking them
// by grade and putting graded tiles in, numbered in the series of every production sheet, dated like
// the latest one; each grade's stock read back after "Valider"; refusals leaving nothing stored.
#include "production/tests/sheet_fixture.h"

#include "core/stock/stock_procedures.h"
#include "production/consumption_generator.h"
#include "production/production_list.h"
#include "production/tile_production.h"

namespace vorta::production::test {

namespace {

// Depot 2 holds the semi-finished tiles, depot 1 the polished ones.
constexpr int kSemiDepot = 2;
constexpr int kFinishedDepot = 1;

struct TileRow
{
    int article = 1;
    double quantity = 0;
    QString grade; // empty: none chosen
};

} // namespace

class TileProduction : public ProductionSheetTest
{
protected:
    // A sheet of `stage` added through its list and entry as the screens do: its output lines, and for
    // polishing the tiles it takes from depot 2, then "Valider". True when it was stored.
    bool addSheet(int stage, const std::vector<TileRow>& outputs, const std::vector<TileRow>& inputs = {},
                  const std::function<void(TileSheetEntry&)>& before = {})
    {
        openTileSheets(*dm, stage, QDate(2026, 1, 1), QDate(2026, 12, 31));
        TileSheetList list(*dm, ui, clock, stage, {});
        bool stored = false;
        list.add([&] {
            TileSheetEntry e(*dm, ui, {stage, true, guard.get()});
            try {
                fill(e, outputs, inputs);
                if (before)
                    before(e);
                stored = e.save().ok;
            } catch (const std::exception& failure) {
                // What the screen's guard shows: a line refused as it is posted.
                ui.messages << QString::fromUtf8(failure.what());
            }
            if (!stored)
                e.cancel();
        });
        closeTileSheets(*dm);
        return stored;
    }

    void fill(TileSheetEntry& e, const std::vector<TileRow>& outputs, const std::vector<TileRow>& inputs)
    {
        data::Dataset& h = e.header();
        if (!h.isEditing())
            h.edit();
        h.field("ID_MAGAZIN").setValue(e.polishing() ? kFinishedDepot : kSemiDepot);
        e.outputsEnter();
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            data::Dataset& out = e.outputs();
            if (i > 0)
                out.append();
            if (!e.polishing())
                EXPECT_EQ(out.field("REF_ENTREE").asString(), "SEMI FINI");
            out.field("ID_ARTICLE").setValue(outputs[i].article);
            out.field("QUANTITE").setValue(outputs[i].quantity);
            if (e.polishing())
                out.field("REF_ENTREE").setValue(outputs[i].grade);
        }
        e.outputsLeft();
        if (!e.polishing())
            return;
        data::Dataset& c = e.consumption();
        c.edit();
        c.field("ID_MAGAZIN").setValue(kSemiDepot);
        e.inputsEnter();
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            data::Dataset& in = e.inputs();
            if (i > 0)
                in.append();
            in.field("ID_ARTICLE").setValue(inputs[i].article);
            in.field("QUANTITE").setValue(inputs[i].quantity);
            in.field("REF_ENTREE").setValue(inputs[i].grade);
        }
        e.inputsLeft();
    }

    double gradeStock(const char* grade, int depot, int article = 1)
    {
        return stock::stockAtForEntry(dm->TR_VORTA, QString::fromUtf8(grade), article, depot,
                                      QDate(2026, 12, 31));
    }
    qint64 count(const QString& sql) { return value(sql).toLongLong(); }
    qint64 storedRows()
    {
        return count("SELECT (SELECT COUNT(*) FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 3) + "
                     "(SELECT COUNT(*) FROM ENTREES WHERE NATURE_ENTREE = 3) + "
                     "(SELECT COUNT(*) FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 4) + "
                     "(SELECT COUNT(*) FROM SORTIES WHERE NATURE_SORTIE = 4) FROM RDB$DATABASE");
    }
};

// A press sheet's tiles enter the semi-finished depot as "SEMI FINI"; a polishing sheet takes them
// from there (its consumption numbered in the consumptions' series, on the sheet's day, naming the
// sheet) and puts each grade into the finished depot.
TEST_F(TileProduction, PressThenPolishingMovesEachGradesStock)
{
    ASSERT_TRUE(addSheet(kTilePress, {{1, 40}, {3, 5}})) << ui.messages.join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(gradeStock("SEMI FINI", kSemiDepot), 40);
    EXPECT_DOUBLE_EQ(gradeStock("SEMI FINI", kSemiDepot, 3), 5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 4"), 0);

    ASSERT_TRUE(addSheet(kTilePolishing, {{1, 30, "1ER CHOIX"}, {1, 4, "2EME CHOIX"}, {1, 2, "CASSE"}},
                         {{1, 36, "SEMI FINI"}}))
        << ui.messages.join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(gradeStock("SEMI FINI", kSemiDepot), 4);
    EXPECT_DOUBLE_EQ(gradeStock("1ER CHOIX", kFinishedDepot), 30);
    EXPECT_DOUBLE_EQ(gradeStock("2EME CHOIX", kFinishedDepot), 4);
    EXPECT_DOUBLE_EQ(gradeStock("CASSE", kFinishedDepot), 2);
    // The finished depot's untracked opening stock is untouched.
    EXPECT_DOUBLE_EQ(stock::stockAt(dm->TR_VORTA, 1, kFinishedDepot, QDate(2026, 12, 31)), 136);

    const QVariant polishing = value("SELECT ID_ENT_ENT FROM ENTETE_ENTREES WHERE TYPE_PRODUCTION = 5");
    const QVariantMap sheet{{"S", polishing}};
    EXPECT_EQ(value("SELECT NUM_PIECE FROM ENTETE_SORTIES WHERE ID_FP = :S AND NATURE_SORTIE = 4", sheet)
                  .toString()
                  .trimmed(),
              "1");
    EXPECT_EQ(value("SELECT DATE_PIECE FROM ENTETE_SORTIES WHERE ID_FP = :S", sheet).toDate(), clock.today());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SORTIES WHERE ID_FP = %1 AND ID_MAGAZIN = 2 "
                                   "AND DATE_PIECE = DATE '2026-03-14'")
                        .arg(polishing.toInt())),
              1);
    // Both sheets were committed, numbered one after the other, NUM_DOS with NUM_FACT.
    EXPECT_EQ(
        committed("SELECT LIST(TRIM(NUM_FACT) || '/' || TRIM(NUM_DOS) || '/' || TYPE_PRODUCTION || '/' || "
                  "LOCKED, ' ') FROM (SELECT * FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 3 "
                  "ORDER BY ID_ENT_ENT)")
            .toString(),
        "1/1/4/1 2/2/5/1");
}

// The number follows every production sheet of the year (1 for the first), the date the latest one.
TEST_F(TileProduction, ASheetIsNumberedAfterEveryProductionSheetAndDatedLikeTheLatest)
{
    struct Case
    {
        const char* name;
        const char* earlier; // a transformation sheet stored before, "number date"; empty: none
        const char* number;
        QDate date;
    };
    const Case cases[] = {
        {"first of the year", "", "1", QDate(2026, 3, 14)},
        {"after a transformation sheet", "7 2026-03-02", "8", QDate(2026, 3, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM ENTREES WHERE NATURE_ENTREE = 3");
        exec("DELETE FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 3");
        if (*c.earlier) {
            const QStringList parts = QString::fromLatin1(c.earlier).split(' ');
            exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NATURE_ENTREE, NUM_FACT, NUM_DOS, DATE_FACT, "
                 "TYPE_PRODUCTION, ID_FOURN, ID_MAGAZIN, STOCKER, LOCKED) VALUES "
                 "(GEN_ID(ENTETE_ENTREES_ID_ENT_ENT_GEN, 1), "
                 "3, :N, :N, :D, 2, -1, 1, 1, 1)",
                 {{"N", parts[0]}, {"D", QDate::fromString(parts[1], Qt::ISODate)}});
        }
        dm->TR_VORTA.commitRetaining();
        ASSERT_TRUE(addSheet(kTilePress, {{1, 1}})) << ui.messages.join(" | ").toStdString();
        const QVariantMap q{{"T", kTilePress}};
        EXPECT_EQ(value("SELECT TRIM(NUM_FACT) FROM ENTETE_ENTREES WHERE TYPE_PRODUCTION = :T", q).toString(),
                  c.number);
        EXPECT_EQ(value("SELECT DATE_FACT FROM ENTETE_ENTREES WHERE TYPE_PRODUCTION = :T", q).toDate(),
                  c.date);
        EXPECT_EQ(value("SELECT DATE_SAISIE FROM ENTETE_ENTREES WHERE TYPE_PRODUCTION = :T", q).toDate(),
                  clock.today());
    }
}

// What "Valider" refuses on a polishing sheet: it says why and nothing of the sheet stays stored.
TEST_F(TileProduction, ARefusedPolishingSheetLeavesNothing)
{
    ASSERT_TRUE(addSheet(kTilePress, {{1, 10}}));
    const qint64 before = storedRows();
    struct Case
    {
        const char* name;
        std::vector<TileRow> outputs, inputs;
        bool inputDepot;
        const char* said;
    };
    const Case cases[] = {
        {"output without its grade",
         {{1, 5, ""}},
         {{1, 5, "SEMI FINI"}},
         true,
         "Veuillez choisir la qualité de Carreau 30x30 (1ER CHOIX, 2EME CHOIX, CASSE)."},
        {"a first-choice tile taken for polishing",
         {{1, 5, "1ER CHOIX"}},
         {{1, 5, "1ER CHOIX"}},
         true,
         "Veuillez choisir la qualité de Carreau 30x30 (SEMI FINI, 2EME CHOIX, CASSE)."},
        {"more semi-finished tiles than the press made",
         {{1, 12, "1ER CHOIX"}},
         {{1, 12, "SEMI FINI"}},
         true,
         "Quantité insuffisante en stock"},
        {"second-choice tiles the depot never had",
         {{1, 1, "CASSE"}},
         {{1, 1, "2EME CHOIX"}},
         true,
         "Stock insuffisant de Carreau 30x30 en 2EME CHOIX : 0 disponible(s) le 14/03/2026."},
        {"no semi-finished depot",
         {{1, 5, "1ER CHOIX"}},
         {{1, 5, "SEMI FINI"}},
         false,
         "Veuillez choisir le dépôt semi fini d'où sortent les carreaux."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        const bool stored = addSheet(kTilePolishing, c.outputs, c.inputs, [&](TileSheetEntry& e) {
            if (!c.inputDepot)
                e.consumption().field("ID_MAGAZIN").setValue(QVariant());
        });
        EXPECT_FALSE(stored);
        EXPECT_TRUE(ui.messages.join(" | ").contains(QString::fromUtf8(c.said)))
            << ui.messages.join(" | ").toStdString();
        EXPECT_EQ(storedRows(), before);
        EXPECT_DOUBLE_EQ(gradeStock("SEMI FINI", kSemiDepot), 10);
    }
}

// A polishing sheet that took nothing keeps no empty consumption; one given up after its tiles were
// typed leaves nothing, and its number is drawn again.
TEST_F(TileProduction, AnEmptyConsumptionIsDroppedAndAGivenUpSheetLeavesNothing)
{
    ASSERT_TRUE(addSheet(kTilePress, {{1, 10}}));
    const qint64 before = storedRows();
    openTileSheets(*dm, kTilePolishing, QDate(2026, 1, 1), QDate(2026, 12, 31));
    {
        TileSheetList list(*dm, ui, clock, kTilePolishing, {});
        list.add([&] {
            TileSheetEntry e(*dm, ui, {kTilePolishing, true, guard.get()});
            fill(e, {{1, 3, "1ER CHOIX"}}, {{1, 3, "SEMI FINI"}});
            EXPECT_EQ(count("SELECT COUNT(*) FROM SORTIES WHERE NATURE_SORTIE = 4"), 1);
            e.cancel();
        });
    }
    closeTileSheets(*dm);
    EXPECT_EQ(storedRows(), before);
    EXPECT_DOUBLE_EQ(gradeStock("SEMI FINI", kSemiDepot), 10);

    ASSERT_TRUE(addSheet(kTilePolishing, {{1, 2, "CASSE"}})) << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 4"), 0);
    EXPECT_EQ(value("SELECT TRIM(NUM_FACT) FROM ENTETE_ENTREES WHERE TYPE_PRODUCTION = 5").toString(), "2");
}

// A polishing sheet moved to another day keeps its consumption: it leaves stock on the new day, and
// deleting the sheet from its list takes it along.
TEST_F(TileProduction, AConsumptionFollowsItsSheetsNewDateAndGoesWithIt)
{
    ASSERT_TRUE(addSheet(kTilePress, {{1, 10}}));
    ASSERT_TRUE(addSheet(kTilePolishing, {{1, 6, "1ER CHOIX"}}, {{1, 6, "SEMI FINI"}}));
    openTileSheets(*dm, kTilePolishing, QDate(2026, 1, 1), QDate(2026, 12, 31));
    TileSheetList list(*dm, ui, clock, kTilePolishing, {});
    ASSERT_TRUE(list.doubleClick(true)); // unlocked
    ASSERT_TRUE(list.modify([&] {
        TileSheetEntry e(*dm, ui, {kTilePolishing, false, guard.get()});
        e.header().field("DATE_FACT").setValue(QDate(2026, 3, 20));
        ASSERT_TRUE(e.save().ok) << ui.messages.join(" | ").toStdString();
    }));
    EXPECT_EQ(value("SELECT LIST(DISTINCT DATE_PIECE) FROM SORTIES WHERE NATURE_SORTIE = 4").toString(),
              "2026-03-20");
    EXPECT_EQ(value("SELECT DATE_PIECE FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 4").toDate(),
              QDate(2026, 3, 20));
    EXPECT_EQ(value("SELECT LOCKED FROM ENTETE_ENTREES WHERE TYPE_PRODUCTION = 5").toInt(), 1);

    ASSERT_TRUE(list.doubleClick(true));
    ASSERT_TRUE(list.remove());
    closeTileSheets(*dm);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 4").toInt(), 0);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM SORTIES WHERE NATURE_SORTIE = 4").toInt(), 0);
    EXPECT_DOUBLE_EQ(gradeStock("SEMI FINI", kSemiDepot), 10);
    EXPECT_DOUBLE_EQ(gradeStock("1ER CHOIX", kFinishedDepot), 0);
}

// The quantity of a tile taken for polishing, left: more than its grade holds in the semi-finished
// depot is said at once and the quantity goes back; what the grade holds passes.
TEST_F(TileProduction, AnInputQuantityBeyondItsGradesStockIsRefusedWhenLeft)
{
    ASSERT_TRUE(addSheet(kTilePress, {{1, 10}}));
    openTileSheets(*dm, kTilePolishing, QDate(2026, 1, 1), QDate(2026, 12, 31));
    TileSheetList list(*dm, ui, clock, kTilePolishing, {});
    list.add([&] {
        TileSheetEntry e(*dm, ui, {kTilePolishing, true, guard.get()});
        data::Dataset& c = e.consumption();
        c.edit();
        c.field("ID_MAGAZIN").setValue(kSemiDepot);
        e.inputsEnter();
        data::Dataset& in = e.inputs();
        in.field("ID_ARTICLE").setValue(1);
        struct Case
        {
            const char* grade;
            double quantity;
            bool accepted;
        };
        const Case cases[] = {{"SEMI FINI", 10, true}, {"SEMI FINI", 10.5, false}, {"2EME CHOIX", 1, false}};
        for (const Case& k : cases) {
            SCOPED_TRACE(k.grade);
            ui.messages.clear();
            in.field("REF_ENTREE").setValue(QString::fromUtf8(k.grade));
            in.field("QUANTITE").setValue(k.quantity);
            EXPECT_EQ(e.inputQuantityLeft().ok, k.accepted) << ui.messages.join(" | ").toStdString();
            if (!k.accepted) {
                EXPECT_DOUBLE_EQ(in.field("QUANTITE").asDouble(), 0);
                EXPECT_TRUE(ui.messages.join(" | ").startsWith("Stock insuffisant de Carreau 30x30 en"));
            }
        }
        e.cancel();
    });
    closeTileSheets(*dm);
}

// A polishing sheet's consumption is written as every production sheet's is (the consumption generator's
// header: no customer, out of stock, into the receivable, nil totals, the sheet's user and day), and
// numbered in the consumptions' own series as plain digits, one sheet after the other.
TEST_F(TileProduction, APolishingConsumptionIsWrittenAsEveryProductionSheetsIs)
{
    ASSERT_TRUE(addSheet(kTilePress, {{1, 20}}));
    ASSERT_TRUE(addSheet(kTilePolishing, {{1, 6, "1ER CHOIX"}}, {{1, 6, "SEMI FINI"}}))
        << ui.messages.join(" | ").toStdString();
    ASSERT_TRUE(addSheet(kTilePolishing, {{1, 4, "2EME CHOIX"}}, {{1, 4, "SEMI FINI"}}))
        << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(value("SELECT LIST(TRIM(NUM_PIECE), ' ') FROM (SELECT NUM_PIECE FROM ENTETE_SORTIES "
                    "WHERE NATURE_SORTIE = 4 ORDER BY ID_ENT_SORT)")
                  .toString(),
              "1 2");

    const QVariant sheet = value("SELECT MIN(ID_ENT_ENT) FROM ENTETE_ENTREES WHERE TYPE_PRODUCTION = 5");
    const QVariant tiles = value("SELECT MIN(ID_ENT_SORT) FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 4");
    const qint64 generated = insertConsumptionHeader(
        dm->TR_VORTA, sheet, QStringLiteral("9"), clock.today(), kSemiDepot,
        value("SELECT UTILISATEUR FROM ENTETE_ENTREES WHERE ID_ENT_ENT = :S", {{"S", sheet}}).toString());
    const QString shape = QStringLiteral(
        "SELECT ID_CLIENT || '/' || NATURE_SORTIE || '/' || ID_FP || '/' || DESTOCKER || '/' || "
        "AJOUTER_CREANCE || '/' || F_POSE || '/' || REGLEE || '/' || CESSION || '/' || "
        "COALESCE(UTILISATEUR, '-') || '/' || COALESCE(TOTAL_CONSOMMATION, -1) || '/' || "
        "COALESCE(TOTAL_HT_AVANT_REMISE, -1) || '/' || DATE_PIECE || '/' || CAST(DATETIME_PIECE AS DATE) "
        "FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :ID");
    EXPECT_EQ(value(shape, {{"ID", tiles}}).toString(), value(shape, {{"ID", generated}}).toString());
}

} // namespace vorta::production::test
