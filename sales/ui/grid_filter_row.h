#pragma once
// The filter row of the sales lists ("Cherchez..."): one box under each column of a grid. What is
// typed becomes a condition on that column - a text column contains the text (without regard to
// case), a number, amount or date column equals the value or compares with it when the value starts
// with "=", "<>", "<", "<=", ">" or ">=" - and the conditions, joined with AND, go to the caller,
// which passes them to the server as parameters. Columns shown through a list or as a state have no
// box of their own.
#include "core/common/user_interaction.h"
#include "core/dataset/dataset.h"

#include <QWidget>
#include <functional>
#include <vector>

class QLineEdit;
class QTableView;

namespace vorta::sales::ui {

class GridFilterRow : public QWidget
{
    Q_OBJECT
public:
    // The grid's model must be a masterdata::ui::ColumnsModel.
    GridFilterRow(QTableView& grid, UserInteraction& ui, QWidget* parent = nullptr);

    // Called with the whole set of conditions when a box is left or Enter is pressed in it after its
    // text changed.
    std::function<void(const std::vector<data::FilterCondition>&)> onChange;

    QLineEdit* box(const QString& field) const;
    // The conditions of the boxes' texts; throws data::ValidationError for a value that is not a
    // number or a date where the column needs one.
    std::vector<data::FilterCondition> conditions() const;
    // Empties every box without calling onChange.
    void clear();
    // Reads the typed boxes and calls onChange (what leaving a box does).
    void apply();

    // One typed text as the condition of a column of `kind` (exposed for the tests of the syntax).
    static std::optional<data::FilterCondition> parse(const QString& field, data::FieldKind kind,
                                                      const QString& text);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void place();
    QTableView& m_grid;
    UserInteraction& m_ui;
    QList<QLineEdit*> m_boxes; // by logical column; null where the column has no filter
    QStringList m_fields;
    QStringList m_applied; // texts last passed on
};

} // namespace vorta::sales::ui
