#include "weighbridge/weighed_sale.h"

#include "core/dataset/field.h"
#include "core/dm/tdm.h"
#include "core/procedures/balances.h"
#include "core/rules/amounts.h"
#include "core/rules/payment_mode.h"
#include "core/rules/stamp_duty.h"
#include "core/stock/stock_procedures.h"
#include "documents/document_data.h"
#include "sales/conversions.h"
#include "weighbridge/quarry_arithmetic.h"

namespace vorta::weighbridge {

namespace {

QVariant moneyVariant(Money m)
{
    return QVariant::fromValue(m);
}

// The article's columns the line copies.
struct WeighedArticle
{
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
    if (!q.next())
        throw data::ValidationError(
            QStringLiteral("Le produit pesé n'existe plus dans la liste des articles."));
    WeighedArticle a;
    a.vatRate = moneyFromVariant(q.value(3));
    a.keepsStock = q.value(4).toInt() == 1;
    a.columns = {{QStringLiteral("UNITE"), q.value(0)},        {QStringLiteral("FAM"), q.value(1)},
                 {QStringLiteral("AUTRE_TAXE_U"), q.value(2)}, {QStringLiteral("TAUX"), q.value(3)},
                 {QStringLiteral("GEST"), q.value(4)},         {QStringLiteral("CPTE_VENTE"), q.value(5)},
                 {QStringLiteral("CPTE_ACHAT"), q.value(6)},   {QStringLiteral("CPTE_CONS"), q.value(7)},
                 {QStringLiteral("CPTE_STOCK"), q.value(8)},   {QStringLiteral("DESIGNATION"), q.value(9)}};
    return a;
}

} // namespace

WrittenSale writeWeighedSale(TDM& dm, UserInteraction* ui, const WeighedSale& s,
                             std::optional<qint64> existing, std::optional<qint64> replacedLine)
{
    db::Transaction& tr = dm.TR_VORTA;
    WrittenSale w;
    const WeighedArticle article = weighedArticle(tr, s.article);
    const QDate yearStart = documents::fiscalYearStart(dm);
    const QDate yearEnd = documents::fiscalYearEnd(dm);

    if (existing) {
        w.document = *existing;
        w.number = db::selectValue(
                       tr, QStringLiteral("select NUM_PIECE from ENTETE_SORTIES where ID_ENT_SORT = :ID"),
                       {{QStringLiteral("ID"), w.document}})
                       .toString();
        // The load weighed again replaces the line its first transfer wrote; a document written before
        // the line was remembered loses its single line.
        const qint64 lines =
            db::selectValue(tr, QStringLiteral("select count(*) from SORTIES where ID_ENTETE = :ID"),
                            {{QStringLiteral("ID"), w.document}})
                .toLongLong();
        if (replacedLine)
            db::executeSql(tr, QStringLiteral("delete from SORTIES where ID_SORTIE = :L and ID_ENTETE = :ID"),
                           {{QStringLiteral("L"), *replacedLine}, {QStringLiteral("ID"), w.document}});
        else if (lines == 1)
            db::executeSql(tr, QStringLiteral("delete from SORTIES where ID_ENTETE = :ID"),
                           {{QStringLiteral("ID"), w.document}});
    } else {
        w.number = sales::drawSalesNumber(dm, s.kind, s.depot);
        w.document = db::nextGeneratorValue(tr, QStringLiteral("ENTETE_SORTIES_ID_ENT_SORT_GEN"));
        db::executeSql(
            tr,
            QStringLiteral("insert into ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, LOCKED) "
                           "values (:ID, :KIND, :NUM, 1)"),
            {{QStringLiteral("ID"), w.document},
             {QStringLiteral("KIND"), s.kind},
             {QStringLiteral("NUM"), w.number}});
    }

    // The balance before the document: what the customer owed over the fiscal year, this document aside.
    const Money before =
        procedures::customerBalanceExcluding(tr, s.customer, int(w.document), yearStart, yearEnd);
    const QVariant name =
        db::selectValue(tr, QStringLiteral("select DENOMINATION from CLIENTS where ID_CLIENT = :ID"),
                        {{QStringLiteral("ID"), s.customer}});

    // The line, costed at the depot's average cost at the document's date.
    const Money ht = s.quantity * s.unitPrice;
    const Money vat = rules::vatAmount(ht, article.vatRate);
    Money cost;
    if (!s.depot.isNull())
        cost = stock::depotAverageCost(tr, s.article, s.depot.toInt(), s.date).value_or(Money());
    const double quantity = s.quantity.toDouble();
    const Money consumption = rules::perQuantity(quantity, cost);
    QVariantMap line = article.columns;
    w.line = db::nextGeneratorValue(tr, QStringLiteral("SORTIES_ID_SORTIE_GEN"));
    line.insert(
        {{QStringLiteral("ID"), w.line},
         {QStringLiteral("DOC"), w.document},
         {QStringLiteral("KIND"), s.kind},
         {QStringLiteral("D"), s.date},
         {QStringLiteral("CLIENT"), s.customer},
         {QStringLiteral("ART"), s.article},
         {QStringLiteral("QTE"), quantity},
         {QStringLiteral("PU"), moneyVariant(s.unitPrice)},
         {QStringLiteral("HT"), moneyVariant(ht)},
         {QStringLiteral("TVA"), moneyVariant(vat)},
         {QStringLiteral("TTC"), moneyVariant(rules::lineTtc(ht, vat))},
         {QStringLiteral("CR_U"), moneyVariant(cost)},
         {QStringLiteral("CONSO"), moneyVariant(consumption)},
         {QStringLiteral("DESTOCK"), article.keepsStock ? 1 : 0},
         {QStringLiteral("USR"), s.user},
         {QStringLiteral("DEPOT"), s.depot},
         {QStringLiteral("PU_TTC"), moneyVariant(rules::unitPriceWithVat(s.unitPrice, article.vatRate))}});
    db::executeSql(
        tr,
        QStringLiteral(
            "insert into SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, DESTOCKER, "
            "AJOUTER_CREANCE, "
            "ID_CLIENT, ID_ARTICLE, ID_UNITE, F_P, QUANTITE, P_U_A_REM, PRIX_UNITAIRE, HT, HT_AVANT_REMISE, "
            "TAUX_TVA, TVA, TTC, CR_U, CONSOMATION, CPTE_VENTE, CPTE_ACHAT, CPTE_CONS, CPTE_STOCK, "
            "ID_FAMILLE, "
            "GEST_STOCK, DESIGNATION, AUTRE_TAXE_U, GROS, CESSION, TAUX_REMISE, REMISE, REMISES, "
            "UTILISATEUR, "
            "ID_MAGAZIN, PU_TTC) values (:ID, :DOC, :KIND, :D, :DESTOCK, 1, :CLIENT, :ART, :UNITE, 0, :QTE, "
            ":PU, "
            ":PU, :HT, :HT, :TAUX, :TVA, :TTC, :CR_U, :CONSO, :CPTE_VENTE, :CPTE_ACHAT, :CPTE_CONS, "
            ":CPTE_STOCK, "
            ":FAM, :GEST, :DESIGNATION, :AUTRE_TAXE_U, 1, 0, 0, 0, 0, :USR, :DEPOT, :PU_TTC)"),
        line);

    // Totals over every line the document now holds.
    db::Query sums(tr, QStringLiteral("select coalesce(sum(HT_AVANT_REMISE), 0), coalesce(sum(HT), 0), "
                                      "coalesce(sum(TVA), 0), coalesce(sum(CONSOMATION), 0) from SORTIES "
                                      "where ID_ENTETE = :ID"));
    sums.bind(QStringLiteral("ID"), w.document);
    sums.open();
    sums.next();
    const Money htBefore = moneyFromVariant(sums.value(0));
    w.ht = moneyFromVariant(sums.value(1));
    w.vat = moneyFromVariant(sums.value(2));
    const Money costs = moneyFromVariant(sums.value(3));
    // The stamp duty of the amount the document stores, as the header's rule gives it.
    const rules::StampDuty stampDuty(dm, ui);
    const bool modeBearsStamp = stampDuty.ofMode(s.paymentMode, Money()).bears;
    const WeighedTotals totals = weighedTotals(
        w.ht, w.vat, s.discount, [&](Money ttc) { return stampDuty.ofPaymentMode(s.paymentMode, ttc); });
    w.ttc = totals.ttc;
    w.stamp = totals.stamp;
    w.total = totals.total;

    QVariantMap depotIdentity;
    if (!s.depot.isNull()) {
        db::Query d(
            tr, QStringLiteral("select ADRESSE, RC, A_I, I_F, ID_COMMUNE from MAGAZINS where ID_MAG = :ID"));
        d.bind(QStringLiteral("ID"), s.depot);
        d.open();
        if (d.next())
            depotIdentity = {{QStringLiteral("ADR"), d.value(0)},
                             {QStringLiteral("RC"), d.value(1)},
                             {QStringLiteral("AI"), d.value(2)},
                             {QStringLiteral("IFI"), d.value(3)},
                             {QStringLiteral("COMMUNE"), d.value(4)}};
    }
    for (const char* key : {"ADR", "RC", "AI", "IFI", "COMMUNE"})
        if (!depotIdentity.contains(QLatin1String(key)))
            depotIdentity.insert(QLatin1String(key), QVariant());

    QVariantMap header = depotIdentity;
    header.insert(
        {{QStringLiteral("ID"), w.document},
         {QStringLiteral("D"), s.date},
         {QStringLiteral("DT"), s.moment},
         {QStringLiteral("CLIENT"), s.customer},
         {QStringLiteral("NAME"), name},
         {QStringLiteral("MODE"), s.paymentMode},
         {QStringLiteral("CALC"), modeBearsStamp ? 1 : 0},
         {QStringLiteral("DEPOT"), s.depot},
         {QStringLiteral("USR"), s.user},
         {QStringLiteral("HT_AV"), moneyVariant(htBefore)},
         {QStringLiteral("HT"), moneyVariant(w.ht)},
         {QStringLiteral("TVA"), moneyVariant(w.vat)},
         {QStringLiteral("TTC"), moneyVariant(w.ttc)},
         {QStringLiteral("TIMBRE"), moneyVariant(w.stamp)},
         {QStringLiteral("REMISE"), moneyVariant(s.discount)},
         {QStringLiteral("TOTAL"), moneyVariant(w.total)},
         {QStringLiteral("COSTS"), moneyVariant(costs)},
         {QStringLiteral("BEFORE"), moneyVariant(before)},
         {QStringLiteral("AFTER"), moneyVariant(before + w.total)},
         {QStringLiteral("TARE"), moneyVariant(s.tare)},
         {QStringLiteral("BRUTE"), moneyVariant(s.gross)},
         {QStringLiteral("DATE_TARE"), s.tareDate.isValid() ? QVariant(s.tareDate) : QVariant()},
         {QStringLiteral("PU_TR"), moneyVariant(s.transportUnitPrice)},
         {QStringLiteral("QTE_TR"), s.transportQuantity.toDouble()},
         {QStringLiteral("MONTANT_TR"), moneyVariant(s.transportAmount)},
         {QStringLiteral("CAMION"), s.truck},
         {QStringLiteral("MATRICULE"), s.truck.isNull() ? QVariant() : QVariant(s.registration)},
         {QStringLiteral("FOUR_TR"), s.carrier},
         {QStringLiteral("CHAUF"), s.driver},
         {QStringLiteral("CHAUFFEUR"), s.driver.isNull() ? QVariant() : QVariant(s.driverName.left(32))},
         {QStringLiteral("DEST"), s.destination},
         {QStringLiteral("DESTINATION"),
          s.destination.isNull() ? QVariant() : QVariant(s.destinationName.left(64))}});
    db::executeSql(
        tr,
        QStringLiteral(
            "update ENTETE_SORTIES set DATE_PIECE = :D, DATETIME_PIECE = :DT, ID_CLIENT = :CLIENT, "
            "DENOMINATION = :NAME, ID_REGLEMENT = :MODE, CALCUL_TIMBRE = :CALC, ID_MAGAZIN = :DEPOT, "
            "ADRESSE_RAISON_SOCIALE = :ADR, RC_RAISON_SOCIALE = :RC, AI_RAISON_SOCIALE = :AI, "
            "IF_RAISON_SOCIALE = :IFI, ID_CODE_COMMUNE = :COMMUNE, DESTOCKER = 0, AJOUTER_CREANCE = 1, "
            "CESSION = 0, "
            "FRANCHISE = 0, REFACTION = 0, F_POSE = 0, LOCKED = 1, UTILISATEUR = :USR, "
            "TOTAL_HT_AVANT_REMISE = :HT_AV, TOTAL_HT = :HT, TOTAL_TVA = :TVA, TOTAL_TTC = :TTC, TIMBRE = "
            ":TIMBRE, "
            "REMISE = :REMISE, TOTAL_FACTURE = :TOTAL, TOTAL_CONSOMMATION = :COSTS, SOLDE_ANT = :BEFORE, "
            "SOLDE_FIN = :AFTER, TARE = :TARE, BRUTE = :BRUTE, DATE_TARE = :DATE_TARE, PU_TR = :PU_TR, "
            "QTE_TR = :QTE_TR, MONTANT_TR = :MONTANT_TR, ID_CAMION = :CAMION, MATRICULE = :MATRICULE, "
            "ID_FOUR_TR = :FOUR_TR, ID_CHAUF1 = :CHAUF, CHAUFFEUR = :CHAUFFEUR, ID_DESTINATION = :DEST, "
            "DESTINATION = :DESTINATION where ID_ENT_SORT = :ID"),
        header);
    return w;
}

} // namespace vorta::weighbridge
