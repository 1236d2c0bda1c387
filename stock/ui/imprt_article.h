#pragma once
// The article and opening-stock import: which rows of the workbook's first sheet to read and which
// column holds what, then the import with a progress bar that can stop it (nothing written then).
#include "stock/inventory_import.h"
#include "stock/ui/stock_screens.h"
#include "ui_common/screen.h"

class QComboBox;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace vorta::stock::ui {

// Said before anything is read when the workbook has no depot column and no depot is chosen.
inline constexpr auto kChooseDepot =
    "Le classeur ne donne pas de colonne Dépôt : choisissez le dépôt où entre le stock importé.";

class Timprt_article : public widgets::Screen
{
    Q_OBJECT
public:
    Timprt_article(const StockScreenContext& context, QWidget* parent = nullptr);

    QSpinBox* pl = nullptr; // "Lignes du :"
    QSpinBox* dl = nullptr; // "Au"
    QSpinBox* ref_col = nullptr;
    QSpinBox* fam_col = nullptr;
    QSpinBox* des_col = nullptr;
    QSpinBox* dep_col = nullptr;
    QSpinBox* unite_col = nullptr;
    QSpinBox* cout_col = nullptr;
    QSpinBox* val_col = nullptr;
    QSpinBox* qte_col = nullptr;
    QSpinBox* type_col = nullptr;
    QSpinBox* prix_achat_col = nullptr;
    QSpinBox* prix_vente_g_col = nullptr;
    QSpinBox* prix_vente_d_col = nullptr;
    QSpinBox* taux_tva_col = nullptr;
    QSpinBox* ref_entree_col = nullptr;
    // The depot of the stock rows that name none (the workbook has no depot column, or a row leaves
    // its cell empty); the company's sales depot to begin with. Its items' data: MAGAZINS.ID_MAG.
    QComboBox* depot = nullptr;
    QProgressBar* PRG = nullptr;
    QPushButton* Button1 = nullptr; // "Importer"
    QPushButton* Button2 = nullptr; // "Annuler" (stops a running import)

    ImportColumns columns() const;

public slots:
    void Button1Click();
    void Button2Click();

protected:
    void reject() override;

private:
    StockScreenContext m_ctx;
    bool m_running = false;
    bool m_stopAsked = false;
};

} // namespace vorta::stock::ui
