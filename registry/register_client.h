#pragma once
// The commercial-register lookup as the third party screen calls it. The portal client and the
// reading of its answers sit behind this interface; an installation without portal settings gets
// the null client, whose calls end with the messages a missing configuration gives.
#include "core/common/user_interaction.h"

#include <QString>

namespace vorta::data {
class Dataset;
}

namespace vorta::registry {

class RegisterClient
{
public:
    virtual ~RegisterClient() = default;
    // One lookup of `registerNumber` for the current row of `clients` (Enter in a register number
    // box): fills the row's empty fields from the register and links its activities and
    // modifications. Reports through the interaction given to the client; never throws.
    virtual void lookUp(data::Dataset& clients, const QString& registerNumber) = 0;
    // The same for the current row of the company-file list (`DOSSIERS`): its identity is filled
    // from the register, filled values proposed too; no activity or modification is linked.
    virtual void lookUpCompanyFile(data::Dataset& dossiers, const QString& registerNumber)
    {
        lookUp(dossiers, registerNumber);
    }
    // Links the register's activities and modifications to every listed third party.
    virtual void updateAll(data::Dataset& clients) = 0;
    // The activities, resp. the register modifications, linked to the current third party.
    virtual void showActivities(data::Dataset& clients) = 0;
    virtual void showModifications(data::Dataset& clients) = 0;
    // Looks the tax identification number up at the tax administration and shows what it says.
    virtual void checkTaxNumber(const QString& nif) = 0;
};

// The text as a JSON string literal: backslash and double quote escaped, line breaks as "\n", tabs
// as "\t", in double quotes.
QString jsonQuoteText(const QString& text);
// How a failed lookup is shown: {"success":false,"message":<message as a JSON string>}.
QString failureText(const QString& message);

// The loader's message when the list database holds no portal account.
inline constexpr auto kMissingPortalSettings = "Parametres CNRC manquants dans la table CNRC_PARAMETRES.";

// The client of an installation without portal settings: every call stops where the missing
// settings stop it.
class NullRegisterClient : public RegisterClient
{
public:
    explicit NullRegisterClient(UserInteraction& ui) : m_ui(ui) {}
    void lookUp(data::Dataset& clients, const QString& registerNumber) override;
    void updateAll(data::Dataset& clients) override;
    void showActivities(data::Dataset& clients) override;
    void showModifications(data::Dataset& clients) override;
    void checkTaxNumber(const QString& nif) override;

private:
    // The checks every viewer makes first; false when a message was shown.
    bool savedRowOrSay(data::Dataset& clients, const char* notSavedMessage);
    UserInteraction& m_ui;
};

} // namespace vorta::registry
