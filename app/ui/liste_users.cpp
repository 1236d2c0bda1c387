/*
 * Shows the shared USERS dataset in a grid and opens, for its current row, the forms that change a
 * user, the rights or the company files. Selecting a row moves the dataset, and the buttons read
 * the user back from the dataset, so the two must stay on the same row; reloadUsers() brings them
 * together again after a change. The ROLES dataset is shared too and serves the logged-in user's
 * own rights. Since "Permissions" shows another user's rows in it, restoreOwnRights() runs after
 * that form and again when this dialog ends.
 */
#include "app/ui/liste_users.h"

#include "app/failure_text.h"
#include "app/ui/dialog_runner.h"
#include "app/ui/gest_utilisateur.h"
#include "app/ui/roles.h"
#include "app/ui/user_dossier.h"
#include "app/user_admin.h"
#include "core/common/user_interaction.h"
#include "core/dataset/dataset_model.h"
#include "core/dm/tdm.h"
#include "ui_common/enter_moves_focus.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vorta {

TLISTE_USERS::TLISTE_USERS(TDM& dm, UserAdmin& users, LoginService& login, const LoginState& state,
                           UserInteraction& ui, DialogRunner& dialogs, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_users(users), m_login(login), m_state(state), m_ui(ui), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("LISTE_USERS"));
    setWindowTitle(QStringLiteral("Liste des utilisateurs"));
    resize(460, 380);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setAlternatingRowColors(true);
    QPalette pal = DBGrid1->palette();
    pal.setColor(QPalette::AlternateBase, QColor(0xD1, 0xD1, 0xE9));
    DBGrid1->setPalette(pal);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    auto button = [this](const char* name, const char* caption) {
        return widgets::namedButton(name, QString::fromUtf8(caption), this);
    };
    BitBtn1 = button("BitBtn1", "Ajouter");
    BitBtn2 = button("BitBtn2", "Modifier");
    BitBtn3 = button("BitBtn3", "Supprimer");
    BitBtn5 = button("BitBtn5", "Permissions");
    BitBtn6 = button("BitBtn6", "Dossiers");
    BitBtn4 = button("BitBtn4", "Fermer");
    auto* side = new QVBoxLayout;
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn5, BitBtn6})
        side->addWidget(b);
    side->addStretch();
    side->addWidget(BitBtn4);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(side);

    connect(BitBtn1, &QPushButton::clicked, this, &TLISTE_USERS::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TLISTE_USERS::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TLISTE_USERS::BitBtn3Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TLISTE_USERS::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &TLISTE_USERS::BitBtn6Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TLISTE_USERS::BitBtn4Click);

    data::Dataset& users_ = m_dm.USERS();
    users_.defineField(QStringLiteral("USERS")).setDisplayLabel(QStringLiteral("UTILISATEURS"));
    // USERS belongs to the data module and may be open already; it is then used as it stands.
    if (!users_.isActive())
        users_.open();
    m_model = new data::DatasetModel(&users_, this);
    DBGrid1->setModel(m_model);
    // A reset of the model can bring hidden columns back, so they are hidden again each time. With
    // ID_USERS in column 0 and USERS in column 1, column 0 is hidden and 1 stays.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        for (int c = 0; c < m_model->columnCount(); ++c)
            DBGrid1->setColumnHidden(c, c != m_model->columnOf(QStringLiteral("USERS")));
    });
    // The view gets its selection model from setModel(), so this connection must come after it;
    // setting another model later would lose the connection. The index is invalid when no row is
    // current, and the dataset is then left where it is.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    m_dm.USERS().moveTo(current.row());
            });
    // The list is filled as part of construction, so a caller need not call FormShow() itself.
    FormShow();
}

// Covers the ways out that do not pass through "Fermer", such as Escape or the window's close
// button.
TLISTE_USERS::~TLISTE_USERS()
{
    restoreOwnRights();
}

// The parameter is set between close and open so that the query runs for the logged-in user's id.
// Exceptions of every kind stop here because the destructor calls this, and one leaving a
// destructor would end the program.
void TLISTE_USERS::restoreOwnRights()
{
    // Other users' rows were shown in ROLES; the logged-in user's rights must be in force again.
    try {
        data::Dataset& roles = m_dm.ROLES();
        roles.close();
        roles.setParam(QStringLiteral("ID"), m_state.userId);
        roles.open();
    } catch (...) {
    }
}

