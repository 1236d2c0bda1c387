/*
 * Shows the Arabic fields of the current `CLIENTS` row in a small right-to-left form. The boxes
 * share one binder, and closing by either button flushes them into the row without posting it, so
 * saving is left to the caller. Enter walks through the boxes in an order of its own.
 */
#include "masterdata/ui/ar_client_info.h"

#include "core/dm/tdm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::masterdata::ui {

using widgets::DataBinder;
using widgets::Screen;

TAR_CLIENT_INFO::TAR_CLIENT_INFO(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : Screen(dm, ui, rights, parent), m_binder(new DataBinder(dm.CLIENTS(), ui, this))
{
    // Set on the whole form, so the child widgets inherit the direction.
    setLayoutDirection(Qt::RightToLeft);
    auto* layout = new QVBoxLayout(this);
    auto* header = new QLabel(QString::fromUtf8("معلومات الزبون"), this);
    layout->addWidget(header);
    auto* form = new QFormLayout;
    DENOMINATION_AR = m_binder->lineEdit("DENOMINATION_AR", this);
    ACTIVITE_AR = m_binder->lineEdit("ACTIVITE_AR", this);
    ADRESSE1_AR = m_binder->lineEdit("ADRESSE1_AR", this);
    ADRESSE2_AR = m_binder->lineEdit("ADRESSE2_AR", this);
    ADRESSE3_AR = m_binder->lineEdit("ADRESSE3_AR", this);
    form->addRow(QString::fromUtf8("التسمية"), DENOMINATION_AR);
    form->addRow(QString::fromUtf8("النشاط"), ACTIVITE_AR);
    form->addRow(QString::fromUtf8("العنوان"), ADRESSE1_AR);
    form->addRow(QString(), ADRESSE2_AR);
    form->addRow(QString(), ADRESSE3_AR);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    OK = new QPushButton(QStringLiteral("OK"), this);
    OK->setObjectName("OK");
    Cancel = new QPushButton(QStringLiteral("Annuler"), this);
    Cancel->setObjectName("Cancel");
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    layout->addLayout(buttons);
    connect(OK, &QPushButton::clicked, this, &TAR_CLIENT_INFO::OKClick);
    // Same slot as OK on purpose: this button does not undo what was typed.
    connect(Cancel, &QPushButton::clicked, this, &TAR_CLIENT_INFO::OKClick);
    m_binder->setReadOnly(!rights.canWrite());
}

// If the flush fails, the form stays open so that the text can be corrected.
void TAR_CLIENT_INFO::OKClick()
{
    if (guarded([this] { m_binder->flush(); }))
        accept();
}

// Returns true when the focus was moved. From ADRESSE3_AR, at position 2, it goes to position 3,
// ADRESSE1_AR, although that box stands higher on the form.
bool TAR_CLIENT_INFO::enterPressed(QWidget* focus)
{
    // Name, activity, third address line, first, second, then the button.
    const QList<QWidget*> order{DENOMINATION_AR, ACTIVITE_AR, ADRESSE3_AR, ADRESSE1_AR, ADRESSE2_AR, OK};
    const int at = order.indexOf(focus);
    // A widget outside the list gives -1, and OK, the last at position 5, has no successor; both
    // return false and leave the focus where it is.
    if (at < 0 || at + 1 >= order.size())
        return false;
    order[at + 1]->setFocus();
    return true;
}

} // namespace vorta::masterdata::ui
