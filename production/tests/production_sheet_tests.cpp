// The production sheet entry's logic on the test company: the product's cost, the pack arithmetic, the
// consumption's header kept alone at "Valider", the compulsory materials, the fiscal year, when the
// generator runs again, what a norm change and "Annuler" leave, and two workstations validating sheets
// from the same stock.
#include "production/tests/sheet_fixture.h"

#include "core/dataset/dataset.h"
#include "documents/document_data.h"

namespace vorta::production::test {

using namespace vorta::test::literals;

TEST(ProductionUnitCost, IsTheConsumptionAndTheChargesPerUnitToCents)
{
    const struct
    {
        Money consumed, charges;
        double quantity;
        Money cost;
    } cases[] = {
        {3000_m, 300_m, 10, 330_m}, {1000_m, 0_m, 3, 333.33_m},
        {2_m, 0_m, 3, 0.67_m},      {1.25_m, 0_m, 10, 0.13_m},
        {100_m, 0_m, 0, 0_m},       {10_m, 0_m, 0.5, 20_m},
        {0_m, 45_m, 1000, 0.05_m},  {1_m, 0_m, 0.000001, 1000000_m},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.consumed.toString(2).toStdString() + " / " + std::to_string(c.quantity));
        EXPECT_EQ(ProductionSheetEntry::unitCost(c.consumed, c.charges, c.quantity), c.cost);
    }
}

class ProductionSheetEntryTest : public ProductionSheetTest
{
protected:
    std::unique_ptr<ProductionSheetEntry> open(bool isNew = true)
    {
        if (isNew)
            prepareNewSheet();
        ProductionSheetSettings s;
        s.isNew = isNew;
        s.userName = QStringLiteral("ALI");
        s.stockGuard = guard.get();
        s.dmRef = ref.get();
        s.generate = generate;
        return std::make_unique<ProductionSheetEntry>(*dm, ui, sheetSchema(), s);
    }
    // The product, its norm and its quantity as the boxes write them, each box left.
    void fillProduct(ProductionSheetEntry& e, double quantity = 10)
    {
        data::Dataset& p = e.product();
        if (!p.isEditing())
            p.edit();
        p.field("ID_ARTICLE").setValue(1);
        ASSERT_TRUE(e.productExit().ok);
        p.field("ID_NORME").setValue(1);
        ASSERT_TRUE(e.normExit().ok);
        e.quantityEnter();
        if (!p.isEditing())
            p.edit();
        p.field("QUANTITE").setValue(quantity);
        ASSERT_TRUE(e.quantityExit().ok);
    }
    // A consumption line picked from the grid's picker and given its quantity.
    void addLine(ProductionSheetEntry& e, const QString& reference, double quantity, int strict = 0,
                 double needed = 0)
    {
        e.gridEnter();
        data::Dataset& s = e.lines();
        s.append();
        data::Dataset& picker = e.picker();
        const std::optional<int> row = picker.find("REF", reference);
        ASSERT_TRUE(row.has_value()) << reference.toStdString();
        ASSERT_TRUE(e.pickMaterial(picker, *row));
        s.field("QUANTITE").setValue(quantity);
        s.field("PROD_STRICT").setValue(strict);
        s.field("QUANTITE_NECESSAIRE").setValue(needed);
        s.field("DESIGNATION").setValue(reference);
        s.post();
    }

    GenerateConsumption generate;
};

// With USE_PALETTE 1, 3 pallets of 40 make 120 and, at 12 a carton, 10 cartons; the norm leads to the
// pallets.
TEST_F(ProductionSheetEntryTest, PalletsGiveTheQuantityAndTheCartons)
{
    exec("UPDATE PARAMETRES SET USE_PALETTE = 1");
    exec("UPDATE ARTICLES SET PALETTES = 40, CONDITIONNEMENT = 12 WHERE ID_ART = 1");
    dm->PARAMETRES().close();
    dm->PARAMETRES().open();
    auto e = open();
    EXPECT_TRUE(e->usesPallets());
    data::Dataset& p = e->product();
    p.field("ID_ARTICLE").setValue(1);
    ASSERT_TRUE(e->productExit().ok);
    p.field("ID_NORME").setValue(1);
    EXPECT_EQ(e->normExit().focus, documents::EntryField::Pallets);
    if (!p.isEditing())
        p.edit();
    p.field("PALETTES").setValue(3);
    e->palletsExit();
    EXPECT_DOUBLE_EQ(p.field("QUANTITE").asDouble(), 120);
    EXPECT_DOUBLE_EQ(p.field("CARTONS").asDouble(), 10);
}

