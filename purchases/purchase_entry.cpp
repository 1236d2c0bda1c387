/*
 * Drives the typing of a purchase or a supplier credit note on the shared ENTET_ENTREES and
 * ENTREES datasets. Checks run as boxes are left and return a CheckResult that names the box to go
 * back to. A finished line goes through postLine, where the credit-note stock guard can hold it
 * back, and the header totals are then summed by SQL from the stored lines, so posting has to come
 * before totalling. The header's charges are shared out by several routes that differ in their
 * divisor and in the lines they reach. Saving lists ordered steps for the document save, starting
 * with gridExit.
 */
#include "purchases/purchase_entry.h"

#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/rules/amounts.h"
#include "core/rules/payment_mode.h"
#include "core/rules/stamp_duty.h"
#include "core/stock/stock_guard.h"
#include "documents/document_data.h"
#include "documents/document_save.h"
#include "documents/fiscal_year.h"
#include "documents/recovery_period.h"
#include "purchases/purchase_schema.h"
#include "purchases/recost.h"
#include "purchases/rules/purchase_rules.h"
#include "registry/rc_number.h"
#include "sales/register_control.h"
#include "stock/other_movement_common.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vorta::purchases {

using data::Dataset;
using data::Field;
using documents::currentValue;
using documents::hasCurrentRow;
using namespace purchase_texts;

namespace {

// The message constants are narrow literals with accented letters, so they are decoded as UTF-8
// here before they reach the user.
QString text(const char* t)
{
    return QString::fromUtf8(t);
}

// The supplier's register check: empty when accepted, else the message to confirm.
QString registerRefusal(TDM& dm, sales::RegisterPortal* portal, const QVariant& supplier)
{
    // Tested before the supplier itself, so without a portal or its loaded settings even a null
    // supplier comes back as accepted.
    if (!portal || !portal->settingsLoaded())
        return {};
    if (supplier.isNull())
        return QStringLiteral("Controle CNRC obligatoire: selectionner un fournisseur.");
    db::Query q(dm.TR_VORTA,
                QStringLiteral("SELECT REF_RC, DENOMINATION FROM CLIENTS WHERE ID_CLIENT = :ID"));
    q.bind(QStringLiteral("ID"), supplier);
    q.open();
    if (!q.next())
        return QStringLiteral("Controle CNRC obligatoire: fournisseur selectionne introuvable dans la base.");
    const QString rc = q.fieldValue(QStringLiteral("REF_RC")).toString().trimmed();
    const QString name = q.fieldValue(QStringLiteral("DENOMINATION")).toString().trimmed();
    // The number was trimmed above, so one made of blanks counts as missing too. The portal is not
    // searched in that case.
    if (rc.isEmpty())
        return QStringLiteral("Controle CNRC obligatoire: le fournisseur \"%1\" n'a pas de numero RC.")
            .arg(name);
    sales::RegisterSearchResult r;
    // A standard exception from the search becomes a refusal text, so an unreachable portal ends
    // in a question the user can answer and does not break off the exit or the save.
    try {
        r = portal->searchByRc(rc);
    } catch (const std::exception& e) {
        return QStringLiteral("Controle CNRC obligatoire impossible: ") + QString::fromUtf8(e.what());
    }
    // Both values go into one arg call, which fills the two places in a single pass: a name that
    // itself contains "%2" is left as it is. Chained calls would put the number inside the name.
    const QString who = QStringLiteral("\"%1\" RC %2").arg(name, rc);
    if (!r.success) {
        QString m = QStringLiteral("Controle CNRC obligatoire: fournisseur %1 non trouve sur CNRC.").arg(who);
        if (!r.noResultMessage.isEmpty())
            m += QStringLiteral("\r\n") + r.noResultMessage;
        return m;
    }
    // A search may report success and still carry no text. This case is kept apart from unreadable
    // JSON so that the user gets the fitting message.
    if (r.jsonText.trimmed().isEmpty())
        return QStringLiteral(
                   "Controle CNRC obligatoire: resultat CNRC inexploitable pour le fournisseur %1.")
            .arg(who);
    const QJsonDocument json = QJsonDocument::fromJson(r.jsonText.toUtf8());
    // Malformed text gives a null document and an array gives a non-object, so both stop here
    // before any member is read.
    if (!json.isObject())
        return QStringLiteral("Controle CNRC obligatoire: JSON CNRC invalide pour le fournisseur %1.")
            .arg(who);
    const QJsonObject root = json.object();
    const QJsonObject search = registry::jsonChildObject(root, QStringLiteral("search_result"));
    const QJsonObject normalized = registry::jsonChildObject(root, QStringLiteral("normalized"));
    const QJsonObject entity = registry::jsonChildObject(normalized, QStringLiteral("entity"));
    const QJsonObject registration = registry::jsonChildObject(normalized, QStringLiteral("registration"));
    // The status is taken from the first place that has one: the entity, then the registration,
    // then the raw search result. Changing this order changes which status decides when they
    // disagree.
    const QString status =
        registry::firstNonEmpty({registry::cnrcMemberText(entity, QStringLiteral("status")),
                                 registry::cnrcMemberText(registration, QStringLiteral("status")),
                                 registry::cnrcMemberText(search, QStringLiteral("etat"))});
    // The removal date serves only the wording of the message. The verdict rests on the status
    // alone.
    const QString struck =
        registry::firstNonEmpty({registry::cnrcMemberText(registration, QStringLiteral("radiation_date")),
                                 registry::cnrcMemberText(search, QStringLiteral("date_radiation"))});
    if (registry::registerStatusAccepted(status))
        return {};
    // An empty status that was not accepted means the answer held none in the three places read,
    // which is worded differently from a status that was found and turned down.
    QString m =
        status.isEmpty()
            ? QStringLiteral("Controle CNRC obligatoire: statut CNRC introuvable pour le fournisseur %1.")
                  .arg(who)
            : QStringLiteral(
                  "Controle CNRC obligatoire: fournisseur %1 non conforme sur CNRC.\r\nStatut CNRC: %2")
                  .arg(who, status);
    // For a struck-off supplier a further line is added, with the date if either source gave one
    // and otherwise a note that it was not found.
    if (registry::registerStatusRadiated(status))
        m += struck.isEmpty() ? QStringLiteral("\r\nDate radiation non trouvee")
                              : QStringLiteral("\r\nDate radiation: ") + struck;
    return m;
}

} // namespace

