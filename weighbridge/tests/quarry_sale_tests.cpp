// The quarry sale's "Valider" on the test company: the document, its number, its line, the stock,
// the customer's balance and the settlement.
#include "core/report/report_project.h"
#include "core/testing/pdf_text.h"
#include "documents/document_numbering.h"
#include "sales/sales_schema.h"
#include "weighbridge/quarry_sale.h"
#include "weighbridge/ticket_print.h"
#include "weighbridge_fixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <future>

namespace vorta::weighbridge::test {
namespace {

// The expected amounts below all come from the one sale in load(). The net is 38500 - 14500 =
// 24000, which is sold as 24 units. At 850 that makes 20400 before tax, 1836 of tax (9 %) and
// 22236 in total. Changing a weight or a price in load() means reworking these figures in several
// tests.
class QuarrySaleTest : public WeighbridgeTest
{
protected:
    // The entry is complete enough to be saved as it stands, so a test changes just the field it
    // is about. Kind 2 is a delivery note and kind 1 an invoice.
    QuarrySaleEntry load(int kind = 2)
    {
        QuarrySaleEntry e;
        e.kind = kind;
        e.date = QDate(2026, 3, 10);
        e.truck = kTruck;
        e.driver = kDriver;
        e.customer = kCustomer;
        e.article = kCement;
        e.paymentMode = 1; // "A terme": no stamp duty
        e.tare = m("14500");
        e.gross = m("38500");
        // Earlier than the sale's own date, so a document dated from the tare would show up in the
        // DATETIME_PIECE check.
        e.tareDate = QDate(2026, 3, 1);
        e.unitPrice = m("850");
        e.transportUnitPrice = m("0.5");
        return e;
    }
    // A column name cannot be a bound parameter, so it is pasted into the statement and has to be
    // a literal from the test. The document's id is bound.
    QVariant header(qint64 id, const char* column)
    {
        return value(QStringLiteral("select %1 from ENTETE_SORTIES where ID_ENT_SORT = :ID")
                         .arg(QLatin1String(column)),
                     {{"ID", id}});
    }
};

TEST_F(QuarrySaleTest, LoadBecomesADeliveryNoteThatMovesStockAndBalance)
{
    // Stock and balance are read before the save because the test checks by how much they move,
    // not their absolute values.
    const double stockBefore = cementStock();
    const Money balanceBefore = customerBalance();
    QuarrySale sale(*dm, ui, clock, login);
    const QuarrySaveResult r = sale.save(load());
    ASSERT_TRUE(r.saved) << ui.messages.join("\n").toStdString();
    EXPECT_EQ(r.sale.number, "00001");
    // The number is read back from the stored row as well, so a number that was returned but not
    // kept would fail here.
    EXPECT_EQ(committed(QStringLiteral("select NUM_PIECE from ENTETE_SORTIES where ID_ENT_SORT = %1")
                            .arg(r.sale.document)),
              "00001")
        << "committed";
    EXPECT_EQ(header(r.sale.document, "NATURE_SORTIE").toInt(), 2);
    // 24 x 850 = 20400; the tax of 1836 brings it to 22236.
    EXPECT_EQ(moneyFromVariant(header(r.sale.document, "TOTAL_HT")), m("20400"));
    EXPECT_EQ(moneyFromVariant(header(r.sale.document, "TOTAL_TVA")), m("1836"));
    EXPECT_EQ(moneyFromVariant(header(r.sale.document, "TOTAL_FACTURE")), m("22236"));
    EXPECT_EQ(moneyFromVariant(header(r.sale.document, "TARE")), m("14500"));
    EXPECT_EQ(moneyFromVariant(header(r.sale.document, "BRUTE")), m("38500"));
    // Transport is 24 x 0.5 = 12. It stays out of TOTAL_FACTURE, which is 20400 + 1836 exactly.
    EXPECT_EQ(moneyFromVariant(header(r.sale.document, "MONTANT_TR")), m("12"));
    EXPECT_DOUBLE_EQ(header(r.sale.document, "QTE_TR").toDouble(), 24.0);
    EXPECT_EQ(header(r.sale.document, "MATRICULE").toString(), "12345-120-19");
    EXPECT_EQ(header(r.sale.document, "ID_FOUR_TR").toInt(), kSupplier);
    EXPECT_EQ(header(r.sale.document, "CHAUFFEUR").toString(), "Karim");
    EXPECT_EQ(header(r.sale.document, "LOCKED").toInt(), 1);
    EXPECT_EQ(header(r.sale.document, "REGLEE").toInt(), 0);
    // load() gives a day without a time, so the 09:30:15 stored here does not come from the entry.
    EXPECT_EQ(header(r.sale.document, "DATETIME_PIECE").toDateTime(),
              QDateTime(QDate(2026, 3, 10), QTime(9, 30, 15)));
    EXPECT_DOUBLE_EQ(
        value("select QUANTITE from SORTIES where ID_ENTETE = :ID", {{"ID", r.sale.document}}).toDouble(),
        24.0);
    // Stock falls by the quantity sold, 24, and not by the 24000 of the weighing.
    EXPECT_DOUBLE_EQ(cementStock(), stockBefore - 24);
    EXPECT_EQ(customerBalance(), balanceBefore + m("22236"));
    // The document keeps the balance before and after itself; their difference has to equal its
    // own total.
    EXPECT_EQ(moneyFromVariant(header(r.sale.document, "SOLDE_FIN")) -
                  moneyFromVariant(header(r.sale.document, "SOLDE_ANT")),
              m("22236"));
    EXPECT_EQ(value("select count(*) from REGL_TIERS").toInt(), 0) << "nothing collected, no settlement";
}

// Each kind counts on from its own last number. The invoices go from 00002 to 00003 and then
// 00004, and the delivery note saved between them takes 00008 after 00007 without disturbing them.
TEST_F(QuarrySaleTest, NumberedInTheSeriesOfTheKindSaved)
{
    // Seven delivery notes and two invoices already.
    exec("insert into ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE) values (1, 2, "
         "'00007', "
         "'2026-03-01')");
    exec("insert into ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE) values (2, 1, "
         "'00002', "
         "'2026-03-01')");
    // Makes the seeded documents permanent before the sales draw their numbers, while the
    // transaction stays usable.
    dm->TR_VORTA.commitRetaining();
    struct Case
    {
        int kind;
        const char* number;
    } cases[] = {{1, "00003"}, {2, "00008"}, {1, "00004"}};
    // The cases share one database and build on each other: the third expects 00004 because the
    // first has taken 00003. Their order matters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QuarrySale sale(*dm, ui, clock, login);
        const QuarrySaveResult r = sale.save(load(c.kind));
        ASSERT_TRUE(r.saved);
        EXPECT_EQ(r.sale.number, c.number);
        EXPECT_EQ(header(r.sale.document, "NATURE_SORTIE").toInt(), c.kind);
    }
}

TEST_F(QuarrySaleTest, NumberThatCannotBeDrawnStopsTheSave)
{
    // Another workstation holds the delivery notes' series and does not commit.
    auto other = vorta::test::openDataModule(copies);
    other->PARAMETRES().open();
    // The number is drawn on a second connection and left uncommitted until the rollback at the
    // end of the test, so the save below meets a series that is still held.
    documents::drawDocumentNumber(*other, sales::salesSchema(), 2, 1);
    QuarrySale sale(*dm, ui, clock, login);
    const QuarrySaveResult r = sale.save(load());
    EXPECT_FALSE(r.saved);
    // An assertion rather than an expectation, since last() must not be called on an empty list.
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.messages.last().startsWith(
        QString::fromUtf8("Le bon n'a pas été enregistré : Numérotation impossible")))
        << ui.messages.last().toStdString();
    // Neither the header nor the line may be left behind when the number fails.
    EXPECT_EQ(value("select count(*) from ENTETE_SORTIES").toInt(), 0);
    EXPECT_EQ(value("select count(*) from SORTIES").toInt(), 0);
    other->TR_VORTA.rollback();
}

