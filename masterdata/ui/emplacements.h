#pragma once
// The storage locations (`EMPLACEMENTS`) that articles name as their default place in the stores.
#include "masterdata/ui/reference_list.h"

namespace vorta::masterdata::ui {

class TEMPLACEMENTS : public ReferenceListScreen
{
    Q_OBJECT
public:
    TEMPLACEMENTS(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
};

} // namespace vorta::masterdata::ui
