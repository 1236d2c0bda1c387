// The ticket register through its screen against a serial scale on a pseudo-terminal: a ticket saved
// from the live reading and printed, its transfer, the list's filter row, and the screen closed by its
// window button while polling.
#include "core/dataset/dataset.h"
#include "core/report/report_project.h"
#include "core/testing/pdf_text.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/filter_row.h"
#include "weighbridge/tests/fake_scales.h"
#include "weighbridge/tests/weighbridge_fixture.h"
#include "weighbridge/ticket_transfer.h"
#include "weighbridge/ui/bulletin_pesees_frm.h"
#include "weighbridge/ui/weighbridge_boxes.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <stdexcept>

namespace vorta::weighbridge::test {
namespace {

using namespace std::chrono_literals;
using ui::TBULLETIN_PESEES_FRM;

// Calls the screen's click handlers directly and checks three places: the widgets, the rows in the
// database and the PDFs written by the fake printer. The fake scale answers with whatever weight
// holds, the screen's link carries that answer to the indicator, and the weighing handlers take it
// from there. A test that changes weight therefore has to wait in shows() before it clicks, or the
// click may take the old reading. ctx ties the screen to the fixture's data, messages, clock and
// settings file, and a test that needs another printer, pick list or connection changes it before
// building its screen.
class TicketRegisterScreenTest : public WeighbridgeTest
{
protected:
    void SetUp() override
    {
        // Comes first because the lines below use dm, which the base fixture prepares.
        WeighbridgeTest::SetUp();
        dm->DOSSIERS().open();
        project =
            report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath(QStringLiteral("reports")));
        // The lambda reads weight again for every answer, so assigning weight in a test is enough
        // to change the live reading. The scale is created before the settings file because the
        // file needs its device path.
        scale = std::make_unique<testing::PseudoTerminalScale>(testing::ScaleBehaviour{
            [this](int) { return QByteArray("S ") + QByteArray::number(weight.load()) + "\r\n"; }, 0ms});
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Copie=2 is the number of copies the first test expects to reach printTicket.
        f.write(
            QStringLiteral("[COM Port]\nPort=%1\nInterval=20\nCopie=2\n").arg(scale->devicePath()).toUtf8());
        f.close();
        ctx.dm = dm.get();
        ctx.ui = &ui;
        ctx.clock = &clock;
        ctx.login = login;
        ctx.reports = &project;
        ctx.comportIni = ini;
        ctx.answerWait = 300;
        // A dialog passed to run is answered as cancelled without being shown, so no test waits
        // for a user.
        ctx.run = [](QDialog&) { return int(QDialog::Rejected); };
        // Stands in for the printer: the ticket becomes a PDF that can be read back. The file name
        // uses the number of tickets so far, giving ticket0.pdf and then ticket1.pdf, so a second
        // print does not overwrite the first.
        ctx.printTicket = [this](const report::Document& ticket, int copies) {
            const QString pdf = dir.filePath(QStringLiteral("ticket%1.pdf").arg(tickets.size()));
            ticket.writePdf(pdf);
            tickets << pdf;
            printedCopies = copies;
        };
    }
    // Reads what the list displays, not the table behind it. The tests use column 4 for the ticket
    // number and column 0 for the transfer mark.
    static QString cell(TBULLETIN_PESEES_FRM& screen, int row, int column)
    {
        QAbstractItemModel* m = screen.BULLETIN_PESEE->model();
        return m->data(m->index(row, column)).toString();
    }
    bool shows(TBULLETIN_PESEES_FRM& screen, const QString& reading)
    {
        // qWaitFor keeps the event loop running, which lets the reading reach the panel while the
        // test waits. The text must match exactly; after ten seconds without a match the result is
        // false, and callers assert on it.
        return QTest::qWaitFor([&] { return screen.indicateur_panel->text() == reading; }, 10000);
    }

