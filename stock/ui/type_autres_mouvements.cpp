/*
 * Builds a one-column grid editor over a dataset chosen by name, and two screens that differ in
 * dataset, titles and rights number. The buttons act straight on the dataset, and followRights
 * decides whether the label can be typed in: by the add right for a new row, by the modify right
 * for a stored one. FormShow applies the rights to the buttons, which the constructor leaves as
 * created. Closing settles the pending row before the commit.
 */
#include "stock/ui/type_autres_mouvements.h"

#include "core/dm/tdm.h"
#include "stock/other_movement_schema.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::stock::ui {

using widgets::GridColumn;

OtherKindsScreen::OtherKindsScreen(TDM& dm, UserInteraction& ui, Rights rights, const QString& dataset,
                                   const QString& title, int screen, QWidget* parent)
    : Screen(dm, ui, rights, parent), m_ds(dm.ds(dataset)), m_screen(screen)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("titleLabel"));
    layout->addWidget(label);
    cxGrid1 = new widgets::DatasetGrid(m_ds, ui, this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setColumns({GridColumn::plain(QStringLiteral("LIBELLE"), title)});
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(cxGrid1);
    auto* buttons = new QHBoxLayout;
    auto button = [&](QPushButton*& b, const char* name, const QString& text) {
        b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // In a dialog, Enter presses an auto-default button; without this, Enter typed for the
        // grid could set off "+" or "-".
        b->setAutoDefault(false);
        buttons->addWidget(b);
    };
    button(navAppend, "navAppend", QStringLiteral("+"));
    button(navDelete, "navDelete", QStringLiteral("-"));
    button(navEdit, "navEdit", QStringLiteral("Modifier"));
    button(navPost, "navPost", QStringLiteral("Valider"));
    button(navCancel, "navCancel", QStringLiteral("Annuler"));
    buttons->addStretch();
    button(cxLabel1, "cxLabel1", QStringLiteral("X"));
    layout->addLayout(buttons);

    connect(navAppend, &QPushButton::clicked, this, [this] {
        guarded([&] {
            m_ds.append();
            // The column is opened under the add right before the cell takes the focus, so that a
            // user who may add but not modify can type the new label.
            followRights(true);
            cxGrid1->focusColumn(QStringLiteral("LIBELLE"));
        });
    });
    connect(navDelete, &QPushButton::clicked, this, [this] {
        guarded([&] {
            if (!m_ds.isEmpty())
                m_ds.remove();
        });
    });
    connect(navEdit, &QPushButton::clicked, this, [this] { guarded([&] { m_ds.edit(); }); });
    connect(navPost, &QPushButton::clicked, this, [this] {
        guarded([&] {
            // With no row pending there is nothing to post, but the column still goes back to the
            // modify right.
            if (m_ds.isEditing())
                m_ds.post();
            followRights(false);
        });
    });
    connect(navCancel, &QPushButton::clicked, this, [this] {
        guarded([&] {
            m_ds.cancel();
            followRights(false);
        });
    });
    connect(cxLabel1, &QPushButton::clicked, this, &OtherKindsScreen::cxLabel1Click);
    // Reaching a stored row brings back the modify right. A row being inserted is left alone, or
    // entering it would undo the add right that "+" has just given.
    connect(cxGrid1, &widgets::DatasetGrid::rowEntered, this, [this] {
        if (m_ds.state() != data::DatasetState::Insert)
            followRights(false);
    });
    connect(cxGrid1, &widgets::DatasetGrid::appended, this, [this] { followRights(true); });
}

void OtherKindsScreen::followRights(bool adding)
{
    // With ajouter true and modifier false, followRights(true) opens the label and
    // followRights(false) locks it again.
    const Rights r = rightsFor(m_screen);
    cxGrid1->columnsModel()->setColumnEditable(QStringLiteral("LIBELLE"), adding ? r.ajouter : r.modifier);
}

void OtherKindsScreen::FormShow()
{
    const Rights r = rightsFor(m_screen);
    navAppend->setVisible(r.ajouter);
    navDelete->setVisible(r.supprimer);
    navEdit->setVisible(r.modifier);
    cxGrid1->setAppending(r.ajouter);
    followRights(false);
}

void OtherKindsScreen::cxLabel1Click()
{
    guarded([&] {
        if (m_ds.isEditing()) {
            // A row appended and left empty is dropped rather than stored without a label.
            if (m_ds.state() == data::DatasetState::Insert && m_ds.field(QStringLiteral("LIBELLE")).isNull())
                m_ds.cancel();
            else
                m_ds.post();
        }
        // Reached even when no row is pending, so that rows posted or removed earlier with the
        // buttons are committed too.
        m_dm.TR_VORTA.commitRetaining();
    });
    accept();
}

TTYPE_AUTRES_ENTREES::TTYPE_AUTRES_ENTREES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : OtherKindsScreen(dm, ui, rights, QStringLiteral("TYPE_AUTRES_ENTREES"), QStringLiteral("Natures bons d'entrée"),
                       kOtherEntryKindsScreen, parent)
{
    setObjectName(QStringLiteral("TTYPE_AUTRES_ENTREES"));
}

TTYPE_AUTRES_SORTIES::TTYPE_AUTRES_SORTIES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : OtherKindsScreen(dm, ui, rights, QStringLiteral("TYPE_AUTRES_SORTIES"), QStringLiteral("Natures bons de sortie"),
                       kOtherExitKindsScreen, parent)
{
    setObjectName(QStringLiteral("TTYPE_AUTRES_SORTIES"));
}

} // namespace vorta::stock::ui
