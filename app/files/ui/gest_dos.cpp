/*
 * Lists the DOSSIERS rows, filters and sorts them, and starts the actions on one: open, create,
 * change, delete, duplicate, print, update, restore. The shared DOSSIERS dataset holds the current
 * record; a grid selection moves it and selectCurrent brings the grid back to it, so actions read
 * the dataset and not the grid. CompanyFiles and BackupService do the work, while the hooks supply
 * what the caller provides, such as opening a file or asking for the password again. Outside
 * Manage mode the dialog is a chooser that reports its outcome through setImportTag.
 */
#include "app/files/ui/gest_dos.h"

#include "app/failure_text.h"
#include "app/files/ui/edit_dos.h"
#include "app/files/ui/exercices.h"
#include "app/ui/dialog_runner.h"
#include "app/ui/wait_box.h"
#include "core/common/user_interaction.h"
#include "core/dataset/dataset_model.h"
#include "core/dm/tdm.h"
#include "core/report/dataset_source.h"
#include "core/report/report_project.h"
#include "core/report/report_runner.h"
#include "core/report/ui/report_preview_dialog.h"
#include "core/settings/dialog_folder.h"
#include "ui_common/enter_moves_focus.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vorta::files {

namespace {

inline constexpr auto kListLayout = "LISTE_DOS";

// The grid's captions and its alternate rows: the even record numbers (counted from 1) are tinted.
class ManagerGridModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only the displayed text changes; lookups by column name go to m_model, which still knows
    // CODE_DOS and DEFAULT_EXER.
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole) {
            const QString name = QIdentityProxyModel::headerData(section, o, role).toString();
            if (name == QLatin1String("CODE_DOS"))
                return QStringLiteral("CODE");
            if (name == QLatin1String("DEFAULT_EXER"))
                return QStringLiteral("EXE");
        }
        return QIdentityProxyModel::headerData(section, o, role);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Model rows count from 0: row 1 is record 2, and (1 + 1) % 2 is 0, so it is tinted, while
        // row 0 is not.
        if (role == Qt::BackgroundRole && (index.row() + 1) % 2 == 0)
            return QColor(0xD1, 0xD1, 0xE9);
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

