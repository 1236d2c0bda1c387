#pragma once
// TLISTE_TRANSFERT ("Liste  des transferts inter_dépots"): the transfers of a period with the lines
// of the focused one; adding, changing, deleting and locking transfers, their prints, the list's
// print and workbook, and the conversion of a depot's transfers into one delivery note. The logic is
// TransferList's (and TransferConversion's, TransferPrints'); the entry screen is TEDIT_TRANSFERT.
#include "stock/transfer_list.h"
#include "stock/ui/stock_screens.h"
#include "ui_common/document_list_screen.h"

#include <memory>

class QAction;

namespace vorta::stock::ui {

class TLISTE_TRANSFERT : public widgets::DocumentListScreen
{
    Q_OBJECT
public:
    TLISTE_TRANSFERT(const StockScreenContext& context, QWidget* parent = nullptr);
    ~TLISTE_TRANSFERT() override;

    TransferList& list() { return *m_list; }
    widgets::DatasetGrid* VENTES = nullptr; // the transfers

    QAction* Etatsdestransfert1 = nullptr;     // "Etats des transfert"
    QAction* Bondetransfert011 = nullptr;      // "Bon de transfert 01"
    QAction* Bondetransfert021 = nullptr;      // "Bon de transfert 02"
    QAction* SelectionBon011 = nullptr;        // "Imprimer selection" > "Bon de transfert 01"
    QAction* SelectionBon021 = nullptr;        // "Imprimer selection" > "Bon de transfert 02"
    QAction* FacturesSelection1 = nullptr;     // "Factures de session" > "Imprimer selection"
    QAction* FactureUne1 = nullptr;            // "Factures de session" > "Imprimer une facture"
    QAction* Transfererlaselection1 = nullptr; // "Transferer la selection en B.L."
    QAction* versExcel1 = nullptr;             // "vers Excel"
    QAction* InfosTransfert1 = nullptr;        // "Infos Transfert"

public slots:
    void printFocused(int layout);
    void printSelected(int layout);
    void EtatsdestransfertClick();
    void TransfererlaselectionClick();
    void InfosTransfertClick();

protected:
    void showEntry(bool isNew) override;

private:
    void buildWindow();
    QList<int> selectedRows() const;

    StockScreenContext m_ctx;
    std::unique_ptr<TransferList> m_list;
};

} // namespace vorta::stock::ui
