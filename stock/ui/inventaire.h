#pragma once
// "Inventaire": the opening inventory of the fiscal year, one row per article and depot, typed in
// a grid whose quantity, cartons and pallets follow one another; "Valider" dates every row at the
// year's first day and commits, "Annuler" undoes everything since the last commit.
#include "stock/ui/stock_screens.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/screen.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QToolButton;

namespace vorta::widgets {
class FilterRow;
class ListPickDelegate;
class LineCellDelegate;
} // namespace vorta::widgets

namespace vorta::stock::ui {

class TINVENTAIRE : public widgets::Screen
{
    Q_OBJECT
public:
    // `rights`: the user's row of screen 37.
    TINVENTAIRE(const StockScreenContext& context, Rights rights, QWidget* parent = nullptr);
    ~TINVENTAIRE() override;

    QCheckBox* ver = nullptr;                // "Verouiller la saisie"
    QDateEdit* dt = nullptr;                 // "Date inventaire"
    widgets::FilterRow* filterRow = nullptr; // "Cherchez..." over the rows' reference and designation
    widgets::DatasetGrid* INVENTAIRES = nullptr;
    QLabel* footer = nullptr;
    QPushButton* cxButton1 = nullptr; // "Valider"
    QPushButton* cxButton3 = nullptr; // "Annuler"
    QPushButton* cxButton2 = nullptr; // "Imprimer"
    QPushButton* cxButton4 = nullptr; // "Ajouter nouveau article"
    QPushButton* cxButton5 = nullptr; // "Importer"
    QToolButton* navAppend = nullptr;
    QToolButton* navDelete = nullptr;

    // Shown only to a super-administrator, in the costing mode by entry reference, with pallets.
    bool isColumnShown(const QString& caption) const;
    // The grid column of a caption, -1 when there is none.
    int columnOf(const QString& caption) const;

public slots:
    void FormShow() override;
    void cxButton1Click();
    void cxButton3Click();
    void cxButton4Click();
    void cxButton5Click();
    void InventaireClick(); // the print menu's "Inventaire"
    void VersExcelClick();
    void verClick();

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildGrid();
    void applyLock();
    void enterGrid();
    void leaveGrid();
    void refreshFooter();
    bool cellKey(int column, int key);
    void openArticlesFile();

    StockScreenContext m_ctx;
    bool m_closing = false;
    QList<widgets::LineCellDelegate*> m_delegates;
};

} // namespace vorta::stock::ui
