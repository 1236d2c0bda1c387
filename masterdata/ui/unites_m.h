#pragma once
// Units of measure (`UNITES`): "Unités de mesure", with the rights of screen 3 on its grid.
#include "masterdata/ui/reference_list.h"

namespace vorta::masterdata::ui {

class TUNITES_M : public ReferenceListScreen
{
    Q_OBJECT
public:
    TUNITES_M(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
};

} // namespace vorta::masterdata::ui
