// The production sheet entry as a person uses it: the depots, the product and its norm chosen, the
// quantity typed, the consumption typed in the grid through its picker, the charges, "Valider";
// "Annuler", Escape and F leaving nothing; a save another workstation made impossible leaving
// nothing; the costs out of sight of a user who is not an administrator.
#include "production/tests/sheet_fixture.h"

#include "production/ui/edit_fiche_production.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/lookup_box.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace vorta::production::ui::test {

using namespace vorta::test::literals;

class ProductionSheetScreen : public production::test::ProductionSheetTest
{
protected:
    widgets::ScreenContext context(qint64 user = company::kCashierUser)
    {
        widgets::ScreenContext c;
        c.dm = dm.get();
        c.dmRef = ref.get();
        c.ui = &ui;
        c.clock = &clock;
        c.login.userName = user == company::kCashierUser ? QStringLiteral("caisse") : QStringLiteral("ALI");
        c.login.userId = user;
        c.stockGuard = guard.get();
        c.rights = [](int) { return Rights::all(); };
        c.run = [this](QDialog& d) {
            d.show();
            QApplication::setActiveWindow(&d);
            QTest::qWaitForWindowExposed(&d);
            if (script)
                script(static_cast<TEDIT_FICHE_PRODUCTION&>(d));
            const int result = d.result();
            d.hide();
            return result;
        };
        return c;
    }

    bool showNewSheet(qint64 user = company::kCashierUser)
    {
        prepareNewSheet();
        ProductionSheetOpening opening;
        opening.schema = &production::test::sheetSchema();
        opening.isNew = true;
        opening.variant = 2;
        opening.generate = generate;
        // The screen itself, as showProductionSheetEntry shows it, with the generator the test gives.
        const widgets::ScreenContext c = context(user);
        TEDIT_FICHE_PRODUCTION entry(c, opening);
        c.run(entry);
        return entry.stored();
    }

    static void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(w ? w : QApplication::focusWidget(), k, mods);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    static void type(const QString& text)
    {
        QTest::keyClicks(QApplication::focusWidget(), text);
        QApplication::processEvents();
    }
    static void focus(QWidget* w)
    {
        w->setFocus();
        QApplication::processEvents();
    }
    static void choose(QComboBox* box, const QVariant& key)
    {
        focus(box);
        const int i = box->findData(key);
        ASSERT_GE(i, 0) << box->objectName().toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
        QApplication::processEvents();
    }
    static void typeInto(QLineEdit* box, const QString& text)
    {
        focus(box);
        box->selectAll();
        type(text);
    }

    // The header as the user fills it: both depots, the tiles by their designation, the norm, 10 made.
    void typeHeader(TEDIT_FICHE_PRODUCTION& e)
    {
        choose(e.MAGAZIN_PF, 1);
        choose(e.magazin_mp, 1);
        choose(e.PRODUIT, 1);
        choose(e.Normes, 1);
        EXPECT_EQ(dm->ENTREES().field("ID_NORME").asInt(), 1) << ui.messages.join(" | ").toStdString();
        typeInto(e.QTE_PF, "10");
    }
    // A consumption line typed in the grid: the material's reference picked in its drop-down, then
    // its quantity.
    void typeLine(TEDIT_FICHE_PRODUCTION& e, const QString& reference, const QString& quantity)
    {
        QTableView* grid = e.DETAIL_VENTE;
        grid->setCurrentIndex(grid->model()->index(dm->SORTIES().recNo(), 3));
        key(grid, Qt::Key_F2);
        type(reference);
        key(nullptr, Qt::Key_Return);
        ASSERT_FALSE(dm->SORTIES().field("ID_ARTICLE").isNull()) << ui.messages.join(" | ").toStdString();
        e.DETAIL_VENTE->focusColumn("QUANTITE");
        key(grid, Qt::Key_F2);
        key(nullptr, Qt::Key_A, Qt::ControlModifier);
        type(quantity);
        key(nullptr, Qt::Key_Return);
    }
    // The sheet's lines: cement and clay, the grid left for the charges, 300.00 of them.
    void typeConsumption(TEDIT_FICHE_PRODUCTION& e, const QString& cement = QStringLiteral("4"))
    {
        focus(e.DETAIL_VENTE);
        ASSERT_TRUE(dm->SORTIES().isEditing()) << ui.messages.join(" | ").toStdString();
        // The new line waits on the material's picker, the first column in sight.
        EXPECT_EQ(e.DETAIL_VENTE->currentIndex().column(), 3);
        EXPECT_FALSE(e.DETAIL_VENTE->isColumnHidden(3));
        typeLine(e, "CIM", cement);
        key(e.DETAIL_VENTE, Qt::Key_Insert);
        typeLine(e, "ARG", "20");
        typeInto(e.AUTRES_CHARGES, "300");
    }

