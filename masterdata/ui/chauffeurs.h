#pragma once
// Drivers list (`CHAUFFEURS`): "Liste des chauffeurs", or "Liste du personnel" when the caller
// opens it as the staff list (setTitle).
#include "masterdata/ui/reference_list.h"

namespace vorta::masterdata::ui {

class TCHAUFFEURS : public ReferenceListScreen
{
    Q_OBJECT
public:
    TCHAUFFEURS(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
};

} // namespace vorta::masterdata::ui
