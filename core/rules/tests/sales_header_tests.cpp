/*
 * Checks the rules on sales document headers: defaults, totals, stamp duty, discount, copies into
 * lines, and the clean-up on delete, plus the statement of VAT-exempt sales. Most tests set header
 * fields and read the dependent fields back straight away, since the change rules run on
 * assignment; others post or remove and then query the tables. Amounts are compared as
 * four-decimal text. Expected figures rest on the rows and settings seeded by the fixture, so a
 * change there can break them.
 */
#include "sales_fixture.h"

using namespace vorta;
using namespace vorta::rules::test;
using data::DatasetState;

namespace {

class SalesHeaderRules : public SalesRulesTest
{
};

} // namespace

TEST_F(SalesHeaderRules, NewDocumentDefaultsAndFrozenIssuerIdentity)
{
    data::Dataset& h = dm->ENTET_SORTIES();
    // The dataset is opened by hand rather than with newDocument, because that helper would set
    // the date and customer before the defaults could be checked.
    h.setParam("NATURE_SORTIE", 1);
    h.open();
    h.append();
    EXPECT_EQ(h.field("ID_MAGAZIN").asInt(), 1);
    EXPECT_EQ(h.field("ID_REGLEMENT").asInt(), 1);
    EXPECT_EQ(h.field("RAISON_SOCIALE").asString(), "SPA Céramique du Hodna");
    EXPECT_EQ(h.field("CAPITAL").asMoney(), Money::fromInt(150000000));
    EXPECT_EQ(h.field("NIS_RAISON_SOCIALE").asString(), "000219010203040");
    EXPECT_EQ(h.field("ACTIVITE_RAISON_SOCIALE").asString(), "Fabrication de carreaux");
    EXPECT_EQ(h.field("ADRESSE_RAISON_SOCIALE").asString(), "Zone industrielle, Sétif");
    EXPECT_EQ(h.field("RC_RAISON_SOCIALE").asString(), "19/00-1234567B21");
    EXPECT_EQ(h.field("AI_RAISON_SOCIALE").asString(), "19011234567");
    EXPECT_EQ(h.field("IF_RAISON_SOCIALE").asString(), "000219012345678");
    EXPECT_EQ(h.field("ID_CODE_COMMUNE").asInt(), 1901);
    EXPECT_EQ(h.field("ID_CODE_TAP").asInt(), 7);
    EXPECT_EQ(h.field("ID_CODE_TLS").asInt(), 8);
    EXPECT_EQ(h.field("UTILISATEUR").asString(), "ALI");
    EXPECT_EQ(h.field("DESTOCKER").asInt(), 1);
    EXPECT_EQ(h.field("AJOUTER_CREANCE").asInt(), 1);
    // Compared as variants, because an empty variant is not equal to 0: the flags must hold a real
    // zero.
    for (const char* zero : {"IS_FRANCHISE", "CALCUL_TIMBRE", "REFACTION", "F_POSE", "REGLEE", "CESSION",
                             "IMP", "FACTURE", "CLASSE"})
        EXPECT_EQ(h.field(zero).value(), QVariant(qint64(0))) << zero;
    for (const char* zero :
         {"TOTAL_TVA", "TOTAL_FACTURE", "TOTAL_HT", "TOTAL_TTC", "TIMBRE", "REMISE", "FRANCHISE"})
        EXPECT_EQ(show(h.field(zero).asMoney()), "0.0000") << zero;
    // Checks separately that the duty starts as a stored zero and not as null.
    EXPECT_FALSE(h.field("TIMBRE").isNull());
    // The kind is set after the append: no last date of a kind yet, so today.
    EXPECT_EQ(h.field("DATE_PIECE").asDate(), QDate(2026, 4, 15));
    h.field("NATURE_SORTIE").setValue(1);
    h.field("NUM_PIECE").setValue("00000");
    h.field("ID_CLIENT").setValue(1);
    h.post();
    const QVariant doc = h.field("ID_ENT_SORT").value();

    // A later change of the company or the depot leaves the stored document as it was issued.
    db::executeSql(dm->T_GEST_DOS, "UPDATE LISTE_DOS SET DENOMINATION = 'SPA Hodna Céramique'");
    exec("UPDATE MAGAZINS SET RC = '19/00-9999999B26' WHERE ID_MAG = 1");
    // Without the reopening, the rules could still see the old company and depot rows, and an
    // unchanged document would prove nothing.
    dm->DOSSIERS().reopen();
    dm->MAGAZINS().reopen();
    h.edit();
    h.field("OBS").setValue("Livraison sur chantier");
    h.post();
    // Reads the table instead of the dataset, so the check covers what was really stored by the
    // second post.
    EXPECT_EQ(
        value(
            "select RAISON_SOCIALE || ' / ' || RC_RAISON_SOCIALE from ENTETE_SORTIES where ID_ENT_SORT = :ID",
            {{"ID", doc}})
            .toString(),
        "SPA Céramique du Hodna / 19/00-1234567B21");

    // Emptied, it is filled again from the company and the document's own depot.
    h.edit();
    // Only the company name is emptied, yet the register number and address are expected to change
    // too: the identity is refilled as a block, here from depot 2.
    h.field("RAISON_SOCIALE").clear();
    h.field("ID_MAGAZIN").setValue(2);
    h.post();
    EXPECT_EQ(h.field("RAISON_SOCIALE").asString(), "SPA Hodna Céramique");
    EXPECT_EQ(h.field("RC_RAISON_SOCIALE").asString(), "16/00-7654321B20");
    EXPECT_EQ(h.field("ADRESSE_RAISON_SOCIALE").asString(), "Rue des Frères, Alger");
}

