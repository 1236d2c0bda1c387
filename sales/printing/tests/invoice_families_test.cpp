// The invoice families beyond model 01, the credit notes, cession invoices and returns, printed from a
// real company database through the program's report project and read back from PDF as a reader
// would see it (pdftotext, and the QR code from the page rendered by pdftoppm).
#include "core/db/database.h"
#include "core/money/amount_in_words.h"
#include "core/money/format.h"
#include "core/report/report_error.h"
#include "core/testing/db_fixture.h"
#include "core/testing/pdf_text.h"
#include "core/testing/qr_reader.h"
#include "core/testing/scripted_interaction.h"
#include "printed_text.h"
#include "sales/printing/invoice_families.h"
#include "sales/printing/pied_vente.h"
#include "sales/printing/print_menus.h"
#include "sales/printing/sales_printer.h"
#include "sales_fixture.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorta::sales {
namespace {

using test::Invoice;
using test::money;
using test::SalesCompany;

// Prints sales documents through their menu entries and checks the PDF text, the QR code, the
// layout chosen and the datasets left open. A test stores an invoice built here, adjusts its
// header with update, then calls focus, which reopens the list on that document; entry finds the
// command, and the printer works on the list's current row. The order matters, because update
// writes to the database and the open list has to be reopened to read the change. The report
// project is shared by the suite, while the company, printer and folder are new for each test.
Invoice invoice(const char* number)
{
    Invoice inv;
    inv.number = QString::fromLatin1(number);
    inv.stampDuty = money("152.00");
    // The two lines carry different VAT rates, so a recap by rate has two rows, and the 2.5 and
    // 745.50 give the QR test a fractional quantity and a price with a trailing zero.
    inv.lines = {
        {QStringLiteral("SEM-001"), QStringLiteral("Semoule extra 25 kg"), 10, money("1850.00"), money("9")},
        {QStringLiteral("HUI-002"), QStringLiteral("Huile de table 5 L"), 2.5, money("745.50"), money("19")}};
    return inv;
}

class InvoiceFamilies : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Loaded once for the suite and passed to the printer of each test, so a change made to it
        // by one test would be seen by the next ones.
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
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its folder.
        ASSERT_TRUE(m_dir.isValid());
        company = std::make_unique<SalesCompany>(QStringLiteral("families"));
        printer = std::make_unique<SalesPrinter>(company->dm(), *s_project, archive(), ui);
    }

    QString archive() const { return m_dir.filePath(QStringLiteral("archive")); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    TDM& dm() { return company->dm(); }

    void update(qint64 id, const QString& assignments)
    {
        // The assignments go into the statement as SQL text, so the caller writes the quotes, as
        // in "OBJET = '...'". An empty text would leave "set where", which is not valid SQL, so
        // callers must pass at least one assignment.
        db::Query q(dm().TR_VORTA,
                    QStringLiteral("update ENTETE_SORTIES set %1 where ID_ENT_SORT = :ID").arg(assignments));
        q.bind(QStringLiteral("ID"), id);
        q.execute();
    }
    void execute(const QString& sql)
    {
        db::Query q(dm().TR_VORTA, sql);
        q.execute();
    }

    // The list of `kind`, standing on the document `id`.
    void focus(int kind, qint64 id)
    {
        data::Dataset& list = dm().ENTET_SORTIES();
        // The list is closed first and reopened with the new parameters, which also makes it read
        // headers changed by update. The dates span 2026, the year of the 14/03/2026 expected on
        // the Model 03 invoice.
        list.close();
        list.setParam(QStringLiteral("NATURE_SORTIE"), kind);
        list.setParam(QStringLiteral("D1"), QDate(2026, 1, 1));
        list.setParam(QStringLiteral("D2"), QDate(2026, 12, 31));
        list.open();
        // Loads the remaining rows before the move, so the document is found whichever packet it
        // falls in.
        list.fetchAll();
        list.moveTo(company->rowOf(id));
    }

    const PrintMenuEntry& entry(int kind, const QStringList& path)
    {
        // The menu is stored in the fixture because the reference returned points into it; a local
        // copy would be gone on return. A later call may overwrite or move the stored menus, so
        // use the reference before calling entry again.
        menus[kind] = *printMenu(kind);
        const PrintMenuEntry* e = findEntry(menus[kind], path);
        // A path that leads nowhere stops the test with the path in the message, rather than with
        // a null entry further on.
        if (!e)
            throw std::logic_error(("no entry " + path.join('/')).toStdString());
        return *e;
    }

    // The current document through the entry into a PDF file; its path, empty when nothing printed.
    QString print(const PrintMenuEntry& e, const QString& name)
    {
        // Only PDF entries go through pdfSelection here. The others, "Imprimer selection"
        // included, are previewed and written to PDF, so their layouts are checked without a
        // printer.
        if (e.destination == PrintDestination::Pdf) {
            const QStringList files =
                printer->pdfSelection(e.command, {dm().ENTET_SORTIES().recNo()}, path(name));
            // Exactly one file is expected for the one row passed; none or several give an empty
            // path, which the caller takes as a failure.
            return files.size() == 1 ? files[0] : QString();
        }
        const std::optional<report::Document> doc = printer->previewCurrent(e.command);
        if (!doc)
            return {};
        doc->writePdf(path(name));
        return path(name);
    }

    static report::ReportProject* s_project;
    ScriptedInteraction ui;
    std::unique_ptr<SalesCompany> company;
    // Declared after ui and company, from which it is built, so it is destroyed before them.
    std::unique_ptr<SalesPrinter> printer;
    QHash<int, PrintMenu> menus;

private:
    QTemporaryDir m_dir;
};