// The same sale with 20000 received on the spot. It must produce a settlement tied to the
// document, and the customer then owes just the remainder.
TEST_F(QuarrySaleTest, CollectedAmountWritesTheCustomerSettlement)
{
    // Gives load()'s payment mode an account, so the save has no need to ask for one.
    exec("update REGLEMENTS set ID_COMPTE = 1 where ID_REGLEMENT = 1");
    dm->TR_VORTA.commitRetaining();
    const Money balanceBefore = customerBalance();
    QuarrySaleEntry e = load();
    e.collected = m("20000");
    QuarrySale sale(*dm, ui, clock, login);
    const QuarrySaveResult r = sale.save(e);
    ASSERT_TRUE(r.saved) << ui.messages.join("\n").toStdString();
    // Checked before the optional is dereferenced on the next line.
    ASSERT_TRUE(r.settlement);
    const QVariantMap id{{"ID", *r.settlement}};
    EXPECT_EQ(value("select TYPE_REGT from REGL_TIERS where ID_REGL = :ID", id).toInt(), 1);
    EXPECT_EQ(money("select MONTANT from REGL_TIERS where ID_REGL = :ID", id), m("20000"));
    EXPECT_EQ(value("select LIBELLE from REGL_TIERS where ID_REGL = :ID", id).toString(),
              QString::fromUtf8("BL N° : 00001"));
    EXPECT_EQ(value("select ID_CPTE from REGL_TIERS where ID_REGL = :ID", id).toInt(), 1);
    // The settlement points back to the document it pays.
    EXPECT_EQ(value("select ID_ENTET_PIECE from REGL_TIERS where ID_REGL = :ID", id).toLongLong(),
              r.sale.document);
    // The flag is set although 22236 - 20000 = 2236 is still owed, so it does not mean paid in
    // full.
    EXPECT_EQ(header(r.sale.document, "REGLEE").toInt(), 1);
    EXPECT_EQ(moneyFromVariant(header(r.sale.document, "ENCAISSE")), m("20000"));
    // The balance rises by the invoice total less what was collected, 2236 in all.
    EXPECT_EQ(customerBalance(), balanceBefore + m("22236") - m("20000"));
}

