#pragma once
// TCRITERE_CLOTURE: the criteria of a year-end closing, three groups of four choices (customers,
// suppliers, articles), each starting on its first item ("Tous ..."), and on a rerun over an existing
// next year the choice to rebuild there what users may have changed since. "Fermer" goes on with the
// choices; Escape or closing the window gives the closing up before anything is made.
#include "closing/year_end_closing.h"
#include "ui_common/screen.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QPushButton;

namespace vorta::closing::ui {

class TCRITERE_CLOTURE : public widgets::Screen
{
    Q_OBJECT
public:
    // `rerun`: the next year exists already.
    TCRITERE_CLOTURE(TDM& dm, UserInteraction& ui, bool rerun, QWidget* parent = nullptr);

    ClosingCriteria criteria() const;
    bool replaceNextYearEntries() const;

    QGroupBox* clients = nullptr;
    QGroupBox* Fournisseurs = nullptr;
    QGroupBox* Produits = nullptr;
    QCheckBox* remplacer = nullptr;   // shown on a rerun only
    QPushButton* cxButton1 = nullptr; // "Fermer"
    QPushButton* annuler = nullptr;   // "Annuler": the closing given up

public slots:
    void cxButton1Click();

protected:
    void escapePressed() override;

private:
    QButtonGroup* m_customers = nullptr;
    QButtonGroup* m_suppliers = nullptr;
    QButtonGroup* m_articles = nullptr;
};

} // namespace vorta::closing::ui