report::ReportProject* InvoiceFamilies::s_project = nullptr;

// One document of each family printed through its menu entry: what every invoice carries (number,
// customer, a line, the VAT recap, the total in words), and the block that sets the family apart.
TEST_F(InvoiceFamilies, EachFamilyPrintsTheDocumentWithItsOwnBlock)
{
    // The label of the extra tax comes from the parameters, not from the document; the cases that
    // set AUTRES_TAXES expect it next to the amount.
    execute(QStringLiteral("update PARAMETRES set AUTRES_CHARGES_LIB = 'Taxe de séjour'"));
    struct Case
    {
        int kind;
        QStringList path;
        QString assignments;  // the header as the family needs it
        QStringList expected; // its own block
        bool prices = true;   // totals and words
        bool vatRecap = true; // the VAT by rate
    };
    const QString preview = QStringLiteral("Imprimer une facture");
    // A stored FRANCHISE has the opposite sign of the printed one: -34200 comes out as "34 200.00
    // DA". The last two flags of a case turn off checks its layout cannot meet: the preprinted
    // invoice has no VAT recap, and the return has neither recap nor total in words.
    const Case cases[] = {
        {1,
         {preview, "Model 00", "Model Sans Logo", "Model  05 Avec N+ D10 avec Franchise"},
         "IS_FRANCHISE = 1, REF_FRANCHISE = 'FR-2026/7'",
         {"Vente en franchise de la TVA", "FR-2026/7", "N° D10"}},
        {1,
         {"Selection vers PDF", "Model 02", "Model 02 franchise_taux_tva multipages"},
         "IS_FRANCHISE = 1, FRANCHISE = -34200",
         {"TVA en franchise par taux", "TVA non perçue : 34 200.00 DA", "Cumul H.T. à cette page"}},
        {1,
         {preview, "Model 02", "Model 02 avec Objet"},
         "OBJET = 'Fournitures du chantier'",
         {"Objet : Fournitures du chantier"}},
        {1, {preview, "Model 03", "Model Siege_Depot"}, "", {"BL N° 00041 DU : 14/03/2026"}},
        {1,
         {"Imprimer selection", "Model 04", "Model 04"},
         "AUTRES_TAXES = 320",
         {"Taxe de séjour", "320.00"}},
        {1, {preview, "Model 05", "Model 05 autres taxes"}, "AUTRES_TAXES = 75", {"Taxe de séjour", "75.00"}},
        {1,
         {preview, "Model 06", "Model 06 Multi pages"},
         "NOTRE_BANQUE = 'BNA Sétif'",
         {"Domiciliation bancaire : BNA Sétif", "Cumul H.T."}},
        {1, {preview, "Model 08", QString::fromUtf8("Facture préimprimée")}, "", {}, true, false},
        {1, {preview, "Model 09", "Facture 1/2 P"}, "CESSION = 1", {"Facture de cession N° : 00041"}},
        {1,
         {preview, "Model 09", "Facture + B.L.1/2"},
         "",
         {"B.L. N° : 00041", "Bon de livraison", "Reçu par"}},
        {5, {"Facture d'avoir client 01"}, "", {"FACTURE D'AVOIR", "Net en votre faveur"}},
        {5, {"Avoir  Avec Autres taxes"}, "AUTRES_TAXES = 40", {"Taxe de séjour", "40.00"}},
        {6, {"Facture cession"}, "CESSION = 1", {"FACTURE DE CESSION"}},
        {7,
         {"Bon de retour client 02"},
         "OBS = 'Sacs percés'",
         {"BON DE RETOUR CLIENT", "Motif du retour", "Sacs percés"},
         false,
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join(" / ").toStdString());
        // Each document a number of its own; "00041" in the expected texts stands for it.
        const QString number = QStringLiteral("%1").arg(41 + n, 5, 10, QChar('0'));
        Invoice inv = invoice("");
        inv.number = number;
        const qint64 id = company->addInvoice(inv);
        // The kind is written in every case, so the statement has something to set even when the
        // case has no assignments, and the comma is added only when more follows.
        update(id, QStringLiteral("NATURE_SORTIE = %1").arg(c.kind) +
                       (c.assignments.isEmpty() ? QString() : QStringLiteral(", ") + c.assignments));
        focus(c.kind, id);
        const QString file = print(entry(c.kind, c.path), QStringLiteral("doc%1.pdf").arg(++n));
        // A fatal failure ends the whole test, so the cases after this one are not run; the EXPECT
        // checks below let the loop go on.
        ASSERT_FALSE(file.isEmpty());
        // The pages are joined, so a text counts as printed whichever page it is on.
        const QString text = vorta::test::pdfPages(file).join('\n');
        EXPECT_TRUE(text.contains(number));
        EXPECT_TRUE(text.contains(QString::fromLatin1(SalesCompany::kCustomer)));
        EXPECT_TRUE(text.contains(QStringLiteral("Semoule extra 25 kg")));
        if (c.vatRecap)
            EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("19\\s*%")))) << text.toStdString();
        if (c.prices) {
            // The total is read from the list after printing and not computed here, so the check
            // also relies on printing leaving the list on this document.
            const Money total = dm().ENTET_SORTIES().field("TOTAL_FACTURE").asMoney();
            EXPECT_TRUE(text.contains(formatNumber(total, "#,0.00")));
            // The words wrap in their box: read them in reading order.
            const QString reading = vorta::test::popplerOutput(QStringLiteral("pdftotext"), {file, "-"});
            EXPECT_TRUE(reading.simplified().contains(convertir(total).simplified()))
                << reading.toStdString();
        }
        // The block is taken by value because replace changes it in place. For the fourth case "BL
        // N° 00041 DU : 14/03/2026" becomes "BL N° 00044 DU : 14/03/2026".
        for (QString block : c.expected) {
            block.replace(QStringLiteral("00041"), number);
            EXPECT_TRUE(text.contains(block)) << block.toStdString() << "\n" << text.toStdString();
        }
    }
}

