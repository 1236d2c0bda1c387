// The tile sheets as a person uses them: "Prèsse" and "Ponçage" opened from their menu commands,
// "Ajouter", the depots and the crew chosen, the tiles typed in the grids with their grades,
// "Valider"; each grade's stock read back; "Annuler" and Escape leaving nothing.
#include "production/tests/sheet_fixture.h"

#include "core/commands/commands.h"
#include "core/stock/stock_procedures.h"
#include "production/ui/production_carrelage.h"
#include "production/ui/production_commands.h"
#include "production/ui/tile_sheet_form.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/lookup_box.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTest>

namespace vorta::production::ui::test {

class TileScreens : public production::test::ProductionSheetTest
{
protected:
    void SetUp() override
    {
        ProductionSheetTest::SetUp();
        exec("INSERT INTO CHAUFFEURS (ID_CHAUFFEUR, NOM) VALUES (1, 'Equipe Bensalem')");
        dm->TR_VORTA.commitRetaining();
        registerProductionCommands(commands, {[this] { return context(); }, nullptr});
    }

    ProductionScreenContext context()
    {
        ProductionScreenContext c;
        c.dm = dm.get();
        c.ui = &ui;
        c.clock = &clock;
        c.login.userName = QStringLiteral("ALI");
        c.login.userId = 7;
        c.stockGuard = guard.get();
        c.rights = [](int) { return Rights::all(); };
        c.run = [this](QDialog& d) {
            d.show();
            QTest::qWaitForWindowExposed(&d);
            QApplication::setActiveWindow(&d);
            QApplication::processEvents();
            const auto step = steps.find(d.objectName());
            if (step != steps.end())
                step->second(d);
            else
                ADD_FAILURE() << "unexpected window " << d.objectName().toStdString();
            const int result = d.result();
            d.hide();
            return result;
        };
        return c;
    }

    // The list of the stage's menu command, "Ajouter" clicked once, the list closed.
    void addThroughMenu(const char* command)
    {
        steps["TPRODUCTION_CARRELAGE"] = [](QDialog& d) {
            auto& list = static_cast<TPRODUCTION_CARRELAGE&>(d);
            // "Ajouter" as a click reaches it, without the window system's activation of the list
            // coming after the sheet's window.
            list.AJOUTER->click();
            QApplication::processEvents();
            list.cxButton4Click();
        };
        const Command* c = commands.find(QLatin1String(command));
        ASSERT_NE(c, nullptr) << command;
        c->handler();
    }

    static void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(w ? w : QApplication::focusWidget(), k, mods);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    static void choose(QComboBox* box, const QVariant& key)
    {
        box->setFocus();
        QApplication::processEvents();
        const int i = box->findData(key);
        ASSERT_GE(i, 0) << box->objectName().toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
        QApplication::processEvents();
    }
    // One cell typed: its editor opened by F2, the text typed over what it held, Enter.
    static void typeCell(widgets::DatasetGrid* grid, int column, const QString& text)
    {
        grid->setCurrentIndex(grid->model()->index(std::max(0, grid->dataset().recNo()), column));
        key(grid, Qt::Key_F2);
        if (auto* list = qobject_cast<QComboBox*>(QApplication::focusWidget())) {
            // A drop-down: the row picked from the list.
            const int row = list->findText(text);
            ASSERT_GE(row, 0) << text.toStdString();
            list->setCurrentIndex(row);
        } else {
            key(nullptr, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), text);
        }
        QApplication::processEvents();
        key(nullptr, Qt::Key_Return);
    }
    // A line of tiles: the reference, the grade when the grid has one, then the quantity.
    static void typeLine(widgets::DatasetGrid* grid, bool first, const QString& ref, const QString& quantity,
                         const QString& grade = {})
    {
        if (!first)
            key(grid, Qt::Key_Insert);
        typeCell(grid, 0, ref);
        ASSERT_FALSE(grid->dataset().field("ID_ARTICLE").isNull()) << ref.toStdString();
        if (!grade.isEmpty())
            typeCell(grid, 3, grade);
        typeCell(grid, 2, quantity);
    }
    static void enterGrid(widgets::DatasetGrid* grid)
    {
        grid->setFocus();
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // The press sheet of 40 tiles 30x30 and 5 bags of cement into depot 2 by the crew.
    void typePress(TileSheetForm& f)
    {
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8("Edition fiche de production prèsse"));
        choose(f.MAGAZIN_MP, 2);
        choose(f.EQUIPE, 1);
        enterGrid(f.cxGrid2);
        ASSERT_TRUE(dm->ENTREES().isEditing()) << ui.messages.join(" | ").toStdString();
        // A new press line is semi-finished before any product is chosen.
        EXPECT_EQ(dm->ENTREES().field("REF_ENTREE").asString(), "SEMI FINI");
        typeLine(f.cxGrid2, true, "CR30", "40");
        typeLine(f.cxGrid2, false, "CIM", "5");
    }

