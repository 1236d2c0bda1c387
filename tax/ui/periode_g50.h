#pragma once
// The period box of the tax returns: the type of return (annual "A", quarterly "T", monthly "M"), the
// quarter or the month (one of the two boxes shown, by the type), the year the caller sets, the
// place and date of the statement. Closing it is the confirmation: it has no cancel.
#include "tax/g50_period.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace vorta::tax::ui {

class TPERIODE_G50 : public QDialog
{
    Q_OBJECT
public:
    explicit TPERIODE_G50(QWidget* parent = nullptr);

    QComboBox* TYPE_PERIODE;
    QComboBox* TP;
    QComboBox* MP;
    QSpinBox* ANNEE;
    QLineEdit* A;
    QDateEdit* Le;
    QPushButton* cxButton1;

    // The period chosen: the type's text, the shown box's number, the year.
    G50Period period() const;
    // Puts the commune and today's date in "A" and "Le".
    void prepare(const QString& commune, const QDate& today);

public slots:
    // Shows the month box for "M", the quarter box otherwise.
    void TYPE_PERIODEExit();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace vorta::tax::ui
