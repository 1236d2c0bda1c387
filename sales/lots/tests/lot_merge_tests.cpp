// "Transferer en factures" of the lot delivery-note list on the test company. El Nour has notes 401
// (cement of lot L1 at 100.00 and tiles) and 402 (cement of L1 at 100.00 again, at 120.00, and of
// lot L2 at 100.00), Atlas note 403, the latest; El Nour's note 404 is held by invoice 450 already.
#include "core/procedures/balances.h"
#include "core/testing/documents.h"
#include "sales/conversions.h"
#include "sales/lots/lot_sales.h"
#include "sales/lots/lot_stock.h"
#include "sales/tests/sales_fixture.h"

namespace vorta::sales::lots::test {

using sales::test::SalesTest;
using sales::test::show;
using vorta::test::m;
using namespace sales::conversion_texts;

namespace {

struct NoteLine
{
    int id, note, article;
    const char* lot;
    double quantity;
    const char* price; // before discount, no discount given
    const char* vatRate;
};

const NoteLine kNoteLines[] = {
    {4011, 401, 3, "L1", 3, "100", "19"}, {4012, 401, 1, "", 2, "50", "9"},
    {4021, 402, 3, "L1", 2, "100", "19"}, {4022, 402, 3, "L1", 1, "120", "19"},
    {4023, 402, 3, "L2", 1, "100", "19"}, {4031, 403, 3, "L1", 5, "100", "19"},
    {4041, 404, 3, "L1", 4, "100", "19"},
};

const QDate kYearStart(2026, 1, 1), kYearEnd(2026, 12, 31);

class LotMergeTest : public SalesTest
{
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        writeHeader(450, 1, "7", QDate(2026, 2, 28), 1, 1);
        writeHeader(401, 2, "0011", QDate(2026, 3, 1), 1, 1);
        writeHeader(402, 2, "0012", QDate(2026, 3, 4), 1, 1);
        writeHeader(403, 2, "0013", QDate(2026, 3, 6), 2, 1);
        writeHeader(404, 2, "0014", QDate(2026, 3, 2), 1, 1);
        exec("UPDATE ENTETE_SORTIES SET FACTURE = 1, ID_FACTURE = 450 WHERE ID_ENT_SORT = 404");
        for (const NoteLine& l : kNoteLines)
            writeLine(l);
        // Each note's totals are its lines', its net to pay what the customer owes for it.
        exec(
            "UPDATE ENTETE_SORTIES H SET TOTAL_HT = (SELECT SUM(HT) FROM SORTIES S WHERE S.ID_ENTETE = "
            "H.ID_ENT_SORT), TOTAL_TVA = (SELECT SUM(TVA) FROM SORTIES S WHERE S.ID_ENTETE = H.ID_ENT_SORT), "
            "TOTAL_TTC = (SELECT SUM(TTC) FROM SORTIES S WHERE S.ID_ENTETE = H.ID_ENT_SORT), "
            "TOTAL_FACTURE = (SELECT SUM(TTC) FROM SORTIES S WHERE S.ID_ENTETE = H.ID_ENT_SORT) "
            "WHERE ID_ENT_SORT <> 450");
        dm->TR_VORTA.commitRetaining();
    }

    void writeHeader(int id, int kind, const char* number, const QDate& date, int customer, int mode)
    {
        exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
             "DENOMINATION, ID_MAGAZIN, ID_REGLEMENT, LOCKED, F_POSE, REFACTION, CESSION, REGLEE, FACTURE, "
             "DESTOCKER, AJOUTER_CREANCE) SELECT :ID, :K, :N, :D, ID_CLIENT, DENOMINATION, 1, :MODE, 1, 0, "
             "0, 0, 0, 0, 1, 1 FROM CLIENTS WHERE ID_CLIENT = :C",
             {{"ID", id}, {"K", kind}, {"N", number}, {"D", date}, {"C", customer}, {"MODE", mode}});
    }
    void writeLine(const NoteLine& l)
    {
        const Money ht = m(l.price) * l.quantity, vat = (ht * m(l.vatRate) / 100).rounded(2);
        exec(
            "INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, DESIGNATION, REF_ENTREE, "
            "QUANTITE, P_U_A_REM, PRIX_UNITAIRE, HT_AVANT_REMISE, HT, TAUX_TVA, TVA, TTC, CR_U, CONSOMATION, "
            "DATE_PIECE, ID_MAGAZIN, ID_CLIENT, DESTOCKER, AJOUTER_CREANCE) SELECT :ID, ID_ENT_SORT, "
            "NATURE_SORTIE, :A, :DES, :LOT, :Q, :P, :P, :HT, :HT, :R, :TVA, :TTC, 60, :CONSO, DATE_PIECE, "
            "ID_MAGAZIN, ID_CLIENT, 1, 1 FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :H",
            {{"ID", l.id},
             {"H", l.note},
             {"A", l.article},
             {"DES", l.article == 3 ? "Ciment 50 kg" : "Carreau 30x30"},
             {"LOT", *l.lot ? QVariant(QString::fromLatin1(l.lot)) : QVariant()},
             {"Q", l.quantity},
             {"P", QVariant::fromValue(m(l.price))},
             {"HT", QVariant::fromValue(ht)},
             {"R", QVariant::fromValue(m(l.vatRate))},
             {"TVA", QVariant::fromValue(vat)},
             {"TTC", QVariant::fromValue(ht + vat)},
             {"CONSO", QVariant::fromValue(m("60") * l.quantity)}});
    }

