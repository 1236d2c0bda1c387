#pragma once
// The serial-number lookup: a number typed (always in capitals) and Enter show the article, the
// purchase the unit came in with and the sale it went out with.
#include "ui_common/screen.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vorta::stock::ui {

class TINFO_NUM_SERIE : public widgets::Screen
{
    Q_OBJECT
public:
    TINFO_NUM_SERIE(TDM& dm, UserInteraction& ui, QWidget* parent = nullptr);

    QLineEdit* num_serie = nullptr;
    QPushButton* cxLabel1 = nullptr; // "X"
    // The values of the row found, beside their captions.
    QLabel* SERIAL = nullptr;
    QLabel* ARTICLE = nullptr;
    QLabel* FOURNISSEUR = nullptr;
    QLabel* NUM_FACT_ACHAT = nullptr;
    QLabel* DATE_ACHAT = nullptr;
    QLabel* CLIENT = nullptr;
    QLabel* NUM_FACT_VENTE = nullptr;
    QLabel* DATE_VENTE = nullptr;

public slots:
    // Enter in the number box: the number looked up, the box emptied.
    void num_serieKeyPress();
    void cxLabel1Click();

protected:
    bool enterPressed(QWidget* focus) override;

private:
    void showFound();
};

} // namespace vorta::stock::ui
