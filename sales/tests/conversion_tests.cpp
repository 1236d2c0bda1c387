// Conversions between sales kinds: delivery notes of one customer into one invoice, a document into a
// credit note or a return; each all or nothing.
#include "sales/conversions.h"
#include "sales_fixture.h"

using namespace vorta;
using namespace vorta::sales;
using namespace vorta::sales::test;
using namespace vorta::sales::conversion_texts;

namespace {

struct Note
{
    int id, kind;
    const char* number;
    QDate date;
    int customer;
    const char* name;
    int depot, mode;
    const char* ht; // TOTAL_HT; the other totals follow from it
    const char* stamp;
};

class ConversionTest : public SalesTest
{
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        // Delivery notes 201 and 203 of El Nour, 202 of Atlas; 203 repeats the tile at 201's price.
        for (const Note& n :
             {Note{201, 2, "00001", QDate(2026, 3, 1), 1, "SARL El Nour", 1, 1, "1000", "0"},
              Note{202, 2, "00002", QDate(2026, 3, 3), 2, "EURL Atlas", 1, 1, "400", "0"},
              Note{203, 2, "00003", QDate(2026, 3, 5), 1, "SARL El Nour", 2, 2, "300", "3.57"}})
            writeNote(n);
        writeLine(2011, 201, 1, 5, "100", "19", "Carreau 30x30");
        writeLine(2012, 201, 3, 10, "50", "9", "Ciment 50 kg");
        writeLine(2021, 202, 1, 4, "100", "19", "Carreau 30x30");
        writeLine(2031, 203, 1, 3, "100", "19", "Carreau 30x30");
        dm->TR_VORTA.commitRetaining();
    }

