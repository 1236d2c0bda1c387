// The amounts of proformas and customer orders, as their field rules compute them on the data
// module's datasets of the test company.
#include "proforma_fixture.h"

namespace vorta::sales::test {

namespace {

std::optional<Money> opt(const char* text)
{
    if (!text)
        return std::nullopt;
    return *Money::parse(QString::fromLatin1(text));
}

} // namespace

TEST(ProformaArticlePrice, BuildsOnThePriceTheLineHolds)
{
    struct Case
    {
        const char *price, *rate, *margin, *sale, *expected;
    } cases[] = {
        {"100.00", "20", nullptr, "999", "120.00"},    // margin rate
        {"100.00", nullptr, "15", "999", "115.00"},    // margin amount
        {"100.00", nullptr, nullptr, "999", "999.00"}, // neither: the sale price
        {"100.00", "0", "0", "999", "999.00"},         // zero margins count as none
        {"10.35", "12.5", nullptr, "0", "11.64"},      // 11.64375 rounded to cents
        {"0.05", "10", nullptr, "0", "0.06"},          // 0.055 rounds half away from zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(
            rules::proformaArticlePrice(*opt(c.price), opt(c.rate), opt(c.margin), *opt(c.sale)).toString(2),
            QString::fromLatin1(c.expected));
    }
}

TEST_F(ProformaTest, LinesComputeTheirAmountsAndTheHeaderItsTotals)
{
    auto list = openList();
    exec("update ARTICLES set TAUX_M1 = 20 where ID_ART = 1");
    exec("update ARTICLES set AUTRE_TAXE = 2 where ID_ART = 3");
    list->add([&] {
        ProformaEntry e(*dm, ui);
        data::Dataset& h = header();
        data::Dataset& s = lines();
        h.field("ID_CLIENT").setValue(1);
        ASSERT_TRUE(e.gridEnter().ok);
        // The article's margin rate builds on the line's price: 100.00 becomes 120.00.
        s.field("PRIX_U").set(100_m);
        s.field("ID_ART").setValue(1);
        EXPECT_EQ(show(s.field("PRIX_U").value()), "120.00");
        EXPECT_EQ(s.field("FULL_DESIGNATION").asString(), "Carreau 30x30");
        // The worked example: 10.35 x 3 at 19 %.
        s.field("PRIX_U").set(m("10.35"));
        s.field("QTE").setValue(3.0);
        EXPECT_EQ(show(s.field("HT").value()), "31.05");
        EXPECT_EQ(show(s.field("TVA").value()), "5.90");
        EXPECT_EQ(show(s.field("TTC").value()), "36.95");
        e.lineDone();

        // The cement's other tax follows the quantity, not the article's choice.
        s.append();
        EXPECT_EQ(s.field("ID_ENTET").value(), h.field("ID_PROF").value());
        EXPECT_EQ(s.field("QTE").asDouble(), 1.0);
        ASSERT_TRUE(e.pickByRef("CIM", 700_m));
        EXPECT_EQ(show(s.field("AUTRES_TAXES").value()), "0.00");
        EXPECT_EQ(show(s.field("TAUX_TVA").value()), "9.00");
        s.field("QTE").setValue(4.0);
        EXPECT_EQ(show(s.field("AUTRES_TAXES").value()), "8.00");
        EXPECT_EQ(show(s.field("HT").value()), "2800.00");
        e.gridExit();

        // Totals from the VAT footer, with the other taxes summed from the stored lines.
        EXPECT_EQ(show(h.field("TOTAL_HT").value()), "2831.05");
        EXPECT_EQ(show(h.field("TOTAL_TVA").value()), "257.90"); // 5.90 + 252.00
        EXPECT_EQ(show(h.field("TOTAL_TTC").value()), "3088.95");
        EXPECT_EQ(show(h.field("AUTRES_TAXES").value()), "8.00");
        EXPECT_EQ(show(h.field("TOTAL_FACTURE").value()), "3096.95");
        EXPECT_EQ(rules::PIED_PROFORMA(*dm).recordCount(), 2);
        ASSERT_TRUE(e.validate());
    });
}

