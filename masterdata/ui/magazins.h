#pragma once
// Depots (`MAGAZINS`, communes from `COMMUNES`): "Dépôts". A company file without any depot is
// offered its main depot when the list opens. A commune typed that the list of communes lacks is
// offered to it rather than lost.
#include "masterdata/ui/reference_list.h"

namespace vorta::masterdata::ui {

// What the status bar says once a depot is stored.
inline constexpr auto kDepotSaved = "Dépôt enregistré";
// A code or a name typed in "CODE" or "COMMUNE" that the list of communes does not hold.
inline constexpr auto kAddCommune = "La commune « %1 » n'est pas dans la liste des communes. L'ajouter ?";
inline constexpr auto kCommuneCodeTooLong = "Le code d'une commune a 4 caractères au plus : « %1 ».";

class TMAGAZINS : public ReferenceListScreen
{
    Q_OBJECT
public:
    TMAGAZINS(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);

public slots:
    void FormShow() override;

private:
    // The commune a depot's "CODE" (`column` CODE_COM) or "COMMUNE" (COMMUNE) names, added to the
    // list once the user agrees; its key, or null.
    QVariant addCommune(const QString& column, const QString& typed);
};

} // namespace vorta::masterdata::ui