// Each case runs the whole chain: total before tax plus VAT plus exemption gives the total with
// tax, and adding the duty gives the net. For the exempt sale, 1000 + 190 - 190 = 1000, duty 10,
// net 1010.
TEST_F(SalesHeaderRules, TotalsChainFromTheVatToTheNetToPay)
{
    struct Case
    {
        const char* name;
        int exempt;
        int mode; // 1 without stamp duty, 2 with
        const char* ht;
        const char* vat;
        const char* franchise;
        const char* ttc;
        const char* stamp;
        const char* net;
    };
    // The duty is 1 percent held between 5 and 2500: 238 gives 2.38, raised to 5; 357000 gives
    // 3570, cut to 2500. The credit note's -11.9 is also raised to 5, so -1190 becomes -1185. A
    // zero total is the exception and carries no duty, not even the minimum.
    const Case cases[] = {
        {"exempt sale", 1, 2, "1000", "190", "-190", "1000", "10", "1010"}, // duty on 1000
        {"taxed sale", 0, 2, "1000", "190", "0", "1190", "11.9", "1201.9"},
        {"small sale", 0, 2, "200", "38", "0", "238", "5", "243"},
        {"large sale", 0, 2, "300000", "57000", "0", "357000", "2500", "359500"},
        {"nothing to pay", 0, 2, "0", "0", "0", "0", "0", "0"},
        {"credit note", 0, 2, "-1000", "-190", "0", "-1190", "5", "-1185"},
        {"mode without duty keeps the old duty", 0, 1, "1000", "190", "0", "1190", "7", "1197"},
    };
    // One header serves all the cases, so each pass must write every input; a value left out would
    // leak in from the case before.
    data::Dataset& h = newDocument(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A duty of 7 is planted first. Modes with duty must replace it, while mode 1 must leave
        // it: 1190 + 7 = 1197.
        h.field("TIMBRE").set(m("7"));
        h.field("IS_FRANCHISE").setValue(c.exempt);
        h.field("ID_REGLEMENT").setValue(c.mode);
        h.field("TOTAL_HT").set(m(c.ht));
        // VAT is written last, so the values checked below were computed with all the inputs of
        // the case in place.
        h.field("TOTAL_TVA").set(m(c.vat));
        EXPECT_EQ(show(h.field("FRANCHISE").asMoney()), show(m(c.franchise)));
        EXPECT_EQ(show(h.field("TOTAL_TTC").asMoney()), show(m(c.ttc)));
        EXPECT_EQ(show(h.field("TIMBRE").asMoney()), show(m(c.stamp)));
        EXPECT_EQ(show(h.field("TOTAL_FACTURE").asMoney()), show(m(c.net)));
    }
}

TEST_F(SalesHeaderRules, StampDutyFollowsTheSettingsRounding)
{
    // With rounding on, 1 percent of 12345.67 is 123.4567 and the duty becomes the whole amount
    // 123.
    setSetting("ARRONDI_TIMBRE", 1);
    data::Dataset& h = newDocument(1);
    h.field("ID_REGLEMENT").setValue(2);
    h.field("TOTAL_HT").set(m("10374.51"));
    h.field("TOTAL_TVA").set(m("1971.16")); // 12 345.67
    EXPECT_EQ(show(h.field("TIMBRE").asMoney()), show(m("123")));
    setSetting("ARRONDI_TIMBRE", 0);
    // Changing the setting does not touch the document by itself. Writing the same VAT amount
    // again is what runs the chain with the new rounding.
    h.field("TOTAL_TVA").set(m("1971.16"));
    EXPECT_EQ(show(h.field("TIMBRE").asMoney()), show(m("123.4567")));
    // The duty keeps its four decimals; the rounding to cents happens in the net.
    EXPECT_EQ(show(h.field("TOTAL_FACTURE").asMoney()), show(m("12469.13"))); // 12 469.1267 to cents
}

