#pragma once
// The extraction sheets (TF_PROD_EXT, TYPE_PRODUCTION 3) and the derived-product sheets
// (TF_PROD_DERIVES, TYPE_PRODUCTION 7): the production sheets' list of that variant, whose new sheet
// also takes the settings' materials depot as the depot its material leaves (ID_DEPART) and starts
// without a material (ID_DEVISES -1).
#include "production/extraction_sheet.h"
#include "production/production_list.h"

namespace vorta::production {

inline constexpr auto kExtractionListTitle = "Fiches de production";
inline constexpr auto kDerivedListTitle = "Fiches de production dérivées";
inline constexpr auto kExtractionEntryTitle = "Edition fiche de production";

class ExtractionSheetList : public ProductionList
{
public:
    ExtractionSheetList(TDM& dm, UserInteraction& ui, const Clock& clock, int type, documents::ListUser user)
        : ProductionList(dm, ui, clock, type, user)
    {
    }

protected:
    void prepareNewDocument(data::Dataset& header) override;
};

} // namespace vorta::production
