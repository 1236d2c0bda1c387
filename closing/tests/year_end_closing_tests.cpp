/*
 * Closes a seeded 2026 company into a 2027 database and checks what arrives there, what a rerun
 * keeps or rewrites, and what a refused or failing closing leaves on disk. The suite setup seeds
 * and closes one year, and keeps the text dump, closing stock and result as expected values that
 * the tests only read. Tests then work on file copies: the open year is attached for the whole
 * test, while the next year exists only once a test copies it or a closing makes it. A database
 * has to be disconnected before its file is copied or removed, and before a rerun that should
 * succeed. Most checks look rows up by code, reference or name, because keys may differ between
 * the two years.
 */
#include "closing/year_end_closing.h"

#include "closing/tests/mixed_parties.h"
#include "core/testing/db_fixture.h"
#include "core/testing/test_company.h"
#include "treasury/receivables.h"
#include "treasury/treasury_balances.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>
#include <map>

using namespace vorta;
using namespace vorta::test;

namespace {

// Every row of every table of a database, as text: two equal dumps are two databases with the same
// data.
QString contentsOf(db::Database& database)
{
    // The table list and the rows are read in one transaction, which ends when the function
    // returns, so the caller may disconnect or close a year straight afterwards.
    db::Transaction tr(database);
    QStringList tables;
    {
        // A null system flag counts as a user table, and a non-null view definition marks a view,
        // which is left out because its rows already appear under their tables. Names are trimmed
        // because the catalogue pads them with blanks, and sorted so that two dumps list the
        // tables in the same order.
        db::Query q(tr, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                       "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                                       "ORDER BY RDB$RELATION_NAME"));
        q.open();
        while (q.next())
            tables << q.value(0).toString();
    }
    QString dump;
    for (const QString& table : std::as_const(tables)) {
        // The table name is put into the text because SQL takes no parameter there; it comes from
        // the catalogue query above. Sorting on the first column keeps the physical order of the
        // rows from deciding the order of the dump.
        db::Query q(tr, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
        q.open();
        dump += table + QLatin1Char('\n');
        while (q.next()) {
            QStringList cells;
            // A null gets its own mark, so that a column changed from null to an empty string
            // makes the dumps differ.
            for (const QVariant& v : q.row())
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            dump += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return dump;
}

// The stock of every depot at `day`, by depot name and article reference: "quantity@cost".
std::map<QString, QString> stockByDepot(db::Database& database, const QDate& day)
{
    db::Transaction tr(database);
    std::map<QString, QString> stock;
    // The stock procedure is joined to the depots and runs for each of them with its key. Rows
    // without an article and rows of zero stock are left out, so an article that ran out is absent
    // from the map instead of showing as 0.
    db::Query q(tr, QStringLiteral("SELECT M.MAGAZIN, S.REF, S.STOCK, S.COUT FROM MAGAZINS M, "
                                   "ETAT_STOCK_DEPOT(M.ID_MAG, :D) S WHERE S.ID_ARTICLE IS NOT NULL "
                                   "AND S.STOCK <> 0"));
    q.bind(QStringLiteral("D"), day);
    q.open();
    // The key is depot name, slash, reference, and the value joins quantity and cost, so one map
    // comparison covers both: 20 pieces give a value starting with "20@". Names are used because
    // they stay the same across years. Should a pair come up twice, the last row read stays.
    while (q.next())
        stock[q.value(0).toString() + QLatin1Char('/') + q.value(1).toString()] =
            QString::number(q.value(2).toDouble()) + QLatin1Char('@') + q.value(3).toString();
    return stock;
}

// The old invoices of a year: "party number date amount", in that order.
QStringList openInvoicesOf(db::Transaction& tr)
{
    QStringList rows;
    // Settled rows are not filtered out, so a settled invoice that was carried by mistake would
    // show up in the list. The date is the third sort column because one customer has two
    // documents numbered 00007, which would otherwise come in no fixed order.
    db::Query q(tr, QStringLiteral("SELECT C.CODE, F.NUM_FACT, F.DATE_FACT, F.MONTANT FROM FACT_ANT F JOIN "
                                   "CLIENTS C ON C.ID_CLIENT = F.ID_TIERS ORDER BY 1, 2, 3"));
    q.open();
    while (q.next())
        rows << QStringLiteral("%1 %2 %3 %4")
                    .arg(q.value(0).toString(), q.value(1).toString(),
                         q.value(2).toDate().toString(Qt::ISODate), q.value(3).value<Money>().toString());
    return rows;
}

// The rows of each table the closing carries.
std::map<QString, int> carriedCounts(db::Database& database)
{
    db::Transaction tr(database);
    std::map<QString, int> counts;
    // Whole tables are counted, rows entered by hand in the next year included. A rerun that
    // duplicated carried rows or dropped entered ones would therefore change a count.
    for (const char* table :
         {"CLIENTS", "ARTICLES", "MAGAZINS", "UNITES", "FAMILLES", "CODE_TVA", "REGLEMENTS",
          "COMPTES_TRESORIE", "CAMION", "CATALOGUE", "INVENTAIRE", "PERIODES", "PARAMETRES", "FACT_ANT",
          "NORMES", "TAUX_EXTRACTION", "CAT_PROD", "NOMENCLATURES"})
        counts[QLatin1String(table)] =
            db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    return counts;
}

// The test company with a year's worth of what the closing must carry: balances owed at the start,
// stock in the second depot at another cost, a truck of a supplier, an article on a VAT code.
QString seededOpenYear()
{
    // The amounts, codes and keys written here are the expected values of the tests below, so a
    // change here needs the same change there. The database object is local, and the caller gets
    // only the path to open again.
    db::Database database;
    const QString path = freshTestCompany(QStringLiteral("year_end")).company;
    database.setParams(embeddedParams(path));
    database.connect();
    db::Transaction tr(database);
    // Party 1 is C0001 and party 11 is F0002 in the checks below. Neither gets a document here, so
    // their closing balances have to equal these opening ones.
    db::executeSql(tr, QStringLiteral("UPDATE CLIENTS SET SOLDE_INI_CLIENT = 12500.50 WHERE ID_CLIENT = 1"));
    db::executeSql(tr, QStringLiteral("UPDATE CLIENTS SET SOLDE_INI_FOURN = 3200 WHERE ID_CLIENT = 11"));
    // Article 3 is the one with reference CIM. The test finds its VAT code again by the letter R,
    // whatever key the code has in the new year.
    db::executeSql(tr, QStringLiteral("UPDATE ARTICLES SET ID_CODE_TVA = 2 WHERE ID_ART = 3"));
    // The depots' communes as rows of the company's list, so that the depots' references are carried.
    db::executeSql(tr,
                   QStringLiteral("INSERT INTO COMMUNES (ID_COM, CODE_COM, COMMUNE) VALUES (1901, '1901', "
                                  "'Sétif')"));
    db::executeSql(tr,
                   QStringLiteral("INSERT INTO COMMUNES (ID_COM, CODE_COM, COMMUNE) VALUES (1601, '1601', "
                                  "'Alger Centre')"));
    // The value is quantity times cost: 20 x 520 = 10400. The lot costing check later turns this
    // same row, key 3, into a lot with an expiry date.
    db::executeSql(tr,
                   QStringLiteral("INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, "
                                  "ID_MAGAZIN, QUANTITE, COUT, VALEUR) VALUES (3, :D, 3, 2, 20, 520, 10400)"),
                   {{QStringLiteral("D"), QDate(2026, 1, 1)}});
    db::executeSql(
        tr, QStringLiteral("INSERT INTO CATALOGUE (ID_CAT, ID_ART, ID_TIER, PRIX) VALUES (1, 3, 2, 690)"));
    // The truck belongs to supplier 11, so in the new year its reference has to lead to the party
    // coded F0002.
    db::executeSql(tr, QStringLiteral("INSERT INTO CAMION (ID_CAMION, NOM, MATRICULE, ID_FOURNISSEUR) "
                                      "VALUES (7, 'Semi', '01234-116-19', 11)"));
    // Defaults of the settings on rows whose keys the new year draws anew.
    db::executeSql(tr, QStringLiteral("INSERT INTO MAGAZINS (ID_MAG, MAGAZIN) VALUES (40, 'Dépôt Oran')"));
    db::executeSql(tr,
                   QStringLiteral("INSERT INTO REGLEMENTS (ID_REGLEMENT, LIBELLE) VALUES (30, 'Chèque')"));
    // These two settings point at the depot and payment mode inserted just above. If the closing
    // copied the numbers 40 and 30 without translating them, they could point at nothing or at
    // another row in the new year.
    db::executeSql(tr, QStringLiteral("UPDATE PARAMETRES SET ID_DEPOT_ACHAT = 40, ID_DEF_M_REGL = 30"));
    // Open invoices: an invoice and a note of one customer sharing a number, a note invoiced by that
    // invoice, an old invoice still owed and one settled, a local purchase not paid.
    writeSalesHeader(tr, {.id = 61,
                          .kind = 1,
                          .depot = 1,
                          .number = QStringLiteral("00007"),
                          .date = QDate(2026, 5, 4),
                          .customer = 2,
                          .total = Money::fromInt(11900)});
    // This note has the same customer and number as invoice 61 but another kind, date and amount.
    // Carrying open invoices by customer and number alone would merge the two, and the expected
    // list would lose the 2380 row.
    writeSalesHeader(tr, {.id = 62,
                          .kind = 2,
                          .depot = 1,
                          .number = QStringLiteral("00007"),
                          .date = QDate(2026, 6, 8),
                          .customer = 2,
                          .total = Money::fromInt(2380)});
    writeSalesHeader(tr, {.id = 63,
                          .kind = 2,
                          .depot = 1,
                          .number = QStringLiteral("00008"),
                          .date = QDate(2026, 5, 2),
                          .customer = 2,
                          .total = Money::fromInt(11900)});
    // Note 63 is now covered by invoice 61, both of 11900. Only the invoice may be carried;
    // otherwise the customer would owe the same 11900 twice in the new year.
    db::executeSql(
        tr, QStringLiteral("UPDATE ENTETE_SORTIES SET FACTURE = 1, ID_FACTURE = 61 WHERE ID_ENT_SORT = 63"));
    db::executeSql(tr,
                   QStringLiteral("INSERT INTO FACT_ANT (ID_FACT, ID_TIERS, NUM_FACT, DATE_FACT, MONTANT, "
                                  "REGLEE) VALUES (1, 2, 'A2025-19', :D, 4000, 0)"),
                   {{QStringLiteral("D"), QDate(2025, 11, 30)}});
    // The settled counterpart of the invoice above: A2025-20 must not appear among the open
    // invoices of the new year, while A2025-19 must.
    db::executeSql(tr,
                   QStringLiteral("INSERT INTO FACT_ANT (ID_FACT, ID_TIERS, NUM_FACT, DATE_FACT, MONTANT, "
                                  "REGLEE) VALUES (2, 2, 'A2025-20', :D, 900, 1)"),
                   {{QStringLiteral("D"), QDate(2025, 12, 2)}});
    // The unpaid purchase sits among the purchase headers, not the old invoices. It has to arrive
    // in the new year's old invoices as FA-118 of party F0001, for 52000.
    db::executeSql(tr,
                   QStringLiteral("INSERT INTO ENTETE_ENTREES (ID_ENT_ENT, NUM_FACT, DATE_FACT, ID_FOURN, "
                                  "NATURE_ENTREE, NET_A_PAYER, REGLEE) VALUES (71, 'FA-118', :D, 10, 2, "
                                  "52000, 0)"),
                   {{QStringLiteral("D"), QDate(2026, 9, 17)}});
    // Production data: a norm, the rate of cement in tiles, a category of the tile and its bill.
    db::executeSql(tr, QStringLiteral("INSERT INTO NORMES (ID_NORME, NORME) VALUES (4, 'NA 5012')"));
    // The row refers to articles twice, as material 3 (CIM) and as product 1 (CR30), and to norm
    // 4. All three references need translating when it is carried.
    db::executeSql(tr, QStringLiteral("INSERT INTO TAUX_EXTRACTION (ID_TAUX, ID_MAT, ID_PF, ID_NORME, TAUX, "
                                      "ARRONDI) VALUES (1, 3, 1, 4, 12.5, 1)"));
    db::executeSql(tr,
                   QStringLiteral("INSERT INTO CAT_PROD (ID_CAT_PROD, ID_FAM_PROD, LIBELLE) VALUES (9, 1, "
                                  "'Standard')"));
    // The finished product of a bill is a key of CAT_PROD, here 9, and not an article; the article
    // CR30 is reached through that category. Categories therefore have to be carried along with
    // the bills.
    db::executeSql(tr,
                   QStringLiteral("INSERT INTO NOMENCLATURES (ID_NOM, ID_PRODUIT_FINI, ID_MATIERE, MAT_EMB, "
                                  "QTE) VALUES (5, 9, 3, 1, 2.5)"));
    // Nothing above is visible to another connection before this commit, and the closing works
    // from what a new connection reads in the file.
    tr.commit();
    return path;
}

QString nextYearPath()
{
    // Only a name is made, no file. The first eight hexadecimal digits of a fresh UUID keep the
    // databases of tests apart, so leftovers of one run do not get in the way of the next.
    return QDir(tempRoot())
        .filePath(QStringLiteral("CLIC01_2027_") + QUuid::createUuid().toString(QUuid::Id128).left(8) +
                  QStringLiteral(".FDB"));
}

closing::YearEndRequest requestFor(const QString& nextPath)
{
    // The optional parts keep their defaults: no step hook, no presence check of the test's own,
    // no lot costing, and the default criteria. A test that needs one of them sets it on its own
    // copy.
    closing::YearEndRequest request;
    request.nextYear = embeddedParams(nextPath);
    request.programFolder = runtimeDir();
    request.company = {QString::fromLatin1(company::kCode), QString::fromUtf8(company::kName)};
    // the test's own files, thrown away after it: the scripts run in seconds instead of minutes
    request.forcedWrites = false;
    return request;
}

// Making a year's database from the scripts takes long: the suite closes the seeded year once and the
// tests work on copies of both years.
class YearEndClosing : public ::testing::Test
{
protected:
    // The order matters: the dump and the stock are read before closeYear runs, so they describe
    // the year untouched by it, and the second dump is taken after it for comparison. An error in
    // the closing here affects the whole suite, since the tests copy its files and compare with
    // its result.
    static void SetUpTestSuite()
    {
        s_openTemplate = new QString(seededOpenYear());
        s_nextTemplate = new QString(nextYearPath());
        db::Database open;
        open.setParams(embeddedParams(*s_openTemplate));
        open.connect();
        s_before = new QString(contentsOf(open));
        s_closingStock = new std::map<QString, QString>(stockByDepot(open, QDate(2026, 12, 31)));
        s_result = closing::closeYear(open, requestFor(*s_nextTemplate));
        s_after = new QString(contentsOf(open));
        // Disconnecting here leaves the open year's file at rest, which the plain file copies made
        // by SetUp depend on.
        open.disconnect();
    }
    static void TearDownTestSuite()
    {
        QFile::remove(*s_openTemplate);
        QFile::remove(*s_nextTemplate);
    }

    // Gives the test its own attached copy of the open year and a next year path with no file
    // behind it. A test that calls closeYear now gets a first closing; one that calls
    // copyClosedYear before gets a rerun.
    void SetUp() override
    {
        nextPath = nextYearPath();
        openPath = nextYearPath() + QStringLiteral(".open");
        ASSERT_TRUE(QFile::copy(*s_openTemplate, openPath));
        openYear.setParams(embeddedParams(openPath));
        openYear.connect();
        request = requestFor(nextPath);
    }
    // The connection goes first so that the file is no longer in use when it is removed. Removing
    // a next year that was never made simply returns false, which is ignored.
    void TearDown() override
    {
        openYear.disconnect();
        QFile::remove(openPath);
        QFile::remove(nextPath);
    }
    // Puts the suite's finished 2027 at nextPath, so that closeYear finds an existing year there
    // and carries into it. To be called before anything opens or creates a file at that path, as
    // QFile::copy does not overwrite.
    void copyClosedYear() { ASSERT_TRUE(QFile::copy(*s_nextTemplate, nextPath)); }

    // This and the other static members are filled once by SetUpTestSuite and then only read, so
    // the tests do not depend on the order they run in.
    static inline QString* s_openTemplate = nullptr;
    static inline QString* s_nextTemplate = nullptr;
    // Also the expected dump of openYear in each test that has not changed it, because openPath is
    // a file copy of the same database.
    static inline QString* s_before = nullptr;
    static inline QString* s_after = nullptr;
    // Stock at 31 December 2026, with the keys and values stockByDepot makes, ready to be compared
    // with the opening stock of 1 January 2027.
    static inline std::map<QString, QString>* s_closingStock = nullptr;
    static inline closing::YearEndResult s_result;

    // Attached to openPath from SetUp to TearDown. A test that replaces the file in between has to
    // disconnect and connect again itself.
    db::Database openYear;
    QString openPath, nextPath;
    closing::YearEndRequest request;
};

// Goes through a first closing and three reruns over the same next year, each building on the one
// before: a plain rerun, one by lot, and one that replaces the entries. The blocks depend on this
// order, because the open year is changed between the later reruns.
TEST_F(YearEndClosing, CarriesBalancesStockAndReferencesIntoTheNextYear)
{
    EXPECT_TRUE(s_result.created);
    EXPECT_EQ(s_result.nextYear, 2027);
    // Holds because the seeded year has depots. A year without any is given one by the closing and
    // does change, as a later test shows.
    EXPECT_EQ(s_after->toStdString(), s_before->toStdString());
    // Makes sure there is stock to compare, so the equality checks on the stock maps further down
    // cannot pass with two empty maps.
    ASSERT_EQ(s_closingStock->size(), 3u);

    std::vector<treasury::PartyBalance> owed, owing;
    {
        db::Transaction tr(openYear);
        // The expected balances are computed from the closed year by the treasury functions, over
        // its full twelve months, and not taken from what the closing reports.
        owed = treasury::receivables(tr, QDate(2026, 1, 1), QDate(2026, 12, 31));
        owing = treasury::payables(tr, QDate(2026, 1, 1), QDate(2026, 12, 31));
    }
    copyClosedYear();
    db::Database next;
    next.setParams(request.nextYear);
    next.connect();
    {
        db::Transaction tr(next);
        EXPECT_EQ(db::selectValue(tr, QStringLiteral("SELECT EXERCICE FROM PARAMETRES")).toInt(), 2027);
        // made as the test asked; the program's closing keeps forced writes on N+1
        EXPECT_EQ(db::selectValue(tr, QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")).toInt(),
                  0);
        // The 0 above comes from requestFor, which turns forced writes off. This line guards the
        // default that callers get when they do not touch the setting.
        EXPECT_TRUE(closing::YearEndRequest().forcedWrites);
        EXPECT_EQ(db::selectValue(tr, QStringLiteral("SELECT EXER_DU FROM PARAMETRES")).toDate(),
                  QDate(2027, 1, 1));
        EXPECT_EQ(db::selectValue(tr, QStringLiteral("SELECT EXER_AU FROM PARAMETRES")).toDate(),
                  QDate(2027, 12, 31));
        EXPECT_EQ(db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM PERIODES")).toInt(), 12);
        // Looks a party up by its code, which is the same in both years, and reads one opening
        // balance column. The column name is put into the text because it cannot be bound as a
        // parameter.
        const auto openingOf = [&](const char* column, const QString& code) {
            return db::selectValue(
                       tr,
                       QStringLiteral("SELECT %1 FROM CLIENTS WHERE CODE = :C").arg(QLatin1String(column)),
                       {{QStringLiteral("C"), code}})
                .value<Money>();
        };
        for (const treasury::PartyBalance& b : owed) {
            SCOPED_TRACE(b.code.toStdString());
            EXPECT_EQ(openingOf("SOLDE_INI_CLIENT", b.code), b.balance);
        }
        for (const treasury::PartyBalance& b : owing) {
            SCOPED_TRACE(b.code.toStdString());
            EXPECT_EQ(openingOf("SOLDE_INI_FOURN", b.code), b.balance);
        }
        // Without a document in the year, the balances at its end are those it opened with.
        EXPECT_EQ(openingOf("SOLDE_INI_CLIENT", QStringLiteral("C0001")), Money::fromScaled(1250050, 2));
        // The second argument is the number of decimals: 320000 with 2 is 3200.00, and 1250050
        // with 2 is 12500.50, the amounts seeded above.
        EXPECT_EQ(openingOf("SOLDE_INI_FOURN", QStringLiteral("F0002")), Money::fromScaled(320000, 2));
        // Every reference of a carried row points at a row of the new year.
        struct Reference
        {
            // Reads as: table.column must hold a value found in target.key. A new reference
            // carried by the closing needs one more entry in the list below.
            const char *table, *column, *target, *key;
        };
        for (const Reference& r : {Reference{"ARTICLES", "ID_UNITE", "UNITES", "ID_UNITE"},
                                   Reference{"ARTICLES", "ID_FAMILLE", "FAMILLES", "ID_FAMILLE"},
                                   Reference{"ARTICLES", "ID_CODE_TVA", "CODE_TVA", "ID_TVA"},
                                   Reference{"CAMION", "ID_FOURNISSEUR", "CLIENTS", "ID_CLIENT"},
                                   Reference{"INVENTAIRE", "ID_ARTICLE", "ARTICLES", "ID_ART"},
                                   Reference{"INVENTAIRE", "ID_MAGAZIN", "MAGAZINS", "ID_MAG"},
                                   Reference{"INVENTAIRE", "ID_UNITE", "UNITES", "ID_UNITE"},
                                   Reference{"REGLEMENTS", "ID_COMPTE", "COMPTES_TRESORIE", "ID_CPTE"},
                                   Reference{"CATALOGUE", "ID_ART", "ARTICLES", "ID_ART"},
                                   Reference{"CATALOGUE", "ID_TIER", "CLIENTS", "ID_CLIENT"},
                                   Reference{"FACT_ANT", "ID_TIERS", "CLIENTS", "ID_CLIENT"},
                                   Reference{"TAUX_EXTRACTION", "ID_MAT", "ARTICLES", "ID_ART"},
                                   Reference{"TAUX_EXTRACTION", "ID_PF", "ARTICLES", "ID_ART"},
                                   Reference{"TAUX_EXTRACTION", "ID_NORME", "NORMES", "ID_NORME"},
                                   Reference{"CAT_PROD", "ID_FAM_PROD", "ARTICLES", "ID_ART"},
                                   Reference{"NOMENCLATURES", "ID_PRODUIT_FINI", "CAT_PROD", "ID_CAT_PROD"},
                                   Reference{"NOMENCLATURES", "ID_MATIERE", "ARTICLES", "ID_ART"},
                                   Reference{"MAGAZINS", "ID_COMMUNE", "COMMUNES", "ID_COM"},
                                   Reference{"PARAMETRES", "ID_DEFALUT_DEPOT", "MAGAZINS", "ID_MAG"},
                                   Reference{"PARAMETRES", "ID_DEPOT_ACHAT", "MAGAZINS", "ID_MAG"},
                                   Reference{"PARAMETRES", "ID_DEF_M_REGL", "REGLEMENTS", "ID_REGLEMENT"}}) {
            SCOPED_TRACE(std::string(r.table) + "." + r.column);
            // Counts the rows whose reference finds no target, so 0 means none dangles. Null
            // references are skipped, which means a reference emptied on the way passes here; the
            // joins that follow check that chosen rows point at the right target and not merely at
            // some row.
            EXPECT_EQ(
                db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM %1 T WHERE T.%2 IS NOT NULL AND NOT "
                                                   "EXISTS (SELECT 1 FROM %3 R WHERE R.%4 = T.%2)")
                                        .arg(QLatin1String(r.table), QLatin1String(r.column),
                                             QLatin1String(r.target), QLatin1String(r.key)))
                    .toInt(),
                0);
        }
        EXPECT_EQ(db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM CAMION C JOIN CLIENTS F ON "
                                                     "F.ID_CLIENT = C.ID_FOURNISSEUR WHERE F.CODE = 'F0002'"))
                      .toInt(),
                  1);
        EXPECT_EQ(db::selectValue(tr, QStringLiteral("SELECT C.COMMUNE FROM MAGAZINS M JOIN COMMUNES C ON "
                                                     "C.ID_COM = M.ID_COMMUNE WHERE M.ID_MAG = 1"))
                      .toString()
                      .toStdString(),
                  "Sétif");
        // The price row is found through both of its references, article CIM and customer C0002,
        // so it is only read if both were translated correctly. 69000 with two decimals is the
        // seeded 690.
        EXPECT_EQ(
            db::selectValue(tr, QStringLiteral("SELECT C.PRIX FROM CATALOGUE C JOIN ARTICLES A ON A.ID_ART = "
                                               "C.ID_ART JOIN CLIENTS T ON T.ID_CLIENT = C.ID_TIER "
                                               "WHERE A.REF = 'CIM' AND T.CODE = 'C0002'"))
                .value<Money>(),
            Money::fromScaled(69000, 2));
        EXPECT_EQ(db::selectValue(tr, QStringLiteral("SELECT V.CODE FROM ARTICLES A JOIN CODE_TVA V ON "
                                                     "V.ID_TVA = A.ID_CODE_TVA WHERE A.REF = 'CIM'"))
                      .toString(),
                  QStringLiteral("R"));
        // The settings' defaults name the same depot and payment mode as in the closed year.
        EXPECT_EQ(db::selectValue(tr, QStringLiteral("SELECT M.MAGAZIN FROM PARAMETRES P JOIN MAGAZINS M ON "
                                                     "M.ID_MAG = P.ID_DEPOT_ACHAT"))
                      .toString(),
                  QStringLiteral("Dépôt Oran"));
        EXPECT_EQ(
            db::selectValue(tr, QStringLiteral("SELECT R.LIBELLE FROM PARAMETRES P JOIN REGLEMENTS R ON "
                                               "R.ID_REGLEMENT = P.ID_DEF_M_REGL"))
                .toString(),
            QStringLiteral("Chèque"));
        // Six candidates were seeded and four are expected: note 00008 is covered by its invoice
        // and A2025-20 is settled. Numbers sort as text, so the two 00007 come before A2025-19,
        // and their dates put May before June.
        EXPECT_EQ(openInvoicesOf(tr),
                  QStringList({"C0002 00007 2026-05-04 11900.00", "C0002 00007 2026-06-08 2380.00",
                               "C0002 A2025-19 2025-11-30 4000.00", "F0001 FA-118 2026-09-17 52000.00"}));
        // Follows the bill through its category to the product, and straight to the material. The
        // cast to one decimal fixes how the quantity is written, so 2.5 does not depend on the
        // column's own scale.
        EXPECT_EQ(
            db::selectValue(
                tr, QStringLiteral("SELECT P.REF || ' ' || C.LIBELLE || ' ' || M.REF || ' ' "
                                   "|| CAST(N.QTE AS NUMERIC(18,1)) FROM NOMENCLATURES N JOIN CAT_PROD C ON "
                                   "C.ID_CAT_PROD = N.ID_PRODUIT_FINI JOIN ARTICLES P ON "
                                   "P.ID_ART = C.ID_FAM_PROD JOIN ARTICLES M ON M.ID_ART = "
                                   "N.ID_MATIERE"))
                .toString(),
            QStringLiteral("CR30 Standard CIM 2.5"));
        // The seeded 12.5 reads 12.50 here because the rate is turned into text with the decimals
        // of its column.
        EXPECT_EQ(
            db::selectValue(tr, QStringLiteral("SELECT M.REF || ' ' || P.REF || ' ' || R.NORME || ' ' || "
                                               "T.TAUX FROM TAUX_EXTRACTION T JOIN ARTICLES M ON M.ID_ART "
                                               "= T.ID_MAT JOIN ARTICLES P ON P.ID_ART = T.ID_PF JOIN "
                                               "NORMES R ON R.ID_NORME = T.ID_NORME"))
                .toString(),
            QStringLiteral("CIM CR30 NA 5012 12.50"));
    }
    // The new year's own statements open on those balances.
    {
        // Where the block above read the stored columns, this one asks the treasury functions
        // about 2027. Parties with a zero balance are skipped, so they do not have to be listed in
        // the new year.
        db::Transaction tr(next);
        std::map<QString, Money> opened, openedOwing;
        for (const treasury::PartyBalance& b :
             treasury::receivables(tr, QDate(2027, 1, 1), QDate(2027, 12, 31)))
            opened[b.code] = b.balance;
        for (const treasury::PartyBalance& b : treasury::payables(tr, QDate(2027, 1, 1), QDate(2027, 12, 31)))
            openedOwing[b.code] = b.balance;
        for (const treasury::PartyBalance& b : owed)
            if (!b.balance.isZero()) {
                SCOPED_TRACE(b.code.toStdString());
                EXPECT_EQ(opened[b.code], b.balance);
            }
        for (const treasury::PartyBalance& b : owing)
            if (!b.balance.isZero()) {
                SCOPED_TRACE(b.code.toStdString());
                EXPECT_EQ(openedOwing[b.code], b.balance);
            }
    }
    // The opening stock of the new year is the closing stock of the old one, depot by depot.
    EXPECT_EQ(stockByDepot(next, QDate(2027, 1, 1)), *s_closingStock);

    // A rerun rewrites what it carried and keeps what was entered in the new year meanwhile.
    {
        db::Transaction tr(next);
        // These two rows stand for work done in 2027 before the rerun. The second copies the
        // single carried bill under key 900 with another MAT_EMB and a quantity of 1, so the table
        // now holds two rows.
        db::executeSql(tr,
                       QStringLiteral("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE) "
                                      "VALUES (900, 'C0900', 'Nouveau client 2027', 1, 0)"));
        db::executeSql(tr, QStringLiteral("INSERT INTO NOMENCLATURES (ID_NOM, ID_PRODUIT_FINI, ID_MATIERE, "
                                          "MAT_EMB, QTE) SELECT 900, ID_PRODUIT_FINI, ID_MATIERE, 2, 1 FROM "
                                          "NOMENCLATURES"));
        tr.commit();
    }
    // Counted after the two entries, so equality after the rerun proves both that they are kept
    // and that the carried rows are not added a second time.
    const std::map<QString, int> firstRun = carriedCounts(next);
    // The rerun is refused while another connection holds the next year, so this one has to be
    // closed first. The same is done before the two later reruns.
    next.disconnect();
    const closing::YearEndResult again = closing::closeYear(openYear, request);
    EXPECT_FALSE(again.created);
    next.connect();
    EXPECT_EQ(carriedCounts(next), firstRun);
    EXPECT_EQ(stockByDepot(next, QDate(2027, 1, 1)), *s_closingStock);
    {
        db::Transaction tr(next);
        EXPECT_EQ(db::selectValue(tr, QStringLiteral("SELECT DENOMINATION FROM CLIENTS WHERE CODE = 'C0900'"))
                      .toString(),
                  QStringLiteral("Nouveau client 2027"));
    }
    // The last point at which openYear can be compared with s_before, because the next block
    // changes it.
    EXPECT_EQ(contentsOf(openYear).toStdString(), s_before->toStdString());

    // By lot, each lot of each depot with its own cost, and its expiry date.
    {
        db::Transaction tr(openYear);
        // Turns the seeded inventory row of 20 pieces at 520 into a lot. Quantity and cost stay
        // the same, so the expected stock per depot does too.
        db::executeSql(tr, QStringLiteral("UPDATE INVENTAIRE SET REF_ENTREE = 'LOT-7', DATE_PEREMPTION = "
                                          "'2027-05-31' WHERE ID_INVENTAIRE = 3"));
        tr.commit();
    }
    next.disconnect();
    // Stays set on the request, so the last rerun below is also made by lot.
    request.lotCosting = true;
    closing::closeYear(openYear, request);
    next.connect();
    EXPECT_EQ(stockByDepot(next, QDate(2027, 1, 1)), *s_closingStock);
    {
        db::Transaction tr(next);
        EXPECT_EQ(db::selectValue(tr, QStringLiteral("SELECT DATE_PEREMPTION FROM INVENTAIRE WHERE "
                                                     "REF_ENTREE = 'LOT-7'"))
                      .toDate(),
                  QDate(2027, 5, 31));
    }

    // The invoice paid since in the closed year leaves the new one; asked to, the rerun rebuilds the
    // bills of materials from the closed year, the row entered in the new year going.
    {
        db::Transaction tr(openYear);
        // Settles the invoice of 11900. Note 00008, which it covers, must still stay out of the
        // list: the expected result below has three rows and no 00008.
        db::executeSql(tr, QStringLiteral("UPDATE ENTETE_SORTIES SET REGLEE = 1 WHERE ID_ENT_SORT = 61"));
        tr.commit();
    }
    next.disconnect();
    // With this set, the bill added under key 900 is no longer kept, and the count goes from two
    // back to one. The plain rerun above, without it, had to leave both.
    request.replaceNextYearEntries = true;
    closing::closeYear(openYear, request);
    next.connect();
    db::Transaction tr(next);
    EXPECT_EQ(openInvoicesOf(tr),
              QStringList({"C0002 00007 2026-06-08 2380.00", "C0002 A2025-19 2025-11-30 4000.00",
                           "F0001 FA-118 2026-09-17 52000.00"}));
    EXPECT_EQ(db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM NOMENCLATURES")).toInt(), 1);
    // Rebuilding the bills must not add the category a second time, as a bill could then hang on
    // either of the two.
    EXPECT_EQ(db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM CAT_PROD")).toInt(), 1);
}

// A failure at any step leaves the old year as it was and the existing new year as it was.
class YearEndClosingFailure : public YearEndClosing,
                              public ::testing::WithParamInterface<closing::ClosingStep>
{
protected:
    // Returns a copy of the test's request whose hook throws at the chosen step and lets the
    // others pass. The step is captured by value, because the hook runs after this function has
    // returned.
    closing::YearEndRequest failingAt(closing::ClosingStep failing)
    {
        closing::YearEndRequest r = request;
        r.beforeStep = [failing](closing::ClosingStep step) {
            if (step == failing)
                throw std::runtime_error("panne simulée");
        };
        return r;
    }
    // The error must come out as a ClosingError that carries the failing step, its readable name
    // and the text of the original exception. An exception of another type is not caught here and
    // fails the test. The dump comparison assumes that the caller has not changed openYear.
    void expectRefusal(const closing::YearEndRequest& r, closing::ClosingStep failing)
    {
        try {
            closing::closeYear(openYear, r);
            ADD_FAILURE() << "the closing went through";
        } catch (const closing::ClosingError& e) {
            EXPECT_EQ(e.step(), failing);
            EXPECT_TRUE(e.message().contains(closing::closingStepName(failing))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("panne simulée")));
        }
        EXPECT_EQ(contentsOf(openYear).toStdString(), s_before->toStdString());
    }
};

TEST_P(YearEndClosingFailure, LeavesBothYearsAsTheyWere)
{
    const closing::ClosingStep failing = GetParam();
    copyClosedYear();
    db::Database next;
    next.setParams(request.nextYear);
    next.connect();
    {
        db::Transaction tr(next);
        // The next year is made to differ from what a closing would write: a balance of 1 instead
        // of 12500.50, and no inventory. If the copy were left as it was, a half-done rerun could
        // write the same values again and the dumps would still be equal.
        db::executeSql(tr, QStringLiteral("UPDATE CLIENTS SET SOLDE_INI_CLIENT = 1 WHERE CODE = 'C0001'"));
        db::executeSql(tr, QStringLiteral("DELETE FROM INVENTAIRE"));
        tr.commit();
    }
    const QString existing = contentsOf(next);
    // Without this the closing would be refused for the open connection and never reach the step
    // that is meant to fail.
    next.disconnect();
    expectRefusal(failingAt(failing), failing);
    next.connect();
    EXPECT_EQ(contentsOf(next).toStdString(), existing.toStdString());
}

// Steps that a rerun never takes (the settings row of a year already made) are left out.
INSTANTIATE_TEST_SUITE_P(EachStep, YearEndClosingFailure,
                         ::testing::Values(closing::ClosingStep::Creation,
                                           closing::ClosingStep::ReferenceTables,
                                           closing::ClosingStep::Customers, closing::ClosingStep::Suppliers,
                                           closing::ClosingStep::OpenInvoices, closing::ClosingStep::Articles,
                                           closing::ClosingStep::OpeningStock,
                                           closing::ClosingStep::ProductionData,
                                           closing::ClosingStep::Catalogue, closing::ClosingStep::Periods,
                                           closing::ClosingStep::YearList, closing::ClosingStep::Commit),
                         [](const ::testing::TestParamInfo<closing::ClosingStep>& info) {
                             // Test names may hold only ASCII letters, digits and underscores, so
                             // the number of the step is used and not its readable name.
                             // Reordering the enumeration renames these tests.
                             return "Step" + std::to_string(int(info.param));
                         });

// A year without any depot gets its main depot, with every movement and the opening inventory, before
// it is carried: its whole stock reaches the next year in that depot.
TEST_F(YearEndClosing, AYearWithoutDepotGetsItsMainDepotFirst)
{
    // Total quantity per article over the depots. In a key, what follows the first slash is the
    // reference; in a value, what precedes the @ is the quantity. Two depots holding 100 and 20 of
    // one article would give 120.
    std::map<QString, double> total;
    for (const auto& [depotRef, stock] : *s_closingStock)
        total[depotRef.section(QLatin1Char('/'), 1)] += stock.section(QLatin1Char('@'), 0, 0).toDouble();
    {
        db::Transaction tr(openYear);
        // Only the depots go. The movements and the inventory keep their old depot numbers, which
        // the closing then has to bring to the new main depot.
        db::executeSql(tr, QStringLiteral("DELETE FROM MAGAZINS"));
        tr.commit();
    }
    closing::closeYear(openYear, request);
    // The closing has already added the depot to the open year itself, so a direct call finds one
    // and returns false. A true here would mean a second depot.
    EXPECT_FALSE(closing::giveMainDepotIfNone(openYear)) << "a second depot was added";
    {
        db::Transaction tr(openYear);
        EXPECT_EQ(
            db::selectValue(tr, QStringLiteral("SELECT ID_MAG || ' ' || MAGAZIN || ' ' || ADRESSE || ' ' "
                                               "|| NIS || ' ' || VAC || ' ' || COALESCE(ID_COMMUNE, 0) "
                                               "FROM MAGAZINS"))
                .toString()
                .toStdString(),
            "1 PRINCIPALE - - 0 0");
        // IS DISTINCT FROM also counts rows whose depot is null, which a plain <> would pass over
        // in silence.
        for (const char* table : {"ENTETE_SORTIES", "SORTIES", "ENTETE_ENTREES", "ENTREES", "INVENTAIRE"}) {
            SCOPED_TRACE(table);
            EXPECT_EQ(
                db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_MAGAZIN IS DISTINCT "
                                                   "FROM 1")
                                        .arg(QLatin1String(table)))
                    .toInt(),
                0);
        }
        // A step of 0 reads the generator without advancing it. It has to be at 1 or more,
        // otherwise the next depot entered would draw key 1, which the main depot already has.
        EXPECT_GE(
            db::selectValue(tr, QStringLiteral("SELECT GEN_ID(MAGAZINS_ID_MAG_GEN, 0) FROM RDB$DATABASE"))
                .toInt(),
            1);
    }
    db::Database next;
    next.setParams(request.nextYear);
    next.connect();
    std::map<QString, double> carried;
    // Costs are left out of this comparison: merging depots can change the cost of an article,
    // while its total quantity has to stay the same.
    for (const auto& [depotRef, stock] : stockByDepot(next, QDate(2027, 1, 1))) {
        EXPECT_TRUE(depotRef.startsWith(QStringLiteral("PRINCIPALE/"))) << depotRef.toStdString();
        carried[depotRef.section(QLatin1Char('/'), 1)] += stock.section(QLatin1Char('@'), 0, 0).toDouble();
    }
    EXPECT_EQ(carried, total);
}

// A next year's database left without its settings row (a failed closing that could not remove it) is
// made again from the scripts rather than carried into as if it were whole.
TEST_F(YearEndClosing, AnUnfinishedNextYearIsMadeAgain)
{
    copyClosedYear();
    {
        db::Database left;
        left.setParams(request.nextYear);
        left.connect();
        db::Transaction tr(left);
        db::executeSql(tr, QStringLiteral("DELETE FROM PARAMETRES"));
        // A marker that only this file holds. The rebuilt database must not have it, whereas
        // carrying into the leftover file could have kept it.
        db::executeSql(tr, QStringLiteral("INSERT INTO UNITES (ID_UNITE, UNITE) VALUES (900, 'RESTE')"));
        tr.commit();
    }
    const closing::YearEndResult again = closing::closeYear(openYear, request);
    // True although a file was there at the start: the year counts as created, since it was made
    // again. The row counts then have to match those of the suite's first closing.
    EXPECT_TRUE(again.created);
    EXPECT_EQ(again.customers, s_result.customers);
    EXPECT_EQ(again.inventoryRows, s_result.inventoryRows);
    db::Database next;
    next.setParams(request.nextYear);
    next.connect();
    db::Transaction tr(next);
    EXPECT_EQ(db::selectValue(tr, QStringLiteral("SELECT EXERCICE FROM PARAMETRES")).toInt(), 2027);
    EXPECT_EQ(
        db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM UNITES WHERE UNITE = 'RESTE'")).toInt(), 0);
}

// A next year without its settings row but with documents is no leftover of a failed closing: it
// stays as it is, and the closing says why.
TEST_F(YearEndClosing, ANextYearWithDocumentsButNoSettingsIsLeftAlone)
{
    copyClosedYear();
    QString existing;
    {
        db::Database left;
        left.setParams(request.nextYear);
        left.connect();
        {
            db::Transaction tr(left);
            db::executeSql(tr, QStringLiteral("DELETE FROM PARAMETRES"));
            // The sales document dated 2027 is the one difference from the unfinished year of the
            // test above, and it is enough to turn rebuilding into refusal.
            writeSalesHeader(tr, {.id = 81,
                                  .kind = 1,
                                  .depot = 1,
                                  .number = QStringLiteral("00001"),
                                  .date = QDate(2027, 1, 15),
                                  .customer = 2,
                                  .total = Money::fromInt(5950)});
            tr.commit();
        }
        // Dumped after the inner transaction has committed and ended, and before the connection
        // closes with the outer block, so the closing meets no other connection.
        existing = contentsOf(left);
    }
    try {
        closing::closeYear(openYear, request);
        ADD_FAILURE() << "the closing made the year again";
    } catch (const closing::ClosingError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("contient des pièces"))) << e.message().toStdString();
        // The stem covers the French words for deleting in their various forms. The message must
        // not speak of deletion, as the file with its documents stays.
        EXPECT_FALSE(e.message().contains(QStringLiteral("supprim"), Qt::CaseInsensitive))
            << e.message().toStdString();
    }
    db::Database next;
    next.setParams(request.nextYear);
    next.connect();
    EXPECT_EQ(contentsOf(next).toStdString(), existing.toStdString());
}

// A customer is found again in the next year by its code and an article by its key (its reference,
// or its designation when only those with movements or in stock are carried): one without it would be
// left out, or merged with another one without it, its balance or stock with it. The closing is
// refused before anything is made, naming each of them; those the criteria do not carry do not count.
TEST_F(YearEndClosing, CustomersAndArticlesWithoutTheirKeyAreNamedAndNothingIsMade)
{
    // One variant of the open year: the statement that adds the faulty rows, the criteria to close
    // with, and the names the refusal has to contain.
    struct Case
    {
        const char* name;
        const char* sql;
        closing::ClosingCriteria criteria;
        QStringList named; // empty: the closing goes through
    };
    // In the criteria, a first value of 3 carries no customers, and a last value of 1 carries only
    // articles with movements or stock. SD1 has a reference and is still refused under the latter,
    // because the empty designation is then its key. A code made of blanks counts as none. EXECUTE
    // BLOCK lets a case insert several rows in one statement.
    const Case cases[] = {
        {"a customer without code",
         "INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE, SOLDE_INI_CLIENT) VALUES "
         "(30, NULL, 'SNC Sans Code', 1, 0, 800)",
         {},
         {"SNC Sans Code"}},
        {"two customers of blank codes",
         "EXECUTE BLOCK AS BEGIN "
         "INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE) VALUES (31, '', 'EURL Vide', 1, "
         "0); "
         "INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE) VALUES (32, '  ', 'SARL Blanc', "
         "0, 1); "
         "END",
         {},
         {"EURL Vide", "SARL Blanc"}},
        {"an article without reference",
         "EXECUTE BLOCK AS BEGIN "
         "INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION) VALUES (40, NULL, 'Carreau sans référence'); "
         "INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, COUT, "
         "VALEUR) VALUES (40, '2026-01-01', 40, 1, 12, 300, 3600); END",
         {},
         {"Carreau sans référence"}},
        {"an article carried by designation has none",
         "EXECUTE BLOCK AS BEGIN "
         "INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, MATIERE, GESTION_STOCK) VALUES (41, 'SD1', '', 0, "
         "1); "
         "INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, COUT, "
         "VALEUR) VALUES (41, '2026-01-01', 41, 1, 5, 300, 1500); END",
         {0, 0, 1},
         {"SD1"}},
        {"customers not carried",
         "INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE) VALUES "
         "(33, NULL, 'SNC Sans Code', 1, 0)",
         {3, 0, 0},
         {}},
        {"an article without movement, carried only with movements",
         "INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION) VALUES (42, NULL, 'Jamais vendu')",
         {0, 0, 1},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh open year and no next year, so rows of an earlier case
        // cannot cause a refusal. The order is needed: the connection lets go of the file before
        // it is removed and copied anew.
        openYear.disconnect();
        QFile::remove(openPath);
        QFile::remove(nextPath);
        ASSERT_TRUE(QFile::copy(*s_openTemplate, openPath));
        openYear.connect();
        {
            db::Transaction tr(openYear);
            db::executeSql(tr, QString::fromUtf8(c.sql));
            tr.commit();
        }
        closing::YearEndRequest r = request;
        r.criteria = c.criteria;
        // The faulty row is outside what these criteria carry, so the closing must succeed and
        // leave a file. The loop then goes on, as the checks below are for refusals.
        if (c.named.isEmpty()) {
            EXPECT_NO_THROW(closing::closeYear(openYear, r));
            EXPECT_TRUE(QFileInfo::exists(nextPath));
            continue;
        }
        try {
            closing::closeYear(openYear, r);
            ADD_FAILURE() << "the closing went through";
        } catch (const closing::ClosingError& e) {
            // All the names must be in the one message, so that the user can correct every row
            // before trying again.
            for (const QString& name : c.named)
                EXPECT_TRUE(e.message().contains(name)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("Rien n'a été modifié")))
                << e.message().toStdString();
        }
        // The refusal comes before the database is created, so there must be no file at all, not
        // even an empty one.
        EXPECT_FALSE(QFileInfo::exists(nextPath));
    }
}

// A party that is both customer and supplier opens the next year with both of its balances, on
// whichever side it was entered, and is a row of the next year's receivables and payables.
TEST_F(YearEndClosing, CarriesBothBalancesOfAPartyThatIsBoth)
{
    std::vector<MixedParty> parties;
    {
        db::Transaction tr(openYear);
        parties = addMixedParties(tr);
        for (const MixedParty& p : parties) {
            SCOPED_TRACE(p.code.toStdString());
            // Checks the parties in the open year first, so that a difference found in the next
            // year comes from the closing and not from the seeded rows.
            ASSERT_EQ(sidesOf(tr, p.code, QDate(2026, 1, 1), QDate(2026, 12, 31)),
                      std::pair(p.owed, p.owing));
        }
        tr.commit();
    }
    // The copied next year was made before these parties existed, so the rerun has to add them
    // with both balances, not just update rows.
    copyClosedYear();
    closing::closeYear(openYear, request);
    db::Database next;
    next.setParams(request.nextYear);
    next.connect();
    db::Transaction tr(next);
    const QDate first(2027, 1, 1), last(2027, 12, 31);
    std::map<QString, Money> owed, owing;
    for (const treasury::PartyBalance& b : treasury::receivables(tr, first, last))
        owed[b.code] = b.balance;
    for (const treasury::PartyBalance& b : treasury::payables(tr, first, last))
        owing[b.code] = b.balance;
    for (const MixedParty& p : parties) {
        SCOPED_TRACE(p.code.toStdString());
        // Both balances are checked in two ways: for the party on its own, and as rows of the two
        // lists. A party missing from a list would be caught by the lines below.
        EXPECT_EQ(sidesOf(tr, p.code, first, last), std::pair(p.owed, p.owing));
        EXPECT_EQ(owed[p.code], p.owed);
        EXPECT_EQ(owing[p.code], p.owing);
    }
}

// Carrying only the parties with movements, a party that is both reaches the next year by either of its
// lists: one bought from only is carried with the suppliers, its debt with it.
TEST_F(YearEndClosing, APartyThatIsBothIsCarriedByEitherOfItsLists)
{
    std::vector<MixedParty> parties;
    {
        db::Transaction tr(openYear);
        parties = addMixedParties(tr);
        tr.commit();
    }
    // Customers and suppliers are filtered separately. A party let through by just one of the
    // filters must still arrive with both balances, so the loop below expects the same pair for
    // each party.
    request.criteria.customers = 1;
    request.criteria.suppliers = 2;
    copyClosedYear();
    closing::closeYear(openYear, request);
    db::Database next;
    next.setParams(request.nextYear);
    next.connect();
    db::Transaction tr(next);
    for (const MixedParty& p : parties) {
        SCOPED_TRACE(p.code.toStdString());
        EXPECT_EQ(sidesOf(tr, p.code, QDate(2027, 1, 1), QDate(2027, 12, 31)), std::pair(p.owed, p.owing));
    }
}

// A rerun over a next year that another workstation has open is refused before it writes anything.
TEST_F(YearEndClosing, ARerunWaitsForTheNextYearToBeLeftElsewhere)
{
    copyClosedYear();
    db::Database elsewhere;
    elsewhere.setParams(request.nextYear);
    // Stays connected during the whole closing, but with no transaction open, since contentsOf
    // ends its own. The refusal therefore comes from the connection alone and not from a locked
    // row.
    elsewhere.connect();
    const QString existing = contentsOf(elsewhere);
    try {
        closing::closeYear(openYear, request);
        ADD_FAILURE() << "the rerun went through";
    } catch (const closing::ClosingError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("autre(s) poste(s)"))) << e.message().toStdString();
    }
    EXPECT_EQ(contentsOf(elsewhere).toStdString(), existing.toStdString());
}

