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
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace vorta::production::ui::test {

// Drives the extraction, derived-product and rates screens through their menu commands against a
// seeded database, then reads the tables and stock back. A test fills `steps` with one script per
// dialog, keyed by object name, and calls `runCommand`. The command opens its dialog through the
// `run` callback of `screens()`, which shows it and plays the matching script in place of a user.
// A script that clicks a list's AJOUTER brings a second dialog through the same callback, so
// scripts nest. The ext helpers imitate focus, choice and typing, letting the event loop turn so
// that the entry's checks run before the next action.
class ExtractionScreens : public production::test::ProductionTest
{
protected:
    // Seeds one material (20) with 1000 in depot 2 at 50, and two outputs, 40 and 41, at rates 60
    // and 40 under norm 1. Consuming 100 therefore gives 60 and 40, the figures most tests below
    // rely on. Changing a quantity, rate, cost or volume here changes their expected stocks and
    // costs.
    void SetUp() override
    {
        ProductionTest::SetUp();
        exec(
            "INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, COUT, "
            "VALEUR) VALUES (901, DATE '2026-01-01', 20, 2, 1000, 50, 50000)");
        // The material's volume of 100, with the gravel's 30, sets the value split on derived
        // sheets: 30 / 100 of the material's value goes to the gravel.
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
        // Committed before a screen opens, so that a screen rolling this transaction back when a
        // sheet is given up does not take the seed with it.
        dm->TR_VORTA.commitRetaining();
        installBillOfMaterialsRules(*dm, {&ui, [] { return 3; }});
        // The commands receive a callback rather than a ready context, so the context is built
        // when a command asks for it and runs whatever `steps` holds by then.
        registerProductionCommands(commands, {[this] { return screens(); }, nullptr});
    }

    // Builds the context handed to the screens, with every right granted, so no test here depends
    // on the user's rights.
    ProductionScreenContext screens()
    {
        ProductionScreenContext c;
        c.dm = dm.get();
        c.ui = &ui;
        c.clock = &clock;
        c.login.userName = QStringLiteral("ALI");
        c.login.userId = 1;
        c.rights = [](int) { return Rights::all(); };
        // Replaces the modal loop: the script runs to its end inside this call, and the dialog's
        // result is read afterwards. A dialog without a matching step is just shown and hidden, so
        // a misspelt object name skips the script without an error.
        c.run = [this](QDialog& d) {
            d.show();
            d.activateWindow();
            QApplication::setActiveWindow(&d);
            // The outcome of the wait is ignored: if the window is not active after two seconds
            // the script runs all the same, and `extFocus` activates the window again where
            // needed.
            QTest::qWaitForWindowActive(&d, 2000);
            QApplication::processEvents();
            // The step is held by reference while it runs, and a nested dialog walks the same
            // vector. A script must therefore not assign `steps`, which would destroy the function
            // being executed.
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

    // A failed assertion here leaves only this helper, not the calling test, which goes on to its
    // own checks without a screen having been opened.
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
    // Picks an entry by its key, not its caption. `setCurrentIndex` does not emit `activated`,
    // which Qt keeps for a user's choice, so the signal is emitted by hand for handlers connected
    // to it.
    static void extChoose(QComboBox* box, const QVariant& key)
    {
        extFocus(box);
        const int i = box->findData(key);
        ASSERT_GE(i, 0) << box->objectName().toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
        extSettle();
    }
    // Selecting everything first makes the typed text replace the old value. The focus stays in
    // the box, so a caller that needs the value checked has to move the focus on, as `fillSheet`
    // does.
    static void extType(QLineEdit* box, const QString& text)
    {
        extFocus(box);
        box->selectAll();
        QTest::keyClicks(box, text);
        extSettle();
    }
    // The sheet as the user fills it: the material, the norm, 100 consumed, the focus moved on.
    static void fillSheet(TFICHE_PROD_EXTRACTION& e, const QString& quantity = QStringLiteral("100"))
    {
        extChoose(e.MP, 20);
        extChoose(e.NORME, 1);
        extType(e.QTE_MP, quantity);
        extFocus(e.AUTRES);
        extType(e.AUTRES, QStringLiteral("500"));
        // The charges are the last box typed; moving to the date makes the entry check them before
        // the caller reads figures or validates.
        extFocus(e.DATE);
    }
    // Reads the stock at the end of 2026, after the inventory dated 1 January. A null result
    // counts as zero, so an article with no movement compares equal to "0", and whole quantities
    // come back without decimals, such as "900".
    QString stockOf(int article, int depot)
    {
        return Decimal::fromVariant(value("SELECT STOCK FROM EN_STOCK(:A, :M, DATE '2026-12-31')",
                                          {{"A", article}, {"M", depot}}))
            .value_or(Decimal())
            .toString();
    }

    // "Ajouter" on the extraction list, the new sheet's screen handled by `onSheet`.
    void addFromList(const std::function<void(TFICHE_PROD_EXTRACTION&)>& onSheet)
    {
        // Replaces every earlier step. `onSheet` is captured by copy because `steps` outlives this
        // call. The click on cxButton4 comes after the sheet has closed, since the sheet's script
        // runs inside the click on AJOUTER.
        steps = {{"TF_PROD_EXT",
                  [](QDialog& d) {
                      auto& list = static_cast<TF_PROD_EXT&>(d);
                      QTest::mouseClick(list.AJOUTER, Qt::LeftButton);
                      QTest::mouseClick(list.cxButton4, Qt::LeftButton);
                  }},
                 {"TFICHE_PROD_EXTRACTION",
                  [onSheet](QDialog& d) { onSheet(static_cast<TFICHE_PROD_EXTRACTION&>(d)); }}};
        runCommand("Fichedeproduction1Click");
    }
    // A sheet added from the extraction list and validated.
    void addSheet(const QString& quantity)
    {
        addFromList([&](TFICHE_PROD_EXTRACTION& e) {
            fillSheet(e, quantity);
            QTest::mouseClick(e.cxButton1, Qt::LeftButton);
        });
    }

    CommandTable commands;
    std::vector<std::pair<QString, std::function<void(QDialog&)>>> steps;
};

// Follows one sheet of 100 from the list to the stock: the material falls from 1000 to 900, and
// the outputs enter depot 1 as 100 x 60 % = 60 and 100 x 40 % = 40.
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
                  // The label still reads the full 1000 although 100 is already typed, so the
                  // sheet's own consumption is not taken off the figure shown.
                  EXPECT_EQ(e.enstock->text(), QString::fromUtf8("Quantité en stock : 1 000.0000"));
                  ASSERT_EQ(e.DETAIL_ACHAT->model()->rowCount(), 2);
                  for (int r = 0; r < 2; ++r)
                      outputs << e.DETAIL_ACHAT->model()->index(r, 2).data().toString();
                  EXPECT_EQ(e.DETAIL_VENTE->model()->rowCount(), 1);
                  QTest::mouseClick(e.cxButton1, Qt::LeftButton);
              }}};
    runCommand("Fichedeproduction1Click");
    // Checked outside the script on purpose: had the sheet not opened, the expectations inside it
    // would not have run and could not have failed. Two collected values prove that the script got
    // through the outputs.
    EXPECT_EQ(outputs.size(), 2);
    EXPECT_EQ(stockOf(20, 2), "900");
    EXPECT_EQ(stockOf(40, 1), "60");
    EXPECT_EQ(stockOf(41, 1), "40");
    // 60 x 50 + its share of the charges (3,000 of 5,000: 300) over 60.
    EXPECT_EQ(moneyFromVariant(value("SELECT COUT_ACHAT FROM ENTREES WHERE ID_ARTICLE = 40")).toString(2),
              "55.00");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE TYPE_PRODUCTION = 3 AND LOCKED = 1"), 1);
}

