/*
 * Feeds typed workbooks to the opening stock import and compares the inventory and article tables
 * before and after. Each test starts from a fresh copy of the test company, writes its .xlsx files
 * into the temporary folder and runs the import on the open database. Accepted workbooks are
 * checked row by row through a textual dump of depot 2, and refused ones by the cell or sheet
 * named in the message and by tables that have not moved. Local and imported goods differ in what
 * a run replaces: the chosen depot's rows for the first, the whole opening inventory for the
 * second.
 */
#include "closing/opening_stock_import.h"

#include "core/excel/workbook_writer.h"
#include "core/testing/company_files.h"
#include "core/testing/db_fixture.h"
#include "core/testing/money_literals.h"
#include "core/testing/test_company.h"
#include "core/testing/user_workbook.h"

#include <QDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::test;
using namespace vorta::test::literals;

namespace {

// One row of "Feuil1" as a user types it: the designation in C, the quantity in D, the cost in E,
// on the row `row` as the sheet numbers it; a null QVariant leaves the cell empty.
struct TypedRow
{
    int row;
    QVariant designation;
    QVariant quantity;
    QVariant cost;
};

// The test's name goes into the file name, so `name` has only to differ between workbooks of one
// test. The sheet's name can be changed to produce a workbook the import refuses.
QString workbookOf(const QString& name, const QList<TypedRow>& rows,
                   const QString& sheet = QStringLiteral("Feuil1"))
{
    const QString path =
        QDir(tempRoot()).filePath(name + QStringLiteral("_") + currentTestName() + QStringLiteral(".xlsx"));
    excel::WorkbookWriter w(path, sheet);
    w.writeText(0, 0, QStringLiteral("Stock initial"));
    for (const TypedRow& r : rows) {
        // The writer counts rows and columns from 0: sheet row 3 is index 2, and columns C, D and
        // E are 2, 3 and 4.
        w.writeValue(r.row - 1, 2, r.designation);
        w.writeValue(r.row - 1, 3, r.quantity);
        w.writeValue(r.row - 1, 4, r.cost);
    }
    // The workbook is closed before its path is handed to the import, which reads it from disk.
    w.close();
    return path;
}

class OpeningStockImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = freshTestCompany(QStringLiteral("opening_stock")).company;
        database.setParams(embeddedParams(path));
        database.connect();
    }
    void TearDown() override { database.disconnect(); }

    // The opening-inventory rows of depot 2, "ref|designation|quantity|cost|value|importation|date".
    QStringList depotRows()
    {
        db::Transaction tr(database);
        // Two rows may share a reference, so the quantity settles their order: the 10 tiles of LO4
        // come before the 40, although the sheet has them the other way round.
        db::Query q(tr, QStringLiteral(
                            "SELECT REF, DESIGNATION, QUANTITE, COUT, VALEUR, IMPORTATION, DATE_INVENTAIRE "
                            "FROM INVENTAIRE WHERE ID_MAGAZIN = 2 ORDER BY REF, QUANTITE"));
        q.open();
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.columnCount(); ++c) {
                const QVariant v = q.value(c);
                // Amounts are written with two decimals, so 610 reads "610.00" in the expected
                // rows, while quantities and dates keep their plain text.
                cells << (v.userType() == qMetaTypeId<Money>() ? v.value<Money>().toString(2) : v.toString());
            }
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }
    qint64 count(const char* sql)
    {
        db::Transaction tr(database);
        return db::selectValue(tr, QString::fromLatin1(sql)).toLongLong();
    }

    // The base request: local goods, depot 2, first day of 2026. Tests for imported goods copy it
    // and change only the origin.
    const closing::OpeningStockRequest local{closing::OpeningStockOrigin::Local, 2, QDate(2026, 1, 1)};
    QString path;
    db::Database database;
};

// Of these six rows, 3, 4, 6 and 7 reach the inventory. They need two new articles, since row 3
// names one that exists and rows 4 and 6 share theirs.
const QList<TypedRow> kTyped{
    {3, QStringLiteral("Carreau 30x30"), 12.5, 610.0}, // an existing article
    {4, QStringLiteral("Faïence murale « Tlemcen »"), 40, 215.5},
    {5, {}, 7, 100},                                            // no designation: skipped
    {6, QStringLiteral("Faïence murale « Tlemcen »"), 10, 220}, // the same new article, a second row
    {7, QStringLiteral("Plinthe"), {}, {}},                     // empty figures read 0
    {60, QStringLiteral("Au-delà des lignes"), 1, 1},           // below the local range
};

