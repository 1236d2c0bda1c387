#pragma once
// The editor of the 2025 return: its four pages and the continuation of page 4 as boxes over the
// return's columns, the period's VAT-recovery and omitted-VAT lists, "Valider", "Fermer" and the
// prints. Every box writes through the totals engine when the user changed it, and every box shows
// the return again afterwards, so the computed boxes follow at once.
#include "tax/g50_session.h"
#include "ui_common/screen.h"

#include <QHash>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QGridLayout;

namespace vorta::tax::ui {

// The lines the two list pages show.
struct G50ListRow
{
    QString denomination, number;
    QDate date;
    Money amount, vat;
};

// A VAT-recovery page of either return: one row per line, then a row of the sums of the amounts
// with tax and of the VAT, in bold.
void fillG50List(QTableWidget* grid, const std::vector<G50ListRow>& rows);

class TG50_2025 : public widgets::Screen
{
    Q_OBJECT
public:
    TG50_2025(TDM& dm, UserInteraction& ui, G50Session& session, QWidget* parent = nullptr);

    QLabel* periode;
    QTabWidget* pages;
    QTableWidget* recoveryGrid;
    QTableWidget* omittedGrid;
    QPushButton* Valider;
    QPushButton* Fermer;
    QPushButton* Imprimer;
    QPushButton* RecapG50;
    QPushButton* EtatRecupTva;
    QPushButton* ExcelButton;
    QPushButton* EtatTvaOmise;

    // The box of a column, or null (P2_A_MINACT has none).
    QLineEdit* box(const QString& column) const { return m_boxes.value(column); }
    // Shows every box from the return.
    void showReturn();
    void setLists(const std::vector<G50ListRow>& recovery, const std::vector<G50ListRow>& omitted);

    // What the print buttons run (set by the command); a failure is shown by the screen.
    std::function<void()> onPrint, onRecap, onRecovery, onOmitted, onExcel;

public slots:
    void ValiderClick();
    void FermerClick();

protected:
    void escapePressed() override { FermerClick(); }
    void closeEvent(QCloseEvent* e) override;

private:
    QWidget* page1();
    QWidget* page2();
    QWidget* page3();
    QWidget* page4();
    QWidget* page4Continued();
    QLineEdit* makeBox(const QString& column, bool readOnly = false);
    void addLine(QGridLayout* grid, int row, const QString& caption, const QStringList& columns,
                 int firstColumn = 1);
    void boxLeft(const QString& column);

    G50Session& m_session;
    QHash<QString, QLineEdit*> m_boxes;
    bool m_closing = false;
};

} // namespace vorta::tax::ui
