/*
 * Builds the form whose answers steer closeYear: three exclusive radio groups, a rebuild check box
 * and two buttons. Nothing is stored apart from the widgets, so criteria() and
 * replaceNextYearEntries() read them on demand, also after the dialog has closed. Both ways out
 * only end the dialog with accept or reject.
 */
#include "closing/ui/critere_cloture.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace vorta::closing::ui {

namespace {

// The position of an item is its button id, and closeYear tests that number: 0 takes all, 1 those
// with movements, 2 those with a balance or stock, 3 skips the list. Reordering the items
// therefore changes what is carried. `items` must not be empty, since button 0 is checked
// unconditionally.
QGroupBox* criteriaGroup(QWidget* parent, const char* name, const char* caption, const QStringList& items,
                         QButtonGroup*& buttons)
{
    auto* box = new QGroupBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(box);
    buttons = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], box);
        radio->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
        buttons->addButton(radio, i);
        layout->addWidget(radio);
    }
    // With one button checked from the start in an exclusive group, checkedId() never returns -1.
    buttons->button(0)->setChecked(true);
    return box;
}

} // namespace

TCRITERE_CLOTURE::TCRITERE_CLOTURE(TDM& dm, UserInteraction& ui, bool rerun, QWidget* parent)
    : widgets::Screen(dm, ui, Rights{}, parent)
{
    setObjectName(QStringLiteral("CRITERE_CLOTURE"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto* outer = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Critères de clôture"), this);
    title->setObjectName(QStringLiteral("Label1"));
    QFont font = title->font();
    font.setBold(true);
    font.setItalic(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    title->setFont(font);
    title->setAutoFillBackground(true);
    title->setStyleSheet(QStringLiteral("QLabel { background: #2f3b4c; color: white; padding: 8px; }"));
    outer->addWidget(title);

    auto* groups = new QHBoxLayout;
    // Choice 3 carries no customer, yet closeYear still writes the opening balances of those the
    // next year already holds under the same code.
    clients = criteriaGroup(
        this, "clients", "  Clients  ",
        {QStringLiteral("Tous les clients"), QStringLiteral("Les clients avec mouvements"),
         QStringLiteral("Les clients non soldés"), QStringLiteral("N'importer pas la liste des clients")},
        m_customers);
    Fournisseurs = criteriaGroup(this, "Fournisseurs", "  Fournisseurs  ",
                                 {QStringLiteral("Tous les fournisseurs"),
                                  QStringLiteral("Les fournisserus avec mouvements"),
                                  QStringLiteral("Les fournisseurs non soldés"),
                                  QStringLiteral("N'importer pas la liste des fournisseurs")},
                                 m_suppliers);
    // Choice 0 matches articles by reference, 1 and 2 by designation. With 3 no article is
    // carried, so no opening stock line is written either.
    Produits = criteriaGroup(
        this, "Produits", "  Produits  ",
        {QStringLiteral("Tous les produits"), QStringLiteral("Les produits avec mouvements"),
         QStringLiteral("Les produits en stock"), QStringLiteral("N'importer pas la liste des produits")},
        m_articles);
    groups->addWidget(clients);
    groups->addWidget(Fournisseurs);
    groups->addWidget(Produits);
    outer->addLayout(groups);

    remplacer =
        new QCheckBox(QStringLiteral("Remplacer les taux d'extraction, catégories, nomenclatures et prix "
                                     "du catalogue saisis depuis dans le nouvel exercice"),
                      this);
    remplacer->setObjectName(QStringLiteral("remplacer"));
    // Hidden rather than left out, so that replaceNextYearEntries() can read it in both cases.
    remplacer->setVisible(rerun);
    outer->addWidget(remplacer);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cxButton1 = new QPushButton(QStringLiteral("Fermer"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->setDefault(true);
    buttons->addWidget(cxButton1);
    // The dialog has no caption bar: without this button only the keyboard could give the closing up.
    annuler = new QPushButton(QStringLiteral("Annuler"), this);
    annuler->setObjectName(QStringLiteral("annuler"));
    buttons->addWidget(annuler);
    outer->addLayout(buttons);
    connect(cxButton1, &QPushButton::clicked, this, &TCRITERE_CLOTURE::cxButton1Click);
    connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
}

ClosingCriteria TCRITERE_CLOTURE::criteria() const
{
    // The order is customers, suppliers, articles: unsettled customers with the other groups
    // untouched give {2, 0, 0}.
    return ClosingCriteria{m_customers->checkedId(), m_suppliers->checkedId(), m_articles->checkedId()};
}

bool TCRITERE_CLOTURE::replaceNextYearEntries() const
{
    // isHidden() tells only whether the box itself was hidden; isVisible() would also be false
    // once the dialog has closed, losing the user's tick.
    return !remplacer->isHidden() && remplacer->isChecked();
}

void TCRITERE_CLOTURE::cxButton1Click()
{
    accept();
}

void TCRITERE_CLOTURE::escapePressed()
{
    reject();
}

} // namespace vorta::closing::ui
