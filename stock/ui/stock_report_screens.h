#pragma once
// The stock report screens: the stock status at a date (TETAT_STOCK, with its print choice TQTE_VALEUR
// and its movement list Tstk_mvt), the status of one depot (TETAT_STOCK_DEPOT), the balances over a
// period (TBALANCE_STOCK, TBALANCE_STOCK_DEPOT) and the stock cards (TFICHE_STOCK and its depot and
// period forms). Each report screen holds one grid per costing mode in the same place (cxGrid1 on the
// average-cost dataset of TDM, cxGrid2 on the entry-reference twin of TDM_REF_ENTREE) and shows the
// one of the company's mode; its datasets belong to the data modules and are opened by the command.
#include "stock/stock_reports.h"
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
class Tstk_mvt : public widgets::Screen
{
    Q_OBJECT
public:
    Tstk_mvt(const StockScreenContext& context, QWidget* parent = nullptr);
    widgets::DatasetGrid* cxGrid1;
    QPushButton *Imprimer, *Fermer;

private:
    StockScreenContext m_ctx;
};

// What the report screens share: the two grids, the filter row under the grid shown, "Tous les
// mouvements", the buttons, the print menu, "Vers Excel" and the card of the focused row.
class StockReportScreen : public widgets::Screen
{
    Q_OBJECT
public:
    StockReportScreen(const StockScreenContext& context, StockReport report, const QString& name, QWidget* parent);

    StockReport report() const { return m_report; }
    CostingMode mode() const { return m_mode; }
    data::Dataset& list() const; // the dataset of the grid shown
    widgets::DatasetGrid* shownGrid() const;

    QLabel* PRODUIT_titre;
    QCheckBox* tm;
    QPushButton *cxButton2, *cxButton1, *cxButton3;
    QMenu* printMenu;
    widgets::DatasetGrid *cxGrid1 = nullptr, *cxGrid2 = nullptr;

public slots:
    void tmClick();
    void cxButton1Click(); // "Fiche de stock"
    void VersExcel1Click();

protected:
    // The parameters the list is opened with, from the screen's boxes.
    virtual std::vector<std::pair<QString, QVariant>> listParams() const = 0;
    // The card of the focused row; `byButton` false for a double-click.
    virtual void openCard(bool byButton) = 0;
    void reload(); // the list reopened with the boxes' values, under the wait box
    void buildGrids(const QList<widgets::GridColumn>& average, const QList<widgets::GridColumn>& byReference,
                    const QStringList& quantityColumns);
    void addButtonsRow(QLayout* layout, QPushButton* extra = nullptr);
    // Shows `doc` through the context's preview.
    void show(const report::Document& doc);
    // Runs the status/balance print `layout` over the list with `params`; nothing on an empty list.
    void printList(const QString& layout, const std::vector<std::pair<QString, QString>>& params);
    bool hasCurrentRow() const;
    QVariant current(const char* column) const;
    // Shows a card of `kind` on its dataset, opened with `params`.
    void showCard(CardKind kind, const std::vector<std::pair<QString, QVariant>>& params, const QString& title,
                  const QString& depot);

    StockScreenContext m_ctx;
    StockReport m_report;
    CostingMode m_mode;
    bool m_superAdmin = false;
    widgets::FilterRow *m_filter1 = nullptr, *m_filter2 = nullptr;
};

class TETAT_STOCK : public StockReportScreen
{
    Q_OBJECT
public:
    TETAT_STOCK(const StockScreenContext& context, QWidget* parent = nullptr);
    QDateEdit* D;
    QDoubleSpinBox* decimal;
    QPushButton* mvtbtn;
public slots:
    void FormShow() override;
    void DKeyPress(); // Enter in the date box
    void decimalExit();
    void Etatdesstockparproduit1Click();
    void Etatdesstockparfamille1Click();
    void mvtbtnClick();

protected:
    std::vector<std::pair<QString, QVariant>> listParams() const override;
    void openCard(bool byButton) override;
    bool enterPressed(QWidget* focus) override;
};

class TETAT_STOCK_DEPOT : public StockReportScreen
{
    Q_OBJECT
public:
    TETAT_STOCK_DEPOT(const StockScreenContext& context, QWidget* parent = nullptr);
    QComboBox* depot;
    QDateEdit* D;
public slots:
    void FormShow() override;
    void depotChange();
    void DKeyPress();
    void Etatdesstock1Click();

protected:
    std::vector<std::pair<QString, QVariant>> listParams() const override;
    void openCard(bool byButton) override;
    bool enterPressed(QWidget* focus) override;
    QVariant depotId() const;
    QDate m_listDate; // the date the list was computed for
};

class TBALANCE_STOCK : public StockReportScreen
{
    Q_OBJECT
public:
    // `oneDepot`: TBALANCE_STOCK_DEPOT.
    TBALANCE_STOCK(const StockScreenContext& context, bool oneDepot, QWidget* parent = nullptr);
    QDateEdit *DU, *AU;
    QComboBox* depot = nullptr;
    QPushButton* BitBtn1;
public slots:
    void FormShow() override;
    void BitBtn1Click(); // "Actualiser"
    void Etatdesstock1Click();

protected:
    std::vector<std::pair<QString, QVariant>> listParams() const override;
    void openCard(bool byButton) override;
    bool enterPressed(QWidget* focus) override;
    QVariant depotId() const;
};

// A stock card: the card dataset of its kind and mode, opened by the opener.
class TFICHE_STOCK : public widgets::Screen
{
    Q_OBJECT
public:
    TFICHE_STOCK(const StockScreenContext& context, CardKind kind, CostingMode mode, QWidget* parent = nullptr);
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
