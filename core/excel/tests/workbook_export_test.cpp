// Export of a row source to a workbook: headers, column positions, typed cells, progress,
// failures, and the hand-over to the desktop's program.
#include "core/excel/tests/excel_test_support.h"
#include "core/excel/workbook_export.h"
#include "core/excel/workbook_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

using namespace vorta;
using namespace vorta::excel;

namespace {

// Feeds fixed rows to an export. The position starts before the first row, so next() has to
// succeed before value() is called; each call moves on by one, the last one returning false.
class ListSource : public RowSource
{
public:
    ListSource(QList<ExportColumn> columns, QList<QVariantList> rows) : m_columns(columns), m_rows(rows) {}
    QList<ExportColumn> columns() const override { return m_columns; }
    bool next() override { return ++m_current < m_rows.size(); }
    // QList::value gives an invalid QVariant when a row is shorter than the columns, where at()
    // would assert.
    QVariant value(int column) const override { return m_rows.at(m_current).value(column); }
    qint64 rowCount() const override { return m_rows.size(); }
    // m_current starts at -1 and rises by one per call, so this also counts the call that found no
    // row.
    int nextCalls() const { return m_current + 1; }

private:
    QList<ExportColumn> m_columns;
    QList<QVariantList> m_rows;
    int m_current = -1;
};

// Rows made on demand, so that long exports hold nothing in memory.
class GeneratedSource : public RowSource
{
public:
    // `make` gets the row and the column, both counted from 0, and is called again for each value
    // asked, so it has to give the same answer each time.
    GeneratedSource(QList<ExportColumn> columns, qint64 count, std::function<QVariant(qint64, int)> make)
        : m_columns(columns), m_count(count), m_make(make)
    {
    }
    QList<ExportColumn> columns() const override { return m_columns; }
    bool next() override { return ++m_current < m_count; }
    QVariant value(int column) const override { return m_make(m_current, column); }
    qint64 rowCount() const override { return m_count; }

private:
    QList<ExportColumn> m_columns;
    qint64 m_count;
    std::function<QVariant(qint64, int)> m_make;
    qint64 m_current = -1;
};

// Keeps what the export reports, for tests to check afterwards, and can ask for cancellation after
// a set number of records.
struct RecordingSink : ProgressSink
{
    qint64 progressCalls = 0;
    qint64 lastRecord = 0;
    qint64 lastTotal = 0;
    bool inOrder = true;
    QStringList failures;
    QList<qint64> finishedWith;
    // Negative means the export is never cancelled.
    qint64 cancelAfter = -1;

    void progress(qint64 record, qint64 total) override
    {
        // Records have to count 1, 2, 3 without gap or repeat; one break leaves the flag false for
        // good. The test compares with lastRecord, so it must run before lastRecord is updated.
        inOrder = inOrder && record == lastRecord + 1;
        ++progressCalls;
        lastRecord = record;
        lastTotal = total;
    }
    void cellFailed(const QString& message) override { failures.append(message); }
    bool cancelled() const override { return cancelAfter >= 0 && lastRecord >= cancelAfter; }
    void finished(qint64 rows) override { finishedWith.append(rows); }
};

// Notes the paths instead of starting a program, so tests can check that a finished workbook is
// opened and a failed one is not.
struct RecordingOpener : DesktopOpener
{
    QStringList opened;
    void open(const QString& path) override { opened.append(path); }
};

// Takes the arguments in another order than ExportColumn, so that label and visibility can be left
// out. Without a label the heading is made from the name: DATE_PIECE gives "DATE PIECE".
ExportColumn column(const char* name, ExportColumn::Kind kind, const char* label = "", bool visible = true)
{
    return {QString::fromUtf8(name), QString::fromUtf8(label), kind, visible};
}

// Shared set-up: a temporary folder, the two recorders and the target path. `file` is initialised
// from `dir`, so `dir` has to stay declared before it.
class ExportToWorkbook : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    RecordingSink sink;
    RecordingOpener opener;
    QString file = dir.filePath(QStringLiteral("export.xlsx"));

    Sheet readBack() const
    {
        auto sheet = WorkbookReader(file).sheet(0);
        EXPECT_TRUE(sheet);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a missing sheet is
        // recorded as a failure and an empty one returned in its place.
        return sheet.value_or(Sheet{});
    }
};

