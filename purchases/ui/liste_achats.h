#pragma once
// TLISTE_ACHATS ("Liste  des achats locaux"): the local purchases (kind 2) or the purchase credit
// notes (kind 4) of a period with the lines of the focused one; adding, changing, deleting and
// locking them, "Transferer en avoir", "Organiser les numéros", the status toggles of the grid's
// menu and the workbook. The logic is PurchaseList's; the entry screen is TEDIT_ACHAT.
#include "purchases/purchase_list.h"
#include "purchases/supplier_workbook_import.h"
#include "purchases/ui/purchase_screens.h"
#include "ui_common/document_list_screen.h"

#include <memory>

class QAction;

namespace vorta::purchases::ui {

// The supplier list of the code column (ALL_FOURNISSEURS), made once on the data module.
void ensurePurchaseQueries(TDM& dm);

class PurchaseListPrints;

class TLISTE_ACHATS : public widgets::DocumentListScreen
{
    Q_OBJECT
    friend class PurchaseListPrints;

public:
    // `kind`: 2 purchases, 4 credit notes; `rights`: the kind's rights row.
    TLISTE_ACHATS(const PurchaseScreenContext& context, int kind, Rights rights, QWidget* parent = nullptr);
    ~TLISTE_ACHATS() override;

    PurchaseList& list() { return *m_list; }
    int kind() const { return m_kind; }
    widgets::DatasetGrid* ACHATS = nullptr;       // the documents
    widgets::DatasetGrid* DETAIL_ACHAT = nullptr; // the lines of the focused one
    PurchaseListPrints* prints = nullptr;         // the print entries and the two views

    QAction* Organiserlesnumros1 = nullptr; // print menu of purchases: "Organiser les numéros"
    QAction* versExcel1 = nullptr;          // "Vers Excel"
    // The grid's menu of purchases (none for credit notes).
    QMenu* AdvPopupMenu2 = nullptr;
    QAction* ransfererenavoir1 = nullptr;            // "Transferer en avoir"
    QAction* Factur1 = nullptr;                      // "Facturé"
    QAction* Nestpasfacture1 = nullptr;              // "N'est pas facturé"
    QAction* ImporterFichierExcelDormane1 = nullptr; // "Importer Fichier Excel Dormane"
    QAction* ImrterdepuisExcelKestovia1 = nullptr;   // "Imôrter depuis Excel Kestovia"
    QAction* ImrterdepuisExcelTransport1 = nullptr;  // "Imôrter depuis Excel"
    QAction* Rgle1 = nullptr;                        // "Régler la facture"
    QAction* RglerTransport1 = nullptr;              // "Régler Transport"

    // The workbook the imports read; a file dialog when empty (an empty answer imports nothing).
    std::function<QString(QWidget* parent)> askWorkbook;

public slots:
    void ransfererenavoir1Click();
    void Rgle1Click();
    void Organiserlesnumros1Click();
    // The supplier workbook imports: the file asked, (Kestovia) the supplier picked, the rows
    // imported with a progress box that can stop them, then what was created and skipped told.
    void ImrterdepuisExcelTransport1Click() { importWorkbook(SupplierWorkbookLayout::Transport); }
    void ImporterFichierExcelDormane1Click() { importWorkbook(SupplierWorkbookLayout::Dormane); }
    void ImrterdepuisExcelKestovia1Click() { importWorkbook(SupplierWorkbookLayout::Kestovia); }

protected:
    void FormShow() override;
    void periodChanged(const QDate& from, const QDate& to) override;
    void showEntry(bool isNew) override;

private:
    void buildWindow();
    void buildMenus();
    // A status toggle of the grid's menu, then the grid shown again.
    void onFocused(const std::function<void()>& change);
    void importWorkbook(SupplierWorkbookLayout layout);

    PurchaseScreenContext m_ctx;
    int m_kind;
    std::unique_ptr<PurchaseList> m_list;
};

} // namespace vorta::purchases::ui
