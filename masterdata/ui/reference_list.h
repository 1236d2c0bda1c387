#pragma once
// The small grid screens of the reference lists: a title, a grid over the list's shared dataset,
// an optional navigator (add, delete, change, save, cancel), and "X", which saves a pending edit,
// commits keeping the transaction context and closes. The lists that apply the user's rights to
// their grid name the columns those rights govern. Opened by "+" in a lookup box, a list that takes
// new rows starts on a new row with the cursor in its first editable cell; a new row the user leaves
// untouched is dropped rather than stored empty.
#include "masterdata/own_edits.h"
#include "ui_common/dataset_grid.h"
#include "ui_common/screen.h"

#include <memory>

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
    ~ReferenceListScreen() override;

    data::Dataset& dataset() const { return m_ds; }
    void setTitle(const QString& title);
    QString title() const;
    // Once shown, the list adds a row and puts the cursor in its first editable cell, when it takes
    // new rows and the user may add (what "+" in a lookup box asks for).
    void openForAdding() { m_openForAdding = true; }
    // Once shown, the cursor stands in `field`'s column of the current row (no row is added): the
    // list was opened for the user to tick or fill that column.
    void openOnColumn(const QString& field) { m_openOnColumn = field; }
    // Opened through "+" from a document being typed: the list's dataset runs on a transaction of its
    // own while the list shows, committed by "X" and when the list closes (its posted rows kept, as
    // they always were), so that the document's pending lines are neither published nor given up with
    // the list's rows. The screens the list opens keep apart too.
    void keepApartFromDocument() { m_saves.keepApartFromDocument(); }
    // Adds that row now (showing the list does it); false when the list takes no new row.
    bool startNewRow();
    // Whether the row startNewRow added is still there and nothing was typed in it.
    bool newRowUntouched() const;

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

    void done(int result) override;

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
    // The transaction the list saves in: its own when opened from a document, else the session's.
    db::Transaction& listTransaction() { return m_saves.transaction(); }
    // Commits that transaction.
    void commitOwn() { m_saves.commit(); }
    bool keptApart() const { return m_saves.keptApart(); }
    // A dataset the list writes besides its own (named in the constructor), kept apart with it.
    void alsoSaves(data::Dataset& ds) { m_saves.alsoSaves(ds); }
    void escapePressed() override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Whether Escape closes the list as "X" does (it does unless a list says otherwise).
    void setEscapeCloses(bool closes) { m_escapeCloses = closes; }
    // Says `text` in the status bar each time a row of the list is stored.
    void announceSaves(const QString& text);

    QVBoxLayout* m_body = nullptr;    // title, grid
    QHBoxLayout* m_buttons = nullptr; // bottom row of commands

private:
    void setGovernedEditable(bool editable);
    bool mayAddRows() const;
    // Cancels the new row while the user left it untouched; true when it did.
    bool dropUntouchedNewRow();
    data::Dataset& m_ds;
    ListSaves m_saves;
    QStringList m_governed;
    bool m_escapeCloses = true;
    bool m_openForAdding = false;
    QString m_openOnColumn;
    bool m_addedOnShow = false;
    int m_newRow = -1; // the row startNewRow added
    quint64 m_savedHandler = 0;
};

} // namespace vorta::masterdata::ui
