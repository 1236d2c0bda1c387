// The statements of a third party (RELEVE_CLIENT, RELEVE_FOURNISSEUR and their detailed forms) read
// back line by line from a fresh company database, and the customer statement's balance against
// SOLDE_CLIENT at every date.
#include "company_db.h"
#include "core/procedures/balances.h"
#include "core/testing/qt_printers.h"

#include <QStringList>
#include <functional>

using namespace vorta;
using vorta::test::CompanyDb;
using vorta::test::dinars;
using vorta::test::money;

namespace {

const QDate kFrom(2025, 3, 1);
const QDate kTo(2025, 3, 31);

class Statements : public CompanyDb
{
public:
    // The cases' steps write through the fixture.
    using CompanyDb::customer;
    using CompanyDb::exec;
    using CompanyDb::sale;

protected:
    void SetUp() override
    {
        CompanyDb::SetUp();
        test::addArticle(*tr, 1, QStringLiteral("A1"));
        test::addArticle(*tr, 2, QStringLiteral("A2"));
        test::insertRow(*tr, QStringLiteral("UNITES"), {{"ID_UNITE", 1}, {"UNITE", QStringLiteral("KG")}});
        test::setRow(*tr, QStringLiteral("ARTICLES"), QStringLiteral("ID_ART"), 1, {{"ID_UNITE", 1}});
    }

public:
    int paid(int kind, int party, const char* amount, const QDate& date, int number, const char* label = "")
    {
        const int id = settlement(kind, party, amount, date);
        test::setRow(*tr, QStringLiteral("REGL_TIERS"), QStringLiteral("ID_REGL"), id,
                     {{"NUM_PIECE", number}, {"LIBELLE", QString::fromUtf8(label)}});
        return id;
    }

    void saleLine(int header, int article, double quantity, const char* price, const QDate& date)
    {
        const int id = nextId();
        const Money p = dinars(price);
        test::insertRow(*tr, QStringLiteral("SORTIES"),
                        {{"ID_SORTIE", id},
                         {"ID_ENTETE", header},
                         {"ID_ARTICLE", article},
                         {"DATE_PIECE", date},
                         {"QUANTITE", quantity},
                         {"PRIX_UNITAIRE", QVariant::fromValue(p)},
                         {"HT", QVariant::fromValue(p * quantity)}});
    }

    // An entry header of `kind` (2 purchase, 4 purchase credit note, 1 import file).
    int entry(int kind, int supplier, const char* number, const QDate& date, const char* net,
              int addToDebt = 1)
    {
        const int id = nextId();
        test::insertRow(*tr, QStringLiteral("ENTETE_ENTREES"),
                        {{"ID_ENT_ENT", id},
                         {"NATURE_ENTREE", kind},
                         {"ID_FOURN", supplier},
                         {"NUM_FACT", QString::fromUtf8(number)},
                         {"NUM_D10", QStringLiteral("D10-%1").arg(QString::fromUtf8(number))},
                         {"DATE_FACT", date},
                         {"NET_A_PAYER", money(net)},
                         {"AJOUTER_DETTES", addToDebt}});
        return id;
    }

    void entryLine(int header, int article, double quantity, const char* price, const QDate& date)
    {
        const Money p = dinars(price);
        test::insertRow(*tr, QStringLiteral("ENTREES"),
                        {{"ID_ENTREE", nextId()},
                         {"ID_ENTETE", header},
                         {"ID_ARTICLE", article},
                         {"DATE_ENTREE", date},
                         {"QUANTITE", quantity},
                         {"P_U_DA", QVariant::fromValue(p)},
                         {"HT", QVariant::fromValue(p * quantity)}});
    }

