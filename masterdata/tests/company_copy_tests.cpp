// Third parties and articles copied from another company file, and the third parties' text file.
#include "core/dataset/dataset.h"
#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/testing/data_module.h"
#include "core/testing/db_fixture.h"
#include "core/testing/test_company.h"
#include "masterdata/company_copy.h"
#include "masterdata/third_parties.h"
#include "masterdata/third_party_export.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorta;
using namespace vorta::masterdata;

namespace {

// Two copies of the test company: the open one and the other file the rows come from.
class CompanyCopyTest : public ::testing::Test
{
protected:
    // Both files are made anew for each test, so rows can pass from one to the other only through
    // the copy. `other` holds connection parameters, not a connection: the copy attaches by
    // itself, beside `sourceDb`.
    void SetUp() override
    {
        targetDb.setParams(test::embeddedParams(test::freshTestCompany("copy_target").company));
        targetDb.connect();
        other.connection = test::embeddedParams(test::freshTestCompany("copy_source").company);
        other.code = QStringLiteral("C02");
        sourceDb.setParams(other.connection);
        sourceDb.connect();
    }
    // Each transaction is ended before its database is disconnected. The isActive checks are
    // needed because a test may already have committed one or both. What is still pending in the
    // target is thrown away.
    void TearDown() override
    {
        if (sourceTr.isActive())
            sourceTr.commit();
        sourceDb.disconnect();
        if (target.isActive())
            target.rollback();
        targetDb.disconnect();
    }
    void inSource(const QString& sql) { db::executeSql(sourceTr, sql); }
    // Reads through `target`, the very transaction given to the copy, so it also sees rows that
    // are not committed. To prove a commit, a test has to read by another way, as committedValue
    // does.
    QVariant inTarget(const QString& sql, const QVariantMap& params = {})
    {
        return db::selectValue(target, sql, params);
    }
    // The source's rows are committed before the copy reads them through its own attachment.
    void commitSource() { sourceTr.commit(); }

