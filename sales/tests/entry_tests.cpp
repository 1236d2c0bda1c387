// The entry screen's header checks, counter-sale set-up, register control of the customer, the line
// grid's entry and cancelling.
#include "sales_fixture.h"

using namespace vorta;
using namespace vorta::sales;
using namespace vorta::sales::test;

namespace {

// Drives the sales entry screen against the test database and compares three things: the messages
// the test interface recorded, the header dataset, and what SQL reads back. The tests write fields
// straight into the shared header dataset and then call the matching exit check themselves.
// Messages pile up in one list, so it is cleared before each step whose exact messages are
// compared. Tests that need a stored document or a cancel of their own open the list directly
// instead of using the helper.
class SalesEntryTest : public SalesTest
{
protected:
    // Runs `work` on the entry screen of a new document of `kind`.
    void onNewDocument(int kind, const std::function<void(SalesEntry&, data::Dataset&)>& work)
    {
        auto list = openList(kind);
        addDocument(*list, [&](SalesEntry& e) {
            // Opening the screen may already have left messages; dropping them lets `work` compare
            // the whole list with what it caused itself.
            ui.messages.clear();
            work(e, dm->ENTET_SORTIES());
            // A failed ASSERT inside `work` returns from that lambda only, so the cancel still
            // runs and the new document does not stay behind.
            e.cancel();
        });
    }
};

TEST_F(SalesEntryTest, TheDateMustLieInTheFiscalYearAndAnEarlierDateWarns)
{
    auto list = openList(1);
    // This invoice of 10 March is the latest one stored, the date the earlier-date warning below
    // is measured against.
    ASSERT_TRUE(addAndSave(*list, 1, QDate(2026, 3, 10), 1, {{1, 1, "100", "19"}}).isValid());
    struct Case
    {
        QDate date;
        bool ok;
        QStringList said;
    };
    // The rejected days sit just outside 2026 on both sides, which pins the limits of the fiscal
    // year. 5 March is before the stored 10 March, so it warns but still passes; 10 March itself
    // is silent, so an equal date does not count as earlier.
    const Case cases[] = {
        {QDate(), false, {"Date facture obligatoire"}},
        {QDate(2025, 12, 31), false, {"Date hors exercice"}},
        {QDate(2027, 1, 1), false, {"Date hors exercice"}},
        {QDate(2026, 3, 5),
         true,
         {"Vous allez ajouter une facture à une date anterieur à celle de la dernière facture"}},
        {QDate(2026, 3, 10), true, {}},
        {QDate(2026, 6, 1), true, {}},
    };
    addDocument(*list, [&](SalesEntry& e) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
            ui.messages.clear();
            dm->ENTET_SORTIES().field("DATE_PIECE").setValue(c.date);
            const documents::CheckResult check = e.dateExit();
            EXPECT_EQ(check.ok, c.ok);
            // A warning alone must not hold the user in the field: the focus moves to the date
            // only when the check fails.
            EXPECT_EQ(check.focus, c.ok ? documents::EntryField::None : documents::EntryField::Date);
            EXPECT_EQ(ui.messages, c.said);
        }
        e.cancel();
    });

    // A stored document whose date changes warns about the stock.
    ASSERT_TRUE(list->doubleClick(true));
    list->modify([&](const EntryRequest& r) {
        SalesEntry e(*dm, ui, clock, login, entryOptions(r));
        ui.messages.clear();
        // 11 March is later than the stored 10 March and inside the year, so the stock warning has
        // to come alone.
        dm->ENTET_SORTIES().field("DATE_PIECE").setValue(QDate(2026, 3, 11));
        EXPECT_TRUE(e.dateExit().ok);
        EXPECT_EQ(ui.messages,
                  QStringList{"Attention..! changement de la date peut provoquer une rupture des stocks"});
        e.cancel();
    });
    // The date was changed in the dataset only and the entry cancelled, so the table must still
    // hold the saved day.
    EXPECT_EQ(value("SELECT DATE_PIECE FROM ENTETE_SORTIES").toDate(), QDate(2026, 3, 10));
}

