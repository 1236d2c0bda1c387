// A third party's two balances, what it owes as a customer and what it is owed as a supplier, read
// through every report that shows one: its statement, SOLDE_CLIENT or SOLDE_FOURN, the receivables or
// the payables, the combined list of the parties that are both, and the balance report. Each side counts
// its own opening balance only, whichever side the party was entered as.
#include "company_db.h"

#include <QMap>
#include <QStringList>
#include <functional>

using namespace vorta;
using vorta::test::CompanyDb;
using vorta::test::money;

namespace {

const QDate kYearStart(2025, 1, 1);
const QDate kYearEnd(2025, 12, 31);
const QDate kMarch(2025, 3, 1); // a period that starts after some of the documents

class PartyBalances : public CompanyDb
{
public:
    using CompanyDb::exec;
    using CompanyDb::sale;
    using CompanyDb::settlement;

    // A party entered as a customer (1) or a supplier (0), both when `mixed`, with the opening balance
    // of the side it was entered as in SOLDE_INI and that side's column, and the other side's in its own.
    void party(int id, int enteredAs, bool mixed, const char* own, const char* other = "0")
    {
        test::addParty(*tr, id, QStringLiteral("T%1").arg(id), QStringLiteral("Tiers %1").arg(id), enteredAs,
                       {{"MIXTE", mixed ? 1 : 0},
                        {"SOLDE_INI", money(own)},
                        {"SOLDE_INI_CLIENT", money(enteredAs == 1 ? own : other)},
                        {"SOLDE_INI_FOURN", money(enteredAs == 1 ? other : own)}});
    }

    // An entry header of `kind` (2 purchase, 4 purchase credit note, 1 import file valued `dinars`).
    int entry(int kind, int supplier, const QDate& date, const char* net, const char* dinars = "0")
    {
        const int id = nextId();
        test::insertRow(*tr, QStringLiteral("ENTETE_ENTREES"),
                        {{"ID_ENT_ENT", id},
                         {"NATURE_ENTREE", kind},
                         {"ID_FOURN", supplier},
                         {"NUM_FACT", QStringLiteral("E%1").arg(id)},
                         {"NUM_DOS", QStringLiteral("D%1").arg(id)},
                         {"DATE_FACT", date},
                         {"NET_A_PAYER", money(net)},
                         {"CV_DINARS", money(dinars)},
                         {"AJOUTER_DETTES", 1}});
        return id;
    }

    void attached(int importFile, int supplier, const QDate& date, const char* ttc)
    {
        test::insertRow(*tr, QStringLiteral("FACT_DD_JOINTE"),
                        {{"ID_FACT", nextId()},
                         {"ID_DD", importFile},
                         {"ID_FOURN", supplier},
                         {"NUM_FACT", QStringLiteral("J%1").arg(nextId())},
                         {"DATE_FACT", date},
                         {"TTC", money(ttc)}});
    }

protected:
    QString amount(const QString& sql, const QVariantMap& params)
    {
        const QVariant v = value(sql, params);
        return v.isNull() ? QStringLiteral("none") : v.value<Money>().toString();
    }

    // The last running balance of a statement, 0.00 when it has no line.
    QString statement(const char* procedure, int party, const QDate& from)
    {
        db::Query q(*tr, QStringLiteral("SELECT SOLDE FROM %1(:ID, :D1, :D2)").arg(QLatin1String(procedure)));
        q.bind(QStringLiteral("ID"), party);
        q.bind(QStringLiteral("D1"), from);
        q.bind(QStringLiteral("D2"), kYearEnd);
        q.open();
        Money last;
        while (q.next())
            last = q.value(0).value<Money>();
        return last.toString();
    }

