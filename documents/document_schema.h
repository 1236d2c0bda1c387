#pragma once
// What makes one family of documents (sales, purchases, transfers...) a header table with its lines:
// which column plays which role, the datasets of the data module the lists and entry screens share,
// the numbered lines of the header query that a list replaces, and how a new document's number is
// drawn. The list, the save and the print run read their columns from here and nowhere else.
#include "documents/document_life.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace vorta {
class TDM;
}

namespace vorta::documents {

class KindTable;

// An input of a numbering procedure, or a key of its series lock.
enum class NumberInput { Kind, Depot };

// One series: the selectable procedure that returns the next number (column NUM) and the row of
// VERROU_SERIES that keeps two workstations from drawing it at once.
struct NumberSeries
{
    QString procedure;                 // "NUM_ENTET_SORTIE"; empty: the series does not exist
    std::vector<NumberInput> inputs;   // the procedure's inputs, in order
    QString lock;                      // VERROU_SERIES.SERIE, "ENTETE_SORTIES.NUM_PIECE"
    std::vector<NumberInput> lockKeys; // CLE1 and CLE2 of the lock, 0 for the keys left out

    bool exists() const { return !procedure.isEmpty(); }
};

struct Numbering
{
    NumberSeries perKind;         // one series per kind
    NumberSeries perKindAndDepot; // one series per kind and depot
    // The company column (DOSSIERS) choosing the series: 0 per kind, 1 per kind and depot, any other
    // value leaves new documents unnumbered. Empty: always per kind.
    QString perDepotSwitch;
    QString unnumbered = QStringLiteral("00000"); // the number of a document not numbered yet
    int width = 5;                                // numbers are left-padded with "0"; 0: not padded
    // What the family does once a number of the depot series is drawn for a document of `kind`, before
    // the document is stored (the sales fill the next number of every depot); empty: nothing.
    std::function<void(TDM& dm, int kind)> drawnInDepot;
};

// How a document's totals follow from its stored lines, as the family's own save computes them: header
// columns summed from line columns, the total including tax (before tax + VAT), the stamp duty of the
// header's payment mode on that total, and the net (total including tax + other taxes + duty - the
// header's discount). A NULL column counts as 0. The writer of documents made from others applies it to
// the stored lines, and a family's save to its entry's sums (both through documents::totalsOf).
struct DocumentTotals
{
    std::vector<std::pair<QString, QString>> sums; // header column <- sum of a line column
    QString ht, vat, ttc;                          // header columns: TOTAL_HT, TOTAL_TVA, TOTAL_TTC
    QString otherTaxes;                            // header column added to the net; empty: none
    QString paymentMode;                           // header column of the payment mode; empty: no duty
    QString stamp;                                 // header column of the duty
    QString discount;                              // header column taken off the net; empty: none
    QString net;                                   // header column of the net to pay
    // Header column: not 0, the document bears no VAT (its total including tax is its total before
    // tax); empty: every document bears its VAT.
    QString vatExempt;
    // Header column keeping the VAT an exempt document waived, as a negative amount; empty: none.
    QString waivedVat;

    bool exists() const { return !ttc.isEmpty(); }
};

// A numbered line of the header query that a list replaces, reached by name (the slots of the data
// module's select_slots: PERIOD, GRID_FILTER...).
struct SelectSlot
{
    QString name;
    int line = 0;
};

struct DocumentSchema
{
    QString name; // upper-case word naming the savepoints of the family ("SALES")

    // ---- header: dataset of the data module, table, and the columns by role
    QString headerDataset, headerTable;
    QString key;    // ID_ENT_SORT
    QString number; // NUM_PIECE
    QString date;   // DATE_PIECE
    QString moment; // DATETIME_PIECE: the moment the balances place the document at; empty: none kept
    QString kind;   // NATURE_SORTIE; empty for a family of one kind
    QString locked = QStringLiteral("LOCKED");    // 1: locked against change in the list; empty: no lock
    QString closed = QStringLiteral("VEROUILLE"); // 1: closed by the locking of older documents; empty: none
    // The lock column toggles for a user with the VEROUILLER right only, on every document rather than
    // on the closed ones alone (a family without closing whose lock the right keeps).
    bool lockNeedsRight = false;
    QString party; // ID_CLIENT
    QString depot; // ID_MAGAZIN

    // ---- lines
    QString linesDataset, linesTable;
    QString lineKey;       // ID_SORTIE
    QString lineHeaderKey; // ID_ENTETE: the lines' column holding the header's key
    QString linesParam;    // the lines dataset's parameter taking the header's key
    // The lines' article (ID_ARTICLE): a line started and left without one is no line and is dropped
    // rather than stored (postOrDropLine). Empty: every line is stored as typed.
    QString lineArticle;

    // ---- the list's header query
    QString kindParam;          // parameter of the kind
    QString fromParam, toParam; // parameters of the period
    // Written into the slot PERIOD before the period applies; empty: the query holds the period.
    QString periodText;
    // Slots the list declares on the header dataset unless the data module already did.
    std::vector<SelectSlot> selectSlots;
    // The grid filter's slot and its text when no filter is set.
    QString gridFilterSlot = QStringLiteral("GRID_FILTER");
    QString noGridFilter;
    // Written into the slot PERIOD when the list opens, in place of periodText, where the list first
    // shows every document whatever its date (proformas); empty: periodText.
    QString openingPeriodText;
    // The parameter of the header query telling the family's variants apart beyond the kind
    // (TYPE_PRODUCTION of the production sheets), given its value by the command opening the list;
    // empty: none.
    QString variantParam;
    // The list's order, written into the slot ORDER when the list opens: `ascending` where the
    // company's PARAMETRES.ORDER_ASC is 1, else `descending`; where only one is given it is always
    // taken; neither: the query's own order.
    struct ListOrder
    {
        QString ascending, descending;
        bool isSet() const { return !ascending.isEmpty() || !descending.isEmpty(); }
    };
    ListOrder order;

    // What "Supprimer" asks before deleting; empty: "Confirmer la suppression".
    QString deleteQuestion;

    Numbering numbering;
    // How a new document starts (its date, when it is stored and numbered) and its date's fiscal-year rule.
    DocumentLife life;
    const KindTable* kinds = nullptr; // the family's kinds; null for a family of one kind
    // Its documents make the figures the year-end closing carries into the next year (balances, stock,
    // open invoices, treasury): saved in a year already closed, they put the next year out of step.
    // False for proformas and orders, which the closing leaves behind.
    bool carriedIntoNextYear = true;
    // The totals of a document from its lines; empty for a family whose documents carry none.
    DocumentTotals totals;
};

} // namespace vorta::documents
