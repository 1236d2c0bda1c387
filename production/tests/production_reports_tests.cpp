// The production reports' figures on a small fixture, and the prints read back from PDF: the
// consumption sheet in its three layouts, "ETAT_PRODUCTION" and "RECAP_PRODUCTION".
#include "production_fixture.h"

#include "core/report/report_project.h"
#include "core/testing/pdf_text.h"
#include "documents/document_data.h"

#include <QDir>
#include <QTemporaryDir>

namespace vorta::production::test {

namespace {

// The rows of `d` as "FIELD=value" joined by ";" per row, rows joined by " | ".
QString rowsText(data::Dataset& d, const QStringList& fields)
{
    QStringList rows;
    d.fetchAll();
    for (int r = 0; r < d.recordCount(); ++r) {
        QStringList cells;
        for (const QString& f : fields) {
            const QVariant v = d.valueAt(r, d.field(f).index());
            cells << (v.isNull() ? QStringLiteral("-") : d.displayTextAt(r, d.field(f).index()));
        }
        rows << cells.join(";");
    }
    return rows.join(" | ");
}

class ProductionReports : public ProductionTest
{
protected:
    void SetUp() override
    {
        ProductionTest::SetUp();
        // Sheet 1 makes two products from one consumption; sheet 2 makes tiles at another cost from a
        // consumption dated the next day; sheet 3 makes cement with no consumption at all; sheet 4 is of
        // another year's end and outside the period.
        first = store({kTransformation,
                       "1",
                       QDate(2026, 3, 1),
                       {{1, 10, m("100")}, {3, 4, m("80")}},
                       {{20, 6, m("50"), "LOT-A"}, {21, 3, m("5"), "LOT-B"}}});
        store({kBiscuitFactory,
               "2",
               QDate(2026, 3, 5),
               {{1, 5, m("120"), 3}},
               {{20, 2, m("50")}},
               true,
               QDate(2026, 3, 6)});
        store({kTransformation, "3", QDate(2026, 3, 8), {{3, 7, m("90")}}, {}, false});
        store({kTransformation, "4", QDate(2026, 12, 31), {{1, 100, m("100")}}, {{20, 100, m("50")}}});
    }
    int first = 0;
};

} // namespace

TEST_F(ProductionReports, OutputLinesOfThePeriodWithTheirCost)
{
    openProductionReport(*dm, "IMP_FICHE_PRODUCTION", QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(rowsText(dm->ds("IMP_FICHE_PRODUCTION"), {"MAGAZIN", "NUM_FACT", "REF", "UNITE", "QUANTITE",
                                                        "COUT_ACHAT", "COUT_DINARS", "NBRE_PREPARATION"})
                  .toStdString(),
              "Dépôt central;1;CR30;U;10;100.00;1 000.00;0 | Dépôt central;1;CIM;U;4;80.00;320.00;0 | "
              "Dépôt central;2;CR30;U;5;120.00;600.00;3 | Dépôt central;3;CIM;U;7;90.00;630.00;0");
}

// Per product, what its sheets consumed whatever the consumption's date; a sheet of two products
// counts its whole consumption under each, a product without consumption has one row at 0.
TEST_F(ProductionReports, TheRecapCountsEachSheetsConsumptionUnderEachOfItsProducts)
{
    openProductionReport(*dm, "recap_production", QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(rowsText(dm->ds("recap_production"),
                       {"DESIGNATION_ENTREE", "SOMME_QTE_ENTREE", "DESIGNATION_SORTIE", "SOMME_QTE_SORTIE"})
                  .toStdString(),
              "Carreau 30x30;15;Argile;8 | Carreau 30x30;15;Carton;3 | Ciment 50 kg;11;Argile;6 | "
              "Ciment 50 kg;11;Carton;3");
    openProductionReport(*dm, "recap_production", QDate(2026, 3, 8), QDate(2026, 3, 8));
    EXPECT_EQ(rowsText(dm->ds("recap_production"),
                       {"DESIGNATION_ENTREE", "SOMME_QTE_ENTREE", "DESIGNATION_SORTIE", "SOMME_QTE_SORTIE"})
                  .toStdString(),
              "Ciment 50 kg;7;-;0");
}

// The production entries summed per article, depot and unit cost: tiles made at two costs give two rows.
TEST_F(ProductionReports, ProductionEntriesAreSummedPerArticleDepotAndUnitCost)
{
    openProductionReport(*dm, "MVT_ENTREE_PRODUCTION", QDate(2026, 3, 1), QDate(2026, 3, 31));
    EXPECT_EQ(
        rowsText(dm->ds("MVT_ENTREE_PRODUCTION"), {"REF", "UNITE", "FAMILLE", "QTE", "PRIX_U", "MNT_HT"})
            .toStdString(),
        "CIM;SAC;MATERIAUX;4;80.00;320.00 | CIM;SAC;MATERIAUX;7;90.00;630.00 | "
        "CR30;U;MATERIAUX;10;100.00;1 000.00 | CR30;U;MATERIAUX;5;120.00;600.00");
}

// The consumption sheet by costing mode and variant: the lots for a company costing lot by lot, the
// batches on the biscuit-factory layout; nothing when the sheet's consumption is outside the dates.
TEST_F(ProductionReports, TheConsumptionSheetPrintsInTheLayoutOfItsCostingMode)
{
    const report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
    QTemporaryDir dir;
    struct Case
    {
        bool entryReference, batches;
        const char* layout;
        bool lots, preparations;
    } cases[] = {
        {true, false, "FICHE_CONS_PROD_FIFO", true, false},
        {true, true, "FICHE_CONS_PROD_FIFO", true, false},
        {false, true, "F_P_B", false, true},
        {false, false, "FICHE_CONSOMMATION_PRODUCTION", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        const QString layout = consumptionSheetLayout(c.entryReference, c.batches);
        EXPECT_EQ(layout.toStdString(), c.layout);
        auto doc =
            previewConsumptionSheet(*dm, project, {first, QDate(2026, 3, 1), QDate(2026, 3, 1), layout}, {});
        ASSERT_TRUE(doc);
        const QString pdf = dir.filePath(layout + ".pdf");
        doc->writePdf(pdf);
        const QString text = vorta::test::pdfText(pdf);
        for (const char* shown : {"N° 1", "CR30", "CIM", "1 000.00", "ARG", "CART", "300.00", "Dépôt central",
                                  "Dépôt Alger", "315.00"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << "\n" << text.toStdString();
        EXPECT_EQ(text.contains("LOT-A"), c.lots);
        EXPECT_EQ(text.contains("N.PREP"), c.preparations);
    }
    EXPECT_FALSE(previewConsumptionSheet(
        *dm, project, {first, QDate(2026, 3, 2), QDate(2026, 3, 31), consumptionSheetLayout(false, false)},
        {}));
    const int bare = store({kTransformation, "9", QDate(2026, 3, 9), {}, {{20, 1, m("50")}}});
    EXPECT_FALSE(previewConsumptionSheet(
        *dm, project, {bare, QDate(2026, 3, 9), QDate(2026, 3, 9), consumptionSheetLayout(false, false)},
        {}));
}

TEST_F(ProductionReports, TheStateAndTheRecapPrintTheirRows)
{
    const report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath("reports"));
    QTemporaryDir dir;
    openProductionReport(*dm, "IMP_FICHE_PRODUCTION", QDate(2026, 3, 1), QDate(2026, 3, 31));
    previewProductionList(*dm, project, "ETAT_PRODUCTION", "IMP_FICHE_PRODUCTION", "01/03/2026", "31/03/2026",
                          {})
        .writePdf(dir.filePath("etat.pdf"));
    const QString state = vorta::test::pdfText(dir.filePath("etat.pdf"));
    for (const char* shown : {"ETAT DES PRODUCTIONS", "Du 01/03/2026 au 31/03/2026", "Carreau 30x30",
                              "630.00", "Total : 2 550.00"})
        EXPECT_TRUE(state.contains(QString::fromUtf8(shown))) << shown << "\n" << state.toStdString();
    openProductionReport(*dm, "recap_production", QDate(2026, 3, 1), QDate(2026, 3, 31));
    previewProductionList(*dm, project, "RECAP_PRODUCTION", "recap_production", "01/03/2026", "31/03/2026",
                          {})
        .writePdf(dir.filePath("recap.pdf"));
    const QString recap = vorta::test::pdfText(dir.filePath("recap.pdf"));
    for (const char* shown : {"RECAP DES PRODUCTIONS", "Ciment 50 kg", "Argile", "Carton"})
        EXPECT_TRUE(recap.contains(QString::fromUtf8(shown))) << shown << "\n" << recap.toStdString();
}

} // namespace vorta::production::test
