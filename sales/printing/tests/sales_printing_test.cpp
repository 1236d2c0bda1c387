// Printing saved invoices of a real company database through the program's report project, read
// back from the PDF files as a reader would see them.
#include "core/money/amount_in_words.h"
#include "core/money/format.h"
#include "core/report/report_error.h"
#include "core/testing/db_fixture.h"
#include "core/testing/pdf_text.h"
#include "core/testing/scripted_interaction.h"
#include "printed_text.h"
#include "sales/printing/pied_vente.h"
#include "sales/printing/print_menus.h"
#include "sales/printing/sales_printer.h"
#include "sales_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorta::sales {
namespace {

using test::amount;
using test::hasRow;
using test::Invoice;
using test::Line;
using test::money;
using test::SalesCompany;
using vorta::test::logicalArabic;
using vorta::test::pdfPages;

// Folds line breaks and runs of blanks into single spaces, so that a sentence wrapped inside its
// box compares equal to the same sentence on one line. Both sides of a comparison have to go
// through it.
QString oneSpaced(const QString& text)
{
    return text.simplified();
}

// Walks the invoice menu by its captions to the command a user would pick, so the tests use the
// program's own layout and parameters. The returned reference points into the static menu and
// stays valid between calls.
const PrintCommand& model01(PrintDestination destination)
{
    static const PrintMenu menu = *printMenu(1);
    // Indexed by the numeric value of the destination, so the captions must stay in the order of
    // the PrintDestination enumerators.
    static const QStringList submenus{QStringLiteral("Imprimer une facture"),
                                      QStringLiteral("Imprimer selection"),
                                      QStringLiteral("Selection vers PDF")};
    const PrintMenuEntry* e =
        findEntry(menu, {submenus[int(destination)], QStringLiteral("Model 01"), QStringLiteral("Model 01")});
    // A gtest ASSERT needs a function returning void, so a missing entry is reported by an
    // exception, which fails the calling test.
    if (!e)
        throw std::logic_error("no Model 01 entry");
    return e->command;
}

// The sample most tests share. Its lines come to 18 500.00 at 9 % and 17 892.00 + 14 880.00 = 32
// 772.00 at 19 %: H.T. 51 272.00, VAT 1 665.00 + 6 226.68 = 7 891.68, T.T.C. 59 163.68, and 59
// 315.68 to pay with the stamp duty of 152.00. Tests that change a line or the stamp change these
// figures.
Invoice twoRateInvoice()
{
    Invoice inv;
    inv.number = QStringLiteral("00012");
    inv.stampDuty = money("152.00");
    inv.lines = {
        {QStringLiteral("SEM-001"), QStringLiteral("Semoule extra 25 kg"), 10, money("1850.00"), money("9")},
        {QStringLiteral("HUI-002"), QStringLiteral("Huile de table 5 L"), 24, money("745.50"), money("19")},
        {QStringLiteral("CAF-004"), QStringLiteral("Café moulu 250 g"), 48, money("310.00"), money("19")}};
    return inv;
}

// Gives each test its own company copy, printer and temporary folder, while the report project is
// loaded once and shared by the whole suite. Messages and confirmations go to the scripted `ui`,
// where a test sets the answers beforehand and reads the messages afterwards.
class SalesPrinting : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_project = new report::ReportProject(
            report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath(QStringLiteral("reports"))));
    }
    static void TearDownTestSuite()
    {
        delete s_project;
        s_project = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works with an invalid
        // folder.
        ASSERT_TRUE(m_dir.isValid());
        company = std::make_unique<SalesCompany>(QStringLiteral("print"));
        printer = std::make_unique<SalesPrinter>(company->dm(), *s_project, archive(), ui);
    }

    // The root the printer takes its pictures from; only the page set-up test puts pictures there.
    QString archive() const { return m_dir.filePath(QStringLiteral("archive")); }
    QString folder(const QString& name) const { return m_dir.filePath(name); }
    TDM& dm() { return company->dm(); }

    // Writes the documents of `ids` (in that order) to PDF through "Model 01".
    QStringList toPdf(const QList<qint64>& ids, const QString& target)
    {
        // Rows are positions in the opened list, so the list is reopened after the invoices are
        // written and before any id is looked up. The rows keep the order of `ids`, which lets
        // callers match files to documents by index.
        company->openInvoices();
        QList<int> rows;
        for (qint64 id : ids)
            rows << company->rowOf(id);
        return printer->pdfSelection(model01(PrintDestination::Pdf), rows, target);
    }

    static report::ReportProject* s_project;
    ScriptedInteraction ui;
    std::unique_ptr<SalesCompany> company;
    // Declared after `company`, so it is destroyed first: it is built on that company's data
    // module.
    std::unique_ptr<SalesPrinter> printer;

