#pragma once
// The purchases of services: the list TLISTE_ACHAT_PRESTATIONS ("Liste  des achats de services et de
// prestations": the kind-5 entry headers of a period with their amounts and settled state, "Le bon de
// reception" and "Vers Excel") and the entry TEDIT_ACHAT_PRESTATION ("Edition achat prestation et
// service"). The logic is ServicePurchaseList's and ServicePurchaseEntry's.
#include "treasury/service_purchases.h"
#include "treasury/ui/treasury_commands.h"
#include "treasury/ui/treasury_screens.h"
#include "ui_common/document_list_screen.h"
#include "ui_common/entry_form.h"

#include <memory>

class QAction;
class QPushButton;

namespace vorta::widgets {
class DataBinder;
class DbCheckBox;
class DbLineEdit;
class DbMemo;
class LookupBox;
} // namespace vorta::widgets

namespace vorta::treasury::ui {

class TLISTE_ACHAT_PRESTATIONS : public widgets::DocumentListScreen
{
    Q_OBJECT
public:
    TLISTE_ACHAT_PRESTATIONS(const TreasuryScreenContext& context, Rights rights, QWidget* parent = nullptr);
    ~TLISTE_ACHAT_PRESTATIONS() override;

    ServicePurchaseList& list() { return *m_list; }
    widgets::DatasetGrid* ACHATS = nullptr;
    QAction* Lebondereception1 = nullptr; // "Le bon de reception"

protected:
    void showEntry(bool isNew) override;

private:
    void printReceipt();

    TreasuryScreenContext m_ctx;
    std::unique_ptr<ServicePurchaseList> m_list;
};

class TEDIT_ACHAT_PRESTATION : public widgets::EntryForm
{
    Q_OBJECT
public:
    explicit TEDIT_ACHAT_PRESTATION(const TreasuryScreenContext& context, QWidget* parent = nullptr);
    ~TEDIT_ACHAT_PRESTATION() override;

    ServicePurchaseEntry& entry() { return m_entry; }

    widgets::DbLineEdit* BR = nullptr; // "N°", drawn at "Valider"
    widgets::DbLineEdit* NUM_FACT = nullptr;
    widgets::DbLineEdit* DATE_FACT = nullptr;
    widgets::DbLineEdit* DATE_ECHEANCE = nullptr;
    widgets::LookupBox* Fournisseur = nullptr;
    widgets::DbLineEdit* LIBELLE = nullptr; // "Objet"
    widgets::DbMemo* PRESTATIONS = nullptr;
    widgets::LookupBox* CPTE_FAM_DEP = nullptr;
    widgets::LookupBox* FAM_DEP = nullptr;
    widgets::DbLineEdit* CPTE_PRESTATION = nullptr;
    widgets::DbLineEdit* MONTANT_HT = nullptr;
    widgets::DbLineEdit* MONTANT_TVA = nullptr;
    widgets::DbLineEdit* MONTANT_TIMBRE = nullptr;
    widgets::DbLineEdit* REMISE = nullptr;
    widgets::DbLineEdit* AUTRES_TAXES = nullptr;
    widgets::DbLineEdit* MONTANT = nullptr;     // T.T.C., read-only
    widgets::DbLineEdit* NET_A_PAYER = nullptr; // "TOTAL FACTURE", read-only
    widgets::LookupBox* REGLEMENT = nullptr;
    widgets::DbLineEdit* info_reglement = nullptr;
    widgets::DbCheckBox* DETTE = nullptr;
    widgets::DbLineEdit* MOIS = nullptr;
    widgets::DbLineEdit* ANNEE = nullptr;
    QPushButton* VALIDER = nullptr;
    QPushButton* ANNULER = nullptr;

public slots:
    void VALIDERClick();
    void ANNULERClick() { cancelEntry(); }
    void FormShow() override;

protected:
    void cancelDocument() override;

private:
    // After a box wrote its field: the screen's own step, then the boxes show what the rules wrote.
    void after(const std::function<void()>& step);

    TreasuryScreenContext m_ctx;
    ServicePurchaseEntry m_entry;
    widgets::DataBinder* m_binder = nullptr;
};

// "Services et prestations", behind the right to open local purchases.
void registerServicePurchaseCommands(CommandTable& table, const TreasuryCommandDeps& deps);

} // namespace vorta::treasury::ui
