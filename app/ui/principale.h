#pragma once
// TPRINCIPALE: the main window. Its creation reads the connection settings and prepares the list
// database; its first show asks for the first administrator on a new installation and then for the
// login. It holds the login state, the open company file and the command table of the menu.
#include "app/login_service.h"
#include "app/main_menu.h"
#include "app/user_admin.h"
#include "core/commands/commands.h"
#include "core/commands/login_state.h"
#include "core/settings/path_builder.h"

#include <QMainWindow>
#include <QMap>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace vorta {

class TDM;
class Clock;
class CompanySession;
class DialogRunner;
class UserInteraction;
struct CompanyState;
struct ClosedCompany;
struct FiscalYearItem;

inline constexpr auto kMainCaption = "Tarmelo Getion commerciale";
inline constexpr auto kNoCompanyCaption = "Tarmelo gestion commerciale";
inline constexpr auto kDossiersRefusedMessage = "Vous n'avez pas le droit à ouvrir la liste des dosseirs";

class TPRINCIPALE : public QMainWindow
{
    Q_OBJECT
public:
    struct Services
    {
        TDM& dm;
        const Clock& clock;
        UserInteraction& ui;
        DialogRunner& dialogs;
        QString programFolder; // settings files and the database scripts beside the program
    };

    explicit TPRINCIPALE(const Services& services, QWidget* parent = nullptr);
    ~TPRINCIPALE() override;

    // The first show: the first administrator when the list has no user, then the login dialog.
    // False when nobody logged in (the caller closes the window, which ends the program).
    bool FormShow();

    // ---- for the subsystems: commands, the login state, the open company file
    CommandTable& commands() { return m_commands; }
    // Registers a command and enables its menu items.
    void registerCommand(Command command);
    // Runs a menu command as a click on its item does (rights check, then handler, failures shown).
    void runMenuCommand(const QString& commandName);
    QAction* menuAction(const QString& name) const { return m_actions.value(name); }
    QMenu* menu(const QString& name) const { return m_menus.value(name); }
    const LoginState& login() const { return m_login; }
    LoginService& loginService() { return m_loginService; }
    CompanySession& company() { return *m_company; }
    const PathBuilder& paths() const { return *m_paths; }
    // The report project file beside the program ("Rave_File" of "Vorta.ini", "Vorta.rav" by default).
    QString RaveProjectFileName() const;
    QString reportProjectFile() const;

    // ---- state shown by the window
    QLabel* utilisateur = nullptr; // hidden: the logged-in user's name
    QLabel* fdb_name = nullptr;    // hidden: the open fiscal year
    QWidget* Panel1 = nullptr;     // company panel
    QListWidget* EXERCICES = nullptr;
    QPushButton* parametre = nullptr;
    QPushButton* changer = nullptr;
    QPushButton* supprimer = nullptr;
    QPushButton* cxButton4 = nullptr; // "Noter"
    QWidget* Panel2 = nullptr;
    QWidget* frm = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QProgressBar* av = nullptr;
    // Panel values, by field ("CODE_DOS", "DENOMINATION", "ACTIVITE", "ADRESSE", "EXERCICE", "EXER_DU",
    // "EXER_AU").
    QLabel* panelValue(const QString& field) const { return m_panelValues.value(field); }

    // The caption of the year icon selected in the company panel; empty when none is.
    QString selectedYear() const;
    // Fills the year icons (the default year marked) and selects the open year's icon.
    void showYears(const std::vector<FiscalYearItem>& years);
    // The open year's name and the company panel as the session and the datasets hold them now (after
    // a command that switched the year or changed the company's identity).
    void refreshCompanyView();

    // ---- commands of this window
    void Utilisateurs1Click();
    void cH1Click();
    void Quitter1Click();
    void Fermer1Click();
    void parametreClick();
    void changerClick();
    void EXERCICESDblClick();

    // Opens a company file of the user's list (what "Ouvrir" of the company list runs); false when it
    // failed, with the failure shown.
    bool openCompany(qint64 idDos);

protected:
    // The main window closed ends the program: its event loops end then, whatever window comes up
    // afterwards.
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    void buildWindow();
    void buildMenus();
    void addMenuNodes(QMenu* parent, const std::vector<MenuNode>& nodes);
    void registerOwnCommands();
    void applyMenuState(const MenuState& state);
    void refreshMenuEnabling();
    void showCompany(const CompanyState& state);
    void showNoCompany();
    void refreshPanel();

    TDM& m_dm;
    const Clock& m_clock;
    UserInteraction& m_ui;
    DialogRunner& m_dialogs;
    QString m_programFolder;
    LoginState m_login;
    LoginService m_loginService;
    UserAdmin m_users;
    std::optional<PathBuilder> m_paths;
    std::unique_ptr<CompanySession> m_company;
    CommandTable m_commands;
    MenuState m_menuState;
    QMap<QString, QAction*> m_actions;
    QMap<QString, QMenu*> m_menus;
    QMap<QString, QLabel*> m_panelValues;
};

} // namespace vorta
