/*
 * Builds the JSON text of a failed lookup and answers register requests where no portal is
 * configured. Each call of the null client checks its input or the current row first, so the user
 * hears about a blank number or an unsaved client before the missing settings. All outcomes go
 * through m_ui; the dataset is only queried, never changed.
 */
#include "registry/register_client.h"

#include "core/dataset/dataset.h"

namespace vorta::registry {

QString jsonQuoteText(const QString& text)
{
    QString s = text;
    // Backslashes go first; later they would also double the ones added for quotes and line
    // breaks.
    s.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    s.replace(QLatin1String("\""), QLatin1String("\\\""));
    // The pair goes before its single characters, or one Windows line break would become two.
    s.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    s.replace(QLatin1String("\r"), QLatin1String("\\n"));
    s.replace(QLatin1String("\n"), QLatin1String("\\n"));
    s.replace(QLatin1String("\t"), QLatin1String("\\t"));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString failureText(const QString& message)
{
    return QStringLiteral("{\"success\":false,\"message\":") + jsonQuoteText(message) + QLatin1Char('}');
}

void NullRegisterClient::lookUp(data::Dataset&, const QString& registerNumber)
{
    if (registerNumber.trimmed().isEmpty()) {
        m_ui.inform(failureText(QStringLiteral("Saisir le RC avant la recherche CNRC.")));
        return;
    }
    m_ui.inform(failureText(QLatin1String(kMissingPortalSettings)));
}

void NullRegisterClient::updateAll(data::Dataset& clients)
{
    // An inactive or empty list is reported before the editing state is looked at.
    if (!clients.isActive() || clients.isEmpty()) {
        m_ui.inform(QStringLiteral("Liste des tiers vide."));
        return;
    }
    if (clients.isEditing()) {
        m_ui.inform(QStringLiteral("Annuler ou enregistrer la fiche en cours avant la mise a jour groupee."));
        return;
    }
    m_ui.inform(QStringLiteral("Configuration CNRC manquante: ") + QLatin1String(kMissingPortalSettings));
}

bool NullRegisterClient::savedRowOrSay(data::Dataset& clients, const char* notSavedMessage)
{
    if (!clients.isActive() || clients.recNo() < 0) {
        m_ui.inform(QStringLiteral("Aucun client selectionne."));
        return false;
    }
    // A row being inserted or without ID_CLIENT has no saved client behind it, so the caller's own
    // message is shown.
    if (clients.state() == data::DatasetState::Insert || clients.field("ID_CLIENT").isNull()) {
        m_ui.inform(QString::fromUtf8(notSavedMessage));
        return false;
    }
    return true;
}

// Nothing is ever linked without the portal, so the viewers have nothing to list.
void NullRegisterClient::showActivities(data::Dataset& clients)
{
    if (savedRowOrSay(clients, "Enregistrer le client avant d'afficher ses activites."))
        m_ui.inform(QStringLiteral("Aucune activite associee a ce client."));
}

void NullRegisterClient::showModifications(data::Dataset& clients)
{
    if (savedRowOrSay(clients, "Enregistrer le client avant d'afficher ses modifications."))
        m_ui.inform(QStringLiteral("Aucune modification CNRC enregistree pour ce client."));
}

void NullRegisterClient::checkTaxNumber(const QString&)
{
    m_ui.inform(QString::fromUtf8("Aucun résultat exploitable."));
}

} // namespace vorta::registry
