// Delivery notes, vouchers, the fiscal invoice, the Arabic note and the period's recaps printed from
// a real company database through the program's report project, read back from the PDF.
#include "core/common/clock.h"
#include "core/money/amount_in_words.h"
#include "core/money/format.h"
#include "core/procedures/balances.h"
#include "core/rules/stamp_duty.h"
#include "core/testing/db_fixture.h"
#include "core/testing/pdf_text.h"
#include "core/testing/scripted_interaction.h"
#include "printed_text.h"
#include "sales/printing/bl_prints.h"
#include "sales/printing/print_menus.h"
#include "sales/printing/sales_printer.h"
#include "sales_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorta::sales {
namespace {

using test::amount;
using test::hasRow;
using test::Invoice;
using test::money;
using test::SalesCompany;
using vorta::test::logicalArabic;
using vorta::test::pdfPages;

// Pins the printer's time at 15 March 2026, 11:00. Parameters that print today's date then give
// the same text on any day, such as the "Le : 15/03/2026" that the recap by product type is
// checked for.
class FixedClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 15), QTime(11, 0)); }
};

// Gives each test its own company database, printer and temporary folder, while the report project
// is shared by the suite. A test saves documents with note(), puts the list on one of them with
// openList(), picks a menu command with command() and reads the result through previewText() or
// pdfSelection(). The list has to be opened after the documents are saved and changed, because the
// printer works on its current row.
class DeliveryNotePrints : public ::testing::Test
{
protected:
    // The report project is loaded once for the suite, since the tests only read it and each
    // printer takes it by const reference.
    static void SetUpTestSuite()
    {
        s_project = new report::ReportProject(
            report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath(QStringLiteral("reports"))));
    }
    // Runs after the last test's fixture is gone, so no printer still refers to the project when
    // it is deleted.
    static void TearDownTestSuite()
    {
        delete s_project;
        s_project = nullptr;
    }

    void SetUp() override
    {
        // Without a temporary folder there is nowhere to write the PDFs; a failed ASSERT in SetUp
        // makes the test body be skipped.
        ASSERT_TRUE(m_dir.isValid());
        company = std::make_unique<SalesCompany>(QStringLiteral("bl"));
        // The archive path lies inside the temporary folder, so the pages do not depend on
        // pictures of an installed program.
        printer =
            std::make_unique<SalesPrinter>(dm(), *s_project, m_dir.filePath(QStringLiteral("archive")), ui);
        // The printer keeps only a pointer to the clock, so the clock has to live as long as the
        // printer does.
        printer->setClock(&clock);
    }

    TDM& dm() { return company->dm(); }

    // Runs one statement on TR_VORTA, the same transaction the tests read back from with
    // db::selectValue. Keys of `params` are the placeholder names without their colon: {"K", 2}
    // fills :K.
    void sql(const QString& text, const QVariantMap& params = {})
    {
        db::Query q(dm().TR_VORTA, text);
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            q.bind(it.key(), it.value());
        q.execute();
    }

    // A saved document of `kind` entered at `moment`, counted in the customer's balance.
    qint64 note(Invoice inv, const QDateTime& moment, int kind = 2)
    {
        // `inv` is a copy, so setting its date leaves the caller's invoice as it was and the same
        // one can be saved again.
        inv.date = moment.date();
        const qint64 id = company->addInvoice(inv);
        // The kind and the exact time are written after addInvoice because the invoice passed in
        // carries only a date here. The time matters to the models whose balance is taken at the
        // note's own moment.
        sql(QStringLiteral(
                "UPDATE ENTETE_SORTIES SET NATURE_SORTIE = :K, DATETIME_PIECE = :T WHERE ID_ENT_SORT = :ID"),
            {{"K", kind}, {"T", moment}, {"ID", id}});
        // The lines carry their own NATURE_SORTIE, which has to agree with the header's.
        sql(QStringLiteral("UPDATE SORTIES SET NATURE_SORTIE = :K WHERE ID_ENTETE = :ID"),
            {{"K", kind}, {"ID", id}});
        return id;
    }

    // ENTET_SORTIES as the list of `kind` over 2026 opens it, standing on `current` when given.
    void openList(int kind, qint64 current = 0)
    {
        data::Dataset& list = dm().ENTET_SORTIES();
        // The list is closed first so that the new order and parameters take effect at the next
        // open, also when an earlier call left it open.
        list.close();
        // The order is by date, then number, then id, so two documents of one day still have a
        // fixed place and row numbers can be relied on.
        list.setSqlLine(6, QStringLiteral("ORDER BY DATE_PIECE, NUM_PIECE, ID_ENT_SORT"));
        list.setParam(QStringLiteral("NATURE_SORTIE"), kind);
        list.setParam(QStringLiteral("D1"), QDate(2026, 1, 1));
        list.setParam(QStringLiteral("D2"), QDate(2026, 12, 31));
        list.open();
        // The whole list is fetched before moving, because rowOf() gives a row number that must
        // already be there.
        list.fetchAll();
        // Zero means no particular document: the list then stays where opening it left it.
        if (current)
            list.moveTo(company->rowOf(current));
    }

    // Looks a command up by the captions that lead to it in the menu of `kind`, as a user would
    // click through them. The caption texts, accents included, have to match the menu exactly.
    static const PrintCommand& command(int kind, const QStringList& path)
    {
        // The menus are static because the returned reference points into them; a menu local to
        // the call would be destroyed before the caller could use its command.
        static QHash<int, PrintMenu> menus;
        if (!menus.contains(kind))
            menus.insert(kind, *printMenu(kind));
        const PrintMenuEntry* e = findEntry(menus[kind], path);
        // An unknown path throws with the captions joined by "/", so a renamed menu item fails the
        // test by name instead of through a null pointer.
        if (!e)
            throw std::logic_error(path.join('/').toStdString());
        return e->command;
    }

    // The focused document previewed by `c`, as the PDF of that preview reads.
    QString previewText(const PrintCommand& c)
    {
        // When there is nothing to preview the result is an empty text. Checks that a word is
        // absent would pass on it, so they need at least one check for a present word beside them.
        const std::optional<report::Document> doc = printer->previewCurrent(c);
        if (!doc)
            return {};
        // The counter gives preview1.pdf, preview2.pdf and so on, so several previews in one test
        // do not overwrite each other.
        const QString file = m_dir.filePath(QStringLiteral("preview%1.pdf").arg(++m_previews));
        doc->writePdf(file);
        // Pages are joined by a form feed, which keeps them apart while a single search still
        // covers the whole document.
        return pdfPages(file).join(QChar('\f'));
    }

    QString folder(const QString& name) const { return m_dir.filePath(name); }

    static report::ReportProject* s_project;
    // The order of these members matters: they are destroyed from the last to the first, so the
    // printer goes before the company, the interaction and the clock it refers to.
    FixedClock clock;
    ScriptedInteraction ui;
    std::unique_ptr<SalesCompany> company;
    std::unique_ptr<SalesPrinter> printer;

