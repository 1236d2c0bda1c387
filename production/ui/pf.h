#pragma once
// The finished-product picker TPF of the bills screen's "Importer": the product list and the norms
// of the focused product, both read-only over the picker's own queries. Closing it always counts as
// a choice: the caller reads the focused product and norm afterwards.
#include "ui_common/dataset_grid.h"
#include "ui_common/screen.h"

class QPushButton;

namespace vorta::production::ui {

class TPF : public widgets::Screen
{
    Q_OBJECT
public:
    TPF(TDM& dm, UserInteraction& ui, QWidget* parent = nullptr);
    ~TPF() override;

    widgets::DatasetGrid* cxGrid1 = nullptr; // "Liste des produits finis"
    widgets::DatasetGrid* cxGrid4 = nullptr; // "Normes de production"
    QPushButton* cxButton1 = nullptr;        // "Fermer"

    // The focused product's ID_ART (NULL when the list is empty) and the focused norm's ID_CAT_PROD
    // (0 when the product has none).
    QVariant chosenProduct() const;
    QVariant chosenNorm() const;

public slots:
    // The norms of the focused product.
    void cxGrid1DBTableView1FocusedRecordChanged();
    void cxButton1Click();

private:
    data::Dataset& m_products;
    data::Dataset& m_norms;
};

} // namespace vorta::production::ui
