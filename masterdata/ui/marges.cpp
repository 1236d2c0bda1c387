/*
 * Applies one pair of numbers to the whole article table, either as margins or as a change of VAT
 * rate, according to the screen's tag. FormShow words the title and labels from the tag, and
 * BitBtn1Click reads the tag again to choose the operation, so it must be set before the screen is
 * shown and left alone until it closes. The screen closes on success; after a failed update it
 * stays open with the entries in place.
 */
#include "masterdata/ui/marges.h"

#include "core/dm/tdm.h"
#include "masterdata/reference_lists.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::masterdata::ui {

using widgets::Screen;

TMARGES::TMARGES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent)
    : Screen(dm, ui, rights, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    M1 = new QLineEdit(this);
    M1->setObjectName("M1");
    M2 = new QLineEdit(this);
    M2->setObjectName("M2");
    labelM1 = new QLabel(this);
    labelM2 = new QLabel(this);
    form->addRow(labelM1, M1);
    form->addRow(labelM2, M2);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2 = new QPushButton(QStringLiteral("Annuler"), this);
    BitBtn2->setObjectName("BitBtn2");
    for (QPushButton* b : {BitBtn1, BitBtn2}) {
        // Keeps Enter in M1 or M2 from pressing a button through Qt's auto-default rule, so the
        // mass update is not started that way.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TMARGES::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TMARGES::BitBtn2Click);
    // Gives the labels their text at construction, from the tag as it is then; a tag set later
    // needs FormShow to run again.
    FormShow();
}

void TMARGES::FormShow()
{
    const bool vat = tag() == 1;
    setWindowTitle(vat ? QString::fromUtf8("Mise à jour taux tva")
                       : QStringLiteral("Marges pour tous les produits"));
    labelM1->setText(vat ? QStringLiteral("Ancien taux") : QString::fromUtf8("Marge détail"));
    labelM2->setText(vat ? QStringLiteral("nouveau taux") : QStringLiteral("Marge gros"));
}

void TMARGES::BitBtn1Click()
{
    const bool done = guarded([this] {
        auto read = [](QLineEdit* box) {
            auto m = Money::parse(box->text());
            if (!m)
                throw data::ValidationError(
                    QStringLiteral("« %1 » n'est pas un nombre valide.").arg(box->text()));
            return *m;
        };
        // Both boxes are read before the update starts, so an unreadable number stops the click
        // with nothing changed.
        const Money a = read(M1), b = read(M2);
        if (tag() == 1) {
            replaceVatRateOfArticles(m_dm, a, b);
            m_ui.inform(QString::fromUtf8(kVatRateDone));
        } else {
            setMarginsOfAllArticles(m_dm, a, b);
            m_ui.inform(QString::fromUtf8(kMarginsDone));
        }
    });
    if (done)
        accept();
}

} // namespace vorta::masterdata::ui
