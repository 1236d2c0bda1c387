// How a document is paid from its entry screen: the one payment row the collected amount, "Réglée"
// and "Règlement" keep, and the stamp duty the payment mode brings.
#include "core/rules/payment_mode.h"
#include "sales/entry_settlement.h"
#include "sales_fixture.h"

using namespace vorta;
using namespace vorta::sales;
using namespace vorta::sales::test;

namespace {

const QString kNoRights = QStringLiteral("Vous n'avez pas les autorisatins nécessaires");
const RightsLookup kAllRights = [](int) { return Rights::all(); };

class EntrySettlementTest : public SalesTest
{
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        // "Espèces" (stamp duty) pays into the cash account; "A terme" names no account.
        exec("UPDATE REGLEMENTS SET ID_COMPTE = 1 WHERE ID_REGLEMENT = 2");
        dm->ds("REGLEMENTS").reopen();
    }

    // Runs `work` on a new document of `kind` for customer 1 paid by `mode`, 3 tiles (3 570.00 with
    // VAT) in its lines; cancelled afterwards.
    void onDocument(int kind, int mode, const std::function<void(SalesEntry&, data::Dataset&)>& work)
    {
        auto list = openList(kind);
        addDocument(*list, [&](SalesEntry& e) {
            ASSERT_TRUE(fill(e, 1, QDate(2026, 4, 10), mode, {{1, 3, "1000", "19"}}))
                << ui.messages.join(" | ").toStdString();
            ui.messages.clear();
            work(e, dm->ENTET_SORTIES());
            e.cancel();
        });
    }

    struct Row
    {
        int count = 0;
        std::string amount;
        int number = 0;
        QVariant account;
        QString label, state;
        QDateTime moment;
    };
    Row paymentRow(const QVariant& document)
    {
        Row r;
        r.count =
            value("SELECT COUNT(*) FROM REGL_TIERS WHERE ID_ENTET_PIECE = :ID", {{"ID", document}}).toInt();
        db::Query q(dm->TR_VORTA, "SELECT MONTANT, NUM_PIECE, ID_CPTE, LIBELLE, ETAT, DATETIME_PIECE "
                                  "FROM REGL_TIERS WHERE ID_ENTET_PIECE = :ID AND TYPE_REGT = 1");
        q.bind("ID", document);
        q.open();
        if (q.next()) {
            r.amount = show(q.value(0));
            r.number = q.value(1).toInt();
            r.account = q.value(2);
            r.label = q.value(3).toString();
            r.state = q.value(4).toString();
            r.moment = q.value(5).toDateTime();
        }
        return r;
    }
};

TEST_F(EntrySettlementTest, TheCollectedAmountCreatesRenumbersUpdatesAndDeletesTheOnePaymentRow)
{
    // Another customer payment holds number 4 of the series.
    exec("INSERT INTO REGL_TIERS (ID_REGL, TYPE_REGT, ID_TIER, DATE_REGT, MONTANT, NUM_PIECE) "
         "VALUES (900, 1, 2, '2026-02-01', 10, 4)");
    struct Step
    {
        const char* typed; // nullptr: the box emptied
        int rows;
        const char* amount;
        int number;
    };
    const Step steps[] = {
        {"500", 1, "500.00", 5}, {"700", 1, "700.00", 6}, // the same row, a new settlement number
        {"0", 1, "0.00", 7},                              // 0 is an amount
        {nullptr, 0, "", 0},                              // emptied: the row goes
        {"250", 1, "250.00", 5},
    };
    onDocument(1, 2, [&](SalesEntry&, data::Dataset& h) {
        EntrySettlement settlement(*dm, ui, clock);
        const QVariant document = h.field("ID_ENT_SORT").value();
        for (const Step& s : steps) {
            SCOPED_TRACE(s.typed ? s.typed : "(empty)");
            if (s.typed)
                h.field("ENCAISSE").set(m(s.typed));
            else
                h.field("ENCAISSE").setValue(QVariant());
            settlement.collectedAmountExit("SARL El Nour");
            const Row r = paymentRow(document);
            EXPECT_EQ(r.count, s.rows);
            if (s.rows == 0)
                continue;
            EXPECT_EQ(r.amount, s.amount);
            EXPECT_EQ(r.number, s.number);
            EXPECT_EQ(r.account.toInt(), 1);
            EXPECT_EQ(r.label, "REGL CLIENT SARL El Nour REF N° 00000");
            EXPECT_EQ(r.state, "Ok");
            EXPECT_EQ(r.moment, QDateTime(QDate(2026, 4, 10), QTime(14, 30, 25)));
        }
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();
    });
    // Cancelled with the document: nothing of it stays.
    EXPECT_EQ(value("SELECT COUNT(*) FROM REGL_TIERS").toInt(), 1);
}

