#include "stock/transfer_conversion.h"

#include "core/db/savepoint.h"
#include "core/dm/tdm.h"
#include "core/rules/amounts.h"
#include "documents/document_data.h"
#include "documents/document_numbering.h"
#include "sales/sales_common.h"
#include "sales/sales_schema.h"

namespace vorta::stock {

using namespace conversion_texts;

namespace {

constexpr int kDeliveryNote = 2;

struct GroupedLine
{
    QVariant article, unit;
    Money unitCost, amount;
    double quantity = 0;
};

// The note's number as a delivery note's save draws it; another switch value leaves it unnumbered.
QString deliveryNoteNumber(TDM& dm, const QVariant& depot)
{
    return documents::drawDocumentNumber(dm, sales::salesSchema(), kDeliveryNote, depot,
                                         [&] { sales::detail::fillDepotNumbers(dm, kDeliveryNote); });
}

QVariant paymentMode(TDM& dm)
{
    data::Dataset& modes = documents::opened(dm.ds(QStringLiteral("REGLEMENTS")));
    return documents::currentValue(modes, QStringLiteral("ID_REGLEMENT"));
}

} // namespace

TransferConversion::TransferConversion(TDM& dm, UserInteraction& ui, const Clock& clock)
    : m_dm(dm), m_ui(ui), m_clock(clock)
{
}

std::optional<qint64> TransferConversion::toDeliveryNote(const ConversionRequest& request,
                                                         const std::function<QVariant()>& chooseCustomer)
{
    db::Transaction& tr = m_dm.TR_VORTA;
    std::vector<GroupedLine> grouped;
    {
        db::Query q(
            tr, QStringLiteral(
                    "select L.ID_ARTICLE, L.ID_UNITE, L.PAMP as PU, sum(L.QUANTITE) as QTE, sum(L.HT) as HT "
                    "from LIGNES_TRANSFERT L inner join ENTETE_TRANSFERT H on H.ID_ENTETE = L.ID_ENTETE "
                    "where H.DATE_PIECE between :DU and :AU and H.ID_MAGAZIN_2 = :ID_MAGAZIN_2 "
                    "group by L.ID_ARTICLE, L.PAMP, L.ID_UNITE order by L.ID_ARTICLE, L.PAMP, L.ID_UNITE"));
        q.bind(QStringLiteral("DU"), request.from);
        q.bind(QStringLiteral("AU"), request.to);
        q.bind(QStringLiteral("ID_MAGAZIN_2"), request.destination);
        q.open();
        while (q.next())
            grouped.push_back({q.value(0), q.value(1), moneyFromVariant(q.value(2)),
                               moneyFromVariant(q.value(4)), q.value(3).toDouble()});
    }
    if (grouped.empty()) {
        m_ui.inform(QString::fromUtf8(kEmptyList));
        return std::nullopt;
    }
    const QVariant customer = chooseCustomer ? chooseCustomer() : QVariant();
    const QDate today = m_clock.today();

    db::Savepoint savepoint(tr, QStringLiteral("TRANSFER_TO_NOTE"));
    qint64 note = 0;
    try {
        const QVariant name =
            db::selectValue(tr, QStringLiteral("SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = :ID"),
                            {{QStringLiteral("ID"), customer}});
        const QVariant contract =
            db::selectValue(tr, QStringLiteral("SELECT CONTRAT FROM CLIENTS WHERE ID_CLIENT = :ID"),
                            {{QStringLiteral("ID"), customer}});
        const QString number = deliveryNoteNumber(m_dm, request.destination);
        note = db::nextGeneratorValue(tr, QStringLiteral("ENTETE_SORTIES_ID_ENT_SORT_GEN"));
        db::executeSql(
            tr,
            QStringLiteral(
                "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, "
                "DATETIME_PIECE, "
                "ID_CLIENT, DENOMINATION, CONTRAT, ID_MAGAZIN, REFACTION, DESTOCKER, AJOUTER_CREANCE, "
                "F_POSE, "
                "CESSION, LOCKED, IMP, UTILISATEUR) VALUES (:ID, 2, :NUM, :D, :DT, :CLIENT, :NAME, :CONTRAT, "
                ":DEPOT, 1, 0, 0, 0, 0, 1, 0, :USR)"),
            {{QStringLiteral("ID"), note},
             {QStringLiteral("NUM"), number},
             {QStringLiteral("D"), today},
             {QStringLiteral("DT"), documentMoment(today, m_clock)},
             {QStringLiteral("CLIENT"), customer},
             {QStringLiteral("NAME"), name},
             {QStringLiteral("CONTRAT"), contract},
             {QStringLiteral("DEPOT"), request.destination},
             {QStringLiteral("USR"), request.userName}});

        Money totalHt, totalVat, totalTtc;
        for (const GroupedLine& g : grouped) {
            db::Query a(tr,
                        QStringLiteral("SELECT TAUX_TVA, CPTE_VENTE, CPTE_ACHAT, CPTE_CONSOM, CPTE_STOCK, "
                                       "ID_FAMILLE, DESIGNATION FROM ARTICLES WHERE ID_ART = :ID"));
            a.bind(QStringLiteral("ID"), g.article);
            a.open();
            const bool found = a.next();
            auto col = [&](int c) { return found ? a.value(c) : QVariant(); };
            const Money rate = moneyFromVariant(col(0));
            const Money vat = rules::vatAmount(g.amount, rate);
            const Money ttc = g.amount + vat;
            const Money unitTtc = g.unitCost + rules::vatAmount(g.unitCost, rate);
            const qint64 line = db::nextGeneratorValue(tr, QStringLiteral("SORTIES_ID_SORTIE_GEN"));
            db::executeSql(
                tr,
                QStringLiteral("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_ARTICLE, "
                               "ID_UNITE, ID_CLIENT, "
                               "DATE_PIECE, DESTOCKER, AJOUTER_CREANCE, F_P, PRIX_UNITAIRE, P_U_A_REM, CR_U, "
                               "TAUX_TVA, HT, "
                               "HT_AVANT_REMISE, CONSOMATION, TVA, TTC, PU_TTC, QUANTITE, CPTE_VENTE, "
                               "CPTE_ACHAT, CPTE_CONS, "
                               "CPTE_STOCK, ID_FAMILLE, GROS, CESSION, GEST_STOCK, REMISE, TAUX_REMISE, "
                               "REMISES, UTILISATEUR, "
                               "ID_MAGAZIN, FULL_DESIGNATION, DESIGNATION, SENS, QTE_SENS) VALUES (:ID, "
                               ":NOTE, 2, :ART, :UNIT, "
                               ":CLIENT, :D, 0, 1, 0, :PU, :PU, :PU, :RATE, :HT, :HT, :HT, :VAT, :TTC, "
                               ":PUTTC, :QTE, :CV, :CA, "
                               ":CC, :CS, :FAM, 0, 0, 0, 0, 0, 0, :USR, :DEPOT, :DES, :DES, '-', -1)"),
                {{QStringLiteral("ID"), line},
                 {QStringLiteral("NOTE"), note},
                 {QStringLiteral("ART"), g.article},
                 {QStringLiteral("UNIT"), g.unit},
                 {QStringLiteral("CLIENT"), customer},
                 {QStringLiteral("D"), today},
                 {QStringLiteral("PU"), QVariant::fromValue(g.unitCost)},
                 {QStringLiteral("RATE"), QVariant::fromValue(rate)},
                 {QStringLiteral("HT"), QVariant::fromValue(g.amount)},
                 {QStringLiteral("VAT"), QVariant::fromValue(vat)},
                 {QStringLiteral("TTC"), QVariant::fromValue(ttc)},
                 {QStringLiteral("PUTTC"), QVariant::fromValue(unitTtc)},
                 {QStringLiteral("QTE"), g.quantity},
                 {QStringLiteral("CV"), col(1)},
                 {QStringLiteral("CA"), col(2)},
                 {QStringLiteral("CC"), col(3)},
                 {QStringLiteral("CS"), col(4)},
                 {QStringLiteral("FAM"), col(5)},
                 {QStringLiteral("USR"), request.userName},
                 {QStringLiteral("DEPOT"), request.destination},
                 {QStringLiteral("DES"), col(6)}});
            totalHt += g.amount;
            totalVat += vat;
            totalTtc += ttc;
        }
        db::executeSql(
            tr,
            QStringLiteral("UPDATE ENTETE_SORTIES SET DESTOCKER = 0, AJOUTER_CREANCE = 1, TOTAL_HT = :HT, "
                           "TOTAL_HT_AVANT_REMISE = :HT, TOTAL_TVA = :VAT, TOTAL_TTC = :TTC, "
                           "TOTAL_FACTURE = :TTC, TIMBRE = 0, REMISE = 0, TOTAL_CONSOMMATION = :HT, "
                           "OBS = '', ID_REGLEMENT = :MODE, CLASSE = 0 WHERE ID_ENT_SORT = :ID"),
            {{QStringLiteral("HT"), QVariant::fromValue(totalHt)},
             {QStringLiteral("VAT"), QVariant::fromValue(totalVat)},
             {QStringLiteral("TTC"), QVariant::fromValue(totalTtc)},
             {QStringLiteral("MODE"), paymentMode(m_dm)},
             {QStringLiteral("ID"), note}});
        tr.commitRetaining();
        savepoint.release();
    } catch (const std::exception& e) {
        const QString why = documents::failureMessage(e);
        savepoint.rollback();
        savepoint.release();
        m_dm.num_fact_magazin.clear();
        m_ui.error(QString::fromUtf8(kFailed).arg(why));
        return std::nullopt;
    }
    m_ui.inform(QString::fromUtf8(kDone));
    return note;
}

} // namespace vorta::stock
