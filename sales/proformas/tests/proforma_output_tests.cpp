// What leaves a proforma: the delivery note it becomes, its workbook copies and its prints.
#include "proforma_fixture.h"

#include "core/excel/desktop_opener.h"
#include "core/excel/workbook_editor.h"
#include "core/excel/workbook_reader.h"
#include "core/excel/workbook_writer.h"
#include "core/report/report_project.h"
#include "core/testing/pdf_text.h"
#include "core/testing/user_workbook.h"
#include "sales/proformas/proforma_conversion.h"
#include "sales/proformas/proforma_printer.h"
#include "sales/proformas/proforma_workbook.h"

#include <QDir>
#include <QFile>

namespace vorta::sales::test {

namespace {

// Stands in for the desktop opener: it keeps the paths it is given, in order, and launches
// nothing, so a test can check which file would have been opened and how many times.
struct RecordingOpener : excel::DesktopOpener
{
    QStringList opened;
    void open(const QString& path) override { opened << path; }
};

} // namespace

// Takes one proforma through the transfer three ways: a first note checked column by column, a
// second from the same proforma, then a larger proforma that the remaining stock cannot serve. The
// steps share the stock, so their order and quantities matter: each note takes 10 of the 100
// tiles.
TEST_F(ProformaTest, TransfertEnBLMakesOneCostedDeliveryNote)
{
    auto list = openList();
    // 100 tiles at 600.00 and 50 bags at 500.00 in depot 1: the depot's average costs.
    const QVariant id = addProforma(*list, 1, {{"CR30", 10, "100"}, {"CIM", 10, "750"}},
                                    [&](ProformaEntry&) { header().field("REMISE").set(50_m); });
    // toDeliveryNote takes no id: it transfers the proforma on which the header dataset stands.
    // Without this locate the wrong proforma could be transferred.
    ASSERT_TRUE(header().locate("ID_PROF", id));
    ProformaConversion convert(*dm, ui, clock, login, guard.get());
    ui.messages.clear();
    const auto note = convert.toDeliveryNote();
    // The result is tested before it is dereferenced, and a refusal prints its messages, which
    // give the reason.
    ASSERT_TRUE(note) << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(ui.messages, QStringList{"Fin opération de transfert des bons d'interventions en facture"});

    // Reads one column of the new note's header from the company file rather than through the data
    // module, so the checks below see only what was committed. The column name is put into the SQL
    // text itself, so pass only literal names.
    const auto h = [&](const char* column) {
        return vorta::test::committedValue(
            companyPath, QStringLiteral("select %1 from ENTETE_SORTIES where ID_ENT_SORT = %2")
                             .arg(QLatin1String(column))
                             .arg(*note));
    };
    EXPECT_EQ(h("NATURE_SORTIE").toInt(), 2);
    EXPECT_EQ(h("NUM_PIECE").toString(), "00001");
    EXPECT_EQ(h("DATE_PIECE").toDate(), QDate(2026, 3, 10)); // no delivery note yet: today
    // Dated at the moment of the transfer, as every document the balances place by its moment.
    EXPECT_EQ(h("DATETIME_PIECE").toDateTime(), QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    EXPECT_EQ(h("ID_MAGAZIN").toInt(), 1);
    EXPECT_EQ(h("LOCKED").toInt(), 1);
    EXPECT_EQ(h("DENOMINATION").toString(), "SARL El Nour");
    // 10 x 100.00 + 10 x 750.00 = 8500.00 before tax.
    EXPECT_EQ(show(h("TOTAL_HT")), "8500.00");
    // The 50.00 discount of the proforma does not reappear in this column, although the total
    // below is net of it: 8500 + 190 + 675 makes 9365.00, less 50.00.
    EXPECT_EQ(show(h("REMISE")), "0.00");
    EXPECT_EQ(show(h("TOTAL_FACTURE")), show(stored(id, "TOTAL_FACTURE")));
    EXPECT_EQ(show(h("TOTAL_FACTURE")), "9315.00"); // 8500 + 190 + 675 - 50
    // The goods at cost, not at price: 10 x 600.00 + 10 x 500.00.
    EXPECT_EQ(show(h("TOTAL_CONSOMMATION")), "11000.00");
    EXPECT_EQ(show(h("SOLDE_ANT")), "0.00");
    // The previous balance of 0.00 plus this note's total.
    EXPECT_EQ(show(h("SOLDE_FIN")), "9315.00");
    // The note's id is concatenated, not passed through arg(), so that %1 stays free for the
    // column name filled in at each use. Article 1 is the tile, CR30.
    const QString line =
        "select %1 from SORTIES where ID_ENTETE = " + QString::number(*note) + " and ID_ARTICLE = 1";
    EXPECT_EQ(show(value(line.arg("CR_U"))), "600.00");
    // The unit cost times the quantity: 600.00 x 10.
    EXPECT_EQ(show(value(line.arg("CONSOMATION"))), "6000.00");
    // The unit price with its tax: 100.00 plus 19 %.
    EXPECT_EQ(show(value(line.arg("PU_TTC"))), "119.00");
    EXPECT_EQ(value(line.arg("DESIGNATION")).toString(), "Carreau 30x30");
    EXPECT_EQ(value(line.arg("DESTOCKER")).toInt(), 1);

    // Again: the next number; the proforma is unchanged.
    const auto second = convert.toDeliveryNote();
    // This note draws on the stock as the first did, another 10 tiles, which leaves 100 - 20 = 80
    // for the refusal below.
    ASSERT_TRUE(second);
    EXPECT_EQ(
        committedValue("select NUM_PIECE from ENTETE_SORTIES where ID_ENT_SORT = " + QString::number(*second))
            .toString(),
        "00002");
    // The stock has 80 tiles left: a proforma of 90 is refused, naming the article, and nothing is written.
    const QVariant big = addProforma(*list, 2, {{"CR30", 90, "100"}});
    // Adding the second proforma does not settle where the header stands, so it is placed again
    // before the same conversion object is reused.
    ASSERT_TRUE(header().locate("ID_PROF", big));
    ui.messages.clear();
    EXPECT_FALSE(convert.toDeliveryNote());
    // Stops here on an empty list, since last() below must not be called on one.
    ASSERT_FALSE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.messages.last().contains("Quantité insuffisante en stock : CR30 Carreau 30x30"))
        << ui.messages.join(" | ").toStdString();
    // The header count is read both from the committed file and through the test's own value(), so
    // a header left behind by the refused transfer would show in either. The 4 lines are two notes
    // of two articles.
    EXPECT_EQ(committedValue("select count(*) from ENTETE_SORTIES").toInt(), 2);
    EXPECT_EQ(value("select count(*) from ENTETE_SORTIES").toInt(), 2);
    EXPECT_EQ(value("select count(*) from SORTIES").toInt(), 4);
}

// A new company without a sales depot: the goods would leave no named depot, so the transfer says
// where to choose it and writes nothing.
TEST_F(ProformaTest, TransfertEnBLWithoutASalesDepotSaysWhereToChooseItAndWritesNothing)
{
    auto list = openList();
    // Both quantities are within the depot's stock of 100 tiles and 50 bags, so a shortage cannot
    // be what refuses this transfer.
    const QVariant id = addProforma(*list, 1, {{"CR30", 20, "100"}, {"CIM", 4, "750"}});
    exec("update PARAMETRES set ID_DEFALUT_DEPOT = null");
    // The setting was changed by SQL behind the dataset's back. Closing it drops the row it holds,
    // so that the old depot is not used.
    dm->PARAMETRES().close();
    ASSERT_TRUE(header().locate("ID_PROF", id));
    // Counted before the attempt, so the checks at the end compare with the state found and do not
    // assume empty tables.
    const int headers = value("select count(*) from ENTETE_SORTIES").toInt();
    const int lines = value("select count(*) from SORTIES").toInt();
    ProformaConversion convert(*dm, ui, clock, login, guard.get());
    ui.messages.clear();
    EXPECT_FALSE(convert.toDeliveryNote());
    // Exactly one message: the size is asserted first because the next checks index the list.
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_EQ(ui.messages[0], QString::fromUtf8(kNoSalesDepot));
    EXPECT_TRUE(ui.messages[0].contains(QString::fromUtf8("« Paramètres »")));
    EXPECT_EQ(value("select count(*) from ENTETE_SORTIES").toInt(), headers);
    EXPECT_EQ(value("select count(*) from SORTIES").toInt(), lines);
    EXPECT_EQ(value("select count(*) from SORTIES where ID_MAGAZIN is null").toInt(), 0);
}

// Writes the same proforma on both models and reads the cells back. Its three lines make 2 x 1000
// + 3 x 750 + 1.5 x 200 = 4550.00 before tax, the total looked for in each copy.
TEST_F(ProformaTest, WorkbookCopiesHoldTheProformaAtTheirCells)
{
    auto list = openList();
    // One identifier is filled and the other emptied, to cover both cases: the filled one is
    // written in F10, the empty one must leave F11 to the template.
    exec("update CLIENTS set I_F = '000116001122334', AI = '' where ID_CLIENT = 1");
    const QVariant id = addProforma(*list, 1, {{"CR30", 2, "1000"}, {"CIM", 3, "750"}, {"POSE", 1.5, "200"}},
                                    [&](ProformaEntry&) { header().field("BIS").setValue("A"); });
    ASSERT_TRUE(header().locate("ID_PROF", id));
    const QString folder = programDir.path();
    // The folder holds the templates and receives the copies; the company code becomes part of the
    // copy's name, as in PF_C01_1.xlsx.
    ProformaWorkbookPlace place{folder, QString::fromLatin1(vorta::test::company::kCode)};

    // No template: nothing is written.
    ui.messages.clear();
    EXPECT_FALSE(writeProformaWorkbook(*dm, ui, ProformaWorkbookModel::Identity, place));
    EXPECT_EQ(ui.messages, QStringList{"Fichier xls source non trouvé"});

    for (const char* name : {"proforma.xlsx", "proforma_societe.xlsx"}) {
        // Both templates need this sheet name, the one under which the copies are read back. The
        // writer counts rows and columns from 0, so (10, 5) is F11.
        excel::WorkbookWriter t(QDir(folder).filePath(name), "facture proforma");
        t.writeText(0, 0, "MODELE");
        t.writeText(10, 5, "gardé");
        t.close();
    }
    RecordingOpener opener;
    const auto one = writeProformaWorkbook(*dm, ui, ProformaWorkbookModel::Identity, place, &opener);
    ASSERT_TRUE(one) << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(QFileInfo(*one).fileName(), "PF_C01_1.xlsx");
    // Opened once, with the very path that was returned.
    EXPECT_EQ(opener.opened, QStringList{*one});
    {
        const auto sheet = excel::WorkbookReader(*one).sheet("facture proforma");
        ASSERT_TRUE(sheet);
        // Turns a cell name into the reader's indexes, which start at 0: "F10" gives row 9, column
        // 5. It handles a single column letter only.
        const auto cell = [&](const char* name) {
            const QString n = QString::fromLatin1(name);
            return sheet->cell(n.mid(1).toInt() - 1, n[0].unicode() - 'A');
        };
        EXPECT_EQ(cell("A1").toString(), "MODELE");
        EXPECT_EQ(cell("C1").toString(), QString::fromUtf8(vorta::test::company::kName));
        EXPECT_EQ(cell("A13").toString(), "Facture Proforma N° : 1/A");
        EXPECT_EQ(cell("F6").toString(), "SARL El Nour");
        EXPECT_EQ(cell("F10").toString(), "I.F. : 000116001122334");
        EXPECT_EQ(cell("F11").toString(), "gardé"); // no A.I.: the template's cell stays
        EXPECT_TRUE(cell("F9").toString().startsWith("R.C. : "));
        // Three lines from row 16.
        EXPECT_EQ(cell("A16").toString(), "CR30");
        EXPECT_EQ(cell("B17").toString(), "Ciment 50 kg");
        EXPECT_EQ(cell("E17").toString(), "SAC");
        EXPECT_DOUBLE_EQ(cell("F18").toDouble(), 1.5);
        // The second line's amount, 3 x 750.00.
        EXPECT_DOUBLE_EQ(cell("H17").toDouble(), 2250.0);
        EXPECT_DOUBLE_EQ(cell("I16").toDouble(), 19.0);
        // The row after the third line stays empty.
        EXPECT_FALSE(cell("A19").isValid());
        EXPECT_DOUBLE_EQ(cell("H36").toDouble(), 4550.0);
        EXPECT_EQ(show(cell("H41")), show(stored(id, "TOTAL_FACTURE")));
        EXPECT_TRUE(cell("A38").toString().contains("Dinars Algeriens"))
            << cell("A38").toString().toStdString();
    }
    const auto two = writeProformaWorkbook(*dm, ui, ProformaWorkbookModel::Letterhead, place);
    ASSERT_TRUE(two);
    {
        const auto sheet = excel::WorkbookReader(*two).sheet("facture proforma");
        ASSERT_TRUE(sheet);
        // This model shows the number with the year and without the "A" entered in BIS, unlike the
        // 1/A of the other model.
        EXPECT_EQ(sheet->cell(8, 0).toString(), "Facture Proforma N° 1/2026");
        EXPECT_TRUE(sheet->cell(8, 4).toString().endsWith(" le : 10/03/2026"))
            << sheet->cell(8, 4).toString().toStdString();
        EXPECT_EQ(sheet->cell(9, 4).toString(), "Client: SARL El Nour");
        // The indexes are again from 0: the lines start at row 14 here, so the 1.5 of the third
        // line is in E16 and the total in G18.
        EXPECT_EQ(sheet->cell(13, 1).toString(), "Carreau 30x30");
        EXPECT_DOUBLE_EQ(sheet->cell(15, 4).toDouble(), 1.5);
        EXPECT_DOUBLE_EQ(sheet->cell(17, 6).toDouble(), 4550.0);
        EXPECT_TRUE(sheet->cell(20, 0).toString().startsWith(
            " Arrêté la présente facture  proforma a la somme de : "));
    }
    // A company code that is no plain name cannot lead the copy out of the program's folder.
    ui.messages.clear();
    place.companyCode = "../x";
    EXPECT_FALSE(writeProformaWorkbook(*dm, ui, ProformaWorkbookModel::Identity, place));
    EXPECT_EQ(ui.messages.size(), 1);
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("../PF_x_1.xlsx")));
}

