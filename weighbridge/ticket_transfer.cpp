#include "weighbridge/ticket_transfer.h"

#include "core/dataset/field.h"
#include "core/db/savepoint.h"
#include "core/dm/tdm.h"
#include "core/rules/amounts.h"
#include "core/rules/payment_mode.h"
#include "core/rules/stamp_duty.h"
#include "documents/document_data.h"
#include "documents/document_numbering.h"
#include "purchases/purchase_schema.h"
#include "weighbridge/quarry_arithmetic.h"
#include "weighbridge/weighed_sale.h"

namespace vorta::weighbridge {

struct TicketRow
{
    qint64 id = 0;
    QVariant truck, party, article, driver, destination, carrier, document, line;
    Money tare, gross, net, unitPrice, transportPrice;
    QDateTime tareDate, grossDate;
    bool flatPrice = false, flatTransport = false, transferred = false, purchase = false;
};

namespace {

QVariant transferMoney(Money m)
{
    return QVariant::fromValue(m);
}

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
    t.flatPrice = q.value(15).toInt() != 0;
    t.flatTransport = q.value(16).toInt() == 1;
    t.transferred = q.value(17).toInt() != 0;
    t.purchase = q.value(18).toInt() == 0;
    return t;
}

QVariant ticketSetting(TDM& dm, const char* column)
{
    return documents::currentValue(documents::opened(dm.PARAMETRES()), QLatin1String(column));
}

} // namespace

TicketTransfer::TicketTransfer(TDM& dm, UserInteraction& ui, const Clock& clock,
                               documents::DocumentLogin login, int unite)
    : m_dm(dm), m_ui(ui), m_clock(clock), m_login(std::move(login)), m_unite(unite)
{
}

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
    const QVariant depot = ticketSetting(m_dm, t->purchase ? "ID_DEPOT_ACHAT" : "ID_DEFALUT_DEPOT");
    if (depot.isNull() || depot.toInt() <= 0) {
        m_ui.error(QString::fromUtf8(transfer_texts::kNoDepot)
                       .arg(t->purchase ? QStringLiteral("d'achat") : QStringLiteral("de vente")));
        return std::nullopt;
    }
    TransferResult r;
    db::Savepoint savepoint(tr, QStringLiteral("TICKET_TRANSFER"));
    try {
        r = t->purchase ? toPurchaseReceipt(*t, periodStart) : toDeliveryNote(*t);
        db::executeSql(
            tr,
            QStringLiteral("update BULLETIN_PESEES set ID_ENTETE = :DOC, ID_LIGNE = :L, IS_TRANSERED = 1 "
                           "where ID_BUL = :ID"),
            {{QStringLiteral("DOC"), r.document},
             {QStringLiteral("L"), r.line},
             {QStringLiteral("ID"), ticket}});
        tr.commitRetaining();
        savepoint.release();
    } catch (const std::exception& ex) {
        const QString why = documents::failureMessage(ex);
        savepoint.rollback();
        savepoint.release();
        m_dm.num_fact_magazin.clear();
        m_ui.error(QString::fromUtf8(transfer_texts::kFailed).arg(why));
        return std::nullopt;
    }
    m_ui.inform(QString::fromUtf8(transfer_texts::kTransferred) + r.number);
    return r;
}

TransferResult TicketTransfer::toDeliveryNote(const TicketRow& t)
{
    db::Transaction& tr = m_dm.TR_VORTA;
    const TicketAmounts a =
        ticketAmounts({t.net, t.unitPrice, t.flatPrice, t.transportPrice, t.flatTransport, m_unite});
    WeighedSale s;
    s.kind = 2;
    s.date = t.grossDate.date();
    s.moment = t.grossDate;
    s.customer = t.party.toInt();
    s.paymentMode = ticketSetting(m_dm, "ID_DEF_M_REGL");
    s.depot = ticketSetting(m_dm, "ID_DEFALUT_DEPOT");
    s.article = t.article.toInt();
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
    if (!t.driver.isNull()) {
        const QVariant name =
            db::selectValue(tr, QStringLiteral("select NOM from CHAUFFEURS where ID_CHAUFFEUR = :ID"),
                            {{QStringLiteral("ID"), t.driver}});
        if (!name.isNull()) {
            s.driver = t.driver;
            s.driverName = name.toString();
        }
    }
    if (!t.destination.isNull()) {
        const QVariant arrival =
            db::selectValue(tr, QStringLiteral("select ARRIVE from DESTINATION where ID_DESTINATION = :ID"),
                            {{QStringLiteral("ID"), t.destination}});
        if (!arrival.isNull()) {
            s.destination = t.destination;
            s.destinationName = arrival.toString();
        }
    }
    std::optional<qint64> existing;
    if (!t.document.isNull() &&
        db::selectValue(tr, QStringLiteral("select count(*) from ENTETE_SORTIES where ID_ENT_SORT = :ID"),
                        {{QStringLiteral("ID"), t.document}})
                .toInt() > 0)
        existing = t.document.toLongLong();
    const WrittenSale w =
        writeWeighedSale(m_dm, &m_ui, s, existing,
                         t.line.isNull() ? std::nullopt : std::optional<qint64>(t.line.toLongLong()));
    TransferResult r;
    r.document = w.document;
    r.line = w.line;
    r.number = w.number;
    r.rewritten = existing.has_value();
    return r;
}

