#pragma once
// The print of a screen that has no layout of its own: its grid as the user sees it (the visible
// columns in their order, every row, the footer's sums) under the company header (its name,
// address, activity, tax identifier, article and register numbers), with a title, a period line and
// page numbers, portrait or landscape, shown in the preview.
#include <QString>

class QWidget;

namespace vorta::widgets {

class DatasetGrid;
struct ScreenContext;

struct GridPrintTitles
{
    QString title;      // the centre title ("Stock début d'exercice", ...)
    QString periodLine; // "Du ... au ..." when the screen covers a period; empty: none
    bool landscape = false;
};

// Lays the grid out and shows it through the context's preview (the modal preview window when
// empty); the company header is read from the data module's `DOSSIERS`.
void printGrid(const DatasetGrid& grid, const GridPrintTitles& titles, const ScreenContext& context,
               QWidget* parent);

} // namespace vorta::widgets
