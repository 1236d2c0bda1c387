#pragma once
// TEDIT_TRANSFERT ("Edition autres sorties"): the entry screen of a transfer between depots, and
// TINFOS_TRANSFERT ("Infos Transfert"), the transfer's weight and volume. The logic is
// TransferEntry's; the screen holds the boxes, the lines grid of the company's costing mode and the
// buttons.
#include "stock/transfer_entry.h"
#include "stock/ui/stock_screens.h"
#include "ui_common/entry_form.h"

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vorta::widgets {
class DataBinder;
class DatasetGrid;
class ListPickDelegate;
class LookupBox;
} // namespace vorta::widgets

namespace vorta::stock::ui {

class TEDIT_TRANSFERT : public widgets::DocumentEntryForm
{
    Q_OBJECT
public:
    // `isNew`: the list appended the transfer for this stay.
    TEDIT_TRANSFERT(const StockScreenContext& context, bool isNew, QWidget* parent = nullptr);
    ~TEDIT_TRANSFERT() override;

    TransferEntry& entry() { return *m_entry; }

    widgets::LookupBox* DEPOT_1 = nullptr;
    widgets::LookupBox* DEPOT_2 = nullptr;
    QCheckBox* sortiesustock = nullptr;
    QCheckBox* entreeenstock = nullptr;
    QLineEdit* CHAUFFEUR = nullptr;
    QPushButton* chauffeurButton = nullptr;
    QLineEdit* MATRICULE = nullptr;
    QPushButton* matriculeButton = nullptr;
    widgets::DatasetGrid* DETAIL_VENTE = nullptr; // the lines (REF ENTREE shown in entry-reference mode)
    QPushButton* Valider = nullptr;
    QPushButton* Imprimer = nullptr;
    QPushButton* Annuler = nullptr;
    QPushButton* cxButton2 = nullptr; // "Produits"
    QPushButton* cxButton1 = nullptr; // "Infos"

public slots:
    void ValiderClick();
    void ImprimerClick();
    void cxButton2Click();
    void cxButton1Click();

protected:
    void cancelDocument() override;
    void closeEntry() override;

private:
    void buildWindow();
    void linesEntered();
    void cellLeft(int column);
    void refreshFooter();

    StockScreenContext m_ctx;
    std::unique_ptr<TransferEntry> m_entry;
    int m_lastColumn = -1;
};

class TINFOS_TRANSFERT : public widgets::Screen
{
    Q_OBJECT
public:
    TINFOS_TRANSFERT(TDM& dm, UserInteraction& ui, QWidget* parent = nullptr);
    QLabel* poids = nullptr;
    QLabel* cbm = nullptr;
    QPushButton* Fermer = nullptr;
};

} // namespace vorta::stock::ui