TEST_F(SalesHeaderRules, DiscountRateAndAmountFollowEachOther)
{
    data::Dataset& h = newDocument(1);
    h.field("ID_REGLEMENT").setValue(2);
    h.field("TOTAL_HT").set(m("1000"));
    h.field("TOTAL_TVA").set(m("190"));
    // An assertion and not an expectation, because every figure below starts from the base 1190 +
    // 11.9 = 1201.9.
    ASSERT_EQ(show(h.field("TIMBRE").asMoney()), show(m("11.9")));

    // A typed rate sets the amount: 10 percent of 1201.9 is 120.19, leaving 1081.71 to pay. The
    // rate must come back unchanged although the amount has a rule of its own that writes the
    // rate.
    h.field("TAUX_REMISE").set(m("10"));
    EXPECT_EQ(show(h.field("REMISE").asMoney()), show(m("120.19")));
    EXPECT_EQ(show(h.field("TAUX_REMISE").asMoney()), show(m("10")));
    EXPECT_EQ(show(h.field("TOTAL_FACTURE").asMoney()), show(m("1081.71")));

    // A typed amount sets the rate: 120 / 1201.9 is 9.984 percent, kept as 9.98. Working back from
    // 9.98 would give about 119.95, so the amount staying at 120 shows that the two rules do not
    // feed each other.
    h.field("REMISE").set(m("120"));
    EXPECT_EQ(show(h.field("TAUX_REMISE").asMoney()), show(m("9.98")));
    EXPECT_EQ(show(h.field("REMISE").asMoney()), show(m("120")));
    EXPECT_EQ(show(h.field("TOTAL_FACTURE").asMoney()), show(m("1081.9")));
    // A rule still marked as running after the assignment could block the next change, so both
    // must be idle again.
    EXPECT_FALSE(h.field("REMISE").isRunning());
    EXPECT_FALSE(h.field("TAUX_REMISE").isRunning());

    // On a zero base the typed amount stands and the rate is left alone.
    h.field("TOTAL_HT").set(m("0"));
    h.field("TOTAL_TVA").set(m("0"));
    h.field("REMISE").set(m("30"));
    EXPECT_EQ(show(h.field("TAUX_REMISE").asMoney()), show(m("9.98")));
    EXPECT_EQ(show(h.field("TOTAL_FACTURE").asMoney()), show(m("-30")));

    // The gap is the net less the amount received: -30 - (-50) = 20.
    h.field("ENCAISSE").set(m("-50"));
    EXPECT_EQ(show(h.field("ECART").asMoney()), show(m("20")));
}

TEST_F(SalesHeaderRules, OtherTaxesWeightAndVolumeComeFromTheStoredLines)
{
    data::Dataset& h = newDocument(1);
    // Both lines are posted while the header is still being inserted, so the sums must work for a
    // document that has not been posted itself.
    data::Dataset& s = newLine(3, 10, "100");
    s.field("AUTRE_TAXE_U").set(m("2.5"));
    s.field("POIDS_U").set(m("50"));
    s.field("CBM_U").set(m("0.04"));
    s.field("CR_U").set(m("60"));
    // The quantity is written once more so that its change rule runs with the unit values entered
    // since newLine set it.
    s.field("QUANTITE").setValue(10.0);
    s.post();
    // This line has no unit tax, weight or volume and must add nothing to the three sums.
    newLine(3, 4, "100").post();
    h.field("ID_REGLEMENT").setValue(1);
    h.field("TOTAL_HT").set(m("1400"));
    // The sums are expected after this assignment: 10 x 2.5 = 25 of other taxes, 10 x 50 = 500 of
    // weight and 10 x 0.04 = 0.4 of volume. Mode 1 adds no duty, so the net is 1400 + 266 + 25 =
    // 1691.
    h.field("TOTAL_TVA").set(m("266"));
    EXPECT_EQ(show(h.field("AUTRES_TAXES").asMoney()), show(m("25")));
    EXPECT_EQ(show(h.field("POIDS").asMoney()), show(m("500")));
    EXPECT_EQ(show(h.field("CBM").asMoney()), show(m("0.4")));
    EXPECT_EQ(show(h.field("TOTAL_FACTURE").asMoney()), show(m("1691")));
    h.post();
    // Checked after the post: 10 units at a cost of 60 give 600. The dataset that does the summing
    // must not be left open.
    EXPECT_EQ(show(h.field("TOTAL_CONSOMMATION").asMoney()), show(m("600")));
    EXPECT_FALSE(dm->ds("SUM_CONSOMMATION").isActive());
}