TEST_F(OpeningStockImport, LocalRowsGoIntoTheChosenDepotAtTheYearsStartAndASecondRunReplacesThem)
{
    const QString workbook = workbookOf(QStringLiteral("local"), kTyped);
    // Taken before the first run, to show at the end that a local import leaves the other depot's
    // rows alone.
    const qint64 depotOneRows = count("SELECT COUNT(*) FROM INVENTAIRE WHERE ID_MAGAZIN = 1");

    const closing::OpeningStockResult first = closing::importOpeningStock(database, workbook, local);
    EXPECT_EQ(first.inventoryRows, 4);
    EXPECT_EQ(first.articlesCreated, 2);
    EXPECT_EQ(first.rowsReplaced, 0);
    // A new article's reference is LO followed by the sheet row where it first appears: row 4
    // gives LO4, which row 6 takes up again, and row 7 gives LO7. The existing article keeps CR30.
    // The value is quantity times cost: 12.5 x 610 = 7625 and 40 x 215.5 = 8620.
    const QStringList expected{
        "CR30|Carreau 30x30|12.5|610.00|7625.00|0|2026-01-01",
        "LO4|Faïence murale « Tlemcen »|10|220.00|2200.00|0|2026-01-01",
        "LO4|Faïence murale « Tlemcen »|40|215.50|8620.00|0|2026-01-01",
        "LO7|Plinthe|0|0.00|0.00|0|2026-01-01",
    };
    EXPECT_EQ(depotRows(), expected);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ARTICLES WHERE DESIGNATION = 'Au-delà des lignes'"), 0);
    // Exactly one article for the two rows of the same designation, with the flags a local import
    // gives it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ARTICLES WHERE REF = 'LO4' AND GESTION_STOCK = 1 AND MATIERE = 3 "
                    "AND IMPORTATION = 0"),
              1);

    // The articles made by the first run are now found by their designation, so none is created,
    // and the four rows replaced are those the first run wrote.
    const closing::OpeningStockResult second = closing::importOpeningStock(database, workbook, local);
    EXPECT_EQ(second.articlesCreated, 0);
    EXPECT_EQ(second.rowsReplaced, 4);
    EXPECT_EQ(depotRows(), expected) << "a second run added the stock again";
    EXPECT_EQ(count("SELECT COUNT(*) FROM INVENTAIRE WHERE ID_MAGAZIN = 1"), depotOneRows);
}

