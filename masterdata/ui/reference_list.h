#pragma once
// The small grid screens of the reference lists: a title, a grid over the list's shared dataset,
// an optional navigator (add, delete, change, save, cancel), and "X", which saves a pending edit,
// commits keeping the transaction context and closes. The lists that apply the user's rights to
// their grid name the columns those rights govern.
#include "ui_common/dataset_grid.h"
#include "ui_common/screen.h"

class QLabel;
class QPushButton;
class QVBoxLayout;
class QHBoxLayout;

namespace vorta::masterdata::ui {

class ReferenceListScreen : public widgets::Screen
{
    Q_OBJECT
public:
    ReferenceListScreen(TDM& dm, UserInteraction& ui, Rights rights, data::Dataset& ds, const QString& title,
                        QWidget* parent = nullptr);

    data::Dataset& dataset() const { return m_ds; }
    void setTitle(const QString& title);
    QString title() const;

    widgets::DatasetGrid* cxGrid1 = nullptr;
    QLabel* titleLabel = nullptr;
    QPushButton* cxLabel1 = nullptr; // "X"
    // The navigator (null on lists without one).
    QWidget* navigator = nullptr;
    QPushButton* navAppend = nullptr;
    QPushButton* navDelete = nullptr;
    QPushButton* navEdit = nullptr;
    QPushButton* navPost = nullptr;
    QPushButton* navCancel = nullptr;

public slots:
    // "X": saves a pending edit, commits keeping the context, closes.
    void cxLabel1Click();
    void navAppendClick();
    void navDeleteClick();
    void navEditClick();
    void navPostClick();
    void navCancelClick();
    void FormShow() override;

protected:
    void setColumns(const QList<widgets::GridColumn>& columns);
    void addNavigator();
    void setAppending(bool allowed);
    // The grid follows the rights of its screen: `columns` editable by MODIFIER (by AJOUTER while a
    // row is being added), the navigator's buttons and the grid's appending by the matching flags.
    void governByRights(const QStringList& columns);
    // Saves a pending edit and commits keeping the context.
    void postAndCommit();
    void escapePressed() override;
    // Whether Escape closes the list as "X" does.
    void setEscapeCloses(bool closes) { m_escapeCloses = closes; }

    QVBoxLayout* m_body = nullptr;    // title, grid
    QHBoxLayout* m_buttons = nullptr; // bottom row of commands

private:
    void setGovernedEditable(bool editable);
    data::Dataset& m_ds;
    QStringList m_governed;
    bool m_escapeCloses = false;
};

} // namespace vorta::masterdata::ui
