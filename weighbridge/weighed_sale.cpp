/*
 * Turns one weighing into a sales document of one header and one weighed line, inside the
 * transaction the writer already holds. The article is read first, then a header is inserted or an
 * existing one loses its old line, and the new line is attached to that key. The customer's
 * balance is taken next, the header receives the sale's values, and the totals are computed from
 * what has been written. A second header update stores the balances, which depend on those totals.
 * Errors pass through as exceptions and nothing here commits or rolls back, so the caller must
 * undo a partial write.
 */
#include "weighbridge/weighed_sale.h"

#include "core/dataset/field.h"
#include "core/dm/tdm.h"
#include "core/procedures/balances.h"
#include "core/rules/amounts.h"
#include "core/rules/payment_mode.h"
#include "core/stock/stock_procedures.h"
#include "documents/document_data.h"
#include "documents/document_writer.h"

namespace vorta::weighbridge {

namespace {

// Keeps the amount as a Money inside the variant, without passing through a double as the
// quantities do.
QVariant moneyVariant(Money m)
{
    return QVariant::fromValue(m);
}

// The article's columns the line copies.
struct WeighedArticle
{
    // Keyed by the line's column names, which differ from the article's in places: GESTION_STOCK
    // is stored as GEST_STOCK, and CPTE_CONSOM as CPTE_CONS.
    QVariantMap columns;
    Money vatRate;
    bool keepsStock = false;
};

WeighedArticle weighedArticle(db::Transaction& tr, int article)
{
    db::Query q(tr,
                QStringLiteral("select ID_UNITE, ID_FAMILLE, coalesce(AUTRE_TAXE, 0), coalesce(TAUX_TVA, 0), "
                               "coalesce(GESTION_STOCK, 0), CPTE_VENTE, CPTE_ACHAT, CPTE_CONSOM, CPTE_STOCK, "
                               "DESIGNATION, CONDITIONNEMENT from ARTICLES where ID_ART = :ID"));
    q.bind(QStringLiteral("ID"), article);
    q.open();
    // A missing article stops the sale here, before the header is inserted or the old line
    // dropped, because writeWeighedSale makes this call first.
    if (!q.next())
        throw data::ValidationError(
            QStringLiteral("Le produit pesé n'existe plus dans la liste des articles."));
    WeighedArticle a;
    // Values are read by position, so a change in the select's column order must be carried into
    // these indexes. A null rate arrives as 0 through the coalesce.
    a.vatRate = moneyFromVariant(q.value(3));
    // Only the value 1 makes the line move stock; a null flag is read as 0.
    a.keepsStock = q.value(4).toInt() == 1;
    a.columns = {{QStringLiteral("ID_UNITE"), q.value(0)},     {QStringLiteral("ID_FAMILLE"), q.value(1)},
                 {QStringLiteral("AUTRE_TAXE_U"), q.value(2)}, {QStringLiteral("TAUX_TVA"), q.value(3)},
                 {QStringLiteral("GEST_STOCK"), q.value(4)},   {QStringLiteral("CPTE_VENTE"), q.value(5)},
                 {QStringLiteral("CPTE_ACHAT"), q.value(6)},   {QStringLiteral("CPTE_CONS"), q.value(7)},
                 {QStringLiteral("CPTE_STOCK"), q.value(8)},   {QStringLiteral("DESIGNATION"), q.value(9)}};
    return a;
}

// The header the line will be attached to, newly inserted or already there, so that the later
// steps need not tell the two cases apart.
struct OpenedDocument
{
    qint64 key = 0;
    QString number;
};

// The document the load goes on: `existing` with the line `replacedLine` given up (a document written
// before the line was remembered loses its single line), or a new one numbered in the kind's series.
OpenedDocument openDocument(documents::DocumentWriter& writer, const WeighedSale& s,
                            std::optional<qint64> existing, std::optional<qint64> replacedLine)
{
    db::Transaction& tr = writer.dm().TR_VORTA;
    if (!existing) {
        documents::HeaderToWrite h;
        h.kind = s.kind;
        h.date = s.date;
        h.depot = s.depot;
        h.moment = s.moment;
        // The other sale columns wait for weighedHeader, which sets LOCKED again so that a
        // rewritten document gets it too.
        h.columns = {{QStringLiteral("LOCKED"), 1}};
        const documents::WrittenHeader w = writer.insertHeader(h);
        return {w.key, w.number};
    }
    OpenedDocument d{*existing, {}};
    // The number is read back, never drawn again, so a rewritten document stays under the one it
    // was given.
    d.number =
        db::selectValue(tr, QStringLiteral("select NUM_PIECE from ENTETE_SORTIES where ID_ENT_SORT = :ID"),
                        {{QStringLiteral("ID"), d.key}})
            .toString();
    writer.dropRewrittenLine(d.key, replacedLine ? QVariant(*replacedLine) : QVariant());
    return d;
}

// The weighed line, costed at the depot's average cost at the document's date.
qint64 writeWeighedLine(documents::DocumentWriter& writer, const WeighedSale& s,
                        const WeighedArticle& article, qint64 document)
{
    db::Transaction& tr = writer.dm().TR_VORTA;
    // A quantity of 12.5 at 800 gives an HT of 10000. The sale's discount is left out here, as it
    // belongs to the header.
    const Money ht = s.quantity * s.unitPrice;
    const Money vat = rules::vatAmount(ht, article.vatRate);
    // The cost keeps its default value when the sale has no depot or when no average cost is found
    // at that date; neither case stops the sale.
    Money cost;
    if (!s.depot.isNull())
        cost = stock::depotAverageCost(tr, s.article, s.depot.toInt(), s.date).value_or(Money());
    const double quantity = s.quantity.toDouble();
    // Starts from the article's values, so the line carries its own copy of the designation, VAT
    // rate and accounts.
    QVariantMap line = article.columns;
    // The line bears no discount, hence equal prices and equal HT before and after it. DESTOCKER
    // follows the article here, while the header's own flag is 0.
    line.insert(
        {{QStringLiteral("NATURE_SORTIE"), s.kind},
         {QStringLiteral("DATE_PIECE"), s.date},
         {QStringLiteral("DESTOCKER"), article.keepsStock ? 1 : 0},
         {QStringLiteral("AJOUTER_CREANCE"), 1},
         {QStringLiteral("ID_CLIENT"), s.customer},
         {QStringLiteral("ID_ARTICLE"), s.article},
         {QStringLiteral("F_P"), 0},
         {QStringLiteral("QUANTITE"), quantity},
         {QStringLiteral("P_U_A_REM"), moneyVariant(s.unitPrice)},
         {QStringLiteral("PRIX_UNITAIRE"), moneyVariant(s.unitPrice)},
         {QStringLiteral("HT"), moneyVariant(ht)},
         {QStringLiteral("HT_AVANT_REMISE"), moneyVariant(ht)},
         {QStringLiteral("TVA"), moneyVariant(vat)},
         {QStringLiteral("TTC"), moneyVariant(rules::lineTtc(ht, vat))},
         {QStringLiteral("CR_U"), moneyVariant(cost)},
         {QStringLiteral("CONSOMATION"), moneyVariant(rules::perQuantity(quantity, cost))},
         {QStringLiteral("GROS"), 1},
         {QStringLiteral("CESSION"), 0},
         {QStringLiteral("TAUX_REMISE"), 0},
         {QStringLiteral("REMISE"), 0},
         {QStringLiteral("REMISES"), 0},
         {QStringLiteral("UTILISATEUR"), s.user},
         {QStringLiteral("ID_MAGAZIN"), s.depot},
         {QStringLiteral("PU_TTC"), moneyVariant(rules::unitPriceWithVat(s.unitPrice, article.vatRate))}});
    return writer.insertLine(document, line);
}

// The identity of the depot the load leaves (address, register numbers, commune); NULL without one.
QVariantMap depotIdentity(db::Transaction& tr, const QVariant& depot)
{
    // Same order as the select below, since names and values are paired by index; a column added
    // to one must be added to the other.
    const QStringList columns{QStringLiteral("ADRESSE_RAISON_SOCIALE"), QStringLiteral("RC_RAISON_SOCIALE"),
                              QStringLiteral("AI_RAISON_SOCIALE"), QStringLiteral("IF_RAISON_SOCIALE"),
                              QStringLiteral("ID_CODE_COMMUNE")};
    QVariantMap identity;
    // Every key is present from the start, so a sale without a depot, or whose depot is not found,
    // hands explicit nulls to the header update.
    for (const QString& c : columns)
        identity.insert(c, QVariant());
    if (depot.isNull())
        return identity;
    db::Query d(tr,
                QStringLiteral("select ADRESSE, RC, A_I, I_F, ID_COMMUNE from MAGAZINS where ID_MAG = :ID"));
    d.bind(QStringLiteral("ID"), depot);
    d.open();
    if (d.next())
        for (int i = 0; i < columns.size(); ++i)
            identity.insert(columns[i], d.value(i));
    return identity;
}

// The header's columns of the sale: customer, payment mode, flags, the load's weights, truck,
// transport, driver and destination.
QVariantMap weighedHeader(db::Transaction& tr, const WeighedSale& s)
{
    // Weights and transport amounts are copied as the sale gives them, with no check of gross less
    // tare against the quantity. Registration, driver and destination texts go in only with their
    // key, and the last two are cut to 32 and 64 characters: a driver name of 40 keeps its first
    // 32.
    QVariantMap h = depotIdentity(tr, s.depot);
    h.insert({{QStringLiteral("DATE_PIECE"), s.date},
              {QStringLiteral("DATETIME_PIECE"), s.moment},
              {QStringLiteral("ID_CLIENT"), s.customer},
              {QStringLiteral("DENOMINATION"),
               db::selectValue(tr, QStringLiteral("select DENOMINATION from CLIENTS where ID_CLIENT = :ID"),
                               {{QStringLiteral("ID"), s.customer}})},
              {QStringLiteral("ID_REGLEMENT"), s.paymentMode},
              {QStringLiteral("CALCUL_TIMBRE"), rules::paymentModeBearsStamp(tr, s.paymentMode) ? 1 : 0},
              {QStringLiteral("ID_MAGAZIN"), s.depot},
              {QStringLiteral("DESTOCKER"), 0},
              {QStringLiteral("AJOUTER_CREANCE"), 1},
              {QStringLiteral("CESSION"), 0},
              {QStringLiteral("FRANCHISE"), 0},
              {QStringLiteral("REFACTION"), 0},
              {QStringLiteral("F_POSE"), 0},
              {QStringLiteral("LOCKED"), 1},
              {QStringLiteral("UTILISATEUR"), s.user},
              {QStringLiteral("REMISE"), moneyVariant(s.discount)},
              {QStringLiteral("TARE"), moneyVariant(s.tare)},
              {QStringLiteral("BRUTE"), moneyVariant(s.gross)},
              {QStringLiteral("DATE_TARE"), s.tareDate.isValid() ? QVariant(s.tareDate) : QVariant()},
              {QStringLiteral("PU_TR"), moneyVariant(s.transportUnitPrice)},
              {QStringLiteral("QTE_TR"), s.transportQuantity.toDouble()},
              {QStringLiteral("MONTANT_TR"), moneyVariant(s.transportAmount)},
              {QStringLiteral("ID_CAMION"), s.truck},
              {QStringLiteral("MATRICULE"), s.truck.isNull() ? QVariant() : QVariant(s.registration)},
              {QStringLiteral("ID_FOUR_TR"), s.carrier},
              {QStringLiteral("ID_CHAUF1"), s.driver},
              {QStringLiteral("CHAUFFEUR"), s.driver.isNull() ? QVariant() : QVariant(s.driverName.left(32))},
              {QStringLiteral("ID_DESTINATION"), s.destination},
              {QStringLiteral("DESTINATION"),
               s.destination.isNull() ? QVariant() : QVariant(s.destinationName.left(64))}});
    return h;
}

} // namespace

void setDriver(db::Transaction& tr, WeighedSale& sale, const QVariant& driver)
{
    // Both early returns leave the sale as it was, so a driver set earlier stays; on a new
    // WeighedSale the driver remains null.
    if (driver.isNull())
        return;
    const QVariant name =
        db::selectValue(tr, QStringLiteral("select NOM from CHAUFFEURS where ID_CHAUFFEUR = :ID"),
                        {{QStringLiteral("ID"), driver}});
    // A record whose name is null is treated like a missing one: the key is not kept without a
    // name.
    if (name.isNull())
        return;
    sale.driver = driver;
    sale.driverName = name.toString();
}

WrittenSale writeWeighedSale(documents::DocumentWriter& writer, const WeighedSale& s,
                             std::optional<qint64> existing, std::optional<qint64> replacedLine)
{
    TDM& dm = writer.dm();
    db::Transaction& tr = dm.TR_VORTA;
    const WeighedArticle article = weighedArticle(tr, s.article);
    const OpenedDocument document = openDocument(writer, s, existing, replacedLine);
    WrittenSale w;
    w.document = document.key;
    w.number = document.number;
    w.line = writeWeighedLine(writer, s, article, w.document);

    // The balance before the document: what the customer owed over the fiscal year, this document aside.
    const Money before = procedures::customerBalanceExcluding(
        tr, s.customer, int(w.document), documents::fiscalYearStart(dm), documents::fiscalYearEnd(dm));
    // Must come before writeTotals, which is given only the document's key: the sale's discount
    // and stamp flag reach it through the header.
    writer.updateHeader(w.document, weighedHeader(tr, s));
    // The totals over every line the document now holds, by the sales family's rule.
    const documents::WrittenTotals t = writer.writeTotals(w.document);
    w.ht = t.ht;
    w.vat = t.vat;
    w.ttc = t.ttc;
    w.stamp = t.stamp;
    w.total = t.net;
    // The earlier balance leaves this document out, so a rewrite does not count its former total.
    // With 5000 owed elsewhere and a total going from 1000 to 1200, SOLDE_ANT is 5000 and
    // SOLDE_FIN 6200.
    writer.updateHeader(w.document, {{QStringLiteral("SOLDE_ANT"), moneyVariant(before)},
                                     {QStringLiteral("SOLDE_FIN"), moneyVariant(before + w.total)}});
    return w;
}

} // namespace vorta::weighbridge
