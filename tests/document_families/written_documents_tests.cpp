// A document made from another one (a weighed load, a ticket, the transfers into a depot) is the same
// document as the one a clerk enters by hand with the same customer, articles, quantities, prices and
// payment mode: numbered in the same series, with the same totals, stamp duty and net, and moving the
// customer's balance and the depot's stock alike. One case per writer of the documents writer.
#include "core/procedures/balances.h"
#include "core/stock/stock_procedures.h"
#include "documents/document_numbering.h"
#include "documents/document_writer.h"
#include "purchases/purchase_entry.h"
#include "purchases/purchase_list.h"
#include "purchases/purchase_schema.h"
#include "purchases/supplier_workbook_import.h"
#include "sales/proformas/proforma_conversion.h"
#include "sales/proformas/proforma_entry.h"
#include "sales/proformas/proforma_list.h"
#include "sales/sales_entry.h"
#include "sales/sales_list.h"
#include "sales/sales_schema.h"
#include "sales/save_sales_document.h"
#include "stock/transfer_conversion.h"
#include "tests/document_families/family_fixture.h"
#include "weighbridge/quarry_sale.h"
#include "weighbridge/ticket_transfer.h"

namespace vorta::test::families {

namespace {

constexpr int kCustomer = 1;
constexpr int kSupplier = 10;
constexpr int kCement = 3; // 9 % VAT, 50 in depot 1 at 500.00
const QDate kDay(2026, 3, 14);

struct HandLine
{
    int article = 0;
    double quantity = 0;
    Money price;
    Money vatRate; // as the grid's article picker fills it
};

class WrittenEqualsEntered;

// What the written document and the one entered by hand must share.
struct WrittenCase
{
    const char* name;
    const documents::DocumentSchema& (*schema)();
    int kind;  // the kind of both
    int depot; // where both are numbered and take their stock
    int mode;  // the payment mode the hand entry chooses (the writer's own source decides its)
    std::vector<HandLine> lines;
    // Stores the source the document is made from.
    std::function<void(FamilyFixture&)> source;
    // Writes the document from its source; its ID_ENT_SORT.
    std::function<qint64(FamilyFixture&)> write;
    // Enters the same document by hand; its key.
    QVariant (*enter)(WrittenEqualsEntered&, const WrittenCase&);
    // The written document takes no stock (its source moved it): the hand-entered one is entered so too.
    bool movesNoStock = false;
    // The number the source gives the written document; null: the first of its series.
    const char* givenNumber = nullptr;
};

// The header's figures of a family, and its net.
QStringList figuresOf(const documents::DocumentSchema& schema)
{
    const documents::DocumentTotals& t = schema.totals;
    return {t.ht, t.vat, t.ttc, t.stamp, t.net};
}

void PrintTo(const WrittenCase& c, std::ostream* os)
{
    *os << c.name;
}

void addTruck(FamilyFixture& f)
{
    f.exec("INSERT INTO CAMION (ID_CAMION, MATRICULE, TARE) VALUES (1, '123-456-19', 14500)");
}

qint64 quarrySale(FamilyFixture& f)
{
    weighbridge::QuarrySaleEntry e;
    e.kind = 2;
    e.date = kDay;
    e.truck = 1;
    e.customer = kCustomer;
    e.article = kCement;
    e.paymentMode = 2; // "Espèces": stamp duty
    e.tare = Money::fromInt(14500);
    e.gross = Money::fromInt(38500);
    e.unitPrice = Money::fromInt(850);
    const weighbridge::QuarrySaveResult r =
        weighbridge::QuarrySale(*f.dm, f.ui, f.clock, {QStringLiteral("ALI"), 7}).save(e);
    EXPECT_TRUE(r.saved) << f.ui.messages.join(" | ").toStdString();
    return r.sale.document;
}

void storeTicket(FamilyFixture& f)
{
    addTruck(f);
    // A sale's ticket of 24 t of cement at 850.00; the company's default payment mode ("Espèces").
    f.exec(
        "INSERT INTO BULLETIN_PESEES (ID_BUL, NUM_BUL, LOCKED, ID_CAMION, ID_CLIENT, ID_ARTICLE, TARE, "
        "BRUTE, "
        "NET, P_U, PR_TR, DATE_TARE, DATE_BRUTE, IS_PU_FORFAIT, IS_PU_TR_FORFAIT, IS_TRANSERED, ACHAT_VENTE) "
        "VALUES (1, '00001', 1, 1, 1, 3, 14500, 38500, 24000, 850, 0, :T, :B, 0, 0, 0, 1)",
        {{"T", QDateTime(kDay, QTime(8, 0))}, {"B", QDateTime(kDay, QTime(10, 0))}});
}

qint64 ticketToNote(FamilyFixture& f)
{
    const auto r = weighbridge::TicketTransfer(*f.dm, f.ui, f.clock, {QStringLiteral("ALI"), 7}, 1000)
                       .transfer(1, QDate(2026, 3, 1));
    EXPECT_TRUE(r) << f.ui.messages.join(" | ").toStdString();
    return r ? r->document : 0;
}

void storeTransfer(FamilyFixture& f)
{
    // 10 bags of cement moved to depot 2 at 500.00; the note bills them at that cost.
    StockDocuments(f.dm->TR_VORTA).transfer({"1", QDate(2026, 3, 2), kCement, 1, 2, 10, Money::fromInt(500)});
    f.exec("UPDATE LIGNES_TRANSFERT SET HT = QUANTITE * PAMP, ID_UNITE = 2");
}

void storePurchaseTicket(FamilyFixture& f)
{
    addTruck(f);
    f.exec("UPDATE PARAMETRES SET ID_DEPOT_ACHAT = 1");
    f.dm->PARAMETRES().close();
    f.dm->PARAMETRES().open();
    // A purchase's ticket of 24 t of cement at 850.00 from the clay supplier.
    f.exec(
        "INSERT INTO BULLETIN_PESEES (ID_BUL, NUM_BUL, LOCKED, ID_CAMION, ID_CLIENT, ID_ARTICLE, TARE, "
        "BRUTE, "
        "NET, P_U, PR_TR, DATE_TARE, DATE_BRUTE, IS_PU_FORFAIT, IS_PU_TR_FORFAIT, IS_TRANSERED, ACHAT_VENTE) "
        "VALUES (1, '00001', 1, 1, 10, 3, 14500, 38500, 24000, 850, 0, :T, :B, 0, 0, 0, 0)",
        {{"T", QDateTime(kDay, QTime(8, 0))}, {"B", QDateTime(kDay, QTime(10, 0))}});
}

// A proforma of 24 bags of cement at 850.00 paid in cash, entered as its entry screen does.
void storeProforma(FamilyFixture& f)
{
    data::Dataset& h = f.dm->ds("ENTET_PROFORMA");
    h.close();
    h.setSqlLine(1, "WHERE DATE_FACT is not null");
    h.open();
    sales::ProformaList list(*f.dm, f.ui, f.clock, f.scaleFolder.path());
    list.add([&] {
        sales::ProformaEntry e(*f.dm, f.ui);
        h.field("ID_CLIENT").setValue(kCustomer);
        h.field("ID_REGLEMENT").setValue(2);
        ASSERT_TRUE(e.gridEnter().ok);
        ASSERT_TRUE(e.pickByRef("CIM", Money::fromInt(850)));
        f.dm->ds("LIGNES_PROFORMA").field("QTE").setValue(24.0);
        e.lineDone();
        e.gridExit();
        e.paymentModeExit();
        ASSERT_TRUE(e.validate()) << f.ui.messages.join(" | ").toStdString();
    });
    f.dm->TR_VORTA.commitRetaining();
    h.close();
    h.open();
    ASSERT_FALSE(h.isEmpty());
}

qint64 proformaToNote(FamilyFixture& f)
{
    const auto note =
        sales::ProformaConversion(*f.dm, f.ui, f.clock, {QStringLiteral("ALI"), 7}, nullptr).toDeliveryNote();
    EXPECT_TRUE(note) << f.ui.messages.join(" | ").toStdString();
    return note.value_or(0);
}

void noSource(FamilyFixture&) {}

// A supplier's workbook of one transport row: 24 bags of cement at 850.00, file 7, on credit.
qint64 workbookToPurchase(FamilyFixture& f)
{
    excel::Sheet sheet;
    sheet.name = QStringLiteral("Feuil1");
    sheet.rows << excel::SheetRow(QVariantList{QStringLiteral("titre")});
    const double ht = 24 * 850.0;
    sheet.rows << excel::SheetRow(QVariantList{
        "7", "W-1", kDay, "F0001", 1.0, "123-456-19", "Karim", "A terme", QString::fromUtf8("Dépôt central"),
        "CIM", QVariant(), 24.0, 850.0, ht, ht * 0.09, ht * 1.09, 0.0, 3.0, 2026.0});
    purchases::SupplierWorkbookRequest request;
    request.kind = 2;
    request.today = kDay;
    request.userName = QStringLiteral("ALI");
    const purchases::SupplierWorkbookResult r = purchases::importSupplierSheet(*f.dm, sheet, request);
    EXPECT_EQ(r.documents, 1) << r.summary().toStdString();
    return db::selectValue(f.dm->TR_VORTA, QStringLiteral("SELECT MAX(ID_ENT_ENT) FROM ENTETE_ENTREES"))
        .toLongLong();
}

qint64 transfersToNote(FamilyFixture& f)
{
    // The payment mode the list stands on: "A terme".
    f.dm->ds("REGLEMENTS").open();
    f.dm->ds("REGLEMENTS").locate("ID_REGLEMENT", 1);
    const auto note =
        stock::TransferConversion(*f.dm, f.ui, f.clock)
            .toDeliveryNote({QDate(2026, 3, 1), QDate(2026, 3, 31), 2, "ALI"}, [] { return 1; });
    EXPECT_TRUE(note) << f.ui.messages.join(" | ").toStdString();
    return note.value_or(0);
}

class WrittenEqualsEntered : public FamilyFixture, public ::testing::WithParamInterface<WrittenCase>
{
public:
    // "Ajouter" on the sales list of the case's kind, the customer, depot and payment mode, the lines,
    // "Valider", as a clerk does it; the new ID_ENT_SORT.
    QVariant enterSale(const WrittenCase& c)
    {
        data::Dataset& clients = dm->CLIENTS();
        clients.close();
        clients.setSqlLine(1, "WHERE ((CLIENT = :C) or (MIXTE = 1)) AND(ID_CLIENT>0)");
        clients.setParam("C", 1);
        clients.open();
        sales::openExitDocuments(*dm, c.kind, QDate(2026, 1, 1), QDate(2026, 12, 31));
        const sales::SalesLogin login{QStringLiteral("ALI"), 7};
        sales::SalesList list(*dm, ui, clock, login, {c.kind, scaleFolder.path()});
        QVariant id;
        list.add([&](const sales::EntryRequest& r) {
            sales::EntryOptions o;
            o.kind = r.kind;
            o.inserted = r.inserted;
            sales::SalesEntry e(*dm, ui, clock, login, o);
            e.show();
            data::Dataset& h = dm->ENTET_SORTIES();
            h.field("DATE_PIECE").setValue(kDay);
            ASSERT_TRUE(e.dateExit().ok);
            h.field("ID_CLIENT").setValue(kCustomer);
            e.customerExit();
            h.field("ID_MAGAZIN").setValue(c.depot);
            e.depotExit();
            h.field("ID_REGLEMENT").setValue(c.mode);
            if (c.movesNoStock)
                h.field("DESTOCKER").setValue(0);
            ASSERT_TRUE(e.gridEnter().ok);
            data::Dataset& s = dm->SORTIES();
            for (size_t i = 0; i < c.lines.size(); ++i) {
                if (i > 0) {
                    s.post();
                    s.append();
                }
                if (!s.isEditing())
                    s.append();
                s.field("ID_ARTICLE").setValue(c.lines[i].article);
                s.field("TAUX_TVA").set(c.lines[i].vatRate);
                s.field("QUANTITE").setValue(c.lines[i].quantity);
                s.field("P_U_A_REM").set(c.lines[i].price);
                if (c.movesNoStock)
                    s.field("DESTOCKER").setValue(0);
            }
            ASSERT_TRUE(e.gridExit());
            ASSERT_TRUE(e.save()) << ui.messages.join(" | ").toStdString();
            id = h.field("ID_ENT_SORT").value();
            e.close();
        });
        return id;
    }

