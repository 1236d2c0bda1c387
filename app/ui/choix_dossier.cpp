/*
 * Lists the user's company files in a grid and passes the chosen one to the opening function
 * supplied by the caller. The cursor of the DOSSIERS dataset is the shared state: moving in the
 * grid moves it, and the opening reads ID_DOS from the record it stands on. Button, double-click
 * and Enter therefore end in the same method.
 */
#include "app/ui/choix_dossier.h"

#include "app/company_session.h"
#include "core/common/user_interaction.h"
#include "core/dataset/dataset_model.h"
#include "core/dm/tdm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vorta {

TCHOIX_DOSSIER::TCHOIX_DOSSIER(TDM& dm, UserInteraction& ui, std::function<bool(qint64)> open,
                               QWidget* parent)
    : QDialog(parent), m_dm(dm), m_ui(ui), m_open(std::move(open))
{
    setObjectName(QStringLiteral("CHOIX_DOSSIER"));
    setWindowTitle(QStringLiteral("Dossiers"));
    resize(620, 400);
    grid = new QTableView(this);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    Ouvrir = new QPushButton(QStringLiteral("Ouvrir"), this);
    // With auto default on, the dialog would press a button by itself on Enter; here the grid's
    // event filter deals with that key.
    Ouvrir->setAutoDefault(false);
    Fermer = new QPushButton(QStringLiteral("Fermer"), this);
    Fermer->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Ouvrir);
    buttons->addWidget(Fermer);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Liste des dossiers"), this));
    layout->addWidget(grid);
    layout->addLayout(buttons);

    data::Dataset& dossiers = m_dm.DOSSIERS();
    m_model = new data::DatasetModel(&dossiers, this);
    grid->setModel(m_model);
    const int code = m_model->columnOf(QStringLiteral("CODE_DOS"));
    const int name = m_model->columnOf(QStringLiteral("DENOMINATION"));
    for (int c = 0; c < m_model->columnCount(); ++c)
        grid->setColumnHidden(c, c != code && c != name);
    // Moves the column on screen only; the model's column numbers stay the same.
    if (code >= 0)
        grid->horizontalHeader()->moveSection(grid->horizontalHeader()->visualIndex(code), 0);
    // Connected after setModel, which gives the grid a new selection model, and before the first
    // selectRow, so that this selection already moves the dataset.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    m_dm.DOSSIERS().moveTo(current.row());
            });
    if (dossiers.isActive() && dossiers.recordCount() > 0)
        grid->selectRow(0);
    connect(grid, &QTableView::doubleClicked, this, [this](const QModelIndex&) { OuvrirClick(); });
    connect(Ouvrir, &QPushButton::clicked, this, &TCHOIX_DOSSIER::OuvrirClick);
    connect(Fermer, &QPushButton::clicked, this, &QDialog::reject);
    grid->installEventFilter(this);
}

bool TCHOIX_DOSSIER::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OuvrirClick();
            // Consumes the key, so that neither the grid nor the dialog acts on it a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TCHOIX_DOSSIER::selectCode(const QString& code)
{
    data::Dataset& dossiers = m_dm.DOSSIERS();
    if (!dossiers.isActive() || !dossiers.locate(QStringLiteral("CODE_DOS"), code, true))
        return false;
    // locate has moved the dataset's cursor; the grid has to follow. recNo serves directly as the
    // grid row, both counting from 0.
    grid->selectRow(dossiers.recNo());
    return true;
}

void TCHOIX_DOSSIER::OuvrirClick()
{
    data::Dataset& dossiers = m_dm.DOSSIERS();
    // A negative recNo means no current record, so there would be no ID_DOS to read.
    if (!dossiers.isActive() || dossiers.isEmpty() || dossiers.recNo() < 0) {
        m_ui.warn(QString::fromUtf8(kEmptyCompanyListMessage));
        return;
    }
    if (m_open(dossiers.field(QStringLiteral("ID_DOS")).asInt()))
        accept();
}

} // namespace vorta
