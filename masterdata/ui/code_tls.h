#pragma once
// TLS codes (`CODE_TLS`): "Liste des code T.L.S.".
#include "masterdata/ui/reference_list.h"

namespace vorta::masterdata::ui {

class TCODE_TLS : public ReferenceListScreen
{
    Q_OBJECT
public:
    TCODE_TLS(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
    QPushButton* Button1 = nullptr; // "Fermer"
    QPushButton* Button2 = nullptr; // "Valider"

public slots:
    // Closes without saving.
    void Button1Click() { reject(); }
    // Saves a pending edit and commits keeping the context; the list stays open.
    void Button2Click();
};

} // namespace vorta::masterdata::ui
