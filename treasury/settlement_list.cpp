/*
 * Adds to the generic document list what settlements need: the first values of a new row, a state
 * change, a second sort order and the balances printed on receipts. The balance methods take the
 * party, date and amount from the current row of documents(), so the right settlement must be
 * focused before they are called. The side of the list's kind then picks the customer or the
 * supplier procedures, run in TR_VORTA.
 */
#include "treasury/settlement_list.h"

#include "core/commands/commands.h"
#include "core/dm/tdm.h"
#include "core/procedures/balances.h"
#include "documents/document_data.h"
#include "documents/fiscal_year.h"
#include "treasury/settlement_entry.h"
#include "treasury/settlement_schema.h"

namespace vorta::treasury {

using data::Dataset;
using documents::currentValue;

SettlementList::SettlementList(TDM& dm, UserInteraction& ui, const Clock& clock, int kind,
                               documents::ListUser user)
    : DocumentList(dm, ui, clock, settlementSchema(), kind, user)
{
}

void SettlementList::prepareNewDocument(Dataset& header)
{
    fillNewSettlement(header, kind(), proposedDate(m_dm, m_clock.today()));
}

void SettlementList::markReceived()
{
    Dataset& h = documents();
    if (!documents::hasCurrentRow(h))
        return;
    h.edit();
    h.field(QStringLiteral("ETAT")).setValue(QString::fromUtf8(settlement_states::kOk));
    h.post();
}

void SettlementList::setGroupedOrder(bool grouped)
{
    const QString order = QString::fromLatin1(select_slots::kOrder);
    Dataset& h = documents();
    if (grouped) {
        // The order in force is saved before it is replaced, because ungrouping restores it from
        // here.
        m_ownOrder = h.slotText(order);
        setSlot(order, QStringLiteral("order by ID_CPTE, DENOMINATION, DATE_REGT, NUM_PIECE"));
    } else {
        // With no saved order, the slot's default text is used instead of an empty clause.
        setSlot(order, m_ownOrder.isEmpty() ? h.defaultSlotText(order) : m_ownOrder);
    }
}

Money SettlementList::balanceAtDate()
{
    Dataset& h = documents();
    db::Transaction& tr = m_dm.TR_VORTA;
    const int party = int(currentValue(h, QStringLiteral("ID_TIER")).toLongLong());
    const QDate date = currentValue(h, QStringLiteral("DATE_REGT")).toDate();
    if (sideOf(kind()) == 1)
        return procedures::customerBalance(tr, party, documents::fiscalYearStart(m_dm), date);
    return procedures::supplierBalance(tr, party, date);
}

ReceiptBalances SettlementList::receiptBalances()
{
    Dataset& h = documents();
    db::Transaction& tr = m_dm.TR_VORTA;
    const int party = int(currentValue(h, QStringLiteral("ID_TIER")).toLongLong());
    const Money amount = moneyFromVariant(currentValue(h, QStringLiteral("MONTANT")));
    ReceiptBalances b;
    b.balance = balanceAtDate();
    if (sideOf(kind()) == 1) {
        const procedures::SettlementBalance s = procedures::settlementBalance(
            tr, int(currentValue(h, QStringLiteral("ID_REGL")).toLongLong()), party,
            currentValue(h, QStringLiteral("DATETIME_PIECE")).toDateTime(), amount);
        // These two are cut at the settlement's date and time, while b.balance is cut at its date,
        // so SOLDE need not equal SOLDE_FIN.
        b.before = s.before;
        b.after = s.after;
    } else {
        // The customers' procedure knows nothing of purchases: a supplier's receipt reads the
        // supplier's balance, which the settlement has already lowered.
        b.after = b.balance;
        // A supplier balance of 800 after a settlement of 200 gives 1000 before and 800 after.
        b.before = b.balance + amount;
    }
    return b;
}

} // namespace vorta::treasury
