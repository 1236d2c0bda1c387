/*
 * Prepares the printed weighing tickets: the data is first reduced to named strings, then a report
 * layout is run with them and the resulting document returned. A saved sale is read from its
 * header row and its weighed goods, while a free ticket is formatted from a FreeTicket, which
 * storedTicket can fill from the register. Both kinds end in runTicketLayout, but the sale's
 * ticket also gives the layout its header row. An unknown id is not reported: it yields empty
 * parameters or a blank FreeTicket.
 */
#include "weighbridge/ticket_print.h"

#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "core/report/dataset_source.h"
#include "core/report/report_runner.h"
#include "documents/document_data.h"
#include "documents/printing/row_sources.h"
#include "sales/printing/bl_prints.h"

namespace vorta::weighbridge {

namespace {

// A null moment comes out as the bare dash with its spaces, because Qt formats an invalid
// QDateTime as an empty string.
QString momentText(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("     -     ") +
           moment.toString(QStringLiteral("hh:mm"));
}

// With a null header ENTET_SORTIES stays unbound, so a layout run that way must not depend on it.
// The caller keeps ownership of the header and must hold it until this returns.
report::Document runTicketLayout(TDM& dm, const report::ReportProject& project, const QString& layout,
                                 const TicketParameters& parameters, report::DataSource* header)
{
    report::ReportRunner runner(project);
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        runner.setParameter(it.key(), it.value());
    // This source is a local bound by address, so it has to stay in scope until preview() has
    // returned.
    report::DatasetSource company(documents::opened(dm.DOSSIERS()));
    company.followCurrent();
    runner.bindSource(QStringLiteral("DOSSIERS"), &company);
    if (header)
        runner.bindSource(QStringLiteral("ENTET_SORTIES"), header);
    return runner.preview(layout);
}

} // namespace

TicketParameters quarryTicketParameters(TDM& dm, qint64 document)
{
    db::Query q(dm.TR_VORTA,
                QStringLiteral("select H.BRUTE, H.TARE, H.DATETIME_PIECE, H.TOTAL_FACTURE, C.TYPE_TIER "
                               "from ENTETE_SORTIES H left join CLIENTS C on C.ID_CLIENT = H.ID_CLIENT "
                               "where H.ID_ENT_SORT = :ID"));
    q.bind(QStringLiteral("ID"), document);
    q.open();
    TicketParameters p;
    if (!q.next())
        return p;
    // The net is worked out from the header's two weights: 24 500 gross less 14 500 tare gives 10
    // 000.
    p.insert(QStringLiteral("net"), formatNumber(moneyFromVariant(q.value(0)) - moneyFromVariant(q.value(1)),
                                                 QStringLiteral("#,0")));
    p.insert(QStringLiteral("hhmm"), momentText(q.value(2).toDateTime()));
    // The key is set in either case, so the layout gets an empty string rather than a missing
    // parameter. The left join leaves TYPE_TIER null when the customer's row is gone; that reads
    // as 0 and prints no total.
    p.insert(QStringLiteral("total"),
             q.value(4).toInt() == 1
                 ? QStringLiteral("T O T A L :                  ") +
                       formatNumber(moneyFromVariant(q.value(3)), QStringLiteral("#,0.00")) +
                       QStringLiteral("  DA")
                 : QString());
    const sales::WeighedGoods goods = sales::weighedGoods(dm.TR_VORTA, document);
    p.insert(QStringLiteral("produit"), goods.products);
    p.insert(QStringLiteral("quantite"), goods.quantities);
    return p;
}

report::Document quarryTicket(TDM& dm, const report::ReportProject& project, qint64 document)
{
    const auto header =
        documents::rowsOf(dm.TR_VORTA, QStringLiteral("select * from ENTETE_SORTIES where ID_ENT_SORT = :ID"),
                          {{QStringLiteral("ID"), document}});
    header->first();
    return runTicketLayout(dm, project, QStringLiteral("BULLETIN_PESSEE"),
                           quarryTicketParameters(dm, document), header.get());
}

// The net is printed as given, not recomputed from gross and tare, so whoever fills the FreeTicket
// must keep the three in step.
TicketParameters freeTicketParameters(const FreeTicket& t)
{
    const QString mask = QStringLiteral("#,0");
    return {{QStringLiteral("brute"), formatNumber(t.gross, mask)},
            {QStringLiteral("tare"), formatNumber(t.tare, mask)},
            {QStringLiteral("net"), formatNumber(t.net, mask)},
            {QStringLiteral("tiers"),
             t.purchase ? QStringLiteral("Fournisseur : ") : QStringLiteral("Client : ")},
            {QStringLiteral("Client"), t.party},
            {QStringLiteral("Matricule"), t.registration},
            {QStringLiteral("Produit"), t.product},
            {QStringLiteral("num"), t.number},
            {QStringLiteral("hhmm"), momentText(t.moment)}};
}

report::Document freeTicket(TDM& dm, const report::ReportProject& project, const FreeTicket& ticket)
{
    return runTicketLayout(dm, project, QStringLiteral("BULLETIN_PESSEE_LIBRE"), freeTicketParameters(ticket),
                           nullptr);
}

FreeTicket storedTicket(TDM& dm, qint64 ticket)
{
    // Left joins keep the ticket printable when its party, truck or article is not found; the text
    // concerned is then empty.
    db::Query q(
        dm.TR_VORTA,
        QStringLiteral(
            "select B.NUM_BUL, coalesce(B.ACHAT_VENTE, 1), C.DENOMINATION, T.MATRICULE, A.DESIGNATION, "
            "B.BRUTE, B.TARE, B.NET, B.DATE_BRUTE from BULLETIN_PESEES B "
            "left join CLIENTS C on C.ID_CLIENT = B.ID_CLIENT "
            "left join CAMION T on T.ID_CAMION = B.ID_CAMION "
            "left join ARTICLES A on A.ID_ART = B.ID_ARTICLE where B.ID_BUL = :ID"));
    q.bind(QStringLiteral("ID"), ticket);
    q.open();
    FreeTicket t;
    if (!q.next())
        return t;
    t.number = q.value(0).toString();
    // Only a stored 0 is a purchase; a null ACHAT_VENTE becomes 1 and prints as a sale.
    t.purchase = q.value(1).toInt() == 0;
    t.party = q.value(2).toString();
    t.registration = q.value(3).toString();
    t.product = q.value(4).toString();
    // The free ticket carries whole numbers, so decimals are cut, not rounded: 14 500.75 prints as
    // 14 500.
    t.gross = moneyFromVariant(q.value(5)).truncated().units() / Money::kScale;
    t.tare = moneyFromVariant(q.value(6)).truncated().units() / Money::kScale;
    t.net = moneyFromVariant(q.value(7)).truncated().units() / Money::kScale;
    t.moment = q.value(8).toDateTime();
    return t;
}

} // namespace vorta::weighbridge
