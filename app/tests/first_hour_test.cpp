// The first hour of a new user, walked through the program's own windows and menus with the
// keyboard and the mouse, from the first start on a fresh machine to a printed invoice and back
// after a restart. Each window is shown and activated as the program shows it; nothing is set up
// by hand behind the screens. Every message the program shows is checked against what the step
// expects.
#include "app/files/ui/edit_dos.h"
#include "app/ui/composition_root.h"
#include "app/ui/dialog_runner.h"
#include "app/ui/principale.h"
#include "core/common/clock.h"
#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/testing/db_fixture.h"
#include "core/testing/pdf_text.h"
#include "core/testing/scripted_interaction.h"
#include "masterdata/reference_lists.h"
#include "masterdata/ui/articles.h"
#include "masterdata/ui/clients.h"
#include "masterdata/ui/code_tva.h"
#include "masterdata/ui/magazins.h"
#include "sales/ui/edit_vente.h"
#include "sales/ui/liste_ventes.h"
#include "ui_common/lookup_box.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

using namespace vorta;

namespace {

void settle()
{
    for (int i = 0; i < 4; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
}

QWidget* focused()
{
    return QApplication::focusWidget();
}

// One key pressed where the focus is.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* w = focused();
    ASSERT_NE(w, nullptr) << "no focus for the key";
    QTest::keyClick(w, key, modifiers);
    settle();
}

// Text typed where the focus is, key by key.
void type(const QString& text)
{
    QWidget* w = focused();
    ASSERT_NE(w, nullptr) << "no focus to type into";
    for (const QChar c : text) {
        // Letters without a key of their own (accented) arrive as text, as an input method sends them.
        if (c.unicode() < 128)
            QTest::keyClick(focused(), c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, focused(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    settle();
}

void click(QWidget* w)
{
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString() << " is not on screen";
    ASSERT_TRUE(w->isEnabled()) << w->objectName().toStdString() << " is disabled";
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    settle();
}

// A box clicked into, its text replaced by what is typed.
void fill(QWidget* box, const QString& text)
{
    click(box);
    press(Qt::Key_A, Qt::ControlModifier);
    type(text);
}

// A drop-down reached with the keyboard (as Tab reaches it), its row found by typing its first letters.
void pickIn(QComboBox* box, const QString& text)
{
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isEnabled()) << box->objectName().toStdString() << " is disabled";
    box->setFocus(Qt::TabFocusReason);
    // Letters typed within the keyboard interval of an earlier search would extend it.
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(box, text);
    settle();
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    EXPECT_EQ(box->currentText(), text)
        << box->objectName().toStdString() << " offers " << items.join(", ").toStdString();
}

// A drop-down opened with the mouse, its row found by typing its first letters, taken with Enter.
void chooseWithMouse(QComboBox* box, const QString& text)
{
    click(box);
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(list && list->isVisible()) << box->objectName().toStdString() << " did not open";
    QTest::qWait(QApplication::keyboardInputInterval() + 50);
    QTest::keyClicks(list, text);
    QTest::keyClick(list, Qt::Key_Return);
    settle();
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(box->currentText().startsWith(text))
        << box->objectName().toStdString() << " shows " << box->currentText().toStdString();
}

// Clicks the empty part of a grid below its last line.
void clickBelowLastLine(QTableView* grid)
{
    const int rows = grid->model()->rowCount();
    int y = 5;
    if (rows > 0) {
        const QRect last = grid->visualRect(grid->model()->index(rows - 1, 0));
        y = last.bottom() + 10;
    }
    ASSERT_LT(y, grid->viewport()->height()) << "no room below the last line";
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, y));
    settle();
}

// A folder dialog, when it comes, is given `folder` typed in its name box and Enter; `start` gets
// the folder it opened in.
void answerFolderDialog(const QString& folder, QString* start, int attempts = 50)
{
    QTimer::singleShot(200, [folder, start, attempts] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                if (start)
                    *start = dialog->directory().absolutePath();
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (name) {
                    name->setFocus();
                    name->setText(folder);
                    QTest::keyClick(name, Qt::Key_Return);
                }
                if (dialog->isVisible())
                    dialog->reject();
                return;
            }
        if (attempts > 0)
            answerFolderDialog(folder, start, attempts - 1);
    });
}

