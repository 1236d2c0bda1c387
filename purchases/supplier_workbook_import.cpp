/*
 * Turns a supplier's worksheet into purchase documents, one document with one line for each row
 * kept, and commits them together or not at all. The two entry functions at the end test the
 * settings, then give the sheet to an Import object used once. Its run loads the lookups into
 * memory, reads, tests and writes row after row under one savepoint, judges the stock of credit
 * notes, updates last prices and commits. A bad cell throws WorkbookImportError and ends the
 * import, while a row that cannot be matched or is already filed is only counted. Column numbers
 * recur in the row reader, layoutColumns, the error positions and checkLimits, and must change
 * together.
 */
#include "purchases/supplier_workbook_import.h"

#include "core/common/clock.h"
#include "core/db/column_limits.h"
#include "core/db/database.h"
#include "core/db/database_error.h"
#include "core/db/savepoint.h"
#include "core/dm/tdm.h"
#include "core/excel/excel_dates.h"
#include "core/excel/first_sheet.h"
#include "core/stock/stock_guard.h"
#include "documents/document_life.h"
#include "documents/document_writer.h"
#include "documents/fiscal_year.h"
#include "purchases/purchase_schema.h"
#include "purchases/rules/purchase_rules.h"
#include "stock/entry_line_costing.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <map>

