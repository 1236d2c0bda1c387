// Trucks read from workbooks written by our writer and by LibreOffice (data/), and from broken ones.
#include "masterdata/tests/md_fixture.h"

#include "core/db/database.h"
#include "core/excel/workbook_writer.h"
#include "core/testing/db_fixture.h"
#include "masterdata/truck_import.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace vorta;
using namespace vorta::masterdata;

namespace {

// One workbook row: registration (B), tare (D), tare date (F); each a cell value as written.
struct TruckRow
{
    // Variants let the same column hold a number, a text or, when null, no value.
    QVariant registration, tare, date;
};

// Starts each test with one committed truck and the CAMIONS list already open, writes the
// workbooks to import into a temporary folder, and reads the table back through the module's own
// transaction, where uncommitted changes are visible.
class TruckImport : public test::MasterDataFixture
{
protected:
    void SetUp() override
    {
        MasterDataFixture::SetUp();
        exec("INSERT INTO CAMION (ID_CAMION, NOM, MATRICULE, TARE, DATE_TARE) "
             "VALUES (1, 'SHACMAN', '00123 116 16', 10000, '2025-01-01')");
        // The insert above chose ID 1 itself, so the generator is moved on as well; otherwise an
        // ID drawn later could be 1 again.
        db::nextGeneratorValue(dm->TR_VORTA, "CAMION_ID_CAMION_GEN", 1);
        // Committed, so that a rollback in a test comes back to this one truck.
        dm->TR_VORTA.commitRetaining();
        dm->ds("CAMIONS").open();
    }

    QString workbook(const QList<TruckRow>& rows)
    {
        // The counter gives each workbook its own name, as a test may write several in the same
        // folder.
        const QString path = dir.filePath(QStringLiteral("camions%1.xlsx").arg(++m_books));
        excel::WorkbookWriter w(path);
        for (int c = 0; c < 6; ++c)
            w.writeText(0, c, QStringList{"N", "MATRICULE", "MARQUE", "TARE", "CHAUFFEUR", "DATE TARE"}[c]);
        // The writer counts from 0 and row 0 holds the headings, so rows[1] lands in what Excel
        // calls row 3: its tare is cell D3 and its date F3, the cells named in the messages
        // expected below.
        for (int r = 0; r < rows.size(); ++r) {
            w.writeInteger(r + 1, 0, r + 1);
            w.writeValue(r + 1, 1, rows[r].registration);
            w.writeValue(r + 1, 3, rows[r].tare);
            w.writeValue(r + 1, 5, rows[r].date);
        }
        w.close();
        return path;
    }

    struct Truck
    {
        Money tare;
        QDate date;
        bool operator==(const Truck&) const = default;
    };
    // The trucks of the table by registration, as the import left them in the transaction.
    QMap<QString, Truck> trucks()
    {
        // Keyed by registration, so two trucks with the same one would show as a single entry; the
        // record counts checked on the list would reveal them.
        QMap<QString, Truck> all;
        db::Query q(dm->TR_VORTA, "SELECT MATRICULE, TARE, DATE_TARE FROM CAMION");
        q.open();
        while (q.next())
            all.insert(q.value(0).toString(), {moneyFromVariant(q.value(1)), q.value(2).toDate()});
        return all;
    }

    QTemporaryDir dir;
    int m_books = 0;
};

// The tare SetUp gives the known truck, expected again wherever an import must leave no trace.
const Money kTare = *Money::parse("10000");

} // namespace

