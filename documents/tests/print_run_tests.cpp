// The print run on a family that is not sales: entry documents of ENTETE_ENTREES selected to PDF, read
// back as a viewer would. Two documents share a number and an earlier run's files lie in the folder:
// nothing is ever replaced, the folder is created only once the user agrees, and each document prints
// only the parameters set for it.
#include "core/report/dataset_source.h"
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
