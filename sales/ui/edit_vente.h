#pragma once
// TEDIT_VENTE: the entry screen of every kind of sales document. The header boxes are bound to the
// current row of `ENTET_SORTIES` and run their checks when the user leaves them; the line grid over
// `SORTIES` picks articles from the list of articles for sale, checks each column the user leaves and
// shows the totals per VAT rate below it (`PIED_VENTE`). "Valider" saves the document. The logic is
// SalesEntry's (header, grid entry and exit, cancel, save) and SaleLines' (the lines).
#include "sales/entry_settlement.h"
#include "sales/sales_entry.h"
#include "sales/sales_list.h"
#include "sales/ui/sale_lines.h"
#include "sales/ui/sales_screens.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/entry_form.h"

#include <QMap>
#include <memory>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace vorta::widgets {
class LineCellDelegate;
class ListPickDelegate;
class LookupBox;
} // namespace vorta::widgets

namespace vorta::sales::ui {

// Said when a new document whose payment "Règlement" stored is to be given up.
inline constexpr auto kSettledCannotCancel =
    "Le règlement de ce document est enregistré : validez le document.";

class TEDIT_VENTE : public widgets::EntryForm
{
    Q_OBJECT
public:
    // `request`: what the list asks (kind, new document, captions); the list has put the header in
    // insert or edit mode and opened the lines.
    TEDIT_VENTE(const SalesScreenContext& context, const EntryRequest& request, QWidget* parent = nullptr);
    ~TEDIT_VENTE() override;

    int kind() const { return m_request.kind; }
    bool inserted() const { return m_request.inserted; }
    SalesEntry& entry() { return *m_entry; }
    SaleLines& saleLines() { return *m_lines; }
    EntrySettlement& settlement() { return *m_settlement; }
    // Stock by entry reference: the grid shows DETAIL_VENTEREF1, DETAIL_VENTEDESIGNATION1 and
    // REF_ENTREE in place of the plain pickers.
    bool entryReferenceMode() const { return m_entry->entryReference(); }
    // The list the line pickers (and "Liste des produits") work on in the screen's mode.
    data::Dataset& articleList() const { return m_entry->articleList(); }
    widgets::DataBinder* binder() const { return m_binder; }
    // The box bound to a header column (null when none).
    QWidget* box(const QString& column) const;

    QLabel* Label1 = nullptr;   // title
    QLabel* numLabel = nullptr; // "N° Facture"
    widgets::DbLineEdit* NUM_FACT = nullptr;
    widgets::DbLineEdit* date_fact = nullptr;
    widgets::LookupBox* CLIENT = nullptr;
    widgets::LookupBox* CODE_CLIENT = nullptr;
    widgets::LookupBox* DEPOT = nullptr;
    widgets::LookupBox* REGLEMENT = nullptr;
    widgets::DbLineEdit* echeance = nullptr;
    widgets::LookupBox* CLIENT_DEST_CODE = nullptr;
    widgets::LookupBox* CLIENT_DEST_NAME = nullptr;
    widgets::LookupBox* CHAUFFEUR = nullptr;
    widgets::LookupBox* MATRICULE = nullptr;
    widgets::LookupBox* DESTINATIONS = nullptr;
    widgets::LookupBox* CODE_TAP = nullptr;
    widgets::LookupBox* LIB_TAP = nullptr;
    widgets::DbLineEdit* REF_FRANCHISE = nullptr;
    widgets::DbLineEdit* TX_REM = nullptr;
    widgets::DbLineEdit* REMISE = nullptr;
    widgets::DbLineEdit* ENCAISSE = nullptr;
    widgets::DbMemo* cxDBMemo1 = nullptr; // observations
    widgets::DbCheckBox* DETTE = nullptr;
    widgets::DbCheckBox* STOCKER = nullptr;
    widgets::DbCheckBox* Gros = nullptr;
    widgets::DbCheckBox* franchise = nullptr;
    widgets::DbCheckBox* reglee = nullptr;
    widgets::DbCheckBox* cession = nullptr;
    widgets::DbCheckBox* fp = nullptr;
    widgets::DbCheckBox* cxDBCheckBox3 = nullptr; // "Facture classée"
    widgets::DatasetGrid* DETAIL_VENTE = nullptr;
    widgets::DatasetGrid* PIED_FACT = nullptr;
    QLabel* PIED_FACTFooter = nullptr; // the sums of the footer's columns
    // Read-only totals of the header, by column (TOTAL_TTC, TIMBRE, AUTRES_TAXES, FRANCHISE,
    // TOTAL_FACTURE, ECART, SOLDE_ANT).
    QLabel* total(const QString& column) const { return m_totals.value(column); }
    QPushButton* valider = nullptr;
    QPushButton* annuler = nullptr;
    // The previous and next documents of the list, offered when an existing document is changed.
    QPushButton* precedent = nullptr;
    QPushButton* suivant = nullptr;
    QPushButton* cxButton4 = nullptr;  // "Nouv. Produit"
    QPushButton* cxButton3 = nullptr;  // "Liste des produits"
    QPushButton* cxButton7 = nullptr;  // "numéros de séries"
    QPushButton* cxButton6 = nullptr;  // "Règlement"
    QPushButton* cxButton10 = nullptr; // "Infos Règlement"
    QPushButton* cxButton9 = nullptr;  // "Transport"
    QPushButton* cxButton13 = nullptr; // "Produits/client"
    QPushButton* cxButton1 = nullptr;  // "Entête Facture"
    QPushButton* cxButton8 = nullptr;  // "Infos"

