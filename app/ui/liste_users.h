#pragma once
// TLISTE_USERS, caption "Liste des utilisateurs": the users of the installation with their rights and
// company files. Opened for super-administrators only, with `USERS` open.
#include "core/commands/login_state.h"

#include <QDialog>

class QPushButton;
class QTableView;

namespace vorta {

class TDM;
class DialogRunner;
class LoginService;
class UserAdmin;
class UserInteraction;
namespace data {
class DatasetModel;
}

class TLISTE_USERS : public QDialog
{
    Q_OBJECT
public:
    TLISTE_USERS(TDM& dm, UserAdmin& users, LoginService& login, const LoginState& state, UserInteraction& ui,
                 DialogRunner& dialogs, QWidget* parent = nullptr);
    ~TLISTE_USERS() override;

    QTableView* DBGrid1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // "Ajouter"
    QPushButton* BitBtn2 = nullptr; // "Modifier"
    QPushButton* BitBtn3 = nullptr; // "Supprimer"
    QPushButton* BitBtn5 = nullptr; // "Permissions"
    QPushButton* BitBtn6 = nullptr; // "Dossiers"
    QPushButton* BitBtn4 = nullptr; // close

    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn4Click();

    // The user of the current row: id and name (0 and empty when the list is empty).
    qint64 currentUserId() const;
    QString currentUserName() const;

private:
    void reloadUsers(qint64 selectId = 0);
    void restoreOwnRights();

    TDM& m_dm;
    UserAdmin& m_users;
    LoginService& m_login;
    const LoginState& m_state;
    UserInteraction& m_ui;
    DialogRunner& m_dialogs;
    data::DatasetModel* m_model = nullptr;
};

} // namespace vorta
