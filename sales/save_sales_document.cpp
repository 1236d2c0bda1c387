#include "sales/save_sales_document.h"

#include "core/db/savepoint.h"
#include "core/dm/tdm.h"
#include "core/procedures/balances.h"
#include "core/procedures/numbering.h"
#include "core/rules/stamp_duty.h"
#include "core/rules/stock_guard.h"
#include "documents/document_numbering.h"
#include "documents/document_writer.h"
#include "documents/settlement_writer.h"
#include "sales/rules/sales_rules.h"
#include "sales/sales_common.h"
#include "sales/sales_kind.h"
#include "sales/sales_schema.h"

#include <map>

namespace vorta::sales {

using data::Dataset;
using detail::currentValue;

namespace {

Dataset& sumSorties(TDM& dm)
{
    return detail::ensureQuery(
        dm, QStringLiteral("SUM_SORTIES"),
        {QStringLiteral("select sum(HT_AVANT_REMISE) as HT_AV, sum(REMISES) as REMISE, sum(HT) as HT,"),
         QStringLiteral("sum(TVA) as TVA, sum(TTC) as TTC, sum(AUTRES_TAXES) as AUTRES_TAXES,"),
         QStringLiteral("sum(QUANTITE_PALETTES) as T_P"), QStringLiteral("from SORTIES"),
         QStringLiteral("where ID_ENTETE = :ID_ENTETE")});
}

} // namespace

SaveSalesDocument::SaveSalesDocument(TDM& dm, UserInteraction& ui, const Clock& clock, SalesLogin login,
                                     rules::StockGuard* stockGuard, const documents::DocumentSchema* schema)
    : DocumentSave(dm, ui, schema ? *schema : salesSchema()), m_clock(clock), m_login(std::move(login)),
      m_guard(stockGuard)
{
}

// ------------------------------------------------------------------ totals

void SaveSalesDocument::headerTotals()
{
    Dataset& h = m_dm.ENTET_SORTIES();
    Dataset& sums = sumSorties(m_dm);
    sums.close();
    sums.setParam(QStringLiteral("ID_ENTETE"), h.field(QStringLiteral("ID_ENT_SORT")).value());
    sums.open();
    auto sum = [&](const char* column) {
        return QVariant::fromValue(moneyFromVariant(currentValue(sums, QLatin1String(column))));
    };
    // The rule the documents writer totals a written document by, over the entry's lines.
    const documents::DocumentTotals& rule = salesSchema().totals;
    const QVariantMap lineSums{
        {rule.ht, sum("HT")}, {rule.vat, sum("TVA")}, {rule.otherTaxes, sum("AUTRES_TAXES")}};
    const Money beforeDiscount = moneyFromVariant(sum("HT_AV"));
    sums.close();
    const rules::StampDuty duty(m_dm, &m_ui);
    const QVariant mode = h.field(rule.paymentMode).value();
    // The duty's base is the total including tax alone, without the other taxes.
    const documents::WrittenTotals t = documents::totalsOf(
        rule, lineSums, Money(), h.field(rule.discount).asMoney(), h.field(rule.vatExempt).asInt() != 0,
        [&](Money ttc) { return duty.ofPaymentMode(mode, ttc); });

    h.field(QStringLiteral("TOTAL_HT_AVANT_REMISE")).set(beforeDiscount);
    h.field(rule.ht).set(t.ht);
    h.field(rule.otherTaxes).set(t.otherTaxes);
    // A sale under VAT franchise carries no VAT at all; FRANCHISE keeps what was waived. Its own rule
    // would add it to TOTAL_TTC once more: the exemption is already in the total.
    h.field(rule.vat).set(t.vat);
    h.field(rule.ttc).set(t.ttc);
    h.field(rule.waivedVat).setValueWithoutRules(QVariant::fromValue(t.waivedVat));
    h.field(rule.stamp).set(t.stamp);
    h.field(rule.net).set(t.net);
}

// ------------------------------------------------------------------ numbering

// The next number of every depot, as the depot box shows it when the depot changes. The document's
// own number is not stored yet, so its depot's row holds the number just drawn.
void SaveSalesDocument::numberedInDepot(int kind)
{
    detail::fillDepotNumbers(m_dm, kind);
}

std::optional<db::DatabaseError> SaveSalesDocument::explainRefusedNumber(const db::DatabaseError& error,
                                                                         const QString& number)
{
    return procedures::explainDuplicateNumber(error, number);
}

// ------------------------------------------------------------------ save

void SaveSalesDocument::postPendingLine()
{
    postOrDropLine(int(currentValue(m_dm.ENTET_SORTIES(), QStringLiteral("NATURE_SORTIE")).toLongLong()));
}

void SaveSalesDocument::postOrDropLine(int kind)
{
    Dataset& s = lines();
    documents::postOrDropLine(s, m_schema.lineArticle, [&] {
        if (bringsStockBack(kind)) {
            data::QuietScope quiet(s);
            s.post();
        } else {
            s.post();
        }
        return true;
    });
}

// A line may have been stored without its stock test (Space in an amount column posts it with the
// line rules suspended, a credit note's lines are posted quietly too). The stock must supply every
// line of the document as it is about to be committed.
void SaveSalesDocument::recheckStock(int kind)
{
    if (!m_guard || bringsStockBack(kind))
        return;
    Dataset& h = m_dm.ENTET_SORTIES();
    recheckStoredLines(m_dm, *m_guard, m_ui, h.field(QStringLiteral("ID_ENT_SORT")).value(),
                       h.field(QStringLiteral("DATE_PIECE")).asDate(),
                       h.field(QStringLiteral("ID_MAGAZIN")).value());
}

void recheckStoredLines(TDM& dm, rules::StockGuard& guard, UserInteraction& ui, const QVariant& document,
                        const QDate& date, const QVariant& headerDepot)
{
    std::vector<rules::StockGuard::StoredLine> lines;
    std::map<qint64, QString> labels;
    {
        db::Query q(
            dm.TR_VORTA,
            QStringLiteral("SELECT S.ID_SORTIE, S.ID_ARTICLE, S.ID_MAGAZIN, S.QUANTITE, S.REF_ENTREE, "
                           "A.REF, A.DESIGNATION FROM SORTIES S JOIN ARTICLES A ON A.ID_ART = "
                           "S.ID_ARTICLE WHERE S.ID_ENTETE = :ID AND S.DESTOCKER = 1 AND "
                           "COALESCE(A.MATIERE, 0) <> 1 AND A.GESTION_STOCK = 1 ORDER BY S.ID_SORTIE"));
        q.bind(QStringLiteral("ID"), document);
        q.open();
        while (q.next()) {
            const QVariant depot = q.isNull(2) ? headerDepot : q.value(2);
            lines.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), depot.toLongLong(),
                             q.value(3).toDouble(), q.value(4).toString()});
            labels[lines.back().id] =
                q.value(5).toString().trimmed() + QStringLiteral(" ") + q.value(6).toString().trimmed();
        }
    }
    if (lines.empty())
        return;
    // Kept until the commit, so that what is checked below is still true when the document is stored:
    // another workstation saving the same articles waits for this save and then counts its lines.
    guard.holdStock(document, headerDepot);
    std::optional<rules::StockGuard::DocumentRefusal> refusal;
    {
        // Whatever the guard writes to test the lines is undone once it has answered.
        db::Savepoint test(dm.TR_VORTA, QStringLiteral("SALES_SAVE_STOCK_GUARD"));
        try {
            refusal = guard.checkStoredDocument(document, date, headerDepot, lines);
        } catch (...) {
            test.rollback();
            test.release();
            throw;
        }
        test.rollback();
        test.release();
    }
    if (refusal) {
        if (!refusal->message.isEmpty())
            ui.warn(refusal->message);
        throw data::ValidationError(
            QStringLiteral("Quantité insuffisante en stock : %1").arg(labels[refusal->line].trimmed()));
    }
}

