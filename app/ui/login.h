#pragma once
// TLOGIN, caption "Login": identifies the user once per run (tag 0), or asks a user to confirm before a
// company file is deleted (tag 1, the login state left alone).
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vorta {

class LoginService;
class UserInteraction;

class TLOGIN : public QDialog
{
    Q_OBJECT
public:
    enum Mode { Login = 0, Reauthenticate = 1 };
    TLOGIN(LoginService& login, UserInteraction& ui, int tag, QWidget* parent = nullptr);

    int tag() const { return m_tag; }
    // Mode 1: the name and password were right.
    bool authenticated() const { return m_authenticated; }

    QComboBox* USER = nullptr;
    QLineEdit* Password = nullptr;
    QPushButton* BitBtn1 = nullptr; // "OK"
    QPushButton* BitBtn2 = nullptr; // cancel

    void FormCreate();
    void BitBtn1Click();
    void BitBtn2Click();

private:
    LoginService& m_login;
    UserInteraction& m_ui;
    int m_tag;
    bool m_authenticated = false;
};

} // namespace vorta
