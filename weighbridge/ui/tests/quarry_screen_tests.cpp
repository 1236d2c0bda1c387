// The quarry sale through its screen against a serial scale on a pseudo-terminal: the weights taken
// from the live reading, "Valider", the document and its ticket, and the screen closed while polling.
#include "core/dataset/dataset.h"
#include "core/money/format.h"
#include "core/report/report_project.h"
#include "core/testing/pdf_text.h"
#include "masterdata/catalogue.h"
#include "weighbridge/quarry_sale.h"
#include "weighbridge/scale_reading.h"
#include "weighbridge/tests/fake_scales.h"
#include "weighbridge/tests/weighbridge_fixture.h"
#include "weighbridge/ui/com_setup_vrk.h"
#include "weighbridge/ui/vente_carriere.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <stdexcept>

namespace vorta::weighbridge::test {
namespace {

using namespace std::chrono_literals;
using ui::TVENTE_CARRIERE;

// Fakes what surrounds the sale screen: a scale answers with whatever `weight` holds, dialogs are
// recorded and cancelled, and tickets become PDF files. A test adjusts `ctx` or the ini first and
// then builds the screen, whose construction already starts the scale link. It waits on shows()
// before pressing a weighing button, because the buttons take the last reading received. Results
// are read from the widgets, from the session's open transaction, or as committed data. The
// ComSetup tests at the end need no fixture and compare the ini text that the setup dialog writes.
class QuarryScreenTest : public WeighbridgeTest
{
protected:
    // The base fixture goes first because the context below borrows its data module, clock and
    // login. The scale is made before the ini, since the device path written there is only known
    // once the pseudo-terminal exists. No screen is built here, so a test can still change the
    // context or the ini.
    void SetUp() override
    {
        WeighbridgeTest::SetUp();
        dm->DOSSIERS().open();
        project =
            report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath(QStringLiteral("reports")));
        // The answer is built anew for each request, so a test changes the load just by storing
        // another number: 38500 is sent as "S 38500" with a line end. The callback reads a member
        // of the fixture, so the scale must not outlive it.
        scale = std::make_unique<testing::PseudoTerminalScale>(testing::ScaleBehaviour{
            [this](int) { return QByteArray("S ") + QByteArray::number(weight.load()) + "\r\n"; }, 0ms});
        writeIni(scale->devicePath());
        ctx.dm = dm.get();
        ctx.ui = &ui;
        ctx.clock = &clock;
        ctx.login = login;
        ctx.reports = &project;
        ctx.comportIni = ini;
        ctx.answerWait = 300;
        // Nested dialogs (the port's setup) are answered "Cancel".
        ctx.run = [this](QDialog& d) {
            // The name is kept so that a test can tell whether the setup dialog came up, and an
            // empty list means that the port opened.
            dialogs << d.objectName();
            return int(QDialog::Rejected);
        };
        // The file number is the count of tickets so far, so a reprint gets its own file
        // (ticket0.pdf, then ticket1.pdf) and the first one can still be read. The list's size is
        // therefore also the number of prints.
        ctx.printTicket = [this](const report::Document& ticket, int) {
            const QString pdf = dir.filePath(QStringLiteral("ticket%1.pdf").arg(tickets.size()));
            ticket.writePdf(pdf);
            tickets << pdf;
        };
    }
    // Replaces the whole file, so nothing from an earlier ini survives. It must run before the
    // screen is built, as the link reads its settings then. A failed ASSERT here leaves only this
    // helper, not the test that called it.
    void writeIni(const QString& port)
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[COM Port]\nPort=%1\nInterval=20\nChartoSend=$\n").arg(port).toUtf8());
    }
    // The "Port" key holds a device path in serial mode and a TCP port number in server mode, and
    // TCP=1 tells which one is meant.
    void writeServerIni(quint16 port)
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[COM Port]\nTCP=1\nHost=127.0.0.1\nPort=%1\n").arg(port).toUtf8());
    }
    // Waits until the screen shows `reading` from the scale.
    bool shows(TVENTE_CARRIERE& screen, const QString& reading)
    {
        // The wait runs the event loop, which lets readings reach the indicator while the test
        // stands here. It returns as soon as the text matches and gives up with false after ten
        // seconds, so a slow machine costs time but does not fail the test.
        return QTest::qWaitFor([&] { return screen.indicateur_panel->text() == reading; }, 10000);
    }

    // Weighs a load of cement for the customer on the truck's stored tare.
    void weighCement(TVENTE_CARRIERE& screen)
    {
        // The Exit handlers are called by hand in place of the focus leaving the box: the truck's
        // brings its stored tare of 14500. The load of 38500 then leaves 38500 - 14500 = 24000
        // net, a quantity of 24. Callers wrap this in ASSERT_NO_FATAL_FAILURE, because a failed
        // ASSERT in a helper does not stop the calling test.
        ui::chooseKey(screen.matricule, kTruck);
        screen.matriculeExit();
        ui::chooseKey(screen.client, kCustomer);
        ui::chooseKey(screen.produit, kCement);
        screen.produitExit();
        weight = 38500;
        ASSERT_TRUE(shows(screen, "38500"));
        screen.despeseeClick();
    }

    // Declaration order matters: `ini` is built from `dir`, so `dir` must come first. `scale`
    // comes after `weight` because members are destroyed in reverse order, and the scale's
    // callback reads `weight` until the scale is gone.
    QTemporaryDir dir;
    QString ini = dir.filePath(QStringLiteral("Comport.ini"));
    report::ReportProject project;
    // Written by the test while the scale's callback reads it. Being atomic, it may be read from
    // another thread without a lock.
    std::atomic<int> weight{14500};
    std::unique_ptr<testing::PseudoTerminalScale> scale;
    ui::WeighbridgeScreenContext ctx;
    QStringList dialogs, tickets;
};

