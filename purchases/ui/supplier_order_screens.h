#pragma once
// The supplier-order screens: TLISTE_BC_F, "Liste  des bons de commandes fournisseurs" (every order of
// the company database, the lock column, the print menu with "L'etat des bons" and "Vers Excel") and
// TEDIT_BC_F, "Edition Bon de commande fournisseur" (the header, the lines, the VAT breakdown and the
// total with stamp duty). The logic is SupplierOrderList's and SupplierOrderEntry's.
#include "core/commands/commands.h"
#include "purchases/supplier_orders.h"
#include "purchases/ui/purchase_screens.h"
#include "ui_common/document_list_screen.h"
#include "ui_common/entry_form.h"

#include <memory>

class QLabel;
class QPushButton;

namespace vorta::documents {
class PrintRun;
}

namespace vorta::widgets {
class DataBinder;
class DatasetGrid;
class DbLineEdit;
class DbMemo;
class LookupBox;
} // namespace vorta::widgets

namespace vorta::purchases::ui {

class TLISTE_BC_F : public widgets::DocumentListScreen
{
    Q_OBJECT
public:
    TLISTE_BC_F(const PurchaseScreenContext& context, Rights rights, QWidget* parent = nullptr);
    ~TLISTE_BC_F() override;

    SupplierOrderList& list() { return *m_list; }
    widgets::DatasetGrid* VENTES = nullptr;

    // What the models of the print menu go to.
    enum class Output { Preview, Printer, Pdf };
    // One model of the print menu ("Bon de commande M_00" ... "M_05") for the focused order (preview)
    // or the selected ones (printer, one PDF file each).
    void printOrder(const QString& layout, Output output);

public slots:
    void Letatdesfactures1Click();

protected:
    void showEntry(bool isNew) override;
    void doubleClicked(int column) override;

private:
    PurchaseScreenContext m_ctx;
    std::unique_ptr<SupplierOrderList> m_list;
    std::unique_ptr<documents::PrintRun> m_printer; // none without a report project
};

class TEDIT_BC_F : public widgets::EntryForm
{
    Q_OBJECT
public:
    TEDIT_BC_F(const PurchaseScreenContext& context, QWidget* parent = nullptr);
    ~TEDIT_BC_F() override;

    SupplierOrderEntry& entry() { return *m_entry; }

    widgets::LookupBox* Fournisseur = nullptr;
    widgets::DbLineEdit* NUM_FACT = nullptr;
    widgets::DbLineEdit* DATE_FACT = nullptr;
    widgets::DbLineEdit* NUM_PROF = nullptr;
    widgets::DbLineEdit* DATE_PROF = nullptr;
    widgets::LookupBox* REGLEMENT = nullptr;
    QLabel* TIMBRE = nullptr;
    QLabel* TOTAL_BCF = nullptr;
    widgets::DbMemo* OBS = nullptr;
    widgets::DatasetGrid* DETAIL_VENTE = nullptr;
    widgets::DatasetGrid* PIED_FACT = nullptr;
    QPushButton* Valider = nullptr;
    QPushButton* Imprimer = nullptr;
    QPushButton* Annuler = nullptr;
    QPushButton* NouvelArticle = nullptr; // "Ajouter un nouveau article"

public slots:
    void FormShow() override;
    void ValiderClick();
    // "Imprimer": the order as it stands, model "BC_F", in the preview.
    void ImprimerClick();
    // "Ajouter un nouveau article": the quick article form (the articles' AJOUTER right), whose
    // article goes into the order's line being edited, kept by a commit.
    void NouvelArticleClick();

protected:
    void cancelDocument() override;

private:
    void buildWindow();
    void gridEnter();
    void gridExit();
    void lastColumnEnter();
    void refreshTotals();

    PurchaseScreenContext m_ctx;
    std::unique_ptr<SupplierOrderEntry> m_entry;
    widgets::DataBinder* m_binder = nullptr;
};

// "Bons de commandes" (rights row 38): the order list, opened over every order.
void registerSupplierOrderCommand(CommandTable& table, std::function<PurchaseScreenContext()> context,
                                  QWidget* parent);

} // namespace vorta::purchases::ui
