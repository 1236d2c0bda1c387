#pragma once
// TTYPE_AUTRES_ENTREES and TTYPE_AUTRES_SORTIES: the kinds of other entries and other exits, one
// label each, kept by the users in a grid with a navigator. The rights of the screen (13 for the
// entries, 19 for the exits) show the navigator's buttons and make the label editable; "X" posts
// a pending row, commits keeping the transaction context and closes. The callers share the dataset.
#include "ui_common/dataset_grid.h"
#include "ui_common/screen.h"

class QPushButton;

namespace vorta::stock::ui {

class OtherKindsScreen : public widgets::Screen
{
    Q_OBJECT
public:
    widgets::DatasetGrid* cxGrid1 = nullptr;
    QPushButton* navAppend = nullptr;
    QPushButton* navDelete = nullptr;
    QPushButton* navEdit = nullptr;
    QPushButton* navPost = nullptr;
    QPushButton* navCancel = nullptr;
    QPushButton* cxLabel1 = nullptr; // "X"

public slots:
    void cxLabel1Click();
    void FormShow() override;

protected:
    OtherKindsScreen(TDM& dm, UserInteraction& ui, Rights rights, const QString& dataset, const QString& title,
                     int screen, QWidget* parent);
    void escapePressed() override { cxLabel1Click(); }

private:
    // The label column follows the rights row, read again at each call.
    void followRights(bool adding);
    data::Dataset& m_ds;
    int m_screen;
};

class TTYPE_AUTRES_ENTREES : public OtherKindsScreen
{
    Q_OBJECT
public:
    TTYPE_AUTRES_ENTREES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
};

class TTYPE_AUTRES_SORTIES : public OtherKindsScreen
{
    Q_OBJECT
public:
    TTYPE_AUTRES_SORTIES(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
};

} // namespace vorta::stock::ui