TEST_F(ExportToWorkbook, HeadersComeFromDisplayNamesAtTheFieldsPositions)
{
    const QString longLabel = QStringLiteral("  ") + QString(97, QLatin1Char('x')) + QStringLiteral("_y");
    // The columns cover the cases of a heading: no label, a hidden field, a label with spaces
    // around it and an underscore, one beyond the length limit, and a plain one.
    ListSource source({column("DATE_PIECE", ExportColumn::Date),
                       column("NOTE_INTERNE", ExportColumn::Text, "", false),
                       column("MONTANT_TTC", ExportColumn::Money, "  Montant_TTC  "),
                       column("LIBELLE", ExportColumn::Text, longLabel.toUtf8().constData()),
                       column("CODE_CLIENT", ExportColumn::Text, "Code client")},
                      {{QDate(2024, 3, 1), QStringLiteral("caché"), QVariant::fromValue(Money::fromInt(10)),
                        QStringLiteral("a"), QStringLiteral("C001")},
                       {QDate(2024, 3, 2), QStringLiteral("caché"), QVariant(), QStringLiteral("b"),
                        QStringLiteral("C002")}});

    exportToWorkbook(source, file, {}, &sink, &opener);

    const Sheet sheet = readBack();
    // Cut to 100 characters before the trim and the "_" replacement: the two leading spaces
    // count in the cut, which keeps the underscore of "_y" and drops the "y".
    EXPECT_EQ(sheet.rows[0], (QVariantList{QStringLiteral("DATE PIECE"),
                                           {},
                                           QStringLiteral("Montant TTC"),
                                           QString(97, QLatin1Char('x')) + QLatin1Char(' '),
                                           QStringLiteral("Code client")}));
    ASSERT_EQ(sheet.rowCount(), 3);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(sheet.cell(row, 1).isValid()) << "the hidden field's column stays empty";
    }
    EXPECT_EQ(sheet.cell(1, 2), QVariant(10.0));
    EXPECT_FALSE(sheet.cell(2, 2).isValid()) << "a null amount leaves its cell empty";
    // Columns after the hidden field keep their own position, so values and headings stay aligned.
    EXPECT_EQ(sheet.cell(2, 4), QVariant(QStringLiteral("C002")));
}

// One run of the dates test: the mode, and the values expected in the first data row for the date
// and the date-time column.
struct DateCase
{
    const char* what;
    DateMode mode;
    QVariant date;
    QVariant dateTime;
};

class ExportDates : public ExportToWorkbook, public ::testing::WithParamInterface<DateCase>
{
};

TEST_P(ExportDates, CellsAreTypedAndDatesFollowTheMode)
{
    const QDateTime stamp(QDate(2024, 5, 8), QTime(14, 45));
    // The first row holds values that suit their columns, with the price as text. The second holds
    // mismatches: a date-time in the date field, a date in the date-time field, an amount as text
    // with a space and a decimal comma, and words where a number belongs.
    ListSource source(
        {column("DATE_PIECE", ExportColumn::Date), column("DATE_SAISIE", ExportColumn::DateTime),
         column("MONTANT", ExportColumn::Money), column("QTE", ExportColumn::Integer),
         column("PRIX", ExportColumn::Number), column("DESIGNATION", ExportColumn::Text),
         column("CODE", ExportColumn::Text)},
        {{QDate(2024, 5, 8), stamp, QVariant::fromValue(Money::fromUnits(-25000055)), qint64(12),
          QStringLiteral("7.5"), QStringLiteral("زيت الزيتون"), QStringLiteral("00123")},
         {QDateTime(QDate(2024, 5, 9), QTime(9, 0)), QDate(2024, 5, 9), QStringLiteral("1 234,50"),
          QVariant(), QStringLiteral("sans prix"), QString(), QVariant()}});
    ExportOptions options;
    options.dates = GetParam().mode;

    const ExportResult result = exportToWorkbook(source, file, options, &sink, &opener);

    EXPECT_EQ(result.rows, 2);
    EXPECT_EQ(result.failedCells, 0);
    const Sheet sheet = readBack();
    // Types are compared as well, since QVariant counts an integer and a double of equal value as
    // equal; checking typeId proves that numbers come back as doubles.
    const auto expect = [&](int row, int col, const QVariant& v) {
        SCOPED_TRACE(::testing::Message() << "cell " << row << "," << col);
        EXPECT_EQ(sheet.cell(row, col).typeId(), v.typeId());
        EXPECT_EQ(sheet.cell(row, col), v);
    };
    expect(1, 0, GetParam().date);
    expect(1, 1, GetParam().dateTime);
    // Money counts ten-thousandths: -25000055 units are -2500.0055, and all four decimals have to
    // reach the cell.
    expect(1, 2, -2500.0055);
    expect(1, 3, 12.0);
    expect(1, 4, 7.5);
    expect(1, 5, QStringLiteral("زيت الزيتون"));
    expect(1, 6, QStringLiteral("00123"));
    // A date-time value in a date field shows its day; a date in a date-time field is midnight.
    expect(2, 0,
           GetParam().mode == DateMode::Text ? QVariant(QStringLiteral("09/05/2024"))
                                             : QVariant(QDate(2024, 5, 9)));
    expect(2, 1,
           GetParam().mode == DateMode::Text ? QVariant(QStringLiteral("09/05/2024"))
                                             : QVariant(QDateTime(QDate(2024, 5, 9), QTime(0, 0))));
    expect(2, 2, 1234.5);
    expect(2, 3, QVariant());
    // Text that is no number is written as it is in a number column, and does not count as a
    // failed cell.
    expect(2, 4, QStringLiteral("sans prix"));
    // An empty string and an invalid value alike leave the cell empty, so both read back as
    // invalid.
    expect(2, 5, QVariant());
    expect(2, 6, QVariant());
}

