/*
 * Saves or restores several company files in one run, driven by a table whose chosen rows carry an
 * X. For a backup the table is filled from the service at construction; for a restore it is filled
 * from the backup folder once a path is entered or picked. OK turns the table back into records
 * for the service, whose progress lines reach the memo through a callback that the destructor
 * removes.
 */
#include "app/files/ui/sauv_rest_all.h"

#include "core/common/user_interaction.h"
#include "core/settings/dialog_folder.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace vorta::files {

namespace {

// Column positions in DOS. The header labels and the item list in fill() follow this same order,
// so a change here has to be made there too.
enum Column { IdDos, Code, Select, Denomination };

} // namespace

TSAUV_REST_ALL::TSAUV_REST_ALL(FilesEnv env, BackupService& backups, int tag, QWidget* parent)
    : QDialog(parent), m_env(std::move(env)), m_backups(backups), m_tag(tag)
{
    setObjectName(QStringLiteral("SAUV_REST_ALL"));
    const QString title = tag == Backup ? QStringLiteral("SAUVEGARDER") : QStringLiteral("RESTAURER");
    setWindowTitle(title);
    resize(640, 480);
    Titre = new QLabel(title, this);
    QFont f = Titre->font();
    f.setBold(true);
    Titre->setFont(f);
    CHEMIN = new QLineEdit(QDir::homePath(), this);
    Button1 = new QPushButton(QStringLiteral("Chercher"), this);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn2 = new QPushButton(QStringLiteral("Annuler"), this);
    for (QPushButton* b : {Button1, BitBtn1, BitBtn2})
        b->setAutoDefault(false);
    DOS = new QStandardItemModel(0, 4, this);
    DOS->setHorizontalHeaderLabels({QStringLiteral("Id_dos"), QStringLiteral("code"),
                                    QStringLiteral("SELECT"), QStringLiteral("DENOMINANTION")});
    DBGrid1 = new QTableView(this);
    DBGrid1->setModel(DOS);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // The ID is hidden but stays in the model, because rows() reads it back from there.
    DBGrid1->setColumnHidden(IdDos, true);
    DBGrid1->installEventFilter(this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setMaximumBlockCount(2000);

    auto* path = new QHBoxLayout;
    path->addWidget(CHEMIN, 1);
    path->addWidget(Button1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Titre);
    layout->addLayout(path);
    layout->addWidget(DBGrid1, 2);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TSAUV_REST_ALL::Button1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TSAUV_REST_ALL::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TSAUV_REST_ALL::BitBtn2Click);
    connect(CHEMIN, &QLineEdit::editingFinished, this, &TSAUV_REST_ALL::CHEMINExit);

    // The service reports while the dialog is still busy with its call, so events are processed
    // after each line to repaint the memo. User input is held back meanwhile, otherwise a click on
    // OK could start a second run inside the first.
    m_backups.setProgress([this](const QString& line) {
        Memo1->appendPlainText(line);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (tag == Backup)
        fill(m_backups.companiesToSave());
}

TSAUV_REST_ALL::~TSAUV_REST_ALL()
{
    // The callback captures this dialog and the service outlives it, so a later report would
    // otherwise write to a destroyed memo.
    m_backups.setProgress({});
}

void TSAUV_REST_ALL::fill(const std::vector<SavedCompany>& rows)
{
    // Removing the rows keeps the header labels and the columns, which clear() would drop as well.
    DOS->removeRows(0, DOS->rowCount());
    for (const SavedCompany& r : rows) {
        QList<QStandardItem*> items{new QStandardItem(QString::number(r.idDos)), new QStandardItem(r.code),
                                    new QStandardItem(r.selected ? QStringLiteral("X") : QString()),
                                    new QStandardItem(r.denomination)};
        DOS->appendRow(items);
    }
    if (DOS->rowCount() > 0)
        DBGrid1->setCurrentIndex(DOS->index(0, Code));
}

std::vector<SavedCompany> TSAUV_REST_ALL::rows() const
{
    std::vector<SavedCompany> rows;
    for (int r = 0; r < DOS->rowCount(); ++r)
        rows.push_back({DOS->item(r, IdDos)->text().toLongLong(), DOS->item(r, Code)->text(),
                        DOS->item(r, Denomination)->text(),
                        DOS->item(r, Select)->text() == QLatin1String("X")});
    return rows;
}

void TSAUV_REST_ALL::DBGrid1KeyPress()
{
    const int row = DBGrid1->currentIndex().row();
    if (row < 0 || row >= DOS->rowCount())
        return;
    QStandardItem* mark = DOS->item(row, Select);
    mark->setText(mark->text() == QLatin1String("X") ? QString() : QStringLiteral("X"));
    // Moving on lets repeated Enter mark a run of rows: with three unmarked rows, three presses
    // from row 0 mark 0, 1 and 2. The current row then stays on 2, where a fourth press unmarks
    // it.
    if (row + 1 < DOS->rowCount())
        DBGrid1->setCurrentIndex(DOS->index(row + 1, Code));
}

bool TSAUV_REST_ALL::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DBGrid1KeyPress();
            // The key is consumed here, so neither the grid nor the dialog acts on it as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TSAUV_REST_ALL::CHEMINExit()
{
    // In a backup the list comes from the service, so changing the target folder must leave the
    // rows and their marks alone.
    if (m_tag != Restore)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Rereading replaces the whole table, and marks set by hand give way to those the service
    // returns.
    fill(m_backups.readBackupFolder(CHEMIN->text().trimmed()));
    QApplication::restoreOverrideCursor();
}

void TSAUV_REST_ALL::Button1Click()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QString(), fileDialogFolder(m_env.paths));
    if (folder.isEmpty())
        return;
    CHEMIN->setText(folder);
    // setText() does not emit editingFinished, so the list is reloaded by a direct call.
    CHEMINExit();
    DBGrid1->setFocus();
}

void TSAUV_REST_ALL::BitBtn1Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Unmarked rows are passed too, with selected false, so the service receives the complete list
    // either way.
    if (m_tag == Backup)
        m_backups.backupAll(CHEMIN->text().trimmed(), rows());
    else
        m_backups.restoreAll(CHEMIN->text().trimmed(), rows());
    QApplication::restoreOverrideCursor();
    accept();
}

void TSAUV_REST_ALL::BitBtn2Click()
{
    reject();
}

} // namespace vorta::files