    void writeNote(const Note& n)
    {
        const Money ht = m(n.ht), vat = (ht * m("0.19")).rounded(2), stamp = m(n.stamp);
        exec(
            "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
            "DENOMINATION, ID_MAGAZIN, ID_REGLEMENT, TOTAL_HT_AVANT_REMISE, TOTAL_HT, TOTAL_TVA, TOTAL_TTC, "
            "TIMBRE, REMISE, TOTAL_FACTURE, TOTAL_CONSOMMATION, LOCKED, F_POSE, REFACTION, CESSION, REGLEE, "
            "FACTURE, DESTOCKER, AJOUTER_CREANCE, OBS) VALUES (:ID, :K, :N, :D, :C, :NAME, :DEP, :MODE, :HT, "
            ":HT, :TVA, :TTC, :TIMBRE, 0, :NET, 0, 1, 0, 0, 0, 0, 0, 1, 1, 'Livré sur chantier')",
            {{"ID", n.id},
             {"K", n.kind},
             {"N", n.number},
             {"D", n.date},
             {"C", n.customer},
             {"NAME", n.name},
             {"DEP", n.depot},
             {"MODE", n.mode},
             {"HT", QVariant::fromValue(ht)},
             {"TVA", QVariant::fromValue(vat)},
             {"TTC", QVariant::fromValue(ht + vat)},
             {"TIMBRE", QVariant::fromValue(stamp)},
             {"NET", QVariant::fromValue(ht + vat + stamp)}});
    }
    void writeLine(int id, int header, int article, double quantity, const char* price, const char* rate,
                   const char* designation)
    {
        const Money ht = m(price) * quantity;
        exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, DESIGNATION, "
             "FULL_DESIGNATION, QUANTITE, P_U_A_REM, PRIX_UNITAIRE, HT, TAUX_TVA, CR_U, DATE_PIECE, "
             "ID_MAGAZIN, ID_CLIENT, DESTOCKER, AJOUTER_CREANCE) SELECT :ID, ID_ENT_SORT, NATURE_SORTIE, :A, "
             ":DES, :DES, :Q, :P, :P, :HT, :R, 60, DATE_PIECE, ID_MAGAZIN, ID_CLIENT, 1, 1 FROM "
             "ENTETE_SORTIES WHERE ID_ENT_SORT = :H",
             {{"ID", id},
              {"H", header},
              {"A", article},
              {"DES", designation},
              {"Q", quantity},
              {"P", QVariant::fromValue(m(price))},
              {"HT", QVariant::fromValue(ht)},
              {"R", QVariant::fromValue(m(rate))}});
    }

    // The rows of the open list holding these documents.
    QList<int> rowsOf(std::initializer_list<int> ids)
    {
        data::Dataset& h = dm->ENTET_SORTIES();
        h.fetchAll();
        QList<int> rows;
        for (int id : ids)
            if (auto row = h.find("ID_ENT_SORT", id))
                rows << *row;
        return rows;
    }

    std::optional<qint64> invoice(std::initializer_list<int> selected, int focused)
    {
        EXPECT_TRUE(list->documents().locate("ID_ENT_SORT", focused));
        return conversions().deliveryNotesToInvoice(rowsOf(selected));
    }

    SalesConversions conversions() { return SalesConversions(*dm, ui, clock, login); }

    QStringList invoiceLines(qint64 id)
    {
        QStringList out;
        db::Query q(
            dm->TR_VORTA,
            "SELECT ID_ARTICLE, QUANTITE, PRIX_UNITAIRE, TAUX_TVA, NATURE_SORTIE, DATE_PIECE, DESTOCKER, "
            "AJOUTER_CREANCE, DESIGNATION, CR_U FROM SORTIES WHERE ID_ENTETE = :ID ORDER BY ID_SORTIE");
        q.bind("ID", id);
        q.open();
        while (q.next())
            out << QStringLiteral("%1 x%2 at %3 (%4 %) kind %5 %6 out %7 due %8 %9 cost %10")
                       .arg(q.value(0).toString(), q.value(1).toString(),
                            q.value(2).value<Money>().toString(2), q.value(3).value<Money>().toString(0),
                            q.value(4).toString(), q.value(5).toDate().toString("dd/MM"),
                            q.value(6).toString(), q.value(7).toString(), q.value(8).toString(),
                            q.value(9).value<Money>().toString(0));
        return out;
    }
    qint64 count(const QString& sql) { return value(sql).toLongLong(); }
    // Switches the refusal of the test trigger on ("1") or off (NULL), for this attachment.
    void refuse(const QVariant& on)
    {
        value(
            "SELECT RDB$SET_CONTEXT('USER_SESSION', 'TEST_REFUSE', CAST(:V AS VARCHAR(1))) FROM RDB$DATABASE",
            {{"V", on}});
    }

    std::unique_ptr<SalesList> list;
};