// The grid cell of `column` (its caption) on `row`, clicked.
void clickCell(QTableView* grid, int row, const QString& caption)
{
    ASSERT_NE(grid, nullptr);
    int column = -1;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (grid->model()->headerData(c, Qt::Horizontal).toString() == caption && !grid->isColumnHidden(c))
            column = c;
    ASSERT_GE(column, 0) << "no column " << caption.toStdString();
    const QModelIndex index = grid->model()->index(row, column);
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(index).center());
    settle();
}

template <class T> T* child(QWidget& parent, const char* name)
{
    T* w = parent.findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << "no " << name << " in " << parent.objectName().toStdString();
    return w;
}

QPushButton* button(QWidget& parent, const QString& caption)
{
    for (QPushButton* b : parent.findChildren<QPushButton*>())
        if (b->text().remove(QChar('&')) == caption && b->isVisible())
            return b;
    ADD_FAILURE() << "no button " << caption.toStdString() << " in " << parent.objectName().toStdString();
    return nullptr;
}

// Makes `w` the active window, as a click on its title bar does; the platform may deliver an
// earlier activation after this one, so it is checked until it holds.
void activate(QWidget* w)
{
    for (int attempt = 0; attempt < 5 && QApplication::activeWindow() != w; ++attempt) {
        w->activateWindow();
        QApplication::setActiveWindow(w);
        QTest::qWaitForWindowActive(w);
        settle();
    }
    EXPECT_EQ(QApplication::activeWindow(), w) << w->objectName().toStdString() << " is not active";
}

// Shows each modal window of the program as the program does (shown, active, the focus where the
// window puts it) and hands it to the next step of the road; the step must close it.
class OnScreen : public DialogRunner
{
public:
    using Step = std::function<void(QDialog&)>;
    void then(Step step) { m_steps.push_back(std::move(step)); }
    bool done() const { return m_steps.empty(); }
    QStringList shown;

    int run(QDialog& d) override
    {
        shown << d.objectName();
        if (m_steps.empty()) {
            ADD_FAILURE() << "a window the road did not expect: " << d.objectName().toStdString() << " \""
                          << d.windowTitle().toStdString() << "\"";
            return QDialog::Rejected;
        }
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        QWidget* before = QApplication::activeWindow();
        d.setResult(QDialog::Rejected);
        d.show();
        activate(&d);
        step(d);
        settle();
        if (d.isVisible()) {
            ADD_FAILURE() << d.objectName().toStdString() << " was left open";
            d.reject();
        }
        if (before)
            activate(before);
        return d.result();
    }

private:
    std::deque<Step> m_steps;
};

