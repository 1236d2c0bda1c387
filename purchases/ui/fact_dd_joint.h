#pragma once
// TFACT_DD_JOINT: the invoices of third parties attached to the document being entered (its
// transport, its other charges...), each typed in the boxes above the grid of them all; "Fermer"
// offers to write their sums per kind into the document's charge totals. The logic is
// AttachedInvoices'.
#include "purchases/attached_invoices.h"
#include "purchases/ui/purchase_screens.h"
#include "ui_common/screen.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vorta::widgets {
class DataBinder;
class DatasetGrid;
class DbComboBox;
class LookupBox;
} // namespace vorta::widgets

namespace vorta::purchases::ui {

// What the screen may do with the invoices: `Edit` them and offer their sums to the header on
// "Fermer" (the entry screens), or only `Show` them (the import file list: no button changes
// anything and "Fermer" asks nothing).
enum class AttachedInvoicesUse { Edit, Show };

class TFACT_DD_JOINT : public widgets::Screen
{
    Q_OBJECT
public:
    // `kinds`: what "Nature charge" offers; `title`: the screen's.
    TFACT_DD_JOINT(const PurchaseScreenContext& context, const QStringList& kinds, const QString& title,
                   QWidget* parent = nullptr, AttachedInvoicesUse use = AttachedInvoicesUse::Edit);
    ~TFACT_DD_JOINT() override;

    AttachedInvoices& invoices() { return m_invoices; }

    QLabel* Label1 = nullptr;
    QLineEdit* NUM_FACT = nullptr;
    QLineEdit* DATE_FACT = nullptr;
    widgets::LookupBox* ID_FOURN = nullptr;
    widgets::LookupBox* ID_FOURN_FISCAL = nullptr;
    QLineEdit* MNT_HT = nullptr;
    QLineEdit* TVA = nullptr;
    QLineEdit* TIMBRE = nullptr;
    QLineEdit* TTC = nullptr;
    QLineEdit* CPTE_DEBIT = nullptr;
    QLineEdit* CPTE_TVA = nullptr;
    QLineEdit* CPTE_TBRE = nullptr;
    widgets::DbComboBox* TYPE_FACT = nullptr;
    QLineEdit* MOIS = nullptr;
    QLineEdit* ANNEE = nullptr;
    QCheckBox* REGLEE = nullptr;
    widgets::DatasetGrid* cxGrid1 = nullptr;
    QLabel* footer = nullptr;
    QPushButton* AJOUTER = nullptr;
    QPushButton* VALIDER = nullptr;
    QPushButton* ANNULER = nullptr;
    QPushButton* Supprimer = nullptr;
    QPushButton* FERMER = nullptr;
    QPushButton* edocs = nullptr; // the scanned pages of the current invoice

public slots:
    void AJOUTERClick();
    void VALIDERClick();
    void ANNULERClick();
    void SupprimerClick();
    void FERMERClick();
    // "eDocs": the archive of the current invoice (the invoice being typed is posted first).
    void edocsClick();
    void TYPE_FACTExit();

protected:
    void escapePressed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshFooter();
    void afterChange();

    PurchaseScreenContext m_ctx;
    AttachedInvoicesUse m_use;
    AttachedInvoices m_invoices;
    widgets::DataBinder* m_binder = nullptr;
};

// The invoices attached to the import file the data module's ENTET_ENTREES stands on, every kind
// offered, shown modally over `opener` ("Edition factures jointes dossier importation").
void showImportFileInvoices(widgets::Screen& opener, const PurchaseScreenContext& context,
                            AttachedInvoicesUse use);

} // namespace vorta::purchases::ui
