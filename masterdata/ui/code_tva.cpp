/*
 * Sets up the T.V.A. code list and its three commands, which work on the dataset's current row and
 * on `TR_VORTA`. "Valider" and "Annuler" end the screen, while "Vers tous les produits" commits at
 * once and leaves it open, so a later "Annuler" no longer undoes that update.
 */
#include "masterdata/ui/code_tva.h"

#include "core/dm/tdm.h"
#include "masterdata/g50_vat_lines.h"
#include "masterdata/reference_lists.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace vorta::masterdata::ui {

using widgets::GridColumn;

TCODE_TVA::TCODE_TVA(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : ReferenceListScreen(dm, ui, rights, dm.ds("CODE_TVA"), QStringLiteral("Liste des code T.V.A."), parent)
{
    // The G50 line each code stands for: a code the return does not know gives its sales no line.
    GridColumn line = GridColumn::plain("CODE", "LIGNE G50");
    // Reads the same field as the first column, so an edit here would go into the code itself.
    line.editable = false;
    line.format = [](const QVariant& code) { return g50VatLineOf(code.toString()); };
    setColumns({GridColumn::plain("CODE", "CODE"), GridColumn::plain("LIBELLES", "LIBELLES"),
                GridColumn::plain("TAUX", "TAUX"), GridColumn::plain("CPTE", "CPTE"), line});
    addNavigator();
    cxLabel1->hide();
    Button3 = new QPushButton(QStringLiteral("Vers tous les produits"), this);
    Button3->setObjectName("Button3");
    Button2 = new QPushButton(QStringLiteral("Valider"), this);
    Button2->setObjectName("Button2");
    Button1 = new QPushButton(QStringLiteral("Annuler"), this);
    Button1->setObjectName("Button1");
    for (QPushButton* b : {Button3, Button2, Button1}) {
        b->setAutoDefault(false);
        m_buttons->insertWidget(m_buttons->count() - 1, b);
    }
    connect(Button1, &QPushButton::clicked, this, &TCODE_TVA::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TCODE_TVA::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TCODE_TVA::Button3Click);
}

void TCODE_TVA::Button1Click()
{
    // The unposted edit is dropped first, then the posted but uncommitted work; the list closes
    // even if the rollback fails.
    dataset().cancel();
    guarded([this] { m_dm.TR_VORTA.rollbackRetaining(); });
    reject();
}

void TCODE_TVA::Button2Click()
{
    // A refused save keeps the list open with the row still there to correct.
    if (guarded([this] { postAndCommit(); }))
        accept();
}

void TCODE_TVA::Button3Click()
{
    data::Dataset& d = dataset();
    if (!d.isActive() || d.recNo() < 0)
        return;
    if (guarded([&] {
            // Posts a pending edit first, so that the id and rate read next are those of the saved
            // row; a refusal here skips the update, the commit and the message.
            d.checkBrowseMode();
            applyVatCodeToAllArticles(m_dm.TR_VORTA, d.field("ID_TVA").value(), d.field("TAUX").value());
            m_dm.TR_VORTA.commitRetaining();
        }))
        m_ui.inform(QString::fromUtf8(kUpdateDone));
}

} // namespace vorta::masterdata::ui
