#pragma once
// Treasury accounts list (`COMPTES`): "Liste des comptes trésorerie".
#include "masterdata/ui/reference_list.h"

namespace vorta::masterdata::ui {

class TCOMPTES : public ReferenceListScreen
{
    Q_OBJECT
public:
    TCOMPTES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
    QPushButton* cxButton1 = nullptr; // "Fermer"
    QPushButton* cxButton2 = nullptr; // "Supprimer"

public slots:
    void cxButton1Click() { cxLabel1Click(); }
    void cxButton2Click();
    // A cell edit ended with Enter: in "SOLDE INI" the row is saved and a new one offered.
    void cxGrid1DBTableView1EditKeyDown(const QString& field);
};

} // namespace vorta::masterdata::ui
