#pragma once
// The families of the treasury's expenses and receipts, each with the accounting account its rows
// take: TFAMILLE_DEPENSES "Famille de depenses" (`FAMILLES_DEPENSES`) and TFAMILLES_RECETTES
// (`FAMILLES_RECETTES`), one editable grid with its navigator; "X" saves, commits and closes.
#include "masterdata/ui/reference_list.h"

namespace vorta::masterdata::ui {

class TFAMILLE_DEPENSES : public ReferenceListScreen
{
    Q_OBJECT
public:
    TFAMILLE_DEPENSES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
};

class TFAMILLES_RECETTES : public ReferenceListScreen
{
    Q_OBJECT
public:
    TFAMILLES_RECETTES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
};

} // namespace vorta::masterdata::ui
