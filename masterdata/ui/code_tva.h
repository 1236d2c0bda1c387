#pragma once
// VAT codes (`CODE_TVA`): "Liste des code T.V.A.", and the command giving a code to every article.
#include "masterdata/ui/reference_list.h"

namespace vorta::masterdata::ui {

class TCODE_TVA : public ReferenceListScreen
{
    Q_OBJECT
public:
    TCODE_TVA(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
    QPushButton* Button1 = nullptr; // "Annuler"
    QPushButton* Button2 = nullptr; // "Valider"
    QPushButton* Button3 = nullptr; // "Vers tous les produits"

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
};

} // namespace vorta::masterdata::ui