// ------------------------------------------------------------------ save

class PurchaseEntry::Save : public documents::DocumentSave
{
public:
    // Runs while the PurchaseEntry is still being constructed, so the reference is only stored
    // here. It is first used when a step runs.
    Save(TDM& dm, UserInteraction& ui, PurchaseEntry& entry)
        : DocumentSave(dm, ui, purchaseSchema()), m_entry(entry)
    {
    }

protected:
    // The order matters: the totals step settles the typed line and sums the lines before the
    // header is numbered, locked and posted. A document that already exists skips the number step
    // and so keeps its number.
    std::vector<Step> steps(int kind, bool inserted) override
    {
        std::vector<Step> s{{QStringLiteral("totals"), [this] { m_entry.gridExit(); }}};
        if (inserted)
            s.push_back(numberStep(kind));
        // The supplier's name is read again from CLIENTS at each save and written into the header,
        // so changing ID_FOURN also replaces the stored DENOMINATION. This has to come before the
        // post step to be stored with the header.
        s.push_back({QStringLiteral("supplier"), [this] {
                         Dataset& h = header();
                         if (!h.isEditing())
                             h.edit();
                         h.field(QStringLiteral("DENOMINATION"))
                             .setValue(db::selectValue(
                                 m_dm.TR_VORTA,
                                 QStringLiteral("SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = :ID"),
                                 {{QStringLiteral("ID"), h.field(QStringLiteral("ID_FOURN")).value()}}));
                     }});
        s.push_back(lockStep());
        s.push_back(postStep());
        return s;
    }
    QString emptyLinesMessage() const override { return text(kNoLines); }

private:
    PurchaseEntry& m_entry;
};

