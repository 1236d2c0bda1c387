/*
 * Shows the fiscal-year dataset shared through TDM in a two-column grid, where rows can be
 * appended, deleted and cancelled. The grid reads it through a DatasetModel and a proxy that only
 * renames a header. Moving the selection moves the dataset's current record, so the buttons act on
 * the dataset and never ask the grid for a row. Closing with "fermer" posts what is pending and
 * commits T_GEST_DOS.
 */
#include "app/files/ui/exercices.h"

#include "app/failure_text.h"
#include "core/common/user_interaction.h"
#include "core/dataset/dataset_model.h"
#include "core/dm/tdm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vorta::files {

namespace {

// Renames for display only: m_model keeps the name FDB_NAME, so the columnOf lookups still find
// it, and EXERCICE passes through unchanged.
class YearHeaders : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole) {
            const QString name = QIdentityProxyModel::headerData(section, o, role).toString();
            if (name == QLatin1String("FDB_NAME"))
                return QStringLiteral("NOM BASE DONNEES");
        }
        return QIdentityProxyModel::headerData(section, o, role);
    }
};

} // namespace

Texercices::Texercices(TDM& dm, UserInteraction& ui, QWidget* parent) : QDialog(parent), m_dm(dm), m_ui(ui)
{
    setObjectName(QStringLiteral("exercices"));
    setWindowTitle(QStringLiteral("Liste des exercices"));
    vorta::data::Dataset& years = m_dm.exercices();
    // The transaction is started before the dataset is opened. The dataset belongs to TDM and may
    // already be open, in which case it is used as it is.
    m_dm.T_GEST_DOS.ensureStarted();
    if (!years.isActive())
        years.open();
    m_model = new vorta::data::DatasetModel(&years, this);
    auto* headers = new YearHeaders(this);
    headers->setSourceModel(m_model);
    grid = new QTableView(this);
    grid->setModel(headers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    // Looked up in the source model but valid for the grid too, because an identity proxy keeps
    // rows and columns in place.
    const int exercice = m_model->columnOf(QStringLiteral("EXERCICE"));
    const int fdb = m_model->columnOf(QStringLiteral("FDB_NAME"));
    for (int c = 0; c < m_model->columnCount(); ++c)
        grid->setColumnHidden(c, c != exercice && c != fdb);
    // Must follow setModel, which gives the grid a new selection model. The row comparison avoids
    // a moveTo when the dataset is already there.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && current.row() != m_dm.exercices().recNo())
                    m_dm.exercices().moveTo(current.row());
            });

    ajouter = new QPushButton(QStringLiteral("+"), this);
    supprimer = new QPushButton(QStringLiteral("-"), this);
    annuler = new QPushButton(QStringLiteral("Annuler"), this);
    fermer = new QPushButton(QStringLiteral("fermer"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {ajouter, supprimer, annuler}) {
        // Dialog push buttons are auto-default unless told otherwise, so Enter could press "+" or
        // "-".
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    buttons->addWidget(fermer);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    layout->addLayout(buttons);
    connect(ajouter, &QPushButton::clicked, this, &Texercices::ajouterClick);
    connect(supprimer, &QPushButton::clicked, this, &Texercices::supprimerClick);
    connect(annuler, &QPushButton::clicked, this, &Texercices::annulerClick);
    connect(fermer, &QPushButton::clicked, this, &Texercices::fermerClick);
}

void Texercices::ajouterClick()
{
    try {
        // The new row belongs to the current company (the dataset's after-insert handler).
        m_dm.exercices().append();
        // The dataset already stands on the new row, so the selection handler makes no moveTo
        // while it is being inserted.
        grid->setCurrentIndex(
            grid->model()->index(m_dm.exercices().recNo(), m_model->columnOf(QStringLiteral("EXERCICE"))));
    } catch (const std::exception& e) {
        m_ui.warn(failureText(e));
    }
}

void Texercices::supprimerClick()
{
    vorta::data::Dataset& years = m_dm.exercices();
    if (years.isEmpty())
        return;
    try {
        years.remove();
    } catch (const std::exception& e) {
        m_ui.warn(failureText(e));
    }
}

void Texercices::annulerClick()
{
    // Ends the pending edit only; the transaction is neither committed nor rolled back here.
    m_dm.exercices().cancel();
}

void Texercices::fermerClick()
{
    try {
        // Posting comes first, or the row still being typed would miss the commit. If either step
        // fails, the dialog stays open.
        m_dm.exercices().checkBrowseMode();
        m_dm.T_GEST_DOS.commitRetaining();
    } catch (const std::exception& e) {
        m_ui.warn(failureText(e));
        return;
    }
    accept();
}

} // namespace vorta::files