void SaveSalesDocument::counterSaleSettlement()
{
    Dataset& h = m_dm.ENTET_SORTIES();
    db::Transaction& tr = m_dm.TR_VORTA;
    documents::SettlementRow row;
    row.kind = documents::settlement_kinds::CustomerPayment;
    row.document = h.field(QStringLiteral("ID_ENT_SORT")).value();
    row.date = h.field(QStringLiteral("DATE_PIECE")).asDate();
    row.party = h.field(QStringLiteral("ID_CLIENT")).value();
    const QString name = h.field(QStringLiteral("DENOMINATION")).asString();
    if (!name.isEmpty())
        row.partyName = name;
    row.amount = h.field(QStringLiteral("TOTAL_FACTURE")).asMoney();
    row.state = QStringLiteral("OK");
    const documents::SettlementWriter writer(tr, m_clock);

    // The document's settlement is found by its link alone, whatever its date: two saves of a counter
    // sale must never leave two settlements of it.
    const QVariant existing = db::selectValue(
        tr,
        QStringLiteral("SELECT FIRST 1 ID_REGL FROM REGL_TIERS WHERE ID_ENTET_PIECE = :ID AND TYPE_REGT = 1 "
                       "ORDER BY ID_REGL"),
        {{QStringLiteral("ID"), row.document}});
    if (!existing.isNull()) {
        writer.rewrite(existing, row, {});
        return;
    }
    // The counter's money goes to the account the entry screen stands on; the new row is the counter's.
    row.account = currentValue(m_dm.ds(QStringLiteral("COMPTES")), QStringLiteral("ID_CPTE"));
    const QString shown = !name.isEmpty() ? name
                                          : db::selectValue(tr,
                                                            QStringLiteral("SELECT DENOMINATION FROM CLIENTS "
                                                                           "WHERE ID_CLIENT = :ID"),
                                                            {{QStringLiteral("ID"), row.party}})
                                                .toString();
    row.label = QStringLiteral("REGL CLIENT ") + shown + QStringLiteral(" REF N° ") +
                h.field(QStringLiteral("NUM_PIECE")).asString();
    row.partyName = QString::fromLatin1(kCounterSaleParty);
    row.representative = QString::fromLatin1(kCounterSaleParty);
    row.user = m_login.userName;
    writer.insert(row);
}