// ------------------------------------------------------------------ entry

PurchaseEntry::PurchaseEntry(TDM& dm, UserInteraction& ui, const Clock& clock, sales::RegisterPortal* portal,
                             bool inserted)
    : m_dm(dm), m_ui(ui), m_clock(clock), m_portal(portal), m_inserted(inserted),
      m_save(std::make_unique<Save>(dm, ui, *this)), m_stay(dm, purchaseSchema(), inserted)
{
}

// Defined here, where Save is a complete type. The header only declares Save, and the unique_ptr
// needs the full class to delete it.
PurchaseEntry::~PurchaseEntry() = default;

int PurchaseEntry::kind() const
{
    return m_dm.ENTET_ENTREES().field(QStringLiteral("NATURE_ENTREE")).asInt();
}

// Nothing remembers an earlier answer: supplierExit and save both come here, so the portal is
// searched again and the user may have to confirm the same supplier twice. saveWithin does not
// ask.
bool PurchaseEntry::supplierRegisterAccepted()
{
    const QString refusal =
        registerRefusal(m_dm, m_portal, m_dm.ENTET_ENTREES().field(QStringLiteral("ID_FOURN")).value());
    if (refusal.isEmpty())
        return true;
    return m_ui.confirm(refusal + QStringLiteral("\r\n\r\nContinuer quand meme ?"));
}

// Checks in rising order of need: a supplier is present, the register accepts it, and a new
// document does not repeat an invoice. The last refusal sends the user to the invoice number, as
// the supplier itself was accepted.
documents::CheckResult PurchaseEntry::supplierExit()
{
    Dataset& h = m_dm.ENTET_ENTREES();
    if (h.field(QStringLiteral("ID_FOURN")).isNull()) {
        m_ui.inform(text(kSupplierRequired));
        return documents::CheckResult::refused(documents::EntryField::Supplier);
    }
    if (!supplierRegisterAccepted())
        return documents::CheckResult::refused(documents::EntryField::Supplier);
    // Only a header being inserted is compared. One being changed is already stored and would find
    // itself. The match is on kind, supplier and number together, so a purchase and a credit note
    // may share a number. While NUM_FACT is still null, the SQL equality matches no row.
    if (h.state() == data::DatasetState::Insert) {
        const QVariant found = db::selectValue(
            m_dm.TR_VORTA,
            QStringLiteral("SELECT FIRST 1 ID_FOURN FROM ENTETE_ENTREES WHERE NATURE_ENTREE = :NATURE_ENTREE "
                           "AND ID_FOURN = :ID_FOURN AND NUM_FACT = :NUM_FACT"),
            {{QStringLiteral("NATURE_ENTREE"), kind()},
             {QStringLiteral("ID_FOURN"), h.field(QStringLiteral("ID_FOURN")).value()},
             {QStringLiteral("NUM_FACT"), h.field(QStringLiteral("NUM_FACT")).value()}});
        if (!found.isNull()) {
            m_ui.inform(text(kInvoiceExists));
            return documents::CheckResult::refused(documents::EntryField::InvoiceNumber);
        }
    }
    return {};
}

documents::CheckResult PurchaseEntry::invoiceNumberExit()
{
    if (m_dm.ENTET_ENTREES().field(QStringLiteral("NUM_FACT")).asString().isEmpty()) {
        m_ui.inform(text(kInvoiceRequired));
        return documents::CheckResult::refused(documents::EntryField::InvoiceNumber);
    }
    return {};
}

