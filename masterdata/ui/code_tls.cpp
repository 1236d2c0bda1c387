/*
 * Sets up the T.L.S. code list on the common reference-list screen: grid columns over `CODE_TLS`,
 * navigator and two buttons. "Valider" saves through guarded() and ignores its result, since the
 * list stays open either way.
 */
#include "masterdata/ui/code_tls.h"

#include "core/dm/tdm.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace vorta::masterdata::ui {

using widgets::GridColumn;

TCODE_TLS::TCODE_TLS(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : ReferenceListScreen(dm, ui, rights, dm.ds("CODE_TLS"), QStringLiteral("Liste des code T.L.S."), parent)
{
    setColumns({GridColumn::plain("CODE", "CODE"), GridColumn::plain("LIBELLE", "LIBELLE"),
                GridColumn::plain("TAUX_REFACT", "REFACT."), GridColumn::plain("TAUX", "TAUX"),
                GridColumn::plain("CPTE", "CPTE")});
    addNavigator();
    cxLabel1->hide();
    Button2 = new QPushButton(QStringLiteral("Valider"), this);
    Button2->setObjectName("Button2");
    Button1 = new QPushButton(QStringLiteral("Fermer"), this);
    Button1->setObjectName("Button1");
    for (QPushButton* b : {Button2, Button1}) {
        b->setAutoDefault(false);
        // Inserts before the bar's last item, which therefore stays last: the buttons read
        // "Valider", "Fermer" from left to right.
        m_buttons->insertWidget(m_buttons->count() - 1, b);
    }
    connect(Button1, &QPushButton::clicked, this, &TCODE_TLS::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TCODE_TLS::Button2Click);
}

void TCODE_TLS::Button2Click()
{
    guarded([this] { postAndCommit(); });
}

} // namespace vorta::masterdata::ui
