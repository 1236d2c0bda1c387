#pragma once
// The stock report screens: the stock status at a date (TETAT_STOCK, with its print choice TQTE_VALEUR
// and its movement list Tstk_mvt), the status of one depot (TETAT_STOCK_DEPOT), the balances over a
// period (TBALANCE_STOCK, TBALANCE_STOCK_DEPOT) and the stock cards (TFICHE_STOCK and its depot and
// period forms). The status and balance screens are report screens described here; each shows the
// dataset of the company's costing mode (cxGrid1 on the average-cost dataset of TDM, cxGrid2 on the
// entry-reference twin of TDM_REF_ENTREE); its datasets belong to the data modules.
#include "stock/stock_reports.h"
#include "stock/ui/stock_analysis_screen.h"
#include "stock/ui/stock_screens.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/screen.h"

#include <QDateEdit>
#include <QDoubleSpinBox>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QMenu;

namespace vorta::widgets {
class FilterRow;
}

namespace vorta::stock::ui {

// "Veuillez indiquer type etat de stock": three buttons, each setting its own tag to 1.
class TQTE_VALEUR : public widgets::Screen
{
    Q_OBJECT
public:
    TQTE_VALEUR(TDM& dm, UserInteraction& ui, QWidget* parent = nullptr);
    QPushButton *quantite, *valeur, *VENTE;
    StatusChoice choice() const;
};

// Every stock movement up to a date (MVT_STK), in entry-reference companies.
class Tstk_mvt : public StockAnalysisScreen
{
    Q_OBJECT
public:
    Tstk_mvt(const StockScreenContext& context, QWidget* parent = nullptr);
    widgets::DatasetGrid* cxGrid1;
    QPushButton *Imprimer, *Fermer;
};

// What the status and balance screens share over the report screen they are described as: their
// report and the company's costing mode (the average-cost dataset of TDM shown in cxGrid1, or the
// entry-reference twin of TDM_REF_ENTREE in cxGrid2), "Tous les mouvements", the print of the list
// through its layouts and the card of the focused row.
class StockReportScreen : public StockAnalysisScreen
{
    Q_OBJECT
public:
    StockReport report() const { return m_report; }
    CostingMode mode() const { return m_mode; }
    data::Dataset& list() const { return dataset(); } // the dataset of the grid shown
    widgets::DatasetGrid* shownGrid() const { return grid(); }

    QLabel* PRODUIT_titre = nullptr;
    QCheckBox* tm = nullptr;
    QPushButton *cxButton2 = nullptr, *cxButton1 = nullptr, *cxButton3 = nullptr;
    widgets::DatasetGrid *cxGrid1 = nullptr, *cxGrid2 = nullptr;

    // The card of the focused row; `byButton` false for a double-click.
    virtual void openCard(bool byButton) = 0;

public slots:
    void tmClick();
    void cxButton1Click(); // "Fiche de stock"
    void VersExcel1Click();

    // What every status and balance screen's description holds: the names, the mode's dataset in
    // its grid, the filter row, the row colours, "Tous les mouvements", "Fiche de stock".
    static widgets::ReportSetup baseSetup(const StockScreenContext& context, StockReport report,
                                          CostingMode mode, const QString& name);

protected:
    StockReportScreen(const StockScreenContext& context, StockReport report, CostingMode mode,
                      widgets::ReportSetup setup, QWidget* parent);
    // Shows `doc` through the context's preview.
    void show(const report::Document& doc);
    // Runs the status/balance print `layout` over the list with `params`; nothing on an empty list.
    void printList(const QString& layout, const std::vector<std::pair<QString, QString>>& params);
    bool hasCurrentRow() const;
    QVariant current(const char* column) const;
    // Shows a card of `kind` on its dataset, opened with `params`.
    void showCard(CardKind kind, const std::vector<std::pair<QString, QVariant>>& params,
                  const QString& title, const QString& depot);

    const StockScreenContext& m_ctx;
    StockReport m_report;
    CostingMode m_mode;
};

class TETAT_STOCK : public StockReportScreen
{
    Q_OBJECT
public:
    TETAT_STOCK(const StockScreenContext& context, QWidget* parent = nullptr);
    QPushButton* mvtbtn;
    void openCard(bool byButton) override;
public slots:
    void Etatdesstockparproduit1Click();
    void Etatdesstockparfamille1Click();
    void mvtbtnClick();
};

class TETAT_STOCK_DEPOT : public StockReportScreen
{
    Q_OBJECT
public:
    TETAT_STOCK_DEPOT(const StockScreenContext& context, QWidget* parent = nullptr);
    void openCard(bool byButton) override;
public slots:
    void Etatdesstock1Click();
};

class TBALANCE_STOCK : public StockReportScreen
{
    Q_OBJECT
public:
    // `oneDepot`: TBALANCE_STOCK_DEPOT.
    TBALANCE_STOCK(const StockScreenContext& context, bool oneDepot, QWidget* parent = nullptr);
    QPushButton* BitBtn1;
    void openCard(bool byButton) override;
public slots:
    void BitBtn1Click(); // "Actualiser"
    void Etatdesstock1Click();

private:
    bool m_oneDepot;
};

// A stock card: the card dataset of its kind and mode, opened by the opener.
class TFICHE_STOCK : public StockAnalysisScreen
{
    Q_OBJECT
public:
    TFICHE_STOCK(const StockScreenContext& context, CardKind kind, CostingMode mode,
                 QWidget* parent = nullptr);
    // The article and the depot shown under the heading (the report screen's own depot box is unused).
    QLabel *PRODUIT, *depot;
    QPushButton *Imprimer, *Fermer;
    widgets::DatasetGrid* cxGrid1;
    data::Dataset& card() const;
public slots:
    void Fichedestock1Click(); // the print
    void VersExcel1Click();

private:
    StockScreenContext m_ctx;
    CardKind m_kind;
    CostingMode m_mode;
};

// The card of one article opened from any stock screen (the hook StockScreenContext::openStockCard):
// depot 0 is every depot; a null `from` is a card up to `to`.
void openStockCard(const StockScreenContext& context, int articleId, int depotId, QDate from, QDate to,
                   QWidget* parent);

} // namespace vorta::stock::ui
