#include "sales/printing/pied_vente.h"

#include "sales/rules/sales_common.h"

namespace vorta::sales {

data::Dataset& PIED_VENTE(TDM& dm)
{
    // One definition for the entry screen's footer, the line rules' refresh and the printed footer.
    return rules::PIED_VENTE(dm);
}

} // namespace vorta::sales
