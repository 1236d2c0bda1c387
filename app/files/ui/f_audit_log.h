#pragma once
// TF_AUDIT_LOG, menu "Journal d'audit...": the changes recorded in `AUDIT_LOG` of the open company
// database, searched by period, table, operation, user, key and text.
#include <QDialog>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace vorta {
class TDM;
class Clock;
class UserInteraction;
namespace data {
class Dataset;
class DatasetModel;
} // namespace data
} // namespace vorta

namespace vorta::files {

class TF_AUDIT_LOG : public QDialog
{
    Q_OBJECT
public:
    TF_AUDIT_LOG(TDM& dm, const Clock& clock, UserInteraction& ui, QWidget* parent = nullptr);
    ~TF_AUDIT_LOG() override;

    QDateEdit* DtDu = nullptr;
    QDateEdit* DtAu = nullptr;
    QComboBox* CbTable = nullptr;
    QComboBox* CbOp = nullptr;
    QLineEdit* EdUser = nullptr;
    QLineEdit* EdPk = nullptr;
    QLineEdit* EdTexte = nullptr;
    QPushButton* BtnRechercher = nullptr;
    QPushButton* BtnFermer = nullptr;
    QTableView* grid = nullptr;
    QLabel* footer = nullptr;              // "Lignes = n"
    QPlainTextEdit* MemoChanges = nullptr; // CHANGES of the selected row
    vorta::data::Dataset& query() { return *m_query; }

    void FormCreate();
    void LoadAuditTables();
    void RunAuditSearch();
    void BtnRechercherClick();
    void BtnFermerClick();

private:
    void showChanges();

    TDM& m_dm;
    const Clock& m_clock;
    UserInteraction& m_ui;
    std::unique_ptr<vorta::data::Dataset> m_query;
    vorta::data::DatasetModel* m_model = nullptr;
};

} // namespace vorta::files