    // The grid column of a line field ("QUANTITE") or of a named picker column
    // ("DETAIL_VENTEREF", "DETAIL_VENTEDESIGANTION", "DETAIL_VENTEREF1", "DETAIL_VENTEDESIGNATION1").
    int lineColumn(const QString& name) const;

public slots:
    void FormShow() override;
    void annulerClick();
    void validerClick();
    // Leave this document as "Annuler" does (asking before changes are given up) for the one above
    // (precedent) or below (suivant) it in the list, which the list then opens as "Modifier" does.
    void precedentClick();
    void suivantClick();
    // -1 or 1 when the screen was left by precedent or suivant, 0 otherwise.
    int requestedMove() const { return m_move; }
    // Header boxes, as the user leaves or enters them.
    void DATE_FACTEnter();
    bool DATE_FACTExit();
    bool NUM_FACTExit();
    bool CLIENTExit();
    void DEPOTEnter();
    bool DEPOTExit();
    void MATRICULEExit();
    void CHAUFFEURExit();
    void DESTINATIONSExit();
    void franchiseClick();
    // The line grid.
    bool cxGrid1Enter();
    bool cxGrid1Exit();
    // Closing an article picker of the grid on row `listRow` of its list: "DETAIL_VENTEREF" and
    // "DETAIL_VENTEDESIGANTION" on the list of articles for sale, "DETAIL_VENTEREF1" and
    // "DETAIL_VENTEDESIGNATION1" on the per-reference list.
    bool pickArticle(const QString& picker, int listRow);
    // The focus moved from column `left` to column `entered` of the line being edited.
    void DETAIL_VENTEFocusedItemChanged(const QString& left, const QString& entered);
    // A key in a cell editor of column `field`; true when the screen used it.
    bool DETAIL_VENTEEditKeyDown(const QString& field, int key, Qt::KeyboardModifiers modifiers = {});
    void cxButton4Click();
    void cxButton3Click();
    void cxButton7Click();
    // How the document is paid (edit_vente_settlement.cpp).
    void ENCAISSEExit();
    void regleeClick();
    void cxButton6Click();
    void REGLEMENTEnter();
    bool REGLEMENTExit();
    void cxButton10Click();
    // The dialogs on the current document (edit_vente_dialogs.cpp).
    void cxButton9Click();
    void cxButton13Click();
    void cxButton1Click();
    void cxButton8Click();
    // F1 on a line with an article: its detailed designation. Ctrl: the line's price raised so that
    // the document reaches the total the user asks for.
    void fullDesignation();
    void wantedTotal();

protected:
    // A key pressed in a line cell, before the screen's own handling; true when it is taken.
    virtual bool lineCellKey(const QString& field, int key)
    {
        Q_UNUSED(field);
        Q_UNUSED(key);
        return false;
    }
    void cancelDocument() override;
    QString cannotCancel() const override;
    void closeEntry() override;

private:
    void leaveFor(int move);
    void buildWindow();
    void buildLinesGrid();
    void prepareForKind();
    void focusLineColumn(const QString& name);
    // The article cell a new line starts in: DETAIL_VENTEREF, or DETAIL_VENTEREF1 when that is hidden.
    QString articleCell() const;
    QList<widgets::LineCellDelegate*> delegates() const;
    // The cell editor open in the grid: its text into the field (and the editor closed), or dropped.
    void commitOpenEditor(bool close = true);
    void discardOpenEditor();
    QString columnName(int column) const;
    void refreshTotals();
    void refreshFooterSums();
    // The header's totals from the stored lines (after a line is stored or deleted).
    void refreshDocumentTotals();
    bool pick(MasterList list);
    void buildSettlement(QHBoxLayout* buttons);

    SalesScreenContext m_ctx;
    EntryRequest m_request;
    std::unique_ptr<SalesEntry> m_entry;
    std::unique_ptr<SaleLines> m_lines;
    std::unique_ptr<EntrySettlement> m_settlement;
    widgets::DataBinder* m_binder = nullptr;
    widgets::ListPickDelegate* m_refPicker = nullptr;
    widgets::ListPickDelegate* m_designationPicker = nullptr;
    widgets::ListPickDelegate* m_batchRefPicker = nullptr;         // DETAIL_VENTEREF1
    widgets::ListPickDelegate* m_batchDesignationPicker = nullptr; // DETAIL_VENTEDESIGNATION1
    widgets::LineCellDelegate* m_cells = nullptr;
    QMap<QString, QLabel*> m_totals;
    QStringList m_columnNames;      // grid columns by their names (DETAIL_VENTEREF, QUANTITE...)
    bool m_pickersReadOnly = false; // "Liste des produits" used: the plain pickers stay read-only
    bool m_settingColumn = false;
    bool m_pricesEditable = true; // rights row 42 as FormShow read it
    bool m_emptyListTold = false; // the empty article list was explained (until the list is read again)
    int m_move = 0;
    data::Event<data::Dataset&>::Id m_linePosted = 0, m_lineDeleted = 0;
};

} // namespace vorta::sales::ui