TEST_F(SalesHeaderRules, HeaderValuesAreCopiedIntoTheStoredLines)
{
    data::Dataset& h = newDocument(1);
    newLine(1, 1, "10").post();
    newLine(3, 1, "10").post();
    const QVariant doc = h.field("ID_ENT_SORT").value();
    // Yields a single value only when all lines agree; lines that differ would show as a
    // comma-separated list. Nulls are turned into the text NULL because the aggregate would
    // otherwise skip them and hide a line that was missed. The column name goes into the text
    // since SQL cannot bind an identifier.
    auto lines = [&](const char* column) {
        return value(QString("select list(distinct coalesce(cast(%1 as varchar(20)), 'NULL')) from SORTIES "
                             "where ID_ENTETE = :ID")
                         .arg(column),
                     {{"ID", doc}})
            .toString();
    };
    // The header is not posted before the checks below, so the copies must reach the stored lines
    // on assignment.
    h.field("DATE_PIECE").setValue(QDate(2026, 3, 12));
    h.field("DESTOCKER").setValue(0);
    h.field("AJOUTER_CREANCE").setValue(0);
    h.field("CESSION").setValue(1);
    h.field("ID_CLIENT").setValue(2);
    EXPECT_EQ(lines("DATE_PIECE"), "2026-03-12");
    EXPECT_EQ(lines("DESTOCKER"), "0");
    EXPECT_EQ(lines("AJOUTER_CREANCE"), "0");
    EXPECT_EQ(lines("CESSION"), "1");
    EXPECT_EQ(lines("ID_CLIENT"), "2");
    EXPECT_EQ(h.field("DENOMINATION").asString(), "EURL Atlas");
    EXPECT_EQ(h.field("NUM_CONTRAT").asString(), "CT-2026-04"); // customer 2 has no contract: kept
    EXPECT_EQ(h.field("ID_CLIENT_DEST").asInt(), 1);            // set once, when empty

    // With an empty lines dataset nothing is written to SORTIES.
    data::Dataset& s = dm->SORTIES();
    s.close();
    // No document has the key -1, so the dataset opens empty while the two stored lines remain.
    // They must then keep 12 March and customer 2 despite the new header values.
    s.setParam("ID", -1);
    s.open();
    h.field("DATE_PIECE").setValue(QDate(2026, 3, 20));
    h.field("ID_CLIENT").setValue(1);
    EXPECT_EQ(lines("DATE_PIECE"), "2026-03-12");
    EXPECT_EQ(lines("ID_CLIENT"), "2");
}

TEST_F(SalesHeaderRules, CustomerDriverTruckAndTransport)
{
    data::Dataset& h = newDocument(1);
    // These three values come from newDocument assigning customer 1; nothing else has been set
    // yet.
    EXPECT_EQ(h.field("DENOMINATION").asString(), "SARL El Nour");
    EXPECT_EQ(h.field("NUM_CONTRAT").asString(), "CT-2026-04");
    EXPECT_EQ(h.field("ID_CLIENT_DEST").asInt(), 1);
    h.field("ID_CHAUF2").setValue(1);
    EXPECT_EQ(h.field("CHAUFFEUR2").asString(), "Karim B.");
    h.field("ID_CAMION").setValue(1);
    EXPECT_EQ(h.field("MATRICULE").asString(), "01234-118-19");
    // An emptied or unknown id does not lend the name of another row.
    h.field("ID_CHAUF2").clear();
    EXPECT_TRUE(h.field("CHAUFFEUR2").isNull());
    h.field("ID_CAMION").setValue(99);
    EXPECT_TRUE(h.field("MATRICULE").isNull());
    h.field("PU_TR").set(m("1250.5"));
    h.field("QTE_TR").setValue(3.5);
    // 1250.5 x 3.5 = 4376.75.
    EXPECT_EQ(show(h.field("MONTANT_TR").asMoney()), show(m("4376.75")));

    h.field("ID_MAGAZIN").setValue(2);
    h.field("DESTINATION").setValue("Chantier Bordj");
    EXPECT_EQ(h.field("ADRESSE_RAISON_SOCIALE").asString(), "Rue des Frères, Alger");
    // An unknown depot behaves differently from an unknown driver or truck: the address already in
    // the document stays instead of being emptied.
    h.field("ID_MAGAZIN").setValue(99);
    h.field("DESTINATION").setValue("Chantier Msila");
    EXPECT_EQ(h.field("ADRESSE_RAISON_SOCIALE").asString(), "Rue des Frères, Alger");
}

