// Saving a sales document: totals, VAT by rate, stamp duty, numbering, the counter-sale settlement,
// balances, and that a failed save leaves nothing behind.
#include "core/procedures/numbering.h"
#include "core/rules/amounts.h"
#include "core/rules/stamp_duty.h"
#include "documents/settlement_writer.h"
#include "sales_fixture.h"

using namespace vorta;
using namespace vorta::sales;
using namespace vorta::sales::test;

namespace {

const std::vector<LineSpec> kTwoRates{{1, 10, "100", "19"}, {3, 20, "50", "9"}};

class SavingASalesDocument : public SalesTest
{
};

TEST_F(SavingASalesDocument, AnInvoiceAtTwoVatRatesIsNumberedTotalledAndCommitted)
{
    auto list = openList(1);
    const QVariant id = addAndSave(*list, 1, QDate(2026, 3, 10), 2, kTwoRates);
    ASSERT_TRUE(id.isValid()) << ui.messages.join(" | ").toStdString();

    // What the rules' own arithmetic gives for these lines.
    const Money ht = rules::lineAmount(m("100"), 10) + rules::lineAmount(m("50"), 20);
    const Money vat = rules::vatAmount(m("1000"), m("19")) + rules::vatAmount(m("1000"), m("9"));
    const Money ttc = ht + vat;
    const Money duty = rules::stampDutyFromSettings(ttc, {m("1"), m("5"), m("2500"), false});
    ASSERT_EQ(show(duty), "22.80");

    const auto c = [&](const char* column) { return headerValue(id, column); };
    EXPECT_EQ(show(c("NUM_PIECE")), "00001");
    EXPECT_EQ(show(c("TOTAL_HT")), show(ht));
    EXPECT_EQ(show(c("TOTAL_TVA")), show(vat));
    EXPECT_EQ(show(c("TOTAL_TTC")), show(ttc));
    EXPECT_EQ(show(c("TIMBRE")), show(duty));
    EXPECT_EQ(show(c("TOTAL_FACTURE")), "2302.80");
    EXPECT_EQ(c("LOCKED").toInt(), 1);
    EXPECT_EQ(c("DATETIME_PIECE").toDateTime(), QDateTime(QDate(2026, 3, 10), QTime(14, 30, 25)));
    // The customer had no balance: the invoice is all he owes.
    EXPECT_EQ(show(c("SOLDE_ANT")), "0.00");
    EXPECT_EQ(show(c("SOLDE_FIN")), "2302.80");

    // VAT by rate, as the footer of the document lists it.
    data::Dataset& footer = dm->ds("PIED_VENTE");
    footer.close();
    footer.setParam("Entet", id);
    footer.open();
    ASSERT_EQ(footer.recordCount(), 2);
    EXPECT_EQ(show(footer.field("TAUX").value()), "9.00");
    EXPECT_EQ(show(footer.field("HT").value()), "1000.00");
    EXPECT_EQ(show(footer.field("TVA").value()), "90.00");
    footer.next();
    EXPECT_EQ(show(footer.field("TAUX").value()), "19.00");
    EXPECT_EQ(show(footer.field("TVA").value()), "190.00");

    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE NUM_PIECE = '00001'").toInt(), 1);
    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM SORTIES").toInt(), 2);

    // The next invoice takes the next number; a payment mode without stamp duty gives none.
    const QVariant second = addAndSave(*list, 2, QDate(2026, 3, 12), 1, {{1, 1, "100", "19"}});
    ASSERT_TRUE(second.isValid());
    EXPECT_EQ(show(headerValue(second, "NUM_PIECE")), "00002");
    EXPECT_EQ(show(headerValue(second, "TIMBRE")), "0.00");
    EXPECT_EQ(show(headerValue(second, "TOTAL_FACTURE")), "119.00");
}

// The duty is the payment mode's on the amount including tax: a document of other taxes alone (its
// TTC 0) bears none, as the header's own rule shows it while the document is typed.
TEST_F(SavingASalesDocument, ADocumentOfOtherTaxesAloneBearsNoStampDuty)
{
    auto list = openList(1);
    QVariant id;
    addDocument(*list, [&](SalesEntry& e) {
        ASSERT_TRUE(fill(e, 1, QDate(2026, 3, 10), 2, {}));
        data::Dataset& s = dm->SORTIES();
        s.append();
        s.field("ID_ARTICLE").setValue(2);
        s.field("TAUX_TVA").set(m("19"));
        s.field("AUTRE_TAXE_U").set(m("10"));
        s.field("QUANTITE").setValue(3.0);
        s.field("P_U_A_REM").set(Money());
        ASSERT_TRUE(e.gridExit());
        ASSERT_TRUE(e.save()) << ui.messages.join(" | ").toStdString();
        id = dm->ENTET_SORTIES().field("ID_ENT_SORT").value();
    });
    ASSERT_TRUE(id.isValid());
    EXPECT_EQ(show(headerValue(id, "TOTAL_TTC")), "0.00");
    EXPECT_EQ(show(headerValue(id, "AUTRES_TAXES")), "30.00");
    EXPECT_EQ(show(headerValue(id, "TIMBRE")), "0.00");
    EXPECT_EQ(show(headerValue(id, "TOTAL_FACTURE")), "30.00");
}

TEST_F(SavingASalesDocument, UnderFranchiseTheDocumentCarriesNoVat)
{
    auto list = openList(1);
    QVariant id;
    addDocument(*list, [&](SalesEntry& e) {
        ASSERT_TRUE(fill(e, 1, QDate(2026, 3, 10), 1, kTwoRates));
        e.franchiseClicked(true);
        ASSERT_TRUE(e.save());
        id = dm->ENTET_SORTIES().field("ID_ENT_SORT").value();
    });
    EXPECT_EQ(show(headerValue(id, "TOTAL_TVA")), "0.00");
    EXPECT_EQ(show(headerValue(id, "TOTAL_TTC")), "2000.00");
    EXPECT_EQ(show(headerValue(id, "TOTAL_FACTURE")), "2000.00");
    // The VAT waived (190.00 + 90.00) stays on the document for the franchise invoices.
    EXPECT_EQ(show(headerValue(id, "FRANCHISE")), "-280.00");
}

TEST_F(SavingASalesDocument, TickingFranchiseShowsTheExemptTotalsAtOnce)
{
    auto list = openList(1);
    addDocument(*list, [&](SalesEntry& e) {
        data::Dataset& h = dm->ENTET_SORTIES();
        // Mode 2 bears stamp duty: the net follows the total including tax it is computed on.
        ASSERT_TRUE(fill(e, 1, QDate(2026, 3, 10), 2, kTwoRates));
        struct Step
        {
            bool ticked;
            const char *vat, *ttc, *franchise, *duty, *net;
        };
        const Step steps[] = {
            {true, "0.00", "2000.00", "-280.00", "20.00", "2020.00"},
            {false, "280.00", "2280.00", "0.00", "22.80", "2302.80"},
            {true, "0.00", "2000.00", "-280.00", "20.00", "2020.00"},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.ticked ? "ticked" : "unticked");
            e.franchiseClicked(step.ticked);
            EXPECT_EQ(show(h.field("TOTAL_TVA").asMoney()), step.vat);
            EXPECT_EQ(show(h.field("TOTAL_TTC").asMoney()), step.ttc);
            EXPECT_EQ(show(h.field("FRANCHISE").asMoney()), step.franchise);
            EXPECT_EQ(show(h.field("TIMBRE").asMoney()), step.duty);
            EXPECT_EQ(show(h.field("TOTAL_FACTURE").asMoney()), step.net);
        }
        ASSERT_TRUE(e.save());
        const QVariant id = h.field("ID_ENT_SORT").value();
        EXPECT_EQ(show(headerValue(id, "FRANCHISE")), "-280.00");
        EXPECT_EQ(show(headerValue(id, "TOTAL_FACTURE")), "2020.00");
    });
}

