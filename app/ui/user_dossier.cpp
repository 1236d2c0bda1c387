/*
 * Lets a super-administrator choose which company files one user may open. The constructor loads
 * all company files into the combo box, and the grid shows the links of this user, with code and
 * name looked up in that same ALL_DOS dataset. Each button passes its change to UserAdmin, which
 * checks the rights and commits, and the grid is then read again from the database. ALL_DOS
 * therefore has to stay open as long as the dialog lives.
 */
#include "app/ui/user_dossier.h"

#include "app/failure_text.h"
#include "app/user_admin.h"
#include "core/common/user_interaction.h"
#include "core/dm/tdm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vorta {

// The user is fixed for the life of the dialog; m_userId goes into the link query and into each
// grant or removal.
TUSER_DOSSIER::TUSER_DOSSIER(TDM& dm, UserAdmin& users, UserInteraction& ui, qint64 userId, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_users(users), m_ui(ui), m_userId(userId)
{
    setObjectName(QStringLiteral("USER_DOSSIER"));
    setWindowTitle(QStringLiteral("Liste des dossiers autorisés"));
    resize(560, 380);
    auto* heading = new QLabel(QStringLiteral("Liste des dossiers autorisés"), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    heading->setFont(f);
    grid = new QTableWidget(this);
    grid->setColumnCount(2);
    grid->setHorizontalHeaderLabels({QStringLiteral("CODE"), QStringLiteral("DOSSIERS")});
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    dossier = new QComboBox(this);
    ajouter = new QPushButton(QStringLiteral("Ajouter"), this);
    retirer = new QPushButton(QStringLiteral("Retirer"), this);
    cxButton1 = new QPushButton(QStringLiteral("Ajouter Tous les dossiers"), this);
    cxLabel1 = new QPushButton(QStringLiteral("X"), this);
    // None of the buttons may become the Enter key's target, since a stray Enter could otherwise
    // grant or remove a company file.
    for (QPushButton* b : {ajouter, retirer, cxButton1, cxLabel1})
        b->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(heading, 1);
    top->addWidget(cxLabel1);
    auto* add = new QHBoxLayout;
    add->addWidget(dossier, 1);
    add->addWidget(ajouter);
    add->addWidget(retirer);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid);
    layout->addLayout(add);
    layout->addWidget(cxButton1);

    connect(ajouter, &QPushButton::clicked, this, &TUSER_DOSSIER::ajouterClick);
    connect(retirer, &QPushButton::clicked, this, &TUSER_DOSSIER::retirerClick);
    connect(cxButton1, &QPushButton::clicked, this, &TUSER_DOSSIER::cxButton1Click);
    connect(cxLabel1, &QPushButton::clicked, this, &TUSER_DOSSIER::cxLabel1Click);

    // Must come before fill(), which searches this dataset for the code and name of each link.
    data::Dataset& all = m_dm.ds(QStringLiteral("ALL_DOS"));
    all.reopen();
    all.fetchAll();
    for (int row = 0; row < all.recordCount(); ++row) {
        const QString code = all.valueAt(row, all.field(QStringLiteral("CODE_DOS")).index()).toString();
        const QString name = all.valueAt(row, all.field(QStringLiteral("DENOMINATION")).index()).toString();
        // The ID_DOS travels with the entry as its item data; ajouterClick() reads it back from
        // there, so the visible text can change freely.
        dossier->addItem(code + QStringLiteral(" - ") + name,
                         all.valueAt(row, all.field(QStringLiteral("ID_DOS")).index()));
    }
    fill();
}

TUSER_DOSSIER::~TUSER_DOSSIER()
{
    // Closing a dataset may throw, and an exception leaving a destructor would end the program, so
    // failures are dropped here.
    try {
        m_dm.ds(QStringLiteral("ALL_DOS")).close();
        m_dm.USER_DOS().close();
    } catch (...) {
    }
}

// Rebuilds the whole grid from the database instead of patching single rows, so what it shows
// after a change is what was stored. Closing and reopening USER_DOS is what brings in the new
// links.
void TUSER_DOSSIER::fill()
{
    data::Dataset& links = m_dm.USER_DOS();
    links.close();
    links.setParam(QStringLiteral("ID"), m_userId);
    links.open();
    links.fetchAll();
    data::Dataset& all = m_dm.ds(QStringLiteral("ALL_DOS"));
    grid->setRowCount(links.recordCount());
    for (int row = 0; row < links.recordCount(); ++row) {
        const QVariant idDos = links.valueAt(row, links.field(QStringLiteral("ID_DOS")).index());
        QString code, name;
        // A link whose company file is not found in ALL_DOS still gets a row, with empty code and
        // name, and it can be removed like the others.
        if (auto hit = all.find(QStringLiteral("ID_DOS"), idDos)) {
            code = all.valueAt(*hit, all.field(QStringLiteral("CODE_DOS")).index()).toString();
            name = all.valueAt(*hit, all.field(QStringLiteral("DENOMINATION")).index()).toString();
        }
        auto* codeItem = new QTableWidgetItem(code);
        // retirerClick() takes the ID_DOS from the first column's item, so the id must be set on
        // this cell and not on the name.
        codeItem->setData(Qt::UserRole, idDos);
        grid->setItem(row, 0, codeItem);
        grid->setItem(row, 1, new QTableWidgetItem(name));
    }
}

void TUSER_DOSSIER::ajouterClick()
{
    // The index is -1 when the list is empty, and there is then no id to grant.
    if (dossier->currentIndex() < 0)
        return;
    try {
        // Granting a company file the user already has changes nothing and returns false; the
        // result is not needed, as the refill shows the same rows.
        m_users.grantCompany(m_userId, dossier->currentData().toLongLong());
        fill();
    } catch (const UserAdminError& e) {
        m_ui.warn(e.message());
    } catch (const std::exception& e) {
        m_ui.error(failureText(e));
    }
}

void TUSER_DOSSIER::retirerClick()
{
    const int row = grid->currentRow();
    // The current row is -1 when the grid has no current cell, for example when the user has no
    // company file yet.
    if (row < 0 || !grid->item(row, 0))
        return;
    try {
        // Removes the link between the user and the company file; the company file itself stays in
        // the list.
        m_users.revokeCompany(m_userId, grid->item(row, 0)->data(Qt::UserRole).toLongLong());
        fill();
    } catch (const UserAdminError& e) {
        m_ui.warn(e.message());
    } catch (const std::exception& e) {
        m_ui.error(failureText(e));
    }
}

void TUSER_DOSSIER::cxButton1Click()
{
    try {
        m_users.grantAllCompanies(m_userId);
        fill();
        // Closes the dialog only after the grants succeeded; a refusal or failure jumps to the
        // handlers below and leaves it open.
        accept();
    } catch (const UserAdminError& e) {
        m_ui.warn(e.message());
    } catch (const std::exception& e) {
        m_ui.error(failureText(e));
    }
}

void TUSER_DOSSIER::cxLabel1Click()
{
    // Every change is committed as it is made.
    accept();
}

} // namespace vorta