// The QR code printed on the invoice reads back as the seller, the customer and each line's
// designation, quantity and unit price, every item followed by "|"; Arabic goes through as UTF-8.
TEST_F(InvoiceFamilies, QrCodeOfTheInvoiceReadsBackFromThePrintedPage)
{
    Invoice inv = invoice("00077");
    // Added to the two lines of invoice(), so the code carries three items, the last one in
    // Arabic.
    inv.lines << test::Line{QStringLiteral("ZIT-009"), QString::fromUtf8("زيت الزيتون"), 3, money("1250.50"),
                            money("19")};
    const qint64 id = company->addInvoice(inv);
    focus(1, id);
    const PrintMenuEntry& qr = entry(1, {"Imprimer une facture", "Model 03", "Model 03 QRCode"});
    const std::optional<report::Document> doc = printer->previewCurrent(qr.command);
    ASSERT_TRUE(doc.has_value());
    doc->writePdf(path("qr.pdf"));

    const data::Dataset& c = dm().DOSSIERS();
    QString expected;
    // The order of these fields is the order in the code, and a field without text still adds its
    // bar, so the later items keep their place.
    for (const char* f : {"DENOMINATION", "ACTIVITE", "ADRESSE", "MAIL", "TEL", "FAX"})
        expected += c.field(QLatin1String(f)).asString() + '|';
    db::Query customer(dm().TR_VORTA,
                       "select DENOMINATION, ADRESSE1, ACTIVITE from CLIENTS where ID_CLIENT = :ID");
    customer.bind("ID", company->defaultCustomer());
    customer.open();
    ASSERT_TRUE(customer.next());
    // The columns are taken in the order of the select: for the customer the address comes before
    // the activity, the reverse of the seller.
    for (int i = 0; i < 3; ++i)
        expected += customer.value(i).toString() + '|';
    // Quantities and prices lose their trailing zeros: 1850.00 is written 1850 and 745.50 is
    // written 745.5.
    expected +=
        QString::fromUtf8("Semoule extra 25 kg|10|1850|Huile de table 5 L|2.5|745.5|زيت الزيتون|3|1250.5|");

    const QImage page = vorta::test::pdfPageImage(path("qr.pdf"), 1, 200);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(vorta::test::decodeQr(page), expected);

    // A phone's reader on the page as a viewer shows it at 150 dpi, the whole page, not the code cut out.
    ASSERT_FALSE(vorta::test::pdfPageImage(path("qr.pdf"), 1, 150).isNull());
    // Reads qr_page.png, which this test does not write itself; it counts on the 150 dpi rendering
    // just before, so the two lines must stay in this order.
    EXPECT_EQ(vorta::test::zbarDecode(path("qr_page.png")), expected);
}

