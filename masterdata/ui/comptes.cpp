/*
 * Sets up the treasury account list for continuous typing: Enter in "SOLDE INI" posts the row and
 * can open the next one, with the cursor back on `CPTE`. The rights passed in govern the columns,
 * the delete button and the new line. Deletion commits through commitOwn() instead of addressing
 * `TR_VORTA` directly.
 */
#include "masterdata/ui/comptes.h"

#include "core/dm/tdm.h"
#include "masterdata/reference_lists.h"
#include "masterdata/third_parties.h"
#include "ui_common/enter_moves_focus.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace vorta::masterdata::ui {

using widgets::DatasetGrid;
using widgets::GridColumn;

TCOMPTES::TCOMPTES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : ReferenceListScreen(dm, ui, rights, dm.ds("COMPTES"), QString::fromUtf8("Liste des comptes trésorerie"),
                          parent)
{
    setColumns({GridColumn::plain("CPTE", "CPTE"), GridColumn::plain("NOM_CPTE", "NOM DU COMPTE"),
                GridColumn::plain("NUM_CPTE", "NUMERO DU COMPTE"),
                GridColumn::plain("SOLDE_INI", "SOLDE INI"), GridColumn::check("REG_V_C", "CAISSE")});
    addNavigator();
    setAppending(true);
    // The treasury accounts follow the rights of their screen, opened from the menu or from "+".
    governByRights({"CPTE", "NOM_CPTE", "NUM_CPTE", "SOLDE_INI", "REG_V_C"});
    cxButton2 = widgets::namedButton("cxButton2", QStringLiteral("Supprimer"), this);
    cxButton2->setVisible(rights.supprimer);
    cxButton1 = widgets::namedButton("cxButton1", QStringLiteral("Fermer"), this);
    for (QPushButton* b : {cxButton2, cxButton1})
        m_buttons->insertWidget(m_buttons->count() - 1, b);
    connect(cxButton1, &QPushButton::clicked, this, &TCOMPTES::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &TCOMPTES::cxButton2Click);
    connect(cxGrid1, &DatasetGrid::editSubmitted, this, &TCOMPTES::cxGrid1DBTableView1EditKeyDown);
}

void TCOMPTES::cxButton2Click()
{
    // The right is checked again here because the slot is public and can be called without the
    // button, which is merely hidden.
    data::Dataset& d = dataset();
    if (!Screen::rights().supprimer || !d.isActive() || d.isEmpty() ||
        !m_ui.confirm(QString::fromUtf8(kConfirmDeletion)))
        return;
    guarded([&] {
        // The order matters: a refused removal skips the commit, and the list is reread only once
        // the deletion is committed.
        d.remove();
        commitOwn();
        d.reopen();
    });
}

void TCOMPTES::cxGrid1DBTableView1EditKeyDown(const QString& field)
{
    if (field.compare(QLatin1String("SOLDE_INI"), Qt::CaseInsensitive) != 0)
        return;
    // Posts the row before any question, so it is kept even when the user declines a new line or
    // may not add one. A refused post stops here, leaving the row to be corrected. Nothing is
    // committed at this point.
    if (!guarded([this] { dataset().checkBrowseMode(); }))
        return;
    if (!Screen::rights().ajouter || !m_ui.confirm(QString::fromUtf8(kAskNewLine)))
        return;
    // The focus moves only if the row was added, since focusColumn() works on the dataset's
    // current row.
    if (guarded([this] { dataset().append(); }))
        cxGrid1->focusColumn("CPTE");
}

} // namespace vorta::masterdata::ui
