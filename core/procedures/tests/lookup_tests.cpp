/*
 * Runs the key, stamp-duty, lookup and clean-up procedures against a company database, in the
 * fixture's transaction `tr`. A test inserts the rows it needs, calls the procedures on the same
 * transaction and checks what they return or leave in the tables. Several tests insert the same
 * ids, so a test must not find the rows of another.
 */
#include "company_db.h"
#include "core/procedures/key_procedures.h"
#include "core/procedures/lookups.h"

using namespace vorta;
using namespace vorta::procedures;
using vorta::test::CompanyDb;
using vorta::test::dinars;
using vorta::test::money;

namespace {
class Lookups : public CompanyDb
{
};
} // namespace

TEST_F(Lookups, KeyProceduresDrawFromTheirGenerator)
{
    // The count is fixed here, so a key procedure added to the list or taken from it needs this
    // number changed too.
    ASSERT_EQ(keyProcedureNames().size(), 48);
    const qint64 a = keyProcedureValue(*tr, "ENTETE_SORTIES_ID_ENT_SORT_AI");
    // The name is matched whatever its case: both spellings draw from one generator, so the second
    // value is one above the first.
    const qint64 b = keyProcedureValue(*tr, "entete_sorties_id_ent_sort_ai");
    EXPECT_EQ(b, a + 1);
    // A step of 0 reads the generator without moving it, so it still shows the value drawn last.
    EXPECT_EQ(db::nextGeneratorValue(*tr, "ENTETE_SORTIES_ID_ENT_SORT_GEN", 0), b);
    // The two generators whose names differ from the table's.
    const qint64 receiptFamily = keyProcedureValue(*tr, "FAMILLES_RECETTES_ID_FAM_REC_AI");
    EXPECT_EQ(receiptFamily, db::nextGeneratorValue(*tr, "FAM_RECETTES_ID_FAM_REC_GEN", 0));
    const qint64 expenseLabel = keyProcedureValue(*tr, "LST_CHRGS_ID_LST_CHRG_AI");
    EXPECT_EQ(expenseLabel, db::nextGeneratorValue(*tr, "LST_CHGES_ID_LISTE_CHARGE_GEN", 0));
    // Every listed procedure runs.
    for (const QString& name : keyProcedureNames()) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_GT(keyProcedureValue(*tr, name), 0);
    }
    EXPECT_THROW(keyProcedureValue(*tr, "RDB$DATABASE; DELETE FROM CLIENTS"), db::DatabaseError);
}

TEST_F(Lookups, CompanyStampDuty)
{
    // One percent of the amount, rounded to the cent and held between 5.00 and 2500.00. 300.00
    // gives 3.00, raised to 5.00; 12345.50 gives 123.455, rounded up to 123.46; 300000.00 gives
    // 3000.00, brought down to 2500.00.
    const struct
    {
        const char* amount;
        const char* duty;
    } cases[] = {{"0", "5.00"},          {"300.00", "5.00"},       {"12345.67", "123.46"},
                 {"12345.50", "123.46"}, {"250000.00", "2500.00"}, {"300000.00", "2500.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(companyStampDuty(*tr, dinars(c.amount)), dinars(c.duty));
    }
}

TEST_F(Lookups, ArticleLookups)
{
    exec("INSERT INTO FAMILLES (ID_FAMILLE, FAMILLE) VALUES (1, 'Ciments')");
    exec("INSERT INTO UNITES (ID_UNITE, UNITE) VALUES (1, 'Sac')");
    exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_FAMILLE, ID_UNITE, TAUX_M1, MARGE1, PRIX_V1, "
         "TAUX_TVA) "
         "VALUES (1, 'C42', 'Ciment 42.5', 1, 1, 20, 50, 900, 19)");
    // Article 2 names family 77, which has no row, so its family comes back empty instead of
    // failing. Article 3, used below, is never inserted.
    exec("INSERT INTO ARTICLES (ID_ART, REF, ID_FAMILLE) VALUES (2, 'X', 77)");
    EXPECT_EQ(articleFamily(*tr, 1), QString("Ciments"));
    EXPECT_EQ(articleUnit(*tr, 1), QString("Sac"));
    EXPECT_FALSE(articleFamily(*tr, 2).has_value());
    EXPECT_FALSE(articleUnit(*tr, 3).has_value());
    const ArticlePricing p = articlePricing(*tr, 1);
    EXPECT_EQ(p.marginRate, dinars("20"));
    EXPECT_EQ(p.margin, dinars("50"));
    EXPECT_EQ(p.price, dinars("900"));
    EXPECT_EQ(p.vatRate, dinars("19"));
    // An unknown article gives a zero price, not an empty result as the family and unit lookups
    // do.
    EXPECT_EQ(articlePricing(*tr, 3).price, Money());
}

