/*
 * Maintains the list of company files and the databases behind it: searching, editing, creating,
 * deleting, duplicating and updating. The list is the DOSSIERS dataset on the T_GEST_DOS
 * transaction, and its current record is the company the commands act on. beginNew or beginModify
 * puts that record into insertion or editing, the form fills it, and accept or cancel ends it;
 * accepting an insertion also builds the database of the first year. Creation and updating point
 * the shared dm.VORTA connection at the databases they work on and leave it disconnected when they
 * finish.
 */
#include "app/files/company_files.h"

#include "app/failure_text.h"
#include "core/commands/rights.h"
#include "core/common/clock.h"
#include "core/common/replacing_file.h"
#include "core/common/user_interaction.h"
#include "core/db/script.h"
#include "core/db/services.h"
#include "core/dm/tdm.h"
#include "core/procedures/company_database.h"
#include "core/procedures/update_scripts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vorta::files {

using data::Dataset;
using data::DatasetState;

namespace {

const QString kIdDos = QStringLiteral("ID_DOS");
const QString kCodeDos = QStringLiteral("CODE_DOS");
const QString kDenomination = QStringLiteral("DENOMINATION");

// The text of a failure as the update command words it: the class name apart from the message.
QString className(const std::exception& e)
{
    // A text without the " : " separator has one section, so it comes back whole.
    return failureText(e).section(QStringLiteral(" : "), 0, 0);
}

// Copies `source` over `target` whole, creating the folder; false on any failure (the earlier file
// then stays as it was).
bool copyReplacing(const QString& source, const QString& target)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    try {
        copyFileWhole(source, target);
        return true;
    } catch (const FileWriteError&) {
        return false;
    }
}

} // namespace

// The positions matter: costingMethodIndex and setCostingMethod exchange 0 for the first entry and
// 1 for the second.
const QStringList& costingMethods()
{
    static const QStringList methods{QStringLiteral("P.A.M.P."), QStringLiteral("F.I.F.O.")};
    return methods;
}

const QStringList& productionTypes()
{
    static const QStringList types{QStringLiteral("0 - Sans production"),
                                   QStringLiteral("1 - Bescuiterie"),
                                   QStringLiteral("2 - Transformation"),
                                   QStringLiteral("3 - Coupe et Transf. et Extraction"),
                                   QStringLiteral("4 - Montages"),
                                   QStringLiteral("5 - Fabrication Carrelages"),
                                   QStringLiteral("6 - Transformation et Montages"),
                                   QStringLiteral("7 - Dérivées"),
                                   QStringLiteral("8 - Transformation et Dérivées")};
    return types;
}

// report addresses these texts by position. createCompany reports 0, 1, 2 and the last one, and
// createFirstYear reports 3 and 4, so an entry inserted or moved means changing those numbers too.
const QStringList& creationSteps()
{
    static const QStringList steps{QStringLiteral("Création de la base..."),
                                   QStringLiteral("Tables..."),
                                   QStringLiteral("Enregistrement du dossier..."),
                                   QStringLiteral("Paramètres de l'exercice..."),
                                   QStringLiteral("Procédures..."),
                                   QStringLiteral("Terminé.")};
    return steps;
}

CompanyFiles::CompanyFiles(FilesEnv env) : m_env(std::move(env)) {}

// step has to be a valid position in creationSteps, as at() does not accept one out of range.
// Without a callback nothing is looked up or reported.
void CompanyFiles::report(int step, int done, int total)
{
    if (m_progress)
        m_progress(CreationProgress{step, creationSteps().at(step), done, total});
}

// When no rights are found, the result keeps the default values of ManagerRights.
ManagerRights CompanyFiles::rights()
{
    const Rights r = rightsFor(m_env.dm, 1);
    ManagerRights m;
    if (!r.found)
        return m;
    m.add = r.ajouter;
    m.modify = r.modifier;
    m.remove = r.supprimer;
    m.print = r.imprimer;
    return m;
}

bool CompanyFiles::requireSuperAdmin(const char* refusal)
{
    // The namespace is spelled out because the member of the same name hides the free function
    // inside this class.
    return files::requireSuperAdmin(m_env, refusal);
}

// ------------------------------------------------------------------ list

