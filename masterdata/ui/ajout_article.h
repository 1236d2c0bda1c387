#pragma once
// "Ajouter un produit": the quick article form of the document screens. The caller appends the
// article to `ARTICLES` with its defaults and sets the tag to the document line the article goes
// into (1 purchase, 2 sales, 3 proforma, 4 inventory, 5 supplier order).
#include "masterdata/ui/db_widgets.h"
#include "masterdata/ui/screen.h"

#include <QMap>

class QPushButton;

namespace vorta::masterdata::ui {

class LookupBox;

class TAJOUT_ARTICLE : public MasterScreen
{
    Q_OBJECT
public:
    TAJOUT_ARTICLE(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);

    QWidget* box(const QString& column) const;
    DataBinder* binder() const { return m_binder; }
    LookupBox* FAMILLE = nullptr;
    LookupBox* UNITE = nullptr;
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
    DataBinder* m_binder;
    QMap<QString, QWidget*> m_boxes;
};

} // namespace vorta::masterdata::ui