TEST_F(SalesEntryTest, ANumberIsUniquePerKindAndDepotForANewDocument)
{
    exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_MAGAZIN) "
         "VALUES (900, 1, '00007', '2026-02-01', 1)");
    onNewDocument(1, [&](SalesEntry& e, data::Dataset& h) {
        struct Case
        {
            const char* number;
            QVariant depot;
            bool ok;
            documents::EntryField focus;
            QStringList said;
        };
        // "7" collides with the stored "00007", so leading zeros do not make a number different.
        // Without a depot the same "7" is refused for the depot, which shows that the depot is
        // asked for before duplicates are looked up. In depot 2 the number 00007 is free.
        const Case cases[] = {
            {"", 1, false, documents::EntryField::Number, {"N° Facture obligatoire"}},
            {"7", QVariant(), false, documents::EntryField::Depot, {"Choisir dépôt de vente...!"}},
            {"7", 1, false, documents::EntryField::Number, {"N° Facture existe"}},
            {"00007", 1, false, documents::EntryField::Number, {"N° Facture existe"}},
            {"00007", 2, true, documents::EntryField::None, {}},
            {"00008", 1, true, documents::EntryField::None, {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.number);
            ui.messages.clear();
            // The check reads depot and number together, so both are set before it is called.
            h.field("ID_MAGAZIN").setValue(c.depot);
            h.field("NUM_PIECE").setValue(QString::fromUtf8(c.number));
            const documents::CheckResult check = e.numberExit();
            EXPECT_EQ(check.ok, c.ok);
            EXPECT_EQ(check.focus, c.focus);
            EXPECT_EQ(ui.messages, c.said);
        }
        // Without a depot the number goes back to what it was when the entry started: a new
        // document keeps its unnumbered "00000" for the save to number.
        h.field("ID_MAGAZIN").setValue(QVariant());
        h.field("NUM_PIECE").setValue(QStringLiteral("123"));
        e.numberExit();
        EXPECT_EQ(h.field("NUM_PIECE").asString(), "00000");

        // Once the header is stored (with its first line), its own number does not count against it.
        h.field("ID_MAGAZIN").setValue(1);
        h.field("NUM_PIECE").setValue(QStringLiteral("00009"));
        h.field("ID_CLIENT").setValue(1);
        // Opening the grid stores the header, so from here a row numbered 00009 exists in depot 1.
        // The uniqueness check has to leave out the document's own row, or every later exit from
        // the number would fail.
        ASSERT_TRUE(e.gridEnter().ok);
        ui.messages.clear();
        EXPECT_TRUE(e.numberExit().ok);
        EXPECT_TRUE(ui.messages.isEmpty());
    });
}

TEST_F(SalesEntryTest, LeavingTheCustomerReadsTheBalanceAndWarnsOfTheFraudList)
{
    // An earlier invoice of 750 for customer 2, counted as a debt. It is the source of the 750.00
    // previous balance expected below for a document dated a month later.
    exec(
        "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
        "ID_MAGAZIN, "
        "AJOUTER_CREANCE, DESTOCKER, TOTAL_FACTURE) VALUES (900, 1, '00001', '2026-02-01', 2, 1, 1, 1, 750)");
    // Customer 2 is registered as 31/00-9988776B18. The two numbers share "31/00-9988" and differ
    // afterwards, so a comparison of whole numbers would miss this entry.
    exec("INSERT INTO FRAUDEURS (ID_FRAUD, NOM, RC) VALUES (1, 'Fraudeur', '31/00-9988-ANCIEN')");
    // Commits the rows but keeps the transaction open, so a rollback during the entry cannot take
    // the test data away.
    dm->TR_VORTA.commitRetaining();
    onNewDocument(1, [&](SalesEntry& e, data::Dataset& h) {
        const documents::CheckResult none = e.customerExit();
        EXPECT_FALSE(none.ok);
        // Leaving the customer field sends the focus back to the customer itself, while opening
        // the grid without a customer gives the same message but sends the focus to the customer
        // code.
        EXPECT_EQ(none.focus, documents::EntryField::Customer);
        EXPECT_EQ(ui.messages, QStringList{"Nom client obligatoire"});

        ui.messages.clear();
        h.field("DATE_PIECE").setValue(QDate(2026, 3, 1));
        h.field("ID_CLIENT").setValue(1);
        EXPECT_TRUE(e.customerExit().ok);
        EXPECT_TRUE(ui.messages.isEmpty());
        EXPECT_EQ(h.field("REFACTION").asInt(), 0);

        // The wholesale customer's register number begins like a fraud-list entry: warned, kept.
        h.field("ID_CLIENT").setValue(2);
        const documents::CheckResult fraud = e.customerExit();
        // The failed check only holds the focus. The customer stays chosen, and its wholesale flag
        // and balance are filled in all the same, as the next expectations show.
        EXPECT_FALSE(fraud.ok);
        EXPECT_EQ(fraud.focus, documents::EntryField::Customer);
        EXPECT_EQ(ui.messages,
                  QStringList{"Attention ce client est enregistrer dans la liste des fraudeurs"});
        EXPECT_EQ(h.field("ID_CLIENT").asInt(), 2);
        EXPECT_EQ(h.field("REFACTION").asInt(), 1);
        EXPECT_EQ(show(h.field("SOLDE_ANT").value()), "750.00");
    });
}

