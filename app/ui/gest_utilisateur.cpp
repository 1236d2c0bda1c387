/*
 * One form does three jobs, chosen by the tag given to the constructor. The constructor builds the
 * full set of boxes, then renames, disables or hides some for the mode; editUser() or
 * setOwnName(), called before the dialog is run, fixes the name and narrows the form further.
 * "Valider" goes by the tag and then by m_editing to pick the UserAdmin call. The dialog is
 * accepted only after that call succeeds, so a refusal or failure leaves the form open with what
 * was typed.
 */
#include "app/ui/gest_utilisateur.h"

#include "app/failure_text.h"
#include "app/login_service.h"
#include "app/ui/enter_validates.h"
#include "app/user_admin.h"
#include "core/common/user_interaction.h"
#include "ui_common/enter_moves_focus.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta {

TGEST_UTILISATEUR::TGEST_UTILISATEUR(UserAdmin& users, LoginService& login, UserInteraction& ui, int tag,
                                     QWidget* parent)
    : QDialog(parent), m_users(users), m_login(login), m_ui(ui), m_tag(tag)
{
    setObjectName(QStringLiteral("GEST_UTILISATEUR"));
    setWindowTitle(QStringLiteral("Gestion des utilisateur"));
    auto* heading = new QLabel(QStringLiteral("Edition utilisateur"), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    heading->setFont(f);

    USER = new QLineEdit(this);
    USER->setObjectName(QStringLiteral("USER"));
    USER->setMaxLength(64);
    // User names are kept in capitals.
    connect(USER, &QLineEdit::textEdited, this, [this](const QString& text) {
        // setText() moves the cursor to the end, so the position is put back: a "b" typed between
        // the letters of "AC" gives "ABC" with the cursor still at 2, after the B. setText() does
        // not emit textEdited, so this does not call itself again.
        const int pos = USER->cursorPosition();
        USER->setText(text.toUpper());
        USER->setCursorPosition(pos);
    });
    PASS1 = new QLineEdit(this);
    PASS1->setObjectName(QStringLiteral("PASS1"));
    PASS1->setEchoMode(QLineEdit::Password);
    PASS2 = new QLineEdit(this);
    PASS2->setObjectName(QStringLiteral("PASS2"));
    PASS2->setEchoMode(QLineEdit::Password);
    Label2 = new QLabel(QStringLiteral("Mot de passe"), this);
    Label3 = new QLabel(QStringLiteral("Confirmer"), this);
    BLOQUER = new QCheckBox(QStringLiteral("Bloquer"), this);
    SUPER_ADM = new QCheckBox(QStringLiteral("Supper Administrateur"), this);
    ADM = new QCheckBox(QStringLiteral("Administrateur"), this);
    VEROUILLER = new QCheckBox(QStringLiteral("Ne pas Verouiller les docuiments"), this);
    // Blocking and making super-administrators is for the caller to allow.
    BLOQUER->setEnabled(false);
    SUPER_ADM->setEnabled(false);
    valider = new QPushButton(QStringLiteral("Valider"), this);
    valider->setObjectName(QStringLiteral("valider"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a text box would
    // then press one. Enter is left to the two helpers installed at the end of the constructor.
    valider->setAutoDefault(false);
    annuler = new QPushButton(QStringLiteral("Annuler"), this);
    annuler->setObjectName(QStringLiteral("annuler"));
    annuler->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Utilisateur"), this), 0, 0);
    grid->addWidget(USER, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(PASS1, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(PASS2, 2, 1);
    grid->addWidget(BLOQUER, 3, 1);
    grid->addWidget(SUPER_ADM, 4, 1);
    grid->addWidget(ADM, 5, 1);
    grid->addWidget(VEROUILLER, 6, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(valider);
    buttons->addWidget(annuler);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    if (m_tag == FirstUser) {
        // The first account is the installation's super-administrator; it must be created.
        SUPER_ADM->setChecked(true);
        ADM->setChecked(true);
        ADM->setEnabled(false);
        annuler->setEnabled(false);
    } else if (m_tag == OwnPassword) {
        USER->setEnabled(false);
        // The same two boxes change meaning here: PASS1 takes the old password and PASS2 the new
        // one, not a repeat of it. validerClick() passes them on in that order.
        Label2->setText(QStringLiteral("Ancien passe"));
        Label3->setText(QStringLiteral("Nouveau passe"));
        for (QCheckBox* box : {BLOQUER, SUPER_ADM, ADM, VEROUILLER})
            box->hide();
    } else {
        // This is the one mode that opens these two boxes. For the first account they stay
        // disabled as built, with SUPER_ADM ticked.
        BLOQUER->setEnabled(true);
        SUPER_ADM->setEnabled(true);
    }
    connect(valider, &QPushButton::clicked, this, &TGEST_UTILISATEUR::validerClick);
    connect(annuler, &QPushButton::clicked, this, &TGEST_UTILISATEUR::annulerClick);
    widgets::EnterMovesFocus::install(this);
    validateOnEnter(valider);
}

// Turns a form built with tag 0 from creating into updating. m_editing makes validerClick() call
// updateUser() with this id, and makes passwordsShown() false so that the form check is told the
// password boxes are hidden.
void TGEST_UTILISATEUR::editUser(qint64 userId, const QString& name)
{
    m_userId = userId;
    m_editing = true;
    USER->setText(name);
    USER->setEnabled(false);
    // The list type is spelled out because labels and line edits have no common type the compiler
    // would deduce by itself.
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, PASS1, Label3, PASS2})
        w->hide();
    const UserFlags flags = m_users.flagsOf(userId);
    BLOQUER->setChecked(flags.blocked);
    SUPER_ADM->setChecked(flags.superAdmin);
    ADM->setChecked(flags.admin);
    VEROUILLER->setChecked(flags.verouiller);
}

// The name is for display: in this mode validerClick() hands changeOwnPassword() the login service
// and the two passwords, not the text of USER.
void TGEST_UTILISATEUR::setOwnName(const QString& name)
{
    USER->setText(name);
    USER->setEnabled(false);
}

bool TGEST_UTILISATEUR::passwordsShown() const
{
    return !m_editing;
}

void TGEST_UTILISATEUR::validerClick()
{
    try {
        if (m_tag == OwnPassword) {
            // An empty message means the password was changed. Otherwise the text is shown and the
            // user starts again from the old password.
            const QString message = m_users.changeOwnPassword(m_login, PASS1->text(), PASS2->text());
            if (!message.isEmpty()) {
                m_ui.warn(message);
                PASS1->setFocus();
                return;
            }
            accept();
            return;
        }
        // The form is checked before anything is written. A refusal carries its message and the
        // field at fault; a field other than the name or the confirmation sends the focus to
        // PASS1.
        if (auto refused = checkUserForm(USER->text(), PASS1->text(), PASS2->text(), passwordsShown())) {
            m_ui.warn(refused->message);
            (refused->focus == UserFormField::Name           ? USER
             : refused->focus == UserFormField::Confirmation ? PASS2
                                                             : PASS1)
                ->setFocus();
            return;
        }
        UserFlags flags;
        flags.blocked = BLOQUER->isChecked();
        flags.superAdmin = SUPER_ADM->isChecked();
        flags.admin = ADM->isChecked();
        flags.verouiller = VEROUILLER->isChecked();
        // The new id is kept in m_userId so that the caller can find the user through
        // savedUserId(). An update keeps the id given to editUser().
        if (m_tag == FirstUser)
            m_userId = m_users.createFirstAdministrator(USER->text(), PASS1->text());
        else if (m_editing)
            m_users.updateUser(m_userId, flags);
        else
            m_userId = m_users.createUser(USER->text(), PASS1->text(), flags);
        accept();
    } catch (const UserAdminError& e) {
        // Refusals by the user administration are shown as warnings with their own text, other
        // exceptions as errors. Both skip accept(), so the form stays open.
        m_ui.warn(e.message());
    } catch (const std::exception& e) {
        m_ui.error(failureText(e));
    }
}

void TGEST_UTILISATEUR::annulerClick()
{
    // Nothing is written before "Valider", so there is nothing to undo.
    reject();
}

} // namespace vorta