// Reads the users again and selects selectId; with 0 the dataset stays on the row the reopening
// leaves it on. Row numbers count from 0 in both dataset and grid, so recNo() serves directly as
// the grid row, and a negative one means there is no row to select.
void TLISTE_USERS::reloadUsers(qint64 selectId)
{
    data::Dataset& users_ = m_dm.USERS();
    users_.reopen();
    if (selectId > 0)
        users_.locate(QStringLiteral("ID_USERS"), selectId);
    const int userColumn = m_model->columnOf(QStringLiteral("USERS"));
    for (int c = 0; c < m_model->columnCount(); ++c)
        DBGrid1->setColumnHidden(c, c != userColumn);
    if (users_.recNo() >= 0)
        DBGrid1->selectRow(users_.recNo());
}

// The button handlers take 0 as "no user" and do nothing.
qint64 TLISTE_USERS::currentUserId() const
{
    data::Dataset& users_ = m_dm.USERS();
    return users_.isActive() && users_.recNo() >= 0 ? users_.field(QStringLiteral("ID_USERS")).asInt() : 0;
}

QString TLISTE_USERS::currentUserName() const
{
    data::Dataset& users_ = m_dm.USERS();
    return users_.isActive() && users_.recNo() >= 0 ? users_.field(QStringLiteral("USERS")).asString()
                                                    : QString();
}

void TLISTE_USERS::FormShow()
{
    try {
        std::vector<qint64> ids;
        data::Dataset& users_ = m_dm.USERS();
        // All rows are fetched before they are counted, so that the loop below reaches every user.
        users_.fetchAll();
        for (int row = 0; row < users_.recordCount(); ++row)
            ids.push_back(users_.valueAt(row, users_.field(QStringLiteral("ID_USERS")).index()).toLongLong());
        // The ids were copied out first, so this loop does not depend on the state of USERS while
        // rights rows are being completed. The reload comes after it.
        for (qint64 id : ids)
            m_users.completeRightsRows(id, {37, 38, 39, 40});
        reloadUsers();
        // The list opens on its first user, whatever row the reload selected; an empty list has no
        // row 0.
        if (m_dm.USERS().recordCount() > 0)
            DBGrid1->selectRow(0);
    } catch (const UserAdminError& e) {
        m_ui.warn(e.message());
    } catch (const std::exception& e) {
        m_ui.error(failureText(e));
    }
}

// savedUserId() is the id createUser() returned, so the new user is the selected one after the
// reload.
void TLISTE_USERS::BitBtn1Click()
{
    TGEST_UTILISATEUR form(m_users, m_login, m_ui, TGEST_UTILISATEUR::NewOrChanged, this);
    if (m_dialogs.run(form) == QDialog::Accepted)
        reloadUsers(form.savedUserId());
}

void TLISTE_USERS::BitBtn2Click()
{
    const qint64 id = currentUserId();
    if (id == 0)
        return;
    try {
        m_users.requireSuperAdmin();
    } catch (const UserAdminError&) {
        return; // only a super-administrator changes users; others get nothing
    }
    TGEST_UTILISATEUR form(m_users, m_login, m_ui, TGEST_UTILISATEUR::NewOrChanged, this);
    // Must come before the form is run: without it the same form would create a new user.
    form.editUser(id, currentUserName());
    if (m_dialogs.run(form) == QDialog::Accepted)
        reloadUsers(id);
}

void TLISTE_USERS::BitBtn3Click()
{
    const qint64 id = currentUserId();
    if (id == 0)
        return;
    try {
        // The reload is given no id, as the user that was selected no longer exists.
        if (m_users.deleteUser(id, m_ui))
            reloadUsers();
    } catch (const UserAdminError& e) {
        m_ui.warn(e.message());
    } catch (const std::exception& e) {
        m_ui.error(failureText(e));
    }
}

void TLISTE_USERS::BitBtn5Click()
{
    const qint64 id = currentUserId();
    if (id == 0)
        return;
    try {
        TROLES form(m_dm, m_users, m_ui, id, currentUserName(), this);
        m_dialogs.run(form);
    } catch (const UserAdminError& e) {
        m_ui.warn(e.message());
    } catch (const std::exception& e) {
        m_ui.error(failureText(e));
    }
    // Placed after the try block so that it runs when the form failed as well as when it was
    // closed normally.
    restoreOwnRights();
}

void TLISTE_USERS::BitBtn6Click()
{
    const qint64 id = currentUserId();
    if (id == 0)
        return;
    try {
        TUSER_DOSSIER form(m_dm, m_users, m_ui, id, this);
        m_dialogs.run(form);
    } catch (const std::exception& e) {
        m_ui.error(failureText(e));
    }
}

void TLISTE_USERS::BitBtn4Click()
{
    // Done before accepting, so the user's own rights are back when the dialog returns, even if
    // the object is destroyed later. The destructor repeating it only reads the same rows again.
    restoreOwnRights();
    accept();
}

} // namespace vorta