TEST_F(SavingASalesDocument, ACounterSaleKeepsOneSettlementHoweverOftenItIsSaved)
{
    auto list = openList(3);
    QVariant id;
    addDocument(*list, [&](SalesEntry& e) {
        data::Dataset& h = dm->ENTET_SORTIES();
        // The counter sale's set-up picked the counter customer, mode, account and depot.
        EXPECT_EQ(h.field("ID_CLIENT").asInt(), 0);
        EXPECT_EQ(h.field("ID_REGLEMENT").asInt(), 2);
        EXPECT_EQ(h.field("ID_MAGAZIN").asInt(), 1);
        EXPECT_EQ(h.field("DATE_PIECE").asDate(), QDate(2026, 4, 15));
        ASSERT_TRUE(e.gridEnter().ok);
        typeLine({1, 10, "100", "19"});
        ASSERT_TRUE(e.gridExit());
        ASSERT_TRUE(e.save());
        id = h.field("ID_ENT_SORT").value();
    });
    ASSERT_TRUE(id.isValid());
    const QString settlement = "SELECT COUNT(*) FROM REGL_TIERS WHERE ID_ENTET_PIECE = " + id.toString();
    ASSERT_EQ(value(settlement).toInt(), 1);
    db::Query q(dm->TR_VORTA,
                "SELECT TYPE_REGT, MONTANT, ETAT, DENOMINATION, REPRESENTANT, LIBELLE, NUM_PIECE, "
                "ID_CPTE, UTILISATEUR, LOCKED FROM REGL_TIERS WHERE ID_ENTET_PIECE = :ID");
    q.bind("ID", id);
    q.open();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    // 1 000.00 + 190.00 VAT + 11.90 stamp duty, all cashed at the counter.
    EXPECT_EQ(show(q.value(1)), "1201.90");
    EXPECT_EQ(show(q.value(1)), show(headerValue(id, "TOTAL_FACTURE")));
    EXPECT_EQ(show(headerValue(id, "ENCAISSE")), "1201.90");
    EXPECT_EQ(headerValue(id, "REGLEE").toInt(), 1);
    EXPECT_EQ(q.value(2).toString(), "OK");
    EXPECT_EQ(q.value(3).toString(), "VENTES AU COMPTOIRE");
    EXPECT_EQ(q.value(4).toString(), "VENTES AU COMPTOIRE");
    EXPECT_EQ(q.value(5).toString(), "REGL CLIENT Client comptoire REF N° 00001");
    EXPECT_EQ(q.value(6).toInt(), 1);
    EXPECT_EQ(q.value(7).toInt(), 1);
    EXPECT_EQ(q.value(8).toString(), "ALI");
    EXPECT_EQ(q.value(9).toInt(), 1);
    q.close();
    // The settlement balances the sale: the counter customer owes nothing.
    EXPECT_EQ(show(headerValue(id, "SOLDE_FIN")), "0.00");

    // Unlocked and changed: the same settlement follows the new amount.
    ASSERT_TRUE(list->documents().locate("ID_ENT_SORT", id));
    ASSERT_TRUE(list->doubleClick(true));
    ASSERT_TRUE(list->modify([&](const EntryRequest& r) {
        SalesEntry e(*dm, ui, clock, login, entryOptions(r));
        e.show();
        ASSERT_TRUE(e.gridEnter().ok);
        data::Dataset& s = dm->SORTIES();
        s.first();
        s.edit();
        s.field("QUANTITE").setValue(20.0);
        ASSERT_TRUE(e.gridExit());
        ASSERT_TRUE(e.save());
        e.close();
    }));
    EXPECT_EQ(value(settlement).toInt(), 1);
    EXPECT_EQ(show(value("SELECT MONTANT FROM REGL_TIERS WHERE ID_ENTET_PIECE = :ID", {{"ID", id}})),
              "2403.80");
    EXPECT_EQ(
        value("SELECT DENOMINATION FROM REGL_TIERS WHERE ID_ENTET_PIECE = :ID", {{"ID", id}}).toString(),
        "Client comptoire");
    EXPECT_EQ(show(headerValue(id, "NUM_PIECE")), "00001");
    EXPECT_EQ(headerValue(id, "LOCKED").toInt(), 1);
    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM REGL_TIERS").toInt(), 1);
}