    // "Ajouter" on the purchases list of the case's kind, the supplier, its invoice number, the depot and
    // payment mode, the lines, "Valider"; the new ID_ENT_ENT.
    QVariant enterPurchase(const WrittenCase& c)
    {
        data::Dataset& h = dm->ENTET_ENTREES();
        h.close();
        h.setParam("NATURE_ENTREE", c.kind);
        h.setParam("D1", QDate(2026, 1, 1));
        h.setParam("D2", QDate(2026, 12, 31));
        h.open();
        for (const char* name : {"REGLEMENTS", "UNITES", "DEVISES"})
            dm->ds(name).open();
        purchases::PurchaseList list(*dm, ui, clock, c.kind, documents::ListUser{7, false});
        QVariant id;
        list.add([&] {
            purchases::PurchaseEntry entry(*dm, ui, clock, nullptr, true);
            if (!h.isEditing())
                h.edit();
            h.field("DATE_FACT").setValue(kDay);
            h.field("ID_FOURN").setValue(kSupplier);
            h.field("NUM_FACT").setValue("F-1");
            h.field("ID_MAGAZIN").setValue(c.depot);
            h.field("ID_REGLEMENT").setValue(c.mode);
            ASSERT_TRUE(entry.supplierExit().ok);
            ASSERT_TRUE(entry.gridEnter().ok);
            data::Dataset& s = dm->ENTREES();
            for (const HandLine& l : c.lines) {
                if (!s.isEditing())
                    s.append();
                s.field("ID_ARTICLE").setValue(l.article);
                s.field("QUANTITE").setValue(l.quantity);
                s.field("P_U_DA_AV_REM").set(l.price);
                entry.lineDone(false);
            }
            entry.gridExit();
            ASSERT_TRUE(entry.paymentModeExit().ok);
            ASSERT_TRUE(entry.save()) << ui.messages.join(" | ").toStdString();
            id = h.field("ID_ENT_ENT").value();
        });
        return id;
    }