// The closing drops only a database it made itself: a next year it could not reach for a moment (a
// server connection lost once, the file held by another program) is neither taken for absent nor
// touched, and a try once it can be reached carries into it as into any existing next year.
TEST_F(YearEndClosing, ANextYearItCannotReachIsLeftWhole)
{
    copyClosedYear();
    {
        db::Database next;
        next.setParams(request.nextYear);
        next.connect();
        db::Transaction tr(next);
        // A document of 2027 that exists nowhere in the closed year. If the next year were dropped
        // and made again, it would be lost, which the last check of this test would show.
        writeSalesHeader(tr, {.id = 81,
                              .kind = 1,
                              .depot = 1,
                              .number = QStringLiteral("00001"),
                              .date = QDate(2027, 1, 15),
                              .customer = 2,
                              .total = Money::fromInt(5950)});
        tr.commit();
    }
    // Opened and closed inside the lambda, so no connection of the test is left on the file when
    // the closing runs.
    const QString whole = [&] {
        db::Database next;
        next.setParams(request.nextYear);
        next.connect();
        return contentsOf(next);
    }();
    int checks = 0;
    closing::YearEndRequest r = request;
    // Replaces the closing's check for an existing next year: the first call fails like a lost
    // connection, and later calls give the real answer. The counter is captured by reference, so
    // it has to outlive the request, and its value carries over to the second closing.
    r.nextYearPresence = [&checks](const db::ConnectionParams& params) {
        if (checks++ == 0)
            throw db::DatabaseError(db::ErrorCategory::ConnectionLost,
                                    QStringLiteral("Unable to complete network request to host"));
        return db::Database::presence(params);
    };
    try {
        closing::closeYear(openYear, r);
        ADD_FAILURE() << "the closing went on without knowing whether 2027 was there";
    } catch (const closing::ClosingError& e) {
        EXPECT_TRUE(
            e.message().contains(QStringLiteral("n'a pas pu être ouverte pour savoir si elle existe")))
            << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("supprim"), Qt::CaseInsensitive))
            << e.message().toStdString();
    }
    // Asserted before connecting, so that a dropped file is reported as such and not as a
    // connection error.
    ASSERT_TRUE(QFileInfo::exists(nextPath)) << "the next year was dropped";
    {
        db::Database next;
        next.setParams(request.nextYear);
        next.connect();
        EXPECT_EQ(contentsOf(next).toStdString(), whole.toStdString());
    }
    EXPECT_EQ(contentsOf(openYear).toStdString(), s_before->toStdString());

    // The same request again: the counter is past its first call, so the presence check now
    // answers and the closing carries into the existing year.
    const closing::YearEndResult again = closing::closeYear(openYear, r);
    EXPECT_FALSE(again.created);
    db::Database next;
    next.setParams(request.nextYear);
    next.connect();
    db::Transaction tr(next);
    EXPECT_EQ(
        db::selectValue(tr, QStringLiteral("SELECT NUM_PIECE FROM ENTETE_SORTIES WHERE ID_ENT_SORT = 81"))
            .toString(),
        QStringLiteral("00001"));
}