documents::CheckResult PurchaseEntry::invoiceDateExit()
{
    Dataset& h = m_dm.ENTET_ENTREES();
    Field& date = h.field(QStringLiteral("DATE_FACT"));
    if (date.isNull()) {
        m_ui.inform(text(kDateRequired));
        return documents::CheckResult::refused(documents::EntryField::InvoiceDate);
    }
    const QDate d = date.asDate();
    // The year check gives its own message and names the date box, so its result is passed on
    // unchanged. The recovery period is filled only for a date that passed.
    if (const documents::CheckResult year = documents::checkFamilyYear(
            m_dm, m_ui, purchaseSchema(), d, documents::EntryField::InvoiceDate, documents::Saying::Inform);
        !year.ok)
        return year;
    if (!h.isEditing())
        h.edit();
    documents::fillRecoveryPeriod(h, d);
    return {};
}

// Called by both save and saveWithin just before the document save, so that the period is stored
// with the header.
void PurchaseEntry::proposeRecoveryPeriod()
{
    // The month leaving the date proposes, for a date that was proposed and never left: without it the
    // G50 would deduct none of the purchase's VAT.
    documents::fillRecoveryPeriodOf(m_dm, purchaseSchema(), m_dm.ENTET_ENTREES(),
                                    QStringLiteral("DATE_FACT"));
}

documents::CheckResult PurchaseEntry::depotExit()
{
    if (m_dm.ENTET_ENTREES().field(QStringLiteral("ID_MAGAZIN")).isNull()) {
        m_ui.inform(text(kDepotRequired));
        return documents::CheckResult::refused(documents::EntryField::Depot);
    }
    return {};
}

// Proposes the row the REGLEMENTS list stands on, but only when no mode is chosen yet. A header
// that has one is not even put into edit state.
void PurchaseEntry::paymentModeEnter()
{
    Dataset& h = m_dm.ENTET_ENTREES();
    Dataset& modes = m_dm.ds(QStringLiteral("REGLEMENTS"));
    if (h.field(QStringLiteral("ID_REGLEMENT")).isNull() && hasCurrentRow(modes)) {
        if (!h.isEditing())
            h.edit();
        h.field(QStringLiteral("ID_REGLEMENT")).setValue(currentValue(modes, QStringLiteral("ID_REGLEMENT")));
    }
}

// Works TIMBRE out again each time the box is left, from the totals as they stand in the header at
// that moment. A missing mode is refused first, so the duty already there is left untouched.
documents::CheckResult PurchaseEntry::paymentModeExit()
{
    Dataset& h = m_dm.ENTET_ENTREES();
    if (h.field(QStringLiteral("ID_REGLEMENT")).isNull()) {
        m_ui.inform(text(kPaymentRequired));
        return documents::CheckResult::refused(documents::EntryField::PaymentMode);
    }
    // A purchase's duty is worked on its goods and their VAT.
    const Money stamp = vorta::rules::StampDuty(m_dm, &m_ui)
                            .ofMode(h.field(QStringLiteral("ID_REGLEMENT")).value(),
                                    h.field(QStringLiteral("TOTAL_TTC")).asMoney(),
                                    h.field(QStringLiteral("TOTAL_HT")).asMoney() +
                                        h.field(QStringLiteral("TOTAL_TVA")).asMoney())
                            .duty;
    if (!h.isEditing())
        h.edit();
    h.field(QStringLiteral("TIMBRE")).set(stamp);
    return {};
}

// The fields are checked before the lines are entered because later work relies on them: the
// credit-note guard reads the depot and the date from the header.
documents::CheckResult PurchaseEntry::gridEnter()
{
    Dataset& h = m_dm.ENTET_ENTREES();
    if (const documents::CheckResult filled =
            documents::checkFilled(m_ui, h,
                                   {{"ID_FOURN", kSupplierRequired, documents::EntryField::Supplier},
                                    {"NUM_FACT", kInvoiceRequired, documents::EntryField::InvoiceNumber},
                                    {"DATE_FACT", kDateRequired, documents::EntryField::InvoiceDate},
                                    {"ID_MAGAZIN", kDepotRequired, documents::EntryField::Depot}},
                                   documents::Saying::Inform);
        !filled.ok)
        return filled;
    documents::enterLines(m_dm.ENTREES());
    return {};
}

