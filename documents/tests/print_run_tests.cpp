// The print run on a family that is not sales: entry documents of ENTETE_ENTREES selected to PDF, read
// back as a viewer would. Two documents share a number and an earlier run's files lie in the folder:
// nothing is ever replaced, the folder is created only once the user agrees, and each document prints
// only the parameters set for it.
#include "core/report/dataset_source.h"
#include "core/report/report_error.h"
#include "core/testing/hostile_names.h"
#include "core/testing/pdf_text.h"
#include "documents/printing/pdf_names.h"
#include "documents/printing/print_run.h"
#include "entries_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace vorta;
using namespace vorta::documents;
using namespace vorta::documents::test;

namespace {

const report::ReportProject& project()
{
    static const report::ReportProject p = report::ReportProject::fromXml(R"(<layout name="BR">
      <band type="title" name="titre" height="10">
        <text name="t" x="0" y="0" w="190" h="6">BR [ENTET_ENTREES.NUM_DOS] [ENTET_ENTREES.DENOMINATION] note=[NOTE].</text>
      </band>
    </layout>)");
    return p;
}

class EntryPrinting : public EntriesTest
{
protected:
    // The family's print of a reception note: its header as the source, a note for one supplier only,
    // the file named after the reception number.
    DocumentPrint receptionNote()
    {
        DocumentPrint print;
        print.layout = "BR";
        print.parameters = [this] {
            ReportParameters p;
            if (dm->ENTET_ENTREES().field("DENOMINATION").asString() == "SARL Nour")
                p.insert("NOTE", "livraison partielle");
            return p;
        };
        print.prepare = [this](report::ReportRunner& runner) {
            auto header = std::make_shared<report::DatasetSource>(dm->ENTET_ENTREES());
            runner.bindSource("ENTET_ENTREES", header.get());
            return std::shared_ptr<void>(header);
        };
        print.pdfFileName = [this] {
            return "BR_" + fileNamePart(dm->ENTET_ENTREES().field("NUM_DOS").asString()) + ".pdf";
        };
        return print;
    }
};

TEST_F(EntryPrinting, SelectionToPdfNeverReplacesAFile)
{
    addDocument(101, "7", QDate(2026, 2, 10), "SARL Nour");
    addDocument(102, "7", QDate(2026, 3, 15), "EURL Atlas");
    addDocument(103, "../8", QDate(2026, 5, 20), "EURL Atlas");
    dm->TR_VORTA.commitRetaining();
    openHeaders(); // newest first: 103, 102, 101
    PrintRun run(dm->ENTET_ENTREES(), project(), ui);
    QTemporaryDir root;
    const QString folder = root.filePath("bons/2026");

    ui.confirmAnswers = {false};
    EXPECT_TRUE(run.pdfSelection(receptionNote(), {0, 1, 2}, folder).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(ui.statuses.isEmpty()); // nothing written, nothing said

    const QStringList first = run.pdfSelection(receptionNote(), {2, 1, 0}, folder);
    const QDir dir(folder);
    EXPECT_EQ(first, (QStringList{dir.absoluteFilePath("BR_7.pdf"), dir.absoluteFilePath("BR_7 (2).pdf"),
                                  dir.absoluteFilePath("BR____8.pdf")}));
    // Each file written is said in the status bar.
    QStringList said;
    for (const QString& path : first)
        said << "PDF écrit : " + QDir::toNativeSeparators(path);
    EXPECT_EQ(ui.statuses, said);
    const QStringList second = run.pdfSelection(receptionNote(), {2}, folder);
    EXPECT_EQ(second, QStringList{dir.absoluteFilePath("BR_7 (3).pdf")});
    EXPECT_EQ(dir.entryList(QDir::Files).size(), 4);
    // Each file holds its own document, with its own parameters only.
    const auto text = [](const QString& path) { return vorta::test::pdfPages(path).join(' ').simplified(); };
    EXPECT_EQ(text(first[0]), "BR 7 SARL Nour note=livraison partielle.");
    EXPECT_EQ(text(first[1]), "BR 7 EURL Atlas note=.");
    EXPECT_EQ(text(first[2]), "BR ../8 EURL Atlas note=.");
    EXPECT_EQ(text(second[0]), "BR 7 SARL Nour note=livraison partielle.");
    // The last printed document stays current.
    EXPECT_EQ(dm->ENTET_ENTREES().field("ID_ENT_ENT").asInt(), 101);
}

// A long selection is written by groups of files: every file is in its place and said once the run
// returns; a document that fails to print stops the run there, the documents before it keep their
// files (said in the status bar) and no half-written file is left in the folder.
TEST_F(EntryPrinting, ASelectionThatFailsKeepsTheFilesWrittenBeforeTheFailure)
{
    constexpr int kDocuments = 60;
    for (int i = 1; i <= kDocuments; ++i)
        addDocument(200 + i, QByteArray::number(i).constData(), QDate(2026, 1, 1).addDays(i), "EURL Atlas");
    dm->TR_VORTA.commitRetaining();
    openHeaders(); // newest first: row 0 is document 60
    PrintRun run(dm->ENTET_ENTREES(), project(), ui);
    QTemporaryDir root;
    QList<int> rows;
    for (int row = kDocuments - 1; row >= 0; --row)
        rows << row; // documents 1 to 60
    struct Case
    {
        const char* what;
        QString failing; // the number of the document that cannot print; empty: none
        int written;
    };
    const Case cases[] = {{"every document printed", {}, kDocuments}, {"the 53rd fails", "53", 52}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.statuses.clear();
        const QString folder = root.filePath(QString::fromUtf8(c.what));
        QDir().mkpath(folder);
        DocumentPrint print = receptionNote();
        const auto prepare = print.prepare;
        print.prepare = [this, prepare, failing = c.failing](report::ReportRunner& runner) {
            if (!failing.isEmpty() && dm->ENTET_ENTREES().field("NUM_DOS").asString() == failing)
                throw report::ReportError("Le document " + failing + " ne peut être imprimé.");
            return prepare(runner);
        };
        QStringList expected;
        for (int i = 1; i <= c.written; ++i)
            expected << QDir(folder).absoluteFilePath(QStringLiteral("BR_%1.pdf").arg(i));
        QStringList said;
        for (const QString& path : expected)
            said << "PDF écrit : " + QDir::toNativeSeparators(path);
        try {
            EXPECT_EQ(run.pdfSelection(print, rows, folder), expected);
            EXPECT_TRUE(c.failing.isEmpty());
        } catch (const report::ReportError& e) {
            EXPECT_EQ(e.message(), "Le document " + c.failing + " ne peut être imprimé.");
        }
        EXPECT_EQ(ui.statuses, said);
        QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(files.size(), c.written);
        for (const QString& path : expected)
            EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_EQ(vorta::test::pdfPages(expected.last()).join(' ').simplified(),
                  QStringLiteral("BR %1 EURL Atlas note=.").arg(c.written));
    }
}

// A document's file name made from a typed number is a plain name in the folder, and a name given to
// the run that is no plain name is still written in the folder.
TEST(PdfNames, ADocumentNumberNeverLeadsOutOfTheFolder)
{
    QTemporaryDir root;
    const QString folder = QDir(root.path()).absoluteFilePath("pdf");
    for (const QString& number : vorta::test::hostileDocumentNumbers()) {
        SCOPED_TRACE(number.toStdString());
        const QString name = documentPdfName("BR", number);
        EXPECT_TRUE(vorta::test::isPlainFileName(name));
        EXPECT_TRUE(name.startsWith("BR_") && name.endsWith(".pdf")) << name.toStdString();
        for (const QString& given : {name, "BR_" + number + ".pdf", number + ".pdf", number}) {
            const QFileInfo path(freePdfPath(folder, given, {}));
            EXPECT_EQ(path.absolutePath(), folder)
                << given.toStdString() << " -> " << path.filePath().toStdString();
            EXPECT_TRUE(vorta::test::isPlainFileName(path.fileName())) << given.toStdString();
        }
    }
    // Plain names stay as they are.
    EXPECT_EQ(documentPdfName("REGL_four", "12"), "REGL_four_12.pdf");
    EXPECT_EQ(QFileInfo(freePdfPath(folder, "Bon_7 (2).pdf", {})).fileName(), "Bon_7 (2).pdf");
}

} // namespace
