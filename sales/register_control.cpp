/*
 * Decides whether a sale's customer may be invoiced, by comparing the customer's record with the
 * register portal's answer. check runs a chain of tests and returns at the first one that settles
 * the matter, with a message for the user when it fails. confirm turns a failure into a question,
 * and control adds a memory of the last customer let through, so repeated calls for the same one
 * neither search nor ask again.
 */
#include "sales/register_control.h"

#include "core/dm/tdm.h"
#include "registry/rc_number.h"
#include "sales/sales_common.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace vorta::sales {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString join(const QStringList& lines)
{
    return lines.join(kCrLf);
}

// A nested member by its dotted path ("normalized.entity.status").
QString textAt(const QJsonObject& root, const QStringList& path)
{
    // Goes down through all names but the last, then reads the last as text: {"search_result",
    // "etat"} takes one step and reads "etat". The path must not be empty.
    QJsonObject node = root;
    for (int i = 0; i + 1 < path.size(); ++i)
        node = registry::jsonChildObject(node, path[i]);
    return registry::cnrcMemberText(node, path.last());
}

} // namespace

// ------------------------------------------------------------------ control

CustomerRegisterControl::CustomerRegisterControl(TDM& dm, UserInteraction& ui, RegisterPortal& portal)
    : m_dm(dm), m_ui(ui), m_portal(portal)
{
}

// Looks in the Firebird catalogue first, because a SELECT naming a column the table lacks would
// fail. The result keeps apart "no such column" and "column without a date", which check treats
// differently.
CustomerRegisterControl::ModificationDate CustomerRegisterControl::readModificationDate(qint64 customerId)
{
    db::Transaction& tr = m_dm.TR_VORTA;
    ModificationDate out;
    out.columnExists =
        db::selectValue(
            tr,
            QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T "
                           "AND RDB$FIELD_NAME = :C"),
            {{QStringLiteral("T"), QStringLiteral("CLIENTS")},
             {QStringLiteral("C"), QStringLiteral("DATE_DERNIERE_MODIF_CNRC")}})
            .toLongLong() > 0;
    if (!out.columnExists)
        return out;
    const QVariant d = db::selectValue(
        tr, QStringLiteral("SELECT DATE_DERNIERE_MODIF_CNRC FROM CLIENTS WHERE ID_CLIENT = :ID"),
        {{QStringLiteral("ID"), customerId}});
    // NULL or an unreadable date leaves stored empty, which check takes as no modification ever
    // taken into account.
    if (!d.isNull() && d.toDate().isValid())
        out.stored = d.toDate();
    return out;
}

