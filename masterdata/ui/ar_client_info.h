#pragma once
// The Arabic name, activity and address lines of the current third party, right to left. What is
// typed stays in the third party's pending row; "Valider" of the third party screen saves it.
#include "masterdata/ui/db_widgets.h"
#include "masterdata/ui/screen.h"

class QPushButton;

namespace vorta::masterdata::ui {

class TAR_CLIENT_INFO : public MasterScreen
{
    Q_OBJECT
public:
    TAR_CLIENT_INFO(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);

    DbLineEdit* DENOMINATION_AR = nullptr;
    DbLineEdit* ACTIVITE_AR = nullptr;
    DbLineEdit* ADRESSE1_AR = nullptr;
    DbLineEdit* ADRESSE2_AR = nullptr;
    DbLineEdit* ADRESSE3_AR = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;

public slots:
    // Both buttons close, leaving the typed texts in the pending row.
    void OKClick();

protected:
    bool enterPressed(QWidget* focus) override;

private:
    DataBinder* m_binder;
};

} // namespace vorta::masterdata::ui