// Walks one sale from the first weighing to the printed ticket. Stock and balance are noted before
// anything happens, so the checks at the end measure the change this sale makes and do not depend
// on the fixture's starting figures.
TEST_F(QuarryScreenTest, LoadWeighedOnTheScaleIsSavedNumberedAndPrinted)
{
    const double stockBefore = cementStock();
    const Money balanceBefore = customerBalance();
    TVENTE_CARRIERE screen(ctx, 2);
    screen.FormShow();
    EXPECT_TRUE(dialogs.isEmpty()) << "the port opened";
    EXPECT_EQ(screen.connect_btn->text(), QString::fromUtf8("Déconnecter"));

    ui::chooseKey(screen.matricule, kTruck);
    screen.matriculeExit();
    ASSERT_TRUE(shows(screen, "14500"));
    screen.perpeseeClick();
    EXPECT_EQ(screen.tare->text(), "14500");
    ui::chooseKey(screen.chauffeur, kDriver);
    ui::chooseKey(screen.client, kCustomer);
    ui::chooseKey(screen.produit, kCement);
    screen.produitExit();
    EXPECT_EQ(screen.p_u->text(), "750.00") << "the article's price without a catalogue price";
    // A price typed by the operator replaces the one proposed by the product box, and the amounts
    // below follow the typed 850, not 750.
    screen.p_u->setText(QStringLiteral("850"));

    weight = 38500;
    ASSERT_TRUE(shows(screen, "38500"));
    screen.despeseeClick();
    // Net is 38500 - 14500 = 24000, the quantity is the net divided by 1000, which is 24, and the
    // amount is 24 x 850 = 20400.00 before tax. The weighing also enters the list at once, before
    // the sale is saved.
    EXPECT_EQ(screen.poids_net->text(), "24000");
    EXPECT_EQ(screen.Qte->text(), "24");
    EXPECT_EQ(screen.montant->text(), "20400.00");
    EXPECT_EQ(screen.cxGrid1->rowCount(), 1);
    EXPECT_EQ(screen.cxGrid1->item(0, 3)->text(), "24000");
    screen.Encaisser->setText(QStringLiteral("5000"));

    exec("update REGLEMENTS set ID_COMPTE = 1");
    // Commits and keeps the transaction open, so the payment mode's account is stored data before
    // the sale is validated and is not one more pending edit.
    dm->TR_VORTA.commitRetaining();
    screen.validerbtnClick();
    ASSERT_EQ(value("select count(*) from ENTETE_SORTIES").toInt(), 1)
        << ui.messages.join("\n").toStdString();
    EXPECT_EQ(committed("select NUM_PIECE from ENTETE_SORTIES"), "00001");
    EXPECT_EQ(committed("select NATURE_SORTIE from ENTETE_SORTIES").toInt(), 2);
    EXPECT_DOUBLE_EQ(cementStock(), stockBefore - 24);
    // The amount of 20400 plus 9 % VAT (1836) is 22236, and 1 % stamp duty on that (222.36) gives
    // 22458.36. The customer then owes this total less the 5000 collected, so the balance rises by
    // 17458.36.
    const Money total = money("select TOTAL_FACTURE from ENTETE_SORTIES");
    EXPECT_EQ(total, m("22458.36")) << "the default payment mode bears 1 % stamp duty";
    EXPECT_EQ(customerBalance(), balanceBefore + total - m("5000"));
    ASSERT_EQ(tickets.size(), 1);
    const QString text = vorta::test::pdfText(tickets[0]).simplified();
    EXPECT_TRUE(text.contains("Poids net : 24 000")) << text.toStdString();
    EXPECT_TRUE(text.contains("N° 00001")) << text.toStdString();
    // The next truck starts afresh, its collected amount included.
    EXPECT_EQ(screen.Encaisser->text(), "0");
    EXPECT_EQ(screen.poids_brute->text(), "0");
    EXPECT_TRUE(ui::chosenKey(screen.matricule).isNull());
    EXPECT_EQ(screen.cxGrid1->rowCount(), 1) << "the weighing list keeps its rows";
}

// The "Net à payer" the cashier collects is the total the delivery note stores: the product's VAT
// included, and the stamp duty of the amount including tax, whatever the discount.
TEST_F(QuarryScreenTest, NetToPayShownIsTheTotalTheNoteStores)
{
    exec("update REGLEMENTS set ID_COMPTE = 1");
    dm->TR_VORTA.commitRetaining();
    TVENTE_CARRIERE screen(ctx, 2);
    ASSERT_NO_FATAL_FAILURE(weighCement(screen));
    screen.p_u->setText(QStringLiteral("850"));
    screen.remise->setText(QStringLiteral("100"));
    // Called by hand after the price and the discount were set from code, so that the labels read
    // next reflect both.
    screen.RecalcSaleAmounts();
    // The labels are copied before "Valider" because a successful save clears the entry for the
    // next truck, and there would be nothing left to compare with the stored note.
    const QString shown = screen.total_lb->text();
    const QString shownStamp = screen.Timbre->text();

    screen.validerbtnClick();
    ASSERT_EQ(committed("select count(*) from ENTETE_SORTIES").toInt(), 1)
        << ui.messages.join("\n").toStdString();
    const Money total = money("select TOTAL_FACTURE from ENTETE_SORTIES");
    // The discount comes off last and does not lower the stamp duty: 22236 + 222.36 - 100 =
    // 22358.36. Taking it off before the duty would give 22136 x 1.01 = 22357.36, one unit less,
    // which is how this figure tells the two orders apart.
    EXPECT_EQ(total, m("22358.36")) << "20 400 + 9 % VAT, 1 % stamp duty of 22 236, less 100";
    EXPECT_EQ(shown, formatNumber(total, QStringLiteral("#,0.00")));
    EXPECT_EQ(shownStamp, money("select TIMBRE from ENTETE_SORTIES").toString(2));
}