    // The delivery-note list standing on `focused` merges the notes `selected` (in any order).
    std::optional<qint64> merge(std::initializer_list<int> selected, int focused,
                                rules::StockGuard* guard = nullptr)
    {
        list = openList(2);
        data::Dataset& h = list->documents();
        h.fetchAll();
        QList<int> rows;
        for (int id : selected)
            if (auto row = h.find("ID_ENT_SORT", id))
                rows << *row;
        EXPECT_TRUE(h.locate("ID_ENT_SORT", focused));
        return SalesConversions(*dm, ui, clock, login).deliveryNotesToInvoice(rows, lotNotesMerge(), guard);
    }

    // Switches the refusal of the test trigger on ("1") or off (NULL), for this attachment.
    void refuse(const QVariant& on)
    {
        value(
            "SELECT RDB$SET_CONTEXT('USER_SESSION', 'TEST_REFUSE', CAST(:V AS VARCHAR(1))) FROM RDB$DATABASE",
            {{"V", on}});
    }
    qint64 count(const QString& sql) { return value(sql).toLongLong(); }
    QString lines(const QVariant& document)
    {
        QStringList out;
        db::Query q(dm->TR_VORTA, "SELECT ID_ARTICLE, REF_ENTREE, QUANTITE, P_U_A_REM, HT, TVA, TTC, "
                                  "CONSOMATION, DESTOCKER, AJOUTER_CREANCE, NATURE_SORTIE, DESIGNATION FROM "
                                  "SORTIES WHERE ID_ENTETE = :ID ORDER BY ID_SORTIE");
        q.bind("ID", document);
        q.open();
        while (q.next())
            out << QStringLiteral("%1 %2 x%3 at %4: %5 + %6 = %7, conso %8, out %9 due %10 kind %11 %12")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).value<Money>().toString(2), q.value(4).value<Money>().toString(2),
                            q.value(5).value<Money>().toString(2), q.value(6).value<Money>().toString(2),
                            q.value(7).value<Money>().toString(0), q.value(8).toString(),
                            q.value(9).toString(), q.value(10).toString(), q.value(11).toString());
        return out.join(" | ");
    }
    double lotOut(const char* lot)
    {
        return value("SELECT COALESCE(SUM(QUANTITE), 0) FROM SORTIES WHERE DESTOCKER = 1 AND REF_ENTREE = :L",
                     {{"L", QString::fromLatin1(lot)}})
            .toDouble();
    }
    Money balance(int customer)
    {
        return procedures::customerBalance(dm->TR_VORTA, customer, kYearStart, kYearEnd);
    }

    std::unique_ptr<SalesList> list;
};

} // namespace