private:
    QTemporaryDir m_dir;
};

report::ReportProject* SalesPrinting::s_project = nullptr;

// Follows one invoice from the database to the PDF and back through text extraction. Expected
// amounts are computed from the same Invoice that was stored, so the printed figures are compared
// with the input and not with a second reading of the database.
TEST_F(SalesPrinting, InvoicePdfCarriesCompanyCustomerLinesVatByRateTotalsAndAmountInWords)
{
    const Invoice inv = twoRateInvoice();
    const qint64 id = company->addInvoice(inv);
    const QStringList files = toPdf({id}, folder(QStringLiteral("pdf")));
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QFileInfo(files[0]).fileName(), QStringLiteral("Dos_C01_Fact_00012.pdf"));

    const QStringList pages = pdfPages(files[0]);
    ASSERT_EQ(pages.size(), 1);
    const QString& page = pages[0];
    EXPECT_TRUE(page.contains(QString::fromUtf8(SalesCompany::kName)));
    // The issuing depot's activity and address, put in by the page set-up.
    EXPECT_TRUE(page.contains(QString::fromUtf8(SalesCompany::kDepotActivity)));
    EXPECT_TRUE(page.contains(QString::fromUtf8(SalesCompany::kDepotAddress)));
    EXPECT_TRUE(page.contains(QStringLiteral("001216012345678"))); // company tax id
    EXPECT_TRUE(page.contains(QString::fromLatin1(SalesCompany::kCustomer)));
    EXPECT_TRUE(page.contains(QStringLiteral("000909087654321"))); // customer tax id
    EXPECT_TRUE(hasRow(page, {QStringLiteral("N°"), QStringLiteral(":"), QStringLiteral("00012")}));
    // twoRateInvoice sets no date, so this is the default one of Invoice.
    EXPECT_TRUE(page.contains(QStringLiteral("14/03/2026")));
    EXPECT_TRUE(hasRow(page, {QStringLiteral("Mode de paiement :"), QStringLiteral("Espèces")}));

    for (const Line& l : inv.lines) {
        SCOPED_TRACE(l.ref.toStdString());
        // The cells must follow each other with only blanks between them, which ties every figure
        // to its own article. Quantity and rate drop useless decimals while price and amount keep
        // two: 10, 1 850.00, 9, 18 500.00 for the semolina.
        EXPECT_TRUE(
            hasRow(page, {l.ref, l.designation, QStringLiteral("U"), formatNumber(l.quantity, "#,0.###"),
                          amount(l.price), formatNumber(l.vatRate, "#,0.##"), amount(test::lineHt(l))}))
            << page.toStdString();
    }
    // VAT by rate: 9 % on the semolina alone, 19 % on the oil and the coffee together.
    const Money base19 = test::lineHt(inv.lines[1]) + test::lineHt(inv.lines[2]);
    // VAT is taken line by line and then added: 3 399.48 + 2 827.20 = 6 226.68 on a base of 32
    // 772.00, so the 19 % row ends with 38 998.68.
    const Money vat19 = test::lineTva(inv.lines[1]) + test::lineTva(inv.lines[2]);
    // The last cell is the rate's amount with tax: 18 500.00 + 1 665.00 = 20 165.00.
    EXPECT_TRUE(hasRow(page, {QStringLiteral("9"), QStringLiteral("%"), amount(test::lineHt(inv.lines[0])),
                              amount(test::lineTva(inv.lines[0])),
                              amount(test::lineHt(inv.lines[0]) + test::lineTva(inv.lines[0]))}));
    EXPECT_TRUE(hasRow(page, {QStringLiteral("19"), QStringLiteral("%"), amount(base19), amount(vat19),
                              amount(base19 + vat19)}));

    const test::Totals t = test::totalsOf(inv);
    EXPECT_TRUE(hasRow(page, {QStringLiteral("Total H.T."), amount(t.ht)}));
    EXPECT_TRUE(hasRow(page, {QStringLiteral("Total T.V.A."), amount(t.tva)}));
    EXPECT_TRUE(hasRow(page, {QStringLiteral("Total T.T.C."), amount(t.ttc)}));
    EXPECT_TRUE(hasRow(page, {QStringLiteral("Droit de timbre"), QStringLiteral("152.00")}));
    // The net is the T.T.C. plus the stamp duty: 59 163.68 + 152.00 = 59 315.68.
    EXPECT_TRUE(hasRow(page, {QStringLiteral("Net à payer"), amount(t.total)}));
    // The words wrap inside their box beside the totals: read them in reading order, not by layout.
    const QString reading =
        vorta::test::popplerOutput(QStringLiteral("pdftotext"), {files[0], QStringLiteral("-")});
    EXPECT_TRUE(oneSpaced(reading).contains(oneSpaced(convertir(t.total)))) << reading.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Page 1/1")));
    // The mark of an invoice whose `imp` is left at its default; an `imp` of 1 prints "Imp"
    // instead.
    EXPECT_TRUE(page.contains(QStringLiteral("Loc")));

    // The print writes nothing and leaves the lines and the footer closed.
    EXPECT_FALSE(dm().SORTIES().isActive());
    // PIED_VENTE hands back the same dataset on each call, so this looks at the very one the print
    // used.
    EXPECT_FALSE(PIED_VENTE(dm()).isActive());
}

