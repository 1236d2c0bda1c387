// The production sheet list on the test company: each variant's own sheets, the consumption following
// the focused sheet, "Ajouter" (the production supplier, the number under the series lock, the sheet's
// consumption header), a new sheet given up, deletion with the consumption and the lock column.
#include "production_fixture.h"

#include "core/db/database_error.h"
#include "documents/document_data.h"
#include "documents/document_life.h"

namespace vorta::production::test {

namespace {

QStringList numbersOf(data::Dataset& d)
{
    QStringList out;
    d.fetchAll();
    for (int r = 0; r < d.recordCount(); ++r)
        out << d.valueAt(r, d.field("NUM_FACT").index()).toString();
    out.sort();
    return out;
}

} // namespace

// Each list shows the sheets of its own variant only, whatever its filter row says.
TEST_F(ProductionTest, EachVariantsListShowsItsOwnSheetsAlsoUnderAFilter)
{
    store({kBiscuitFactory, "1"});
    store({kBiscuitFactory, "2"});
    store({kTransformation, "3"});
    store({4, "4"}); // a tile press sheet: no list of these
    struct Case
    {
        int type;
        std::vector<data::FilterCondition> filter;
        QStringList shown;
    } cases[] = {
        {kBiscuitFactory, {}, {"1", "2"}},
        {kTransformation, {}, {"3"}},
        {kBiscuitFactory, {{"NUM_FACT", data::FilterCondition::GreaterOrEqual, "2"}}, {"2"}},
        {kTransformation, {{"NUM_FACT", data::FilterCondition::GreaterOrEqual, "2"}}, {"3"}},
        {kTransformation, {{"NUM_FACT", data::FilterCondition::Contains, "4"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        auto l = list(c.type);
        if (!c.filter.empty())
            l->setGridFilter(c.filter);
        EXPECT_EQ(numbersOf(l->documents()).join(",").toStdString(), c.shown.join(",").toStdString());
        l->close();
        closeProductionSheets(*dm);
    }
}

// The product and consumption grids follow the focused sheet; a consumption is looked for among the
// exits of kind 4 dated on the sheet's own date.
TEST_F(ProductionTest, TheConsumptionFollowsTheFocusedSheet)
{
    const int a = store(
        {kTransformation, "1", QDate(2026, 3, 1), {{1, 10, m("100")}}, {{20, 4, m("50")}, {21, 2, m("5")}}});
    const int b = store({kTransformation, "2", QDate(2026, 3, 2), {{3, 5, m("80")}}, {}, false});
    const int c = store({kTransformation,
                         "3",
                         QDate(2026, 3, 3),
                         {{1, 1, m("100")}},
                         {{20, 1, m("50")}},
                         true,
                         QDate(2026, 3, 4)});
    auto l = list(kTransformation);
    struct Case
    {
        int sheet;
        int products;
        int consumed; // -1: no consumption, SORTIES closed
    } cases[] = {{a, 1, 2}, {b, 1, -1}, {c, 1, -1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sheet);
        ASSERT_TRUE(l->documents().locate("ID_ENT_ENT", k.sheet));
        l->documentFocused();
        dm->ENTREES().fetchAll();
        EXPECT_EQ(dm->ENTREES().recordCount(), k.products);
        if (k.consumed < 0) {
            EXPECT_FALSE(dm->SORTIES().isActive());
            EXPECT_TRUE(l->focusedConsumption().isNull());
        } else {
            ASSERT_TRUE(dm->SORTIES().isActive());
            dm->SORTIES().fetchAll();
            EXPECT_EQ(dm->SORTIES().recordCount(), k.consumed);
        }
    }
}

// "Ajouter" creates the production supplier when the company file lacks it, once, and keeps the one
// it has.
TEST_F(ProductionTest, AjouterCreatesTheProductionSupplierOnce)
{
    struct Case
    {
        bool present;
        const char* code;
    } cases[] = {{true, "F0000"}, {false, "CFP00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        if (!c.present) {
            exec("DELETE FROM CLIENTS WHERE ID_CLIENT = -1");
            dm->TR_VORTA.commitRetaining();
        }
        auto l = list(kTransformation);
        for (int n = 0; n < 2; ++n)
            l->add([] {});
        EXPECT_EQ(
            vorta::test::committedValue(copies.company, "SELECT COUNT(*) FROM CLIENTS WHERE ID_CLIENT = -1")
                .toInt(),
            1);
        EXPECT_EQ(value("SELECT CODE FROM CLIENTS WHERE ID_CLIENT = -1").toString(), c.code);
        EXPECT_EQ(value("SELECT CLIENT FROM CLIENTS WHERE ID_CLIENT = -1").toInt(), 0);
        l->close();
        closeProductionSheets(*dm);
    }
}

// Without both production depots in the settings, "Ajouter" says so and creates nothing.
TEST_F(ProductionTest, AjouterWithoutTheProductionDepotsCreatesNothing)
{
    for (const char* column : {"ID_DEPOT_PF", "ID_DEPOT_MT"}) {
        SCOPED_TRACE(column);
        exec("UPDATE PARAMETRES SET ID_DEPOT_PF = 1, ID_DEPOT_MT = 2");
        exec(QStringLiteral("UPDATE PARAMETRES SET %1 = NULL").arg(QLatin1String(column)));
        dm->TR_VORTA.commitRetaining();
        dm->PARAMETRES().close();
        dm->PARAMETRES().open();
        ui.messages.clear();
        bool shown = false;
        list(kTransformation)->add([&] { shown = true; });
        EXPECT_FALSE(shown);
        EXPECT_EQ(ui.messages.join("|").toStdString(), production_texts::kDepotsMissing);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 3"), 0);
        closeProductionSheets(*dm);
    }
}

// What "Ajouter" hands the entry screen: the sheet numbered after the kind's highest number, stored
// locked for the production supplier in the finished-products depot, its (empty) product lines open,
// and its consumption header of kind 4 in the materials depot.
TEST_F(ProductionTest, AjouterNumbersTheSheetAndGivesItsConsumptionHeader)
{
    store({kBiscuitFactory, "7"});
    auto l = list(kTransformation);
    QVariantMap seen;
    l->add([&] {
        data::Dataset& h = dm->ENTET_ENTREES();
        data::Dataset& c = dm->ENTET_SORTIES();
        for (const char* f : {"NUM_FACT", "ID_FOURN", "ID_MAGAZIN", "TYPE_PRODUCTION", "LOCKED",
                              "NATURE_ENTREE", "DATE_FACT", "STOCKER", "AJOUTER_DETTES"})
            seen.insert(f, h.field(f).value());
        seen.insert("lines", dm->ENTREES().isActive() && dm->ENTREES().isEmpty());
        seen.insert("C.NUM_PIECE", c.field("NUM_PIECE").value());
        seen.insert("C.ID_FP", c.field("ID_FP").value() == h.field("ID_ENT_ENT").value());
        seen.insert("C.NATURE_SORTIE", c.field("NATURE_SORTIE").value());
        seen.insert("C.ID_MAGAZIN", c.field("ID_MAGAZIN").value());
        seen.insert("C.ID_CLIENT", c.field("ID_CLIENT").value());
        seen.insert("C.DATE_PIECE", c.field("DATE_PIECE").value());
        seen.insert("committed",
                    vorta::test::committedValue(copies.company,
                                                "SELECT NUM_FACT FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 3 "
                                                "AND TYPE_PRODUCTION = 2"));
    });
    const QVariantMap expected{{"NUM_FACT", "8"},
                               {"ID_FOURN", -1},
                               {"ID_MAGAZIN", 1},
                               {"TYPE_PRODUCTION", 2},
                               {"LOCKED", 1},
                               {"NATURE_ENTREE", 3},
                               {"DATE_FACT", QDate(2026, 3, 14)},
                               {"STOCKER", 1},
                               {"AJOUTER_DETTES", 0},
                               {"lines", true},
                               {"C.NUM_PIECE", "8"},
                               {"C.ID_FP", true},
                               {"C.NATURE_SORTIE", 4},
                               {"C.ID_MAGAZIN", 2},
                               {"C.ID_CLIENT", -1},
                               {"C.DATE_PIECE", QDate(2026, 3, 14)},
                               {"committed", "8"}};
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(seen.value(it.key()).toString().toStdString(), it.value().toString().toStdString())
            << it.key().toStdString();
}

// Two workstations adding a sheet at once: the second draws its number while the first types its
// sheet and gets the next one; the first's number, given up, is drawn again afterwards.
TEST_F(ProductionTest, TwoWorkstationsAddingAtOnceDrawConsecutiveNumbers)
{
    auto other = vorta::test::openDataModule(copies);
    rules::SalesRulesDeps deps;
    deps.clock = &clock;
    rules::installSalesLineRules(*other, deps);
    rules::installSalesHeaderRules(*other, deps);
    stock::installEntryDocumentRules(*other, {&clock, [] { return QStringLiteral("SAID"); }});
    other->PARAMETRES().open();
    other->MAGAZINS().open();
    auto here = list(kTransformation);
    QString drawnHere, drawnThere, drawnAfter;
    here->add([&] {
        documents::EntryStay stay(*dm, productionSchema(), true);
        drawnHere = dm->ENTET_ENTREES().field("NUM_FACT").asString();
        openProductionSheets(*other, kBiscuitFactory, QDate(2026, 1, 1), QDate(2026, 12, 31));
        ProductionList there(*other, ui, clock, kBiscuitFactory, {});
        there.add([&] {
            drawnThere = other->ENTET_ENTREES().field("NUM_FACT").asString();
            data::Dataset& line = other->ENTREES();
            line.append();
            line.field("ID_ARTICLE").setValue(1);
            line.field("QUANTITE").setValue(5.0);
            line.post();
            other->ENTET_ENTREES().post();
            other->TR_VORTA.commitRetaining();
        });
        stay.giveUp();
    });
    here->add([&] { drawnAfter = dm->ENTET_ENTREES().field("NUM_FACT").asString(); });
    EXPECT_EQ(drawnHere, "1");
    EXPECT_EQ(drawnThere, "2");
    EXPECT_EQ(drawnAfter, "3");
}

// A new sheet given up leaves nothing: neither the sheet, its product line nor its consumption, and
// its number is drawn again by the next "Ajouter".
TEST_F(ProductionTest, ASheetGivenUpLeavesNothingAndItsNumberIsDrawnAgain)
{
    auto l = list(kBiscuitFactory);
    QStringList numbers;
    for (int n = 0; n < 2; ++n)
        l->add([&] {
            documents::EntryStay stay(*dm, productionSchema(), true);
            numbers << dm->ENTET_ENTREES().field("NUM_FACT").asString();
            dm->ENTREES().append();
            dm->ENTREES().field("ID_ARTICLE").setValue(1);
            dm->ENTREES().field("QUANTITE").setValue(3.0);
            dm->ENTREES().post();
            stay.giveUp();
        });
    EXPECT_EQ(numbers.join(",").toStdString(), "1,1");
    for (const char* sql : {"SELECT COUNT(*) FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 3",
                            "SELECT COUNT(*) FROM ENTREES WHERE NATURE_ENTREE = 3",
                            "SELECT COUNT(*) FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 4"}) {
        EXPECT_EQ(count(sql), 0) << sql;
        EXPECT_EQ(vorta::test::committedValue(copies.company, sql).toInt(), 0) << sql;
    }
}

// "Modifier" hands the entry screen the sheet with its consumption header current and its lines open,
// and leaves the sheet locked again whatever the screen did; a locked sheet is not changed.
TEST_F(ProductionTest, ModifierGivesTheSheetWithItsConsumptionAndLocksItAgain)
{
    const int sheet = store({kTransformation,
                             "1",
                             QDate(2026, 3, 1),
                             {{1, 10, m("100")}},
                             {{20, 4, m("50")}, {21, 2, m("5")}},
                             true,
                             {},
                             0});
    const int locked =
        store({kTransformation, "2", QDate(2026, 3, 2), {{1, 1, m("100")}}, {{20, 1, m("50")}}});
    auto l = list(kTransformation);
    ASSERT_TRUE(l->documents().locate("ID_ENT_ENT", locked));
    bool shown = false;
    EXPECT_FALSE(l->modify([&] { shown = true; }));
    EXPECT_FALSE(shown);
    ASSERT_TRUE(l->documents().locate("ID_ENT_ENT", sheet));
    int consumed = -1;
    QVariant consumptionOfSheet;
    EXPECT_TRUE(l->modify([&] {
        shown = true;
        EXPECT_EQ(dm->ENTET_ENTREES().state(), data::DatasetState::Edit);
        consumptionOfSheet = dm->ENTET_SORTIES().field("ID_FP").value();
        dm->SORTIES().fetchAll();
        consumed = dm->SORTIES().recordCount();
    }));
    EXPECT_TRUE(shown);
    EXPECT_EQ(consumptionOfSheet.toInt(), sheet);
    EXPECT_EQ(consumed, 2);
    EXPECT_EQ(vorta::test::committedValue(
                  copies.company,
                  QStringLiteral("SELECT LOCKED FROM ENTETE_ENTREES WHERE ID_ENT_ENT = %1").arg(sheet))
                  .toInt(),
              1);
}

// "Supprimer" of an unlocked sheet takes its product lines and its consumption (header and lines) in
// one commit and leaves every other sheet as it was; a locked sheet or a "No" deletes nothing.
TEST_F(ProductionTest, SupprimerRemovesTheSheetWithItsConsumption)
{
    struct Case
    {
        const char* what;
        int locked;
        bool answer;
        bool deleted;
        int lockedAfter;
    } cases[] = {
        {"unlocked, yes", 0, true, true, 0},
        {"unlocked, no", 0, false, false, 1},
        {"locked", 1, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int gone = store({kTransformation,
                                "1",
                                QDate(2026, 3, 1),
                                {{1, 10, m("100")}, {3, 2, m("80")}},
                                {{20, 4, m("50")}, {21, 2, m("5")}},
                                true,
                                {},
                                c.locked});
        const int kept =
            store({kTransformation, "2", QDate(2026, 3, 1), {{1, 1, m("100")}}, {{20, 1, m("50")}}});
        auto l = list(kTransformation);
        ASSERT_TRUE(l->documents().locate("ID_ENT_ENT", gone));
        ui.confirmAnswers = {c.answer};
        EXPECT_EQ(l->remove(), c.deleted);
        const auto committed = [&](const char* sql, int sheet) {
            return vorta::test::committedValue(copies.company, QString::fromLatin1(sql).arg(sheet)).toInt();
        };
        const char* header = "SELECT COUNT(*) FROM ENTETE_ENTREES WHERE ID_ENT_ENT = %1";
        const char* products = "SELECT COUNT(*) FROM ENTREES WHERE ID_ENTETE = %1";
        const char* consumption = "SELECT COUNT(*) FROM ENTETE_SORTIES WHERE ID_FP = %1";
        const char* consumed =
            "SELECT COUNT(*) FROM SORTIES S JOIN ENTETE_SORTIES H ON H.ID_ENT_SORT = S.ID_ENTETE "
            "WHERE H.ID_FP = %1";
        EXPECT_EQ(committed(header, gone), c.deleted ? 0 : 1);
        EXPECT_EQ(committed(products, gone), c.deleted ? 0 : 2);
        EXPECT_EQ(committed(consumption, gone), c.deleted ? 0 : 1);
        EXPECT_EQ(committed(consumed, gone), c.deleted ? 0 : 2);
        EXPECT_EQ(committed("SELECT COUNT(*) FROM SORTIES WHERE ID_FP = %1", gone), c.deleted ? 0 : 2);
        EXPECT_EQ(committed(header, kept), 1);
        EXPECT_EQ(committed(consumed, kept), 1);
        if (!c.deleted)
            EXPECT_EQ(committed("SELECT LOCKED FROM ENTETE_ENTREES WHERE ID_ENT_ENT = %1", gone),
                      c.lockedAfter);
        closeProductionSheets(*dm);
        exec("DELETE FROM SORTIES WHERE NATURE_SORTIE = 4");
        exec("DELETE FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 4");
        exec("DELETE FROM ENTREES WHERE NATURE_ENTREE = 3");
        exec("DELETE FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 3");
        dm->TR_VORTA.commitRetaining();
    }
}

// A double click on the lock column switches the lock and commits; a closed sheet only for a user
// with VEROUILLER ("Document verouillé" otherwise, and the sheet locked); elsewhere it locks.
TEST_F(ProductionTest, TheLockColumnSwitchesTheLockOfASheet)
{
    struct Case
    {
        const char* what;
        int locked, closed;
        bool mayUnlock, onLock;
        int after;
        const char* said;
    } cases[] = {
        {"locked", 1, 0, false, true, 0, ""},
        {"unlocked", 0, 0, false, true, 1, ""},
        {"closed, no right", 1, 1, false, true, 1, "Document verouillé"},
        {"closed, unlocked, no right", 0, 1, false, true, 1, "Document verouillé"},
        {"closed, right", 1, 1, true, true, 0, ""},
        {"elsewhere", 0, 0, false, false, 1, ""},
        {"elsewhere, locked", 1, 0, false, false, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db::executeSql(dm->T_GEST_DOS, "UPDATE USERS SET VEROUILLER = :V WHERE ID_USERS = 7",
                       {{"V", c.mayUnlock ? 1 : 0}});
        dm->T_GEST_DOS.commitRetaining();
        const int id =
            store({kTransformation, "1", QDate(2026, 3, 1), {}, {}, false, {}, c.locked, c.closed});
        auto l = list(kTransformation);
        ASSERT_TRUE(l->documents().locate("ID_ENT_ENT", id));
        ui.messages.clear();
        l->doubleClick(c.onLock);
        EXPECT_EQ(vorta::test::committedValue(
                      copies.company,
                      QStringLiteral("SELECT LOCKED FROM ENTETE_ENTREES WHERE ID_ENT_ENT = %1").arg(id))
                      .toInt(),
                  c.after);
        EXPECT_EQ(ui.messages.join("|").toStdString(), c.said);
        closeProductionSheets(*dm);
        exec("DELETE FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 3");
        dm->TR_VORTA.commitRetaining();
    }
}

} // namespace vorta::production::test
