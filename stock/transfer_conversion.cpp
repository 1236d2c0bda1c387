/*
 * Reads the transfer lines that reached one depot within a period, summed into groups, and writes
 * them out as a single delivery note. The groups are loaded into memory first, then the customer
 * is chosen, and only then are header, lines and totals written, inside one call of the document
 * writer. The key returned by the header insert ties the lines and the totals to the note. An
 * empty result ends the work before the customer is asked for, and a standard exception raised
 * during the write becomes an error message and an empty return value.
 */
#include "stock/transfer_conversion.h"

#include "core/dm/tdm.h"
#include "core/rules/amounts.h"
#include "documents/document_data.h"
#include "documents/document_writer.h"
#include "sales/sales_schema.h"

#include <vector>

namespace vorta::stock {

using namespace conversion_texts;

namespace {

// Serves both as the header's kind and as NATURE_SORTIE of the lines, so the two cannot drift
// apart.
constexpr int kDeliveryNote = 2;

// One row of the grouped query. The amount is the sum of the source lines' HT and is not
// recomputed as unit cost times quantity, so rounding already present in the transfers carries
// over into the note.
struct GroupedLine
{
    QVariant article, unit;
    Money unitCost, amount;
    double quantity = 0;
};

// The lines of the period's transfers into the destination, summed by article, unit cost and unit.
std::vector<GroupedLine> groupedLines(db::Transaction& tr, const ConversionRequest& request)
{
    std::vector<GroupedLine> grouped;
    // Two lines of one article in the same unit at cost 10, with quantities 3 and 2, give one row
    // of quantity 5; a line at cost 12 gives a second row. BETWEEN takes in both ends of the
    // period.
    db::Query q(tr,
                QStringLiteral(
                    "select L.ID_ARTICLE, L.ID_UNITE, L.PAMP as PU, sum(L.QUANTITE) as QTE, sum(L.HT) as HT "
                    "from LIGNES_TRANSFERT L inner join ENTETE_TRANSFERT H on H.ID_ENTETE = L.ID_ENTETE "
                    "where H.DATE_PIECE between :DU and :AU and H.ID_MAGAZIN_2 = :ID_MAGAZIN_2 "
                    "group by L.ID_ARTICLE, L.PAMP, L.ID_UNITE order by L.ID_ARTICLE, L.PAMP, L.ID_UNITE"));
    q.bind(QStringLiteral("DU"), request.from);
    q.bind(QStringLiteral("AU"), request.to);
    q.bind(QStringLiteral("ID_MAGAZIN_2"), request.destination);
    q.open();
    // The struct holds the amount before the quantity while the query returns QTE in column 3 and
    // HT in column 4, hence the crossed indexes. A change to the select list or to the order of
    // the fields has to be made here too.
    while (q.next())
        grouped.push_back({q.value(0), q.value(1), moneyFromVariant(q.value(2)), moneyFromVariant(q.value(4)),
                           q.value(3).toDouble()});
    return grouped;
}

// The result depends on which row of REGLEMENTS is current at the moment of the call; nothing here
// positions the dataset.
QVariant paymentMode(TDM& dm)
{
    data::Dataset& modes = documents::opened(dm.ds(QStringLiteral("REGLEMENTS")));
    return documents::currentValue(modes, QStringLiteral("ID_REGLEMENT"));
}

// The note's header: the customer, the destination depot, numbered as a delivery note's save numbers it.
documents::WrittenHeader writeNoteHeader(documents::DocumentWriter& writer, const ConversionRequest& request,
                                         const QVariant& customer, const QDate& today)
{
    db::Transaction& tr = writer.dm().TR_VORTA;
    // A column name cannot be bound as a parameter, so it is put into the SQL text and must be a
    // plain column of CLIENTS; the customer's key is bound.
    const auto ofCustomer = [&](const char* column) {
        return db::selectValue(
            tr, QStringLiteral("SELECT %1 FROM CLIENTS WHERE ID_CLIENT = :ID").arg(QLatin1String(column)),
            {{QStringLiteral("ID"), customer}});
    };
    documents::HeaderToWrite h;
    h.kind = kDeliveryNote;
    h.date = today;
    h.depot = request.destination;
    // AJOUTER_CREANCE starts at 0 here; toDeliveryNote passes 1 for it to writeTotals once the
    // lines are in.
    h.columns = {{QStringLiteral("ID_CLIENT"), customer},
                 {QStringLiteral("DENOMINATION"), ofCustomer("DENOMINATION")},
                 {QStringLiteral("CONTRAT"), ofCustomer("CONTRAT")},
                 {QStringLiteral("REFACTION"), 1},
                 {QStringLiteral("DESTOCKER"), 0},
                 {QStringLiteral("AJOUTER_CREANCE"), 0},
                 {QStringLiteral("F_POSE"), 0},
                 {QStringLiteral("CESSION"), 0},
                 {QStringLiteral("LOCKED"), 1},
                 {QStringLiteral("IMP"), 0},
                 {QStringLiteral("UTILISATEUR"), request.userName}};
    return writer.insertHeader(h);
}

// One line of the note at the transfers' unit cost, with the article's VAT and accounts; it moves no stock.
void writeNoteLine(documents::DocumentWriter& writer, qint64 note, const GroupedLine& g,
                   const ConversionRequest& request, const QVariant& customer, const QDate& today)
{
    db::Query a(
        writer.dm().TR_VORTA,
        QStringLiteral("SELECT TAUX_TVA, CPTE_VENTE, CPTE_ACHAT, CPTE_CONSOM, CPTE_STOCK, ID_FAMILLE, "
                       "DESIGNATION FROM ARTICLES WHERE ID_ART = :ID"));
    a.bind(QStringLiteral("ID"), g.article);
    a.open();
    // When the article has no row in ARTICLES, col gives null values instead of reading the query,
    // so the line is still written, with null accounts, family and designation.
    const bool found = a.next();
    auto col = [&](int c) { return found ? a.value(c) : QVariant(); };
    const Money rate = moneyFromVariant(col(0));
    // VAT is worked out on the group's amount, not as the unit's VAT times the quantity. If it
    // comes to 19 on an amount of 100, TVA is 19 and TTC 119. PU_TTC below takes the VAT of one
    // unit separately, so it can differ from TTC divided by the quantity by a rounding.
    const Money vat = rules::vatAmount(g.amount, rate);
    const auto money = [](Money m) { return QVariant::fromValue(m); };
    writer.insertLine(note,
                      {{QStringLiteral("NATURE_SORTIE"), kDeliveryNote},
                       {QStringLiteral("ID_ARTICLE"), g.article},
                       {QStringLiteral("ID_UNITE"), g.unit},
                       {QStringLiteral("ID_CLIENT"), customer},
                       {QStringLiteral("DATE_PIECE"), today},
                       {QStringLiteral("DESTOCKER"), 0},
                       {QStringLiteral("AJOUTER_CREANCE"), 1},
                       {QStringLiteral("F_P"), 0},
                       {QStringLiteral("PRIX_UNITAIRE"), money(g.unitCost)},
                       {QStringLiteral("P_U_A_REM"), money(g.unitCost)},
                       {QStringLiteral("CR_U"), money(g.unitCost)},
                       {QStringLiteral("TAUX_TVA"), money(rate)},
                       {QStringLiteral("HT"), money(g.amount)},
                       {QStringLiteral("HT_AVANT_REMISE"), money(g.amount)},
                       {QStringLiteral("CONSOMATION"), money(g.amount)},
                       {QStringLiteral("TVA"), money(vat)},
                       {QStringLiteral("TTC"), money(g.amount + vat)},
                       {QStringLiteral("PU_TTC"), money(g.unitCost + rules::vatAmount(g.unitCost, rate))},
                       {QStringLiteral("QUANTITE"), g.quantity},
                       {QStringLiteral("CPTE_VENTE"), col(1)},
                       {QStringLiteral("CPTE_ACHAT"), col(2)},
                       {QStringLiteral("CPTE_CONS"), col(3)},
                       {QStringLiteral("CPTE_STOCK"), col(4)},
                       {QStringLiteral("ID_FAMILLE"), col(5)},
                       {QStringLiteral("GROS"), 0},
                       {QStringLiteral("CESSION"), 0},
                       {QStringLiteral("GEST_STOCK"), 0},
                       {QStringLiteral("REMISE"), 0},
                       {QStringLiteral("TAUX_REMISE"), 0},
                       {QStringLiteral("REMISES"), 0},
                       {QStringLiteral("UTILISATEUR"), request.userName},
                       {QStringLiteral("ID_MAGAZIN"), request.destination},
                       {QStringLiteral("FULL_DESIGNATION"), col(6)},
                       {QStringLiteral("DESIGNATION"), col(6)},
                       {QStringLiteral("SENS"), QStringLiteral("-")},
                       {QStringLiteral("QTE_SENS"), -1}});
}

} // namespace

// Only references are kept, so the data module, the user interaction and the clock must outlive
// this object.
TransferConversion::TransferConversion(TDM& dm, UserInteraction& ui, const Clock& clock)
    : m_dm(dm), m_ui(ui), m_clock(clock)
{
}

std::optional<qint64> TransferConversion::toDeliveryNote(const ConversionRequest& request,
                                                         const std::function<QVariant()>& chooseCustomer)
{
    const std::vector<GroupedLine> grouped = groupedLines(m_dm.TR_VORTA, request);
    if (grouped.empty()) {
        m_ui.inform(QString::fromUtf8(kEmptyList));
        return std::nullopt;
    }
    // Calling an empty std::function would throw, and this line stands outside the try block, so a
    // missing chooser gives a null customer instead.
    const QVariant customer = chooseCustomer ? chooseCustomer() : QVariant();
    // Read once and passed to the header and the lines, so a run that crosses midnight cannot give
    // them different dates.
    const QDate today = m_clock.today();
    documents::DocumentWriter writer(m_dm, sales::salesSchema(), m_clock, &m_ui);
    qint64 note = 0;
    try {
        // The header goes first because the lines need its key, and the totals go last, when the
        // lines they cover exist.
        writer.write([&] {
            note = writeNoteHeader(writer, request, customer, today).key;
            for (const GroupedLine& g : grouped)
                writeNoteLine(writer, note, g, request, customer, today);
            // The totals by the sales' rule: the current payment mode's stamp duty included.
            writer.writeTotals(note, {{QStringLiteral("DESTOCKER"), 0},
                                      {QStringLiteral("AJOUTER_CREANCE"), 1},
                                      {QStringLiteral("REMISE"), QVariant::fromValue(Money())},
                                      {QStringLiteral("OBS"), QString()},
                                      {QStringLiteral("ID_REGLEMENT"), paymentMode(m_dm)},
                                      {QStringLiteral("CLASSE"), 0}});
        });
    } catch (const std::exception& e) {
        // The key in note is dropped here: the header insert may have succeeded before a later
        // line failed, so a value in it does not prove that a note exists.
        m_ui.error(QString::fromUtf8(kFailed).arg(documents::failureMessage(e)));
        return std::nullopt;
    }
    m_ui.inform(QString::fromUtf8(kDone));
    return note;
}

} // namespace vorta::stock
