#pragma once
// Currencies (`DEVISES`): "Devises", with the rights of screen 4 on its grid.
#include "masterdata/ui/reference_list.h"

namespace vorta::masterdata::ui {

class TDEVISES : public ReferenceListScreen
{
    Q_OBJECT
public:
    TDEVISES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
};

} // namespace vorta::masterdata::ui
