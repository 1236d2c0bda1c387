#pragma once
// TEDITION_D10 ("Edition importation"): the entry screen of one import file, its customs-declaration
// header, its lines grid with the landed costs and its buttons. The logic is ImportFileEntry's; the
// screen spreads a line's charges as the user leaves its quantity or unit price.
#include "purchases/import_file.h"
#include "purchases/ui/purchase_screens.h"
#include "ui_common/entry_form.h"

#include <memory>

class QCheckBox;
class QAction;
class QLabel;
class QMenu;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace vorta::widgets {
class DatasetGrid;
class ListPickDelegate;
class LookupBox;
} // namespace vorta::widgets

namespace vorta::purchases::ui {

class TEDITION_D10 : public widgets::DocumentEntryForm
{
    Q_OBJECT
public:
    // `isNew`: the opener appended the header for this stay.
    TEDITION_D10(const PurchaseScreenContext& context, bool isNew, QWidget* parent = nullptr);
    ~TEDITION_D10() override;

    ImportFileEntry& entry() { return *m_entry; }

    QLineEdit* NDOS = nullptr;
    QLineEdit* DTDOS = nullptr;
    QLineEdit* ND10 = nullptr;
    QLineEdit* DTD10 = nullptr;
    QLineEdit* NLC = nullptr;
    QLineEdit* DTLC = nullptr;
    QLineEdit* NFACT = nullptr;
    QLineEdit* DTFACT = nullptr;
    QLineEdit* DATE_ECHEANCE = nullptr;
    widgets::LookupBox* DEVISE = nullptr;
    QLineEdit* TXCHANGE = nullptr;
    widgets::LookupBox* FOURNISSEUR = nullptr;
    QLineEdit* MNTFACT = nullptr;
    QLineEdit* FRET = nullptr;
    QLineEdit* FREDA = nullptr;
    QLineEdit* CVDA = nullptr; // read-only
    QLineEdit* CVD10 = nullptr;
    QLineEdit* TDD = nullptr;
    QCheckBox* repartir = nullptr;
    QLineEdit* TRANSP = nullptr;
    QLineEdit* TTRANSIT = nullptr;
    QLineEdit* TAUTRES = nullptr;
    QLineEdit* PRECOMPTE_DEPOT = nullptr;
    QLineEdit* CBM = nullptr;
    QLineEdit* autres_charges = nullptr;
    QLineEdit* cxDBLabel1 = nullptr; // "Total D10 en D.A.", read-only
    QLineEdit* DATE_SAISIE = nullptr;
    QTabWidget* tabs = nullptr;
    widgets::LookupBox* DEPOT = nullptr;
    QCheckBox* STOCKER = nullptr;
    QCheckBox* DETTE = nullptr;
    QCheckBox* FONCTIONNEMENT = nullptr;
    QLineEdit* TOTAL_TVA = nullptr;
    QLineEdit* MOIS = nullptr;
    QLineEdit* ANNEE = nullptr;
    QCheckBox* cxDBCheckBox3 = nullptr; // "Investissement"
    widgets::DatasetGrid* DETAILD10 = nullptr;
    QPushButton* cxButton5 = nullptr;      // "Valider"
    QPushButton* ANNULEE = nullptr;        // "Annuler"
    QPushButton* cxButton3 = nullptr;      // "Répartir les frais d'approches"
    QPushButton* fact_j = nullptr;         // "Factures jointes"
    QPushButton* cxButton8 = nullptr;      // "Recalculer PAMP et consommation"
    QPushButton* ref_entree_btn = nullptr; // "Actualiser Ref. entrée"
    QPushButton* cxButton7 = nullptr;      // "N° Séries"
    QPushButton* cxButton6 = nullptr;      // "Nouveau article"
    QPushButton* cxButton1 = nullptr;      // "Liste des articles"
    QPushButton* cxButton9 = nullptr;      // "Vers Excel"
    QPushButton* cxButton2 = nullptr;      // "Imprimer", its menu below
    QMenu* printMenu = nullptr;
    QAction* standardReception = nullptr; // "Bon de reception standard"
    QAction* detailedReception = nullptr; // "Bon de reception détaillé"

public slots:
    void cxButton5Click();
    void cxButton3Click();
    void fact_jClick();
    void cxButton8Click();
    void ref_entree_btnClick();
    void cxButton7Click();
    void cxButton6Click();
    void cxButton9Click();
    // The file's reception note in `layout` ("BRDD", "BON_RECEPTION_DD") shown in the preview.
    void printReception(const QString& layout);

protected:
    void cancelDocument() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader(QVBoxLayout* main);
    void buildLines(QVBoxLayout* lines);
    void buildButtons(QVBoxLayout* main);
    void linesEntered();
    void linesLeft();
    void cellLeft(int column);
    void refreshFooter();

    PurchaseScreenContext m_ctx;
    std::unique_ptr<ImportFileEntry> m_entry;
    widgets::ListPickDelegate* m_namePicker = nullptr;
};

} // namespace vorta::purchases::ui
