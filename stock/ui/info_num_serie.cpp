/*
 * Looks up one serial number at a time and shows what is known about that unit. Enter in the
 * number box reaches enterPressed, which runs the search through m_dm; showFound then copies the
 * row of the serialNumberInfo dataset into the labels. The search and the display share only that
 * dataset, so the search has to come first.
 */
#include "stock/ui/info_num_serie.h"

#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "stock/serial_number_lookup.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace vorta::stock::ui {

namespace {

// Serial numbers are recorded in capitals: the box turns what is typed or pasted to upper case,
// whatever the keyboard's state.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // QLineEdit takes back the text a validator rewrites, which is how the capitals reach the box.
    // Acceptable is the result for every input, the empty one included, so no key is refused.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

QLabel* valueLabel(const char* name, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    // Lets a value be selected with the mouse and copied.
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

// Asks for no user rights of its own: Screen receives Rights::all().
TINFO_NUM_SERIE::TINFO_NUM_SERIE(TDM& dm, UserInteraction& ui, QWidget* parent)
    : Screen(dm, ui, Rights::all(), parent)
{
    setObjectName("TINFO_NUM_SERIE");
    setWindowTitle(QStringLiteral("Info numéros de séries"));
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Info numéros de séries"), this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    top->addWidget(title, 1);
    cxLabel1 = new QPushButton(QStringLiteral("X"), this);
    cxLabel1->setObjectName("cxLabel1");
    // Enter in a dialog presses an auto-default button; here that key has to start the search, not
    // close the window.
    cxLabel1->setAutoDefault(false);
    top->addWidget(cxLabel1);
    outer->addLayout(top);

    num_serie = new QLineEdit(this);
    num_serie->setObjectName("num_serie");
    num_serie->setMaxLength(120);
    // setValidator does not take ownership, so the validator is made a child of the box and is
    // deleted with it.
    num_serie->setValidator(new UpperCaseValidator(num_serie));
    outer->addWidget(num_serie);
    SERIAL = valueLabel("SERIAL", this);
    SERIAL->setFont(f);
    outer->addWidget(SERIAL);

    auto* form = new QFormLayout;
    ARTICLE = valueLabel("ARTICLE", this);
    FOURNISSEUR = valueLabel("FOURNISSEUR", this);
    NUM_FACT_ACHAT = valueLabel("NUM_FACT_ACHAT", this);
    DATE_ACHAT = valueLabel("DATE_ACHAT", this);
    CLIENT = valueLabel("CLIENT", this);
    NUM_FACT_VENTE = valueLabel("NUM_FACT_VENTE", this);
    DATE_VENTE = valueLabel("DATE_VENTE", this);
    form->addRow(QStringLiteral("Produit : "), ARTICLE);
    form->addRow(QStringLiteral("Fournisseur  : "), FOURNISSEUR);
    form->addRow(QStringLiteral("Num Facture :"), NUM_FACT_ACHAT);
    form->addRow(QStringLiteral("Date achat   : "), DATE_ACHAT);
    form->addRow(QStringLiteral("Client          :"), CLIENT);
    form->addRow(QStringLiteral("Num Facture :"), NUM_FACT_VENTE);
    form->addRow(QStringLiteral("Date vente   : "), DATE_VENTE);
    outer->addLayout(form);
    outer->addStretch(1);

    connect(cxLabel1, &QPushButton::clicked, this, &TINFO_NUM_SERIE::cxLabel1Click);
    resize(460, 300);
}

bool TINFO_NUM_SERIE::enterPressed(QWidget* focus)
{
    // Only the number box uses Enter; for another focused widget the answer is false and no search
    // runs.
    if (focus != num_serie)
        return false;
    num_serieKeyPress();
    return true;
}

void TINFO_NUM_SERIE::num_serieKeyPress()
{
    const QString number = num_serie->text();
    // Stays false unless the lookup completes and reports a match, so a lookup that fails inside
    // guarded also ends in the message below.
    bool found = false;
    guarded([&] { found = lookUpSerialNumber(m_dm, number); });
    // Refreshed whether or not the number was found, so the labels follow what the dataset holds
    // now.
    showFound();
    if (!found)
        m_ui.inform(QStringLiteral("Numéro de série introuvable"));
    num_serie->clear();
}

void TINFO_NUM_SERIE::showFound()
{
    const data::Dataset& info = serialNumberInfo(m_dm);
    // Without an open dataset holding a row, each text below comes out empty and the labels are
    // blanked.
    const bool row = info.isActive() && !info.isEmpty();
    auto text = [&](const char* column) {
        // A column the dataset lacks is treated like a null one: its label is left empty.
        const data::Field* field = row ? info.findField(QLatin1String(column)) : nullptr;
        if (!field || field->isNull())
            return QString();
        return field->kind() == data::FieldKind::Date ? formatDate(field->value().toDate())
                                                      : field->asString();
    };
    SERIAL->setText(text("SERIAL"));
    ARTICLE->setText(text("ARTICLE"));
    FOURNISSEUR->setText(text("FOURNISSEUR"));
    NUM_FACT_ACHAT->setText(text("NUM_FACT_ACHAT"));
    DATE_ACHAT->setText(text("DATE_ACHAT"));
    CLIENT->setText(text("CLIENT"));
    NUM_FACT_VENTE->setText(text("NUM_FACT_VENTE"));
    DATE_VENTE->setText(text("DATE_VENTE"));
}

void TINFO_NUM_SERIE::cxLabel1Click()
{
    accept();
}

} // namespace vorta::stock::ui
