// The extraction and derived-product screens as a person uses them, opened by their menu commands: the
// list's "Ajouter", the sheet filled (material, norm, quantity, other charges) and "Valider" with the
// stock read back; "Annuler" and Escape leaving nothing; the rates screen with "Valider" and "Annuler".
#include "production/tests/production_fixture.h"

#include "core/commands/commands.h"
#include "production/bill_of_materials.h"
#include "production/ui/f_prod_derives.h"
#include "production/ui/fiche_prod_derives.h"
#include "production/ui/production_commands.h"
#include "production/ui/taux_exctraction.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/lookup_box.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace vorta::production::ui::test {

class ExtractionScreens : public production::test::ProductionTest
{
protected:
    void SetUp() override
    {
        ProductionTest::SetUp();
        exec(
            "INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, COUT, "
            "VALEUR) VALUES (901, DATE '2026-01-01', 20, 2, 1000, 50, 50000)");
        exec("UPDATE ARTICLES SET VOLUME = 100 WHERE ID_ART = 20");
        exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, VOLUME, QTE_RECETTE, ID_UNITE, MATIERE, "
             "GESTION_STOCK) VALUES (40, 'G1', 'Gravier', 30, 1, 1, 4, 1)");
        exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, VOLUME, QTE_RECETTE, ID_UNITE, MATIERE, "
             "GESTION_STOCK) VALUES (41, 'SA', 'Sable', 50, 1, 1, 4, 1)");
        exec("INSERT INTO NORMES (ID_NORME, NORME) VALUES (1, 'Standard')");
        for (const auto& [product, rate] : {std::pair{40, "60"}, std::pair{41, "40"}})
            exec("INSERT INTO TAUX_EXTRACTION (ID_TAUX, ID_MAT, ID_NORME, ID_PF, TAUX, ARRONDI) VALUES "
                 "(GEN_ID(TAUX_EXTRACTION_ID_TAUX_GEN, 1), 20, 1, :P, :T, 3)",
                 {{"P", product}, {"T", QString::fromLatin1(rate)}});
        dm->TR_VORTA.commitRetaining();
        installBillOfMaterialsRules(*dm, {&ui, [] { return 3; }});
        registerProductionCommands(commands, {[this] { return screens(); }, nullptr});
    }

    ProductionScreenContext screens()
    {
        ProductionScreenContext c;
        c.dm = dm.get();
        c.ui = &ui;
        c.clock = &clock;
        c.login.userName = QStringLiteral("ALI");
        c.login.userId = 1;
        c.rights = [](int) { return Rights::all(); };
        c.run = [this](QDialog& d) {
            d.show();
            d.activateWindow();
            QApplication::setActiveWindow(&d);
            QTest::qWaitForWindowActive(&d, 2000);
            QApplication::processEvents();
            for (auto& [name, step] : steps)
                if (d.objectName() == name) {
                    step(d);
                    break;
                }
            const int result = d.result();
            d.hide();
            return result;
        };
        return c;
    }

    void runCommand(const char* name)
    {
        const Command* c = commands.find(QLatin1String(name));
        ASSERT_NE(c, nullptr) << name;
        c->handler();
    }
    static void extKey(QWidget* w, Qt::Key k)
    {
        QTest::keyClick(w ? w : QApplication::focusWidget(), k);
        QApplication::processEvents();
    }
    static void extSettle()
    {
        // The entry checks a box once the focus has settled, on the next turns of the event loop.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    static void extFocus(QWidget* w)
    {
        // The sheet was opened from the list, which kept the keyboard: the user's click gives it back.
        if (QApplication::activeWindow() != w->window()) {
            QApplication::setActiveWindow(w->window());
            w->window()->activateWindow();
            QApplication::processEvents();
        }
        w->setFocus();
        extSettle();
    }
    static void extChoose(QComboBox* box, const QVariant& key)
    {
        extFocus(box);
        const int i = box->findData(key);
        ASSERT_GE(i, 0) << box->objectName().toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
        extSettle();
    }
    static void extType(QLineEdit* box, const QString& text)
    {
        extFocus(box);
        box->selectAll();
        QTest::keyClicks(box, text);
        extSettle();
    }
    // The sheet as the user fills it: the material, the norm, 100 consumed, the focus moved on.
    static void fillSheet(TFICHE_PROD_EXTRACTION& e)
    {
        extChoose(e.MP, 20);
        extChoose(e.NORME, 1);
        extType(e.QTE_MP, QStringLiteral("100"));
        extFocus(e.AUTRES);
        extType(e.AUTRES, QStringLiteral("500"));
        extFocus(e.DATE);
    }
    QString stockOf(int article, int depot)
    {
        return Decimal::fromVariant(value("SELECT STOCK FROM EN_STOCK(:A, :M, DATE '2026-12-31')",
                                          {{"A", article}, {"M", depot}}))
            .value_or(Decimal())
            .toString();
    }

    CommandTable commands;
    std::vector<std::pair<QString, std::function<void(QDialog&)>>> steps;
};

