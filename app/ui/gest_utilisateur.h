#pragma once
// TGEST_UTILISATEUR, caption "Gestion des utilisateur": a new or changed user (tag 0), the first
// account of an installation (tag 1, cannot be cancelled), or the change of one's own password (tag 2).
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vorta {

class LoginService;
class UserAdmin;
class UserInteraction;

class TGEST_UTILISATEUR : public QDialog
{
    Q_OBJECT
public:
    enum Mode { NewOrChanged = 0, FirstUser = 1, OwnPassword = 2 };
    TGEST_UTILISATEUR(UserAdmin& users, LoginService& login, UserInteraction& ui, int tag,
                      QWidget* parent = nullptr);

    int tag() const { return m_tag; }
    // Mode 0 on an existing user: the name is shown and disabled, the password boxes hidden, the flags
    // loaded from the database.
    void editUser(qint64 userId, const QString& name);
    // Mode 2: the logged-in user's name, fixed.
    void setOwnName(const QString& name);
    // The user created or changed by "Valider" (0 when none).
    qint64 savedUserId() const { return m_userId; }

    QLineEdit* USER = nullptr;
    QLabel* Label2 = nullptr; // "Mot de passe" / "Ancien passe"
    QLineEdit* PASS1 = nullptr;
    QLabel* Label3 = nullptr; // "Confirmer" / "Nouveau passe"
    QLineEdit* PASS2 = nullptr;
    QCheckBox* BLOQUER = nullptr;
    QCheckBox* SUPER_ADM = nullptr;
    QCheckBox* ADM = nullptr;
    QCheckBox* VEROUILLER = nullptr;
    QPushButton* valider = nullptr;
    QPushButton* annuler = nullptr;

    void validerClick();
    void annulerClick();

private:
    bool passwordsShown() const;

    UserAdmin& m_users;
    LoginService& m_login;
    UserInteraction& m_ui;
    int m_tag;
    qint64 m_userId = 0;
    bool m_editing = false;
};

} // namespace vorta
