#pragma once
// The company-file manager and the company identity form without their screens: the list of the
// user's company files with its name and code filters, creation of a company file with its first
// fiscal-year database, changes, deletion with every year's database, duplication under another code,
// the update scripts over every year and the company's pictures. Messages go through the interaction
// of the environment; the screens only show the rows and pass the clicks.
#include "app/files/files_env.h"
#include "core/procedures/company_database.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace vorta::files {

inline constexpr auto kNoRightCreateMessage = "Vous n'avez pas les droits pour créer un nouveau dossier";
inline constexpr auto kNoRightModifyMessage =
    "Vous n'avez pas les droits pour modifier les paramètres du dossier";
inline constexpr auto kNoRightDeleteMessage = "Vous n'avez pas les droits pour supprimer un dossier";
inline constexpr auto kEmptyListMessage = "Liste des dossier vide";
inline constexpr auto kConfirmDeleteMessage = "Confirmer la suppression du dossier !!!";
inline constexpr auto kRemoveYearRowMessage = "Supprimer l'exercices depuis tables exercices...?";
inline constexpr auto kDuplicateCodeMissingMessage = "Saisir le code dossier duplicata";
inline constexpr auto kDuplicateCodeExistsMessage = "Code dossier duplicata existe";
inline constexpr auto kDuplicateDoneMessage = "Duplicata avec succès";
inline constexpr auto kCodeExistsMessage = "Code dossier existe";
inline constexpr auto kCreationScriptMissingMessage = "Fichier sql pour création exercice manquant...!";
inline constexpr auto kUpdateDoneMessage = "Fin mise à jour";
inline constexpr auto kBackgroundAddedMessage = "L'ajout du fond avec succès...!";
inline constexpr auto kCreationScript = procedures::kCreationScript;
inline constexpr auto kLogoFile = "logo.jpg";
inline constexpr auto kBackgroundFile = "fond.jpg";

// Index 31 of `DOSSIERS` holds its filter, index 33 its order.
inline constexpr int kDossiersFilterLine = 31;
inline constexpr int kDossiersOrderLine = 33;

// The costing methods of `TAUX_IFU` (value = index + 1).
const QStringList& costingMethods();

// The production types of `TYPE_PRODUCTION` (value = index), each named by the production menus it
// gives the company: 0 none, 1 "Bescuiterie" ... 8 "Transformation" and "Dérivées".
const QStringList& productionTypes();

// Buttons of the manager from the user's rights row 1 (all off without the row).
struct ManagerRights
{
    bool add = false; // "Ajouter" and "Dupliquer"
    bool modify = false;
    bool remove = false;
    bool print = false;
};

// What happened to one fiscal year during a command over every year of a company.
struct YearFailure
{
    QString fdbName;
    QString message;
};

// The steps of a company file's creation, in the order they run; the screens show them while it runs
// (half a minute on a modest workstation).
const QStringList& creationSteps();

// Where a creation stands: step `step` of creationSteps() under way, `done` of its `total` statements
// run (both 0 for a step that is not counted).
struct CreationProgress
{
    int step = 0;
    QString caption;
    int done = 0;
    int total = 0;
};
using CreationProgressHandler = std::function<void(const CreationProgress&)>;

class CompanyFiles
{
public:
    explicit CompanyFiles(FilesEnv env);

    ManagerRights rights();

    // ---- list
    // Opens `DOSSIERS` when it is closed.
    void openList();
    // Company files whose name (resp. code) begins with `text`; the text is a parameter of the
    // query, so quotes and wildcards in it are taken literally. An empty text lists every file.
    void filterByName(const QString& text);
    void filterByCode(const QString& text);
    void orderByCode();
    void orderByName();

    // ---- identity form
    // "Ajouter": refuses other users than super-administrators; otherwise appends a `DOSSIERS` row with
    // the defaults of a new company file (its code is its id) and answers true.
    bool beginNew();
    // "Modifier": the current row in edit mode; false with the message when refused or empty.
    bool beginModify();
    // Leaving the code of a new company file: the refusal to show (a code already used, or one that
    // cannot be part of a file name), or nothing.
    std::optional<QString> checkNewCode(const QString& code);
    // "OK": a new company file is recorded with its first fiscal-year database (created from
    // "creer_dossier.sql", its settings row, the company's third parties, then the update scripts);
    // a changed one is saved. True when the form may close.
    bool accept();
    // Who hears how a creation by accept() goes; an empty handler hears nothing.
    void setCreationProgress(CreationProgressHandler handler) { m_progress = std::move(handler); }
    // Cancel: the row is dropped and the list database rolled back.
    void cancel();
    // Index in costingMethods() of the current row's `TAUX_IFU`, and the other way round.
    int costingMethodIndex();
    void setCostingMethod(int index);

    // ---- pictures of the company (folder "CLI" + code under the archive folder)
    // Takes the JPEG file as the row's `LOGO` and copies it as "logo.jpg"; errors while copying are
    // ignored. False when the file cannot be read.
    bool loadLogo(const QString& jpegFile);
    // Clears `LOGO`, posts and puts the row back in edit mode.
    void clearLogo();
    // Copies the JPEG file as "fond.jpg" and says so; errors are ignored silently.
    void addBackground(const QString& jpegFile);

    // ---- manager commands
    // "Supprimer": `reauthenticated` is the answer of the login dialog in mode 1. Drops every year's
    // database and the company row. True when the company file was deleted.
    bool deleteCurrent(bool reauthenticated);
    // "Dupliquer": copies the current company file with every year under `newCode`. True when done.
    bool duplicateCurrent(const QString& newCode);
    // "Mettre à jour la base de données": the update scripts on every year of the current company; a
    // failing year is reported and the next one goes on. The failures, in order.
    std::vector<YearFailure> updateDatabases();
    // Who hears how updateDatabases() goes: step 0, the year's database as caption, the statements run
    // over all its years' passes; an empty handler hears nothing.
    void setUpdateProgress(CreationProgressHandler handler) { m_updateProgress = std::move(handler); }

    // The check of the commands reserved to super-administrators (the restores, the fiscal-year rows,
    // the upgrades), whatever road reaches them: false with `refusal` said to anyone else.
    bool requireSuperAdmin(const char* refusal = kNoPermissionMessage);

private:
    void filterOn(const QString& column, const QString& text);
    bool createCompany();
    void createFirstYear(const QString& code, int year, const QString& databasePath);
    void grantEveryUser(qint64 idDos);
    bool codeInUse(const QString& code);
    void reopenOn(qint64 idDos);
    std::vector<std::pair<qint64, QString>> yearsOf(qint64 idDos);

    void report(int step, int done = 0, int total = 0);

    FilesEnv m_env;
    CreationProgressHandler m_progress;
    CreationProgressHandler m_updateProgress;
};

} // namespace vorta::files
