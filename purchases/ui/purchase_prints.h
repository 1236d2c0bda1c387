#pragma once
// What the purchase list prints and shows beside its documents: the entries of its print menus
// (reception notes, supplier invoice, return note, the state of the invoices), the by-product and
// flat line views with their buttons ("Imprimer" of the views, "Recap"), and the report screen
// TLISTE_achat_PRODUITS of the command "Etat des achats par produit". The prints are
// purchases/printing's, run through the shared print run and shown in the preview.
#include "core/commands/commands.h"
#include "purchases/ui/purchase_screens.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/document_list_screen.h"
#include "ui_common/filter_row.h"
#include "ui_common/report_screen.h"
#include "ui_common/screen.h"

#include <QObject>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;

namespace vorta::report {
class Document;
}

namespace vorta::purchases::ui {

class TLISTE_ACHATS;

// Shows a laid-out print: the context's preview, else the preview window over `parent`.
void showPurchasePreview(const PurchaseScreenContext& context, const report::Document& document,
                         widgets::Screen& parent);

class PurchaseListPrints : public QObject
{
    Q_OBJECT
public:
    PurchaseListPrints(TLISTE_ACHATS& list, const PurchaseScreenContext& context);
    // The views' queries close with the list.
    ~PurchaseListPrints() override;

    // The print entries at the top of the list's print menu, before "Vers Excel"; once the menu is
    // built, findPrintEntries() finds them there.
    QList<widgets::DocumentListScreen::PrintEntry> printEntries();
    void findPrintEntries();
    // The view buttons, into the list's title row.
    void addButtons();
    // The two views' panes, hidden at first.
    void addPanes();
    // The period boxes were left: the views shown are reopened on the new period.
    void periodChanged();
    // "Vers Excel": the by-product view, then the flat line view when shown, then the documents.
    void exportAll();

    QAction* Letatdesfactures1 = nullptr;     // "L'etat des factures" (credit notes: "... d'avoir")
    QAction* Lebondereception1 = nullptr;     // "Le bon de reception standard"
    QAction* Bondereceptiondtaill1 = nullptr; // "Bon de reception détaillé"
    QAction* Facturefournisseur1 = nullptr;   // "Facture fournisseur"
    QAction* Bonderetour1 = nullptr;          // credit notes: "Bon de retour"

    QToolButton* SpeedButton1 = nullptr;                // the by-product view
    QToolButton* SpeedButton2 = nullptr;                // the flat line view
    QPushButton* imp2 = nullptr;                        // "Imprimer" of the views
    QPushButton* recap = nullptr;                       // "Recap", shown once a view is switched off
    widgets::DatasetGrid* cxGridDBTableView2 = nullptr; // by product (LISTE_ACHAT_PRODUITS)
    widgets::DatasetGrid* cxGridDBTableView1 = nullptr; // flat lines (LISTE_ENTREES)
    widgets::FilterRow* byProductFilter = nullptr;
    widgets::FilterRow* flatFilter = nullptr;
    QLabel* byProductFooter = nullptr;
    QLabel* flatFooter = nullptr;

    bool byProductShown() const;
    bool flatShown() const;

public slots:
    void Letatdesfactures1Click();
    // BR, BRLD, FACT_FOURNISSEUR or Bon_Retour_achats of the focused document.
    void printDocument(const QString& layout);
    void SpeedButton1Click();
    void SpeedButton2Click();
    void imp2Click();
    void recapClick();
    // Double click on the flat line view: the lock of the line's document, as on the documents.
    void cxGridDBTableView1DblClick(int column);

private:
    void showView(bool byProduct, bool on);
    void reopenByProduct();
    void reopenFlat();
    void followFlatLine();
    void refreshViewFooters();
    void exportView(const QTableView& grid);
    void preview(const std::function<std::optional<report::Document>()>& render);

    TLISTE_ACHATS& m_list;
    PurchaseScreenContext m_ctx;
    QWidget* m_byProductPane = nullptr;
    QWidget* m_flatPane = nullptr;
    std::vector<data::FilterCondition> m_byProductConditions, m_flatConditions;
};

// TLISTE_achat_PRODUITS ("Etat des ventes / clients / produits"): the purchase and import lines of a
// period by supplier and product, over LISTE_ACHAT_PRODUITS as it is open, reopened when a date box
// is left; "Imprimer" offers the grid as a workbook.
widgets::ReportSetup purchasesByProduct(TDM& dm, const QDate& from, const QDate& to);

// "Etat des achats par produit" of the "Etats" menu: the period asked, then the screen when the
// period has purchase lines.
void registerPurchaseReportCommands(CommandTable& table,
                                    const std::function<PurchaseScreenContext()>& context, QWidget* parent);

} // namespace vorta::purchases::ui