TEST_F(SalesHeaderRules, PostMovesThePackagingRowsToTheDocumentDateAndCustomer)
{
    data::Dataset& h = newDocument(1);
    newLine(1, 1, "10").post();
    const QVariant doc = h.field("ID_ENT_SORT").value();
    exec("INSERT INTO LIGNES_CONSIGNATION (ID_LC, ID_ENTET, ID_LIGNES, QUANTITE) VALUES (1, :D, 0, 3)",
         {{"D", doc}});
    // Belongs to another document, so it must be left alone; its customer is checked to be still
    // null at the end.
    exec("INSERT INTO LIGNES_CONSIGNATION (ID_LC, ID_ENTET, ID_LIGNES, QUANTITE) VALUES (2, -5, 0, 3)");
    // Replaces the 10 March date from newDocument. The packaging row is expected to get the day of
    // this value, 11 March.
    h.field("DATETIME_PIECE").setValue(QDateTime(QDate(2026, 3, 11), QTime(16, 45)));
    h.field("ID_CLIENT").setValue(2);
    h.post();
    EXPECT_EQ(value("select cast(DATE_PIECE as varchar(10)) || ' ' || ID_TIERS from LIGNES_CONSIGNATION "
                    "where ID_LC = 1")
                  .toString(),
              "2026-03-11 2");
    EXPECT_TRUE(value("select ID_TIERS from LIGNES_CONSIGNATION where ID_LC = 2").isNull());
}

TEST_F(SalesHeaderRules, DeletingAnInvoiceRemovesItsLinesAndReleasesItsDeliveryNotes)
{
    data::Dataset& h = newDocument(1);
    newLine(1, 1, "10").post();
    newLine(3, 2, "10").post();
    h.post();
    const QVariant invoice = h.field("ID_ENT_SORT").value();
    // Notes 1001 to 1003 point to the invoice being deleted, while 1004, added below, points to
    // invoice 999 and must stay invoiced.
    for (int i = 1; i <= 3; ++i)
        exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, FACTURE, "
             "ID_FACTURE) "
             "VALUES (:ID, 2, :N, '2026-03-01', 1, :F)",
             {{"ID", 1000 + i}, {"N", QString("0000%1").arg(i)}, {"F", invoice}});
    exec(
        "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, FACTURE, ID_FACTURE) "
        "VALUES (1004, 2, '00004', '2026-03-01', 1, 999)");
    // ID_SORTIE receives the key of the document here, not the key of one of its lines.
    exec("INSERT INTO NUM_SERIES (ID_NUM, ID_ARTICLE, NUM_SERIE, ID_SORTIE) VALUES (1, 1, 'SN-1', :D)",
         {{"D", invoice}});

    // Removal acts on the current record, so the test stops here if the invoice is not found,
    // rather than deleting another row.
    ASSERT_TRUE(h.locate("ID_ENT_SORT", invoice));
    h.remove();
    EXPECT_EQ(value("select count(*) from SORTIES where ID_ENTETE = :D", {{"D", invoice}}).toInt(), 0);
    EXPECT_EQ(value("select count(*) from NUM_SERIES").toInt(), 0);
    EXPECT_EQ(value("select count(*) from ENTETE_SORTIES where ID_ENT_SORT = :D", {{"D", invoice}}).toInt(),
              0);
    // Exactly three released notes are expected: fewer would mean one was missed, and four would
    // mean note 1004 was released as well.
    EXPECT_EQ(value("select count(*) from ENTETE_SORTIES where NATURE_SORTIE = 2 and FACTURE = 0 and "
                    "ID_FACTURE is null")
                  .toInt(),
              3);
    EXPECT_EQ(value("select ID_FACTURE from ENTETE_SORTIES where ID_ENT_SORT = 1004").toInt(), 999);
}