    // "report=balance" of one side, through every report that shows it ("none": the party has no row).
    QStringList customerSide(int party)
    {
        const QVariantMap p{{"ID", party}, {"D1", kYearStart}, {"D2", kYearEnd}};
        return {"statement=" + statement("RELEVE_CLIENT", party, kYearStart),
                "statement from March=" + statement("RELEVE_CLIENT", party, kMarch),
                "SOLDE_CLIENT=" + amount("SELECT SOLDE FROM SOLDE_CLIENT(:ID, :D1, :D2)", p),
                "receivables=" + amount("SELECT ECART FROM ETAT_CREANCES(:D1, :D2) WHERE ID_TIER = :ID", p),
                "balance report=" +
                    amount("SELECT SOLDE FROM BALANCE_CLIENTS(:D1, :D2) WHERE ID_C = :ID", p)};
    }
    QStringList supplierSide(int party)
    {
        const QVariantMap p{{"ID", party}, {"D1", kYearStart}, {"D2", kYearEnd}};
        return {"statement=" + statement("RELEVE_FOURNISSEUR", party, kYearStart),
                "statement from March=" + statement("RELEVE_FOURNISSEUR", party, kMarch),
                "SOLDE_FOURN=" + amount("SELECT SOLDE FROM SOLDE_FOURN(:ID, :D2)", p),
                "payables=" +
                    amount("SELECT ECART FROM ETAT_DETTES_LOCALES(:D1, :D2) WHERE ID_TIER = :ID", p),
                "balance report=" +
                    amount("SELECT SOLDE FROM BALANCE_FOURNISSEURS_LOC(:D1, :D2) WHERE ID_F = :ID", p)};
    }
    QString combined(int party)
    {
        const QVariantMap p{{"ID", party}, {"D1", kYearStart}, {"D2", kYearEnd}};
        return amount("SELECT ECART_CLIENT FROM ETAT_DETTE_CREANCES(:D1, :D2) WHERE ID_TIER = :ID", p) + "/" +
               amount("SELECT ECART_FOURN FROM ETAT_DETTE_CREANCES(:D1, :D2) WHERE ID_TIER = :ID", p);
    }
};

QStringList every(const QString& balance, bool customer)
{
    QStringList out;
    for (const char* report : {"statement", "statement from March", customer ? "SOLDE_CLIENT" : "SOLDE_FOURN",
                               customer ? "receivables" : "payables", "balance report"})
        out << QString::fromLatin1(report) + "=" + balance;
    return out;
}

struct SidesCase
{
    const char* name;
    std::function<void(PartyBalances&)> given;
    const char* owed;  // the customer side's balance at the year's end
    const char* owing; // the supplier side's
};

} // namespace

