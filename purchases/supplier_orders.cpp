/*
 * Runs supplier orders from list to saved document. All parts work on the data module's header and
 * line datasets: SupplierOrderRules chains the amounts, from quantity and price to HT, then VAT
 * and TTC, and from the header's totals to stamp duty and TOTAL_BCF. Each line posted or deleted
 * reopens the VAT footer, whose sums become the header's totals at saving. SupplierOrderList
 * prepares and cleans up around an entry, while SupplierOrderEntry checks the fields and saves.
 * The rules have to be installed before an entry starts, or the lines stay without amounts.
 */
#include "purchases/supplier_orders.h"

#include "core/dm/tdm.h"
#include "core/rules/amounts.h"
#include "core/rules/payment_mode.h"
#include "core/rules/stamp_duty.h"
#include "documents/document_data.h"
#include "documents/document_save.h"
#include "sales/proformas/rules/proforma_rules.h"
#include "sales/rules/sales_common.h"

namespace vorta::purchases {

using data::Dataset;
using data::Field;
using documents::currentValue;
using documents::hasCurrentRow;
using documents::reopenWith;
using namespace supplier_order_texts;

namespace {

// Fills a schema from scratch instead of adapting the shared entry one. The lines' dataset
// LIGNES_BC_F reads the table BC_F, and its ID_ENTET refers to the header's ID_ENT_BD_F, which is
// also the name of the parameter the lines are opened with.
documents::DocumentSchema buildSupplierOrderSchema()
{
    documents::DocumentSchema s;
    s.name = QStringLiteral("SUPPLIER_ORDER");
    s.headerDataset = QStringLiteral("ENTET_BC_F");
    s.headerTable = QStringLiteral("ENTET_BC_F");
    s.carriedIntoNextYear = false; // the closing carries no proforma or order
    s.key = QStringLiteral("ID_ENT_BD_F");
    s.number = QStringLiteral("NUM_BC");
    s.date = QStringLiteral("DATE_BC");
    s.party = QStringLiteral("ID_TIER");
    s.closed.clear(); // orders are never closed by the locking of older documents
    s.linesDataset = QStringLiteral("LIGNES_BC_F");
    s.linesTable = QStringLiteral("BC_F");
    s.lineKey = QStringLiteral("ID_BC_F");
    s.lineHeaderKey = QStringLiteral("ID_ENTET");
    s.linesParam = QStringLiteral("ID_ENT_BD_F");
    s.lineArticle = QStringLiteral("ID_ART");
    // Every order of the company database is listed: there is no period; the filter row narrows the
    // list through the select's line 2.
    s.gridFilterSlot = QStringLiteral("GRID_FILTER");
    s.noGridFilter = QStringLiteral("and ID_ENT_BD_F is not null");
    s.selectSlots = {{QStringLiteral("GRID_FILTER"), 2}};
    s.numbering.perKind = {QStringLiteral("NUM_BC_F"), {}, QStringLiteral("ENTET_BC_F.NUM_BC"), {}};
    s.numbering.width = 0;
    s.numbering.unnumbered.clear();
    // Numbered means that an order has its number from the moment it is added, whereas purchases
    // are drawn theirs at "Valider".
    s.life = {documents::FirstDate::Today, documents::FiscalYearRule::Year, documents::NewHeader::Numbered};
    return s;
}

Dataset& orderHeader(TDM& dm)
{
    return dm.ds(QStringLiteral("ENTET_BC_F"));
}
Dataset& orderLines(TDM& dm)
{
    return dm.ds(QStringLiteral("LIGNES_BC_F"));
}

// Keeps a missing amount apart from a real 0, so the price rule can tell an article without a
// margin from one with a margin of 0.
std::optional<Money> optionalAmount(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return moneyFromVariant(v);
}

// A purchase's duty is worked on its goods and their VAT, once the order has a total.
Money orderStampDuty(TDM& dm, UserInteraction* ui, const Dataset& h)
{
    const auto total = [&h](const char* column) { return h.field(QLatin1String(column)).asMoney(); };
    return vorta::rules::StampDuty(dm, ui)
        .ofMode(h.field(QStringLiteral("ID_REGLEMENT")).value(), total("TOTAL_TTC"),
                total("TOTAL_HT") + total("TOTAL_TVA"))
        .duty;
}

class SupplierOrderRules : public QObject
{
public:
    // As a child of the data module it is deleted along with it, and so stays alive while the
    // module's datasets can still call it.
    explicit SupplierOrderRules(TDM& dm) : QObject(&dm), m_dm(dm) {}
    void install();

private:
    Field& h(const char* column) const { return orderHeader(m_dm).field(QLatin1String(column)); }
    Field& l(const char* column) const { return orderLines(m_dm).field(QLatin1String(column)); }

