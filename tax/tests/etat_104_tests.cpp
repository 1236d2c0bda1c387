// The état 104 on the test company: the rows of each variant (credit notes equal to the sales, credit
// notes only, cessions set apart, wholesale, private customers, one depot), the customers' cards left
// as they were, the workbook's identity rows; and the check of every NIF against a lookup page served
// on loopback, each NIF posted as a form value.
#include "core/excel/workbook_reader.h"
#include "core/report/report_project.h"
#include "core/testing/db_fixture.h"
#include "core/testing/money_literals.h"
#include "core/testing/pdf_text.h"
#include "core/testing/test_company.h"
#include "registry/tests/fake_http_server.h"
#include "tax/etat_104.h"
#include "tax/nif_verification.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrlQuery>
#include <algorithm>
#include <gtest/gtest.h>

namespace vorta::tax {
namespace {

using vorta::test::m;

// Gives each test its own copy of the test company with four customers and their documents. They
// are written in the transaction that the tests then read through, so nothing needs committing
// unless a test compares what the file holds.
class Etat104Fixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        copies = vorta::test::freshTestCompany("etat104");
        database.setParams(vorta::test::embeddedParams(copies.company));
        database.connect();
        tr = std::make_unique<db::Transaction>(database);
        tr->start();
        // The four customers each stand for one case: ALPHA nets to zero, BETA is negative, GAMMA
        // has an ordinary balance with both address lines, and DELTA is a private customer without
        // a first address line, whose NIF holds form separators.
        customer(501, "ALPHA EQUAL", "1 rue A", {}, 0, "000116012345678");
        customer(502, "BETA CREDITS", "2 rue B", "Bloc 3", 0, "000216012345678");
        customer(503, "GAMMA SARL", "3 rue C", "Zone D", 0, "000316012345678");
        customer(504, "DELTA PARTICULIER", {}, "Cité E", 1, "12&nif=9");
        const QDate d(2026, 5, 10);
        sale(501, 1, d, "1000", "190");
        // 1000 less 1000 leaves ALPHA at zero, and no variant of the statement is expected to list
        // it.
        sale(501, 5, d, "1000", "190"); // credit notes equal to the sales
        sale(502, 5, d, "500", "95");   // credit notes only
        sale(503, 1, d, "2000", "380");
        sale(503, 1, d, "5000", "950", 1); // a cession of assets, set apart
        sale(503, 5, d, "300", "57");
        // Two days after the period's end on 31/12/2026: were it counted, GAMMA's turnover would
        // show 11999 and not 2000.
        sale(503, 1, QDate(2027, 1, 2), "9999", "0"); // another year
        sale(504, 1, d, "100", "19", 0, 1, 2);        // wholesale, at depot 2
    }
    void run(const QString& sql, const QVariantMap& params = {}) { db::executeSql(*tr, sql, params); }

    void customer(int id, const char* name, const QVariant& address1, const QVariant& address2,
                  int individual, const char* nif)
    {
        run("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, ADRESSE1, ADRESSE2, PARTICULIER, "
            "I_F, "
            "REF_RC, AI) VALUES (:ID, :C, :N, 1, :A1, :A2, :P, :F, 'RC', 'AI')",
            {{"ID", id},
             {"C", QStringLiteral("C%1").arg(id)},
             {"N", QString::fromUtf8(name)},
             {"A1", address1},
             {"A2", address2},
             {"P", individual},
             {"F", QString::fromUtf8(nif)}});
    }
    // Writes the document's header only, without article lines, so the statement's figures in
    // these tests come from the header totals. Kind 1 is an invoice and 5 a credit note; a credit
    // note is passed with positive amounts, and the subtraction is left to the statement.
    void sale(int client, int kind, const QDate& date, const char* ht, const char* tva, int cession = 0,
              int wholesale = 0, int depot = 1)
    {
        // Ids start at 8001 and also number the piece, as in "E8001", so each document of a test
        // differs from the others.
        const int id = ++m_sale;
        run("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
            "ID_MAGAZIN, "
            "CESSION, REFACTION, TOTAL_HT, TOTAL_TVA, TOTAL_TTC) VALUES (:ID, :K, :N, :D, :C, :M, :CE, :R, "
            ":HT, :TVA, "
            ":TTC)",
            {{"ID", id},
             {"K", kind},
             {"N", QStringLiteral("E%1").arg(id)},
             {"D", date},
             {"C", client},
             {"M", depot},
             {"CE", cession},
             {"R", wholesale},
             {"HT", QVariant::fromValue(m(ht))},
             {"TVA", QVariant::fromValue(m(tva))},
             {"TTC", QVariant::fromValue(m(ht) + m(tva))}});
    }
    // Reads the whole of 2026; the depot matters to the Depot variant and stays 0 for the others.
    std::vector<Etat104Row> year(Etat104Kind kind, qint64 depot = 0)
    {
        return readEtat104(*tr, kind, QDate(2026, 1, 1), QDate(2026, 12, 31), depot);
    }