TEST_F(EntrySettlementTest, AModeWithoutAnAccountHasTheAccountChosenInTheList)
{
    exec("INSERT INTO COMPTES_TRESORIE (ID_CPTE, CPTE, NOM_CPTE, REG_V_C) VALUES (2, '512', 'Banque', 0)");
    dm->ds("COMPTES").reopen();
    int listsShown = 0;
    onDocument(1, 1, [&](SalesEntry&, data::Dataset& h) {
        EntrySettlement settlement(*dm, ui, clock, {}, [&] {
            ++listsShown;
            // The list opens on the counter-sale account; the user moves to the bank.
            EXPECT_EQ(dm->ds("COMPTES").field("ID_CPTE").asInt(), 1);
            dm->ds("COMPTES").locate("ID_CPTE", 2);
        });
        h.field("ENCAISSE").set(m("300"));
        settlement.collectedAmountExit("SARL El Nour");
        EXPECT_EQ(ui.messages, QStringList{"Mode de règlement n'a pas un compte de trésortie associe..."});
        EXPECT_EQ(paymentRow(h.field("ID_ENT_SORT").value()).account.toInt(), 2);
        // The row keeps its account when the amount changes again.
        h.field("ENCAISSE").set(m("350"));
        settlement.collectedAmountExit("SARL El Nour");
        EXPECT_EQ(listsShown, 1);
        const Row r = paymentRow(h.field("ID_ENT_SORT").value());
        EXPECT_EQ(r.amount, "350.00");
        EXPECT_EQ(r.account.toInt(), 2);
    });
}

TEST_F(EntrySettlementTest, TheSettledBoxChecksTheModeAndItsAccountBeforeAnything)
{
    exec("INSERT INTO REGLEMENTS (ID_REGLEMENT, LIBELLE, TIMBRE, ID_COMPTE) VALUES (3, 'Virement', 0, 9)");
    dm->ds("REGLEMENTS").reopen();
    struct Case
    {
        QVariant mode;
        const char* said;
    };
    const Case cases[] = {
        {1, "Aucun compte tésorerie associe a ce mode de reglement"},
        {3, "le compte tésorerie associe a ce mode de reglement n'existe pas"},
        {99, "Mode de reglement ne figure pas sur la liste des règlements"},
        {QVariant(), "Mode de reglement ne figure pas sur la liste des règlements"},
    };
    onDocument(1, 2, [&](SalesEntry&, data::Dataset& h) {
        EntrySettlement settlement(*dm, ui, clock);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.mode.toString().toStdString());
            ui.messages.clear();
            h.field("ID_REGLEMENT").setValue(c.mode);
            h.field("REGLEE").setValue(1);
            settlement.settledClicked(true, "SARL El Nour");
            EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(c.said)});
            EXPECT_EQ(h.field("REGLEE").asInt(), 1); // the box keeps what the user gave it
            EXPECT_EQ(paymentRow(h.field("ID_ENT_SORT").value()).count, 0);
        }
    });
}