    QVariant sheetId() const { return dm->ENTET_ENTREES().field("ID_ENT_ENT").value(); }
    // What another workstation sees of the sheet: its product lines and its consumption.
    int committedRowsOfSheet(const QVariant& id)
    {
        const QString n = id.toString();
        return committed("SELECT COUNT(*) FROM ENTREES WHERE ID_ENTETE = " + n).toInt() +
               committed("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE ID_FP = " + n).toInt() +
               committed("SELECT COUNT(*) FROM SORTIES WHERE ID_FP = " + n +
                         " OR ID_ENTETE IN (SELECT ID_ENT_SORT FROM ENTETE_SORTIES WHERE ID_FP = " + n + ")")
                   .toInt();
    }

    struct company
    {
        static constexpr qint64 kCashierUser = vorta::test::company::kCashier; // super-administrator
        static constexpr qint64 kClerkUser = 7;                                // ALI: no administration
    };

    std::function<void(TEDIT_FICHE_PRODUCTION&)> script;
    GenerateConsumption generate;
};

// The whole sheet through the screen: the tiles come into depot 1, the cement and the clay leave it,
// and the tiles enter at (consumption + charges) / quantity: (4 x 500 + 20 x 50 + 300) / 10 = 330.00.
TEST_F(ProductionSheetScreen, ASheetSavedBringsTheProductInAtItsCostAndTakesTheMaterialsOut)
{
    QVariant id;
    script = [&](TEDIT_FICHE_PRODUCTION& e) {
        EXPECT_FALSE(e.Valider->isEnabled());
        EXPECT_TRUE(e.costsShown());
        typeHeader(e);
        typeConsumption(e);
        focus(e.Valider);
        EXPECT_EQ(e.COUT->text(), "330.00") << ui.messages.join(" | ").toStdString();
        EXPECT_EQ(e.DETAIL_VENTEFooter->text(), "3 000.00");
        ASSERT_TRUE(e.Valider->isEnabled()) << ui.messages.join(" | ").toStdString();
        id = sheetId();
        QTest::mouseClick(e.Valider, Qt::LeftButton);
    };
    ASSERT_TRUE(showNewSheet()) << ui.messages.join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(committedStock(1), 110);
    EXPECT_DOUBLE_EQ(committedStock(3), 46);
    EXPECT_DOUBLE_EQ(committedStock(30), 180);
    const QString n = id.toString();
    EXPECT_EQ(moneyFromVariant(committed("SELECT COUT_ACHAT FROM ENTREES WHERE ID_ENTETE = " + n)), 330_m);
    EXPECT_EQ(moneyFromVariant(committed("SELECT COUT_DINARS FROM ENTREES WHERE ID_ENTETE = " + n)), 3300_m);
    EXPECT_EQ(moneyFromVariant(committed("SELECT HT_AVANT_REMISE FROM ENTREES WHERE ID_ENTETE = " + n)),
              3000_m);
    EXPECT_EQ(moneyFromVariant(committed("SELECT HT FROM ENTREES WHERE ID_ENTETE = " + n)), 3000_m);
    EXPECT_EQ(moneyFromVariant(committed("SELECT P_U_DA_AV_REM FROM ENTREES WHERE ID_ENTETE = " + n)), 330_m);
    // The consumption is the sheet's: its number, its product line, kind 4.
    EXPECT_EQ(
        committed("SELECT COUNT(*) FROM SORTIES S JOIN ENTETE_SORTIES H ON H.ID_ENT_SORT = S.ID_ENTETE "
                  "JOIN ENTETE_ENTREES E ON E.ID_ENT_ENT = H.ID_FP JOIN ENTREES L ON L.ID_ENTREE = S.ID_LFP "
                  "WHERE H.NATURE_SORTIE = 4 AND H.NUM_PIECE = E.NUM_FACT AND H.ID_FP = " +
                  n)
            .toInt(),
        2);
}

