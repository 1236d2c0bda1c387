#pragma once
// "Catalogue des prix": the customers on the left, the current customer's prices on the right;
// the catalogue of another customer can be copied in.
#include "masterdata/own_edits.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/filter_row.h"
#include "ui_common/screen.h"

class QPushButton;
class QMenu;

namespace vorta::masterdata::ui {

class TCATALOGUE : public widgets::Screen
{
    Q_OBJECT
public:
    TCATALOGUE(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
    ~TCATALOGUE() override;

    // Opened from a customers' list taken from a document: the prices are saved on a transaction
    // of their own, "Fermer" and the copy commit it, and what was posted is committed when the
    // screen closes, so that the document's pending lines stay pending.
    void keepApartFromDocument() { m_saves.keepApartFromDocument(); }

    widgets::DatasetGrid* cxGrid1 = nullptr; // customers
    widgets::FilterRow* filterRow = nullptr;
    widgets::DatasetGrid* cxGrid2 = nullptr; // the customer's prices
    QPushButton* navAppend = nullptr;
    QPushButton* navDelete = nullptr;
    QPushButton* navPost = nullptr;
    QPushButton* navCancel = nullptr;
    QPushButton* cxButton1 = nullptr; // "Fermer"
    QPushButton* cxButton2 = nullptr; // "Imprimer"
    QMenu* popup = nullptr;

public slots:
    // Another customer: its catalogue, when the list is the customers' list.
    void cxGrid1DBTableView1FocusedRecordChanged();
    // Copy of another customer's catalogue, picked in the customer pick list.
    void Importer1Click();
    // Saves a pending price, commits keeping the context, closes.
    void cxButton1Click();
    // Prints the customer's catalogue (layout "CATALOGUE") when it has rows.
    void cxButton2Click();

private:
    ListSaves m_saves;
};

} // namespace vorta::masterdata::ui
