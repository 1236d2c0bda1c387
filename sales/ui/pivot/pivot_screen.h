#pragma once
// The cross-tab screens of the sales analysis: customers down, and across either the families of
// the articles invoiced in the period (TETAT_VENTES, grid VENTES) or the statistical articles that
// left the stock, in quantities or in values (Tsorties_clients_produits and
// Tsorties_clients_produits_val, banded grid ETPDBTW: "CLIENTS" over the customer, "PRODUITS" over
// the articles and the total, each summed under its column). The numbered columns of the database's
// answer take the names of the period's families or articles (sales/analysis/pivot_reports.h);
// those left without one are hidden, so a refresh over a period with more of them shows them again.
// Report screens: the base builds their boxes, grid, bands, columns kept in view, sums and buttons;
// each reopening names the columns again.
#include "sales/analysis/pivot_reports.h"
#include "sales/ui/sales_screens.h"
#include "ui_common/report_screen.h"

class QPushButton;

namespace vorta::sales::ui {

struct PivotSetup
{
    enum class Kind { Families, Articles };
    Kind kind = Kind::Families;
    QString objectName; // TETAT_VENTES, Tsorties_clients_produits, Tsorties_clients_produits_val
    QString title;
    QString dataset; // ETAT_VENTES, VENTES_CLIENTS_PRODUITS, VENTES_CLIENTS_PRODUITS_VAL
};

class PivotScreen : public widgets::ReportScreen
{
    Q_OBJECT
public:
    PivotScreen(const SalesScreenContext& context, PivotSetup setup, QWidget* parent = nullptr);

    const PivotSetup& pivotSetup() const { return m_pivot; }

    // The period boxes DU and AU (the base's): shown on the family screen, kept hidden on the
    // article screens. "Actualiser" on the family screen only; "Vers Excel" (EXCEL) on the article
    // screens only, whose "Imprimer" is disabled.
    QPushButton* Actualiser = nullptr;

    void setPeriod(QDate du, QDate au);
    // The captions and visibility the columns were last given.
    const QList<sales::analysis::PivotHeading>& headings() const { return m_headings; }
    // The caption of a field's column; empty when hidden.
    QString shownCaption(const QString& field) const;

public slots:
    // Family screen: asks "Vers rave repport": yes prints the two layouts, no exports the grid.
    void ImprimerClick();
    // Article screens: the grid to a workbook under the company's identity and the period.
    void ExcelClick();

private:
    static widgets::ReportSetup describe(const SalesScreenContext& context, const PivotSetup& setup);
    // After each reopening: the columns named after the period's families or articles.
    void nameColumns();
    void printLayouts();

    PivotSetup m_pivot;
    QList<sales::analysis::PivotHeading> m_headings;
};

} // namespace vorta::sales::ui
