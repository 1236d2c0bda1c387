#include "masterdata/ui/num_series.h"

#include "core/dm/tdm.h"
#include "masterdata/serial_numbers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::masterdata::ui {

using widgets::DatasetGrid;
using widgets::GridColumn;
using widgets::Screen;

TNUM_SERIES::TNUM_SERIES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : Screen(dm, ui, rights, parent)
{
    setWindowTitle(QString::fromUtf8("Gestion numéros de séries"));
    auto* layout = new QVBoxLayout(this);
    num_serie = new QLineEdit(this);
    num_serie->setObjectName("num_serie");
    layout->addWidget(num_serie);
    layout->addWidget(new QLabel(QStringLiteral("NUMEROS DE SERIES"), this));
    cxGrid1 = new DatasetGrid(dm.ds("NUM_SERIES"), ui, this);
    cxGrid1->setReadOnly(true);
    cxGrid1->setColumns({GridColumn::plain("NUM_SERIE", "NUMEROS DE SERIES")});
    layout->addWidget(cxGrid1, 1);
    cxLabel1 = new QPushButton(QStringLiteral("X"), this);
    cxLabel1->setAutoDefault(false);
    layout->addWidget(cxLabel1, 0, Qt::AlignRight);
    connect(cxLabel1, &QPushButton::clicked, this, &TNUM_SERIES::cxLabel1Click);
}

bool TNUM_SERIES::enterPressed(QWidget* focus)
{
    if (focus != num_serie)
        return false;
    num_serieKeyPress();
    return true;
}

void TNUM_SERIES::num_serieKeyPress()
{
    guarded([this] { enterSerialNumber(m_dm, m_ui, num_serie->text()); });
    num_serie->clear();
}

void TNUM_SERIES::cxLabel1Click()
{
    // The numbers belong to the line of the document being typed: they are saved with it by its
    // "Valider" and given up by its "Annuler", never committed here with the document's other edits.
    if (guarded([this] { m_dm.ds(QStringLiteral("NUM_SERIES")).checkBrowseMode(); }))
        accept();
}

} // namespace vorta::masterdata::ui
