/*
 * Edits the rights rows of one user as a grid of check boxes, one row per ROLES record and one
 * column per flag. The constructor builds the widgets, then has the records loaded and copied into
 * the grid. A tick is posted to the ROLES dataset at once, but it is committed to the list
 * database only when the window closes, after a fresh super-administrator check. Grid rows and
 * dataset records share the same index, which every edit relies on.
 */
#include "app/ui/roles.h"

#include "app/failure_text.h"
#include "app/user_admin.h"
#include "core/common/user_interaction.h"
#include "core/dm/tdm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace vorta {

// Loads the rows before returning, so a failure while completing or opening them leaves as an
// exception from the constructor.
TROLES::TROLES(TDM& dm, UserAdmin& users, UserInteraction& ui, qint64 userId, const QString& userName,
               QWidget* parent)
    : QDialog(parent), m_dm(dm), m_users(users), m_ui(ui), m_userId(userId)
{
    setObjectName(QStringLiteral("ROLES"));
    setWindowTitle(QStringLiteral("Roles utilisateur"));
    resize(640, 560);
    auto* heading = new QLabel(QStringLiteral("Roles utilisateur"), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    heading->setFont(f);
    userLabel = new QLabel(userName, this);
    grid = new QTableWidget(this);
    grid->setObjectName(QStringLiteral("cxGrid1"));
    grid->setColumnCount(6);
    QStringList headers{QStringLiteral("TABLES")};
    for (const char* flag : kFlags)
        headers << QString::fromLatin1(flag);
    grid->setHorizontalHeaderLabels(headers);
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid->verticalHeader()->hide();
    BitBtn4 = new QPushButton(QStringLiteral("Fermer"), this);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    // Qt makes push buttons of a dialog auto-default, so without this the Enter key could close
    // the window.
    BitBtn4->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn4);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(userLabel);
    layout->addWidget(grid);
    layout->addLayout(buttons);

    connect(BitBtn4, &QPushButton::clicked, this, &TROLES::BitBtn4Click);
    connect(grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // itemChanged also fires when code writes a cell, so this guard keeps fill() and setFlag()
        // from posting their own writes. Column 0 holds the screen name and has no flag.
        if (m_filling || item->column() == 0)
            return;
        // The flags start at column 1: a click in column 3 gives kFlags[2], "MODIFIER".
        setFlag(item->row(), QString::fromLatin1(kFlags[item->column() - 1]),
                item->checkState() == Qt::Checked);
    });
    FormShow();
}

void TROLES::FormShow()
{
    // Rows the screens added since the user was created; a missing row gives no right.
    m_users.completeRightsRows(m_userId, {41, 42});
    data::Dataset& roles = m_dm.ROLES();
    // The dataset may still be open on another user's rows, so it is closed and opened again with
    // the new ID.
    roles.close();
    roles.setParam(QStringLiteral("ID"), m_userId);
    roles.open();
    roles.fetchAll();
    fill();
}

void TROLES::fill()
{
    m_filling = true;
    data::Dataset& roles = m_dm.ROLES();
    grid->setRowCount(roles.recordCount());
    for (int row = 0; row < roles.recordCount(); ++row) {
        auto* name = new QTableWidgetItem(
            roles.valueAt(row, roles.field(QStringLiteral("NOM_TABLE")).index()).toString());
        // Leaving out ItemIsEditable keeps the screen name read-only.
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        grid->setItem(row, 0, name);
        for (int c = 0; c < 5; ++c) {
            const int on = roles.valueAt(row, roles.field(QLatin1String(kFlags[c])).index()).toInt();
            auto* box = new QTableWidgetItem;
            box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            // Only the value 1 ticks the box; a NULL reads as 0 and shows as no right.
            box->setCheckState(on == 1 ? Qt::Checked : Qt::Unchecked);
            grid->setItem(row, c + 1, box);
        }
    }
    m_filling = false;
}

void TROLES::setFlag(int row, const QString& flag, bool on)
{
    try {
        data::Dataset& roles = m_dm.ROLES();
        // The grid row is used directly as the record index, so the grid must keep the order in
        // which fill() read the records; sorting it would change another screen's rights.
        roles.moveTo(row);
        roles.edit();
        roles.field(flag).setValue(on ? 1 : 0);
        roles.post();
        // Turns the flag back into its column: "OUVRIR" is at index 1, so its box is in column 2.
        // For a direct call this brings the box in line with the posted value; after a click it
        // already matches.
        if (QTableWidgetItem* item = grid->item(
                row, 1 + int(std::find_if(std::begin(kFlags), std::end(kFlags),
                                          [&](const char* f) { return flag == QLatin1String(f); }) -
                             std::begin(kFlags)))) {
            m_filling = true;
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            m_filling = false;
        }
    } catch (const std::exception& e) {
        m_ui.error(failureText(e));
    }
}

void TROLES::reject()
{
    // Closing the window saves as the close button does: ticked boxes are already posted.
    BitBtn4Click();
}

void TROLES::BitBtn4Click()
{
    try {
        // The rights are saved by a super-administrator only, checked at the moment of saving.
        m_users.requireSuperAdmin();
        m_dm.ROLES().checkBrowseMode();
        m_dm.T_GEST_DOS.commitRetaining();
    } catch (const UserAdminError& e) {
        // A refusal drops the posted ticks and still closes the window after the warning, whereas
        // another failure returns early and leaves it open.
        m_dm.T_GEST_DOS.rollbackRetaining();
        m_ui.warn(e.message());
    } catch (const std::exception& e) {
        m_ui.error(failureText(e));
        return;
    }
    accept();
}

} // namespace vorta