TEST_F(ConversionTest, SelectedNotesOfTheFocusedCustomerBecomeOneInvoiceAndAreMarked)
{
    list = openList(2);
    const auto id = invoice({201, 202, 203}, 201);
    ASSERT_TRUE(id);
    EXPECT_EQ(ui.messages, QStringList{kInvoiced});

    // The header: the focused note's customer and depot, the notes' summed totals, neither stock nor
    // receivable (the notes did both), the last note's payment mode.
    const QVariant inv = *id;
    EXPECT_EQ(headerValue(inv, "NATURE_SORTIE").toInt(), 1);
    EXPECT_EQ(headerValue(inv, "NUM_PIECE").toString(), "00001");
    EXPECT_EQ(headerValue(inv, "DATE_PIECE").toDate(), QDate(2026, 4, 15)); // DATE_FACT is 1: today
    EXPECT_EQ(headerValue(inv, "ID_CLIENT").toInt(), 1);
    EXPECT_EQ(headerValue(inv, "DENOMINATION").toString(), "SARL El Nour");
    EXPECT_EQ(headerValue(inv, "ID_MAGAZIN").toInt(), 1);
    EXPECT_EQ(headerValue(inv, "ID_REGLEMENT").toInt(), 1); // 201's, the last one in the list's order
    EXPECT_EQ(headerValue(inv, "UTILISATEUR").toString(), "ALI");
    for (const char* flag : {"DESTOCKER", "AJOUTER_CREANCE", "F_POSE", "CESSION", "CLASSE"})
        EXPECT_EQ(headerValue(inv, flag).toInt(), 0) << flag;
    for (const char* flag : {"REFACTION", "LOCKED"})
        EXPECT_EQ(headerValue(inv, flag).toInt(), 1) << flag;
    // Unpaid as any new invoice, not empty: the lists show "Non réglée" only for a stored 0.
    EXPECT_FALSE(headerValue(inv, "REGLEE").isNull());
    EXPECT_EQ(headerValue(inv, "REGLEE").toInt(), 0);
    EXPECT_EQ(show(headerValue(inv, "TOTAL_HT")), "1300.00");
    EXPECT_EQ(show(headerValue(inv, "TOTAL_TVA")), "247.00");
    EXPECT_EQ(show(headerValue(inv, "TIMBRE")), "3.57");
    EXPECT_EQ(show(headerValue(inv, "TOTAL_FACTURE")), "1550.57");
    EXPECT_EQ(headerValue(inv, "OBS").toString(),
              QString("BL N° : 00003 DU : 05/03/2026\rBL N° : 00001 DU : 01/03/2026\r"));

    // The lines in the list's order (newest note first), the same tile at the same price twice, no
    // rule run on them.
    EXPECT_EQ(invoiceLines(*id),
              (QStringList{"1 x3 at 100.00 (19 %) kind 1 15/04 out 0 due 0 Carreau 30x30 cost 60",
                           "1 x5 at 100.00 (19 %) kind 1 15/04 out 0 due 0 Carreau 30x30 cost 60",
                           "3 x10 at 50.00 (9 %) kind 1 15/04 out 0 due 0 Ciment 50 kg cost 60"}));

    // The notes of El Nour point to the invoice; Atlas's note, selected too, is left alone.
    for (int note : {201, 203}) {
        EXPECT_EQ(headerValue(note, "FACTURE").toInt(), 1);
        EXPECT_EQ(headerValue(note, "ID_FACTURE").toLongLong(), *id);
    }
    EXPECT_EQ(headerValue(202, "FACTURE").toInt(), 0);
    EXPECT_TRUE(headerValue(202, "ID_FACTURE").isNull());
    // Another workstation sees it all, and the list still stands on the focused note.
    EXPECT_EQ(committedValue(QString("SELECT COUNT(*) FROM SORTIES WHERE ID_ENTETE = %1").arg(*id)).toInt(),
              3);
    EXPECT_EQ(committedValue("SELECT ID_FACTURE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = 203").toLongLong(),
              *id);
    EXPECT_EQ(list->documents().field("ID_ENT_SORT").asInt(), 201);
}