// An invoice whose seller, customer and lines hold more than the largest code can carry is not
// printed without its code: the user is told why.
TEST_F(InvoiceFamilies, QrCodeTooLongForTheSymbolIsToldAndNothingPrinted)
{
    Invoice inv = invoice("00078");
    // Each line adds a designation of 57 or 58 characters and "|1|100|", about 69 bytes in UTF-8
    // with the accents. Sixty of them make some 4,100 bytes, over the 2,953 that the largest QR
    // symbol holds in byte mode.
    for (int i = 0; i < 60; ++i)
        inv.lines << test::Line{
            QStringLiteral("LONG-%1").arg(i, 3, 10, QChar('0')),
            QStringLiteral("Article de démonstration à la désignation longue numéro %1").arg(i), 1,
            money("100.00"), money("19")};
    const qint64 id = company->addInvoice(inv);
    focus(1, id);
    const PrintMenuEntry& qr = entry(1, {"Imprimer une facture", "Model 03", "Model 03 QRCode"});
    try {
        printer->previewCurrent(qr.command);
        // Reached when previewCurrent returns instead of throwing, whether or not it gave a
        // document; without this line the test would pass in silence.
        ADD_FAILURE() << "the invoice was printed without its code";
    } catch (const report::ReportError& e) {
        // Only the start of the message is fixed here, so the explanation that follows it may
        // change freely.
        EXPECT_TRUE(
            e.message().startsWith(QStringLiteral("Le code QR de la facture ne peut pas être imprimé")))
            << e.message().toStdString();
    }
}

