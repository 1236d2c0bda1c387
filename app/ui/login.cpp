/*
 * Lets the user pick a name and type a password, and has LoginService check them. The constructor
 * fills the list through FormCreate(). "OK" calls login() or reauthenticate() according to the
 * tag; both give a LoginResult, handled the same way from there on. A refusal or an exception
 * leaves the dialog open for another try, and only an accepted result closes it as accepted.
 */
#include "app/ui/login.h"

#include "app/failure_text.h"
#include "app/login_service.h"
#include "app/ui/enter_validates.h"
#include "core/common/user_interaction.h"
#include "ui_common/enter_moves_focus.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta {

TLOGIN::TLOGIN(LoginService& login, UserInteraction& ui, int tag, QWidget* parent)
    : QDialog(parent), m_login(login), m_ui(ui), m_tag(tag)
{
    setObjectName(QStringLiteral("LOGIN"));
    setWindowTitle(QStringLiteral("Login"));
    auto* heading = new QLabel(QStringLiteral("Identification utilisateur"), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    heading->setFont(f);

    USER = new QComboBox(this);
    USER->setObjectName(QStringLiteral("USER"));
    USER->setMinimumWidth(220);
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("Annuler"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nom d'utilisateur"), USER);
    form->addRow(QStringLiteral("Mot de passe"), Password);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TLOGIN::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TLOGIN::BitBtn2Click);
    widgets::EnterMovesFocus::install(this);
    validateOnEnter(BitBtn1);
    FormCreate();
}

void TLOGIN::FormCreate()
{
    // Without the list database start-up has already said why; "OK" reports it again.
    if (!m_login.listConnected())
        return;
    try {
        // prepare() comes before the names are read, and the list is cleared so that a second call
        // does not show each name twice.
        m_login.prepare();
        USER->clear();
        USER->addItems(m_login.userNames());
        if (USER->count() > 0) {
            USER->setCurrentIndex(0);
            // A name is already chosen: what the user types first is the password.
            Password->setFocus(Qt::OtherFocusReason);
        }
    } catch (const std::exception& e) {
        m_ui.error(failureText(e));
    }
}

void TLOGIN::BitBtn1Click()
{
    // The reason the list is empty, rather than the bare "not connected" of the query.
    if (!m_login.listConnected() && !m_login.listFailure().isEmpty()) {
        // Both conditions are needed: not connected but with no reason recorded, the check below
        // is still tried and its own exception reported.
        m_ui.error(m_login.listFailure());
        return;
    }
    LoginResult result;
    try {
        result = m_tag == Login ? m_login.login(USER->currentText(), Password->text())
                                : m_login.reauthenticate(USER->currentText(), Password->text());
    } catch (const std::exception& e) {
        m_ui.error(failureText(e));
        return;
    }
    if (!result.accepted()) {
        m_ui.warn(result.message);
        // A wrong password sends the user back to the password box; for other refusals it is the
        // name that has to be looked at.
        if (result.status == LoginStatus::WrongPassword)
            Password->setFocus();
        else
            USER->setFocus();
        return;
    }
    // A warning can come with an accepted result; it is shown and does not hold the login back.
    if (!result.warning.isEmpty())
        m_ui.warn(result.warning);
    // Set before accept(), so authenticated() already answers true when the dialog returns.
    m_authenticated = true;
    accept();
}

// m_authenticated stays false, so a caller sees a cancelled confirmation as not given.
void TLOGIN::BitBtn2Click()
{
    reject();
}

} // namespace vorta