void CompanyFiles::openList()
{
    // The transaction is started before the dataset that reads through it is opened. A list that
    // is already open is left alone, so its current record survives and the other methods can call
    // this freely.
    m_env.dm.T_GEST_DOS.ensureStarted();
    Dataset& d = m_env.dm.DOSSIERS();
    if (!d.isActive())
        d.open();
}

void CompanyFiles::filterByName(const QString& text)
{
    filterOn(kDenomination, text);
}

void CompanyFiles::filterByCode(const QString& text)
{
    filterOn(kCodeDos, text);
}

// Narrows the list to values of the column that start with the text; an empty text puts the slot
// back to its initial condition. The dataset is closed while the slot changes, because the new
// condition takes effect when the query is opened again. The current record is not looked up
// afterwards.
void CompanyFiles::filterOn(const QString& column, const QString& text)
{
    // The typed text is a parameter of the condition: a quote or a "%" in it is only a character.
    Dataset& d = m_env.dm.DOSSIERS();
    openList();
    d.close();
    if (text.isEmpty())
        d.restoreSlot(select_slots::kFilter);
    else
        d.applyFilter(select_slots::kFilter, {{column, data::FilterCondition::StartsWith, text}});
    d.open();
}

// The order has a slot separate from the filter, so sorting keeps the condition set by filterOn.
void CompanyFiles::orderByCode()
{
    Dataset& d = m_env.dm.DOSSIERS();
    d.close();
    d.setSlot(select_slots::kOrder, QStringLiteral("ORDER BY CODE_DOS"));
    d.open();
}

void CompanyFiles::orderByName()
{
    Dataset& d = m_env.dm.DOSSIERS();
    d.close();
    d.setSlot(select_slots::kOrder, QStringLiteral("ORDER BY DENOMINATION"));
    d.open();
}

// Closing and opening reads the rows again but loses the position, so the company is found again
// by its id. A row that the current filter leaves out cannot be found this way.
void CompanyFiles::reopenOn(qint64 idDos)
{
    Dataset& d = m_env.dm.DOSSIERS();
    d.close();
    d.open();
    d.locate(kIdDos, idDos);
}

// ------------------------------------------------------------------ identity form

bool CompanyFiles::beginNew()
{
    if (!requireSuperAdmin(kNoRightCreateMessage))
        return false;
    openList();
    db::Transaction& tr = m_env.dm.T_GEST_DOS;
    // Rows restored or typed in by hand may lie beyond the generator: bring it to the highest id.
    const QVariant max = db::selectValue(tr, QStringLiteral("SELECT MAX(ID_DOS) FROM LISTE_DOS"));
    // A step of 0 reads the generator without moving it, and the second call moves it by the
    // difference. With the generator at 12 and a highest id of 40 the step is 28, so the next id
    // is 41. An empty table gives a null maximum and leaves the generator alone.
    if (!max.isNull()) {
        const qint64 current = db::nextGeneratorValue(tr, QStringLiteral("LISTE_DOS_ID_DOS_GEN"), 0);
        db::nextGeneratorValue(tr, QStringLiteral("LISTE_DOS_ID_DOS_GEN"), max.toLongLong() - current);
    }
    Dataset& d = m_env.dm.DOSSIERS();
    d.append();
    // The proposed code is the new record's own id, which is read right after append. The user may
    // change it before accepting, and checkNewCode examines it then.
    d.field(kCodeDos).setValue(d.field(kIdDos).asString());
    for (const char* column : {"DENOMINATION", "ACTIVITE", "ADRESSE", "A_I", "I_F", "NIS", "R_C", "RIB"})
        d.field(QLatin1String(column)).setValue(QStringLiteral("-"));
    d.field(QStringLiteral("CAPITAL")).set(Money());
    d.field(QStringLiteral("PAMP")).setValue(15);
    // The 1 put into TAUX_IFU is what costingMethodIndex reads as position 0, so a new company
    // starts with the first costing method.
    d.field(QStringLiteral("TAUX_IFU")).set(Money::fromInt(1));
    d.field(QStringLiteral("BAREME_TIMBRE")).setValue(3);
    d.field(QStringLiteral("DEFAULT_EXER")).setValue(m_env.clock.today().year());
    return true;
}

// The empty list is tested before the rights, so a user with nothing to modify gets false without
// a refusal message. On success the record stays in editing until accept or cancel.
bool CompanyFiles::beginModify()
{
    openList();
    Dataset& d = m_env.dm.DOSSIERS();
    if (d.isEmpty())
        return false;
    if (!requireSuperAdmin(kNoRightModifyMessage))
        return false;
    d.edit();
    return true;
}