private:
    QTemporaryDir m_dir;
    int m_previews = 0;
};

report::ReportProject* DeliveryNotePrints::s_project = nullptr;

// The usual two-line invoice with two VAT rates: 10 x 1850.00 = 18 500.00 at 9 % and 4 x 745.50 =
// 2 982.00 at 19 %, which makes 21 482.00 before tax. The different quantities also let a test
// pick out one line in SQL.
Invoice twoLines(const char* number)
{
    Invoice inv;
    inv.number = QString::fromLatin1(number);
    inv.lines = {
        {QStringLiteral("SEM-001"), QStringLiteral("Semoule extra 25 kg"), 10, money("1850.00"), money("9")},
        {QStringLiteral("HUI-002"), QStringLiteral("Huile de table 5 L"), 4, money("745.50"), money("19")}};
    return inv;
}

// Prints one note through several models and checks for each what it adds or leaves out: prices,
// lot number, location, headings or page size.
TEST_F(DeliveryNotePrints, ModelsPrintTheNoteEachWithWhatSetsItApart)
{
    const Invoice inv = twoLines("00012");
    const qint64 id = note(inv, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    // The lot number is set on the lines so that the "N° LOT" model has a value to show.
    sql(QStringLiteral("UPDATE SORTIES SET REF_ENTREE = 'LOT-77' WHERE ID_ENTETE = :ID"), {{"ID", id}});
    const test::Totals t = test::totalsOf(inv);

    // One PDF file per selected note, named after its number.
    openList(2, id);
    // The folder "pdf" does not exist yet, so this run also goes through the question about
    // creating it. A refusal would return no files and stop at the size check below.
    const QStringList files = printer->pdfSelection(command(2, {"Selection vers PDF", "B.L. M1"}),
                                                    {company->rowOf(id)}, folder(QStringLiteral("pdf")));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QFileInfo(files[0]).fileName(), QStringLiteral("BL_00012.pdf"));
    const QString page = pdfPages(files[0]).value(0);
    EXPECT_TRUE(page.contains(QStringLiteral("BON DE LIVRAISON")));
    EXPECT_TRUE(hasRow(page, {"SEM-001", "Semoule extra 25 kg", "U", "10", "1 850.00", "18 500.00"}));
    EXPECT_TRUE(hasRow(page, {"Net à payer", amount(t.total)}));
    // The amount in words may wrap on the page; simplified() turns line breaks and repeated spaces
    // into single spaces on both sides, and only the first 30 characters are compared.
    EXPECT_TRUE(page.simplified().contains(convertir(t.total).simplified().left(30)));

    struct Case
    {
        QStringList path;
        QStringList present, absent;
    };
    // Each case has at least one word that must be present, so an empty page cannot pass. "1
    // 850.00" is the unit price of the first line: its absence shows that the model prints
    // quantities without prices.
    const Case cases[] = {
        {{"Imprimer B.L.", "Bon de livraison M3", "Bon de livraison M3 Quantités"},
         {"Semoule extra 25 kg"},
         {"1 850.00"}},
        {{"Imprimer B.L.", "Bon de livraison M3", "Bon de livraison M3 N° LOT"}, {"LOT-77"}, {"1 850.00"}},
        {{"Imprimer B.L.", "Bon de livraison M11"}, {"Loc"}, {}},
        {{"B.L.F 01"}, {"BON DE LIVRAISON / FACTURE", "Loc"}, {}},
        {{"Imprimer B.L.", "Autres", "B.L. 1/2 Pages"}, {"B.L. N° : 00012"}, {}},
        {{"Imprimer B.L.", "B.L. Préimprimé"}, {"Semoule extra 25 kg"}, {"Désignation", "BON DE LIVRAISON"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join('/').toStdString());
        // The list is reopened for each model, so a preview starts from the note's row whatever
        // the one before did to the list.
        openList(2, id);
        const QString text = previewText(command(2, c.path));
        for (const QString& w : c.present)
            EXPECT_TRUE(text.contains(w)) << w.toStdString() << "\n" << text.toStdString();
        for (const QString& w : c.absent)
            EXPECT_FALSE(text.contains(w)) << w.toStdString();
    }
    // The roll ticket is narrow, the half page is half an A4.
    openList(2, id);
    const std::optional<report::Document> ticket =
        printer->previewCurrent(command(2, {"Imprimer B.L.", "BL Ticket", "BL. Ticket 3"}));
    ASSERT_TRUE(ticket.has_value());
    // A width of 80 mm is that of the paper roll; the tolerance absorbs rounding between page
    // units and millimetres.
    EXPECT_NEAR(ticket->pageSizeMm().width(), 80, 0.1);
    const std::optional<report::Document> half =
        printer->previewCurrent(command(2, {"Imprimer B.L.", "Autres", "B.L. 1/2 Pages"}));
    ASSERT_TRUE(half.has_value());
    // The expected height is 148 mm, the short side of A5, and not the exact half of 297 mm: a
    // page of 148.5 mm would fail with this tolerance.
    EXPECT_NEAR(half->pageSizeMm().height(), 148, 0.1);
}

// Each note of one run is printed with the balance at its own moment, the settlements entered with
// it apart, whatever the order of the selection.
TEST_F(DeliveryNotePrints, TwoNotesOfOneCustomerInOneRunCarryEachItsOwnBalance)
{
    const qint64 customer = company->defaultCustomer();
    sql(QStringLiteral("UPDATE CLIENTS SET SOLDE_INI = 500 WHERE ID_CLIENT = :C"), {{"C", customer}});
    const Invoice a = twoLines("00021"), b = twoLines("00022");
    const qint64 first = note(a, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    const qint64 second = note(b, QDateTime(QDate(2026, 3, 12), QTime(16, 30)));
    // The 300.00 are entered five minutes after the first note and tied to it by its id. They have
    // to show as that note's own payment and to be part of the old balance of the second.
    vorta::test::writeSettlement(dm().TR_VORTA, {900, 1, int(customer), money("300.00"), QDate(2026, 3, 10),
                                                 QDateTime(QDate(2026, 3, 10), QTime(9, 5)), first});
    const Money ta = test::totalsOf(a).total, tb = test::totalsOf(b).total;

    openList(2, second);
    // The later note is selected first, so a balance carried along from one printed document to
    // the next would give wrong figures here.
    const QStringList files =
        printer->pdfSelection(command(2, {"Selection vers PDF", "B.L. M7"}),
                              {company->rowOf(second), company->rowOf(first)}, folder(QStringLiteral("run")));
    ASSERT_EQ(files.size(), 2);
    // Files come back in the order of the selection: files[0] is the second note and files[1] the
    // first.
    const QString pageB = pdfPages(files[0]).value(0), pageA = pdfPages(files[1]).value(0);
    // With VAT the lines come to 20 165.00 + 3 548.58 = 23 713.58. If nothing else enters the
    // total, the balance after the first note is 500.00 + 23 713.58 - 300.00 = 23 913.58.
    const Money afterA = money("500.00") + ta - money("300.00");
    EXPECT_TRUE(hasRow(pageA, {"Ancien solde", "500.00"})) << pageA.toStdString();
    EXPECT_TRUE(hasRow(pageA, {"Versement", "300.00"}));
    EXPECT_TRUE(hasRow(pageA, {"Nouveau solde", amount(afterA)}));
    EXPECT_TRUE(hasRow(pageB, {"Ancien solde", amount(afterA)})) << pageB.toStdString();
    // The second note has no settlement of its own; the earlier 300.00 are already inside its old
    // balance and must not be counted again.
    EXPECT_TRUE(hasRow(pageB, {"Versement", "0.00"}));
    EXPECT_TRUE(hasRow(pageB, {"Nouveau solde", amount(afterA + tb)}));

    // The ticket's balance runs over the fiscal year to the note's date: with and without the note.
    openList(2, second);
    const QString ticket = previewText(command(2, {"Imprimer B.L.", "BL Ticket", "BL Ticket"}));
    EXPECT_TRUE(hasRow(ticket, {"Ancien solde", amount(afterA)})) << ticket.toStdString();
    EXPECT_TRUE(hasRow(ticket, {"Nouveau solde", amount(afterA + tb)}));
    // "BL + Enlevement": the balance through the note's date, and the same less the note.
    const QString both = previewText(command(2, {"Imprimer B.L.", "Autres", "BL + Enlevement"}));
    EXPECT_TRUE(hasRow(both, {"Ancien solde", amount(afterA)})) << both.toStdString();
    EXPECT_TRUE(hasRow(both, {"Nouveau solde", amount(afterA + tb)}));
}

// A counter sale's ticket values its lines as its totals do, with VAT; the walk-in customer's ticket
// carries no balance, a named customer's keeps it.
TEST_F(DeliveryNotePrints, CounterSaleTicketLinesAreTtcAndTheWalkInCustomerHasNoBalance)
{
    Invoice inv;
    inv.number = QStringLiteral("00041");
    inv.lines = {
        {QStringLiteral("SEM-001"), QStringLiteral("Semoule extra 25 kg"), 10, money("1850.00"), money("9")}};
    const Money total = test::totalsOf(inv).total;
    const QDateTime moment(QDate(2026, 3, 10), QTime(9, 0));
    struct Case
    {
        const char* name;
        bool walkIn;
    };
    // Both customers get the same sale at the same moment, so the balance lines are the only
    // difference expected between the two tickets.
    for (const Case c : {Case{"walk-in", true}, Case{"named", false}}) {
        SCOPED_TRACE(c.name);
        inv.number = c.walkIn ? QStringLiteral("00041") : QStringLiteral("00042");
        const qint64 id = note(inv, moment, 3);
        // As the sales entry writes a counter sale's line and its settlement of the whole total.
        sql(QStringLiteral(
                "UPDATE SORTIES SET PU_TTC = PRIX_UNITAIRE * (1 + TAUX_TVA / 100) WHERE ID_ENTETE = :ID"),
            {{"ID", id}});
        qint64 customer = company->defaultCustomer();
        if (c.walkIn) {
            customer = 0;
            // Customer 0 is the walk-in customer. The header and the lines are both changed, so
            // the document does not stay half with the default customer.
            sql(QStringLiteral("UPDATE ENTETE_SORTIES SET ID_CLIENT = 0, DENOMINATION = 'Client comptoire' "
                               "WHERE ID_ENT_SORT = :ID"),
                {{"ID", id}});
            sql(QStringLiteral("UPDATE SORTIES SET ID_CLIENT = 0 WHERE ID_ENTETE = :ID"), {{"ID", id}});
        }
        // The first value is 951 for the walk-in sale and 950 for the named one, so the two
        // settlements written to the same database do not share it.
        vorta::test::writeSettlement(
            dm().TR_VORTA, {int(950 + c.walkIn), 1, int(customer), total, moment.date(), moment, id});

        openList(3, id);
        const QString ticket = previewText(command(3, {"Imprimer B.L.", "BL Ticket", "BL Ticket"}));
        // The unit price with VAT is 1850.00 x 1.09 = 2 016.50, and ten of them make 20 165.00,
        // the same as the document's total.
        EXPECT_TRUE(hasRow(ticket, {"10 x 2 016.50", amount(total)})) << ticket.toStdString();
        EXPECT_FALSE(ticket.contains(QStringLiteral("1 850.00"))) << ticket.toStdString();
        EXPECT_TRUE(hasRow(ticket, {"Net à payer", amount(total)}));
        if (c.walkIn) {
            EXPECT_FALSE(ticket.contains(QStringLiteral("Ancien solde"))) << ticket.toStdString();
            EXPECT_FALSE(ticket.contains(QStringLiteral("Nouveau solde")));
        } else {
            // The customer's balance through the sale's date, as the customer's statement reads it.
            const Money balance =
                procedures::customerBalance(dm().TR_VORTA, int(customer), QDate(2026, 1, 1), moment.date());
            // The expected figures come from customerBalance() over the year up to the sale's
            // date, and the old balance is that figure less this sale's total.
            EXPECT_TRUE(hasRow(ticket, {"Ancien solde", amount(balance - total)})) << ticket.toStdString();
            EXPECT_TRUE(hasRow(ticket, {"Nouveau solde", amount(balance)}));
        }
    }
}

// Checks the computed fiscal invoice first, then its printed page, and finally that the stored
// note is unchanged. The article's fiscal price and rate replace those of the sale, so the
// expected amounts have nothing to do with 1850.00 or 745.50.
TEST_F(DeliveryNotePrints, FiscalInvoiceIsRebuiltFromFiscalPricesWithStampDutyAndWritesNothing)
{
    Invoice inv = twoLines("00031");
    // Both lines name one article but stay separate lines. Each has its own sale price, yet both
    // take the same fiscal price.
    inv.lines[1].ref = inv.lines[0].ref; // two lines of one article
    inv.lines[0].quantity = inv.lines[1].quantity = 3;
    const qint64 id = note(inv, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    sql(QStringLiteral("UPDATE ARTICLES SET P_U_F = 10, TX_TVA_F = 19 WHERE REF = 'SEM-001'"));
    openList(2, id);

    const FiscalInvoice f = fiscalInvoice(dm());
    ASSERT_EQ(f.lines.size(), 2);
    // Each line is 3 x 10 = 30 before tax, 30 x 19 % = 5.70 of VAT and 35.70 with it; the two
    // lines give 60, 11.40 and 71.40. The 9 % rate of the first sale line plays no part.
    EXPECT_EQ(f.lines[0].amount, money("30"));
    EXPECT_EQ(f.lines[0].vat, money("5.7"));
    EXPECT_EQ(f.lines[0].ttc, money("35.7"));
    EXPECT_EQ(f.ht, money("60"));
    EXPECT_EQ(f.vat, money("11.4"));
    EXPECT_EQ(f.ttc, money("71.4"));
    // The duty is worked out on the total with VAT, 71.40, and is then added to give the amount to
    // pay.
    const Money duty = rules::StampDuty(dm()).F_calcul_timbre(money("71.4"));
    EXPECT_EQ(f.stampDuty, duty); // paid in cash: the mode bears stamp duty
    EXPECT_EQ(f.total, money("71.4") + duty);

    // The command is copied, because its parameters are replaced below and the menu kept by
    // command() must stay as it is for later lookups.
    PrintCommand c = command(2, {"Imprimer B.L.", "Facture Fiscal"});
    ASSERT_TRUE(c.freeNumber && c.freeNumber->onlyWithLines && c.freeNumber->presetFromDocument);
    const auto own = c.parameters;
    // The command's own parameters are filled in first and the typed number and date after them,
    // so the typed ones win. In the other order the command could overwrite them.
    c.parameters = [own](TDM& d, ReportParameters& p) {
        own(d, p);
        p.insert(QStringLiteral("NUM_PIECE"), QStringLiteral("F-2026-007"));
        p.insert(QStringLiteral("DATE_PIECE"), QStringLiteral("20/03/2026"));
    };
    const QString page = previewText(c);
    EXPECT_TRUE(page.contains(QStringLiteral("F-2026-007")) && page.contains(QStringLiteral("20/03/2026")));
    EXPECT_TRUE(hasRow(page, {"SEM-001", "Semoule extra 25 kg", "U", "3", "10.00", "19", "30.00"}))
        << page.toStdString();
    EXPECT_TRUE(hasRow(page, {"Total T.T.C.", "71.40"}));
    EXPECT_TRUE(hasRow(page, {"Net à payer", amount(f.total)}));
    EXPECT_TRUE(page.simplified().contains(convertir(f.total).simplified().left(25)));

    // The note keeps its own number, prices and total.
    EXPECT_EQ(db::selectValue(dm().TR_VORTA,
                              QStringLiteral("SELECT NUM_PIECE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :I"),
                              {{"I", id}})
                  .toString(),
              QStringLiteral("00031"));
    EXPECT_EQ(
        moneyFromVariant(db::selectValue(
            dm().TR_VORTA, QStringLiteral("SELECT TOTAL_FACTURE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :I"),
            {{"I", id}})),
        test::totalsOf(inv).total);
    // Only the lines are deleted and the header stays current in the list, so documentHasLines()
    // has to answer from the lines and not from the presence of a document.
    sql(QStringLiteral("DELETE FROM SORTIES WHERE ID_ENTETE = :I"), {{"I", id}});
    EXPECT_FALSE(documentHasLines(dm()));
}

// Prints a note for a customer and an article with Arabic names. The Arabic words are looked up in
// the text put back into logical order, while Latin names, references and amounts are looked up in
// the page as it was read.
TEST_F(DeliveryNotePrints, ArabicNoteCarriesItsWordsInThePdfTextWithTheBalance)
{
    const QString nameAr = QString::fromUtf8("مؤسسة الأمل للتجارة");
    Invoice inv = twoLines("00041");
    inv.customer = company->addCustomer(QStringLiteral("Etablissement El Amel"), nameAr);
    const qint64 id = note(inv, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    sql(QStringLiteral("UPDATE ARTICLES SET DESIGNATION_AR = :A WHERE REF = 'SEM-001'"),
        {{"A", QString::fromUtf8("سميد ممتاز")}});
    // The driver is a separate record that the header refers to by id 71, so his name reaches the
    // page only if the report follows that link.
    sql(QStringLiteral("INSERT INTO CHAUFFEURS (ID_CHAUFFEUR, NOM) VALUES (71, 'Karim Saadi')"));
    sql(QStringLiteral("UPDATE ENTETE_SORTIES SET ID_CHAUF1 = 71 WHERE ID_ENT_SORT = :I"), {{"I", id}});
    // A line whose article has no unit of measure is still a line of the note.
    sql(QStringLiteral("UPDATE SORTIES SET ID_UNITE = NULL WHERE ID_ENTETE = :I AND QUANTITE = 4"),
        {{"I", id}});
    openList(2, id);

    const QString page =
        previewText(command(2, {"Imprimer B.L.", "Bon de livraison M7", "Bon de livraison M7 Arabe"}));
    const QString text = logicalArabic(page);
    for (const char* w :
         {"وصل التسليم", "المبلغ الإجمالي", "الرصيد السابق", "الرصيد الجديد", "الإمضاء", "سميد ممتاز"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(w))) << w << "\n" << page.toStdString();
    EXPECT_TRUE(text.contains(nameAr)) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Karim Saadi")));
    // This is the line whose unit was set to NULL above, picked by its quantity of 4. It would
    // drop out if units were joined in a way that requires a match.
    EXPECT_TRUE(page.contains(QStringLiteral("HUI-002"))) << page.toStdString();
    EXPECT_TRUE(page.contains(amount(test::totalsOf(inv).total))); // the balance after the note
}

// One saved document is printed as each voucher in turn. Then the order form is checked for typed
// values and the pick-up note for its payment state.
TEST_F(DeliveryNotePrints, VouchersPrintTheirTitlesAndTheirOwnValues)
{
    Invoice inv = twoLines("00051");
    const qint64 id = note(inv, QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    // The first line gets 3 pallets and the other 2.5, so the packaging return note must add them
    // up to 5.5 and keep the decimal.
    sql(QStringLiteral(
            "UPDATE SORTIES SET QUANTITE_PALETTES = IIF(ID_SORTIE = (SELECT MIN(ID_SORTIE) FROM SORTIES "
            "WHERE ID_ENTETE = :I), 3, 2.5) WHERE ID_ENTETE = :I"),
        {{"I", id}});
    struct Case
    {
        int kind;
        QStringList path;
        QStringList present;
    };
    const Case cases[] = {
        {2, {"Bon de sortie"}, {"BON DE SORTIE", "SEM-001"}},
        {2, {"Bon d'enlèvement"}, {"BON D'ENLEVEMENT"}},
        {2, {"Bon de chargement"}, {"BON DE CHARGEMENT"}},
        {2, {"Bon retour emballage"}, {"BON RETOUR EMBALLAGE", "Total palettes : 5.5"}},
        {2, {"Ordre de mission"}, {"ORDRE DE MISSION"}},
        {2, {"Bon pour"}, {"BON POUR"}},
        {2, {"Bon de récéption"}, {"BON DE RECEPTION"}},
        {1, {"Bon de sortie"}, {"BON DE SORTIE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join('/').toStdString());
        // The list shows one kind at a time, so the document is given the kind of the menu under
        // test; otherwise it would not be in the list that openList() opens.
        sql(QStringLiteral("UPDATE ENTETE_SORTIES SET NATURE_SORTIE = :K WHERE ID_ENT_SORT = :I"),
            {{"K", c.kind}, {"I", id}});
        openList(c.kind, id);
        const QString text = previewText(command(c.kind, c.path));
        for (const QString& w : c.present)
            EXPECT_TRUE(text.contains(w)) << w.toStdString() << "\n" << text.toStdString();
    }
    // The order form prints the number and date typed, not the note's.
    openList(1, id);
    // The document still has kind 1 from the last case above, so it is found in the invoice list.
    // The command is copied before its parameters are changed.
    PrintCommand order = command(1, {"Bon de commande", "Bon de commande 01"});
    ASSERT_TRUE(order.freeNumber && order.freeNumber->number == "num" && order.freeNumber->date == "du");
    // Here the command's parameters are replaced altogether, and an empty date is passed as well:
    // the form must still print its number without one.
    order.parameters = [](TDM&, ReportParameters& p) {
        p.insert("num", "BC-9");
        p.insert("du", "");
    };
    EXPECT_TRUE(previewText(order).contains(QStringLiteral("N° : BC-9")));

    // The pick-up list's "Imprimer" prints its note at once.
    sql(QStringLiteral("UPDATE ENTETE_SORTIES SET NATURE_SORTIE = 10, REGLEE = 0 WHERE ID_ENT_SORT = :I"),
        {{"I", id}});
    // Kind 10 is the pick-up list, and REGLEE = 0 must give "Non payé" on the note.
    openList(10, id);
    const std::optional<report::Document> pickup = printer->previewPickupNote();
    ASSERT_TRUE(pickup.has_value());
    const QString file = folder(QStringLiteral("pickup.pdf"));
    pickup->writePdf(file);
    const QString text = pdfPages(file).value(0);
    EXPECT_TRUE(text.contains(QStringLiteral("BON D'ENLEVEMENT")) &&
                text.contains(QStringLiteral("Non payé")))
        << text.toStdString();
}

// Two invoices of February feed the recaps. Only the first bears stamp duty, so figures limited to
// stamped sales can be told apart from those of the whole period.
TEST_F(DeliveryNotePrints, ListsAndRecapsOfThePeriodComeFromTheirProcedures)
{
    Invoice a = twoLines("00061"), b = twoLines("00062");
    a.stampDuty = money("100.00");
    const qint64 ia = note(a, QDateTime(QDate(2026, 2, 3), QTime(9, 0)), 1);
    note(b, QDateTime(QDate(2026, 2, 4), QTime(9, 0)), 1);
    // Both invoices get the same cost and weights. The costs of 1000 each explain the 2000 taken
    // off the margin, and the weights serve the weighing ticket, whichever of the two is current.
    sql(QStringLiteral("UPDATE ENTETE_SORTIES SET TOTAL_CONSOMMATION = 1000, BRUTE = 32500, TARE = 12480 "
                       "WHERE NUM_PIECE IN ('00061', '00062')"));
    const Money ht = test::totalsOf(a).ht;
    openList(1, ia);

    const QString recap = previewText(command(1, {"Racp. des ventes"}));
    EXPECT_TRUE(hasRow(recap, {"Nombre de documents", "2"})) << recap.toStdString();
    // Only the first invoice counts here, 21 482.00 before tax, while the total of sales below
    // takes both.
    EXPECT_TRUE(hasRow(recap, {"Ventes avec timbre (espèces)", amount(ht)}));
    EXPECT_TRUE(hasRow(recap, {"Droit de timbre", "100.00"}));
    EXPECT_TRUE(hasRow(recap, {"Total des ventes HT", amount(ht + ht)}));
    EXPECT_TRUE(hasRow(recap, {"Marge", amount(ht + ht - money("2000"))}));
    // The 9 % row adds the first line of both invoices: 2 x 18 500 = 37 000, with 3 330 of VAT.
    EXPECT_TRUE(hasRow(recap, {"9", "%", amount(money("37000")), amount(money("3330"))}))
        << recap.toStdString();
    EXPECT_TRUE(recap.contains(QStringLiteral("Du 01/01/2026 au 31/12/2026")));

    const QString kinds = previewText(command(1, {"Recap Ventes par type produits"}));
    EXPECT_TRUE(kinds.contains(QStringLiteral("Arrêté le présent état du : 01/01/2026 au : 31/12/2026")));
    EXPECT_TRUE(kinds.contains(QStringLiteral("Le : 15/03/2026")));

    const QString state = previewText(command(1, {"L'etat des factures"}));
    EXPECT_TRUE(state.contains(QStringLiteral("LISTE DES FACTURES DE VENTES")));
    EXPECT_TRUE(hasRow(state, {"00062", "04/02/2026"}));
    EXPECT_TRUE(state.contains(QStringLiteral("Documents : 2")));

    const QString articles = previewText(command(1, {"Etat des articles sorties"}));
    // Each invoice has 10 of this article, so the period's list shows one row of 20.
    EXPECT_TRUE(hasRow(articles, {"SEM-001", "Semoule extra 25 kg", "20"})) << articles.toStdString();

    // The weighing ticket: gross less tare, whole kilograms.
    ReportParameters p;
    // The current invoice weighs 32 500 - 12 480 = 20 020, printed with a space between thousands
    // and no decimals.
    netWeight(dm(), p);
    EXPECT_EQ(p.value("net"), QStringLiteral("20 020 Kg"));

    // The customer's delivered lines: two identical lines of one note come once.
    Invoice twice = twoLines("00063");
    // The second line becomes an exact copy of the first, which is what the single occurrence
    // checked below depends on.
    twice.lines[1] = twice.lines[0];
    const qint64 dn = note(twice, QDateTime(QDate(2026, 2, 5), QTime(9, 0)), 2);
    openList(2, dn);
    const QString products = previewText(command(2, {"Vente client par produits"}));
    EXPECT_TRUE(products.contains(QStringLiteral("Etat des ventes client : ") +
                                  QString::fromLatin1(SalesCompany::kCustomer)));
    EXPECT_EQ(products.count(QStringLiteral("Semoule extra 25 kg")), 1) << products.toStdString();
}

} // namespace
} // namespace vorta::sales
