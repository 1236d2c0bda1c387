#pragma once
// TF_PRODUCTION ("Fiches de production"): the production sheets of one variant over a period (the
// biscuit-factory sheets with their batches column, or the transformation sheets), the product lines
// and the consumption of the focused sheet, adding, changing, deleting and the lock column (the logic
// of ProductionList), the consumption sheet under "Imprimer", and the two production reports.
#include "production/production_list.h"
#include "production/ui/production_screens.h"
#include "ui_common/document_list_screen.h"

#include <memory>

class QLabel;
class QPushButton;

namespace vorta::production::ui {

class TF_PRODUCTION : public widgets::DocumentListScreen
{
    Q_OBJECT
public:
    TF_PRODUCTION(const ProductionScreenContext& context, int type, Rights rights, QWidget* parent = nullptr);
    ~TF_PRODUCTION() override;

    ProductionList& list() { return *m_list; }
    widgets::DatasetGrid* cxGridDBTableView3 = nullptr; // the consumption of the focused sheet
    QLabel* consumptionFooter = nullptr;
    QPushButton* cxButton1 = nullptr; // "Etat des productions"
    QPushButton* cxButton2 = nullptr; // "Etat des productions détaillées"

public slots:
    // "Fiche de consommation" of the print menu: the focused sheet's, in its costing mode's layout.
    void Fichedeconsommation1Click();
    // The production lines of the list's period (TEX_F_PRODUCTION).
    void cxButton1Click();
    // The recap of the whole fiscal year, whatever the list's period (Trecap_production).
    void cxButton2Click();

protected:
    void showEntry(bool isNew) override;
    void focusedRowChanged() override;
    void refreshFooters() override;

private:
    bool superAdmin();
    ProductionScreenContext m_ctx;
    std::unique_ptr<ProductionList> m_list;
};

namespace list_texts {
inline constexpr auto kTitle = "Fiches de production";
inline constexpr auto kConsumptionSheet = "Fiche de consommation";
inline constexpr auto kProductionState = "Etat des productions";
inline constexpr auto kDetailedState = "Etat des productions détaillées";
} // namespace list_texts

} // namespace vorta::production::ui