// The order matters: the local tests come before the portal search, and the status is judged
// before the modification dates. A default Verdict means passed.
CustomerRegisterControl::Verdict CustomerRegisterControl::check(qint64 customerId)
{
    // Tested before the customer, so without portal settings even "none chosen" passes.
    if (!m_portal.settingsLoaded())
        return {};
    if (customerId < 0)
        return {false, QStringLiteral("Controle CNRC obligatoire: selectionner un client.")};

    db::Query q(m_dm.TR_VORTA,
                QStringLiteral("SELECT REF_RC, DENOMINATION FROM CLIENTS WHERE ID_CLIENT = :ID"));
    q.bind(QStringLiteral("ID"), customerId);
    q.open();
    if (!q.next())
        return {false,
                QStringLiteral("Controle CNRC obligatoire: client selectionne introuvable dans la base.")};
    const QString rc = q.value(0).toString().trimmed();
    const QString name = q.value(1).toString().trimmed();
    // The values are already copied, so the query is closed before the portal is called.
    q.close();
    const QString quotedName = QLatin1Char('"') + name + QLatin1Char('"');
    if (rc.isEmpty())
        return {
            false,
            QStringLiteral("Controle CNRC obligatoire: le client %1 n'a pas de numero RC.").arg(quotedName)};
    const QString party = quotedName + QStringLiteral(" RC ") + rc;

    RegisterSearchResult result;
    // A network or portal failure becomes a failed verdict rather than an exception, so confirm
    // can still let the user go on.
    try {
        result = m_portal.searchByRc(rc);
    } catch (const std::exception& e) {
        return {false, QStringLiteral("Controle CNRC obligatoire impossible: ") + detail::failureMessage(e)};
    }
    if (!result.success) {
        QStringList lines{
            QStringLiteral("Controle CNRC obligatoire: client %1 non trouve sur CNRC.").arg(party)};
        if (!result.noResultMessage.trimmed().isEmpty())
            lines << result.noResultMessage.trimmed();
        return {false, join(lines)};
    }
    if (result.jsonText.trimmed().isEmpty())
        return {false,
                QStringLiteral("Controle CNRC obligatoire: resultat CNRC inexploitable pour le client %1.")
                    .arg(party)};
    const QJsonDocument doc = QJsonDocument::fromJson(result.jsonText.toUtf8());
    if (!doc.isObject())
        return {
            false,
            QStringLiteral("Controle CNRC obligatoire: JSON CNRC invalide pour le client %1.").arg(party)};
    const QJsonObject root = doc.object();

    // The first source that is not empty wins: the normalized entity, then the registration, then
    // the raw search result.
    const QString status = registry::firstNonEmpty({textAt(root, {"normalized", "entity", "status"}),
                                                    textAt(root, {"normalized", "registration", "status"}),
                                                    textAt(root, {"search_result", "etat"})});
    const QString radiation =
        registry::firstNonEmpty({textAt(root, {"normalized", "registration", "radiation_date"}),
                                 textAt(root, {"search_result", "date_radiation"})});
    if (!registry::registerStatusAccepted(status)) {
        QStringList lines;
        // A missing status and a refused one get different messages, so the user can tell an
        // incomplete answer from a bad one.
        if (status.isEmpty()) {
            lines << QStringLiteral("Controle CNRC obligatoire: statut CNRC introuvable pour le client %1.")
                         .arg(party);
        } else {
            lines << QStringLiteral("Controle CNRC obligatoire: client %1 non conforme sur CNRC.").arg(party)
                  << QStringLiteral("Statut CNRC: ") + status;
        }
        // The radiation date is mentioned only for a status that means struck off, even if the
        // date is missing.
        if (registry::registerStatusRadiated(status))
            lines << (radiation.isEmpty() ? QStringLiteral("Date radiation non trouvee")
                                          : QStringLiteral("Date radiation: ") + radiation);
        return {false, join(lines)};
    }

    const QString modification =
        registry::firstNonEmpty({textAt(root, {"detail", "informations_inscription", "date_modification"}),
                                 textAt(root, {"normalized", "registration", "modification_date"})});
    bool modified = !modification.isEmpty();
    // Either a modification date or a non-empty list of modifications counts as a change; with
    // neither, there is nothing to compare and the customer passes.
    modified =
        modified || !registry::jsonChildArray(registry::jsonChildObject(root, QStringLiteral("detail")),
                                              QStringLiteral("modifications"))
                         .isEmpty();
    if (!modified)
        return {};
    const ModificationDate local = readModificationDate(customerId);
    // A database without the column cannot record the date, so the comparison is skipped and the
    // customer passes.
    if (!local.columnExists)
        return {};
    const std::optional<QDate> registerDate = registry::parseCnrcDate(modification);
    // Behind when nothing is stored, or when the stored day is earlier than the register's: stored
    // the 10th against the 12th fails, the 12th against the 12th passes. If the register's date
    // cannot be parsed, having a stored date is enough.
    const bool behind = !local.stored || (registerDate && *local.stored < *registerDate);
    if (!behind)
        return {};
    return {false,
            join({QStringLiteral(
                      "Controle CNRC obligatoire: client %1 non conforme aux modifications du registre.")
                      .arg(party),
                  QStringLiteral("Modification CNRC: ") + modification,
                  QStringLiteral("Derniere prise en compte locale: ") +
                      (local.stored ? local.stored->toString(QStringLiteral("dd/MM/yyyy"))
                                    : QStringLiteral("aucune")),
                  QStringLiteral("Actualiser le client (recherche CNRC sur sa fiche) avant facturation.")})};
}

bool CustomerRegisterControl::confirm(qint64 customerId)
{
    // The question is put only after a failure; a passed check shows nothing.
    const Verdict v = check(customerId);
    if (v.passed)
        return true;
    return m_ui.confirm(v.message + kCrLf + kCrLf + QStringLiteral("Continuer quand meme ?"));
}

bool CustomerRegisterControl::control(qint64 customerId)
{
    // Only the last customer is remembered: after 7 then 9, going back to 7 runs the whole control
    // again.
    if (customerId > 0 && customerId == m_lastAccepted)
        return true;
    const bool passed = confirm(customerId);
    // A refusal resets the memory to -1, so the same customer is asked about again next time.
    m_lastAccepted = passed && customerId > 0 ? customerId : -1;
    return passed;
}

} // namespace vorta::sales
