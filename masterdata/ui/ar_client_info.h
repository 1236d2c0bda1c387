#pragma once
// The Arabic name, activity and address lines of the current third party, right to left. What is
// typed stays in the third party's pending row; "Valider" of the third party screen saves it.
#include "ui_common/db_widgets.h"
#include "ui_common/screen.h"

class QPushButton;

namespace vorta::masterdata::ui {

class TAR_CLIENT_INFO : public widgets::Screen
{
    Q_OBJECT
public:
    TAR_CLIENT_INFO(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);

    widgets::DbLineEdit* DENOMINATION_AR = nullptr;
    widgets::DbLineEdit* ACTIVITE_AR = nullptr;
    widgets::DbLineEdit* ADRESSE1_AR = nullptr;
    widgets::DbLineEdit* ADRESSE2_AR = nullptr;
    widgets::DbLineEdit* ADRESSE3_AR = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;

public slots:
    // Both buttons close, leaving the typed texts in the pending row.
    void OKClick();

protected:
    bool enterPressed(QWidget* focus) override;

private:
    widgets::DataBinder* m_binder;
};

} // namespace vorta::masterdata::ui
