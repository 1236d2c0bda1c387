/*
 * Adds a constructor to ReferenceListScreen and nothing else, so the inherited slots and saving
 * rules apply unchanged.
 */
#pragma once
// Transport routes (`DESTINATION`): "Destinations".
#include "masterdata/ui/reference_list.h"

namespace vorta::masterdata::ui {

class TDESTINATION : public ReferenceListScreen
{
    Q_OBJECT
public:
    TDESTINATION(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
};

} // namespace vorta::masterdata::ui