// The customer's register number follows "R.C", not the kind of its document; a depot that says
// nothing of itself ("-" as a new company file's depot has everywhere, or empty) prints the
// company's activity and address in their place, each on its own.
TEST_F(SalesPrinting, CustomerRegisterNumberAndTheCompanysIdentityWhereTheDepotHasNone)
{
    // These two must match the activity and address stored for the test company, since they are
    // looked for on the page when the depot gives none.
    const QString companyActivity = QStringLiteral("Fabrication de carreaux");
    const QString companyAddress = QString::fromUtf8("12 rue des Frères Bouadou, Alger");
    struct Case
    {
        const char* number;
        // QVariant lets a case store a database NULL as well as a text.
        QVariant activity, address; // the depot's
        QString printedActivity, printedAddress;
    };
    const QString ownAddress = QString::fromUtf8("Cité 5 Juillet, Blida");
    // The second case mixes a NULL activity with a real address, which shows that the two fall
    // back separately. The third shows that blanks alone, or blanks around the dash, also count as
    // nothing said.
    const Case cases[] = {
        {"00031", QStringLiteral("-"), QStringLiteral("-"), companyActivity, companyAddress},
        {"00032", QVariant(), QString(ownAddress), companyActivity, ownAddress},
        {"00033", QStringLiteral(" "), QStringLiteral(" - "), companyActivity, companyAddress},
    };
    QList<qint64> ids;
    for (const Case& c : cases) {
        // `ids` grows by one on each pass, so the depots get the ids 10, 11 and 12.
        const qint64 depot = 10 + ids.size();
        // Written on TR_VORTA, the transaction the invoice writer also uses, before the invoice
        // that refers to the depot.
        db::executeSql(dm().TR_VORTA,
                       "INSERT INTO MAGAZINS (ID_MAG, MAGAZIN, ACTIVITE, ADRESSE, VAC, INITIAL) "
                       "VALUES (:ID, :NOM, :ACT, :ADR, 0, 'N')",
                       {{"ID", depot},
                        {"NOM", QStringLiteral("Dépôt %1").arg(depot)},
                        {"ACT", c.activity},
                        {"ADR", c.address}});
        Invoice inv = twoRateInvoice();
        inv.number = QString::fromLatin1(c.number);
        inv.depot = depot;
        ids << company->addInvoice(inv);
    }
    const QStringList files = toPdf(ids, folder(QStringLiteral("pdf")));
    // Checked before the loop because files[i] is compared with cases[i].
    ASSERT_EQ(files.size(), int(std::size(cases)));
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(cases[i].number);
        const QString page = pdfPages(files[i]).value(0);
        // Ending the row on the next label, "N.I.F", proves that the register number stands alone
        // between the two labels.
        EXPECT_TRUE(hasRow(page, {QStringLiteral("R.C"), QStringLiteral(":"),
                                  QStringLiteral("09/00-7654321A10"), QStringLiteral("N.I.F")}))
            << page.toStdString();
        EXPECT_FALSE(page.contains(QStringLiteral("REGISTRE")));
        EXPECT_TRUE(page.contains(cases[i].printedActivity)) << page.toStdString();
        EXPECT_TRUE(page.contains(cases[i].printedAddress)) << page.toStdString();
    }
}

