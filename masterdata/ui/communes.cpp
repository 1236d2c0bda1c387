/*
 * Shows the communes with two filter boxes, of which one at a time holds a text: typing in either
 * empties the other and filters the dataset again. The current row can then be given to all sales
 * documents, by activating it in the grid or with the button; both ask first and commit at once,
 * and the list stays open.
 */
#include "masterdata/ui/communes.h"

#include "core/dm/tdm.h"
#include "masterdata/reference_lists.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::masterdata::ui {

using widgets::GridColumn;

TCOMMUNES::TCOMMUNES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : ReferenceListScreen(dm, ui, rights, dm.ds("COMMUNES"), QStringLiteral("COMMUNES"), parent)
{
    setColumns({GridColumn::plain("CODE_COM", "CODE"), GridColumn::plain("COMMUNE", "COMMUNES")});
    // A double-click chooses the commune for the documents; typing still edits a cell.
    cxGrid1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    addNavigator();
    auto* filters = new QFormLayout;
    CODE = new QLineEdit(this);
    CODE->setObjectName("CODE");
    COMMUNE = new QLineEdit(this);
    COMMUNE->setObjectName("COMMUNE");
    filters->addRow(QStringLiteral("CODE"), CODE);
    filters->addRow(QStringLiteral("COMMUNE"), COMMUNE);
    m_body->insertLayout(1, filters);
    connect(CODE, &QLineEdit::textChanged, this, &TCOMMUNES::CODEChange);
    connect(COMMUNE, &QLineEdit::textChanged, this, &TCOMMUNES::COMMUNEChange);
    // Qt emits `activated` for Enter as well as for a double-click on usual desktops, so one
    // connection serves both.
    connect(cxGrid1, &QAbstractItemView::activated, this, [this] { DBGrid1DblClick(); });

    cxLabel1->hide();
    SpeedButton1 = new QPushButton(QStringLiteral("Vers toutes les facture"), this);
    SpeedButton1->setObjectName("SpeedButton1");
    BitBtn5 = new QPushButton(QStringLiteral("Fermer"), this);
    BitBtn5->setObjectName("BitBtn5");
    for (QPushButton* b : {SpeedButton1, BitBtn5}) {
        // An auto-default button in a Qt dialog can be pressed by Enter, a key that here moves
        // between the filter boxes and the grid.
        b->setAutoDefault(false);
        m_buttons->insertWidget(m_buttons->count() - 1, b);
    }
    connect(SpeedButton1, &QPushButton::clicked, this, &TCOMMUNES::SpeedButton1Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TCOMMUNES::BitBtn5Click);
}

void TCOMMUNES::CODEChange()
{
    {
        const QSignalBlocker block(COMMUNE);
        COMMUNE->clear();
    }
    guarded([this] { filterCommunes(dataset(), CommuneFilter::ByCode, CODE->text()); });
}

void TCOMMUNES::COMMUNEChange()
{
    {
        // With "16" in `CODE`, typing "A" here empties `CODE`. Unblocked, that would run
        // CODEChange(), which clears `COMMUNE`, and the "A" just typed would be lost. The inner
        // braces end the blocking before the filter runs.
        const QSignalBlocker block(CODE);
        CODE->clear();
    }
    guarded([this] { filterCommunes(dataset(), CommuneFilter::ByName, COMMUNE->text()); });
}

bool TCOMMUNES::enterPressed(QWidget* focus)
{
    if (focus == CODE) {
        COMMUNE->setFocus();
        return true;
    }
    if (focus == COMMUNE) {
        cxGrid1->setFocus();
        return true;
    }
    // Enter in the grid is not taken here, which leaves it free to activate the current row.
    return false;
}

void TCOMMUNES::DBGrid1DblClick()
{
    data::Dataset& d = dataset();
    // The question comes last, so it is asked only when there is a current row to apply.
    if (!d.isActive() || d.recNo() < 0 || !m_ui.confirm(QString::fromUtf8(kAskCommuneForAll)))
        return;
    if (guarded([&] {
            setCommuneOfAllSalesDocuments(m_dm.TR_VORTA, d.field("ID_COM").value());
            m_dm.TR_VORTA.commitRetaining();
        }))
        m_ui.inform(QString::fromUtf8(kUpdateDone));
}

void TCOMMUNES::SpeedButton1Click()
{
    data::Dataset& d = dataset();
    // Unlike the double-click, the question names the commune, and no message follows a successful
    // update.
    if (!d.isActive() || d.recNo() < 0 ||
        !m_ui.confirm(askCommuneForAllInvoices(d.field("COMMUNE").asString())))
        return;
    guarded([&] {
        setCommuneOfAllSalesDocuments(m_dm.TR_VORTA, d.field("ID_COM").value());
        m_dm.TR_VORTA.commitRetaining();
    });
}

void TCOMMUNES::BitBtn5Click()
{
    guarded([this] { closeCommunes(dataset()); });
    accept();
}

} // namespace vorta::masterdata::ui