// A sheet left with two consumption headers (an entry that was interrupted) keeps, once validated,
// only the one the entry worked on, with its lines.
TEST_F(ProductionSheetEntryTest, ValiderKeepsOnlyTheSheetsOwnConsumption)
{
    prepareNewSheet();
    const QVariant sheet = dm->ENTET_ENTREES().field("ID_ENT_ENT").value();
    for (int id : {901, 902}) {
        exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
             "ID_MAGAZIN, ID_FP, DESTOCKER, F_POSE, REFACTION) VALUES (:ID, 4, '1', DATE '2026-03-14', -1, "
             "1, :FP, "
             "1, 0, 0)",
             {{"ID", id}, {"FP", sheet}});
        exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, ID_ARTICLE, ID_MAGAZIN, "
             "QUANTITE, CR_U, PRIX_UNITAIRE, HT, DESTOCKER, ID_FP) VALUES (:ID, :ID, 4, DATE '2026-03-14', "
             "3, 1, 1, "
             "500, 500, 500, 1, :FP)",
             {{"ID", id}, {"FP", sheet}});
    }
    dm->TR_VORTA.commitRetaining();
    auto e = open(false);
    EXPECT_EQ(e->consumption().field("ID_ENT_SORT").asInt(), 901);
    data::Dataset& p = e->product();
    p.field("ID_ARTICLE").setValue(1);
    p.field("ID_NORME").setValue(1);
    p.field("QUANTITE").setValue(10.0);
    ASSERT_TRUE(e->quantityExit().ok);
    ASSERT_TRUE(e->gridExit());
    ASSERT_TRUE(e->save().ok) << ui.messages.join(" | ").toStdString();
    const QString fp = sheet.toString();
    EXPECT_EQ(committed("SELECT LIST(ID_ENT_SORT) FROM ENTETE_SORTIES WHERE ID_FP = " + fp).toString(),
              "901");
    EXPECT_EQ(committed("SELECT LIST(ID_SORTIE) FROM SORTIES WHERE ID_FP = " + fp).toString(), "901");
    EXPECT_DOUBLE_EQ(committedStock(3), 49);
    EXPECT_EQ(moneyFromVariant(committed("SELECT COUT_ACHAT FROM ENTREES WHERE ID_ENTETE = " + fp)), 50_m);
}

// A compulsory material whose quantity differs from its need is asked about when the grid is left: No
// refuses the line and "Valider" waits, Yes lets the sheet go on.
TEST_F(ProductionSheetEntryTest, ACompulsoryMaterialTypedOtherThanItsNeedIsAskedAbout)
{
    auto e = open();
    fillProduct(*e);
    addLine(*e, "CIM", 5, 1, 4);
    for (bool answer : {false, true}) {
        SCOPED_TRACE(answer);
        ui.messages.clear();
        ui.confirmAnswers = {answer};
        EXPECT_EQ(e->gridExit(), answer);
        EXPECT_EQ(e->canValidate(), answer);
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0], QString::fromUtf8("Matière CIM\nObligatoire mais quantité necessaire "
                                                    "différente de la quantité consommée.\nVoullez vous "
                                                    "continuer...?"));
    }
    // A material the bill leaves free is not asked about.
    data::Dataset& s = e->lines();
    s.first();
    s.edit();
    s.field("PROD_STRICT").setValue(0);
    s.post();
    ui.messages.clear();
    EXPECT_TRUE(e->gridExit());
    EXPECT_TRUE(ui.messages.isEmpty());
}

// "Valider" of a sheet whose date left the fiscal year is refused on the date; nothing is stored.
TEST_F(ProductionSheetEntryTest, ASheetDatedOutsideTheYearIsRefused)
{
    auto e = open();
    fillProduct(*e);
    data::Dataset& h = e->header();
    if (!h.isEditing())
        h.edit();
    h.field("DATE_FACT").setValue(QDate(2025, 12, 31));
    const documents::CheckResult saved = e->save();
    EXPECT_FALSE(saved.ok);
    EXPECT_EQ(saved.focus, documents::EntryField::Date);
    EXPECT_EQ(ui.messages.last(), "Date hors exercice");
    EXPECT_EQ(committed("SELECT COUNT(*) FROM ENTREES").toInt(), 0);
}

