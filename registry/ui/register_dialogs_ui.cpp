/*
 * The windows through which the register lookup asks, reports and shows progress, behind the
 * RegisterDialogs interface. Question and report dialogs live on the stack: run() blocks until
 * they close, through the environment's hook if there is one, and any answer is read before they
 * are destroyed. The progress window instead stays open in m_progress from progressStart to
 * progressEnd while the caller works on the same thread, and it repaints and notices Annuler only
 * when a progress call handles events. The caller must pair progressStart with progressEnd, and
 * busy(true) with busy(false).
 */
#include "registry/ui/register_dialogs_ui.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vorta::registry::ui {

namespace {

// Adds the button as a right-aligned last row, so call it once the rest of the layout is filled.
// It closes with accept(), so Fermer gives the result Accepted.
QPushButton* closeButton(QDialog* d, QBoxLayout* layout)
{
    auto* row = new QHBoxLayout;
    auto* b = new QPushButton(QStringLiteral("Fermer"), d);
    row->addStretch();
    row->addWidget(b);
    layout->addLayout(row);
    QObject::connect(b, &QPushButton::clicked, d, &QDialog::accept);
    return b;
}

} // namespace

Tcheck_nif::Tcheck_nif(const RegistryEnv& env, QWidget* parent) : QDialog(parent), m_env(env)
{
    setObjectName(QStringLiteral("check_nif"));
    setWindowTitle(QString::fromUtf8("Vérification N.I.F."));
    resize(520, 260);
    auto* layout = new QVBoxLayout(this);
    nif_lib = new QLabel(this);
    memResult = new QPlainTextEdit(this);
    memResult->setReadOnly(true);
    layout->addWidget(nif_lib);
    layout->addWidget(memResult, 1);
    closeButton(this, layout);
}

// A window can receive several show events, so m_checked limits the lookup to the first. It is set
// before the timer is queued, not when it fires, so a second show in between cannot queue another
// lookup.
void Tcheck_nif::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_checked)
        return;
    m_checked = true;
    // After the window is up, so that the user sees what is being checked while the page answers.
    QTimer::singleShot(0, this, [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The label doubles as the input: its text must be the number before the window is shown.
        const NifLookup r = lookupDgiNif(nif_lib->text(), nifService(m_env));
        QApplication::restoreOverrideCursor();
        if (r.found)
            memResult->setPlainText(QStringLiteral("DGI_NIF_TROUVE : OUI\nNIF_NORMALISE : ") +
                                    r.normalizedNif + QStringLiteral("\nNOM_DGI : ") + r.name);
        else
            memResult->setPlainText(QString::fromUtf8("Aucun résultat exploitable."));
    });
}