// Crosses two ways of leaving with two commands, four passes on one database. Each pass expects
// zero sheets and the full stock, so anything left behind by one pass also fails the next.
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
            // Set again for each pass so that questions asked on leaving are answered Yes; answers
            // used up by one pass would otherwise be missing in the next.
            ui.confirmAnswers = {true, true, true};
            steps = {{"TF_PROD_EXT",
                      [](QDialog& d) {
                          auto& list = static_cast<TF_PROD_EXT&>(d);
                          QTest::mouseClick(list.AJOUTER, Qt::LeftButton);
                          QTest::mouseClick(list.cxButton4, Qt::LeftButton);
                      }},
                     {"TF_PROD_DERIVES",
                      [](QDialog& d) {
                          // The derived list and sheet are handled through the extraction classes;
                          // only the object name tells which screen has been opened.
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
            // Both sides of a sheet are counted, the entry header for the outputs and the exit
            // header for the consumption, because removing one without the other would leave a
            // half sheet.
            EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 3"), 0);
            EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 4"), 0);
            EXPECT_EQ(stockOf(20, 2), "1000");
        }
    }
}

// On a derived sheet the rate is a quantity per unit of material instead of a percentage: 100 x
// 0.5 = 50 of gravel and 100 x 0.4 = 40 of sand.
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
                  // `isVisibleTo` asks whether the button itself has been hidden within the sheet,
                  // whatever the state of the window on the desktop.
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
    // The sand takes what remains, not its own volume key: 50 / 100 would give 2,500. With 3,500
    // of material and 500 x 3,500 / 5,000 = 350 of charges it reaches 3,850, and the two outputs
    // together carry the whole 5,500.
    EXPECT_EQ(moneyFromVariant(value("SELECT COUT_DINARS FROM ENTREES WHERE ID_ARTICLE = 41")).toString(2),
              "3850.00");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE TYPE_PRODUCTION = 7"), 1);
}