TEST_F(SalesPrinting, SixtyLinesSpanPagesWithTheHeaderOnEveryPage)
{
    Invoice inv;
    inv.number = QStringLiteral("00060");
    for (int i = 1; i <= 60; ++i)
        inv.lines << Line{QStringLiteral("ART-%1").arg(i, 3, 10, QChar('0')),
                          QStringLiteral("Article numéro %1").arg(i), double(i), money("12.50"),
                          i % 2 ? money("19") : money("9")};
    const qint64 id = company->addInvoice(inv);
    const QStringList files = toPdf({id}, folder(QStringLiteral("pdf")));
    ASSERT_EQ(files.size(), 1);
    const QStringList pages = pdfPages(files[0]);
    // Only a lower bound, since the exact page count depends on the heights in the layout; three
    // pages give a first, a middle and a last one to look at.
    ASSERT_GE(pages.size(), 3);

    static const QRegularExpression ref(QStringLiteral(R"(ART-\d{3})"));
    QStringList printed;
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const QString& page = pages[p];
        EXPECT_TRUE(page.contains(QString::fromUtf8(SalesCompany::kName)));
        EXPECT_TRUE(page.contains(QString::fromLatin1(SalesCompany::kCustomer)));
        EXPECT_TRUE(hasRow(page, {QStringLiteral("N°"), QStringLiteral(":"), QStringLiteral("00060")}));
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1/%2").arg(p + 1).arg(pages.size())));
        QStringList onPage;
        for (auto it = ref.globalMatch(page); it.hasNext();)
            onPage << it.next().captured();
        // A page may hold the totals alone, and then it needs no column headers.
        if (!onPage.isEmpty()) {
            EXPECT_TRUE(page.contains(QString::fromUtf8("Désignation"))) << "column headers repeated";
        }
        printed += onPage;
    }
    // Guards the indexing below. With the ordered comparison it shows that no line is lost,
    // doubled or moved at a page break.
    ASSERT_EQ(printed.size(), 60);
    for (int i = 1; i <= 60; ++i)
        EXPECT_EQ(printed[i - 1], QStringLiteral("ART-%1").arg(i, 3, 10, QChar('0')));
    // The totals come once, after the last line.
    EXPECT_TRUE(hasRow(pages.last(), {QStringLiteral("Net à payer"), amount(test::totalsOf(inv).total)}));
    // Stops one short of the end, because the last page is the one that must carry the net.
    for (int p = 0; p + 1 < pages.size(); ++p)
        EXPECT_FALSE(pages[p].contains(QStringLiteral("Net à payer")));
}

// Checks the same name twice: the raw page must hold joined letter forms, and the text turned back
// to logical order must give the stored name again.
TEST_F(SalesPrinting, ArabicCustomerNameIsShaped)
{
    // No lam-alef in the name: Qt's PDF writer maps that ligature to no text, so pdftotext could
    // not give it back although it prints.
    const QString nameAr = QString::fromUtf8("مؤسسة النور للتجارة");
    Invoice inv = twoRateInvoice();
    inv.customer = company->addCustomer(QStringLiteral("Etablissement El Amel"), nameAr);
    const QStringList files = toPdf({company->addInvoice(inv)}, folder(QStringLiteral("pdf")));
    ASSERT_EQ(files.size(), 1);
    const QString page = pdfPages(files[0]).value(0);
    bool shaped = false;
    // U+FE70 to U+FEFF holds the contextual Arabic forms (initial, medial, final, isolated),
    // whereas plain letters lie in the block from U+0600. The raw page is scanned, as the
    // converted text is compared with a name in plain letters.
    for (const QChar c : page)
        shaped = shaped || (c.unicode() >= 0xFE70 && c.unicode() <= 0xFEFF);
    EXPECT_TRUE(shaped) << "Arabic letters were printed unjoined";
    EXPECT_TRUE(logicalArabic(page).contains(nameAr)) << page.toStdString();
}

