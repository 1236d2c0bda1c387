// The ticket register's saves and the transfer of tickets into documents, on the test company.
#include "core/procedures/numbering.h"
#include "documents/document_numbering.h"
#include "weighbridge/ticket_transfer.h"
#include "weighbridge/tickets.h"
#include "weighbridge_fixture.h"

#include <future>

namespace vorta::weighbridge::test {
namespace {

// A drawn ticket number as the register writes it: left-padded with "0" to five digits.
TEST(TicketNumber, WrittenOnFiveDigitsOrMore)
{
    // The five digits are a minimum width, so 123457 comes back whole with six digits instead of
    // being cut.
    const auto written = [](qint64 drawn) { return documents::numberText(ticketSchema().numbering, drawn); };
    EXPECT_EQ(written(1), "00001");
    EXPECT_EQ(written(124), "00124");
    EXPECT_EQ(written(123457), "123457");
}

// Each helper builds a fresh TicketRegister or TicketTransfer, so whatever one call must know of
// an earlier one has to come from the database or from the fixture's shared dm, ui and clock.
class TicketTest : public WeighbridgeTest
{
protected:
    // A complete entry that save accepts; the tests change one thing at a time from it. Its
    // figures give the amounts expected below: net 38500 - 14500 = 24000, billed as 24 in the
    // documents, so goods 24 x 850 = 20400 and transport 24 x 0.5 = 12.
    TicketEntry ticket(bool purchase = false)
    {
        TicketEntry e;
        e.purchase = purchase;
        e.truck = kTruck;
        e.party = purchase ? kSupplier : kCustomer;
        e.article = kCement;
        e.driver = kDriver;
        e.destination = kRoute;
        e.carrier = kSupplier;
        e.tare = 14500;
        e.gross = 38500;
        e.tareWeighed = e.grossWeighed = true;
        e.unitPrice = m("850");
        e.transportPrice = m("0.5");
        return e;
    }
    // EXPECT is used because gtest's ASSERT macros need a function returning void. A refused save
    // therefore fails the test but returns id 0, and the caller goes on with it.
    qint64 saved(const TicketEntry& e)
    {
        TicketRegister reg(*dm, ui, clock);
        const auto s = reg.save(e);
        EXPECT_TRUE(s) << ui.messages.join("\n").toStdString();
        return s ? s->id : 0;
    }
    // The column name is put into the SQL text because a bound parameter can stand for a value but
    // not for an identifier. The id is bound as usual.
    QVariant column(qint64 id, const char* name)
    {
        return value(
            QStringLiteral("select %1 from BULLETIN_PESEES where ID_BUL = :ID").arg(QLatin1String(name)),
            {{"ID", id}});
    }
    // The entry is rebuilt from ticket() and not read back from the row. Whatever the change does
    // not set returns to the defaults, so a ticket first saved with flatPrice would lose it here;
    // only the direction is taken from the stored ticket.
    void modify(qint64 id, const std::function<void(TicketEntry&)>& change)
    {
        // A save leaves the ticket locked, so the lock is lifted first, directly in SQL and
        // without going through lockClicked.
        exec("update BULLETIN_PESEES set LOCKED = 0 where ID_BUL = :ID", {{"ID", id}});
        // ACHAT_VENTE holds 0 for a purchase and 1 for a sale, the opposite sense of the entry's
        // purchase flag.
        TicketEntry e = ticket(column(id, "ACHAT_VENTE").toInt() == 0);
        // With the id set, the save rewrites the existing ticket, which keeps its number, instead
        // of adding another.
        e.id = id;
        change(e);
        saved(e);
    }
    // The period start only matters to the purchase test, which passes 15 March 2026 and finds
    // month 3 and year 2026 on the receipt.
    std::optional<TransferResult> transfer(qint64 id, QDate periodStart = QDate(2026, 1, 1))
    {
        TicketTransfer t(*dm, ui, clock, login, 1000);
        return t.transfer(id, periodStart);
    }
};

TEST_F(TicketTest, NumbersFollowTheHighestStored)
{
    // The cases build on each other and their order matters: inserted rows stay until the end of
    // the test. When "B-0999" arrives, 123456 is still the highest plain number, so the next is
    // 123457 again; the number with letters counts for nothing.
    struct Case
    {
        const char* stored; // a ticket already there, or none
        const char* next;
    } cases[] = {{nullptr, "00001"}, {"00123", "00124"}, {"123456", "123457"}, {"B-0999", "123457"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        if (c.stored) {
            exec("insert into BULLETIN_PESEES (ID_BUL, NUM_BUL, LOCKED) values "
                 "(gen_id(BULLETIN_PESEES_ID_BUL_GEN, 1), "
                 ":N, 1)",
                 {{"N", QString::fromLatin1(c.stored)}});
            dm->TR_VORTA.commitRetaining();
        }
        const qint64 id = saved(ticket());
        EXPECT_EQ(column(id, "NUM_BUL").toString(), c.next);
        // Only the ticket just saved goes. Its number becomes free again, which shows that the
        // next one follows the rows stored: 123457 is given in both of the last two cases.
        exec("delete from BULLETIN_PESEES where ID_BUL = :ID", {{"ID", id}});
        dm->TR_VORTA.commitRetaining();
    }
}

TEST_F(TicketTest, TwoWorkstationsNeverShareANumber)
{
    // The other workstation numbers its ticket and commits a moment later; this one saves meanwhile.
    auto other = vorta::test::openDataModule(copies);
    // The other transaction holds the series from here until its commit, and its ticket 00001
    // stays uncommitted meanwhile.
    procedures::lockSeries(other->TR_VORTA, QString::fromLatin1(kTicketSeries));
    db::executeSql(other->TR_VORTA,
                   "insert into BULLETIN_PESEES (ID_BUL, NUM_BUL, LOCKED) values (900, '00001', 1)");
    // launch::async forces a real thread. A deferred call would only run inside get(), after the
    // commit, and the two saves would never overlap. Until get() returns, this thread must leave
    // dm and ui alone and work through the other connection only.
    auto mine = std::async(std::launch::async, [&] {
        TicketRegister reg(*dm, ui, clock);
        return reg.save(ticket());
    });
    // Gives the save time to reach the held series. The pause has to stay shorter than the time a
    // save waits for the series, or it would be refused as in the next test.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    other->TR_VORTA.commit();
    const auto s = mine.get();
    ASSERT_TRUE(s);
    // The number must be drawn after the wait: a save that had looked for the highest number
    // before getting the series would also have taken 00001.
    EXPECT_EQ(s->number, "00002");
}

// A save the series refuses (another workstation keeps it past the waiting) says why and leaves no
// ticket stored, not even an unnumbered one for a later commit to keep; the next save numbers the one
// ticket stored.
TEST_F(TicketTest, ASaveRefusedByTheSeriesLeavesNothingStored)
{
    auto other = vorta::test::openDataModule(copies);
    procedures::lockSeries(other->TR_VORTA, QString::fromLatin1(kTicketSeries));
    TicketRegister reg(*dm, ui, clock);
    // This runs on the test's own thread, since the series is not released until the rollback
    // below and the call has to wait out its full delay.
    EXPECT_FALSE(reg.save(ticket()));
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.messages.last().startsWith("Enregistrement impossible"))
        << ui.messages.last().toStdString();
    EXPECT_EQ(value("select count(*) from BULLETIN_PESEES").toInt(), 0);
    other->TR_VORTA.rollback();

    // If the refused save had left a row pending in this transaction, this commit would make it
    // permanent and the count at the end would be 2.
    dm->TR_VORTA.commitRetaining();
    const auto s = reg.save(ticket());
    ASSERT_TRUE(s) << ui.messages.join("\n").toStdString();
    EXPECT_EQ(s->number, "00001");
    // Count and highest number are read as one text, so a single comparison checks that there is
    // one row and that it is the numbered one.
    EXPECT_EQ(committed("select count(*) || ' ' || max(NUM_BUL) from BULLETIN_PESEES").toString(), "1 00001");
}

// "Annuller" of a modification: the tare a weighing wrote to the truck meanwhile is undone, and the
// ticket is locked again for every workstation.
TEST_F(TicketTest, AChangeGivenUpLocksTheTicketAgain)
{
    const qint64 id = saved(ticket());
    exec("update BULLETIN_PESEES set LOCKED = 0 where ID_BUL = :ID", {{"ID", id}});
    // The unlocking is committed so that the final read can find LOCKED at 1 only if changeGivenUp
    // wrote and committed it. Left pending, the 1 committed by the save could pass for the result.
    dm->TR_VORTA.commitRetaining();
    WeighedTares tares;
    tares.record(dm->VORTA, kTruck, m("9999"), clock.today());
    // It must receive the same WeighedTares that recorded the 9999, as that object is what ties
    // the weighing to this modification.
    TicketRegister(*dm, ui, clock).changeGivenUp(id, tares);
    EXPECT_EQ(
        committed(QStringLiteral("select LOCKED from BULLETIN_PESEES where ID_BUL = %1").arg(id)).toInt(), 1);
    EXPECT_EQ(moneyFromVariant(
                  committed(QStringLiteral("select TARE from CAMION where ID_CAMION = %1").arg(kTruck))),
              m("14500"));
}

TEST_F(TicketTest, SavedTicketKeepsItsWeighingAndTransport)
{
    // Transport is 24 x 0.5 = 12 by weight, while a flat transport takes the 0.5 as the whole
    // amount. A gross equal to the tare is accepted, with net and transport at 0; only a gross
    // below the tare is refused.
    struct Case
    {
        const char* name;
        std::function<void(TicketEntry&)> change;
        const char* net;
        const char* transport;
        int sale;
    } cases[] = {
        {"transport on the document's unit", [](TicketEntry&) {}, "24000", "12", 1},
        {"flat transport", [](TicketEntry& e) { e.flatTransport = true; }, "24000", "0.5", 1},
        {"purchase",
         [](TicketEntry& e) {
             // Direction and party change together, because ticket() had already filled in the
             // customer of a sale.
             e.purchase = true;
             e.party = kSupplier;
         },
         "24000", "12", 0},
        {"gross equal to the tare", [](TicketEntry& e) { e.gross = e.tare; }, "0", "0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TicketEntry e = ticket();
        c.change(e);
        const qint64 id = saved(e);
        EXPECT_EQ(moneyFromVariant(column(id, "NET")), m(c.net));
        EXPECT_EQ(moneyFromVariant(column(id, "MONTANT_TR")), m(c.transport));
        EXPECT_EQ(column(id, "ACHAT_VENTE").toInt(), c.sale);
        EXPECT_EQ(column(id, "LOCKED").toInt(), 1);
        EXPECT_EQ(column(id, "IS_TRANSERED").toInt(), 0);
        // An exact match is possible because the register stamps the weighing from the fixture's
        // clock and not from the system time.
        EXPECT_EQ(column(id, "DATE_BRUTE").toDateTime(), clock.now());
    }
}

TEST_F(TicketTest, RefusedTicketsSayWhy)
{
    // Each case spoils one field of a valid entry, so the message and the box to focus can come
    // from that field alone. In the last one, gross 100 is below the tare of 14500.
    struct Case
    {
        std::function<void(TicketEntry&)> change;
        const char* message;
        documents::EntryField box;
    } cases[] = {
        {[](TicketEntry& e) { e.truck = {}; }, ticket_texts::kTruckRequired, documents::EntryField::Truck},
        {[](TicketEntry& e) { e.party = {}; }, ticket_texts::kPartyRequired, documents::EntryField::Party},
        {[](TicketEntry& e) { e.article = {}; }, ticket_texts::kProductRequired,
         documents::EntryField::Product},
        {[](TicketEntry& e) { e.gross = 100; }, ticket_texts::kGrossBelowTare,
         documents::EntryField::Weights},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TicketEntry e = ticket();
        c.change(e);
        ui.messages.clear();
        documents::CheckResult checked;
        TicketRegister reg(*dm, ui, clock);
        EXPECT_FALSE(reg.save(e, &checked));
        EXPECT_EQ(checked.focus, c.box);
        // The whole list is compared, so a refusal must give exactly one message; that is why the
        // list is cleared before each save.
        EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(c.message)});
    }
    EXPECT_EQ(value("select count(*) from BULLETIN_PESEES").toInt(), 0);
}

TEST_F(TicketTest, LockAndDeleteFollowTheRights)
{
    const qint64 id = saved(ticket());
    TicketRegister reg(*dm, ui, clock);
    EXPECT_FALSE(reg.remove(id)) << "a locked ticket is not deleted";
    // The click asks to unlock without the right to do so: the user is told, and the ticket stays
    // locked.
    reg.lockClicked(id, true, false);
    EXPECT_EQ(ui.messages.last(), QString::fromUtf8(ticket_texts::kLocked));
    EXPECT_EQ(column(id, "LOCKED").toInt(), 1);
    reg.lockClicked(id, true, true);
    EXPECT_EQ(column(id, "LOCKED").toInt(), 0);
    // Locking needs no right, unlike unlocking: the last argument is false here and the lock is
    // still set.
    reg.lockClicked(id, false, false);
    EXPECT_EQ(column(id, "LOCKED").toInt(), 1) << "a click elsewhere locks";
    reg.lockClicked(id, true, true);
    // The single queued answer is used by the first remove, which the user declines. The second
    // finds no refusal waiting and deletes the ticket.
    ui.confirmAnswers = {false};
    EXPECT_FALSE(reg.remove(id));
    EXPECT_TRUE(reg.remove(id));
    EXPECT_EQ(value("select count(*) from BULLETIN_PESEES").toInt(), 0);
}

TEST_F(TicketTest, ModificationKeepsTheWeighingAndAllowsAnotherTransfer)
{
    const qint64 id = saved(ticket());
    exec("update BULLETIN_PESEES set IS_TRANSERED = 1 where ID_BUL = :ID", {{"ID", id}});
    // Weights of 1 and 2 would give a net of 1, but the stored weighing wins and NET stays 24000.
    // The price is open to change and becomes 900.
    modify(id, [](TicketEntry& e) {
        e.tare = 1;
        e.gross = 2;
        e.unitPrice = m("900");
    });
    EXPECT_EQ(column(id, "IS_TRANSERED").toInt(), 0);
    EXPECT_EQ(moneyFromVariant(column(id, "NET")), m("24000"));
    EXPECT_EQ(moneyFromVariant(column(id, "P_U")), m("900"));
    EXPECT_EQ(column(id, "NUM_BUL").toString(), "00001");
}

TEST_F(TicketTest, SalesTicketsBecomeDeliveryNotes)
{
    // Price and transport are flat independently of each other. With flatPrice the line is 1 x 850
    // = 850 while transport still counts 24 x 0.5 = 12; with flatTransport it is the reverse,
    // 20400 for the goods and 1 x 0.5 for transport.
    struct Case
    {
        const char* name;
        std::function<void(TicketEntry&)> change;
        double quantity;
        const char* ht;
        double transportQuantity;
        const char* transportAmount;
    } cases[] = {
        {"by weight", [](TicketEntry&) {}, 24, "20400", 24, "12"},
        {"flat amount", [](TicketEntry& e) { e.flatPrice = true; }, 1, "850", 24, "12"},
        {"flat transport", [](TicketEntry& e) { e.flatTransport = true; }, 24, "20400", 1, "0.5"},
        {"no driver nor route",
         [](TicketEntry& e) {
             e.driver = {};
             e.destination = {};
         },
         24, "20400", 24, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TicketEntry e = ticket();
        c.change(e);
        const qint64 id = saved(e);
        ui.messages.clear();
        const auto r = transfer(id);
        ASSERT_TRUE(r) << ui.messages.join("\n").toStdString();
        EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(transfer_texts::kTransferred) + r->number});
        const QVariantMap doc{{"ID", r->document}};
        EXPECT_EQ(value("select NATURE_SORTIE from ENTETE_SORTIES where ID_ENT_SORT = :ID", doc).toInt(), 2);
        EXPECT_DOUBLE_EQ(value("select QUANTITE from SORTIES where ID_ENTETE = :ID", doc).toDouble(),
                         c.quantity);
        EXPECT_EQ(money("select TOTAL_HT from ENTETE_SORTIES where ID_ENT_SORT = :ID", doc), m(c.ht));
        EXPECT_DOUBLE_EQ(value("select QTE_TR from ENTETE_SORTIES where ID_ENT_SORT = :ID", doc).toDouble(),
                         c.transportQuantity);
        EXPECT_EQ(money("select MONTANT_TR from ENTETE_SORTIES where ID_ENT_SORT = :ID", doc),
                  m(c.transportAmount));
        EXPECT_EQ(money("select PU_TR from ENTETE_SORTIES where ID_ENT_SORT = :ID", doc), m("0.5"));
        // The document stores the destination as text, not as the ticket's key, while the driver
        // below is kept by id. A field left empty on the ticket must come out null in the
        // document.
        EXPECT_EQ(value("select DESTINATION from ENTETE_SORTIES where ID_ENT_SORT = :ID", doc),
                  e.destination.isNull() ? QVariant() : QVariant("Sétif"));
        EXPECT_EQ(value("select ID_CHAUF1 from ENTETE_SORTIES where ID_ENT_SORT = :ID", doc),
                  e.driver.isNull() ? QVariant() : QVariant(kDriver));
        EXPECT_EQ(column(id, "IS_TRANSERED").toInt(), 1);
        EXPECT_EQ(column(id, "ID_ENTETE").toLongLong(), r->document);
    }
}

