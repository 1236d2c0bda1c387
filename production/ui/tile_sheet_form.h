#pragma once
// The two tile sheet screens: TPROD_PROCES_1 ("Edition fiche de production prèsse"), the press
// sheet with its semi-finished tiles, and TPROD_PROCES_2 ("Edition fiche de production"), the
// polishing sheet with its graded tiles ("Produits finis apèrs ponçage") above the tiles it takes
// from the semi-finished depot ("Produits finis à poncer"). The logic is TileSheetEntry's.
#include "production/tile_production.h"
#include "ui_common/entry_form.h"
#include "ui_common/screen_context.h"

#include <memory>

class QLabel;
class QPushButton;

namespace vorta::widgets {
class DataBinder;
class DatasetGrid;
class DbLineEdit;
class LookupBox;
} // namespace vorta::widgets

namespace vorta::production::ui {

class TileSheetForm : public widgets::EntryForm
{
    Q_OBJECT
public:
    // On the sheet ENTET_ENTREES stands on: the one the list numbered and stored ("Ajouter", `isNew`)
    // or put in edit ("Modifier").
    TileSheetForm(const widgets::ScreenContext& context, int stage, bool isNew, QWidget* parent = nullptr);
    ~TileSheetForm() override;

    TileSheetEntry& entry() { return *m_entry; }
    bool stored() const { return m_stored; }

    widgets::DbLineEdit* DATE = nullptr;
    widgets::DbLineEdit* NUM = nullptr;
    widgets::LookupBox* MAGAZIN_MP = nullptr; // "Dépôt Semi fini"
    widgets::LookupBox* MAGAZIN_PF = nullptr; // "Dépôt Produit Fini" (polishing)
    widgets::LookupBox* EQUIPE = nullptr;     // the crew
    widgets::DatasetGrid* cxGrid2 = nullptr;  // the tiles made
    widgets::DatasetGrid* cxGrid1 = nullptr;  // the tiles taken for polishing
    QPushButton* cxButton1 = nullptr;         // "Valider"
    QPushButton* Annuler = nullptr;

public slots:
    void cxButton1Click();
    void AnnulerClick() { cancelEntry(); }

protected:
    void cancelDocument() override;
    // Delete in a grid (no cell editor open): the focused line deleted after "Confirmer la suppression".
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void deleteLine(widgets::DatasetGrid& grid);
    widgets::DatasetGrid* makeGrid(data::Dataset& lines, const char* name, data::Dataset& grades);
    void gridFocus(QWidget* now);
    void flushAll();

    widgets::ScreenContext m_ctx;
    std::unique_ptr<TileSheetEntry> m_entry;
    widgets::DataBinder* m_headerBinder = nullptr;
    widgets::DataBinder* m_consumptionBinder = nullptr;
    QWidget* m_grids = nullptr;
    widgets::DatasetGrid* m_inGrid = nullptr; // the grid the focus is in
    bool m_stored = false;
};

// TPROD_PROCES_1: the press sheet.
class TPROD_PROCES_1 : public TileSheetForm
{
public:
    TPROD_PROCES_1(const widgets::ScreenContext& context, bool isNew, QWidget* parent = nullptr)
        : TileSheetForm(context, kTilePress, isNew, parent)
    {
    }
};

// TPROD_PROCES_2: the polishing sheet.
class TPROD_PROCES_2 : public TileSheetForm
{
public:
    TPROD_PROCES_2(const widgets::ScreenContext& context, bool isNew, QWidget* parent = nullptr)
        : TileSheetForm(context, kTilePolishing, isNew, parent)
    {
    }
};

// The stage's sheet screen over `parent`, shown through the context's modal runner; true when
// "Valider" stored the sheet.
bool showTileSheet(const widgets::ScreenContext& context, int stage, bool isNew, QWidget* parent = nullptr);

} // namespace vorta::production::ui
