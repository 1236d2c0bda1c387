#pragma once
// TFICHE_PROD_DERIVES: the derived-product sheet, the extraction sheet's screen on a sheet of
// TYPE_PRODUCTION 7 (quantities per unit of material, the value divided by volume keys), without
// "Recalcul" and with "Imprimer" hidden.
#include "production/ui/fiche_prod_extraction.h"

namespace vorta::production::ui {

class TFICHE_PROD_DERIVES : public TFICHE_PROD_EXTRACTION
{
    Q_OBJECT
public:
    TFICHE_PROD_DERIVES(const widgets::ScreenContext& context, const documents::DocumentSchema& schema,
                        bool isNew, QWidget* parent = nullptr)
        : TFICHE_PROD_EXTRACTION(context, schema, isNew, parent, {}, kDerivedProducts)
    {
        setObjectName(QStringLiteral("TFICHE_PROD_DERIVES"));
    }
};

} // namespace vorta::production::ui
