#pragma once
// "Liste des clients": a read-only pick list of `CLIENTS`; the user moves to a customer and closes.
#include "ui_common/dataset_grid.h"
#include "ui_common/filter_row.h"
#include "ui_common/screen.h"

class QPushButton;

namespace vorta::masterdata::ui {

class Tliste_clients : public widgets::Screen
{
    Q_OBJECT
public:
    Tliste_clients(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
    ~Tliste_clients() override;
    widgets::DatasetGrid* cxGrid1 = nullptr;
    widgets::FilterRow* filterRow = nullptr;
    QPushButton* cxButton1 = nullptr; // "Fermer"

public slots:
    void cxButton1Click() { accept(); }
};

} // namespace vorta::masterdata::ui