TEST_F(Lookups, ACustomersPurchasesByProduct)
{
    customer(1, QVariant());
    exec("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION) VALUES (1, 'C42', 'Ciment')");
    const int note = sale(2, 1, "00001", QDate(2025, 3, 1), 1);
    const int invoice = sale(1, 1, "00001", QDate(2025, 3, 2), 1);
    // Stores one line of customer 1 and article 1 under the given header. The line carries its own
    // kind and date, which need not match the header's: the April line below sits under the March
    // invoice.
    auto line = [&](int header, int nature, const QDate& d, const char* pu, double qty, const char* ttc) {
        exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, NATURE_SORTIE, ID_CLIENT, ID_ARTICLE, DATE_PIECE, "
             "PRIX_UNITAIRE, QUANTITE, TTC) VALUES (:ID, :H, :N, 1, 1, :D, :PU, :Q, :TTC)",
             {{"ID", nextId()},
              {"H", header},
              {"N", nature},
              {"D", d},
              {"PU", money(pu)},
              {"Q", qty},
              {"TTC", money(ttc)}});
    };
    line(note, 2, QDate(2025, 3, 1), "10.00", 2.5, "29.75");
    line(note, 2, QDate(2025, 3, 1), "10.00", 2.5, "29.75"); // the same line twice in one day: one row
    line(invoice, 1, QDate(2025, 3, 2), "11.00", 1, "13.09");
    line(invoice, 1, QDate(2025, 4, 2), "11.00", 1, "13.09"); // outside the period
    const auto rows = customerProducts(*tr, 1, QDate(2025, 3, 1), QDate(2025, 3, 31));
    // Four lines give two rows: the repeated line counts once with its quantity of 2.5, not 5, and
    // the April line is out. The line of 1 March shows that the first day belongs to the period.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].date, QDate(2025, 3, 1));
    EXPECT_EQ(rows[0].reference, "C42");
    EXPECT_EQ(rows[0].unitPrice, dinars("10.00"));
    EXPECT_DOUBLE_EQ(rows[0].quantity, 2.5);
    EXPECT_EQ(rows[1].unitPrice, dinars("11.00"));

    // The period covers the whole year, so the April invoice line falls inside it and only its
    // kind keeps it out.
    const auto notes = customerDeliveryNoteLines(*tr, QDate(2025, 1, 1), QDate(2025, 12, 31), 1);
    ASSERT_EQ(notes.size(), 1u); // delivery notes only, identical lines once
    EXPECT_EQ(notes[0].number, "00001");
    EXPECT_EQ(notes[0].customerName, "Tiers 1");
    EXPECT_EQ(notes[0].product, "Ciment");
    EXPECT_EQ(notes[0].amountWithTax, dinars("29.75"));
}

TEST_F(Lookups, CleanUpProcedures)
{
    const int header = sale(1, 1, "00001");
    exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, CONSOMATION) VALUES (1, :H, 30.00)", {{"H", header}});
    exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE, CONSOMATION) VALUES (2, :H, 12.50)", {{"H", header}});
    // Both ways of having no header: an id that matches none, and a null one.
    exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE) VALUES (3, 999)");
    exec("INSERT INTO SORTIES (ID_SORTIE, ID_ENTETE) VALUES (4, NULL)");
    exec("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT) VALUES (1)");
    exec("INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE) VALUES (1, 1)");
    exec("INSERT INTO ENTREES (ID_ENTREE, ID_ENTETE) VALUES (2, 2)");
    removeOrphanExitLines(*tr);
    removeOrphanEntryLines(*tr);
    recomputeExitCosts(*tr);
    // LIST joins the ids left with commas, so one comparison shows both what was removed and what
    // was kept.
    EXPECT_EQ(value("SELECT LIST(ID_SORTIE) FROM SORTIES").toString(), "1,2");
    EXPECT_EQ(value("SELECT LIST(ID_ENTREE) FROM ENTREES").toString(), "1");
    // The header's total is the sum of its two remaining lines: 30.00 + 12.50.
    EXPECT_EQ(value("SELECT TOTAL_CONSOMMATION FROM ENTETE_SORTIES WHERE ID_ENT_SORT = :H", {{"H", header}})
                  .value<Money>(),
              dinars("42.50"));
}