    // The databases are declared before the transactions built on them. Members are destroyed in
    // reverse order, so each transaction goes before its database.
    db::Database targetDb, sourceDb;
    db::Transaction target{targetDb};
    db::Transaction sourceTr{sourceDb};
    OtherCompany other;
};

TEST_F(CompanyCopyTest, ThirdPartiesOfTheKindAreCopiedOnceLeavingPresentAndReservedCodes)
{
    // The three rows cover the kind filter: CLIENT 1 is a customer, MIXTE 1 is taken with the
    // customers although its CLIENT is 0, and a row with neither flag is a supplier.
    inSource("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE, ADRESSE1, SOLDE_INI_CLIENT) "
             "VALUES (700, 'C0900', 'SARL Nouvelle', 1, 0, 'Batna', 1250.50)");
    inSource("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE) VALUES (701, 'F0900', "
             "'Mixte', 0, 1)");
    inSource("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE) VALUES (702, 'F0901', "
             "'Four', 0, 0)");
    commitSource();

    const CopyResult first = copyFromOtherCompany(target, other, CopyKind::ThirdParties, kCustomers);
    EXPECT_EQ(first.copied, 2);  // the customer and the mixed one; the supplier is of the other kind
    EXPECT_EQ(first.present, 2); // the two customers both files have; C0000 is never copied
    EXPECT_EQ(inTarget("SELECT DENOMINATION FROM CLIENTS WHERE CODE = 'C0900'").toString(),
              QStringLiteral("SARL Nouvelle"));
    EXPECT_EQ(inTarget("SELECT ADRESSE1 FROM CLIENTS WHERE CODE = 'C0900'").toString(),
              QStringLiteral("Batna"));
    // The new row must have a key from the range the target draws from, since a source key such as
    // 700 could belong to someone else here.
    EXPECT_GT(inTarget("SELECT ID_CLIENT FROM CLIENTS WHERE CODE = 'C0900'").toLongLong(),
              test::company::kFirstDrawnKey);
    EXPECT_EQ(inTarget("SELECT COUNT(*) FROM CLIENTS WHERE CODE = 'F0901'").toInt(), 0);
    // The reserved code stays a single row, and `first.present` does not count it either.
    EXPECT_EQ(inTarget("SELECT COUNT(*) FROM CLIENTS WHERE CODE = 'C0000'").toInt(), 1);

    // Copied again: everything is present, nothing is inserted, and the copy still ends committed.
    const CopyResult again = copyFromOtherCompany(target, other, CopyKind::ThirdParties, kCustomers);
    EXPECT_EQ(again.copied, 0);
    EXPECT_EQ(inTarget("SELECT COUNT(*) FROM CLIENTS WHERE CODE = 'C0900'").toInt(), 1);
    // The check that follows reads by database name and not through `target`, so it counts
    // committed rows only.
    target.commit();
    EXPECT_EQ(
        test::committedValue(targetDb.databaseName(), "SELECT COUNT(*) FROM CLIENTS WHERE CODE = 'C0900'")
            .toInt(),
        1);
}

TEST_F(CompanyCopyTest, ArticlesNameThisFilesReferencesByLabelAndMissingOnesAreCreated)
{
    // The other file numbers its family and units differently: "MATERIAUX" is 41 there, "SAC" 42, and it
    // has a family and a brand this file lacks.
    inSource("UPDATE ARTICLES SET ID_FAMILLE = NULL");
    // Moving MATERIAUX to 41 frees key 1 for PEINTURES below. The same key then names different
    // families in the two files, so a copy that carried keys over as they stand would be caught.
    // The articles were detached first, so none still points at the moved key.
    inSource("UPDATE FAMILLES SET ID_FAMILLE = 41 WHERE ID_FAMILLE = 1");
    inSource("UPDATE UNITES SET ID_UNITE = 42 WHERE ID_UNITE = 2");
    inSource("INSERT INTO FAMILLES (ID_FAMILLE, FAMILLE, CPTE_ACHAT) VALUES (1, 'PEINTURES', '380')");
    inSource("INSERT INTO MARQUES (ID_MARQUE, MARQUE) VALUES (7, 'Hodna')");
    inSource("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_FAMILLE, ID_UNITE, ID_MARQUE) "
             "VALUES (900, 'CIM-B', 'Ciment blanc', 41, 42, 7)");
    // Family 1 means PEINTURES in the source but MATERIAUX in the target, and no unit 99 is added
    // to the source. One row thus tests both a reference to create and one that cannot be
    // resolved.
    inSource("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION, ID_FAMILLE, ID_UNITE) "
             "VALUES (901, 'PNT-1', 'Peinture', 1, 99)");
    commitSource();

    const CopyResult r = copyFromOtherCompany(target, other, CopyKind::Articles, 0);
    EXPECT_EQ(r.copied, 2);
    EXPECT_EQ(r.present, 3);           // CR30, POSE, CIM
    EXPECT_EQ(r.referencesCreated, 2); // the family PEINTURES and the brand

    EXPECT_EQ(inTarget("SELECT ID_FAMILLE FROM ARTICLES WHERE REF = 'CIM-B'").toLongLong(),
              1); // MATERIAUX here
    EXPECT_EQ(inTarget("SELECT ID_UNITE FROM ARTICLES WHERE REF = 'CIM-B'").toLongLong(), 2); // SAC here
    EXPECT_EQ(inTarget("SELECT m.MARQUE FROM ARTICLES a JOIN MARQUES m ON m.ID_MARQUE = a.ID_MARQUE "
                       "WHERE a.REF = 'CIM-B'")
                  .toString(),
              QStringLiteral("Hodna"));
    // The created family brings its purchase account 380 along, not just its label.
    EXPECT_EQ(inTarget("SELECT f.FAMILLE || '/' || f.CPTE_ACHAT FROM ARTICLES a "
                       "JOIN FAMILLES f ON f.ID_FAMILLE = a.ID_FAMILLE WHERE a.REF = 'PNT-1'")
                  .toString(),
              QStringLiteral("PEINTURES/380"));
    // A unit the other file names but does not have is left empty rather than pointing at a stranger.
    EXPECT_TRUE(inTarget("SELECT ID_UNITE FROM ARTICLES WHERE REF = 'PNT-1'").isNull());
    // The family the target had, plus PEINTURES: MATERIAUX was matched by its label and not
    // created a second time.
    EXPECT_EQ(inTarget("SELECT COUNT(*) FROM FAMILLES").toInt(), 2);
}

TEST_F(CompanyCopyTest, ACancelledOrFailedCopyKeepsNothing)
{
    inSource("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION) VALUES (900, 'A-1', 'Un')");
    inSource("INSERT INTO ARTICLES (ID_ART, REF, DESIGNATION) VALUES (901, 'A-2', 'Deux')");
    inSource("INSERT INTO FAMILLES (ID_FAMILLE, FAMILLE) VALUES (5, 'NEUVE')");
    // Gives A-1 a family the target lacks, so that undoing the copy has to cover a created
    // reference as well as the articles.
    inSource("UPDATE ARTICLES SET ID_FAMILLE = 5 WHERE ID_ART = 900");
    commitSource();

    int calls = 0;
    // The progress callback returns true for its first four calls and false at the fifth, which
    // asks the copy to stop.
    const CopyResult cancelled =
        copyFromOtherCompany(target, other, CopyKind::Articles, 0, [&](int, int) { return ++calls < 5; });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(inTarget("SELECT COUNT(*) FROM ARTICLES WHERE REF STARTING WITH 'A-'").toInt(), 0);
    EXPECT_EQ(inTarget("SELECT COUNT(*) FROM FAMILLES WHERE FAMILLE = 'NEUVE'").toInt(), 0);

    // Only the path differs from the working parameters, so it is the attachment to the source
    // that fails, and the error must reach the caller as a DatabaseError.
    OtherCompany missing = other;
    missing.connection.database = QDir(test::tempRoot()).filePath("nowhere.fdb");
    EXPECT_THROW(copyFromOtherCompany(target, missing, CopyKind::Articles, 0), db::DatabaseError);
}

// The text file of the third parties, byte for byte.
class ThirdPartyExportTest : public ::testing::Test
{
protected:
    void SetUp() override { dm = test::openDataModule(test::freshTestCompany("tiers_export")); }
    // Closes first, because `C` chooses the kind of third party when the dataset opens and an
    // earlier call may have left it open with another mode.
    data::Dataset& open(int mode)
    {
        data::Dataset& c = dm->CLIENTS();
        c.close();
        c.setParam("C", mode);
        c.open();
        return c;
    }
    // Commits while keeping the transaction context. A dataset that is already open shows the
    // change only after it is reopened.
    void exec(const QString& sql)
    {
        db::executeSql(dm->TR_VORTA, sql);
        dm->TR_VORTA.commitRetaining();
    }
    std::unique_ptr<TDM> dm;
};

// Pads with blanks up to the width; the last argument also cuts longer text, so an expected field
// has exactly its width.
QByteArray field(const QByteArray& text, int width)
{
    return text.leftJustified(width, ' ', true);
}

TEST_F(ThirdPartyExportTest, LinesHaveTheFixedWidthsBalancesAndCodePage)
{
    // Leaves only customers that are not mixed, so the supplier list holds just the two rows added
    // below.
    exec("DELETE FROM CLIENTS WHERE CLIENT = 0 OR MIXTE = 1");
    exec("INSERT INTO CLIENTS (ID_CLIENT, CODE, CPTE, DENOMINATION, ADRESSE1, ACTIVITE, REF_RC, DATE_RC, AI, "
         "I_F, "
         "NIS, NIN, CLIENT, MIXTE, SOLDE_INI_FOURN) VALUES (50, 'F12345678901', '401000', 'Sté Générale "
         "Béjaïa', "
         "'Rue 1', 'Négoce', '16/00-123B', '2019-03-05', 'AI1', 'IF1', 'NIS1', NULL, 0, 0, 1500.5)");
    exec("INSERT INTO CLIENTS (ID_CLIENT, CODE, DENOMINATION, CLIENT, MIXTE, SOLDE_INI_FOURN) "
         "VALUES (51, 'F2', 'Sans solde', 0, 0, NULL)");
    data::Dataset& suppliers = open(kSuppliers);
    const QByteArray bytes = thirdPartyExportBytes(suppliers, kSuppliers);
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines and what follows the last line end
    EXPECT_TRUE(lines[2].isEmpty());

    // The code fills its 12 columns exactly. Accented letters are single Windows-1252 bytes, and
    // the literal is split before "a" because the hex escape would take it as another digit. The
    // missing NIN gives 20 blanks, the supplier's balance of 1500.5 is written as -1500.5, and the
    // final \r is what remains of CR LF after splitting at \n.
    QByteArray expected = field("F12345678901", 12) + field("401000", 12) +
                          field("St\xe9 G\xe9n\xe9rale B\xe9ja\xef"
                                "a",
                                128) +
                          field("Rue 1", 128) + field("N\xe9goce", 128) + field("16/00-123B", 20) +
                          field("05/03/2019", 10) + field("AI1", 20) + field("IF1", 20) + field("NIS1", 20) +
                          QByteArray(20, ' ') + field("-1500.5", 18) + "\r";
    // The order of the two lines is not assumed; the code at the start tells them apart.
    const bool firstIsIt = lines[0].startsWith("F12345678901");
    const QByteArray first = firstIsIt ? lines[0] : lines[1];
    for (int at = 0; at < expected.size(); at += 20) // in pieces, so that a failure shows where
        EXPECT_EQ(first.mid(at, 20).toStdString(), expected.mid(at, 20).toStdString()) << "at " << at;
    // 12 + 12 + 3 x 128 + 20 + 10 + 4 x 20 + 18 = 536 columns, and one more for the \r.
    EXPECT_EQ(first.size(), kExportLineWidth + 1);
    const QByteArray second = firstIsIt ? lines[1] : lines[0];
    EXPECT_EQ(second.size(), kExportLineWidth + 1);
    EXPECT_EQ(second.mid(0, 12), field("F2", 12));
    // The date starts at 12 + 12 + 384 + 20 = 428 and stays blank over its 10 columns, which keeps
    // the following fields in place.
    EXPECT_EQ(second.mid(12 + 12 + 128 * 3 + 20, 10), QByteArray(10, ' ')); // no register date
    // A NULL balance is written as 0 in the last 18 columns, not left blank.
    EXPECT_EQ(second.mid(kExportLineWidth - 18, 18), field("0", 18));
    // The export must leave the dataset on its first row, whatever rows it went through.
    EXPECT_EQ(suppliers.recNo(), 0);
}

TEST_F(ThirdPartyExportTest, BalancesNamesAndRefusals)
{
    struct Case
    {
        QVariant value;
        const char* text;
    };
    // One whole unit of money is 10000 stored units: 12500000 gives 1250, -2500 gives -0.25 and
    // 10000050 gives 1000.005. Trailing zeros are dropped, with the decimal point when nothing
    // follows it, and a null value reads as 0.
    const Case cases[] = {{QVariant(), "0"},
                          {QVariant::fromValue(Money::fromInt(0)), "0"},
                          {QVariant::fromValue(Money::fromUnits(12500000)), "1250"},
                          {QVariant::fromValue(Money::fromUnits(-2500)), "-0.25"},
                          {QVariant::fromValue(Money::fromUnits(10000050)), "1000.005"}};
    for (const Case& c : cases)
        EXPECT_EQ(plainBalance(c.value), QString::fromLatin1(c.text)) << c.text;

    EXPECT_EQ(thirdPartyExportFileName("C01", "2026", kCustomers), QStringLiteral("C01_2026_Client.txt"));
    EXPECT_EQ(thirdPartyExportFileName("C01", "2026", kSuppliers), QStringLiteral("C01_2026_Fourni.txt"));
    // The company code becomes part of a file name, so one containing a path step must be refused
    // by an exception.
    EXPECT_ANY_THROW(thirdPartyExportFileName("../C01", "2026", kCustomers));

    // An Arabic name has no place in the code page: the export stops, names the third party and
    // writes no file.
    exec("UPDATE CLIENTS SET DENOMINATION = 'شركة النور' WHERE ID_CLIENT = 1");
    data::Dataset& customers = open(kCustomers);
    QTemporaryDir folder;
    const QString name = thirdPartyExportFileName("C01", "2026", kCustomers);
    // The exception is caught by hand because its text is checked too; FAIL covers the case where
    // nothing is thrown.
    try {
        writeThirdPartyExport(customers, kCustomers, folder.path(), name);
        FAIL() << "exported";
    } catch (const ThirdPartyExportError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Windows-1252"))) << e.what();
    }
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).filePath(name)));

    exec("UPDATE CLIENTS SET DENOMINATION = 'SARL El Nour' WHERE ID_CLIENT = 1");
    // The open dataset still holds the name it read before the update, so without reopening the
    // export would stop on it again.
    customers.reopen();
    const QString path = writeThirdPartyExport(customers, kCustomers, folder.path(), name);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count("\r\n"), customers.recordCount());
}

} // namespace