documents::CheckResult PurchaseEntry::quantityExit()
{
    Dataset& s = m_dm.ENTREES();
    // There is nothing to guard on a normal purchase, a line not being edited, or a line without
    // article or quantity. These return an accepted result, which lets postLine go on.
    if (kind() != kCreditNote || !s.isEditing() || s.field(QStringLiteral("ID_ARTICLE")).isNull() ||
        s.field(QStringLiteral("QUANTITE")).isNull())
        return {};
    // A credit note's new line carries no entry lot: in a company costed by lot it is then checked
    // against the article's stock in the depot, whatever lot holds it, as a lot with no name holds none.
    const bool byLot =
        entryReferenceMode(m_dm) && !s.field(QStringLiteral("REF_ENTREE")).asString().isEmpty();
    stock::StockGuard guard(m_dm.TR_VORTA,
                            byLot ? stock::StockMode::EntryReference : stock::StockMode::AverageCost);
    stock::StockExit exit;
    exit.article = s.field(QStringLiteral("ID_ARTICLE")).asInt();
    exit.depot = m_dm.ENTET_ENTREES().field(QStringLiteral("ID_MAGAZIN")).asInt();
    exit.date = m_dm.ENTET_ENTREES().field(QStringLiteral("DATE_FACT")).asDate();
    exit.quantity = s.field(QStringLiteral("QUANTITE")).asDouble();
    exit.refEntree = s.field(QStringLiteral("REF_ENTREE")).asString();
    exit.table = stock::LineTable::Entrees;
    // The line's ID is handed over only when a stored line is being changed. A line being inserted
    // replaces nothing, even if its ID is already filled.
    if (!s.field(QStringLiteral("ID_ENTREE")).isNull() && s.state() == data::DatasetState::Edit)
        exit.replacedLine = s.field(QStringLiteral("ID_ENTREE")).asInt();
    // A null STOCKER counts as 1, the same as a line explicitly marked so.
    const int stocker =
        s.field(QStringLiteral("STOCKER")).isNull() ? 1 : s.field(QStringLiteral("STOCKER")).asInt();
    const stock::StockVerdict verdict = guard.checkPurchaseCreditLine(kCreditNote, stocker, exit);
    if (verdict.accepted())
        return {};
    // A refusal may show two messages: the guard's own detail when it has one, then the general
    // text about the credit note.
    if (!verdict.message.isEmpty())
        m_ui.inform(verdict.message);
    m_ui.inform(text(kCreditShort));
    return documents::CheckResult::refused(documents::EntryField::Quantity);
}

// The single gate through which gridExit, lineDone, spreadCharges, recost, readyForSettlement and
// save settle the typed line. The guard runs inside the callback, before the post, so a refused
// quantity leaves the line unposted and the caller gets false and stops.
bool PurchaseEntry::postLine()
{
    Dataset& s = m_dm.ENTREES();
    return documents::postOrDropLine(s, purchaseSchema().lineArticle, [&] {
        if (!quantityExit().ok)
            return false;
        s.post();
        return true;
    });
}

// Sums the rows in the database, not the dataset's, so a line still being typed is missing from
// the result until it is posted. Two stored lines with HT 100 and 250 set TOTAL_HT to 350.
void PurchaseEntry::writeTotalsFromLines()
{
    Dataset& h = m_dm.ENTET_ENTREES();
    db::Query q(m_dm.TR_VORTA,
                QStringLiteral("SELECT COUNT(*) AS N, SUM(HT) AS HT, SUM(TVA) AS TVA, SUM(TTC) AS TTC, "
                               "SUM(AUTRES_TAXES) AS AUTRES FROM ENTREES WHERE ID_ENTETE = :ID"));
    q.bind(QStringLiteral("ID"), h.field(QStringLiteral("ID_ENT_ENT")).value());
    q.open();
    // An aggregate without GROUP BY returns one row even when no line matches. N is then 0 and the
    // sums are null, which is why N decides whether the sums are used.
    q.next();
    const bool any = q.fieldValue(QStringLiteral("N")).toInt() > 0;
    if (!h.isEditing())
        h.edit();
    Field& otherTaxes = h.field(QStringLiteral("AUTRES_TAXES"));
    {
        // The totals' rule leaves the other taxes to the assignment below.
        data::RunningMark keep(otherTaxes);
        // The three column names also build the header fields TOTAL_HT, TOTAL_TVA and TOTAL_TTC.
        // Without lines they are set to zero, while AUTRES_TAXES further down keeps its value.
        for (const char* column : {"HT", "TVA", "TTC"})
            h.field(QStringLiteral("TOTAL_") + QLatin1String(column))
                .set(any ? moneyFromVariant(q.fieldValue(QLatin1String(column))) : Money());
    }
    if (any)
        otherTaxes.set(moneyFromVariant(q.fieldValue(QStringLiteral("AUTRES"))));
}