// The notes of the focused note's customer become one invoice: its lines summed where article, lot
// and price before discount agree, its totals those of its lines per VAT rate; the stock leaves once,
// through the notes, and the receivable is carried once, by the invoice.
TEST_F(LotMergeTest, TheCustomersNotesBecomeOneInvoiceCarryingTheirReceivable)
{
    const Money owed = balance(1), owedAtlas = balance(2);
    const double outL1 = lotOut("L1"), outL2 = lotOut("L2");
    const auto id = merge({403, 401, 404, 402}, 401);
    ASSERT_TRUE(id);
    EXPECT_EQ(ui.messages, QStringList{kInvoiced});
    const QVariant inv = *id;

    // The header: numbered after invoice "7" without leading zeros, dated on the latest delivery
    // note (Atlas's), the focused note's customer, depot and payment mode, locked.
    EXPECT_EQ(headerValue(inv, "NATURE_SORTIE").toInt(), 1);
    EXPECT_EQ(headerValue(inv, "NUM_PIECE").toString(), "8");
    EXPECT_EQ(headerValue(inv, "DATE_PIECE").toDate(), QDate(2026, 3, 6));
    // Stamped as a save stamps: its day at the time of the merge, so that the balances at a moment
    // (the receipts', the notes') count the receivable it carries.
    EXPECT_EQ(headerValue(inv, "DATETIME_PIECE").toDateTime(),
              QDateTime(QDate(2026, 3, 6), QTime(14, 30, 25)));
    EXPECT_EQ(headerValue(inv, "ID_CLIENT").toInt(), 1);
    EXPECT_EQ(headerValue(inv, "DENOMINATION").toString(), "SARL El Nour");
    EXPECT_EQ(headerValue(inv, "ID_MAGAZIN").toInt(), 1);
    EXPECT_EQ(headerValue(inv, "ID_REGLEMENT").toInt(), 1);
    EXPECT_EQ(headerValue(inv, "UTILISATEUR").toString(), "ALI");
    for (const char* flag : {"DESTOCKER", "F_POSE", "CESSION", "REGLEE"})
        EXPECT_EQ(headerValue(inv, flag).toInt(), 0) << flag;
    for (const char* flag : {"REFACTION", "AJOUTER_CREANCE", "LOCKED"})
        EXPECT_EQ(headerValue(inv, flag).toInt(), 1) << flag;
    // Every selected note in the list's order (newest first), those passed over too.
    EXPECT_EQ(headerValue(inv, "OBS").toString(), "BL N° : 0013 DU : 06/03/2026\rBL N° : 0012 DU : "
                                                  "04/03/2026\rBL N° : 0014 DU : 02/03/2026\rBL N° : 0011 DU "
                                                  ": 01/03/2026\r");

    // Notes in the list's order: 402's lines first, 401's cement of L1 at 100.00 added to 402's.
    EXPECT_EQ(lines(inv).toStdString(),
              "3 L1 x5 at 100.00: 500.00 + 95.00 = 595.00, conso 300, out 0 due 1 kind 1 Ciment 50 kg | "
              "3 L1 x1 at 120.00: 120.00 + 22.80 = 142.80, conso 60, out 0 due 1 kind 1 Ciment 50 kg | "
              "3 L2 x1 at 100.00: 100.00 + 19.00 = 119.00, conso 60, out 0 due 1 kind 1 Ciment 50 kg | "
              "1  x2 at 50.00: 100.00 + 9.00 = 109.00, conso 120, out 0 due 1 kind 1 Carreau 30x30");
    // The totals of the lines at 19 % and at 9 %; no stamp duty on a sale on credit.
    EXPECT_EQ(show(headerValue(inv, "TOTAL_HT_AVANT_REMISE")), "820.00");
    EXPECT_EQ(show(headerValue(inv, "TOTAL_HT")), "820.00");
    EXPECT_EQ(show(headerValue(inv, "TOTAL_TVA")), "145.80");
    EXPECT_EQ(show(headerValue(inv, "TOTAL_TTC")), "965.80");
    EXPECT_EQ(show(headerValue(inv, "TIMBRE")), "0.00");
    EXPECT_EQ(show(headerValue(inv, "TOTAL_FACTURE")), "965.80");

    // El Nour's free notes are invoiced: they keep the stock exit and hand the receivable over.
    for (int note : {401, 402}) {
        SCOPED_TRACE(note);
        EXPECT_EQ(headerValue(note, "FACTURE").toInt(), 1);
        EXPECT_EQ(headerValue(note, "ID_FACTURE").toLongLong(), *id);
        EXPECT_EQ(headerValue(note, "DESTOCKER").toInt(), 1);
        EXPECT_EQ(headerValue(note, "AJOUTER_CREANCE").toInt(), 0);
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM SORTIES WHERE ID_ENTETE = %1 AND (DESTOCKER <> 1 OR "
                                "AJOUTER_CREANCE <> 0)")
                            .arg(note)),
                  0);
    }
    // Atlas's note and the note held by invoice 450 are left as they were.
    for (int note : {403, 404}) {
        SCOPED_TRACE(note);
        EXPECT_EQ(headerValue(note, "ID_FACTURE").isNull(), note == 403);
        EXPECT_EQ(headerValue(note, "ID_FACTURE").toInt(), note == 404 ? 450 : 0);
        EXPECT_EQ(headerValue(note, "AJOUTER_CREANCE").toInt(), 1);
    }
    EXPECT_EQ(lotOut("L1"), outL1);
    EXPECT_EQ(lotOut("L2"), outL2);
    EXPECT_EQ(balance(1), owed);
    EXPECT_EQ(balance(2), owedAtlas);
    EXPECT_EQ(
        committedValue(QString("SELECT TOTAL_FACTURE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = %1").arg(*id))
            .value<Money>(),
        m("965.80"));
    EXPECT_EQ(list->documents().field("ID_ENT_SORT").asInt(), 401);

    // Deleting the invoice gives the notes their receivable back, and they can be invoiced again.
    list = openList(1);
    ASSERT_TRUE(list->documents().locate("ID_ENT_SORT", inv));
    list->documents().remove();
    EXPECT_EQ(balance(1), owed);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE ID_ENT_SORT IN (401, 402) AND FACTURE = 0 AND "
                    "ID_FACTURE IS NULL AND AJOUTER_CREANCE = 1"),
              2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SORTIES WHERE ID_ENTETE IN (401, 402) AND AJOUTER_CREANCE = 1"), 5);
    EXPECT_EQ(headerValue(404, "ID_FACTURE").toInt(), 450);
}

