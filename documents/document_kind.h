#pragma once
// The kinds of document of one family, as data: what the main menu, the list and the entry screen
// show for each kind, the rights rows they check, and how a document of the kind moves stock and the
// party's balance.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vorta::documents {

// Which way the lines of a kind move the stock.
enum class StockMove {
    Exit,  // the goods leave the depot (sales, other exits)
    Entry, // the goods come in (purchases, credit notes and returns of sales)
    None,  // no stock moves while the document is being added (pick-up notes)
};

struct DocumentKind
{
    int nature = 0;                  // the kind column's value, also the list's mode
    QString menuCaption;             // "Factures de ventes"
    QString command;                 // handler of the main menu, e.g. "Facruresdeventes1Click"
    std::optional<int> screenNumber; // rights row checked by the command; none: opens for every user
    QString listTitle;               // Label1 of the list
    QString numberColumn;            // caption of the number column of the list
    QString gridPopup;               // popup menu of the documents grid; empty: none
    QString printPopup;              // popup of "Imprimer"; empty: the kind prints at once
    int listRightsRow = 0;           // rights row read by the list's FormShow (the command's row otherwise)
    // Entry screen: title and number label when adding and when changing a document; empty texts keep
    // the screen's own.
    QString addTitle, modifyTitle, numberLabel;
    bool costColumnShown = false; // the lines' cost column is shown
    StockMove stock = StockMove::Exit;
    bool addsToBalance = true; // the document counts in the party's receivable (or payable)
    // Numbered in the series of its depot when the company numbers per depot; false: always per kind.
    bool numberedPerDepot = true;
    // Reference datasets the opening command opens for the entry screen's lookups.
    QStringList referenceDatasets;
};

class KindTable
{
public:
    // `column` names the kind column and `family` the documents in the refusal of an unknown kind
    // ("NATURE_SORTIE 4 is no sales document kind").
    KindTable(std::vector<DocumentKind> kinds, QString column, QString family);

    // In menu order.
    const std::vector<DocumentKind>& all() const { return m_kinds; }
    const DocumentKind* find(int nature) const;
    bool contains(int nature) const { return find(nature) != nullptr; }
    // Throws std::invalid_argument for a number that is no kind of the family.
    const DocumentKind& at(int nature) const;

private:
    std::vector<DocumentKind> m_kinds;
    QString m_column, m_family;
};

} // namespace vorta::documents