// "Annuler", Escape and F in the quantity give a new sheet up, the question answered Yes: nothing of
// it stays, neither the header, nor the product line, nor its consumption, and the stock is untouched.
TEST_F(ProductionSheetScreen, AGivenUpSheetLeavesNothing)
{
    const struct
    {
        const char* how;
        std::function<void(TEDIT_FICHE_PRODUCTION&)> giveUp;
    } cases[] = {
        {"Annuler", [](TEDIT_FICHE_PRODUCTION& e) { QTest::mouseClick(e.Annuler, Qt::LeftButton); }},
        {"Escape", [](TEDIT_FICHE_PRODUCTION& e) { key(&e, Qt::Key_Escape); }},
        {"F",
         [](TEDIT_FICHE_PRODUCTION& e) {
             focus(e.QTE_PF);
             key(e.QTE_PF, Qt::Key_F);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QVariant id;
        bool closed = false;
        script = [&](TEDIT_FICHE_PRODUCTION& e) {
            typeHeader(e);
            typeConsumption(e);
            id = sheetId();
            c.giveUp(e);
            QApplication::processEvents();
            closed = !e.isVisible() || e.result() == QDialog::Rejected;
        };
        EXPECT_FALSE(showNewSheet());
        EXPECT_TRUE(closed);
        ASSERT_FALSE(id.isNull());
        EXPECT_EQ(
            committed("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE ID_ENT_ENT = " + id.toString()).toInt(), 0);
        EXPECT_EQ(committedRowsOfSheet(id), 0);
        EXPECT_EQ(value("SELECT COUNT(*) FROM SORTIES").toInt(), 0);
        EXPECT_DOUBLE_EQ(committedStock(3), 50);
        EXPECT_DOUBLE_EQ(committedStock(1), 100);
    }
}

// Another workstation takes 20 of the 50 bags while the sheet consumes 40: "Valider" finds the cement
// short and stores nothing of the sheet; the screen stays, and "Annuler" then leaves nothing either.
TEST_F(ProductionSheetScreen, ASaveTheStockNoLongerCoversStoresNothing)
{
    QVariant id;
    script = [&](TEDIT_FICHE_PRODUCTION& e) {
        typeHeader(e);
        typeConsumption(e, "40");
        focus(e.Valider);
        ASSERT_TRUE(e.Valider->isEnabled()) << ui.messages.join(" | ").toStdString();
        id = sheetId();
        otherWorkstationTakes(3, 20);
        ui.messages.clear();
        QTest::mouseClick(e.Valider, Qt::LeftButton);
        EXPECT_TRUE(e.isVisible());
        EXPECT_TRUE(ui.messages.join(" | ").contains("Ciment 50 kg\nStock insufisant...!"))
            << ui.messages.join(" | ").toStdString();
        EXPECT_EQ(committedRowsOfSheet(id), 0);
        EXPECT_DOUBLE_EQ(committedStock(3), 30);
        QTest::mouseClick(e.Annuler, Qt::LeftButton);
    };
    EXPECT_FALSE(showNewSheet());
    EXPECT_EQ(committed("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE ID_ENT_ENT = " + id.toString()).toInt(),
              0);
    EXPECT_EQ(committedRowsOfSheet(id), 0);
    EXPECT_DOUBLE_EQ(committedStock(1), 100);
}

// A clerk who is neither ADM nor SUPER_ADM enters the product and its quantity on a short screen with
// no cost, no value, no charges and no consumption; the consumption is still written with the sheet.
TEST_F(ProductionSheetScreen, AClerkSeesNoCostsButTheConsumptionIsStillWritten)
{
    // Stands in for the generator: the material of the norm at its need, on the sheet's consumption.
    int calls = 0;
    generate = [this, &calls](const ProductionSheetEntry& entry) {
        ++calls;
        ConsumptionResult r;
        const QVariant header = entry.consumption().field("ID_ENT_SORT").value();
        exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, ID_ARTICLE, ID_MAGAZIN, "
             "QUANTITE, CR_U, PRIX_UNITAIRE, HT, DESTOCKER, ID_FP, ID_LFP, PROD_STRICT) "
             "VALUES (GEN_ID(SORTIES_ID_SORTIE_GEN, 1), :H, 4, :D, 3, 1, 4, 500, 500, 2000, 1, :FP, :LFP, 1)",
             {{"H", header},
              {"D", clock.today()},
              {"FP", entry.header().field("ID_ENT_ENT").value()},
              {"LFP", entry.product().field("ID_ENTREE").value()}});
        r.outcome = ConsumptionOutcome::Written;
        return r;
    };
    int clerkHeight = 0;
    script = [&](TEDIT_FICHE_PRODUCTION& e) {
        EXPECT_FALSE(e.costsShown());
        for (QWidget* hidden : std::initializer_list<QWidget*>{e.COUT, e.VALEUR, e.AUTRES_CHARGES,
                                                               e.COUT_DINARS, e.DETAIL_VENTE, e.gridTitle})
            EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
        for (QLabel* label : e.findChildren<QLabel*>())
            for (const char* caption : {"Cout", "Valeur M.P.", "Charges", "Total cout"})
                if (label->text() == caption)
                    EXPECT_FALSE(label->isVisible()) << caption;
        EXPECT_TRUE(e.QTE_PF->isVisible());
        clerkHeight = e.height();
        typeHeader(e);
        // Enter leaves the quantity: the generator writes the consumption, and the focus goes on to
        // "Valider".
        key(e.QTE_PF, Qt::Key_Return);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(QApplication::focusWidget(), e.Valider);
        ASSERT_TRUE(e.Valider->isEnabled()) << ui.messages.join(" | ").toStdString();
        QTest::mouseClick(e.Valider, Qt::LeftButton);
    };
    ASSERT_TRUE(showNewSheet(company::kClerkUser)) << ui.messages.join(" | ").toStdString();
    EXPECT_LE(clerkHeight, 200);
    EXPECT_DOUBLE_EQ(committedStock(3), 46);
    EXPECT_DOUBLE_EQ(committedStock(1), 110);
    EXPECT_EQ(moneyFromVariant(committed("SELECT COUT_ACHAT FROM ENTREES WHERE NATURE_ENTREE = 3")), 200_m);
}

// On the clerk's short screen Tab out of the quantity runs the generator as Enter does: the boxes after
// it are out of sight, and the next control in reach must not be "Annuler", whose way checks nothing.
TEST_F(ProductionSheetScreen, TabOutOfAClerksQuantityWritesTheConsumption)
{
    int calls = 0;
    generate = [&calls](const ProductionSheetEntry&) {
        ++calls;
        ConsumptionResult r;
        r.outcome = ConsumptionOutcome::Written;
        return r;
    };
    script = [&](TEDIT_FICHE_PRODUCTION& e) {
        typeHeader(e);
        key(e.QTE_PF, Qt::Key_Tab);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(e.Valider->isEnabled()) << ui.messages.join(" | ").toStdString();
        EXPECT_NE(QApplication::focusWidget(), e.Annuler);
        e.AnnulerClick();
    };
    showNewSheet(company::kClerkUser);
}

} // namespace vorta::production::ui::test
