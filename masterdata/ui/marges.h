#pragma once
// Margins or VAT rate of every article at once: tag 0 "Marges pour tous les produits" (retail and
// wholesale rates), tag 1 "Mise à jour taux tva" (old and new rate). The caller checks that the
// user is a super-administrator.
#include "ui_common/screen.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vorta::masterdata::ui {

class TMARGES : public widgets::Screen
{
    Q_OBJECT
public:
    TMARGES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);

    QLineEdit* M1 = nullptr;
    QLineEdit* M2 = nullptr;
    QLabel* labelM1 = nullptr;
    QLabel* labelM2 = nullptr;
    QPushButton* BitBtn1 = nullptr; // "OK"
    QPushButton* BitBtn2 = nullptr; // Cancel

public slots:
    void FormShow() override;
    void BitBtn1Click();
    void BitBtn2Click() { reject(); }
};

} // namespace vorta::masterdata::ui