    // Declared before ini, whose initialiser asks it for a path; members are initialised in
    // declaration order.
    QTemporaryDir dir;
    QString ini = dir.filePath(QStringLiteral("Comport.ini"));
    report::ReportProject project;
    // Declared before scale so that it is destroyed after it: the scale's lambda still refers to
    // this value.
    std::atomic<int> weight{14500};
    std::unique_ptr<testing::PseudoTerminalScale> scale;
    ui::WeighbridgeScreenContext ctx;
    QStringList tickets;
    int printedCopies = 0;
};

TEST_F(TicketRegisterScreenTest, TicketWeighedSavedPrintedAndTransferred)
{
    TBULLETIN_PESEES_FRM screen(ctx, QDate(2026, 1, 1), QDate(2026, 12, 31));
    ui::chooseKey(screen.matricule, kTruck);
    ui::chooseKey(screen.client, kCustomer);
    ui::chooseKey(screen.produit, kCement);
    screen.p_u->setText(QStringLiteral("850"));
    screen.pu_tr->setText(QStringLiteral("0.5"));
    ASSERT_TRUE(shows(screen, "14500"));
    screen.perpeseeClick();
    EXPECT_FALSE(screen.perpesee->isEnabled()) << "the tare is taken once";
    weight = 38500;
    // The gross weight is taken from the live reading, so the indicator must have left 14500
    // first. The net is then 38500 - 14500 = 24000.
    ASSERT_TRUE(shows(screen, "38500"));
    screen.despeseeClick();
    EXPECT_EQ(screen.poids_net->text(), "24000");
    screen.SpeedButton1Click();
    ASSERT_EQ(screen.BULLETIN_PESEE->model()->rowCount(), 1) << ui.messages.join("\n").toStdString();
    EXPECT_EQ(cell(screen, 0, 4), "00001");
    EXPECT_EQ(committed("select NUM_BUL from BULLETIN_PESEES"), "00001");
    // Joins the three flags into one string, so a single comparison shows that they are all 1.
    EXPECT_EQ(committed("select IS_TARED || IS_WEIGHTED || IS_AUTO from BULLETIN_PESEES"), "111");
    ASSERT_EQ(tickets.size(), 1);
    EXPECT_EQ(printedCopies, 2) << "Copie of Comport.ini";
    // simplified() reduces runs of whitespace to one space, so the layout of the PDF text does not
    // break the searches below.
    const QString text = vorta::test::pdfText(tickets[0]).simplified();
    EXPECT_TRUE(text.contains("N° 00001")) << text.toStdString();
    EXPECT_TRUE(text.contains("Client : SARL El Nour")) << text.toStdString();
    EXPECT_TRUE(text.contains("Poids net : 24 000 Kg")) << text.toStdString();
    EXPECT_TRUE(text.contains("Produit : ")) << text.toStdString();

    // Puts the dataset on the saved ticket before the transfer is asked for.
    screen.BULLETIN_PESEE->dataset().first();
    ui.messages.clear();
    screen.Button1Click();
    EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(transfer_texts::kTransferred) + "00001"});
    EXPECT_EQ(cell(screen, 0, 0), "Oui");
    EXPECT_EQ(committed("select count(*) from ENTETE_SORTIES").toInt(), 1);
}

// The tare a weighing writes to the truck is saved on its own and put back by "Annuler" (and by the
// screen closing on an unsaved ticket): the session's other pending edits are neither committed by
// the one nor rolled back by the other.
TEST_F(TicketRegisterScreenTest, AGivenUpTicketPutsTheTareBackAndNothingElse)
{
    const QString nameSql =
        QStringLiteral("select DENOMINATION from CLIENTS where ID_CLIENT = %1").arg(kCustomer);
    // Read before the pending edit below, as the reference for what other transactions should
    // still see.
    const QString committedName = committed(nameSql).toString();
    for (const bool closeScreen : {false, true}) {
        SCOPED_TRACE(closeScreen ? "screen closed" : "Annuler");
        exec(QStringLiteral("update CLIENTS set DENOMINATION = 'EN COURS' where ID_CLIENT = %1")
                 .arg(kCustomer));
        TBULLETIN_PESEES_FRM screen(ctx, QDate(2026, 1, 1), QDate(2026, 12, 31));
        screen.ajouterBtnClick();
        ui::chooseKey(screen.matricule, kTruck);
        // Differs from the truck's stored 14500, so both the write and its undoing can be seen in
        // TARE.
        weight = 15250;
        ASSERT_TRUE(shows(screen, "15250"));
        screen.perpeseeClick();
        EXPECT_EQ(moneyFromVariant(committed("select TARE from CAMION where ID_CAMION = 1")), m("15250"))
            << "the tare is saved at once " << ui.messages.join(" | ").toStdString();
        EXPECT_EQ(committed(nameSql).toString(), committedName) << "nothing else is committed with it";
        if (closeScreen)
            screen.cxButton5Click();
        else
            screen.AnnulerBtnClick();
        EXPECT_EQ(moneyFromVariant(committed("select TARE from CAMION where ID_CAMION = 1")), m("14500"))
            << "the truck's earlier tare is back";
        // value() sees the session's uncommitted edit, whereas committed() above still returns the
        // old name. The two together show that the edit was neither committed nor rolled back.
        EXPECT_EQ(value(nameSql).toString(), "EN COURS") << "the other edit is still pending";
        // Drops the pending name so that the second round starts from the same data as the first.
        dm->TR_VORTA.rollbackRetaining();
    }
}

