#pragma once
// "Ajouter un produit": the quick article form of the document screens. The caller appends the
// article to `ARTICLES` with its defaults and sets the tag to the document line the article goes
// into (1 purchase, 2 sales, 3 proforma, 4 inventory, 5 supplier order).
#include "ui_common/db_widgets.h"
#include "ui_common/screen.h"

#include <QMap>

class QPushButton;

namespace vorta::widgets {
class LookupBox;
}

namespace vorta::masterdata::ui {

class TAJOUT_ARTICLE : public widgets::Screen
{
    Q_OBJECT
public:
    TAJOUT_ARTICLE(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);

    QWidget* box(const QString& column) const;
    widgets::DataBinder* binder() const { return m_binder; }
    widgets::LookupBox* FAMILLE = nullptr;
    widgets::LookupBox* UNITE = nullptr;
    QPushButton* AJOUTER = nullptr;   // "&Valider"
    QPushButton* cxButton1 = nullptr; // "Annuler"

public slots:
    // Saves the article, puts it into the caller's document line and closes.
    void AJOUTERClick();
    void cxButton1Click();
    // "+" in the unit and family boxes, each behind its list's OUVRIR right.
    void UNITEKeyPress();
    void FAMILLEKeyPress();

private:
    widgets::DataBinder* m_binder;
    QMap<QString, QWidget*> m_boxes;
};

} // namespace vorta::masterdata::ui
