#pragma once
// Depots (`MAGAZINS`, communes from `COMMUNES`): "Dépôts". A company file without any depot is
// offered its main depot when the list opens.
#include "masterdata/ui/reference_list.h"

namespace vorta::masterdata::ui {

// What the status bar says once a depot is stored.
inline constexpr auto kDepotSaved = "Dépôt enregistré";

class TMAGAZINS : public ReferenceListScreen
{
    Q_OBJECT
public:
    TMAGAZINS(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);

public slots:
    void FormShow() override;
};

} // namespace vorta::masterdata::ui
