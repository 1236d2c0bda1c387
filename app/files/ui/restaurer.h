#pragma once
// TRESTAURER: the backup (tag 1, heading "SAUVEGARDER") or restore (tag 2, heading "Restaurer") of the
// fiscal year selected in the company panel, into or from a chosen folder.
#include "app/files/backup_service.h"

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace vorta::files {

class TRESTAURER : public QDialog
{
    Q_OBJECT
public:
    enum Tag { Backup = 1, Restore = 2 };
    // `selectedYear` gives the caption of the year icon selected in the main window (empty: none).
    TRESTAURER(BackupService& backups, CompanySession& session, std::function<QString()> selectedYear,
               int tag, QWidget* parent = nullptr);

    int tag() const { return m_tag; }
    QLineEdit* CAB_FILE = nullptr;     // "Chemin"
    QPushButton* suiButton2 = nullptr; // chooses the folder
    QPushButton* BitBtn1 = nullptr;    // "Ok"
    QPushButton* BitBtn2 = nullptr;    // "Annuler"

    void BitBtn1Click();
    void BitBtn2Click();
    void suiButton2Click();

private:
    BackupService& m_backups;
    CompanySession& m_session;
    std::function<QString()> m_selectedYear;
    int m_tag;
};

} // namespace vorta::files