// Writes a share of transport and of other charges into each line, services included, unlike
// spreadCharges. The caller picks the divisor: gridExit passes the total from before its own
// update, lineDone the one just written. The cursor ends on the first line, so the user's position
// is not kept.
void PurchaseEntry::spreadOverAllLines(bool transportFromQuantity, const QVariant& divisorValue)
{
    Dataset& h = m_dm.ENTET_ENTREES();
    Dataset& s = m_dm.ENTREES();
    // With a unit price in the header, the transport total is first rebuilt from that price and
    // the summed quantity of the stored lines, rounded to 2 decimals. Without one, the total
    // already typed is what gets shared out.
    if (transportFromQuantity && !h.field(QStringLiteral("PU_TR")).isNull()) {
        const double quantity =
            db::selectValue(m_dm.TR_VORTA,
                            QStringLiteral("SELECT SUM(QUANTITE) FROM ENTREES WHERE ID_ENTETE = :ID"),
                            {{QStringLiteral("ID"), h.field(QStringLiteral("ID_ENT_ENT")).value()}})
                .toDouble();
        if (!h.isEditing())
            h.edit();
        data::RunningMark screenSets(h.field(QStringLiteral("ID_DEPART")));
        h.field(QStringLiteral("TOTAL_TRANSPORT_HT"))
            .set(vorta::rules::transportAmount(h.field(QStringLiteral("PU_TR")).asMoney(), quantity)
                     .rounded(2));
    }
    // Both charges are read after the block above, so that a transport total just rebuilt is the
    // one spread.
    const Money divisor = moneyFromVariant(divisorValue);
    const Money transport = h.field(QStringLiteral("TOTAL_TRANSPORT_HT")).asMoney();
    const Money others = h.field(QStringLiteral("TOTAL_AUTRES_HT")).asMoney();
    s.fetchAll();
    for (int row = 0; row < s.recordCount(); ++row) {
        s.moveTo(row);
        const Money ht = s.field(QStringLiteral("HT")).asMoney();
        s.edit();
        s.field(QStringLiteral("TRANSPORT")).set(rules::chargeShare(ht, transport, divisor));
        s.post();
        s.edit();
        s.field(QStringLiteral("AUTRES")).set(rules::chargeShare(ht, others, divisor));
        s.post();
    }
    if (!s.isEmpty())
        s.first();
}

void PurchaseEntry::gridExit()
{
    Dataset& h = m_dm.ENTET_ENTREES();
    // The divisor is the total before this exit's new totals.
    const QVariant divisor = h.field(QStringLiteral("TOTAL_HT")).value();
    // The line being typed is settled first (an empty one dropped, the credit-note guard asked):
    // walking the lines to spread the transport would otherwise store it as it stands.
    if (!postLine())
        return;
    // The spread comes before the totals, so that the sums are taken from the lines as the spread
    // left them.
    if (!h.field(QStringLiteral("ID_DEPART")).isNull())
        spreadOverAllLines(true, divisor);
    writeTotalsFromLines();
}

