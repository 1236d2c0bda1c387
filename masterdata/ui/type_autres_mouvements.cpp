/*
 * Builds the two label lists, for entry kinds and exit kinds, on one shared constructor. Each
 * concrete class passes only its dataset name and title, then sets its object name. The base
 * screen does the saving and closing.
 */
#include "masterdata/ui/type_autres_mouvements.h"

#include "core/dm/tdm.h"

#include <QHeaderView>
#include <QPushButton>

namespace vorta::masterdata::ui {

using widgets::GridColumn;

OtherKindsList::OtherKindsList(TDM& dm, UserInteraction& ui, Rights rights, const QString& dataset,
                               const QString& title, QWidget* parent)
    : ReferenceListScreen(dm, ui, rights, dm.ds(dataset), title, parent)
{
    setWindowTitle(title);
    setColumns({GridColumn::plain(QStringLiteral("LIBELLE"), title)});
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    addNavigator();
    setAppending(true);
    // Comes after addNavigator and setAppending, because the rights also govern the navigator's
    // buttons and the grid's appending.
    governByRights({QStringLiteral("LIBELLE")});
    // "+" starts a row with the cursor in its label; a row left without one is dropped at "X".
    disconnect(navAppend, nullptr, this, nullptr);
    // With the earlier connections to this screen removed, one click runs only this handler.
    connect(navAppend, &QPushButton::clicked, this, [this] { startNewRow(); });
}

TTYPE_AUTRES_ENTREES::TTYPE_AUTRES_ENTREES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : OtherKindsList(dm, ui, rights, QStringLiteral("TYPE_AUTRES_ENTREES"),
                     QStringLiteral("Natures bons d'entrée"), parent)
{
    setObjectName(QStringLiteral("TTYPE_AUTRES_ENTREES"));
}

TTYPE_AUTRES_SORTIES::TTYPE_AUTRES_SORTIES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : OtherKindsList(dm, ui, rights, QStringLiteral("TYPE_AUTRES_SORTIES"),
                     QStringLiteral("Natures bons de sortie"), parent)
{
    setObjectName(QStringLiteral("TTYPE_AUTRES_SORTIES"));
}

} // namespace vorta::masterdata::ui
