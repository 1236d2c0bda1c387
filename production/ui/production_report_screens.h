#pragma once
// The production report screens: TEX_F_PRODUCTION (the production lines of a period, their consumption
// sheet and "Etat des productions"), Trecap_production (each product against the materials its sheets
// consumed) and TMVT_ENTREE_PRODUCTION (the production entries per article, depot and unit cost). Each is
// a report screen over its query of the data module, opened on its period.
#include "production/ui/production_screens.h"
#include "ui_common/report_screen.h"

#include <QDate>

namespace vorta::production::ui {

class TEX_F_PRODUCTION : public widgets::ReportScreen
{
    Q_OBJECT
public:
    // `batches`: the "N.PREP" column shown, and the consumption sheet printed with "F_P_B".
    TEX_F_PRODUCTION(const ProductionScreenContext& context, const QDate& from, const QDate& to,
                     bool batches = false, QWidget* parent = nullptr);
};

class Trecap_production : public widgets::ReportScreen
{
    Q_OBJECT
public:
    Trecap_production(const ProductionScreenContext& context, const QDate& from, const QDate& to,
                      QWidget* parent = nullptr);
};

class TMVT_ENTREE_PRODUCTION : public widgets::ReportScreen
{
    Q_OBJECT
public:
    TMVT_ENTREE_PRODUCTION(const ProductionScreenContext& context, const QDate& from, const QDate& to,
                           QWidget* parent = nullptr);
};

// The logged-in user's row reloaded: its SUPER_ADM, which alone shows production costs. True without
// a company-file list (tests on the company alone).
bool productionCostsShown(const widgets::ScreenContext& context);

} // namespace vorta::production::ui