TEST_F(SavingASalesDocument, AFailureAfterNumberingLeavesNoDocumentAndConsumesNoNumber)
{
    // A trigger of the test refuses any header that carries a number while the flag is set.
    {
        db::Transaction ddl(dm->VORTA);
        db::Query(ddl, "CREATE EXCEPTION TEST_REFUS 'Refus du serveur'").executeRaw();
        ddl.commit();
        db::Query(ddl,
                  "CREATE TRIGGER TEST_REFUSE_NUMBERED FOR ENTETE_SORTIES BEFORE INSERT OR UPDATE AS "
                  "BEGIN IF (NEW.NUM_PIECE <> '00000' AND "
                  "RDB$GET_CONTEXT('USER_SESSION', 'REFUSE_NUMBERED') = '1') THEN EXCEPTION TEST_REFUS; END")
            .executeRaw();
        ddl.commit();
    }
    auto list = openList(3);
    bool failedOnce = false;
    QVariant id;
    addDocument(*list, [&](SalesEntry& e) {
        ASSERT_TRUE(e.gridEnter().ok);
        typeLine({1, 2, "100", "19"});
        ASSERT_TRUE(e.gridExit());
        value("SELECT RDB$SET_CONTEXT('USER_SESSION', 'REFUSE_NUMBERED', '1') FROM RDB$DATABASE");
        ui.messages.clear();
        failedOnce = !e.save();
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages[0].startsWith("Enregistrement impossible : "))
            << ui.messages[0].toStdString();
        EXPECT_TRUE(ui.messages[0].contains("Refus du serveur")) << ui.messages[0].toStdString();

        data::Dataset& h = dm->ENTET_SORTIES();
        // The screen keeps the document as it was typed, still to be saved.
        EXPECT_TRUE(h.isEditing());
        EXPECT_EQ(h.field("NUM_PIECE").asString(), "00000");
        EXPECT_TRUE(h.field("LOCKED").isNull() || h.field("LOCKED").asInt() == 0);
        // Nothing of the save stayed: no number, no settlement, nothing committed.
        EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE NUM_PIECE <> '00000'").toInt(), 0);
        EXPECT_EQ(value("SELECT COUNT(*) FROM REGL_TIERS").toInt(), 0);
        EXPECT_EQ(committedValue("SELECT COUNT(*) FROM ENTETE_SORTIES").toInt(), 0);
        // The series is free again: another workstation draws number 1 at once.
        {
            db::Database other;
            other.setParams(vorta::test::embeddedParams(companyPath));
            other.connect();
            db::Transaction tr(other);
            EXPECT_EQ(procedures::nextSalesNumber(tr, 3, {1, std::chrono::milliseconds(0)}), 1);
            EXPECT_EQ(documents::settlementNumber(tr, 1, {1, std::chrono::milliseconds(0)}), 1);
        }

        value("SELECT RDB$SET_CONTEXT('USER_SESSION', 'REFUSE_NUMBERED', NULL) FROM RDB$DATABASE");
        ASSERT_TRUE(e.save());
        id = h.field("ID_ENT_SORT").value();
    });
    EXPECT_TRUE(failedOnce);
    EXPECT_EQ(show(headerValue(id, "NUM_PIECE")), "00001");
    EXPECT_EQ(value("SELECT NUM_PIECE FROM REGL_TIERS WHERE ID_ENTET_PIECE = :ID", {{"ID", id}}).toInt(), 1);
    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM REGL_TIERS").toInt(), 1);
}