// Asks the LISTE_DOS table directly and not the dataset, so a code hidden by the current filter is
// still found. The comparison is exact, and callers trim the code first.
bool CompanyFiles::codeInUse(const QString& code)
{
    return !db::selectValue(m_env.dm.T_GEST_DOS,
                            QStringLiteral("SELECT FIRST 1 CODE_DOS FROM LISTE_DOS WHERE CODE_DOS = :CODE"),
                            {{QStringLiteral("CODE"), code}})
                .isNull();
}

// Gives the message to show, or nullopt when the code can be used. The form of the name is checked
// first, so a refused one never reaches the query.
std::optional<QString> CompanyFiles::checkNewCode(const QString& code)
{
    // The code names the company's database files and folders: it must not be able to leave them.
    try {
        checkedPathName(code, PathNameKind::CompanyCode);
    } catch (const PathError& e) {
        return QString::fromUtf8(e.what());
    }
    if (codeInUse(code))
        return QString::fromUtf8(kCodeExistsMessage);
    return std::nullopt;
}

// Without an open dataset, or with neither a current record nor an edit in progress, there is no
// field to read and 0 is returned. A TAUX_IFU of 2 gives 1, and other values give 0.
int CompanyFiles::costingMethodIndex()
{
    Dataset& d = m_env.dm.DOSSIERS();
    if (!d.isActive() || (d.recNo() < 0 && !d.isEditing()))
        return 0;
    return d.field(QStringLiteral("TAUX_IFU")).asMoney() == Money::fromInt(2) ? 1 : 0;
}

// Index 1 is stored as 2 and other indexes as 1, the reverse of costingMethodIndex. The record
// enters editing if needed, and the change waits there for accept.
void CompanyFiles::setCostingMethod(int index)
{
    Dataset& d = m_env.dm.DOSSIERS();
    if (!d.isEditing())
        d.edit();
    d.field(QStringLiteral("TAUX_IFU")).set(Money::fromInt(index == 1 ? 2 : 1));
}

// Writes the pending record. False comes from createCompany alone and means that the new record is
// still in insertion, so the user can correct it and accept again. With nothing pending there is
// nothing to write and the answer is true.
bool CompanyFiles::accept()
{
    db::Transaction& list = m_env.dm.T_GEST_DOS;
    list.ensureStarted();
    Dataset& d = m_env.dm.DOSSIERS();
    if (d.state() == DatasetState::Insert)
        return createCompany();
    if (d.state() == DatasetState::Edit) {
        d.post();
        list.commitRetaining();
    }
    return true;
}

// Drops the unsaved field values first, then the rows already posted but not committed, such as
// the logo removal posted by clearLogo. Generator values drawn in the meantime are not given back,
// as Firebird keeps them outside transactions.
void CompanyFiles::cancel()
{
    Dataset& d = m_env.dm.DOSSIERS();
    if (d.isEditing())
        d.cancel();
    m_env.dm.T_GEST_DOS.rollbackRetaining();
}