TEST_F(TicketRegisterScreenTest, WeightBeyondTheScaleIsNeverStored)
{
    // Fifteen digits from the scale server, then typed after "Ajouter": refused both ways, in French.
    testing::PushingScaleServer server({"999999999999999\r\n"}, 10ms);
    {
        // Replaces the serial settings from SetUp with the server's port. The inner block ends
        // before the screen is built, so the file is closed and its contents written out by then.
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[COM Port]\nTCP=1\nPort=%1\n").arg(server.port()).toUtf8());
    }
    ctx.tcpTimings = std::pair{60000, 60000};
    const QString refused = outOfRangeMessage(QStringLiteral("999999999999999"));
    TBULLETIN_PESEES_FRM screen(ctx, QDate(2026, 1, 1), QDate(2026, 12, 31));
    ui::chooseKey(screen.matricule, kTruck);
    ui::chooseKey(screen.client, kCustomer);
    ui::chooseKey(screen.produit, kCement);
    // The indicator does show the oversized reading; it is refused only when a weighing tries to
    // take it.
    ASSERT_TRUE(shows(screen, "999999999999999"));
    ui.messages.clear();
    screen.despeseeClick();
    EXPECT_EQ(ui.messages, QStringList{refused});
    EXPECT_EQ(screen.poids_brute->text(), "0");
    EXPECT_TRUE(screen.despesee->isEnabled()) << "the gross weight is still to be taken";
    ui.messages.clear();
    screen.perpeseeClick();
    EXPECT_EQ(ui.messages, QStringList{refused});
    EXPECT_EQ(money("select TARE from CAMION where ID_CAMION = 1"), m("14500")) << "the truck's tare stays";

    screen.ajouterBtnClick();
    ui::chooseKey(screen.matricule, kTruck);
    ui::chooseKey(screen.client, kCustomer);
    ui::chooseKey(screen.produit, kCement);
    // The tare is an acceptable weight, so the single expected message can only come from the
    // gross weight.
    screen.poids_tare->setText(QStringLiteral("14500"));
    screen.poids_brute->setText(QStringLiteral("999999999999999"));
    ui.messages.clear();
    screen.SpeedButton1Click();
    EXPECT_EQ(ui.messages, QStringList{refused});
    EXPECT_EQ(value("select count(*) from BULLETIN_PESEES").toInt(), 0);
}

// The ticket saves the weights its boxes hold, each taken once when it was weighed or typed: a typed
// weight that is no whole number is refused in French, a weighing replaces it and its undo brings it
// back, and the indicator moving on after the weighing changes nothing of the ticket.
TEST_F(TicketRegisterScreenTest, TicketSavesTheWeightsItsBoxesHold)
{
    TBULLETIN_PESEES_FRM screen(ctx, QDate(2026, 1, 1), QDate(2026, 12, 31));
    screen.ajouterBtnClick();
    ui::chooseKey(screen.matricule, kTruck);
    ui::chooseKey(screen.client, kCustomer);
    ui::chooseKey(screen.produit, kCement);
    screen.p_u->setText(QStringLiteral("850"));
    // Typed after the truck is chosen, because choosing a truck fills this box with its stored
    // tare. 9000 also differs from that stored 14500, so the saved row shows which of the two was
    // used.
    screen.poids_tare->setText(QStringLiteral("9000"));
    screen.poids_brute->setText(QStringLiteral("30 000"));
    ui.messages.clear();
    screen.SpeedButton1Click();
    EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8("« 30 000 » n'est pas un poids entier.")});
    EXPECT_EQ(value("select count(*) from BULLETIN_PESEES").toInt(), 0);

    weight = 38500;
    ASSERT_TRUE(shows(screen, "38500"));
    screen.despeseeClick();
    EXPECT_EQ(screen.poids_brute->text(), "38500");
    // 38500 - 9000 = 29500, worked out from the typed tare and the weighed gross.
    EXPECT_EQ(screen.poids_net->text(), "29500");
    // The undo swaps two values: the first click brings back the typed text, even though it is not
    // a valid weight, and the second returns to 38500.
    screen.SpeedButton3Click();
    EXPECT_EQ(screen.poids_brute->text(), "30 000") << "the undo puts the typed weight back";
    screen.SpeedButton3Click();
    EXPECT_EQ(screen.poids_net->text(), "29500") << "and the weighed one again";

    // If saving read the indicator again, BRUTE would be 41000 and NET 32000 instead of 38500 and
    // 29500.
    weight = 41000;
    ASSERT_TRUE(shows(screen, "41000"));
    ui.messages.clear();
    screen.SpeedButton1Click();
    ASSERT_EQ(value("select count(*) from BULLETIN_PESEES").toInt(), 1)
        << ui.messages.join("\n").toStdString();
    EXPECT_EQ(money("select TARE from BULLETIN_PESEES"), m("9000"));
    EXPECT_EQ(money("select BRUTE from BULLETIN_PESEES"), m("38500"));
    EXPECT_EQ(money("select NET from BULLETIN_PESEES"), m("29500"));
}