// A cash sale's invoice bears the stamp duty of its total, and the invoice is numbered in the series
// the company's sales use, as drawn.
TEST_F(LotMergeTest, TheInvoiceTakesThePaymentModeAndTheSalesSeries)
{
    struct Case
    {
        const char* name;
        int perDepot, depot, mode;
        const char* number;
    };
    // Invoice "7" is in depot 1.
    const Case cases[] = {
        {"per kind, on credit", 0, 1, 1, "8"},
        {"per depot, in cash", 1, 2, 2, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("UPDATE ENTETE_SORTIES SET ID_REGLEMENT = :M, ID_MAGAZIN = :DEP, FACTURE = 0, ID_FACTURE = NULL "
             "WHERE ID_ENT_SORT = 401",
             {{"M", c.mode}, {"DEP", c.depot}});
        dm->TR_VORTA.commitRetaining();
        setCompanySwitch("NUM_FACT_MAGAZIN", c.perDepot);
        ui.messages.clear();
        const auto id = merge({401}, 401);
        ASSERT_TRUE(id) << ui.messages.join(" | ").toStdString();
        EXPECT_EQ(headerValue(*id, "NUM_PIECE").toString(), c.number);
        const Money ttc = headerValue(*id, "TOTAL_TTC").value<Money>(),
                    stamp = headerValue(*id, "TIMBRE").value<Money>();
        EXPECT_EQ(ttc, m("466.00"));
        EXPECT_EQ(stamp.isZero(), c.mode == 1) << stamp.toString(2).toStdString();
        EXPECT_EQ(headerValue(*id, "TOTAL_FACTURE").value<Money>(), ttc + stamp);
        list.reset();
    }
}

// A note entered without taking its goods out of stock takes them out when it is invoiced, as far as
// its lot holds them: lot L3 has 5 bags.
TEST_F(LotMergeTest, ANoteThatLeftTheStockAloneTakesItOutWithinItsLot)
{
    vorta::test::StockDocuments(dm->TR_VORTA).inventory(3, 1, kYearStart, 5, m("500"), "L3");
    writeHeader(405, 2, "0015", QDate(2026, 3, 5), 1, 1);
    writeLine({4051, 405, 3, "L3", 1, "100", "19"});
    exec("UPDATE SORTIES SET DESTOCKER = 0 WHERE ID_ENTETE = 405");
    exec("UPDATE ENTETE_SORTIES SET DESTOCKER = 0 WHERE ID_ENT_SORT = 405");
    dm->TR_VORTA.commitRetaining();
    LotStockGuard guard(dm->TR_VORTA);
    struct Case
    {
        const char* name;
        double quantity;
        bool merged;
    };
    for (const Case c : {Case{"over the lot", 6, false}, Case{"within the lot", 4, true}}) {
        SCOPED_TRACE(c.name);
        exec("UPDATE SORTIES SET QUANTITE = :Q WHERE ID_SORTIE = 4051", {{"Q", c.quantity}});
        dm->TR_VORTA.commitRetaining();
        ui.messages.clear();
        const qint64 headers = count("SELECT COUNT(*) FROM ENTETE_SORTIES");
        EXPECT_EQ(merge({405}, 405, &guard).has_value(), c.merged) << ui.messages.join(" | ").toStdString();
        EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_SORTIES"), headers + (c.merged ? 1 : 0));
        EXPECT_EQ(lotOut("L3"), c.merged ? c.quantity : 0);
        if (c.merged) {
            EXPECT_EQ(ui.messages, QStringList{kInvoiced});
        } else {
            ASSERT_FALSE(ui.messages.isEmpty());
            EXPECT_TRUE(ui.messages.last().contains("Quantité insuffisante en stock"))
                << ui.messages.join(" | ").toStdString();
            EXPECT_EQ(headerValue(405, "FACTURE").toInt(), 0);
        }
        list.reset();
    }
}

// Whatever there is to merge, the list says it ended; with nothing to merge no invoice is made.
TEST_F(LotMergeTest, NothingToMergeMakesNoInvoiceAndEndsAsUsual)
{
    struct Case
    {
        const char* name;
        std::initializer_list<int> selected;
        int focused;
    };
    const Case cases[] = {
        {"nothing selected", {}, 401},
        {"the focused note invoiced already", {404, 401}, 404},
        {"only another customer's note", {403}, 401},
        {"only a note invoiced already", {404}, 401},
    };
    const qint64 headers = count("SELECT COUNT(*) FROM ENTETE_SORTIES");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        EXPECT_FALSE(merge(c.selected, c.focused));
        EXPECT_EQ(ui.messages, QStringList{kInvoiced});
        EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_SORTIES"), headers);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE AJOUTER_CREANCE = 0"), 0);
        list.reset();
    }
    // An empty period.
    ui.messages.clear();
    list = openList(2);
    data::Dataset& h = list->documents();
    h.close();
    h.setParam("D1", QDate(2026, 12, 1));
    h.open();
    EXPECT_FALSE(SalesConversions(*dm, ui, clock, login).deliveryNotesToInvoice({}, lotNotesMerge()));
    EXPECT_EQ(ui.messages, QStringList{kInvoiced});
}