// Leaving the materials depot runs the generator again for a depot other than the one the consumption
// was written for, and not when the depot did not change; leaving the norm empties the consumption.
TEST_F(ProductionSheetEntryTest, TheGeneratorRunsAgainOnlyForAnotherMaterialsDepot)
{
    QList<qint64> depots;
    generate = [&](const ProductionSheetEntry& entry) {
        depots << entry.materialsDepot().toLongLong();
        ConsumptionResult r;
        r.outcome = ConsumptionOutcome::Written;
        return r;
    };
    auto e = open();
    fillProduct(*e);
    EXPECT_TRUE(e->canValidate());
    addLine(*e, "CIM", 4);
    ASSERT_EQ(depots, QList<qint64>{1});
    EXPECT_TRUE(e->materialsDepotExit().ok);
    EXPECT_EQ(depots, QList<qint64>{1});
    e->setMaterialsDepot(2);
    EXPECT_TRUE(e->materialsDepotExit().ok);
    EXPECT_EQ(depots, (QList<qint64>{1, 2}));
    EXPECT_EQ(value("SELECT ID_MAGAZIN FROM ENTETE_SORTIES WHERE ID_FP = :FP",
                    {{"FP", e->header().field("ID_ENT_ENT").value()}})
                  .toInt(),
              2);

    ASSERT_EQ(e->lines().recordCount(), 1);
    ASSERT_TRUE(e->normExit().ok);
    EXPECT_EQ(e->lines().recordCount(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM SORTIES").toInt(), 0);
}

// A shortage the generator reports is said, keeps "Valider" waiting and sends the user back to the
// quantity.
TEST_F(ProductionSheetEntryTest, AShortageReportedByTheGeneratorKeepsValiderWaiting)
{
    generate = [](const ProductionSheetEntry&) {
        ConsumptionResult r;
        r.outcome = ConsumptionOutcome::Short;
        r.message = QString::fromUtf8("Stock matière première insufisant...!\nCIM / Ciment 50 kg");
        return r;
    };
    auto e = open();
    data::Dataset& p = e->product();
    p.field("ID_ARTICLE").setValue(1);
    p.field("ID_NORME").setValue(1);
    p.field("QUANTITE").setValue(1000.0);
    const documents::CheckResult left = e->quantityExit();
    EXPECT_FALSE(left.ok);
    EXPECT_EQ(left.focus, documents::EntryField::Quantity);
    EXPECT_FALSE(e->canValidate());
    EXPECT_EQ(ui.messages.last(),
              QString::fromUtf8("Stock matière première insufisant...!\nCIM / Ciment 50 kg"));
}

// "Annuler" of a stored sheet puts back what was stored: its quantity and its consumption.
TEST_F(ProductionSheetEntryTest, AChangeGivenUpGoesBackToTheStoredSheet)
{
    QVariant sheet;
    {
        auto e = open();
        fillProduct(*e);
        addLine(*e, "CIM", 4);
        ASSERT_TRUE(e->gridExit());
        ASSERT_TRUE(e->save().ok) << ui.messages.join(" | ").toStdString();
        sheet = e->header().field("ID_ENT_ENT").value();
    }
    data::Dataset& h = dm->ENTET_ENTREES();
    ASSERT_TRUE(h.locate("ID_ENT_ENT", sheet));
    h.edit();
    {
        auto e = open(false);
        EXPECT_EQ(e->lines().recordCount(), 1);
        data::Dataset& p = e->product();
        p.edit();
        p.field("QUANTITE").setValue(20.0);
        e->quantityExit();
        addLine(*e, "ARG", 30);
        e->cancel();
    }
    EXPECT_DOUBLE_EQ(value("SELECT QUANTITE FROM ENTREES WHERE ID_ENTETE = :ID", {{"ID", sheet}}).toDouble(),
                     10);
    EXPECT_EQ(value("SELECT COUNT(*) FROM SORTIES").toInt(), 1);
    EXPECT_DOUBLE_EQ(committedStock(3), 46);
    EXPECT_DOUBLE_EQ(committedStock(30), 200);
}

// Costed lot by lot, a sheet drawing on a lot that another workstation emptied meanwhile is refused
// at "Valider", even for a material the bill leaves free: no lot is taken twice.
TEST_F(ProductionSheetEntryTest, TwoSheetsNeverTakeTheSameLotTwice)
{
    db::executeSql(dm->T_GEST_DOS, "UPDATE LISTE_DOS SET TAUX_IFU = 2 WHERE ID_DOS = 1");
    dm->T_GEST_DOS.commitRetaining();
    dm->DOSSIERS().close();
    dm->DOSSIERS().open();
    exec("UPDATE INVENTAIRE SET REF_ENTREE = 'INV1'");
    dm->TR_VORTA.commitRetaining();
    stock::StockGuard lots(dm->TR_VORTA, stock::StockMode::EntryReference);
    rules::StockModuleGuard lotGuard(lots);
    prepareNewSheet();
    ProductionSheetSettings settings;
    settings.isNew = true;
    settings.stockGuard = &lotGuard;
    settings.dmRef = ref.get();
    ProductionSheetEntry e(*dm, ui, sheetSchema(), settings);
    ASSERT_TRUE(e.lotMode());
    fillProduct(e);
    addLine(e, "CIM", 40, 0);
    EXPECT_EQ(e.lines().field("REF_ENTREE").asString(), "INV1");
    ASSERT_TRUE(e.gridExit());
    const QVariant sheet = e.header().field("ID_ENT_ENT").value();

    db::Database other;
    other.setParams(vorta::test::embeddedParams(copies.company));
    other.connect();
    {
        db::Transaction tr(other);
        vorta::test::StockDocuments docs(tr);
        vorta::test::SaleLine l;
        l.kind = 10;
        l.number = QStringLiteral("78");
        l.date = clock.today();
        l.article = 3;
        l.quantity = 20;
        l.refEntree = QStringLiteral("INV1");
        docs.sale(l);
        tr.commit();
    }
    ui.messages.clear();
    EXPECT_FALSE(e.save().ok);
    EXPECT_TRUE(ui.messages.join(" | ").contains(QString::fromUtf8("Ciment 50 kg\nStock insufisant...!")))
        << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(committed("SELECT COUNT(*) FROM ENTREES WHERE ID_ENTETE = " + sheet.toString()).toInt(), 0);
    EXPECT_EQ(committed("SELECT COUNT(*) FROM SORTIES WHERE NATURE_SORTIE = 4").toInt(), 0);
}

// "Valider" holds the stock of the sheet's compulsory materials as the other documents' saves do: while
// another workstation's save holds cement in the depot, nothing is committed and the save says so; once
// that workstation has committed its exit, the sheet is checked against what is left. The cases run in
// turn on the 50 of cement the company holds.
TEST_F(ProductionSheetEntryTest, ValiderHoldsTheMaterialsStockAndCountsWhatAnotherWorkstationCommitted)
{
    const struct
    {
        const char* name;
        double takenThere;
        double takenHere;
        bool saved;
    } cases[] = {
        {"what is left no longer covers the sheet", 20, 40, false},
        {"what is left still covers the sheet", 10, 20, true},
    };
    db::Database other;
    other.setParams(vorta::test::embeddedParams(copies.company));
    other.connect();
    int number = 90;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double before = committedStock(3);
        db::Transaction there(other);
        vorta::test::StockDocuments thereDocuments(there);
        vorta::test::SaleLine taken;
        taken.kind = 10;
        taken.number = QString::number(++number);
        taken.date = clock.today();
        taken.article = 3;
        taken.quantity = c.takenThere;
        const int thereHeader = thereDocuments.headerOf(thereDocuments.sale(taken));
        stock::StockGuard(there, stock::StockMode::AverageCost)
            .holdStock({stock::LineTable::Sorties, thereHeader, taken.date, 1});

        auto e = open();
        fillProduct(*e);
        addLine(*e, "CIM", c.takenHere, 1, c.takenHere);
        ASSERT_TRUE(e->gridExit());
        const QString sheet = e->header().field("ID_ENT_ENT").value().toString();
        ui.messages.clear();
        EXPECT_FALSE(e->save().ok);
        EXPECT_TRUE(ui.messages.join(" | ").contains(stock::stockBusyMessage()))
            << ui.messages.join(" | ").toStdString();
        EXPECT_EQ(committed("SELECT COUNT(*) FROM ENTREES WHERE ID_ENTETE = " + sheet).toInt(), 0);

        there.commit();
        ui.messages.clear();
        EXPECT_EQ(e->save().ok, c.saved) << ui.messages.join(" | ").toStdString();
        if (c.saved) {
            EXPECT_DOUBLE_EQ(committedStock(3), before - c.takenThere - c.takenHere);
        } else {
            EXPECT_TRUE(
                ui.messages.join(" | ").contains(QString::fromUtf8("Ciment 50 kg\nStock insufisant...!")))
                << ui.messages.join(" | ").toStdString();
            EXPECT_EQ(committed("SELECT COUNT(*) FROM ENTREES WHERE ID_ENTETE = " + sheet).toInt(), 0);
            e->cancel();
            EXPECT_DOUBLE_EQ(committedStock(3), before - c.takenThere);
        }
    }
    other.disconnect();
}

} // namespace vorta::production::test