// A document number is outside input: it must not lead the file out of the chosen folder, and
// two documents of one number must not share one file.
TEST_F(SalesPrinting, PdfNamesStayInTheFolderAndNeverReplaceAFile)
{
    Invoice unsafe = twoRateInvoice();
    unsafe.number = QStringLiteral("../x");
    Invoice first = twoRateInvoice();
    first.number = QStringLiteral("00077");
    Invoice second = twoRateInvoice();
    second.number = QStringLiteral("00077"); // same number in another depot (numbering per depot)
    // Number, depot, customer and date are set apart so that only the document number is shared;
    // the customer's name later tells which document a file holds.
    second.depot = 2;
    second.customer = company->addCustomer(QStringLiteral("Sarl Second Client"));
    second.date = QDate(2026, 3, 15);
    const qint64 idUnsafe = company->addInvoice(unsafe);
    const qint64 idFirst = company->addInvoice(first);
    const qint64 idSecond = company->addInvoice(second);

    const QString target = folder(QStringLiteral("sortie/pdf"));
    // One answer covers both missing levels, "sortie" and "pdf".
    ui.confirmAnswers = {true}; // create the folder
    const QStringList files = toPdf({idUnsafe, idFirst, idSecond}, target);
    ASSERT_EQ(files.size(), 3);
    // Qt returns an empty canonical path for a folder that does not exist, so this is read only
    // after the export has created it.
    const QString canonical = QFileInfo(target).canonicalFilePath();
    for (const QString& f : files) {
        SCOPED_TRACE(f.toStdString());
        EXPECT_EQ(QFileInfo(f).canonicalPath(), canonical);
    }
    // Each of the three characters of "../" becomes an underscore. With the one that ends the
    // prefix that makes four before the x.
    EXPECT_EQ(QFileInfo(files[0]).fileName(), QStringLiteral("Dos_C01_Fact____x.pdf"));
    EXPECT_FALSE(QFileInfo::exists(folder(QStringLiteral("sortie/x.pdf"))));
    EXPECT_EQ(QFileInfo(files[1]).fileName(), QStringLiteral("Dos_C01_Fact_00077.pdf"));
    // The plain name was taken by the file before it in the same run, so the second document gets
    // a numbered suffix.
    EXPECT_EQ(QFileInfo(files[2]).fileName(), QStringLiteral("Dos_C01_Fact_00077 (2).pdf"));
    EXPECT_TRUE(pdfPages(files[1]).value(0).contains(QString::fromLatin1(SalesCompany::kCustomer)));
    EXPECT_TRUE(pdfPages(files[2]).value(0).contains(QStringLiteral("Sarl Second Client")));

    // A second export into the same folder keeps the first files as well.
    const QStringList again = toPdf({idFirst}, target);
    ASSERT_EQ(again.size(), 1);
    // Both the plain name and "(2)" are taken by now, so the next free number is 3. The file of
    // the second customer is then read again to show that it was left as it was.
    EXPECT_EQ(QFileInfo(again[0]).fileName(), QStringLiteral("Dos_C01_Fact_00077 (3).pdf"));
    EXPECT_TRUE(pdfPages(files[2]).value(0).contains(QStringLiteral("Sarl Second Client")));
}

TEST_F(SalesPrinting, MissingFolderIsCreatedOnlyOnceConfirmed)
{
    company->addInvoice(twoRateInvoice());
    const QString target = folder(QStringLiteral("nouveau"));
    // Refusing the folder must end the export with no file, no folder and exactly one message.
    ui.confirmAnswers = {false};
    company->openInvoices();
    EXPECT_TRUE(printer->pdfSelection(model01(PrintDestination::Pdf), {0}, target).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].contains(QStringLiteral("n'existe pas")));
    // An empty target, as opposed to a refused one, gives no files either.
    EXPECT_TRUE(printer->pdfSelection(model01(PrintDestination::Pdf), {0}, QString()).isEmpty());
}