    void attached(int importFile, int supplier, const char* number, const QDate& date, const char* ttc)
    {
        test::insertRow(*tr, QStringLiteral("FACT_DD_JOINTE"),
                        {{"ID_FACT", nextId()},
                         {"ID_DD", importFile},
                         {"ID_FOURN", supplier},
                         {"NUM_FACT", QString::fromUtf8(number)},
                         {"DATE_FACT", date},
                         {"TTC", money(ttc)}});
    }

protected:
    // The statement's lines as "date|label|number|debit|credit|balance|kind".
    QStringList simple(const char* procedure, int party, const QDate& from = kFrom, const QDate& to = kTo)
    {
        const bool customer = QByteArray(procedure) == "RELEVE_CLIENT";
        db::Query q(*tr);
        q.setSql(QStringLiteral("SELECT * FROM %1(:ID, :D1, :D2)").arg(QLatin1String(procedure)));
        q.bind(QStringLiteral("ID"), party);
        q.bind(QStringLiteral("D1"), from);
        q.bind(QStringLiteral("D2"), to);
        q.open();
        QStringList out;
        while (q.next())
            out << QStringList{q.fieldValue(QString::fromLatin1("DATE_OPER")).toDate().toString(Qt::ISODate),
                               q.fieldValue(QString::fromLatin1("LIBELLE")).toString(),
                               q.fieldValue(QString::fromLatin1("NUM")).toString(),
                               q.fieldValue(QString::fromLatin1(customer ? "VENTE" : "ACHAT"))
                                   .value<Money>()
                                   .toString(),
                               q.fieldValue(QString::fromLatin1("REGLT")).value<Money>().toString(),
                               q.fieldValue(QString::fromLatin1("SOLDE")).value<Money>().toString(),
                               q.fieldValue(QString::fromLatin1("TP_OP")).toString()}
                       .join(QLatin1Char('|'));
        return out;
    }

