#pragma once
// TLISTE_VENTES: the list of one kind of sales document (the kind is the screen's tag): the period,
// the sale type and wholesale/retail filters, the documents grid with its filter row and footer, the
// lines of the focused document, the listing of the period's lines, adding, changing, deleting,
// locking, printing and the workbook export. The logic is SalesList's; this screen shows it.
#include "sales/sales_list.h"
#include "sales/ui/sales_screens.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/filter_row.h"
#include "ui_common/screen.h"

#include <memory>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace vorta::sales {
struct PrintMenuEntry;
class SalesPrinter;
} // namespace vorta::sales

namespace vorta::sales::ui {

class TEDIT_VENTE;

class TLISTE_VENTES : public widgets::Screen
{
    Q_OBJECT
public:
    // `rights`: the flags of the list's rights row (the buttons follow them).
    TLISTE_VENTES(const SalesScreenContext& context, int kind, masterdata::Rights rights,
                  QWidget* parent = nullptr);
    ~TLISTE_VENTES() override;

    int kind() const { return m_kind; }
    SalesList& list() { return *m_list; }
    const SalesScreenContext& context() const { return m_ctx; }

    QLabel* Label1 = nullptr; // the title, set by the opening command
    QDateEdit* DU = nullptr;
    QDateEdit* AU = nullptr;
    QComboBox* TP_VENTE = nullptr; // "Type vente"
    QComboBox* gros = nullptr;
    widgets::DatasetGrid* VENTES = nullptr;     // documents
    widgets::FilterRow* VENTESFilter = nullptr; // "Cherchez..."
    QLabel* VENTESFooter = nullptr;
    widgets::DatasetGrid* DETAIL_VENTE = nullptr; // lines of the focused document
    QLabel* DETAIL_VENTEFooter = nullptr;
    widgets::DatasetGrid* cxGridDBTableView1 = nullptr; // lines listing of the period
    widgets::FilterRow* listingFilter = nullptr;
    QLabel* listingFooter = nullptr;
    QPushButton* AJOUTER = nullptr;
    QPushButton* MODIFIER = nullptr;
    QPushButton* SUPPRIMER = nullptr;
    QPushButton* IMPRIMER = nullptr;
    QPushButton* cxButton4 = nullptr; // "Fermer"
    QToolButton* SpeedButton3 = nullptr;
    QMenu* printPopup = nullptr;    // the kind's print menu (none for pick-up notes)
    QMenu* AdvPopupMenu2 = nullptr; // documents grid popup
    QMenu* listingPopup = nullptr;  // the lines listing's popup (AdvPopupMenu2 in every list)
    QList<QAction*> m_classeActions; // "Classée" of both popups: shown when the settings' CLASSE is 1

    // Sets the caption of the number column (the opening command does).
    void setNumberCaption(const QString& caption);
    // Hides a documents column whatever the stored layout says (the kind or the user's rights want it
    // hidden); the stored layout keeps what it had for that column.
    void forceHidden(const QString& field);
    // The columns of the documents grid, by field.
    int documentColumn(const QString& field) const;
    // The entry of the print menu reached by a path of captions, and its action, for tests and menus.
    QAction* printAction(const QStringList& path) const;

public slots:
    void FormShow() override;
    void FormClose();
    void DUExit();
    void AUExit();
    void TP_VENTEClick();
    void grosClick();
    void AJOUTERClick();
    void MODIFIERClick();
    void SUPPRIMERClick();
    void IMPRIMERClick();
    void cxButton4Click();
    // A double click in the documents or the listing grid on `column` (of that grid's model).
    void VENTESDblClick(int column);
    void SpeedButton3Click();
    void AjoutermentionBLN1Click();
    void VersExcel1Click();
    // The grid's current row moved: the lines follow.
    void SOanged();

protected:
    bool enterPressed(QWidget* focus) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int result) override;

private:
    void buildWindow();
    void buildDocumentsGrid();
    void buildLinesGrid();
    void buildListingGrid();
    void buildPrintMenu();
    void fillStatusPopup(QMenu* menu);
    void addPrintEntries(QMenu* menu, const QList<PrintMenuEntry>& entries, const QStringList& path);
    void runPrintEntry(const PrintMenuEntry& entry);
    void applyRights();
    void refreshFooters();
    void showEntry(const EntryRequest& request);
    QList<int> selectedDocumentRows() const;
    QString layoutFile() const;
    QStringList documentFields() const;
    bool isSuperAdmin();
    void afterDocumentsChanged();

    SalesScreenContext m_ctx;
    int m_kind;
    std::unique_ptr<SalesList> m_list;
    std::unique_ptr<SalesPrinter> m_printer;
    std::vector<data::FilterCondition> m_documentFilter;
    std::vector<data::FilterCondition> m_listingFilter;
    QHash<QString, QAction*> m_printActions; // by caption path joined with "/"
    bool m_inEntry = false;
    bool m_closed = false;
    std::optional<bool> m_superAdmin;
    QStringList m_forcedHidden;
    QHash<QString, QString> m_storedForced; // their stored layout values, put back on close
};

} // namespace vorta::sales::ui
