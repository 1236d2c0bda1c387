// The lot sale entry's logic: the sales entry on the lot list with the lot guard, as TEDIT_VENTE_LOT
// runs it. The test company and its lots are lot_sales_tests.cpp's.
#include "core/testing/documents.h"
#include "sales/lots/lot_stock.h"
#include "sales/tests/sales_fixture.h"

namespace vorta::sales::lots::test {

using sales::test::SalesTest;
using vorta::test::m;

namespace {

constexpr int kCement = 3;

struct LotLine
{
    const char* lot;
    double quantity;
    const char* price;
};

} // namespace

class LotEntryTest : public SalesTest
{
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        lotGuard = std::make_unique<LotStockGuard>(dm->TR_VORTA);
        vorta::test::StockDocuments docs(dm->TR_VORTA);
        docs.inventory(kCement, 1, QDate(2026, 1, 1), 10, m("100.00"), "L1");
        docs.inventory(kCement, 1, QDate(2026, 1, 1), 4, m("100.00"), "L2");
        vorta::test::SaleLine later;
        later.number = "00090";
        later.date = QDate(2026, 5, 1);
        later.article = kCement;
        later.quantity = 6;
        later.refEntree = "L1";
        docs.sale(later);
        dm->TR_VORTA.commitRetaining();
    }

    EntryOptions lotOptions(const EntryRequest& r)
    {
        EntryOptions o = entryOptions(r);
        o.lotList = &lotList(*dm);
        o.stockGuard = lotGuard.get();
        return o;
    }

    // The stock of a lot of cement as the entry's list shows it now; -1 when it is not listed.
    double listedStock(SalesEntry& e, const QString& lot)
    {
        data::Dataset& list = e.articleList();
        for (list.first(); !list.eof(); list.next())
            if (list.field("ID_ART").asInt() == kCement && list.field("NUM_LOT").asString() == lot)
                return list.field("STOCK").asMoney().toDouble();
        return -1;
    }

    // Types the lines as the lot pickers fill them, the last one left being edited.
    void typeLots(const std::vector<LotLine>& lines)
    {
        data::Dataset& s = dm->SORTIES();
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                s.post();
                s.append();
            } else if (!s.isEditing()) {
                s.append();
            }
            s.field("ID_ARTICLE").setValue(kCement);
            s.field("REF_ENTREE").setValue(lines[i].lot);
            s.field("CR_U").set(m("100.00"));
            s.field("TAUX_TVA").set(m("9.00"));
            s.field("QUANTITE").setValue(lines[i].quantity);
            s.field("P_U_A_REM").set(m(lines[i].price));
        }
    }

    int committedDocuments() { return committedValue("SELECT COUNT(*) FROM ENTETE_SORTIES").toInt(); }

    std::unique_ptr<LotStockGuard> lotGuard;
};

// The lots offered follow the document's date and depot as they stand each time the lines are
// entered, not as they were when the list was first read.
TEST_F(LotEntryTest, TheLotListFollowsTheDocumentsDateAndDepot)
{
    auto list = openList(1);
    list->add([&](const EntryRequest& r) {
        SalesEntry e(*dm, ui, clock, login, lotOptions(r));
        e.show();
        data::Dataset& h = dm->ENTET_SORTIES();
        h.field("ID_CLIENT").setValue(1);
        e.customerExit();
        struct Step
        {
            QDate date;
            int depot;
            double l1;
        };
        for (const Step& step : {Step{QDate(2026, 3, 1), 1, 10}, Step{QDate(2026, 6, 1), 1, 4},
                                 Step{QDate(2026, 6, 1), 2, -1}}) {
            SCOPED_TRACE(step.date.toString().toStdString() + " depot " + std::to_string(step.depot));
            h.field("DATE_PIECE").setValue(step.date);
            h.field("ID_MAGAZIN").setValue(step.depot);
            ASSERT_TRUE(e.gridEnter().ok);
            EXPECT_DOUBLE_EQ(listedStock(e, "L1"), step.l1);
            e.gridExit();
        }
        e.cancel();
    });
}

// "Valider" asks the lot guard again for every line at once: two lines whose lot cannot supply
// them together leave nothing committed, though each passed alone and the article's stock holds both.
TEST_F(LotEntryTest, ValiderCommitsNothingWhenALotIsShort)
{
    struct Case
    {
        const char* name;
        std::vector<LotLine> lines;
        bool saved;
    };
    const Case cases[] = {
        {"two lines over one lot", {{"L2", 3, "150.00"}, {"L2", 3, "150.00"}}, false},
        {"one line on each lot", {{"L2", 3, "150.00"}, {"L1", 3, "150.00"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = committedDocuments();
        auto list = openList(1);
        bool saved = false;
        list->add([&](const EntryRequest& r) {
            SalesEntry e(*dm, ui, clock, login, lotOptions(r));
            e.show();
            data::Dataset& h = dm->ENTET_SORTIES();
            h.field("DATE_PIECE").setValue(QDate(2026, 3, 1));
            h.field("ID_CLIENT").setValue(1);
            e.customerExit();
            h.field("ID_REGLEMENT").setValue(1);
            ASSERT_TRUE(e.gridEnter().ok);
            typeLots(c.lines);
            ASSERT_TRUE(e.gridExit());
            saved = e.save();
            if (!saved)
                e.cancel();
        });
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(committedDocuments(), before + (c.saved ? 1 : 0));
        if (c.saved) {
            EXPECT_EQ(committedValue("SELECT COUNT(*) FROM SORTIES S JOIN ENTETE_SORTIES H ON "
                                     "H.ID_ENT_SORT = S.ID_ENTETE WHERE H.DATE_PIECE = '2026-03-01' "
                                     "AND S.REF_ENTREE IN ('L1', 'L2')")
                          .toInt(),
                      2);
        }
    }
}

} // namespace vorta::sales::lots::test
