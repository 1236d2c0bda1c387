#pragma once
// "Designation détaillée": the long designation (FULL_DESIGNATION) of the current line of a
// document's lines dataset, opened by F1 in the line grid of the entry screens.
#include "ui_common/db_widgets.h"
#include "ui_common/screen.h"

class QPushButton;

namespace vorta::data {
class Dataset;
}

namespace vorta::widgets {

class TFULL_DESIGNATION : public Screen
{
    Q_OBJECT
public:
    // `lines`: the dataset whose current line is shown (SORTIES, LIGNES_PROFORMA...).
    TFULL_DESIGNATION(TDM& dm, UserInteraction& ui, data::Dataset& lines, QWidget* parent = nullptr);
    DbMemo* FULL_DESIGNATION_VENTE = nullptr;
    QPushButton* Button2 = nullptr; // "Fermer"

public slots:
    void Button2Click();

private:
    DataBinder* m_binder = nullptr;
};

} // namespace vorta::widgets