// A program folder as the build delivers it (everything beside the program but the settings it
// writes itself) and a data folder of its own.
class FirstHour : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(machine.isValid());
        program = machine.filePath("bin");
        data = machine.filePath("data");
        const QDir built(test::runtimeDir());
        QDirIterator it(built.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo f(it.next());
            if (f.suffix() == "ini" || f.isExecutable())
                continue;
            const QString target = program + "/" + built.relativeFilePath(f.filePath());
            QDir().mkpath(QFileInfo(target).path());
            ASSERT_TRUE(QFile::copy(f.filePath(), target)) << target.toStdString();
        }
        qputenv("VORTA_DATA", data.toUtf8());
    }
    void TearDown() override
    {
        stop();
        qunsetenv("VORTA_DATA");
    }

    // The program started as main() starts it: data module, main window, its first show.
    void start()
    {
        dm = std::make_unique<TDM>();
        dm->DataModuleCreate({});
        root = std::make_unique<CompositionRoot>(CompositionRoot::Services{*dm, clock, ui, screens, program});
        window = &root->window();
        window->resize(1366, 740);
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void stop()
    {
        root.reset();
        window = nullptr;
        dm.reset();
    }

    // A menu item reached from the menu bar by its captions, as a click on it.
    void menu(const QString& top, const QString& item)
    {
        QMenu* found = nullptr;
        for (QAction* a : window->menuBar()->actions())
            if (a->menu() && a->text().remove(QChar('&')) == top && a->isVisible())
                found = a->menu();
        ASSERT_NE(found, nullptr) << "no menu " << top.toStdString();
        for (QAction* a : found->actions())
            if (a->text().remove(QChar('&')) == item) {
                ASSERT_TRUE(a->isVisible() && a->isEnabled()) << item.toStdString() << " cannot be chosen";
                a->trigger();
                settle();
                return;
            }
        ADD_FAILURE() << "no item " << item.toStdString() << " in " << top.toStdString();
    }

    // What the program said since the last look, which must be what the step expects.
    void told(const QStringList& expected, const char* step)
    {
        EXPECT_EQ(ui.messages.join(" | ").toStdString(), expected.join(" | ").toStdString()) << step;
        ui.messages.clear();
    }

    QVariant company(const QString& sql)
    {
        db::Query q(dm->TR_VORTA, sql);
        q.open();
        return q.next() ? q.value(0) : QVariant();
    }

    // A line typed in the lines grid: the article found by its first letters in the article cell,
    // the quantity typed in its cell.
    void typeLine(sales::ui::TEDIT_VENTE& e, int row, const char* ref, const char* quantity)
    {
        QTableView* grid = e.DETAIL_VENTE;
        ASSERT_EQ(grid->currentIndex().row(), row);
        // A new line takes the focus in its article cell; the user clicks it all the same and types
        // at once.
        ASSERT_EQ(grid->currentIndex().column(), e.lineColumn("DETAIL_VENTEREF"));
        clickCell(grid, row, "REF");
        type(QString::fromLatin1(ref));
        press(Qt::Key_Return);
        EXPECT_EQ(grid->model()->index(row, e.lineColumn("DETAIL_VENTEREF")).data().toString(),
                  QString::fromLatin1(ref));
        clickCell(grid, row, "QTE");
        type(QString::fromLatin1(quantity));
        press(Qt::Key_Return);
    }

    // A new sales document of the list reached by `item` of the sales menu: depot, then customer,
    // each chosen with the mouse, then the lines (`lines`, or what `more` types), then "Valider".
    void enterSale(const char* item, const QList<std::pair<const char*, const char*>>& lines,
                   const std::function<void(sales::ui::TEDIT_VENTE&)>& more)
    {
        screens.then([this, lines, more](QDialog& d) {
            auto& list = dynamic_cast<sales::ui::TLISTE_VENTES&>(d);
            screens.then([this, lines, more](QDialog& entry) {
                auto& e = dynamic_cast<sales::ui::TEDIT_VENTE&>(entry);
                EXPECT_LE(e.frameGeometry().height(), 768);
                EXPECT_EQ(e.NUM_FACT->text(), "00000");
                chooseWithMouse(e.DEPOT, "PRINCIPALE");
                EXPECT_EQ(e.NUM_FACT->text(), "00000");
                chooseWithMouse(e.CLIENT, "SARL El Nour");
                clickBelowLastLine(e.DETAIL_VENTE);
                for (int i = 0; i < lines.size(); ++i) {
                    if (i > 0)
                        press(Qt::Key_Down);
                    typeLine(e, i, lines[i].first, lines[i].second);
                }
                more(e);
                click(e.valider);
                EXPECT_EQ(entry.result(), QDialog::Accepted) << ui.messages.join(" | ").toStdString();
            });
            click(list.AJOUTER);
            click(list.cxButton4);
        });
        menu("Ventes", QString::fromUtf8(item));
        ASSERT_TRUE(screens.done());
    }

    static constexpr auto kPassword = "Clé du gérant 1";

    QTemporaryDir machine{test::tempRoot() + "/first-hour-XXXXXX"};
    QString program, data;
    FixedClock clock{QDate(2026, 3, 14)};
    ScriptedInteraction ui;
    OnScreen screens;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<CompositionRoot> root;
    TPRINCIPALE* window = nullptr;
};

} // namespace

