#pragma once
// The register lookup on third parties and on the company file: the portal's answer (its JSON) fills
// the empty fields of the current row after the user ticked them in a check list, links the
// register's activities and modifications to the third party, and keeps the date of the last
// register modification; a bulk command links them for every listed third party.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "registry/register_client.h"
#include "registry/register_dialogs.h"

#include <QJsonObject>
#include <QString>

namespace vorta::db {
class Database;
class Transaction;
} // namespace vorta::db

namespace vorta::masterdata {

struct RegisterLookupEnv
{
    UserInteraction* ui = nullptr;
    registry::RegisterDialogs* dialogs = nullptr;
    db::Database* list = nullptr; // the company-file list, holding the portal settings
    db::Transaction* listTr = nullptr;
    QString keyFile;              // the key of the protected portal password
    QString caFile;               // an extra authority the portal client trusts (tests)
    QString programFolder;        // the portal client's debug folder
    const Clock* clock = nullptr; // the start of the bulk update's report
};

struct ApplyOutcome
{
    bool ok = false;
    QString message;
};

// Fills the empty fields of the current third party from the answer (the ticked ones), DATE_RC when
// it differs; posts and commits retaining when anything was applied.
ApplyOutcome applyCnrcToClient(data::Dataset& clients, const QJsonObject& root,
                               registry::RegisterDialogs& dialogs);
// The company-file version: filled fields are proposed too; a row being inserted is left unsaved.
ApplyOutcome applyCnrcToDossier(data::Dataset& dossiers, const QJsonObject& root,
                                registry::RegisterDialogs& dialogs);
// The answer's activities linked to the saved third party (the first one its main activity).
void linkCnrcActivities(data::Dataset& clients, const QJsonObject& root);
// The register modifications of the saved third party replaced by the answer's.
void linkCnrcModifications(data::Dataset& clients, const QJsonObject& root);
QString cnrcLastModificationDate(const QJsonObject& root);

class PortalRegisterClient : public registry::RegisterClient
{
public:
    explicit PortalRegisterClient(RegisterLookupEnv env) : m_env(std::move(env)) {}
    void lookUp(data::Dataset& clients, const QString& registerNumber) override;
    void lookUpCompanyFile(data::Dataset& dossiers, const QString& registerNumber) override;
    void updateAll(data::Dataset& clients) override;
    void showActivities(data::Dataset& clients) override;
    void showModifications(data::Dataset& clients) override;
    void checkTaxNumber(const QString& nif) override;

private:
    void lookUpRow(data::Dataset& rows, const QString& registerNumber, bool companyFile);
    void confirmModificationDate(data::Dataset& clients, const QString& dateText);
    bool savedRowOrSay(data::Dataset& clients, const char* notSavedMessage);
    RegisterLookupEnv m_env;
};

} // namespace vorta::masterdata