// The embedded engine opens a file for one program: a next year another program holds is no absent
// year either, and the closing says what to look at, the file whole.
TEST_F(YearEndClosing, ANextYearHeldByAnotherProgramIsLeftWhole)
{
    copyClosedYear();
    const QString whole = [&] {
        db::Database next;
        next.setParams(request.nextYear);
        next.connect();
        return contentsOf(next);
    }();
    QProcess other;
    // Started with the database path, isql attaches to the file and stays attached as long as its
    // input is open, which keeps the file held while the closing runs.
    other.start(QStringLiteral("isql-fb"),
                {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), nextPath});
    ASSERT_TRUE(other.waitForStarted()) << "isql-fb (firebird3.0-utils) is needed";
    other.write("SELECT COUNT(*) FROM PARAMETRES;\n");
    QDeadlineTimer attached(60000);
    // A started process has not necessarily opened the file yet, so the loop looks every 20 ms
    // until the lock is seen. It gives up when the process ends or after 60 seconds, and the
    // assertion below then fails with what isql printed.
    while (!lockedBy(other.processId(), nextPath) && other.state() == QProcess::Running &&
           !attached.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(lockedBy(other.processId(), nextPath)) << other.readAllStandardError().toStdString();
    try {
        closing::closeYear(openYear, request);
        ADD_FAILURE() << "the closing went on beside the other program";
    } catch (const closing::ClosingError& e) {
        EXPECT_TRUE(
            e.message().contains(QStringLiteral("n'a pas pu être ouverte pour savoir si elle existe")))
            << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("supprim"), Qt::CaseInsensitive))
            << e.message().toStdString();
    }
    // The end of its input makes isql quit and let go of the file. It gets 30 seconds before it is
    // killed, and the last wait makes sure it is gone before the test opens the database itself.
    other.closeWriteChannel();
    if (!other.waitForFinished(30000))
        other.kill();
    other.waitForFinished();
    ASSERT_TRUE(QFileInfo::exists(nextPath));
    db::Database next;
    next.setParams(request.nextYear);
    next.connect();
    EXPECT_EQ(contentsOf(next).toStdString(), whole.toStdString());
}

// A year whose closing fails after its database was made leaves no database behind.
TEST_F(YearEndClosing, AFailedFirstClosingLeavesNoDatabase)
{
    // No next year is copied here, so a file at nextPath could only come from the closing.
    // Creation and Commit are the first and last of the steps listed for the failure tests above.
    // The open year serves both rounds without a new copy, because each round checks that it is
    // unchanged.
    for (const closing::ClosingStep failing :
         {closing::ClosingStep::Creation, closing::ClosingStep::Commit}) {
        SCOPED_TRACE(closing::closingStepName(failing).toStdString());
        closing::YearEndRequest r = request;
        r.beforeStep = [failing](closing::ClosingStep step) {
            if (step == failing)
                throw std::runtime_error("panne simulée");
        };
        EXPECT_THROW(closing::closeYear(openYear, r), closing::ClosingError);
        EXPECT_FALSE(QFileInfo::exists(nextPath));
        EXPECT_EQ(contentsOf(openYear).toStdString(), s_before->toStdString());
    }
}

} // namespace