// Without a printer hook the ticket goes to the preview every other print has (its printer dialog
// and its PDF file), never straight to a default printer the workstation may not have.
TEST_F(QuarryScreenTest, TicketOpensInThePreviewWithItsPdf)
{
    // An empty hook is what sends the ticket to the preview. The preview hook writes its PDF under
    // another name, so the checks below can only be reading what went through the preview.
    ctx.printTicket = {};
    QStringList previewed;
    ctx.preview = [&](const report::Document& ticket, QWidget*) {
        const QString pdf = dir.filePath(QStringLiteral("preview%1.pdf").arg(previewed.size()));
        ticket.writePdf(pdf);
        previewed << pdf;
    };
    exec("update REGLEMENTS set ID_COMPTE = 1");
    dm->TR_VORTA.commitRetaining();
    TVENTE_CARRIERE screen(ctx, 2);
    ASSERT_NO_FATAL_FAILURE(weighCement(screen));
    screen.validerbtnClick();
    ASSERT_EQ(committed("select count(*) from ENTETE_SORTIES").toInt(), 1)
        << ui.messages.join("\n").toStdString();
    ASSERT_EQ(previewed.size(), 1) << ui.messages.join("\n").toStdString();
    const QString text = vorta::test::pdfText(previewed[0]).simplified();
    EXPECT_TRUE(text.contains("Poids net : 24 000")) << text.toStdString();
    // What was weighed, as the delivery note's line holds it.
    const QString product = committed("select DESIGNATION from SORTIES").toString().trimmed();
    EXPECT_TRUE(text.contains(QStringLiteral("Produit : ") + product)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Quantité : 24"))) << text.toStdString();
}

// A customer with two catalogue rows for the product is offered the price every other sale gives
// him (the catalogue's rule), whatever order the rows were stored in.
TEST_F(QuarryScreenTest, ProductChosenTakesTheCustomersCataloguePriceAsEverySaleDoes)
{
    // The row with the higher ID_CAT is inserted first, so the order of insertion and the order of
    // the keys disagree, and a lookup relying on either by accident can give another price. Both
    // prices differ from the article's own 750, so falling back to that would show as well. The
    // test does not fix which row wins: it asks the catalogue and holds the screen to the answer.
    exec("insert into CATALOGUE (ID_CAT, ID_TIER, ID_ART, PRIX) values (2, 1, 3, 800)");
    exec("insert into CATALOGUE (ID_CAT, ID_TIER, ID_ART, PRIX) values (1, 1, 3, 820)");
    dm->TR_VORTA.commitRetaining();
    const std::optional<Money> listed = masterdata::cataloguePrice(dm->TR_VORTA, kCustomer, kCement);
    ASSERT_TRUE(listed.has_value());

    TVENTE_CARRIERE screen(ctx, 2);
    ui::chooseKey(screen.client, kCustomer);
    ui::chooseKey(screen.produit, kCement);
    screen.produitExit();
    EXPECT_EQ(screen.p_u->text(), listed->toString(2));
    EXPECT_EQ(quarryUnitPrice(dm->TR_VORTA, kCustomer, kCement), *listed);
}

// The print hook throws once the note is already committed. The screen must then report both
// facts, the note saved under its number and the printer's error, and still clear the entry. If
// the entry stayed filled, pressing "Valider" again would store the same load a second time.
TEST_F(QuarryScreenTest, PrinterThatFailsAfterTheSaveLeavesNothingToSaveTwice)
{
    ctx.printTicket = [](const report::Document&, int) {
        throw std::runtime_error("Aucune imprimante par défaut n'est installée.");
    };
    exec("update REGLEMENTS set ID_COMPTE = 1");
    dm->TR_VORTA.commitRetaining();
    TVENTE_CARRIERE screen(ctx, 2);
    ASSERT_NO_FATAL_FAILURE(weighCement(screen));
    screen.Encaisser->setText(QStringLiteral("5000"));

    screen.validerbtnClick();
    ASSERT_EQ(committed("select count(*) from ENTETE_SORTIES").toInt(), 1)
        << ui.messages.join("\n").toStdString();
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.messages.last().startsWith(QString::fromUtf8("Le bon N° 00001 est enregistré")))
        << ui.messages.last().toStdString();
    EXPECT_TRUE(ui.messages.last().contains(QString::fromUtf8("Aucune imprimante")));
    EXPECT_EQ(screen.Encaisser->text(), "0");
    EXPECT_EQ(screen.poids_brute->text(), "0");
    EXPECT_TRUE(ui::chosenKey(screen.matricule).isNull());

    // "Valider" once more saves nothing: the entry has no truck.
    screen.validerbtnClick();
    EXPECT_EQ(committed("select count(*) from ENTETE_SORTIES").toInt(), 1);
    // Counted apart from the notes, so a second press that left the note alone but wrote here
    // again would still be noticed.
    EXPECT_EQ(committed("select count(*) from REGL_TIERS").toInt(), 1);
}

