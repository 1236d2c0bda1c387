/*
 * Runs the main window: it signs the user in, opens and closes a company file, and leads menu
 * items and panel buttons to their commands. Items, buttons and a double click on a year all
 * arrive at runMenuCommand(), which finds the command by name and turns exceptions into messages.
 * What can be seen and chosen depends on m_menuState and on the registered commands, and is worked
 * out again when either changes. The constructor prepares paths, account and company list;
 * FormShow() then does the login, and openCompany() needs the session made at the end of
 * construction.
 */
#include "app/ui/principale.h"

#include "app/company_session.h"
#include "app/failure_text.h"
#include "app/list_database.h"
#include "app/program_formats.h"
#include "app/settings_editor.h"
#include "app/ui/dialog_runner.h"
#include "app/ui/gest_utilisateur.h"
#include "app/ui/liste_users.h"
#include "app/ui/login.h"
#include "app/ui/parametres.h"
#include "core/commands/rights.h"
#include "core/common/user_interaction.h"
#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "core/settings/connection_settings.h"
#include "core/settings/database_account.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

namespace vorta {

TPRINCIPALE::TPRINCIPALE(const Services& services, QWidget* parent)
    : QMainWindow(parent), m_dm(services.dm), m_clock(services.clock), m_ui(services.ui),
      m_dialogs(services.dialogs), m_programFolder(services.programFolder), m_loginService(m_dm, m_login),
      m_users(m_dm, m_login)
{
    setObjectName(QStringLiteral("PRINCIPALE"));
    setWindowTitle(QString::fromUtf8(kMainCaption));
    // The order counts. The menus, buttons and command table have to exist before applyMenuState()
    // goes through them, and FormCreate() sets m_paths, which the company session dereferences.
    buildWindow();
    buildMenus();
    registerOwnCommands();
    FormCreate();
    m_company = std::make_unique<CompanySession>(m_dm, *m_paths, m_clock, m_login);
    // The composition root hands the session the automatic backup of the year being closed.
    applyMenuState(noCompanyMenuState(false));
}

TPRINCIPALE::~TPRINCIPALE()
{
    // Ending the program with a company file still open drops what was not saved, without a backup
    // ("Fermer" is the way that makes one).
    try {
        // A destructor must not let an exception out, so a failing disconnect is swallowed.
        if (m_dm.VORTA.isConnected())
            m_dm.VORTA.disconnect();
    } catch (...) {
    }
}

// ------------------------------------------------------------------ window

void TPRINCIPALE::buildWindow()
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);

    av = new QProgressBar(central);
    av->setObjectName(QStringLiteral("av"));
    av->hide();
    layout->addWidget(av);

    auto* panel = new QFrame(central);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    Panel1 = panel;
    auto* panelLayout = new QHBoxLayout(Panel1);
    auto* fields = new QGridLayout;
    auto* heading = new QLabel(QStringLiteral("Code dossier encours d'utilisation"), Panel1);
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 2);
    heading->setFont(hf);
    fields->addWidget(heading, 0, 0, 1, 4);
    // The field name is the column, the label's object name and its key in m_panelValues.
    // refreshPanel() looks labels up by the same names and uses the result unchecked, so a name
    // has to be changed in both places.
    struct PanelField
    {
        const char* caption;
        const char* field;
        int row;
        int column;
    };
    // The position is that of the caption, and the value goes one column to the right: "Exercice"
    // in column 2 has its value in column 3, which is why the heading spans 4 columns.
    for (const PanelField& p :
         {PanelField{"Code dossier : ", "CODE_DOS", 1, 0},
          PanelField{"Dénomination : ", "DENOMINATION", 2, 0}, PanelField{"Activité : ", "ACTIVITE", 3, 0},
          PanelField{"Adresse : ", "ADRESSE", 4, 0}, PanelField{"Exercice : ", "EXERCICE", 1, 2},
          PanelField{"Du : ", "EXER_DU", 2, 2}, PanelField{"Au : ", "EXER_AU", 3, 2}}) {
        fields->addWidget(new QLabel(QString::fromUtf8(p.caption), Panel1), p.row, p.column);
        auto* value = new QLabel(Panel1);
        value->setObjectName(QString::fromLatin1(p.field));
        QFont vf = value->font();
        vf.setBold(true);
        value->setFont(vf);
        fields->addWidget(value, p.row, p.column + 1);
        m_panelValues.insert(QString::fromLatin1(p.field), value);
    }
    panelLayout->addLayout(fields, 2);

    EXERCICES = new QListWidget(Panel1);
    EXERCICES->setObjectName(QStringLiteral("EXERCICES"));
    EXERCICES->setViewMode(QListView::IconMode);
    EXERCICES->setIconSize(QSize(32, 32));
    EXERCICES->setFlow(QListView::LeftToRight);
    EXERCICES->setWrapping(false);
    EXERCICES->setMaximumHeight(86);
    EXERCICES->setMinimumWidth(220);
    EXERCICES->setSpacing(6);
    connect(EXERCICES, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem*) { EXERCICESDblClick(); });
    panelLayout->addWidget(EXERCICES, 2);

    auto* buttons = new QVBoxLayout;
    // The object name given here is also what refreshMenuEnabling() looks for in the disabled set,
    // so it is more than a label. Buttons stack from top to bottom in the order of the calls.
    auto makeButton = [&](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), Panel1);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    parametre = makeButton("parametre", "Paramètres");
    changer = makeButton("changer", "Changer");
    supprimer = makeButton("supprimer", "Supprimer");
    cxButton4 = makeButton("cxButton4", "Noter");
    // The buttons name a command instead of calling a method. "supprimerClick" and
    // "cxButton4Click" are not among this class's own commands and work once they have been
    // registered from outside.
    connect(parametre, &QPushButton::clicked, this,
            [this] { runMenuCommand(QStringLiteral("parametreClick")); });
    connect(changer, &QPushButton::clicked, this, [this] { runMenuCommand(QStringLiteral("changerClick")); });
    connect(supprimer, &QPushButton::clicked, this,
            [this] { runMenuCommand(QStringLiteral("supprimerClick")); });
    connect(cxButton4, &QPushButton::clicked, this,
            [this] { runMenuCommand(QStringLiteral("cxButton4Click")); });
    panelLayout->addLayout(buttons);
    // Stays hidden until showCompany() has something to put in it.
    Panel1->hide();
    layout->addWidget(Panel1);

    auto* body = new QHBoxLayout;
    Panel2 = new QWidget(central);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedWidth(177);
    frm = new QFrame(central);
    frm->setObjectName(QStringLiteral("frm"));
    auto* frmLayout = new QVBoxLayout(frm);
    Memo1 = new QPlainTextEdit(frm);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->hide();
    frmLayout->addWidget(Memo1);
    body->addWidget(Panel2);
    body->addWidget(frm, 1);
    layout->addLayout(body, 1);

    utilisateur = new QLabel(central);
    utilisateur->setObjectName(QStringLiteral("utilisateur"));
    utilisateur->hide();
    fdb_name = new QLabel(central);
    fdb_name->setObjectName(QStringLiteral("fdb_name"));
    fdb_name->hide();
    setCentralWidget(central);

    auto* status = new QLabel(QStringLiteral("Gestion commerciale"), this);
    status->setAlignment(Qt::AlignCenter);
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(status, 1);
}

