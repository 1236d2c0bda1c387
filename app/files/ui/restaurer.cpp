/*
 * Runs a backup or a restore of a single fiscal year from one dialog, the tag deciding the heading
 * and which service call the Ok button makes. The constructor builds the widgets and connects
 * them; the folder picker only fills the path field, and Ok reads that field, asks the callback
 * for the year and hands both to the backup service with the session. Service and session are held
 * by reference, so both have to outlive the dialog.
 */
#include "app/files/ui/restaurer.h"

#include "core/settings/dialog_folder.h"
#include "ui_common/enter_moves_focus.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::files {

TRESTAURER::TRESTAURER(BackupService& backups, CompanySession& session, std::function<QString()> selectedYear,
                       int tag, QWidget* parent)
    : QDialog(parent), m_backups(backups), m_session(session), m_selectedYear(std::move(selectedYear)),
      m_tag(tag)
{
    setObjectName(QStringLiteral("RESTAURER"));
    const QString heading = tag == Backup ? QStringLiteral("SAUVEGARDER") : QStringLiteral("Restaurer");
    setWindowTitle(heading);
    // The folder the backups have always gone to, under the user's home on this system.
    CAB_FILE = new QLineEdit(QDir::homePath() + QStringLiteral("/SAVE_VORTA"), this);
    suiButton2 = new QPushButton(QStringLiteral("..."), this);
    BitBtn1 = new QPushButton(QStringLiteral("Ok"), this);
    BitBtn2 = new QPushButton(QStringLiteral("Annuler"), this);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the path field
    // could then click one of them.
    for (QPushButton* b : {suiButton2, BitBtn1, BitBtn2})
        b->setAutoDefault(false);
    auto* path = new QHBoxLayout;
    path->addWidget(new QLabel(QStringLiteral("Chemin"), this));
    path->addWidget(CAB_FILE, 1);
    path->addWidget(suiButton2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(heading, this);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    layout->addLayout(path);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TRESTAURER::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TRESTAURER::BitBtn2Click);
    connect(suiButton2, &QPushButton::clicked, this, &TRESTAURER::suiButton2Click);
    widgets::EnterMovesFocus::install(this);
}

void TRESTAURER::suiButton2Click()
{
    const QString folder =
        QFileDialog::getExistingDirectory(this, QString(), fileDialogFolder(CAB_FILE->text()));
    // A cancelled picker returns an empty string, and the path already in the field is kept.
    if (!folder.isEmpty())
        CAB_FILE->setText(folder);
}

void TRESTAURER::BitBtn1Click()
{
    // The year is asked for at the click, not when the dialog is built, so it follows the current
    // selection; without a callback the service gets an empty year.
    const QString year = m_selectedYear ? m_selectedYear() : QString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BackupService::Result result;
    if (m_tag == Backup)
        result = m_backups.backupYear(m_session, year, CAB_FILE->text().trimmed());
    else
        result = m_backups.restoreYear(m_session, year, CAB_FILE->text().trimmed());
    QApplication::restoreOverrideCursor();
    // A backup stays open to try again (another folder, an answer No to replacing); a restore closes.
    if (m_tag == Restore || result == BackupService::Result::Done)
        accept();
}

void TRESTAURER::BitBtn2Click()
{
    reject();
}

} // namespace vorta::files