Money SaveSalesDocument::settledAmount()
{
    const QVariant v = db::selectValue(
        m_dm.TR_VORTA,
        QStringLiteral("SELECT FIRST 1 MONTANT FROM REGL_TIERS WHERE TYPE_REGT = 1 AND ID_TIER >= 0 "
                       "AND DATE_REGT BETWEEN :D1 AND :D2 AND ID_ENTET_PIECE = :ID "
                       "ORDER BY DATE_REGT DESC, NUM_PIECE DESC"),
        {{QStringLiteral("D1"), detail::fiscalYearStart(m_dm)},
         {QStringLiteral("D2"), detail::fiscalYearEnd(m_dm)},
         {QStringLiteral("ID"), m_dm.ENTET_SORTIES().field(QStringLiteral("ID_ENT_SORT")).value()}});
    return moneyFromVariant(v);
}

void SaveSalesDocument::storeBalances(bool inserted)
{
    Dataset& h = m_dm.ENTET_SORTIES();
    db::Transaction& tr = m_dm.TR_VORTA;
    const Money settled = settledAmount();
    const Money total = h.field(QStringLiteral("TOTAL_FACTURE")).asMoney();
    bool fromBalance = inserted;
    if (!inserted) {
        // Only the last document of its kind can take the customer's balance as it stands now; an
        // older one keeps its opening balance.
        const QVariant last = db::selectValue(
            tr, QStringLiteral("SELECT MAX(ID_ENT_SORT) FROM ENTETE_SORTIES WHERE NATURE_SORTIE = :N"),
            {{QStringLiteral("N"), h.field(QStringLiteral("NATURE_SORTIE")).value()}});
        fromBalance = !last.isNull() && last.toLongLong() == h.field(QStringLiteral("ID_ENT_SORT")).asInt();
    }
    if (fromBalance) {
        // The balance counts this document and its settlement, both written in this transaction. It is
        // read from the customer's running rows, folded here once they pile up: a customer of a
        // year of counter sales costs a row a day, not every one of its documents.
        const int customer = int(h.field(QStringLiteral("ID_CLIENT")).asInt());
        procedures::foldCustomerBalance(tr, customer);
        const Money balance = procedures::customerBalance(tr, customer, detail::fiscalYearStart(m_dm),
                                                          h.field(QStringLiteral("DATE_PIECE")).asDate());
        h.field(QStringLiteral("SOLDE_ANT")).set(balance + settled - total);
        h.field(QStringLiteral("SOLDE_FIN")).set(balance);
    } else {
        h.field(QStringLiteral("SOLDE_FIN"))
            .set(h.field(QStringLiteral("SOLDE_ANT")).asMoney() + total - settled);
    }
}

QString SaveSalesDocument::emptyLinesMessage() const
{
    return QString::fromUtf8(kEmptyLines);
}

std::vector<documents::DocumentSave::Step> SaveSalesDocument::steps(int kind, bool inserted)
{
    Dataset& h = m_dm.ENTET_SORTIES();
    std::vector<Step> out;
    out.push_back({QStringLiteral("stock"), [this, kind] { recheckStock(kind); }});
    out.push_back({QStringLiteral("totals"), [this, &h] {
                       h.edit();
                       if (h.field(QStringLiteral("ENCAISSE")).isNull())
                           h.field(QStringLiteral("ENCAISSE")).set(Money());
                       headerTotals();
                       h.field(QStringLiteral("DATETIME_PIECE"))
                           .setValue(documentMoment(h.field(QStringLiteral("DATE_PIECE")).asDate(), m_clock));
                   }});
    out.push_back(lockStep());
    // A counter sale is cashed at once.
    if (kind == 3)
        out.push_back(
            {QStringLiteral("cashed"), [&h] {
                 h.field(QStringLiteral("REGLEE")).setValue(1);
                 h.field(QStringLiteral("ENCAISSE")).set(h.field(QStringLiteral("TOTAL_FACTURE")).asMoney());
             }});
    out.push_back(postStep());
    if (inserted)
        out.push_back(numberStep(kind));
    if (kind == 3)
        out.push_back({QStringLiteral("counter-sale settlement"), [this] { counterSaleSettlement(); }});
    out.push_back({QStringLiteral("balances"), [this, &h, inserted] {
                       h.edit();
                       storeBalances(inserted);
                       h.post();
                   }});
    return out;
}

void SaveSalesDocument::saveFailed()
{
    m_dm.num_fact_magazin.clear();
}

void SaveSalesDocument::saved()
{
    if (Dataset* footer = m_dm.findDataset(QStringLiteral("PIED_VENTE")))
        footer->close();
}

bool SaveSalesDocument::save(int kind, bool inserted)
{
    if (!detail::hasCurrentRow(m_dm.ENTET_SORTIES()))
        throw std::logic_error("no sales document to save");
    return DocumentSave::save(kind, inserted);
}

} // namespace vorta::sales
