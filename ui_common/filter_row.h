#pragma once
// The "Cherchez..." row of the lists: one box per filtered column, whose texts become conditions on
// those columns, joined with AND, which the server applies with the typed values as parameters.
//
// It comes in two forms. Under a grid, a box stands below each plain column: a text column contains
// the text (without regard to case), a number, amount or date column equals the value or compares
// with it when the value starts with "=", "<>", "<", "<=", ">" or ">="; columns shown through a list
// or as a state have no box; the conditions go to the caller (onChange) when a box is left or Enter
// is pressed in it after its text changed. On a dataset line, the boxes stand side by side for the
// fields given, each text is a CONTAINING condition taken as typed, and every change is applied at
// once by reopening the dataset with the conditions in that select line.
#include "core/common/user_interaction.h"
#include "core/dataset/dataset.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QTableView;

namespace vorta::widgets {

class FilterRow : public QWidget
{
    Q_OBJECT
public:
    // Under `grid`, whose model must be a ColumnsModel.
    FilterRow(QTableView& grid, UserInteraction& ui, QWidget* parent = nullptr);
    // On select line `line` of `ds` (one past the lines callers replace), one box per field.
    FilterRow(data::Dataset& ds, int line, const QStringList& fields, UserInteraction& ui,
              QWidget* parent = nullptr);

    // Under a grid: called with the whole set of conditions when they changed.
    std::function<void(const std::vector<data::FilterCondition>&)> onChange;

    QLineEdit* box(const QString& field) const;
    // The conditions of the boxes' texts; throws data::ValidationError for a value that is not a
    // number or a date where the column needs one.
    std::vector<data::FilterCondition> conditions() const;
    // Empties every box without calling onChange; on a dataset line, also puts the line back,
    // reopening the dataset when a filter was applied.
    void clear();
    // Reads the boxes and passes their conditions on when the texts changed (what leaving a box does).
    void apply();

    // One typed text as the condition of a column of `kind` (exposed for the tests of the syntax).
    static std::optional<data::FilterCondition> parse(const QString& field, data::FieldKind kind,
                                                      const QString& text);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QLineEdit* addBox(const QString& field);
    QStringList texts() const;
    void applyToLine(const std::vector<data::FilterCondition>& conditions);
    void place();

    UserInteraction& m_ui;
    QTableView* m_grid = nullptr;  // under a grid
    data::Dataset* m_ds = nullptr; // on a dataset line
    int m_line = -1;
    QList<QLineEdit*> m_boxes; // by logical column (under a grid: null where the column has no filter)
    QStringList m_fields;
    QStringList m_applied; // texts last passed on
};

} // namespace vorta::widgets
