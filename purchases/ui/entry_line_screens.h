#pragma once
// What the lines of the entry documents (a local purchase, an import file) open of the master data,
// given by the screens' context: the serial numbers of the focused line and the quick article form.
#include "purchases/ui/purchase_screens.h"

#include <QString>

namespace vorta::widgets {
class Screen;
}

namespace vorta::purchases::ui {

// "N° Séries": the serial numbers of the focused line, kept per article and document (ID_ENTREE of
// NUM_SERIES holds the header), shown modally through `entry`; the queries closed afterwards. Nothing
// without a focused line or without the context's screen.
void showLineSerialNumbers(widgets::Screen& entry, const PurchaseScreenContext& context);

// What a new article starts with besides the current unit and family.
struct NewLineArticle
{
    int matiere = 3; // MATIERE: 3 goods for resale, 2 raw material
    int importation = 0;
    bool rates = false; // TAUX_TVA, TAUX_M1, TAUX_M2 below written
    double vat = 0, m1 = 0, m2 = 0;
    int lineMode = 1; // the quick article form's tag: the lines it puts the article into (1 ENTREES)
    // The article committed by its own transaction the moment the form saves it, whatever the document
    // beneath does afterwards; otherwise it goes with the document's pending edits.
    bool ownSave = false;
};

// "Nouveau article": refused with the rights message without the articles' AJOUTER right; else the
// article appended with `values`, the quick article form shown with the tag `values.lineMode` (it puts
// the article into the line), what it left unsaved given up, and `articleList` (the lines' article
// picker) read again. False when refused.
bool createLineArticle(widgets::Screen& entry, const PurchaseScreenContext& context,
                       const NewLineArticle& values, const QString& articleList);

} // namespace vorta::purchases::ui
