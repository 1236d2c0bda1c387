#pragma once
// TCHOIX_DOSSIER: the company files of the logged-in user (`DOSSIERS`), to open one. "Ouvrir", a
// double-click or Enter opens the current row; the dialog stays open when the opening fails.
#include <QDialog>
#include <functional>

class QPushButton;
class QTableView;

namespace vorta {

class TDM;
class UserInteraction;
namespace data {
class DatasetModel;
}

class TCHOIX_DOSSIER : public QDialog
{
    Q_OBJECT
public:
    // `open` opens the company file of the given ID_DOS and tells whether it succeeded.
    TCHOIX_DOSSIER(TDM& dm, UserInteraction& ui, std::function<bool(qint64)> open, QWidget* parent = nullptr);

    QTableView* grid = nullptr;
    QPushButton* Ouvrir = nullptr;
    QPushButton* Fermer = nullptr;

    // Selects the row of a company code; false when the user has no such company file.
    bool selectCode(const QString& code);
    void OuvrirClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDM& m_dm;
    UserInteraction& m_ui;
    std::function<bool(qint64)> m_open;
    data::DatasetModel* m_model = nullptr;
};

} // namespace vorta
