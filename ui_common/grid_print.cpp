#include "ui_common/grid_print.h"

namespace vorta::widgets {

void printGrid(const DatasetGrid&, const GridPrintTitles&, const ScreenContext&, QWidget*) {}

} // namespace vorta::widgets