TEST_F(TruckImport, TwelveCharacterRegistrationsAreAddedOrUpdateTheirTruck)
{
    // Length is judged after trimming the ends, with inner spaces counted: "00123 116 16" is
    // 5+1+3+1+2 = 12. Of the five rows one updates, two add and two are skipped.
    const QString xlsx = workbook({
        {"  00123 116 16 ", 12500.5, QDate(2026, 2, 14)}, // known once trimmed: its tare and date change
        {"0123 116 16", 9000.0, QDate(2026, 2, 15)},      // 11 characters
        {"000123 116 16", 9000.0, QDate(2026, 2, 15)},    // 13 characters
        {"00456 116 31", "9800.25", "15/02/2026"},        // typed as texts
        {123456789012.0, QVariant(), QVariant()},         // a number of 12 digits, no tare yet
    });
    // VORTA_SOURCE_DIR must point to the source tree, or the workbook is not found and the import
    // throws.
    const QString xls =
        qEnvironmentVariable("VORTA_SOURCE_DIR") + "/masterdata/tests/data/camions_libreoffice.xls";

    const TruckImportResult r = importTrucks(*dm, xlsx);
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(r.updated, 1);
    EXPECT_EQ(r.skipped, 2);
    // The truck without tare or date is expected with a default Money and a null date.
    QMap<QString, Truck> expected{{"00123 116 16", {*Money::parse("12500.50"), QDate(2026, 2, 14)}},
                                  {"00456 116 31", {*Money::parse("9800.25"), QDate(2026, 2, 15)}},
                                  {"123456789012", {Money(), QDate()}}};
    EXPECT_EQ(trucks(), expected);
    EXPECT_EQ(dm->ds("CAMIONS").recordCount(), 3);

    // LibreOffice's .xls: the same truck updated again, the 12-digit number's truck given its tare.
    const TruckImportResult fromXls = importTrucks(*dm, xls);
    EXPECT_EQ(fromXls.added, 0);
    EXPECT_EQ(fromXls.updated, 2);
    EXPECT_EQ(fromXls.skipped, 1);
    // The other two entries stay as the first import left them. This truck is still uncommitted,
    // yet the second import has to find it and update it, not add it again.
    expected["123456789012"] = {*Money::parse("15000"), QDate(2026, 3, 1)};
    EXPECT_EQ(trucks(), expected);

    // Nothing was committed by the imports: the list's closing commit saves them.
    dm->TR_VORTA.rollbackRetaining();
    // Back to the state committed in SetUp: the added trucks are gone and the known one has its
    // old tare and date.
    EXPECT_EQ(trucks(), (QMap<QString, Truck>{{"00123 116 16", {kTare, QDate(2025, 1, 1)}}}));
}