void PurchaseEntry::lineDone(bool addLine)
{
    Dataset& h = m_dm.ENTET_ENTREES();
    Dataset& s = m_dm.ENTREES();
    if (!postLine())
        return;
    writeTotalsFromLines();
    // When another line is to be added, the charges are left alone. The spread waits until the
    // user answers No, since each further line would change the shares.
    if (addLine) {
        s.append();
        return;
    }
    // One charge other than zero is enough to spread both. The transport total is used as it
    // stands here, without being rebuilt from the unit price, and the divisor is the TOTAL_HT
    // written a moment ago.
    if (!h.field(QStringLiteral("TOTAL_AUTRES_HT")).asMoney().isZero() ||
        !h.field(QStringLiteral("TOTAL_TRANSPORT_HT")).asMoney().isZero())
        spreadOverAllLines(false, h.field(QStringLiteral("TOTAL_HT")).value());
}

// Works in two passes: it first gathers the lines in row order, has the shares computed in place,
// then writes them back. Entry number n of the vector must stay row n of the dataset, so no line
// may be added, dropped or reordered between the passes.
void PurchaseEntry::spreadCharges()
{
    Dataset& h = m_dm.ENTET_ENTREES();
    Dataset& s = m_dm.ENTREES();
    if (!postLine())
        return;
    s.fetchAll();
    std::vector<rules::SpreadLine> lines;
    for (int row = 0; row < s.recordCount(); ++row) {
        s.moveTo(row);
        const QVariant article = s.field(QStringLiteral("ID_ARTICLE")).value();
        // An article whose MATIERE is 1 is a service. A line without article is not, so it is
        // treated as goods.
        const bool service =
            !article.isNull() &&
            db::selectValue(m_dm.TR_VORTA, QStringLiteral("SELECT MATIERE FROM ARTICLES WHERE ID_ART = :ID"),
                            {{QStringLiteral("ID"), article}})
                    .toInt() == 1;
        lines.push_back({s.field(QStringLiteral("HT")).asMoney(), service,
                         s.field(QStringLiteral("TRANSPORT")).asMoney(),
                         s.field(QStringLiteral("AUTRES")).asMoney()});
    }
    rules::spreadOverGoods(lines, h.field(QStringLiteral("TOTAL_TRANSPORT_HT")).asMoney(),
                           h.field(QStringLiteral("TOTAL_AUTRES_HT")).asMoney(),
                           h.field(QStringLiteral("TOTAL_HT")).asMoney());
    for (int row = 0; row < s.recordCount(); ++row) {
        // A service line is not written at all and keeps the TRANSPORT and AUTRES it already had.
        if (lines[row].service)
            continue;
        s.moveTo(row);
        s.edit();
        s.field(QStringLiteral("TRANSPORT")).set(lines[row].transport);
        s.post();
        s.edit();
        s.field(QStringLiteral("AUTRES")).set(lines[row].others);
        s.post();
    }
    if (!lines.empty()) {
        m_ui.inform(text(kSpreadDone));
        s.first();
    }
}

void PurchaseEntry::recost()
{
    Dataset& h = m_dm.ENTET_ENTREES();
    Dataset& s = m_dm.ENTREES();
    try {
        // Later exits are looked for from the stored purchase, so the typed line is posted first
        // and a header without ID has nothing to work from.
        if (postLine() && !h.field(QStringLiteral("ID_ENT_ENT")).isNull())
            recostLaterExits(m_dm.TR_VORTA, h.field(QStringLiteral("ID_ENT_ENT")).value(),
                             h.field(QStringLiteral("DATE_FACT")).asDate(), entryReferenceMode(m_dm));
    } catch (...) {
        m_ui.inform(text(recost_texts::kDone));
        throw;
    }
    Q_UNUSED(s);
    m_ui.inform(text(recost_texts::kDone));
}

bool PurchaseEntry::readyForSettlement()
{
    if (!postLine())
        return false;
    Dataset& h = m_dm.ENTET_ENTREES();
    // Posting makes the header visible to the queries of the settlement, and the edit that follows
    // puts it back in edit state so that typing can go on. A header not being edited is left as it
    // is.
    if (h.isEditing()) {
        h.post();
        h.edit();
    }
    return true;
}