    QVariant header(const QVariant& id, const QString& column)
    {
        const documents::DocumentSchema& schema = GetParam().schema();
        return db::selectValue(
            dm->TR_VORTA,
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ID").arg(column, schema.headerTable, schema.key),
            {{"ID", id}});
    }
    // The third party's balance: the customer's, or the supplier's for a purchase.
    Money balance()
    {
        if (GetParam().schema().headerTable == "ENTETE_ENTREES")
            return procedures::supplierBalance(dm->TR_VORTA, kSupplier, QDate(2026, 12, 31));
        return procedures::customerBalance(dm->TR_VORTA, kCustomer, QDate(2026, 1, 1), QDate(2026, 12, 31));
    }
    double stockOf(const WrittenCase& c)
    {
        return stock::stockAt(dm->TR_VORTA, c.lines.front().article, c.depot, QDate(2026, 12, 31));
    }
};

QVariant enterSale(WrittenEqualsEntered& f, const WrittenCase& c)
{
    return f.enterSale(c);
}

QVariant enterPurchase(WrittenEqualsEntered& f, const WrittenCase& c)
{
    return f.enterPurchase(c);
}

const Money kNine = Money::fromInt(9);

const WrittenCase kWrittenCases[] = {
    {"QuarrySale",
     sales::salesSchema,
     2,
     1,
     2,
     {{kCement, 24, Money::fromInt(850), kNine}},
     addTruck,
     quarrySale,
     enterSale},
    {"TicketToDeliveryNote",
     sales::salesSchema,
     2,
     1,
     2,
     {{kCement, 24, Money::fromInt(850), kNine}},
     storeTicket,
     ticketToNote,
     enterSale},
    {"TicketToPurchaseReceipt",
     purchases::purchaseSchema,
     2,
     1,
     2,
     {{kCement, 24, Money::fromInt(850), kNine}},
     storePurchaseTicket,
     ticketToNote,
     enterPurchase},
    {"ProformaToDeliveryNote",
     sales::salesSchema,
     2,
     1,
     2,
     {{kCement, 24, Money::fromInt(850), kNine}},
     storeProforma,
     proformaToNote,
     enterSale},
    {"SupplierWorkbookToPurchase",
     purchases::purchaseSchema,
     2,
     1,
     1,
     {{kCement, 24, Money::fromInt(850), kNine}},
     noSource,
     workbookToPurchase,
     enterPurchase,
     false,
     "7"},
    {"TransfersToDeliveryNote",
     sales::salesSchema,
     2,
     2,
     1,
     {{kCement, 10, Money::fromInt(500), kNine}},
     storeTransfer,
     transfersToNote,
     enterSale,
     true},
};

std::string shown(Money m)
{
    return m.toString(2).toStdString();
}

std::string caseName(const ::testing::TestParamInfo<WrittenCase>& info)
{
    return info.param.name;
}

} // namespace

// The written document, then the same one entered by hand: consecutive numbers of one series, the same
// totals, duty and net, and the same moves of the customer's balance and of the depot's stock.
TEST_P(WrittenEqualsEntered, TheSameDocumentEnteredByHand)
{
    const WrittenCase& c = GetParam();
    c.source(*this);
    dm->TR_VORTA.commitRetaining();
    const Money balanceBefore = balance();
    const double stockBefore = stockOf(c);
    const qint64 written = c.write(*this);
    ASSERT_GT(written, 0);
    const Money balanceWritten = balance();
    const double stockWritten = stockOf(c);

    const QVariant entered = c.enter(*this, c);
    ASSERT_TRUE(entered.isValid()) << ui.messages.join(" | ").toStdString();
    const Money balanceEntered = balance();
    const double stockEntered = stockOf(c);

    const documents::DocumentSchema& schema = c.schema();
    EXPECT_EQ(header(written, schema.kind).toInt(), c.kind);
    EXPECT_EQ(header(entered, schema.kind).toInt(), c.kind);
    const QString first =
        c.givenNumber ? QString::fromLatin1(c.givenNumber) : documents::numberText(schema.numbering, 1);
    EXPECT_EQ(header(written, schema.number).toString(), first);
    EXPECT_EQ(header(entered, schema.number).toString(),
              documents::numberText(schema.numbering, first.toLongLong() + 1));
    for (const QString& column : figuresOf(schema)) {
        SCOPED_TRACE(column.toStdString());
        EXPECT_EQ(shown(moneyFromVariant(header(written, column))),
                  shown(moneyFromVariant(header(entered, column))));
    }
    const Money net = moneyFromVariant(header(written, schema.totals.net));
    EXPECT_NE(net, Money());
    EXPECT_EQ(header(written, schema.date).toDate(), kDay);
    if (!schema.moment.isEmpty())
        EXPECT_EQ(header(written, schema.moment).toDateTime().date(), kDay);
    // A customer owes the net of a sale, the company owes a supplier the net of a purchase.
    EXPECT_EQ(shown(balanceWritten - balanceBefore), shown(balanceEntered - balanceWritten));
    EXPECT_EQ(shown((balanceWritten - balanceBefore).abs()), shown(net));
    EXPECT_DOUBLE_EQ(stockWritten - stockBefore, stockEntered - stockWritten);
}

INSTANTIATE_TEST_SUITE_P(Writers, WrittenEqualsEntered, ::testing::ValuesIn(kWrittenCases), caseName);

// A sale under VAT franchise bears no VAT, written or saved: the writer and the sales save total it by
// one rule, the waived VAT kept in FRANCHISE.
TEST_F(FamilyFixture, AnExemptSaleIsTotalledAlikeWrittenOrSaved)
{
    const documents::DocumentSchema& schema = sales::salesSchema();
    documents::DocumentWriter writer(*dm, schema, clock, &ui);
    qint64 key = 0;
    writer.write([&] {
        documents::HeaderToWrite h;
        h.kind = 2;
        h.date = kDay;
        h.depot = 1;
        h.columns = {
            {"ID_CLIENT", kCustomer}, {"ID_MAGAZIN", 1},      {"ID_REGLEMENT", 2}, {"IS_FRANCHISE", 1},
            {"DESTOCKER", 0},         {"AJOUTER_CREANCE", 1}, {"F_POSE", 0},       {"REFACTION", 0}};
        key = writer.insertHeader(h).key;
        writer.insertLine(key, {{"ID_ARTICLE", kCement},
                                {"QUANTITE", 2.0},
                                {"DESTOCKER", 0},
                                {"DATE_PIECE", kDay},
                                {"HT_AVANT_REMISE", QVariant::fromValue(Money::fromInt(1000))},
                                {"HT", QVariant::fromValue(Money::fromInt(1000))},
                                {"TVA", QVariant::fromValue(Money::fromInt(90))}});
        writer.writeTotals(key);
    });
    const QStringList figures{"TOTAL_HT", "TOTAL_TVA", "TOTAL_TTC", "FRANCHISE", "TIMBRE", "TOTAL_FACTURE"};
    const auto stored = [&] {
        std::vector<std::string> out;
        for (const QString& column : figures)
            out.push_back(shown(moneyFromVariant(db::selectValue(
                dm->TR_VORTA, "SELECT " + column + " FROM " + schema.headerTable + " WHERE ID_ENT_SORT = :ID",
                {{"ID", key}}))));
        return out;
    };
    const std::vector<std::string> written = stored();
    EXPECT_EQ(written[0], shown(Money::fromInt(1000)));
    EXPECT_EQ(written[1], shown(Money()));
    EXPECT_EQ(written[2], shown(Money::fromInt(1000)));
    EXPECT_EQ(written[3], shown(Money::fromInt(-90)));
    EXPECT_NE(written[4], shown(Money())); // "Espèces" bears the duty

    // The entry's save totals the same stored document by the same rule.
    sales::openExitDocuments(*dm, 2, QDate(2026, 1, 1), QDate(2026, 12, 31));
    data::Dataset& h = dm->ENTET_SORTIES();
    ASSERT_TRUE(h.locate("ID_ENT_SORT", key));
    h.edit();
    sales::SaveSalesDocument(*dm, ui, clock, {QStringLiteral("ALI"), 7}, nullptr).headerTotals();
    h.post();
    EXPECT_EQ(stored(), written);
}

} // namespace vorta::test::families
