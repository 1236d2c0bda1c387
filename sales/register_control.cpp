#include "sales/register_control.h"

#include "core/dm/tdm.h"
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
    QJsonObject node = root;
    for (int i = 0; i + 1 < path.size(); ++i) {
        auto child = jsonChildObject(node, path[i]);
        if (!child)
            return {};
        node = *child;
    }
    return jsonTextValue(node, path.last());
}

} // namespace

QString foldCnrcText(const QString& text)
{
    static const struct
    {
        const char* letters;
        char base;
    } folds[] = {{"ÀÁÂÄ", 'A'}, {"Ç", 'C'}, {"ÈÉÊË", 'E'}, {"ÎÏ", 'I'}, {"ÔÖ", 'O'}, {"ÙÛÜ", 'U'}};
    const QString upper = text.trimmed().toUpper();
    QString out;
    out.reserve(upper.size());
    for (QChar c : upper) {
        for (const auto& f : folds)
            if (QString::fromUtf8(f.letters).contains(c)) {
                c = QLatin1Char(f.base);
                break;
            }
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            out += c;
    }
    return out;
}

QString firstNonEmpty(std::initializer_list<QString> texts)
{
    for (const QString& t : texts)
        if (!t.trimmed().isEmpty())
            return t.trimmed();
    return {};
}

std::optional<QDate> parseCnrcDate(const QString& text)
{
    QString s = text.trimmed();
    const int space = s.indexOf(QLatin1Char(' '));
    if (space >= 0)
        s = s.left(space);
    s.replace(QLatin1Char('-'), QLatin1Char('/')).replace(QLatin1Char('.'), QLatin1Char('/'));
    const QDate direct = QDate::fromString(s, QStringLiteral("d/M/yyyy"));
    if (direct.isValid())
        return direct;
    const QStringList parts = s.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    auto number = [](const QString& p) {
        bool ok = false;
        const int v = p.toInt(&ok);
        return ok ? v : 0;
    };
    const bool yearFirst = parts[0].size() == 4;
    const int year = number(yearFirst ? parts[0] : parts[2]);
    const int month = number(parts[1]);
    const int day = number(yearFirst ? parts[2] : parts[0]);
    const QDate d(year, month, day);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<QJsonObject> jsonChildObject(const QJsonObject& parent, const QString& key)
{
    const QJsonValue v = parent.value(key);
    if (!v.isObject())
        return std::nullopt;
    return v.toObject();
}

std::optional<QJsonArray> jsonChildArray(const QJsonObject& parent, const QString& key)
{
    const QJsonValue v = parent.value(key);
    if (!v.isArray())
        return std::nullopt;
    return v.toArray();
}

QString jsonTextValue(const QJsonObject& parent, const QString& key)
{
    const QJsonValue v = parent.value(key);
    QString text;
    if (v.isString())
        text = v.toString();
    else if (v.isDouble())
        text = QString::number(v.toDouble(), 'g', 17);
    else if (v.isBool())
        text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    text = text.trimmed();
    if (text.compare(QStringLiteral("null"), Qt::CaseInsensitive) == 0 || text == QStringLiteral("-"))
        return {};
    return text;
}

bool cnrcStatusIsRadiated(const QString& status)
{
    const QString s = foldCnrcText(status);
    return s.contains(QStringLiteral("RAD")) && !s.contains(QStringLiteral("NONRAD"));
}

bool cnrcStatusIsActive(const QString& status)
{
    const QString s = foldCnrcText(status);
    if (s.isEmpty())
        return false;
    for (const char* refusing : {"NONCONFORM", "PASCONFORM", "NONACTIF", "INACTIF", "CESS", "SUSPEND"})
        if (s.contains(QLatin1String(refusing)))
            return false;
    if (cnrcStatusIsRadiated(status))
        return false;
    return s.contains(QStringLiteral("CONFORM")) || s.contains(QStringLiteral("ACTIF")) ||
           s.contains(QStringLiteral("ACTIV"));
}

// ------------------------------------------------------------------ control

CustomerRegisterControl::CustomerRegisterControl(TDM& dm, UserInteraction& ui, RegisterPortal& portal)
    : m_dm(dm), m_ui(ui), m_portal(portal)
{
}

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
    if (!d.isNull() && d.toDate().isValid())
        out.stored = d.toDate();
    return out;
}

CustomerRegisterControl::Verdict CustomerRegisterControl::check(qint64 customerId)
{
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
    q.close();
    const QString quotedName = QLatin1Char('"') + name + QLatin1Char('"');
    if (rc.isEmpty())
        return {
            false,
            QStringLiteral("Controle CNRC obligatoire: le client %1 n'a pas de numero RC.").arg(quotedName)};
    const QString party = quotedName + QStringLiteral(" RC ") + rc;

    RegisterSearchResult result;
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

    const QString status = firstNonEmpty({textAt(root, {"normalized", "entity", "status"}),
                                          textAt(root, {"normalized", "registration", "status"}),
                                          textAt(root, {"search_result", "etat"})});
    const QString radiation = firstNonEmpty({textAt(root, {"normalized", "registration", "radiation_date"}),
                                             textAt(root, {"search_result", "date_radiation"})});
    if (!cnrcStatusIsActive(status)) {
        QStringList lines;
        if (status.isEmpty()) {
            lines << QStringLiteral("Controle CNRC obligatoire: statut CNRC introuvable pour le client %1.")
                         .arg(party);
        } else {
            lines << QStringLiteral("Controle CNRC obligatoire: client %1 non conforme sur CNRC.").arg(party)
                  << QStringLiteral("Statut CNRC: ") + status;
        }
        if (cnrcStatusIsRadiated(status))
            lines << (radiation.isEmpty() ? QStringLiteral("Date radiation non trouvee")
                                          : QStringLiteral("Date radiation: ") + radiation);
        return {false, join(lines)};
    }

    const QString modification =
        firstNonEmpty({textAt(root, {"detail", "informations_inscription", "date_modification"}),
                       textAt(root, {"normalized", "registration", "modification_date"})});
    bool modified = !modification.isEmpty();
    if (auto detailObject = jsonChildObject(root, QStringLiteral("detail")))
        if (auto changes = jsonChildArray(*detailObject, QStringLiteral("modifications")))
            modified = modified || !changes->isEmpty();
    if (!modified)
        return {};
    const ModificationDate local = readModificationDate(customerId);
    if (!local.columnExists)
        return {};
    const std::optional<QDate> registerDate = parseCnrcDate(modification);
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
    const Verdict v = check(customerId);
    if (v.passed)
        return true;
    return m_ui.confirm(v.message + kCrLf + kCrLf + QStringLiteral("Continuer quand meme ?"));
}

bool CustomerRegisterControl::control(qint64 customerId)
{
    if (customerId > 0 && customerId == m_lastAccepted)
        return true;
    const bool passed = confirm(customerId);
    m_lastAccepted = passed && customerId > 0 ? customerId : -1;
    return passed;
}

} // namespace vorta::sales
