/*
 * Turns a workbook's rows into INVENTAIRE rows, creating the articles it does not find.
 * importOpeningStock reads the sheet before it opens the transaction, then takes one row at a
 * time: it checks the designation, parses quantity and cost, finds or creates the article, clears
 * what an earlier run left and inserts. The helpers work inside that one transaction, so each row
 * sees what the rows above it wrote. A refusal is a thrown OpeningStockError and the only commit
 * follows the last row, so a bad row 50 also discards rows 3 to 49.
 */
#include "closing/opening_stock_import.h"

#include "core/db/column_limits.h"
#include "core/excel/excel_error.h"
#include "core/excel/workbook_reader.h"
#include "core/money/money.h"

#include <QSet>
#include <cmath>
#include <optional>

namespace vorta::closing {

namespace {

// Rows count from 1 here and in the messages, while the sheet's cells count from 0: each read
// passes row - 1.
constexpr int kFirstRow = 3;          // as the sheet shows its rows, from 1
constexpr int kDesignationColumn = 2; // C, from 0
constexpr int kQuantityColumn = 3;    // D
constexpr int kCostColumn = 4;        // E

// The name the user sees in a refusal: column 3, row 12 gives "D12". One letter only, so the
// column must stay between 0 and 25.
QString cellName(int column, int row)
{
    return QChar(QLatin1Char('A' + column)) + QString::number(row);
}

// A number cell; an empty cell is 0. Anything else refuses the import, naming the cell.
double numberIn(const excel::Sheet& sheet, int row, int column)
{
    const QVariant v = sheet.cell(row - 1, column);
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.userType() == QMetaType::Double || v.userType() == QMetaType::Int ||
        v.userType() == QMetaType::LongLong) {
        // An infinite or NaN value is not returned: it falls through to the refusal at the end.
        const double d = v.toDouble();
        if (std::isfinite(d))
            return d;
    }
    if (v.userType() == QMetaType::QString) {
        const QString text = v.toString().trimmed();
        if (text.isEmpty())
            return 0;
        // Numbers typed as text are accepted with a decimal comma and spaces between thousands: "1
        // 250,5" becomes "1250.5". "1.250,5" becomes "1.250.5", which does not parse and is
        // refused rather than misread.
        bool ok = false;
        const double d =
            QString(text).replace(QLatin1Char(','), QLatin1Char('.')).remove(QLatin1Char(' ')).toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    throw OpeningStockError(
        QStringLiteral("Importation refusée, rien n'a été importé : la cellule %1 ne contient pas "
                       "un nombre (« %2 »).")
            .arg(cellName(column, row), v.toString()));
}

// What an inventory row copies from its article. Family and unit stay variants so that an article
// without them passes on an empty value, not a 0.
struct FoundArticle
{
    qint64 id = 0;
    QString ref;
    QVariant family;
    QVariant unit;
};

// The first article whose column equals the value, or nothing. When several share a designation,
// the lowest ID_ART wins, so repeated runs pick the same one.
std::optional<FoundArticle> articleBy(db::Transaction& tr, const QString& column, const QString& value)
{
    // `column` is one of the two names below, never outside text.
    db::Query q(tr,
                QStringLiteral("SELECT FIRST 1 ID_ART, REF, ID_FAMILLE, ID_UNITE FROM ARTICLES WHERE %1 = :V "
                               "ORDER BY ID_ART")
                    .arg(column));
    q.bind(QStringLiteral("V"), value);
    q.open();
    if (!q.next())
        return std::nullopt;
    FoundArticle a{q.value(0).toLongLong(), q.value(1).toString(), q.value(2), q.value(3)};
    q.close();
    return a;
}

// The workbook's "Feuil1", refused when it cannot be read or holds a formula without its result in
// the rows read (it would read as an empty cell: a 0 stored as the stock).
excel::Sheet openingSheet(const QString& path, int lastRow)
{
    std::optional<excel::Sheet> sheet;
    try {
        excel::WorkbookReader reader(path);
        sheet = reader.sheet(QStringLiteral("Feuil1"));
    } catch (const excel::ExcelError& e) {
        throw OpeningStockError(QStringLiteral("Importation refusée, rien n'a été importé : %1")
                                    .arg(QString::fromUtf8(e.what())));
    }
    if (!sheet)
        throw OpeningStockError(QStringLiteral(
            "Importation refusée, rien n'a été importé : le classeur n'a pas de feuille « Feuil1 »."));
    // The range is given in the sheet's own numbering, from 0: rows 3 to 59 are passed as 2 to 58.
    if (const QString refusal = sheet->formulaWithoutValueRefusal(
            kFirstRow - 1, lastRow - 1, {kDesignationColumn, kQuantityColumn, kCostColumn});
        !refusal.isEmpty())
        throw OpeningStockError(
            QStringLiteral("Importation refusée, rien n'a été importé : %1").arg(refusal));
    return std::move(*sheet);
}

// A designation that fits neither the articles' nor the inventory's column refuses the import.
void refuseLongDesignation(const db::ColumnLimits& limits, const QString& designation, int row)
{
    // Both tables are checked even when the article exists, because the inventory row stores the
    // workbook's designation too.
    for (const char* table : {"ARTICLES", "INVENTAIRE"})
        if (const QString why =
                limits.refusal(QLatin1String(table), QStringLiteral("DESIGNATION"), designation);
            !why.isEmpty())
            throw OpeningStockError(
                QStringLiteral(
                    "Importation refusée, rien n'a été importé : la désignation de la cellule %1 : %2.")
                    .arg(cellName(kDesignationColumn, row), why));
}

// The article of a designation not found: created under the reference of its row, which must be free.
FoundArticle createRowArticle(db::Transaction& tr, const QString& prefix, int row, const QString& designation,
                              int importation)
{
    // The reference depends on the row's position: row 12 gives "LO12" or "IM12". If C12 is
    // reworded after a first run created LO12, the new text finds no article, LO12 is taken, and
    // the import is refused.
    const QString ref = prefix + QString::number(row);
    if (const auto taken = articleBy(tr, QStringLiteral("REF"), ref))
        throw OpeningStockError(
            QStringLiteral("Importation refusée, rien n'a été importé : la ligne %1 créerait "
                           "l'article %2, mais cette référence existe déjà.")
                .arg(row)
                .arg(ref));
    // The id is drawn before the insert because the inventory row needs it as ID_ARTICLE.
    const qint64 id = db::nextGeneratorValue(tr, QStringLiteral("ARTICLES_ID_ART_GEN"));
    db::executeSql(tr,
                   QStringLiteral("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, GESTION_STOCK, MATIERE, "
                                  "IMPORTATION) VALUES (:ID, :REF, :D, 1, 3, :IMP)"),
                   {{"ID", id}, {"REF", ref}, {"D", designation}, {"IMP", importation}});
    return FoundArticle{id, ref, {}, {}};
}

// What an earlier run of the same import wrote for this article goes, so that a second run replaces the
// stock instead of adding it again; rows entered otherwise stay. The rows removed.
int clearEarlierImport(db::Transaction& tr, qint64 article, const OpeningStockRequest& request,
                       int importation)
{
    // All conditions must hold together: a row of another depot or day, or one carrying a
    // REF_ENTREE, is left in place.
    db::Query gone(tr, QStringLiteral("DELETE FROM INVENTAIRE WHERE ID_ARTICLE = :A AND ID_MAGAZIN = :M "
                                      "AND DATE_INVENTAIRE = :D AND IMPORTATION = :IMP "
                                      "AND FONCTIONNEMENT = 0 AND REF_ENTREE IS NULL"));
    gone.bind(QStringLiteral("A"), article);
    gone.bind(QStringLiteral("M"), request.depot);
    gone.bind(QStringLiteral("D"), request.date);
    gone.bind(QStringLiteral("IMP"), importation);
    gone.execute();
    return int(gone.rowsAffected());
}

void insertOpeningRow(db::Transaction& tr, const FoundArticle& article, const QString& designation,
                      double quantity, Money cost, const OpeningStockRequest& request, int importation)
{
    // VALEUR is computed by the database on decimals, not on the bound double, and kept to two
    // places: 1.333 at 12.5 is 16.6625, stored as 16.66.
    db::executeSql(
        tr,
        QStringLiteral(
            "INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, REF, DESIGNATION, "
            "ID_FAMILLE, ID_UNITE, IMPORTATION, QUANTITE, COUT, VALEUR, FONCTIONNEMENT, ID_MAGAZIN) "
            "VALUES (:ID, :D, :A, :REF, :DES, :FAM, :UNI, :IMP, :Q, :C, "
            "CAST(CAST(:Q AS NUMERIC(18,6)) * CAST(:C AS NUMERIC(18,4)) AS NUMERIC(18,2)), 0, :M)"),
        {{"ID", db::nextGeneratorValue(tr, QStringLiteral("INVENTAIRE_ID_INVENTAIRE_GEN"))},
         {"D", request.date},
         {"A", article.id},
         {"REF", article.ref},
         {"DES", designation},
         {"FAM", article.family},
         {"UNI", article.unit},
         {"IMP", importation},
         {"Q", quantity},
         {"C", QVariant::fromValue(cost)},
         {"M", request.depot}});
}

} // namespace

OpeningStockResult importOpeningStock(db::Database& database, const QString& path,
                                      const OpeningStockRequest& request)
{
    const bool imported = request.origin == OpeningStockOrigin::Imported;
    const int lastRow = imported ? 183 : 59;
    const QString prefix = imported ? QStringLiteral("IM") : QStringLiteral("LO");
    // Written on new articles and inventory rows alike, and the mark by which clearEarlierImport
    // finds its rows again.
    const int importation = imported ? 1 : 0;
    if (!request.date.isValid())
        throw OpeningStockError(
            QStringLiteral("Importation refusée : l'exercice ouvert n'a pas de date de début."));
    const excel::Sheet sheet = openingSheet(path, lastRow);

    db::Transaction tr(database);
    if (db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM MAGAZINS WHERE ID_MAG = :M"),
                        {{"M", request.depot}})
            .toLongLong() == 0)
        throw OpeningStockError(QStringLiteral("Importation refusée : le dépôt choisi n'existe pas."));
    const db::ColumnLimits limits(tr, {QStringLiteral("ARTICLES"), QStringLiteral("INVENTAIRE")});

