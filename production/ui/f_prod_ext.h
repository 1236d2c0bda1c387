#pragma once
// TF_PROD_EXT ("Fiches de production"): the extraction sheets over a period, with the focused sheet's
// products and consumption; adding, changing, deleting (with the consumption) and the lock column are
// ExtractionSheetList's; the print menu holds the grid print with the company header, the
// consumption sheet and the workbook. TF_PROD_DERIVES (f_prod_derives.h) is the same list for the
// derived-product sheets.
#include "production/extraction_list.h"
#include "production/ui/production_screens.h"
#include "ui_common/document_list_screen.h"

#include <functional>

class QProgressBar;
class QPushButton;
#include <memory>

namespace vorta::production::ui {

class TF_PROD_EXT : public widgets::DocumentListScreen
{
    Q_OBJECT
public:
    TF_PROD_EXT(const ProductionScreenContext& context, Rights rights, QWidget* parent = nullptr,
                int type = kExtraction);
    ~TF_PROD_EXT() override;

    ExtractionSheetList& list() { return *m_list; }
    widgets::DatasetGrid* consumptionGrid = nullptr;
    QPushButton* Button1 = nullptr; // "Recalcul", on the extraction list only
    QProgressBar* pr = nullptr;     // its progress, shown while it runs

    // Shows the entry screen of the sheet the list stands on (the test's hook; the screen's own
    // TFICHE_PROD_EXTRACTION / TFICHE_PROD_DERIVES by default). True when the sheet was stored.
    std::function<bool(bool isNew)> entry;

public slots:
    void Imprimerlaselection1Click();
    void Fichedeconsommation1Click();
    // "Recalcul": the quantities of every listed sheet, sheet by sheet, with their progress and a way
    // to stop; nothing is changed.
    void Button1Click();

protected:
    void showEntry(bool isNew) override;

private:
    bool showSheet(bool isNew);
    ProductionScreenContext m_ctx;
    int m_type;
    std::unique_ptr<ExtractionSheetList> m_list;
};

} // namespace vorta::production::ui