TEST_F(SavingASalesDocument, ANumberThatCannotBeDrawnStopsTheSave)
{
    auto list = openList(1);
    addDocument(*list, [&](SalesEntry& e) {
        ASSERT_TRUE(fill(e, 1, QDate(2026, 3, 10), 1, {{1, 1, "100", "19"}}));
        // Another workstation is numbering in the same series and keeps its lock.
        db::Database other;
        other.setParams(vorta::test::embeddedParams(companyPath));
        other.connect();
        db::Transaction tr(other);
        procedures::nextSalesNumber(tr, 1);
        ui.messages.clear();
        SaveSalesDocument saver(*dm, ui, clock, login, guard.get());
        EXPECT_FALSE(saver.save(1, true));
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_TRUE(ui.messages[0].contains("Numérotation impossible")) << ui.messages[0].toStdString();
        EXPECT_EQ(dm->ENTET_SORTIES().field("NUM_PIECE").asString(), "00000");
        EXPECT_EQ(committedValue("SELECT COUNT(*) FROM ENTETE_SORTIES").toInt(), 0);
        e.cancel();
    });
}

TEST_F(SavingASalesDocument, ALineOverTheStockIsRefusedWhateverPathStoredIt)
{
    auto list = openList(1);
    addDocument(*list, [&](SalesEntry& e) {
        dm->ENTET_SORTIES().field("ID_CLIENT").setValue(1);
        ASSERT_TRUE(e.gridEnter().ok);
        // 100 in stock: a line of 150 is refused when it is posted.
        typeLine({1, 150, "100", "19"});
        ui.messages.clear();
        EXPECT_FALSE(e.gridExit());
        EXPECT_TRUE(ui.messages.contains("Quantité insuffisante en stock"));
        EXPECT_TRUE(dm->SORTIES().isEditing());
        EXPECT_EQ(value("SELECT COUNT(*) FROM SORTIES").toInt(), 0);

        // Within the stock the line is stored; the goods then leave by another way before the save
        // (the opening inventory corrected to 60): the save asks the stock again and refuses.
        data::Dataset& s = dm->SORTIES();
        s.field("QUANTITE").setValue(100.0);
        ASSERT_TRUE(e.gridExit()) << ui.messages.join(" | ").toStdString();
        EXPECT_EQ(value("SELECT COUNT(*) FROM SORTIES").toInt(), 1);
        exec("UPDATE INVENTAIRE SET QUANTITE = 60, VALEUR = 3600 WHERE ID_INVENTAIRE = 1");
        ui.messages.clear();
        EXPECT_FALSE(e.save());
        ASSERT_FALSE(ui.messages.isEmpty());
        EXPECT_TRUE(ui.messages.last().contains("Quantité insuffisante en stock : CR30 Carreau 30x30"))
            << ui.messages.last().toStdString();
        EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE LOCKED = 1").toInt(), 0);

        // Within what is left, the same document saves.
        s.first();
        s.edit();
        s.field("QUANTITE").setValue(60.0);
        ASSERT_TRUE(e.gridExit());
        EXPECT_TRUE(e.save()) << ui.messages.join(" | ").toStdString();
    });
    EXPECT_EQ(committedValue("SELECT NUM_PIECE FROM ENTETE_SORTIES").toString(), "00001");
}