void TPRINCIPALE::buildMenus()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    const std::vector<MenuNode>& tree = mainMenuTree();
    QStringList captions;
    for (const MenuNode& top : tree)
        captions << top.caption;
    // Accelerators are worked out for one level at a time, from all captions of that level
    // together. The texts are read back by index, so the result has to keep the count and order of
    // the captions.
    const QStringList titles = withAccelerators(captions);
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const MenuNode& top = tree[i];
        QMenu* m = menuBar()->addMenu(titles.at(int(i)));
        m->setObjectName(top.name);
        m_menus.insert(top.name, m);
        addMenuNodes(m, top.items);
    }
}

// Calls itself for nested menus. A node with children goes into m_menus and a leaf into m_actions,
// both under the node name, which is how applyMenuState() and refreshMenuEnabling() find them
// again.
void TPRINCIPALE::addMenuNodes(QMenu* parent, const std::vector<MenuNode>& nodes)
{
    QStringList captions;
    for (const MenuNode& node : nodes)
        captions << node.caption;
    const QStringList texts = withAccelerators(captions);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const MenuNode& node = nodes[i];
        const QString& text = texts.at(int(i));
        if (!node.items.empty()) {
            QMenu* m = parent->addMenu(text);
            m->setObjectName(node.name);
            m_menus.insert(node.name, m);
            addMenuNodes(m, node.items);
            continue;
        }
        QAction* a = parent->addAction(text);
        a->setObjectName(node.name);
        m_actions.insert(node.name, a);
        // The lambda keeps its own copy of the name, and the command is looked up at the click.
        // The menu can therefore be built before its commands are registered.
        const QString command = node.command;
        connect(a, &QAction::triggered, this, [this, command] { runMenuCommand(command); });
    }
}

