#pragma once
// "Imprimer un chèque": a cheque typed freely (amount, payee, date, crossed or not) and sent to the
// printer; nothing is stored.
#include "treasury/ui/treasury_screens.h"
#include "ui_common/screen.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace vorta::treasury::ui {

class TIMP_CHEQUE : public widgets::Screen
{
    Q_OBJECT
public:
    TIMP_CHEQUE(const TreasuryScreenContext& context, QWidget* parent = nullptr);

    QLineEdit* montant = nullptr;
    QLineEdit* ordre = nullptr; // "Ordre de "
    QDateEdit* du = nullptr;    // "Le", today (within the open year) when the screen opens
    QCheckBox* barre = nullptr; // "Chèque Barré", ticked when the screen opens
    QPushButton* Imprimer = nullptr;
    QPushButton* cxButton1 = nullptr; // "Fermer"

public slots:
    void ImprimerClick();
    void cxButton1Click() { accept(); }

protected:
    void escapePressed() override { accept(); }

private:
    TreasuryScreenContext m_ctx;
};

} // namespace vorta::treasury::ui