// Without the stock setting the pick list offers every article at the price of the price rule, so
// that a line picked from it arrives priced: the margin rate on the depot's cost for an article that
// moved there, else its price; not 0.00 for all.
TEST_F(ProformaTest, ThePickListOffersEveryArticleAtItsPriceRule)
{
    exec("update PARAMETRES set PROF_A_S = 0");
    exec("update ARTICLES set TAUX_M1 = 20, PRIX_V1 = null where ID_ART = 1");
    exec("update ARTICLES set MARGE1 = 40, PRIX_V1 = null where ID_ART = 2");
    dm->TR_VORTA.commitRetaining();
    dm->PARAMETRES().close();
    dm->PARAMETRES().open();
    dm->applyCompanySwitches();
    data::Dataset& list = dm->ds("ARTICLES_PROFORMA");
    list.close();
    list.setParam("ID_MAGAZIN", 1);
    list.setParam("D", QDate(2026, 3, 14));
    list.open();
    QStringList rows;
    for (list.first(); !list.eof(); list.next())
        rows << list.field("REF").asString() + " " +
                    QString::fromStdString(show(list.field("PRIX_HT").value()));
    list.close();
    // The tiles' cost in the depot + 20 %, the price, the margin on a cost of 0.
    const Money cost = moneyFromVariant(
        db::selectValue(dm->TR_VORTA, "select COUT from INVENTAIRE_DEPOT(1, '2026-03-14') where ID_ART = 1"));
    ASSERT_FALSE(cost.isZero());
    EXPECT_EQ(rows.join(" | ").toStdString(),
              "CR30 " +
                  show(QVariant::fromValue((cost * Money::fromInt(120) / Money::fromInt(100)).rounded(2))) +
                  " | CIM 750.00 | POSE 40.00");
}

TEST_F(ProformaTest, DiscountBothWaysStampDutyAndGrandTotal)
{
    auto list = openList();
    list->add([&] {
        data::Dataset& h = header();
        const auto set = [&](const char* f, const char* v) { h.field(f).set(m(v)); };
        const auto get = [&](const char* f) { return show(h.field(f).value()); };
        // A new header starts at zero.
        for (const char* f : {"TOTAL_HT", "TOTAL_TVA", "TOTAL_TTC", "TAUX_REMISE", "REMISE", "TIMBRE"})
            EXPECT_EQ(get(f), "0.00") << f;

        // Typing an amount while TTC + stamp duty is 0 leaves the rate as it is.
        set("REMISE", "5");
        EXPECT_EQ(get("TAUX_REMISE"), "0.00");
        set("REMISE", "0");

        set("TOTAL_TTC", "1000");
        set("TIMBRE", "10");
        set("TAUX_REMISE", "10");
        EXPECT_EQ(get("REMISE"), "101.00");
        EXPECT_EQ(get("TOTAL_FACTURE"), "909.00");
        set("REMISE", "50");
        EXPECT_EQ(get("TAUX_REMISE"), "4.95");
        EXPECT_EQ(get("TOTAL_FACTURE"), "960.00");

        // TOTAL_HT and TOTAL_TVA make TOTAL_TTC; a mode without stamp duty sets it to 0.
        h.field("ID_REGLEMENT").setValue(1);
        set("TOTAL_HT", "1000");
        set("TOTAL_TVA", "190");
        EXPECT_EQ(get("TOTAL_TTC"), "1190.00");
        EXPECT_EQ(get("TIMBRE"), "0.00");
        EXPECT_EQ(get("TOTAL_FACTURE"), "1140.00");

        // Cash bears stamp duty on TTC alone (1 %), none on a zero total.
        h.field("ID_REGLEMENT").setValue(2);
        set("TOTAL_TVA", "200");
        EXPECT_EQ(get("TIMBRE"), "12.00");
        EXPECT_EQ(get("TOTAL_FACTURE"), "1162.00");
        set("TOTAL_HT", "0");
        set("TOTAL_TVA", "0");
        EXPECT_EQ(get("TIMBRE"), "0.00");
        h.cancel();
    });
}

TEST_F(ProformaTest, CustomerOrderLinesFollowTheirHeader)
{
    data::Dataset& order = dm->ds("ENTET_BC_C");
    order.open();
    order.append();
    EXPECT_EQ(show(order.field("TOTAL_TTC").value()), "0.00");
    order.field("ID_ENT_BC_C").setValue(1);
    order.field("DATE_BC").setValue(QDate(2026, 3, 2));
    order.field("ID_TIER").setValue(2);
    order.post();

    data::Dataset& s = dm->ds("LIGNES_BC_C");
    s.setParam("ID_ENTETE", 1);
    s.open();
    s.append();
    EXPECT_EQ(s.field("ID_ENTET").asInt(), 1);
    EXPECT_EQ(s.field("ID_TIERS").asInt(), 2);
    EXPECT_EQ(s.field("DATE_BC").asDate(), QDate(2026, 3, 2));
    EXPECT_EQ(s.field("QTE").asDouble(), 1.0);
    s.field("HT").set(m("10.35"));
    s.field("TAUX_TVA").set(19_m);
    // Not rounded to cents while edited.
    EXPECT_EQ(s.field("TVA").asMoney().toString(4), "1.9665");
    s.post();
    data::Dataset& footer = rules::PIED_BC_C(*dm);
    ASSERT_TRUE(footer.isActive());
    ASSERT_EQ(footer.recordCount(), 1);
    EXPECT_EQ(show(footer.field("HT").value()), "10.35");
    EXPECT_EQ(show(footer.field("TAUX").value()), "19.00");
}

} // namespace vorta::sales::test
