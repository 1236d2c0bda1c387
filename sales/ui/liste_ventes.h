#pragma once
// TLISTE_VENTES: the list of one kind of sales document (the kind is the screen's tag): the period,
// the sale type and wholesale/retail filters, the documents grid with its filter row and footer, the
// lines of the focused document, the listing of the period's lines, adding, changing, deleting,
// locking, printing and the workbook export. The logic is SalesList's; this screen shows it on the
// window every document list has (widgets::DocumentListScreen).
#include "sales/sales_list.h"
#include "sales/ui/sales_screens.h"
#include "ui_common/document_list_screen.h"

#include <memory>
#include <optional>

class QComboBox;
class QMenu;
class QPushButton;
class QToolButton;

namespace vorta::sales {
enum class ListAction;
struct NotesMerge;
struct PrintCommand;
struct PrintMenu;
struct PrintMenuEntry;
class SalesPrinter;
} // namespace vorta::sales
namespace vorta::report {
class Document;
}

namespace vorta::sales::ui {

class TEDIT_VENTE;

// A sales document laid out for the preview, shown as the sales screens show it: through the
// context's preview, else the output options (preview, printer, or a PDF file first named `pdfName`).
void showSalesDocument(const SalesScreenContext& context, widgets::Screen& screen,
                       const report::Document& document, const QString& pdfName);

class TLISTE_VENTES : public widgets::DocumentListScreen
{
    Q_OBJECT
public:
    // A command of the documents grid's popup: its caption, its action's name and its handler.
    struct PopupCommand
    {
        QString caption;
        QString name;
        void (TLISTE_VENTES::*run)() = nullptr;
    };
    // What a list built on this one has of its own, fixed when the window is built.
    struct Shape
    {
        // The commands of the documents grid's popup and of the lines listing's, in this order; none:
        // the sales list's own, by kind.
        std::optional<QList<PopupCommand>> popup;
        // The documents grid's layout read from and stored in the lists' ini file.
        bool keepsLayout = true;
        const documents::DocumentSchema* schema = nullptr; // of its documents (SalesListOptions::schema)
        // How "Transferer en factures" makes its invoice; null: salesListMerge().
        const NotesMerge* merge = nullptr;
        // The quarry-sale button and the delivery notes' weighing tickets (addWeighingButtons).
        bool weighing = true;
        // The documents grid's columns kept, by their fields, in the sales list's order; empty: all.
        QStringList documentFields;
    };

    // `rights`: the flags of the list's rights row (the buttons follow them).
    TLISTE_VENTES(const SalesScreenContext& context, int kind, Rights rights, QWidget* parent = nullptr);
    ~TLISTE_VENTES() override;

    int kind() const { return m_kind; }
    SalesList& list() { return *m_list; }
    const SalesScreenContext& context() const { return m_ctx; }

    QComboBox* TP_VENTE = nullptr; // "Type vente"
    QComboBox* gros = nullptr;
    // The grids of the base window, by their names in this list.
    widgets::DatasetGrid* VENTES = nullptr; // documents
    widgets::FilterRow* VENTESFilter = nullptr;
    QLabel* VENTESFooter = nullptr;
    widgets::DatasetGrid* DETAIL_VENTE = nullptr; // lines of the focused document
    QLabel* DETAIL_VENTEFooter = nullptr;
    widgets::DatasetGrid* cxGridDBTableView1 = nullptr; // lines listing of the period
    widgets::FilterRow* listingFilter = nullptr;
    QLabel* listingFooter = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QPushButton* imp_bon = nullptr;    // weighing ticket, half page (delivery notes)
    QPushButton* imp_bon_a4 = nullptr; // weighing ticket, A4 (delivery notes)
    QToolButton* BPESEE = nullptr;     // the quarry-sale window
    QMenu* AdvPopupMenu2 = nullptr;    // documents grid popup
    QMenu* listingPopup = nullptr;     // the lines listing's popup (AdvPopupMenu2 in every list)
    QList<QAction*> m_classeActions;   // "Classée" of both popups: shown when the settings' CLASSE is 1

public slots:
    void FormShow() override;
    void TP_VENTEClick();
    void grosClick();
    // A double click in the documents or the listing grid on `column` (of that grid's model).
    void VENTESDblClick(int column);
    void SpeedButton3Click();
    void AjoutermentionBLN1Click();
    // The status, conversion and cash-settlement commands of the popup (liste_ventes_popup.cpp).
    void Classe1Click();
    void Rgle1Click();
    void ransfererenfactures1Click();
    void ransfertenavoir1Click();
    void ransfererenretour1Click();
    void Rglerlesfacturesenspce1Click();
    // The grid's current row moved: the lines follow.
    void SOanged();

protected:
    TLISTE_VENTES(const SalesScreenContext& context, int kind, Rights rights, Shape shape, QWidget* parent);

    void periodChanged(const QDate& from, const QDate& to) override;
    void filterChanged(const std::vector<data::FilterCondition>& conditions) override;
    void addDocument() override;
    void modifyDocument() override;
    void removeDocument() override;
    void doubleClicked(int column) override;
    void focusedRowChanged() override;
    void print() override;
    const QTableView& exportedGrid() const override;
    void closeList() override;
    void refreshFooters() override;
    // The entry screen "Ajouter" and "Modifier" show on the list's current header.
    virtual std::unique_ptr<TEDIT_VENTE> makeEntry(const EntryRequest& request);

private:
    void buildWindow();
    void addFilters();
    void addListing();
    void fillStatusPopup(QMenu* menu);
    void fillPopup(QMenu* menu, const QList<PopupCommand>& commands);
    QList<PrintEntry> printEntries(const QList<PrintMenuEntry>& entries);
    // The print menu of the list's kind: the sales list's, or the lot sales list's on a lot context.
    std::optional<PrintMenu> listPrintMenu() const;
    // The entries shown only to a super-administrator, marked for FormShow.
    void markSuperAdminEntries(const QList<PrintMenuEntry>& entries, const QStringList& path);
    void runPrintEntry(const PrintMenuEntry& entry);
    // The command as the list prints it now (liste_ventes_prints.cpp): its lines-view twin while the
    // lines view is shown, with the number and date the user typed when it asks them; empty when it
    // prints nothing (no layout in this view, no document, no lines).
    std::optional<PrintCommand> commandAsAsked(const PrintCommand& command);
    // The delivery-note list's weighing tickets (imp_bon, imp_bon_a4) and the quarry-sale button
    // (BPESEE), disabled when the context gives no quarry sale.
    void addWeighingButtons();
    void printWeighingTicket(const QString& layout);
    // The small screens of the print menu (liste_ventes_dialogs.cpp): the weights and volumes of the
    // current document and the recaps per VAT rate.
    void runListDialog(ListAction action);
    void showEntry(const EntryRequest& request);
    void afterPopupCommand();
    bool isSuperAdmin();

    SalesScreenContext m_ctx;
    int m_kind;
    Shape m_shape;
    std::unique_ptr<SalesList> m_list;
    std::unique_ptr<SalesPrinter> m_printer;
    std::vector<data::FilterCondition> m_listingFilter;
    std::optional<bool> m_superAdmin;
};

} // namespace vorta::sales::ui
