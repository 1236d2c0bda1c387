#pragma once
// Texercices, caption "Liste des exercices": the fiscal-year rows of the current company in the list
// database. Adding, changing or deleting a row changes only the list: no database file is made or
// removed.
#include <QDialog>

class QPushButton;
class QTableView;

namespace vorta {
class TDM;
class UserInteraction;
namespace data {
class DatasetModel;
}
} // namespace vorta

namespace vorta::files {

class Texercices : public QDialog
{
    Q_OBJECT
public:
    Texercices(TDM& dm, UserInteraction& ui, QWidget* parent = nullptr);

    QTableView* grid = nullptr; // "EXERCICE", "NOM BASE DONNEES"
    QPushButton* ajouter = nullptr;
    QPushButton* supprimer = nullptr;
    QPushButton* annuler = nullptr;
    QPushButton* fermer = nullptr;

    void ajouterClick();
    void supprimerClick();
    void annulerClick();
    // "fermer": posts a pending change, commits the list database and closes.
    void fermerClick();

private:
    TDM& m_dm;
    UserInteraction& m_ui;
    vorta::data::DatasetModel* m_model = nullptr;
};

} // namespace vorta::files
