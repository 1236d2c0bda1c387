#pragma once
// The G50 A: the picker of the other communes where sales were made in the period
// (Tliste_hors_commune) and the form of the chosen commune (TG50_A), printed on the layout "G50A";
// nothing is stored.
#include "core/commands/commands.h"
#include "tax/g50_a.h"
#include "tax/ui/tax_commands.h"
#include "ui_common/screen.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vorta::tax::ui {

class Tliste_hors_commune : public QDialog
{
    Q_OBJECT
public:
    Tliste_hors_commune(std::vector<OtherCommune> communes, QWidget* parent = nullptr);
    QTableWidget* grid;
    QPushButton* Button1; // "Ok"
    QPushButton* Button2; // "Annuler"
    // The commune under the cursor, none when the list is empty.
    std::optional<OtherCommune> current() const;
    // What "Ok" runs for the commune under the cursor before the picker closes.
    std::function<void(const std::optional<OtherCommune>&)> onOk;

private:
    std::vector<OtherCommune> m_communes;
};

class TG50_A : public widgets::Screen
{
    Q_OBJECT
public:
    TG50_A(TDM& dm, UserInteraction& ui, QWidget* parent = nullptr);
    QLineEdit *direction, *inspection, *recette, *COMMUNE, *adresse, *activite, *NIF, *AI, *periode, *a, *le;
    QLineEdit *IRG1, *mirg1, *irg2, *DETAIL, *mirg2, *irg3, *mirg3;
    QTableWidget* tapGrid;
    QPushButton* BitBtn4; // "Imprimer"
    QPushButton* BitBtn5; // "Fermer"

    void setTap(std::vector<G50TapRow> rows);
    // The form as typed; throws std::invalid_argument (French) on an amount that is no number.
    G50AForm form() const;
    std::function<void()> onPrint;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // As "Fermer": nothing of the form is kept.
    void escapePressed() override { accept(); }

private:
    std::vector<G50TapRow> m_tap;
};

// "Série G50 A"; asks for no right.
void registerG50ACommand(CommandTable& table, const TaxCommandDeps& deps);

} // namespace vorta::tax::ui