TEST_F(TicketRegisterScreenTest, PrinterThatFailsAfterTheSaveSaysTheTicketIsSaved)
{
    // Throws at the moment of printing, after the row has been committed. The screen must turn the
    // exception into one message that gives the ticket number, so the operator does not enter the
    // weighing again.
    ctx.printTicket = [](const report::Document&, int) {
        throw std::runtime_error("Aucune imprimante par défaut n'est installée.");
    };
    TBULLETIN_PESEES_FRM screen(ctx, QDate(2026, 1, 1), QDate(2026, 12, 31));
    ui::chooseKey(screen.matricule, kTruck);
    ui::chooseKey(screen.client, kCustomer);
    ui::chooseKey(screen.produit, kCement);
    weight = 38500;
    ASSERT_TRUE(shows(screen, "38500"));
    // No tare is weighed here; the truck's stored one serves, so the gross weight alone completes
    // the ticket.
    screen.despeseeClick();
    ui.messages.clear();
    screen.SpeedButton1Click();
    EXPECT_EQ(committed("select NUM_BUL from BULLETIN_PESEES"), "00001");
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith(QString::fromUtf8("Le bulletin N° 00001 est enregistré")))
        << ui.messages[0].toStdString();
    EXPECT_TRUE(ui::chosenKey(screen.matricule).isNull()) << "the entry is ready for the next truck";
    EXPECT_TRUE(screen.despesee->isEnabled());
}

