#pragma once
// TUSER_DOSSIER, heading "Liste des dossiers autorisés": the company files one user may open.
#include <QDialog>

class QComboBox;
class QPushButton;
class QTableWidget;

namespace vorta {

class TDM;
class UserAdmin;
class UserInteraction;

class TUSER_DOSSIER : public QDialog
{
    Q_OBJECT
public:
    TUSER_DOSSIER(TDM& dm, UserAdmin& users, UserInteraction& ui, qint64 userId, QWidget* parent = nullptr);
    ~TUSER_DOSSIER() override;

    QTableWidget* grid = nullptr;     // columns "CODE", "DOSSIERS"
    QComboBox* dossier = nullptr;     // a company file to add
    QPushButton* ajouter = nullptr;   // adds the chosen company file
    QPushButton* retirer = nullptr;   // removes the selected row
    QPushButton* cxButton1 = nullptr; // "Ajouter Tous les dossiers"
    QPushButton* cxLabel1 = nullptr;  // "X": closes

    void ajouterClick();
    void retirerClick();
    void cxButton1Click();
    void cxLabel1Click();

private:
    void fill();

    TDM& m_dm;
    UserAdmin& m_users;
    UserInteraction& m_ui;
    qint64 m_userId;
};

} // namespace vorta