// In Text mode the time is dropped: 14:45 on 8 May leaves only 08/05/2024. The lambda names the
// runs because `what` has spaces and colons, which test names may not contain.
INSTANTIATE_TEST_SUITE_P(
    , ExportDates,
    ::testing::Values(DateCase{"query: date cells", DateMode::DateCells, QDate(2024, 5, 8),
                               QDateTime(QDate(2024, 5, 8), QTime(14, 45))},
                      DateCase{"dataset: dd/mm/yyyy texts", DateMode::Text, QStringLiteral("08/05/2024"),
                               QStringLiteral("08/05/2024")}),
    [](const auto& info) { return info.param.mode == DateMode::Text ? "TextDates" : "DateCells"; });

TEST_F(ExportToWorkbook, EmptySourceGivesTheHeaderRowOnlyAndIsStillOpened)
{
    ListSource source({column("CODE", ExportColumn::Text), column("DATE_PIECE", ExportColumn::Date)}, {});

    const ExportResult result = exportToWorkbook(source, file, {}, &sink, &opener);

    EXPECT_EQ(result.rows, 0);
    EXPECT_EQ(readBack().rows, (QList<QVariantList>{{QStringLiteral("CODE"), QStringLiteral("DATE PIECE")}}));
    EXPECT_EQ(sink.progressCalls, 0);
    EXPECT_EQ(sink.finishedWith, QList<qint64>{0});
    EXPECT_EQ(opener.opened, QStringList{file});
}

TEST_F(ExportToWorkbook, HeaderLinesAreMergedOverTheTableAndAmountsAreSummedUnderIt)
{
    ListSource source(
        {column("CODE", ExportColumn::Text), column("ID", ExportColumn::Integer),
         column("SOLDE", ExportColumn::Money), column("NOTE", ExportColumn::Text, "", false),
         column("TAUX", ExportColumn::Number)},
        {{QStringLiteral("C1"), 4, QVariant::fromValue(Money::fromDouble(0.1)), QStringLiteral("x"), 1.5},
         {QStringLiteral("C2"), 7, QVariant::fromValue(Money::fromDouble(0.2)), QVariant(), QVariant()},
         {QStringLiteral("C3"), 9, QStringLiteral("-1 000.30"), QVariant(), 2.25}});
    ExportOptions options;
    options.sheetName = QStringLiteral("Liste des tiers");
    options.headerLines = {QStringLiteral("SARL Nour"), QStringLiteral("ADRESSE : Sétif")};
    // Counted from 0: the two header lines take rows 0 and 1, row 2 stays blank and the titles go
    // on row 3.
    options.titleRow = 3;
    options.boldCentredTitles = true;
    options.columnSums = true;

    exportToWorkbook(source, file, options);

    const Sheet sheet = readBack();
    EXPECT_EQ(sheet.name, "Liste des tiers");
    EXPECT_EQ(sheet.cell(0, 0), "SARL Nour");
    EXPECT_EQ(sheet.cell(1, 0), QString::fromUtf8("ADRESSE : Sétif"));
    // Each header line spans columns 0 to 4, the table's full width with the hidden column
    // counted.
    EXPECT_EQ(sheet.merged, (QList<CellRange>{{0, 0, 0, 4}, {1, 0, 1, 4}}));
    EXPECT_FALSE(sheet.cell(2, 0).isValid());
    EXPECT_EQ(sheet.rows.at(3), (QVariantList{"CODE", "ID", "SOLDE", QVariant(), "TAUX"}));
    EXPECT_EQ(sheet.cell(6, 0), "C3");
    // The sums row: amounts and decimal numbers only, the codes' column left empty.
    EXPECT_FALSE(sheet.cell(7, 1).isValid());
    // 0.1 + 0.2 - 1000.30 gives -1000, so the amount given as text is part of the sum. In TAUX the
    // empty cell adds nothing: 1.5 + 2.25 = 3.75.
    EXPECT_DOUBLE_EQ(sheet.cell(7, 2).toDouble(), -1000.0);
    EXPECT_DOUBLE_EQ(sheet.cell(7, 4).toDouble(), 3.75);
    EXPECT_EQ(sheet.rowCount(), 8);
}

