#pragma once
// The kinds of sales document (ENTETE_SORTIES.NATURE_SORTIE) and what the sales list and the entry
// screen show for each: the menu command that opens the list, its rights row, titles and captions.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace vorta::sales {

struct SalesKind
{
    int nature = 0;                  // NATURE_SORTIE, also the list's mode
    QString menuCaption;             // "Factures de ventes"
    QString command;                 // handler of the main menu, e.g. "Facruresdeventes1Click"
    std::optional<int> screenNumber; // rights row checked by the command; none: opens for every user
    QString listTitle;               // Label1 of the list
    QString numberColumn;            // caption of VENTESNUM_FACT
    QString gridPopup;               // popup menu of the documents grid; empty: none
    QString printPopup;              // popup of "Imprimer"; empty: the kind prints at once
    int listRightsRow = 0;           // rights row read by the list's FormShow (the command's row otherwise)
    // Entry screen, when the company's TAUX_IFU is not 0: title and number label when adding and when
    // changing a document; empty texts keep the screen's own "Edition facture de vente" / "N° Facture".
    QString addTitle, modifyTitle, numberLabel;
    bool costColumnShown = false; // DETAIL_VENTECR_U shown (credit notes and returns)
    // A new pick-up note neither takes stock nor adds to the receivable (DESTOCKER, AJOUTER_CREANCE and
    // CESSION := 0 when it is added).
    bool stockless = false;
    // Reference datasets the opening command opens for the entry screen's lookups.
    QStringList referenceDatasets;
};

// The seven kinds in menu order: 1 invoices, 2 delivery notes, 3 counter sales, 5 credit notes,
// 6 cession invoices, 7 customer returns, 10 pick-up notes.
const std::vector<SalesKind>& salesKinds();
// The kind of a NATURE_SORTIE; throws std::invalid_argument for a number that is no sales kind.
const SalesKind& salesKind(int nature);
bool isSalesKind(int nature);

// Credit notes and customer returns bring goods back: no stock test, no price from the cost.
inline bool bringsStockBack(int nature)
{
    return nature == 5 || nature == 7;
}

inline constexpr auto kDefaultEntryTitle = "Edition facture de vente";
inline constexpr auto kDefaultNumberLabel = "N° Facture";

} // namespace vorta::sales