// An invoice made of delivery notes is the notes' sale: every report that sums invoices and delivery
// notes gives the same figures after the transfer as before it, and the customers' balance report
// agrees with their balance.
TEST_F(ConversionTest, AnInvoicedNoteIsOneSaleInEveryReport)
{
    struct Figure
    {
        const char* report;
        const char* sql; // one value, over the year
    };
    const Figure figures[] = {
        {"customers' balance: sales", "SELECT TOTAL_VENTES FROM BALANCE_CLIENTS(:D1, :D2) WHERE ID_C = 1"},
        {"customers' balance: documents", "SELECT ROTATION FROM BALANCE_CLIENTS(:D1, :D2) WHERE ID_C = 1"},
        {"customers' balance: balance", "SELECT SOLDE FROM BALANCE_CLIENTS(:D1, :D2) WHERE ID_C = 1"},
        {"monthly sales", "SELECT SUM(HT) || '/' || SUM(T_FACT) FROM BALANCE_VENTES_MENSUEL"},
        {"monthly sales by payment mode", "SELECT SUM(HT) || '/' || SUM(VENTES) FROM VENTES_MENSUEL_MR"},
        {"dashboard", "SELECT SUM(VENTES) || '/' || SUM(CREACES) FROM DASHBOARD_01(:D1, :D2)"},
        {"customer rotation", "SELECT CA || '/' || NBRE FROM RORATION WHERE ID_CLIENT = 1"},
        {"customer share of articles", "SELECT SUM(CACP) || '/' || SUM(QTE) FROM CAPROD_CACLIENT(:D1, :D2)"},
        {"article month by month",
         "SELECT SUM(TOTAL_VENTE) || '/' || SUM(CA) FROM VENTES_MENSUEL_PRODUIT(1)"},
        {"sales journal", "SELECT SUM(MNT_HT) || '/' || SUM(QTE) FROM MVT_SORTIES(:D1, :D2)"},
    };
    const QVariantMap year{{"D1", QDate(2026, 1, 1)}, {"D2", QDate(2026, 12, 31)}};
    const auto read = [&] {
        QStringList out;
        for (const Figure& f : figures)
            out << QString::fromStdString(show(value(f.sql, year)));
        return out;
    };
    const QStringList before = read();
    EXPECT_EQ(before[0], "1550.57"); // 201 and 203, VAT and stamp duty included

    list = openList(2);
    ASSERT_TRUE(invoice({201, 203}, 201));
    const QStringList after = read();
    for (size_t i = 0; i < std::size(figures); ++i) {
        SCOPED_TRACE(figures[i].report);
        EXPECT_EQ(after[int(i)], before[int(i)]);
    }
    // And the balance report says what the customer's balance says.
    EXPECT_EQ(value("SELECT SOLDE FROM BALANCE_CLIENTS(:D1, :D2) WHERE ID_C = 1", year).value<Money>(),
              value("SELECT SOLDE FROM SOLDE_CLIENT(1, :D1, :D2)", year).value<Money>());
}

TEST_F(ConversionTest, TheInvoiceIsNumberedAndDatedAsASaveWould)
{
    struct Case
    {
        const char* name;
        int perDepot, dateFact;
        int focused;
        const char* number;
        QDate date;
    };
    // Invoices 00001 and 00002 in depot 1, the last one dated 10 March.
    const Case cases[] = {
        {"per kind", 0, 1, 201, "00003", QDate(2026, 4, 15)},
        {"per depot of the focused note", 1, 1, 203, "00001", QDate(2026, 4, 15)},
        {"on the last invoice's date", 0, 0, 201, "00003", QDate(2026, 3, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM SORTIES WHERE ID_ENTETE IN (SELECT ID_ENT_SORT FROM ENTETE_SORTIES WHERE "
             "NATURE_SORTIE = 1)");
        exec("DELETE FROM ENTETE_SORTIES WHERE NATURE_SORTIE = 1");
        exec("UPDATE ENTETE_SORTIES SET FACTURE = 0, ID_FACTURE = NULL");
        writeNote({301, 1, "00001", QDate(2026, 2, 1), 2, "EURL Atlas", 1, 1, "10", "0"});
        writeNote({302, 1, "00002", QDate(2026, 3, 10), 2, "EURL Atlas", 1, 1, "10", "0"});
        dm->TR_VORTA.commitRetaining();
        setCompanySwitch("NUM_FACT_MAGAZIN", c.perDepot);
        setCompanySwitch("DATE_FACT", c.dateFact);
        list = openList(2);
        const auto id = invoice({c.focused}, c.focused);
        ASSERT_TRUE(id);
        EXPECT_EQ(headerValue(*id, "NUM_PIECE").toString(), c.number);
        EXPECT_EQ(headerValue(*id, "DATE_PIECE").toDate(), c.date);
        if (c.perDepot == 1) {
            // The next number of each depot, as the entry screen's depot box offers it.
            ASSERT_EQ(dm->num_fact_magazin.size(), 2u);
            EXPECT_EQ(dm->num_fact_magazin[0].num, "00003");
            EXPECT_EQ(dm->num_fact_magazin[1].num, "00001");
        }
        list.reset();
    }
}

TEST_F(ConversionTest, NotesNotTakenLeaveNoInvoiceBehind)
{
    list = openList(2);
    const qint64 before = count("SELECT COUNT(*) FROM ENTETE_SORTIES");
    // Nothing selected.
    EXPECT_TRUE(list->documents().locate("ID_ENT_SORT", 201));
    EXPECT_FALSE(conversions().deliveryNotesToInvoice({}));
    EXPECT_EQ(ui.messages, QStringList{kEmptyList});
    // The focused note's customer has none of the selected notes: no empty invoice is made.
    ui.messages.clear();
    EXPECT_FALSE(invoice({201, 203}, 202));
    EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(kNothingToInvoice)});
    EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_SORTIES"), before);

    // A note that an invoice holds is not billed a second time.
    ui.messages.clear();
    const auto first = invoice({201}, 201);
    ASSERT_TRUE(first);
    ui.messages.clear();
    const auto second = invoice({201, 203}, 201);
    ASSERT_TRUE(second);
    EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(kInvoiced) + "\n" +
                                       QString::fromUtf8(kSkippedInvoiced).arg("00001")});
    EXPECT_EQ(count(QString("SELECT COUNT(*) FROM SORTIES WHERE ID_ENTETE = %1").arg(*second)), 1);
    EXPECT_EQ(headerValue(201, "ID_FACTURE").toLongLong(), *first);
    ui.messages.clear();
    EXPECT_FALSE(invoice({201, 203}, 203));
    EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(kNothingToInvoice)});
    // Once its invoice is deleted the note is free again.
    exec("DELETE FROM SORTIES WHERE ID_ENTETE = :ID", {{"ID", *first}});
    exec("DELETE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :ID", {{"ID", *first}});
    ui.messages.clear();
    EXPECT_TRUE(invoice({201}, 201));
    EXPECT_EQ(ui.messages, QStringList{kInvoiced});
}

