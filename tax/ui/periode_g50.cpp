/*
 * Builds the period dialog in code, widget by widget, and turns its final state into a G50Period.
 * The type box steers the rest: TYPE_PERIODEExit shows the month box or the quarter box by it, and
 * period() picks the number from the same test, so the number read is that of the box on screen. A
 * caller sets ANNEE and calls prepare() before running the dialog, then reads period(), "A" and
 * "Le" once it closes.
 */
#include "tax/ui/periode_g50.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace vorta::tax::ui {

TPERIODE_G50::TPERIODE_G50(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TPERIODE_G50"));
    setWindowTitle(QStringLiteral("Periode"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Periode"), this);
    heading->setAlignment(Qt::AlignCenter);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    layout->addWidget(heading);
    auto* form = new QFormLayout;
    TYPE_PERIODE = new QComboBox(this);
    TYPE_PERIODE->setObjectName(QStringLiteral("TYPE_PERIODE"));
    TYPE_PERIODE->addItems({QStringLiteral("A"), QStringLiteral("T"), QStringLiteral("M")});
    // Index 2 is "M", so a dialog nobody touches yields a monthly period, with January from the
    // first entry of MP.
    TYPE_PERIODE->setCurrentIndex(2);
    form->addRow(QStringLiteral("Type déclaration"), TYPE_PERIODE);
    TP = new QComboBox(this);
    TP->setObjectName(QStringLiteral("TP"));
    for (int q = 1; q <= 4; ++q)
        TP->addItem(QString::number(q));
    MP = new QComboBox(this);
    MP->setObjectName(QStringLiteral("MP"));
    for (int m = 1; m <= 12; ++m)
        MP->addItem(QString::number(m));
    auto* periodRow = new QHBoxLayout;
    periodRow->addWidget(TP);
    periodRow->addWidget(MP);
    form->addRow(QStringLiteral("Periode"), periodRow);
    ANNEE = new QSpinBox(this);
    ANNEE->setObjectName(QStringLiteral("ANNEE"));
    ANNEE->setRange(1900, 9999);
    // Hidden, yet period() still reads it. A year outside the range is clamped by the spin box:
    // 1800 becomes 1900.
    ANNEE->hide();
    A = new QLineEdit(this);
    A->setObjectName(QStringLiteral("A"));
    form->addRow(QStringLiteral("A"), A);
    Le = new QDateEdit(this);
    Le->setObjectName(QStringLiteral("Le"));
    Le->setCalendarPopup(true);
    Le->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    form->addRow(QStringLiteral("Le"), Le);
    layout->addLayout(form);
    cxButton1 = new QPushButton(QStringLiteral("Fermer"), this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then close
    // the box halfway through the entry.
    cxButton1->setAutoDefault(false);
    layout->addWidget(cxButton1);
    connect(cxButton1, &QPushButton::clicked, this, &QDialog::accept);
    // The box follows the type at once as well as when the type box is left.
    connect(TYPE_PERIODE, &QComboBox::currentTextChanged, this, &TPERIODE_G50::TYPE_PERIODEExit);
    // The initial index was set before the signal was connected, so the first choice of box has to
    // be applied by hand.
    TYPE_PERIODEExit();
}

void TPERIODE_G50::TYPE_PERIODEExit()
{
    const bool monthly = TYPE_PERIODE->currentText() == QLatin1String("M");
    MP->setVisible(monthly);
    TP->setVisible(!monthly);
}

G50Period TPERIODE_G50::period() const
{
    const QString type = TYPE_PERIODE->currentText();
    // Combo indexes start at 0 and periods at 1: index 11 of MP is month 12. "A" shares the
    // quarter box with "T".
    const int number = type == QLatin1String("M") ? MP->currentIndex() + 1 : TP->currentIndex() + 1;
    return checkedPeriod(type, number, ANNEE->value());
}

void TPERIODE_G50::prepare(const QString& commune, const QDate& today)
{
    A->setText(commune);
    Le->setDate(today);
}

void TPERIODE_G50::keyPressEvent(QKeyEvent* e)
{
    // Enter moves to the next field as Tab does. Both the main and the keypad key are caught here;
    // other keys, Escape among them, keep the handling of QDialog.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace vorta::tax::ui