// Each document gets every parameter of its own: IMP 1 prints "Imp", a NULL IMP "Loc", and the
// amount in words is the document's own, not the one printed before it.
TEST_F(SalesPrinting, SelectionPrintsInGridOrderWithEachDocumentsOwnParameters)
{
    Invoice a = twoRateInvoice();
    a.number = QStringLiteral("00101");
    a.imp = 1;
    Invoice b = twoRateInvoice();
    b.number = QStringLiteral("00102");
    b.imp = QVariant();
    // Dropping the coffee and the stamp duty brings this total to 41 456.48 against 59 315.68 for
    // the two others, so words carried over from a neighbour would show.
    b.lines.removeLast();
    b.stampDuty = Money();
    Invoice c = twoRateInvoice();
    c.number = QStringLiteral("00103");
    const qint64 ia = company->addInvoice(a);
    const qint64 ib = company->addInvoice(b);
    const qint64 ic = company->addInvoice(c);

    QList<report::Document> sent;
    // Collects the documents instead of sending them to a printer. The lambda refers to a local
    // list, so nothing may be printed through this printer once the test has returned.
    printer->setPrinterOutput([&](const report::Document& d) { sent << d; });
    company->openInvoices();
    // The grid shows them newest first: that is the order printed.
    const QList<int> rows{company->rowOf(ic), company->rowOf(ib), company->rowOf(ia)};
    EXPECT_EQ(printer->printSelection(model01(PrintDestination::Printer), rows), 3);
    ASSERT_EQ(sent.size(), 3);
    auto text = [](const report::Document& d) { return d.texts(0).join(QChar('\n')); };
    EXPECT_TRUE(text(sent[0]).contains(QStringLiteral("N° : 00103")));
    EXPECT_TRUE(text(sent[1]).contains(QStringLiteral("N° : 00102")));
    EXPECT_TRUE(text(sent[2]).contains(QStringLiteral("N° : 00101")));
    EXPECT_TRUE(sent[0].texts(0).contains(QStringLiteral("Loc")));
    EXPECT_TRUE(sent[1].texts(0).contains(QStringLiteral("Loc")));
    EXPECT_TRUE(sent[2].texts(0).contains(QStringLiteral("Imp")));
    // `contains` on the list of texts wants one item equal to the whole sentence, not a part of a
    // longer text.
    EXPECT_TRUE(sent[1].texts(0).contains(convertir(test::totalsOf(b).total)));
    EXPECT_FALSE(sent[1].texts(0).contains(convertir(test::totalsOf(c).total)));
    // The last printed document stays the list's current one.
    EXPECT_EQ(dm().ENTET_SORTIES().field(QStringLiteral("ID_ENT_SORT")).asInt(), ia);
}

// A family parameter set for one document only must not be printed on the next one.
TEST_F(SalesPrinting, FamilyParameterOfOneDocumentDoesNotReachTheNext)
{
    // A small layout that puts the number, NUM and NOTE into one title text, so each document's
    // parameters can be compared as a single string.
    const report::ReportProject project = report::ReportProject::fromXml(R"(<layout name="FACT_ESSAI">
      <band type="title" name="titre" height="10">
        <text name="DataText12" x="0" y="0" w="190" h="6">[ENTET_SORTIES.NUM_PIECE] [NUM] note=[NOTE].</text>
      </band>
      <data name="lignes" source="SORTIES"><band type="detail" name="l" height="5">
        <text name="d" x="0" y="0" w="100" h="5">[SORTIES.DESIGNATION]</text></band></data>
    </layout>)");
    SalesPrinter own(dm(), project, archive(), ui);
    Invoice a = twoRateInvoice();
    a.number = QStringLiteral("00201");
    a.imp = 1;
    Invoice b = twoRateInvoice();
    b.number = QStringLiteral("00202");
    const qint64 ia = company->addInvoice(a);
    const qint64 ib = company->addInvoice(b);
    PrintCommand cmd;
    cmd.layout = QStringLiteral("FACT_ESSAI");
    // Reads the current row of the list, so it depends on the printer moving the list to each
    // document before asking for its parameters. NOTE is left unset for 00202.
    cmd.parameters = [](TDM& dm, ReportParameters& p) {
        if (dm.ENTET_SORTIES().field(QStringLiteral("NUM_PIECE")).asString() == QLatin1String("00201"))
            p.insert(QStringLiteral("NOTE"), QStringLiteral("remise accordée"));
    };
    QStringList titles;
    own.setPrinterOutput([&](const report::Document& d) { titles << d.texts(0).value(0); });
    company->openInvoices();
    // The document with the note has to go first; in the other order a value left behind would
    // have nothing to spoil.
    own.printSelection(cmd, {company->rowOf(ia), company->rowOf(ib)});
    // A parameter that was never set prints as nothing, hence "note=." for the second.
    EXPECT_EQ(titles, (QStringList{QString::fromUtf8("00201 Imp note=remise accordée."),
                                   QStringLiteral("00202 Loc note=.")}));
}