TEST_F(ConversionTest, AFailureHalfWayStoresNoInvoiceAndMarksNoNote)
{
    // The second note cannot be marked as invoiced: the server refuses it.
    exec("CREATE EXCEPTION TEST_REFUSED 'Bon 00003 refusé'");
    dm->TR_VORTA.commitRetaining();
    exec("CREATE TRIGGER TEST_REFUSE_203 FOR ENTETE_SORTIES BEFORE UPDATE AS BEGIN "
         "IF (NEW.ID_ENT_SORT = 203 AND NEW.FACTURE = 1 AND "
         "RDB$GET_CONTEXT('USER_SESSION', 'TEST_REFUSE') = '1') THEN EXCEPTION TEST_REFUSED; END");
    dm->TR_VORTA.commitRetaining();
    refuse("1");
    list = openList(2);
    const qint64 headers = count("SELECT COUNT(*) FROM ENTETE_SORTIES");
    const qint64 lines = count("SELECT COUNT(*) FROM SORTIES");

    EXPECT_FALSE(invoice({201, 203}, 201));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith("Transfert impossible : ")) << ui.messages[0].toStdString();
    EXPECT_TRUE(ui.messages[0].contains("Bon 00003 refusé")) << ui.messages[0].toStdString();
    EXPECT_TRUE(ui.messages[0].endsWith("Rien n'a été enregistré."));

    // Neither the invoice nor its first note's lines stay, and the first note is not marked, in the
    // transaction nor in what the list shows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_SORTIES"), headers);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SORTIES"), lines);
    EXPECT_EQ(headerValue(201, "FACTURE").toInt(), 0);
    EXPECT_TRUE(headerValue(201, "ID_FACTURE").isNull());
    ASSERT_TRUE(list->documents().locate("ID_ENT_SORT", 201));
    EXPECT_EQ(list->documents().field("FACTURE").asInt(), 0);
    EXPECT_FALSE(list->documents().isEditing());
    // The transaction is usable and the number was not used up.
    refuse(QVariant());
    ui.messages.clear();
    const auto id = invoice({201, 203}, 201);
    ASSERT_TRUE(id);
    EXPECT_EQ(headerValue(*id, "NUM_PIECE").toString(), "00001");
    EXPECT_EQ(committedValue("SELECT FACTURE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = 201").toInt(), 1);
}