TransferResult TicketTransfer::toPurchaseReceipt(const TicketRow& t, const QDate& periodStart)
{
    db::Transaction& tr = m_dm.TR_VORTA;
    constexpr int kLocalPurchase = 2;
    const TicketAmounts a =
        ticketAmounts({t.net, t.unitPrice, t.flatPrice, t.transportPrice, t.flatTransport, m_unite});
    const QVariant depot = ticketSetting(m_dm, "ID_DEPOT_ACHAT");
    const QVariant mode = ticketSetting(m_dm, "ID_DEF_M_REGL");
    TransferResult r;
    r.purchase = true;
    if (!t.document.isNull() &&
        db::selectValue(tr, QStringLiteral("select count(*) from ENTETE_ENTREES where ID_ENT_ENT = :ID"),
                        {{QStringLiteral("ID"), t.document}})
                .toInt() > 0) {
        r.document = t.document.toLongLong();
        r.rewritten = true;
        r.number =
            db::selectValue(tr, QStringLiteral("select NUM_FACT from ENTETE_ENTREES where ID_ENT_ENT = :ID"),
                            {{QStringLiteral("ID"), r.document}})
                .toString();
        const qint64 lines =
            db::selectValue(tr, QStringLiteral("select count(*) from ENTREES where ID_ENTETE = :ID"),
                            {{QStringLiteral("ID"), r.document}})
                .toLongLong();
        if (!t.line.isNull())
            db::executeSql(tr, QStringLiteral("delete from ENTREES where ID_ENTREE = :L and ID_ENTETE = :ID"),
                           {{QStringLiteral("L"), t.line}, {QStringLiteral("ID"), r.document}});
        else if (lines == 1)
            db::executeSql(tr, QStringLiteral("delete from ENTREES where ID_ENTETE = :ID"),
                           {{QStringLiteral("ID"), r.document}});
    } else {
        r.number = documents::drawDocumentNumber(m_dm, purchases::purchaseSchema(), kLocalPurchase, depot);
        r.document = db::nextGeneratorValue(tr, QStringLiteral("ENTETE_ENTREES_ID_ENT_ENT_GEN"));
        db::executeSql(
            tr,
            QStringLiteral(
                "insert into ENTETE_ENTREES (ID_ENT_ENT, LOCKED, NATURE_ENTREE, NUM_DOS, NUM_FACT) "
                "values (:ID, 1, 2, :NUM, :NUM)"),
            {{QStringLiteral("ID"), r.document}, {QStringLiteral("NUM"), r.number}});
    }
    const QDate date = t.grossDate.date();
    const QVariant name =
        db::selectValue(tr, QStringLiteral("select DENOMINATION from CLIENTS where ID_CLIENT = :ID"),
                        {{QStringLiteral("ID"), t.party}});

    db::Query art(
        tr, QStringLiteral("select ID_UNITE, ID_FAMILLE, CPTE_ACHAT, CPTE_STOCK, CPTE_VENTE, CPTE_CONSOM, "
                           "coalesce(TAUX_TVA, 0), CBM_U, coalesce(GESTION_STOCK, 0) from ARTICLES "
                           "where ID_ART = :ID"));
    art.bind(QStringLiteral("ID"), t.article);
    art.open();
    if (!art.next())
        throw data::ValidationError(
            QStringLiteral("Le produit pesé n'existe plus dans la liste des articles."));
    const Money rate = moneyFromVariant(art.value(6));
    const Money ht = a.lineQuantity * t.unitPrice;
    const Money vat = rules::vatAmount(ht, rate);
    r.line = db::nextGeneratorValue(tr, QStringLiteral("ENTREES_ID_ENTREE_GEN"));
    db::executeSql(tr,
                   QStringLiteral("insert into ENTREES (ID_ENTREE, ID_ENTETE, ID_FOUR, ID_MAGAZIN, "
                                  "NATURE_ENTREE, STOCKER, AJOUTER_DETTE, "
                                  "DATE_ENTREE, QUANTITE, ID_ARTICLE, ID_UNITE, ID_FAMILLE, CPTE_ACHAT, "
                                  "CPTE_STOCK, CPTE_VENTE, CPTE_CONS, "
                                  "TAUX_TVA, CBM_U, P_U_DA_AV_REM, P_U_DA, HT_AVANT_REMISE, HT, TVA, TTC, "
                                  "COUT_ACHAT, VALEUR_STOCK, "
                                  "GEST_STOCK, REMISE, TAUX_REMISE, UTILISATEUR) values (:ID, :DOC, :FOUR, "
                                  ":DEPOT, 2, 1, 1, :D, :QTE, :ART, "
                                  ":UNITE, :FAM, :CA, :CS, :CV, :CC, :TAUX, :CBM, :PU, :PU, :HT, :HT, :TVA, "
                                  ":TTC, :PU, :HT, :GEST, 0, 0, "
                                  ":USR)"),
                   {{QStringLiteral("ID"), r.line},
                    {QStringLiteral("DOC"), r.document},
                    {QStringLiteral("FOUR"), t.party},
                    {QStringLiteral("DEPOT"), depot},
                    {QStringLiteral("D"), date},
                    {QStringLiteral("QTE"), transferMoney(a.lineQuantity)},
                    {QStringLiteral("ART"), t.article},
                    {QStringLiteral("UNITE"), art.value(0)},
                    {QStringLiteral("FAM"), art.value(1)},
                    {QStringLiteral("CA"), art.value(2)},
                    {QStringLiteral("CS"), art.value(3)},
                    {QStringLiteral("CV"), art.value(4)},
                    {QStringLiteral("CC"), art.value(5)},
                    {QStringLiteral("TAUX"), art.value(6)},
                    {QStringLiteral("CBM"), art.value(7)},
                    {QStringLiteral("PU"), transferMoney(t.unitPrice)},
                    {QStringLiteral("HT"), transferMoney(ht)},
                    {QStringLiteral("TVA"), transferMoney(vat)},
                    {QStringLiteral("TTC"), transferMoney(ht + vat)},
                    {QStringLiteral("GEST"), art.value(8)},
                    {QStringLiteral("USR"), m_login.userName}});

    // Totals over the receipt's lines, with the payment mode's stamp duty.
    db::Query sums(
        tr,
        QStringLiteral("select coalesce(sum(HT_AVANT_REMISE), 0), coalesce(sum(HT), 0), "
                       "coalesce(sum(TVA), 0), coalesce(sum(TTC), 0) from ENTREES where ID_ENTETE = :ID"));
    sums.bind(QStringLiteral("ID"), r.document);
    sums.open();
    sums.next();
    const Money ttc = moneyFromVariant(sums.value(3));
    const rules::ModeStamp modeStamp = rules::StampDuty(m_dm, &m_ui).ofMode(mode, ttc);
    const bool bearsStamp = modeStamp.bears;
    const Money stamp = modeStamp.duty;
    const QDate monthOf = periodStart.isValid() ? periodStart : date;
    db::executeSql(
        tr,
        QStringLiteral(
            "update ENTETE_ENTREES set DATE_SAISIE = :D, DATE_DOS = :D, DATE_FACT = :D, ID_FOURN = :FOUR, "
            "DENOMINATION = :NAME, ID_MAGAZIN = :DEPOT, ID_DEPART = :DEPART, ID_MATRICULE = :TRUCK, "
            "ID_CHAUFFEUR = :DRIVER, ID_REGLEMENT = :MODE, CALCUL_TIMBRE = :CALC, STOCKER = 1, "
            "AJOUTER_DETTES = 1, "
            "UTILISATEUR = :USR, MOIS = :MOIS, ANNEE = :ANNEE, MONTANT_TR = :MNT_TR, PU_TR = :PU_TR, "
            "ID_FOUR_TR = :FOUR_TR, QTE_TR = :QTE_TR, TOTAL_HT_AVANT_REMISE = :HT_AV, TOTAL_HT = :HT, "
            "TOTAL_TVA = :TVA, TOTAL_TTC = :TTC, TIMBRE = :TIMBRE, NET_A_PAYER = :NET where ID_ENT_ENT = "
            ":ID"),
        {{QStringLiteral("ID"), r.document},
         {QStringLiteral("D"), date},
         {QStringLiteral("FOUR"), t.party},
         {QStringLiteral("NAME"), name},
         {QStringLiteral("DEPOT"), depot},
         {QStringLiteral("DEPART"), t.destination},
         {QStringLiteral("TRUCK"), t.truck},
         {QStringLiteral("DRIVER"), t.driver},
         {QStringLiteral("MODE"), mode},
         {QStringLiteral("CALC"), bearsStamp ? 1 : 0},
         {QStringLiteral("USR"), m_login.userName},
         {QStringLiteral("MOIS"), monthOf.month()},
         {QStringLiteral("ANNEE"), monthOf.year()},
         {QStringLiteral("MNT_TR"), transferMoney(a.transportAmount)},
         {QStringLiteral("PU_TR"), transferMoney(t.transportPrice)},
         {QStringLiteral("FOUR_TR"), t.carrier},
         {QStringLiteral("QTE_TR"), transferMoney(a.transportQuantity)},
         {QStringLiteral("HT_AV"), sums.value(0)},
         {QStringLiteral("HT"), sums.value(1)},
         {QStringLiteral("TVA"), sums.value(2)},
         {QStringLiteral("TTC"), transferMoney(ttc)},
         {QStringLiteral("TIMBRE"), transferMoney(stamp)},
         {QStringLiteral("NET"), transferMoney(ttc + stamp)}});
    return r;
}

} // namespace vorta::weighbridge