TEST_F(QuarrySaleTest, CollectedAmountWithoutAnAccountAsksForOne)
{
    // Without an account on the payment mode, the save turns to the function passed as the last
    // constructor argument.
    exec("update REGLEMENTS set ID_COMPTE = null where ID_REGLEMENT = 1");
    dm->TR_VORTA.commitRetaining();
    QuarrySaleEntry e = load();
    e.collected = m("100");
    {
        // An empty optional stands for a user who picks no account. The save must then give up
        // before writing the document, not just the settlement.
        QuarrySale sale(*dm, ui, clock, login, [] { return std::nullopt; });
        EXPECT_FALSE(sale.save(e).saved);
        EXPECT_EQ(value("select count(*) from ENTETE_SORTIES").toInt(), 0) << "no account chosen: nothing";
    }
    // The same entry again, this time with account 1 chosen; that choice must end up in the
    // settlement.
    QuarrySale sale(*dm, ui, clock, login, [] { return std::optional<int>(1); });
    const QuarrySaveResult r = sale.save(e);
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(value("select ID_CPTE from REGL_TIERS where ID_REGL = :ID", {{"ID", *r.settlement}}).toInt(),
              1);
}

// The duty is taken on the total with tax: 1 % of 22236 is 222.36, where 1 % of the 20400 before
// tax would give 204. It is then added to the total, 22236 + 222.36 = 22458.36.
TEST_F(QuarrySaleTest, StampDutyOnTheAmountTheDocumentStores)
{
    QuarrySaleEntry e = load();
    e.paymentMode = 2; // "Espèces": 1 % from 5.00 to 2 500.00
    QuarrySale sale(*dm, ui, clock, login);
    const QuarrySaveResult r = sale.save(e);
    ASSERT_TRUE(r.saved);
    EXPECT_EQ(moneyFromVariant(header(r.sale.document, "TIMBRE")), m("222.36"));
    EXPECT_EQ(moneyFromVariant(header(r.sale.document, "TOTAL_FACTURE")), m("22458.36"));
}

