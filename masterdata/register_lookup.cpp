/*
 * Searches the register portal by number and brings its JSON answer into a client row or a company
 * file. A single look-up loads the settings, searches, lets the user tick the proposed field
 * changes and writes them; for a client it then stores the activities, the modifications and the
 * last modification date in that order. The bulk update skips the field proposals and runs just
 * those storing steps, row after row. All writes go through the dataset's own transaction, and the
 * storing steps need a row that already has its ID_CLIENT.
 */
#include "masterdata/register_lookup.h"

#include "core/dataset/dataset.h"
#include "core/db/database.h"
#include "core/money/format.h"
#include "core/money/money.h"
#include "masterdata/cnrc_text.h"
#include "masterdata/third_parties.h"
#include "registry/cnrc_settings.h"
#include "registry/portal_client.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace vorta::masterdata {

using registry::cnrcMemberText;
using registry::failureText;
using registry::firstNonEmpty;
using registry::foldCnrcText;
using registry::jsonChildObject;
using registry::parseCnrcDate;
using registry::rcThirdPartyForm;
using registry::wilayaCodeFromRc;
using registry::wilayaNameFromCode;

namespace {

// A field change offered to the user, with the value already cut to the field's size. The position
// in the vector matters: it is what ties a proposal to its line, and so to its tick, in the check
// list.
struct Proposal
{
    QString column;
    QString value;
};

QString crlf()
{
    return QStringLiteral("\r\n");
}

// Trims after cutting, since the cut itself can leave a space at the end: "AB CD" in a field of
// size 3 becomes "AB " and then "AB". A size of 0 or less means no limit.
QString cut(const data::Field& f, const QString& v)
{
    return (f.size() > 0 ? v.left(f.size()) : v).trimmed();
}

// The parts of the answer every reading starts from.
struct Answer
{
    QJsonObject root, normalized, entity, registration, primary, location, search, detail;
    explicit Answer(const QJsonObject& r) : root(r)
    {
        // Has to be set first, as the next four objects are read out of it.
        normalized = jsonChildObject(r, QStringLiteral("normalized"));
        entity = jsonChildObject(normalized, QStringLiteral("entity"));
        registration = jsonChildObject(normalized, QStringLiteral("registration"));
        primary = jsonChildObject(normalized, QStringLiteral("primary_address"));
        location = jsonChildObject(normalized, QStringLiteral("commercial_location"));
        search = jsonChildObject(r, QStringLiteral("search_result"));
        detail = jsonChildObject(r, QStringLiteral("detail"));
    }
    // The normalized entity is preferred to the raw search result, and whichever is found is
    // brought to the form used for third parties.
    QString rc() const
    {
        return rcThirdPartyForm(firstNonEmpty({cnrcMemberText(entity, QStringLiteral("detail_key")),
                                               cnrcMemberText(search, QStringLiteral("cle_detail"))}));
    }
    QString name() const
    {
        return firstNonEmpty({cnrcMemberText(entity, QStringLiteral("display_name")),
                              cnrcMemberText(entity, QStringLiteral("legal_name")),
                              cnrcMemberText(entity, QStringLiteral("trade_name"))});
    }
    // Looks in the primary address first, while address() and postalCode() look in the commercial
    // location first.
    QString email() const
    {
        return firstNonEmpty({cnrcMemberText(primary, QStringLiteral("email")),
                              cnrcMemberText(location, QStringLiteral("email"))});
    }
    QString address() const
    {
        return firstNonEmpty({cnrcMemberText(location, QStringLiteral("address")),
                              cnrcMemberText(primary, QStringLiteral("address"))});
    }
    QString postalCode() const
    {
        return firstNonEmpty({cnrcMemberText(location, QStringLiteral("postal_code")),
                              cnrcMemberText(primary, QStringLiteral("postal_code"))});
    }
};

// The address with the commune, then the wilaya, appended unless it already names them.
QString withPlace(QString address, const QString& commune, const QString& wilaya)
{
    // The commune goes first, so the wilaya is tested against an address that may already hold it.
    // An empty address with commune "Hydra" and wilaya "Alger" gives "Hydra", then "Hydra, Alger";
    // if both are "Blida", the name appears once. The test looks for the folded name anywhere in
    // the folded address.
    for (const QString& part : {commune, wilaya}) {
        if (part.isEmpty() || foldCnrcText(address).contains(foldCnrcText(part)))
            continue;
        address = address.trimmed().isEmpty() ? part : address.trimmed() + QStringLiteral(", ") + part;
    }
    return address;
}

// Decides whether an address is nothing more than a place name, so that applyCnrcToClient may take
// it as the commune. It leans towards no: a digit, a comma, more than 64 characters or a street
// word is enough to refuse.
bool looksLikeCommune(const QString& address)
{
    const QString t = address.trimmed();
    if (t.isEmpty() || t.size() > 64 || t.contains(QLatin1Char(',')))
        return false;
    for (QChar c : t)
        if (c.isDigit())
            return false;
    const QString f = foldCnrcText(t);
    // The words are searched as parts of the text, not as whole words, so a place name that
    // happens to contain one of them is refused too.
    for (const char* word : {"RUE", "AVENUE", "ROUTE", "CITE", "LOCAL", "LOTISSEMENT", "LOT", "BLOC", "ILOT",
                             "SECTION", "ZONE", "QUARTIER", "RESIDENCE", "COOPERATIVE", "LOGEMENT"})
        if (f.contains(QLatin1String(word)))
            return false;
    return true;
}

// A null field and one holding blanks look the same in the check list: both are shown as "(vide)".
QString oldText(const data::Field& f)
{
    const QString v = f.isNull() ? QString() : f.displayText().trimmed();
    return v.isEmpty() ? QStringLiteral("(vide)") : v;
}

// Some client columns are shown under another name than their own. ADRESSE3 appears as ACTIVITE2
// because applyCnrcToClient stores the second part of the activity text there. The company file
// check list shows the column names unchanged.
QString shownName(const QString& column)
{
    if (column == QLatin1String("REF_RC"))
        return QStringLiteral("NUM_RC");
    if (column == QLatin1String("ADRESSE3"))
        return QStringLiteral("ACTIVITE2");
    return column;
}

QString dateText(QDate d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// The check list of what would change; the ticks left, or empty when the user cancelled.
std::optional<QList<bool>> askWhatToApply(registry::RegisterDialogs& dialogs, const QStringList& lines)
{
    // The callers read the ticks by position, in the order of these lines.
    return dialogs.checkList(QStringLiteral("Informations CNRC a appliquer"),
                             QStringLiteral("Selectionner les champs CNRC a appliquer au client :"), lines);
}

// Upper and lower case count as equal, so a name that differs from the register's in case alone is
// no change. The value is compared as given; callers pass one that cut() has trimmed.
bool differs(const data::Field& f, const QString& value)
{
    return f.asString().trimmed().compare(value, Qt::CaseInsensitive) != 0;
}

// Register errors carry their own message text; for other exceptions what() is read as UTF-8.
QString errorText(const std::exception& e)
{
    if (const auto* r = dynamic_cast<const registry::RegistryError*>(&e))
        return r->message();
    return QString::fromUtf8(e.what());
}

// True for a row that exists in the database and has its key, which the tables linked by id_client
// need. A row being edited passes, a row being inserted does not, even if its ID_CLIENT is already
// filled.
bool rowSaved(const data::Dataset& clients)
{
    const data::Field* id = clients.findField(QStringLiteral("ID_CLIENT"));
    return clients.isActive() && clients.recNo() >= 0 && clients.state() != data::DatasetState::Insert &&
           id && !id->isNull();
}

} // namespace

// Fills the gaps of a client row: text columns are proposed just where they are blank, so what the
// user typed stays. DATE_RC is the exception and is also proposed when it holds another date. The
// outcome is ok when there is nothing to change or nothing is ticked; it is not ok without a
// current row or after a cancel, and the caller then stops.
ApplyOutcome applyCnrcToClient(data::Dataset& clients, const QJsonObject& root,
                               registry::RegisterDialogs& dialogs)
{
    if (!clients.isActive() || clients.recNo() < 0)
        return {false, QStringLiteral("Aucun client actif pour appliquer les donnees CNRC.")};
    const Answer a(root);
    std::vector<Proposal> proposals;
    // Drops a value without notice when the dataset lacks the column, when nothing is left after
    // cutting, or when the field already holds text.
    auto propose = [&](const char* column, const QString& value) {
        const data::Field* f = clients.findField(QLatin1String(column));
        if (!f)
            return;
        const QString v = cut(*f, value);
        if (!v.isEmpty() && (f->isNull() || f->asString().trimmed().isEmpty()))
            proposals.push_back({QLatin1String(column), v});
    };
    const QString rc = a.rc();
    propose("REF_RC", rc);
    propose("DENOMINATION", a.name());
    const QString activityText = cnrcActivityText(root);
    // A long activity text is spread over two columns: of 200 characters, the first 128 go to
    // ACTIVITE and the other 72 to ADRESSE3. Each part is then cut again to the size of its field.
    propose("ACTIVITE", activityText.left(128).trimmed());
    propose("ADRESSE3", activityText.mid(128).trimmed());
    propose("I_F", cnrcMemberText(a.entity, QStringLiteral("nif")));
    propose("NIS", cnrcMemberText(a.entity, QStringLiteral("nis")));
    propose("NIN", cnrcMemberText(a.entity, QStringLiteral("nin")));
    propose("TEL", cnrcMemberText(a.primary, QStringLiteral("telephone")));
    propose("FAX", cnrcMemberText(a.primary, QStringLiteral("fax")));
    propose("EMAIL", a.email());

    // Takes the first of four places in the answer that names a commune and wilaya, then splits it
    // with the help of the wilaya list. Both parts can be completed below, which is why they are
    // not const.
    auto [commune, wilaya] = splitCommuneWilaya(
        firstNonEmpty({cnrcMemberText(a.location, QStringLiteral("commune_wilaya")),
                       cnrcMemberText(a.primary, QStringLiteral("commune_wilaya")),
                       cnrcMemberText(a.search, QStringLiteral("commune_wilaya_inscription")),
                       cnrcMemberText(a.search, QStringLiteral("commune_wilaya"))}),
        wilayaList());
    const QString address = a.address();
    const QString postal = a.postalCode();
    // The wilaya is worked out from the register number first, and from the postal code if that
    // gives nothing: "16000" is looked up as "16".
    if (wilaya.isEmpty())
        wilaya = wilayaNameFromCode(wilayaCodeFromRc(rc));
    if (wilaya.isEmpty() && postal.size() >= 2)
        wilaya = wilayaNameFromCode(postal.left(2));
    // When the address is just a place name, it serves as the commune. With address "Hydra" and
    // wilaya "Alger", the commune becomes "Hydra", and withPlace then adds the wilaya alone
    // because the address already names the commune.
    if (commune.isEmpty() && !wilaya.isEmpty() && looksLikeCommune(address))
        commune = address.trimmed();
    // Both entries are read directly below, so this relies on splitAddressLines giving two lines
    // even for an empty address.
    const QStringList lines = splitAddressLines(withPlace(address, commune, wilaya));
    propose("ADRESSE1", lines[0]);
    propose("ADRESSE2", lines[1]);
    propose("CODE_POSTE", postal);
    propose("COMMUNE", commune);
    propose("WILAYA", wilaya);

    std::optional<QDate> date =
        parseCnrcDate(cnrcMemberText(a.registration, QStringLiteral("registration_date")));
    const data::Field* dateField = clients.findField(QStringLiteral("DATE_RC"));
    // From here on a set date means that the field exists and that its value would change, so the
    // code below can use dateField without testing it again.
    if (!dateField || (date && !dateField->isNull() && dateField->asDate() == *date))
        date.reset();

    // The order of the lines is a contract with the reading of the ticks below: the date if there
    // is one, then the proposals, then the status alert. The alert comes last because its tick is
    // not read, and there it shifts no other line.
    QStringList shown;
    if (date)
        shown << QStringLiteral("DATE_RC: ") + oldText(*dateField) + QStringLiteral(" -> ") + dateText(*date);
    for (const Proposal& p : proposals)
        shown << shownName(p.column) + QStringLiteral(": ") + oldText(clients.field(p.column)) +
                     QStringLiteral(" -> ") + p.value;
    const QString alert = cnrcStatusAlert(root);
    if (!alert.isEmpty())
        shown << alert;
    // An alert alone is enough to open the check list, so the user sees it even when no field
    // would change.
    if (shown.isEmpty())
        return {true, {}};
    const auto ticks = askWhatToApply(dialogs, shown);
    if (!ticks)
        return {false, QStringLiteral("Application CNRC annulee.")};
    int line = 0;
    // The counter moves on just when the date has a line, because && skips line++ otherwise. With
    // a date, tick 0 is the date and the proposals start at 1; without one they start at 0.
    // value() gives false past the end, so a missing tick counts as not ticked.
    const bool keepDate = date && ticks->value(line++);
    std::vector<Proposal> kept;
    for (const Proposal& p : proposals)
        if (ticks->value(line++))
            kept.push_back(p);
    if (!keepDate && kept.empty())
        return {true, {}};
    // A row the user is already editing is taken as it is; his pending changes are then posted
    // together with the register's values.
    if (!clients.isEditing())
        clients.edit();
    if (keepDate)
        clients.field(QStringLiteral("DATE_RC")).setValue(*date);
    for (const Proposal& p : kept)
        if (differs(clients.field(p.column), p.value))
            clients.field(p.column).setValue(p.value);
    clients.post();
    // Commits the change while keeping the transaction open for further work on the dataset.
    clients.transaction().commitRetaining();
    return {true, {}};
}

// Brings a company file in line with the register: unlike the client version, it also proposes to
// replace values that differ. It accepts a row still being inserted, which may not have a record
// number yet. The outcome has the same meaning as for a client.
ApplyOutcome applyCnrcToDossier(data::Dataset& dossiers, const QJsonObject& root,
                                registry::RegisterDialogs& dialogs)
{
    if (!dossiers.isActive() || (dossiers.recNo() < 0 && dossiers.state() != data::DatasetState::Insert))
        return {false, QStringLiteral("Aucun dossier actif pour appliquer les donnees CNRC.")};
    const Answer a(root);
    std::vector<Proposal> proposals;
    // An empty answer is not proposed, so a value missing from the register cannot blank out a
    // stored one.
    auto propose = [&](const char* column, const QString& value) {
        const data::Field* f = dossiers.findField(QLatin1String(column));
        if (!f)
            return;
        const QString v = cut(*f, value);
        if (!v.isEmpty() && differs(*f, v))
            proposals.push_back({QLatin1String(column), v});
    };
    propose("R_C", a.rc());
    propose("DENOMINATION", a.name());
    // The whole activity text goes to one column here, cut to the size of the field.
    propose("ACTIVITE", cnrcActivityText(root));
    propose("I_F", cnrcMemberText(a.entity, QStringLiteral("nif")));
    propose("NIS", cnrcMemberText(a.entity, QStringLiteral("nis")));
    propose("TEL", cnrcMemberText(a.primary, QStringLiteral("telephone")));
    propose("FAX", cnrcMemberText(a.primary, QStringLiteral("fax")));
    propose("MAIL", a.email());
    // Commune and wilaya come from the two address blocks alone; they are not completed from the
    // register number or the postal code as for a client.
    const auto [commune, wilaya] =
        splitCompanyPlace(firstNonEmpty({cnrcMemberText(a.location, QStringLiteral("commune_wilaya")),
                                         cnrcMemberText(a.primary, QStringLiteral("commune_wilaya"))}));
    propose("ADRESSE", withPlace(a.address(), commune, wilaya));
    propose("CODE_POSTAL", a.postalCode());
    propose("COMMUNE", commune);
    propose("WILAYA", wilaya);

    std::optional<Money> capital;
    const data::Field* capitalField = dossiers.findField(QStringLiteral("CAPITAL"));
    if (const auto amount = readCnrcAmount(cnrcMemberText(a.entity, QStringLiteral("capital")));
        amount && capitalField) {
        // The amounts are compared as Money and not as text, so a different way of writing the
        // same amount is no change. An empty field gets the proposal even when the register gives
        // zero.
        const Money m = Money::fromDouble(*amount);
        if (capitalField->isNull() || moneyFromVariant(capitalField->value()) != m)
            capital = m;
    }
    std::optional<QDate> date =
        parseCnrcDate(cnrcMemberText(a.registration, QStringLiteral("registration_date")));
    const data::Field* dateField = dossiers.findField(QStringLiteral("DATE_RC"));
    if (!dateField || (date && !dateField->isNull() && dateField->asDate() == *date))
        date.reset();

    // Same contract as for a client, with one more line in front: capital, date, proposals, alert.
    // The ticks below are read in this order.
    QStringList shown;
    if (capital)
        shown << QStringLiteral("CAPITAL: ") + oldText(*capitalField) + QStringLiteral(" -> ") +
                     formatNumber(*capital, QStringLiteral("0.00"));
    if (date)
        shown << QStringLiteral("DATE_RC: ") + oldText(*dateField) + QStringLiteral(" -> ") + dateText(*date);
    for (const Proposal& p : proposals)
        shown << p.column + QStringLiteral(": ") + oldText(dossiers.field(p.column)) +
                     QStringLiteral(" -> ") + p.value;
    const QString alert = cnrcStatusAlert(root);
    if (!alert.isEmpty())
        shown << alert;
    if (shown.isEmpty())
        return {true, {}};
    const auto ticks = askWhatToApply(dialogs, shown);
    if (!ticks)
        return {false, QStringLiteral("Application CNRC annulee.")};
    int line = 0;
    // Each counter step depends on its line being shown. Without a capital but with a date, the
    // date reads tick 0 and the proposals start at 1; with both, they start at 2.
    const bool keepCapital = capital && ticks->value(line++);
    const bool keepDate = date && ticks->value(line++);
    std::vector<Proposal> kept;
    for (const Proposal& p : proposals)
        if (ticks->value(line++))
            kept.push_back(p);
    if (!keepCapital && !keepDate && kept.empty())
        return {true, {}};
    // Noted before the fields are written, as it decides at the end whether the row is saved here.
    const bool inserting = dossiers.state() == data::DatasetState::Insert;
    if (!dossiers.isEditing())
        dossiers.edit();
    if (keepDate)
        dossiers.field(QStringLiteral("DATE_RC")).setValue(*date);
    if (keepCapital)
        dossiers.field(QStringLiteral("CAPITAL")).set(*capital);
    for (const Proposal& p : kept)
        dossiers.field(p.column).setValue(p.value);
    // A new company file is filled in but neither posted nor committed: it stays in insert state,
    // and saving it is left to the user. An existing one is saved at once.
    if (!inserting) {
        dossiers.post();
        dossiers.transaction().commitRetaining();
    }
    return {true, {}};
}

// Adds the activities of the answer to the client's links and marks the main one. Links missing
// from the answer are kept, but lose their main mark. An answer without activities changes
// nothing, since the method leaves before the first update.
void linkCnrcActivities(data::Dataset& clients, const QJsonObject& root)
{
    const QJsonArray activities =
        jsonChildObject(root, QStringLiteral("normalized")).value(QStringLiteral("activities")).toArray();
    if (!rowSaved(clients) || activities.isEmpty())
        return;
    db::Transaction& tr = clients.transaction();
    const QVariant id = clients.field(QStringLiteral("ID_CLIENT")).value();
    // The mark is cleared on all links first, so that an earlier main activity does not stay
    // marked next to the new one.
    db::executeSql(tr,
                   QStringLiteral("update clients_activites set principale = 0 where id_client = :id_client"),
                   {{QStringLiteral("id_client"), id}});
    // Codes are compared in capitals; of a repeated code the first occurrence counts. Without
    // this, a repeat of the first code further down would set its main mark back to 0.
    QSet<QString> seen;
    for (int i = 0; i < activities.size(); ++i) {
        const QString code = cnrcMemberText(activities[i].toObject(), QStringLiteral("code"));
        if (code.isEmpty() || seen.contains(code.toUpper()))
            continue;
        seen.insert(code.toUpper());
        const QVariant activity =
            db::selectValue(tr, QStringLiteral("select id from activites where code = :code"),
                            {{QStringLiteral("code"), code}});
        // A code unknown to activites is passed over; no activity is created from the answer.
        if (activity.isNull() || !activity.isValid())
            continue;
        // Main goes with position 0 of the answer, not with the first code that could be linked:
        // for codes A, B, C, A gets 1 and the others 0.
        const int main = i == 0 ? 1 : 0;
        const QVariant link =
            db::selectValue(tr,
                            QStringLiteral("select id from clients_activites where id_client = :id_client "
                                           "and id_activite = :id_activite"),
                            {{QStringLiteral("id_client"), id}, {QStringLiteral("id_activite"), activity}});
        // An existing link is updated rather than inserted again, so repeating the look-up does
        // not double the client's activities.
        if (link.isValid() && !link.isNull())
            db::executeSql(
                tr, QStringLiteral("update clients_activites set principale = :principale where id = :id"),
                {{QStringLiteral("principale"), main}, {QStringLiteral("id"), link}});
        else
            db::executeSql(
                tr,
                QStringLiteral("insert into clients_activites (id_client, id_activite, principale) values "
                               "(:id_client, :id_activite, :principale)"),
                {{QStringLiteral("id_client"), id},
                 {QStringLiteral("id_activite"), activity},
                 {QStringLiteral("principale"), main}});
    }
    // One commit at the end covers the clearing and the new marks together.
    tr.commitRetaining();
}

// Replaces the client's whole list of modifications, in contrast to the activities, which are
// merged. The delete runs before the answer is read, so an answer without modifications leaves the
// client with none.
void linkCnrcModifications(data::Dataset& clients, const QJsonObject& root)
{
    if (!rowSaved(clients))
        return;
    db::Transaction& tr = clients.transaction();
    const QVariant id = clients.field(QStringLiteral("ID_CLIENT")).value();
    db::executeSql(tr, QStringLiteral("delete from clients_modifications where id_client = :id_client"),
                   {{QStringLiteral("id_client"), id}});
    const QJsonArray mods =
        jsonChildObject(root, QStringLiteral("detail")).value(QStringLiteral("modifications")).toArray();
    for (int i = 0; i < mods.size(); ++i) {
        const QJsonObject m = mods[i].toObject();
        bool ok = false;
        // The answer's own index gives the order; if it is missing or not a number, the position
        // counts from 1, so the third entry gets 3.
        int order = cnrcMemberText(m, QStringLiteral("index")).toInt(&ok);
        if (!ok)
            order = i + 1;
        const QString date = cnrcMemberText(m, QStringLiteral("date_modification"));
        const QString reason = cnrcMemberText(m, QStringLiteral("motif_modification"));
        // An entry with either a date or a reason is worth keeping; one with neither is passed
        // over.
        if (date.isEmpty() && reason.isEmpty())
            continue;
        const auto parsed = parseCnrcDate(date);
        // A date that cannot be read is stored as NULL, so the reason is not lost with it;
        // showModifications shows such a date as an empty cell. The reason is cut to 250
        // characters.
        db::executeSql(
            tr,
            QStringLiteral(
                "insert into clients_modifications   (id, id_client, idx_ordre, date_modification, "
                "motif, imported_at) values   (next value for gen_clients_modifications_id,    "
                ":id_client, :idx, :dt, :motif, current_timestamp)"),
            {{QStringLiteral("id_client"), id},
             {QStringLiteral("idx"), order},
             {QStringLiteral("dt"), parsed ? QVariant(*parsed) : QVariant()},
             {QStringLiteral("motif"), reason.left(250)}});
    }
    tr.commitRetaining();
}

// The detailed record comes before the normalized one. The text is returned as it stands, and both
// users of it pass it to parseCnrcDate.
QString cnrcLastModificationDate(const QJsonObject& root)
{
    const QString fromDetail = cnrcMemberText(jsonChildObject(jsonChildObject(root, QStringLiteral("detail")),
                                                              QStringLiteral("informations_inscription")),
                                              QStringLiteral("date_modification"));
    if (!fromDetail.isEmpty())
        return fromDetail;
    return cnrcMemberText(
        jsonChildObject(jsonChildObject(root, QStringLiteral("normalized")), QStringLiteral("registration")),
        QStringLiteral("modification_date"));
}

namespace {

// The portal settings, with the settings screen offered once when they are missing.
registry::CnrcSettingsLoad loadSettings(const RegisterLookupEnv& env)
{
    // Kept as a lambda because it can run twice. A register error becomes a result that is not ok
    // and carries the message, so that it leads to the settings screen in the same way as missing
    // settings.
    auto load = [&] {
        try {
            const registry::PasswordProtector protector(env.keyFile);
            return registry::loadCnrcSettings(env.list, env.listTr, registry::defaultLoginUrl(), protector);
        } catch (const registry::RegistryError& e) {
            registry::CnrcSettingsLoad failed;
            failed.message = e.message();
            return failed;
        }
    };
    registry::CnrcSettingsLoad r = load();
    // Without dialogs there is no screen to offer, and the failure goes straight back to the
    // caller.
    if (r.ok || !env.dialogs)
        return r;
    env.dialogs->portalSettings();
    // The second result is final, ok or not: a user who closes the screen without filling it in is
    // not asked again.
    return load();
}

// The caller owns the client. A single look-up makes one for its search, the bulk update makes one
// for the whole run.
std::unique_ptr<registry::PortalClient> makeClient(const RegisterLookupEnv& env,
                                                   const registry::CnrcSettings& s)
{
    auto client = std::make_unique<registry::PortalClient>(s.order);
    client->http().setCaFile(env.caFile);
    client->debugDirectory = env.programFolder;
    client->saveDebugFiles = false;
    return client;
}

// Ties the busy sign to a scope: the destructor switches it off on each way out, whether by return
// or by exception. A null pointer is allowed and does nothing.
struct Busy
{
    registry::RegisterDialogs* d;
    explicit Busy(registry::RegisterDialogs* dialogs) : d(dialogs)
    {
        if (d)
            d->busy(true);
    }
    ~Busy()
    {
        if (d)
            d->busy(false);
    }
};

} // namespace

void PortalRegisterClient::lookUp(data::Dataset& clients, const QString& registerNumber)
{
    lookUpRow(clients, registerNumber, false);
}

void PortalRegisterClient::lookUpCompanyFile(data::Dataset& dossiers, const QString& registerNumber)
{
    lookUpRow(dossiers, registerNumber, true);
}

// Common path of both look-ups; companyFile chooses the apply function and whether the client
// tables are updated. Failures up to and including the apply step are told to the user and end the
// look-up, so the steps after it run on a saved answer and not on a cancelled one. m_env.ui must
// be set, and m_env.dialogs too once the portal has answered.
void PortalRegisterClient::lookUpRow(data::Dataset& rows, const QString& registerNumber, bool companyFile)
{
    UserInteraction& ui = *m_env.ui;
    const QString rc = registerNumber.trimmed();
    if (rc.isEmpty()) {
        ui.inform(failureText(QStringLiteral("Saisir le RC avant la recherche CNRC.")));
        return;
    }
    const registry::CnrcSettingsLoad settings = loadSettings(m_env);
    if (!settings.ok) {
        ui.inform(failureText(settings.message));
        return;
    }
    // Declared outside the try block so that the busy sign is off again before the check list
    // opens.
    QJsonObject root;
    try {
        Busy busy(m_env.dialogs);
        const auto client = makeClient(m_env, settings.settings);
        const registry::PortalSearchResult r = client->searchByRc(
            settings.settings.loginUrl, settings.settings.user, settings.settings.password, rc);
        // The portal's own message is preferred; the fixed text steps in when it is blank.
        if (!r.success) {
            ui.inform(failureText(r.noResultMessage.trimmed().isEmpty()
                                      ? QStringLiteral("Aucun resultat CNRC pour ce RC.")
                                      : r.noResultMessage));
            return;
        }
        if (r.jsonText.trimmed().isEmpty()) {
            ui.inform(failureText(
                r.noResultMessage.trimmed().isEmpty()
                    ? QStringLiteral("Recherche CNRC terminee, mais aucun resultat exploitable pour ce RC.")
                    : r.noResultMessage));
            return;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(r.jsonText.toUtf8());
        // Covers text that cannot be parsed as well as valid JSON of another kind, such as an
        // array.
        if (!doc.isObject()) {
            ui.inform(failureText(QStringLiteral("JSON CNRC invalide.")));
            return;
        }
        root = doc.object();
    } catch (const std::exception& e) {
        ui.inform(failureText(QStringLiteral("Erreur recherche CNRC: ") + errorText(e)));
        return;
    }
    try {
        const ApplyOutcome applied = companyFile ? applyCnrcToDossier(rows, root, *m_env.dialogs)
                                                 : applyCnrcToClient(rows, root, *m_env.dialogs);
        // A cancelled check list arrives here and also stops the linking below. Leaving all lines
        // unticked is different: the outcome is ok, and the activities and modifications are still
        // stored.
        if (!applied.ok) {
            ui.inform(failureText(applied.message));
            return;
        }
    } catch (const std::exception& e) {
        ui.inform(failureText(QStringLiteral("Erreur recherche CNRC: ") + errorText(e)));
        return;
    }
    // The steps below write tables that hang on ID_CLIENT, which do not concern a company file.
    if (companyFile)
        return;
    // Each linking step stands alone: a failure ends that step only.
    try {
        linkCnrcActivities(rows, root);
    } catch (const std::exception&) {
    }
    try {
        linkCnrcModifications(rows, root);
    } catch (const std::exception&) {
    }
    try {
        confirmModificationDate(rows, cnrcLastModificationDate(root));
    } catch (const std::exception&) {
    }
}

// Asks before storing the register's last modification date. There is no question when the text
// holds no readable date, when the row is not saved or when the same date is already stored.
void PortalRegisterClient::confirmModificationDate(data::Dataset& clients, const QString& text)
{
    const auto date = parseCnrcDate(text);
    if (text.trimmed().isEmpty() || !rowSaved(clients) || !date)
        return;
    db::Transaction& tr = clients.transaction();
    const QVariant id = clients.field(QStringLiteral("ID_CLIENT")).value();
    // Compared with the value in the database, not with the dataset's row.
    const QVariant stored = db::selectValue(
        tr, QStringLiteral("select date_derniere_modif_cnrc from clients where id_client = :id_client"),
        {{QStringLiteral("id_client"), id}});
    const bool hasStored = stored.isValid() && !stored.isNull();
    if (hasStored && stored.toDate() == *date)
        return;
    // The question shows both dates when one would be replaced, and the new one alone when none is
    // stored yet.
    const QString question =
        hasStored ? QStringLiteral("Date derniere modification CNRC : ") + dateText(stored.toDate()) +
                        crlf() + QStringLiteral("Nouvelle date detectee : ") + dateText(*date) + crlf() +
                        QStringLiteral("Mettre a jour la fiche client ?")
                  : QStringLiteral("Nouvelle date de derniere modification CNRC : ") + dateText(*date) +
                        crlf() + QStringLiteral("Enregistrer cette date dans la fiche client ?");
    if (!m_env.ui->confirm(question))
        return;
    db::executeSql(
        tr, QStringLiteral("update clients set date_derniere_modif_cnrc = :dt where id_client = :id_client"),
        {{QStringLiteral("dt"), *date}, {QStringLiteral("id_client"), id}});
    tr.commitRetaining();
    // The row shows what is stored now, so that a later save does not write the old date back.
    clients.refresh();
}

// Runs through the whole list and refreshes activities, modifications and last modification date.
// No other client field is touched and no question is asked per row: the one confirmation at the
// start covers all of them, including the dates. A failing row goes into the report and the run
// goes on.
void PortalRegisterClient::updateAll(data::Dataset& clients)
{
    UserInteraction& ui = *m_env.ui;
    if (!clients.isActive() || clients.isEmpty()) {
        ui.inform(QStringLiteral("Liste des tiers vide."));
        return;
    }
    // The loop moves from row to row and refreshes them, which does not go together with a row
    // still being edited.
    if (clients.isEditing()) {
        ui.inform(QStringLiteral("Annuler ou enregistrer la fiche en cours avant la mise a jour groupee."));
        return;
    }
    const registry::CnrcSettingsLoad settings = loadSettings(m_env);
    if (!settings.ok) {
        ui.inform(QStringLiteral("Configuration CNRC manquante: ") + settings.message);
        return;
    }
    // Loads the remaining rows first, so that the count in the question and the end of the loop
    // cover the whole list.
    clients.fetchAll();
    const int count = clients.recordCount();
    if (!ui.confirm(QStringLiteral("Lancer la mise a jour groupee des activites et modifications CNRC ?") +
                    crlf() + QStringLiteral("Tiers a parcourir : ") + QString::number(count) + crlf() +
                    QStringLiteral("Les tiers sans REF_RC sont ignores. Le traitement peut etre long.")))
        return;
    db::Transaction& tr = clients.transaction();
    const int remembered = clients.recNo();
    registry::RegisterDialogs& dialogs = *m_env.dialogs;
    // The maximum is kept at 1 or more, so the progress window does not get an empty range.
    dialogs.progressStart(QStringLiteral("Mise a jour CNRC en cours"), std::max(1, count));
    const QDateTime start = m_env.clock ? m_env.clock->now() : QDateTime::currentDateTime();
    // The duration comes from a timer of its own, so that a change of the system clock during a
    // long run does not falsify it; the clock above gives just the start time for the report.
    QElapsedTimer elapsed;
    elapsed.start();
    const auto client = makeClient(m_env, settings.settings);
    int visited = 0, successes = 0, ignored = 0;
    bool stopped = false;
    QStringList errors;
    for (int row = 0; row < count; ++row) {
        // Asked before each row, so a stop lets the search in progress finish and its results be
        // stored. The row not started is not counted as visited.
        if (dialogs.progressStopped()) {
            stopped = true;
            break;
        }
        clients.moveTo(row);
        ++visited;
        const QString code = clients.field(QStringLiteral("CODE")).asString();
        const QString name = clients.field(QStringLiteral("DENOMINATION")).asString();
        dialogs.progressStep(visited, QString::number(visited) + QStringLiteral(" / ") +
                                          QString::number(count) + QStringLiteral("  -  ") + code +
                                          QStringLiteral("  ") + name);
        const QString rc = clients.field(QStringLiteral("REF_RC")).asString().trimmed();
        // Rows without a register number count as visited and ignored. Each visited row ends up as
        // ignored, updated or in error, so the three figures of the summary add up: 10 visited can
        // be 6 updated, 3 ignored and 1 in error.
        if (rc.isEmpty()) {
            ++ignored;
            continue;
        }
        // The order matches the heading of the report: code, name, register number, then the
        // reason added at the place of the failure.
        const QString prefix =
            code + QStringLiteral(" | ") + name + QStringLiteral(" | RC ") + rc + QStringLiteral(" | ");
        // The try block is inside the loop so that one failing row does not end the run.
        try {
            const registry::PortalSearchResult r = client->searchByRc(
                settings.settings.loginUrl, settings.settings.user, settings.settings.password, rc);
            if (!r.success || r.jsonText.trimmed().isEmpty()) {
                errors << prefix + (r.noResultMessage.trimmed().isEmpty() ? QStringLiteral("aucun resultat")
                                                                          : r.noResultMessage.trimmed());
                continue;
            }
            const QJsonDocument doc = QJsonDocument::fromJson(r.jsonText.toUtf8());
            if (!doc.isObject()) {
                errors << prefix + QStringLiteral("JSON CNRC invalide");
                continue;
            }
            const QJsonObject root = doc.object();
            linkCnrcActivities(clients, root);
            linkCnrcModifications(clients, root);
            // An answer without a modification date says nothing about it: the stored one stays.
            if (const auto date = parseCnrcDate(cnrcLastModificationDate(root)))
                db::executeSql(
                    tr,
                    QStringLiteral(
                        "update clients set date_derniere_modif_cnrc = :dt where id_client = :id_client"),
                    {{QStringLiteral("dt"), *date},
                     {QStringLiteral("id_client"), clients.field(QStringLiteral("ID_CLIENT")).value()}});
            // The two linking calls commit their own work; this commit is for the date.
            tr.commitRetaining();
            // Brings the date just written by SQL into the dataset's row, as
            // confirmModificationDate does.
            clients.refresh();
            ++successes;
        } catch (const std::exception& e) {
            errors << prefix + QStringLiteral("exception : ") + errorText(e);
        }
    }
    // Returns to the row the user was on, unless there was none or the list has become too short.
    if (remembered >= 0 && remembered < clients.recordCount())
        clients.moveTo(remembered);
    dialogs.progressEnd();
    // Whole seconds, then laid on midnight to be written as hours, minutes and seconds: 3725000 ms
    // gives 3725 s and "01:02:05".
    const qint64 seconds = elapsed.elapsed() / 1000;
    QString summary =
        QStringLiteral("Mise a jour CNRC du ") + start.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) +
        crlf() + QStringLiteral("Duree : ") +
        QTime(0, 0).addSecs(int(seconds)).toString(QStringLiteral("hh:mm:ss")) + crlf() +
        QStringLiteral("Tiers parcourus : ") + QString::number(visited) + QStringLiteral(" / ") +
        QString::number(count) + crlf() + QStringLiteral("Mis a jour avec succes : ") +
        QString::number(successes) + crlf() + QStringLiteral("Ignores (REF_RC vide) : ") +
        QString::number(ignored) + crlf() + QStringLiteral("En erreur : ") + QString::number(errors.size());
    if (stopped)
        summary += crlf() + QStringLiteral("** Traitement INTERROMPU par l'utilisateur a ") +
                   QString::number(visited) + QStringLiteral(" / ") + QString::number(count) +
                   QStringLiteral(" **");
    // Without errors a simple message is enough; otherwise the summary heads a report with one
    // line per failed row.
    if (errors.isEmpty()) {
        ui.inform(summary);
        return;
    }
    dialogs.report(QStringLiteral("Rapport - Mise a jour CNRC"),
                   summary + crlf() + crlf() +
                       QStringLiteral("Tiers en erreur (Code | Denomination | RC | Motif) :") + crlf() +
                       QString(100, QLatin1Char('-')) + crlf() + errors.join(crlf()));
}

// Tells "no client selected" apart from "client not saved yet" and shows the message itself, so a
// caller that gets false has just to return. The text passed in is read as UTF-8.
bool PortalRegisterClient::savedRowOrSay(data::Dataset& clients, const char* notSavedMessage)
{
    if (!clients.isActive() || clients.recNo() < 0) {
        m_env.ui->inform(QStringLiteral("Aucun client selectionne."));
        return false;
    }
    if (!rowSaved(clients)) {
        m_env.ui->inform(QString::fromUtf8(notSavedMessage));
        return false;
    }
    return true;
}

void PortalRegisterClient::showActivities(data::Dataset& clients)
{
    if (!savedRowOrSay(clients, "Enregistrer le client avant d'afficher ses activites."))
        return;
    try {
        db::Query q(
            clients.transaction(),
            QStringLiteral("select a.code, a.activite, ca.principale from clients_activites ca inner join "
                           "activites a on a.id = ca.id_activite where ca.id_client = :id_client order by "
                           "ca.principale desc, a.code, a.activite"));
        q.bind(QStringLiteral("id_client"), clients.field(QStringLiteral("ID_CLIENT")).value());
        q.open();
        QList<QStringList> rows;
        // The query gives code, activity and main mark; the mark is moved to the front and written
        // as Oui or Non to match the headings below. The sorting puts the main activity first.
        while (q.next())
            rows << QStringList{q.value(2).toInt() == 1 ? QStringLiteral("Oui") : QStringLiteral("Non"),
                                q.value(0).toString(), q.value(1).toString().trimmed()};
        if (rows.isEmpty()) {
            m_env.ui->inform(QStringLiteral("Aucune activite associee a ce client."));
            return;
        }
        m_env.dialogs->table(
            QStringLiteral("Activites associees au client"),
            QStringLiteral("Client : ") + clients.field(QStringLiteral("DENOMINATION")).asString(),
            {QStringLiteral("Principale"), QStringLiteral("Code"), QStringLiteral("Activite")}, rows);
    } catch (const std::exception& e) {
        m_env.ui->inform(QStringLiteral("Erreur affichage activites client: ") + errorText(e));
    }
}

void PortalRegisterClient::showModifications(data::Dataset& clients)
{
    if (!savedRowOrSay(clients, "Enregistrer le client avant d'afficher ses modifications."))
        return;
    try {
        db::Query q(
            clients.transaction(),
            QStringLiteral("select idx_ordre, date_modification, motif from clients_modifications where "
                           "id_client = :id_client order by date_modification desc, idx_ordre"));
        q.bind(QStringLiteral("id_client"), clients.field(QStringLiteral("ID_CLIENT")).value());
        q.open();
        QList<QStringList> rows;
        while (q.next())
            rows << QStringList{q.value(0).toString(),
                                q.isNull(1) ? QString() : dateText(q.value(1).toDate()),
                                q.value(2).toString()};
        if (rows.isEmpty()) {
            m_env.ui->inform(QStringLiteral("Aucune modification CNRC enregistree pour ce client."));
            return;
        }
        m_env.dialogs->table(
            QStringLiteral("Modifications CNRC du client"),
            QStringLiteral("Client : ") + clients.field(QStringLiteral("DENOMINATION")).asString(),
            {QString::fromUtf8("N° ordre"), QStringLiteral("Date"), QStringLiteral("Motif")}, rows);
    } catch (const std::exception& e) {
        m_env.ui->inform(QStringLiteral("Erreur affichage modifications client: ") + errorText(e));
    }
}

// Needs no client row: the number is handed to the dialog as it was given.
void PortalRegisterClient::checkTaxNumber(const QString& nif)
{
    m_env.dialogs->taxNumberCheck(nif);
}

} // namespace vorta::masterdata
