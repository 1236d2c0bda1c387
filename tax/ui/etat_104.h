#pragma once
// The état 104 screen: the period ("Du", "Au"), the depot list of the per-depot statement, the grid of
// the customers with the sums of HT and TVA and their number, "Imprimer" (the print or "Vers Excel")
// and "Vérifier NIF DGI". What the buttons do is given by the command that opens it.
#include "tax/etat_104.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;

namespace vorta::tax::ui {

class TETAT_104 : public QDialog
{
    Q_OBJECT
public:
    TETAT_104(Etat104Kind kind, QWidget* parent = nullptr);

    QLabel* heading;
    QDateEdit* DU;
    QDateEdit* AU;
    QLabel* Label_depot;
    QComboBox* depot; // the depots' names; the id of each in its data
    QTableWidget* VENTES;
    QLabel* footer;
    QPushButton* fermerbtn;
    QPushButton* imprimerbtn;
    QPushButton* verifierbtn;

    Etat104Kind kind() const { return m_kind; }
    const std::vector<Etat104Row>& rows() const { return m_rows; }
    qint64 depotId() const;

    // Reads the statement for DU..AU (and the depot) and shows it.
    std::function<std::vector<Etat104Row>(const QDate&, const QDate&, qint64 depot)> load;
    std::function<void()> onPrint, onExcel, onVerify;

    void reload();
    // Disables the controls while the check runs.
    void setBusy(bool busy);

private:
    void showRows(std::vector<Etat104Row> rows);

    Etat104Kind m_kind;
    std::vector<Etat104Row> m_rows;
};

} // namespace vorta::tax::ui
