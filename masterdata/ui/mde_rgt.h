#pragma once
// Payment modes (`REGLEMENTS`): "Modes de règlement". Each mode names the treasury account its
// settlements go to, whether a document paid this way bears stamp duty, and which one is the mode
// of counter sales (REG V C).
#include "masterdata/ui/reference_list.h"

namespace vorta::masterdata::ui {

class TMDE_RGT : public ReferenceListScreen
{
    Q_OBJECT
public:
    TMDE_RGT(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
};

} // namespace vorta::masterdata::ui