// ------------------------------------------------------------------ start-up

void TPRINCIPALE::FormCreate()
{
    // Start-up never stops at a failure: it is shown and the login follows, whose own database work
    // then reports what is missing.
    ConnectionSettings settings;
    try {
        settings = ensureConnectionSettings(m_programFolder);
    } catch (const std::exception& e) {
        m_ui.error(failureText(e));
        // m_paths needs settings in any case, so what can be read is used when they could not be
        // prepared.
        settings = ConnectionSettings::read(m_programFolder);
    }
    m_paths.emplace(settings, m_programFolder);
    // "Vorta.ini" names the report project the build put beside the program, so printing works on
    // the first start without anybody writing a setting.
    try {
        ensureProductSettings(m_programFolder);
    } catch (const std::exception& e) {
        m_ui.error(failureText(e));
    }
    // Done before openListDatabase(), which works through the same m_dm, so that the account is
    // already in place when the list is opened.
    try {
        const DatabaseAccount account = loadDatabaseAccount(m_programFolder);
        m_dm.applyAccount({account.user, account.password});
    } catch (const std::exception& e) {
        m_ui.error(failureText(e));
    }
    try {
        openListDatabase(m_dm, *m_paths, m_programFolder);
    } catch (const std::exception& e) {
        // The text is also kept in the login service, where it remains available after this
        // message has been closed.
        m_loginService.setListFailure(failureText(e));
        m_ui.error(m_loginService.listFailure());
    }
}

QString TPRINCIPALE::RaveProjectFileName() const
{
    return ProductSettings::read(m_programFolder).raveFile;
}

QString TPRINCIPALE::reportProjectFile() const
{
    return reportProjectPath(m_programFolder);
}

// Returns whether a user is signed in. A second call after a login returns true at once without
// showing the screen again; false means the login screen was closed with nobody signed in.
bool TPRINCIPALE::FormShow()
{
    if (m_login.isLoggedIn())
        return true;
    try {
        m_loginService.prepare();
        // The connection is tested first, so hasUsers() is not asked without one. A list that
        // could not be opened must not pass for a new installation and offer to create a first
        // user.
        if (m_loginService.listConnected() && !m_loginService.hasUsers()) {
            // A new installation has no account at all: its first user is created here, never built in.
            TGEST_UTILISATEUR first(m_users, m_loginService, m_ui, TGEST_UTILISATEUR::FirstUser, this);
            m_dialogs.run(first);
        }
    } catch (const std::exception& e) {
        m_ui.error(failureText(e));
    }
    {
        // The result of run() is not used: whether the login succeeded is read from m_login
        // afterwards.
        TLOGIN login(m_loginService, m_ui, TLOGIN::Login, this);
        m_dialogs.run(login);
    }
    if (!m_login.isLoggedIn())
        return false;
    utilisateur->setText(m_login.userName);
    // Stays false when the check fails, so an error gives the menus of an ordinary user and not
    // more.
    bool super = false;
    try {
        super = isSuperAdmin(m_dm, m_login);
    } catch (const std::exception& e) {
        m_ui.error(failureText(e));
    }
    applyMenuState(noCompanyMenuState(super));
    return true;
}

