#pragma once
// Brands (`MARQUES`), with the rights of screen 5 on its grid.
#include "masterdata/ui/reference_list.h"

namespace vorta::masterdata::ui {

class TMARQUES : public ReferenceListScreen
{
    Q_OBJECT
public:
    TMARQUES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
};

} // namespace vorta::masterdata::ui
