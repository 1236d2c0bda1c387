#pragma once
// TLISTE_PRODUITS ("Liste des produits"): several articles chosen at once, each with its quantity,
// appended as lines of the caller's document (the tag says which: 1 a sale, 2 a transfer, 3 a
// purchase, 0 nothing: the list is only looked at, "Ajouter à la facture" disabled). Its plain grid
// lists what the caller filled in; in a company keeping stock by entry reference the sale, the
// transfer and a look at the list show the per-reference grid instead, where whole batches are
// selected. The logic is ProductMultiPick's.
#include "sales/ui/product_multi_pick.h"
#include "ui_common/screen.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace vorta::widgets {
class DatasetGrid;
}

namespace vorta::sales::ui {

class ProductPickModel;

class TLISTE_PRODUITS : public widgets::Screen
{
    Q_OBJECT
public:
    // `tag` as ProductMultiPick's; `batches`: the per-reference list (null: the plain grid).
    TLISTE_PRODUITS(TDM& dm, UserInteraction& ui, int tag, data::Dataset* batches = nullptr,
                    QWidget* parent = nullptr);
    ~TLISTE_PRODUITS() override;

    ProductMultiPick& pick() { return *m_pick; }
    // The plain grid's model, filled by the caller through pick() before the screen shows.
    void refill();

    QLineEdit* cxGrid1Filter = nullptr; // the plain grid's filter (case ignored)
    QTableView* cxGrid1 = nullptr;      // plain list
    QLabel* cxGrid1Footer = nullptr;
    widgets::DatasetGrid* cxGrid2 = nullptr; // per-reference list
    QLabel* cxGrid2Footer = nullptr;
    QPushButton* Ajouter = nullptr;   // "Ajouter à la facture"
    QPushButton* cxButton3 = nullptr; // "Annuler "

    // The column of the plain grid named `field` (REF, QTE, PRIX_HT...).
    static int plainColumn(const QString& field);

public slots:
    void AjouterClick();
    void cxButton3Click();

protected:
    // Escape is "Annuler": the list closes and nothing is added.
    void escapePressed() override { cxButton3Click(); }

private:
    void refreshFooters();

    std::unique_ptr<ProductMultiPick> m_pick;
    ProductPickModel* m_model = nullptr;
    QSortFilterProxyModel* m_filter = nullptr;
};

} // namespace vorta::sales::ui