// ------------------------------------------------------------------ commands

void TPRINCIPALE::registerCommand(Command command)
{
    // Items stay greyed while their command is not in the table, so each registration has to
    // refresh them. The window's own commands skip this step, as the constructor applies the menu
    // state after adding them.
    m_commands.add(std::move(command));
    refreshMenuEnabling();
}

// The names tie the table to the menu tree and the panel buttons. An item whose command name is
// not found here or among the later registrations stays disabled.
void TPRINCIPALE::registerOwnCommands()
{
    auto add = [this](const char* name, const char* label, CommandCheck check, int screen, QString refusal,
                      std::function<void()> handler) {
        m_commands.add(Command{QString::fromLatin1(name), QString::fromUtf8(label), check, screen,
                               std::move(refusal), std::move(handler)});
    };
    add("Utilisateurs1Click", "Utilisateurs", CommandCheck::SuperAdmin, 0,
        QString::fromUtf8(kUsersRefusedMessage), [this] { Utilisateurs1Click(); });
    add("cH1Click", "Changer mot de passe", CommandCheck::None, 0, {}, [this] { cH1Click(); });
    add("Quitter1Click", "Quitter", CommandCheck::None, 0, {}, [this] { Quitter1Click(); });
    add("Fermer1Click", "Fermer", CommandCheck::None, 0, {}, [this] { Fermer1Click(); });
    // The table checks nothing for this command; parametreClick() asks maySettings() itself once
    // it knows that a company is open.
    add("parametreClick", "Paramètres", CommandCheck::None, 0, {}, [this] { parametreClick(); });
    add("changerClick", "Changer", CommandCheck::None, 0, {}, [this] { changerClick(); });
}

// The one place where a command's exceptions are caught, so handlers can throw freely. An unknown
// name does nothing.
void TPRINCIPALE::runMenuCommand(const QString& commandName)
{
    const Command* command = m_commands.find(commandName);
    if (!command)
        return;
    CommandEnv env{m_dm, m_login, m_ui};
    // Refusals are shown as warnings with their own text, other failures as errors. The specific
    // types have to stay ahead of std::exception to keep that difference.
    try {
        runCommand(*command, env);
    } catch (const CompanyRefused& e) {
        m_ui.warn(e.message());
    } catch (const UserAdminError& e) {
        m_ui.warn(e.message());
    } catch (const std::exception& e) {
        m_ui.error(failureText(e));
    }
}

void TPRINCIPALE::applyMenuState(const MenuState& state)
{
    // Kept because refreshMenuEnabling() needs it again when a command is registered later.
    m_menuState = state;
    for (const MenuNode* node : allMenuNodes()) {
        const bool visible = !state.hidden.contains(node->name);
        // A submenu is hidden through its menuAction(), the entry in the parent menu; setVisible()
        // on the QMenu itself would act on the popup.
        if (QMenu* m = m_menus.value(node->name))
            m->menuAction()->setVisible(visible);
        else if (QAction* a = m_actions.value(node->name))
            a->setVisible(visible);
    }
    refreshMenuEnabling();
}

// A leaf can be chosen when the state does not disable it and its command is registered. A submenu
// depends on the state alone, so it can be opened even if its items are grey.
void TPRINCIPALE::refreshMenuEnabling()
{
    // An item whose screen is not part of the program yet is shown, but cannot be chosen.
    for (const MenuNode* node : allMenuNodes()) {
        const bool disabled = m_menuState.disabled.contains(node->name);
        if (QMenu* m = m_menus.value(node->name))
            m->menuAction()->setEnabled(!disabled);
        else if (QAction* a = m_actions.value(node->name))
            a->setEnabled(!disabled && m_commands.contains(node->command));
    }
    struct PanelButton
    {
        QPushButton* button;
        const char* command;
    };
    // The same two conditions as for a menu leaf, with the button's object name in place of the
    // node name.
    for (const PanelButton& b :
         {PanelButton{parametre, "parametreClick"}, PanelButton{changer, "changerClick"},
          PanelButton{supprimer, "supprimerClick"}, PanelButton{cxButton4, "cxButton4Click"}})
        b.button->setEnabled(!m_menuState.disabled.contains(b.button->objectName()) &&
                             m_commands.contains(QString::fromLatin1(b.command)));
}