TEST_F(ExportToWorkbook, HeaderBlocksSpanRowsAndColumnsAboveTheTable)
{
    ListSource source({column("NOM", ExportColumn::Text), column("MNT", ExportColumn::Money)},
                      {{QStringLiteral("A"), QVariant::fromValue(Money::fromDouble(2.5))}});
    ExportOptions options;
    CellFormat big;
    big.bold = true;
    big.size = 24;
    // Each block gives its first row and column, then its last row and column, counted from 0. The
    // third spans rows 1 and 2, beside two blocks of one row each, and reaches column 4 although
    // the table has only two columns.
    options.headerBlocks = {{0, 0, 0, 3, QStringLiteral("Société"), big},
                            {1, 0, 1, 1, QStringLiteral("R.C."), {}},
                            {1, 2, 2, 4, QStringLiteral("ETAT"), big},
                            {2, 0, 2, 1, QStringLiteral("N.I.F."), {}}};
    options.rowHeights = {{0, 40}, {1, 20}, {2, 20}};
    options.columnSums = true;

    exportToWorkbook(source, file, options);

    const Sheet sheet = readBack();
    EXPECT_EQ(sheet.cell(0, 0), QString::fromUtf8("Société"));
    EXPECT_EQ(sheet.cell(1, 0), "R.C.");
    EXPECT_EQ(sheet.cell(1, 2), "ETAT");
    EXPECT_EQ(sheet.cell(2, 0), "N.I.F.");
    EXPECT_EQ(sheet.merged, (QList<CellRange>{{0, 0, 0, 3}, {1, 0, 1, 1}, {1, 2, 2, 4}, {2, 0, 2, 1}}));
    // The titles go under the lowest block.
    EXPECT_EQ(sheet.rows.at(3), (QVariantList{"NOM", "MNT"}));
    // The lowest block ends on row 2, so the titles take row 3, the record row 4 and the sums row
    // 5.
    EXPECT_DOUBLE_EQ(sheet.cell(5, 1).toDouble(), 2.5);
}

