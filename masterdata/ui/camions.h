#pragma once
// Trucks (`CAMIONS`, carriers from the suppliers of `CLIENTS`): "Liste des camions".
#include "masterdata/ui/reference_list.h"

#include <functional>

class QPushButton;

namespace vorta::masterdata::ui {

class TCAMIONS : public ReferenceListScreen
{
    Q_OBJECT
public:
    TCAMIONS(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
    QPushButton* Label2 = nullptr;       // "Ajouter un fournisseur"
    QPushButton* SpeedButton2 = nullptr; // export
    QPushButton* Image1 = nullptr;       // truck import

    // The truck import asks which workbook to read (empty answer: nothing is imported); an open
    // dialog for .xlsx and .xls files by default.
    void setWorkbookAsker(std::function<QString(QWidget* parent)> ask) { m_askWorkbook = std::move(ask); }

public slots:
    // The suppliers' list, behind its OUVRIR right (screen 9), on the open `CLIENTS`.
    void Label2Click();
    void SpeedButton2Click();
    void exportTo(const QString& path);
    // The trucks of a workbook, the list reloaded; what was read is said in the status bar.
    void Image1DblClick();

private:
    std::function<QString(QWidget*)> m_askWorkbook;
};

} // namespace vorta::masterdata::ui