namespace vorta::purchases {

using namespace workbook_import_texts;

// ------------------------------------------------------------------ cells

QString importCellText(const QVariant& cell)
{
    // An empty cell and an empty text both come out as an empty string, which
    // supplierWorkbookRowCount takes as the end of the data.
    if (!cell.isValid() || cell.isNull())
        return {};
    switch (cell.typeId()) {
    case QMetaType::Double: {
        const double v = cell.toDouble();
        // A whole number is written without decimals, so an invoice number stored as the number
        // 12345 matches the same one stored as the text "12345". The 1e15 bound also keeps the
        // cast inside the range of qint64.
        if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
            return QString::number(qint64(v));
        // Fifteen significant digits drop the binary tail of a double: a stored
        // 0.30000000000000004 gives "0.3".
        return QString::number(v, 'g', 15);
    }
    // Day first, with slashes: this is the form dormaneDate parses, so a true date cell of a
    // Dormane sheet passes through text and comes back as the same day.
    case QMetaType::QDate:
        return cell.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return cell.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case QMetaType::Bool:
        return cell.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return cell.toString();
    }
}

// Reads a cell as a number. An empty cell is 0, not an error, so a caller for which 0 is wrong
// must test for it; no value is returned only when the content cannot be a finite number.
std::optional<double> importCellNumber(const QVariant& cell)
{
    if (!cell.isValid() || cell.isNull())
        return 0.0;
    switch (cell.typeId()) {
    case QMetaType::Double:
        // A NaN or an infinity stored in the workbook is no quantity, amount or switch of any kind.
        if (!std::isfinite(cell.toDouble()))
            return std::nullopt;
        return cell.toDouble();
    case QMetaType::Bool:
        return cell.toBool() ? 1.0 : 0.0;
    // Dates become their Excel serial number, which lets RowReader::excelDate accept a date cell
    // and a bare serial through the same path.
    case QMetaType::QDate:
        return excel::dateToSerial(cell.toDate());
    case QMetaType::QDateTime:
        return excel::dateTimeToSerial(cell.toDateTime());
    default:
        break;
    }
    QString text = cell.toString().trimmed();
    // A text made only of blanks counts as an empty cell.
    if (text.isEmpty())
        return 0.0;
    // Removes plain, no-break and narrow no-break spaces, the thousands separators of French
    // figures. "1 234,50" becomes "1234.50" and reads as 1234.5; "1.234,50" ends with two points
    // and is refused.
    text.remove(QChar(' ')).remove(QChar(0xA0)).remove(QChar(0x202F));
    text.replace(QChar(','), QChar('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    // The finite test is needed here too, since Qt parses the words "inf" and "nan" as doubles.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Parses a day/month/year text, with slashes or dashes and a time after it or not. "5-3-2024
// 10:15:00" loses its time, becomes "5/3/2024" and gives 5 March 2024. A year of two digits does
// not match and gives no date.
std::optional<QDate> dormaneDate(const QString& text)
{
    QString t = text;
    const qsizetype blank = t.indexOf(QChar(' '));
    // Twelve characters cover a blank and a time such as " 10:15:00", which takes nine; Qt stops
    // at the end of a shorter text.
    if (blank >= 0)
        t.remove(blank, 12);
    t.replace(QChar('-'), QChar('/'));
    static const QRegularExpression dayMonthYear(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const QRegularExpressionMatch m = dayMonthYear.match(t.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern only counts digits, so 31/02/2024 reaches this point and is refused by the
    // calendar test below.
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// ------------------------------------------------------------------ rows

namespace {

// Counts in base 26 without a zero digit, hence the minus one before each division and remainder.
// 13 gives M and 26 gives Z; 27 gives A, then (27 - 1) / 26 = 1 gives a second A, so AA.
QString columnLetters(int column) // from 1
{
    QString s;
    for (int c = column; c > 0; c = (c - 1) / 26)
        s.prepend(QChar('A' + (c - 1) % 26));
    return s;
}

// Builds the start of an error message about a cell. Row and column are counted from 1 as the user
// sees them, unlike the indexes that Sheet::cell takes.
QString where(const excel::Sheet& sheet, int sheetRow, int column)
{
    return QStringLiteral("Feuille « %1 », ligne %2, colonne %3 (%4)")
        .arg(sheet.name)
        .arg(sheetRow)
        .arg(columnLetters(column))
        .arg(column);
}

// The column, from 1, whose first empty cell ends the data. For Kestovia it is column 13, which
// readSupplierWorkbookRow does not read but layoutColumns must still list.
int countingColumn(SupplierWorkbookLayout layout)
{
    return layout == SupplierWorkbookLayout::Kestovia ? 13 : 1;
}

// Used only to point a stock refusal at the quantity cell, so it must stay equal to the column
// readSupplierWorkbookRow takes the quantity from.
int quantityColumn(SupplierWorkbookLayout layout)
{
    return layout == SupplierWorkbookLayout::Transport ? 12 : 8;
}

// Used only to point a fiscal year refusal at the date cell; it must follow the date columns of
// readSupplierWorkbookRow.
int dateColumn(SupplierWorkbookLayout layout)
{
    switch (layout) {
    case SupplierWorkbookLayout::Transport:
        return 3;
    case SupplierWorkbookLayout::Dormane:
        return 2;
    case SupplierWorkbookLayout::Kestovia:
        return 4;
    }
    return 1;
}

// The columns a layout reads, from 0.
QList<int> layoutColumns(SupplierWorkbookLayout layout)
{
    // Listed from 1 like the other column numbers here, and shifted to 0 at the end. A column
    // newly read by a layout has to be added, or a formula without its result in that column would
    // pass for an empty cell.
    QList<int> fromOne;
    switch (layout) {
    case SupplierWorkbookLayout::Transport:
        fromOne = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19};
        break;
    case SupplierWorkbookLayout::Dormane:
        fromOne = {1, 2, 7, 8, 11, 13, 14, 15, 16, 17, 18, 21};
        break;
    case SupplierWorkbookLayout::Kestovia:
        fromOne = {2, 3, 4, 5, 7, 8, 10, 11, 12, 13};
        break;
    }
    QList<int> columns;
    for (const int c : fromOne)
        columns << c - 1;
    return columns;
}

// Gives typed access to one row and turns an unreadable cell into a WorkbookImportError naming
// sheet, row and column. It keeps a reference to the sheet, which must outlive it. Rows come in as
// indexes from 0, columns as numbers from 1.
class RowReader
{
public:
    RowReader(const excel::Sheet& sheet, int index) : m_sheet(sheet), m_index(index) {}
    // Index 1, the first row of data, is row 2 for the user.
    int sheetRow() const { return m_index + 1; }
    QVariant cell(int column) const { return m_sheet.cell(m_index, column - 1); }
    QString text(int column) const { return importCellText(cell(column)); }
    // An empty cell gives 0 and does not throw, so a missing quantity or amount has to be caught
    // by the code that uses it.
    double number(int column) const
    {
        if (const auto v = importCellNumber(cell(column)))
            return *v;
        throw WorkbookImportError(QStringLiteral("%1 : « %2 » n'est pas un nombre.")
                                      .arg(where(m_sheet, sheetRow(), column), text(column)));
    }
    int integer(int column) const
    {
        const double v = number(column);
        // Tested before the conversion, because a double beyond the range of int has no defined
        // result once cast.
        if (std::fabs(v) > 2147483647.0)
            throw WorkbookImportError(QStringLiteral("%1 : « %2 » n'est pas un nombre entier.")
                                          .arg(where(m_sheet, sheetRow(), column), text(column)));
        // A fraction is rounded to the nearest integer, halves away from zero: 2.4 gives 2 and 2.5
        // gives 3.
        return int(std::lround(v));
    }
    QDate excelDate(int column) const
    {
        const double v = number(column);
        // The serial must be at least 1. An empty cell reads as 0 and is therefore refused as a
        // date.
        if (const auto d = excel::serialToDate(v); d && v >= 1)
            return *d;
        throw WorkbookImportError(QStringLiteral("%1 : « %2 » n'est pas une date.")
                                      .arg(where(m_sheet, sheetRow(), column), text(column)));
    }
    QDate dormane(int column) const
    {
        if (const auto d = dormaneDate(text(column)))
            return *d;
        throw WorkbookImportError(QStringLiteral("%1 : « %2 » n'est pas une date (jour/mois/année).")
                                      .arg(where(m_sheet, sheetRow(), column), text(column)));
    }
    // Never returns, so the code after a call can divide by the tested value.
    [[noreturn]] void divisionByZero(int column, const QString& what) const
    {
        throw WorkbookImportError(QStringLiteral("%1 : %2 est nul, division par zéro.")
                                      .arg(where(m_sheet, sheetRow(), column), what));
    }

private:
    const excel::Sheet& m_sheet;
    int m_index;
};

} // namespace

// Counts the rows of data from index 1, leaving out row 0, up to the first empty counting cell.
// Rows below such a gap are not imported. With cells filled at indexes 1 to 3 and index 4 empty,
// the loop stops at 4 and the result is 3, so valid indexes run from 1 to the result included.
int supplierWorkbookRowCount(const excel::Sheet& sheet, SupplierWorkbookLayout layout)
{
    const int column = countingColumn(layout) - 1;
    int index = 1;
    while (index < sheet.rowCount() && !importCellText(sheet.cell(index, column)).isEmpty())
        ++index;
    return index - 1;
}

// Maps the columns of a layout onto one common row. It throws at the first unreadable cell, before
// step has looked up the supplier or the article, so a row that would have been skipped can still
// end the import.
SupplierWorkbookRow readSupplierWorkbookRow(const excel::Sheet& sheet, int index,
                                            SupplierWorkbookLayout layout)
{
    const RowReader r(sheet, index);
    SupplierWorkbookRow row;
    row.sheetRow = r.sheetRow();
    switch (layout) {
    case SupplierWorkbookLayout::Transport:
        row.fileNumber = r.text(1);
        row.invoiceNumber = r.text(2);
        row.date = r.excelDate(3);
        row.supplierCode = r.text(4);
        row.stock = r.integer(5);
        row.truck = r.text(6);
        row.driver = r.text(7);
        row.paymentMode = r.text(8);
        row.depot = r.text(9);
        row.articleRef = r.text(10);
        row.quantity = r.number(12);
        row.unitPrice = r.number(13);
        // This layout has one amount before tax, used for both fields. It sets no VAT rate either,
        // so lineFigures keeps the article's.
        row.htBeforeDiscount = row.ht = r.number(14);
        row.vat = r.number(15);
        row.ttc = r.number(16);
        row.discount = r.number(17);
        row.month = r.integer(18);
        row.year = r.integer(19);
        row.hasPeriod = true;
        break;
    case SupplierWorkbookLayout::Dormane:
        // One cell serves as file number and invoice number in this layout.
        row.fileNumber = row.invoiceNumber = r.text(1);
        row.date = r.dormane(2);
        row.articleRef = r.text(7);
        row.quantity = r.number(8);
        row.htBeforeDiscount = r.number(11);
        row.ht = r.number(13);
        // The sheet holds the rate as a fraction while the rest of the code works in percent: 0.19
        // becomes 19.
        row.vatRate = r.number(14) * 100;
        row.vat = r.number(15);
        row.ttc = r.number(16);
        row.driver = r.text(17);
        row.truck = r.text(18);
        row.supplierCode = r.text(21);
        break;
    case SupplierWorkbookLayout::Kestovia:
        row.fileNumber = row.invoiceNumber = r.text(2);
        row.articleName = r.text(3);
        row.date = r.excelDate(4);
        row.driver = r.text(5);
        row.truck = r.text(7);
        row.quantity = r.number(8);
        row.htBeforeDiscount = row.ht = r.number(10);
        row.vat = r.number(11);
        row.ttc = r.number(12);
        // The rate is worked out as the row is read, before it is tested: a row without an amount
        // before tax cannot be filed.
        if (row.ht == 0)
            r.divisionByZero(10, QStringLiteral("le montant hors taxe"));
        // An amount of 1000 with a VAT of 190 gives 190 * 100 / 1000 = 19 percent.
        row.vatRate = row.vat * 100 / row.ht;
        break;
    }
    return row;
}

// Derives the unit prices from the row. The quantity must not be 0, since two layouts divide by
// it; step skips such rows before this is reached.
SupplierWorkbookPrices supplierWorkbookPrices(const SupplierWorkbookRow& row, SupplierWorkbookLayout layout)
{
    SupplierWorkbookPrices p;
    switch (layout) {
    case SupplierWorkbookLayout::Transport:
        p.priceBeforeDiscount = p.net = Money::fromDouble(row.unitPrice);
        p.discount = Money::fromDouble(row.discount);
        break;
    case SupplierWorkbookLayout::Dormane:
        // With 1000 before discount, 900 after it and a quantity of 10, the price is 100, the
        // discount 10 and the net price 90. Each figure is computed in double and converted to
        // Money once, so the discount is not the difference of two rounded prices.
        p.priceBeforeDiscount = Money::fromDouble(row.htBeforeDiscount / row.quantity);
        p.discount = Money::fromDouble(row.htBeforeDiscount / row.quantity - row.ht / row.quantity);
        p.net = Money::fromDouble(row.ht / row.quantity);
        break;
    case SupplierWorkbookLayout::Kestovia:
        // Only one amount is read, so both prices are equal and the discount keeps its default.
        p.priceBeforeDiscount = p.net = Money::fromDouble(row.ht / row.quantity);
        break;
    }
    return p;
}

QString SupplierWorkbookResult::summary() const
{
    QString s = QString::fromUtf8(kEnd) + QStringLiteral("\n%1 document(s) créé(s).").arg(documents);
    // Reasons with a count of 0 are left out. The reasons add up to the number of skipped rows
    // because step counts a row under one reason only.
    if (skipped() > 0) {
        QStringList why;
        const auto add = [&why](int n, const char* reason) {
            if (n > 0)
                why << QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(reason));
        };
        add(duplicates, "en double (facture déjà enregistrée pour ce fournisseur)");
        add(zeroQuantity, "de quantité nulle");
        add(unknownArticle, "d'article inconnu");
        add(unknownSupplier, "de fournisseur inconnu");
        s += QStringLiteral("\n%1 ligne(s) ignorée(s) : %2.")
                 .arg(skipped())
                 .arg(why.join(QStringLiteral(", ")));
    }
    if (trucksCreated > 0 || driversCreated > 0)
        s += QStringLiteral("\n%1 camion(s) et %2 chauffeur(s) ajouté(s).")
                 .arg(trucksCreated)
                 .arg(driversCreated);
    return s;
}

// ------------------------------------------------------------------ the import

namespace {

// Firebird compares texts without their trailing blanks: the lookups do the same.
QString key(const QString& text)
{
    // Only trailing blanks go: "AB  " and "AB" are one key, " AB" is another. Case still counts,
    // since the hashes compare texts exactly. Texts must pass through here both when stored in a
    // lookup and when searched.
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QChar(' '))
        --n;
    return text.left(n);
}

// What a purchase line copies from its article, read once in load. The fields are filled by
// position there, so their order cannot change without the initializer in load.
struct Article
{
    QVariant id, unit, family, vatRate, purchaseAccount, stockAccount, consumptionAccount, salesAccount,
        stockManaged, salePrice, otherTax, perPallet, perCarton, lastPrice;
    // Never 0 once loaded: load replaces an empty or zero quantity by 1.
    double recipe = 1;
};

struct Supplier
{
    QVariant id;
    QVariant name;
};

// The state of one import: lookups loaded at the start and extended as rows are written, counters,
// and the work left for after the last row. An object serves for a single run, since a refused or
// stopped run leaves entries here that the database no longer holds. The request is held by
// reference and must outlive it.
class Import
{
public:
    Import(TDM& dm, const SupplierWorkbookRequest& request) : m_dm(dm), m_tr(dm.TR_VORTA), m_request(request)
    {
    }

    SupplierWorkbookResult run(const excel::Sheet& sheet);

private:
    void load();
    void step(const excel::Sheet& sheet, int index);
    QVariant idOrCreated(const QString& text, QHash<QString, QVariant>& known, db::Query& create,
                         const QString& parameter, int& created);
    QVariant truckId(const QString& registration);
    QVariant driverId(const QString& name);
    QVariant depotOf(const SupplierWorkbookRow& row) const;
    void write(const SupplierWorkbookRow& row, const Article& article, const Supplier& supplier);
    qint64 writeHeader(const SupplierWorkbookRow& row, const Supplier& supplier, const QVariant& depot);
    stock::EntryLine lineFigures(const SupplierWorkbookRow& row, const Article& article) const;
    qint64 writeLine(qint64 header, const SupplierWorkbookRow& row, const Article& article,
                     const Supplier& supplier, const QVariant& depot, const stock::EntryLine& line);
    void checkCreditNotesStock(const excel::Sheet& sheet) const;
    void checkLimits(const excel::Sheet& sheet, const SupplierWorkbookRow& row) const;

    TDM& m_dm;
    db::Transaction& m_tr;
    const SupplierWorkbookRequest& m_request;
    SupplierWorkbookResult m_result;
    QHash<QString, Article> m_articles; // by REF, or by DESIGNATION for Kestovia
    QHash<QString, Supplier> m_suppliers;
    // Extended after each written row, so it also catches an invoice that appears twice in the
    // same workbook.
    QSet<QString> m_filed; // ID_FOURN + "|" + NUM_FACT of the kind
    QHash<QString, QVariant> m_trucks, m_drivers, m_modes, m_depots;
    // Keyed by article, so a later row replaces the price of an earlier one.
    QHash<qint64, QVariant> m_lastPrices; // the articles' last purchase price, written once at the end
    // The credit notes' stocked lines, checked against the stock once every row is written, with the
    // sheet row of each.
    std::vector<stock::StockExit> m_creditExits;
    // Parallel to m_creditExits: entry i is the sheet row of exit i, and both are filled together
    // in write.
    std::vector<int> m_creditRows;
    QVariant m_defaultDepot, m_defaultMode;
    bool m_taxMode = false;
    std::unique_ptr<db::Query> m_newTruck, m_newDriver;
    // The documents and their lines are written by the purchases' documents writer, numbered by the
    // workbook (its file numbers) and totalled by its own figures: no stamp duty is computed for them.
    const SystemClock m_clock; // the purchases keep no moment
    // Members are built in the order they are declared, so this one has to stay below m_dm and
    // m_clock, which its initializer uses.
    documents::DocumentWriter m_writer{m_dm, purchaseSchema(), m_clock};
    std::unique_ptr<db::ColumnLimits> m_limits;
};

// Reads the lookup tables once, so that a row costs searches in memory and not queries. Rows then
// see the database as it was here, plus what the import itself has added.
void Import::load()
{
    // Must name the tables that checkLimits asks about.
    m_limits = std::make_unique<db::ColumnLimits>(
        m_tr, QStringList{QStringLiteral("ENTETE_ENTREES"), QStringLiteral("ENTREES"),
                          QStringLiteral("CAMION"), QStringLiteral("CHAUFFEURS")});
    // Kestovia sheets name the article by its designation, the other layouts by its reference; the
    // same map holds whichever applies.
    const bool byName = m_request.layout == SupplierWorkbookLayout::Kestovia;
    db::Query a(m_tr,
                QStringLiteral("SELECT ID_ART, REF, DESIGNATION, TAUX_TVA, ID_UNITE, ID_FAMILLE, CPTE_ACHAT, "
                               "CPTE_STOCK, CPTE_CONSOM, CPTE_VENTE, GESTION_STOCK, PRIX_V1, AUTRE_TAXE, "
                               "PALETTES, CONDITIONNEMENT, QTE_RECETTE, DERNIER_P_ACHAT FROM ARTICLES"));
    a.open();
    while (a.next()) {
        // Filled by position in the order of Article's fields, not in that of the SELECT: unit is
        // column 4 and the VAT rate column 3, while column 15, QTE_RECETTE, is handled apart
        // below.
        Article x{a.value(0), a.value(4),  a.value(5),  a.value(3),  a.value(6),  a.value(7),  a.value(8),
                  a.value(9), a.value(10), a.value(11), a.value(12), a.value(13), a.value(14), a.value(16)};
        const double recipe = a.value(15).toDouble();
        x.recipe = recipe == 0 ? 1.0 : recipe;
        const QString k = key((byName ? a.value(2) : a.value(1)).toString());
        // Two articles of one reference: the first found, as a lookup on the reference finds it.
        if (!a.isNull(byName ? 2 : 1) && !m_articles.contains(k))
            m_articles.insert(k, x);
    }
    // Suppliers are found in CLIENTS by their code. Where two share a code, the ordering makes the
    // lowest ID_CLIENT win.
    db::Query c(m_tr, QStringLiteral("SELECT ID_CLIENT, CODE, DENOMINATION FROM CLIENTS ORDER BY ID_CLIENT"));
    c.open();
    while (c.next())
        if (!c.isNull(1) && !m_suppliers.contains(key(c.value(1).toString())))
            m_suppliers.insert(key(c.value(1).toString()), {c.value(0), c.value(2)});
    db::Query f(m_tr,
                QStringLiteral("SELECT ID_FOURN, NUM_FACT FROM ENTETE_ENTREES WHERE NATURE_ENTREE = :K"));
    // Only documents of the kind being imported count as already filed, so a purchase and a credit
    // note may carry the same invoice number.
    f.bind(QStringLiteral("K"), m_request.kind);
    f.open();
    while (f.next())
        m_filed.insert(f.value(0).toString() + QChar('|') + key(f.value(1).toString()));
    // Expects the id first and the name second in the SELECT. Rows without a name are left out,
    // and the first row of a repeated name is kept, which is the lowest id given the ORDER BY of
    // each statement.
    const auto hash = [this](const char* sql, QHash<QString, QVariant>& into) {
        db::Query q(m_tr, QLatin1String(sql));
        q.open();
        while (q.next())
            if (!q.isNull(1) && !into.contains(key(q.value(1).toString())))
                into.insert(key(q.value(1).toString()), q.value(0));
    };
    hash("SELECT ID_CAMION, MATRICULE FROM CAMION ORDER BY ID_CAMION", m_trucks);
    hash("SELECT ID_CHAUFFEUR, NOM FROM CHAUFFEURS ORDER BY ID_CHAUFFEUR", m_drivers);
    hash("SELECT ID_REGLEMENT, LIBELLE FROM REGLEMENTS ORDER BY ID_REGLEMENT", m_modes);
    hash("SELECT ID_MAG, MAGAZIN FROM MAGAZINS ORDER BY ID_MAG", m_depots);
    db::Query p(m_tr,
                QStringLiteral("SELECT FIRST 1 ID_DEPOT_ACHAT, ID_DEF_M_REGL, TAXE_ACHAT FROM PARAMETRES"));
    p.open();
    // Without a settings row the default depot and payment mode stay null and the tax mode stays
    // false.
    if (p.next()) {
        m_defaultDepot = p.value(0);
        m_defaultMode = p.value(1);
        m_taxMode = p.value(2).toInt() == 1;
    }

    // Prepared once and run for each new truck. The id is drawn from a Firebird generator, which a
    // rollback does not set back, so an abandoned import can leave gaps in the ids.
    m_newTruck = std::make_unique<db::Query>(
        m_tr, QStringLiteral("INSERT INTO CAMION (ID_CAMION, NOM, MATRICULE) VALUES "
                             "(GEN_ID(CAMION_ID_CAMION_GEN, 1), '-', :M) RETURNING ID_CAMION"));
    m_newDriver = std::make_unique<db::Query>(
        m_tr, QStringLiteral("INSERT INTO CHAUFFEURS (ID_CHAUFFEUR, NOM, SOLDE) VALUES "
                             "(GEN_ID(CHAUFFEURS_ID_CHAUFFEUR_GEN, 1), :N, 0) RETURNING ID_CHAUFFEUR"));
}

// A row without a registration or a driver's name names no truck or driver: none is created for it.
QVariant Import::idOrCreated(const QString& text, QHash<QString, QVariant>& known, db::Query& create,
                             const QString& parameter, int& created)
{
    if (text.trimmed().isEmpty())
        return {};
    const QString k = key(text);
    if (const auto it = known.constFind(k); it != known.constEnd())
        return *it;
    // The text is stored as the sheet has it, but remembered under its trimmed key, so a later row
    // that differs only in trailing blanks finds the same record and creates no second one.
    create.bind(parameter, text);
    create.execute();
    const QVariant id = create.value(0);
    known.insert(k, id);
    ++created;
    return id;
}

QVariant Import::truckId(const QString& registration)
{
    return idOrCreated(registration, m_trucks, *m_newTruck, QStringLiteral("M"), m_result.trucksCreated);
}

QVariant Import::driverId(const QString& name)
{
    return idOrCreated(name, m_drivers, *m_newDriver, QStringLiteral("N"), m_result.driversCreated);
}

QVariant money(Money m)
{
    // Keeps the amount as Money inside the variant, so it does not pass through a double here.
    return QVariant::fromValue(m);
}

// A transport row files its document in the depot it names, else in the settings' purchase depot; the
// other layouts always in the latter.
QVariant Import::depotOf(const SupplierWorkbookRow& row) const
{
    if (m_request.layout == SupplierWorkbookLayout::Transport)
        if (const auto it = m_depots.constFind(key(row.depot)); it != m_depots.constEnd())
            return *it;
    return m_defaultDepot;
}

// One row is one document of one line: its header, the line's figures through the entry line's rules,
// the line itself.
void Import::write(const SupplierWorkbookRow& row, const Article& article, const Supplier& supplier)
{
    const QVariant depot = depotOf(row);
    // The header goes first because the line needs its key, and the line is stored before the
    // stock exit is noted because the exit needs the line's key.
    const qint64 header = writeHeader(row, supplier, depot);
    const stock::EntryLine line = lineFigures(row, article);
    const qint64 stored = writeLine(header, row, article, supplier, depot, line);
    const bool creditNote = m_request.kind == 4;
    const int stocker = m_request.layout == SupplierWorkbookLayout::Transport ? row.stock : 1;
    // Only credit notes marked to be stocked take goods out of a depot. Their exits are collected
    // here and judged by checkCreditNotesStock after the last row.
    if (creditNote && stocker == 1) {
        stock::StockExit exit;
        exit.article = article.id.toInt();
        exit.depot = depot.toInt();
        exit.date = row.date;
        exit.quantity = line.quantity;
        exit.table = stock::LineTable::Entrees;
        // The line is stored already: the guard leaves its stored version out and adds it back.
        exit.replacedLine = int(stored);
        m_creditExits.push_back(exit);
        m_creditRows.push_back(row.sheetRow);
    }
    // Every kind of document sets this price, credit notes included, and the last row of an
    // article in sheet order wins, whatever its date.
    m_lastPrices.insert(article.id.toLongLong(), money(line.net));
    ++m_result.documents;
}

qint64 Import::writeHeader(const SupplierWorkbookRow& row, const Supplier& supplier, const QVariant& depot)
{
    const bool transport = m_request.layout == SupplierWorkbookLayout::Transport;
    // The settings' payment mode applies unless a transport row names a known one; an unknown name
    // falls back without an error.
    QVariant mode = m_defaultMode;
    if (transport)
        if (const auto it = m_modes.constFind(key(row.paymentMode)); it != m_modes.constEnd())
            mode = *it;

    // The header's amounts as the purchase header's rules leave them after the assignments in the
    // layout's order: the discount, TTC, the net to pay set to TTC, then the stamp duty set to 0
    // (which sets the net to pay again). No stamp duty is computed for an imported document.
    rules::HeaderTotals h;
    // Only the Transport layout has its discount stored in the header. Dormane's discount shows in
    // the difference between the amounts before and after it, and in its line.
    h.discount = transport ? Money::fromDouble(row.discount) : Money();
    rules::discountChanged(h);
    h.totalHt = Money::fromDouble(row.ht);
    h.totalVat = Money::fromDouble(row.vat);
    h.totalTtc = Money::fromDouble(row.ttc);
    rules::totalTtcChanged(h, Money(), true, rules::StampRule{});
    h.netToPay = h.totalTtc;
    h.stampDuty = Money();
    rules::netChanged(h);

    documents::HeaderToWrite document;
    document.kind = m_request.kind;
    document.date = row.date;
    document.depot = depot;
    document.number = row.fileNumber;
    // Resolved before the header is written, since its columns hold these ids. An empty cell gives
    // a null id and creates nothing.
    const QVariant driver = driverId(row.driver);
    const QVariant truck = truckId(row.truck);
    // Entry and due dates take the day of the import, while the document's own dates come from the
    // row. MOIS and ANNEE are null for the layouts that carry no period.
    document.columns = {
        {QStringLiteral("LOCKED"), 1},
        {QStringLiteral("DATE_DOS"), row.date},
        {QStringLiteral("NUM_FACT"), row.invoiceNumber},
        {QStringLiteral("DATE_SAISIE"), m_request.today},
        {QStringLiteral("DATE_ECHEANCE"), m_request.today},
        {QStringLiteral("ID_FOURN"), supplier.id},
        {QStringLiteral("ID_REGLEMENT"), mode},
        {QStringLiteral("DENOMINATION"), supplier.name},
        {QStringLiteral("AJOUTER_DETTES"), 1},
        {QStringLiteral("STOCKER"), transport ? row.stock : 1},
        {QStringLiteral("ID_CHAUFFEUR"), driver},
        {QStringLiteral("ID_MATRICULE"), truck},
        {QStringLiteral("TOTAL_HT_AVANT_REMISE"), money(Money::fromDouble(row.htBeforeDiscount))},
        {QStringLiteral("REMISE"), money(h.discount)},
        {QStringLiteral("TAUX_REMISE"), money(h.discountRate)},
        {QStringLiteral("TOTAL_HT"), money(h.totalHt)},
        {QStringLiteral("TOTAL_TVA"), money(h.totalVat)},
        {QStringLiteral("TOTAL_TTC"), money(h.totalTtc)},
        {QStringLiteral("NET_A_PAYER"), money(h.netToPay)},
        {QStringLiteral("MOIS"), row.hasPeriod ? QVariant(row.month) : QVariant()},
        {QStringLiteral("ANNEE"), row.hasPeriod ? QVariant(row.year) : QVariant()},
        {QStringLiteral("UTILISATEUR"), m_request.userName}};
    for (const char* zero :
         {"TIMBRE", "AUTRES_TAXES", "CALCUL_TIMBRE", "FONCTIONNEMENT", "REGLEE", "FACTURE", "IS_SOLDE_TRANSP",
          "TAUX_CHANGE", "MONTANT_DEVISE", "FRET", "FRET_DA", "TRANSPORT_LOCAL"})
        document.columns.insert(QLatin1String(zero), 0);
    // The returned key ties the line to this document.
    return m_writer.insertHeader(document).key;
}

stock::EntryLine Import::lineFigures(const SupplierWorkbookRow& row, const Article& article) const
{
    const bool transport = m_request.layout == SupplierWorkbookLayout::Transport;
    // The line's figures as its rules leave them: first what choosing the article sets, then the
    // layout's assignments in their order, each running the rules of an entry line.
    const SupplierWorkbookPrices prices = supplierWorkbookPrices(row, m_request.layout);
    // The pallet and carton counts are set before the rules object is built, so they are in place
    // when its first rule runs.
    stock::EntryLine line;
    line.kind = m_request.kind;
    line.perPallet = article.perPallet.toDouble();
    line.perCarton = article.perCarton.toDouble();
    stock::EntryLineContext context;
    context.taxMode = m_taxMode;
    stock::EntryLineRules lineRules(line, context);
    using C = stock::EntryColumn;
    lineRules.assign(C::OtherTaxPerUnit, moneyFromVariant(article.otherTax));
    lineRules.assign(C::VatRate, moneyFromVariant(article.vatRate));
    // Only kind 2 starts from the article's last purchase price, read before the import began. The
    // row's own price is assigned afterwards in all layouts.
    if (m_request.kind == 2)
        lineRules.assign(C::PriceBeforeDiscount, moneyFromVariant(article.lastPrice));
    // Transport assigns the discount before the price, the other layouts after it. Each assignment
    // runs rules that see the figures set so far, so the order is part of the result.
    if (transport) {
        lineRules.assign(C::Discount, prices.discount);
        lineRules.assign(C::PriceBeforeDiscount, prices.priceBeforeDiscount);
        lineRules.assign(C::Net, prices.net);
    } else {
        lineRules.assign(C::PriceBeforeDiscount, prices.priceBeforeDiscount);
        lineRules.assign(C::Discount, prices.discount);
        lineRules.assign(C::Net, prices.net);
    }
    // The article's rate assigned above stays when the row has none, which is the case for
    // Transport.
    if (row.vatRate)
        lineRules.assign(C::VatRate, Money::fromDouble(*row.vatRate));
    lineRules.assign(C::Quantity, row.quantity);
    // Amounts taken from the workbook replace those worked out from price and quantity. This one,
    // the VAT and the total are set directly, without running a rule; the last two come after the
    // final assignment, so no rule overwrites them.
    line.htBeforeDiscount = Money::fromDouble(row.htBeforeDiscount);
    lineRules.assign(C::Ht, Money::fromDouble(row.ht));
    line.vat = Money::fromDouble(row.vat);
    line.ttc = Money::fromDouble(row.ttc);
    return line;
}

qint64 Import::writeLine(qint64 header, const SupplierWorkbookRow& row, const Article& article,
                         const Supplier& supplier, const QVariant& depot, const stock::EntryLine& line)
{
    // The quantity is stored as lineFigures left it and the direction apart: kind 4 gets "-" and
    // -1, other kinds "+" and 1.
    const bool creditNote = m_request.kind == 4;
    // The line takes its header's stock switch, as the entry's "Valider" copies it onto every line: a
    // document marked to be stocked enters stock once, here, and a later "Valider" changes nothing.
    const int stocker = m_request.layout == SupplierWorkbookLayout::Transport ? row.stock : 1;
    return m_writer.insertLine(
        header,
        {{QStringLiteral("NATURE_ENTREE"), m_request.kind},
         {QStringLiteral("DATE_ENTREE"), row.date},
         {QStringLiteral("ID_FOUR"), supplier.id},
         {QStringLiteral("ID_MAGAZIN"), depot},
         {QStringLiteral("STOCKER"), stocker},
         {QStringLiteral("AJOUTER_DETTE"), 1},
         {QStringLiteral("UTILISATEUR"), m_request.userName},
         {QStringLiteral("SENS"), creditNote ? QStringLiteral("-") : QStringLiteral("+")},
         {QStringLiteral("QTE_SENS"), creditNote ? -1 : 1},
         {QStringLiteral("REF_ENTREE"), m_request.kind == 2 ? QVariant(row.invoiceNumber) : QVariant()},
         {QStringLiteral("ID_ARTICLE"), article.id},
         {QStringLiteral("ID_UNITE"), article.unit},
         {QStringLiteral("ID_FAMILLE"), article.family},
         {QStringLiteral("CPTE_ACHAT"), article.purchaseAccount},
         {QStringLiteral("CPTE_STOCK"), article.stockAccount},
         {QStringLiteral("CPTE_CONS"), article.consumptionAccount},
         {QStringLiteral("CPTE_VENTE"), article.salesAccount},
         {QStringLiteral("GEST_STOCK"), article.stockManaged},
         {QStringLiteral("PRIX_VENTE"), article.salePrice},
         {QStringLiteral("AUTRE_TAXE_U"), money(line.otherTaxPerUnit)},
         {QStringLiteral("NBRE_PALEETTE_U"), article.perPallet},
         {QStringLiteral("NBRE_CARTON_U"), article.perCarton},
         {QStringLiteral("QTE_RECETTE"), article.recipe},
         {QStringLiteral("QUANTITE"), line.quantity},
         {QStringLiteral("P_U_DA_AV_REM"), money(line.priceBeforeDiscount)},
         {QStringLiteral("TAUX_REMISE"), money(line.discountRate)},
         {QStringLiteral("REMISE"), money(line.discount)},
         {QStringLiteral("REMISES"), money(line.discounts)},
         {QStringLiteral("P_U_DA"), money(line.net)},
         {QStringLiteral("HT_AVANT_REMISE"), money(line.htBeforeDiscount)},
         {QStringLiteral("HT"), money(line.ht)},
         {QStringLiteral("TAUX_TVA"), money(line.vatRate)},
         {QStringLiteral("TVA"), money(line.vat)},
         {QStringLiteral("TTC"), money(line.ttc)},
         {QStringLiteral("AUTRES_TAXES"), money(line.otherTaxes)},
         {QStringLiteral("COUT_DINARS"), money(line.value)},
         {QStringLiteral("COUT_ACHAT"), money(line.unitCost)}});
}

// Handles one row: read, matched, tested, written. The order of the tests decides which counter a
// row falls under: with both its supplier and its article unknown, it counts as an unknown
// supplier. Skipped rows leave before the fiscal year, depot and column checks, so these cannot
// end the import because of them.
void Import::step(const excel::Sheet& sheet, int index)
{
    const bool kestovia = m_request.layout == SupplierWorkbookLayout::Kestovia;
    const SupplierWorkbookRow row = readSupplierWorkbookRow(sheet, index, m_request.layout);
    // A Kestovia sheet has no supplier column: the whole workbook belongs to the supplier chosen
    // in the request.
    const auto supplier = m_suppliers.constFind(key(kestovia ? m_request.supplierCode : row.supplierCode));
    const auto article = m_articles.constFind(key(kestovia ? row.articleName : row.articleRef));
    if (supplier == m_suppliers.constEnd()) {
        ++m_result.unknownSupplier;
        return;
    }
    if (article == m_articles.constEnd()) {
        ++m_result.unknownArticle;
        return;
    }
    // Has to come before write, where the unit prices are divided by the quantity.
    if (row.quantity == 0) {
        ++m_result.zeroQuantity;
        return;
    }
    // Supplier id and invoice number, for example "12|F-7". It must be built as load builds the
    // keys of m_filed.
    const QString filed = supplier->id.toString() + QChar('|') + key(row.invoiceNumber);
    if (m_filed.contains(filed)) {
        ++m_result.duplicates;
        return;
    }
    // The date check of a purchase typed in the entry screen, so that no import files a document the
    // screen would have refused.
    if (!documents::inFamilyYear(m_dm, purchaseSchema(), row.date))
        throw WorkbookImportError(QStringLiteral("%1 : %2 (%3).")
                                      .arg(where(sheet, row.sheetRow, dateColumn(m_request.layout)),
                                           QString::fromUtf8(documents::kOutsideFiscalYear),
                                           row.date.toString(QStringLiteral("dd/MM/yyyy"))));
    // A purchase without a depot is one the entry screen never files and no stock report finds.
    if (depotOf(row).isNull()) {
        // Column 9, named in the message below, is the depot of a transport row. The other layouts
        // rely on the default depot, which requireImportSettings tests before the import starts.
        const QString named = row.depot.trimmed().isEmpty()
                                  ? QStringLiteral("aucun dépôt n'est indiqué")
                                  : QStringLiteral("le dépôt « %1 » n'existe pas").arg(row.depot);
        throw WorkbookImportError(
            QStringLiteral("%1 : %2 et le « Dépôt d'achat » n'est pas choisi dans « Paramètres ».")
                .arg(where(sheet, row.sheetRow, 9), named));
    }
    // Comes before write so that an oversized value is reported with its cell before a truck,
    // driver or header is inserted for the row.
    checkLimits(sheet, row);
    write(row, *article, *supplier);
    // Recorded only once the row is written; a second row of this supplier and invoice then counts
    // as a duplicate.
    m_filed.insert(filed);
}

// Each value a row writes, against the column that stores it, so that the user hears which cell is
// wrong rather than the engine's refusal of the whole statement.
void Import::checkLimits(const excel::Sheet& sheet, const SupplierWorkbookRow& row) const
{
    // Pairs a value with the sheet column to blame and the table and field that store it.
    struct Written
    {
        int column; // of the sheet, from 1
        const char* table;
        const char* field;
        QVariant value;
    };
    std::vector<Written> written;
    switch (m_request.layout) {
    case SupplierWorkbookLayout::Transport:
        written = {
            {1, "ENTETE_ENTREES", "NUM_DOS", row.fileNumber},
            {2, "ENTETE_ENTREES", "NUM_FACT", row.invoiceNumber},
            {2, "ENTREES", "REF_ENTREE", m_request.kind == 2 ? QVariant(row.invoiceNumber) : QVariant()},
            {5, "ENTETE_ENTREES", "STOCKER", row.stock},
            {6, "CAMION", "MATRICULE", row.truck},
            {7, "CHAUFFEURS", "NOM", row.driver},
            {12, "ENTREES", "QUANTITE", row.quantity},
            {18, "ENTETE_ENTREES", "MOIS", row.month},
            {19, "ENTETE_ENTREES", "ANNEE", row.year}};
        break;
    // The rate is tested in percent, after the multiplication by 100, since that is the figure
    // stored.
    case SupplierWorkbookLayout::Dormane:
        written = {
            {1, "ENTETE_ENTREES", "NUM_FACT", row.invoiceNumber},
            {1, "ENTREES", "REF_ENTREE", m_request.kind == 2 ? QVariant(row.invoiceNumber) : QVariant()},
            {18, "CAMION", "MATRICULE", row.truck},
            {17, "CHAUFFEURS", "NOM", row.driver},
            {8, "ENTREES", "QUANTITE", row.quantity},
            {14, "ENTREES", "TAUX_TVA", row.vatRate ? QVariant(*row.vatRate) : QVariant()}};
        break;
    // The rate has no cell of its own here, so a refusal points at the VAT amount in column 11,
    // from which it was worked out.
    case SupplierWorkbookLayout::Kestovia:
        written = {
            {2, "ENTETE_ENTREES", "NUM_FACT", row.invoiceNumber},
            {2, "ENTREES", "REF_ENTREE", m_request.kind == 2 ? QVariant(row.invoiceNumber) : QVariant()},
            {7, "CAMION", "MATRICULE", row.truck},
            {5, "CHAUFFEURS", "NOM", row.driver},
            {8, "ENTREES", "QUANTITE", row.quantity},
            {11, "ENTREES", "TAUX_TVA", row.vatRate ? QVariant(*row.vatRate) : QVariant()}};
        break;
    }
    for (const Written& w : written) {
        // A truck or a driver already known is not written again.
        if (QLatin1String(w.table) == QLatin1String("CAMION") && m_trucks.contains(key(w.value.toString())))
            continue;
        if (QLatin1String(w.table) == QLatin1String("CHAUFFEURS") &&
            m_drivers.contains(key(w.value.toString())))
            continue;
        // An empty text means the column accepts the value.
        const QString why = m_limits->refusal(QLatin1String(w.table), QLatin1String(w.field), w.value);
        if (!why.isEmpty())
            throw WorkbookImportError(
                QStringLiteral("%1 : %2.").arg(where(sheet, row.sheetRow, w.column), why));
    }
}

// A purchase credit note gives goods back to the supplier: the entry screen refuses a stocked line the
// depot cannot supply at its date or that turns a later balance negative. The import writes every row
// first, then judges the stock the whole import leaves. Within an (article, depot) the earliest line's
// test walks every later balance, the other lines' included, so it is the only one asked: testing each
// line walks the pair's movements once a line, too slow for a workbook of thousands of returns of
// a few articles. Only when it is refused are the pair's lines tested one by one, to name the row.
void Import::checkCreditNotesStock(const excel::Sheet& sheet) const
{
    // Imports of other kinds, and credit notes not marked to be stocked, leave nothing to test.
    if (m_creditExits.empty())
        return;
    const stock::StockGuard guard(m_tr, stock::StockMode::AverageCost);
    std::map<std::pair<int, int>, std::size_t> earliest; // by (article, depot): index of its earliest line
    for (std::size_t i = 0; i < m_creditExits.size(); ++i) {
        const stock::StockExit& e = m_creditExits[i];
        // The index of the first exit met for a pair is kept, and replaced only by a strictly
        // earlier date, so on equal dates the upper row stays.
        const auto [it, added] = earliest.try_emplace({e.article, e.depot}, i);
        if (!added && e.date < m_creditExits[it->second].date)
            it->second = i;
    }
    std::vector<stock::StockExit> firsts;
    for (const auto& [pair, index] : earliest)
        firsts.push_back(m_creditExits[index]);
    // Verdicts come back in the order of the exits given, so index i names the same pair in both
    // lists. The map sorts by article, then depot, and the first refused pair in that order is the
    // one reported, even if several are short.
    const std::vector<stock::StockVerdict> pairVerdicts = guard.checkExits(firsts);
    std::optional<std::pair<int, int>> refusedPair;
    for (std::size_t i = 0; i < firsts.size() && !refusedPair; ++i)
        if (!pairVerdicts[i].accepted())
            refusedPair = std::make_pair(firsts[i].article, firsts[i].depot);
    if (!refusedPair)
        return;

    std::vector<stock::StockExit> lines;
    std::vector<int> rows;
    for (std::size_t i = 0; i < m_creditExits.size(); ++i)
        if (std::make_pair(m_creditExits[i].article, m_creditExits[i].depot) == *refusedPair) {
            // Both lists grow together, so a verdict's index leads back to its sheet row.
            lines.push_back(m_creditExits[i]);
            rows.push_back(m_creditRows[i]);
        }
    const std::vector<stock::StockVerdict> verdicts = guard.checkExits(lines);
    // The row named is the first one the stock cannot supply at its own date; without one, the first
    // one that turns a later balance negative (the guard's message says where).
    std::optional<std::size_t> refused;
    // Two passes, because the kind of refusal outranks the row order: if row 4 only breaks a later
    // balance and row 9 is short at its own date, row 9 is named.
    for (std::size_t i = 0; i < verdicts.size() && !refused; ++i)
        if (verdicts[i].outcome == stock::StockVerdict::Outcome::ShortAtDate)
            refused = i;
    for (std::size_t i = 0; i < verdicts.size() && !refused; ++i)
        if (!verdicts[i].accepted())
            refused = i;
    // The pair was refused through its earliest line, which is among those just tested again, so
    // no refusal here would mean the guard contradicts itself. That is an error of logic, not of
    // the workbook, hence the other exception type.
    if (!refused)
        throw std::logic_error("a credit note pair refused as a whole and line by line accepted");
    const stock::StockVerdict& verdict = verdicts[*refused];
    QString message = QStringLiteral("%1 : %2.")
                          .arg(where(sheet, rows[*refused], quantityColumn(m_request.layout)),
                               stock::shortStockForCreditNoteMessage());
    if (!verdict.message.isEmpty())
        message += QChar('\n') + verdict.message;
    throw WorkbookImportError(message);
}

// Runs the whole import. An exception or a stop leaves before the savepoint is released, and the
// savepoint then undoes the rows already written.
SupplierWorkbookResult Import::run(const excel::Sheet& sheet)
{
    const int total = supplierWorkbookRowCount(sheet, m_request.layout);
    // A formula without its result reads as an empty cell: a quantity of 0 would skip its row, an
    // empty counting cell would end the data early. The row under the data is looked at too.
    if (const QString refusal =
            sheet.formulaWithoutValueRefusal(1, total + 1, layoutColumns(m_request.layout));
        !refusal.isEmpty())
        throw WorkbookImportError(refusal);
    // Opened before the first write, so trucks and drivers created along the way are undone with
    // the documents.
    db::Savepoint savepoint(m_tr, QStringLiteral("SUPPLIER_WORKBOOK"));
    load();
    // Indexes start at 1, below the heading row, so messages name row i + 1.
    for (int i = 1; i <= total; ++i) {
        try {
            step(sheet, i);
        } catch (const MoneyRangeError& e) {
            throw WorkbookImportError(
                QStringLiteral("Feuille « %1 », ligne %2 : %3").arg(sheet.name).arg(i + 1).arg(e.message()));
        } catch (const db::DatabaseError& e) {
            // The server's own words are English and name no cell: the row is named, the reason French.
            throw WorkbookImportError(QStringLiteral("Feuille « %1 », ligne %2 : la ligne n'a pas pu être "
                                                     "enregistrée, %3")
                                          .arg(sheet.name)
                                          .arg(i + 1)
                                          .arg(db::refusalReason(e)));
        }
        // Asked after each row, the last one included: stopping there still gives up the whole
        // import.
        if (m_request.progress && !m_request.progress(i, total)) {
            // A new result, not m_result, whose counts describe documents that are about to
            // disappear.
            SupplierWorkbookResult stopped;
            stopped.stopped = true;
            return stopped; // the savepoint takes everything back
        }
    }
    // Runs after the last row, because a purchase already in the database or another return can
    // change the balances, and inside the savepoint, so a refusal undoes the import.
    checkCreditNotesStock(sheet);
    // What the last line of each article was bought at, as a purchase line posted in the entry
    // screen leaves it.
    try {
        db::Query last(m_tr, QStringLiteral("UPDATE ARTICLES SET DERNIER_P_ACHAT = :P WHERE ID_ART = :A"));
        // One update per article, however many rows bought it.
        for (auto it = m_lastPrices.constBegin(); it != m_lastPrices.constEnd(); ++it) {
            last.bind(QStringLiteral("P"), it.value());
            last.bind(QStringLiteral("A"), it.key());
            last.execute();
        }
    } catch (const db::DatabaseError& e) {
        throw WorkbookImportError(
            QStringLiteral("Le dernier prix d'achat des articles importés n'a pas pu être enregistré, %1")
                .arg(db::refusalReason(e)));
    }
    // The savepoint is released first, which keeps its changes in the transaction; the commit then
    // makes them lasting and leaves the transaction open for the data module. As it is the
    // module's own transaction, other pending changes in it are committed too.
    savepoint.release();
    m_tr.commitRetaining();
    return m_result;
}

} // namespace

// Returns the reason an import cannot start, or an empty text when it can.
QString supplierWorkbookSettingsRefusal(TDM& dm, SupplierWorkbookLayout layout)
{
    // A transport row names its depot; only a row whose depot is unknown falls back on the settings'.
    if (layout == SupplierWorkbookLayout::Transport)
        return {};
    const QVariant depot =
        db::selectValue(dm.TR_VORTA, QStringLiteral("SELECT FIRST 1 ID_DEPOT_ACHAT FROM PARAMETRES"));
    return depot.isNull() ? QString::fromUtf8(kNoPurchaseDepot) : QString();
}

namespace {

// The same test as supplierWorkbookSettingsRefusal, thrown as an import error so that both entry
// functions refuse even if their caller did not ask first.
void requireImportSettings(TDM& dm, SupplierWorkbookLayout layout)
{
    if (const QString refusal = supplierWorkbookSettingsRefusal(dm, layout); !refusal.isEmpty())
        throw WorkbookImportError(refusal);
}

} // namespace

// Imports a sheet already in memory. Each call builds its own Import, so counters and lookups
// start empty.
SupplierWorkbookResult importSupplierSheet(TDM& dm, const excel::Sheet& sheet,
                                           const SupplierWorkbookRequest& request)
{
    requireImportSettings(dm, request.layout);
    return Import(dm, request).run(sheet);
}

SupplierWorkbookResult importSupplierWorkbook(TDM& dm, const QString& path,
                                              const SupplierWorkbookRequest& request)
{
    // Tested before the file is opened, so a missing setting is reported without reading the
    // workbook.
    requireImportSettings(dm, request.layout);
    return Import(dm, request).run(excel::readFirstSheet(path));
}

} // namespace vorta::purchases
