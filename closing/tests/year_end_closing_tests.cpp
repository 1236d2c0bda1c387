#include "closing/year_end_closing.h"

#include "core/testing/db_fixture.h"
#include "core/testing/test_company.h"
#include "treasury/receivables.h"
#include "treasury/treasury_balances.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    db::Transaction tr(database);
    QStringList tables;
    {
        db::Query q(tr, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                       "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                                       "ORDER BY RDB$RELATION_NAME"));
        q.open();
        while (q.next())
            tables << q.value(0).toString();
    }
    QString dump;
    for (const QString& table : std::as_const(tables)) {
        db::Query q(tr, QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
        q.open();
        dump += table + QLatin1Char('\n');
        while (q.next()) {
            QStringList cells;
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
    db::Query q(tr, QStringLiteral("SELECT M.MAGAZIN, S.REF, S.STOCK, S.COUT FROM MAGAZINS M, "
                                   "ETAT_STOCK_DEPOT(M.ID_MAG, :D) S WHERE S.ID_ARTICLE IS NOT NULL "
                                   "AND S.STOCK <> 0"));
    q.bind(QStringLiteral("D"), day);
    q.open();
    while (q.next())
        stock[q.value(0).toString() + QLatin1Char('/') + q.value(1).toString()] =
            QString::number(q.value(2).toDouble()) + QLatin1Char('@') + q.value(3).toString();
    return stock;
}

// The rows of each table the closing carries.
std::map<QString, int> carriedCounts(db::Database& database)
{
    db::Transaction tr(database);
    std::map<QString, int> counts;
    for (const char* table :
         {"CLIENTS", "ARTICLES", "MAGAZINS", "UNITES", "FAMILLES", "CODE_TVA", "REGLEMENTS",
          "COMPTES_TRESORIE", "CAMION", "CATALOGUE", "INVENTAIRE", "PERIODES", "PARAMETRES"})
        counts[QLatin1String(table)] =
            db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    return counts;
}

// The test company with a year's worth of what the closing must carry: balances owed at the start,
// stock in the second depot at another cost, a truck of a supplier, an article on a VAT code.
QString seededOpenYear()
{
    db::Database database;
    const QString path = freshTestCompany(QStringLiteral("year_end")).company;
    database.setParams(embeddedParams(path));
    database.connect();
    db::Transaction tr(database);
    db::executeSql(tr, QStringLiteral("UPDATE CLIENTS SET SOLDE_INI_CLIENT = 12500.50 WHERE ID_CLIENT = 1"));
    db::executeSql(tr, QStringLiteral("UPDATE CLIENTS SET SOLDE_INI_FOURN = 3200 WHERE ID_CLIENT = 11"));
    db::executeSql(tr, QStringLiteral("UPDATE ARTICLES SET ID_CODE_TVA = 2 WHERE ID_ART = 3"));
    db::executeSql(tr,
                   QStringLiteral("INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, "
                                  "ID_MAGAZIN, QUANTITE, COUT, VALEUR) VALUES (3, :D, 3, 2, 20, 520, 10400)"),
                   {{QStringLiteral("D"), QDate(2026, 1, 1)}});
    db::executeSql(
        tr, QStringLiteral("INSERT INTO CATALOGUE (ID_CAT, ID_ART, ID_TIER, PRIX) VALUES (1, 3, 2, 690)"));
    db::executeSql(tr, QStringLiteral("INSERT INTO CAMION (ID_CAMION, NOM, MATRICULE, ID_FOURNISSEUR) "
                                      "VALUES (7, 'Semi', '01234-116-19', 11)"));
    tr.commit();
    return path;
}

QString nextYearPath()
{
    return QDir(tempRoot())
        .filePath(QStringLiteral("CLIC01_2027_") + QUuid::createUuid().toString(QUuid::Id128).left(8) +
                  QStringLiteral(".FDB"));
}

closing::YearEndRequest requestFor(const QString& nextPath)
{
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
        open.disconnect();
    }
    static void TearDownTestSuite()
    {
        QFile::remove(*s_openTemplate);
        QFile::remove(*s_nextTemplate);
    }

    void SetUp() override
    {
        nextPath = nextYearPath();
        openPath = nextYearPath() + QStringLiteral(".open");
        ASSERT_TRUE(QFile::copy(*s_openTemplate, openPath));
        openYear.setParams(embeddedParams(openPath));
        openYear.connect();
        request = requestFor(nextPath);
    }
    void TearDown() override
    {
        openYear.disconnect();
        QFile::remove(openPath);
        QFile::remove(nextPath);
    }
    void copyClosedYear() { ASSERT_TRUE(QFile::copy(*s_nextTemplate, nextPath)); }

    static inline QString* s_openTemplate = nullptr;
    static inline QString* s_nextTemplate = nullptr;
    static inline QString* s_before = nullptr;
    static inline QString* s_after = nullptr;
    static inline std::map<QString, QString>* s_closingStock = nullptr;
    static inline closing::YearEndResult s_result;

    db::Database openYear;
    QString openPath, nextPath;
    closing::YearEndRequest request;
};

TEST_F(YearEndClosing, CarriesBalancesStockAndReferencesIntoTheNextYear)
{
    EXPECT_TRUE(s_result.created);
    EXPECT_EQ(s_result.nextYear, 2027);
    EXPECT_EQ(s_after->toStdString(), s_before->toStdString());
    ASSERT_EQ(s_closingStock->size(), 3u);

    std::vector<treasury::PartyBalance> owed, owing;
    {
        db::Transaction tr(openYear);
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
        EXPECT_TRUE(closing::YearEndRequest().forcedWrites);
        EXPECT_EQ(db::selectValue(tr, QStringLiteral("SELECT EXER_DU FROM PARAMETRES")).toDate(),
                  QDate(2027, 1, 1));
        EXPECT_EQ(db::selectValue(tr, QStringLiteral("SELECT EXER_AU FROM PARAMETRES")).toDate(),
                  QDate(2027, 12, 31));
        EXPECT_EQ(db::selectValue(tr, QStringLiteral("SELECT COUNT(*) FROM PERIODES")).toInt(), 12);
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
        EXPECT_EQ(openingOf("SOLDE_INI_FOURN", QStringLiteral("F0002")), Money::fromScaled(320000, 2));
        // Every reference of a carried row points at a row of the new year.
        struct Reference
        {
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
                                   Reference{"CATALOGUE", "ID_TIER", "CLIENTS", "ID_CLIENT"}}) {
            SCOPED_TRACE(std::string(r.table) + "." + r.column);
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
    }
    // The opening stock of the new year is the closing stock of the old one, depot by depot.
    EXPECT_EQ(stockByDepot(next, QDate(2027, 1, 1)), *s_closingStock);

    // A rerun rewrites what it carried and keeps what was entered in the new year meanwhile.
    {
        db::Transaction tr(next);
        db::executeSql(tr,
                       QStringLiteral("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE) "
                                      "VALUES (900, 'C0900', 'Nouveau client 2027', 1, 0)"));
        tr.commit();
    }
    const std::map<QString, int> firstRun = carriedCounts(next);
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
    EXPECT_EQ(contentsOf(openYear).toStdString(), s_before->toStdString());

    // By lot, each lot of each depot with its own cost.
    next.disconnect();
    request.lotCosting = true;
    closing::closeYear(openYear, request);
    next.connect();
    EXPECT_EQ(stockByDepot(next, QDate(2027, 1, 1)), *s_closingStock);
}

// A failure at any step leaves the old year as it was and the existing new year as it was.
class YearEndClosingFailure : public YearEndClosing,
                              public ::testing::WithParamInterface<closing::ClosingStep>
{
protected:
    closing::YearEndRequest failingAt(closing::ClosingStep failing)
    {
        closing::YearEndRequest r = request;
        r.beforeStep = [failing](closing::ClosingStep step) {
            if (step == failing)
                throw std::runtime_error("panne simulée");
        };
        return r;
    }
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
        db::executeSql(tr, QStringLiteral("UPDATE CLIENTS SET SOLDE_INI_CLIENT = 1 WHERE CODE = 'C0001'"));
        db::executeSql(tr, QStringLiteral("DELETE FROM INVENTAIRE"));
        tr.commit();
    }
    const QString existing = contentsOf(next);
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
                                           closing::ClosingStep::Articles, closing::ClosingStep::OpeningStock,
                                           closing::ClosingStep::Catalogue, closing::ClosingStep::Periods,
                                           closing::ClosingStep::Commit),
                         [](const ::testing::TestParamInfo<closing::ClosingStep>& info) {
                             return "Step" + std::to_string(int(info.param));
                         });

// A year whose closing fails after its database was made leaves no database behind.
TEST_F(YearEndClosing, AFailedFirstClosingLeavesNoDatabase)
{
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
