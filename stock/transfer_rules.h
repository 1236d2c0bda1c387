#pragma once
// The rules of the data module's transfer datasets (ENTET_TRANSFERT, LIGNES_TRANSFERT), and the
// queries of the transfer screens: a new transfer moves both depots; a new line takes the header's
// key, number, date and depots; the quantity and the cost give the line's value, weight and volume;
// a posted line takes the header's depots again; a posted header takes the sums of its lines;
// deleting a header deletes its lines; changing the depot left closes the product list, so that it
// is read again for the new depot.
#include <QStringList>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::stock {

// Installs the rules on the data module's datasets (once, by the composition root or a test).
void installTransferRules(TDM& dm);

// The articles a transfer may take out of a depot (PRODUIT_A_TRANSFERER of TDM; parameters
// ID_MAGAZIN, D, ID_ENTETE): those whose movements in the depot up to the date sum above 0 (that sum
// as STOCK), every service or article kept out of stock (STOCK 0), and the articles of the
// transfer's own lines not listed otherwise (their line's STOCK); ordered by designation. Added to
// the module on the first call.
data::Dataset& productsToTransfer(TDM& dm);

// SUM_LIGNES_TRANSFERT: HT, POIDS, CBM summed over the lines of :ID_ENTETE.
data::Dataset& transferLineSums(TDM& dm);

} // namespace vorta::stock
