/*
 * Turns the current proforma into a delivery note and returns the note's key. toDeliveryNote
 * checks that there is a row and a sales depot, then does the rest inside one writer.write call:
 * header, lines, stock check, totals. The order matters, because the lines need the header's key,
 * while the stock check and the cost total read the lines once stored. An exception from a step is
 * reported to the user and gives no key.
 */
#include "sales/proformas/proforma_conversion.h"

#include "core/dm/tdm.h"
#include "core/procedures/balances.h"
#include "core/procedures/numbering.h"
#include "core/rules/amounts.h"
#include "core/stock/stock_procedures.h"
#include "documents/document_data.h"
#include "documents/document_writer.h"
#include "sales/conversions.h"
#include "sales/sales_schema.h"
#include "sales/save_sales_document.h"

namespace vorta::sales {

using data::Dataset;
using documents::currentValue;
using documents::hasCurrentRow;

namespace {

// The same value serves as the header's kind, as NATURE_SORTIE on the lines and as the kind whose
// last date is looked up, so the three stay in step.
constexpr int kDeliveryNote = 2;

// Wraps the amount as a Money inside the variant, so it is not turned into a double on its way to
// the writer.
QVariant moneyValue(Money m)
{
    return QVariant::fromValue(m);
}

// The note's lines, in the order the proforma shows them, costed at the depot's average cost.
void writeNoteLines(documents::DocumentWriter& writer, const QVariant& proforma, qint64 note,
                    const QDate& date, const QVariant& customer, const QVariant& depot, const QString& user)
{
    db::Transaction& tr = writer.dm().TR_VORTA;
    // The left join keeps a proforma line whose article is not found; its accounts, family and
    // designation are then null. The lines.value(n) calls below go by position in this select,
    // from 0 for ID_ART to 15 for DESIGNATION, so a column added in the middle shifts the ones
    // after it.
    db::Query lines(tr,
                    QStringLiteral("select L.ID_ART, L.ID_UNITE, L.QTE, L.PRIX_U, L.HT, L.TAUX_TVA, L.TVA, "
                                   "L.TTC, A.CPTE_VENTE, A.CPTE_ACHAT, A.CPTE_CONSOM, A.CPTE_STOCK, "
                                   "A.ID_FAMILLE, A.CONDITIONNEMENT, A.GESTION_STOCK, A.DESIGNATION "
                                   "from LIGNES_PROFORMA L left join ARTICLES A on A.ID_ART = L.ID_ART "
                                   "where L.ID_ENTET = :ID order by L.ID_L_PROF"));
    lines.bind(QStringLiteral("ID"), proforma);
    lines.open();
    // Rows are gathered first and inserted after the query is closed, so that no insert runs while
    // the select is still being read.
    std::vector<QVariantMap> rows;
    while (lines.next()) {
        const double quantity = lines.value(2).toDouble();
        const Money price = moneyFromVariant(lines.value(3));
        const Money rate = moneyFromVariant(lines.value(5));
        Money cost;
        // The cost keeps its default Money() when the line has no article, when there is no depot,
        // or when no average cost is returned for that date.
        if (!lines.isNull(0) && !depot.isNull())
            cost = stock::depotAverageCost(tr, lines.value(0).toInt(), depot.toInt(), date).value_or(Money());
        // The line carries no discount of its own: the price and HT before and after discount are
        // the same, and the discount fields are 0. HT, TVA and TTC are copied as stored, not
        // recalculated. Only PU_TTC is worked out here: a price of 200 at a rate of 19 gives 200 *
        // (1 + 0.19) = 238.
        rows.push_back({{QStringLiteral("NATURE_SORTIE"), kDeliveryNote},
                        {QStringLiteral("DATE_PIECE"), date},
                        {QStringLiteral("DESTOCKER"), 1},
                        {QStringLiteral("AJOUTER_CREANCE"), 1},
                        {QStringLiteral("ID_CLIENT"), customer},
                        {QStringLiteral("ID_ARTICLE"), lines.value(0)},
                        {QStringLiteral("ID_UNITE"), lines.value(1)},
                        {QStringLiteral("F_P"), 0},
                        {QStringLiteral("QUANTITE"), quantity},
                        {QStringLiteral("P_U_A_REM"), moneyValue(price)},
                        {QStringLiteral("PRIX_UNITAIRE"), moneyValue(price)},
                        {QStringLiteral("HT"), lines.value(4)},
                        {QStringLiteral("HT_AVANT_REMISE"), lines.value(4)},
                        {QStringLiteral("TAUX_TVA"), lines.value(5)},
                        {QStringLiteral("TVA"), lines.value(6)},
                        {QStringLiteral("TTC"), lines.value(7)},
                        {QStringLiteral("CR_U"), moneyValue(cost)},
                        {QStringLiteral("CONSOMATION"), moneyValue(rules::perQuantity(quantity, cost))},
                        {QStringLiteral("CPTE_VENTE"), lines.value(8)},
                        {QStringLiteral("CPTE_ACHAT"), lines.value(9)},
                        {QStringLiteral("CPTE_CONS"), lines.value(10)},
                        {QStringLiteral("CPTE_STOCK"), lines.value(11)},
                        {QStringLiteral("ID_FAMILLE"), lines.value(12)},
                        {QStringLiteral("QUANTITE_CONDITIONNE"), lines.value(13)},
                        {QStringLiteral("GEST_STOCK"), lines.value(14)},
                        {QStringLiteral("DESIGNATION"), lines.value(15)},
                        {QStringLiteral("GROS"), 1},
                        {QStringLiteral("CESSION"), 0},
                        {QStringLiteral("TAUX_REMISE"), 0},
                        {QStringLiteral("REMISES"), 0},
                        {QStringLiteral("UTILISATEUR"), user},
                        {QStringLiteral("ID_MAGAZIN"), depot},
                        {QStringLiteral("PU_TTC"), moneyValue(price * (Money::fromInt(1) + rate / 100))}});
    }
    lines.close();
    for (const QVariantMap& row : rows)
        writer.insertLine(note, row);
}

} // namespace

// `guard` may be null; toDeliveryNote then skips the stock check.
ProformaConversion::ProformaConversion(TDM& dm, UserInteraction& ui, const Clock& clock,
                                       documents::DocumentLogin login, rules::StockGuard* guard)
    : m_dm(dm), m_ui(ui), m_clock(clock), m_login(std::move(login)), m_guard(guard)
{
}

// Returns the new note's key, or nullopt once the user has been told why: no current proforma, no
// sales depot, or a failed write.
std::optional<qint64> ProformaConversion::toDeliveryNote()
{
    const Dataset& proforma = m_dm.ds(QStringLiteral("ENTET_PROFORMA"));
    // A note without customer would be of no use.
    if (!hasCurrentRow(proforma)) {
        m_ui.inform(QString::fromUtf8(conversion_texts::kEmptyList));
        return std::nullopt;
    }
    // Reads the proforma's current row at the moment of each call, including inside the write, so
    // the dataset must stay on the same row until the end.
    const auto p = [&](const char* column) { return proforma.field(QLatin1String(column)).value(); };
    const QVariant customer = p("ID_CLIENT");
    db::Transaction& tr = m_dm.TR_VORTA;
    // The goods leave the company's sales depot: without one they would leave no named depot.
    const QVariant depot =
        currentValue(documents::opened(m_dm.PARAMETRES()), QStringLiteral("ID_DEFALUT_DEPOT"));
    // Zero and negative ids count as no depot, just like null. The test comes before the writer is
    // created, so nothing has been written yet.
    if (depot.isNull() || depot.toInt() <= 0) {
        m_ui.error(QString::fromUtf8(kNoSalesDepot));
        return std::nullopt;
    }

    documents::DocumentWriter writer(m_dm, salesSchema(), m_clock, &m_ui);
    // Declared outside the lambda, which fills it by reference, so the key is still there to
    // return after the write.
    qint64 note = 0;
    try {
        writer.write([&] {
            // The date lastSalesDate gives for delivery notes is used, and today only when it
            // gives none. This one date goes to the header, the lines, the average cost and the
            // balance, which must agree.
            const QDate date = procedures::lastSalesDate(tr, kDeliveryNote).value_or(m_clock.today());
            // The customer's balance before the note.
            const Money before = customer.isNull()
                                     ? Money()
                                     : procedures::customerBalance(tr, customer.toInt(),
                                                                   documents::fiscalYearStart(m_dm), date);
            documents::HeaderToWrite h;
            h.kind = kDeliveryNote;
            h.date = date;
            h.depot = depot;
            // The customer's name is read from CLIENTS at conversion, not from the proforma.
            // Totals are absent here because they are set by updateHeader once the lines exist.
            h.columns = {
                {QStringLiteral("ID_CLIENT"), customer},
                {QStringLiteral("REFACTION"), 1},
                {QStringLiteral("DESTOCKER"), 1},
                {QStringLiteral("AJOUTER_CREANCE"), 1},
                {QStringLiteral("F_POSE"), 0},
                {QStringLiteral("CESSION"), 0},
                {QStringLiteral("UTILISATEUR"), m_login.userName},
                {QStringLiteral("DENOMINATION"),
                 db::selectValue(tr, QStringLiteral("select DENOMINATION from CLIENTS where ID_CLIENT = :ID"),
                                 {{QStringLiteral("ID"), customer}})},
                {QStringLiteral("LOCKED"), 1}};
            note = writer.insertHeader(h).key;
            writeNoteLines(writer, p("ID_PROF"), note, date, customer, depot, m_login.userName);
            // The goods leave the depot: the stock must supply every line, as for any delivery note.
            if (m_guard)
                recheckStoredLines(m_dm, *m_guard, m_ui, note, date, depot);
            // The note bills what the proforma quoted: its totals, duty (the payment mode's, by the
            // proforma's rules) and net, discount included; its costs are the note's own lines'.
            const auto pm = [&](const char* column) {
                return moneyValue(proforma.field(QLatin1String(column)).asMoney());
            };
            const Money total = proforma.field(QStringLiteral("TOTAL_FACTURE")).asMoney();
            // Sums the CONSOMATION values just inserted, through the same transaction so that they
            // are visible: lines of 300 and 150 give 450. With no lines the SQL sum is null, not
            // zero.
            const Money costs = moneyFromVariant(db::selectValue(
                tr, QStringLiteral("select sum(CONSOMATION) from SORTIES where ID_ENTETE = :ID"),
                {{QStringLiteral("ID"), note}}));
            // The closing balance is the balance read before the header was inserted plus the
            // proforma's invoice total: 1000 before and a total of 238 give 1238. With no customer
            // the starting balance is Money().
            writer.updateHeader(note, {{QStringLiteral("TOTAL_HT_AVANT_REMISE"), pm("TOTAL_HT")},
                                       {QStringLiteral("TOTAL_HT"), pm("TOTAL_HT")},
                                       {QStringLiteral("TOTAL_TVA"), pm("TOTAL_TVA")},
                                       {QStringLiteral("TOTAL_TTC"), pm("TOTAL_TTC")},
                                       {QStringLiteral("TOTAL_FACTURE"), moneyValue(total)},
                                       {QStringLiteral("TIMBRE"), pm("TIMBRE")},
                                       {QStringLiteral("REMISE"), moneyValue(Money())},
                                       {QStringLiteral("TOTAL_CONSOMMATION"), moneyValue(costs)},
                                       {QStringLiteral("ID_REGLEMENT"), p("ID_REGLEMENT")},
                                       {QStringLiteral("CLASSE"), 0},
                                       {QStringLiteral("SOLDE_ANT"), moneyValue(before)},
                                       {QStringLiteral("SOLDE_FIN"), moneyValue(before + total)}});
        });
    } catch (const std::exception& e) {
        // `note` may already hold a key if a step after insertHeader threw, so nullopt is returned
        // in its place.
        m_ui.error(QString::fromUtf8(conversion_texts::kFailed).arg(documents::failureMessage(e)));
        return std::nullopt;
    }
    m_ui.inform(QString::fromUtf8(conversion_texts::kInvoiced));
    return note;
}

} // namespace vorta::sales