TEST_F(ExportToWorkbook, HundredThousandRowsReportProgressForEachRow)
{
    constexpr qint64 kRows = 100000;
    GeneratedSource source({column("ID", ExportColumn::Integer), column("CODE", ExportColumn::Text),
                            column("MONTANT", ExportColumn::Money), column("DATE_PIECE", ExportColumn::Date),
                            column("NOM_AR", ExportColumn::Text)},
                           kRows, [](qint64 row, int col) -> QVariant {
                               switch (col) {
                               case 0:
                                   return row + 1;
                               case 1:
                                   return QStringLiteral("ART%1").arg(row + 1, 6, 10, QLatin1Char('0'));
                               case 2:
                                   // Amounts start at -500 and grow by 0.0125, passing through
                                   // zero at row 40000, so both signs and four decimals occur.
                                   return QVariant::fromValue(Money::fromUnits(row * 125 - 5000000));
                               case 3:
                                   return QDate(2020, 1, 1).addDays(row % 1500);
                               default:
                                   return QStringLiteral("منتج رقم %1").arg(row + 1);
                               }
                           });

    const ExportResult result = exportToWorkbook(source, file, {}, &sink, &opener);

    EXPECT_EQ(result.rows, kRows);
    EXPECT_EQ(sink.progressCalls, kRows);
    EXPECT_TRUE(sink.inOrder);
    EXPECT_EQ(texts::copyingRecord(sink.lastRecord, sink.lastTotal),
              QStringLiteral("copie l'enregistrement 100000/100000"));
    EXPECT_EQ(sink.finishedWith, QList<qint64>{kRows});
    EXPECT_EQ(opener.opened, QStringList{file});

    const Sheet sheet = readBack();
    ASSERT_EQ(sheet.rowCount(), kRows + 1);
    // With the headings on row 0, sheet row n holds record n, which the generator made from index
    // n - 1. The first, a middle and the last one are compared.
    for (qint64 row : {qint64(1), qint64(50000), kRows}) {
        SCOPED_TRACE(row);
        const qint64 i = row - 1;
        EXPECT_EQ(
            sheet.rows[int(row)],
            (QVariantList{double(row), QStringLiteral("ART%1").arg(row, 6, 10, QLatin1Char('0')),
                          Money::fromUnits(i * 125 - 5000000).toDouble(), QDate(2020, 1, 1).addDays(i % 1500),
                          QStringLiteral("منتج رقم %1").arg(row)}));
    }
}

TEST_F(ExportToWorkbook, CellThatCannotBeWrittenIsReportedAndTheExportGoesOn)
{
    // Ten characters past the limit, then a NaN: two cells of one record that cannot be written,
    // next to a third that can.
    const QString tooLong(WorkbookWriter::kMaxTextLength + 10, QLatin1Char('a'));
    ListSource source({column("OBSERVATION", ExportColumn::Text), column("TAUX", ExportColumn::Number),
                       column("CODE", ExportColumn::Text)},
                      {{QStringLiteral("court"), 1.5, QStringLiteral("A")},
                       {tooLong, std::nan(""), QStringLiteral("B")},
                       {QStringLiteral("fin"), 2.0, QStringLiteral("C")}});

    const ExportResult result = exportToWorkbook(source, file, {}, &sink, &opener);

    EXPECT_EQ(result.failedCells, 2);
    ASSERT_EQ(sink.failures.size(), 2);
    EXPECT_TRUE(sink.failures[0].startsWith(QStringLiteral("Impossible d'écrire la cellule A3 : ")))
        << sink.failures[0].toStdString();
    EXPECT_TRUE(sink.failures[1].startsWith(QStringLiteral("Impossible d'écrire la cellule B3 : ")))
        << sink.failures[1].toStdString();
    const Sheet sheet = readBack();
    EXPECT_EQ(sheet.rows[2], (QVariantList{{}, {}, QStringLiteral("B")}));
    EXPECT_EQ(sheet.rows[3], (QVariantList{QStringLiteral("fin"), 2.0, QStringLiteral("C")}));
    EXPECT_EQ(opener.opened, QStringList{file});
}