TEST_F(ExtractionScreens, AnExtractionSheetAddedFromTheListIsValidatedWithItsStock)
{
    QStringList outputs;
    steps = {{"TF_PROD_EXT",
              [](QDialog& d) {
                  auto& list = static_cast<TF_PROD_EXT&>(d);
                  EXPECT_EQ(list.windowTitle(), "Fiches de production");
                  QTest::mouseClick(list.AJOUTER, Qt::LeftButton);
                  QTest::mouseClick(list.cxButton4, Qt::LeftButton);
              }},
             {"TFICHE_PROD_EXTRACTION", [&](QDialog& d) {
                  auto& e = static_cast<TFICHE_PROD_EXTRACTION&>(d);
                  fillSheet(e);
                  EXPECT_EQ(e.enstock->text(), QString::fromUtf8("Quantité en stock : 1 000.0000"));
                  ASSERT_EQ(e.DETAIL_ACHAT->model()->rowCount(), 2);
                  for (int r = 0; r < 2; ++r)
                      outputs << e.DETAIL_ACHAT->model()->index(r, 2).data().toString();
                  EXPECT_EQ(e.DETAIL_VENTE->model()->rowCount(), 1);
                  QTest::mouseClick(e.cxButton1, Qt::LeftButton);
              }}};
    runCommand("Fichedeproduction1Click");
    EXPECT_EQ(outputs.size(), 2);
    EXPECT_EQ(stockOf(20, 2), "900");
    EXPECT_EQ(stockOf(40, 1), "60");
    EXPECT_EQ(stockOf(41, 1), "40");
    // 60 x 50 + its share of the charges (3,000 of 5,000: 300) over 60.
    EXPECT_EQ(moneyFromVariant(value("SELECT COUT_ACHAT FROM ENTREES WHERE ID_ARTICLE = 40")).toString(2),
              "55.00");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE TYPE_PRODUCTION = 3 AND LOCKED = 1"), 1);
}