TEST_F(SalesEntryTest, ACustomerWithoutItsWholesaleFlagGivesADocumentTheListShows)
{
    // The customer's LOCAL flag is what ends up in the document's REFACTION. An unset flag has to
    // arrive as 0, because a null would drop the document from the list.
    exec("UPDATE CLIENTS SET LOCAL = NULL WHERE ID_CLIENT = 1");
    dm->TR_VORTA.commitRetaining();
    onNewDocument(1, [&](SalesEntry& e, data::Dataset& h) {
        h.field("DATE_PIECE").setValue(QDate(2026, 3, 1));
        h.field("ID_CLIENT").setValue(1);
        EXPECT_TRUE(e.customerExit().ok);
        // The list's "every sale" line reads "and REFACTION is not null".
        EXPECT_FALSE(h.field("REFACTION").value().isNull());
        EXPECT_EQ(h.field("REFACTION").asInt(), 0);
    });
}

TEST_F(SalesEntryTest, TheTruckGivesTheTransporterAndTheDestinationItsPrice)
{
    exec("INSERT INTO CAMION (ID_CAMION, NOM, MATRICULE, ID_FOURNISSEUR) VALUES (1, 'Hino', '01234-118-19', "
         "5)");
    exec("INSERT INTO DESTINATION (ID_DESTINATION, DEPRAT, ARRIVE, PU_TR) VALUES (1, 'Sétif', 'Oran', 1500)");
    dm->TR_VORTA.commitRetaining();
    onNewDocument(1, [&](SalesEntry& e, data::Dataset& h) {
        e.truckExit("01234-118-19");
        EXPECT_EQ(h.field("MATRICULE").asString(), "01234-118-19");
        EXPECT_EQ(h.field("ID_FOUR_TR").asInt(), 5);
        // A plate typed that no truck carries has no transporter.
        e.truckExit("99999-999-99");
        EXPECT_EQ(h.field("MATRICULE").asString(), "99999-999-99");
        EXPECT_TRUE(h.field("ID_FOUR_TR").isNull());

        e.driverExit("Karim B.");
        EXPECT_EQ(h.field("CHAUFFEUR").asString(), "Karim B.");

        h.field("ID_DESTINATION").setValue(1);
        // No transport price has been typed yet, so the destination's 1500 is filled in. On the
        // second call 800 is already there and is not overwritten.
        e.destinationExit("Oran");
        EXPECT_EQ(h.field("DESTINATION").asString(), "Oran");
        EXPECT_EQ(show(h.field("PU_TR").value()), "1500.00");
        // A price already typed stays.
        h.field("PU_TR").set(m("800"));
        e.destinationExit("Oran");
        EXPECT_EQ(show(h.field("PU_TR").value()), "800.00");
    });
}

