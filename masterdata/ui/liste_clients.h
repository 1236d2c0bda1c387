#pragma once
// "Liste des clients": a read-only pick list of `CLIENTS`; the user moves to a customer and closes.
#include "masterdata/ui/dataset_grid.h"
#include "masterdata/ui/screen.h"

class QPushButton;

namespace vorta::masterdata::ui {

class Tliste_clients : public MasterScreen
{
    Q_OBJECT
public:
    Tliste_clients(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
    ~Tliste_clients() override;
    DatasetGrid* cxGrid1 = nullptr;
    FilterRow* filterRow = nullptr;
    QPushButton* cxButton1 = nullptr; // "Fermer"

public slots:
    void cxButton1Click() { accept(); }
};

} // namespace vorta::masterdata::ui