// The copy is the company's own template with the proforma's cells set: its sheets, styles, merges,
// widths and formulas are kept.
TEST_F(ProformaTest, TheCopyKeepsTheTemplatesLayout)
{
    auto list = openList();
    const QVariant id = addProforma(*list, 1, {{"CR30", 2, "1000"}, {"CIM", 3, "750"}});
    ASSERT_TRUE(header().locate("ID_PROF", id));
    const QString folder = programDir.path();
    // Describes the template once; the same description then serves to write it and to check that
    // the copy kept it.
    vorta::test::UserWorkbook look;
    look.sheetName = "facture proforma";
    look.firstRow = 0;
    look.rows = {{"MODELE"}};
    const QString model = QDir(folder).filePath("proforma.xlsx");
    vorta::test::writeUserWorkbook(model, look);
    const auto copy = writeProformaWorkbook(*dm, ui, ProformaWorkbookModel::Identity,
                                            {folder, QString::fromLatin1(vorta::test::company::kCode)});
    ASSERT_TRUE(copy) << ui.messages.join(" | ").toStdString();
    vorta::test::expectUserWorkbookKept(model, *copy, look);
    const auto sheet = excel::WorkbookReader(*copy).sheet("facture proforma");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->cell(0, 2).toString(), QString::fromUtf8(vorta::test::company::kName)); // C1
    EXPECT_EQ(sheet->cell(15, 0).toString(), "CR30");                                        // A16
    EXPECT_DOUBLE_EQ(sheet->cell(16, 5).toDouble(), 3.0);                                    // F17
    // 2 x 1000 + 3 x 750.
    EXPECT_DOUBLE_EQ(sheet->cell(35, 7).toDouble(), 4250.0);                                 // H36
}

