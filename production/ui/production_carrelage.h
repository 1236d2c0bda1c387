#pragma once
// TPRODUCTION_CARRELAGE ("Fiches de production"): the tile sheets of one stage over a period, the
// press sheets ("Prèsse") or the polishing sheets ("Ponçage"), with their crew; adding, changing,
// deleting (a polishing sheet with its consumption) and the lock column are TileSheetList's, the
// sheets are entered in TPROD_PROCES_1 and TPROD_PROCES_2.
#include "production/tile_production.h"
#include "production/ui/production_screens.h"
#include "ui_common/document_list_screen.h"

#include <memory>

namespace vorta::production::ui {

class TPRODUCTION_CARRELAGE : public widgets::DocumentListScreen
{
    Q_OBJECT
public:
    TPRODUCTION_CARRELAGE(const ProductionScreenContext& context, int stage, Rights rights,
                          QWidget* parent = nullptr);
    ~TPRODUCTION_CARRELAGE() override;

    TileSheetList& list() { return *m_list; }

protected:
    void showEntry(bool isNew) override;

private:
    ProductionScreenContext m_ctx;
    std::unique_ptr<TileSheetList> m_list;
};

} // namespace vorta::production::ui
