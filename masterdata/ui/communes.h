#pragma once
// Communes (`COMMUNES`): "COMMUNES", filtered by the beginning of the code or of the name, and
// the command giving a commune to every sales document.
#include "masterdata/ui/reference_list.h"

class QLineEdit;

namespace vorta::masterdata::ui {

class TCOMMUNES : public ReferenceListScreen
{
    Q_OBJECT
public:
    TCOMMUNES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);

    QLineEdit* CODE = nullptr;
    QLineEdit* COMMUNE = nullptr;
    QPushButton* BitBtn5 = nullptr;      // "Fermer"
    QPushButton* SpeedButton1 = nullptr; // "Vers toutes les facture"

public slots:
    void BitBtn5Click();
    void SpeedButton1Click();
    // Double-click or Enter in the grid.
    void DBGrid1DblClick();
    void CODEChange();
    void COMMUNEChange();

protected:
    bool enterPressed(QWidget* focus) override;
};

} // namespace vorta::masterdata::ui
