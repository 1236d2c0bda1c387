#pragma once
// TEDIT_FICHE_PRODUCTION ("Edition fiche de production"): the entry screen of one production sheet,
// an entry document of kind 3 of ENTET_ENTREES with its one product line (ENTREES) and the
// consumption of raw materials and packaging the consumption generator writes for it (a kind-4 exit
// of ENTET_SORTIES / SORTIES whose ID_FP is the sheet). The logic is ProductionSheetEntry's; the
// screen holds the depots, the product and its norm, the quantities, the charges, the consumption
// grid and the buttons.
#include "production/production_sheet.h"
#include "ui_common/entry_form.h"
#include "ui_common/screen_context.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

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

// How the production list opens the entry.
struct ProductionSheetOpening
{
    // The sheets' family as the list describes it (ENTET_ENTREES / ENTREES, kind 3): the entry's stay
    // on the sheet (its rollback point, what "Annuler" removes) follows it.
    const documents::DocumentSchema* schema = nullptr;
    // "Ajouter": the list has appended the header and started it as the family starts a new sheet
    // (numbered, ID_FOURN -1, TYPE_PRODUCTION, the finished-products depot), so ENTET_ENTREES is on
    // it. The entry appends the product line itself and finds or creates the sheet's consumption
    // header when it needs it; "Valider" starts disabled. "Modifier" (false): ENTET_ENTREES is on
    // the sheet, put in edit by the list; its product line and consumption are read by the entry, the
    // product cannot be changed and "Valider" starts enabled.
    bool isNew = false;
    // TYPE_PRODUCTION of the list: 1 biscuit-factory sheets (the batches box shown, the generator's
    // biscuit run), 2 transformation sheets.
    int variant = 2;
    // The consumption generator the quantities run. Empty: showProductionSheetEntry takes the
    // program's (programConsumption); a TEDIT_FICHE_PRODUCTION made with none generates nothing, the
    // user typing the consumption in the grid.
    GenerateConsumption generate;
};

class TEDIT_FICHE_PRODUCTION : public widgets::EntryForm
{
    Q_OBJECT
public:
    TEDIT_FICHE_PRODUCTION(const widgets::ScreenContext& context, const ProductionSheetOpening& opening,
                           QWidget* parent = nullptr);
    ~TEDIT_FICHE_PRODUCTION() override;

    ProductionSheetEntry& entry() { return *m_entry; }
    // "Valider" stored the sheet.
    bool stored() const { return m_stored; }
    // The user sees the costs and the consumption (ADM or SUPER_ADM).
    bool costsShown() const { return m_costsShown; }

    widgets::DbLineEdit* NUM = nullptr;
    widgets::DbLineEdit* DATE = nullptr;
    widgets::LookupBox* MAGAZIN_PF = nullptr;
    widgets::LookupBox* magazin_mp = nullptr;
    widgets::LookupBox* REF = nullptr;
    widgets::LookupBox* PRODUIT = nullptr;
    widgets::LookupBox* Normes = nullptr;
    QLabel* LabelPreparation = nullptr;
    widgets::DbLineEdit* NBRE_PREPARATION = nullptr;
    QLabel* LabelPalettes = nullptr;
    widgets::DbLineEdit* PALETTES = nullptr;
    widgets::DbLineEdit* QTE_PF = nullptr;
    widgets::DbLineEdit* QTE_RECETTE = nullptr;
    widgets::DbLineEdit* COUT = nullptr;
    widgets::DbLineEdit* VALEUR = nullptr;
    QLabel* gridTitle = nullptr;
    widgets::DatasetGrid* DETAIL_VENTE = nullptr;
    QLabel* DETAIL_VENTEFooter = nullptr; // the sum of VALEUR
    widgets::DbLineEdit* AUTRES_CHARGES = nullptr;
    widgets::DbLineEdit* cxDBTextEdit1 = nullptr; // "Charges/Unité"
    widgets::DbLineEdit* COUT_DINARS = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QPushButton* Valider = nullptr;
    QPushButton* Annuler = nullptr;

public slots:
    void ValiderClick();
    void AnnulerClick() { cancelEntry(); }

protected:
    void cancelDocument() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void buildGrid();
    void hideCosts();
    void followed(const std::function<documents::CheckResult()>& check);
    void refreshScreen();
    void linesEntered();
    void linesLeft();
    void focusMaterial();

    widgets::ScreenContext m_ctx;
    ProductionSheetOpening m_opening;
    std::unique_ptr<ProductionSheetEntry> m_entry;
    widgets::DataBinder* m_headerBinder = nullptr;
    widgets::DataBinder* m_productBinder = nullptr;
    widgets::DataBinder* m_consumptionBinder = nullptr;
    QList<QLabel*> m_costLabels;
    bool m_costsShown = true;
    bool m_stored = false;
};

// Shows the entry over `parent` through the context's modal runner, on the sheet ENTET_ENTREES is
// on, with the opening's generator or else the program's. True when "Valider" stored the sheet with its
// consumption (committed, the list's header dataset reopened on it); false when the sheet was given up
// ("Annuler", Escape: a new sheet leaves nothing, a change goes back to what was stored).
bool showProductionSheetEntry(const widgets::ScreenContext& context, const ProductionSheetOpening& opening,
                              QWidget* parent = nullptr);

} // namespace vorta::production::ui