TEST_F(OpeningStockImport, ImportedRowsReplaceTheWholeOpeningInventory)
{
    closing::importOpeningStock(database, workbookOf(QStringLiteral("local"), kTyped), local);
    // Without rows in depot 1, the import could not show that it replaces more than the chosen
    // depot.
    EXPECT_GT(count("SELECT COUNT(*) FROM INVENTAIRE WHERE ID_MAGAZIN = 1"), 0);
    const qint64 before = count("SELECT COUNT(*) FROM INVENTAIRE");
    closing::OpeningStockRequest imported = local;
    imported.origin = closing::OpeningStockOrigin::Imported;
    // Row 150 lies far below row 60, which the local import leaves out, so the range read for
    // imported goods reaches further down.
    const QList<TypedRow> rows{{3, QStringLiteral("Carreau 30x30"), 2, 700},
                               {150, QStringLiteral("Colle"), 5, 90}};
    const closing::OpeningStockResult r =
        closing::importOpeningStock(database, workbookOf(QStringLiteral("imported"), rows), imported);
    EXPECT_EQ(r.rowsReplaced, before);
    // New articles take the prefix IM here, hence IM150, and the sixth field, IMPORTATION, is 1.
    // The existing article keeps its reference CR30 whatever the origin.
    EXPECT_EQ(depotRows(), (QStringList{"CR30|Carreau 30x30|2|700.00|1400.00|1|2026-01-01",
                                        "IM150|Colle|5|90.00|450.00|1|2026-01-01"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM INVENTAIRE"), 2) << "the other depots' rows stayed";
}

// An imported goods' workbook refused at a row leaves the opening inventory as it was, although the
// import empties it first; the workbooks as another program writes them.
TEST_F(OpeningStockImport, ARefusedImportedWorkbookLeavesTheInventoryAsItWas)
{
    // Each case spoils one cell of row 5: a formula as the quantity, a designation one character
    // over the 128 accepted, and a cost that is not a number. The message must name that cell.
    const struct
    {
        const char* label;
        QVariantList row5; // C, D, E of row 5
        const char* said;
    } cases[] = {
        {"formula_quantity",
         {QStringLiteral("Colle"), QStringLiteral("=F5*2"), 90.0},
         "La cellule D5 contient une formule dont le classeur ne garde pas le résultat"},
        {"designation_over_128",
         {QString(129, QLatin1Char('x')), 5.0, 90.0},
         "la désignation de la cellule C5 : « xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx… » a 129 caractères, "
         "la "
         "zone en accepte 128."},
        {"nan_cost", {QStringLiteral("Colle"), 5.0, std::nan("")}, "la cellule E5 ne contient pas un nombre"},
    };
    // Fills depot 2 first, so that an inventory emptied and not restored would show.
    closing::importOpeningStock(database, workbookOf(QStringLiteral("local"), kTyped), local);
    closing::OpeningStockRequest imported = local;
    imported.origin = closing::OpeningStockOrigin::Imported;
    const QStringList inventory = depotRows();
    const qint64 articles = count("SELECT COUNT(*) FROM ARTICLES");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Index 0 is sheet row 1. Row 4 is valid and names a new article, so the refusal at row 5
        // comes after a row that would have added to ARTICLES; row 5 gets two empty cells, A and
        // B, before the case's three.
        QList<QVariantList> rows(5);
        rows[3] = {QVariant(), QVariant(), QStringLiteral("Article neuf"), 3.0, 10.0};
        rows[4] = QVariantList{QVariant(), QVariant()} + c.row5;
        const QString path =
            QDir(tempRoot()).filePath(QString::fromLatin1(c.label) + QStringLiteral(".xlsx"));
        writeCellsWorkbook(path, QStringLiteral("Feuil1"), rows);
        try {
            closing::importOpeningStock(database, path, imported);
            ADD_FAILURE() << "the workbook was imported";
        } catch (const closing::OpeningStockError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.said))) << e.message().toStdString();
        }
        EXPECT_EQ(depotRows(), inventory);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ARTICLES"), articles);
    }
}

// A workbook refused at any row writes nothing, not even the articles of the rows before.
TEST_F(OpeningStockImport, ARefusedWorkbookWritesNothing)
{
    // The first case has a valid row 4 before the text in D8; the second has sound rows on a sheet
    // of the wrong name, and its message must name the sheet expected.
    const struct
    {
        const char* label;
        QList<TypedRow> rows;
        QString sheet;
        const char* named;
    } cases[] = {
        {"text quantity",
         {{4, QStringLiteral("Nouvel article"), 3, 10},
          {8, QStringLiteral("Autre"), QStringLiteral("trois"), 10}},
         QStringLiteral("Feuil1"),
         "D8"},
        {"no sheet Feuil1",
         {{4, QStringLiteral("Nouvel article"), 3, 10}},
         QStringLiteral("Stock"),
         "Feuil1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Counted anew for each case, so a failure in one does not distort the next.
        const qint64 articles = count("SELECT COUNT(*) FROM ARTICLES");
        const qint64 inventory = count("SELECT COUNT(*) FROM INVENTAIRE");
        try {
            closing::importOpeningStock(
                database, workbookOf(QString::fromLatin1(c.label).replace(' ', '_'), c.rows, c.sheet), local);
            ADD_FAILURE() << "the workbook was imported";
        } catch (const closing::OpeningStockError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.named))) << e.message().toStdString();
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM ARTICLES"), articles);
        EXPECT_EQ(count("SELECT COUNT(*) FROM INVENTAIRE"), inventory);
    }
}

} // namespace
