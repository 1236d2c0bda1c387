#pragma once
// The print of a screen that has no layout of its own: its grid as the user sees it (the visible
// columns in their order, every row, the footer's sums) under the company header (its name,
// address, activity, tax identifier, article and register numbers), with a title, a period line and
// page numbers, portrait or landscape, shown in the preview.
#include "core/report/document.h"

#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>

class QWidget;

namespace vorta {
class TDM;
}

namespace vorta::widgets {

class DatasetGrid;
struct ScreenContext;

struct GridPrintTitles
{
    QString title;      // the centre title ("Stock début d'exercice", ...)
    QString periodLine; // "Du ... au ..." when the screen covers a period; empty: none
    bool landscape = false;
    // The fields whose sum over every row is printed under their column after the last row (the
    // grid's footer sums), in the field's display format ("#,0.00" when it has none).
    QStringList sums;
    // Texts printed under the column of their field after the last row, as the screen's footer
    // shows them (counts, sums in their own format); they take the place of `sums` for that field.
    QHash<QString, QString> footer;
    // Printed above the table on the first page (the screen's chart); none when null.
    QImage picture;
};

// The grid laid out: its visible columns in their display order and every row of its dataset (the
// rows not fetched yet are fetched), the company header read from the data module's `DOSSIERS`
// (opened when closed; empty lines when it has no row).
report::Document gridPrintDocument(const DatasetGrid& grid, const GridPrintTitles& titles, TDM& dm);

// Lays the grid out and shows it through the context's preview (the modal preview window when
// empty).
void printGrid(const DatasetGrid& grid, const GridPrintTitles& titles, const ScreenContext& context,
               QWidget* parent);

} // namespace vorta::widgets