// Checks the script, the code and the path first, then creates the database, runs the table
// script, records the company and its year, and sets that year up. Up to the creation of the
// database a refusal returns false with the record still in insertion. A missing script is
// different: the insertion is cancelled and the result is true.
bool CompanyFiles::createCompany()
{
    TDM& dm = m_env.dm;
    Dataset& d = dm.DOSSIERS();
    const QString script = QDir(m_env.programFolder).absoluteFilePath(QLatin1String(kCreationScript));
    if (!QFileInfo::exists(script)) {
        m_env.ui.warn(QString::fromUtf8(kCreationScriptMissingMessage));
        d.cancel();
        dm.T_GEST_DOS.rollbackRetaining();
        return true;
    }
    const QString code = d.field(kCodeDos).asString().trimmed();
    if (const std::optional<QString> refusal = checkNewCode(code)) {
        m_env.ui.warn(*refusal);
        return false;
    }
    const int year = int(d.field(QStringLiteral("DEFAULT_EXER")).asInt());
    QString path;
    try {
        path = m_env.paths.companyDatabasePath(code, QString::number(year));
    } catch (const PathError& e) {
        m_env.ui.warn(QString::fromUtf8(e.what()));
        return false;
    }
    d.field(kCodeDos).setValue(code);
    try {
        // A folder that cannot be made does not stop the creation: copyReplacing makes it again
        // when a picture is stored.
        QDir().mkpath(companyArchiveFolder(m_env.paths, code));
    } catch (const PathError&) {
    }

    QString scriptText;
    try {
        // Read before the database is created, so that an unreadable script leaves no empty
        // database behind.
        scriptText = procedures::readCreationScript(m_env.programFolder).value_or(QString());
    } catch (const std::exception& e) {
        m_env.ui.warn(QString::fromUtf8(e.what()));
        return false;
    }

    db::Database& create = dm.Create_Dos_DB;
    report(0);
    try {
        // Starts from the connection's existing parameters, so that settings other than the
        // account and the database are kept.
        db::ConnectionParams p = create.params();
        p.user = dm.account().user;
        p.password = dm.account().password;
        p.database = m_env.paths.connectionString(path);
        procedures::createEmptyCompanyDatabase(create, p);
    } catch (const std::exception& e) {
        m_env.ui.warn(failureText(e));
        return false;
    }

    // Holds the script's failure until the company has been recorded, and only then is it shown.
    // The unfinished work is rolled back, and an error from the rollback is dropped so that it
    // does not replace the first one.
    std::optional<QString> scriptFailure;
    try {
        report(1);
        procedures::runCreationScript(dm.Create_Dos_TR, scriptText,
                                      [this](int done, int total) { report(1, done, total); });
    } catch (const std::exception& e) {
        scriptFailure = failureText(e);
        try {
            if (dm.Create_Dos_TR.isActive())
                dm.Create_Dos_TR.rollback();
        } catch (const std::exception&) {
        }
    }

    // The company and its first year are recorded even when the tables could not all be made, so
    // that the file can be repaired or deleted from the manager.
    report(2);
    d.post();
    const qint64 idDos = d.field(kIdDos).asInt();
    Dataset& years = dm.exercices();
    years.close();
    years.open();
    years.append();
    years.field(QStringLiteral("ID_DOSSIER")).setValue(idDos);
    years.field(QStringLiteral("EXERCICE")).setValue(year);
    // The database name is the year written as text, the same text used for the path above. For
    // 2024 the row holds EXERCICE 2024 and FDB_NAME "2024", from which later commands rebuild the
    // path of this database.
    years.field(QStringLiteral("FDB_NAME")).setValue(QString::number(year));
    years.post();
    // Commits the company and its first year together, so neither is stored without the other.
    dm.T_GEST_DOS.commitRetaining();
    try {
        // Releases the new database before createFirstYear opens it through dm.VORTA.
        create.disconnect();
    } catch (const std::exception&) {
    }
    // With the tables incomplete, the grants and the setup of the year are skipped. True is
    // returned because the record has been written and is no longer in insertion.
    if (scriptFailure) {
        m_env.ui.warn(*scriptFailure);
        reopenOn(idDos);
        return true;
    }

    try {
        grantEveryUser(idDos);
        // Committed before the year is set up, so the users keep their access to the company when
        // createFirstYear fails.
        dm.T_GEST_DOS.commitRetaining();
        createFirstYear(code, year, path);
    } catch (const std::exception& e) {
        m_env.ui.warn(failureText(e));
    }
    try {
        if (dm.VORTA.isConnected())
            dm.VORTA.disconnect();
    } catch (const std::exception&) {
    }
    reopenOn(idDos);
    report(int(creationSteps().size()) - 1);
    return true;
}