// The cancelled pass must come first: it leaves the two seeded rates, which the second pass finds
// again when it opens, before "Valider" makes them three. The added row repeats product 41 under
// the same norm, and it is stored as a separate row.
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
                      // The values go straight into the dataset and the row is not posted here, so
                      // the button clicked next has to deal with a row still being edited.
                      rates.field("ID_PF").setValue(41);
                      rates.field("TAUX").set(Money::fromInt(5));
                      QTest::mouseClick(validate ? s.cxButton1 : s.cxButton2, Qt::LeftButton);
                  }}};
        runCommand("auxdextraction1Click");
        EXPECT_EQ(count("SELECT COUNT(*) FROM TAUX_EXTRACTION"), validate ? 3 : 2);
    }
}

// Rounding is stored as a number and shown in words, and the two grids have their own wordings.
// The seeded rates hold code 3, shown as "Arrondi -", and the packaging line added here holds code
// 4.
TEST_F(ExtractionScreens, TheRatesScreenShowsTheUnitsAndWordsTheRoundingCodesItStores)
{
    exec("INSERT INTO NOMENCLATURES (ID_NOM, ID_PRODUIT_FINI, ID_MATIERE, QTE, ARRONDI, MAT_EMB) VALUES "
         "(GEN_ID(NOMENCLATURES_ID_NOM_GEN, 1), 40, 21, 0.5, 4, 2)");
    dm->TR_VORTA.commitRetaining();
    QStringList offered;
    steps = {{"TTAUX_EXCTRACTION", [&](QDialog& d) {
                  auto& s = static_cast<TTAUX_EXCTRACTION&>(d);
                  QAbstractItemModel& materials = *s.cxGrid1->model();
                  EXPECT_EQ(materials.headerData(2, Qt::Horizontal).toString(), "UNITE");
                  EXPECT_FALSE(materials.index(0, 2).data().toString().isEmpty());
                  QAbstractItemModel& rates = *s.cxGrid2->model();
                  EXPECT_EQ(rates.index(0, 3).data().toString(), "Arrondi -");
                  // The cell's editor offers the five codes in words.
                  QAbstractItemDelegate* delegate = s.cxGrid2->itemDelegateForIndex(rates.index(0, 3));
                  // `createEditor` leaves its caller to delete the widget. Holding it in a
                  // `unique_ptr` destroys it at the end of the script, before its parent viewport,
                  // which Qt allows.
                  std::unique_ptr<QWidget> editor(delegate->createEditor(
                      s.cxGrid2->viewport(), QStyleOptionViewItem(), rates.index(0, 3)));
                  auto* box = qobject_cast<QComboBox*>(editor.get());
                  ASSERT_NE(box, nullptr);
                  for (int i = 0; i < box->count(); ++i)
                      offered << box->itemText(i);
                  // The model is given the code, not the caption; the next check shows that 5
                  // reads back as "Reste", and the query after the command shows that 5 is what
                  // gets stored.
                  ASSERT_TRUE(rates.setData(rates.index(0, 3), 5));
                  EXPECT_EQ(rates.index(0, 3).data().toString(), "Reste");
                  // The packaging of the focused product (the gravel) words its code 4 its own way.
                  EXPECT_EQ(s.cxGrid3->model()->index(0, 3).data().toString(), "Arrondi Math.");
                  QTest::mouseClick(s.cxButton1, Qt::LeftButton);
              }}};
    runCommand("auxdextraction1Click");
    for (const char* caption : {"Ne pas arrondi", "Arrondi +", "Arrondi -", "Arrondi +/-", "Reste"})
        EXPECT_TRUE(offered.contains(QString::fromUtf8(caption))) << caption;
    // `count` serves here to read a single number: the 5 expected is the rounding code of the
    // gravel's rate, not a number of rows.
    EXPECT_EQ(count("SELECT ARRONDI FROM TAUX_EXTRACTION WHERE ID_PF = 40"), 5);
}