TEST_F(SalesEntryTest, TheRegisterControlAsksOnFailureAndRemembersTheAcceptedCustomer)
{
    onNewDocument(1, [&](SalesEntry& e, data::Dataset& h) {
        CustomerRegisterControl& control = e.registerControl();
        // Without portal settings nothing is searched and nothing asked.
        EXPECT_TRUE(control.control(1));
        EXPECT_TRUE(portal.searched.isEmpty());
        EXPECT_TRUE(ui.messages.isEmpty());

        // A customer that passed is not controlled again while the screen is open, until another is chosen.
        portal.configured = true;
        portal.answer = {true, {}, R"({"normalized": {"entity": {"status": "Actif - Conforme"}}})"};
        EXPECT_TRUE(control.control(1));
        // Customer 1 passed above while the portal was not configured, and that pass is remembered
        // too, so configuring the portal does not trigger a search for it.
        EXPECT_TRUE(portal.searched.isEmpty());
        EXPECT_TRUE(control.control(2));
        EXPECT_EQ(portal.searched, QStringList{"31/00-9988776B18"});
        EXPECT_TRUE(control.control(2));
        EXPECT_EQ(portal.searched.size(), 1);

        // This answer carries the status under another key than the previous one, so the control
        // has to understand both layouts. Customer 1 is searched this time because accepting
        // customer 2 replaced it as the remembered one.
        portal.answer = {true, {}, R"({"search_result": {"etat": "Radié", "date_radiation": "02/05/2025"}})"};
        ui.confirmAnswers = {false};
        EXPECT_FALSE(control.control(1));
        ASSERT_EQ(ui.messages.size(), 1);
        EXPECT_EQ(ui.messages[0],
                  "Controle CNRC obligatoire: client \"SARL El Nour\" RC 34/00-0011223B19 non "
                  "conforme sur CNRC.\r\nStatut CNRC: Radié\r\nDate radiation: 02/05/2025\r\n\r\n"
                  "Continuer quand meme ?");
        // Refused: asked again next time, and a Yes lets the user go on.
        ui.confirmAnswers = {true};
        EXPECT_TRUE(control.control(1));
        // Three searches so far: customer 2 once, customer 1 when refused and customer 1 again
        // when accepted. A Yes is remembered like a pass, so the next call adds none.
        EXPECT_EQ(portal.searched.size(), 3);
        EXPECT_TRUE(control.control(1));
        EXPECT_EQ(portal.searched.size(), 3);

        portal.failure = "délai dépassé";
        // `check` returns its verdict and message without asking the user, and it does not rely on
        // the remembered acceptance: customer 1 was just accepted, yet the portal's failure is
        // reported.
        const auto failed = control.check(1);
        EXPECT_FALSE(failed.passed);
        EXPECT_EQ(failed.message, "Controle CNRC obligatoire impossible: délai dépassé");
        portal.failure.clear();

        // An active entry modified on the register after the customer's record was last brought up to date.
        exec("UPDATE CLIENTS SET DATE_DERNIERE_MODIF_CNRC = '2026-01-10' WHERE ID_CLIENT = 1");
        portal.answer = {true,
                         {},
                         R"({"normalized": {"entity": {"status": "ACTIF"}},
                             "detail": {"informations_inscription": {"date_modification": "15/02/2026"},
                                        "modifications": [{"objet": "transfert"}]}})"};
        const auto behind = control.check(1);
        EXPECT_FALSE(behind.passed);
        EXPECT_EQ(
            behind.message,
            "Controle CNRC obligatoire: client \"SARL El Nour\" RC 34/00-0011223B19 non conforme aux "
            "modifications du registre.\r\nModification CNRC: 15/02/2026\r\nDerniere prise en compte "
            "locale: 10/01/2026\r\nActualiser le client (recherche CNRC sur sa fiche) avant facturation.");
        // Both dates are now 15 February. Equal dates pass; the register has to be strictly later
        // for the customer to be behind.
        exec("UPDATE CLIENTS SET DATE_DERNIERE_MODIF_CNRC = '2026-02-15' WHERE ID_CLIENT = 1");
        EXPECT_TRUE(control.check(1).passed);

        portal.answer = {false, "Aucun résultat", {}};
        EXPECT_EQ(
            control.check(1).message,
            "Controle CNRC obligatoire: client \"SARL El Nour\" RC 34/00-0011223B19 non trouve sur CNRC."
            "\r\nAucun résultat");
        // The portal would still answer "not found", yet each of these ids gets its own message,
        // so they are settled before any search. Id 0 is a real customer, the counter one, and
        // therefore cannot stand for "none chosen"; -1 does.
        EXPECT_EQ(control.check(-1).message, "Controle CNRC obligatoire: selectionner un client.");
        EXPECT_EQ(control.check(0).message,
                  "Controle CNRC obligatoire: le client \"Client comptoire\" n'a pas de "
                  "numero RC.");
        EXPECT_EQ(control.check(99).message,
                  "Controle CNRC obligatoire: client selectionne introuvable dans la base.");
        h.field("ID_CLIENT").setValue(1);
    });
}

