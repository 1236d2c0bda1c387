#pragma once
// TINFO_REGL_FACT: "Informations règlement facture client", the cheque or transfer details of the
// sales document being edited (date, reference, the customer's bank and ours, cashing date). Its
// boxes edit the header directly; nothing is posted here, the document's save stores them.
#include "ui_common/db_widgets.h"
#include "ui_common/screen.h"

class QPushButton;

namespace vorta::sales::ui {

class TINFO_REGL_FACT : public widgets::Screen
{
    Q_OBJECT
public:
    TINFO_REGL_FACT(TDM& dm, UserInteraction& ui, QWidget* parent = nullptr);

    widgets::DbLineEdit* DATE_CHEQUE = nullptr;
    widgets::DbLineEdit* INFO_REGLEMENT = nullptr;
    widgets::DbLineEdit* BANQUE_CLIENT = nullptr;
    widgets::DbLineEdit* NOTRE_BANQUE = nullptr;
    widgets::DbLineEdit* DATE_ECHEANCE = nullptr;
    QPushButton* cxButton1 = nullptr; // "Fermer"

public slots:
    void cxButton1Click();

private:
    widgets::DataBinder* m_binder = nullptr;
};

} // namespace vorta::sales::ui