    OpeningStockResult result;
    // The imported goods' stock replaces the whole opening inventory, in this transaction: a workbook
    // refused further down leaves the inventory as it was.
    if (imported) {
        // No depot or origin filter: rows from a local import go too, so a local import has to run
        // after the imported one to be kept.
        db::Query all(tr, QStringLiteral("DELETE FROM INVENTAIRE"));
        all.execute();
        result.rowsReplaced = int(all.rowsAffected());
    }
    // Articles already cleared in this run. If rows 5 and 9 name the same article, clearing again
    // at row 9 would delete the row just written for row 5; as it is, both stay.
    QSet<qint64> cleared;
    for (int row = kFirstRow; row <= lastRow; ++row) {
        const QString designation = sheet.cell(row - 1, kDesignationColumn).toString().trimmed();
        // Only the designation decides: a row with a quantity but no designation is skipped and
        // counted, not refused.
        if (designation.isEmpty()) {
            ++result.rowsSkipped;
            continue;
        }
        refuseLongDesignation(limits, designation, row);
        const double quantity = numberIn(sheet, row, kQuantityColumn);
        const std::optional<Money> cost = Money::tryFromDouble(numberIn(sheet, row, kCostColumn));
        if (!cost)
            throw OpeningStockError(
                QStringLiteral("Importation refusée, rien n'a été importé : le coût de la "
                               "cellule %1 dépasse ce qu'un montant peut valoir.")
                    .arg(cellName(kCostColumn, row)));
        // An article created by a row above is found here, so a repeated new designation creates
        // one article and two inventory rows.
        std::optional<FoundArticle> article = articleBy(tr, QStringLiteral("DESIGNATION"), designation);
        if (!article) {
            article = createRowArticle(tr, prefix, row, designation, importation);
            ++result.articlesCreated;
        }
        // The imported goods need no clearing by article, the whole table being empty already.
        if (!imported && !cleared.contains(article->id)) {
            result.rowsReplaced += clearEarlierImport(tr, article->id, request, importation);
            cleared.insert(article->id);
        }
        // An empty quantity or cost cell reads as 0 and still writes a row.
        insertOpeningRow(tr, *article, designation, quantity, *cost, request, importation);
        ++result.inventoryRows;
    }
    tr.commit();
    return result;
}

} // namespace vorta::closing