TEST_F(SalesEntryTest, ANewCounterSaleFindsOrCreatesItsCustomerAndAsksForWhatIsNotFlagged)
{
    // With no counter customer and no payment mode flagged for counter sales, building the entry
    // has to create the first and ask for the second.
    exec("DELETE FROM CLIENTS WHERE ID_CLIENT = 0");
    exec("UPDATE REGLEMENTS SET REG_V_C = 0");
    dm->TR_VORTA.commitRetaining();
    auto list = openList(3);
    int editorRuns = 0;
    QVariant created;
    list->add([&](const EntryRequest& r) {
        EntryOptions o = entryOptions(r);
        // The user flags the cash payment mode in the editor.
        o.editors.paymentModes = [&] {
            ++editorRuns;
            // The entry must read the modes again after the editor returns: mode 2, flagged only
            // here, is the one expected in the header below.
            exec("UPDATE REGLEMENTS SET REG_V_C = 1 WHERE ID_REGLEMENT = 2");
        };
        // The message comes from the constructor, so the list has to be emptied before the entry
        // is built.
        ui.messages.clear();
        SalesEntry e(*dm, ui, clock, login, o);
        EXPECT_EQ(ui.messages,
                  QStringList{"Vous devez selectionner un mode de règlement pour les ventes au comptoire"});
        data::Dataset& h = dm->ENTET_SORTIES();
        created = h.field("ID_CLIENT").value();
        EXPECT_FALSE(created.isNull());
        EXPECT_EQ(value("SELECT CODE FROM CLIENTS WHERE ID_CLIENT = :ID", {{"ID", created}}).toString(),
                  "C0000");
        EXPECT_EQ(h.field("ID_REGLEMENT").asInt(), 2);
        EXPECT_EQ(h.field("REGLEE").asInt(), 1);
        EXPECT_EQ(h.field("NATURE_SORTIE").asInt(), 3);
        // Nothing was typed in the header, so the grid opens only if the set-up of a counter sale
        // has filled every required field.
        ASSERT_TRUE(e.gridEnter().ok);
        typeLine({2, 1, "500", "19"});
        ASSERT_TRUE(e.gridExit());
        ASSERT_TRUE(e.save());
    });
    EXPECT_EQ(editorRuns, 1);
    // A second counter sale picks the same customer.
    list->add([&](const EntryRequest& r) {
        SalesEntry e(*dm, ui, clock, login, entryOptions(r));
        EXPECT_EQ(dm->ENTET_SORTIES().field("ID_CLIENT").value(), created);
        e.cancel();
    });
    // The second sale must find the customer by its code rather than create another; a count of 2
    // would mean it did not.
    EXPECT_EQ(value("SELECT COUNT(*) FROM CLIENTS WHERE CODE = 'C0000'").toInt(), 1);
}

TEST_F(SalesEntryTest, TheGridOpensOnlyOnACompleteHeader)
{
    onNewDocument(1, [&](SalesEntry& e, data::Dataset& h) {
        struct Step
        {
            std::function<void()> complete;
            documents::EntryField focus;
            const char* said;
        };
        // A new document starts with these fields filled, so they are emptied to make each check
        // fail in turn. The customer is empty from the start.
        h.field("NUM_PIECE").setValue(QString());
        h.field("DATE_PIECE").setValue(QVariant());
        h.field("ID_MAGAZIN").setValue(QVariant());
        // Each step lists the failure expected before its own field is filled, so the order here
        // is the order of the checks: number, date, customer, depot. The placeholder "00000" is
        // enough to count as a number.
        const Step steps[] = {
            {[&] { h.field("NUM_PIECE").setValue(QStringLiteral("00000")); }, documents::EntryField::Number,
             "N° facture obligatoire"},
            {[&] { h.field("DATE_PIECE").setValue(QDate(2026, 4, 1)); }, documents::EntryField::Date,
             "Date facture obligatoire"},
            {[&] { h.field("ID_CLIENT").setValue(1); }, documents::EntryField::CustomerCode,
             "Nom client obligatoire"},
            {[&] { h.field("ID_MAGAZIN").setValue(1); }, documents::EntryField::Depot, "Dépôt obligatoire"},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.said);
            ui.messages.clear();
            const documents::CheckResult check = e.gridEnter();
            EXPECT_FALSE(check.ok);
            EXPECT_EQ(check.focus, s.focus);
            EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(s.said)});
            s.complete();
        }
        const documents::CheckResult check = e.gridEnter();
        EXPECT_TRUE(check.ok);
        EXPECT_EQ(check.focus, documents::EntryField::Lines);
        // Entering the grid leaves a new line open, ready for `typeLine` to fill.
        EXPECT_EQ(dm->SORTIES().state(), data::DatasetState::Insert);
        // The header is stored for its lines, but nothing is committed.
        EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_SORTIES").toInt(), 1);
        typeLine({1, 2, "100", "19"});
        ASSERT_TRUE(e.gridExit());
        // 2 x 100 = 200, plus 19 % tax gives 238.00. The total is already in the header after
        // leaving the grid, before any save.
        EXPECT_EQ(show(h.field("TOTAL_TTC").value()), "238.00");
        // The same count read through the working transaction gave 1 above; the committed view
        // still gives 0, so a rollback is enough to undo this document.
        EXPECT_EQ(committedValue("SELECT COUNT(*) FROM ENTETE_SORTIES").toInt(), 0);
    });
    EXPECT_EQ(value("SELECT COUNT(*) FROM ENTETE_SORTIES").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM SORTIES").toInt(), 0);
}

