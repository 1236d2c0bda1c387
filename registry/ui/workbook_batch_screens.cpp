/*
 * Runs register-number and tax-id checks over the rows of an Excel workbook, from two dialogs that
 * work the same way. A click gathers the boxes into an options object, adds hooks for log,
 * progress, pause and cancel, and calls the batch function directly on the interface thread.
 * BatchProgress keeps the window alive by letting Qt handle events at each progress step and
 * pause, so a stop or close request can arrive in the middle of a run. Such a request only sets a
 * flag, which the batch reads through its cancelled hook. RunScope marks the start and end of a
 * run.
 */
#include "registry/ui/workbook_batch_screens.h"

#include "core/excel/excel_error.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace vorta::registry::ui {

namespace {

// No wrapping and a fixed-width font keep each entry on one line with its time lined up. The
// parent widget owns the box.
QPlainTextEdit* batchLog(QWidget* parent)
{
    auto* m = new QPlainTextEdit(parent);
    m->setReadOnly(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return m;
}

void addTimedLine(QPlainTextEdit* log, const QString& text)
{
    log->appendPlainText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("  ") +
                         text);
    // Moving the cursor to the end scrolls to the new line even if the user had scrolled up.
    log->moveCursor(QTextCursor::End);
    log->ensureCursorVisible();
}

// Finds the text to show for a caught exception. The registry and Excel errors carry theirs as a
// QString, so they are tried first; for the others what() is read as UTF-8.
QString messageOf(const std::exception& e)
{
    if (const auto* r = dynamic_cast<const RegistryError*>(&e))
        return r->message();
    if (const auto* x = dynamic_cast<const excel::ExcelError*>(&e))
        return x->message();
    return QString::fromUtf8(e.what());
}

// The hourglass and the disabled start button of a run, undone however the run ends.
struct RunScope
{
    QPushButton* button;
    BatchProgress* progress;
    RunScope(QPushButton* b, BatchProgress* p) : button(b), progress(p)
    {
        // Qt keeps override cursors on a stack, so this call needs exactly one
        // restoreOverrideCursor, made in the destructor. It also runs when an exception leaves the
        // batch.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        button->setEnabled(false);
        // Clears the stop flag of the previous run, so the scope has to exist before the batch
        // starts asking whether it is cancelled.
        progress->start();
    }
    ~RunScope()
    {
        progress->finish();
        button->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
};

// A hook set in the environment replaces the Qt dialog; it gets only the parent and the proposed
// path, so save and filter count for the Qt dialogs alone. An empty answer means cancelled, and
// the callers then leave their boxes as they are.
QString askFile(const std::function<QString(QWidget*, const QString&)>& hook, QWidget* parent,
                const QString& proposed, bool save, const QString& filter)
{
    if (hook)
        return hook(parent, proposed);
    return save ? QFileDialog::getSaveFileName(parent, QString(), proposed, filter)
                : QFileDialog::getOpenFileName(parent, QString(), proposed, filter);
}

} // namespace

// A browser set in the environment wins even when it is an empty string; the search for an
// installed one happens only when nothing is set.
QString proofBrowser(const RegistryEnv& env)
{
    return env.browser ? *env.browser : findHeadlessBrowser();
}

// The environment's clock, when there is one, decides the date of the run, so that it can be fixed
// from outside.
QDate batchToday(const RegistryEnv& env)
{
    return env.clock ? env.clock->today() : QDate::currentDate();
}

// Reports a failed opening as false so that the caller can word its own message. Only ExcelError
// is treated this way; other exceptions go on to the caller's handler.
bool openResultWorkbook(const RegistryEnv& env, const QString& path)
{
    try {
        if (env.opener) {
            env.opener->open(path);
        } else {
            excel::SystemDesktopOpener desktop;
            desktop.open(path);
        }
        return true;
    } catch (const excel::ExcelError&) {
        return false;
    }
}

// The label is the QObject parent and deletes this object with itself, so the dialogs never delete
// it. Label, bar and button must exist already, because the constructor ends by showing 0 / 0.
BatchProgress::BatchProgress(QLabel* label, QProgressBar* bar, QPushButton* stop, QString format)
    : QObject(label), m_label(label), m_bar(bar), m_stopButton(stop), m_format(std::move(format))
{
    m_stopButton->setEnabled(false);
    connect(m_stopButton, &QPushButton::clicked, this, &BatchProgress::requestStop);
    set(0, 0);
}

void BatchProgress::start()
{
    m_stop = false;
    m_running = true;
    m_stopButton->setEnabled(true);
}

// Leaves the stop flag as it is; it is cleared only by the next start().
void BatchProgress::finish()
{
    m_running = false;
    m_stopButton->setEnabled(false);
}

// Interrupts nothing by itself: the batch ends when it next asks its cancelled hook. The button is
// disabled as a sign that the request was taken.
void BatchProgress::requestStop()
{
    m_stop = true;
    m_stopButton->setEnabled(false);
}

// Shows the count and lets the window breathe. Out-of-range values are pulled in: set(5, 3) shows
// 3 / 3 and a negative total counts as 0.
void BatchProgress::set(int done, int total)
{
    total = std::max(0, total);
    done = std::clamp(done, 0, total);
    // With a maximum of 0 Qt would show a moving busy bar, so an empty total uses 1 with the value
    // 0, an empty bar.
    m_bar->setMaximum(total == 0 ? 1 : total);
    m_bar->setValue(done);
    m_label->setText(m_format.arg(done).arg(total));
    m_label->repaint();
    m_bar->repaint();
    // The batch occupies this thread, so this is where clicks on the stop button and attempts to
    // close get handled between rows. Slots can therefore run inside this call, which is why the
    // start button is disabled during a run.
    QCoreApplication::processEvents();
}

// Waits without freezing the window, by running a local event loop until the timer fires. A click
// on the stop button ends the wait at once; a close request only sets the flag, and the wait then
// runs its full time.
void BatchProgress::pause(int ms)
{
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    const auto stopped = connect(m_stopButton, &QPushButton::clicked, &wait, &QEventLoop::quit);
    wait.exec();
    // The button outlives this wait, so the link to the local loop is taken away once it is over.
    disconnect(stopped);
}

// Builds the widgets first, then prepares the client and loads the wilaya aliases, because those
// last steps already write to the log box. The widgets belong to the dialog.
TfrmCnrcRcExcelNormalizer::TfrmCnrcRcExcelNormalizer(const RegistryEnv& env, QWidget* parent)
    : QDialog(parent), m_env(env), FClient(std::make_unique<PortalClient>())
{
    setObjectName(QStringLiteral("frmCnrcRcExcelNormalizer"));
    setWindowTitle(QStringLiteral("CNRC RC Excel Normalizer v17"));
    resize(900, 600);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    edtInput = new QLineEdit(this);
    btnBrowseInput = new QPushButton(QStringLiteral("Choisir..."), this);
    edtOutput = new QLineEdit(this);
    btnBrowseOutput = new QPushButton(QStringLiteral("Sortie..."), this);
    edtRcColumn = new QLineEdit(QStringLiteral("6"), this);
    edtRcColumn->setMaximumWidth(60);
    btnProcess = new QPushButton(QStringLiteral("Normaliser + verifier CNRC"), this);
    btnStop = new QPushButton(QStringLiteral("Arreter"), this);
    btnClearLog = new QPushButton(QStringLiteral("Vider journal"), this);
    edtLoginUrl = new QLineEdit(this);
    edtWilayaColumn = new QLineEdit(this);
    edtDelayMs = new QLineEdit(QStringLiteral("400"), this);
    // These boxes are not shown, but the code still reads the wilaya column and the delay from
    // them, so their starting texts act as the defaults: no column given, and 400 ms.
    for (QLineEdit* hidden : {edtLoginUrl, edtWilayaColumn, edtDelayMs})
        hidden->hide();
    top->addWidget(new QLabel(QStringLiteral("Excel source"), this), 0, 0);
    top->addWidget(edtInput, 0, 1);
    top->addWidget(btnBrowseInput, 0, 2);
    top->addWidget(new QLabel(QStringLiteral("Excel sortie"), this), 1, 0);
    top->addWidget(edtOutput, 1, 1);
    top->addWidget(btnBrowseOutput, 1, 2);
    auto* actions = new QHBoxLayout;
    actions->addWidget(new QLabel(QStringLiteral("Col. RC"), this));
    actions->addWidget(edtRcColumn);
    actions->addStretch();
    actions->addWidget(btnProcess);
    actions->addWidget(btnStop);
    actions->addWidget(btnClearLog);
    top->addLayout(actions, 2, 0, 1, 3);
    layout->addLayout(top);
    memLog = batchLog(this);
    layout->addWidget(memLog, 1);
    lblProgress = new QLabel(this);
    pbProgress = new QProgressBar(this);
    pbProgress->setTextVisible(false);
    layout->addWidget(lblProgress);
    layout->addWidget(pbProgress);
    // In a QDialog, Enter in a text box would otherwise press one of these buttons, and could open
    // a file dialog or start a run.
    for (QPushButton* b : {btnBrowseInput, btnBrowseOutput, btnProcess, btnStop, btnClearLog})
        b->setAutoDefault(false);
    // Made after the label, the bar and the stop button, which it uses from its constructor on.
    m_progress =
        new BatchProgress(lblProgress, pbProgress, btnStop, QStringLiteral("Lignes traitees : %1 / %2"));
    connect(btnBrowseInput, &QPushButton::clicked, this, &TfrmCnrcRcExcelNormalizer::btnBrowseInputClick);
    connect(btnBrowseOutput, &QPushButton::clicked, this, &TfrmCnrcRcExcelNormalizer::btnBrowseOutputClick);
    connect(btnProcess, &QPushButton::clicked, this, &TfrmCnrcRcExcelNormalizer::btnProcessClick);
    connect(btnClearLog, &QPushButton::clicked, this, &TfrmCnrcRcExcelNormalizer::btnClearLogClick);

    // FormCreate
    FClient->onLog = [this](const QString& line) { AddLogLine(line); };
    FClient->saveDebugFiles = false;
    // Only a starting value: each run points it at the folder of its output file.
    FClient->debugDirectory = m_env.programFolder;
    FClient->http().setCaFile(m_env.caFile);
    edtLoginUrl->setText(defaultLoginUrl());
    AddLogLine(QStringLiteral("Application prete. v18 - regles RC CNRC unifiees."));
    // The alias file is looked for only when the program folder is known. A load that fails with a
    // RegistryError is logged and the screen still opens; on success load() returns the line to
    // log.
    if (!m_env.programFolder.isEmpty()) {
        try {
            AddLogLine(
                FWilayaAliases.load(QDir(m_env.programFolder).filePath(QLatin1String(kWilayaAliasFileName))));
        } catch (const RegistryError& e) {
            AddLogLine(e.message());
        }
    }
}

void TfrmCnrcRcExcelNormalizer::AddLogLine(const QString& text)
{
    addTimedLine(memLog, text);
}

void TfrmCnrcRcExcelNormalizer::btnClearLogClick()
{
    memLog->clear();
}

void TfrmCnrcRcExcelNormalizer::btnBrowseInputClick()
{
    const QString file =
        askFile(m_env.askSourceFile, this, edtInput->text(), false,
                QStringLiteral("Excel (*.xlsx *.xls);;Excel 2007+ (*.xlsx);;Excel 97-2003 (*.xls)"));
    if (file.isEmpty())
        return;
    edtInput->setText(file);
    // Proposes a new result path for each chosen source, replacing what the output box held.
    edtOutput->setText(defaultBatchOutputPath(file, QStringLiteral("_cnrc_resultat")));
}

void TfrmCnrcRcExcelNormalizer::btnBrowseOutputClick()
{
    const QString file =
        askFile(m_env.askOutputFile, this, edtOutput->text(), true, QStringLiteral("Excel 2007+ (*.xlsx)"));
    if (!file.isEmpty())
        edtOutput->setText(file);
}

// Checks paths, then portal settings, then columns, and stops at the first problem. A false return
// means the user has already been told, so the caller just leaves.
bool TfrmCnrcRcExcelNormalizer::ValidateBatchInputs()
{
    auto refuse = [this](QLineEdit* box, const QString& message) {
        m_env.ui->error(message);
        box->setFocus();
        return false;
    };
    QString output = edtOutput->text();
    if (const auto error = checkRcBatchPaths(edtInput->text(), output))
        return refuse(error->field == BatchInputError::Source ? edtInput : edtOutput, error->message);
    // checkRcBatchPaths may have completed the path: with tiers.xlsx as source and an empty output
    // box it becomes tiers_cnrc_resultat.xlsx. The run reads the path from this box, so it has to
    // be written back.
    edtOutput->setText(output);
    if (!EnsureCnrcSettings())
        return false;
    // A negative result marks text that is not a usable column number, such as "x". An empty box
    // passes, and the RC column is then searched for by its heading.
    if (positiveColumn(edtRcColumn->text()) < 0)
        return refuse(edtRcColumn,
                      QStringLiteral("La colonne RC doit etre un numero positif, par exemple 6."));
    if (positiveColumn(edtWilayaColumn->text()) < 0)
        return refuse(
            edtWilayaColumn,
            QStringLiteral("La colonne Wilaya/Adresse doit etre un numero positif, par exemple 8."));
    return true;
}

// Loads the settings again for each run, or has them asked for, so a change made in the meantime
// is picked up. On success it fills m_settings, which the search uses for address, user and
// password.
bool TfrmCnrcRcExcelNormalizer::EnsureCnrcSettings()
{
    const CnrcSettingsLoad load = loadOrAskCnrcSettings(m_env, this);
    if (!load.ok) {
        m_env.ui->error(load.message);
        return false;
    }
    m_settings = load.settings;
    edtLoginUrl->setText(m_settings.loginUrl);
    // The client and the batch options both need this order; btnProcessClick copies the same value
    // into the options.
    FClient->pairFirstBlock = m_settings.order;
    AddLogLine(QStringLiteral("Parametres CNRC charges depuis CNRC_PARAMETRES. URL: ") + m_settings.loginUrl);
    return true;
}

void TfrmCnrcRcExcelNormalizer::btnProcessClick()
{
    if (!ValidateBatchInputs())
        return;
    // Wipes the counts left by the previous run.
    m_progress->set(0, 0);
    // Lives until the function returns, so the start button stays disabled and the run counts as
    // running while the closing question or an error message is open.
    RunScope run(btnProcess, m_progress);
    const QString output = edtOutput->text().trimmed();
    try {
        AddLogLine(QStringLiteral("Demarrage du traitement Excel + CNRC."));
        RcBatchOptions o;
        o.source = edtInput->text().trimmed();
        o.output = output;
        o.rcColumn = positiveColumn(edtRcColumn->text());
        o.wilayaColumn = positiveColumn(edtWilayaColumn->text());
        o.delayMs = batchDelay(edtDelayMs->text());
        o.today = batchToday(m_env);
        o.capture.browser = proofBrowser(m_env);
        o.order = m_settings.order;
        // Makes the run log in with the settings just loaded, and not carry on with a session
        // opened under earlier ones.
        FClient->clearSession();
        FClient->debugDirectory = QFileInfo(output).absolutePath();
        BatchHooks hooks;
        hooks.log = [this](const QString& l) { AddLogLine(l); };
        hooks.progress = [this](int done, int total) { m_progress->set(done, total); };
        // Asked by the batch while it works; this is how a stop request set during an event turn
        // reaches it.
        hooks.cancelled = [this] { return m_progress->stopRequested(); };
        hooks.pause = [this](int ms) { m_progress->pause(ms); };
        processRcWorkbook(
            o, FWilayaAliases,
            [this](const QString& rc) {
                return FClient->searchByRc(m_settings.loginUrl, m_settings.user, m_settings.password, rc);
            },
            hooks);
        // A stopped batch returns normally, without an exception, so the flag is what tells the
        // two endings apart.
        AddLogLine(m_progress->stopRequested()
                       ? QStringLiteral("Traitement arrete; les lignes restantes sont copiees sans resultat.")
                       : QStringLiteral("Traitement termine avec succes."));
        // The workbook is opened only after a yes, and the warning appears only if that opening
        // then fails.
        if (m_env.ui->confirm(
                QStringLiteral("Traitement termine.\nFichier de sortie: ") +
                QDir::toNativeSeparators(output) +
                QStringLiteral("\n\nVoulez-vous ouvrir le fichier Excel resultat maintenant ?")) &&
            !openResultWorkbook(m_env, output))
            m_env.ui->warn(QStringLiteral("Impossible d'ouvrir automatiquement le fichier resultat."));
    } catch (const std::exception& e) {
        AddLogLine(QStringLiteral("Erreur: ") + messageOf(e));
        m_env.ui->error(messageOf(e));
    }
}

// Qt also brings Escape and the window's close button here, so a run cannot lose its dialog while
// it is still using the widgets.
void TfrmCnrcRcExcelNormalizer::reject()
{
    // Closing during a run stops it at the next row; the window closes once it has ended.
    if (m_progress->running()) {
        m_progress->requestStop();
        return;
    }
    QDialog::reject();
}

// Adds the workbook part to the layout it is given, with its own log, progress and preview. The
// column box takes a letter or a number and is passed on as text, while the RC screen turns its
// column into a number first.
void TtsNif::buildWorkbookSection(QBoxLayout* layout)
{
    layout->addWidget(new QLabel(QStringLiteral("Verifier un Excel NIF"), this));
    auto* grid = new QGridLayout;
    edtNifInput = new QLineEdit(this);
    btnBrowseNifInput = new QPushButton(QStringLiteral("Parcourir"), this);
    edtNifOutput = new QLineEdit(this);
    btnBrowseNifOutput = new QPushButton(QStringLiteral("Parcourir"), this);
    edtNifColumn = new QLineEdit(this);
    edtNifDelay = new QLineEdit(QStringLiteral("400"), this);
    btnProcessNifExcel = new QPushButton(QStringLiteral("Traiter Excel NIF"), this);
    btnStopNifExcel = new QPushButton(QStringLiteral("Arreter"), this);
    chkSaveNifProofs = new QCheckBox(QStringLiteral("Creer preuves DGI PNG"), this);
    grid->addWidget(new QLabel(QStringLiteral("Fichier source"), this), 0, 0);
    grid->addWidget(edtNifInput, 0, 1, 1, 3);
    grid->addWidget(btnBrowseNifInput, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("Fichier resultat"), this), 1, 0);
    grid->addWidget(edtNifOutput, 1, 1, 1, 3);
    grid->addWidget(btnBrowseNifOutput, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Colonne NIF (ex: A ou 5)"), this), 2, 0);
    grid->addWidget(edtNifColumn, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Pause (ms)"), this), 2, 2);
    grid->addWidget(edtNifDelay, 2, 3);
    auto* actions = new QHBoxLayout;
    actions->addWidget(chkSaveNifProofs);
    actions->addStretch();
    actions->addWidget(btnProcessNifExcel);
    actions->addWidget(btnStopNifExcel);
    grid->addLayout(actions, 3, 0, 1, 5);
    layout->addLayout(grid);
    pbNifProgress = new QProgressBar(this);
    pbNifProgress->setTextVisible(false);
    lblNifProgress = new QLabel(this);
    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(pbNifProgress, 1);
    progressRow->addWidget(lblNifProgress);
    layout->addLayout(progressRow);
    auto* bottom = new QHBoxLayout;
    memNifExcelLog = batchLog(this);
    bottom->addWidget(memNifExcelLog, 3);
    auto* preview = new QVBoxLayout;
    lblNifProofPreview = new QLabel(QStringLiteral("Derniere preuve DGI"), this);
    imgNifProofPreview = new QLabel(this);
    imgNifProofPreview->setAlignment(Qt::AlignCenter);
    // Proof images are scaled to the size of this label, so the minimum also sets the smallest
    // area a preview is fitted into.
    imgNifProofPreview->setMinimumSize(240, 150);
    preview->addWidget(lblNifProofPreview);
    preview->addWidget(imgNifProofPreview, 1);
    bottom->addLayout(preview, 2);
    layout->addLayout(bottom, 1);
    // Enter in the boxes of this dialog must not press one of these and start a batch or a file
    // dialog.
    for (QPushButton* b : {btnBrowseNifInput, btnBrowseNifOutput, btnProcessNifExcel, btnStopNifExcel})
        b->setAutoDefault(false);
    m_progress = new BatchProgress(lblNifProgress, pbNifProgress, btnStopNifExcel, QStringLiteral("%1 / %2"));
    connect(btnBrowseNifInput, &QPushButton::clicked, this, &TtsNif::btnBrowseNifInputClick);
    connect(btnBrowseNifOutput, &QPushButton::clicked, this, &TtsNif::btnBrowseNifOutputClick);
    connect(btnProcessNifExcel, &QPushButton::clicked, this, &TtsNif::btnProcessNifExcelClick);
}

// Blank lines are dropped, so they do not leave a bare time in the log.
void TtsNif::AddNifLogLine(const QString& text)
{
    if (!text.trimmed().isEmpty())
        addTimedLine(memNifExcelLog, text);
}

// Called by the batch after each proof image. A missing path or an unreadable image leaves the
// previous preview and its caption in place.
void TtsNif::ShowProofPreview(const QString& path)
{
    if (path.trimmed().isEmpty() || !QFileInfo::exists(path))
        return;
    const QPixmap image(path);
    if (image.isNull())
        return;
    // Keeps the proportions: in a 240 x 150 label a 1280 x 720 image is drawn at 240 x 135.
    imgNifProofPreview->setPixmap(
        image.scaled(imgNifProofPreview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    lblNifProofPreview->setText(QStringLiteral("Derniere preuve DGI : ") + QFileInfo(path).fileName());
    // Draws the image at once, as the batch still holds the thread.
    imgNifProofPreview->repaint();
}

void TtsNif::btnBrowseNifInputClick()
{
    const QString file = askFile(m_env.askSourceFile, this, edtNifInput->text(), false,
                                 QStringLiteral("Excel (*.xlsx *.xls);;Tous les fichiers (*)"));
    if (file.isEmpty())
        return;
    edtNifInput->setText(file);
    edtNifOutput->setText(defaultBatchOutputPath(file, QStringLiteral("_nif")));
}

void TtsNif::btnBrowseNifOutputClick()
{
    const QString file =
        askFile(m_env.askOutputFile, this, edtNifOutput->text(), true, QStringLiteral("Excel (*.xlsx)"));
    if (!file.isEmpty())
        edtNifOutput->setText(file);
}

// Passes the boxes on as typed, with no check beforehand; what the batch throws is logged and
// shown by the handler below. The result is opened at the end without asking.
void TtsNif::btnProcessNifExcelClick()
{
    RunScope run(btnProcessNifExcel, m_progress);
    try {
        NifBatchOptions o;
        o.source = edtNifInput->text();
        o.output = edtNifOutput->text();
        o.nifColumn = edtNifColumn->text();
        o.delayMs = batchDelay(edtNifDelay->text());
        o.proofs = chkSaveNifProofs->isChecked();
        o.today = batchToday(m_env);
        o.capture.browser = proofBrowser(m_env);
        // The log starts empty for each run here, while the RC screen keeps its lines until they
        // are cleared by hand.
        memNifExcelLog->clear();
        if (o.proofs) {
            imgNifProofPreview->clear();
            lblNifProofPreview->setText(QStringLiteral("Derniere preuve DGI : en attente..."));
        }
        BatchHooks hooks;
        hooks.log = [this](const QString& l) { AddNifLogLine(l); };
        hooks.progress = [this](int done, int total) { m_progress->set(done, total); };
        hooks.cancelled = [this] { return m_progress->stopRequested(); };
        hooks.pause = [this](int ms) { m_progress->pause(ms); };
        hooks.proofMade = [this](const QString& png) { ShowProofPreview(png); };
        // Worked out once for the whole batch. The lookup lambda refers to this local object,
        // which is fine because processNifWorkbook finishes before it goes out of scope.
        const NifServiceOptions service = nifService(m_env);
        processNifWorkbook(
            o, [&service](const QString& nif) { return lookupDgiNif(nif, service); }, hooks);
        // Rebuilds the path to open: "resultat" becomes "resultat.xlsx", while a name that already
        // has a suffix is left alone.
        QString output = o.output.trimmed();
        if (QFileInfo(output).suffix().isEmpty())
            output += QStringLiteral(".xlsx");
        // The opening is tried first, and its outcome picks the message.
        m_env.ui->inform(
            openResultWorkbook(m_env, output)
                ? QStringLiteral("Verification Excel NIF terminee. Fichier resultat ouvert.")
                : QStringLiteral("Verification Excel NIF terminee, mais ouverture du fichier impossible."));
    } catch (const std::exception& e) {
        AddNifLogLine(QStringLiteral("Erreur: ") + messageOf(e));
        m_env.ui->inform(messageOf(e));
    }
}

// During a run the first close only asks for a stop and leaves the window open; a close after the
// run goes through to QDialog. The null test covers a dialog that has no progress object.
void TtsNif::reject()
{
    if (m_progress && m_progress->running()) {
        m_progress->requestStop();
        return;
    }
    QDialog::reject();
}

} // namespace vorta::registry::ui