// Runs the recalculation over two stored sheets, once to the end and once stopped at the first
// box, and checks that it reports quantities without adding any consumption rows.
TEST_F(ExtractionScreens, RecalculShowsEveryListedSheetsQuantitiesAndStopsWhenAsked)
{
    // Half a carton for every unit of gravel, from the materials depot.
    exec("INSERT INTO NOMENCLATURES (ID_NOM, ID_PRODUIT_FINI, ID_MATIERE, QTE, ARRONDI, MAT_EMB) VALUES "
         "(GEN_ID(NOMENCLATURES_ID_NOM_GEN, 1), 40, 21, 0.5, 1, 2)");
    exec("INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, COUT, "
         "VALEUR) VALUES (902, DATE '2026-01-01', 21, 2, 1000, 2, 2000)");
    dm->TR_VORTA.commitRetaining();
    addSheet(QStringLiteral("100"));
    addSheet(QStringLiteral("50"));
    ASSERT_EQ(count("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE TYPE_PRODUCTION = 3"), 2);
    // The header's TAUX_CHANGE holds the quantity consumed on these sheets, which is what tells
    // the sheet of 100 from the sheet of 50 when their numbers are fetched.
    const QString first = value("SELECT NUM_FACT FROM ENTETE_ENTREES WHERE TAUX_CHANGE = 100").toString();
    const QString second = value("SELECT NUM_FACT FROM ENTETE_ENTREES WHERE TAUX_CHANGE = 50").toString();
    // Keeps only the messages that open with the sheet number, so other messages given during the
    // run do not disturb the counts.
    auto sheetsShown = [](const QStringList& said) {
        QStringList shown;
        for (const QString& m : said)
            if (m.startsWith(QString::fromUtf8("N° Fiche")))
                shown << m;
        return shown;
    };
    // Taken after both sheets are stored and compared at the end; a recalculation that wrote
    // consumption again would raise it.
    const int stored = count("SELECT COUNT(*) FROM SORTIES");

    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop);
        ui.messages.clear();
        // "Annuler" on the first sheet's box stops there.
        ui.choiceAnswers = stop ? QList<int>{-1} : QList<int>{};
        steps = {{"TF_PROD_EXT", [&](QDialog& d) {
                      auto& list = static_cast<TF_PROD_EXT&>(d);
                      ASSERT_NE(list.Button1, nullptr);
                      EXPECT_FALSE(list.pr->isVisible());
                      QTest::mouseClick(list.Button1, Qt::LeftButton);
                      EXPECT_FALSE(list.pr->isVisible());
                      EXPECT_TRUE(list.Button1->isEnabled());
                      QTest::mouseClick(list.cxButton4, Qt::LeftButton);
                  }}};
        runCommand("Fichedeproduction1Click");
        const QStringList shown = sheetsShown(ui.messages);
        if (stop) {
            EXPECT_EQ(shown.size(), 1);
            continue;
        }
        // Each output, then what its packaging took: 60 of gravel with 30 cartons, 40 of sand.
        EXPECT_EQ(shown.size(), 2);
        // The whole text is compared, so the order counts as well: gravel, its cartons, then sand.
        // The sheet of 50 gives half of each: 30, 15 and 20.
        EXPECT_TRUE(shown.contains(QString::fromUtf8("N° Fiche %1\n60\n30\n40").arg(first)))
            << shown.join(" | ").toStdString();
        EXPECT_TRUE(shown.contains(QString::fromUtf8("N° Fiche %1\n30\n15\n20").arg(second)))
            << shown.join(" | ").toStdString();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM SORTIES"), stored);

    steps = {{"TF_PROD_DERIVES", [](QDialog& d) {
                  EXPECT_EQ(static_cast<TF_PROD_EXT&>(d).Button1, nullptr);
                  QTest::mouseClick(static_cast<TF_PROD_EXT&>(d).cxButton4, Qt::LeftButton);
              }}};
    runCommand("Fichesdeproduction1Click");
}