TEST_F(TicketTest, TransferredOnceUntilModified)
{
    const Money balanceBefore = customerBalance();
    const double stockBefore = cementStock();
    const qint64 id = saved(ticket());
    const auto first = transfer(id);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->number, "00001");

    ui.messages.clear();
    // The ticket has not changed since its transfer, so a second one is refused and no document
    // comes back.
    EXPECT_FALSE(transfer(id));
    EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(transfer_texts::kAlreadyTransferred)});

    // Modified and transferred again: the same note, its line replaced, counted once.
    modify(id, [](TicketEntry& e) { e.unitPrice = m("900"); });
    const auto second = transfer(id);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->rewritten);
    EXPECT_EQ(second->document, first->document);
    EXPECT_EQ(second->number, "00001");
    const QVariantMap doc{{"ID", second->document}};
    EXPECT_EQ(value("select count(*) from SORTIES where ID_ENTETE = :ID", doc).toInt(), 1);
    // 24 x 900 = 21600 replaces the first 20400. The total below adds 1944, which is 9 % of 21600,
    // and the stamp duty read from the note itself.
    EXPECT_EQ(money("select TOTAL_HT from ENTETE_SORTIES where ID_ENT_SORT = :ID", doc), m("21600"));
    EXPECT_EQ(money("select TOTAL_FACTURE from ENTETE_SORTIES where ID_ENT_SORT = :ID", doc),
              m("21600") + m("1944") +
                  money("select TIMBRE from ENTETE_SORTIES where ID_ENT_SORT = :ID", doc));
    // The balance carries the rewritten total alone: the first transfer's amount must have been
    // taken back before the new one was added.
    EXPECT_EQ(customerBalance(),
              balanceBefore + money("select TOTAL_FACTURE from ENTETE_SORTIES where ID_ENT_SORT = :ID", doc));
    EXPECT_DOUBLE_EQ(cementStock(), stockBefore - 24) << "the load leaves the stock once";
    EXPECT_EQ(value("select count(*) from ENTETE_SORTIES").toInt(), 1);
}

