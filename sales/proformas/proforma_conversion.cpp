#include "sales/proformas/proforma_conversion.h"

#include "core/db/savepoint.h"
#include "core/dm/tdm.h"
#include "core/procedures/balances.h"
#include "core/procedures/numbering.h"
#include "core/rules/amounts.h"
#include "core/stock/stock_procedures.h"
#include "documents/document_data.h"
#include "sales/conversions.h"
#include "sales/save_sales_document.h"

namespace vorta::sales {

using data::Dataset;
using documents::currentValue;
using documents::hasCurrentRow;

namespace {

constexpr int kDeliveryNote = 2;

QVariant moneyValue(Money m)
{
    return QVariant::fromValue(m);
}

} // namespace

ProformaConversion::ProformaConversion(TDM& dm, UserInteraction& ui, const Clock& clock,
                                       documents::DocumentLogin login, rules::StockGuard* guard)
    : m_dm(dm), m_ui(ui), m_clock(clock), m_login(std::move(login)), m_guard(guard)
{
}

std::optional<qint64> ProformaConversion::toDeliveryNote()
{
    const Dataset& proforma = m_dm.ds(QStringLiteral("ENTET_PROFORMA"));
    // A note without customer would be of no use.
    if (!hasCurrentRow(proforma)) {
        m_ui.inform(QString::fromUtf8(conversion_texts::kEmptyList));
        return std::nullopt;
    }
    const auto p = [&](const char* column) { return proforma.field(QLatin1String(column)).value(); };
    const auto pm = [&](const char* column) { return proforma.field(QLatin1String(column)).asMoney(); };
    const QVariant proformaId = p("ID_PROF");
    const QVariant customer = p("ID_CLIENT");
    db::Transaction& tr = m_dm.TR_VORTA;
    // The goods leave the company's sales depot: without one they would leave no named depot.
    const QVariant depot =
        currentValue(documents::opened(m_dm.PARAMETRES()), QStringLiteral("ID_DEFALUT_DEPOT"));
    if (depot.isNull() || depot.toInt() <= 0) {
        m_ui.error(QString::fromUtf8(kNoSalesDepot));
        return std::nullopt;
    }

    qint64 note = 0;
    db::Savepoint savepoint(tr, QStringLiteral("PROFORMA_TO_NOTE"));
    try {
        const QDate date = procedures::lastSalesDate(tr, kDeliveryNote).value_or(m_clock.today());
        // The customer's balance before the note.
        const QDate yearStart = documents::fiscalYearStart(m_dm);
        const Money before =
            customer.isNull() ? Money() : procedures::customerBalance(tr, customer.toInt(), yearStart, date);
        const QString number = drawSalesNumber(m_dm, kDeliveryNote, depot);
        const QVariant name =
            db::selectValue(tr, QStringLiteral("select DENOMINATION from CLIENTS where ID_CLIENT = :ID"),
                            {{QStringLiteral("ID"), customer}});

        note = db::nextGeneratorValue(tr, QStringLiteral("ENTETE_SORTIES_ID_ENT_SORT_GEN"));
        db::executeSql(
            tr,
            QStringLiteral(
                "insert into ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
                "REFACTION, DESTOCKER, AJOUTER_CREANCE, F_POSE, CESSION, UTILISATEUR, DENOMINATION, "
                "ID_MAGAZIN, LOCKED, DATETIME_PIECE) values (:ID, 2, :NUM, :D, :CLIENT, 1, 1, 1, 0, 0, "
                ":USR, :NAME, :DEPOT, 1, :DT)"),
            {{QStringLiteral("ID"), note},
             {QStringLiteral("NUM"), number},
             {QStringLiteral("D"), date},
             {QStringLiteral("DT"), documentMoment(date, m_clock)},
             {QStringLiteral("CLIENT"), customer},
             {QStringLiteral("USR"), m_login.userName},
             {QStringLiteral("NAME"), name},
             {QStringLiteral("DEPOT"), depot}});

        // The lines, in the order the proforma shows them.
        Money costs;
        db::Query lines(
            tr, QStringLiteral("select L.ID_ART, L.ID_UNITE, L.QTE, L.PRIX_U, L.HT, L.TAUX_TVA, L.TVA, "
                               "L.TTC, A.CPTE_VENTE, A.CPTE_ACHAT, A.CPTE_CONSOM, A.CPTE_STOCK, "
                               "A.ID_FAMILLE, A.CONDITIONNEMENT, A.GESTION_STOCK, A.DESIGNATION "
                               "from LIGNES_PROFORMA L left join ARTICLES A on A.ID_ART = L.ID_ART "
                               "where L.ID_ENTET = :ID order by L.ID_L_PROF"));
        lines.bind(QStringLiteral("ID"), proformaId);
        lines.open();
        std::vector<QVariantMap> rows;
        while (lines.next()) {
            const double quantity = lines.value(2).toDouble();
            const Money price = moneyFromVariant(lines.value(3));
            const Money rate = moneyFromVariant(lines.value(5));
            Money cost;
            if (!lines.isNull(0) && !depot.isNull())
                cost = stock::depotAverageCost(tr, lines.value(0).toInt(), depot.toInt(), date)
                           .value_or(Money());
            const Money consumption = rules::perQuantity(quantity, cost);
            costs += consumption;
            rows.push_back(
                {{QStringLiteral("ART"), lines.value(0)},
                 {QStringLiteral("UNITE"), lines.value(1)},
                 {QStringLiteral("QTE"), quantity},
                 {QStringLiteral("PU"), moneyValue(price)},
                 {QStringLiteral("HT"), lines.value(4)},
                 {QStringLiteral("TAUX"), lines.value(5)},
                 {QStringLiteral("TVA"), lines.value(6)},
                 {QStringLiteral("TTC"), lines.value(7)},
                 {QStringLiteral("CPTE_VENTE"), lines.value(8)},
                 {QStringLiteral("CPTE_ACHAT"), lines.value(9)},
                 {QStringLiteral("CPTE_CONS"), lines.value(10)},
                 {QStringLiteral("CPTE_STOCK"), lines.value(11)},
                 {QStringLiteral("FAM"), lines.value(12)},
                 {QStringLiteral("COND"), lines.value(13)},
                 {QStringLiteral("GEST"), lines.value(14)},
                 {QStringLiteral("DESIGNATION"), lines.value(15)},
                 {QStringLiteral("CR_U"), moneyValue(cost)},
                 {QStringLiteral("CONSO"), moneyValue(consumption)},
                 {QStringLiteral("PU_TTC"), moneyValue(price * (Money::fromInt(1) + rate / 100))}});
        }
        for (QVariantMap& row : rows) {
            row.insert(QStringLiteral("ID"),
                       db::nextGeneratorValue(tr, QStringLiteral("SORTIES_ID_SORTIE_GEN")));
            row.insert(QStringLiteral("NOTE"), note);
            row.insert(QStringLiteral("D"), date);
            row.insert(QStringLiteral("CLIENT"), customer);
            row.insert(QStringLiteral("USR"), m_login.userName);
            row.insert(QStringLiteral("DEPOT"), depot);
            db::executeSql(
                tr,
                QStringLiteral(
                    "insert into SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, DATE_PIECE, DESTOCKER, "
                    "AJOUTER_CREANCE, "
                    "ID_CLIENT, ID_ARTICLE, ID_UNITE, F_P, QUANTITE, P_U_A_REM, PRIX_UNITAIRE, HT, TAUX_TVA, "
                    "TVA, TTC, "
                    "CR_U, CONSOMATION, CPTE_VENTE, CPTE_ACHAT, CPTE_CONS, CPTE_STOCK, ID_FAMILLE, "
                    "QUANTITE_CONDITIONNE, GEST_STOCK, DESIGNATION, GROS, CESSION, TAUX_REMISE, "
                    "HT_AVANT_REMISE, "
                    "UTILISATEUR, REMISES, ID_MAGAZIN, PU_TTC) values (:ID, :NOTE, 2, :D, 1, 1, :CLIENT, "
                    ":ART, "
                    ":UNITE, 0, :QTE, :PU, :PU, :HT, :TAUX, :TVA, :TTC, :CR_U, :CONSO, :CPTE_VENTE, "
                    ":CPTE_ACHAT, "
                    ":CPTE_CONS, :CPTE_STOCK, :FAM, :COND, :GEST, :DESIGNATION, 1, 0, 0, :HT, :USR, 0, "
                    ":DEPOT, "
                    ":PU_TTC)"),
                row);
        }
        // The goods leave the depot: the stock must supply every line, as for any delivery note.
        if (m_guard)
            recheckStoredLines(m_dm, *m_guard, m_ui, note, date, depot);

        const Money total = pm("TOTAL_FACTURE");
        db::executeSql(
            tr,
            QStringLiteral(
                "update ENTETE_SORTIES set TOTAL_HT_AVANT_REMISE = :HT, TOTAL_HT = :HT, TOTAL_TVA = :TVA, "
                "TOTAL_TTC = :TTC, TOTAL_FACTURE = :TOTAL, TIMBRE = :TIMBRE, REMISE = 0, "
                "TOTAL_CONSOMMATION = :COSTS, ID_REGLEMENT = :MODE, CLASSE = 0, SOLDE_ANT = :BEFORE, "
                "SOLDE_FIN = :AFTER where ID_ENT_SORT = :ID"),
            {{QStringLiteral("HT"), moneyValue(pm("TOTAL_HT"))},
             {QStringLiteral("TVA"), moneyValue(pm("TOTAL_TVA"))},
             {QStringLiteral("TTC"), moneyValue(pm("TOTAL_TTC"))},
             {QStringLiteral("TOTAL"), moneyValue(total)},
             {QStringLiteral("TIMBRE"), moneyValue(pm("TIMBRE"))},
             {QStringLiteral("COSTS"), moneyValue(costs)},
             {QStringLiteral("MODE"), p("ID_REGLEMENT")},
             {QStringLiteral("BEFORE"), moneyValue(before)},
             {QStringLiteral("AFTER"), moneyValue(before + total)},
             {QStringLiteral("ID"), note}});
        tr.commitRetaining();
        savepoint.release(); // gone with the commit
    } catch (const std::exception& e) {
        const QString why = documents::failureMessage(e);
        savepoint.rollback();
        savepoint.release();
        m_dm.num_fact_magazin.clear();
        m_ui.error(QString::fromUtf8(conversion_texts::kFailed).arg(why));
        return std::nullopt;
    }
    m_ui.inform(QString::fromUtf8(conversion_texts::kInvoiced));
    return note;
}

} // namespace vorta::sales