// Fills the settings of the new database and runs the update scripts on it through dm.VORTA. The
// tables must exist by now. An exception goes up to createCompany, which shows it and keeps the
// recorded company.
void CompanyFiles::createFirstYear(const QString& code, int year, const QString& databasePath)
{
    TDM& dm = m_env.dm;
    report(3);
    if (dm.VORTA.isConnected())
        dm.VORTA.disconnect();
    dm.VORTA.setDatabaseName(m_env.paths.connectionString(databasePath));
    dm.VORTA.connect();
    dm.TR_VORTA.ensureStarted();

    Dataset& params = dm.PARAMETRES();
    params.close();
    params.open();
    // The settings are one record: it is added when the table is empty and otherwise changed in
    // place, so a row made by the script is not doubled.
    if (params.isEmpty())
        params.append();
    else
        params.edit();
    params.field(QStringLiteral("EXERCICE")).setValue(year);
    params.field(QStringLiteral("EXER_DU")).setValue(QDate(year, 1, 1));
    params.field(QStringLiteral("EXER_AU")).setValue(QDate(year, 12, 31));
    params.post();

    procedures::addBuiltInParties(dm.TR_VORTA);
    // The settings and built-in parties are committed first, so they remain when the scripts are
    // missing or one of them fails.
    dm.TR_VORTA.commitRetaining();

    // A database made from the table script has its procedures without bodies: the update scripts
    // bring it to the level of the other years.
    std::optional<procedures::UpdateScripts> scripts;
    try {
        scripts = procedures::UpdateScripts::load(m_env.programFolder);
    } catch (const procedures::UpdateScriptMissing& e) {
        m_env.ui.warn(e.message());
        return;
    }
    report(4);
    // A pass is worth 100 units. With five passes the total is 500, and statement 30 of 60 in the
    // third pass gives 2 * 100 + 50 = 250. A pass without statements counts as complete, which
    // also avoids a division by zero.
    const procedures::UpdateReport updates = procedures::runUpdateScripts(
        dm.TR_VORTA, *scripts,
        procedures::CompanyIdentity{code, dm.DOSSIERS().field(kDenomination).asString()},
        [this](const QString& script, int done, int total) {
            // One bar over the five passes, each counted by its statements.
            const QStringList& passes = procedures::updateScriptNames();
            report(4, int(passes.indexOf(script)) * 100 + (total > 0 ? done * 100 / total : 100),
                   int(passes.size()) * 100);
        });
    // A failed pass is returned in the report and not thrown, so the failures are shown one by
    // one. The audit script has its own wording, which names the year.
    for (const procedures::UpdatePass& pass : updates.passes) {
        if (!pass.failure)
            continue;
        if (pass.script == QLatin1String("install_audit_all.sql"))
            m_env.ui.warn(QStringLiteral("Audit ") + QString::number(year) + QStringLiteral(" : ") +
                          pass.failure->message());
        else
            m_env.ui.warn(QStringLiteral("DatabaseError erreur levée, avec message : ") +
                          pass.failure->message());
    }
}

// Adds one row per user in a single statement. It does not look for existing rows, so the company
// id has to be new, as it is in createCompany and duplicateCurrent. The caller commits.
void CompanyFiles::grantEveryUser(qint64 idDos)
{
    db::executeSql(
        m_env.dm.T_GEST_DOS,
        QStringLiteral("INSERT INTO USERS_DOSSIERS (ID_USER_DOS, ID_USER, ID_DOS) "
                       "SELECT NEXT VALUE FOR USERS_DOSSIERS_ID_USER_DOS_GEN, ID_USERS, :D FROM USERS"),
        {{QStringLiteral("D"), idDos}});
}

// ------------------------------------------------------------------ pictures