TEST_F(SalesEntryTest, CancellingAfterACommitStillLeavesNoNewDocument)
{
    onNewDocument(1, [&](SalesEntry& e, data::Dataset&) {
        ASSERT_TRUE(fill(e, 1, QDate(2026, 4, 1), 1, {{1, 2, "100", "19"}}));
        // The settlement form commits the open transaction while the document is on the screen.
        dm->TR_VORTA.commitRetaining();
        // The document is now permanent, so a rollback can no longer remove it. The cancel made by
        // the helper has to delete the header and its line and commit that deletion, which is why
        // the checks below read the committed data.
        EXPECT_EQ(committedValue("SELECT COUNT(*) FROM ENTETE_SORTIES").toInt(), 1);
    });
    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM ENTETE_SORTIES").toInt(), 0);
    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM SORTIES").toInt(), 0);
}

TEST_F(SalesEntryTest, CancellingAfterACommitRemovesTheLinesOfADocumentTheListDoesNotShow)
{
    // The list shows the first quarter only: the document of April is deleted without the list's help.
    auto list = openList(1);
    data::Dataset& h = dm->ENTET_SORTIES();
    // The query takes its new end date when it is opened again, so it is closed before the
    // parameter changes.
    h.close();
    h.setParam("D2", QDate(2026, 3, 31));
    h.open();
    addDocument(*list, [&](SalesEntry& e) {
        // Two lines, so that a deletion reaching only the current line would be noticed.
        ASSERT_TRUE(fill(e, 1, QDate(2026, 4, 1), 1, {{1, 2, "100", "19"}, {2, 1, "50", "9"}}));
        dm->TR_VORTA.commitRetaining();
        ASSERT_EQ(committedValue("SELECT COUNT(*) FROM SORTIES").toInt(), 2);
        e.cancel();
    });
    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM ENTETE_SORTIES").toInt(), 0);
    EXPECT_EQ(committedValue("SELECT COUNT(*) FROM SORTIES").toInt(), 0);
}

TEST_F(SalesEntryTest, CancellingAChangeGivesBackTheStoredDocument)
{
    auto list = openList(1);
    const QVariant id = addAndSave(*list, 1, QDate(2026, 3, 10), 1, {{1, 2, "100", "19"}});
    ASSERT_TRUE(id.isValid());
    ASSERT_TRUE(list->doubleClick(true));
    list->modify([&](const EntryRequest& r) {
        SalesEntry e(*dm, ui, clock, login, entryOptions(r));
        ASSERT_TRUE(e.gridEnter().ok);
        data::Dataset& s = dm->SORTIES();
        s.first();
        s.edit();
        // Five units would bring the total to 595.00. Leaving the grid and then changing the
        // customer means that both a line and the header differ from the stored document when it
        // is cancelled.
        s.field("QUANTITE").setValue(5.0);
        ASSERT_TRUE(e.gridExit());
        dm->ENTET_SORTIES().field("ID_CLIENT").setValue(2);
        e.cancel();
    });
    // Line, customer and total are each read back from the tables, since restoring only some of
    // them would leave a total that does not match its lines.
    EXPECT_EQ(value("SELECT QUANTITE FROM SORTIES WHERE ID_ENTETE = :ID", {{"ID", id}}).toDouble(), 2.0);
    EXPECT_EQ(headerValue(id, "ID_CLIENT").toInt(), 1);
    EXPECT_EQ(show(headerValue(id, "TOTAL_TTC")), "238.00");
    // Cancelling must also leave the document locked, and in the committed data, not just in the
    // open transaction.
    EXPECT_EQ(committedValue("SELECT LOCKED FROM ENTETE_SORTIES").toInt(), 1);
}

} // namespace