TEST_F(ExtractionScreens, AnnulerAndEscapeLeaveNothingOfANewSheet)
{
    const std::pair<const char*, std::function<void(TFICHE_PROD_EXTRACTION&)>> ways[] = {
        {"Annuler", [](TFICHE_PROD_EXTRACTION& e) { QTest::mouseClick(e.Annuler, Qt::LeftButton); }},
        {"Escape", [](TFICHE_PROD_EXTRACTION& e) { extKey(&e, Qt::Key_Escape); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        for (const char* command : {"Fichedeproduction1Click", "Fichesdeproduction1Click"}) {
            SCOPED_TRACE(command);
            ui.confirmAnswers = {true, true, true};
            steps = {{"TF_PROD_EXT",
                      [](QDialog& d) {
                          auto& list = static_cast<TF_PROD_EXT&>(d);
                          QTest::mouseClick(list.AJOUTER, Qt::LeftButton);
                          QTest::mouseClick(list.cxButton4, Qt::LeftButton);
                      }},
                     {"TF_PROD_DERIVES",
                      [](QDialog& d) {
                          auto& list = static_cast<TF_PROD_EXT&>(d);
                          QTest::mouseClick(list.AJOUTER, Qt::LeftButton);
                          QTest::mouseClick(list.cxButton4, Qt::LeftButton);
                      }},
                     {"TFICHE_PROD_EXTRACTION",
                      [&](QDialog& d) {
                          auto& e = static_cast<TFICHE_PROD_EXTRACTION&>(d);
                          fillSheet(e);
                          leave(e);
                      }},
                     {"TFICHE_PROD_DERIVES", [&](QDialog& d) {
                          auto& e = static_cast<TFICHE_PROD_EXTRACTION&>(d);
                          fillSheet(e);
                          leave(e);
                      }}};
            runCommand(command);
            EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 3"), 0);
            EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 4"), 0);
            EXPECT_EQ(stockOf(20, 2), "1000");
        }
    }
}

TEST_F(ExtractionScreens, ADerivedSheetSharesTheMaterialByVolumeKeys)
{
    exec("UPDATE TAUX_EXTRACTION SET TAUX = 0.5 WHERE ID_PF = 40");
    exec("UPDATE TAUX_EXTRACTION SET TAUX = 0.4 WHERE ID_PF = 41");
    dm->TR_VORTA.commitRetaining();
    steps = {{"TF_PROD_DERIVES",
              [](QDialog& d) {
                  auto& list = static_cast<TF_PROD_EXT&>(d);
                  EXPECT_EQ(list.windowTitle(), QString::fromUtf8("Fiches de production dérivées"));
                  QTest::mouseClick(list.AJOUTER, Qt::LeftButton);
                  QTest::mouseClick(list.cxButton4, Qt::LeftButton);
              }},
             {"TFICHE_PROD_DERIVES", [&](QDialog& d) {
                  auto& e = static_cast<TFICHE_PROD_EXTRACTION&>(d);
                  EXPECT_FALSE(e.cxButton2->isVisibleTo(&e));
                  EXPECT_FALSE(e.Button1->isVisibleTo(&e));
                  fillSheet(e);
                  QTest::mouseClick(e.cxButton1, Qt::LeftButton);
              }}};
    runCommand("Fichesdeproduction1Click");
    EXPECT_EQ(stockOf(40, 1), "50");
    EXPECT_EQ(stockOf(41, 1), "40");
    // 5,000 of material: 30 / 100 of it (1,500) to the gravel, the rest (3,500) to the sand; the 500 of
    // charges by these values.
    EXPECT_EQ(moneyFromVariant(value("SELECT COUT_DINARS FROM ENTREES WHERE ID_ARTICLE = 40")).toString(2),
              "1650.00");
    EXPECT_EQ(moneyFromVariant(value("SELECT COUT_DINARS FROM ENTREES WHERE ID_ARTICLE = 41")).toString(2),
              "3850.00");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE TYPE_PRODUCTION = 7"), 1);
}

TEST_F(ExtractionScreens, TheRatesScreenKeepsWhatValiderStoresAndAnnulerDropsTheRowBeingTyped)
{
    for (const bool validate : {false, true}) {
        SCOPED_TRACE(validate);
        steps = {{"TTAUX_EXCTRACTION", [&](QDialog& d) {
                      auto& s = static_cast<TTAUX_EXCTRACTION&>(d);
                      EXPECT_EQ(s.windowTitle(), "Nomenclatures");
                      EXPECT_EQ(s.cxGrid2->model()->rowCount(), 2);
                      QTest::mouseClick(s.rateAppend, Qt::LeftButton);
                      data::Dataset& rates = s.logic().rates();
                      rates.field("ID_PF").setValue(41);
                      rates.field("TAUX").set(Money::fromInt(5));
                      QTest::mouseClick(validate ? s.cxButton1 : s.cxButton2, Qt::LeftButton);
                  }}};
        runCommand("auxdextraction1Click");
        EXPECT_EQ(count("SELECT COUNT(*) FROM TAUX_EXTRACTION"), validate ? 3 : 2);
    }
}

} // namespace vorta::production::ui::test