TEST_F(TicketTest, PurchaseTicketsBecomeReceipts)
{
    exec("update PARAMETRES set ID_DEPOT_ACHAT = 1");
    dm->TR_VORTA.commitRetaining();
    // The parameters are read through an open dataset, so it is reopened after the commit to pick
    // up the purchase depot just set.
    dm->PARAMETRES().close();
    dm->PARAMETRES().open();
    const double stockBefore = cementStock();
    const qint64 id = saved(ticket(true));
    const auto r = transfer(id, QDate(2026, 3, 15));
    ASSERT_TRUE(r) << ui.messages.join("\n").toStdString();
    ASSERT_TRUE(r->purchase);
    const QVariantMap doc{{"ID", r->document}};
    EXPECT_EQ(value("select NATURE_ENTREE from ENTETE_ENTREES where ID_ENT_ENT = :ID", doc).toInt(), 2);
    EXPECT_EQ(value("select MOIS from ENTETE_ENTREES where ID_ENT_ENT = :ID", doc).toInt(), 3);
    EXPECT_EQ(value("select ANNEE from ENTETE_ENTREES where ID_ENT_ENT = :ID", doc).toInt(), 2026);
    EXPECT_EQ(money("select TOTAL_HT from ENTETE_ENTREES where ID_ENT_ENT = :ID", doc), m("20400"));
    const Money ttc = money("select TOTAL_TTC from ENTETE_ENTREES where ID_ENT_ENT = :ID", doc);
    // 20400 plus 9 % (1836) makes 22236. The 1 % duty on that is 222.36, and their sum is the
    // 22458.36 to pay.
    EXPECT_EQ(ttc, m("22236"));
    // The default payment mode "Espèces" bears 1 % stamp duty.
    EXPECT_EQ(money("select TIMBRE from ENTETE_ENTREES where ID_ENT_ENT = :ID", doc), m("222.36"));
    EXPECT_EQ(money("select NET_A_PAYER from ENTETE_ENTREES where ID_ENT_ENT = :ID", doc), m("22458.36"));
    EXPECT_EQ(money("select MONTANT_TR from ENTETE_ENTREES where ID_ENT_ENT = :ID", doc), m("12"));
    EXPECT_DOUBLE_EQ(cementStock(), stockBefore + 24);

    modify(id, [](TicketEntry& e) { e.unitPrice = m("800"); });
    ASSERT_TRUE(transfer(id, QDate(2026, 3, 15)));
    // The same document id is queried after the second transfer, so the receipt was rewritten in
    // place: one line, 24 x 800 = 19200, and the 24 entered into stock once.
    EXPECT_EQ(value("select count(*) from ENTREES where ID_ENTETE = :ID", doc).toInt(), 1);
    EXPECT_EQ(money("select TOTAL_HT from ENTETE_ENTREES where ID_ENT_ENT = :ID", doc), m("19200"));
    EXPECT_DOUBLE_EQ(cementStock(), stockBefore + 24);
}

} // namespace
} // namespace vorta::weighbridge::test
