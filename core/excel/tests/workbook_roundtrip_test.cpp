// What the writer puts in a workbook is what the reader gets back, cell kind by cell kind.
#include "core/excel/tests/excel_test_support.h"
#include "core/excel/workbook_reader.h"
#include "core/excel/workbook_writer.h"
#include "core/testing/write_limits.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <limits>

using namespace vorta;
using namespace vorta::excel;

namespace {

// One row of the table-driven test. The label doubles as the text of column A and as the trace
// printed on a failure, and the mode matters to dates: the same QDate is expected back as a QDate
// under DateCells and as a string under Text.
struct CellCase
{
    const char* what;
    QVariant written;
    DateMode mode;
    // The type is compared as well as the value, so numbers are listed as doubles even when an
    // integer or a Money was written. An invalid QVariant stands for a cell that reads back empty.
    QVariant expected;
};

// The order counts: case i is written to row i + 1, and the last check of the round-trip test
// reads the amount at row 3, which is the third entry here. An entry added above it must move that
// check.
std::vector<CellCase> cellCases()
{
    // Thirty seconds before midnight at the end of a year: a time rounded up to the minute would
    // come back as 1 January 2024, and one cut to the minute would lose its seconds.
    const QDateTime evening(QDate(2023, 12, 31), QTime(23, 59, 30));
    // Money counts in ten-thousandths, so -12345678 units are -1234.5678 and -100 units are -0.01.
    // The three dates of early 1900 sit around serial 60, which the 1900 system gives to a 29
    // February that never existed: 28 February is 59 and 1 March is 61.
    return {
        {"French text", QStringLiteral("Société d'Équipement — été, « œuvre »"), DateMode::DateCells,
         QStringLiteral("Société d'Équipement — été, « œuvre »")},
        {"Arabic text", QStringLiteral("شركة الأمل للتجارة والتوزيع"), DateMode::DateCells,
         QStringLiteral("شركة الأمل للتجارة والتوزيع")},
        {"negative Money", QVariant::fromValue(Money::fromUnits(-12345678)), DateMode::DateCells, -1234.5678},
        {"Money of one centime below zero", QVariant::fromValue(Money::fromUnits(-100)), DateMode::DateCells,
         -0.01},
        {"zero Money", QVariant::fromValue(Money()), DateMode::DateCells, 0.0},
        {"qint64", QVariant(qint64(123456789012)), DateMode::DateCells, 123456789012.0},
        {"int", QVariant(-42), DateMode::DateCells, -42.0},
        {"double", QVariant(3.25), DateMode::DateCells, 3.25},
        {"bool", QVariant(true), DateMode::DateCells, true},
        {"date cell", QDate(2024, 2, 29), DateMode::DateCells, QDate(2024, 2, 29)},
        {"date as text", QDate(2024, 2, 29), DateMode::Text, QStringLiteral("29/02/2024")},
        {"date-time cell", evening, DateMode::DateCells, evening},
        {"date-time as text drops the time", evening, DateMode::Text, QStringLiteral("31/12/2023")},
        {"first day of the 1900 system", QDate(1900, 1, 1), DateMode::DateCells, QDate(1900, 1, 1)},
        {"day before the phantom 29/02/1900", QDate(1900, 2, 28), DateMode::DateCells, QDate(1900, 2, 28)},
        {"day after the phantom 29/02/1900", QDate(1900, 3, 1), DateMode::DateCells, QDate(1900, 3, 1)},
        {"last day a cell holds", QDate(9999, 12, 31), DateMode::DateCells, QDate(9999, 12, 31)},
        {"date before 1900 stays readable as text", QDate(1850, 7, 14), DateMode::DateCells,
         QStringLiteral("14/07/1850")},
        {"null variant", QVariant(), DateMode::DateCells, QVariant()},
        {"null string", QVariant(QString()), DateMode::DateCells, QVariant()},
        {"null date", QVariant(QDate()), DateMode::Text, QVariant()},
        {"text that looks like a formula", QStringLiteral("=SOMME(A1:A2)"), DateMode::DateCells,
         QStringLiteral("=SOMME(A1:A2)")},
        {"control characters and line breaks", QStringLiteral("ligne 1\nligne 2\tfin\x01"),
         DateMode::DateCells, QStringLiteral("ligne 1\nligne 2\tfin\x01")},
        {"surrounding spaces", QStringLiteral("  espaces  "), DateMode::DateCells,
         QStringLiteral("  espaces  ")},
        {"only a space", QStringLiteral(" "), DateMode::DateCells, QStringLiteral(" ")},
    };
}

// GoogleTest builds a new fixture for each test, so each one starts with its own empty folder,
// removed with the fixture. The directory listings below rely on that emptiness.
class WorkbookRoundTrip : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// The writer lives in its own block and is closed and destroyed before the reader opens the file,
// so the values compared come from the disk and not from the writer's state.
TEST_F(WorkbookRoundTrip, EveryCellKindReadsBackAsWritten)
{
    const auto cases = cellCases();
    const QString file = path("cellules.xlsx");
    {
        WorkbookWriter writer(file);
        writer.writeText(0, 0, QStringLiteral("Cas"));
        writer.writeText(0, 1, QStringLiteral("Valeur"));
        for (size_t i = 0; i < cases.size(); ++i) {
            // Row 0 holds the headings, hence the + 1. The label also puts a cell in the rows
            // whose value is null, so the row count expected below does not depend on which cases
            // are empty.
            writer.writeText(int(i) + 1, 0, QString::fromUtf8(cases[i].what));
            writer.writeValue(int(i) + 1, 1, cases[i].written, cases[i].mode);
        }
        writer.close();
    }

    WorkbookReader reader(file);
    // No sheet name was passed to the writer, so this pins down its default.
    EXPECT_EQ(reader.sheetNames(), QStringList{QStringLiteral("Feuil1")});
    const auto sheet = reader.sheet(0);
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->rowCount(), int(cases.size()) + 1);
    EXPECT_EQ(sheet->cell(0, 1), QVariant(QStringLiteral("Valeur")));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        const QVariant got = sheet->cell(int(i) + 1, 1);
        // QVariant compares numbers across types, so an int 3 equals a double 3.0. Without this
        // line a reader returning the wrong numeric type would still pass.
        EXPECT_EQ(got.typeId(), cases[i].expected.typeId());
        EXPECT_EQ(got, cases[i].expected);
    }
    // Amounts come back to the same four-decimal value.
    EXPECT_EQ(Money::fromDouble(sheet->cell(3, 1).toDouble()), Money::fromUnits(-12345678));
}

