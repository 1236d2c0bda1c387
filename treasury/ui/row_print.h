#pragma once
// The voucher of one treasury row (an expense, a receipt, a note, a fund transfer, a service bill)
// previewed from its list or its entry.
#include "documents/printing/print_run.h"
#include "treasury/list_statements.h"
#include "treasury/ui/treasury_screens.h"
#include "ui_common/show_print.h"

#include <functional>

class QDate;
class QString;
class QWidget;

namespace vorta::widgets {
class DatasetGrid;
}

namespace vorta::data {
class Dataset;
}

namespace vorta::treasury::ui {

// The list's grid printed as the statement of its period ("Du … au …", landscape, MONTANT summed).
void printPeriodStatement(const TreasuryScreenContext& context, widgets::DatasetGrid& grid,
                          const QString& title, const QDate& from, const QDate& to, QWidget* parent);

// The list's statement layout over its rows as the list holds them, shown over `parent`; without a
// report project, `withoutProject` (the grid print). Failures reach the caller.
void showListStatement(const TreasuryScreenContext& context, ListStatement statement, data::Dataset& rows,
                       const QString& title, const QDate& from, const QDate& to, QWidget* parent,
                       const std::function<void()>& withoutProject);

} // namespace vorta::treasury::ui