TEST_F(PartyBalances, EachSideCountsItsOwnOpeningBalanceInEveryReport)
{
    const QDate feb(2025, 2, 10), apr(2025, 4, 15);
    const SidesCase cases[] = {
        {"entered as a supplier with an opening balance, then sold to",
         [&](PartyBalances& t) {
             t.party(1, 0, true, "100.00");
             t.sale(1, 1, "00001", apr, 1, "500.00");
         },
         "500.00", "100.00"},
        {"entered as a customer, with an opening balance on each side and settlements of every kind",
         [&](PartyBalances& t) {
             t.party(1, 1, true, "200.00", "80.00");
             t.sale(1, 1, "00001", feb, 1, "1000.00");
             t.sale(3, 1, "00002", apr, 1, "30.00"); // a counter sale
             t.sale(5, 1, "00001", apr, 1, "50.00"); // a credit note
             t.settlement(1, 1, "400.00", feb);      // a customer payment
             t.settlement(2, 1, "10.00", apr);       // a customer commercial credit note
             t.entry(2, 1, feb, "300.00");           // a local purchase
             t.entry(4, 1, apr, "20.00");            // a purchase credit note
             t.settlement(0, 1, "150.00", feb);      // a supplier payment
             t.settlement(3, 1, "5.00", apr);        // a supplier commercial credit note
         },
         "770.00", "205.00"},
        {"entered as a supplier, an opening balance as a customer only and no document",
         [&](PartyBalances& t) { t.party(1, 0, true, "0", "60.00"); }, "60.00", "0.00"},
        {"a supplier's import file and the invoices attached to it, before and in the period",
         [&](PartyBalances& t) {
             t.party(1, 0, true, "40.00");
             const int file = t.entry(1, 1, feb, "9000.00", "12000.00");
             t.attached(file, 1, feb, "700.00");
             t.attached(file, 1, apr, "300.00");
             t.entry(1, 1, apr, "100.00", "2500.00");
             t.settlement(0, 1, "1000.00", apr);
         },
         "0.00", "14540.00"},
    };
    for (const SidesCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* table :
             {"REGL_TIERS", "FACT_DD_JOINTE", "ENTETE_ENTREES", "ENTETE_SORTIES", "CLIENTS"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        c.given(*this);
        const QString owed = QString::fromLatin1(c.owed), owing = QString::fromLatin1(c.owing);
        QStringList customer = customerSide(1), supplier = supplierSide(1);
        // A side the party has nothing on is no row of its list: its balance is 0 all the same.
        for (QStringList* side : {&customer, &supplier})
            for (QString& line : *side)
                line.replace(QStringLiteral("=none"), QStringLiteral("=0.00"));
        EXPECT_EQ(customer, every(owed, true));
        EXPECT_EQ(supplier, every(owing, false));
        EXPECT_EQ(combined(1), owed + "/" + owing);
    }
}

// A party that is both and has an opening balance on its other side only is a row of that side's list.
TEST_F(PartyBalances, AnOpeningBalanceOnTheOtherSideListsTheParty)
{
    party(1, 0, true, "0", "60.00");
    party(2, 1, true, "0", "35.00");
    const QVariantMap p{{"D1", kYearStart}, {"D2", kYearEnd}};
    EXPECT_EQ(amount("SELECT SOLDE_INI FROM ETAT_CREANCES(:D1, :D2) WHERE ID_TIER = 1", p), "60.00");
    EXPECT_EQ(amount("SELECT SOLDE_INI FROM ETAT_DETTES_LOCALES(:D1, :D2) WHERE ID_TIER = 2", p), "35.00");
}

// A supplier's statement ends every day on his balance at that day, whatever the mix of purchases,
// import files, attached invoices, credit notes and settlements, before the period and in it.
TEST_F(PartyBalances, SupplierStatementBalanceIsTheSupplierBalanceAtEveryDate)
{
    party(1, 0, true, "640.00", "90.00");
    party(2, 0, false, "0");
    for (int day = 0; day < 31; ++day) {
        const QDate d = kYearStart.addDays(45 + day);
        switch (day % 4) {
        case 0:
            entry(2, 1, d, "1000.00");
            break;
        case 1: {
            const int file = entry(1, 1, d, "700.00", "2100.00");
            attached(file, 1, d.addDays(2), "115.50");
            break;
        }
        case 2:
            entry(4, 1, d, "60.00");
            break;
        default:
            exec("UPDATE ENTETE_ENTREES SET AJOUTER_DETTES = 0 WHERE ID_ENT_ENT = :ID",
                 {{"ID", entry(2, 1, d, "999.00")}}); // kept out of the debt
        }
        entry(2, 2, d, "333.00"); // another supplier's
        if (day % 3 == 0)
            settlement(0, 1, "410.25", d);
        if (day % 5 == 0)
            settlement(3, 1, "25.00", d);
        if (day % 7 == 0)
            settlement(1, 1, "77.00", d); // a customer payment of the same party
    }
    db::Query q(*tr, QStringLiteral("SELECT DATE_OPER, SOLDE FROM RELEVE_FOURNISSEUR(1, :D1, :D2)"));
    q.bind(QStringLiteral("D1"), QDate(2025, 2, 20));
    q.bind(QStringLiteral("D2"), QDate(2025, 3, 20));
    q.open();
    QMap<QDate, Money> lastOfDay;
    while (q.next())
        lastOfDay[q.value(0).toDate()] = q.value(1).value<Money>();
    ASSERT_GT(lastOfDay.size(), 20);
    for (auto it = lastOfDay.cbegin(); it != lastOfDay.cend(); ++it) {
        SCOPED_TRACE(it.key().toString(Qt::ISODate).toStdString());
        EXPECT_EQ(it.value().toString(), amount("SELECT SOLDE FROM SOLDE_FOURN(1, :D)", {{"D", it.key()}}));
    }
}