// An older .xls template is converted by LibreOffice where it is installed; elsewhere the copy is
// refused, saying that LibreOffice is needed, and nothing is written.
TEST_F(ProformaTest, AnOlderXlsTemplateIsConvertedOrRefused)
{
    auto list = openList();
    exec("update CLIENTS set AI = '' where ID_CLIENT = 1");
    const QVariant id = addProforma(*list, 1, {{"CR30", 2, "1000"}});
    ASSERT_TRUE(header().locate("ID_PROF", id));
    const QString folder = programDir.path();
    // Needs VORTA_SOURCE_DIR in the environment to find the sample template; without it the copy
    // fails and the test stops here.
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("VORTA_SOURCE_DIR") +
                                QStringLiteral("/sales/proformas/tests/data/proforma_libreoffice.xls"),
                            QDir(folder).filePath("proforma.xls")));
    const ProformaWorkbookPlace place{folder, QString::fromLatin1(vorta::test::company::kCode)};
    ui.messages.clear();
    // The last two arguments are given here and left to their defaults in the later call. The
    // refusal is expected on every machine, with or without LibreOffice, so it is checked before
    // the skip.
    EXPECT_FALSE(writeProformaWorkbook(*dm, ui, ProformaWorkbookModel::Identity, place, nullptr, QString()));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].contains(QString::fromUtf8("LibreOffice est nécessaire")))
        << ui.messages[0].toStdString();
    // The 1 is the proforma's number, the last part of the copy's name.
    EXPECT_FALSE(QFile::exists(proformaWorkbookPath(place, 1)));

    // GTEST_SKIP leaves the test at once, so only the conversion below depends on LibreOffice
    // being installed.
    if (excel::findOfficeConverter().isEmpty())
        GTEST_SKIP() << "LibreOffice n'est pas installé : la conversion n'est pas essayée";
    ui.messages.clear();
    const auto copy = writeProformaWorkbook(*dm, ui, ProformaWorkbookModel::Identity, place);
    ASSERT_TRUE(copy) << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(QFileInfo(*copy).fileName(), "PF_C01_1.xlsx");
    const auto sheet = excel::WorkbookReader(*copy).sheet("facture proforma");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->cell(0, 0).toString(), "MODELE");
    // F11 comes from the template: the customer's A.I. was emptied above so that nothing is
    // written over it.
    EXPECT_EQ(sheet->cell(10, 5).toString(), "gardé");
    EXPECT_EQ(sheet->cell(0, 2).toString(), QString::fromUtf8(vorta::test::company::kName));
    EXPECT_EQ(sheet->cell(15, 0).toString(), "CR30");
}

