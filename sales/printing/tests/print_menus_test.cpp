// The print menus as data, against the program's report project; and the PDF file names.
#include "core/testing/db_fixture.h"
#include "sales/printing/pdf_names.h"
#include "sales/printing/print_menus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorta::sales {
namespace {

report::ReportProject programProject()
{
    return report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath(QStringLiteral("reports")));
}

QList<const PrintMenuEntry*> commands(const QList<PrintMenuEntry>& entries)
{
    QList<const PrintMenuEntry*> out;
    for (const PrintMenuEntry& e : entries) {
        if (e.kind == PrintMenuEntry::Command)
            out << &e;
        out += commands(e.entries);
    }
    return out;
}

TEST(PrintMenus, EachSalesKindHasItsMenu)
{
    struct Case
    {
        int kind;
        const char* menu;
        const char* first;
    } cases[] = {{1, "AdvPopupMenu1", "L'etat des factures"},
                 {2, "AdvPopupMenu4", "L'etat des bons de livraisons"},
                 {3, "AdvPopupMenu4", "L'etat des bons de livraisons"},
                 {5, "AdvPopupMenu6", "L'etat des factures d'avoir clients"},
                 {6, "AdvPopupMenu5", "L'etat des factures de cession"},
                 {7, "AdvPopupMenu7", "L'etat des bons de retour clients"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::optional<PrintMenu> m = printMenu(c.kind);
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->name, QString::fromLatin1(c.menu));
        EXPECT_FALSE(m->immediate);
        EXPECT_EQ(m->entries.first().caption, QString::fromUtf8(c.first));
        const PrintMenuEntry* excel = findEntry(*m, {QStringLiteral("Vers Excel")});
        ASSERT_NE(excel, nullptr);
        EXPECT_EQ(excel->action, ListAction::ExcelExport);
    }
    for (int kind : {0, 4, 8, 9, 11})
        EXPECT_FALSE(printMenu(kind).has_value()) << kind;
    const std::optional<PrintMenu> pickup = printMenu(10);
    ASSERT_TRUE(pickup.has_value());
    EXPECT_TRUE(pickup->immediate);
    EXPECT_EQ(pickup->entries.first().command.layout, QStringLiteral("ENLEVEMENT"));
}

TEST(PrintMenus, Model01CommandsInTheirThreeDestinations)
{
    const PrintMenu menu = *printMenu(1);
    struct Case
    {
        const char* submenu;
        PrintDestination destination;
        QStringList captions;
        QStringList layouts;
    } cases[] = {
        {"Imprimer une facture",
         PrintDestination::Preview,
         {"Model 01", "Model 01 DB", "Model 01.1", "Model 01.1 DB", "Model 01 Bis", "Model 01 Listing",
          "Model 01 01", "Model 01 Eleveurs", "Model 01.2"},
         {"FACT_M1", "FACT_M01_DB", "FACT_M1_1", "FACT_M1_1DB", "FACT_M1_BIS", "FACT_M1_L", "FACT_M1_B",
          "FACT_ELEVEURS", "FACT_M1_2"}},
        {"Imprimer selection",
         PrintDestination::Printer,
         {"Model 01", "Model 01 bis", "Model 01 Listing", "Model 01 01"},
         {"FACT_M1", "FACT_M1_BIS", "FACT_M1_L", "FACT_M1_B"}},
        {"Selection vers PDF",
         PrintDestination::Pdf,
         {"Model 01", "Model 01 bis", "Model 01 Listing", "Model 01 01"},
         {"FACT_M1", "FACT_M1_BIS", "FACT_M1_L", "FACT_M1_B"}},
    };
    const report::ReportProject project = programProject();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.submenu);
        const PrintMenuEntry* group =
            findEntry(menu, {QString::fromLatin1(c.submenu), QStringLiteral("Model 01")});
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(isEnabled(*group, project));
        QStringList captions, layouts;
        for (const PrintMenuEntry* e : commands(group->entries)) {
            captions << e->caption;
            layouts << e->command.layout;
            EXPECT_EQ(e->destination, c.destination);
            EXPECT_EQ(e->command.pdfNaming, PdfNaming::Invoice);
            EXPECT_TRUE(e->command.headerSize && e->command.num && e->command.lettre &&
                        e->command.reopenLines);
            EXPECT_TRUE(isEnabled(*e, project)) << e->command.layout.toStdString();
        }
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(layouts, c.layouts);
    }
    // Groups of later families are there, disabled until their layouts are written.
    const PrintMenuEntry* model02 = findEntry(menu, {"Selection vers PDF", "Model 02"});
    ASSERT_NE(model02, nullptr);
    EXPECT_FALSE(isEnabled(*model02, project));
    const PrintMenuEntry* feuille = findEntry(menu, {QString::fromUtf8("Feuille d'imputation")});
    ASSERT_NE(feuille, nullptr);
    EXPECT_EQ(feuille->kind, PrintMenuEntry::Inert);
    EXPECT_TRUE(findEntry(menu, {"Fiche de consommation"})->superAdminOnly);
}