TEST_F(SavingASalesDocument, ADocumentWithoutLinesIsNotSaved)
{
    auto list = openList(1);
    addDocument(*list, [&](SalesEntry& e) {
        dm->ENTET_SORTIES().field("ID_CLIENT").setValue(1);
        ui.messages.clear();
        EXPECT_FALSE(e.save());
        EXPECT_EQ(ui.messages, QStringList{"Liste des sorties vides"});
        e.cancel();
    });
    EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_SORTIES").toInt(), 0);
}

TEST_F(SavingASalesDocument, NumberingPerDepotKeepsOneSeriesPerDepot)
{
    setCompanySwitch("NUM_FACT_MAGAZIN", 1);
    auto list = openList(1);
    const QVariant first = addAndSave(*list, 1, QDate(2026, 3, 10), 1, {{1, 1, "100", "19"}});
    QVariant other;
    addDocument(*list, [&](SalesEntry& e) {
        e.depotEnter();
        dm->ENTET_SORTIES().field("ID_MAGAZIN").setValue(2);
        EXPECT_TRUE(e.depotExit().ok);
        EXPECT_EQ(dm->ENTET_SORTIES().field("RC_RAISON_SOCIALE").asString(), "16/00-7654321B20");
        ASSERT_TRUE(fill(e, 1, QDate(2026, 3, 11), 1, {{2, 1, "100", "19"}}));
        ASSERT_TRUE(e.save());
        other = dm->ENTET_SORTIES().field("ID_ENT_SORT").value();
        // The next numbers of the depots as the save left them.
        ASSERT_EQ(dm->num_fact_magazin.size(), 2u);
        EXPECT_EQ(dm->num_fact_magazin[0].num, "00002");
        EXPECT_EQ(dm->num_fact_magazin[1].num, "00001");
        e.close();
    });
    EXPECT_EQ(show(headerValue(first, "NUM_PIECE")), "00001");
    EXPECT_EQ(show(headerValue(other, "NUM_PIECE")), "00001");
    EXPECT_TRUE(dm->num_fact_magazin.empty());
}

