/*
 * Imports trucks from the first sheet of a workbook into the CAMIONS dataset, all or nothing.
 * importTrucks reads the sheet completely, sets a savepoint and lets run() update or add one truck
 * per row; a failure goes back to the savepoint and reaches the caller as a TruckImportError. The
 * small helpers convert single cells, or build the error that names the faulty one. Nothing is
 * committed here: on success the changes stay in the dataset's transaction.
 */
#include "masterdata/truck_import.h"

#include <limits>

#include "core/db/database_error.h"
#include "core/db/savepoint.h"
#include "core/dm/tdm.h"
#include "core/excel/excel_dates.h"
#include "core/excel/first_sheet.h"
#include "core/excel/workbook_writer.h"
#include "core/money/money.h"
#include "documents/document_data.h"

#include <cmath>

namespace vorta::masterdata {

namespace {

// Columns of the workbook, counted from 0.
constexpr int kRegistrationColumn = 1;
// Counting from 0, this is column D; the registration is in B and the date in F.
constexpr int kTareColumn = 3;
constexpr int kTareDateColumn = 5;

// Returns the error instead of throwing it, so that the `throw` stands at the caller and visibly
// ends that path.
TruckImportError notA(const char* what, int row, int column)
{
    return TruckImportError(
        QStringLiteral("La cellule %1 ne contient pas %2 : corrigez le classeur et recommencez. "
                       "Aucun camion n'a été importé.")
            .arg(excel::cellName(row, column), QString::fromUtf8(what)));
}

// The cell as the sheet shows it: whole numbers without decimals.
QString shownText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double: {
        const double d = v.toDouble();
        // A registration typed as a number arrives as a double: 12345.0 must read "12345". Below
        // 1e15 a double holds whole numbers exactly.
        if (std::floor(d) == d && std::fabs(d) < 1e15)
            return QString::number(d, 'f', 0);
        // Fifteen significant digits hide binary noise: 0.30000000000000004 reads "0.3".
        return QString::number(d, 'g', 15);
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("VRAI") : QStringLiteral("FAUX");
    default:
        return v.toString();
    }
}

// A weight no amount can hold would be stored as a wrong one (or as the smallest negative amount).
TruckImportError outOfRange(const excel::Sheet& sheet, const QString& shown, int row, int column)
{
    // The cell name for row 0 ends in the single digit 1, so chopping one character leaves the
    // column letter: "D1" gives "D".
    return TruckImportError(
        QStringLiteral("La cellule %1 de la feuille « %2 » (ligne %3, colonne %4) contient %5, "
                       "qui n'est pas un poids possible : corrigez le classeur et recommencez. "
                       "Aucun camion n'a été importé.")
            .arg(excel::cellName(row, column), sheet.name, QString::number(row + 1),
                 excel::cellName(0, column).chopped(1), shown));
}

QVariant tareOf(const excel::Sheet& sheet, int row)
{
    const QVariant v = sheet.cell(row, kTareColumn);
    // An empty or blank cell means no weight, which is not the same as a weight of zero.
    if (!v.isValid() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
        return {};
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (const auto m = Money::tryFromDouble(d))
            return QVariant::fromValue(m->rounded(2));
        throw outOfRange(sheet, QString::number(d, 'g', 15), row, kTareColumn);
    }
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString().trimmed();
        if (auto m = Money::parse(text))
            return QVariant::fromValue(m->rounded(2));
        // A number all the same ("1e300", "inf"), but none a weight can be.
        bool number = false;
        // Works on a copy, so the message shows the text as typed. The converted value is dropped;
        // `number` only decides which of the two errors is raised.
        QString(text).replace(QLatin1Char(','), QLatin1Char('.')).remove(QLatin1Char(' ')).toDouble(&number);
        if (number)
            throw outOfRange(sheet, QStringLiteral("« %1 »").arg(text), row, kTareColumn);
    }
    throw notA("un poids", row, kTareColumn);
}

QVariant tareDateOf(const QVariant& v, int row)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return {};
    case QMetaType::QDate:
        return v.toDate();
    case QMetaType::QDateTime:
        // The time of day is dropped.
        return v.toDateTime().date();
    case QMetaType::Double:
        // A date cell without a date format arrives as a serial number. One that serialToDate
        // refuses goes on to the error at the end, like unreadable text.
        if (auto d = excel::serialToDate(v.toDouble()))
            return *d;
        break;
    case QMetaType::QString: {
        const QString text = v.toString().trimmed();
        if (text.isEmpty())
            return {};
        const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
        if (d.isValid())
            return d;
        break;
    }
    default:
        break;
    }
    throw notA("une date", row, kTareDateColumn);
}