TGEST_DOS::TGEST_DOS(FilesEnv env, Hooks hooks, int mode, QWidget* parent)
    : QDialog(parent), m_env(env), m_hooks(std::move(hooks)), m_mode(mode), m_files(env)
{
    setObjectName(QStringLiteral("GEST_DOS"));
    setWindowTitle(QStringLiteral("Gestion des dossiers"));
    resize(760, 480);
    // Comes first because the model, the column lookups and selectCurrent below all work on the
    // DOSSIERS dataset.
    m_files.openList();

    Nom = new QLineEdit(this);
    Nom->setObjectName(QStringLiteral("Nom"));
    code = new QLineEdit(this);
    code->setObjectName(QStringLiteral("code"));
    dup = new QLineEdit(this);
    dup->setObjectName(QStringLiteral("dup"));
    dup->setToolTip(QStringLiteral("Pour dupliquer un dossier saisir ici le code dossier du duplicata"));
    auto* filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("Dénomination"), this), 0, 0);
    filters->addWidget(Nom, 1, 0);
    filters->addWidget(new QLabel(QStringLiteral("Code"), this), 0, 1);
    filters->addWidget(code, 1, 1);
    filters->addWidget(new QLabel(QStringLiteral("Dupliata"), this), 0, 2);
    filters->addWidget(dup, 1, 2);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    vorta::data::Dataset& dossiers = m_env.dm.DOSSIERS();
    m_model = new vorta::data::DatasetModel(&dossiers, this);
    auto* proxy = new ManagerGridModel(this);
    proxy->setSourceModel(m_model);
    DBGrid1->setModel(proxy);
    // Hides all columns but three. The positions are looked up at each call, so the lambda stays
    // right if a reset changes the columns.
    auto showColumns = [this] {
        const int c1 = m_model->columnOf(QStringLiteral("CODE_DOS"));
        const int c2 = m_model->columnOf(QStringLiteral("DENOMINATION"));
        const int c3 = m_model->columnOf(QStringLiteral("DEFAULT_EXER"));
        for (int c = 0; c < m_model->columnCount(); ++c)
            DBGrid1->setColumnHidden(c, c != c1 && c != c2 && c != c3);
    };
    showColumns();
    // A model reset clears the grid's selection, so the current record is selected again. This is
    // connected after the proxy took its source, so the proxy and the grid have already handled
    // the reset when it runs.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this, showColumns] {
        showColumns();
        selectCurrent();
    });
    // Does nothing while a row is being edited, so a selection change cannot move the dataset off
    // that row. The comparison with recNo ends the circle in which selectCurrent selects a row and
    // the selection would move the dataset again.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                vorta::data::Dataset& d = m_env.dm.DOSSIERS();
                if (current.isValid() && d.isActive() && !d.isEditing() && current.row() != d.recNo())
                    d.moveTo(current.row());
            });

    Ouvrir = new QPushButton(QStringLiteral("Ouvrir"), this);
    ajouter = new QPushButton(QStringLiteral("Ajouter"), this);
    modifier = new QPushButton(QStringLiteral("Modifier"), this);
    supprimer = new QPushButton(QStringLiteral("Supprimer"), this);
    dupliquer = new QPushButton(QStringLiteral("Dupliquer"), this);
    imprimer = new QPushButton(QStringLiteral("Imprimer"), this);
    BitBtn5 = new QPushButton(QStringLiteral("&Fermer"), this);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {Ouvrir, ajouter, modifier, supprimer, dupliquer, imprimer, BitBtn5}) {
        // No button reacts to Enter by default; eventFilter decides what the key does in the
        // fields and the grid.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    // Choosing another company file for a copy: only the choice, nothing that changes the list.
    if (m_mode != Manage) {
        Ouvrir->setText(QStringLiteral("Selectionner"));
        // "Imprimer" and the close button stay visible in both modes.
        for (QPushButton* b : {ajouter, modifier, supprimer, dupliquer})
            b->hide();
    }

    PopupMenu1 = new QMenu(this);
    connect(PopupMenu1->addAction(QStringLiteral("Mettre à jour la base de données")), &QAction::triggered,
            this, &TGEST_DOS::Mettrejourlabasededonnes1Click);
    connect(PopupMenu1->addAction(QStringLiteral("Restaurer l'Auto  Sauvegarde")), &QAction::triggered, this,
            &TGEST_DOS::RestaurerlAutoSauvegarde1Click);
    connect(PopupMenu1->addAction(QStringLiteral("Exercices")), &QAction::triggered, this,
            &TGEST_DOS::Exercices1Click);
    connect(PopupMenu1->addAction(QStringLiteral("Tri par code")), &QAction::triggered, this,
            &TGEST_DOS::riparcode1Click);
    connect(PopupMenu1->addAction(QStringLiteral("Tri par dénomination")), &QAction::triggered, this,
            &TGEST_DOS::riparcode2Click);
    // For a scroll area such as the table, the requested position is in viewport coordinates, so
    // it is the viewport that maps it to the screen.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });

    auto* body = new QHBoxLayout;
    body->addWidget(DBGrid1, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(body);

    connect(Ouvrir, &QPushButton::clicked, this, &TGEST_DOS::OuvrirClick);
    connect(ajouter, &QPushButton::clicked, this, &TGEST_DOS::ajouterClick);
    connect(modifier, &QPushButton::clicked, this, &TGEST_DOS::modifierClick);
    connect(supprimer, &QPushButton::clicked, this, &TGEST_DOS::supprimerClick);
    connect(dupliquer, &QPushButton::clicked, this, &TGEST_DOS::dupliquerClick);
    connect(imprimer, &QPushButton::clicked, this, &TGEST_DOS::imprimerClick);
    connect(BitBtn5, &QPushButton::clicked, this, &TGEST_DOS::BitBtn5Click);
    // textEdited is sent for the user's typing only, so setting the text from code would not run
    // the filter.
    connect(Nom, &QLineEdit::textEdited, this, [this](const QString&) { NomChange(); });
    connect(code, &QLineEdit::textEdited, this, [this](const QString&) { codeChange(); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex&) { OuvrirClick(); });

    widgets::EnterMovesFocus::install(this);
    // After the Enter filter, so these see the key first.
    for (QWidget* w : {static_cast<QWidget*>(Nom), static_cast<QWidget*>(code), static_cast<QWidget*>(dup),
                       static_cast<QWidget*>(DBGrid1)})
        w->installEventFilter(this);
    selectCurrent();
}

TGEST_DOS::~TGEST_DOS() = default;

// Brings the grid to the dataset's current record. recNo can be used as the grid row because both
// count from 0 and the proxy keeps the order; a negative recNo means no record, and the selection
// is then left alone.
void TGEST_DOS::selectCurrent()
{
    vorta::data::Dataset& d = m_env.dm.DOSSIERS();
    if (d.isActive() && d.recNo() >= 0)
        DBGrid1->selectRow(d.recNo());
}

void TGEST_DOS::showEvent(QShowEvent* event)
{
    // A dialog can receive several show events, for instance when it is hidden and shown again;
    // the flag keeps FormShow to the first one.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

void TGEST_DOS::FormShow()
{
    // Duplicating creates a company file, so it follows the same right as adding. "Ouvrir" depends
    // on no right here.
    const ManagerRights r = m_files.rights();
    ajouter->setEnabled(r.add);
    dupliquer->setEnabled(r.add);
    modifier->setEnabled(r.modify);
    supprimer->setEnabled(r.remove);
    imprimer->setEnabled(r.print);
}

bool TGEST_DOS::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key and Enter the keypad one. In the grid it opens the current row,
        // in the three fields it moves to the grid, so typing a filter and pressing the key twice
        // opens the row then current. Returning true stops all further handling of the key.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == DBGrid1)
                OuvrirClick();
            else
                DBGrid1->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TGEST_DOS::OuvrirClick()
{
    vorta::data::Dataset& d = m_env.dm.DOSSIERS();
    // A closed dataset, an empty list and a negative record number all count as no current row.
    const bool current = d.isActive() && !d.isEmpty() && d.recNo() >= 0;
    if (m_mode != Manage) {
        // When choosing, the dialog is accepted either way and the tag tells the cases apart: 2
        // with a current row, 3 without one, for example on an empty list.
        if (m_hooks.setImportTag)
            m_hooks.setImportTag(current ? 2 : 3);
        accept();
        return;
    }
    if (!current) {
        m_env.ui.warn(QString::fromUtf8(kEmptyListMessage));
        return;
    }
    // The dialog closes only if the hook reports success. With no hook, or when it returns false,
    // the manager stays open for another choice.
    if (m_hooks.open && m_hooks.open(d.field(QStringLiteral("ID_DOS")).asInt()))
        accept();
}

void TGEST_DOS::BitBtn5Click()
{
    // Tag 1 tells the caller that the choice was given up, as opposed to 2 and 3 from OuvrirClick.
    if (m_mode != Manage && m_hooks.setImportTag)
        m_hooks.setImportTag(1);
    reject();
}

void TGEST_DOS::showIdentity(bool creating)
{
    // The creating flag is passed as the form's costingEnabled: true from ajouterClick, false from
    // modifierClick.
    TEDIT_DOS form(m_env, m_files, m_hooks.dialogs, m_hooks.registerClient, creating, this);
    m_hooks.dialogs.run(form);
    // Closed by its window button: whatever was typed is dropped.
    if (m_env.dm.DOSSIERS().isEditing())
        m_files.cancel();
    // Saving or cancelling may leave the dataset on another record than the one the grid shows.
    selectCurrent();
}

void TGEST_DOS::ajouterClick()
{
    try {
        // The form works on the current row, so beginNew has to prepare it first; when it returns
        // false, no form is shown.
        if (m_files.beginNew())
            showIdentity(true);
    } catch (const std::exception& e) {
        m_env.ui.warn(failureText(e));
    }
}

void TGEST_DOS::modifierClick()
{
    try {
        if (m_files.beginModify())
            showIdentity(false);
    } catch (const std::exception& e) {
        m_env.ui.warn(failureText(e));
    }
}

void TGEST_DOS::supprimerClick()
{
    // A missing hook counts as not confirmed. The answer is not tested here: deleteCurrent is
    // called in both cases and decides what a false means.
    const bool confirmed = m_hooks.reauthenticate && m_hooks.reauthenticate();
    try {
        m_files.deleteCurrent(confirmed);
    } catch (const std::exception& e) {
        m_env.ui.warn(failureText(e));
    }
}

void TGEST_DOS::dupliquerClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool done = false;
    try {
        // An exception leaves done false just as a refusal does, and in both cases the focus goes
        // to the field that holds the code of the copy.
        done = m_files.duplicateCurrent(dup->text());
    } catch (const std::exception& e) {
        m_env.ui.warn(failureText(e));
    }
    QApplication::restoreOverrideCursor();
    if (!done)
        dup->setFocus();
}

// Prepares the list report and leaves its output to the destination; imprimerClick passes a
// preview. The runner is given a pointer to source, and both are locals, so the destination must
// have finished with the runner when it returns.
void TGEST_DOS::printList(
    const std::function<void(report::ReportRunner&, const QString& layout)>& destination)
{
    report::ReportRunner runner(report::ReportProject::load(m_hooks.reportProject));
    report::DatasetSource source(m_env.dm.DOSSIERS());
    runner.bindSource(QStringLiteral("DOSSIERS"), &source);
    runner.setParameter(QStringLiteral("titre"), QStringLiteral("LISTE DES DOSSIERS"));
    destination(runner, QLatin1String(kListLayout));
}

void TGEST_DOS::imprimerClick()
{
    try {
        printList([this](report::ReportRunner& runner, const QString& layout) {
            report::previewReport(runner, layout, this);
        });
    } catch (const std::exception& e) {
        m_env.ui.warn(failureText(e));
    }
}

void TGEST_DOS::NomChange()
{
    try {
        // Runs at each change the user types, with the whole text so far; a failure is shown and
        // the dialog stays usable.
        m_files.filterByName(Nom->text());
    } catch (const std::exception& e) {
        m_env.ui.warn(failureText(e));
    }
}

void TGEST_DOS::codeChange()
{
    try {
        m_files.filterByCode(code->text());
    } catch (const std::exception& e) {
        m_env.ui.warn(failureText(e));
    }
}

void TGEST_DOS::riparcode1Click()
{
    m_files.orderByCode();
}

void TGEST_DOS::riparcode2Click()
{
    m_files.orderByName();
}

void TGEST_DOS::Exercices1Click()
{
    // Without the super-administrator right the year list is not even built.
    if (!m_files.requireSuperAdmin())
        return;
    // The year list works on the same TDM as this dialog, so it sees the company file that is
    // current here.
    Texercices years(m_env.dm, m_env.ui, this);
    m_hooks.dialogs.run(years);
}

void TGEST_DOS::Mettrejourlabasededonnes1Click()
{
    // The scripts take a while on each year: the box says which year and how far.
    std::unique_ptr<StepsBox> waiting;
    // The box is created at the first progress report, so a run that reports nothing shows none.
    // The callback holds a reference to the local variable waiting and must not outlive this
    // method.
    m_files.setUpdateProgress([&](const CreationProgress& p) {
        if (!waiting)
            waiting = std::make_unique<StepsBox>(this, QStringLiteral("Patientez SVP!"), 1);
        waiting->show(p.step, p.caption, p.done, p.total);
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_files.updateDatabases();
    } catch (const std::exception& e) {
        // The box is removed before the warning so that the two are not on screen together.
        waiting.reset();
        m_env.ui.warn(failureText(e));
    }
    // Reached after success and after a caught failure alike. The callback is taken out of m_files
    // while the variable it refers to still exists.
    m_files.setUpdateProgress({});
    waiting.reset();
    QApplication::restoreOverrideCursor();
}

void TGEST_DOS::RestaurerlAutoSauvegarde1Click()
{
    vorta::data::Dataset& d = m_env.dm.DOSSIERS();
    // The right is tested last, so it is only asked for when there is a row to restore.
    if (!d.isActive() || d.isEmpty() || !m_files.requireSuperAdmin())
        return;
    QString folder;
    try {
        // The folder depends on the trimmed code and the default year: "ABC " with 2024 asks for
        // the folder of "ABC" and "2024".
        folder = BackupService(m_env).autoBackupFolder(
            d.field(QStringLiteral("CODE_DOS")).asString().trimmed(),
            QString::number(d.field(QStringLiteral("DEFAULT_EXER")).asInt()));
    } catch (const std::exception& e) {
        m_env.ui.warn(failureText(e));
        return;
    }
    const QString file = QFileDialog::getOpenFileName(this, QString(), fileDialogFolder(m_env.paths, folder),
                                                      QStringLiteral("Fichers de sauvegarde (*.FBK)"));
    // The file name is empty when the user cancels the file dialog, and nothing is restored.
    if (!file.isEmpty())
        restoreAutoBackup(file);
}

// Restores the given file into the default year of the current company file. It tests for a
// current row itself, so it can also be called with a path that did not come from the file dialog.
void TGEST_DOS::restoreAutoBackup(const QString& backupFile)
{
    vorta::data::Dataset& d = m_env.dm.DOSSIERS();
    if (!d.isActive() || d.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    BackupService(m_env).restoreAutoBackup(d.field(QStringLiteral("CODE_DOS")).asString().trimmed(),
                                           int(d.field(QStringLiteral("DEFAULT_EXER")).asInt()), backupFile);
    QApplication::restoreOverrideCursor();
}

} // namespace vorta::files