TEST_F(TicketRegisterScreenTest, FilterRowKeepsTheTicketsItsBoxesDescribe)
{
    // Three tickets: two for the customer on two trucks, one for another customer.
    exec("insert into CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT) values (77, 'C77', 'Sablière du Nord', "
         "1)");
    // Holds the first eight columns; the insert below adds the seven values the tickets share.
    // DATE_TARE is 1 March for all three, so a filter on 5 March can only match through
    // DATE_BRUTE, whatever its time of day.
    const char* rows[] = {"1, 1, 1, 14500, 38500, 24000, '2026-03-02 08:10:00', '00001'",
                          "2, 2, 1, 9000, 20000, 11000, '2026-03-05 10:00:00', '00002'",
                          "3, 1, 77, 14500, 30500, 16000, '2026-03-05 11:30:00', '00003'"};
    for (const char* r : rows)
        exec(QStringLiteral("insert into BULLETIN_PESEES (ID_BUL, ID_CAMION, ID_CLIENT, TARE, BRUTE, NET, "
                            "DATE_BRUTE, NUM_BUL, ID_ARTICLE, DATE_TARE, LOCKED, ACHAT_VENTE, IS_TARED, "
                            "IS_WEIGHTED, IS_AUTO) values (%1, 3, '2026-03-01', 1, 1, 1, 1, 1)")
                 .arg(QString::fromUtf8(r)));
    dm->TR_VORTA.commitRetaining();
    TBULLETIN_PESEES_FRM screen(ctx, QDate(2026, 1, 1), QDate(2026, 12, 31));
    ASSERT_EQ(screen.BULLETIN_PESEE->model()->rowCount(), 3);
    // Pairs a filter box and its typed text with the ticket numbers expected in list order. For
    // example, ">=16000" keeps 24000 and 16000, the bound included, and drops 11000.
    struct Case
    {
        const char* box;
        const char* typed;
        QStringList numbers;
    } cases[] = {
        {"DENOMINATION", "el nour", {"00001", "00002"}}, // any part of the name, whatever the case
        {"MATRICULE", "999", {"00002"}},
        {"DATE_BUL", "05/03/2026", {"00002", "00003"}},
        {"NET", ">=16000", {"00001", "00003"}},
        {"DENOMINATION", "x' or '1'='1", {}}, // a value, never SQL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        // Empties the boxes left from the previous case, so that conditions do not add up.
        screen.filtre->clear();
        QLineEdit* box = screen.filtre->box(QLatin1String(c.box));
        ASSERT_NE(box, nullptr);
        box->setText(QString::fromUtf8(c.typed));
        screen.filtre->apply();
        QStringList shown;
        for (int r = 0; r < screen.BULLETIN_PESEE->model()->rowCount(); ++r)
            shown << cell(screen, r, 4);
        EXPECT_EQ(shown, c.numbers);
        // The footer counts the filtered rows, not the whole period.
        EXPECT_TRUE(screen.footer->text().startsWith(QStringLiteral("Bulletins = %1").arg(c.numbers.size())))
            << screen.footer->text().toStdString();
    }
    EXPECT_EQ(committed("select count(*) from BULLETIN_PESEES").toInt(), 3);
    // Its box emptied, the list shows the whole period again.
    screen.filtre->box(QStringLiteral("DENOMINATION"))->clear();
    screen.filtre->apply();
    EXPECT_EQ(screen.BULLETIN_PESEE->model()->rowCount(), 3);
    // 24000 + 11000 + 16000 = 51000, the net of all three tickets.
    EXPECT_TRUE(screen.footer->text().contains(QStringLiteral("NET : 51 000")))
        << screen.footer->text().toStdString();
}

TEST_F(TicketRegisterScreenTest, PlusInTheTruckBoxOpensTheTrucksOnTheChosenOne)
{
    QVariant shownOn;
    // Takes the place of the truck list window. It returns only whether the truck was found, so
    // the choice itself travels through the position of the shared CAMIONS dataset: the screen
    // sets it before the call and reads it afterwards.
    ctx.pickList = [&](const widgets::ScreenContext&, widgets::MasterList list, QWidget*) {
        EXPECT_EQ(list, widgets::MasterList::Trucks);
        data::Dataset& trucks = dm->ds(QStringLiteral("CAMIONS"));
        shownOn = trucks.field(QStringLiteral("ID_CAMION")).value();
        // The user moves to the other truck and closes the list.
        return trucks.locate(QStringLiteral("ID_CAMION"), kOtherTruck);
    };
    dm->ds(QStringLiteral("CAMIONS")).open();
    TBULLETIN_PESEES_FRM screen(ctx, QDate(2026, 1, 1), QDate(2026, 12, 31));
    ui::chooseKey(screen.matricule, kTruck);
    QTest::keyClick(screen.matricule->lineEdit(), Qt::Key_Plus);
    EXPECT_EQ(shownOn.toInt(), kTruck);
    EXPECT_EQ(ui::chosenKey(screen.matricule).toInt(), kOtherTruck);
    EXPECT_EQ(screen.poids_tare->text(), "9000") << "the truck's stored tare";
}

TEST_F(TicketRegisterScreenTest, ClosedByTheWindowButtonWhilePollingStopsTheScale)
{
    // Held by pointer so that it can be destroyed before the second screen opens the same
    // terminal.
    auto screen = std::make_unique<TBULLETIN_PESEES_FRM>(ctx, QDate(2026, 1, 1), QDate(2026, 12, 31));
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    // Waiting for a reading proves that polling is under way, so the close really interrupts it.
    ASSERT_TRUE(shows(*screen, "14500"));
    screen->close();
    // Checked while the screen object still exists: closing the window must stop the link, without
    // waiting for the destructor.
    EXPECT_FALSE(screen->scaleLink()->isRunning());
    screen.reset();
    // Opened again at once: one link polls, the terminal free for it.
    TBULLETIN_PESEES_FRM again(ctx, QDate(2026, 1, 1), QDate(2026, 12, 31));
    EXPECT_TRUE(again.scaleLink()->isPortOpen());
}

} // namespace
} // namespace vorta::weighbridge::test
