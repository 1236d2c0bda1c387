#include "sales_fixture.h"

#include "core/testing/db_fixture.h"

namespace vorta::sales::test {

Money lineHt(const Line& l)
{
    return (l.price * l.quantity).rounded(2);
}

Money lineTva(const Line& l)
{
    return (lineHt(l) * l.vatRate / Money::fromInt(100)).rounded(2);
}

Totals totalsOf(const Invoice& invoice)
{
    Totals t;
    for (const Line& l : invoice.lines) {
        t.ht += lineHt(l);
        t.tva += lineTva(l);
    }
    t.ttc = t.ht + t.tva;
    t.total = t.ttc + invoice.stampDuty;
    return t;
}

SalesCompany::SalesCompany(const QString& name) : m_dm(std::make_unique<TDM>())
{
    TDM& dm = *m_dm;
    dm.DataModuleCreate({QStringLiteral("SYSDBA"), {}});
    dm.VORTA.setDatabaseName(vorta::test::freshCompanyCopy(name + QStringLiteral("_company")));
    dm.GEST_DOS.setDatabaseName(vorta::test::freshListCopy(name + QStringLiteral("_list")));
    dm.VORTA.connect();
    dm.GEST_DOS.connect();

    db::Transaction& list = dm.T_GEST_DOS;
    db::executeSql(list, "INSERT INTO USERS (ID_USERS, USERS) VALUES (1, 'caisse')");
    db::executeSql(
        list,
        "INSERT INTO LISTE_DOS (ID_DOS, CODE_DOS, DENOMINATION, ACTIVITE, ADRESSE, R_C, A_I, I_F, NIS, TEL, "
        "FAX, MAIL, CAPITAL, PAMP, DENOMINATION_AR) VALUES (1, :CODE, :NAME, 'Commerce de gros', "
        "'12 rue des Frères Bouadou, Alger', '16/00-1234567B21', '16012345678', '001216012345678', "
        "'001216010012345', '023 45 67 89', '023 45 67 90', 'contact@nour.dz', 1000000, 16, :AR)",
        {{"CODE", QString::fromLatin1(kCode)},
         {"NAME", QString::fromLatin1(kName)},
         {"AR", QString::fromUtf8("شركة نور الجزائر")}});
    db::executeSql(list, "INSERT INTO USERS_DOSSIERS (ID_USER_DOS, ID_USER, ID_DOS) VALUES (1, 1, 1)");
    list.commitRetaining();
    dm.setCurrentUserId(1);
    dm.DOSSIERS().open();

    db::Transaction& tr = dm.TR_VORTA;
    db::executeSql(
        tr,
        "INSERT INTO MAGAZINS (ID_MAG, MAGAZIN, ACTIVITE, ADRESSE, INITIAL) VALUES (1, 'Dépôt central', "
        ":A, :B, 'O')",
        {{"A", QString::fromUtf8(kDepotActivity)}, {"B", QString::fromUtf8(kDepotAddress)}});
    db::executeSql(tr, "INSERT INTO REGLEMENTS (ID_REGLEMENT, LIBELLE, TIMBRE) VALUES (1, 'Espèces', 1)");
    db::executeSql(tr, "INSERT INTO UNITES (ID_UNITE, UNITE) VALUES (1, 'U')");
    m_defaultCustomer = addCustomer(QString::fromLatin1(kCustomer));

    m_insertHeader = std::make_unique<db::Query>(
        tr,
        "INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE, NUM_PIECE, DATE_PIECE, ID_CLIENT, "
        "DENOMINATION, "
        "ID_MAGAZIN, ID_REGLEMENT, TOTAL_HT_AVANT_REMISE, REMISE, TOTAL_HT, TOTAL_TVA, TOTAL_TTC, TIMBRE, "
        "TOTAL_FACTURE, IMP, CESSION, REGLEE, F_POSE, REFACTION, DESTOCKER, AJOUTER_CREANCE) VALUES (:ID, 1, "
        ":NUM, :D, :CLIENT, :NOM, :MAG, 1, :HT, 0, :HT, :TVA, :TTC, :TIMBRE, :TOTAL, :IMP, 0, 0, 0, 0, 1, "
        "1)");
    m_insertLine =
        std::make_unique<db::Query>(tr, "INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, "
                                        "ID_ARTICLE, ID_CLIENT, ID_UNITE, DATE_PIECE, "
                                        "DESIGNATION, QUANTITE, P_U_A_REM, PRIX_UNITAIRE, TAUX_REMISE, "
                                        "REMISES, HT_AVANT_REMISE, HT, TAUX_TVA, "
                                        "TVA, TTC, ID_MAGAZIN, DESTOCKER) VALUES (:ID, :ENT, 1, :ART, "
                                        ":CLIENT, 1, :D, :DES, :QTE, :PU, :PU, 0, "
                                        "0, :HT, :HT, :TX, :TVA, :TTC, :MAG, 1)");
}

SalesCompany::~SalesCompany()
{
    m_insertHeader.reset();
    m_insertLine.reset();
}

qint64 SalesCompany::addCustomer(const QString& name, const QString& nameAr)
{
    const qint64 id = m_nextCustomer++;
    db::executeSql(
        m_dm->TR_VORTA,
        "INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, DENOMINATION_AR, ADRESSE1, ACTIVITE, RC_AGR, "
        "I_F, AI, NIS, CLIENT, MIXTE) VALUES (:ID, :CODE, :NOM, :AR, '5 boulevard de l''ALN, Blida', "
        "'Alimentation générale', '09/00-7654321A10', '000909087654321', '09123456789', "
        "'000909010098765', 1, 0)",
        {{"ID", id},
         {"CODE", QStringLiteral("CL%1").arg(id)},
         {"NOM", name},
         {"AR", nameAr.isEmpty() ? QVariant() : QVariant(nameAr)}});
    return id;
}

qint64 SalesCompany::article(const QString& ref, const QString& designation)
{
    if (auto it = m_articles.constFind(ref); it != m_articles.constEnd())
        return it.value();
    const qint64 id = m_articles.size() + 1;
    db::executeSql(
        m_dm->TR_VORTA,
        "INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_UNITE, GESTION_STOCK, MATIERE) VALUES (:ID, "
        ":REF, :DES, 1, 1, 3)",
        {{"ID", id}, {"REF", ref}, {"DES", designation}});
    m_articles.insert(ref, id);
    return id;
}

qint64 SalesCompany::addInvoice(const Invoice& invoice)
{
    const qint64 id = m_nextHeader++;
    const qint64 customer = invoice.customer ? invoice.customer : m_defaultCustomer;
    const QString customerName =
        db::selectValue(m_dm->TR_VORTA, "SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = :ID",
                        {{"ID", customer}})
            .toString();
    const Totals t = totalsOf(invoice);
    db::Query& h = *m_insertHeader;
    h.bind("ID", id);
    h.bind("NUM", invoice.number);
    h.bind("D", invoice.date);
    h.bind("CLIENT", customer);
    h.bind("NOM", customerName);
    h.bind("MAG", invoice.depot);
    h.bind("HT", QVariant::fromValue(t.ht));
    h.bind("TVA", QVariant::fromValue(t.tva));
    h.bind("TTC", QVariant::fromValue(t.ttc));
    h.bind("TIMBRE", QVariant::fromValue(invoice.stampDuty));
    h.bind("TOTAL", QVariant::fromValue(t.total));
    h.bind("IMP", invoice.imp);
    h.execute();
    for (const Line& l : invoice.lines) {
        db::Query& q = *m_insertLine;
        const Money ht = lineHt(l);
        const Money tva = lineTva(l);
        q.bind("ID", m_nextLine++);
        q.bind("ENT", id);
        q.bind("ART", article(l.ref, l.designation));
        q.bind("CLIENT", customer);
        q.bind("D", invoice.date);
        q.bind("DES", l.designation);
        q.bind("QTE", l.quantity);
        q.bind("PU", QVariant::fromValue(l.price));
        q.bind("HT", QVariant::fromValue(ht));
        q.bind("TX", QVariant::fromValue(l.vatRate));
        q.bind("TVA", QVariant::fromValue(tva));
        q.bind("TTC", QVariant::fromValue(ht + tva));
        q.bind("MAG", invoice.depot);
        q.execute();
    }
    return id;
}

void SalesCompany::openInvoices()
{
    data::Dataset& list = m_dm->ENTET_SORTIES();
    list.close();
    list.setSqlLine(6, QStringLiteral("ORDER BY DATE_PIECE, NUM_PIECE, ID_ENT_SORT"));
    list.setParam(QStringLiteral("NATURE_SORTIE"), 1);
    list.setParam(QStringLiteral("D1"), QDate(2026, 1, 1));
    list.setParam(QStringLiteral("D2"), QDate(2026, 12, 31));
    list.open();
    list.fetchAll();
}

int SalesCompany::rowOf(qint64 headerId)
{
    const std::optional<int> row = m_dm->ENTET_SORTIES().find(QStringLiteral("ID_ENT_SORT"), headerId);
    return row ? *row : -1;
}

} // namespace vorta::sales::test
