/*
 * Checks the exact JSON text that reports a failure, and the messages a NullRegisterClient shows
 * when asked to search, update or list without portal settings.
 */
#include "core/testing/scripted_interaction.h"
#include "registry/register_client.h"

#include "core/dataset/dataset.h"

#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::registry;

TEST(FailureText, MessageIsAJsonStringInAOneLineObject)
{
    // A \r\n pair, a lone \r and a lone \n each become a single \n escape, while the tab keeps its
    // own escape.
    struct Case
    {
        const char* message;
        const char* text;
    } cases[] = {
        {"abc", R"({"success":false,"message":"abc"})"},
        {"dit \"non\"", R"({"success":false,"message":"dit \"non\""})"},
        {"a\\b", R"({"success":false,"message":"a\\b"})"},
        {"l1\r\nl2\rl3\nl4\tx", R"({"success":false,"message":"l1\nl2\nl3\nl4\tx"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(failureText(QString::fromUtf8(c.message)), QString::fromUtf8(c.text));
    }
}

TEST(NullRegisterClient, LookupsStopAtTheMissingPortalSettings)
{
    ScriptedInteraction ui;
    NullRegisterClient client(ui);
    db::Database none;
    db::Transaction tr(none);
    data::Dataset clients("CLIENTS", tr); // never opened
    // Blanks count as no number, and this is reported before the missing settings are.
    client.lookUp(clients, "   ");
    client.lookUp(clients, "08A1842660");
    client.updateAll(clients);
    client.showActivities(clients);
    // One message per call, in the order of the calls; the unopened dataset is reported as an
    // empty list.
    EXPECT_EQ(ui.messages,
              (QStringList{
                  R"({"success":false,"message":"Saisir le RC avant la recherche CNRC."})",
                  R"({"success":false,"message":"Parametres CNRC manquants dans la table CNRC_PARAMETRES."})",
                  "Liste des tiers vide.", "Aucun client selectionne."}));
}