// The mode's account is read from the modes as they stand, not from the list the entry read when it
// opened: a mode moved to the bank since then pays into the bank.
TEST_F(EntrySettlementTest, TheSettledBoxPaysIntoTheAccountTheModeNamesNow)
{
    exec("INSERT INTO COMPTES_TRESORIE (ID_CPTE, CPTE, NOM_CPTE, REG_V_C) VALUES (2, '512', 'Banque', 0)");
    dm->ds("COMPTES").reopen();
    onDocument(1, 2, [&](SalesEntry&, data::Dataset& h) {
        exec("UPDATE REGLEMENTS SET ID_COMPTE = 2 WHERE ID_REGLEMENT = 2");
        dm->TR_VORTA.commitRetaining();
        ASSERT_EQ(rules::paymentModeAccount(dm->TR_VORTA, 2).value_or(QVariant()).toInt(), 2);
        EntrySettlement settlement(*dm, ui, clock);
        ui.confirmAnswers = {true};
        settlement.settledClicked(true, "SARL El Nour");
        EXPECT_EQ(paymentRow(h.field("ID_ENT_SORT").value()).account.toInt(), 2)
            << ui.messages.join(" | ").toStdString();
    });
}

TEST_F(EntrySettlementTest, TheSettledBoxSettlesTheWholeDocumentAndUntickingMayKeepOrDropTheRow)
{
    onDocument(1, 2, [&](SalesEntry&, data::Dataset& h) {
        EntrySettlement settlement(*dm, ui, clock);
        const QVariant document = h.field("ID_ENT_SORT").value();
        EXPECT_EQ(show(h.field("TOTAL_FACTURE").asMoney()), "3605.70"); // 3 570.00 + 1 % stamp duty

        ui.confirmAnswers = {false};
        settlement.settledClicked(true, "SARL El Nour");
        EXPECT_EQ(paymentRow(document).count, 0);

        ui.confirmAnswers = {true};
        settlement.settledClicked(true, "SARL El Nour");
        EXPECT_EQ(show(h.field("ENCAISSE").asMoney()), "3605.70");
        EXPECT_EQ(show(h.field("ECART").asMoney()), "0.00");
        Row r = paymentRow(document);
        EXPECT_EQ(r.count, 1);
        EXPECT_EQ(r.amount, "3605.70");
        EXPECT_EQ(r.account.toInt(), 1);
        EXPECT_EQ(r.label, "REGL CLIENT SARL El Nour REF N° 00000");
        EXPECT_TRUE(r.moment.isValid());

        ui.messages.clear();
        ui.confirmAnswers = {false};
        settlement.settledClicked(false, "SARL El Nour");
        EXPECT_EQ(ui.messages, QStringList{"Annuler le reglement?"});
        EXPECT_EQ(show(h.field("ENCAISSE").asMoney()), "0.00");
        EXPECT_EQ(paymentRow(document).amount, "3605.70");

        ui.confirmAnswers = {true};
        settlement.settledClicked(false, "SARL El Nour");
        EXPECT_EQ(paymentRow(document).count, 0);
    });
}

