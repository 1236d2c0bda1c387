/*
 * Opens one long text of the dataset's current line in a small window of its own. A binder links
 * the memo to the dataset; it is loaded at the end of construction and flushed when the button is
 * clicked.
 */
#include "ui_common/full_designation.h"

#include "core/dataset/dataset.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::widgets {

TFULL_DESIGNATION::TFULL_DESIGNATION(TDM& dm, UserInteraction& ui, data::Dataset& lines, QWidget* parent)
    : Screen(dm, ui, Rights::all(), parent)
{
    setObjectName(QStringLiteral("FULL_DESIGNATION"));
    setWindowTitle(QStringLiteral("Designation détaillée"));
    resize(520, 260);
    m_binder = new DataBinder(lines, m_ui, this);
    auto* main = new QVBoxLayout(this);
    FULL_DESIGNATION_VENTE = m_binder->memo(QStringLiteral("FULL_DESIGNATION"), this);
    FULL_DESIGNATION_VENTE->setObjectName(QStringLiteral("FULL_DESIGNATION_VENTE"));
    main->addWidget(FULL_DESIGNATION_VENTE, 1);
    Button2 = new QPushButton(QStringLiteral("Fermer"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // Keeps the button from becoming the dialog's default, which Enter would press.
    Button2->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(Button2);
    main->addLayout(row);
    connect(Button2, &QPushButton::clicked, this, &TFULL_DESIGNATION::Button2Click);
    m_binder->reload(true);
}

void TFULL_DESIGNATION::Button2Click()
{
    // The window closes only if the flush succeeds; otherwise it stays open with the text still in
    // it.
    if (guarded([&] { m_binder->flush(); }))
        accept();
}

} // namespace vorta::widgets
