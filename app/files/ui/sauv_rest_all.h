#pragma once
// TSAUV_REST_ALL: the backup (tag 1, "SAUVEGARDER") or restore (tag 2, "RESTAURER") of several company
// files with all their years and the list database, while no company file is open. Enter in the grid
// marks or unmarks the current row.
#include "app/files/backup_service.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace vorta::files {

class TSAUV_REST_ALL : public QDialog
{
    Q_OBJECT
public:
    enum Tag { Backup = 1, Restore = 2 };
    TSAUV_REST_ALL(FilesEnv env, BackupService& backups, int tag, QWidget* parent = nullptr);
    ~TSAUV_REST_ALL() override;

    int tag() const { return m_tag; }
    QLabel* Titre = nullptr;
    QLineEdit* CHEMIN = nullptr;
    QPushButton* Button1 = nullptr; // "Chercher"
    QPushButton* BitBtn1 = nullptr; // "OK"
    QPushButton* BitBtn2 = nullptr; // cancel
    QTableView* DBGrid1 = nullptr;
    QStandardItemModel* DOS = nullptr; // Id_dos, code, SELECT, DENOMINANTION
    QPlainTextEdit* Memo1 = nullptr;   // what the engine reports while it works

    // The rows of the table as the service takes them.
    std::vector<SavedCompany> rows() const;
    void fill(const std::vector<SavedCompany>& rows);
    // Enter in the grid: "X" on or off for the current row, then the next row.
    void DBGrid1KeyPress();
    void CHEMINExit();
    void Button1Click();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FilesEnv m_env;
    BackupService& m_backups;
    int m_tag;
};

} // namespace vorta::files