    vorta::test::CompanyCopies copies;
    // Declared before the transaction so that it is destroyed after it: members go in reverse
    // order, and the transaction refers to this connection.
    db::Database database;
    std::unique_ptr<db::Transaction> tr;
    int m_sale = 8000;
};

// Runs one set of documents through each variant. GAMMA's line is 2000 less 300, so 1700, with VAT
// 380 less 57, so 323. ALPHA at zero and BETA at minus 500 are expected nowhere.
TEST_F(Etat104Fixture, TheVariantsListCustomersWithSalesLessCreditNotes)
{
    struct Case
    {
        const char* what;
        Etat104Kind kind;
        qint64 depot;
        std::vector<std::tuple<QString, QString, Money, Money>> rows; // name, address, HT, TVA
    };
    // DELTA's missing first line leaves a leading blank in " Cité E", because the two lines are
    // joined with a blank between them. The private variant takes the first line alone and so
    // gives an empty address. DELTA, id 504, comes before GAMMA, id 503, so the rows do not follow
    // the ids.
    const Case cases[] = {
        {"every sale",
         Etat104Kind::All,
         0,
         {{"DELTA PARTICULIER", " Cité E", m("100"), m("19")},
          {"GAMMA SARL", "3 rue C Zone D", m("1700"), m("323")}}},
        {"wholesale documents",
         Etat104Kind::Wholesale,
         0,
         {{"DELTA PARTICULIER", " Cité E", m("100"), m("19")}}},
        {"private customers: the first address line alone",
         Etat104Kind::Private,
         0,
         {{"DELTA PARTICULIER", QString(), m("100"), m("19")}}},
        {"depot 1", Etat104Kind::Depot, 1, {{"GAMMA SARL", "3 rue C Zone D", m("1700"), m("323")}}},
        {"depot 2", Etat104Kind::Depot, 2, {{"DELTA PARTICULIER", " Cité E", m("100"), m("19")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Etat104Row> rows = year(c.kind, c.depot);
        // Stops the test on a different row count, since the loop below indexes both lists with
        // the same position.
        ASSERT_EQ(rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            // Rows are numbered from 1 within each variant, so GAMMA is 2 among all customers but
            // 1 for depot 1.
            EXPECT_EQ(rows[i].number, int(i) + 1);
            EXPECT_EQ(rows[i].denomination, std::get<0>(c.rows[i]));
            EXPECT_EQ(rows[i].address, std::get<1>(c.rows[i]));
            EXPECT_EQ(rows[i].ht, std::get<2>(c.rows[i]));
            EXPECT_EQ(rows[i].tva, std::get<3>(c.rows[i]));
        }
    }
    // The cession stays out of the turnover, the credit note comes off it.
    const Etat104Row gamma = year(Etat104Kind::All)[1];
    // The gross parts are checked on their own: a cession of 5000 added to both sales and credit
    // notes would leave the net 1700 unchanged and pass the table above.
    EXPECT_EQ(std::make_tuple(gamma.ca, gamma.av, gamma.tvaca, gamma.tvaav),
              std::make_tuple(m("2000"), m("300"), m("380"), m("57")));
}

// A customer's line is its invoices less its credit notes: a cession is set apart whether it is the
// invoice or the credit note that gives an asset back, and the documents that are no invoice (a delivery
// note, its invoice already counted, a counter sale, a cession invoice of its own kind) count nothing.
TEST_F(Etat104Fixture, ACustomersLineIsItsInvoicesLessItsCreditNotes)
{
    customer(505, "EPSILON SPA", "5 rue E", {}, 0, "000516012345678");
    const QDate d(2026, 6, 3);
    sale(505, 1, d, "4000", "760");
    sale(505, 1, d, "1000", "190", 1); // the cession of an asset
    sale(505, 5, d, "1000", "190", 1); // and its credit note: neither is a sale
    sale(505, 5, d, "250", "47.50");
    sale(505, 2, d, "4000", "760"); // the delivery note the invoice carries
    sale(505, 3, d, "80", "15.20");
    sale(505, 6, d, "700", "133");
    const std::vector<Etat104Row> rows = year(Etat104Kind::All);
    // Searched by customer id, so the test does not depend on where the other customers' rows
    // fall.
    const auto epsilon =
        std::find_if(rows.begin(), rows.end(), [](const Etat104Row& r) { return r.customer == 505; });
    // Has to stop the test here, as the iterator is dereferenced next.
    ASSERT_NE(epsilon, rows.end());
    EXPECT_EQ(std::make_tuple(epsilon->ca, epsilon->av, epsilon->tvaca, epsilon->tvaav),
              std::make_tuple(m("4000"), m("250"), m("760"), m("47.50")));
    // 4000 less 250 gives 3750, and 760 less 47.50 gives 712.50. Counting the delivery note as
    // well would give 7750.
    EXPECT_EQ(std::make_tuple(epsilon->ht, epsilon->tva), std::make_tuple(m("3750"), m("712.50")));
}

TEST_F(Etat104Fixture, BuildingItLeavesTheCustomersAsTheyWere)
{
    // Folds all the cards into one string so that a single comparison covers every customer. The
    // "<null>" mark keeps a NULL address apart from an empty one, which would otherwise look the
    // same.
    const QString cards =
        QStringLiteral("SELECT LIST(ID_CLIENT || ':' || COALESCE(ADRESSE1, '<null>') || '|' || "
                       "COALESCE(ADRESSE2, '<null>'), ';') FROM (SELECT * FROM CLIENTS ORDER BY ID_CLIENT)");
    // Ends the set-up's transaction, so the variants run in one of their own. The commit after
    // them then makes lasting whatever they might have written, and the comparison would show it.
    tr->commit();
    tr->start();
    const QString before = db::selectValue(*tr, cards).toString();
    for (const Etat104Kind kind : {Etat104Kind::All, Etat104Kind::Wholesale, Etat104Kind::Private})
        year(kind);
    tr->commit();
    EXPECT_EQ(vorta::test::committedValue(copies.company, cards).toString(), before);
    // Proves that the compared text holds the delicate card: DELTA's first address line was NULL
    // and has to be NULL still, although the statement shows an address for it.
    EXPECT_TRUE(before.contains("504:<null>|Cité E"));
}

// Follows the same rows into the printed report, the statement's workbook and the workbook of
// wrong NIFs, each written under the test's temporary folder and read back.
TEST_F(Etat104Fixture, ThePrintAndTheWorkbooksCarryTheStatement)
{
    Etat104Company company;
    company.denomination = QStringLiteral("SARL TEST");
    company.nif = QStringLiteral("000219012345678");
    company.yearFrom = QDate(2026, 1, 1);
    company.yearTo = QDate(2026, 12, 31);
    company.year = 2026;
    const std::vector<Etat104Row> rows = year(Etat104Kind::All);

    report::ReportRunner runner(
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath(QStringLiteral("reports"))));
    {
        Etat104Print print(runner);
        const QString layout = print.prepare(Etat104Kind::All, rows, readMainDepot(*tr), company,
                                             company.yearFrom, company.yearTo, false);
        EXPECT_EQ(layout, QStringLiteral("ETAT_104"));
        const QString path = vorta::test::tempRoot() + "/etat104.pdf";
        runner.renderToPdf(layout, path);
        // Runs of blanks and tabs depend on the layout of the page, so they are reduced to one
        // blank before the text is searched; line breaks stay.
        const QString text = vorta::test::pdfText(path).replace(QRegularExpression("[ \\t]+"), " ");
        EXPECT_TRUE(text.contains("ETAT DETAILLE DES CLIENTS")) << text.toStdString();
        EXPECT_TRUE(text.contains("GAMMA SARL 3 rue C Zone D 000316012345678 AI RC 1 700.00 323.00"))
            << text.toStdString();
        // The total adds the two listed customers: 100 and 1700 make 1 800.00, 19 and 323 make
        // 342.00.
        EXPECT_TRUE(text.contains("TOTAL 1 800.00 342.00"));
        EXPECT_FALSE(text.contains("ALPHA EQUAL"));
    }
    // The header names the company and its identity numbers, on every variant sent to the tax office.
    company.rc = QStringLiteral("19/00-0012345B21");
    company.ai = QStringLiteral("19011234567");
    company.address = QStringLiteral("Cité des 500 logements");
    // Prepares and renders the report again for both values of the last argument, as the identity
    // line has to be there either way. The company gets its remaining numbers only now, after the
    // first print was made without them.
    for (const bool withService : {false, true}) {
        SCOPED_TRACE(withService);
        Etat104Print print(runner);
        const QString layout = print.prepare(Etat104Kind::All, rows, readMainDepot(*tr), company,
                                             company.yearFrom, company.yearTo, withService);
        const QString path = vorta::test::tempRoot() + "/etat104_header.pdf";
        runner.renderToPdf(layout, path);
        const QString text = vorta::test::pdfText(path).replace(QRegularExpression("[ \\t]+"), " ");
        EXPECT_TRUE(text.contains("SARL TEST")) << text.toStdString();
        EXPECT_TRUE(text.contains("R.C. : 19/00-0012345B21 N.I.F. : 000219012345678 A.I. : 19011234567"))
            << text.toStdString();
        EXPECT_TRUE(text.contains("Adresse :")) << text.toStdString();
    }

    const QString book = vorta::test::tempRoot() + "/etat104.xlsx";
    exportEtat104Workbook(book, rows, company, nullptr);
    // Rows and columns count from 0: the titles are in row 7, DELTA in row 8 and GAMMA in row 9.
    // Moving the header block by one row breaks the positions checked here.
    const excel::Sheet sheet = *excel::WorkbookReader(book).sheet(0);
    EXPECT_EQ(sheet.cell(0, 0).toString(), QStringLiteral("Denomination : SARL TEST"));
    EXPECT_EQ(sheet.cell(4, 0).toString(), QStringLiteral("N.I.F. : 000219012345678"));
    EXPECT_EQ(sheet.cell(3, 2).toString(), QStringLiteral("ETAT DETAILLE DES CLIENTS"));
    EXPECT_EQ(sheet.cell(5, 2).toString(), QStringLiteral("PERIODE DU : 01/01/2026 AU : 31/12/2026"));
    EXPECT_EQ(sheet.cell(6, 6).toString(), QStringLiteral("EXERCICE : 2026"));
    EXPECT_EQ(sheet.cell(7, 1).toString(), QStringLiteral("CLIENTS"));
    EXPECT_EQ(sheet.cell(9, 1).toString(), QStringLiteral("GAMMA SARL"));
    // Read as a number and not as text, so the cell has to give 1700 itself, whatever its display
    // format.
    EXPECT_DOUBLE_EQ(sheet.cell(9, 6).toDouble(), 1700);

    const QString errors = vorta::test::tempRoot() + "/nif_errors.xlsx";
    exportNifErrorsWorkbook(errors, {{QStringLiteral("GAMMA SARL"), QStringLiteral("000316012345678")}},
                            company, nullptr);
    const excel::Sheet list = *excel::WorkbookReader(errors).sheet(0);
    EXPECT_EQ(list.cell(3, 2).toString(), QStringLiteral("ETAT DES N.I.F. ERROGNES"));
    EXPECT_EQ(list.cell(7, 0).toString(), QStringLiteral("DENOMINATIONS"));
    EXPECT_EQ(list.cell(8, 1).toString(), QStringLiteral("000316012345678"));
    EXPECT_FALSE(list.cell(9, 0).isValid()); // one data row, no sums
}

// The lookup page: a name row for the NIFs it knows, shapes of answer chosen by the NIF.
registry::testing::FakeReply dgiPage(const registry::testing::FakeRequest& r)
{
    registry::testing::FakeReply reply;
    // Decodes the body as a form, so a "&" sent as "%26" comes back as part of the value. Sent
    // bare, it would split the field, and this would see "12" only.
    const QString nif = QUrlQuery(QString::fromLatin1(r.body)).queryItemValue("nif", QUrl::FullyDecoded);
    if (nif.startsWith("0001"))
        reply.body =
            "<table><tr><td class=\"n\"> " + nif.toUtf8() + " </td>\n<td><b>ENTREPRISE\n ALPHA</b></td></tr>";
    else if (nif.startsWith("0002"))
        reply.body = "<TABLE><TR><TD>" + nif.toUtf8() + "</TD><TD>BETA SPA</TD></TR></TABLE>";
    else if (nif.startsWith("0003"))
        reply.body = "<table><tr><td>" + nif.toUtf8() + "</td><td><b> </b></td></tr></table>";
    else if (nif.startsWith("0004"))
        reply.body = "<p>Resultat : " + nif.toUtf8() + " SARL DELTA</p>";
    else if (nif.startsWith("0005")) {
        // The error page carries a cell that reads like a name. Without the status test in
        // queryDgiNifName, "ERREUR" would be taken for the customer's name and the NIF would pass
        // as recognised.
        reply.status = 500;
        reply.reason = "Internal Server Error";
        reply.body = "<td>" + nif.toUtf8() + "</td><td>ERREUR</td>";
    } else if (nif.startsWith("0009"))
        reply.delayMs = 3000;
    else
        reply.body = "<p>Aucun resultat</p>";
    return reply;
}

Etat104Row nifRow(const char* name, const char* nif)
{
    Etat104Row r;
    r.denomination = QString::fromUtf8(name);
    r.nif = QString::fromUtf8(nif);
    return r;
}

// Each row brings one shape of answer from dgiPage, chosen by the first four characters of the
// NIF. Padding adds zeros on the right, so these prefixes survive it.
TEST(Etat104NifCheck, EachNifIsPostedEncodedAndTheUnrecognisedAreListed)
{
    registry::testing::FakeHttpServer page(dgiPage);
    registry::NifServiceOptions options;
    options.address = page.baseUrl();
    const std::vector<Etat104Row> rows{
        nifRow("ALPHA", "000116012345678"),     // found, name over two lines
        nifRow("BETA", "00021601234567890123"), // upper-case tags, 20 characters sent as they are
        nifRow("GAMMA", "000316012345678"),     // a name cell of tags only
        nifRow("DELTA", "0004"),                // no table: the plain text after the NIF
        nifRow("EPSILON", "000516012345678"),   // status 500
        nifRow("ZETA A VERY LONG NAME OVER TWENTY", "12&nif=9"), // a stored "&" and "="
        nifRow("ETA", ""),                                       // empty: twenty "0"
    };
    // Records each progress call: one before every lookup, with the number done so far, then a
    // closing one, so from (0, 7) to (7, 7).
    std::vector<std::pair<int, int>> steps;
    const NifVerification v = verifyNifs(rows, options, [&](int done, int total) {
        steps.emplace_back(done, total);
        return true;
    });
    EXPECT_TRUE(v.failure.isEmpty()) << v.failure.toStdString();
    // Counts the customers looked up, recognised or not. The status 500 counts as well, since the
    // page did answer.
    EXPECT_EQ(v.checked, 7);
    // Three rows have a name: ALPHA, BETA and DELTA. The other four are listed in the order of the
    // rows, and the size has to hold before they are indexed.
    ASSERT_EQ(v.errors.size(), 4u);
    EXPECT_EQ(v.errors[0].denomination, QStringLiteral("GAMMA"));
    EXPECT_EQ(v.errors[1].denomination, QStringLiteral("EPSILON"));
    EXPECT_EQ(v.errors[2].denomination, QStringLiteral("ZETA A VERY LONG NAM")); // cut to 20
    EXPECT_EQ(v.errors[2].nif, QStringLiteral("12&nif=9"));                      // as stored
    EXPECT_EQ(v.errors[3].denomination, QStringLiteral("ETA"));
    EXPECT_EQ(steps.front(), std::make_pair(0, 7));
    EXPECT_EQ(steps.back(), std::make_pair(7, 7));

    const QList<registry::testing::FakeRequest> sent = page.requests();
    ASSERT_EQ(sent.size(), 7);
    // Fifteen characters stored, five zeros added; the next NIF already has twenty and goes out
    // unchanged.
    EXPECT_EQ(sent[0].body, "nif=00011601234567800000");
    EXPECT_EQ(sent[1].body, "nif=00021601234567890123");
    // The stored value has 8 characters, so 12 zeros follow. Padding comes before encoding: "%26"
    // and "%3D" do not count towards the twenty.
    EXPECT_EQ(sent[5].body, "nif=12%26nif%3D9000000000000"); // one field, the value encoded
    EXPECT_EQ(sent[6].body, "nif=00000000000000000000");
    EXPECT_EQ(sent[0].path(), "/nif.asp");
    EXPECT_EQ(sent[0].headers.value("user-agent"), "Mozilla/5.0");
    EXPECT_EQ(sent[0].headers.value("content-type"), "application/x-www-form-urlencoded");

    // The cell holds a bold tag and a line break inside the name; stripping and collapsing turn
    // them into single blanks and trim the ends.
    EXPECT_EQ(queryDgiNifName(paddedNif("000116012345678"), options).name,
              QStringLiteral("ENTREPRISE ALPHA"));
    EXPECT_EQ(queryDgiNifName(paddedNif("0004"), options).name, QStringLiteral("SARL DELTA"));
}

TEST(Etat104NifCheck, AnUnreachablePageStopsTheRunAndKeepsWhatWasFound)
{
    registry::testing::FakeHttpServer page(dgiPage);
    registry::NifServiceOptions slow;
    slow.address = page.baseUrl();
    // Both limits are far below the 3000 ms that the page waits for a NIF starting with "0009", so
    // that request times out.
    slow.connectTimeoutMs = 500;
    slow.responseTimeoutMs = 500;
    const std::vector<Etat104Row> rows{nifRow("GAMMA", "000316012345678"), nifRow("SLOW", "0009"),
                                       nifRow("NEVER", "000116012345678")};
    const NifVerification late = verifyNifs(rows, slow);
    EXPECT_TRUE(late.failure.startsWith("Pas de connexion internet...!")) << late.failure.toStdString();
    // Only GAMMA was answered. The row that timed out is neither counted nor listed as
    // unrecognised, because nothing is known about its NIF.
    EXPECT_EQ(late.checked, 1);
    ASSERT_EQ(late.errors.size(), 1u);
    // The page saw GAMMA and SLOW; the third row was never sent, since the failure ends the run at
    // once.
    EXPECT_EQ(page.requests().size(), 2);

    registry::NifServiceOptions refused;
    {
        // Lives just long enough to give an address. Once the block ends nothing listens there, so
        // the connection itself fails and not the wait for an answer.
        registry::testing::FakeHttpServer closed(dgiPage);
        refused.address = closed.baseUrl();
    }
    const NifVerification none = verifyNifs(rows, refused);
    EXPECT_TRUE(none.failure.startsWith("Pas de connexion internet...!"));
    EXPECT_EQ(none.checked, 0);

    // Stopping by the progress box ends the run before the next lookup.
    const NifVerification stopped = verifyNifs(rows, slow, [](int done, int) { return done < 1; });
    EXPECT_TRUE(stopped.stopped);
    // The callback allows the call with 0 done and refuses the one with 1, so GAMMA is looked up
    // and the slow row is not reached.
    EXPECT_EQ(stopped.checked, 1);
}

} // namespace
} // namespace vorta::tax