TEST_F(SalesHeaderRules, DeletingACreditNoteRemovesItsLines)
{
    exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, F_POSE, REFACTION) "
         "VALUES (50, 5, '00001', '2026-03-01', 0, 0)");
    exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, ID_ARTICLE, QUANTITE) VALUES (500, 50, 1, 2)");
    exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, ID_ARTICLE, QUANTITE) VALUES (501, 50, 3, 1)");
    // A line of another document, to prove that the removal is limited to document 50; it must be
    // the only one left.
    exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, ID_ARTICLE, QUANTITE) VALUES (502, 51, 3, 1)");
    data::Dataset& notes = dm->ds("ENTET_AVOIR_VENTE");
    notes.open();
    ASSERT_TRUE(notes.locate("ID_ENT_SORT", 50));
    notes.remove();
    EXPECT_EQ(value("select list(ID_SORTIE) from SORTIES").toString(), "502");
}

TEST_F(SalesHeaderRules, VatExemptSalesStatement)
{
    // Writes lines by plain SQL, past the entry rules. Headers 10 to 14 are not inserted, so the
    // statement has to find its rows from the lines and customers alone.
    auto line = [&](int id, int header, int customer, const char* designation, double q, const char* ht,
                    const char* rate, const char* date, int destocker = 1) {
        exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, ID_CLIENT, ID_ARTICLE, DESIGNATION, QUANTITE, HT, "
             "TAUX_TVA, "
             "DESTOCKER, AJOUTER_CREANCE, DATE_PIECE) VALUES (:ID, :H, :C, 1, :D, :Q, :HT, :R, :DS, 1, :DT)",
             {{"ID", id},
              {"H", header},
              {"C", customer},
              {"D", designation},
              {"Q", q},
              {"HT", QVariant::fromValue(m(ht))},
              {"R", QVariant::fromValue(m(rate))},
              {"DS", destocker},
              {"DT", QDate::fromString(date, Qt::ISODate)}});
    };
    line(1, 10, 1, "Carreau 30x30", 10, "1000", "0", "2026-02-01");
    line(2, 11, 1, "Carreau 30x30", 5, "500", "0", "2026-02-15");
    line(3, 11, 1, "Ciment 50 kg", 2, "180", "0", "2026-02-15");
    line(4, 12, 2, "Carreau 30x30", 1, "100", "0", "2026-02-20");
    line(5, 12, 2, "Carreau 30x30", 1, "100", "19", "2026-02-20");   // taxed
    line(6, 13, 2, "Carreau 30x30", 1, "100", "0", "2026-02-20", 0); // no stock out
    line(7, 14, 2, "Carreau 30x30", 1, "100", "0", "2026-04-02");    // outside the period
    data::Dataset& st = dm->ds("PRODUIT_FRANCHISE");
    st.setParam("du", QDate(2026, 2, 1));
    st.setParam("au", QDate(2026, 3, 31));
    st.open();
    struct Row
    {
        qint64 n;
        QString name, address, rc, agrement, designation;
        double quantity;
        const char* ht;
    };
    const std::vector<Row> expected{
        {1, "EURL Atlas", "Oran ", "", "AG-77", "Carreau 30x30", 1, "100"},
        {2, "SARL El Nour", "Cité 20 Août Bordj", "34/00-0011223B19", "", "Carreau 30x30", 15, "1500"},
        {3, "SARL El Nour", "Cité 20 Août Bordj", "34/00-0011223B19", "", "Ciment 50 kg", 2, "180"},
    };
    // All rows are loaded before counting, so that the count covers the whole result and not just
    // the part fetched so far.
    st.fetchAll();
    ASSERT_EQ(st.recordCount(), int(expected.size()));
    EXPECT_EQ(st.field("NUM_ORD").displayLabel(), "N°");
    for (const Row& r : expected) {
        SCOPED_TRACE(r.n);
        // Row numbers start at 1 but record positions at 0.
        st.moveTo(int(r.n - 1));
        EXPECT_EQ(st.field("NUM_ORD").asInt(), r.n);
        EXPECT_EQ(st.field("DENOMINATION").asString(), r.name);
        EXPECT_EQ(st.field("ADRESSE").asString(), r.address);
        EXPECT_EQ(st.field("RC").asString(), r.rc);
        EXPECT_EQ(st.field("AGREMENT").asString(), r.agrement);
        EXPECT_EQ(st.field("DESIGNATION").asString(), r.designation);
        EXPECT_EQ(st.field("QUANTITE").asDouble(), r.quantity);
        EXPECT_EQ(show(st.field("HT").asMoney()), show(m(r.ht)));
    }
}
