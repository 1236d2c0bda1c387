/*
 * Dialogs that edit the portal login, check one register number against the portal and check one
 * tax identifier. The register check gets its settings through loadOrAskCnrcSettings, which opens
 * the settings dialog when a first load fails, then passes them to the portal client and writes
 * the exchange and outcome to a log pane. The tax check needs no login, only the service options
 * that nifService assembles. Both checks run on the GUI thread until the answer is there, so a
 * scoped guard holds the wait cursor and disables the button meanwhile, and Enter in the number
 * box is caught to start them.
 */
#include "registry/ui/cnrc_screens.h"

#include "core/db/database.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTime>

namespace vorta::registry::ui {

namespace {

// The parent owns the returned pane. Unwrapped lines in a fixed-width font keep text that is
// aligned in columns readable.
QPlainTextEdit* logPane(QWidget* parent)
{
    auto* m = new QPlainTextEdit(parent);
    m->setReadOnly(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return m;
}

// Scoped guard: the destructor undoes both changes on every way out, whether a return or an
// exception. Qt stacks override cursors, so the one pushed here must be popped exactly once. The
// button has to outlive the guard.
struct BusyCursor
{
    QPushButton* button;
    explicit BusyCursor(QPushButton* b) : button(b)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        button->setEnabled(false);
    }
    ~BusyCursor()
    {
        button->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
};

// Enter in a check's box runs the check once and goes no further: left to the dialog, the key would
// also press the default button and run the check a second time.
class EnterRunsOnce : public QObject
{
public:
    // The box becomes the parent of the filter, which is why callers can drop the pointer returned
    // by new: the filter is deleted together with the box.
    EnterRunsOnce(QLineEdit* box, std::function<void()> run) : QObject(box), m_run(std::move(run))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, e);
        const auto* key = static_cast<QKeyEvent*>(e);
        // Keypad Enter arrives with KeypadModifier set, so that bit is masked out first: keypad
        // Enter leaves no modifier and runs the check, while Ctrl+Return still has one and goes on
        // to the box as usual.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        m_run();
        return true;
    }

private:
    std::function<void()> m_run;
};

} // namespace

// Works on a copy and replaces the address alone, so the other options of env.nif pass through.
// With nothing stored, the address of env.nif stays. The lookup is repeated on each call instead
// of being kept in the screen.
NifServiceOptions nifService(const RegistryEnv& env)
{
    NifServiceOptions options = env.nif;
    const QString stored = loadNifServiceAddress(env.list, env.listTr);
    if (!stored.isEmpty())
        options.address = stored;
    return options;
}

// Loads at most twice, with the settings dialog in between. The dialog's result is not looked at:
// after Annuler the second load runs all the same, and its outcome goes back to the caller, who
// must test ok before using the settings.
CnrcSettingsLoad loadOrAskCnrcSettings(const RegistryEnv& env, QWidget* parent)
{
    // The protector is built inside the try, so a RegistryError about the key file ends up as a
    // failed load with its message, just like one from the load itself. Other exception types pass
    // through to the caller.
    auto load = [&] {
        try {
            PasswordProtector protector(env.keyFile);
            return loadCnrcSettings(env.list, env.listTr, defaultLoginUrl(), protector);
        } catch (const RegistryError& e) {
            CnrcSettingsLoad failed;
            failed.message = e.message();
            return failed;
        }
    };
    CnrcSettingsLoad r = load();
    if (r.ok)
        return r;
    TCNRC_PARAMETRES_FRM settings(env, parent);
    if (env.runModal)
        env.runModal(settings);
    else
        settings.exec();
    return load();
}