    void articleChange();
    void amountChange();
    void vatChange();
    void totalsChange();
    void stampChange();
    void reopenFooter();

    TDM& m_dm;
};

void SupplierOrderRules::install()
{
    Dataset& s = orderLines(m_dm);
    vorta::rules::detail::onFieldChange(s, "ID_ART", this, &SupplierOrderRules::articleChange);
    vorta::rules::detail::onFieldChange(s, "QTE", this, &SupplierOrderRules::amountChange);
    vorta::rules::detail::onFieldChange(s, "P_U_6", this, &SupplierOrderRules::amountChange);
    vorta::rules::detail::onFieldChange(s, "HT", this, &SupplierOrderRules::vatChange);
    // A new line copies its order's date, number, key and supplier, which is why gridEnter insists
    // on those header fields first. It starts with a quantity of 1, so choosing an article is
    // enough to give it an amount.
    s.afterInsert.add([this](Dataset&) {
        l("DATE_BC").setValue(h("DATE_BC").value());
        l("NUM_BC").setValue(h("NUM_BC").value());
        l("ID_ENTET").setValue(h("ID_ENT_BD_F").value());
        l("ID_FOUR").setValue(h("ID_TIER").value());
        l("QTE").setValue(1.0);
    });
    s.afterPost.add([this](Dataset&) { reopenFooter(); });
    s.afterDelete.add([this](Dataset&) { reopenFooter(); });

    Dataset& e = orderHeader(m_dm);
    for (const char* total : {"TOTAL_HT", "TOTAL_TVA", "TOTAL_TTC"})
        vorta::rules::detail::onFieldChange(e, total, this, &SupplierOrderRules::totalsChange);
    vorta::rules::detail::onFieldChange(e, "TIMBRE", this, &SupplierOrderRules::stampChange);
    // New orders start with totals of 0 instead of null, so the sums and the stamp duty have
    // figures to work on before any line exists.
    e.afterInsert.add([this](Dataset&) {
        for (const char* total : {"TOTAL_HT", "TOTAL_TVA", "TOTAL_TTC"})
            h(total).set(Money());
    });
}

void SupplierOrderRules::articleChange()
{
    Field& article = l("ID_ART");
    if (article.isNull())
        return;
    db::Query q(orderLines(m_dm).transaction(),
                QStringLiteral("select DESIGNATION, ID_UNITE, ID_FAMILLE, TAUX_TVA, TAUX_M1, MARGE1, PRIX_V1 "
                               "from ARTICLES where ID_ART = :ID"));
    q.bind(QStringLiteral("ID"), article.value());
    q.open();
    // An article that cannot be found leaves the line as it was, just as an emptied one does.
    if (!q.next())
        return;
    l("DESIGNATION").setValue(q.value(0));
    l("ID_UNITE").setValue(q.value(1));
    l("ID_FAM").setValue(q.value(2));
    // The VAT rate has to be in place before the price is set below: a new P_U_6 runs
    // amountChange, then vatChange, which reads TAUX_TVA from the line.
    l("TAUX_TVA").setValue(q.value(3));
    // The price rule every order of the program follows: built on the price the line holds already.
    const Money price = vorta::rules::proformaArticlePrice(
        Money::fromDouble(l("P_U_6").asDouble()), optionalAmount(q.value(4)), optionalAmount(q.value(5)),
        moneyFromVariant(q.value(6)));
    l("P_U_6").setValue(price.toDouble());
}

void SupplierOrderRules::amountChange()
{
    l("HT").set(supplierOrderLineAmount(l("QTE").asDouble(), l("P_U_6").asDouble()));
}

// Adds the VAT already rounded to cents, so the line's TTC is exactly the sum of the two figures
// shown: 37.50 and 7.13 give 44.63.
void SupplierOrderRules::vatChange()
{
    const Money ht = l("HT").asMoney();
    const Money vat = supplierOrderLineVat(ht, l("TAUX_TVA").asMoney());
    l("TVA").set(vat);
    l("TTC").set(ht + vat);
}

// Calls stampChange itself, so that TOTAL_BCF follows a new TOTAL_TTC without depending on
// TIMBRE's own rule, for instance when the duty comes out the same.
void SupplierOrderRules::totalsChange()
{
    h("TIMBRE").set(orderStampDuty(m_dm, nullptr, orderHeader(m_dm)));
    stampChange();
}

void SupplierOrderRules::stampChange()
{
    h("TOTAL_BCF").set(h("TOTAL_TTC").asMoney() + h("TIMBRE").asMoney());
}

// Binds the footer to the header's current key each time, so it shows the order being worked on
// and not the one it was last opened for.
void SupplierOrderRules::reopenFooter()
{
    reopenWith(PIED_BC_F(m_dm), QStringLiteral("Entet"),
               currentValue(orderHeader(m_dm), QStringLiteral("ID_ENT_BD_F")));
}

// "Valider" of an order: the totals from its lines, the lock and the post in one savepoint. Its number
// came with "Ajouter"; an order without lines is saved.
class SupplierOrderSave : public documents::DocumentSave
{
public:
    SupplierOrderSave(TDM& dm, UserInteraction& ui, std::function<void()> copyTotals)
        : DocumentSave(dm, ui, supplierOrderSchema()), m_copyTotals(std::move(copyTotals))
    {
    }

protected:
    // The totals come first because the post stores the header they are written into. They are
    // supplied as a function since the footer and the lines belong to the entry, not to this
    // class.
    std::vector<Step> steps(int, bool) override { return {totalsStep(m_copyTotals), lockStep(), postStep()}; }
    QString emptyLinesMessage() const override { return {}; }

private:
    std::function<void()> m_copyTotals;
};

} // namespace

const documents::DocumentSchema& supplierOrderSchema()
{
    static const documents::DocumentSchema schema = buildSupplierOrderSchema();
    return schema;
}

Money supplierOrderLineAmount(double quantity, double unitPrice)
{
    return Money::fromDouble(quantity * unitPrice);
}

Money supplierOrderLineVat(Money amountBeforeTax, Money ratePercent)
{
    // 37.50 at 19 percent is 375,000 x 190,000 = 71,250,000,000; divided by 10^8 that is 712.5
    // cents, rounded away from zero to 713, and x 100 gives 7.13 in ten-thousandths.
    const Int128 product = Int128(amountBeforeTax.toScaled(4)) * ratePercent.toScaled(4);
    // ten-thousandths squared over 100 gives cents after dividing by 10^6; back to ten-thousandths.
    return Money::fromUnits(divRoundHalfAway(product, Int128(100000000)) * 100);
}

// One row per VAT rate of the order given as Entet. TCC adds the two sums of the row, so it agrees
// with the HT and TVA beside it.
Dataset& PIED_BC_F(TDM& dm)
{
    return vorta::rules::detail::ensureQuery(
        dm, QStringLiteral("PIED_BC_F"),
        {QStringLiteral("select TAUX_TVA as TAUX, sum(HT) as HT, sum(TVA) as TVA, sum(HT) + sum(TVA) as TCC"),
         QStringLiteral("from BC_F"), QStringLiteral("where ID_ENTET = :Entet"),
         QStringLiteral("group by TAUX_TVA"), QStringLiteral("order by 1")});
}

SupplierOrderTotals supplierOrderFooterSums(const Dataset& footer)
{
    const documents::BreakdownSums sums = documents::breakdownSums(footer);
    return {sums.ht, sums.tva, sums.ttc};
}

void installSupplierOrderRules(TDM& dm)
{
    // Creates the footer query up front, so it exists before the first line is posted.
    PIED_BC_F(dm);
    auto* installed = new SupplierOrderRules(dm); // owned by the data module
    installed->install();
}

// ------------------------------------------------------------------ list

SupplierOrderList::SupplierOrderList(TDM& dm, UserInteraction& ui, const Clock& clock,
                                     documents::ListUser user)
    : DocumentList(dm, ui, clock, supplierOrderSchema(), 0, user)
{
}

// Ignores both dates and simply reads the list again.
void SupplierOrderList::setPeriod(const QDate&, const QDate&)
{
    // The boxes show the fiscal year; every order stays listed.
    reopenDocuments();
}

// Opens the lists an order's fields refer to: articles, units and payment modes.
void SupplierOrderList::openForEntry(bool)
{
    for (const char* name : {"ARTICLES", "UNITES", "REGLEMENTS"})
        documents::opened(m_dm.ds(QLatin1String(name)));
}

void SupplierOrderList::prepareNewDocument(Dataset& h)
{
    h.field(QStringLiteral("DATE_BC")).setValue(documents::firstDate(m_dm, m_clock, schema(), kind()));
    h.field(QStringLiteral("LOCKED")).setValue(0);
}

// Moves both the footer and the lines to the new order's key; otherwise the entry would open on
// those of the order viewed before.
void SupplierOrderList::documentStarted(Dataset&)
{
    reopenWith(PIED_BC_F(m_dm), QStringLiteral("Entet"), addedDocument());
    reopenWith(lines(), QStringLiteral("ID_ENT_BD_F"), addedDocument());
}

void SupplierOrderList::prepareChange(Dataset&, const QVariant& id)
{
    reopenWith(PIED_BC_F(m_dm), QStringLiteral("Entet"), id);
}

// Only an added order can leave an unsaved header behind, so the removal is skipped after a change
// to an existing one.
void SupplierOrderList::closeAfterEntry(bool added)
{
    PIED_BC_F(m_dm).close();
    if (added)
        removeUnsavedNewDocument();
}

// Works in the caller's transaction and commits nothing itself, so the lines' deletion stands or
// falls with that transaction.
void SupplierOrderList::deleteWith(db::Transaction& tr, const QVariant& id)
{
    // Lines without their order would be counted by nothing and shown by nothing.
    db::executeSql(tr, QStringLiteral("delete from BC_F where ID_ENTET = :ID"), {{QStringLiteral("ID"), id}});
}

// ------------------------------------------------------------------ entry

SupplierOrderEntry::SupplierOrderEntry(TDM& dm, UserInteraction& ui)
    : m_dm(dm), m_ui(ui),
      m_stay(dm, supplierOrderSchema(), orderHeader(dm).hasFlag(data::DatasetFlag::NewDocument)),
      m_lines(
          dm, supplierOrderSchema(), [&dm]() -> Dataset& { return PIED_BC_F(dm); }, QStringLiteral("Entet"))
{
}

bool SupplierOrderEntry::isNew() const
{
    return m_stay.isNew();
}

documents::CheckResult SupplierOrderEntry::numberCheck()
{
    if (!orderHeader(m_dm).field(QStringLiteral("NUM_BC")).isNull())
        return {};
    return documents::refuseSaying(m_ui, documents::EntryField::Number, kNumberRequired);
}

documents::CheckResult SupplierOrderEntry::dateCheck()
{
    const QDate date = orderHeader(m_dm).field(QStringLiteral("DATE_BC")).asDate();
    if (!date.isValid())
        return documents::refuseSaying(m_ui, documents::EntryField::Date, kDateRequired);
    return documents::checkFamilyYear(m_dm, m_ui, supplierOrderSchema(), date);
}

documents::CheckResult SupplierOrderEntry::supplierCheck()
{
    if (!orderHeader(m_dm).field(QStringLiteral("ID_TIER")).isNull())
        return {};
    return documents::refuseSaying(m_ui, documents::EntryField::Supplier, kSupplierRequired);
}

// More than a check: the mode decides whether stamp duty is due, so an accepted mode also
// recomputes TIMBRE and may put the header into edit.
documents::CheckResult SupplierOrderEntry::paymentModeCheck()
{
    if (orderHeader(m_dm).field(QStringLiteral("ID_REGLEMENT")).isNull())
        return documents::refuseSaying(m_ui, documents::EntryField::PaymentMode, kPaymentModeRequired);
    stampDuty();
    return {};
}

// The header may be merely browsed when this is called, and a field can only be set in edit state.
void SupplierOrderEntry::stampDuty()
{
    Dataset& h = orderHeader(m_dm);
    if (!h.isEditing())
        h.edit();
    h.field(QStringLiteral("TIMBRE")).set(orderStampDuty(m_dm, &m_ui, h));
}

// Asks for number, date and supplier because new lines copy them. The payment mode may wait until
// validate, as no line depends on it.
documents::CheckResult SupplierOrderEntry::gridEnter()
{
    Dataset& h = orderHeader(m_dm);
    if (const documents::CheckResult filled =
            documents::checkFilled(m_ui, h,
                                   {{"NUM_BC", kNumberRequiredForLines, documents::EntryField::Number},
                                    {"DATE_BC", kDateRequired, documents::EntryField::Date},
                                    {"ID_TIER", kSupplierRequired, documents::EntryField::Supplier}});
        !filled.ok)
        return filled;
    documents::enterLines(documents::opened(orderLines(m_dm)));
    return {};
}

void SupplierOrderEntry::lineDone()
{
    m_lines.lineDone();
}

void SupplierOrderEntry::gridExit()
{
    m_lines.gridExit();
}

documents::CheckResult SupplierOrderEntry::validate()
{
    // Stops at the first refusal, so the user gets one message at a time and the result names the
    // field to return to.
    for (auto check : {&SupplierOrderEntry::numberCheck, &SupplierOrderEntry::dateCheck,
                       &SupplierOrderEntry::supplierCheck, &SupplierOrderEntry::paymentModeCheck}) {
        const documents::CheckResult r = (this->*check)();
        if (!r.ok)
            return r;
    }
    // copyTotals has to come before stampDuty, which works on the totals it brings in. The
    // function refers to this entry, and save does not outlive the call.
    SupplierOrderSave save(m_dm, m_ui, [this] {
        m_lines.copyTotals();
        stampDuty();
    });
    // A failed save is reported without a field to go back to, and the footer stays open so that
    // the entry can go on.
    if (!m_stay.savedBy(save, 0, isNew()))
        return documents::CheckResult::refused(documents::EntryField::None);
    PIED_BC_F(m_dm).close();
    return {};
}

void SupplierOrderEntry::cancel()
{
    m_stay.giveUp();
}

} // namespace vorta::purchases