bool PurchaseEntry::save()
{
    Dataset& s = m_dm.ENTREES();
    // A first line still being typed counts as a line once it has an article, even though the
    // dataset is still empty. With no article it does not count, as postLine would drop it.
    const bool noLines = s.isEmpty() && !(s.isEditing() && !s.field(QStringLiteral("ID_ARTICLE")).isNull());
    if (noLines) {
        m_ui.inform(text(kNoLines));
        return false;
    }
    if (m_dm.ENTET_ENTREES().field(QStringLiteral("ID_FOURN")).isNull()) {
        m_ui.inform(text(kSupplierRequired));
        return false;
    }
    // Asked after the two checks that need no search, so the portal is not troubled for a document
    // that could not be saved anyway.
    if (!supplierRegisterAccepted())
        return false;
    // gridExit posts the line too, as the first save step, but returns nothing. Settling the line
    // here is what lets a refused quantity stop the save.
    if (!postLine())
        return false;
    proposeRecoveryPeriod();
    return m_stay.savedBy(*m_save, kind(), m_inserted);
}

void PurchaseEntry::saveWithin()
{
    // Throws where save would show a message, because the caller owns the transaction and must
    // learn of the failure to roll back.
    if (m_dm.ENTET_ENTREES().field(QStringLiteral("ID_FOURN")).isNull())
        throw data::ValidationError(text(kSupplierRequired));
    proposeRecoveryPeriod();
    m_save->saveWithin(kind(), m_inserted);
    // Reached only when the save did not throw, so a failed write does not mark the stay as saved.
    m_stay.saved();
}

void PurchaseEntry::transportOpened()
{
    Dataset& h = m_dm.ENTET_ENTREES();
    Field& quantity = h.field(QStringLiteral("QTE_TR"));
    // A quantity other than zero is taken as the user's own and is kept, even if the lines have
    // changed since.
    if (!quantity.isNull() && quantity.asDouble() != 0)
        return;
    Dataset& l = m_dm.ENTREES();
    // The typed line is posted first so that its quantity is part of the sum.
    if (l.isEditing())
        l.post();
    double total = 0;
    if (l.isActive()) {
        l.fetchAll();
        const data::Field* q = l.findField(QStringLiteral("QUANTITE"));
        // Reads the rows by index without moving the cursor, so the user's line stays current.
        // Quantities 10 and 15.5 give 25.5, and an inactive lines dataset gives 0.
        for (int r = 0; q && r < l.recordCount(); ++r)
            total += l.valueAt(r, q->index()).toDouble();
    }
    if (!h.isEditing())
        h.edit();
    quantity.setValue(total);
}

void PurchaseEntry::destinationLeft()
{
    Dataset& h = m_dm.ENTET_ENTREES();
    const Field& price = h.field(QStringLiteral("PU_TR"));
    // A price of zero counts as not typed and is replaced by the destination's, while any other
    // price stays even when the destination changes.
    if (h.field(QStringLiteral("ID_DEPART")).isNull() || (!price.isNull() && !price.asMoney().isZero()))
        return;
    const QVariant destinationPrice = db::selectValue(
        m_dm.TR_VORTA, QStringLiteral("SELECT PU_TR FROM DESTINATION WHERE ID_DESTINATION = :ID"),
        {{QStringLiteral("ID"), h.field(QStringLiteral("ID_DEPART")).value()}});
    if (!h.isEditing())
        h.edit();
    h.field(QStringLiteral("PU_TR")).setValue(QVariant::fromValue(moneyFromVariant(destinationPrice)));
}

void PurchaseEntry::cancel()
{
    // The attached invoice being typed goes with the document's changes.
    if (Dataset* attached = m_dm.findDataset(QStringLiteral("FACT_DD_JOINT"));
        attached && attached->isEditing())
        attached->cancel();
    m_stay.giveUp();
}

} // namespace vorta::purchases