// After "Valider" the list is read again from the database (what another workstation committed
// meanwhile shows) and stands on the saved document wherever its order puts it, or on its first row
// when the document is no longer listed. Read in small packets, so that finding the document means
// reading on.
TEST_F(SavingASalesDocument, TheListIsReadAgainAndStandsOnTheSavedDocument)
{
    for (int i = 1; i <= 6; ++i)
        exec(QString("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, "
                     "ID_CLIENT, DENOMINATION, ID_MAGAZIN, ID_REGLEMENT, F_POSE, REFACTION, CESSION, "
                     "DESTOCKER, AJOUTER_CREANCE, LOCKED, TOTAL_FACTURE) VALUES (%1, 1, '0000%1', "
                     "'2026-03-0%1', %2, 'Client', 1, 1, 0, 0, 0, 1, 1, 1, 100)")
                 .arg(i)
                 .arg(1 + i % 2));
    dm->TR_VORTA.commitRetaining();
    enum Where { FirstRow, LastRow, Among, NotListed };
    struct Case
    {
        const char* what;
        bool ascending;
        QDate date;
        int customer;
        bool marchOnly;       // the list shows March alone
        bool customerOneOnly; // the grid filter keeps customer 1
        Where where;          // where the saved document stands in the list
    };
    const Case cases[] = {
        {"the newest, descending", false, QDate(2026, 3, 20), 1, false, false, FirstRow},
        {"the newest, ascending", true, QDate(2026, 3, 21), 2, false, false, LastRow},
        {"dated among the others, descending", false, QDate(2026, 3, 3), 1, false, false, Among},
        {"dated among the others, ascending", true, QDate(2026, 3, 4), 2, false, false, Among},
        {"kept by the grid filter, ascending", true, QDate(2026, 3, 22), 1, false, true, LastRow},
        {"left out by the grid filter", true, QDate(2026, 3, 22), 2, false, true, NotListed},
        {"outside the list's period, descending", false, QDate(2026, 4, 20), 1, true, false, NotListed},
        {"outside the list's period, ascending", true, QDate(2026, 4, 20), 1, true, false, NotListed},
    };
    data::Dataset& h = dm->ENTET_SORTIES();
    h.setPacketSize(2);
    int saved = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // As the settings' ORDER_ASC switches the list's order.
        if (c.ascending)
            h.setSqlLine(6, "ORDER BY DATE_PIECE , NUM_PIECE");
        else
            h.restoreSqlLine(6);
        auto list = openList(1);
        list->setPeriod(QDate(2026, 1, 1), c.marchOnly ? QDate(2026, 3, 31) : QDate(2026, 12, 31));
        std::vector<data::FilterCondition> filter;
        if (c.customerOneOnly)
            filter.push_back({"ID_CLIENT", data::FilterCondition::Equal, 1});
        list->setGridFilter(filter);
        // Another workstation changes the first listed document and commits.
        h.first();
        const QVariant other = h.field("ID_ENT_SORT").value();
        const QString remark = QString("Vu par le poste 2 (%1)").arg(c.what);
        {
            db::Database second;
            second.setParams(vorta::test::embeddedParams(companyPath));
            second.connect();
            db::Transaction tr(second);
            db::executeSql(tr, "UPDATE ENTETE_SORTIES SET OBS = :O WHERE ID_ENT_SORT = :ID",
                           {{"O", remark}, {"ID", other}});
            tr.commit();
        }
        addDocument(*list, [&](SalesEntry& e) {
            ASSERT_TRUE(fill(e, c.customer, c.date, 1, {{1, 1, "100", "19"}}));
            const QVariant id = h.field("ID_ENT_SORT").value();
            ASSERT_TRUE(e.save()) << ui.messages.join(" | ").toStdString();
            ++saved;
            EXPECT_EQ(h.state(), data::DatasetState::Browse);
            if (c.where != NotListed) {
                EXPECT_EQ(h.field("ID_ENT_SORT").value(), id);
                // Read back: the number and the lock the save gave it.
                EXPECT_EQ(h.field("NUM_PIECE").asString(), QString("%1").arg(saved, 5, 10, QChar('0')));
                EXPECT_EQ(h.field("LOCKED").asInt(), 1);
                const int at = h.recNo();
                h.fetchAll();
                EXPECT_EQ(at == 0, c.where == FirstRow);
                EXPECT_EQ(at == h.recordCount() - 1, c.where == LastRow);
            } else {
                EXPECT_EQ(h.recNo(), 0);
                EXPECT_NE(h.field("ID_ENT_SORT").value(), id);
                EXPECT_FALSE(h.find("ID_ENT_SORT", id).has_value());
            }
            const auto row = h.find("ID_ENT_SORT", other);
            ASSERT_TRUE(row.has_value());
            EXPECT_EQ(h.valueAt(*row, h.field("OBS").index()).toString(), remark);
            e.close();
        });
    }
}

} // namespace