TruckImportResult run(data::Dataset& trucks, const excel::Sheet& sheet)
{
    TruckImportResult result;
    // Every row the sheet holds: a fixed last row would drop the trucks below it without a word.
    for (int row = 1; row < sheet.rowCount(); ++row) {
        const QString registration = shownText(sheet.cell(row, kRegistrationColumn)).trimmed();
        // Blank rows are passed over silently, while a registration of another length is counted
        // as skipped. The weight and date of such rows are not looked at, so a bad value there
        // does not stop the import.
        if (registration.size() != kTruckRegistrationLength) {
            if (!registration.isEmpty())
                ++result.skipped;
            continue;
        }
        // Both cells are converted before the dataset is touched and outside the try, so a bad
        // cell keeps its own message and leaves no half-filled row.
        const QVariant tare = tareOf(sheet, row);
        const QVariant date = tareDateOf(sheet.cell(row, kTareDateColumn), row);
        try {
            // locate also moves to the row it finds, and edit() then works on that row.
            if (trucks.locate(QStringLiteral("MATRICULE"), registration)) {
                trucks.edit();
                ++result.updated;
            } else {
                trucks.append();
                ++result.added;
            }
            // An empty weight or date is written too, and replaces what an existing truck had.
            trucks.field(QStringLiteral("MATRICULE")).setValue(registration);
            trucks.field(QStringLiteral("TARE")).setValue(tare);
            trucks.field(QStringLiteral("DATE_TARE")).setValue(date);
            trucks.post();
        } catch (const std::exception& e) {
            QString reason = db::failureReason(e);
            // The message below adds its own full stop.
            while (reason.endsWith(QLatin1Char('.')))
                reason.chop(1);
            throw TruckImportError(
                QStringLiteral("Aucun camion n'a été importé : la ligne %1 de la feuille « %2 » "
                               "(camion %3) n'a pas pu être enregistrée : %4.")
                    .arg(QString::number(row + 1), sheet.name, registration, reason));
        }
    }
    return result;
}

} // namespace

TruckImportResult importTrucks(TDM& dm, const QString& path)
{
    // Read whole before anything is written: a workbook that fails to read writes nothing.
    excel::Sheet sheet;
    try {
        sheet = excel::readFirstSheet(path);
    } catch (const excel::ExcelError& e) {
        // Reading errors become TruckImportError as well, so the caller has a single type to
        // handle for them.
        throw TruckImportError(e.message());
    } catch (const std::bad_alloc&) {
        throw TruckImportError(
            QStringLiteral("La mémoire manque pour lire le classeur : aucun camion n'a été importé."));
    }
    // Looks only at the three columns that run() reads, from row 1 on; an empty answer means no
    // objection.
    if (const QString refusal = sheet.formulaWithoutValueRefusal(
            1, std::numeric_limits<int>::max(), {kRegistrationColumn, kTareColumn, kTareDateColumn});
        !refusal.isEmpty())
        throw TruckImportError(refusal);

    data::Dataset& trucks = documents::opened(dm.ds(QStringLiteral("CAMIONS")));
    // A row the user was typing is the list's, not the import's.
    trucks.checkBrowseMode();
    TruckImportResult result;
    // Set after checkBrowseMode, so whatever that call stores lies outside the part undone.
    db::Savepoint savepoint(trucks.transaction(), QStringLiteral("IMPORT_CAMIONS"));
    // The order counts: a failed post can leave a row in edit mode, which is cancelled first; then
    // the database goes back, and only then is the list read again.
    auto undo = [&] {
        if (trucks.isEditing())
            trucks.cancel();
        savepoint.rollback();
        // The list holds rows the savepoint has just undone.
        trucks.reopen();
    };
    try {
        result = run(trucks, sheet);
    } catch (const TruckImportError&) {
        // These messages already name the cell or row, so they pass unchanged; other exceptions
        // are wrapped below.
        undo();
        throw;
    } catch (const std::exception& e) {
        undo();
        throw TruckImportError(QStringLiteral("Aucun camion n'a été importé : %1").arg(db::failureReason(e)));
    }
    // Keeps the changes and drops only the means of undoing them separately; committing remains to
    // be done elsewhere.
    savepoint.release();
    trucks.first();
    return result;
}

} // namespace vorta::masterdata