bool CompanyFiles::loadLogo(const QString& jpegFile)
{
    // The picture goes to two places: the LOGO field, which waits for accept, and a file in the
    // company's archive folder, which is written at once. The result depends on reading the source
    // file, and a code refused as a folder name skips the file copy alone.
    QFile f(jpegFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    Dataset& d = m_env.dm.DOSSIERS();
    if (!d.isEditing())
        d.edit();
    d.field(QStringLiteral("LOGO")).setValue(f.readAll());
    f.close();
    try {
        const QString code = d.field(kCodeDos).asString().trimmed();
        copyReplacing(jpegFile, companyArchiveFolder(m_env.paths, code) + u'/' + QLatin1String(kLogoFile));
    } catch (const PathError&) {
    }
    return true;
}

void CompanyFiles::clearLogo()
{
    Dataset& d = m_env.dm.DOSSIERS();
    if (d.field(QStringLiteral("LOGO")).isNull())
        return;
    if (!d.isEditing())
        d.edit();
    d.field(QStringLiteral("LOGO")).clear();
    // A new company file is only written by "OK", which also creates its database.
    if (d.state() == DatasetState::Insert)
        return;
    // For an existing company the removal is posted at once and the record goes back into editing,
    // so the form can continue. Other pending changes of the record are posted with it. The commit
    // comes with accept, and cancel still takes the removal back.
    d.post();
    d.edit();
}

// The background is kept as a file in the archive folder and not in the record, so no editing
// state is needed. The message appears after a successful copy.
void CompanyFiles::addBackground(const QString& jpegFile)
{
    try {
        const QString code = m_env.dm.DOSSIERS().field(kCodeDos).asString().trimmed();
        if (copyReplacing(jpegFile,
                          companyArchiveFolder(m_env.paths, code) + u'/' + QLatin1String(kBackgroundFile)))
            m_env.ui.inform(QString::fromUtf8(kBackgroundAddedMessage));
    } catch (const std::exception&) {
    }
}

// ------------------------------------------------------------------ manager commands

std::vector<std::pair<qint64, QString>> CompanyFiles::yearsOf(qint64 idDos)
{
    // The rows are copied out and the query is closed, so callers may delete rows and commit while
    // they go through the list. Trimmed names can be used directly in a path.
    std::vector<std::pair<qint64, QString>> years;
    db::Query q(m_env.dm.T_GEST_DOS,
                QStringLiteral(
                    "SELECT ID_EXERCICE, FDB_NAME FROM EXERCICES WHERE ID_DOSSIER = :D ORDER BY EXERCICE"));
    q.bind(QStringLiteral("D"), idDos);
    q.open();
    while (q.next())
        years.emplace_back(q.value(0).toLongLong(), q.value(1).toString().trimmed());
    q.close();
    return years;
}

// The caller has to have checked the user's identity again and says so in the argument; without it
// nothing is done. The years go first, database and row together, and the company row last, so an
// interrupted deletion leaves the company in the list with the years that remain.
bool CompanyFiles::deleteCurrent(bool reauthenticated)
{
    if (!reauthenticated)
        return false;
    TDM& dm = m_env.dm;
    openList();
    Dataset& d = dm.DOSSIERS();
    if (d.isEmpty()) {
        m_env.ui.warn(QString::fromUtf8(kEmptyListMessage));
        return false;
    }
    const qint64 idDos = d.field(kIdDos).asInt();
    const QString code = d.field(kCodeDos).asString().trimmed();
    const QString name = d.field(kDenomination).asString();
    if (!requireSuperAdmin(kNoRightDeleteMessage))
        return false;
    if (!m_env.ui.confirm(QString::fromUtf8(kConfirmDeleteMessage) + u'\n' + name))
        return false;

    // Commits after each year: once a database has been dropped, a failure in a later year must
    // not bring its row back.
    auto removeYearRow = [&](qint64 idExercice) {
        db::executeSql(dm.T_GEST_DOS, QStringLiteral("DELETE FROM EXERCICES WHERE ID_EXERCICE = :ID"),
                       {{QStringLiteral("ID"), idExercice}});
        dm.T_GEST_DOS.commitRetaining();
    };
    for (const auto& [idExercice, fdbName] : yearsOf(idDos)) {
        // Repeats until the year is settled. After a failure, answering yes removes the row and
        // leaves the database where it is, while answering no tries the same database again, for
        // instance after another user has closed it.
        for (;;) {
            try {
                db::Database year;
                db::ConnectionParams p;
                p.user = dm.account().user;
                p.password = dm.account().password;
                p.database = m_env.paths.connectionString(m_env.paths.companyDatabasePath(code, fdbName));
                year.setParams(p);
                year.connect();
                year.drop();
                removeYearRow(idExercice);
                break;
            } catch (const std::exception& e) {
                m_env.ui.warn(failureMessage(e));
                if (m_env.ui.confirm(QString::fromUtf8(kRemoveYearRowMessage))) {
                    removeYearRow(idExercice);
                    break;
                }
            }
        }
    }
    d.locate(kIdDos, idDos);
    d.remove();
    dm.T_GEST_DOS.commitRetaining();
    return true;
}

// Copies the company row under the new code, then each year through a backup of the source
// restored as the new company's database. The company is committed first and the years one by one,
// so after a failure the new company stays with the years already copied, and the list returns to
// the source.
bool CompanyFiles::duplicateCurrent(const QString& newCode)
{
    TDM& dm = m_env.dm;
    if (!requireSuperAdmin(kNoRightCreateMessage))
        return false;
    const QString code = newCode.trimmed();
    if (code.isEmpty()) {
        m_env.ui.warn(QString::fromUtf8(kDuplicateCodeMissingMessage));
        return false;
    }
    try {
        checkedPathName(code, PathNameKind::CompanyCode);
    } catch (const PathError& e) {
        m_env.ui.warn(QString::fromUtf8(e.what()));
        return false;
    }
    openList();
    Dataset& d = dm.DOSSIERS();
    if (d.isEmpty()) {
        m_env.ui.warn(QString::fromUtf8(kEmptyListMessage));
        return false;
    }
    const qint64 sourceId = d.field(kIdDos).asInt();
    const QString sourceCode = d.field(kCodeDos).asString().trimmed();
    d.close();
    // Replaces a typed filter with a condition that lets any company with a code through. A search
    // on the source's code could otherwise hide the copy that reopenOn looks for at the end.
    d.setSlot(select_slots::kFilter, QStringLiteral(" AND code_dos is not null"));
    d.open();
    d.locate(kIdDos, sourceId);
    // Every company file counts, not only those of this user: a copy under a code already used would
    // restore over that company's databases.
    if (codeInUse(code)) {
        m_env.ui.warn(QString::fromUtf8(kDuplicateCodeExistsMessage));
        return false;
    }

    db::Transaction& list = dm.T_GEST_DOS;
    const qint64 newId = db::nextGeneratorValue(list, QStringLiteral("LISTE_DOS_ID_DOS_GEN"));
    // The row is copied inside the database, with the id and code replaced. The two column lists
    // match by position, so a column added to one needs the same place in the other.
    db::executeSql(
        list,
        QStringLiteral("INSERT INTO LISTE_DOS (ID_DOS, CODE_DOS, DENOMINATION, ACTIVITE, ADRESSE, "
                       "CODE_COMMUNE, CODE_POSTAL, A_I, I_F, NIS, R_C, DATE_RC, DEFAULT_EXER, COMMUNE, RIB, "
                       "BAREME_TIMBRE) SELECT :NEW_ID, :CODE, DENOMINATION, ACTIVITE, ADRESSE, CODE_COMMUNE, "
                       "CODE_POSTAL, A_I, I_F, NIS, R_C, DATE_RC, DEFAULT_EXER, COMMUNE, RIB, BAREME_TIMBRE "
                       "FROM LISTE_DOS WHERE ID_DOS = :SRC"),
        {{QStringLiteral("NEW_ID"), newId},
         {QStringLiteral("CODE"), code},
         {QStringLiteral("SRC"), sourceId}});
    grantEveryUser(newId);
    list.commitRetaining();

    db::Services services = servicesFor(m_env.paths, dm.account());
    QString working;
    try {
        db::Query q(list,
                    QStringLiteral(
                        "SELECT EXERCICE, FDB_NAME FROM EXERCICES WHERE ID_DOSSIER = :D ORDER BY EXERCICE"));
        q.bind(QStringLiteral("D"), sourceId);
        q.open();
        // Gathered before the copying starts, so the query is closed when the loop inserts rows
        // and commits on the same transaction.
        std::vector<std::pair<QVariant, QString>> years;
        while (q.next())
            years.emplace_back(q.value(0), q.value(1).toString().trimmed());
        q.close();
        for (const auto& [exercice, fdbName] : years) {
            const QString source = m_env.paths.companyDatabasePath(sourceCode, fdbName);
            const QString target = m_env.paths.companyDatabasePath(code, fdbName);
            working = m_env.paths.archiveFolder() + QStringLiteral("/cli") + sourceCode + u'_' + fdbName +
                      QStringLiteral(".FBK");
            QDir().mkpath(m_env.paths.archiveFolder());
            services.backup(source, working);
            services.restore(working, target);
            QFile::remove(working);
            // An empty name tells the handler that no working file is left to remove.
            working.clear();
            // The year is recorded after its restore, so a failed copy leaves no row for a
            // database that was not made.
            db::executeSql(
                list,
                QStringLiteral("INSERT INTO EXERCICES (ID_EXERCICE, ID_DOSSIER, EXERCICE, FDB_NAME) VALUES "
                               "(NEXT VALUE FOR EXER_ID_EXER_GEN, :D, :E, :F)"),
                {{QStringLiteral("D"), newId},
                 {QStringLiteral("E"), exercice},
                 {QStringLiteral("F"), fdbName}});
            list.commitRetaining();
        }
    } catch (const std::exception& e) {
        if (!working.isEmpty())
            QFile::remove(working);
        m_env.ui.warn(failureText(e));
        reopenOn(sourceId);
        return false;
    }
    m_env.ui.inform(QString::fromUtf8(kDuplicateDoneMessage));
    reopenOn(newId);
    return true;
}

// Runs the update scripts over the years of the current company and returns one entry per failure.
// The list is also empty when the run was refused or the scripts could not be loaded, so an empty
// result alone does not prove that an update took place.
std::vector<YearFailure> CompanyFiles::updateDatabases()
{
    TDM& dm = m_env.dm;
    std::vector<YearFailure> failures;
    if (!requireSuperAdmin())
        return failures;
    openList();
    Dataset& d = dm.DOSSIERS();
    if (d.isEmpty()) {
        m_env.ui.warn(QString::fromUtf8(kEmptyListMessage));
        return failures;
    }
    std::optional<procedures::UpdateScripts> scripts;
    try {
        scripts = procedures::UpdateScripts::load(m_env.programFolder);
    } catch (const procedures::UpdateScriptMissing& e) {
        m_env.ui.warn(e.message());
        return failures;
    }
    const qint64 idDos = d.field(kIdDos).asInt();
    const procedures::CompanyIdentity company{d.field(kCodeDos).asString().trimmed(),
                                              d.field(kDenomination).asString()};

    auto report = [&](const QString& fdbName, const QString& message) {
        failures.push_back({fdbName, message});
        m_env.ui.warn(message);
    };
    const std::vector<std::pair<qint64, QString>> years = yearsOf(idDos);
    const int passes = int(procedures::updateScriptNames().size());
    int yearIndex = 0;
    for (const auto& [idExercice, fdbName] : years) {
        Q_UNUSED(idExercice);
        // One bar over every year's passes, each pass counted by its statements.
        const auto progress = [&, fdbName = fdbName, index = yearIndex](const QString& script, int done,
                                                                        int total) {
            if (!m_updateProgress)
                return;
            const int pass = int(procedures::updateScriptNames().indexOf(script));
            // The bar covers years times passes times 100. With two years and five passes the
            // total is 1000; in the second year, statement 30 of 60 of the third pass gives (1 * 5
            // + 2) * 100 + 50 = 750.
            m_updateProgress(
                CreationProgress{0, QStringLiteral("Mise à jour de ") + fdbName + QStringLiteral("..."),
                                 (index * passes + pass) * 100 + (total > 0 ? done * 100 / total : 100),
                                 int(years.size()) * passes * 100});
        };
        // The lambda has taken its own copy of the old value, so counting on here does not shift
        // its progress. Doing it before the try block also counts a year that fails.
        ++yearIndex;
        try {
            const QString path = m_env.paths.companyDatabasePath(company.code, fdbName);
            // The connection has to be closed before it is pointed at the next year, and the page
            // cache is stored while it is still closed. The block covers one year, so a database
            // that cannot be opened does not stop the others.
            if (dm.VORTA.isConnected())
                dm.VORTA.disconnect();
            dm.VORTA.setDatabaseName(m_env.paths.connectionString(path));
            // Files made before the page cache was set in their header get it here.
            db::Database::storePageBuffers(dm.VORTA.params(), db::kCompanyPageBuffers);
            dm.VORTA.connect();
            dm.TR_VORTA.ensureStarted();
            const procedures::UpdateReport result =
                procedures::runUpdateScripts(dm.TR_VORTA, *scripts, company, progress);
            for (const procedures::UpdatePass& pass : result.passes) {
                if (!pass.failure)
                    continue;
                if (pass.script == QLatin1String("install_audit_all.sql"))
                    report(fdbName, QStringLiteral("Audit ") + fdbName + QStringLiteral(" : ") +
                                        pass.failure->message());
                else
                    report(fdbName, QStringLiteral("DatabaseError erreur levée, avec message : ") +
                                        pass.failure->message());
            }
        } catch (const std::exception& e) {
            // Reached by failures outside the passes, such as a refused path or connection, which
            // are worded with the exception's class name before the message.
            report(fdbName,
                   className(e) + QStringLiteral(" erreur levée, avec message : ") + failureMessage(e));
        }
    }
    try {
        // The last year's database is released. A failure to disconnect is dropped, as the scripts
        // have already run by then.
        if (dm.VORTA.isConnected())
            dm.VORTA.disconnect();
    } catch (const std::exception&) {
    }
    m_env.ui.inform(QString::fromUtf8(kUpdateDoneMessage));
    return failures;
}

} // namespace vorta::files
