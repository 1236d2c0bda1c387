#pragma once
// The consignment document's entry Tedit_consigne: its number, date and customer above the grid of
// its lines (CONSIGNES: the packaging article, quantity, price and rate of each, its amounts worked
// out on saving); "Enregistrer" writes the document onto every line and saves them.
#include "treasury/ui/treasury_screens.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace vorta::widgets {
class DatasetGrid;
}

namespace vorta::treasury::ui {

class EditConsigne : public QDialog
{
    Q_OBJECT
public:
    // On the lines CONSIGNES holds, in the direction `direction` (1 lent, -1 taken back).
    EditConsigne(const TreasuryScreenContext& context, int direction, QWidget* parent = nullptr);

    // The customer lookup on this customer (none: no customer chosen).
    void setCustomer(const QVariant& customer);
    QVariant customer() const;
    // Saves the document; false (the user told why) when refused.
    bool save();

    QLineEdit* num_piece = nullptr;
    QDateEdit* date_piece = nullptr;
    QComboBox* client = nullptr;
    widgets::DatasetGrid* grid = nullptr;
    QPushButton* enregistrer = nullptr;
    QPushButton* annuler = nullptr;

private:
    TreasuryScreenContext m_context;
    int m_direction;
};

} // namespace vorta::treasury::ui