// Looks at the raw XML of the archive, since reading the cells back gives the dates but does not
// show which display format they carry.
TEST_F(WorkbookRoundTrip, DateCellsCarryTheDayMonthYearFormat)
{
    const QString file = path("dates.xlsx");
    WorkbookWriter writer(file);
    writer.writeDate(0, 0, QDate(2024, 1, 15));
    writer.writeDateTime(0, 1, QDateTime(QDate(2024, 1, 15), QTime(8, 30)));
    writer.close();

    const std::string styles = test_support::zipPart(file, "xl/styles.xml");
    EXPECT_NE(styles.find("formatCode=\"dd/mm/yyyy\""), std::string::npos) << styles;
    EXPECT_NE(styles.find("formatCode=\"dd/mm/yyyy hh:mm\""), std::string::npos) << styles;
    // The serial of 15/01/2024 in the 1900 system is 45306.
    EXPECT_NE(test_support::zipPart(file, "xl/worksheets/sheet1.xml").find("<v>45306</v>"),
              std::string::npos);
}

// Row 0 is written, then row 4, which leaves rows 1 to 3 passed over. The refusals are then tried
// one after another on the same open writer, so each also shows that the ones before it did not
// break the writer.
TEST_F(WorkbookRoundTrip, CellThatCannotBeWrittenIsRefusedByNameAndTheRestIsKept)
{
    const QString file = path("refus.xlsx");
    WorkbookWriter writer(file);
    writer.writeText(0, 0, QStringLiteral("avant"));
    writer.writeText(4, 0, QStringLiteral("ligne 5"));

    struct Refusal
    {
        const char* what;
        // Run only inside the try block of the loop. The lambdas capture the writer by reference,
        // so it has to outlive the table.
        std::function<void()> write;
        const char* inMessage;
    };
    const Refusal refusals[] = {
        {"text over 32 767 characters",
         [&] { writer.writeText(4, 1, QString(WorkbookWriter::kMaxTextLength + 1, QLatin1Char('x'))); },
         "B5 : le texte dépasse 32 767 caractères"},
        {"not a number", [&] { writer.writeNumber(4, 2, std::nan("")); },
         "C5 : la valeur n'est pas un nombre fini"},
        {"infinity", [&] { writer.writeNumber(4, 2, std::numeric_limits<double>::infinity()); }, "C5"},
        {"row already written", [&] { writer.writeText(3, 0, QStringLiteral("tard")); },
         "A4 : la ligne 4 est déjà écrite"},
        {"row past the sheet", [&] { writer.writeText(WorkbookWriter::kMaxRows, 0, QStringLiteral("x")); },
         "ligne 1 048 577, colonne 1 : une feuille compte au plus 1 048 576 lignes et 16 384 colonnes"},
        {"column past the sheet",
         [&] { writer.writeText(4, WorkbookWriter::kMaxColumns, QStringLiteral("x")); }, "colonne 16 385"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        try {
            r.write();
            ADD_FAILURE() << "no error";
        } catch (const ExcelError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(r.inMessage))) << e.what();
        }
    }
    // Row 4 is still open after the refusals and takes a cell to the right of the refused ones.
    writer.writeText(4, 3, QStringLiteral("après"));
    writer.close();

    const auto sheet = WorkbookReader(file).sheet(0);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->rowCount(), 5);
    EXPECT_EQ(sheet->cell(0, 0), QVariant(QStringLiteral("avant")));
    // B5 and C5 were refused and read back as invalid variants, between the two cells that were
    // accepted.
    EXPECT_EQ(sheet->rows[4], (QVariantList{QStringLiteral("ligne 5"), {}, {}, QStringLiteral("après")}));
}