// The removal pass runs first, so the second pass starts again from the single seeded norm. Both
// passes then find the new norm at row 1 of the grid.
TEST_F(ExtractionScreens, ANormAddedWithPlusKeepsItsRatesAndIsOfferedToTheSheets)
{
    for (const bool thenRemoved : {true, false}) {
        SCOPED_TRACE(thenRemoved);
        steps = {{"TTAUX_EXCTRACTION", [&](QDialog& d) {
                      auto& s = static_cast<TTAUX_EXCTRACTION&>(d);
                      QTest::mouseClick(s.normAppend, Qt::LeftButton);
                      QAbstractItemModel& norms = *s.cxGrid4->model();
                      ASSERT_EQ(norms.rowCount(), 2);
                      if (thenRemoved) {
                          // "-" on the norm being named drops it alone: the other norm keeps its rates.
                          QTest::mouseClick(s.normDelete, Qt::LeftButton);
                          EXPECT_EQ(norms.rowCount(), 1);
                          QTest::mouseClick(s.cxButton1, Qt::LeftButton);
                          return;
                      }
                      ASSERT_TRUE(norms.setData(norms.index(1, 0), QStringLiteral("Concassage")));
                      // Adding a rate while the norm is still being entered must keep that norm,
                      // with its name and its place in the grid, since the rate has to be attached
                      // to it.
                      QTest::mouseClick(s.rateAppend, Qt::LeftButton);
                      EXPECT_EQ(norms.rowCount(), 2);
                      EXPECT_EQ(norms.index(1, 0).data().toString(), "Concassage");
                      // The new norm has no rate yet: only the row being typed shows.
                      EXPECT_EQ(s.cxGrid2->model()->rowCount(), 1);
                      data::Dataset& rates = s.logic().rates();
                      rates.field("ID_PF").setValue(40);
                      rates.field("TAUX").set(Money::fromInt(100));
                      QTest::mouseClick(s.cxButton1, Qt::LeftButton);
                  }}};
        runCommand("auxdextraction1Click");
        // Holds in both passes: neither dropping the unnamed norm nor adding a rate to the new one
        // may touch the two rates of the first norm.
        EXPECT_EQ(count("SELECT COUNT(*) FROM TAUX_EXTRACTION WHERE ID_NORME = 1"), 2);
        EXPECT_EQ(count("SELECT COUNT(*) FROM NORMES"), thenRemoved ? 1 : 2);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM TAUX_EXTRACTION T JOIN NORMES N ON N.ID_NORME = T.ID_NORME "
                    "WHERE N.NORME = 'Concassage' AND T.ID_PF = 40"),
              1);

    QStringList offered;
    addFromList([&](TFICHE_PROD_EXTRACTION& e) {
        for (int i = 0; i < e.NORME->count(); ++i)
            offered << e.NORME->itemText(i);
        QTest::mouseClick(e.Annuler, Qt::LeftButton);
    });
    EXPECT_TRUE(offered.contains("Concassage")) << offered.join(" | ").toStdString();

    // "-" on a stored norm takes it with its rates, from the grids as they show them.
    steps = {{"TTAUX_EXCTRACTION", [&](QDialog& d) {
                  auto& s = static_cast<TTAUX_EXCTRACTION&>(d);
                  // Focusing the second norm makes the rates grid follow it, and the events are
                  // processed so that its single rate shows. The focus then moves to the rates, so
                  // "-" is tried with the keyboard in the other grid.
                  s.cxGrid4->setFocus();
                  s.cxGrid4->setCurrentIndex(s.cxGrid4->model()->index(1, 0));
                  QApplication::processEvents();
                  ASSERT_EQ(s.cxGrid2->model()->rowCount(), 1);
                  s.cxGrid2->setFocus();
                  s.cxGrid2->setCurrentIndex(s.cxGrid2->model()->index(0, 2));
                  QApplication::processEvents();
                  QTest::mouseClick(s.normDelete, Qt::LeftButton);
                  EXPECT_EQ(s.cxGrid4->model()->rowCount(), 1);
                  // With its norm gone, the rates grid falls back to the remaining norm and shows
                  // its two rates again.
                  EXPECT_EQ(s.cxGrid2->model()->rowCount(), 2);
                  QTest::mouseClick(s.cxButton1, Qt::LeftButton);
              }}};
    runCommand("auxdextraction1Click");
    EXPECT_EQ(count("SELECT COUNT(*) FROM NORMES"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TAUX_EXTRACTION"), 2);
}

// The outputs of a sheet may not exceed the material consumed, and the check has to count a line
// still being edited: 60 + 90 = 150 against 100.
TEST_F(ExtractionScreens, ValiderRefusesOutputsTypedAboveTheQuantityConsumed)
{
    addFromList([&](TFICHE_PROD_EXTRACTION& e) {
        fillSheet(e);
        // The sand typed up to 90 while the grid still holds the line: 60 + 90 is above the 100.
        data::Dataset& outputs = e.entry().outputs();
        outputs.moveTo(1);
        outputs.edit();
        outputs.field("QUANTITE").setValue(90);
        // Cleared so that the refusal found below can come only from this validation, not from
        // filling the sheet.
        ui.messages.clear();
        e.cxButton1Click();
        EXPECT_TRUE(e.isVisible());
        EXPECT_TRUE(ui.messages.contains(QString::fromUtf8(extraction_texts::kTooMuchProduced)));
        QTest::mouseClick(e.Annuler, Qt::LeftButton);
    });
    // The refused sheet is then given up with "Annuler", so no header may remain, the material is
    // back at 1000 and no sand has entered depot 1.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_ENTREES WHERE NATURE_ENTREE = 3"), 0);
    EXPECT_EQ(stockOf(20, 2), "1000");
    EXPECT_EQ(stockOf(41, 1), "0");
}

} // namespace vorta::production::ui::test
