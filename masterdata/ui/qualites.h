#pragma once
// The product qualities (`QUALITES`) that a sales line names.
#include "masterdata/ui/reference_list.h"

namespace vorta::masterdata::ui {

class TQUALITES : public ReferenceListScreen
{
    Q_OBJECT
public:
    TQUALITES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);

    widgets::DatasetGrid* QUALITESGRID = nullptr;
};

} // namespace vorta::masterdata::ui