// The constructor alone has to throw: no cell is written and close is not called in these cases.
TEST_F(WorkbookRoundTrip, UnwritablePathFailsAtOnceWithAFrenchMessage)
{
    // A plain file named "fichier" is the obstacle for the path "fichier/export.xlsx", and the
    // folder made below occupies the name "dossier.xlsx".
    QFile plain(path("fichier"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("dossier.xlsx")));

    struct Case
    {
        const char* what;
        QString target;
        QString inMessage;
    };
    const Case cases[] = {
        {"folder missing", path("absent/export.xlsx"),
         QStringLiteral("le dossier « %1 » n'existe pas").arg(path("absent"))},
        {"a file where the folder should be", path("fichier/export.xlsx"),
         QStringLiteral("n'est pas un dossier")},
        {"a folder of that name", path("dossier.xlsx"), QStringLiteral("un dossier porte déjà ce nom")},
        {"no name", QString(), QStringLiteral("Aucun nom de fichier")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            WorkbookWriter writer(c.target);
            ADD_FAILURE() << "no error";
        } catch (const ExcelError& e) {
            // With an empty name there is no path to quote, so that case is held only to its own
            // message.
            if (!c.target.isEmpty()) {
                EXPECT_TRUE(e.message().startsWith(
                    QStringLiteral("Impossible de créer le classeur « %1 » : ").arg(c.target)))
                    << e.what();
            }
            EXPECT_TRUE(e.message().contains(c.inMessage)) << e.what();
        }
    }
    // Hidden entries are listed too, so a temporary file left by one of the failed attempts would
    // show up here. Just the two obstacles made by the test may remain.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{QStringLiteral("dossier.xlsx"), QStringLiteral("fichier")}));
}

