#pragma once
// TFICHE_PROD_EXTRACTION ("Edition fiche de production"): the entry screen of one extraction sheet: the
// depots, the raw material and its norm, the quantity consumed and the other charges; the products
// after extraction (ENTREES) and the consumption of the material and the packaging (SORTIES). The
// logic is ExtractionSheetEntry's. TFICHE_PROD_DERIVES (fiche_prod_derives.h) is the same screen for
// derived-product sheets.
#include "production/extraction_entry.h"
#include "ui_common/entry_form.h"
#include "ui_common/screen_context.h"

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace vorta::documents {
struct DocumentSchema;
}
namespace vorta::widgets {
class DataBinder;
class DatasetGrid;
class DbLineEdit;
class LookupBox;
} // namespace vorta::widgets

namespace vorta::production::ui {

class TFICHE_PROD_EXTRACTION : public widgets::EntryForm
{
    Q_OBJECT
public:
    // `print` runs "FICHE_PRODUCTION" of the stored sheet (none: "Imprimer" saves and prints nothing).
    TFICHE_PROD_EXTRACTION(const widgets::ScreenContext& context, const documents::DocumentSchema& schema,
                           bool isNew, QWidget* parent = nullptr, std::function<void()> print = {},
                           int variant = kExtraction);
    ~TFICHE_PROD_EXTRACTION() override;

    ExtractionSheetEntry& entry() { return *m_entry; }
    bool stored() const { return m_stored; }

    widgets::DbLineEdit* NUM = nullptr;
    widgets::DbLineEdit* DATE = nullptr;
    widgets::LookupBox* MAGAZIN_MP = nullptr;
    widgets::LookupBox* MAGAZIN_PF = nullptr;
    widgets::LookupBox* MP = nullptr;
    widgets::LookupBox* NORME = nullptr;
    widgets::DbLineEdit* QTE_MP = nullptr;
    widgets::DbLineEdit* AUTRES = nullptr;
    QLabel* enstock = nullptr;
    widgets::DatasetGrid* DETAIL_ACHAT = nullptr; // "Produits finis apèrs extraction"
    QLabel* DETAIL_ACHATFooter = nullptr;
    widgets::DatasetGrid* DETAIL_VENTE = nullptr; // the consumption
    QLabel* DETAIL_VENTEFooter = nullptr;
    QPushButton* cxButton1 = nullptr; // "Valider"
    QPushButton* cxButton2 = nullptr; // "Imprimer"
    QPushButton* Button1 = nullptr;   // "Recalcul"
    QPushButton* Annuler = nullptr;

public slots:
    void cxButton1Click();
    void cxButton2Click();
    void Button1Click();
    void AnnulerClick() { cancelEntry(); }

protected:
    void cancelDocument() override;

private:
    void buildWindow();
    void followed(const std::function<documents::CheckResult()>& check);
    void refreshScreen();
    bool saveSheet();

    widgets::ScreenContext m_ctx;
    std::function<void()> m_print;
    std::unique_ptr<ExtractionSheetEntry> m_entry;
    widgets::DataBinder* m_headerBinder = nullptr;
    bool m_stored = false;
};

} // namespace vorta::production::ui
