/*
 * Turns a weighbridge ticket into a sales delivery note or a purchase receipt and links the ticket
 * to what was written. transfer() reads the ticket once into a TicketRow, refuses it before any
 * write if it is already transferred or has no usable depot, then builds the document and marks
 * the ticket inside one DocumentWriter::write call. A sale is handed to writeWeighedSale as one
 * WeighedSale; a receipt is built here in three ordered steps: header opened, line inserted,
 * header completed with its totals. A ticket that remembers a document still present has that
 * document rewritten instead of getting a new one.
 */
#include "weighbridge/ticket_transfer.h"

#include "core/dataset/field.h"
#include "core/dm/tdm.h"
#include "core/rules/amounts.h"
#include "core/rules/payment_mode.h"
#include "documents/document_data.h"
#include "documents/document_writer.h"
#include "purchases/purchase_schema.h"
#include "sales/sales_schema.h"
#include "weighbridge/quarry_arithmetic.h"
#include "weighbridge/weighed_sale.h"

namespace vorta::weighbridge {

// One row of BULLETIN_PESEES. The references stay QVariant so that a null survives: the document,
// line and destination are tested for null later, and others are passed on as they are.
struct TicketRow
{
    qint64 id = 0;
    QVariant truck, party, article, driver, destination, carrier, document, line;
    Money tare, gross, net, unitPrice, transportPrice;
    QDateTime tareDate, grossDate;
    bool flatPrice = false, flatTransport = false, transferred = false, purchase = false;
};

namespace {

// Wraps the amount as a Money inside the QVariant, so it reaches the writer without passing
// through a double.
QVariant transferMoney(Money m)
{
    return QVariant::fromValue(m);
}

// Gives nullopt when the ticket does not exist. Values are read by position, so a column added to
// the select must go at the end or every index after it has to move.
std::optional<TicketRow> readTicket(db::Transaction& tr, qint64 id)
{
    db::Query q(
        tr, QStringLiteral("select ID_CAMION, ID_CLIENT, ID_ARTICLE, ID_CHAUFFEUR, ID_DESTINATION, "
                           "ID_TRANSPORTEUR, ID_ENTETE, ID_LIGNE, TARE, BRUTE, NET, P_U, PR_TR, DATE_TARE, "
                           "DATE_BRUTE, coalesce(IS_PU_FORFAIT, 0), coalesce(IS_PU_TR_FORFAIT, 0), "
                           "coalesce(IS_TRANSERED, 0), coalesce(ACHAT_VENTE, 1) from BULLETIN_PESEES "
                           "where ID_BUL = :ID"));
    q.bind(QStringLiteral("ID"), id);
    q.open();
    if (!q.next())
        return std::nullopt;
    TicketRow t;
    t.id = id;
    t.truck = q.value(0);
    t.party = q.value(1);
    t.article = q.value(2);
    t.driver = q.value(3);
    t.destination = q.value(4);
    t.carrier = q.value(5);
    t.document = q.value(6);
    t.line = q.value(7);
    t.tare = moneyFromVariant(q.value(8));
    t.gross = moneyFromVariant(q.value(9));
    t.net = moneyFromVariant(q.value(10));
    t.unitPrice = moneyFromVariant(q.value(11));
    t.transportPrice = moneyFromVariant(q.value(12));
    t.tareDate = q.value(13).toDateTime();
    t.grossDate = q.value(14).toDateTime();
    // Any non-zero value makes the unit price flat, whereas the transport is flat only for exactly
    // 1.
    t.flatPrice = q.value(15).toInt() != 0;
    t.flatTransport = q.value(16).toInt() == 1;
    t.transferred = q.value(17).toInt() != 0;
    // Only a stored 0 is a purchase; a null ACHAT_VENTE was turned into 1 by the query and so goes
    // the sales way.
    t.purchase = q.value(18).toInt() == 0;
    return t;
}

// Reads the column from the current PARAMETRES record at each call, so a setting is not cached
// between two transfers.
QVariant ticketSetting(TDM& dm, const char* column)
{
    return documents::currentValue(documents::opened(dm.PARAMETRES()), QLatin1String(column));
}

} // namespace

// unite is kept only to be passed to ticketAmounts, which has to get the same value for a
// receipt's line and for its header.
TicketTransfer::TicketTransfer(TDM& dm, UserInteraction& ui, const Clock& clock,
                               documents::DocumentLogin login, int unite)
    : m_dm(dm), m_ui(ui), m_clock(clock), m_login(std::move(login)), m_unite(unite)
{
}

// Every refusal or failure gives nullopt. The user is told why, except for an unknown ticket,
// which returns without a message.
std::optional<TransferResult> TicketTransfer::transfer(qint64 ticket, const QDate& periodStart)
{
    db::Transaction& tr = m_dm.TR_VORTA;
    const std::optional<TicketRow> t = readTicket(tr, ticket);
    if (!t)
        return std::nullopt;
    if (t->transferred) {
        m_ui.inform(QString::fromUtf8(transfer_texts::kAlreadyTransferred));
        return std::nullopt;
    }
    // Checked before the writer starts, since the document builders read this same setting again
    // and use it without a test. Null, zero and negative ids are all refused.
    const QVariant depot = ticketSetting(m_dm, t->purchase ? "ID_DEPOT_ACHAT" : "ID_DEFALUT_DEPOT");
    if (depot.isNull() || depot.toInt() <= 0) {
        m_ui.error(QString::fromUtf8(transfer_texts::kNoDepot)
                       .arg(t->purchase ? QStringLiteral("d'achat") : QStringLiteral("de vente")));
        return std::nullopt;
    }
    // Declared outside the lambda so that the key and number it produces are still there for the
    // final message.
    TransferResult r;
    documents::DocumentWriter writer(m_dm, t->purchase ? purchases::purchaseSchema() : sales::salesSchema(),
                                     m_clock, &m_ui);
    try {
        writer.write([&] {
            // The document comes first because the ticket's update needs its keys. An exception
            // while building it skips that update, and the handler below reports the failure.
            r = t->purchase ? toPurchaseReceipt(writer, *t, periodStart) : toDeliveryNote(writer, *t);
            // Both ids are stored, not just the flag: if the ticket is transferred again after
            // IS_TRANSERED is cleared, they lead back to the document and line to rewrite.
            db::executeSql(
                tr,
                QStringLiteral("update BULLETIN_PESEES set ID_ENTETE = :DOC, ID_LIGNE = :L, IS_TRANSERED = 1 "
                               "where ID_BUL = :ID"),
                {{QStringLiteral("DOC"), r.document},
                 {QStringLiteral("L"), r.line},
                 {QStringLiteral("ID"), ticket}});
        });
    } catch (const std::exception& ex) {
        m_ui.error(QString::fromUtf8(transfer_texts::kFailed).arg(documents::failureMessage(ex)));
        return std::nullopt;
    }
    m_ui.inform(QString::fromUtf8(transfer_texts::kTransferred) + r.number);
    return r;
}

// Copies the ticket into a WeighedSale and leaves the writing to writeWeighedSale. It must run
// inside the writer's write() call, as transfer() does.
TransferResult TicketTransfer::toDeliveryNote(documents::DocumentWriter& writer, const TicketRow& t)
{
    db::Transaction& tr = m_dm.TR_VORTA;
    const TicketAmounts a =
        ticketAmounts({t.net, t.unitPrice, t.flatPrice, t.transportPrice, t.flatTransport, m_unite});
    WeighedSale s;
    s.kind = 2;
    // The note is dated by the gross weighing, not by the clock: a truck tared on 1 March and
    // weighed full on 10 March gives a note of 10 March, with 1 March kept as its tare date.
    s.date = t.grossDate.date();
    s.moment = t.grossDate;
    s.customer = t.party.toInt();
    s.paymentMode = ticketSetting(m_dm, "ID_DEF_M_REGL");
    s.depot = ticketSetting(m_dm, "ID_DEFALUT_DEPOT");
    s.article = t.article.toInt();
    // The quantity comes from ticketAmounts rather than straight from the net weight, because that
    // function also takes the unit setting and the flat-price flag into account.
    s.quantity = a.lineQuantity;
    s.unitPrice = t.unitPrice;
    s.tare = t.tare;
    s.gross = t.gross;
    s.tareDate = t.tareDate.date();
    s.transportUnitPrice = t.transportPrice;
    s.transportQuantity = a.transportQuantity;
    s.transportAmount = a.transportAmount;
    s.user = m_login.userName;
    s.truck = t.truck;
    s.registration = db::selectValue(tr, QStringLiteral("select MATRICULE from CAMION where ID_CAMION = :ID"),
                                     {{QStringLiteral("ID"), t.truck}})
                         .toString();
    s.carrier = t.carrier;
    setDriver(tr, s, t.driver);
    // The route is put on the note only if its arrival can be read. When the route is gone or its
    // ARRIVE is null, neither the id nor the name is set, so the two stay consistent.
    if (!t.destination.isNull()) {
        const QVariant arrival =
            db::selectValue(tr, QStringLiteral("select ARRIVE from DESTINATION where ID_DESTINATION = :ID"),
                            {{QStringLiteral("ID"), t.destination}});
        if (!arrival.isNull()) {
            s.destination = t.destination;
            s.destinationName = arrival.toString();
        }
    }
    // The remembered id counts only while its header still exists. If the note was deleted since,
    // existing stays empty and the result is not marked as rewritten.
    std::optional<qint64> existing;
    if (!t.document.isNull() &&
        db::selectValue(tr, QStringLiteral("select count(*) from ENTETE_SORTIES where ID_ENT_SORT = :ID"),
                        {{QStringLiteral("ID"), t.document}})
                .toInt() > 0)
        existing = t.document.toLongLong();
    // A null line is passed as nullopt because toLongLong() would turn it into 0, which would look
    // like a real line id.
    const WrittenSale w = writeWeighedSale(
        writer, s, existing, t.line.isNull() ? std::nullopt : std::optional<qint64>(t.line.toLongLong()));
    TransferResult r;
    r.document = w.document;
    r.line = w.line;
    r.number = w.number;
    r.rewritten = existing.has_value();
    return r;
}

// The order matters: openReceipt supplies the key and removes the earlier line, the new line needs
// that key, and the header comes last because its totals are taken over the lines.
TransferResult TicketTransfer::toPurchaseReceipt(documents::DocumentWriter& writer, const TicketRow& t,
                                                 const QDate& periodStart)
{
    const QDate date = t.grossDate.date();
    const QVariant depot = ticketSetting(m_dm, "ID_DEPOT_ACHAT");
    TransferResult r = openReceipt(writer, t, date, depot);
    r.line = writeReceiptLine(writer, t, r.document, date, depot);
    writeReceiptHeader(writer, t, r.document, date, depot, periodStart);
    return r;
}

// The receipt the load goes on: the one the ticket was transferred into before, its line given up (a
// receipt written before the line was remembered loses its single line), or a new one numbered in the
// local purchases' series.
TransferResult TicketTransfer::openReceipt(documents::DocumentWriter& writer, const TicketRow& t,
                                           const QDate& date, const QVariant& depot)
{
    db::Transaction& tr = m_dm.TR_VORTA;
    constexpr int kLocalPurchase = 2;
    TransferResult r;
    r.purchase = true;
    // A null document settles the test without a query. A remembered receipt that no longer exists
    // is treated the same way, and a new one is opened.
    if (t.document.isNull() ||
        db::selectValue(tr, QStringLiteral("select count(*) from ENTETE_ENTREES where ID_ENT_ENT = :ID"),
                        {{QStringLiteral("ID"), t.document}})
                .toInt() == 0) {
        documents::HeaderToWrite h;
        h.kind = kLocalPurchase;
        h.date = date;
        h.depot = depot;
        h.columns = {{QStringLiteral("LOCKED"), 1}};
        // The number is known only once the header is inserted, so NUM_FACT needs this second
        // step.
        const documents::WrittenHeader w = writer.insertHeader(h);
        // The receipt's own reference is its number as well.
        writer.updateHeader(w.key, {{QStringLiteral("NUM_FACT"), w.number}});
        r.document = w.key;
        r.number = w.number;
        return r;
    }
    r.document = t.document.toLongLong();
    r.rewritten = true;
    // Read back from NUM_FACT, where the first transfer put the receipt's number, so the user is
    // shown the reference the receipt carries now.
    r.number =
        db::selectValue(tr, QStringLiteral("select NUM_FACT from ENTETE_ENTREES where ID_ENT_ENT = :ID"),
                        {{QStringLiteral("ID"), r.document}})
            .toString();
    // Must come before the new line is inserted; otherwise the old load would stay beside the new
    // one and the totals would count both.
    writer.dropRewrittenLine(r.document, t.line);
    return r;
}

// The weighed line of the receipt, at the ticket's price.
qint64 TicketTransfer::writeReceiptLine(documents::DocumentWriter& writer, const TicketRow& t, qint64 receipt,
                                        const QDate& date, const QVariant& depot)
{
    db::Transaction& tr = m_dm.TR_VORTA;
    const TicketAmounts a =
        ticketAmounts({t.net, t.unitPrice, t.flatPrice, t.transportPrice, t.flatTransport, m_unite});
    // The units, family, accounts and tax rate are copied from the article onto the line, so later
    // changes to the article do not reach the values stored here.
    db::Query art(
        tr, QStringLiteral("select ID_UNITE, ID_FAMILLE, CPTE_ACHAT, CPTE_STOCK, CPTE_VENTE, CPTE_CONSOM, "
                           "coalesce(TAUX_TVA, 0), CBM_U, coalesce(GESTION_STOCK, 0) from ARTICLES "
                           "where ID_ART = :ID"));
    art.bind(QStringLiteral("ID"), t.article);
    art.open();
    // Throwing leaves the write() call, so the ticket is not marked and transfer() shows this text
    // as its failure message.
    if (!art.next())
        throw data::ValidationError(
            QStringLiteral("Le produit pesé n'existe plus dans la liste des articles."));
    // A quantity of 20 at 600.00 gives 12 000.00 before tax; with a 9 % rate the tax is 1 080.00
    // and the line's TTC 13 080.00. An article without a rate counts as 0 %.
    const Money ht = a.lineQuantity * t.unitPrice;
    const Money vat = rules::vatAmount(ht, moneyFromVariant(art.value(6)));
    // There is no discount on a weighed load, so the prices and amounts before and after discount
    // are equal. The cost and stock value are the goods alone, before tax: the transport amount
    // goes on the header and is not spread into them.
    return writer.insertLine(receipt, {{QStringLiteral("ID_FOUR"), t.party},
                                       {QStringLiteral("ID_MAGAZIN"), depot},
                                       {QStringLiteral("NATURE_ENTREE"), 2},
                                       {QStringLiteral("STOCKER"), 1},
                                       {QStringLiteral("AJOUTER_DETTE"), 1},
                                       {QStringLiteral("DATE_ENTREE"), date},
                                       {QStringLiteral("QUANTITE"), transferMoney(a.lineQuantity)},
                                       {QStringLiteral("ID_ARTICLE"), t.article},
                                       {QStringLiteral("ID_UNITE"), art.value(0)},
                                       {QStringLiteral("ID_FAMILLE"), art.value(1)},
                                       {QStringLiteral("CPTE_ACHAT"), art.value(2)},
                                       {QStringLiteral("CPTE_STOCK"), art.value(3)},
                                       {QStringLiteral("CPTE_VENTE"), art.value(4)},
                                       {QStringLiteral("CPTE_CONS"), art.value(5)},
                                       {QStringLiteral("TAUX_TVA"), art.value(6)},
                                       {QStringLiteral("CBM_U"), art.value(7)},
                                       {QStringLiteral("P_U_DA_AV_REM"), transferMoney(t.unitPrice)},
                                       {QStringLiteral("P_U_DA"), transferMoney(t.unitPrice)},
                                       {QStringLiteral("HT_AVANT_REMISE"), transferMoney(ht)},
                                       {QStringLiteral("HT"), transferMoney(ht)},
                                       {QStringLiteral("TVA"), transferMoney(vat)},
                                       {QStringLiteral("TTC"), transferMoney(ht + vat)},
                                       {QStringLiteral("COUT_ACHAT"), transferMoney(t.unitPrice)},
                                       {QStringLiteral("VALEUR_STOCK"), transferMoney(ht)},
                                       {QStringLiteral("GEST_STOCK"), art.value(8)},
                                       {QStringLiteral("REMISE"), 0},
                                       {QStringLiteral("TAUX_REMISE"), 0},
                                       {QStringLiteral("UTILISATEUR"), m_login.userName}});
}

// The receipt's header: supplier, depot, truck, transport, the month it counts in, and its totals over
// its lines by the purchases' rule (with the payment mode's stamp duty).
void TicketTransfer::writeReceiptHeader(documents::DocumentWriter& writer, const TicketRow& t, qint64 receipt,
                                        const QDate& date, const QVariant& depot, const QDate& periodStart)
{
    db::Transaction& tr = m_dm.TR_VORTA;
    // Computed again from the same inputs as the line, so the transport figures match the quantity
    // already written. A change to these arguments has to be made in writeReceiptLine as well.
    const TicketAmounts a =
        ticketAmounts({t.net, t.unitPrice, t.flatPrice, t.transportPrice, t.flatTransport, m_unite});
    const QVariant mode = ticketSetting(m_dm, "ID_DEF_M_REGL");
    // A valid periodStart moves only the month and year the receipt counts in. A load weighed on 2
    // April with a period starting 1 March is stored with MOIS 3, while its three dates stay 2
    // April.
    const QDate monthOf = periodStart.isValid() ? periodStart : date;
    // The supplier's name is copied beside its id, so the header keeps the name as it was at the
    // transfer.
    writer.updateHeader(
        receipt,
        {{QStringLiteral("DATE_SAISIE"), date},
         {QStringLiteral("DATE_DOS"), date},
         {QStringLiteral("DATE_FACT"), date},
         {QStringLiteral("ID_FOURN"), t.party},
         {QStringLiteral("DENOMINATION"),
          db::selectValue(tr, QStringLiteral("select DENOMINATION from CLIENTS where ID_CLIENT = :ID"),
                          {{QStringLiteral("ID"), t.party}})},
         {QStringLiteral("ID_MAGAZIN"), depot},
         {QStringLiteral("ID_DEPART"), t.destination},
         {QStringLiteral("ID_MATRICULE"), t.truck},
         {QStringLiteral("ID_CHAUFFEUR"), t.driver},
         {QStringLiteral("ID_REGLEMENT"), mode},
         {QStringLiteral("CALCUL_TIMBRE"), rules::paymentModeBearsStamp(tr, mode) ? 1 : 0},
         {QStringLiteral("STOCKER"), 1},
         {QStringLiteral("AJOUTER_DETTES"), 1},
         {QStringLiteral("UTILISATEUR"), m_login.userName},
         {QStringLiteral("MOIS"), monthOf.month()},
         {QStringLiteral("ANNEE"), monthOf.year()},
         {QStringLiteral("MONTANT_TR"), transferMoney(a.transportAmount)},
         {QStringLiteral("PU_TR"), transferMoney(t.transportPrice)},
         {QStringLiteral("ID_FOUR_TR"), t.carrier},
         {QStringLiteral("QTE_TR"), transferMoney(a.transportQuantity)}});
    // Kept last: the line must already be in and the payment mode on the header, or the totals
    // would miss the load or its stamp duty.
    writer.writeTotals(receipt);
}

} // namespace vorta::weighbridge
