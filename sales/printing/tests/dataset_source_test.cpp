// The data module's datasets read by the layouts through DatasetSource.
#include "core/report/dataset_source.h"
#include "core/report/report_runner.h"
#include "sales_fixture.h"

#include <gtest/gtest.h>

namespace vorta::report {
namespace {

using sales::test::Invoice;
using sales::test::SalesCompany;

// Reads sales invoices through a DatasetSource, which serves its own row while it is walked with
// first and next, and the dataset's current row otherwise. Each test starts with three invoices,
// "00001" to "00003", in an open list. The tests then move the list or the source and check which
// of the two positions a value comes from.
class DatasetSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 3; ++i) {
            Invoice inv;
            inv.number = QStringLiteral("0000%1").arg(i);
            company.addInvoice(inv);
        }
        company.openInvoices();
    }
    SalesCompany company{QStringLiteral("source")};
};

TEST_F(DatasetSourceTest, WalkingReadsEveryRowWithoutScrollingTheDataset)
{
    data::Dataset& list = company.dm().ENTET_SORTIES();
    list.setPacketSize(1);
    company.openInvoices(); // fetches all; reopen lazily below
    list.close();
    list.open();
    list.moveTo(0);
    int scrolls = 0;
    // Connected after moveTo(0), so that move is not counted and any scroll seen later comes from
    // the walk.
    list.afterScroll.add([&](data::Dataset&) { ++scrolls; });

    DatasetSource source(list);
    source.addField(QStringLiteral("LIBELLE"), [&](int row) {
        // The row walked has to be read with valueAt: the list stays on row 0, so its current
        // value would give "Facture 00001" three times.
        return QVariant(QStringLiteral("Facture ") +
                        list.valueAt(row, list.field("NUM_PIECE").index()).toString());
    });
    QStringList numbers, labels;
    for (source.first(); !source.eof(); source.next()) {
        numbers << source.value(QStringLiteral("num_piece")).toString();
        labels << source.value(QStringLiteral("LIBELLE")).toString();
    }
    EXPECT_EQ(numbers, (QStringList{"00001", "00002", "00003"}));
    EXPECT_EQ(labels, (QStringList{"Facture 00001", "Facture 00002", "Facture 00003"}));
    EXPECT_EQ(list.recNo(), 0);
    EXPECT_EQ(scrolls, 0);
    // The walk has ended, and the source must not fall back to the list's current row 0.
    EXPECT_FALSE(source.value(QStringLiteral("NUM_PIECE")).isValid()) << "past the last row";
    EXPECT_FALSE(source.value(QStringLiteral("PAS_DE_CHAMP")).isValid());
}

TEST_F(DatasetSourceTest, UnwalkedSourceReadsTheCurrentRowAndAClosedOneNothing)
{
    data::Dataset& list = company.dm().ENTET_SORTIES();
    DatasetSource source(list);
    list.moveTo(1);
    EXPECT_EQ(source.value(QStringLiteral("NUM_PIECE")).toString(), "00002");
    list.moveTo(2);
    EXPECT_EQ(source.value(QStringLiteral("NUM_PIECE")).toString(), "00003");

    // As a layout reads a header: the current document, not the first of the list.
    ReportRunner runner(ReportProject::fromXml(R"(<layout name="T"><band type="title" name="t" height="5">
        <text name="n" x="0" y="0" w="50" h="5">[ENTET_SORTIES.NUM_PIECE]</text></band></layout>)"));
    runner.bindSource(QStringLiteral("ENTET_SORTIES"), &source);
    EXPECT_EQ(runner.preview(QStringLiteral("T")).texts(0), QStringList{"00003"});

    source.first();
    // first() detaches the source from the list, which stays on row 2 until followCurrent()
    // returns to it.
    EXPECT_EQ(source.value(QStringLiteral("NUM_PIECE")).toString(), "00001");
    source.followCurrent();
    EXPECT_EQ(source.value(QStringLiteral("NUM_PIECE")).toString(), "00003");

    list.close();
    EXPECT_FALSE(source.value(QStringLiteral("NUM_PIECE")).isValid());
    source.first();
    EXPECT_TRUE(source.eof());
}

} // namespace
} // namespace vorta::report
