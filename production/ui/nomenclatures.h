#pragma once
// The bills screen TNOMENCLATURES ("Nomenclatures"): the product list, the focused product's norms
// ("Normes de production") and the focused norm's bill, its materials ("Matière") above its packaging
// ("Emballage"); the copy of another norm's bill, the workbook of every bill and the print. The
// rules are BillsOfMaterials' and the data module's; the screen follows the rights of screen 22.
#include "production/bill_of_materials.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/screen.h"
#include "ui_common/screen_context.h"

class QLabel;
class QPushButton;

namespace vorta::production::ui {

class TNOMENCLATURES : public widgets::Screen
{
    Q_OBJECT
public:
    // `productionType` as the bill rules take it (none: the data module's DOSSIERS row).
    TNOMENCLATURES(const widgets::ScreenContext& context, Rights rights, QWidget* parent = nullptr,
                   std::function<int()> productionType = {});
    ~TNOMENCLATURES() override;

    BillsOfMaterials& logic() { return m_logic; }

    widgets::DatasetGrid* cxGrid1 = nullptr; // "Produit fini"
    widgets::DatasetGrid* cxGrid4 = nullptr; // "Normes de production"
    widgets::DatasetGrid* cxGrid2 = nullptr; // "Matière" (NOMENCLATURE)
    widgets::DatasetGrid* cxGrid3 = nullptr; // "Emballage" (EMBALLAGES)
    QLabel* materialsFooter = nullptr;       // the sum of the materials' QTE
    // The navigators: norms (append, delete), materials and packaging (append, delete, edit, post,
    // cancel).
    QPushButton *normAppend = nullptr, *normDelete = nullptr;
    struct Navigator
    {
        QPushButton *append = nullptr, *remove = nullptr, *edit = nullptr, *post = nullptr, *cancel = nullptr;
    };
    Navigator materialsNav, packagingNav;
    QPushButton* cxButton1 = nullptr; // "Valider"
    QPushButton* cxButton2 = nullptr; // "Fermer"
    QPushButton* cxButton3 = nullptr; // "Importer"
    QPushButton* cxButton5 = nullptr; // "Vers Excel"
    QPushButton* cxButton7 = nullptr; // "Imprimer"
    QPushButton* cxLabel1 = nullptr;  // "Annuler"

public slots:
    void FormShow() override;
    void cxGrid1DBTableView1FocusedRecordChanged();
    void cxGridDBTableView1FocusedRecordChanged();
    // A navigator's Append: the norm guard, then a new row of that half.
    void NOMENCLATURENavigatorAppend(BillPart part);
    // Double click in the materials or norms grid, in the packaging grid.
    void NOMENCLATUREDblClick();
    void EMBALLAGESDblClick();
    // Enter in a cell of a half of the bill.
    void billCellSubmitted(BillPart part);
    void cxButton1Click(); // "Valider"
    void cxButton2Click(); // "Fermer"
    void cxButton3Click(); // "Importer"
    void cxButton5Click(); // "Vers Excel"
    void cxButton7Click(); // "Imprimer"
    void cxLabel1Click();  // "Annuler"
    void reject() override;

protected:
    void escapePressed() override { reject(); }

private:
    widgets::DatasetGrid* gridOf(BillPart part) const
    {
        return part == BillPart::Materials ? cxGrid2 : cxGrid3;
    }
    Navigator& navigatorOf(BillPart part)
    {
        return part == BillPart::Materials ? materialsNav : packagingNav;
    }
    void buildBillGrid(BillPart part, QWidget* box);
    void followRights(BillPart part);
    void followFocus(QWidget* old, QWidget* now);
    void updateFooter();
    void saveAndClose();

    widgets::ScreenContext m_context;
    BillsOfMaterials m_logic;
    bool m_leaving = false;
};

} // namespace vorta::production::ui
