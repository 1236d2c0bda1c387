#pragma once
// TDU_AU, "Periode": the from/to dates a report or an export runs on, with a depot or a single date
// when the caller makes those boxes visible. It has no cancel: the caller goes on with the dates shown.
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace vorta {
class TDM;
}

namespace vorta::files {

class TDU_AU : public QDialog
{
    Q_OBJECT
public:
    explicit TDU_AU(TDM& dm, QWidget* parent = nullptr);

    QDateEdit* DU = nullptr;
    QLabel* DULabel = nullptr; // "Du"
    QDateEdit* AU = nullptr;
    QComboBox* DEPOT = nullptr; // hidden unless the report needs a depot
    QLabel* DEPOTLabel = nullptr;
    QDateEdit* Le = nullptr; // hidden unless the report needs a single date
    QLabel* LeLabel = nullptr;
    QPushButton* cxButton1 = nullptr; // "Fermer"

    // Shows the depot list, resp. the single date, with its label.
    void showDepot(bool visible);
    void showSingleDate(bool visible);
    // When the depot list is visible: every depot name in the order of the depot dataset, the first
    // selected.
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TDM& m_dm;
};

} // namespace vorta::files