TEST_F(TruckImport, ABrokenWorkbookOrARowThatCannotBeReadLeavesNothingOfTheImport)
{
    // The workbook is made by a function, called inside the loop, and the message is a fragment
    // looked for in the error's text.
    struct Case
    {
        const char* name;
        std::function<QString()> make;
        const char* message;
    };
    const QList<Case> cases{
        {"not a workbook",
         [&] {
             // Semicolon-separated text under an .xlsx name: the extension alone must not get it
             // accepted.
             const QString path = dir.filePath("camions.xlsx");
             QFile f(path);
             f.open(QIODevice::WriteOnly);
             f.write("MATRICULE;TARE\n00456 116 31;9800\n");
             return path;
         },
         "n'est pas un classeur Excel"},
        {"missing", [&] { return dir.filePath("absent.xls"); }, "absent.xls"},
        {"tare that is no weight",
         [&] {
             // The first row is sound and would add a truck, so the failure in row 3 has to undo
             // work that precedes it.
             return workbook(
                 {{"00456 116 31", 9800.0, QDate(2026, 2, 15)}, {"00789 116 31", "lourd", QVariant()}});
         },
         "La cellule D3 ne contient pas un poids"},
        {"date that is no date",
         [&] {
             // Here the sound row would update the known truck, so an update has to be undone as
             // well as an addition. The tare 1.0 is a valid number, leaving the date as the cell
             // to blame.
             return workbook({{"00123 116 16", 12000.0, QDate(2026, 2, 14)}, {"00789 116 31", 1.0, "hier"}});
         },
         "La cellule F3 ne contient pas une date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = c.make();
        try {
            importTrucks(*dm, path);
            // Reached when nothing was thrown. An exception of another type is not caught here and
            // fails the test by itself.
            ADD_FAILURE() << "imported";
        } catch (const TruckImportError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
        EXPECT_EQ(trucks(), (QMap<QString, Truck>{{"00123 116 16", {kTare, QDate(2025, 1, 1)}}}));
        data::Dataset& list = dm->ds("CAMIONS");
        EXPECT_EQ(list.recordCount(), 1);
        // The open list is checked besides the table: its current record must show the old tare
        // too.
        EXPECT_EQ(list.field("TARE").asMoney(), kTare);
    }
}

TEST_F(TruckImport, ATareNoAmountCanHoldIsRefusedByCellAndNothingIsStored)
{
    // Numeric cells are quoted bare and text cells between « ». The texts "inf" and "nan" matter
    // because Qt's conversion to double accepts them, so a successful conversion does not prove a
    // usable weight.
    const struct
    {
        QVariant tare;
        const char* shown;
    } cases[] = {
        {9.3e14, "930000000000000"}, {1e308, "1e+308"},  {-1e300, "-1e+300"},
        {"1e300", "« 1e300 »"},      {"inf", "« inf »"}, {"nan", "« nan »"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // A sound new truck first: it must not stay either.
        const QString path =
            workbook({{"00456 116 31", 9800.0, QDate(2026, 2, 15)}, {"00789 116 31", c.tare, QVariant()}});
        try {
            importTrucks(*dm, path);
            ADD_FAILURE() << "imported";
        } catch (const TruckImportError& e) {
            // Compared whole, unlike the fragments of the previous test: the cell is given both as
            // D3 and as row 3, column D.
            EXPECT_EQ(e.message(),
                      QString::fromUtf8("La cellule D3 de la feuille « Feuil1 » (ligne 3, colonne D) "
                                        "contient %1, qui n'est pas un poids possible : corrigez le "
                                        "classeur et recommencez. Aucun camion n'a été importé.")
                          .arg(QString::fromUtf8(c.shown)));
        }
        EXPECT_EQ(trucks(), (QMap<QString, Truck>{{"00123 116 16", {kTare, QDate(2025, 1, 1)}}}));
        EXPECT_EQ(dm->ds("CAMIONS").recordCount(), 1);
    }
}

TEST_F(TruckImport, ARowTheDatabaseRefusesIsToldInFrenchByItsNumber)
{
    // Another workstation is changing the known truck and has not saved yet.
    db::Database other;
    // A second connection to the same database plays the other workstation.
    other.setParams(test::embeddedParams(dm->VORTA.databaseName()));
    other.connect();
    db::Transaction elsewhere(other);
    // Left uncommitted on purpose: the pending change holds the truck's row, so the import's own
    // update of it is refused.
    db::executeSql(elsewhere, "UPDATE CAMION SET TARE = 11000 WHERE ID_CAMION = 1");

    // The new truck comes first and the contested one in row 3, so the refusal arrives when a row
    // has already been accepted.
    const QString path = workbook(
        {{"00456 116 31", 9800.0, QDate(2026, 2, 15)}, {"00123 116 16", 12500.0, QDate(2026, 2, 14)}});
    try {
        importTrucks(*dm, path);
        ADD_FAILURE() << "imported";
    } catch (const TruckImportError& e) {
        EXPECT_EQ(e.message(),
                  QString::fromUtf8("Aucun camion n'a été importé : la ligne 3 de la feuille « Feuil1 » "
                                    "(camion 00123 116 16) n'a pas pu être enregistrée : la fiche est en "
                                    "cours de modification sur un autre poste ; réessayez dans un "
                                    "instant."));
    }
    // The other workstation gives up its change, so 11000 must not appear below any more than the
    // import's 12500: the truck keeps its 10000.
    elsewhere.rollback();
    EXPECT_EQ(trucks(), (QMap<QString, Truck>{{"00123 116 16", {kTare, QDate(2025, 1, 1)}}}));
    EXPECT_EQ(dm->ds("CAMIONS").recordCount(), 1);
}