TEST_F(ProformaTest, EveryModelPrintsWithTheAmountInWords)
{
    auto list = openList();
    const QVariant id = addProforma(*list, 2, {{"CR30", 2, "1000"}, {"CIM", 1, "750"}});
    ASSERT_TRUE(header().locate("ID_PROF", id));
    // The report models are loaded from the runtime folder, so the test prints with the files
    // found there.
    const report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath(QStringLiteral("reports")));
    // Deleted with its contents when the test ends; it is declared before the printer, which is
    // given its path, and so outlives it.
    QTemporaryDir out;
    ProformaPrinter printer(*dm, project, out.path(), out.path(), ui);
    for (const ProformaPrintCommand& command : proformaPrintCommands()) {
        SCOPED_TRACE(command.caption.toStdString());
        // Each command must give a document for the current proforma; the trace names the one that
        // fails.
        const auto doc = printer.previewCurrent(command);
        ASSERT_TRUE(doc);
    }
    // The selection is made of record numbers in the header dataset, not of ID_PROF values. One
    // selected record gives one file.
    const QStringList files =
        printer.pdfSelection(proformaPrintCommands().front(), {header().recNo()}, out.path());
    ASSERT_EQ(files.size(), 1);
    // simplified() turns each run of spaces and line breaks into one plain space, so the phrases
    // below match however the page breaks its lines.
    const QString text = vorta::test::pdfText(files[0]).simplified();
    EXPECT_TRUE(text.contains("FACTURE PROFORMA")) << text.toStdString();
    EXPECT_TRUE(text.contains("EURL Atlas"));
    EXPECT_TRUE(text.contains("Carreau 30x30"));
    // 2 x 1000 at 19 % + 750 at 9 % = 3 197.50
    EXPECT_TRUE(text.contains("3 197.50")) << text.toStdString();
    EXPECT_TRUE(
        text.contains("Trois Mille Cent Quatre Vingt Dix-Sept Dinars Algeriens et Cinquante Centimes"))
        << text.toStdString();
    EXPECT_TRUE(printer.previewList("01/01/2026", "31/12/2026"));
}

} // namespace vorta::sales::test