TEST_F(SalesPrinting, EveryModel01LayoutPrintsTheFocusedInvoice)
{
    Invoice inv = twoRateInvoice();
    // The FACT_M1_2 layout writes this quantity with six decimals, which is looked for below as
    // "2.000000".
    inv.lines[0].quantity = 2;
    company->addInvoice(inv);
    company->openInvoices();
    const PrintMenu menu = *printMenu(1);
    // Two captions stop at the group; model01 adds a third to reach a single command inside it.
    const PrintMenuEntry* group =
        findEntry(menu, {QStringLiteral("Imprimer une facture"), QStringLiteral("Model 01")});
    ASSERT_NE(group, nullptr);
    int commands = 0;
    for (const PrintMenuEntry& e : group->entries) {
        if (e.kind != PrintMenuEntry::Command)
            continue;
        ++commands;
        SCOPED_TRACE(e.command.layout.toStdString());
        const std::optional<report::Document> doc = printer->previewCurrent(e.command);
        ASSERT_TRUE(doc.has_value());
        const QString text = doc->texts(0).join(QChar('\n'));
        EXPECT_TRUE(text.contains(QStringLiteral("N° : 00012")));
        EXPECT_TRUE(text.contains(QStringLiteral("Semoule extra 25 kg")));
        if (e.command.layout == QLatin1String("FACT_M1_2")) {
            EXPECT_TRUE(doc->texts(0).contains(QStringLiteral("2.000000")));
        }
    }
    // Keeps the loop from passing on an empty group, and fails when a command is added to or
    // dropped from it.
    EXPECT_EQ(commands, 9);
}

TEST_F(SalesPrinting, PageSetupPutsDepotHeaderSizeAndCompanyPictures)
{
    // The company folder holds only its logo; the other pictures fall back to "blanc.jpg".
    ASSERT_TRUE(QDir().mkpath(archive() + QStringLiteral("/CLIC01")));
    // Plain red and plain white make it possible to tell from one pixel which file a printed
    // picture came from.
    QImage red(40, 20, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(archive() + QStringLiteral("/CLIC01/logo.jpg")));
    QImage white(8, 8, QImage::Format_RGB32);
    white.fill(Qt::white);
    ASSERT_TRUE(white.save(archive() + QStringLiteral("/blanc.jpg")));

    Invoice elsewhere = twoRateInvoice();
    elsewhere.depot = 99; // matches no depot: the depot memos print empty
    company->addInvoice(twoRateInvoice());
    const qint64 other = company->addInvoice(elsewhere);
    company->openInvoices();

    // Looks on the first page for a text item equal to the whole of `text`, and gives null when
    // there is none.
    auto find = [](const report::Document& d, const QString& text) -> const report::PageItem* {
        for (const report::PageItem& item : d.items(0))
            if (item.kind == report::PageItem::Text && item.text == text)
                return &item;
        return nullptr;
    };
    // Counts on the first invoice written to a fresh copy having the header id 1.
    dm().ENTET_SORTIES().moveTo(company->rowOf(1));
    const report::Document doc = *printer->previewCurrent(model01(PrintDestination::Preview));
    const report::PageItem* name = find(doc, QString::fromUtf8(SalesCompany::kName));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->font.pointSize(), 16); // DOSSIERS.PAMP
    EXPECT_NE(find(doc, QString::fromUtf8(SalesCompany::kDepotAddress)), nullptr);
    int redPictures = 0;
    int whitePictures = 0;
    for (const report::PageItem& item : doc.items(0)) {
        if (item.kind != report::PageItem::Picture || item.image.isNull())
            continue;
        // JPEG does not keep colours exactly, so the centre pixel is tested against wide limits.
        // White has a high red value too, and it is the low green that marks the logo.
        const QColor c = item.image.pixelColor(item.image.width() / 2, item.image.height() / 2);
        (c.red() > 200 && c.green() < 80 ? redPictures : whitePictures)++;
    }
    EXPECT_EQ(redPictures, 1);   // the logo
    EXPECT_EQ(whitePictures, 2); // the background and the footer picture

    dm().ENTET_SORTIES().moveTo(company->rowOf(other));
    // Here the depot does not exist at all. The fallback to the company's address is for a depot
    // that exists but leaves its own blank or dashed.
    const report::Document noDepot = *printer->previewCurrent(model01(PrintDestination::Preview));
    EXPECT_EQ(find(noDepot, QString::fromUtf8(SalesCompany::kDepotAddress)), nullptr);
    EXPECT_EQ(find(noDepot, QStringLiteral("12 rue des Frères Bouadou, Alger")), nullptr)
        << "the company address must not stand in for the depot's";
}

