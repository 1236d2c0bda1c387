#pragma once
// Trucks (`CAMIONS`, carriers from the suppliers of `CLIENTS`): "Liste des camions".
#include "masterdata/ui/reference_list.h"

class QPushButton;

namespace vorta::masterdata::ui {

class TCAMIONS : public ReferenceListScreen
{
    Q_OBJECT
public:
    TCAMIONS(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
    QPushButton* Label2 = nullptr;       // "Ajouter un fournisseur"
    QPushButton* SpeedButton2 = nullptr; // export

public slots:
    // The suppliers' list, behind its OUVRIR right (screen 9), on the open `CLIENTS`.
    void Label2Click();
    void SpeedButton2Click();
    void exportTo(const QString& path);
};

} // namespace vorta::masterdata::ui
