#pragma once
// The small screens the sales list opens from its print menus: the turnover and VAT per rate of
// the period (TFACT_TAUX_TVA) or of the focused document's depot (TFACT_TAUX_TVA_DEPOT), the
// weight and volume of the focused document (TINFOS_FACTURE, also opened by "Infos" of the entry
// screen), and the free number and date a document is printed under (Tnum_fact_fisc). They hold no
// rule of their own: they show a dataset of the data module, print a layout, or hand back two texts.
#include "sales/ui/sales_screens.h"
#include "ui_common/report_screen.h"
#include "ui_common/screen.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vorta::data {
class Dataset;
}
namespace vorta::widgets {
class DatasetGrid;
}

namespace vorta::sales::ui {

// "Recap ventes par taux tva": `recap` is FACT_TAUX_TVA opened by the caller on the list's period,
// `period` the "PERIODE" its print shows. A report screen over the recap, without heading: the
// documents with their turnover and VAT per rate, the count and the sums on a line under them.
class TFACT_TAUX_TVA : public widgets::ReportScreen
{
    Q_OBJECT
public:
    TFACT_TAUX_TVA(const SalesScreenContext& context, data::Dataset& recap, const QString& period,
                   QWidget* parent = nullptr);

    widgets::DatasetGrid* VENTES = nullptr;
    QLabel* VENTESFooter = nullptr;
    QPushButton* cxButton4 = nullptr; // "Fermer"

public slots:
    void IMPRIMERClick();
    void cxButton4Click();

protected:
    // The recap of one depot: its label as the screen's heading, named in the print.
    TFACT_TAUX_TVA(const SalesScreenContext& context, data::Dataset& recap, const QString& period,
                   const QString& depotLabel, bool byDepot, QWidget* parent);
};

// "Recap ventes par taux tva / dépôt": the same over FACT_TAUX_TVA_DEPOT, with the depot's label.
class TFACT_TAUX_TVA_DEPOT : public TFACT_TAUX_TVA
{
    Q_OBJECT
public:
    TFACT_TAUX_TVA_DEPOT(const SalesScreenContext& context, data::Dataset& recap, const QString& period,
                         const QString& depotLabel, QWidget* parent = nullptr);
    QLabel* DEPOT_LIBEL = nullptr;
};

// "Infos Facture": the total weight and volume of the current document.
class TINFOS_FACTURE : public widgets::Screen
{
    Q_OBJECT
public:
    TINFOS_FACTURE(TDM& dm, UserInteraction& ui, QWidget* parent = nullptr);
    QLabel* poids = nullptr;
    QLabel* cbm = nullptr;
    QPushButton* cxLabel1 = nullptr;  // "X"
    QPushButton* cxButton2 = nullptr; // "Fermer"

public slots:
    void cxLabel1Click();
    void cxButton2Click();
};

// "Numéro et date": a number and a date typed for a print, neither checked nor stored.
class Tnum_fact_fisc : public widgets::Screen
{
    Q_OBJECT
public:
    Tnum_fact_fisc(TDM& dm, UserInteraction& ui, QWidget* parent = nullptr);
    // What the caller reads once the screen is closed: the texts as typed (empty when nothing was).
    QString numberText() const;
    QString dateText() const;

    QLineEdit* num = nullptr;
    QLineEdit* DU = nullptr;
    QPushButton* cxButton1 = nullptr; // "Fermer"

public slots:
    void cxButton1Click();
};

} // namespace vorta::sales::ui