    // The detailed statement's lines as "date|label|product|qty|price|debit|credit|balance|nat", empty
    // cells as "-".
    QStringList detailed(const char* procedure, int party, const QDate& from = kFrom, const QDate& to = kTo,
                         const char* extra = nullptr)
    {
        db::Query q(*tr);
        q.setSql(QStringLiteral("SELECT * FROM %1(:ID, :D1, :D2)").arg(QLatin1String(procedure)));
        q.bind(QStringLiteral("ID"), party);
        q.bind(QStringLiteral("D1"), from);
        q.bind(QStringLiteral("D2"), to);
        q.open();
        auto cell = [&q](const char* f, bool amount) {
            const QVariant v = q.fieldValue(QString::fromLatin1(f));
            if (v.isNull())
                return QStringLiteral("-");
            return amount ? v.value<Money>().toString() : QString::number(v.toDouble());
        };
        QStringList out;
        while (q.next()) {
            QStringList l{q.fieldValue(QString::fromLatin1("DATE_OPER")).toDate().toString(Qt::ISODate),
                          q.fieldValue(QString::fromLatin1("LIBELLE")).toString(),
                          q.fieldValue(QString::fromLatin1("PRODUIT")).toString(),
                          cell("QTE", false),
                          cell("PU", true),
                          cell("TTC", true),
                          cell("RGT", true),
                          q.fieldValue(QString::fromLatin1("SOLDE")).value<Money>().toString(),
                          q.fieldValue(QString::fromLatin1("NAT")).toString()};
            if (extra)
                for (const QString& f : QString::fromLatin1(extra).split(QLatin1Char(','))) {
                    const QVariant v = q.fieldValue(QString::fromLatin1(f.toLatin1().constData()));
                    l << (v.isNull()                             ? QStringLiteral("-")
                          : v.userType() == qMetaTypeId<Money>() ? v.value<Money>().toString()
                                                                 : v.toString());
                }
            out << l.join(QLatin1Char('|'));
        }
        return out;
    }
};

struct StatementCase
{
    const char* name;
    std::function<void(Statements&)> given;
    const char* procedure;
    int party;
    QStringList expected;
    QDate from = kFrom;
    QDate to = kTo;
};

QString u(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

// The simple statements: their opening lines, their labels, the order of the operations of one day and
// the running balance.
TEST_F(Statements, SimpleStatementsListEachOperationWithItsRunningBalance)
{
    const QDate d(2025, 3, 10);
    const StatementCase cases[] = {
        {"a customer with an initial balance and no movement",
         [](Statements& t) { t.customer(1, money("1000.00")); },
         "RELEVE_CLIENT",
         1,
         {u("2025-02-28|SOLDE DEBUT DE L'EXERCICE|0|1000.00|0.00|1000.00|1")}},
        {"an invoice and its payment on the same day: the invoice first",
         [d](Statements& t) {
             t.customer(1, QVariant());
             t.paid(1, 1, "300.00", d, 1);
             t.sale(1, 1, "00007", d, 1, "500.00");
         },
         "RELEVE_CLIENT",
         1,
         {u("2025-03-10|FACTURE DE VENTE N° :00007|7|500.00|0.00|500.00|1"),
          u("2025-03-10|BON REGL CLIENT N° :1|1|0.00|300.00|200.00|2")}},
        {"a credit note, a return, a commercial credit note and a sale kept out of the receivable",
         [d](Statements& t) {
             t.customer(1, QVariant());
             t.sale(2, 1, "00002", d, 1, "800.00");
             t.sale(1, 1, "00001", d, 1, "100.00");
             t.sale(5, 1, "00001", d.addDays(1), 1, "150.00");
             t.sale(7, 1, "00003", d.addDays(1), 1, "50.00");
             t.paid(2, 1, "20.00", d.addDays(2), 4);
             t.sale(1, 1, "00009", d.addDays(2), 1, "999.00", 0);
         },
         "RELEVE_CLIENT",
         1,
         {u("2025-03-10|FACTURE DE VENTE N° :00001|1|100.00|0.00|100.00|1"),
          u("2025-03-10|BON DE LIVRAISON N° :00002|2|800.00|0.00|900.00|1"),
          u("2025-03-11|FACTURE D'AVOIR N° :00001|1|0.00|150.00|750.00|2"),
          u("2025-03-11|BON DE RETOUR N° :00003|3|0.00|50.00|700.00|2"),
          u("2025-03-12|AVOIR COM. CLIENT N° :4|4|0.00|20.00|680.00|2")}},
        {"what is dated before the period: one total line per kind, the day before it",
         [](Statements& t) {
             t.customer(1, money("10.00"));
             t.sale(1, 1, "00001", QDate(2025, 1, 5), 1, "400.00");
             t.sale(1, 1, "00002", QDate(2025, 2, 5), 1, "100.00");
             t.sale(3, 1, "00001", QDate(2025, 2, 6), 1, "30.00");
             t.sale(5, 1, "00001", QDate(2025, 2, 7), 1, "40.00");
             t.paid(1, 1, "200.00", QDate(2025, 2, 8), 1);
             t.paid(1, 1, "100.00", QDate(2025, 2, 9), 2);
             t.paid(2, 1, "5.00", QDate(2025, 2, 9), 3);
             t.sale(2, 1, "00001", QDate(2025, 3, 2), 1, "60.00");
         },
         "RELEVE_CLIENT",
         1,
         {u("2025-02-28|SOLDE DEBUT DE L'EXERCICE|0|10.00|0.00|10.00|1"),
          u("2025-02-28|TOTAL TICKETS ANT.|0|30.00|0.00|40.00|1"),
          u("2025-02-28|TOTAL FACTURE DE VENTE ANT.|0|500.00|0.00|540.00|1"),
          u("2025-02-28|TOTAL FACTURE D'AVOIR ANT.|0|0.00|40.00|500.00|2"),
          u("2025-02-28|TOTAL BON REGL CLIENT ANT.|0|0.00|300.00|200.00|2"),
          u("2025-02-28|TOTAL AVOIR COM CLIENT ANT.|0|0.00|5.00|195.00|2"),
          u("2025-03-02|BON DE LIVRAISON N° :00001|1|60.00|0.00|255.00|1")}},
        {"a period that starts after it ends: the lines before its start alone",
         [](Statements& t) {
             t.customer(1, QVariant());
             t.sale(1, 1, "00001", QDate(2025, 3, 5), 1, "70.00");
             t.sale(1, 1, "00002", QDate(2025, 3, 20), 1, "30.00");
         },
         "RELEVE_CLIENT",
         1,
         {u("2025-03-09|TOTAL FACTURE DE VENTE ANT.|0|70.00|0.00|70.00|1")},
         QDate(2025, 3, 10),
         QDate(2025, 3, 1)},
        {"a cancelled receipt stays in the statement as it stays in the balance",
         [d](Statements& t) {
             t.customer(1, QVariant());
             t.sale(1, 1, "00001", d, 1, "100.00");
             const int id = t.paid(1, 1, "40.00", d, 8);
             t.exec("UPDATE REGL_TIERS SET ETAT = :E WHERE ID_REGL = :ID", {{"E", u("Annulé")}, {"ID", id}});
         },
         "RELEVE_CLIENT",
         1,
         {u("2025-03-10|FACTURE DE VENTE N° :00001|1|100.00|0.00|100.00|1"),
          u("2025-03-10|BON REGL CLIENT N° :8|8|0.00|40.00|60.00|2")}},
        {"a document number that is not plain digits orders by its digits",
         [d](Statements& t) {
             t.customer(1, QVariant());
             t.sale(1, 1, "FV-0012", d, 1, "12.00");
             t.sale(1, 1, "00003", d, 1, "3.00");
         },
         "RELEVE_CLIENT",
         1,
         {u("2025-03-10|FACTURE DE VENTE N° :00003|3|3.00|0.00|3.00|1"),
          u("2025-03-10|FACTURE DE VENTE N° :FV-0012|12|12.00|0.00|15.00|1")}},
        {"a third party that is both: its initial balance in the supplier statement only",
         [](Statements& t) {
             t.customer(1, money("75.00"), 0);
             t.exec("UPDATE CLIENTS SET MIXTE = 1 WHERE ID_CLIENT = 1");
         },
         "RELEVE_CLIENT",
         1,
         {}},
        {"the same third party's supplier statement",
         [](Statements& t) {
             t.customer(1, money("75.00"), 0);
             t.exec("UPDATE CLIENTS SET MIXTE = 1 WHERE ID_CLIENT = 1");
         },
         "RELEVE_FOURNISSEUR",
         1,
         {u("2025-02-28|SOLDE INITIAL|0|75.00|0.00|75.00|1")}},
        {"a supplier paid in two instalments on the day of the purchase: the purchase, then the smaller one",
         [d](Statements& t) {
             t.customer(10, QVariant(), 0);
             t.paid(0, 10, "700.00", d, 1);
             t.paid(0, 10, "300.00", d, 2);
             t.entry(2, 10, "F-77", d, "1000.00");
         },
         "RELEVE_FOURNISSEUR",
         10,
         {u("2025-03-10|FACTURE D'ACHAT N° :F-77|F-77|1000.00|0.00|1000.00|1"),
          u("2025-03-10|BON REGL FOURN N° :2|2|0.00|300.00|700.00|2"),
          u("2025-03-10|BON REGL FOURN N° :1|1|0.00|700.00|0.00|2")}},
        {"a supplier's earlier documents, attached invoices, credit notes and commercial credit notes",
         [d](Statements& t) {
             t.customer(10, money("50.00"), 0);
             t.entry(2, 10, "F-1", QDate(2025, 2, 1), "400.00");
             t.entry(4, 10, "AV-1", QDate(2025, 2, 2), "40.00");
             t.paid(0, 10, "100.00", QDate(2025, 2, 3), 1);
             t.paid(3, 10, "10.00", QDate(2025, 2, 4), 1);
             const int d10 = t.entry(1, 20, "I-9", QDate(2025, 2, 5), "9999.00");
             t.attached(d10, 10, "FJ-1", QDate(2025, 2, 6), "11.00"); // before the period: in its total
             t.attached(d10, 10, "FJ-2", d, "25.00");
             t.entry(4, 10, "AV-2", d.addDays(1), "15.00");
             t.paid(3, 10, "5.00", d.addDays(2), 2);
             t.entry(2, 10, "F-2", d.addDays(3), "80.00", 0); // kept out of the debt
         },
         "RELEVE_FOURNISSEUR",
         10,
         {u("2025-02-28|SOLDE INITIAL|0|50.00|0.00|50.00|1"),
          u("2025-02-28|TOTAL FACTURE D'ACHAT ANT.|0|400.00|0.00|450.00|1"),
          u("2025-02-28|TOTAL FACTURES JOINTES ANT.|0|11.00|0.00|461.00|1"),
          u("2025-02-28|TOTAL AVOIRS COM FOURN ANT|0|0.00|10.00|451.00|2"),
          u("2025-02-28|TOTAL FACTURE D'AVOIR ANR|0|0.00|40.00|411.00|2"),
          u("2025-02-28|TOTAL BON REGL FOURN ANT|0|0.00|100.00|311.00|2"),
          u("2025-03-10|FACTURE JOINTE DOS IMPORT. N° :D10-I-9|FJ-2|25.00|0.00|336.00|1"),
          u("2025-03-11|FACTURE D'AVOIR N° :AV-2|AV-2|0.00|15.00|321.00|2"),
          u("2025-03-12|AVOIR COM FOURN N° :2|2|0.00|5.00|316.00|2")}},
        {"a supplier's import files, by their value in dinars, before and in the period",
         [d](Statements& t) {
             t.customer(10, QVariant(), 0);
             const int before = t.entry(1, 10, "I-1", QDate(2025, 2, 1), "900.00");
             t.exec("UPDATE ENTETE_ENTREES SET CV_DINARS = 1200, NUM_DOS = '00007' WHERE ID_ENT_ENT = :ID",
                    {{"ID", before}});
             const int in = t.entry(1, 10, "I-2", d, "100.00");
             t.exec("UPDATE ENTETE_ENTREES SET CV_DINARS = 2500, NUM_DOS = '00008' WHERE ID_ENT_ENT = :ID",
                    {{"ID", in}});
             t.paid(0, 10, "1000.00", d, 3);
         },
         "RELEVE_FOURNISSEUR",
         10,
         {u("2025-02-28|TOTAL DOSSIERS IMPORTATION ANT.|0|1200.00|0.00|1200.00|1"),
          u("2025-03-10|DOSSIER IMPORTATION N° :00008|00008|2500.00|0.00|3700.00|1"),
          u("2025-03-10|BON REGL FOURN N° :3|3|0.00|1000.00|2700.00|2")}},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM REGL_TIERS");
        exec("DELETE FROM FACT_DD_JOINTE");
        exec("DELETE FROM ENTETE_ENTREES");
        exec("DELETE FROM ENTETE_SORTIES");
        exec("DELETE FROM CLIENTS");
        c.given(*this);
        EXPECT_EQ(simple(c.procedure, c.party, c.from, c.to), c.expected);
    }
}

// The detailed statements: a document's lines (quantities and price, the balance unmoved) before its
// total, empty cells where the amount is zero, the opening line's date.
TEST_F(Statements, DetailedStatementsListTheLinesBeforeTheirTotals)
{
    const QDate d(2025, 3, 10);
    const StatementCase cases[] = {
        {"a customer's invoice of two lines, a credit note, a payment and a sale kept out of the receivable",
         [d](Statements& t) {
             t.customer(1, money("100.00"));
             const int inv = t.sale(1, 1, "00004", d, 1, "238.00");
             t.exec("UPDATE ENTETE_SORTIES SET MATRICULE = '123-45', CHAUFFEUR = 'Karim' WHERE ID_ENT_SORT = "
                    ":ID",
                    {{"ID", inv}});
             t.saleLine(inv, 1, 2, "50.00", d);
             t.saleLine(inv, 2, 1, "100.00", d);
             const int avoir = t.sale(5, 1, "00001", d.addDays(1), 1, "50.00");
             t.saleLine(avoir, 1, 1, "50.00", d.addDays(1));
             t.paid(1, 1, "88.00", d.addDays(1), 3, "REGL CLIENT");
             t.sale(2, 1, "00002", d.addDays(2), 1, "10.00", 0);
             t.sale(3, 1, "00001", d.addDays(2), 1, "999.00"); // counter sales are not in it
         },
         "RELEVE_CLIENT_DETAIL",
         1,
         {u("2025-02-28|SOLDE INITIAL : | |-|-|100.00|-|100.00|0|-|-|-|-"),
          u("2025-03-10|FACTURE N° : 00004|A1-Article A1|2|50.00|-|-|100.00|1|123-45|Karim|100.00|KG"),
          u("2025-03-10|FACTURE N° : 00004|A2-Article A2|1|100.00|-|-|100.00|1|123-45|Karim|100.00|-"),
          u("2025-03-10| |TOTAL FACTURE N0 : 00004|-|-|238.00|-|338.00|2|123-45|Karim|-|-"),
          u("2025-03-11|AVOIR N° : 00001|A1-Article A1|1|50.00|-|-|338.00|5|-|-|50.00|KG"),
          u("2025-03-11| |TOTAL AVOIR N0 : 00001|-|-|-|50.00|288.00|6|-|-|-|-"),
          u("2025-03-11|REGLT. N° : 3|REGL CLIENT|-|-|-|88.00|200.00|9|-|-|-|-"),
          u("2025-03-12| |TOTAL B.L. N0 : 00002|-|-|10.00|-|210.00|4|-|-|-|-")}},
        {"a supplier's initial balance on the first day, a purchase and a purchase credit note",
         [d](Statements& t) {
             t.customer(10, money("30.00"), 0);
             const int br = t.entry(2, 10, "00012", d, "119.00");
             t.entryLine(br, 1, 4, "25.00", d);
             const int av = t.entry(4, 10, "00002", d.addDays(1), "50.00");
             t.entryLine(av, 2, 2, "25.00", d.addDays(1));
             const int d10 = t.entry(1, 20, "I-1", QDate(2025, 2, 1), "0");
             t.attached(d10, 10, "FJ-1", d.addDays(2), "12.00");
             t.paid(0, 10, "60.00", d.addDays(2), 5, "REGL FOURN");
         },
         "RELEVE_FOURNISSEUR_DETAIL",
         10,
         {u("2025-03-01|SOLDE INITIAL : | |-|-|30.00|-|30.00|2|-|-"),
          u("2025-03-10|B.R. N° : 00012|Article A1|4|25.00|-|-|30.00|2|KG|100.00"),
          u("2025-03-10| |TOTAL B.R. N° : 00012|-|-|119.00|-|149.00|2|-|-"),
          u("2025-03-11|AVOIR B.R. N° : 00002|Article A2|2|25.00|-|-|149.00|1|-|50.00"),
          u("2025-03-11| |TOTAL  AVOIR B.R. N° : 00002|-|-|-|50.00|99.00|1|-|-"),
          u("2025-03-12| |FACTURE JOINT : FJ-1 DOS IMPORT : D10-I-1|-|-|12.00|-|111.00|2|-|-"),
          u("2025-03-12|REGLT. N° : 5|REGL FOURN|-|-|-|60.00|51.00|1|-|-")}},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.given(*this);
        const bool customer = QByteArray(c.procedure) == "RELEVE_CLIENT_DETAIL";
        EXPECT_EQ(detailed(c.procedure, c.party, c.from, c.to,
                           customer ? "MATRICULE,CHAUFFEUR,MONTANT,UNITE" : "UNITE,MONTANT"),
                  c.expected);
    }
}

// A customer's statement ends every day on his balance at that day, whatever the mix of documents.
TEST_F(Statements, CustomerStatementBalanceIsTheCustomerBalanceAtEveryDate)
{
    const QDate yearStart(2025, 1, 1);
    customer(1, money("1250.00"));
    customer(2, QVariant());
    int n = 0;
    for (int day = 0; day < 31; ++day) {
        const QDate d = yearStart.addDays(45 + day);
        const QString num = QStringLiteral("%1").arg(++n, 5, 10, QLatin1Char('0'));
        const char* kinds[] = {"1", "2", "3", "5", "6", "7"};
        const int kind = QString::fromLatin1(kinds[day % 6]).toInt();
        sale(kind, 1, num, d, 1, day % 4 == 0 ? "1000.00" : "235.50", day % 9 == 0 ? 0 : 1);
        sale(1, 1, QString::number(5000 + n), d, 2, "999.00"); // another customer's
        if (day % 2 == 0)
            paid(1, 1, "310.25", d, n);
        if (day % 5 == 0)
            paid(2, 1, "45.00", d, n);
        if (day % 7 == 0)
            paid(0, 1, "77.00", d, n); // a supplier payment to the same party
    }
    const QDate from(2025, 2, 20), to(2025, 3, 20);
    db::Query q(*tr);
    q.setSql(QStringLiteral("SELECT DATE_OPER, SOLDE FROM RELEVE_CLIENT(1, :D1, :D2)"));
    q.bind(QStringLiteral("D1"), from);
    q.bind(QStringLiteral("D2"), to);
    q.open();
    QMap<QDate, Money> lastOfDay;
    while (q.next())
        lastOfDay[q.fieldValue(QString::fromLatin1("DATE_OPER")).toDate()] =
            q.fieldValue(QString::fromLatin1("SOLDE")).value<Money>();
    ASSERT_GT(lastOfDay.size(), 20);
    for (auto it = lastOfDay.cbegin(); it != lastOfDay.cend(); ++it) {
        SCOPED_TRACE(it.key().toString(Qt::ISODate).toStdString());
        EXPECT_EQ(it.value(), procedures::customerBalance(*tr, 1, yearStart, it.key()));
    }
}