TEST(PrintMenus, AnEntryIsEnabledOnlyWhenTheProjectHoldsItsLayout)
{
    const PrintMenu menu = *printMenu(1);
    const report::ReportProject none = report::ReportProject::fromXml(
        R"(<layout name="FACT_M1_L"><band type="title" name="t" height="5"/></layout>)");
    const PrintMenuEntry* pdf = findEntry(menu, {"Selection vers PDF", "Model 01"});
    ASSERT_NE(pdf, nullptr);
    QStringList enabled;
    for (const PrintMenuEntry* e : commands(pdf->entries))
        if (isEnabled(*e, none))
            enabled << e->caption;
    EXPECT_EQ(enabled, QStringList{"Model 01 Listing"});
    EXPECT_TRUE(isEnabled(*pdf, none));
    EXPECT_FALSE(isEnabled(*findEntry(menu, {"Imprimer une facture", "Model 01"}), report::ReportProject()));
}

TEST(PdfNames, NumbersBecomeSafeFileNames)
{
    struct Case
    {
        PdfNaming naming;
        const char* code;
        const char* number;
        const char* file;
    } cases[] = {
        {PdfNaming::Invoice, "C01", "00012", "Dos_C01_Fact_00012.pdf"},
        {PdfNaming::DeliveryNote, "C01", "00012", "BL_00012.pdf"},
        {PdfNaming::Invoice, "C01", "../x", "Dos_C01_Fact____x.pdf"},
        {PdfNaming::Invoice, "C01", "A/12\\3", "Dos_C01_Fact_A_12_3.pdf"},
        {PdfNaming::Invoice, "C01", "C:12 b", "Dos_C01_Fact_C_12_b.pdf"},
        {PdfNaming::DeliveryNote, "C01", "..", "BL___.pdf"},
        {PdfNaming::Invoice, "../D", "7", "Dos____D_Fact_7.pdf"},
        {PdfNaming::Invoice, "C01", "FA-2026_01", "Dos_C01_Fact_FA-2026_01.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(pdfFileName(c.naming, QString::fromLatin1(c.code), QString::fromUtf8(c.number)),
                  QString::fromLatin1(c.file));
    }
    EXPECT_EQ(fileNamePart(QString::fromUtf8("N°1")), QStringLiteral("N_1"));
}

TEST(PdfNames, AFreePathReplacesNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = freePdfPath(dir.path(), QStringLiteral("BL_1.pdf"), {});
    EXPECT_EQ(first, QDir(dir.path()).absoluteFilePath(QStringLiteral("BL_1.pdf")));
    // Written earlier in the run, not yet on disk.
    const QString second = freePdfPath(dir.path(), QStringLiteral("BL_1.pdf"), {first});
    EXPECT_EQ(second, QDir(dir.path()).absoluteFilePath(QStringLiteral("BL_1 (2).pdf")));
    QFile f(second);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(freePdfPath(dir.path(), QStringLiteral("BL_1.pdf"), {first}),
              QDir(dir.path()).absoluteFilePath(QStringLiteral("BL_1 (3).pdf")));
}

} // namespace
} // namespace vorta::sales