// ------------------------------------------------------------------ company file

bool TPRINCIPALE::openCompany(qint64 idDos)
{
    // The reason for a failure is shown here, so the caller only learns whether the company was
    // opened and displayed.
    try {
        showCompany(m_company->open(idDos));
        return true;
    } catch (const CompanyRefused& e) {
        m_ui.warn(e.message());
    } catch (const std::exception& e) {
        m_ui.error(failureText(e));
    }
    return false;
}

void TPRINCIPALE::showCompany(const CompanyState& state)
{
    setWindowTitle(companyCaption(state.denomination));
    fdb_name->setText(state.fdbName);
    showYears(state.years);
    refreshPanel();
    Panel1->show();
    applyMenuState(companyMenuState(state));
}

QString TPRINCIPALE::selectedYear() const
{
    // The text is the database name that showYears() put on the item, and changerClick() passes
    // that same text to switchYear(). Empty when no item is current.
    const QListWidgetItem* item = EXERCICES->currentItem();
    return item ? item->text() : QString();
}

void TPRINCIPALE::showYears(const std::vector<FiscalYearItem>& years)
{
    EXERCICES->clear();
    // The current item is found by database name. While the session is not open, the name in
    // fdb_name stands in for it; if no year matches, none is marked.
    const QString open = m_company->isOpen() ? m_company->state().fdbName : fdb_name->text();
    const QIcon defaultIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon otherIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    for (const FiscalYearItem& year : years) {
        // Passing the list to the constructor appends the item and gives the list ownership, so
        // clear() frees it on the next call.
        auto* item = new QListWidgetItem(year.isDefault ? defaultIcon : otherIcon, year.fdbName, EXERCICES);
        if (year.fdbName == open)
            EXERCICES->setCurrentItem(item);
    }
}

// Follows what the session reports now, so it serves both after a change and after a close. The
// year list and the title are left alone while a company is open.
void TPRINCIPALE::refreshCompanyView()
{
    if (!m_company->isOpen()) {
        showNoCompany();
        return;
    }
    fdb_name->setText(m_company->state().fdbName);
    refreshPanel();
}

// Resets only the window. The session has to be closed already, as it is in each of the calls
// here.
void TPRINCIPALE::showNoCompany()
{
    Panel1->hide();
    EXERCICES->clear();
    fdb_name->clear();
    for (QLabel* value : m_panelValues)
        value->clear();
    setWindowTitle(QString::fromUtf8(kNoCompanyCaption));
    bool super = false;
    // Unlike in FormShow(), a failure is not shown; it leaves super false and the window is still
    // reset.
    try {
        super = isSuperAdmin(m_dm, m_login);
    } catch (const std::exception&) {
    }
    applyMenuState(noCompanyMenuState(super));
}

void TPRINCIPALE::refreshPanel()
{
    data::Dataset& dossiers = m_dm.DOSSIERS();
    // The labels are blanked when the dataset is closed or has no current row, which is a recNo()
    // below 0.
    for (const char* f : {"CODE_DOS", "DENOMINATION", "ACTIVITE", "ADRESSE"})
        m_panelValues.value(QString::fromLatin1(f))
            ->setText(dossiers.isActive() && dossiers.recNo() >= 0
                          ? dossiers.field(QLatin1String(f)).asString()
                          : QString());
    data::Dataset& params = m_dm.PARAMETRES();
    // Covers a closed dataset as well as one without rows; the year and both dates are then blank
    // instead of being read from a missing row.
    const bool hasRow = params.isActive() && !params.isEmpty();
    m_panelValues.value(QStringLiteral("EXERCICE"))
        ->setText(hasRow ? params.field(QStringLiteral("EXERCICE")).asString() : QString());
    m_panelValues.value(QStringLiteral("EXER_DU"))
        ->setText(hasRow ? formatDate(params.field(QStringLiteral("EXER_DU")).asDate()) : QString());
    m_panelValues.value(QStringLiteral("EXER_AU"))
        ->setText(hasRow ? formatDate(params.field(QStringLiteral("EXER_AU")).asDate()) : QString());
}