// The cases run in order on one screen, and `printed` is a running total. The save prints one
// ticket, cancelling leaves it at 1, number 00001 raises it to 2, and the unknown 00077 leaves it
// at 2 and says so.
TEST_F(QuarryScreenTest, ReprintPicksASavedNoteByItsNumber)
{
    exec("update REGLEMENTS set ID_COMPTE = 1");
    dm->TR_VORTA.commitRetaining();
    TVENTE_CARRIERE screen(ctx, 2);
    ASSERT_NO_FATAL_FAILURE(weighCement(screen));
    screen.validerbtnClick();
    ASSERT_EQ(tickets.size(), 1) << ui.messages.join("\n").toStdString();

    struct Case
    {
        QStringList answers; // empty: "Annuler"
        int printed;         // tickets printed in all
        const char* said;    // the last message, or null
    } cases[] = {
        {{}, 1, nullptr},
        {{QStringLiteral("00001")}, 2, nullptr},
        {{QStringLiteral("00077")}, 2, "Aucun bon N° 00077 dans l'exercice."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.join(",").toStdString());
        ui.messages.clear();
        ui.textAnswers = c.answers;
        screen.Imprimer_bltinClick();
        ASSERT_FALSE(ui.messages.isEmpty());
        // The question itself is recorded among the messages, so it comes first even when the
        // operator cancels, and any complaint comes after it.
        EXPECT_EQ(ui.messages.first(), QString::fromUtf8("N° de Bon"));
        EXPECT_EQ(tickets.size(), c.printed);
        if (c.said)
            EXPECT_EQ(ui.messages.last(), QString::fromUtf8(c.said));
    }
    const QString text = vorta::test::pdfText(tickets[1]).simplified();
    EXPECT_TRUE(text.contains("N° 00001")) << text.toStdString();
}

// An answer may reach the indicator and still be no weight to take. "M 012340 kg" carries digits
// but is refused with the text that asks to wait, and "S" alone carries no digits and is refused
// with the other one.
TEST_F(QuarryScreenTest, ReadingsThatGiveNoWeightAreRefused)
{
    struct Case
    {
        const char* answer;
        const char* message;
    } cases[] = {{"M 012340 kg\r\n", quarry_texts::kNotStableWait}, {"S\r\n", quarry_texts::kNotStable}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Each case has its own scale, and the ini is pointed at it before the screen is built. It
        // is declared before the screen, so the screen is destroyed first and stops polling while
        // the scale still exists.
        testing::PseudoTerminalScale unstable({[&](int) { return QByteArray(c.answer); }, 0ms});
        writeIni(unstable.devicePath());
        TVENTE_CARRIERE screen(ctx, 2);
        ui::chooseKey(screen.matricule, kTruck);
        screen.matriculeExit();
        ASSERT_TRUE(shows(screen, cleanSerialAnswer(c.answer)));
        ui.messages.clear();
        screen.Button1Click();
        EXPECT_EQ(ui.messages.last(), QString::fromUtf8(c.message));
        EXPECT_EQ(money("select TARE from CAMION where ID_CAMION = 1"), m("14500"))
            << "the truck's tare stays";
    }
}

// "Tarrer" records the truck's tare by its own save: it commits nothing else the session holds pending
// (another screen's edits stay that screen's to save or give up), and it stays when they are given up.
TEST_F(QuarryScreenTest, TaringATruckCommitsOnlyTheTruck)
{
    const QString nameSql =
        QStringLiteral("select DENOMINATION from CLIENTS where ID_CLIENT = %1").arg(kCustomer);
    // Read before the edit below, so it is the name as stored. The edit is deliberately left
    // uncommitted in the session's transaction to play the part of another screen's unsaved work.
    const QString committedName = committed(nameSql).toString();
    db::executeSql(
        dm->TR_VORTA,
        QStringLiteral("update CLIENTS set DENOMINATION = 'EN COURS' where ID_CLIENT = %1").arg(kCustomer));
    TVENTE_CARRIERE screen(ctx, 2);
    ui::chooseKey(screen.matricule, kTruck);
    screen.matriculeExit();
    weight = 15250;
    ASSERT_TRUE(shows(screen, "15250"));
    // The answer has to be queued before the click, because the confirmation is asked and answered
    // inside it.
    ui.confirmAnswers << true;
    screen.Button1Click();
    EXPECT_EQ(screen.tare->text(), "15250") << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(moneyFromVariant(committed("select TARE from CAMION where ID_CAMION = 1")), m("15250"))
        << "the tare is saved at once";
    // The same query is read in two ways: as committed data it still gives the old name, while the
    // session's own transaction sees "EN COURS". Had the tare been saved by committing the
    // session's transaction, both would give the new name.
    EXPECT_EQ(committed(nameSql).toString(), committedName) << "nothing else is committed with it";
    EXPECT_EQ(db::selectValue(dm->TR_VORTA, nameSql).toString(), "EN COURS")
        << "the other edit is still pending";
    // Giving up the session's edits must not take the tare back, which holds only if the tare was
    // not written as one of those edits.
    dm->TR_VORTA.rollbackRetaining();
    EXPECT_EQ(money("select TARE from CAMION where ID_CAMION = 1"), m("15250")) << "and the tare stays";
}