// Covers both ways of giving up, an explicit discard and a writer destroyed without close, then a
// normal close, which does replace the file.
TEST_F(WorkbookRoundTrip, WorkbookNotClosedLeavesAnEarlierFileUntouched)
{
    const QString file = path("export.xlsx");
    QFile earlier(file);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    // These bytes are no workbook and need not be: up to the final replacement the file is only
    // compared byte for byte.
    earlier.write("earlier export");
    earlier.close();

    {
        WorkbookWriter discarded(file);
        discarded.writeText(0, 0, QStringLiteral("nouveau"));
        discarded.discard();
    }
    {
        WorkbookWriter abandoned(file);
        abandoned.writeText(0, 0, QStringLiteral("nouveau"));
    }
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray("earlier export"));
    earlier.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("export.xlsx")});

    WorkbookWriter replacing(file);
    replacing.writeText(0, 0, QStringLiteral("nouveau"));
    replacing.close();
    EXPECT_EQ(WorkbookReader(file).sheet(0)->cell(0, 0), QVariant(QStringLiteral("nouveau")));
}

// A workbook larger than the room left for it: the failure is told, the earlier workbook of that
// name stays whole, and nothing half-written lies beside it.
TEST_F(WorkbookRoundTrip, AWorkbookThatDoesNotFitIsToldAndTheEarlierOneKept)
{
    test::SmallDisk disk(path("petit"), 256 * 1024);
    // A machine that cannot provide the small disk skips the test with the reason instead of
    // failing it.
    if (!disk.mounted())
        GTEST_SKIP() << disk.why();
    const QString file = disk.folder() + QStringLiteral("/export.xlsx");
    {
        WorkbookWriter earlier(file);
        earlier.writeText(0, 0, QStringLiteral("bonne version"));
        earlier.close();
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();

    // Texts of random letters, which the workbook's compression cannot make small.
    QRandomGenerator letters(11);
    try {
        WorkbookWriter writer(file);
        // 4000 rows of 120 letters are 480 000 characters. A random letter out of 26 carries about
        // 4.7 bits, so even ideal compression needs some 282 000 bytes, more than the 262 144 of
        // the disk.
        for (int row = 0; row < 4000; ++row) {
            QString text;
            for (int i = 0; i < 120; ++i)
                text += QChar(u'a' + int(letters.bounded(26)));
            writer.writeText(row, 0, text);
        }
        // The lack of room may surface in an earlier writeText or only here, so both stand in the
        // same try block.
        writer.close();
        ADD_FAILURE() << "a workbook that did not fit was reported written";
    } catch (const ExcelError& e) {
        EXPECT_TRUE(
            e.message().startsWith(QStringLiteral("Impossible de créer le classeur « %1 » : ").arg(file)))
            << e.what();
        EXPECT_TRUE(e.message().contains(QStringLiteral("disque"))) << e.what();
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE, so that a mismatch does not print two whole archives.
    EXPECT_TRUE(f.readAll() == good);
    f.close();
    EXPECT_EQ(WorkbookReader(file).sheet(0)->cell(0, 0), QVariant(QStringLiteral("bonne version")));
    EXPECT_EQ(disk.files(), QStringList{QStringLiteral("export.xlsx")});
}

// The slash makes the name invalid. The constructor throws, and the check after it shows that no
// file was created under the target name.
TEST_F(WorkbookRoundTrip, SheetNameIsCheckedBeforeAnythingIsWritten)
{
    try {
        WorkbookWriter writer(path("nom.xlsx"), QStringLiteral("Ventes/2024"));
        ADD_FAILURE() << "no error";
    } catch (const ExcelError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nom de feuille « Ventes/2024 » refusé")))
            << e.what();
    }
    EXPECT_FALSE(QFile::exists(path("nom.xlsx")));
}

} // namespace