TEST_F(FirstHour, FromTheFirstStartToAPrintedInvoiceAndBackAfterARestart)
{
    start();

    // ---- the first administrator, then the login, all with the keyboard
    screens.then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "GEST_UTILISATEUR");
        type("gerant");
        press(Qt::Key_Tab);
        type(QString::fromUtf8(kPassword));
        press(Qt::Key_Tab);
        type(QString::fromUtf8(kPassword));
        press(Qt::Key_Return);
        // Enter in the last box validates the form.
        if (d.isVisible())
            press(Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    screens.then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "LOGIN");
        auto* user = child<QComboBox>(d, "USER");
        EXPECT_EQ(user->currentText(), "GERANT");
        // The name is chosen already: the password is typed at once.
        EXPECT_EQ(focused(), child<QLineEdit>(d, "Password"));
        type(QString::fromUtf8(kPassword));
        press(Qt::Key_Return);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    ASSERT_TRUE(window->FormShow());
    ASSERT_TRUE(screens.done());
    told({}, "first administrator and login");

    // ---- a new company file, created from the company-file manager, then opened
    screens.then([this](QDialog& manager) {
        EXPECT_EQ(manager.objectName(), "GEST_DOS");
        screens.then([](QDialog& form) {
            EXPECT_EQ(form.objectName(), "EDIT_DOS");
            auto& edit = dynamic_cast<files::TEDIT_DOS&>(form);
            fill(edit.DBEdit1, "HODNA");
            fill(edit.control("DENOMINATION"), QString::fromUtf8("SPA Céramique du Hodna"));
            fill(edit.control("ACTIVITE"), QString::fromUtf8("Fabrication de carreaux"));
            fill(edit.control("ADRESSE"), QString::fromUtf8("Zone industrielle, M'Sila"));
            fill(edit.control("R_C"), "28/00-0654321B12");
            click(edit.BitBtn1);
            EXPECT_EQ(form.result(), QDialog::Accepted);
        });
        click(button(manager, "Ajouter"));
        click(button(manager, "Ouvrir"));
    });
    menu("Fichiers", "Dossiers");
    ASSERT_TRUE(screens.done());
    told({}, "company file created and opened");
    EXPECT_EQ(window->windowTitle(),
              QString::fromUtf8("Tarmelo gestion commerciale : SPA Céramique du Hodna"));
    EXPECT_EQ(company("SELECT EXERCICE FROM PARAMETRES").toInt(), 2026);

    // ---- the depots: the empty list offers the main depot; a second one typed in the grid
    screens.then([](QDialog& d) {
        auto& list = dynamic_cast<masterdata::ui::TMAGAZINS&>(d);
        ASSERT_EQ(list.cxGrid1->model()->rowCount(), 1);
        click(list.navAppend);
        ASSERT_EQ(list.cxGrid1->model()->rowCount(), 2);
        clickCell(list.cxGrid1, 1, "DEPOTS");
        type("DEPOT EST");
        press(Qt::Key_Return);
        click(list.navPost);
        click(list.cxLabel1);
    });
    menu("Tables", QString::fromUtf8("Dépôts"));
    ASSERT_TRUE(screens.done());
    told({QString::fromUtf8(masterdata::kEmptyDepotList)}, "depots");
    EXPECT_EQ(
        company("SELECT LIST(MAGAZIN, ',') FROM (SELECT MAGAZIN FROM MAGAZINS ORDER BY ID_MAG)").toString(),
        "PRINCIPALE,DEPOT EST");

    // ---- a VAT code
    screens.then([](QDialog& d) {
        auto& list = dynamic_cast<masterdata::ui::TCODE_TVA&>(d);
        click(list.navAppend);
        const int row = list.cxGrid1->model()->rowCount() - 1;
        clickCell(list.cxGrid1, row, "CODE");
        type("N");
        press(Qt::Key_Tab);
        type("Taux normal");
        press(Qt::Key_Tab);
        type("19");
        press(Qt::Key_Return);
        click(list.Button2);
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    menu("Tables", "Code T.V.A.");
    ASSERT_TRUE(screens.done());
    told({}, "VAT code");
    EXPECT_EQ(
        company("SELECT CODE || ' ' || LIBELLES || ' ' || CAST(TAUX AS INTEGER) FROM CODE_TVA").toString(),
        "N Taux normal 19");

    // ---- a customer: the code proposed is kept as it is
    screens.then([](QDialog& d) {
        auto& clients = dynamic_cast<masterdata::ui::TCLIENTS&>(d);
        click(clients.AJOUTER);
        auto* code = qobject_cast<QLineEdit*>(clients.box("CODE"));
        ASSERT_NE(code, nullptr);
        EXPECT_FALSE(code->text().isEmpty());
        EXPECT_NE(code->text(), "C0000") << "the counter customer's code is offered to a new customer";
        fill(clients.box("DENOMINATION"), "SARL El Nour");
        fill(clients.box("ADRESSE1"), "Cité 500 logements, Bordj Bou Arreridj");
        fill(clients.box("REF_RC"), "34/00-0123456B19");
        click(clients.Valider);
        click(clients.fermer);
    });
    menu("Tables", "Clients");
    ASSERT_TRUE(screens.done());
    told({}, "customer");
    EXPECT_EQ(company("SELECT COUNT(*) FROM CLIENTS WHERE DENOMINATION = 'SARL El Nour'").toInt(), 1);
    EXPECT_EQ(
        company("SELECT COUNT(*) FROM (SELECT CODE FROM CLIENTS GROUP BY CODE HAVING COUNT(*) > 1)").toInt(),
        0);

    // ---- two articles
    screens.then([](QDialog& d) {
        auto& articles = dynamic_cast<masterdata::ui::TARTICLES&>(d);
        struct Article
        {
            const char *ref, *name, *price;
        };
        for (const Article& a :
             {Article{"CAR30", "Carreau 30x30", "1000"}, Article{"FAI20", "Faience 20x20", "750"}}) {
            click(articles.AJOUTER);
            fill(articles.box("REF"), QString::fromLatin1(a.ref));
            fill(articles.box("DESIGNATION"), QString::fromLatin1(a.name));
            pickIn(articles.CODETVA, "N");
            fill(articles.box("PRIX_V1"), QString::fromLatin1(a.price));
            click(articles.valider);
        }
        click(articles.fermer);
    });
    menu("Tables", "Produits");
    ASSERT_TRUE(screens.done());
    told({}, "articles");
    EXPECT_EQ(company("SELECT LIST(A.REF || ':' || T.CODE || ':' || CAST(A.TAUX_TVA AS INTEGER) || ':' || "
                      "CAST(A.PRIX_V1 AS INTEGER), ',') FROM (SELECT * FROM ARTICLES ORDER BY REF) A "
                      "JOIN CODE_TVA T ON T.ID_TVA = A.ID_CODE_TVA")
                  .toString(),
              "CAR30:N:19:1000,FAI20:N:19:750");

    // ---- stock brought in by a customer return of 20 of each
    enterSale("Bons de retour", {{"CAR30", "20"}, {"FAI20", "20"}}, [](sales::ui::TEDIT_VENTE&) {});
    told({}, "customer return");
    EXPECT_EQ(
        company("SELECT SUM(QUANTITE) FROM SORTIES S JOIN ENTETE_SORTIES E ON E.ID_ENT_SORT = S.ID_ENTETE "
                "WHERE E.NATURE_SORTIE = 7")
            .toInt(),
        40);

    // ---- the invoice: two lines added with the keys, one deleted, one added again
    enterSale("Factures de ventes", {}, [this](sales::ui::TEDIT_VENTE& e) {
        typeLine(e, 0, "CAR30", "3");
        press(Qt::Key_Insert);
        typeLine(e, 1, "FAI20", "5");
        EXPECT_EQ(e.DETAIL_VENTE->model()->rowCount(), 2);
        // The second line chosen by a click on a cell that is only shown, then deleted.
        clickCell(e.DETAIL_VENTE, 1, "EN STOCK");
        ui.confirmAnswers << true;
        press(Qt::Key_Delete);
        EXPECT_EQ(e.DETAIL_VENTE->model()->rowCount(), 1);
        // The totals follow the delete: 3 x 1 000.00 at 19 %.
        EXPECT_EQ(e.findChild<QLabel*>("TOTAL_TTC")->text().toStdString(), "3 570.00");
        press(Qt::Key_Down);
        typeLine(e, 1, "FAI20", "4");
        EXPECT_EQ(e.DETAIL_VENTE->model()->rowCount(), 2);
    });
    told({"Confirmer la suppression"}, "invoice");
    EXPECT_EQ(company("SELECT NUM_PIECE || ' ' || CAST(TOTAL_HT AS NUMERIC(18,2)) || ' ' || "
                      "CAST(TOTAL_TTC AS NUMERIC(18,2)) FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 1")
                  .toString(),
              "00001 6000.00 7140.00");

    // ---- found in the list with its totals, printed to PDF
    const QString pdfFolder = machine.filePath("pdf");
    QDir().mkpath(pdfFolder);
    QString dialogStart;
    screens.then([&](QDialog& d) {
        auto& list = dynamic_cast<sales::ui::TLISTE_VENTES&>(d);
        ASSERT_EQ(list.VENTES->model()->rowCount(), 1);
        clickCell(list.VENTES, 0, QString::fromUtf8("N° FACT"));
        EXPECT_TRUE(list.VENTESFooter->text().contains("Nombre de facture = 1"))
            << list.VENTESFooter->text().toStdString();
        click(list.IMPRIMER);
        ASSERT_TRUE(list.printPopup && list.printPopup->isVisible());
        QAction* pdf = list.printAction({"Selection vers PDF", "Model 01", "Model 01"});
        ASSERT_NE(pdf, nullptr);
        ASSERT_TRUE(pdf->isEnabled()) << "the invoice layouts are not found as the program is delivered";
        answerFolderDialog(pdfFolder, &dialogStart);
        list.printPopup->close();
        pdf->trigger();
        settle();
        click(list.cxButton4);
    });
    menu("Ventes", "Factures de ventes");
    ASSERT_TRUE(screens.done());
    told({}, "invoice printed");
    EXPECT_TRUE(dialogStart.startsWith(data)) << dialogStart.toStdString();
    const QStringList pdfs = QDir(pdfFolder).entryList({"*.pdf"});
    ASSERT_EQ(pdfs.size(), 1) << pdfs.join(", ").toStdString();
    const QString text = test::pdfText(QDir(pdfFolder).filePath(pdfs.first()));
    for (const char* expected : {"00001", "SARL El Nour", "34/00-0123456B19", "Fabrication de carreaux",
                                 "Carreau 30x30", "Faience 20x20", "7 140.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " not in:\n"
                                                                << text.toStdString();
    EXPECT_FALSE(text.contains("REGISTRE")) << text.toStdString();

    // ---- the company closed, the program left, started again: the invoice is there
    menu("Fichiers", "Fermer");
    menu("Fichiers", "Quitter");
    EXPECT_FALSE(window->isVisible());
    told({}, "closed and quit");
    stop();
    start();
    screens.then([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "LOGIN");
        // The name is chosen already: the password is typed at once.
        EXPECT_EQ(focused(), child<QLineEdit>(d, "Password"));
        type(QString::fromUtf8(kPassword));
        press(Qt::Key_Return);
    });
    ASSERT_TRUE(window->FormShow());
    screens.then([](QDialog& manager) { click(button(manager, "Ouvrir")); });
    menu("Fichiers", "Dossiers");
    screens.then([](QDialog& d) {
        auto& list = dynamic_cast<sales::ui::TLISTE_VENTES&>(d);
        ASSERT_EQ(list.VENTES->model()->rowCount(), 1);
        EXPECT_EQ(list.VENTES->model()->index(0, list.documentColumn("NUM_PIECE")).data().toString(),
                  "00001");
        click(list.cxButton4);
    });
    menu("Ventes", "Factures de ventes");
    ASSERT_TRUE(screens.done());
    told({}, "after the restart");
}
