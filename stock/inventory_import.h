#pragma once
// Articles and opening stock from a workbook: a range of rows of its first sheet, the user telling
// which column holds what. Each row names its depot (or takes the one chosen for the import), unit and
// family (made when missing, names matched exactly), its article (made when its reference is new) and, with a
// quantity, gives an opening-inventory row. Everything goes through the data module's datasets and their
// rules, in one savepoint of the company transaction: a workbook that cannot be read, a hostile one, a
// database refusal or a cancellation leaves nothing written; what succeeds stays pending for the inventory
// screen's "Valider" or "Annuler".
#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>

namespace vorta {
class TDM;
}

namespace vorta::stock {

// Worksheet rows and columns are counted from 1, as Excel shows them; column 0: the workbook has
// none (texts stay empty, numbers 0, the kind 3).
struct ImportColumns
{
    int firstRow = 1;
    int lastRow = 1;
    int reference = 0;
    int family = 0;
    int designation = 0;
    int depot = 0;
    int unit = 0;
    int cost = 0;
    int value = 0;
    int quantity = 0;
    int kind = 0;
    int purchasePrice = 0;
    int wholesalePrice = 0;
    int retailPrice = 0;
    int vatRate = 0;
    int entryReference = 0;
    // The depot (MAGAZINS.ID_MAG) of the stock rows that name none, when the workbook has no depot
    // column or leaves a row's cell empty; null: such a row stops the import, as stock never enters
    // no depot.
    QVariant defaultDepot;
};

struct ImportResult
{
    int rowsRead = 0;    // rows of the range reached
    int rowsSkipped = 0; // a number column holding text, or no reference or designation
    int articlesCreated = 0;
    int inventoryRows = 0;
    bool cancelled = false; // stopped by the progress callback: nothing was written
};

// Told after each row with its number and the range's last row; false stops the import.
using ImportProgress = std::function<bool(int row, int lastRow)>;

// A failure of the import, in French, ready to show after "Erreur: ".
class ImportError : public std::runtime_error
{
public:
    explicit ImportError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Runs the import of `path` (.xlsx or .xls). Throws ImportError (unreadable or hostile workbook, a
// formula without a computed value, a date where a number is expected, a database refusal) after
// undoing the import's writes.
ImportResult importArticlesAndStock(TDM& dm, const QString& path, const ImportColumns& columns,
                                    const ImportProgress& progress = {});

} // namespace vorta::stock
