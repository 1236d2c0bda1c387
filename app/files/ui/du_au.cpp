/*
 * Lets the user set the dates a report runs on, with an optional depot list and an optional single
 * date. Both options start hidden, and the caller turns them on before showing the dialog, because
 * the depot list is filled by the show event and only if it is not hidden. The caller then reads
 * the choices straight from the boxes.
 */
#include "app/files/ui/du_au.h"

#include "core/dm/tdm.h"
#include "ui_common/enter_moves_focus.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::files {

namespace {

QDateEdit* dateBox(QWidget* parent)
{
    auto* d = new QDateEdit(parent);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

} // namespace

TDU_AU::TDU_AU(TDM& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("DU_AU"));
    setWindowTitle(QStringLiteral("Periode"));
    DU = dateBox(this);
    AU = dateBox(this);
    Le = dateBox(this);
    DEPOT = new QComboBox(this);
    DEPOTLabel = new QLabel(QStringLiteral("Dépôt "), this);
    LeLabel = new QLabel(QStringLiteral("Le"), this);
    cxButton1 = new QPushButton(QStringLiteral("Fermer"), this);
    auto* grid = new QGridLayout;
    DULabel = new QLabel(QStringLiteral("Du"), this);
    grid->addWidget(DULabel, 0, 0);
    grid->addWidget(DU, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Au"), this), 1, 0);
    grid->addWidget(AU, 1, 1);
    grid->addWidget(DEPOTLabel, 2, 0);
    grid->addWidget(DEPOT, 2, 1);
    grid->addWidget(LeLabel, 3, 0);
    grid->addWidget(Le, 3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Periode"), this));
    layout->addLayout(grid);
    layout->addWidget(cxButton1, 0, Qt::AlignRight);
    // The optional rows are built in every case and only hidden, so a caller can turn them on
    // without changing the layout.
    showDepot(false);
    showSingleDate(false);
    connect(cxButton1, &QPushButton::clicked, this, &QDialog::accept);
    widgets::EnterMovesFocus::install(this);
    setMinimumWidth(widgets::titleBarWidth(*this));
}

void TDU_AU::showDepot(bool visible)
{
    DEPOT->setVisible(visible);
    DEPOTLabel->setVisible(visible);
}

void TDU_AU::showSingleDate(bool visible)
{
    Le->setVisible(visible);
    LeLabel->setVisible(visible);
}

// Can also be called before the dialog is shown. That is why it tests isHidden(), which reflects
// showDepot(); isVisible() would still be false then.
void TDU_AU::FormShow()
{
    if (DEPOT->isHidden())
        return;
    // The dialog may be shown more than once, so old entries go first or they would appear twice.
    DEPOT->clear();
    vorta::data::Dataset& depots = m_dm.MAGAZINS();
    if (!depots.isActive())
        depots.open();
    // All rows must be fetched before the loop, which relies on the record count. Entry i of the
    // list is row i of the dataset.
    depots.fetchAll();
    const int name = depots.field(QStringLiteral("MAGAZIN")).index();
    for (int row = 0; row < depots.recordCount(); ++row)
        DEPOT->addItem(depots.valueAt(row, name).toString());
    if (DEPOT->count() > 0)
        DEPOT->setCurrentIndex(0);
}

// Fills the list before the base class handles the event.
void TDU_AU::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

} // namespace vorta::files