    double gradeStock(const char* grade, int depot, int article = 1)
    {
        return stock::stockAtForEntry(dm->TR_VORTA, QString::fromUtf8(grade), article, depot,
                                      QDate(2026, 12, 31));
    }
    qint64 storedRows()
    {
        return committed("SELECT (SELECT COUNT(*) FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 3) + "
                         "(SELECT COUNT(*) FROM ENTREES WHERE NATURE_ENTREE = 3) + "
                         "(SELECT COUNT(*) FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 4) + "
                         "(SELECT COUNT(*) FROM SORTIES WHERE NATURE_SORTIE = 4) FROM RDB$DATABASE")
            .toLongLong();
    }

    CommandTable commands;
    std::map<QString, std::function<void(QDialog&)>> steps;
};

// A press sheet, then a polishing sheet taking 36 of its tiles: the semi-finished tiles left, each
// grade in the finished depot, the consumption of the press lot.
TEST_F(TileScreens, APressSheetThenAPolishingSheetMoveEachGrade)
{
    steps["TPROD_PROCES_1"] = [this](QDialog& d) {
        auto& f = static_cast<TileSheetForm&>(d);
        typePress(f);
        // A line typed by mistake, deleted with Delete.
        typeLine(f.cxGrid2, false, "CR30", "3");
        key(f.cxGrid2, Qt::Key_Delete);
        EXPECT_EQ(dm->ENTREES().recordCount(), 2);
        QTest::mouseClick(f.cxButton1, Qt::LeftButton);
    };
    addThroughMenu("Presse1Click");
    ASSERT_EQ(committed("SELECT COUNT(*) FROM ENTREES WHERE NATURE_ENTREE = 3").toInt(), 2)
        << ui.messages.join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(gradeStock("SEMI FINI", 2), 40);
    EXPECT_DOUBLE_EQ(gradeStock("SEMI FINI", 2, 3), 5);
    EXPECT_EQ(committed("SELECT ID_FOURN FROM ENTETE_ENTREES WHERE TYPE_PRODUCTION = 4").toInt(), 1);

    steps["TPROD_PROCES_2"] = [this](QDialog& d) {
        auto& f = static_cast<TileSheetForm&>(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Edition fiche de production"));
        choose(f.MAGAZIN_MP, 2);
        choose(f.MAGAZIN_PF, 1);
        choose(f.EQUIPE, 1);
        enterGrid(f.cxGrid2);
        // A new polishing line leaves the grade to the user.
        EXPECT_TRUE(dm->ENTREES().field("REF_ENTREE").isNull());
        typeLine(f.cxGrid2, true, "CR30", "30", "1ER CHOIX");
        typeLine(f.cxGrid2, false, "CR30", "4", "2EME CHOIX");
        typeLine(f.cxGrid2, false, "CR30", "2", "CASSE");
        enterGrid(f.cxGrid1);
        ASSERT_TRUE(dm->SORTIES().isEditing()) << ui.messages.join(" | ").toStdString();
        typeLine(f.cxGrid1, true, "CR30", "36", "SEMI FINI");
        QTest::mouseClick(f.cxButton1, Qt::LeftButton);
    };
    addThroughMenu("Ponage1Click");
    EXPECT_EQ(committed("SELECT COUNT(*) FROM SORTIES WHERE NATURE_SORTIE = 4").toInt(), 1)
        << ui.messages.join(" | ").toStdString();
    EXPECT_DOUBLE_EQ(gradeStock("SEMI FINI", 2), 4);
    EXPECT_DOUBLE_EQ(gradeStock("1ER CHOIX", 1), 30);
    EXPECT_DOUBLE_EQ(gradeStock("2EME CHOIX", 1), 4);
    EXPECT_DOUBLE_EQ(gradeStock("CASSE", 1), 2);
    EXPECT_EQ(committed("SELECT LIST(TRIM(NUM_FACT), ' ') FROM (SELECT NUM_FACT FROM ENTETE_ENTREES "
                        "WHERE NATURE_ENTREE = 3 ORDER BY ID_ENT_ENT)")
                  .toString(),
              "1 2");
    EXPECT_EQ(committed("SELECT TRIM(REF_ENTREE) || ' ' || QUANTITE FROM SORTIES WHERE NATURE_SORTIE = 4")
                  .toString()
                  .left(12),
              "SEMI FINI 36");
}

// A sheet given up, by "Annuler" on a polishing sheet whose tiles were typed or by Escape on a press
// sheet, leaves nothing, and the next sheet is given the same number.
TEST_F(TileScreens, AGivenUpSheetLeavesNothing)
{
    steps["TPROD_PROCES_1"] = [this](QDialog& d) {
        auto& f = static_cast<TileSheetForm&>(d);
        typePress(f);
        QTest::mouseClick(f.cxButton1, Qt::LeftButton);
    };
    addThroughMenu("Presse1Click");
    const qint64 before = storedRows();
    ASSERT_EQ(before, 3) << ui.messages.join(" | ").toStdString();

    struct Case
    {
        const char* name;
        const char* command;
        const char* screen;
        std::function<void(TileSheetForm&)> giveUp;
    };
    const Case cases[] = {
        {"Annuler on a polishing sheet", "Ponage1Click", "TPROD_PROCES_2",
         [this](TileSheetForm& f) {
             choose(f.MAGAZIN_MP, 2);
             choose(f.MAGAZIN_PF, 1);
             enterGrid(f.cxGrid2);
             typeLine(f.cxGrid2, true, "CR30", "10", "1ER CHOIX");
             enterGrid(f.cxGrid1);
             typeLine(f.cxGrid1, true, "CR30", "10", "SEMI FINI");
             QTest::mouseClick(f.Annuler, Qt::LeftButton);
         }},
        {"Escape on a press sheet", "Presse1Click", "TPROD_PROCES_1",
         [this](TileSheetForm& f) {
             typePress(f);
             f.DATE->setFocus();
             QApplication::processEvents();
             key(f.DATE, Qt::Key_Escape);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool closed = false;
        steps[c.screen] = [&](QDialog& d) {
            c.giveUp(static_cast<TileSheetForm&>(d));
            closed = !d.isVisible() || d.result() == QDialog::Rejected;
        };
        addThroughMenu(c.command);
        EXPECT_TRUE(closed);
        EXPECT_EQ(storedRows(), before) << ui.messages.join(" | ").toStdString();
        EXPECT_DOUBLE_EQ(gradeStock("SEMI FINI", 2), 40);
    }
    steps["TPROD_PROCES_1"] = [this](QDialog& d) {
        auto& f = static_cast<TileSheetForm&>(d);
        typePress(f);
        QTest::mouseClick(f.cxButton1, Qt::LeftButton);
    };
    addThroughMenu("Presse1Click");
    EXPECT_EQ(committed("SELECT MAX(CAST(NUM_FACT AS INTEGER)) FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 3")
                  .toInt(),
              2);
}

} // namespace vorta::production::ui::test