// The dialog is checked right after construction, without showing the form, because the link is
// started there. The fixture cancels the dialog, so the bad port stays configured and the button
// offers to connect, yet the link keeps running and a later connection can use it.
TEST_F(QuarryScreenTest, PortThatWillNotOpenShowsTheSetup)
{
    writeIni(QStringLiteral("/dev/no-such-scale"));
    TVENTE_CARRIERE screen(ctx, 2);
    EXPECT_EQ(dialogs, QStringList{"TComSetupVrk"});
    EXPECT_EQ(screen.connect_btn->text(), "Connecter");
    EXPECT_TRUE(screen.scaleLink()->isRunning()) << "polling goes on, reading nothing";
}

// Every way out has to stop the link, not only the screen's own button. The link is checked while
// the screen object still exists, so it is the closing that stops it and not the destructor.
TEST_F(QuarryScreenTest, ClosedByAnyMeansWhilePollingStopsTheScale)
{
    struct Case
    {
        const char* how;
        std::function<void(TVENTE_CARRIERE&)> close;
    } cases[] = {
        {"window's close button", [](TVENTE_CARRIERE& s) { s.close(); }},
        {"Fermer", [](TVENTE_CARRIERE& s) { s.Fermerbtn->click(); }},
        {"Escape", [](TVENTE_CARRIERE& s) { QTest::keyClick(&s, Qt::Key_Escape); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto screen = std::make_unique<TVENTE_CARRIERE>(ctx, 2);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        ASSERT_TRUE(shows(*screen, "14500"));
        c.close(*screen);
        EXPECT_FALSE(screen->isVisible());
        EXPECT_FALSE(screen->scaleLink()->isRunning());
        // Taken after closing and compared again after a pause in which a poller left running
        // would have sent further requests.
        const int requests = scale->requestCount();
        screen.reset();
        QTest::qWait(100);
        EXPECT_LE(scale->requestCount(), requests) << "nothing asked of the scale once closed";
    }
}

TEST_F(QuarryScreenTest, PlusInABoxPicksFromItsList)
{
    // Each list as the master-data picker leaves it: on a row created there, or on the row chosen.
    exec("insert into DESTINATION (ID_DESTINATION, DEPRAT, ARRIVE, PU_TR) values (2, 'Carrière', 'Batna', "
         "1.25)");
    dm->TR_VORTA.commitRetaining();
    struct Case
    {
        const char* box;
        widgets::MasterList list;
        const char* dataset;
        const char* key;
        int chosen;
        const char* created; // inserted by the list before it closes, or null
        std::function<QString(TVENTE_CARRIERE&)> follows;
        const char* followed; // what the box's choice brings into the screen
    } cases[] = {
        {"matricule", widgets::MasterList::Trucks, "CAMIONS", "ID_CAMION", 3,
         "insert into CAMION (ID_CAMION, MATRICULE, TARE) values (3, '777-222-05', 12000)",
         [](TVENTE_CARRIERE& s) { return s.tare->text(); }, "12000"},
        {"produit", widgets::MasterList::Articles, "ARTICLES", "ID_ART", kCement, nullptr,
         [](TVENTE_CARRIERE& s) { return s.p_u->text(); }, "750.00"},
        {"DESTINATION", widgets::MasterList::Destinations, "DESTINATION", "ID_DESTINATION", 2, nullptr,
         [](TVENTE_CARRIERE& s) { return s.pu_tr->text(); }, "1.25"},
        {"chauffeur", widgets::MasterList::Drivers, "CHAUFFEURS", "ID_CHAUFFEUR", 4,
         "insert into CHAUFFEURS (ID_CHAUFFEUR, NOM) values (4, 'Nadir')",
         [](TVENTE_CARRIERE& s) { return s.chauffeur->currentText(); }, "Nadir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        QList<widgets::MasterList> asked;
        // Stands in for the master-data list. It captures locals of this loop by reference, so it
        // is replaced on each pass before the screen is built, and once more after the loop.
        ctx.pickList = [&](const widgets::ScreenContext&, widgets::MasterList list, QWidget*) {
            asked << list;
            if (c.created)
                exec(QString::fromUtf8(c.created));
            // Closing and reopening makes a row inserted just above visible in the dataset.
            // locate() then leaves the dataset on the chosen row, and its result tells the screen
            // whether a choice was made.
            data::Dataset& rows = dm->ds(QLatin1String(c.dataset));
            rows.close();
            rows.open();
            return rows.locate(QLatin1String(c.key), c.chosen);
        };
        TVENTE_CARRIERE screen(ctx, 2);
        // Set beforehand because picking from one list must not disturb another box: a refresh
        // that reset every box would lose this choice.
        ui::chooseKey(screen.reglement, 1);
        auto* box = screen.findChild<QComboBox*>(QLatin1String(c.box));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        // The key goes to the editable box's inner line edit, where typing lands. The plus sign
        // must open the list and be swallowed, or it would stay in the box as text.
        QTest::keyClick(box->lineEdit(), Qt::Key_Plus);
        EXPECT_EQ(asked, QList<widgets::MasterList>{c.list});
        EXPECT_EQ(ui::chosenKey(box).toInt(), c.chosen);
        EXPECT_EQ(c.follows(screen), QString::fromUtf8(c.followed));
        EXPECT_EQ(ui::chosenKey(screen.reglement).toInt(), 1) << "the payment mode chosen stays";
        EXPECT_FALSE(box->currentText().contains('+'));
    }

    // A list that does not open (no right) leaves the box as it was.
    ctx.pickList = [](const widgets::ScreenContext&, widgets::MasterList, QWidget*) { return false; };
    TVENTE_CARRIERE screen(ctx, 2);
    ui::chooseKey(screen.produit, kCement);
    QTest::keyClick(screen.produit->lineEdit(), Qt::Key_Plus);
    EXPECT_EQ(ui::chosenKey(screen.produit).toInt(), kCement);
    EXPECT_EQ(screen.produit->currentText().count('+'), 0);
}

// The codes are read from the database, so the test does not depend on the fixture's spelling of
// them. An unknown code such as "NOPE" must empty both the code box and the choice, as an empty
// choice reads as key 0. For Enter without a named next box it is enough that the focus leaves the
// box.
TEST_F(QuarryScreenTest, CodesTypedInTheirBoxesChooseTheirRow)
{
    const QString
        reference =
            value(QStringLiteral("select REF from ARTICLES where ID_ART = %1").arg(kCement)).toString(),
        code =
            value(QStringLiteral("select CODE from CLIENTS where ID_CLIENT = %1").arg(kCustomer)).toString();
    ASSERT_FALSE(reference.isEmpty());
    ASSERT_FALSE(code.isEmpty());
    struct Case
    {
        const char* box;
        QString typed;
        Qt::Key key;
        const char* chosenBox;
        int chosen;            // 0: the box is emptied
        const char* focusNext; // where the operator goes on
    } cases[] = {
        {"REF", reference, Qt::Key_Return, "produit", kCement, "poids_brute"},
        {"REF", reference, Qt::Key_Down, "produit", kCement, "poids_brute"},
        {"REF", QStringLiteral("NOPE"), Qt::Key_Return, "produit", 0, nullptr},
        {"code_client", code, Qt::Key_Return, "client", kCustomer, nullptr},
        {"code_client", code, Qt::Key_Down, "client", kCustomer, "REF"},
        {"CODE_CHAUFFEUR", QString::number(kDriver), Qt::Key_Return, "chauffeur", kDriver, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed.toStdString() +
                     (c.key == Qt::Key_Down ? " Down" : ""));
        TVENTE_CARRIERE screen(ctx, 2);
        screen.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
        auto* box = screen.findChild<QLineEdit*>(QLatin1String(c.box));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        QTest::keyClicks(box, c.typed);
        QTest::keyClick(box, c.key);
        auto* chosenBox = screen.findChild<QComboBox*>(QLatin1String(c.chosenBox));
        EXPECT_EQ(ui::chosenKey(chosenBox).toInt(), c.chosen);
        if (c.chosen == 0)
            EXPECT_TRUE(box->text().isEmpty());
        if (c.focusNext)
            EXPECT_EQ(screen.focusWidget()->objectName(), QLatin1String(c.focusNext));
        else if (c.key == Qt::Key_Return)
            EXPECT_NE(screen.focusWidget(), box) << "Enter moves on as Tab does";
        // No Exit handler is called by hand here, so choosing the product by its reference must
        // bring its price by itself.
        if (c.chosen == kCement)
            EXPECT_EQ(screen.p_u->text(), QStringLiteral("750.00"));
    }
}

// Moving on past an empty customer or product box brings the operator back to the one that is
// missing, which need not be the box just left: going from DESTINATION to REF without a customer
// returns to "client". With both empty only the customer is asked for, as the whole message list
// is compared. Buttons are exempt, so a sale can be cancelled at any point.
TEST_F(QuarryScreenTest, CustomerAndProductBoxesLeftEmptyCallTheOperatorBack)
{
    struct Case
    {
        const char* from;
        const char* to;
        bool customerChosen;
        const char* message; // null: nothing said, the focus goes on
        const char* focus;
    } cases[] = {
        {"client", "code_destination", false, quarry_texts::kCustomerMissing, "client"},
        {"DESTINATION", "REF", false, quarry_texts::kCustomerMissing, "client"},
        {"client", "produit", false, quarry_texts::kCustomerMissing, "client"}, // the product empty too
        {"produit", "tare", true, quarry_texts::kProductMissing, "produit"},
        {"client", "Annulerbtn", false, nullptr, "Annulerbtn"}, // a button may always be pressed
        {"client", "code_destination", true, nullptr, "code_destination"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        TVENTE_CARRIERE screen(ctx, 2);
        screen.show();
        screen.activateWindow();
        // Focus changes are only delivered to an active window, so without this wait the handlers
        // under test might not run.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
        if (c.customerChosen)
            ui::chooseKey(screen.client, kCustomer);
        screen.findChild<QWidget*>(QLatin1String(c.from))->setFocus();
        // Lets the first focus change settle, and the messages are cleared after it, so only the
        // move from `from` to `to` is judged.
        QApplication::processEvents();
        ui.messages.clear();
        screen.findChild<QWidget*>(QLatin1String(c.to))->setFocus();
        // Gives the screen time to bring the focus back if it does so after the focus event
        // itself, before the final focus is read.
        QTest::qWait(50);
        if (c.message)
            EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(c.message)});
        else
            EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
        EXPECT_EQ(screen.focusWidget()->objectName(), QLatin1String(c.focus));
    }
}

TEST_F(QuarryScreenTest, WeightsComeWholeFromTheServerAndNoneOnceItIsGone)
{
    // The server pushes 24 500 in two pieces with a pause between, then goes away.
    auto server =
        std::make_unique<testing::PushingScaleServer>(std::vector<QByteArray>{"24", "500\r\n"}, 400ms);
    writeServerIni(server->port());
    ctx.tcpTimings = std::pair{60000, 60000};
    TVENTE_CARRIERE screen(ctx, 2);
    EXPECT_TRUE(screen.scaleLink()->isTcp());
    // isHidden() tells the widget's own state, so it can be asked of a screen that was never
    // shown, where isVisible() would be false for both buttons.
    EXPECT_TRUE(screen.connect_btn->isHidden());
    EXPECT_FALSE(screen.Configurerbtn->isHidden()) << "the server is chosen in the setup";
    ui::chooseKey(screen.matricule, kTruck);
    screen.matriculeExit();
    ui::chooseKey(screen.client, kCustomer);
    ui::chooseKey(screen.produit, kCement);
    screen.produitExit();
    // Only the line end completes a reading: "24" arrives alone first and must not be taken as a
    // weight of 24, and the joined pieces give 24500.
    ASSERT_TRUE(shows(screen, "24500")) << screen.indicateur_panel->text().toStdString();
    screen.perpeseeClick();
    EXPECT_EQ(screen.tare->text(), "24500");

    server.reset();
    ASSERT_TRUE(shows(screen, QString::fromUtf8(kScaleNotAnswering)));
    struct Case
    {
        const char* button;
        std::function<void(TVENTE_CARRIERE&)> press;
    } cases[] = {
        {"Tarrer", [](TVENTE_CARRIERE& s) { s.Button1Click(); }},
        {"Tare", [](TVENTE_CARRIERE& s) { s.perpeseeClick(); }},
        {"Brute", [](TVENTE_CARRIERE& s) { s.despeseeClick(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ui.messages.clear();
        c.press(screen);
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.messages.last(), QString::fromUtf8(kScaleSilent));
        // The box keeps the 24500 weighed before the server went, while the truck's record still
        // holds 14500: weighing the tare for a sale does not change the truck, and a refused
        // "Tarrer" must not either.
        EXPECT_EQ(screen.tare->text(), "24500");
        EXPECT_EQ(screen.poids_brute->text(), "0");
        EXPECT_EQ(money("select TARE from CAMION where ID_CAMION = 1"), m("14500"))
            << "the truck's tare stays";
    }
}

TEST_F(QuarryScreenTest, DisconnectedSerialScaleLeavesNoWeightToTake)
{
    TVENTE_CARRIERE screen(ctx, 2);
    ui::chooseKey(screen.matricule, kTruck);
    screen.matriculeExit();
    ASSERT_TRUE(shows(screen, "14500"));
    // The load changes just before the disconnection, so the old 14500, a late 38500 and no weight
    // at all can be told apart afterwards.
    weight = 38500;
    screen.connect_btnClick();
    EXPECT_EQ(screen.connect_btn->text(), "Connecter");
    ASSERT_TRUE(shows(screen, QString::fromUtf8(kScaleNotAnswering)))
        << "the last answer is no longer what the bridge holds";
    ui.messages.clear();
    screen.perpeseeClick();
    EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(kScaleSilent)});
    EXPECT_EQ(screen.tare->text(), "14500");

    // The same button opens the port again, and the reading that follows is the current load of
    // 38500, not the one held before the disconnection.
    screen.connect_btnClick();
    EXPECT_EQ(screen.connect_btn->text(), QString::fromUtf8("Déconnecter"));
    ASSERT_TRUE(shows(screen, "38500"));
    screen.perpeseeClick();
    EXPECT_EQ(screen.tare->text(), "38500");
}

// Fourteen digits do not fit a 32-bit integer. The indicator still shows the text as received, but
// each of the three weighing buttons refuses it with a message naming the reading, and neither the
// boxes nor the truck's record take a cut or wrapped number.
TEST_F(QuarryScreenTest, ReadingBeyondTheScaleIsNoWeight)
{
    testing::PushingScaleServer server({"99999999999999\r\n"}, 10ms);
    writeServerIni(server.port());
    ctx.tcpTimings = std::pair{60000, 60000};
    TVENTE_CARRIERE screen(ctx, 2);
    ui::chooseKey(screen.matricule, kTruck);
    screen.matriculeExit();
    ui::chooseKey(screen.produit, kCement);
    ASSERT_TRUE(shows(screen, "99999999999999"));
    const QString refused = outOfRangeMessage(QStringLiteral("99999999999999"));
    for (auto press :
         {&TVENTE_CARRIERE::Button1Click, &TVENTE_CARRIERE::perpeseeClick, &TVENTE_CARRIERE::despeseeClick}) {
        ui.messages.clear();
        (screen.*press)();
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_EQ(ui.messages.last(), refused);
    }
    EXPECT_EQ(screen.tare->text(), "14500");
    EXPECT_EQ(screen.poids_brute->text(), "0");
    EXPECT_EQ(money("select TARE from CAMION where ID_CAMION = 1"), m("14500"));
}

TEST_F(QuarryScreenTest, SetupChoosingTheServerReadsItAtOnce)
{
    testing::PushingScaleServer server({"31250\r\n"}, 10ms);
    // Replaces the fixture's "Cancel". The cast holds because the setup is the dialog opened here,
    // and the first wait on 14500 shows that the serial link came up before the dialog had any
    // part in it.
    ctx.run = [&](QDialog& d) {
        auto& setup = static_cast<ui::TComSetupVrk&>(d);
        setup.Liaison->setCurrentIndex(1);
        setup.Host->setText(QStringLiteral("127.0.0.1"));
        setup.TcpPort->setValue(server.port());
        return int(QDialog::Accepted);
    };
    TVENTE_CARRIERE screen(ctx, 2);
    ASSERT_TRUE(shows(screen, "14500")) << "the serial scale first";
    screen.ConfigurerbtnClick();
    EXPECT_TRUE(screen.scaleLink()->isTcp());
    EXPECT_TRUE(screen.scaleSettings().tcp);
    EXPECT_TRUE(screen.connect_btn->isHidden());
    ASSERT_TRUE(shows(screen, "31250"));
    // The choice must reach the file as well as the running link, or the next start would go back
    // to the serial scale.
    EXPECT_TRUE(loadScaleSettings(ini).tcp);
}

// The file does not exist yet, so all six keys come from the dialog. The lists are stored by
// position and not by value: choosing index 9 writes BaudRate=9. No TCP key is added for a serial
// choice.
TEST(ComSetup, DialogWritesTheSixPortKeysOnOk)
{
    QTemporaryDir dir;
    const QString ini = comportIniPath(dir.path());
    const auto choose = [](QDialog& d) {
        auto& setup = static_cast<ui::TComSetupVrk&>(d);
        setup.Combo1->setEditText(QStringLiteral("/dev/ttyUSB0"));
        setup.Combo2->setCurrentIndex(9);
        setup.Combo6->setCurrentIndex(0);
        return int(QDialog::Accepted);
    };
    const auto chosen = ui::EditComPort(ini, choose);
    ASSERT_TRUE(chosen);
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              "[COM Port]\nPort=/dev/ttyUSB0\nBaudRate=9\nDataBits=3\nParity=0\nFlowControl=0\nStopBits=0\n");
    f.close();
    // A cancelled dialog returns an empty result. Reading the file afterwards also proves that
    // what was written loads back as the settings returned.
    EXPECT_FALSE(ui::EditComPort(ini, [](QDialog&) { return int(QDialog::Rejected); }));
    EXPECT_EQ(loadSerialPortSettings(ini), chosen->serial) << "Cancel changes nothing";
}

// Goes from serial to server and back on one file. "Port" is shared by both modes, so choosing the
// server replaces the device path with 6001, while Interval and Copie keep their place and TCP and
// Host are added at the end.
TEST(ComSetup, DialogOffersTheScaleServer)
{
    QTemporaryDir dir;
    const QString ini = comportIniPath(dir.path());
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[COM Port]\nPort=/dev/ttyUSB0\nInterval=250\nCopie=2\n");
    }
    // The server chosen with the dialog's own widgets, as the user fills them.
    const auto server = [](QDialog& d) {
        auto& setup = static_cast<ui::TComSetupVrk&>(d);
        // EXPECT is used in these callbacks because ASSERT returns without a value and would not
        // compile in a function that returns int.
        EXPECT_EQ(setup.Liaison->currentText(), QString::fromUtf8("Port série"));
        EXPECT_FALSE(setup.Host->isEnabled());
        setup.Liaison->setCurrentIndex(setup.Liaison->findText(QStringLiteral("Serveur TCP")));
        EXPECT_TRUE(setup.Host->isEnabled());
        EXPECT_FALSE(setup.Combo1->isEnabled());
        // With the address cleared "OK" is disabled, and typing one enables it again, so a server
        // without an address cannot be accepted.
        setup.Host->clear();
        EXPECT_FALSE(setup.OK->isEnabled()) << "a server needs an address";
        QTest::keyClicks(setup.Host, QStringLiteral("10.0.0.9"));
        EXPECT_TRUE(setup.OK->isEnabled());
        setup.TcpPort->setValue(6001);
        return int(QDialog::Accepted);
    };
    const auto chosen = ui::EditComPort(ini, server);
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->tcp);
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              "[COM Port]\nPort=6001\nInterval=250\nCopie=2\nTCP=1\nHost=10.0.0.9\n");
    f.close();
    const ScaleSettings read = loadScaleSettings(ini);
    EXPECT_TRUE(read.tcp);
    EXPECT_EQ(read.host, "10.0.0.9");
    EXPECT_EQ(read.tcpPort, 6001);
    EXPECT_EQ(read.interval, 250) << "the keys edited by hand stay";

    // Opened again, the dialog shows the server; back to the serial port, the file says so.
    const auto serial = [](QDialog& d) {
        auto& setup = static_cast<ui::TComSetupVrk&>(d);
        EXPECT_EQ(setup.Liaison->currentText(), QStringLiteral("Serveur TCP"));
        EXPECT_EQ(setup.Host->text(), "10.0.0.9");
        EXPECT_EQ(setup.TcpPort->value(), 6001);
        // Index 0 is the serial port. The device has to be given again because the shared key now
        // holds the TCP port number.
        setup.Liaison->setCurrentIndex(0);
        setup.Combo1->setEditText(QStringLiteral("/dev/ttyS1"));
        return int(QDialog::Accepted);
    };
    const auto back = ui::EditComPort(ini, serial);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->tcp);
    EXPECT_EQ(back->serial.port, "/dev/ttyS1");
    EXPECT_FALSE(loadScaleSettings(ini).tcp);
    EXPECT_EQ(loadScaleSettings(ini).host, "10.0.0.9") << "the server is kept for the next time";
}

} // namespace
} // namespace vorta::weighbridge::test
