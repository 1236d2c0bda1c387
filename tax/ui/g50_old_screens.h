#pragma once
// The screens of the older G50 return: its editor TG50 (five pages over the stored row, the period's
// TAP and VAT tables and its VAT-recovery lists), the list of stored returns Tliste_g50 and the list
// of income tax on salaries TIRGS, with the menu commands that open the two lists.
#include "core/commands/commands.h"
#include "tax/g50_old.h"
#include "tax/ui/g50_2025.h"
#include "tax/ui/tax_commands.h"
#include "ui_common/screen.h"

#include <QHash>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace vorta::tax::ui {

class TG50 : public widgets::Screen
{
    Q_OBJECT
public:
    // `record` is the stored (uncommitted) return the builder made, `figures` the period's tables.
    TG50(TDM& dm, UserInteraction& ui, G50OldReturn record, const G50OldFigures& figures, bool stampOnly,
         QWidget* parent = nullptr);

    QLabel* periode;
    QTabWidget* pages;
    QTableWidget* VUE_TAP;
    QTableWidget* VUE_TVA;
    QTableWidget* recoveryGrid;
    QTableWidget* omittedGrid;
    QPushButton* BitBtn1; // "Valider"
    QPushButton* BitBtn5; // "Fermer"
    QPushButton* BitBtn4; // "Imprimer"
    QPushButton* Button1; // "Recap. G50"
    QPushButton* Button2; // "Etat T.V.A. mois"
    QPushButton* Button4; // "Etat T.V.A. omise"
    QPushButton* Button3; // "Excel"

    QLineEdit* box(const QString& column) const { return m_boxes.value(column); }
    const G50OldReturn& record() const { return m_record; }
    void setLists(const std::vector<G50ListRow>& recovery, const std::vector<G50ListRow>& omitted);
    void showReturn();

    std::function<void()> onPrint, onRecap, onRecovery, onOmitted, onExcel;

public slots:
    void BitBtn1Click();
    void BitBtn5Click();

protected:
    void escapePressed() override { BitBtn5Click(); }
    void closeEvent(QCloseEvent* e) override;

private:
    QLineEdit* makeBox(const QString& column, bool readOnly = false);
    QWidget* page1();
    QWidget* page2();
    QWidget* page3();
    void boxLeft(const QString& column);
    void save();

    G50OldReturn m_record;
    QHash<QString, QLineEdit*> m_boxes;
    bool m_closing = false;
};

// Every stored return in a grid of its 65 columns, edited in place (stored when a cell is left, not
// committed) and deleted after a confirmation.
class Tliste_g50 : public widgets::Screen
{
    Q_OBJECT
public:
    Tliste_g50(TDM& dm, UserInteraction& ui, QWidget* parent = nullptr);
    QTableWidget* grid;
    QPushButton* Supprimer;
    QPushButton* cxLabel1; // "X"
    void reload();
    void deleteCurrent();

protected:
    // As "X": each edited row is already stored.
    void escapePressed() override { accept(); }

private:
    void cellEdited(int row, int column);
    std::vector<G50OldReturn> m_rows;
    bool m_loading = false;
};

class TIRGS : public widgets::Screen
{
    Q_OBJECT
public:
    TIRGS(TDM& dm, UserInteraction& ui, QWidget* parent = nullptr);
    QTableWidget* grid;
    QPushButton* cxButton3; // "Imprimer"
    QPushButton* cxButton1; // "Vers Excel"
    QPushButton* cxButton2; // "Fermer"
    std::function<void()> onExcel;
    const std::vector<IrgsRow>& rows() const { return m_rows; }

protected:
    void escapePressed() override { accept(); }

private:
    std::vector<IrgsRow> m_rows;
};

// "Liste des G50" and "Etat des I.R.G.S."; neither asks for a right.
void registerG50OldCommands(CommandTable& table, const TaxCommandDeps& deps);

} // namespace vorta::tax::ui
