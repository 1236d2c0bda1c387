#pragma once
// The small modal dialogs of the sales entry screen, each on the current document of the data
// module: the transport note (TBON_TRANSPORT), the customer's purchases by product
// (TVENTE_CLIENT_PRODUITS), the issuer identity printed on the document (TENTET_FACTURE), the
// detailed designation of a line (TFULL_DESIGNATION) and the wanted total of the document
// (TTTC_FACT). What they change goes straight into the current header or line; the logic is in
// sales/entry_extras.
#include "sales/ui/sales_screens.h"
#include "ui_common/db_widgets.h"
#include "ui_common/full_designation.h"
#include "ui_common/screen.h"

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vorta::widgets {
class DatasetGrid;
class LookupBox;
class TransportForm;
} // namespace vorta::widgets

namespace vorta::sales {
class SalesEntry;
}

namespace vorta::sales::ui {

// "Bon de transport": destination, truck, transporter, driver, quantity, unit price and amount.
class TBON_TRANSPORT : public widgets::Screen
{
    Q_OBJECT
public:
    TBON_TRANSPORT(const SalesScreenContext& context, SalesEntry& entry, QWidget* parent = nullptr);
    ~TBON_TRANSPORT() override;

    widgets::LookupBox* DESTINATION = nullptr;
    QLineEdit* arrive = nullptr; // echo of the destination's arrival
    QLineEdit* puTr = nullptr;   // echo of the destination's transport price
    widgets::LookupBox* CAMION = nullptr;
    QLabel* fournisseur = nullptr; // "Fournisseur de services" (ID_FOUR_TR), read only
    widgets::LookupBox* CHAUFFEUR = nullptr;
    widgets::DbLineEdit* QTE_TR = nullptr;
    widgets::DbLineEdit* PU = nullptr;
    QLabel* MONTANT_TR = nullptr;
    QPushButton* cxButton1 = nullptr; // "Fermer"
    QPushButton* Imprimer = nullptr;  // hidden

public slots:
    void CAMIONExit();
    void DESTINATIONExit();
    void cxButton1Click();

private:
    void refreshEchoes();
    SalesEntry& m_entry;
    widgets::DataBinder* m_binder = nullptr;
    std::unique_ptr<widgets::TransportForm> m_form;
};

// "Ventes Par client/Produits": what the document's customer bought, article by article.
class TVENTE_CLIENT_PRODUITS : public widgets::Screen
{
    Q_OBJECT
public:
    TVENTE_CLIENT_PRODUITS(const SalesScreenContext& context, const QVariant& customer, const QString& name,
                           const QDate& from, const QDate& to, QWidget* parent = nullptr);
    ~TVENTE_CLIENT_PRODUITS() override;

    QLineEdit* DU = nullptr;
    QLineEdit* AU = nullptr;
    QLabel* client = nullptr;
    widgets::DatasetGrid* cxGrid1 = nullptr;
    QLabel* cxGrid1Footer = nullptr;
    QPushButton* IMPRIMER = nullptr;
    QPushButton* cxButton3 = nullptr; // "Fermer"

public slots:
    void DUExit();
    void AUExit();
    void IMPRIMERClick();
    void cxButton3Click();

protected:
    bool enterPressed(QWidget* focus) override;

private:
    void reopen();
    void refreshFooter();
    SalesScreenContext m_ctx;
    QVariant m_customer;
};

// "Entête facture": the issuer identity of the document.
class TENTET_FACTURE : public widgets::Screen
{
    Q_OBJECT
public:
    TENTET_FACTURE(TDM& dm, UserInteraction& ui, QWidget* parent = nullptr);
    widgets::DataBinder* binder() const { return m_binder; }
    QPushButton* Imprimer = nullptr; // "Fermer"

public slots:
    void ImprimerClick();

private:
    widgets::DataBinder* m_binder = nullptr;
};

// "Designation détaillée" serves every entry screen.
using widgets::TFULL_DESIGNATION;

// "TTC Facture": the wanted total, read by the caller once the dialog is closed.
class TTTC_FACT : public widgets::Screen
{
    Q_OBJECT
public:
    TTTC_FACT(TDM& dm, UserInteraction& ui, QWidget* parent = nullptr);
    // The total typed; 0 when nothing (or no number) was typed.
    Money value() const;

    QLineEdit* ttc = nullptr;
    QPushButton* Button1 = nullptr;  // "Fermer"
    QPushButton* cxLabel1 = nullptr; // "X"

public slots:
    void Button1Click();
    void cxLabel1Click();

protected:
    bool enterPressed(QWidget* focus) override;
};

} // namespace vorta::sales::ui
