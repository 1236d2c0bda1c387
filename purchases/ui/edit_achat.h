#pragma once
// TEDIT_ACHAT ("Edition facure d'achat", "Edition facture d'avoir sur achat" for a credit note): the
// entry screen of a local purchase or a purchase credit note. The logic is PurchaseEntry's; the
// screen holds the header boxes, the lines grid with its article pickers and the buttons.
#include "purchases/purchase_entry.h"
#include "purchases/ui/purchase_screens.h"
#include "ui_common/entry_form.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vorta::widgets {
class DataBinder;
class DatasetGrid;
class ListPickDelegate;
class LookupBox;
} // namespace vorta::widgets

namespace vorta::purchases::ui {

class TEDIT_ACHAT : public widgets::DocumentEntryForm
{
    Q_OBJECT
public:
    // `isNew`: the list appended the document for this stay.
    TEDIT_ACHAT(const PurchaseScreenContext& context, bool isNew, QWidget* parent = nullptr);
    ~TEDIT_ACHAT() override;

    PurchaseEntry& entry() { return *m_entry; }

    QLineEdit* BR = nullptr; // the reception number, given at "Valider"
    QLineEdit* DATE_SAISIE = nullptr;
    QLineEdit* DATE_ECHEANCE = nullptr;
    widgets::LookupBox* CODE_FOURN = nullptr; // the supplier by its code
    widgets::LookupBox* FOURNISSEUR = nullptr;
    widgets::LookupBox* DEPOT = nullptr;
    widgets::LookupBox* REGLEMENT = nullptr;
    QLineEdit* info_reglement = nullptr;
    widgets::LookupBox* CHAUFFEUR = nullptr;
    QLineEdit* MATRICULE_S = nullptr;
    QLineEdit* TRANSPORT_LOCAL = nullptr;
    QLineEdit* AUTRES = nullptr;
    QCheckBox* STOCKER = nullptr;
    QCheckBox* AJOUTER_DETTES = nullptr;
    QCheckBox* FACTURE = nullptr;
    QCheckBox* REGLEE = nullptr;
    QLineEdit* MOIS = nullptr;
    QLineEdit* ANNEE = nullptr;
    widgets::DatasetGrid* DETAIL_ACHAT = nullptr;
    widgets::DatasetGrid* PIED_FACT = nullptr; // the totals per VAT rate (PIED_ACHAT)
    QLabel* PIED_FACTFooter = nullptr;         // their sums
    QLineEdit* TOTAL_TTC = nullptr;
    QLineEdit* TIMBRE = nullptr;
    QLineEdit* AUTRES_TAXES = nullptr;
    QLineEdit* TX_REM = nullptr;
    QLineEdit* REMISE = nullptr;
    QLineEdit* NET_A_PAYER = nullptr;
    QPushButton* cxButton5 = nullptr; // "Valider"
    QPushButton* ANNULEE = nullptr;   // "Annuler"
    QPushButton* cxButton4 = nullptr; // "Règlement"
    QPushButton* cxButton3 = nullptr; // "Répart. charges"
    QPushButton* cxButton8 = nullptr; // "Recalculer PAMP"
    QPushButton* Button1 = nullptr;   // "Liste de produits"
    QPushButton* cxButton6 = nullptr; // "Ajouter un nouveau article"
    QPushButton* fact_j = nullptr;    // "Factures jointes"
    QPushButton* BitBtn1 = nullptr;   // "Transport"
    QPushButton* cxButton7 = nullptr; // "Gestion des numéros de série"

public slots:
    void cxButton5Click();
    void cxButton4Click();
    void cxButton3Click();
    void cxButton8Click();
    void Button1Click();
    void cxButton6Click();
    void fact_jClick();
    void BitBtn1Click();
    void cxButton7Click();

protected:
    void cancelDocument() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void buildHeader(QVBoxLayout* main);
    void buildLines(QVBoxLayout* main);
    void buildButtons(QVBoxLayout* main);
    void linesEntered();
    void linesLeft();
    void cellLeft(int column);
    void htLeft();
    void linesReread();
    void refreshFooter();
    void refreshVatFooter();

    PurchaseScreenContext m_ctx;
    std::unique_ptr<PurchaseEntry> m_entry;
    widgets::ListPickDelegate* m_namePicker = nullptr;
    bool m_askingLine = false;
};

} // namespace vorta::purchases::ui
