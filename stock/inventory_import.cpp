/*
 * Imports articles and their starting stock from the first sheet of a workbook, all or nothing.
 * The sheet is read and checked for formulas without a value, then a savepoint is opened and each
 * row is read, checked against column sizes and written: missing depots, units, families and
 * articles are added, and a quantity other than 0 adds an inventory row. Look-ups go through maps
 * loaded at the start and extended as rows are added. A row with an unreadable number is skipped;
 * any other failure, or a cancel, rolls back to the savepoint and reloads the lists.
 */
#include "stock/inventory_import.h"

#include "core/db/column_limits.h"
#include "core/db/database_error.h"
#include "core/db/savepoint.h"
#include "core/dm/tdm.h"
#include "core/excel/first_sheet.h"
#include "core/excel/workbook_writer.h"
#include "documents/document_data.h"

#include <QHash>
#include <cmath>
#include <optional>

namespace vorta::stock {

namespace {

using data::Dataset;

// A failure inside a row: the import stops and is undone.
struct RowRefused
{
    QString message;
};

// A number cell that is no number: the row is skipped, as a conversion failure always skipped it.
struct NotANumber
{
};

// Rows and columns count from 1 here, as the user sees them, and from 0 in the excel functions.
QString cellName(int row, int column)
{
    return excel::cellName(row - 1, column - 1);
}

// What a number column holds: amounts must fit Money, quantities the six-decimal numbers the stock
// procedures count with.
enum class NumberKind { Amount, Quantity, Whole };

// NUMERIC(18,6): the largest whole part of a quantity the stock procedures can hold.
constexpr double kMaxQuantity = 9223372036854.0;

// A number typed as text: "." or "," as decimal separator (a French keyboard types "1,5"), spaces
// between thousands.
std::optional<double> numberFromText(const QString& text)
{
    QString t = text.trimmed();
    // Plain, no-break and narrow no-break spaces all serve as thousands separators.
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    // Only a lone comma is taken as the decimal separator: "1 234,5" gives 1234.5 and "1,234"
    // gives 1.234, while "1,234,567" and "1,234.5" keep their commas and fail to convert.
    if (t.count(QLatin1Char(',')) == 1 && !t.contains(QLatin1Char('.')))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// One row of the sheet, read by column number. A column of 0 or less is one the import does not
// use: it reads as an empty text or as 0.
class SheetRow
{
public:
    SheetRow(const excel::Sheet& sheet, int row) : m_sheet(sheet), m_row(row) {}

    QString text(int column) const
    {
        const QVariant v = cell(column);
        switch (v.typeId()) {
        case QMetaType::Double:
            // A reference typed as a number must keep its digits: with the default six, 1234567
            // would become 1.23457e+06.
            return QString::number(v.toDouble(), 'g', 15);
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        case QMetaType::QDate:
            return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
        case QMetaType::QDateTime:
            return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        case QMetaType::QTime:
            return v.toTime().toString(QStringLiteral("hh:mm:ss"));
        default:
            return v.toString();
        }
    }

    // An absent cell counts as 0. The two exceptions part what follows: NotANumber skips the row,
    // RowRefused stops the whole import. Text that does not convert, blank text included, and
    // booleans skip it; dates and out-of-range numbers stop it.
    double number(int column, const QString& caption, NumberKind kind) const
    {
        const QVariant v = cell(column);
        if (!v.isValid())
            return 0;
        switch (v.typeId()) {
        case QMetaType::Double:
            return checked(v.toDouble(), QString::number(v.toDouble(), 'g', 15), column, caption, kind);
        case QMetaType::QDate:
        case QMetaType::QDateTime:
        case QMetaType::QTime:
            // Taking the day count for a quantity or a price would write nonsense without a word.
            throw RowRefused{QStringLiteral("la cellule %1 (colonne « %2 ») contient une date ou une heure, "
                                            "pas un nombre : corrigez le classeur et recommencez.")
                                 .arg(cellName(m_row, column), caption)};
        case QMetaType::QString:
            if (const auto d = numberFromText(v.toString()))
                return checked(*d, QStringLiteral("« %1 »").arg(v.toString().trimmed()), column, caption,
                               kind);
            throw NotANumber{};
        default:
            throw NotANumber{};
        }
    }

private:
    QVariant cell(int column) const
    {
        if (column <= 0)
            return {};
        return m_sheet.cell(m_row - 1, column - 1);
    }

    // A number that no column can take (NaN, an infinity, beyond what the column holds) would be
    // stored as a wrong value: the import stops on it.
    double checked(double d, const QString& shown, int column, const QString& caption, NumberKind kind) const
    {
        QString what;
        if (std::isnan(d))
            what = QStringLiteral("qui n'est pas un nombre");
        else if (std::isinf(d))
            what = QStringLiteral("un nombre infini");
        else if (kind == NumberKind::Amount && !Money::tryFromDouble(d))
            what = QStringLiteral("un montant hors des limites (plus ou moins 922 337 203 685 477,58)");
        else if (kind == NumberKind::Quantity && std::fabs(d) >= kMaxQuantity)
            what = QStringLiteral("une quantité hors des limites (plus ou moins 9 223 372 036 854)");
        if (what.isEmpty())
            return d;
        // The values are passed to a single arg() call, which is why the row number is made a
        // string: a sheet name or a cell text holding "%1" is then not taken for a placeholder.
        throw RowRefused{
            QStringLiteral("la cellule %1 de la feuille « %2 » (ligne %3, colonne « %4 ») contient %5, "
                           "%6 : corrigez le classeur et recommencez.")
                .arg(cellName(m_row, column), m_sheet.name, QString::number(m_row), caption, shown, what)};
    }

    const excel::Sheet& m_sheet;
    int m_row;
};

// A reason worded as a sentence of its own, put inside another.
QString inSentence(QString reason)
{
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    if (reason.size() > 1 && reason[0].isUpper() && reason[1].isLower())
        reason[0] = reason[0].toLower();
    return reason;
}

struct RowValues
{
    QString reference, family, designation, depot, unit, entryReference;
    double quantity = 0, cost = 0, value = 0, purchasePrice = 0, wholesalePrice = 0, retailPrice = 0,
           vatRate = 0;
    // Kept when no column is chosen for the kind. With a column chosen, an empty cell gives 0
    // instead.
    int kind = 3;
};

// The texts and the kind a row writes, against the columns that store them: the engine would refuse
// the row in English, naming neither the cell nor the column.
void checkLimits(const db::ColumnLimits& limits, const excel::Sheet& sheet, int row, const RowValues& v,
                 const ImportColumns& c)
{
    struct Written
    {
        int column;
        const char* caption;
        const char* table;
        const char* field;
        QVariant value;
    };
    // The entry reference is not listed because addInventoryRow cuts it to length instead of
    // refusing it.
    const Written written[] = {
        {c.reference, "Ref", "ARTICLES", "REF", v.reference},
        {c.designation, "Designation", "ARTICLES", "DESIGNATION", v.designation},
        {c.depot, "Dépôt", "MAGAZINS", "MAGAZIN", v.depot},
        {c.unit, "Unité", "UNITES", "UNITE", v.unit},
        {c.family, "Famille", "FAMILLES", "FAMILLE", v.family},
        {c.kind, "Type article", "ARTICLES", "MATIERE", v.kind},
    };
    for (const Written& w : written) {
        // A column that is not imported has no cell to name and left its value at the default.
        if (w.column <= 0)
            continue;
        // An empty answer means the column can take the value.
        const QString why = limits.refusal(QLatin1String(w.table), QLatin1String(w.field), w.value);
        if (!why.isEmpty())
            throw RowRefused{
                QStringLiteral(
                    "la cellule %1 de la feuille « %2 » (ligne %3, colonne « %4 ») : %5 : corrigez "
                    "le classeur et recommencez.")
                    .arg(cellName(row, w.column), sheet.name, QString::number(row),
                         QString::fromUtf8(w.caption), why)};
    }
}

// Converts the whole row before anything of it is written. One number that cannot be read, in any
// column, gives up the row through NotANumber.
RowValues readRow(const SheetRow& row, const ImportColumns& c)
{
    RowValues v;
    v.reference = row.text(c.reference);
    v.family = row.text(c.family);
    v.designation = row.text(c.designation);
    v.depot = row.text(c.depot);
    v.unit = row.text(c.unit);
    v.entryReference = row.text(c.entryReference);
    v.quantity = row.number(c.quantity, QStringLiteral("Qte"), NumberKind::Quantity);
    v.cost = row.number(c.cost, QStringLiteral("Coût"), NumberKind::Amount);
    v.value = row.number(c.value, QStringLiteral("Valeur"), NumberKind::Amount);
    v.purchasePrice = row.number(c.purchasePrice, QStringLiteral("Pu Achat"), NumberKind::Amount);
    v.wholesalePrice = row.number(c.wholesalePrice, QStringLiteral("Prix Vente Gros"), NumberKind::Amount);
    v.retailPrice = row.number(c.retailPrice, QStringLiteral("Pu Detail"), NumberKind::Amount);
    v.vatRate = row.number(c.vatRate, QStringLiteral("Taux TVA"), NumberKind::Amount);
    if (c.kind > 0) {
        const double kind = row.number(c.kind, QStringLiteral("Type article"), NumberKind::Whole);
        // Tested before the conversion, so that the rounded figure fits an int. A kind beyond the
        // range skips the row; it does not stop the import.
        if (kind < -1e9 || kind > 1e9)
            throw NotANumber{};
        v.kind = int(std::lround(kind));
    }
    return v;
}

// Firebird compares texts without their trailing blanks: so do the look-ups of references.
QString referenceKey(const QString& reference)
{
    qsizetype end = reference.size();
    while (end > 0 && reference.at(end - 1) == QLatin1Char(' '))
        --end;
    return reference.left(end);
}

// The rows of a reference list by exact name (the first row of a name wins), kept up to date as the
// import adds rows.
class NamedRows
{
public:
    NamedRows(TDM& dm, const char* dataset, const char* key, const char* name)
        : m_ds(documents::opened(dm.ds(QLatin1String(dataset)))), m_key(QLatin1String(key)),
          m_name(QLatin1String(name))
    {
        // Read in key order, so among rows of the same name the one with the lowest key is kept.
        db::Query q(
            dm.TR_VORTA,
            QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1").arg(m_key, m_name, m_ds.updateTable()));
        q.open();
        while (q.next())
            if (!m_ids.contains(q.value(1).toString()))
                m_ids.insert(q.value(1).toString(), q.value(0));
    }

    // The row of that name, appended and posted when there is none.
    QVariant idOf(const QString& name)
    {
        if (auto it = m_ids.constFind(name); it != m_ids.constEnd())
            return *it;
        m_ds.append();
        m_ds.field(m_name).setValue(name);
        m_ds.post();
        // The key is read after the post and the name remembered last, so a post that fails leaves
        // no entry in the map.
        const QVariant id = m_ds.field(m_key).value();
        m_ids.insert(name, id);
        return id;
    }

private:
    Dataset& m_ds;
    QString m_key, m_name;
    QHash<QString, QVariant> m_ids;
};

// What an inventory row copies from its article, kept in memory so that no query is needed for
// each sheet row.
struct ArticleRow
{
    QVariant id, importation, family, unit;
};

// Runs one import over a sheet and holds its map of articles. It keeps references to the data
// module and to the chosen columns, which must outlive it. It undoes nothing itself: failures
// leave as ImportError and a cancel as a flag in the result, and the caller rolls back.
class Importer
{
public:
    Importer(TDM& dm, const ImportColumns& columns) : m_dm(dm), m_columns(columns) {}

    ImportResult run(const excel::Sheet& sheet, const ImportProgress& progress)
    {
        ImportResult result;
        NamedRows depots(m_dm, "MAGAZINS", "ID_MAG", "MAGAZIN");
        NamedRows units(m_dm, "UNITES", "ID_UNITE", "UNITE");
        NamedRows families(m_dm, "FAMILLES_ARTICLES", "ID_FAMILLE", "FAMILLE");
        loadArticles();
        const db::ColumnLimits limits(m_dm.TR_VORTA, {QStringLiteral("ARTICLES"), QStringLiteral("MAGAZINS"),
                                                      QStringLiteral("UNITES"), QStringLiteral("FAMILLES")});
        const QDate yearStart = documents::fiscalYearStart(m_dm);
        Dataset& articles = documents::opened(m_dm.ARTICLES());
        Dataset& inventory = documents::opened(m_dm.ds(QStringLiteral("INVENTAIRE")));

        // Both bounds count from 1 and the last row is included.
        for (int r = std::max(1, m_columns.firstRow); r <= m_columns.lastRow; ++r) {
            ++result.rowsRead;
            RowValues v;
            try {
                v = readRow(SheetRow(sheet, r), m_columns);
            } catch (const NotANumber&) {
                ++result.rowsSkipped;
                continue; // the progress is not moved for a row that could not be read
            } catch (const RowRefused& refused) {
                // Turned into ImportError, which leaves run() and makes the caller undo the rows
                // already written.
                throw ImportError(refused.message);
            }
            // A row without a reference or a designation cannot make an article, so it is counted
            // as skipped, but unlike an unreadable one it still moves the progress.
            if (v.designation.trimmed().isEmpty() || v.reference.trimmed().isEmpty()) {
                ++result.rowsSkipped;
            } else {
                try {
                    checkLimits(limits, sheet, r, v, m_columns);
                } catch (const RowRefused& refused) {
                    throw ImportError(refused.message);
                }
                try {
                    // The depot named in the row wins over the one chosen for the import.
                    QVariant depot = m_columns.defaultDepot, unit, family;
                    if (!v.depot.isEmpty())
                        depot = depots.idOf(v.depot);
                    // A row with a quantity of 0 writes no inventory, so it may go without a
                    // depot.
                    if (v.quantity != 0 && depot.isNull())
                        throw ImportError(
                            QStringLiteral("la ligne %1 de la feuille « %2 » ne nomme pas de dépôt et aucun "
                                           "dépôt n'est choisi pour l'import : choisissez le dépôt sur le "
                                           "formulaire et recommencez. Rien n'a été importé.")
                                .arg(QString::number(r), sheet.name));
                    // A new unit or family name is added even when the article already exists,
                    // although only a new article takes it.
                    if (!v.unit.isEmpty())
                        unit = units.idOf(v.unit);
                    if (!v.family.isEmpty())
                        family = families.idOf(v.family);
                    // An article already known is left as it is: its prices, VAT rate, unit and
                    // family are not updated from the sheet. A reference repeated further down
                    // finds the article created by its first row.
                    if (!m_articles.contains(referenceKey(v.reference))) {
                        createArticle(articles, v, unit, family);
                        ++result.articlesCreated;
                    }
                    // Negative quantities are written too. The article's figures come from the map
                    // and not from the sheet, so an existing article's own unit and family go into
                    // the inventory.
                    if (v.quantity != 0) {
                        addInventoryRow(inventory, v, m_articles.value(referenceKey(v.reference)), depot,
                                        yearStart);
                        ++result.inventoryRows;
                    }
                } catch (const ImportError&) {
                    throw;
                } catch (const std::exception& e) {
                    throw ImportError(
                        QStringLiteral("la ligne %1 de la feuille « %2 » n'a pas pu être enregistrée : "
                                       "%3. Rien n'a été importé.")
                            .arg(QString::number(r), sheet.name, inSentence(db::failureReason(e))));
                }
            }
            // The callback is optional; when it returns false the import ends here, with this row
            // already written, and the caller undoes everything.
            if (progress && !progress(r, m_columns.lastRow)) {
                result.cancelled = true;
                return result;
            }
        }
        return result;
    }

private:
    void loadArticles()
    {
        // In key order, so when two articles share a reference the lowest ID_ART receives the
        // stock.
        db::Query q(
            m_dm.TR_VORTA,
            QStringLiteral(
                "SELECT ID_ART, REF, IMPORTATION, ID_FAMILLE, ID_UNITE FROM ARTICLES ORDER BY ID_ART"));
        q.open();
        while (q.next()) {
            const QString key = referenceKey(q.value(1).toString());
            if (!m_articles.contains(key))
                m_articles.insert(key, ArticleRow{q.value(0), q.value(2), q.value(3), q.value(4)});
        }
    }

    // Adds an article from the row and records it in the map, so later rows with the same
    // reference reuse it.
    void createArticle(Dataset& articles, const RowValues& v, const QVariant& unit, const QVariant& family)
    {
        articles.append();
        auto set = [&](const char* column, const QVariant& value) {
            articles.field(QLatin1String(column)).setValue(value);
        };
        set("REF", v.reference);
        set("DESIGNATION", v.designation);
        // A row without a unit or a family leaves the field as the append set it, instead of
        // writing a null over it.
        if (!unit.isNull())
            set("ID_UNITE", unit);
        if (!family.isNull())
            set("ID_FAMILLE", family);
        set("GESTION_STOCK", 1);
        set("BLOCKER", 0);
        set("IMPORTATION", 0);
        set("TAUX_TVA", QVariant::fromValue(Money::fromDouble(v.vatRate)));
        set("DERNIER_P_ACHAT", QVariant::fromValue(Money::fromDouble(v.purchasePrice)));
        set("PRIX_V1", QVariant::fromValue(Money::fromDouble(v.retailPrice)));
        set("PRIX_V2", QVariant::fromValue(Money::fromDouble(v.wholesalePrice)));
        set("MATIERE", v.kind);
        articles.post();
        const Dataset& a = articles;
        // Read back from the posted row rather than from the sheet values, so the map holds the
        // key and what the article really carries.
        m_articles.insert(referenceKey(v.reference),
                          ArticleRow{a.field(QStringLiteral("ID_ART")).value(),
                                     a.field(QStringLiteral("IMPORTATION")).value(),
                                     a.field(QStringLiteral("ID_FAMILLE")).value(),
                                     a.field(QStringLiteral("ID_UNITE")).value()});
    }

    // Adds the stock of one row, dated at the start of the fiscal year, or undated when that date
    // is not valid. The designation and reference are the sheet's own wording; importation, family
    // and unit are the article's. VALEUR has to be set after QUANTITE and COUT, whose rules would
    // otherwise compute over it.
    void addInventoryRow(Dataset& inventory, const RowValues& v, const ArticleRow& article,
                         const QVariant& depot, const QDate& yearStart)
    {
        inventory.append();
        auto set = [&](const char* column, const QVariant& value) {
            inventory.field(QLatin1String(column)).setValue(value);
        };
        set("DATE_INVENTAIRE", yearStart.isValid() ? QVariant(yearStart) : QVariant());
        set("ID_ARTICLE", article.id);
        set("QUANTITE", v.quantity);
        set("COUT", QVariant::fromValue(Money::fromDouble(v.cost).rounded(2)));
        // A value column given replaces quantity x cost; without one the rows keep what the rules
        // computed, so that the inventory's total value is not 0.
        if (m_columns.value > 0)
            set("VALEUR", QVariant::fromValue(Money::fromDouble(v.value).rounded(2)));
        set("DESIGNATION", v.designation);
        set("REF", v.reference);
        set("REF_ENTREE", v.entryReference.isEmpty() ? QVariant() : QVariant(v.entryReference.left(12)));
        set("IMPORTATION", article.importation);
        set("ID_FAMILLE", article.family);
        set("ID_UNITE", article.unit);
        set("FONCTIONNEMENT", 0);
        set("ID_MAGAZIN", depot);
        inventory.post();
    }

    TDM& m_dm;
    const ImportColumns& m_columns;
    QHash<QString, ArticleRow> m_articles;
};

// The lists the import wrote through hold rows the savepoint has just undone.
void reloadLists(TDM& dm)
{
    for (const char* name : {"ARTICLES", "INVENTAIRE", "MAGAZINS", "UNITES", "FAMILLES_ARTICLES"}) {
        Dataset& d = dm.ds(QLatin1String(name));
        // Lists that were not open are left closed.
        if (d.isActive()) {
            // A row whose post failed may still be in edit; it is dropped before the list is read
            // again.
            if (d.isEditing())
                d.cancel();
            d.reopen();
        }
    }
}

} // namespace

// Returns the counts of the import, or throws ImportError with a message for the user. Nothing is
// committed here: on success the rows stay in the current transaction of TR_VORTA.
ImportResult importArticlesAndStock(TDM& dm, const QString& path, const ImportColumns& columns,
                                    const ImportProgress& progress)
{
    // The sheet is read whole before anything is written: a workbook that fails to read writes nothing.
    excel::Sheet sheet;
    try {
        sheet = excel::readFirstSheet(path);
    } catch (const excel::ExcelError& e) {
        throw ImportError(e.message());
    } catch (const std::bad_alloc&) {
        throw ImportError(QStringLiteral("la mémoire manque pour lire le classeur : rien n'a été importé."));
    }
    const int first = std::max(1, columns.firstRow);
    const QList<int> used = {columns.reference,     columns.family,         columns.designation,
                             columns.depot,         columns.unit,           columns.cost,
                             columns.value,         columns.quantity,       columns.kind,
                             columns.purchasePrice, columns.wholesalePrice, columns.retailPrice,
                             columns.vatRate,       columns.entryReference};
    QList<int> fromZero;
    // Only the columns in use count, moved to the sheet's numbering from 0, so a formula without a
    // value in another column does not block the import.
    for (const int column : used)
        if (column > 0)
            fromZero << column - 1;
    if (const QString refusal = sheet.formulaWithoutValueRefusal(first - 1, columns.lastRow - 1, fromZero);
        !refusal.isEmpty())
        throw ImportError(refusal);

    Dataset& inventory = documents::opened(dm.ds(QStringLiteral("INVENTAIRE")));
    // Done before the savepoint is opened, so that undoing the import does not also undo the
    // user's own row.
    inventory.checkBrowseMode(); // the row the user was typing belongs to the inventory, not the import
    ImportResult result;
    {
        // A rollback to the savepoint undoes the import alone and keeps what the transaction
        // already held.
        db::Savepoint savepoint(dm.TR_VORTA, QStringLiteral("IMPORT_INVENTAIRE"));
        try {
            // Built afresh for each import, so its maps never hold keys of rows undone by an
            // earlier one.
            Importer importer(dm, columns);
            result = importer.run(sheet, progress);
        } catch (const ImportError&) {
            // The rollback comes before the reload, or the lists would read the rows about to be
            // undone.
            savepoint.rollback();
            reloadLists(dm);
            throw;
        } catch (const std::exception& e) {
            savepoint.rollback();
            reloadLists(dm);
            throw ImportError(db::failureReason(e));
        }
        // A cancel is a normal result and not an error; the counts it returns describe rows that
        // are no longer there.
        if (result.cancelled) {
            savepoint.rollback();
            reloadLists(dm);
            return result;
        }
        savepoint.release();
    }
    // Shows the new rows as stored, once the savepoint has been released.
    inventory.reopen();
    return result;
}

} // namespace vorta::stock
