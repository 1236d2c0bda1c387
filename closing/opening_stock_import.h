#pragma once
// An opening stock typed in a workbook, brought into the opening inventory of the open company
// database: sheet "Feuil1", one article a row from row 3 (the designation in column C, the quantity in
// D, the unit cost in E), for goods bought locally (rows 3 to 59, new articles referenced "LO" and the
// row number) or imported (rows 3 to 183, "IM"). A designation no article has makes a new article.
// The rows are dated at the fiscal year's first day and go into the depot the user chose. The imported
// goods' import empties the whole opening inventory first; running the local one again replaces the rows
// it wrote for the same articles, depot and day rather than adding them twice. Everything in one
// transaction: a workbook that cannot be read, a formula without its result, a designation too long
// for its column or a row refused leaves the database as it was, the opening inventory included.
#include "core/db/database.h"

#include <QDate>
#include <QString>
#include <stdexcept>

namespace vorta::closing {

enum class OpeningStockOrigin { Local, Imported };

struct OpeningStockRequest
{
    OpeningStockOrigin origin = OpeningStockOrigin::Local;
    qint64 depot = 0; // MAGAZINS.ID_MAG
    QDate date;       // the fiscal year's first day
};

struct OpeningStockResult
{
    int inventoryRows = 0;
    int articlesCreated = 0;
    int rowsSkipped = 0;  // rows of the range without a designation
    int rowsReplaced = 0; // opening-inventory rows replaced (imported goods: the whole inventory emptied)
};

// A refused import, in French, naming the workbook's cell or what is missing.
class OpeningStockError : public std::runtime_error
{
public:
    explicit OpeningStockError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Imports the workbook at `path` (.xlsx) and commits. Throws OpeningStockError (or db::DatabaseError)
// with nothing written.
OpeningStockResult importOpeningStock(db::Database& database, const QString& path,
                                      const OpeningStockRequest& request);

} // namespace vorta::closing