// The layout chosen per document (payment mode, discount), the letterhead, and what the commands
// leave open for the list's lines pane.
TEST_F(InvoiceFamilies, LayoutsChosenByPaymentModeAndDiscountLetterheadAndOpenLines)
{
    // The two payment modes differ by their label: "A terme" selects the special layouts, while "A
    // terme 30 j" merely starts the same way and must not.
    execute(
        QStringLiteral("insert into REGLEMENTS (ID_REGLEMENT, LIBELLE, TIMBRE) values (91, 'A terme', 0)"));
    execute(QStringLiteral(
        "insert into REGLEMENTS (ID_REGLEMENT, LIBELLE, TIMBRE) values (92, 'A terme 30 j', 0)"));
    struct Case
    {
        QStringList path;
        QString assignments;
        const char* layout;
        bool linesOpen, footerOpen;
    };
    const QString p = QStringLiteral("Imprimer une facture");
    // "Model 06" turns into FACT_M6BIS and "Model 06.1" into FACT_M62 for "A terme", and both fall
    // back to FACT_M6 for another mode or none. The same mode 91 leaves the "Imprimer selection"
    // entry on FACT_M6. For Model 03 a null discount gives FACT_M3_SREM, while 0.01 and -5 both
    // give FACT_M3.
    const Case cases[] = {
        {{p, "Model 06", "Model 06"}, "ID_REGLEMENT = 91", "FACT_M6BIS", false, false},
        {{p, "Model 06", "Model 06.1"}, "ID_REGLEMENT = 91", "FACT_M62", false, false},
        {{p, "Model 06", "Model 06"}, "ID_REGLEMENT = 92", "FACT_M6", false, false},
        {{p, "Model 06", "Model 06.1"}, "ID_REGLEMENT = null", "FACT_M6", false, false},
        {{"Imprimer selection", "Model 06", "Model 6"}, "ID_REGLEMENT = 91", "FACT_M6", false, false},
        {{p, "Model 03", "Model 03"}, "REMISE = null", "FACT_M3_SREM", false, false},
        {{p, "Model 03", "Model 03"}, "REMISE = 0.01", "FACT_M3", false, false},
        {{p, "Model 03", "Model 03"}, "REMISE = -5", "FACT_M3", false, false},
        {{p, "Model 06", "Model 06 Multi pages"}, "", "FACT_M6_MP", true, false},
        {{p, "Model 06", "Model 06 Sans Capital"}, "", "FACT_M6_SC", true, true},
        {{p, "Model 07"}, "", "FACT_M7", true, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.path.join(" / ") + " " + c.assignments).toStdString());
        Invoice inv = invoice("");
        inv.number = QStringLiteral("%1").arg(51 + n++, 5, 10, QChar('0'));
        const qint64 id = company->addInvoice(inv);
        // update cannot take an empty text, so a case without assignments keeps the header as
        // addInvoice stored it.
        if (!c.assignments.isEmpty())
            update(id, c.assignments);
        focus(1, id);
        const PrintMenuEntry& e = entry(1, c.path);
        QString printed;
        if (e.destination == PrintDestination::Printer) {
            // The callback receives the document in place of a printer. It refers to this
            // iteration's printed, so a case that prints has to set it again.
            printer->setPrinterOutput([&](const report::Document& d) { printed = d.title(); });
            EXPECT_EQ(printer->printSelection(e.command, {dm().ENTET_SORTIES().recNo()}), 1);
        } else if (const std::optional<report::Document> doc = printer->previewCurrent(e.command)) {
            printed = doc->title();
        }
        // The title of the document is the name of its layout. If nothing was printed the text is
        // still empty and the comparison fails.
        EXPECT_EQ(printed, QString::fromLatin1(c.layout));
        EXPECT_EQ(dm().SORTIES().isActive(), c.linesOpen);
        EXPECT_EQ(PIED_VENTE(dm()).isActive(), c.footerOpen);
        // Closed by hand after the check, so a dataset left open by one command is not taken for
        // the work of the next.
        dm().SORTIES().close();
        PIED_VENTE(dm()).close();
    }

    // "Model Papier entête": the company's letterhead "fond1.jpg" is the background, over "fond.jpg".
    const QString folder = archive() + QStringLiteral("/CLI") + QString::fromLatin1(SalesCompany::kCode);
    QDir().mkpath(folder);
    // A plain 8 by 8 image is enough, as the test looks at one pixel. JPEG is lossy, hence the
    // thresholds of 200 below instead of an exact 255.
    const auto picture = [&](const char* name, Qt::GlobalColor colour) {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        image.save(folder + '/' + name);
    };
    picture("fond.jpg", Qt::blue);
    // Previews the invoice the loop left current, anew at each call, so a picture added between
    // two calls is taken into account. The height over 200 tells the page background from smaller
    // pictures. If none is found, the default QColor has zero components and the checks fail.
    const auto background = [&] {
        const std::optional<report::Document> doc = printer->previewCurrent(
            entry(1, {p, "Model 00", QString::fromUtf8("Model Papier entête")}).command);
        for (const report::PageItem& item : doc->items(0))
            if (item.kind == report::PageItem::Picture && !item.image.isNull() && item.rect.height() > 200)
                return QColor(item.image.pixel(4, 4));
        return QColor();
    };
    EXPECT_GT(background().blue(), 200);
    // The blue fond.jpg stays in the folder, so a red background shows that fond1.jpg was
    // preferred and not merely found alone.
    picture("fond1.jpg", Qt::red);
    EXPECT_GT(background().red(), 200);
}

} // namespace
} // namespace vorta::sales
