/*
 * Searches AUDIT_LOG with the filters typed in the dialog and shows the rows in a read-only grid,
 * with the CHANGES text of the selected row below it. The constructor builds the widgets and ends
 * with FormCreate, which sets the default period, fills the table list and runs a first search.
 * Each search turns the filters into SQL and parameters and reloads the one dataset the dialog
 * owns. Selecting a row moves that dataset, and the memo is filled from its current record, not
 * from the grid.
 */
#include "app/files/ui/f_audit_log.h"

#include "app/failure_text.h"
#include "app/files/audit_log.h"
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/dataset/dataset_model.h"
#include "core/dm/tdm.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vorta::files {

namespace {

struct Caption
{
    const char* column;
    const char* caption;
};

// A listed column that the result lacks is skipped, and a result column not listed here keeps its
// own label.
const Caption kCaptions[] = {
    {"AUDIT_ID", "ID"},
    {"EVENT_TS", "Date / heure"},
    {"TABLE_NAME", "Table"},
    {"OP", "Op."},
    {"ROW_PK", "Clé (PK)"},
    {"APP_USERNAME", "Utilisateur"},
    {"APP_USER_ID", "ID user"},
    {"DB_USER", "DB user"},
    {"CLIENT_ADDRESS", "Adresse client"},
    {"CHANGES", "Changements"},
};

QDateEdit* dateBox(QWidget* parent)
{
    auto* d = new QDateEdit(parent);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

} // namespace

TF_AUDIT_LOG::TF_AUDIT_LOG(TDM& dm, const Clock& clock, UserInteraction& ui, QWidget* parent)
    : QDialog(parent), m_dm(dm), m_clock(clock), m_ui(ui)
{
    setObjectName(QStringLiteral("F_AUDIT_LOG"));
    setWindowTitle(QStringLiteral("Journal d'audit"));
    resize(1000, 640);
    DtDu = dateBox(this);
    DtAu = dateBox(this);
    CbTable = new QComboBox(this);
    CbTable->setEditable(true);
    CbOp = new QComboBox(this);
    CbOp->addItems(auditOperations());
    EdUser = new QLineEdit(this);
    EdPk = new QLineEdit(this);
    EdTexte = new QLineEdit(this);
    BtnRechercher = new QPushButton(QStringLiteral("Rechercher"), this);
    // Enter in a filter field starts the search; "Fermer" gives up auto-default so that it does
    // not take Enter over when it comes next in the focus order.
    BtnRechercher->setDefault(true);
    BtnFermer = new QPushButton(QStringLiteral("Fermer"), this);
    BtnFermer->setAutoDefault(false);

    auto* filters = new QGridLayout;
    int c = 0;
    // Puts the label in row 0 and its field under it in row 1. Only the second call advances c, so
    // both share a column: the seven filters take columns 0 to 6 and the two buttons 7 and 8.
    auto add = [&](const char* label, QWidget* w) {
        filters->addWidget(new QLabel(QString::fromUtf8(label), this), 0, c);
        filters->addWidget(w, 1, c++);
    };
    add("Du", DtDu);
    add("au", DtAu);
    add("Table", CbTable);
    add("Op.", CbOp);
    add("Utilisateur", EdUser);
    add("Clé (PK)", EdPk);
    add("Texte", EdTexte);
    filters->addWidget(BtnRechercher, 1, c++);
    filters->addWidget(BtnFermer, 1, c++);

    m_query = std::make_unique<vorta::data::Dataset>(QStringLiteral("AUDIT_LOG"), m_dm.TR_VORTA);
    m_model = new vorta::data::DatasetModel(m_query.get(), this);
    grid = new QTableView(this);
    grid->setModel(m_model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    footer = new QLabel(QStringLiteral("Lignes = 0"), this);
    MemoChanges = new QPlainTextEdit(this);
    MemoChanges->setReadOnly(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(new QLabel(QString::fromUtf8(kAuditHint), this));
    layout->addWidget(grid, 3);
    layout->addWidget(footer);
    layout->addWidget(new QLabel(QStringLiteral("Détail des changements (ligne sélectionnée) :"), this));
    layout->addWidget(MemoChanges, 1);

    connect(BtnRechercher, &QPushButton::clicked, this, &TF_AUDIT_LOG::BtnRechercherClick);
    connect(BtnFermer, &QPushButton::clicked, this, &TF_AUDIT_LOG::BtnFermerClick);
    // An invalid index or a closed query moves nothing, but showChanges still runs, so the memo
    // never keeps the text of a row that is gone.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && m_query->isActive())
                    m_query->moveTo(current.row());
                showChanges();
            });
    // Comes last because it runs a search, which needs the filters, the query, the model and the
    // grid.
    FormCreate();
}

TF_AUDIT_LOG::~TF_AUDIT_LOG()
{
    // FormDestroy: the query goes before the model that shows it.
    if (m_query)
        m_query->close();
    // The model is a child of the dialog and would otherwise be deleted by the base class, after
    // the m_query member is already destroyed. Deleting it here lets it go while its dataset still
    // exists.
    grid->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
}

void TF_AUDIT_LOG::FormCreate()
{
    const QDate today = m_clock.today();
    // Opened on 31 March, the period starts on 1 March.
    DtDu->setDate(today.addDays(-30));
    DtAu->setDate(today);
    CbOp->setCurrentIndex(0);
    try {
        // The table list is filled before the search, which reads the current text of CbTable. If
        // either fails, the user is warned and the dialog still opens.
        LoadAuditTables();
        RunAuditSearch();
    } catch (const std::exception& e) {
        m_ui.warn(failureText(e));
    }
}

void TF_AUDIT_LOG::LoadAuditTables()
{
    CbTable->clear();
    CbTable->addItems(loadAuditTables(m_dm.TR_VORTA));
    CbTable->setCurrentIndex(0);
}

void TF_AUDIT_LOG::RunAuditSearch()
{
    AuditFilter filter;
    filter.du = DtDu->date();
    filter.au = DtAu->date();
    filter.table = CbTable->currentText();
    filter.operation = CbOp->currentText();
    filter.user = EdUser->text();
    filter.key = EdPk->text();
    filter.text = EdTexte->text();
    const AuditQuery q = buildAuditQuery(filter);
    // The query is closed before its SQL is replaced, and the old parameters are cleared because
    // the new SQL may not use the same ones.
    m_query->close();
    m_query->setSelectSql({q.sql});
    m_query->clearParams();
    for (auto it = q.params.begin(); it != q.params.end(); ++it)
        m_query->setParam(it.key(), it.value());
    m_query->open();
    // All rows are read now so that the footer gives the count of the whole result.
    m_query->fetchAll();
    // Labels are set after open, when the fields of the result can be found, and again at each
    // search. The model is then told, since the labels were changed behind its back.
    for (const Caption& cap : kCaptions)
        if (vorta::data::Field* f = m_query->findField(QLatin1String(cap.column)))
            f->setDisplayLabel(QString::fromUtf8(cap.caption));
    m_model->headerDataChanged(Qt::Horizontal, 0, m_model->columnCount() - 1);
    footer->setText(QStringLiteral("Lignes = %1").arg(m_query->recordCount()));
    if (m_query->recordCount() > 0)
        grid->selectRow(0);
    // Selecting row 0 does not always signal a change, and an empty result selects nothing, so the
    // memo is refreshed explicitly.
    showChanges();
}

void TF_AUDIT_LOG::BtnRechercherClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        RunAuditSearch();
    } catch (const std::exception& e) {
        // Override cursors stack, so each path restores exactly once, here before the message so
        // that it appears with the normal cursor.
        QApplication::restoreOverrideCursor();
        m_ui.warn(failureText(e));
        return;
    }
    QApplication::restoreOverrideCursor();
}

void TF_AUDIT_LOG::BtnFermerClick()
{
    accept();
}

void TF_AUDIT_LOG::showChanges()
{
    if (!m_query->isActive() || m_query->recNo() < 0) {
        MemoChanges->clear();
        return;
    }
    MemoChanges->setPlainText(m_query->field(QStringLiteral("CHANGES")).asString());
}

} // namespace vorta::files