// A failure half-way leaves neither an invoice nor a note that gave its receivable up, and says so
// instead of the closing message.
TEST_F(LotMergeTest, AFailureHalfWayLeavesNoHalfInvoice)
{
    exec("CREATE EXCEPTION TEST_REFUSED 'Bon 0011 refusé'");
    dm->TR_VORTA.commitRetaining();
    exec("CREATE TRIGGER TEST_REFUSE_401 FOR ENTETE_SORTIES BEFORE UPDATE AS BEGIN "
         "IF (NEW.ID_ENT_SORT = 401 AND NEW.FACTURE = 1 AND "
         "RDB$GET_CONTEXT('USER_SESSION', 'TEST_REFUSE') = '1') THEN EXCEPTION TEST_REFUSED; END");
    dm->TR_VORTA.commitRetaining();
    refuse("1");
    const qint64 headers = count("SELECT COUNT(*) FROM ENTETE_SORTIES"),
                 lines = count("SELECT COUNT(*) FROM SORTIES");
    const Money owed = balance(1);

    EXPECT_FALSE(merge({401, 402}, 401));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].startsWith("Transfert impossible : ")) << ui.messages[0].toStdString();
    EXPECT_TRUE(ui.messages[0].contains("Bon 0011 refusé")) << ui.messages[0].toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_SORTIES"), headers);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SORTIES"), lines);
    // 402 came first and was written before 401 failed: it is back as it was.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE ID_ENT_SORT IN (401, 402) AND FACTURE = 0 AND "
                    "ID_FACTURE IS NULL AND AJOUTER_CREANCE = 1"),
              2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SORTIES WHERE ID_ENTETE IN (401, 402) AND AJOUTER_CREANCE = 1"), 5);
    EXPECT_EQ(balance(1), owed);
    ASSERT_TRUE(list->documents().locate("ID_ENT_SORT", 402));
    EXPECT_EQ(list->documents().field("FACTURE").asInt(), 0);
    EXPECT_FALSE(list->documents().isEditing());
    // The number was not used up.
    refuse(QVariant());
    ui.messages.clear();
    list.reset();
    const auto id = merge({401, 402}, 401);
    ASSERT_TRUE(id);
    EXPECT_EQ(headerValue(*id, "NUM_PIECE").toString(), "8");
}

} // namespace vorta::sales::lots::test