TEST_F(EntrySettlementTest, ReglementPreparesTheNetAmountTakenBackOnCreditNotesAndReturns)
{
    struct Case
    {
        int kind;
        const char* amount;
    };
    const Case cases[] = {{1, "3605.70"}, {2, "3605.70"}, {5, "-3605.70"}, {7, "-3605.70"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        onDocument(c.kind, 2, [&](SalesEntry& e, data::Dataset& h) {
            EntrySettlement settlement(*dm, ui, clock, kAllRights);
            ASSERT_EQ(h.field("NUM_PIECE").asString(), "00000");
            ASSERT_TRUE(settlement.prepareSettlement(c.kind, "SARL El Nour",
                                                     [&] { e.saver().numberDocument(c.kind); }));
            // Numbered before the form opens, so that the settlement shows the document's number.
            EXPECT_EQ(h.field("NUM_PIECE").asString(), "00001");
            data::Dataset& r = dm->ds("REGLT_TIERS");
            ASSERT_EQ(r.state(), data::DatasetState::Insert);
            EXPECT_EQ(show(r.field("MONTANT").asMoney()), c.amount);
            EXPECT_EQ(r.field("LIBELLE").asString(), "REGL CLIENT SARL El Nour REF N° 00001");
            EXPECT_EQ(r.field("ID_CPTE").asInt(), 1);
            r.cancel();
        });
    }
}

TEST_F(EntrySettlementTest, ReglementNeedsTheRightsToAddAndChangeCustomerSettlementsAndStoresTheRow)
{
    struct Case
    {
        bool add, change;
    };
    for (const Case& c : {Case{true, false}, Case{false, true}}) {
        onDocument(1, 2, [&](SalesEntry&, data::Dataset&) {
            EntrySettlement settlement(*dm, ui, clock, [&](int screen) {
                Rights r = Rights::all();
                if (screen == settlement_screens::CustomerSettlements) {
                    r.ajouter = c.add;
                    r.modifier = c.change;
                }
                return r;
            });
            EXPECT_FALSE(settlement.prepareSettlement(1, "SARL El Nour", {}));
            EXPECT_EQ(ui.messages, QStringList{kNoRights});
        });
    }

    // With the rights and no settlement form, the prepared row is stored and committed with the
    // document, and it becomes what the document collected.
    auto list = openList(1);
    addDocument(*list, [&](SalesEntry& e) {
        ASSERT_TRUE(fill(e, 1, QDate(2026, 4, 10), 2, {{1, 3, "1000", "19"}}));
        EntrySettlement settlement(*dm, ui, clock, kAllRights);
        ASSERT_TRUE(settlement.prepareSettlement(1, "SARL El Nour", [&] { e.saver().numberDocument(1); }));
        ASSERT_TRUE(settlement.acceptSettlement());
        EXPECT_EQ(show(dm->ENTET_SORTIES().field("ENCAISSE").asMoney()), "3605.70");
        EXPECT_TRUE(e.save());
    });
    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM REGL_TIERS").toInt(), 1);
    EXPECT_EQ(committedValue("SELECT DENOMINATION FROM REGL_TIERS").toString(), "SARL El Nour");
    EXPECT_EQ(committedValue("SELECT NUM_PIECE FROM ENTETE_SORTIES").toString(), "00001");
    EXPECT_EQ(show(committedValue("SELECT ENCAISSE FROM ENTETE_SORTIES")), "3605.70");
}

// A payment taken at the counter while a stored document is being changed is the counter's own work:
// it is committed apart, and the document's "Annuler" still gives back the document as it was stored.
// A payment row the collected amount wrote since the last save is the document's pending work and
// stays with it, to be committed by its save.
TEST_F(EntrySettlementTest, TheCounterSettlementCommitsItselfAndNotTheDocumentBeingChanged)
{
    struct Case
    {
        const char* name;
        const char* collectedSaved; // the stored document's payment row, written and saved with it
        const char* collectedFirst; // typed in "Encaissé" before "Règlement", or nullptr
        int rowsAfterCancel;
        const char* settled; // the amount of the committed payment row
    };
    const Case cases[] = {
        // A new payment row: the document's net amount as it was being changed (5 tiles, the duty).
        {"a payment received at the counter", nullptr, nullptr, 1, "6009.50"},
        {"the stored payment row settled again", "300", nullptr, 1, "300.00"},
        {"a collected amount typed since the last save", nullptr, "500", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM REGL_TIERS");
        exec("DELETE FROM SORTIES");
        exec("DELETE FROM ENTETE_SORTIES");
        dm->TR_VORTA.commitRetaining();
        auto list = openList(1);
        QVariant id;
        addDocument(*list, [&](SalesEntry& e) {
            ASSERT_TRUE(fill(e, 1, QDate(2026, 4, 10), 2, {{1, 3, "1000", "19"}}));
            if (c.collectedSaved) {
                dm->ENTET_SORTIES().field("ENCAISSE").set(m(c.collectedSaved));
                EntrySettlement(*dm, ui, clock).collectedAmountExit("SARL El Nour");
            }
            ASSERT_TRUE(e.save());
            id = dm->ENTET_SORTIES().field("ID_ENT_SORT").value();
        });
        ASSERT_TRUE(id.isValid()) << ui.messages.join(" | ").toStdString();
        ASSERT_TRUE(list->doubleClick(true));
        list->modify([&](const EntryRequest& r) {
            SalesEntry e(*dm, ui, clock, login, entryOptions(r));
            ASSERT_TRUE(e.gridEnter().ok);
            data::Dataset& s = dm->SORTIES();
            s.first();
            s.edit();
            s.field("QUANTITE").setValue(5.0);
            ASSERT_TRUE(e.gridExit());
            data::Dataset& h = dm->ENTET_SORTIES();
            h.field("OBS").setValue("changé");
            EntrySettlement settlement(*dm, ui, clock, kAllRights);
            if (c.collectedFirst) {
                h.field("ENCAISSE").set(m(c.collectedFirst));
                settlement.collectedAmountExit("SARL El Nour");
            }
            ASSERT_TRUE(settlement.prepareSettlement(1, "SARL El Nour", {}));
            ASSERT_TRUE(settlement.acceptSettlement()) << ui.messages.join(" | ").toStdString();
            EXPECT_EQ(
                value("SELECT COUNT(*) FROM REGL_TIERS WHERE ID_ENTET_PIECE = :ID", {{"ID", id}}).toInt(), 1);
            e.cancel();
        });
        // Nothing of the change was published, nor is left in the session.
        EXPECT_EQ(committedValue("SELECT QUANTITE FROM SORTIES").toDouble(), 3.0);
        EXPECT_EQ(committedValue("SELECT COALESCE(OBS, '') FROM ENTETE_SORTIES").toString(), "");
        EXPECT_EQ(value("SELECT QUANTITE FROM SORTIES").toDouble(), 3.0);
        EXPECT_EQ(committedValue("SELECT COUNT(*) FROM REGL_TIERS").toInt(), c.rowsAfterCancel);
        if (c.rowsAfterCancel == 1) {
            EXPECT_EQ(show(committedValue("SELECT MONTANT FROM REGL_TIERS")), c.settled);
            EXPECT_EQ(committedValue("SELECT NUM_PIECE FROM REGL_TIERS").toInt(), 1);
            EXPECT_EQ(committedValue("SELECT ID_CPTE FROM REGL_TIERS").toInt(), 1);
            EXPECT_EQ(committedValue("SELECT DENOMINATION FROM REGL_TIERS").toString(), "SARL El Nour");
            EXPECT_FALSE(committedValue("SELECT DATETIME_PIECE FROM REGL_TIERS").isNull());
        }
    }
}

TEST_F(EntrySettlementTest, StampDutyFollowsThePaymentModeLeft)
{
    struct Case
    {
        QVariant mode;
        const char* ttc;
        bool ok;
        const char* duty;
        const char* net;
    };
    const Case cases[] = {
        {2, "2380", true, "23.80", "2403.80"}, // cash: 1 %
        {1, "2380", true, "0.00", "2380.00"},  // on account: none
        {2, "0", true, "0.00", "0.00"},        // nothing to bear it
    };
    onDocument(1, 2, [&](SalesEntry&, data::Dataset& h) {
        EntrySettlement settlement(*dm, ui, clock);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.mode.toString().toStdString() + " " + c.ttc);
            h.field("ID_REGLEMENT").setValue(c.mode);
            h.field("TOTAL_TTC").set(m(c.ttc));
            h.field("AUTRES_TAXES").set(Money());
            EXPECT_EQ(settlement.paymentModeExit().ok, c.ok);
            EXPECT_EQ(show(h.field("TIMBRE").asMoney()), c.duty);
            EXPECT_EQ(show(h.field("TOTAL_FACTURE").asMoney()), c.net);
        }
        ui.messages.clear();
        h.field("ID_REGLEMENT").setValue(QVariant());
        EXPECT_FALSE(settlement.paymentModeExit().ok);
        EXPECT_EQ(ui.messages, QStringList{"Mode règlement obligatoire"});
    });
}

} // namespace
