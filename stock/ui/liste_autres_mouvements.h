#pragma once
// TLISTE_AUTRES_SORTIES ("Liste bons de sorties") and TLISTE_AUTRES_ENTREES ("Liste bons d'entrée"):
// the documents of kind 10 of a period with their lines, adding, changing, deleting and the lock
// column (the logic of OtherExitList and OtherEntryList), the vouchers and period lists of
// "Imprimer" and "Vers Excel". The other-exit list adds the depot choice of "Sorties détails " and
// "Détails", the whole-year detail of the other-exit lines.
#include "documents/document_kind.h"
#include "stock/other_entries.h"
#include "stock/other_exits.h"
#include "stock/other_movement_prints.h"
#include "stock/ui/stock_screens.h"
#include "ui_common/document_list_screen.h"
#include "ui_common/report_screen.h"

#include <memory>

class QComboBox;
class QPushButton;

namespace vorta::stock::ui {

// What the two lists share: the screen's context, the list's hooks, the first part of their setup
// and their prints (a voucher of the focused document, a list of the period).
class OtherMovementListScreen : public widgets::DocumentListScreen
{
    Q_OBJECT
protected:
    // Makes the queries of the other movements ready; the subclass then makes its list and gives it.
    OtherMovementListScreen(const StockScreenContext& context, Rights rights, const QString& name,
                            QWidget* parent);
    ~OtherMovementListScreen() override;

    // The grid filter row of these lists filters nothing.
    void setList(documents::DocumentList& list) { setDocumentList(list, false); }
    // The title of `kind`, the list's period and documents, where "Vers Excel" writes and opens.
    Setup listSetup(const documents::DocumentKind& kind) const;

    void printVoucher(MovementFamily family, const QString& layout);
    void printPeriodList(const QString& layout, const QString& dataset, const QVariant& depot,
                         bool skipWhenEmpty);

    StockScreenContext m_ctx;
};

class TLISTE_AUTRES_SORTIES : public OtherMovementListScreen
{
    Q_OBJECT
public:
    TLISTE_AUTRES_SORTIES(const StockScreenContext& context, Rights rights, QWidget* parent = nullptr);
    ~TLISTE_AUTRES_SORTIES() override;

    OtherExitList& list() { return *m_list; }
    QComboBox* depot = nullptr;
    QPushButton* cxButton1 = nullptr; // "Détails"

public slots:
    void cxButton1Click();

protected:
    void showEntry(bool isNew) override;

private:
    std::unique_ptr<OtherExitList> m_list;
};

class TLISTE_AUTRES_ENTREES : public OtherMovementListScreen
{
    Q_OBJECT
public:
    TLISTE_AUTRES_ENTREES(const StockScreenContext& context, Rights rights, QWidget* parent = nullptr);
    ~TLISTE_AUTRES_ENTREES() override;

    OtherEntryList& list() { return *m_list; }

protected:
    void showEntry(bool isNew) override;

private:
    std::unique_ptr<OtherEntryList> m_list;
};

// TLISTE_VENTES_PRODUITS_CLIENTS as the other-exit list opens it: the other-exit lines of the period
// (`LISTE_AUTRES_SORTIES`, reopened when either date is left), with their count and sums on a line
// under them, and "Imprimer" asking "Vers Excel" before the grid goes to a workbook. A report screen.
class TLISTE_VENTES_PRODUITS_CLIENTS : public widgets::ReportScreen
{
    Q_OBJECT
public:
    TLISTE_VENTES_PRODUITS_CLIENTS(const StockScreenContext& context, const QDate& from, const QDate& to,
                                   QWidget* parent = nullptr);
    ~TLISTE_VENTES_PRODUITS_CLIENTS() override;

    // The period boxes are the base's DU and AU, the count and sums line its textFooter().
    widgets::DatasetGrid* cxGrid2 = nullptr;
    QPushButton* Imprimer = nullptr;

public slots:
    void periodExit();
    void ImprimerClick();
};

} // namespace vorta::stock::ui