void TPRINCIPALE::Utilisateurs1Click()
{
    data::Dataset& users = m_dm.USERS();
    users.open();
    {
        // The inner block destroys the list before USERS is closed, so the screen does not outlive
        // the data it shows.
        TLISTE_USERS list(m_dm, m_users, m_loginService, m_login, m_ui, m_dialogs, this);
        m_dialogs.run(list);
    }
    users.close();
}

void TPRINCIPALE::cH1Click()
{
    TGEST_UTILISATEUR form(m_users, m_loginService, m_ui, TGEST_UTILISATEUR::OwnPassword, this);
    // The name comes from the login, so the form is about the signed-in user's own password.
    form.setOwnName(m_login.userName);
    m_dialogs.run(form);
}

void TPRINCIPALE::Quitter1Click()
{
    // Goes through closeEvent() like the window's close box, so the program ends in one way.
    close();
}

void TPRINCIPALE::closeEvent(QCloseEvent* e)
{
    // The base class decides first; if the event is not accepted, the window stays and the program
    // must not end.
    QMainWindow::closeEvent(e);
    if (!e->isAccepted())
        return;
    // Left to the last window closing, the end would be a request a window shown before the event loop
    // gets to it withdraws (a step still running telling its result): the program would stay without a
    // window, holding the company's database. A window driven without an event loop (commands run
    // straight, as in tests) has none to end.
    if (thread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}

void TPRINCIPALE::Fermer1Click()
{
    // The session closes first. If that throws, the window keeps showing the company and
    // runMenuCommand() reports the error.
    m_company->close();
    showNoCompany();
}

void TPRINCIPALE::parametreClick()
{
    if (!m_company->isOpen())
        return;
    if (!maySettings(m_dm, m_login)) {
        m_ui.warn(QString::fromUtf8(kSettingsRefusedMessage));
        return;
    }
    // The form reads its lookups while it is being constructed, so it is created inside show, when
    // runScreenCommand() has opened the datasets.
    ScreenCommand screen;
    screen.datasets = settingsLookupDatasets();
    screen.show = [this](const Period&) {
        // Declared before the form so that it outlives it: the form holds a reference and calls
        // the editor up to its closing.
        SettingsEditor editor(m_dm);
        TPARAMETRES form(m_dm, editor, m_ui, this);
        m_dialogs.run(form);
    };
    runScreenCommand(m_dm, screen);
    // The dates on the panel come from the row just edited, so they are read again.
    refreshPanel();
}

void TPRINCIPALE::changerClick()
{
    QListWidgetItem* item = EXERCICES->currentItem();
    if (!item || !m_company->isOpen())
        return;
    // Shows the new name ahead of the switch; the handler below puts the label right if the switch
    // fails.
    fdb_name->setText(item->text());
    try {
        m_company->switchYear(item->text());
    } catch (...) {
        // A failed switch can end with a company open or with none. The window follows what the
        // session says, not the year that was asked for.
        if (!m_company->isOpen())
            showNoCompany();
        else
            fdb_name->setText(m_company->state().fdbName);
        refreshPanel();
        // Passed on so that runMenuCommand() chooses between warning and error.
        throw;
    }
    refreshPanel();
}

void TPRINCIPALE::EXERCICESDblClick()
{
    // Run by name like the "Changer" button, so a double click gets the same handling of refusals
    // and errors.
    runMenuCommand(QStringLiteral("changerClick"));
}

} // namespace vorta
