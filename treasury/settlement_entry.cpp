/*
 * Prepares, checks and saves one settlement row, and feeds it from a picker of open invoices. An
 * opener loads the parties, accounts and rows for a kind and period, then a row is appended or put
 * in edit; the checks made on leaving a box and the picker work on that current row until it is
 * validated or cancelled. The methods share the `REGLT_TIERS` dataset, and whatever transaction it
 * runs on also serves the balances, the cheque check and the paid flags. That transaction is
 * either the session's or one of the row's own, chosen before the dataset is opened.
 */
#include "treasury/settlement_entry.h"

#include "core/commands/commands.h"
#include "core/dm/tdm.h"
#include "core/procedures/balances.h"
#include "core/rules/payment_mode.h"
#include "documents/document_data.h"
#include "documents/document_numbering.h"
#include "documents/document_save.h"
#include "documents/fiscal_year.h"
#include "documents/own_transaction.h"
#include "documents/settlement_writer.h"
#include "purchases/purchase_schema.h"

namespace vorta::treasury {

using data::Dataset;
using documents::currentValue;
using namespace settlement_texts;

namespace {

// The message constants hold accented French as UTF-8 bytes, so they are decoded explicitly before
// reaching the user.
QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// The open invoices of a customer and of a supplier, as the picker lists them. An invoice whose paid
// flag was never written counts as open.
constexpr auto kCustomerInvoices = "FACT_CLIENT_NON_REGLEE";
constexpr auto kSupplierInvoices = "FACT_FOURN_NON_REGLEE";

// Registered once per data module: a later entry on the same module finds the names present and
// adds nothing. `CAS` records which table each row of the union came from, since `ID` alone is not
// unique across tables; `paidFlagOf` relies on these numbers. `ORDER BY 4, 3` sorts by position,
// date then number, so moving a column changes the order.
void defineInvoiceLists(TDM& dm)
{
    if (!dm.hasDataset(QLatin1String(kCustomerInvoices)))
        dm.addDataset(QLatin1String(kCustomerInvoices), TDM::On::Company,
                      {"SELECT CAST(1 AS SMALLINT) AS CAS, ID_FACT AS ID, NUM_FACT, DATE_FACT, MONTANT",
                       "FROM FACT_ANT WHERE ID_TIERS = :ID_TIERS AND COALESCE(REGLEE, 0) = 0", "UNION ALL",
                       "SELECT CAST(2 AS SMALLINT), ID_ENT_SORT, NUM_PIECE, DATE_PIECE, TOTAL_FACTURE",
                       "FROM ENTETE_SORTIES WHERE ID_CLIENT = :ID_CLIENT AND NATURE_SORTIE <> 4",
                       "AND COALESCE(REGLEE, 0) = 0 AND AJOUTER_CREANCE = 1", "ORDER BY 4, 3"});
    if (!dm.hasDataset(QLatin1String(kSupplierInvoices)))
        dm.addDataset(
            QLatin1String(kSupplierInvoices), TDM::On::Company,
            {"SELECT CAST(1 AS SMALLINT) AS CAS, ID_FACT AS ID, CAST(NUM_FACT AS VARCHAR(16)) AS NUM,",
             "DATE_FACT AS DTE, MONTANT AS MNT",
             "FROM FACT_ANT WHERE ID_TIERS = :ID_TIERS AND COALESCE(REGLEE, 0) = 0", "UNION ALL",
             "SELECT CAST(2 AS SMALLINT), ID_ENT_ENT, NUM_FACT, DATE_FACT, NET_A_PAYER",
             "FROM ENTETE_ENTREES WHERE ID_FOURN = :ID_FOURN AND NATURE_ENTREE = 2",
             "AND COALESCE(REGLEE, 0) = 0 AND AJOUTER_DETTES = 1", "UNION ALL",
             "SELECT CAST(3 AS SMALLINT), ID_FACT, NUM_FACT, DATE_FACT, TTC",
             "FROM FACT_DD_JOINTE WHERE ID_FOURN = :ID_JOINTE AND COALESCE(REGLEE, 0) = 0", "ORDER BY 4, 3"});
}

// The table and key of an open invoice of the picker, by its case.
struct PaidFlag
{
    const char* table;
    const char* key;
};
// Maps the `CAS` written by the list queries back to the table to update. Case 1 is shared by both
// sides, while case 2 depends on the side: `ENTETE_SORTIES` for side 1, `ENTETE_ENTREES`
// otherwise. Case 3 exists only in the supplier query and is reached through the default, so a new
// branch of the union needs its own case here.
PaidFlag paidFlagOf(int side, int cas)
{
    switch (cas) {
    case 1:
        return {"FACT_ANT", "ID_FACT"};
    case 2:
        return side == 1 ? PaidFlag{"ENTETE_SORTIES", "ID_ENT_SORT"}
                         : PaidFlag{"ENTETE_ENTREES", "ID_ENT_ENT"};
    default:
        return {"FACT_DD_JOINTE", "ID_FACT"};
    }
}

// The two list queries give the amount different names, so a renamed alias there must be followed
// here.
QString amountColumn(int side)
{
    return side == 1 ? QStringLiteral("MONTANT") : QStringLiteral("MNT");
}

} // namespace

SettlementEntry::SettlementEntry(TDM& dm, UserInteraction& ui, const Clock& clock, RightsLookup rights)
    : m_dm(dm), m_ui(ui), m_clock(clock), m_rights(std::move(rights))
{
    defineInvoiceLists(dm);
}

SettlementEntry::~SettlementEntry() = default;

// Taken from the dataset rather than from the data module, so that reads and updates follow the
// row when it is moved to its own transaction and see what was posted there.
db::Transaction& SettlementEntry::tr() const
{
    return rows().transaction();
}

// The separate transaction is built first because `settlementsApart` needs it to compare with the
// session's. It is kept in `m_apart` only when the answer is yes; otherwise the local pointer
// destroys it on return and the settlement stays in the session.
void SettlementEntry::keepApartFrom(const DocumentSettlement& d)
{
    const bool sales = sideOf(d.kind) == 1;
    auto apart = std::make_unique<documents::OwnTransaction>(m_dm, std::vector<Dataset*>{&rows()});
    if (documents::settlementsApart(
            m_dm.TR_VORTA, apart->transaction(),
            sales ? QStringLiteral("ENTETE_SORTIES") : QStringLiteral("ENTETE_ENTREES"),
            sales ? QStringLiteral("ID_ENT_SORT") : QStringLiteral("ID_ENT_ENT"), d.document, d.kind))
        m_apart = std::move(apart);
}

Dataset& SettlementEntry::rows() const
{
    return m_dm.REGLT_TIERS();
}

// The lookup given at construction wins over the data module's rights. The call is qualified
// because a plain `rightsOf` would find this member instead of the free function.
Rights SettlementEntry::rightsOf(int screen) const
{
    return m_rights ? m_rights(screen) : vorta::rightsOf(m_dm, screen);
}

// Balances and the stamp need a real date, so an empty or invalid one falls back to today; the
// field itself is left unchanged.
QDate SettlementEntry::rowDate() const
{
    const QDate d = rows().field(QStringLiteral("DATE_REGT")).asDate();
    return d.isValid() ? d : m_clock.today();
}

// ------------------------------------------------------------------ openers

void SettlementEntry::openFor(int kind, const QDate& from, const QDate& to)
{
    Dataset& clients = m_dm.CLIENTS();
    // Each dataset is closed before it is opened again, so the rows come from the new parameters
    // and not from an earlier opening.
    clients.close();
    clients.setParam(QStringLiteral("C"), sideOf(kind));
    clients.open();
    Dataset& accounts = m_dm.ds(QStringLiteral("COMPTES"));
    accounts.close();
    accounts.open();
    const documents::DocumentSchema& s = settlementSchema();
    Dataset& r = rows();
    r.close();
    r.setParam(s.kindParam, kind);
    r.setParam(s.fromParam, from);
    r.setParam(s.toParam, to);
    r.open();
}

void fillNewSettlement(Dataset& r, int kind, const QDate& today)
{
    r.field(QStringLiteral("TYPE_REGT")).setValue(kind);
    r.field(QStringLiteral("DATE_REGT")).setValue(today);
    r.field(QStringLiteral("NUM_PIECE")).setValue(0);
    r.field(QStringLiteral("AVANCE")).setValue(0);
    r.field(QStringLiteral("LOCKED")).setValue(1);
    r.field(QStringLiteral("ETAT")).setValue(QStringLiteral("Ok"));
}

void SettlementEntry::appendNew(int kind)
{
    Dataset& r = rows();
    r.append();
    // The date passed is what `proposedDate` answers for today, not necessarily today itself.
    fillNewSettlement(r, kind, proposedDate(m_dm, m_clock.today()));
}

bool SettlementEntry::prepareForDocument(const DocumentSettlement& d)
{
    const Rights rights = rightsOf(rightsScreenOf(d.kind));
    // Both rights are needed because it is not yet known whether a row will be added or changed.
    // The test comes before anything is closed or opened, so a refusal leaves the datasets as they
    // were.
    if (!rights.ajouter || !rights.modifier) {
        m_ui.warn(text(kNoRightsMessage));
        return false;
    }
    // The rows are closed before an earlier separate transaction is dropped, and the new choice is
    // made before `openFor` opens them again: the dataset is never open while its transaction
    // changes.
    rows().close();
    m_apart.reset();
    if (d.storedDocument)
        keepApartFrom(d);
    openFor(d.kind, documents::fiscalYearStart(m_dm), documents::fiscalYearEnd(m_dm));
    Dataset& r = rows();
    // A document without a key skips the search and goes straight to a new row. When a row is
    // found it is only put in edit: the amount, date and label in `d` do not overwrite what it
    // holds.
    if (!d.document.isNull() && r.locate(QStringLiteral("ID_ENTET_PIECE"), d.document)) {
        r.edit();
        return true;
    }
    // Drawn in the session, which may already hold the series: the lock stays with the document.
    const int number = documents::settlementNumber(m_dm.TR_VORTA, d.kind);
    // A payment mode without an account gives a null value here, and `ID_CPTE` is then left unset;
    // `validate` refuses the row until the user picks an account.
    const QVariant account = rules::paymentModeAccount(tr(), d.paymentMode).value_or(QVariant());
    r.append();
    r.field(QStringLiteral("ID_ENTET_PIECE")).setValue(d.document);
    r.field(QStringLiteral("TYPE_REGT")).setValue(d.kind);
    r.field(QStringLiteral("DATE_REGT")).setValue(d.date);
    r.field(QStringLiteral("NUM_PIECE")).setValue(number);
    r.field(QStringLiteral("ID_TIER")).setValue(d.party);
    r.field(QStringLiteral("MONTANT")).set(d.amount);
    r.field(QStringLiteral("LIBELLE")).setValue(d.label.left(64));
    if (account.isValid() && !account.isNull())
        r.field(QStringLiteral("ID_CPTE")).setValue(account);
    r.field(QStringLiteral("AVANCE")).setValue(0);
    r.field(QStringLiteral("LOCKED")).setValue(1);
    if (!d.state.isEmpty())
        r.field(QStringLiteral("ETAT")).setValue(d.state);
    return true;
}

// ------------------------------------------------------------------ boxes

Money SettlementEntry::balanceOf(int kind, const QVariant& party, const QDate& date)
{
    db::Transaction& tr = this->tr();
    const int id = int(party.toLongLong());
    if (sideOf(kind) == 1)
        return procedures::customerBalance(tr, id, documents::fiscalYearStart(m_dm), date);
    // The supplier procedure takes no start date, unlike the customer one, which counts from the
    // start of the fiscal year.
    return procedures::supplierBalance(tr, id, date);
}

// For a mixed party the opposite side's balance is deducted: with a customer balance of 500 and a
// supplier balance of 200, a customer kind shows 300 and a supplier kind shows -300. The figure is
// only for display; the balances stored by the save come from `balanceOf`, without this deduction.
std::optional<Money> SettlementEntry::partyLeft(int kind)
{
    Dataset& r = rows();
    const QVariant party = currentValue(r, QStringLiteral("ID_TIER"));
    if (party.isNull()) {
        m_ui.warn(text(kPartyRequired));
        return std::nullopt;
    }
    db::Transaction& tr = this->tr();
    db::Query q(tr, QStringLiteral("SELECT DENOMINATION, MIXTE FROM CLIENTS WHERE ID_CLIENT = :ID"));
    q.bind(QStringLiteral("ID"), party);
    q.open();
    const bool found = q.next();
    const QVariant name = found ? q.value(0) : QVariant();
    const bool mixed = found && q.value(1).toLongLong() == 1;
    q.close();
    // The name is copied only while the row is being edited, so leaving the box on a row that is
    // merely browsed changes nothing. An unknown party leaves the name as it was.
    if (r.isEditing() && found)
        r.field(QStringLiteral("DENOMINATION")).setValue(name);
    const QDate date = rowDate();
    const int id = int(party.toLongLong());
    Money balance = balanceOf(kind, party, date);
    if (mixed)
        balance -= sideOf(kind) == 1
                       ? procedures::supplierBalance(tr, id, date)
                       : procedures::customerBalance(tr, id, documents::fiscalYearStart(m_dm), date);
    return balance;
}

documents::CheckResult SettlementEntry::dateLeft()
{
    // The field is read directly and not through `rowDate`, so an empty date reaches the check as
    // it is instead of passing as today.
    const QDate d = rows().field(QStringLiteral("DATE_REGT")).asDate();
    if (const documents::CheckResult year = documents::checkFamilyYear(m_dm, m_ui, settlementSchema(), d);
        !year.ok)
        return year;
    return {};
}

void SettlementEntry::chequeLeft()
{
    Dataset& r = rows();
    const QString cheque = r.field(QStringLiteral("NUM_CHEQUE")).asString().trimmed();
    const QVariant party = currentValue(r, QStringLiteral("ID_TIER"));
    if (cheque.isEmpty() || party.isNull())
        return;
    // The row itself is left out: a settlement being changed keeps its own cheque.
    const QVariant self = currentValue(r, QStringLiteral("ID_REGL"));
    const qint64 count =
        db::selectValue(tr(),
                        QStringLiteral("SELECT COUNT(NUM_CHEQUE) FROM REGL_TIERS WHERE ID_TIER = :ID_TIER "
                                       "AND NUM_CHEQUE = :NUM_CHEQUE AND ID_REGL IS DISTINCT FROM :SELF"),
                        {{QStringLiteral("ID_TIER"), party},
                         {QStringLiteral("NUM_CHEQUE"), r.field(QStringLiteral("NUM_CHEQUE")).value()},
                         {QStringLiteral("SELF"), self}})
            .toLongLong();
    if (count != 0)
        m_ui.warn(text(kChequeCounted));
}

// ------------------------------------------------------------------ "Valider", "Annuler"

documents::CheckResult SettlementEntry::validate(const SettlementOpening& opening)
{
    // The checks stop at the first missing box, and the result names it so that the screen can
    // return there. They run before the save is built, so a refusal draws no number and writes
    // nothing.
    Dataset& r = rows();
    if (r.field(QStringLiteral("ID_CPTE")).isNull()) {
        m_ui.warn(text(kAccountRequired));
        return documents::CheckResult::refused(documents::EntryField::Account);
    }
    if (r.field(QStringLiteral("ID_TIER")).isNull()) {
        m_ui.warn(text(kPartyRequired));
        return documents::CheckResult::refused(documents::EntryField::Party);
    }
    // Only zero is refused. A negative amount passes, as the settlement of a credit note needs.
    if (r.field(QStringLiteral("MONTANT")).asMoney().isZero()) {
        m_ui.warn(text(kAmountRequired));
        return documents::CheckResult::refused(documents::EntryField::Amount);
    }
    // The save keeps references to this entry and to `opening`, so it must not outlive this call.
    // The kind it is given is read from the row, not from `opening.kind`.
    SettlementSave save(*this, opening);
    if (!save.save(int(r.field(QStringLiteral("TYPE_REGT")).asInt()), opening.isNew))
        return documents::CheckResult::refused(documents::EntryField::None);
    return {};
}

// ------------------------------------------------------------------ the save

SettlementEntry::SettlementSave::SettlementSave(SettlementEntry& entry, const SettlementOpening& opening)
    : DocumentSave(entry.m_dm, entry.m_ui, settlementSchema()), m_entry(entry), m_opening(opening)
{
}

// Stamped, numbered when new and unnumbered, posted so that the balance procedures count it, then given
// its balances before and after: all in the save's savepoint, so a failure anywhere leaves neither the
// number drawn nor a half-written row.
std::vector<documents::DocumentSave::Step> SettlementEntry::SettlementSave::steps(int kind, bool)
{
    // The order matters: the number must be on the row before it is posted, and the balances can
    // be read only after the post. The second parameter is unused; the steps look at
    // `m_opening.isNew` instead.
    return {
        {QStringLiteral("stamp"),
         [this] {
             // The row may arrive here without being in edit, and its fields can be set only in
             // that state.
             Dataset& r = header();
             if (!r.isEditing())
                 r.edit();
             r.field(QStringLiteral("DATETIME_PIECE"))
                 .setValue(documentMoment(m_entry.rowDate(), m_entry.m_clock));
             // The name is read again from `CLIENTS` by key, so the stored copy matches the party
             // even if its box was never left.
             r.field(QStringLiteral("DENOMINATION"))
                 .setValue(db::selectValue(
                     m_entry.tr(), QStringLiteral("SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = :ID"),
                     {{QStringLiteral("ID"), r.field(QStringLiteral("ID_TIER")).value()}}));
         }},
        {QStringLiteral("number"),
         [this, kind] {
             if (m_opening.isNew)
                 numberDocument(kind);
         }},
        postStep(),
        {QStringLiteral("balances"), [this, kind] {
             // The post step ended the editing, so the row is put in edit a second time to receive
             // its balances.
             Dataset& r = header();
             r.edit();
             bool balanceAnew = m_opening.isNew;
             if (!m_opening.isNew) {
                 // Only the latest row of the kind, by highest key and whatever its party, is
                 // balanced afresh. Recomputing an older one would mix later settlements into its
                 // figures.
                 const QVariant last = db::selectValue(
                     m_entry.tr(), QStringLiteral("SELECT MAX(ID_REGL) FROM REGL_TIERS WHERE TYPE_REGT = :T"),
                     {{QStringLiteral("T"), kind}});
                 // An older row keeps the balance it was entered on; one stored without any is balanced now.
                 balanceAnew = last.toLongLong() == r.field(QStringLiteral("ID_REGL")).asInt() ||
                               r.field(QStringLiteral("SOLDE_ANT")).isNull();
             }
             const Money amount = r.field(QStringLiteral("MONTANT")).asMoney();
             if (balanceAnew) {
                 // The row is already counted in this balance, so the earlier one is found by
                 // adding the amount back. With 700 read after a settlement of 300, `SOLDE_ANT` is
                 // 1000 and `SOLDE_FIN` 700.
                 const Money after =
                     m_entry.balanceOf(kind, r.field(QStringLiteral("ID_TIER")).value(), m_entry.rowDate());
                 r.field(QStringLiteral("SOLDE_ANT")).set(after + amount);
                 r.field(QStringLiteral("SOLDE_FIN")).set(after);
             } else {
                 // The opening balance is kept and only the closing one follows the amount: on a
                 // stored 1000, an amount changed from 300 to 250 gives 750.
                 r.field(QStringLiteral("SOLDE_FIN"))
                     .set(r.field(QStringLiteral("SOLDE_ANT")).asMoney() - amount);
             }
             r.post();
         }}};
}

void SettlementEntry::cancel(const SettlementOpening& opening)
{
    Dataset& r = rows();
    if (r.isEditing())
        r.cancel();
    // For a document the session transaction may hold that document's own pending edits, which a
    // rollback here would lose, so only the row's change is dropped.
    if (opening.origin != SettlementOrigin::List)
        return;
    m_dm.TR_VORTA.rollbackRetaining();
    // What the rollback took back may still be in the list's rows.
    if (r.isActive()) {
        // Reopening reads the rows again from the database, with the parameters set by the last
        // `openFor`.
        r.close();
        r.open();
    }
}

// ------------------------------------------------------------------ open invoices

Dataset& SettlementEntry::invoices(int kind) const
{
    return m_dm.ds(QLatin1String(sideOf(kind) == 1 ? kCustomerInvoices : kSupplierInvoices));
}

Dataset& SettlementEntry::openInvoices(int kind)
{
    Dataset& list = invoices(kind);
    const QVariant party = currentValue(rows(), QStringLiteral("ID_TIER"));
    list.close();
    // Each branch of the union names its own party parameter. All of them receive the same key,
    // and one left out would keep its previous party.
    const QStringList params = sideOf(kind) == 1 ? QStringList{"ID_TIERS", "ID_CLIENT"}
                                                 : QStringList{"ID_TIERS", "ID_FOURN", "ID_JOINTE"};
    for (const QString& p : params)
        list.setParam(p, party);
    list.open();
    // The picker's choices come back as row numbers read through `valueAt`, so all the rows are
    // loaded first.
    list.fetchAll();
    return list;
}

Money SettlementEntry::invoicesTotal(int kind, const QList<int>& rowsPicked) const
{
    Dataset& list = invoices(kind);
    // A closed list or a missing amount column gives a total of zero rather than an error, so this
    // can be called before the picker is opened.
    const data::Field* amount = list.isActive() ? list.findField(amountColumn(sideOf(kind))) : nullptr;
    Money total;
    if (!amount)
        return total;
    // Rows are added as given: 1200 and 800 make 2000, and a row number listed twice counts twice.
    for (int row : rowsPicked)
        total += moneyFromVariant(list.valueAt(row, amount->index()));
    return total;
}

void SettlementEntry::invoicesPicked(int kind, const QList<int>& rowsPicked)
{
    Dataset& list = invoices(kind);
    // The total is taken while the list is still open; after the close below it would be zero.
    const Money total = invoicesTotal(kind, rowsPicked);
    Dataset& r = rows();
    if (!r.isEditing())
        r.edit();
    r.field(QStringLiteral("MONTANT")).set(total);
    // The amount is already set at this point, so answering no still keeps it and only leaves the
    // invoices open. A zero total, as with no row picked, asks nothing.
    if (!total.isZero() && m_ui.confirm(text(kMarkPaid))) {
        const int side = sideOf(kind);
        const int cas = list.field(QStringLiteral("CAS")).index();
        const int id = list.field(QStringLiteral("ID")).index();
        for (int row : rowsPicked) {
            const PaidFlag flag = paidFlagOf(side, int(list.valueAt(row, cas).toLongLong()));
            // The flags are written in the settlement row's transaction, so they are committed
            // together with it. The table and key put into the text come only from the fixed names
            // of `paidFlagOf`; the invoice key is bound.
            db::executeSql(tr(),
                           QStringLiteral("UPDATE %1 SET REGLEE = 1 WHERE %2 = :ID")
                               .arg(QLatin1String(flag.table), QLatin1String(flag.key)),
                           {{QStringLiteral("ID"), list.valueAt(row, id)}});
        }
    }
    list.close();
}

// Only reads the header and fills a description; nothing is written until `prepareForDocument`
// receives it. `storedDocument` and `state` keep their defaults, so a caller changing a stored
// purchase must set the flag itself.
DocumentSettlement purchaseSettlement(const data::Dataset& header, const QString& supplierShown)
{
    auto value = [&](const char* column) { return header.field(QLatin1String(column)).value(); };
    DocumentSettlement document;
    document.kind = settlement_kinds::SupplierPayment;
    document.document = value("ID_ENT_ENT");
    document.party = value("ID_FOURN");
    document.date = value("DATE_FACT").toDate();
    const Money net = moneyFromVariant(value("NET_A_PAYER"));
    // A credit note turns the sign: a net of 150 becomes -150, while any other kind keeps 150.
    document.amount = value("NATURE_ENTREE").toInt() == purchases::kCreditNote ? -net : net;
    document.label =
        QStringLiteral("REGL FOURN. %1 FACTURE N° %2").arg(supplierShown, value("NUM_FACT").toString());
    document.paymentMode = value("ID_REGLEMENT");
    return document;
}

} // namespace vorta::treasury
