/*
 * Keeps a sales document's payment row in REGL_TIERS in step with the collected amount of its
 * header. Entry events read the header, find the row through openOnPaymentRow, then write or
 * remove it in the session's transaction. "Règlement" works in two steps: prepareSettlement leaves
 * REGLT_TIERS on a row being edited, then either acceptSettlement stores that row or a form does,
 * followed by settlementStored and settlementClosed. The REGLT_TIERS dataset is shared by these
 * paths and reopened by most lookups, so a key is read from it before it is closed. m_apart holds
 * the separate transaction while a form works outside the session.
 */
#include "sales/entry_settlement.h"

#include "core/dm/tdm.h"
#include "core/rules/payment_mode.h"
#include "core/rules/stamp_duty.h"
#include "documents/settlement_writer.h"
#include "sales/sales_common.h"
#include "sales/sales_kind.h"

namespace vorta::sales {

using data::Dataset;
using detail::currentValue;
using namespace settlement_texts;

namespace {

// The message constants hold accented letters in UTF-8, so they are decoded as such.
QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// REGLT_TIERS is the dataset's name; the SQL below names the table REGL_TIERS.
Dataset& payments(TDM& dm)
{
    return dm.ds(QStringLiteral("REGLT_TIERS"));
}

} // namespace

Money settlementAmount(int kind, Money totalFacture)
{
    // A total of 1500 gives -1500 when the kind brings stock back, and 1500 otherwise.
    return bringsStockBack(kind) ? Money() - totalFacture : totalFacture;
}

// dm, ui and clock are kept by reference, so they must outlive this object.
EntrySettlement::EntrySettlement(TDM& dm, UserInteraction& ui, const Clock& clock, RightsLookup rights,
                                 std::function<void()> chooseAccount, QString userName)
    : m_dm(dm), m_ui(ui), m_clock(clock), m_rights(std::move(rights)),
      m_chooseAccount(std::move(chooseAccount)), m_userName(std::move(userName))
{
}

EntrySettlement::~EntrySettlement() = default;

Dataset& EntrySettlement::header() const
{
    return m_dm.ENTET_SORTIES();
}

Rights EntrySettlement::rightsOf(int screen) const
{
    // The qualified name is needed: inside the class, rightsOf alone would find this member and
    // not the data module's function.
    return m_rights ? m_rights(screen) : vorta::rightsOf(m_dm, screen);
}

bool EntrySettlement::openOnPaymentRow()
{
    Dataset& r = payments(m_dm);
    // The dataset is closed so that the parameters apply to a fresh query. It is left open on
    // return, found or not, and closing it is up to the caller.
    r.close();
    r.setParam(QStringLiteral("type_reg"), 1);
    r.setParam(QStringLiteral("D1"), detail::fiscalYearStart(m_dm));
    r.setParam(QStringLiteral("D2"), detail::fiscalYearEnd(m_dm));
    r.open();
    const QVariant document = header().field(QStringLiteral("ID_ENT_SORT")).value();
    // A document without a key counts as having no payment row, without a search.
    return !document.isNull() && r.locate(QStringLiteral("ID_ENTET_PIECE"), document);
}

// Closes REGLT_TIERS, so it must not be called between prepareSettlement and acceptSettlement,
// which needs the row still being edited.
QVariant EntrySettlement::paymentRow()
{
    const bool found = openOnPaymentRow();
    const QVariant id = found ? payments(m_dm).field(QStringLiteral("ID_REGL")).value() : QVariant();
    payments(m_dm).close();
    return id;
}

std::optional<QVariant> EntrySettlement::modeAccountRow()
{
    return rules::paymentModeAccount(m_dm.TR_VORTA, header().field(QStringLiteral("ID_REGLEMENT")).value());
}

QVariant EntrySettlement::modeAccount()
{
    // Makes an unlisted mode and a mode without an account look the same. settledClicked calls
    // modeAccountRow instead because it has a message for each.
    return modeAccountRow().value_or(QVariant());
}

QString EntrySettlement::label(const QString& customerShown) const
{
    // The fixed words take 20 of the 64 characters, which leaves 44 for the name and the document
    // number. The number comes last, so it is what a long name cuts off.
    return (QStringLiteral("REGL CLIENT ") + customerShown + QStringLiteral(" REF N° ") +
            header().field(QStringLiteral("NUM_PIECE")).asString())
        .left(64);
}

documents::SettlementRow EntrySettlement::documentRow(Money amount, const QString& customerShown) const
{
    const Dataset& h = header();
    documents::SettlementRow row;
    row.kind = documents::settlement_kinds::CustomerPayment;
    row.document = h.field(QStringLiteral("ID_ENT_SORT")).value();
    row.party = h.field(QStringLiteral("ID_CLIENT")).value();
    row.date = h.field(QStringLiteral("DATE_PIECE")).asDate();
    row.amount = amount;
    row.label = label(customerShown);
    row.paymentMode = h.field(QStringLiteral("ID_REGLEMENT")).value();
    if (!m_userName.isEmpty())
        row.user = m_userName;
    return row;
}

void EntrySettlement::writeRow(const QVariant& existing, Money amount, const QString& customerShown,
                               bool withLabel, const QVariant& account)
{
    documents::SettlementRow row = documentRow(amount, customerShown);
    if (!account.isNull())
        row.account = account;
    const documents::SettlementWriter writer(m_dm.TR_VORTA, m_clock);
    // The first flag of rewrite asks for a new number and the second for the label to be
    // rewritten.
    if (existing.isNull())
        writer.insert(row);
    else
        // A mode without an account leaves the row on the account it was given before.
        writer.rewrite(existing, row, {true, withLabel, true});
}

void EntrySettlement::removePaymentRow()
{
    Dataset& r = payments(m_dm);
    if (openOnPaymentRow())
        r.remove();
    r.close();
}

// ------------------------------------------------------------------ collected amount

void EntrySettlement::collectedAmountExit(const QString& customerShown)
{
    Dataset& h = header();
    // Only an empty amount removes the row; a typed 0 goes on and writes a payment row of 0.
    if (h.field(QStringLiteral("ENCAISSE")).isNull()) {
        removePaymentRow();
        return;
    }
    Dataset& accounts = detail::opened(m_dm.ds(QStringLiteral("COMPTES")));
    // COMPTES is placed on the account with the lowest key among those with REG_V_C = 1. The
    // accounts list then starts from it, and without a list to show, the current row of COMPTES is
    // the account taken below.
    const QVariant counterAccount = db::selectValue(
        m_dm.TR_VORTA,
        QStringLiteral("SELECT FIRST 1 ID_CPTE FROM COMPTES_TRESORIE WHERE REG_V_C = 1 ORDER BY ID_CPTE"));
    if (!counterAccount.isNull())
        accounts.locate(QStringLiteral("ID_CPTE"), counterAccount);

    const bool found = openOnPaymentRow();
    QVariant account = modeAccount();
    // An existing row needs no question when the mode has no account, since it keeps the one it
    // has.
    if (account.isNull() && !found) {
        // The accounts list is shown before the row is started: it may commit what it changed.
        m_ui.warn(text(kModeWithoutAccount));
        if (m_chooseAccount)
            m_chooseAccount();
        account = currentValue(detail::opened(m_dm.ds(QStringLiteral("COMPTES"))), QStringLiteral("ID_CPTE"));
        openOnPaymentRow();
    }
    Dataset& r = payments(m_dm);
    // The key is read before the dataset closes. Passing !found as the label flag means that an
    // update from here keeps the stored label.
    const QVariant existing = found ? r.field(QStringLiteral("ID_REGL")).value() : QVariant();
    r.close();
    writeRow(existing, h.field(QStringLiteral("ENCAISSE")).asMoney(), customerShown, !found, account);
}

// ------------------------------------------------------------------ "Réglée"

void EntrySettlement::settledClicked(bool ticked, const QString& customerShown)
{
    Dataset& h = header();
    // These checks come before the test of `ticked`, so they also apply when the box is unticked.
    // An empty optional means the mode is not listed, a null value inside it that the mode is
    // listed but names no account.
    const std::optional<QVariant> modeRow = modeAccountRow();
    if (!modeRow) {
        m_ui.warn(text(kModeNotListed));
        return;
    }
    const QVariant account = *modeRow;
    if (account.isNull()) {
        m_ui.warn(text(kModeWithoutAccountShort));
        return;
    }
    Dataset& accounts = detail::opened(m_dm.ds(QStringLiteral("COMPTES")));
    if (!accounts.locate(QStringLiteral("ID_CPTE"), account)) {
        m_ui.warn(text(kAccountMissing));
        return;
    }
    if (!h.isEditing())
        h.edit();
    if (ticked) {
        // On No the header stays in edit mode with its collected amount unchanged.
        if (!m_ui.confirm(text(kSettleWhole)))
            return;
        h.field(QStringLiteral("ENCAISSE")).set(h.field(QStringLiteral("TOTAL_FACTURE")).asMoney());
        const bool found = openOnPaymentRow();
        Dataset& r = payments(m_dm);
        const QVariant existing = found ? r.field(QStringLiteral("ID_REGL")).value() : QVariant();
        r.close();
        // Unlike collectedAmountExit, this rewrites the label of an existing row too.
        writeRow(existing, h.field(QStringLiteral("ENCAISSE")).asMoney(), customerShown, true, account);
        return;
    }
    h.field(QStringLiteral("ENCAISSE")).set(Money());
    if (m_ui.confirm(text(kCancelSettlement)))
        removePaymentRow();
}

// ------------------------------------------------------------------ "Règlement"

bool EntrySettlement::prepareSettlement(int kind, const QString& customerShown,
                                        const std::function<void()>& numberDocument, bool byForm)
{
    // A transaction left from an earlier call is given up first, so that an early return leaves
    // none behind and two never hold REGLT_TIERS at once.
    m_apart.reset();
    const Rights rights = rightsOf(settlement_screens::CustomerSettlements);
    // Both rights are required because it is not yet known whether a row will be added or changed.
    if (!rights.ajouter || !rights.modifier) {
        m_ui.warn(text(kNoRightsMessage));
        return false;
    }
    Dataset& h = header();
    if (!h.isEditing())
        h.edit();
    // "00000" marks a document that has no number yet. If numberDocument throws, nothing has been
    // posted or prepared.
    if (h.field(QStringLiteral("NUM_PIECE")).asString() == QLatin1String("00000")) {
        if (numberDocument)
            numberDocument();
        // Stored with its number, so that the number goes with whatever commits next.
        h.post();
        // Posting ended the edit mode that the entry screen works in.
        h.edit();
    }
    Dataset& clients = m_dm.CLIENTS();
    clients.close();
    clients.setParam(QStringLiteral("C"), 1);
    clients.open();
    // Closing before opening makes the accounts be read again.
    m_dm.ds(QStringLiteral("COMPTES")).close();
    m_dm.ds(QStringLiteral("COMPTES")).open();

    if (byForm) {
        // An open query belongs to the transaction it was opened in, so the dataset is closed
        // before it changes transaction.
        payments(m_dm).close();
        auto apart =
            std::make_unique<documents::OwnTransaction>(m_dm, std::vector<Dataset*>{&payments(m_dm)});
        // When the settlement cannot be kept apart, `apart` is destroyed at the end of this block
        // and the row is prepared in the session.
        if (documents::settlementsApart(m_dm.TR_VORTA, apart->transaction(), QStringLiteral("ENTETE_SORTIES"),
                                        QStringLiteral("ID_ENT_SORT"),
                                        h.field(QStringLiteral("ID_ENT_SORT")).value(),
                                        documents::settlement_kinds::CustomerPayment))
            m_apart = std::move(apart);
    }
    // Done after the transaction is chosen, so that the row is read and edited in that one.
    const bool found = openOnPaymentRow();
    Dataset& r = payments(m_dm);
    // An existing row is offered as stored: its amount is not replaced by the document's present
    // total.
    if (found) {
        r.edit();
        return true;
    }
    const int number =
        documents::settlementNumber(m_dm.TR_VORTA, documents::settlement_kinds::CustomerPayment);
    const QVariant account = modeAccount();
    r.append();
    r.field(QStringLiteral("ID_ENTET_PIECE")).setValue(h.field(QStringLiteral("ID_ENT_SORT")).value());
    r.field(QStringLiteral("TYPE_REGT")).setValue(1);
    r.field(QStringLiteral("DATE_REGT")).setValue(h.field(QStringLiteral("DATE_PIECE")).value());
    r.field(QStringLiteral("NUM_PIECE")).setValue(number);
    r.field(QStringLiteral("ID_TIER")).setValue(h.field(QStringLiteral("ID_CLIENT")).value());
    r.field(QStringLiteral("MONTANT"))
        .set(settlementAmount(kind, h.field(QStringLiteral("TOTAL_FACTURE")).asMoney()));
    r.field(QStringLiteral("LIBELLE")).setValue(label(customerShown));
    // Without an account from the mode the field stays empty, and acceptSettlement refuses the row
    // until one is entered.
    if (!account.isNull())
        r.field(QStringLiteral("ID_CPTE")).setValue(account);
    r.field(QStringLiteral("ETAT")).setValue(QStringLiteral("Ok"));
    r.field(QStringLiteral("AVANCE")).setValue(0);
    r.field(QStringLiteral("LOCKED")).setValue(1);
    return true;
}

bool EntrySettlement::acceptSettlement()
{
    Dataset& r = payments(m_dm);
    // Without a prepared row there is nothing to accept; false is returned with no message.
    if (!r.isEditing())
        return false;
    if (r.field(QStringLiteral("ID_CPTE")).isNull()) {
        m_ui.warn(text(kAccountRequired));
        return false;
    }
    if (r.field(QStringLiteral("ID_TIER")).isNull()) {
        m_ui.warn(text(kPartyRequired));
        return false;
    }
    if (r.field(QStringLiteral("MONTANT")).isNull()) {
        m_ui.warn(text(kAmountRequired));
        return false;
    }
    // The row as "Règlement" prepared it.
    documents::SettlementRow row;
    // The values are copied out because the dataset is cancelled and closed before anything is
    // written.
    row.kind = r.field(QStringLiteral("TYPE_REGT")).asInt();
    row.document = r.field(QStringLiteral("ID_ENTET_PIECE")).value();
    row.party = r.field(QStringLiteral("ID_TIER")).value();
    row.date = r.field(QStringLiteral("DATE_REGT")).asDate();
    row.amount = r.field(QStringLiteral("MONTANT")).asMoney();
    row.label = r.field(QStringLiteral("LIBELLE")).asString();
    row.account = r.field(QStringLiteral("ID_CPTE")).value();
    row.state = r.field(QStringLiteral("ETAT")).asString();
    row.number = r.field(QStringLiteral("NUM_PIECE")).asInt();
    row.user = r.field(QStringLiteral("UTILISATEUR")).value();
    if (row.user.isNull() && !m_userName.isEmpty())
        row.user = m_userName;
    // A row still being inserted has no stored key; the null sends it to insert instead of
    // rewrite.
    const QVariant existing =
        r.state() == data::DatasetState::Insert ? QVariant() : r.field(QStringLiteral("ID_REGL")).value();
    // Drawn in the session, which may already hold the series since "Règlement" or the collected amount
    // numbered in it.
    const bool unnumbered = row.number == 0;
    // Only a row numbered 0 draws a number, so correcting a numbered settlement keeps the one it
    // has.
    if (unnumbered)
        row.number = documents::settlementNumber(m_dm.TR_VORTA, row.kind);
    // The writer stores the row, so the dataset's own edit is dropped; posting it as well would
    // write the payment twice.
    r.cancel();
    r.close();
    // The separate transaction is tried first; false means it kept nothing, and the same row is
    // then written in the session.
    if (!storeApart(existing, row, unnumbered)) {
        const documents::SettlementWriter writer(m_dm.TR_VORTA, m_clock);
        if (existing.isNull())
            writer.insert(row);
        else
            writer.rewrite(existing, row, {unnumbered, false, true});
    }
    Dataset& h = header();
    if (!h.isEditing())
        h.edit();
    h.field(QStringLiteral("ENCAISSE")).set(row.amount);
    return true;
}

bool EntrySettlement::storeApart(const QVariant& existing, const documents::SettlementRow& row, bool renumber)
{
    // A second transaction on the same database does not see what the session has not committed,
    // and the tests below rely on this. Any return before the commit undoes it.
    db::Transaction apart(m_dm.VORTA);
    const documents::SettlementWriter writer(apart, m_clock);
    try {
        // The settlement of a document nobody else can see yet goes with it.
        if (db::selectValue(apart,
                            QStringLiteral("SELECT COUNT(*) FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :ID"),
                            {{QStringLiteral("ID"), row.document}})
                .toInt() == 0)
            return false;
        if (existing.isNull()) {
            writer.insert(row);
        } else {
            // A row written since the document was last saved (by the collected amount or "Réglée") is
            // the document's pending work, unseen here or locked by the session: it stays with it.
            const QVariant own = db::selectValue(
                apart, QStringLiteral("SELECT ID_REGL FROM REGL_TIERS WHERE ID_REGL = :ID WITH LOCK"),
                {{QStringLiteral("ID"), existing}});
            // No row here means the session inserted it and has not committed it. WITH LOCK covers
            // the other case: a row the session has changed raises a lock conflict, caught below.
            if (own.isNull())
                return false;
            writer.rewrite(existing, row, {renumber, false, true});
        }
        apart.commit();
        return true;
    } catch (const db::DatabaseError& e) {
        // Only a lock conflict means pending work. Other errors reach the caller, and by then
        // acceptSettlement has already closed the prepared row, so it must be prepared again.
        if (e.category() != db::ErrorCategory::LockConflict)
            throw;
        return false; // undone with `apart`
    }
}

void EntrySettlement::settlementStored()
{
    Dataset& h = header();
    // The amount is read back from the stored row, whichever transaction REGLT_TIERS is on. If no
    // row is found, the collected amount is left as it was.
    if (openOnPaymentRow()) {
        if (!h.isEditing())
            h.edit();
        h.field(QStringLiteral("ENCAISSE")).set(payments(m_dm).field(QStringLiteral("MONTANT")).asMoney());
    }
    payments(m_dm).close();
}

void EntrySettlement::settlementClosed()
{
    // Has no effect when the row was prepared in the session, as m_apart is then already null.
    // From here on settlementKeptApart answers false.
    m_apart.reset();
}

// ------------------------------------------------------------------ payment mode

void EntrySettlement::paymentModeEnter()
{
    detail::opened(m_dm.ds(QStringLiteral("REGLEMENTS")));
}

documents::CheckResult EntrySettlement::paymentModeExit()
{
    Dataset& h = header();
    if (h.field(QStringLiteral("ID_REGLEMENT")).isNull()) {
        m_ui.warn(text(kModeRequired));
        return documents::CheckResult::refused(documents::EntryField::PaymentMode);
    }
    const Money ttc = h.field(QStringLiteral("TOTAL_TTC")).asMoney();
    if (!h.isEditing())
        h.edit();
    // The duty is set on each accepted exit, so one worked out for an earlier mode does not remain
    // after a change. A refused exit leaves it untouched.
    h.field(QStringLiteral("TIMBRE"))
        .set(rules::StampDuty(m_dm, &m_ui)
                 .ofPaymentMode(h.field(QStringLiteral("ID_REGLEMENT")).value(), ttc));
    return {};
}

bool EntrySettlement::mayEditPaymentModes()
{
    // Only the right to open is tested here, not those to add or change.
    if (!rightsOf(settlement_screens::PaymentModes).ouvrir) {
        m_ui.warn(text(kNoRightsMessage));
        return false;
    }
    detail::opened(m_dm.ds(QStringLiteral("COMPTES")));
    detail::opened(m_dm.ds(QStringLiteral("REGLEMENTS")));
    return true;
}

} // namespace vorta::sales