TEST_F(ConversionTest, ADocumentIsCopiedIntoACreditNoteOrAReturn)
{
    // Invoice 301, paid and filed, with the two lines of note 201; a credit note 00011 exists.
    writeNote({301, 1, "00007", QDate(2026, 2, 20), 1, "SARL El Nour", 2, 2, "1000", "0"});
    exec("UPDATE ENTETE_SORTIES SET REGLEE = 1, CLASSE = 1, OBS = 'Facture du chantier' WHERE ID_ENT_SORT = "
         "301");
    writeLine(3011, 301, 1, 5, "100", "19", "Carreau 30x30");
    writeLine(3012, 301, 3, 10, "50", "9", "Ciment 50 kg");
    writeNote({310, 5, "00011", QDate(2026, 1, 5), 2, "EURL Atlas", 1, 1, "10", "0"});
    dm->TR_VORTA.commitRetaining();

    struct Case
    {
        const char* name;
        int listKind, source, kind;
        const char* number;
        int lines;
    };
    const Case cases[] = {
        {"an invoice into a credit note", 1, 301, 5, "12", 2},
        {"a delivery note into a return", 2, 203, 7, "1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        list = openList(c.listKind);
        ASSERT_TRUE(list->documents().locate("ID_ENT_SORT", c.source));
        const auto id = conversions().copyAs(c.kind, true);
        ASSERT_TRUE(id);
        EXPECT_EQ(ui.messages, QStringList{kCopied});
        EXPECT_EQ(headerValue(*id, "NATURE_SORTIE").toInt(), c.kind);
        EXPECT_EQ(headerValue(*id, "NUM_PIECE").toString(), c.number);
        // Entered now, on the source's day.
        EXPECT_EQ(headerValue(*id, "DATETIME_PIECE").toDateTime(),
                  QDateTime(headerValue(c.source, "DATE_PIECE").toDate(), QTime(14, 30, 25)));
        // Everything else as in the source: its date, customer, amounts, flags and observations.
        for (const char* column : {"DATE_PIECE", "ID_CLIENT", "DENOMINATION", "ID_MAGAZIN", "ID_REGLEMENT",
                                   "TOTAL_HT", "TOTAL_TVA", "TIMBRE", "TOTAL_FACTURE", "REGLEE", "CLASSE",
                                   "LOCKED", "DESTOCKER", "AJOUTER_CREANCE", "OBS"})
            EXPECT_EQ(headerValue(*id, column), headerValue(c.source, column)) << column;
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM SORTIES WHERE ID_ENTETE = %1 AND NATURE_SORTIE = %2 "
                                "AND DESIGNATION IS NULL AND FULL_DESIGNATION IS NOT NULL AND DESTOCKER = 1")
                            .arg(*id)
                            .arg(c.kind)),
                  c.lines);
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM SORTIES S JOIN SORTIES O ON O.ID_ENTETE = %1 AND "
                                "O.ID_ARTICLE = S.ID_ARTICLE AND O.QUANTITE = S.QUANTITE AND O.HT = S.HT "
                                "WHERE S.ID_ENTETE = %2")
                            .arg(c.source)
                            .arg(*id)),
                  c.lines);
        EXPECT_EQ(
            committedValue(QString("SELECT COUNT(*) FROM SORTIES WHERE ID_ENTETE = %1").arg(*id)).toInt(),
            c.lines);
        list.reset();
    }

    // Without the credit notes' right nothing is made.
    ui.messages.clear();
    list = openList(1);
    const qint64 before = count("SELECT COUNT(*) FROM ENTETE_SORTIES");
    EXPECT_FALSE(conversions().copyAs(5, false));
    EXPECT_EQ(ui.messages, QStringList{kNoRights});
    EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_SORTIES"), before);
}

} // namespace