// Each case spoils one thing in a valid entry, so the message and the box to focus can come from
// that fault alone.
TEST_F(QuarrySaleTest, RefusalsWriteNothing)
{
    struct Case
    {
        const char* name;
        std::function<void(QuarrySaleEntry&)> change;
        const char* message;
        QuarryBox focus;
    } cases[] = {
        {"no truck", [](QuarrySaleEntry& e) { e.truck = {}; }, quarry_texts::kTruckRequired,
         QuarryBox::Truck},
        {"no customer", [](QuarrySaleEntry& e) { e.customer = {}; }, quarry_texts::kCustomerRequired,
         QuarryBox::Customer},
        {"no product", [](QuarrySaleEntry& e) { e.article = {}; }, quarry_texts::kProductRequired,
         QuarryBox::Product},
        {"purchases", [](QuarrySaleEntry& e) { e.purchases = true; }, quarry_texts::kPurchasesNotSaved,
         QuarryBox::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuarrySaleEntry e = load();
        c.change(e);
        // The messages pile up across cases, and the comparison below is with the whole list:
        // exactly one message per refusal.
        ui.messages.clear();
        QuarrySale sale(*dm, ui, clock, login);
        const QuarrySaveResult r = sale.save(e);
        EXPECT_FALSE(r.saved);
        EXPECT_EQ(r.focus, c.focus);
        EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(value("select count(*) from ENTETE_SORTIES").toInt(), 0);
    }
}

// A truck recorded with a registration longer than the delivery note keeps: told by the truck box, in
// French, with nothing written.
TEST_F(QuarrySaleTest, ARegistrationLongerThanTheNoteKeepsIsTold)
{
    // 37 characters, five more than the 32 the message names as the limit.
    const QString registration = QStringLiteral("00123-116-19 REMORQUE 00456-116-19 AB");
    exec(QStringLiteral("update CAMION set MATRICULE = '%1' where ID_CAMION = %2")
             .arg(registration)
             .arg(kTruck));
    ui.messages.clear();
    QuarrySale sale(*dm, ui, clock, login);
    const QuarrySaveResult r = sale.save(load());
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.focus, QuarryBox::Truck);
    EXPECT_EQ(
        ui.messages,
        QStringList{QStringLiteral("Matricule du camion : « %1 » a %2 caractères, la zone en accepte 32 sur "
                                   "le bon de livraison. Raccourcissez-le dans la fiche du camion.")
                        .arg(registration)
                        .arg(registration.size())});
    EXPECT_EQ(value("select count(*) from ENTETE_SORTIES").toInt(), 0);
}

// The same sale is printed for two types of customer. The net weight must appear on both tickets,
// the total just for type 1.
TEST_F(QuarrySaleTest, TicketShowsTheNetAndTheTotalOfCustomersWhoSeeIt)
{
    dm->DOSSIERS().open();
    const report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath(QStringLiteral("reports")));
    QTemporaryDir dir;
    struct Case
    {
        int typeTier;
        bool total;
    } cases[] = {{1, true}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeTier);
        exec("update CLIENTS set TYPE_TIER = :T where ID_CLIENT = :ID",
             {{"T", c.typeTier}, {"ID", kCustomer}});
        QuarrySale sale(*dm, ui, clock, login);
        const QuarrySaveResult r = sale.save(load());
        ASSERT_TRUE(r.saved);
        // The type is part of the name, so the second ticket does not overwrite the first.
        const QString pdf = dir.filePath(QStringLiteral("ticket%1.pdf").arg(c.typeTier));
        quarryTicket(*dm, project, r.sale.document).writePdf(pdf);
        // Runs of whitespace become single blanks, so the expected phrases match whatever gaps the
        // layout leaves between words.
        const QString text = vorta::test::pdfText(pdf).simplified();
        EXPECT_TRUE(text.contains("Poids net : 24 000")) << text.toStdString();
        EXPECT_TRUE(text.contains("12345-120-19"));
        EXPECT_TRUE(text.contains("10/03/2026 - 09:30"));
        // The spaced letters of "T O T A L" come back joined from the PDF.
        EXPECT_EQ(text.contains("TOTAL: 22 236.00 DA"), c.total) << text.toStdString();
    }
}

// No sale is saved here: the ticket is built from the values in the structure alone.
TEST_F(QuarrySaleTest, FreeTicketPrintsTheWeighingAsItStands)
{
    dm->DOSSIERS().open();
    const report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath(QStringLiteral("reports")));
    QTemporaryDir dir;
    FreeTicket t;
    // For a purchase the other party is printed as "Fournisseur".
    t.purchase = true;
    t.party = QStringLiteral("SARL Sable");
    t.registration = QStringLiteral("12345-120-19");
    t.product = QStringLiteral("Gravier 15/25");
    t.gross = 38500;
    t.tare = 14500;
    // The net is a field of its own, filled in by the caller: 38500 - 14500 = 24000.
    t.net = 24000;
    t.moment = QDateTime(QDate(2026, 3, 10), QTime(9, 30));
    const QString pdf = dir.filePath(QStringLiteral("libre.pdf"));
    freeTicket(*dm, project, t).writePdf(pdf);
    const QString text = vorta::test::pdfText(pdf).simplified();
    for (const char* expected :
         {"Fournisseur : SARL Sable", "Camion : 12345-120-19", "Produit : Gravier 15/25",
          "Poids brut : 38 500 Kg", "Tare : 14 500 Kg", "Poids net : 24 000 Kg"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

} // namespace
} // namespace vorta::weighbridge::test
