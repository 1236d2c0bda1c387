#pragma once
// "Gestion numéros de séries": the serial numbers of one document line. The caller opens
// `ALL_SERIES`, sets the tag of `NUM_SERIES` to 1 (entry line) or 2 (exit line) and opens it on the
// line; afterwards it puts the tag back to 0 and closes both.
#include "ui_common/dataset_grid.h"
#include "ui_common/screen.h"

class QLineEdit;
class QPushButton;

namespace vorta::masterdata::ui {

class TNUM_SERIES : public widgets::Screen
{
    Q_OBJECT
public:
    TNUM_SERIES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
    widgets::DatasetGrid* cxGrid1 = nullptr;
    QLineEdit* num_serie = nullptr;
    QPushButton* cxLabel1 = nullptr; // "X"

public slots:
    // Enter in the box: records the typed number for the line (or says why not) and empties the box.
    void num_serieKeyPress();
    // "X": commits keeping the context and closes.
    void cxLabel1Click();

protected:
    bool enterPressed(QWidget* focus) override;
};

} // namespace vorta::masterdata::ui
