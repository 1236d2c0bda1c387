#pragma once
// The kinds of sales document (ENTETE_SORTIES.NATURE_SORTIE) and what the sales list and the entry
// screen show for each: the menu command that opens the list, its rights row, titles and captions.
#include "documents/document_kind.h"

#include <vector>

namespace vorta::sales {

// What the list and the entry screen show for a kind; in the sales table the stock and balance flags
// say: credit notes and customer returns bring goods back (StockMove::Entry), a new pick-up note
// neither takes stock nor adds to the receivable (DESTOCKER, AJOUTER_CREANCE and CESSION := 0 when it
// is added). When the company's TAUX_IFU is not 0, the entry screen takes the add and modify titles
// and the number label; empty texts keep the screen's own "Edition facture de vente" / "N° Facture".
using SalesKind = documents::DocumentKind;

// The sales table of kinds.
const documents::KindTable& salesKindTable();

// The seven kinds in menu order: 1 invoices, 2 delivery notes, 3 counter sales, 5 credit notes,
// 6 cession invoices, 7 customer returns, 10 pick-up notes.
const std::vector<SalesKind>& salesKinds();
// The kind of a NATURE_SORTIE; throws std::invalid_argument for a number that is no sales kind.
const SalesKind& salesKind(int nature);
bool isSalesKind(int nature);

// Credit notes and customer returns bring goods back: no stock test, no price from the cost.
bool bringsStockBack(int nature);

inline constexpr auto kDefaultEntryTitle = "Edition facture de vente";
inline constexpr auto kDefaultNumberLabel = "N° Facture";

} // namespace vorta::sales