CnrcCheckList::CnrcCheckList(const QString& caption, const QString& text, const QStringList& items,
                             QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CnrcCheckList"));
    setWindowTitle(caption);
    resize(640, 380);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(text, this));
    lines = new QListWidget(this);
    for (const QString& line : items) {
        // Giving the list as parent appends the item to it, so rows keep the order of items, on
        // which ticks() relies.
        auto* item = new QListWidgetItem(line, lines);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    layout->addWidget(lines, 1);
    auto* row = new QHBoxLayout;
    btnAppliquer = new QPushButton(QStringLiteral("Appliquer"), this);
    btnAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
    btnAppliquer->setDefault(true);
    row->addStretch();
    row->addWidget(btnAppliquer);
    row->addWidget(btnAnnuler);
    layout->addLayout(row);
    connect(btnAppliquer, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

// One value per line, in the order given to the constructor: three lines with the second unticked
// give true, false, true.
QList<bool> CnrcCheckList::ticks() const
{
    QList<bool> out;
    for (int i = 0; i < lines->count(); ++i)
        out << (lines->item(i)->checkState() == Qt::Checked);
    return out;
}

CnrcProgressWindow::CnrcProgressWindow(const QString& caption, int total, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CnrcProgressWindow"));
    setWindowTitle(caption);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(460, 120);
    auto* layout = new QVBoxLayout(this);
    label = new QLabel(QStringLiteral("Preparation..."), this);
    bar = new QProgressBar(this);
    // Qt shows a range of 0 to 0 as an endless busy bar, so a total of 0 becomes the range 0 to 1
    // and the bar stays empty.
    bar->setRange(0, std::max(1, total));
    btnAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
    layout->addWidget(label);
    layout->addWidget(bar);
    layout->addWidget(btnAnnuler, 0, Qt::AlignRight);
    // Only raises a flag: the work goes on until the caller next asks progressStopped(). The
    // changed, disabled button tells the user that the click was taken.
    connect(btnAnnuler, &QPushButton::clicked, this, [this] {
        stopped = true;
        btnAnnuler->setText(QStringLiteral("Annulation..."));
        btnAnnuler->setEnabled(false);
    });
}

// A hook must return the same codes as exec(), because checkList compares the result with
// Accepted.
int WidgetRegisterDialogs::run(QDialog& d)
{
    return m_env.runModal ? m_env.runModal(d) : d.exec();
}

// No value means the user cancelled, which differs from a list of false values, where the dialog
// was accepted with everything unticked.
std::optional<QList<bool>> WidgetRegisterDialogs::checkList(const QString& caption, const QString& text,
                                                            const QStringList& lines)
{
    CnrcCheckList d(caption, text, lines, m_parent);
    if (run(d) != QDialog::Accepted)
        return std::nullopt;
    return d.ticks();
}

void WidgetRegisterDialogs::progressStart(const QString& caption, int total)
{
    m_progress = std::make_unique<CnrcProgressWindow>(caption, total, m_parent);
    m_progress->show();
    // The window is not modal, and the progress calls let user input through, so the parent is
    // disabled to keep the user from starting something else in it during the work.
    if (m_parent)
        m_parent->setEnabled(false);
    // Disabling the parent also disables its child windows, which would leave Annuler dead. Unlike
    // an inner widget, a window can be enabled again under a disabled parent.
    m_progress->setEnabled(true);
    QCoreApplication::processEvents();
}

// Does nothing without an open progress window. Handling events repaints the bar and lets a click
// on Annuler through; with a total of 40, done = 10 shows a quarter.
void WidgetRegisterDialogs::progressStep(int done, const QString& label)
{
    if (!m_progress)
        return;
    m_progress->bar->setValue(done);
    m_progress->label->setText(label);
    QCoreApplication::processEvents();
}

// Events are handled before the flag is read, so a click still waiting in the queue counts in this
// very call.
bool WidgetRegisterDialogs::progressStopped()
{
    QCoreApplication::processEvents();
    return m_progress && m_progress->stopped;
}

// The parent is enabled first, so that it can take the focus when the progress window goes away.
// The stop flag goes with the window: progressStopped() returns false from here on, so read it
// before.
void WidgetRegisterDialogs::progressEnd()
{
    if (m_parent)
        m_parent->setEnabled(true);
    m_progress.reset();
}

void WidgetRegisterDialogs::report(const QString& caption, const QString& text)
{
    QDialog d(m_parent);
    d.setObjectName(QStringLiteral("CnrcReport"));
    d.setWindowTitle(caption);
    d.resize(900, 500);
    auto* layout = new QVBoxLayout(&d);
    auto* memo = new QPlainTextEdit(&d);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(9);
    memo->setFont(font);
    // replace() changes the string in place, hence the copy of the const text.
    memo->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    layout->addWidget(memo, 1);
    closeButton(&d, layout);
    run(d);
}

void WidgetRegisterDialogs::table(const QString& caption, const QString& heading, const QStringList& columns,
                                  const QList<QStringList>& rows)
{
    QDialog d(m_parent);
    d.setObjectName(QStringLiteral("CnrcTable"));
    d.setWindowTitle(caption);
    d.resize(700, 400);
    auto* layout = new QVBoxLayout(&d);
    layout->addWidget(new QLabel(heading, &d));
    auto* grid = new QTableWidget(int(rows.size()), int(columns.size()), &d);
    grid->setHorizontalHeaderLabels(columns);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    // Rows may differ in length from the header: with three columns, a row of two cells leaves the
    // last one empty and a row of four loses its fourth. The grid owns the items.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c < columns.size(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    layout->addWidget(grid, 1);
    closeButton(&d, layout);
    run(d);
}

void WidgetRegisterDialogs::portalSettings()
{
    TCNRC_PARAMETRES_FRM d(m_env, m_parent);
    run(d);
}

// The number must be set before run(), since showing the window starts the lookup on it.
void WidgetRegisterDialogs::taxNumberCheck(const QString& nif)
{
    Tcheck_nif d(m_env, m_parent);
    d.nif_lib->setText(nif);
    run(d);
}

// Override cursors stack, so nested calls work as long as each true is followed by its own false.
void WidgetRegisterDialogs::busy(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace vorta::registry::ui