TEST_F(SalesPrinting, MissingLayoutOrHeaderTextStopsWithAMessageAndClosesTheLines)
{
    company->addInvoice(twoRateInvoice());
    company->openInvoices();
    PrintCommand missing;
    missing.layout = QStringLiteral("FACT_INCONNUE");
    // A try block instead of EXPECT_THROW, because the wording shown to the user is checked as
    // well.
    try {
        printer->previewCurrent(missing);
        FAIL() << "a missing layout must stop the print";
    } catch (const report::ReportError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("L'état « FACT_INCONNUE » n'existe pas dans le projet d'états."));
    }
    // The lines and the footer must be closed on the error path too, or the next print would find
    // them open.
    EXPECT_FALSE(dm().SORTIES().isActive());
    EXPECT_FALSE(PIED_VENTE(dm()).isActive());

    const report::ReportProject noHeader = report::ReportProject::fromXml(
        R"(<layout name="SANS_ENTETE"><band type="title" name="t" height="5">
             <text name="x" x="0" y="0" w="10" h="5">x</text></band></layout>)");
    SalesPrinter own(dm(), noHeader, archive(), ui);
    PrintCommand cmd;
    cmd.layout = QStringLiteral("SANS_ENTETE");
    // The command keeps the default `headerSize`, and that step throws when the layout lacks the
    // text it sets the size of.
    EXPECT_THROW(own.previewCurrent(cmd), report::ReportError);
    // Without the header-size step the same layout prints, and a missing one prints nothing.
    cmd.headerSize = false;
    EXPECT_TRUE(own.previewCurrent(cmd).has_value());
    EXPECT_FALSE(own.previewPickupNote().has_value());
}

// With no invoice in the list, row 0 does not exist. Preview, printing and export must each come
// back empty-handed without an error.
TEST_F(SalesPrinting, EmptyListPrintsNothing)
{
    company->openInvoices();
    int sent = 0;
    printer->setPrinterOutput([&](const report::Document&) { ++sent; });
    EXPECT_FALSE(printer->previewCurrent(model01(PrintDestination::Preview)).has_value());
    EXPECT_EQ(printer->printSelection(model01(PrintDestination::Printer), {0}), 0);
    EXPECT_TRUE(
        printer->pdfSelection(model01(PrintDestination::Pdf), {0}, folder(QStringLiteral("vide"))).isEmpty());
    EXPECT_EQ(sent, 0);
}

// Opens the footer query directly, without a layout, to check the figures the VAT table is printed
// from.
TEST_F(SalesPrinting, FooterSumsTheLinesPerRate)
{
    const Invoice inv = twoRateInvoice();
    const qint64 id = company->addInvoice(inv);
    data::Dataset& footer = PIED_VENTE(dm());
    EXPECT_EQ(&footer, &PIED_VENTE(dm())); // added once
    // The parameter is the header id of the invoice whose lines are summed, and it is set before
    // the query is opened.
    footer.setParam(QStringLiteral("Entet"), id);
    footer.open();
    // Three lines give two records, one per rate and the lower rate first, as the oil and the
    // coffee share 19 %.
    ASSERT_EQ(footer.recordCount(), 2);
    EXPECT_EQ(footer.field(QStringLiteral("TAUX")).asMoney(), money("9"));
    EXPECT_EQ(footer.field(QStringLiteral("HT")).asMoney(), test::lineHt(inv.lines[0]));
    footer.next();
    EXPECT_EQ(footer.field(QStringLiteral("TAUX")).asMoney(), money("19"));
    EXPECT_EQ(footer.field(QStringLiteral("TVA")).asMoney(),
              test::lineTva(inv.lines[1]) + test::lineTva(inv.lines[2]));
    // TCC is the base plus its VAT: 32 772.00 + 6 226.68 = 38 998.68 for this rate.
    EXPECT_EQ(footer.field(QStringLiteral("TCC")).asMoney(),
              test::lineHt(inv.lines[1]) + test::lineHt(inv.lines[2]) + test::lineTva(inv.lines[1]) +
                  test::lineTva(inv.lines[2]));
}

} // namespace
} // namespace vorta::sales