TEST_F(ExportToWorkbook, WithoutASinkTheFirstBadCellStopsTheExport)
{
    ListSource source({column("TAUX", ExportColumn::Number)}, {{1.0}, {std::nan("")}, {2.0}});

    // With no sink there is nobody to report the cell to, so the error ends the export; the
    // workbook begun is not left behind.
    EXPECT_THROW(exportToWorkbook(source, file, {}, nullptr, &opener), ExcelError);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(ExportToWorkbook, CancelledExportLeavesNoWorkbookAndOpensNothing)
{
    GeneratedSource source({column("ID", ExportColumn::Integer)}, 1000, [](qint64 row, int) { return row; });
    // cancelled() turns true once record 10 has been reported, so ten rows are counted of the
    // 1000.
    sink.cancelAfter = 10;

    const ExportResult result = exportToWorkbook(source, file, {}, &sink, &opener);

    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.rows, 10);
    // A cancelled export returns normally, so the caller learns of it from the result and not from
    // a reported finish.
    EXPECT_TRUE(sink.finishedWith.isEmpty());
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ExportToWorkbook, UnwritablePathFailsBeforeAnyRowIsRead)
{
    const QString target = dir.filePath(QStringLiteral("absent/export.xlsx"));
    ListSource source({column("CODE", ExportColumn::Text)}, {{QStringLiteral("A")}});

    try {
        exportToWorkbook(source, target, {}, &sink, &opener);
        ADD_FAILURE() << "no error";
    } catch (const ExcelError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Impossible de créer le classeur « %1 » : le dossier « %2 » n'existe pas.")
                      .arg(target, dir.filePath(QStringLiteral("absent"))));
    }
    // Zero calls show that the folder is checked before the source is touched, which leaves the
    // source at its start after the failure.
    EXPECT_EQ(source.nextCalls(), 0);
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(ExportToWorkbook, MoreRowsThanASheetHoldsStopsWithoutAWorkbook)
{
    // Empty rows cost nothing to write, so the sheet's limit is reached quickly.
    GeneratedSource source({column("CODE", ExportColumn::Text)}, WorkbookWriter::kMaxRows,
                           [](qint64, int) { return QVariant(); });

    try {
        exportToWorkbook(source, file, {}, &sink, &opener);
        ADD_FAILURE() << "no error";
    } catch (const ExcelError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("une feuille ne reçoit que 1 048 575 lignes")))
            << e.what();
    }
    // The heading takes one row of the sheet's 1 048 576, so the last record that fits is number 1
    // 048 575 and the next one stops the export.
    EXPECT_EQ(sink.lastRecord, WorkbookWriter::kMaxRows - 1);
    EXPECT_TRUE(opener.opened.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace

// Several sources into one workbook, each on its own sheet from its first row; a second sheet of the
// first one's name stops the export and leaves the target as it was.
TEST_F(ExportToWorkbook, SeveralSourcesGoOnSheetsOfOneWorkbook)
{
    ListSource first({column("LIBELLE", ExportColumn::Text), column("TTC", ExportColumn::Money)},
                     {{QStringLiteral("a"), QVariant::fromValue(Money::fromInt(10))},
                      {QStringLiteral("b"), QVariant::fromValue(Money::fromInt(20))}});
    ListSource second({column("PRODUIT", ExportColumn::Text)}, {{QStringLiteral("c")}});
    ExportOptions sheet1, sheet2;
    sheet1.sheetName = QStringLiteral("Sheet1");
    sheet2.sheetName = QStringLiteral("Sheet2");
    sheet2.headerLines = {QStringLiteral("Fournisseur")};

    // The sources are passed by address and have to live until the call returns; each goes with
    // its own options, in sheet order. The row total is over both sheets, 2 + 1.
    const ExportResult result = exportSheetsToWorkbook({{&first, sheet1}, {&second, sheet2}}, file, &opener);

    EXPECT_EQ(result.rows, 3);
    EXPECT_EQ(opener.opened, QStringList{file});
    const WorkbookReader reader(file);
    EXPECT_EQ(reader.sheetNames(), (QStringList{QStringLiteral("Sheet1"), QStringLiteral("Sheet2")}));
    const Sheet a = reader.sheet(0).value_or(Sheet{});
    EXPECT_EQ(a.rows, (QList<QVariantList>{{QStringLiteral("LIBELLE"), QStringLiteral("TTC")},
                                           {QStringLiteral("a"), 10.0},
                                           {QStringLiteral("b"), 20.0}}));
    const Sheet b = reader.sheet(1).value_or(Sheet{});
    // The header line pushes the titles of the second sheet to row 1, while the first sheet starts
    // with its titles on row 0.
    EXPECT_EQ(b.rows,
              (QList<QVariantList>{
                  {QStringLiteral("Fournisseur")}, {QStringLiteral("PRODUIT")}, {QStringLiteral("c")}}));

    // The workbook of the first part is removed, so that finding a file at the end could only mean
    // the failed export left one.
    QFile::remove(file);
    // New sources are needed because the earlier ones have been read to their end and cannot go
    // back.
    ListSource again({column("LIBELLE", ExportColumn::Text)}, {{QStringLiteral("x")}});
    ListSource twice({column("LIBELLE", ExportColumn::Text)}, {{QStringLiteral("y")}});
    EXPECT_THROW(exportSheetsToWorkbook({{&again, sheet1}, {&twice, sheet1}}, file), ExcelError);
    EXPECT_FALSE(QFile::exists(file));
}
