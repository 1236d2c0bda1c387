#pragma once
// The cross-tab screens of the sales analysis: customers down, and across either the families of
// the articles invoiced in the period (TETAT_VENTES, grid VENTES) or the statistical articles that
// left the stock, in quantities or in values (Tsorties_clients_produits and
// Tsorties_clients_produits_val, banded grid ETPDBTW: "CLIENTS" over the customer, "PRODUITS" over
// the articles and the total, each summed under its column). The numbered columns of the database's
// answer take the names of the period's families or articles (sales/analysis/pivot_reports.h);
// those left without one are hidden, so a refresh over a period with more of them shows them again.
#include "sales/analysis/pivot_reports.h"
#include "sales/ui/sales_screens.h"
#include "ui_common/screen.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace vorta::widgets {
class BandedHeader;
class DatasetGrid;
class FrozenColumns;
} // namespace vorta::widgets

namespace vorta::sales::ui {

struct PivotSetup
{
    enum class Kind { Families, Articles };
    Kind kind = Kind::Families;
    QString objectName; // TETAT_VENTES, Tsorties_clients_produits, Tsorties_clients_produits_val
    QString title;
    QString dataset; // ETAT_VENTES, VENTES_CLIENTS_PRODUITS, VENTES_CLIENTS_PRODUITS_VAL
};

class PivotScreen : public widgets::Screen
{
    Q_OBJECT
public:
    PivotScreen(const SalesScreenContext& context, PivotSetup setup, QWidget* parent = nullptr);

    const PivotSetup& setup() const { return m_setup; }
    data::Dataset& dataset() const;
    widgets::DatasetGrid* grid() const { return m_grid; }
    widgets::BandedHeader* bandedHeader() const { return m_header; }
    // The sums under the article columns (article screens only).
    QTableWidget* footer() const { return m_footer; }
    // The customer's columns kept at the grid's left while it scrolls sideways.
    widgets::FrozenColumns* frozenColumns() const { return m_frozen; }

    // The period boxes: shown on the family screen, kept hidden on the article screens.
    QDateEdit* DU = nullptr;
    QDateEdit* AU = nullptr;
    QPushButton* Actualiser = nullptr; // family screen
    QPushButton* IMPRIMER = nullptr;
    QPushButton* EXCEL = nullptr; // article screens
    QPushButton* fermer = nullptr;

    void setPeriod(QDate du, QDate au);
    // The captions and visibility the columns were last given.
    const QList<sales::analysis::PivotHeading>& headings() const { return m_headings; }
    // The caption of a field's column; empty when hidden.
    QString shownCaption(const QString& field) const;
    // The text of the sum under a field's column.
    QString footerText(const QString& field) const;

public slots:
    // Reopens the cross-tab and its headings on the boxes' period; false when it failed.
    bool reload();
    // Family screen: asks "Vers rave repport": yes prints the two layouts, no exports the grid.
    void ImprimerClick();
    // Article screens: the grid to a workbook under the company's identity and the period.
    void ExcelClick();

protected:
    bool enterPressed(QWidget* focus) override;
    void escapePressed() override; // as "Fermer"

private:
    void applyHeadings();
    void refreshFooter();
    QString askWorkbookPath();
    void exportPlain();
    void printLayouts();

    SalesScreenContext m_ctx;
    PivotSetup m_setup;
    widgets::DatasetGrid* m_grid = nullptr;
    widgets::BandedHeader* m_header = nullptr;
    QTableWidget* m_footer = nullptr;
    widgets::FrozenColumns* m_frozen = nullptr;
    widgets::FrozenColumns* m_frozenFooter = nullptr;
    QLabel* m_title = nullptr;
    QList<sales::analysis::PivotHeading> m_headings;
    QStringList m_families; // the family screen's headings, for its prints
};

} // namespace vorta::sales::ui
