// The trace of a serial number: the purchase it came in with (import file or local purchase), the
// sale it went out with, and what stays empty when one of them is missing.
#include "core/dataset/dataset.h"
#include "core/testing/data_module.h"
#include "core/testing/documents.h"
#include "core/testing/rows.h"
#include "stock/serial_number_lookup.h"

#include <gtest/gtest.h>

using namespace vorta;

namespace {

// Checks the trace of a serial number against a small stock history written for each test. The
// fixture inserts purchase headers, one sale and four serial rows that point at them by id. The
// tests then call the lookup, which reports through its result whether the number was found, and
// read the details from a dataset reached through the same data module. The lookup therefore has
// to run before the dataset is read.
class SerialNumberTrace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dm = test::openDataModule(test::freshTestCompany("serial_trace"));
        db::Transaction& tr = dm->TR_VORTA;
        // An import file from supplier 10, a local purchase from supplier 11, another entry kind.
        entry(101, 1, "IMP-7", QDate(2026, 1, 12), 10);
        entry(102, 2, "FL-33", QDate(2026, 2, 3), 11);
        entry(103, 10, "BE-1", QDate(2026, 2, 4), 11);
        test::SalesHeader sale;
        sale.id = 201;
        sale.number = "000042";
        sale.date = QDate(2026, 3, 9);
        sale.customer = 1;
        test::writeSalesHeader(tr, sale);
        // The four serials cover a purchase alone, a purchase with a sale, a sale alone, and a
        // purchase whose kind is neither 1 nor 2.
        serial(1, "SN-IMPORT", 101, {});
        serial(2, "SN-SOLD", 102, 201);
        serial(3, "SN-NO-ENTRY", {}, 201);
        serial(4, "SN-OTHER", 103, {});
    }
    void entry(int id, int kind, const char* number, const QDate& date, int supplier)
    {
        test::insertRow(dm->TR_VORTA, "ENTETE_ENTREES",
                        {{"ID_ENT_ENT", id},
                         {"NATURE_ENTREE", kind},
                         {"NUM_FACT", number},
                         {"DATE_FACT", date},
                         {"ID_FOURN", supplier}});
    }
    // An empty QVariant for `entry` or `exit` stands for a missing purchase or sale.
    void serial(int id, const char* number, const QVariant& entry, const QVariant& exit)
    {
        test::insertRow(dm->TR_VORTA, "NUM_SERIES",
                        {{"ID_NUM", id},
                         {"ID_ARTICLE", 1},
                         {"ARTICLE", "CR30"},
                         {"NUM_SERIE", number},
                         {"ID_ENTREE", entry},
                         {"ID_SORTIE", exit}});
    }
    std::unique_ptr<TDM> dm;
};

} // namespace

TEST_F(SerialNumberTrace, ShowsThePurchaseAndTheSaleItFinds)
{
    struct Case
    {
        const char* number;
        const char *purchaseDate, *purchaseNumber, *local, *supplier;
        const char *saleDate, *saleNumber, *customer;
    };
    // Kind 1 must read IMPORTATION and kind 2 LOCAL. SN-OTHER points at entry 103 of kind 10, so
    // its origin stays empty while its date, number and supplier still show.
    const Case cases[] = {
        {"SN-IMPORT", "2026-01-12", "IMP-7", "IMPORTATION", "SARL Argiles des Bibans", "", "", ""},
        {"SN-SOLD", "2026-02-03", "FL-33", "LOCAL", "Cimenterie de Ain Touta", "2026-03-09", "000042",
         "SARL El Nour"},
        {"SN-NO-ENTRY", "", "", "", "", "2026-03-09", "000042", "SARL El Nour"},
        {"SN-OTHER", "2026-02-04", "BE-1", "", "Cimenterie de Ain Touta", "", "", ""},
    };
    // The expected name is read from ARTICLES, not taken from the "CR30" stored on the serial row.
    const QString article =
        db::selectValue(dm->TR_VORTA, "SELECT DESIGNATION FROM ARTICLES WHERE ID_ART = 1").toString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        ASSERT_TRUE(stock::lookUpSerialNumber(*dm, c.number));
        data::Dataset& info = stock::serialNumberInfo(*dm);
        // A missing side must leave blank columns, not drop the row: SN-NO-ENTRY has no purchase
        // and still gives one.
        ASSERT_EQ(info.recordCount(), 1);
        // Dates become ISO text and nulls become "", so one string comparison serves every column.
        auto text = [&](const char* column) {
            const QVariant v = info.field(column).value();
            return v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
        };
        EXPECT_EQ(text("SERIAL"), c.number);
        EXPECT_EQ(text("ARTICLE"), article);
        EXPECT_EQ(text("DATE_ACHAT"), c.purchaseDate);
        EXPECT_EQ(text("NUM_FACT_ACHAT"), c.purchaseNumber);
        EXPECT_EQ(text("LOCAL"), c.local);
        EXPECT_EQ(text("FOURNISSEUR"), c.supplier);
        EXPECT_EQ(text("DATE_VENTE"), c.saleDate);
        EXPECT_EQ(text("NUM_FACT_VENTE"), c.saleNumber);
        EXPECT_EQ(text("CLIENT"), c.customer);
    }
}

TEST_F(SerialNumberTrace, AnUnknownNumberGivesNoRow)
{
    // "sn-import" differs from a stored number only in case, so the match must be case-sensitive.
    for (const char* number : {"SN-UNKNOWN", "sn-import", ""}) {
        SCOPED_TRACE(number);
        EXPECT_FALSE(stock::lookUpSerialNumber(*dm, number));
        EXPECT_TRUE(stock::serialNumberInfo(*dm).isEmpty());
    }
}
