#pragma once
// TTAUX_EXCTRACTION ("Nomenclatures"): the raw materials ("Matières premières"), the production norms
// ("Normes de production"), the products the focused material yields under the focused norm ("Produits
// finis": product, rate, rounding) and the packaging of the focused product ("Emballage"). The logic is
// ExtractionRates'. Opened by "Taux d'extraction" (the rate column titled TAUX) and by "Nomenclature"
// (titled QTES).
#include "production/extraction_rates.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/screen.h"
#include "ui_common/screen_context.h"

class QPushButton;

namespace vorta::production::ui {

class TTAUX_EXCTRACTION : public widgets::Screen
{
    Q_OBJECT
public:
    TTAUX_EXCTRACTION(const widgets::ScreenContext& context, const QString& rateCaption,
                      QWidget* parent = nullptr, std::function<int()> productionType = {});
    ~TTAUX_EXCTRACTION() override;

    ExtractionRates& logic() { return m_logic; }

    widgets::DatasetGrid* cxGrid1 = nullptr; // "Matières premières"
    widgets::DatasetGrid* cxGrid4 = nullptr; // "Normes de production"
    widgets::DatasetGrid* cxGrid2 = nullptr; // "Produits finis" (NOMENCLATURE)
    widgets::DatasetGrid* cxGrid3 = nullptr; // "Emballage" (EMBALLAGES)
    QPushButton *normAppend = nullptr, *normDelete = nullptr;
    QPushButton *rateAppend = nullptr, *rateDelete = nullptr;
    QPushButton *packagingAppend = nullptr, *packagingDelete = nullptr;
    QPushButton* cxButton1 = nullptr; // "Valider"
    QPushButton* cxButton2 = nullptr; // "Annuler"

public slots:
    void cxButton1Click();
    void cxButton2Click();
    void NOMENCLATUREDblClick();
    void rateCellSubmitted(const QString& field);
    void reject() override;

protected:
    void escapePressed() override { reject(); }

private:
    void followFocus(QWidget* old, QWidget* now);
    ExtractionRates m_logic;
    bool m_leaving = false;
};

} // namespace vorta::production::ui