// Builds and connects the widgets only; their contents come from FormShow, which showEvent calls.
TCNRC_PARAMETRES_FRM::TCNRC_PARAMETRES_FRM(const RegistryEnv& env, QWidget* parent)
    : QDialog(parent), m_env(env)
{
    setObjectName(QStringLiteral("CNRC_PARAMETRES_FRM"));
    setWindowTitle(QStringLiteral("Parametres CNRC"));
    resize(560, 245);
    auto* grid = new QGridLayout(this);
    edtLoginUrl = new QLineEdit(this);
    edtUser = new QLineEdit(this);
    edtPassword = new QLineEdit(this);
    edtPassword->setEchoMode(QLineEdit::Password);
    chkAfficher = new QCheckBox(QStringLiteral("Afficher"), this);
    grid->addWidget(new QLabel(QStringLiteral("URL CNRC"), this), 0, 0);
    grid->addWidget(edtLoginUrl, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Utilisateur"), this), 1, 0);
    grid->addWidget(edtUser, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Mot de passe"), this), 2, 0);
    grid->addWidget(edtPassword, 2, 1);
    grid->addWidget(chkAfficher, 2, 2);
    auto* group = new QGroupBox(QStringLiteral("Lecture XX/YY ou XX-YY"), this);
    auto* gl = new QHBoxLayout(group);
    rgBloc1Wilaya = new QRadioButton(QStringLiteral("1er = Wilaya"), group);
    rgBloc1Secondaire = new QRadioButton(QStringLiteral("1er = Secondaire"), group);
    gl->addWidget(rgBloc1Wilaya);
    gl->addWidget(rgBloc1Secondaire);
    grid->addWidget(group, 3, 0, 1, 3);
    edtNifUrl = new QLineEdit(this);
    // A placeholder is not part of text(), so the usual address is visible in the empty box while
    // a blank value is what gets saved.
    edtNifUrl->setPlaceholderText(QLatin1String(kNifServiceAddress));
    grid->addWidget(new QLabel(QStringLiteral("URL DGI NIF"), this), 4, 0);
    grid->addWidget(edtNifUrl, 4, 1, 1, 2);
    btnValider = new QPushButton(QStringLiteral("Valider"), this);
    btnAnnuler = new QPushButton(QStringLiteral("Annuler"), this);
    // A focused auto-default button would click on Enter. With this off the key reaches
    // keyPressEvent, which moves the focus instead.
    btnValider->setAutoDefault(false);
    btnAnnuler->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnValider);
    buttons->addWidget(btnAnnuler);
    grid->addLayout(buttons, 5, 0, 1, 3);
    connect(chkAfficher, &QCheckBox::toggled, this,
            [this](bool on) { edtPassword->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password); });
    connect(btnValider, &QPushButton::clicked, this, &TCNRC_PARAMETRES_FRM::btnValiderClick);
    connect(btnAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

// On true, both pointers are set, the connection is open and the transaction is active, having
// been started here if it was idle. It is not ended here. On false the user has already been
// warned, so callers simply return.
bool TCNRC_PARAMETRES_FRM::databaseReady()
{
    if (!m_env.list || !m_env.listTr) {
        m_env.ui->warn(QStringLiteral("Module donnees non initialise."));
        return false;
    }
    if (!m_env.list->isConnected()) {
        m_env.ui->warn(QStringLiteral("Base GEST_DOS non connectee."));
        return false;
    }
    if (!m_env.listTr->isActive())
        m_env.listTr->start();
    return true;
}

// Refilling on each show event means that a dialog shown again drops edits that were not saved.
void TCNRC_PARAMETRES_FRM::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormShow();
}

// Puts every field in its default state before touching the database, so that a missing connection
// or a failed read leaves an empty form to fill in and not the values of an earlier showing.
void TCNRC_PARAMETRES_FRM::FormShow()
{
    edtLoginUrl->setText(defaultLoginUrl());
    edtUser->clear();
    edtPassword->clear();
    edtNifUrl->clear();
    rgBloc1Wilaya->setChecked(true);
    m_passwordStored = false;
    // Without the right to replace the password, only its box and the Afficher tick are disabled;
    // the other fields can still be edited and saved.
    const bool replaceable = mayReplacePassword();
    edtPassword->setEnabled(replaceable);
    chkAfficher->setEnabled(replaceable);
    if (!databaseReady())
        return;
    try {
        PasswordProtector protector(m_env.keyFile);
        // The ok flag is not tested here: whatever load.settings holds is displayed, so that the
        // user can complete settings the checks would refuse.
        const CnrcSettingsLoad load =
            loadCnrcSettings(m_env.list, m_env.listTr, defaultLoginUrl(), protector);
        edtLoginUrl->setText(load.settings.loginUrl);
        edtUser->setText(load.settings.user);
        // The stored password never comes back on screen: the box only takes a new one.
        m_passwordStored = !load.settings.password.isEmpty();
        edtNifUrl->setText(load.settings.nifAddress);
        (load.settings.order == PairFirstBlock::Secondaire ? rgBloc1Secondaire : rgBloc1Wilaya)
            ->setChecked(true);
    } catch (const std::exception& e) {
        m_env.ui->warn(QString::fromStdString(e.what()));
    }
    // Also reached after an exception in the load. m_passwordStored is then still false, and the
    // box does not promise to keep a password that was not read.
    edtPassword->setPlaceholderText(m_passwordStored ? QString::fromUtf8(kStoredPasswordKept) : QString());
}

// Checks the entries, then saves them as one set. Every failure warns and returns with the dialog
// still open and the entries intact; accept() is reached only after the save has gone through.
void TCNRC_PARAMETRES_FRM::btnValiderClick()
{
    const std::pair<QLineEdit*, const char*> required[] = {{edtLoginUrl, "Saisir URL CNRC."},
                                                           {edtUser, "Saisir utilisateur CNRC."}};
    // The first blank field in table order gets the message and the focus. Trimming serves the
    // test only, so spaces alone count as blank, but the text is handed to the save as typed.
    for (const auto& [box, message] : required)
        if (box->text().trimmed().isEmpty()) {
            m_env.ui->warn(QString::fromLatin1(message));
            box->setFocus();
            return;
        }
    // The right is asked again at this point, since the answer may have changed after FormShow
    // enabled the box.
    if (!edtPassword->text().isEmpty() && !mayReplacePassword()) {
        m_env.ui->warn(QString::fromUtf8(kPasswordForSuperAdmin));
        return;
    }
    // An empty box is acceptable only if there is a stored password to keep. On a first setup
    // there is none, so it takes a super-administrator to complete it, and the message depends on
    // who is asking.
    if (edtPassword->text().isEmpty() && !m_passwordStored) {
        m_env.ui->warn(mayReplacePassword() ? QStringLiteral("Saisir mot de passe CNRC.")
                                            : QString::fromUtf8(kPasswordForSuperAdmin));
        edtPassword->setFocus();
        return;
    }
    if (!databaseReady())
        return;
    try {
        PasswordProtector protector(m_env.keyFile);
        QString password = edtPassword->text();
        // The save takes the complete set of settings, so keeping the old password means reading
        // it back and passing it in again; the empty text would otherwise be saved in its place.
        // If this read throws, nothing is saved.
        if (password.isEmpty())
            password =
                loadCnrcSettings(m_env.list, m_env.listTr, defaultLoginUrl(), protector).settings.password;
        saveCnrcSettings(
            *m_env.listTr,
            {edtLoginUrl->text(), edtUser->text(), password,
             rgBloc1Secondaire->isChecked() ? PairFirstBlock::Secondaire : PairFirstBlock::Wilaya,
             edtNifUrl->text()},
            protector);
    } catch (const std::exception& e) {
        m_env.ui->warn(QString::fromStdString(e.what()));
        return;
    }
    accept();
}

// Enter acts like Tab here and is not passed to QDialog, which would look for a default button to
// press. Other keys keep their usual effect, such as Escape closing the dialog.
void TCNRC_PARAMETRES_FRM::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

TCNRC_VERIFIER_FRM::TCNRC_VERIFIER_FRM(const RegistryEnv& env, QWidget* parent)
    : QDialog(parent), m_env(env), FClient(std::make_unique<PortalClient>())
{
    setObjectName(QStringLiteral("CNRC_VERIFIER_FRM"));
    setWindowTitle(QStringLiteral("Verifier numero CNRC"));
    resize(760, 520);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    edtRc = new QLineEdit(this);
    btnVerifier = new QPushButton(QStringLiteral("Verifier"), this);
    btnFermer = new QPushButton(QStringLiteral("Fermer"), this);
    btnVerifier->setDefault(true);
    top->addWidget(new QLabel(QStringLiteral("Numero RC"), this));
    top->addWidget(edtRc, 1);
    top->addWidget(btnVerifier);
    top->addWidget(btnFermer);
    layout->addLayout(top);
    memResult = logPane(this);
    layout->addWidget(memResult, 1);
    FClient->http().setCaFile(env.caFile);
    FClient->debugDirectory = QApplication::applicationDirPath() + QLatin1Char('/');
    // Capturing this is sound because the dialog owns the client and so the callback. Blank
    // messages are dropped and the rest get a time stamp, which sets the client's lines apart from
    // those the dialog adds itself.
    FClient->onLog = [this](const QString& text) {
        if (!text.trimmed().isEmpty())
            addLine(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("  ") + text);
    };
    connect(btnVerifier, &QPushButton::clicked, this, &TCNRC_VERIFIER_FRM::btnVerifierClick);
    new EnterRunsOnce(edtRc, [this] { btnVerifierClick(); });
    connect(btnFermer, &QPushButton::clicked, this, &QDialog::reject);
    edtRc->setFocus();
}

// The check occupies the GUI thread, so without handling events here the pane would not repaint
// until the end. User input is left out, so that this call cannot deliver a click that closes the
// dialog or starts another check halfway through.
void TCNRC_VERIFIER_FRM::addLine(const QString& line)
{
    memResult->appendPlainText(line);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Runs for each check, so settings changed in between are taken up. The block order goes to the
// client separately from the login: for 16/02 it decides whether 16 or 02 is read as the wilaya.
// On failure the previous m_settings stay as they were.
bool TCNRC_VERIFIER_FRM::loadSettings()
{
    const CnrcSettingsLoad load = loadOrAskCnrcSettings(m_env, this);
    if (!load.ok) {
        m_env.ui->warn(load.message);
        return false;
    }
    m_settings = load.settings;
    FClient->pairFirstBlock = load.settings.order;
    return true;
}

void TCNRC_VERIFIER_FRM::btnVerifierClick()
{
    const QString number = edtRc->text().trimmed();
    if (number.isEmpty()) {
        m_env.ui->warn(QStringLiteral("Saisir le numero RC a verifier."));
        edtRc->setFocus();
        return;
    }
    if (!loadSettings())
        return;
    // Cleared only once the settings are there, so giving up in the settings dialog leaves the
    // last result on screen.
    memResult->clear();
    addLine(QStringLiteral("Verification CNRC du numero : ") + number);
    addLine(QString());
    // Created after loadSettings, which may open a dialog the user has to work in without a wait
    // cursor.
    BusyCursor busy(btnVerifier);
    try {
        // Each check starts from a cleared session, not from what the previous search left in the
        // client.
        FClient->clearSession();
        const PortalSearchResult r =
            FClient->searchByRc(m_settings.loginUrl, m_settings.user, m_settings.password, number);
        addLine(QString());
        addLine(QStringLiteral("===== RESULTAT ====="));
        if (r.success) {
            addLine(QStringLiteral("CNRC_TROUVE : OUI"));
            addLine(QStringLiteral("RC normalise : ") + r.rc);
            addLine(QStringLiteral("Type : ") + r.targetLabel);
            addLine(QString());
            memResult->appendPlainText(r.summaryText);
        } else {
            addLine(QStringLiteral("CNRC_TROUVE : NON"));
            // The normalised number can be present without a match, and shows which number was
            // really looked up.
            if (!r.rc.trimmed().isEmpty())
                addLine(QStringLiteral("RC normalise : ") + r.rc);
            addLine(r.noResultMessage.trimmed().isEmpty()
                        ? QStringLiteral("Aucun detail exploitable trouve pour ce numero.")
                        : r.noResultMessage);
        }
    } catch (const std::exception& e) {
        // A check that broke off also reads NON, so that word alone does not prove the number is
        // absent; the exception text below it tells the two cases apart.
        addLine(QString());
        addLine(QStringLiteral("CNRC_TROUVE : NON"));
        addLine(QString::fromStdString(e.what()));
    }
}

TtsNif::TtsNif(const RegistryEnv& env, QWidget* parent) : QDialog(parent), m_env(env)
{
    setObjectName(QStringLiteral("tsNif"));
    setWindowTitle(QStringLiteral("Verification NIF / DGI"));
    resize(900, 700);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Verifier un NIF DGI"), this));
    auto* row = new QHBoxLayout;
    edtNifNumber = new QLineEdit(this);
    btnVerifyNif = new QPushButton(QStringLiteral("Verifier"), this);
    row->addWidget(new QLabel(QStringLiteral("NIF (15 ou 20 chiffres)"), this));
    row->addWidget(edtNifNumber, 1);
    row->addWidget(btnVerifyNif);
    layout->addLayout(row);
    memNifResult = logPane(this);
    layout->addWidget(memNifResult, 1);
    // Called after the single check's rows are in the layout, so widgets it appends come below
    // them.
    buildWorkbookSection(layout);
    connect(btnVerifyNif, &QPushButton::clicked, this, &TtsNif::btnVerifyNifClick);
    new EnterRunsOnce(edtNifNumber, [this] { btnVerifyNifClick(); });
}

// The text is passed on as typed; the normalised number on display comes back from the lookup.
// When nothing is found, the number and the message are each printed only if the lookup filled
// them in.
void TtsNif::btnVerifyNifClick()
{
    memNifResult->clear();
    BusyCursor busy(btnVerifyNif);
    const NifLookup r = lookupDgiNif(edtNifNumber->text(), nifService(m_env));
    if (r.found) {
        memNifResult->appendPlainText(QStringLiteral("DGI_NIF_TROUVE : OUI"));
        memNifResult->appendPlainText(QStringLiteral("NIF_NORMALISE : ") + r.normalizedNif);
        memNifResult->appendPlainText(QStringLiteral("NOM_DGI : ") + r.name);
        return;
    }
    memNifResult->appendPlainText(QStringLiteral("DGI_NIF_TROUVE : NON"));
    if (!r.normalizedNif.isEmpty())
        memNifResult->appendPlainText(QStringLiteral("NIF_NORMALISE : ") + r.normalizedNif);
    if (!r.message.isEmpty())
        memNifResult->appendPlainText(QStringLiteral("MESSAGE : ") + r.message);
}

} // namespace vorta::registry::ui
