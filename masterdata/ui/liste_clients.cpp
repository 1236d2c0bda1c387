/*
 * Shows CLIENTS read-only under a filter row that works on the same dataset as the grid, so the
 * choice is the dataset's current row and no separate result is returned.
 */
#include "masterdata/ui/liste_clients.h"

#include "core/dm/tdm.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::masterdata::ui {

using widgets::DatasetGrid;
using widgets::FilterRow;
using widgets::GridColumn;
using widgets::Screen;

Tliste_clients::Tliste_clients(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : Screen(dm, ui, rights, parent)
{
    setWindowTitle(QStringLiteral("Liste des clients"));
    auto* layout = new QVBoxLayout(this);
    filterRow = new FilterRow(dm.CLIENTS(), 3, {"CODE", "DENOMINATION"}, ui, this);
    layout->addWidget(filterRow);
    cxGrid1 = new DatasetGrid(dm.CLIENTS(), ui, this);
    cxGrid1->setObjectName("cxGrid1");
    cxGrid1->setReadOnly(true);
    cxGrid1->setColumns(
        {GridColumn::plain("CODE", "CODE"), GridColumn::plain("DENOMINATION", "DENOMINATION")});
    layout->addWidget(cxGrid1, 1);
    cxButton1 = new QPushButton(QStringLiteral("Fermer"), this);
    cxButton1->setObjectName("cxButton1");
    layout->addWidget(cxButton1, 0, Qt::AlignRight);
    connect(cxButton1, &QPushButton::clicked, this, &Tliste_clients::cxButton1Click);
}

Tliste_clients::~Tliste_clients()
{
    // The filter row is a child widget, so it still exists here and is deleted by the base
    // destructor afterwards; it is cleared because CLIENTS is shared with other screens.
    filterRow->clear();
}

} // namespace vorta::masterdata::ui
