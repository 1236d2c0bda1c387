#pragma once
// TF_PROD_DERIVES ("Fiches de production dérivées"): the derived-product sheets' list, TF_PROD_EXT on
// the sheets of TYPE_PRODUCTION 7, opening TFICHE_PROD_DERIVES.
#include "production/ui/f_prod_ext.h"

namespace vorta::production::ui {

class TF_PROD_DERIVES : public TF_PROD_EXT
{
    Q_OBJECT
public:
    TF_PROD_DERIVES(const ProductionScreenContext& context, Rights rights, QWidget* parent = nullptr)
        : TF_PROD_EXT(context, rights, parent, kDerivedProducts)
    {
        setObjectName(QStringLiteral("TF_PROD_DERIVES"));
    }
};

} // namespace vorta::production::ui
