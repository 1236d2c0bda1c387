// The print menus as data, against the program's report project; and the PDF file names.
#include "core/testing/db_fixture.h"
#include "sales/printing/invoice_families.h"
#include "sales/printing/pdf_names.h"
#include "sales/printing/print_menus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace vorta::sales {
namespace {

// Checks the print menus as plain data, without a database or a printer: which menu a kind of
// document has, which layouts its commands name, and whether the report project holds them. The
// entries form a tree, which findEntry goes down by captions and commands() flattens, and
// isEnabled sets an entry against a project. The remaining tests fix, by pairs of input and
// result, the texts put on the invoices and the names given to PDF files.
report::ReportProject programProject()
{
    return report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath(QStringLiteral("reports")));
}

// Walks the tree depth first and keeps the order of the menu, which the caption and layout lists
// below rely on. The pointers lead into the list passed in, so the menu must outlive the result.
QList<const PrintMenuEntry*> commands(const QList<PrintMenuEntry>& entries)
{
    QList<const PrintMenuEntry*> out;
    for (const PrintMenuEntry& e : entries) {
        if (e.kind == PrintMenuEntry::Command)
            out << &e;
        // Done for an entry of any kind: a group adds nothing itself but its children do, and an
        // entry without children ends the recursion.
        out += commands(e.entries);
    }
    return out;
}

TEST(PrintMenus, EachSalesKindHasItsMenu)
{
    // Kinds 2 and 3 share one menu, so their two rows expect the same name and the same first
    // caption.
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
        // Looked for at the top level of each menu, and recognised by its action and not by its
        // caption alone.
        const PrintMenuEntry* excel = findEntry(*m, {QStringLiteral("Vers Excel")});
        ASSERT_NE(excel, nullptr);
        EXPECT_EQ(excel->action, ListAction::ExcelExport);
    }
    // These kinds must give no menu at all, which differs from kind 10 below: that one has a menu,
    // marked immediate.
    for (int kind : {0, 4, 8, 9, 11})
        EXPECT_FALSE(printMenu(kind).has_value()) << kind;
    const std::optional<PrintMenu> pickup = printMenu(10);
    ASSERT_TRUE(pickup.has_value());
    EXPECT_TRUE(pickup->immediate);
    EXPECT_EQ(pickup->entries.first().command.layout, QStringLiteral("ENLEVEMENT"));
}

TEST(PrintMenus, Model01CommandsInTheirThreeDestinations)
{
    // Copied into a local because the entries found below are pointers into it.
    const PrintMenu menu = *printMenu(1);
    // Captions and layouts go together by position: the eighth preview caption, "Model 01
    // Eleveurs", belongs to FACT_ELEVEURS. The printer and PDF submenus hold the same four
    // commands, fewer than the nine of the preview.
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
        // Fatal, because the group is dereferenced on the next line.
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(isEnabled(*group, project));
        QStringList captions, layouts;
        for (const PrintMenuEntry* e : commands(group->entries)) {
            captions << e->caption;
            layouts << e->command.layout;
            EXPECT_EQ(e->destination, c.destination);
            // The invoice naming is expected in the three submenus, not just in the one that
            // writes PDF files.
            EXPECT_EQ(e->command.pdfNaming, PdfNaming::Invoice);
            EXPECT_TRUE(e->command.headerSize && e->command.num && e->command.lettre &&
                        e->command.reopenLines);
            EXPECT_TRUE(isEnabled(*e, project)) << e->command.layout.toStdString();
        }
        // Comparing whole lists catches a command that is missing, added or out of order, which
        // checks inside the loop would let through.
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(layouts, c.layouts);
    }
    // A group without any command stays disabled.
    const PrintMenuEntry* empty =
        findEntry(*printMenu(2), {"Imprimer B.L.", QString::fromUtf8("B.L. DATE ET N° LIBRE")});
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(isEnabled(*empty, project));
    const PrintMenuEntry* feuille = findEntry(menu, {QString::fromUtf8("Feuille d'imputation")});
    ASSERT_NE(feuille, nullptr);
    // An inert entry can be found by its caption but is not a Command, so commands() leaves it
    // out.
    EXPECT_EQ(feuille->kind, PrintMenuEntry::Inert);
    EXPECT_TRUE(findEntry(menu, {"Fiche de consommation"})->superAdminOnly);
}

TEST(PrintMenus, AnEntryIsEnabledOnlyWhenTheProjectHoldsItsLayout)
{
    const PrintMenu menu = *printMenu(1);
    // A project with a single empty layout: of the four PDF commands of Model 01, just the one
    // that names FACT_M1_L can be enabled.
    const report::ReportProject none = report::ReportProject::fromXml(
        R"(<layout name="FACT_M1_L"><band type="title" name="t" height="5"/></layout>)");
    const PrintMenuEntry* pdf = findEntry(menu, {"Selection vers PDF", "Model 01"});
    ASSERT_NE(pdf, nullptr);
    QStringList enabled;
    for (const PrintMenuEntry* e : commands(pdf->entries))
        if (isEnabled(*e, none))
            enabled << e->caption;
    EXPECT_EQ(enabled, QStringList{"Model 01 Listing"});
    // One enabled command is enough to enable its group, although the other three are disabled.
    EXPECT_TRUE(isEnabled(*pdf, none));
    // With a project that holds no layout the group has no command left to offer, so it is
    // disabled too.
    EXPECT_FALSE(isEnabled(*findEntry(menu, {"Imprimer une facture", "Model 01"}), report::ReportProject()));
}

// Every layout the invoice families, credit notes, cession invoices and returns name is in the
// program's project, and every command of their groups is enabled.
TEST(PrintMenus, EveryInvoiceFamilyLayoutExistsAndItsCommandsAreEnabled)
{
    const report::ReportProject project = programProject();
    // A list kept by hand, apart from the menus. A layout newly named by a command is caught by
    // the group check below, while one dropped from the project is reported here by name.
    const char* layouts[] = {"FACT_PERSO",
                             "FACT_CONTRAT",
                             "FACT_CONTRAT_TRANSPORT",
                             "FACT_LOGO_ENTETE",
                             "FACT_ENTETE",
                             "FACT_VENTE",
                             "preimprime",
                             "IFU",
                             "FACT_FRANCHISE",
                             "FACT_SL_00",
                             "FACT_SL_01",
                             "FACT_SL_02",
                             "FACT_SL_03",
                             "FACT_SL_04",
                             "FACT_SL_05",
                             "FACT_SL_05_FRANCHISE",
                             "FACT_SL_05_S",
                             "FACT_SL_05_S_FRANCHISE",
                             "FACT_SL_06",
                             "FACT_M2",
                             "FACT_M2_TIN",
                             "FACT_M2_L",
                             "FACT_L2_B",
                             "FACT_FULL_DESIGNATION",
                             "FULL_DESIGNATION2",
                             "FACT_M2_R",
                             "FACT_M2_BANQUE",
                             "FACT_M2_CONTRAT",
                             "FACT_M2_CARTON",
                             "FACT_M2_OBJET",
                             "Fact_m2_franchise_taux_tva",
                             "fact_franc_m_page",
                             "Fact_m2_franchise",
                             "FACT_M3",
                             "FACT_M3_SREM",
                             "FACT_M3_L",
                             "FACT_M3_L_R",
                             "FACT_M3_NIN",
                             "FACT_M3_R",
                             "fact_entete_pied_page",
                             "FACT_M3_CARTON",
                             "FACT_M3_CACHET",
                             "FACT_M3_SC",
                             "FACT_M3_S_T_R",
                             "FACT_M4",
                             "FACT_M4_1",
                             "FACT_M4_L",
                             "fact_entete_pied_page_autre_taxe",
                             "FACT_M4_SIR",
                             "FACT_M4_NIS",
                             "FACT_M5",
                             "FACT_M5_DEPOT",
                             "FACT_05_AUTRES_TAXES",
                             "FACT_M6",
                             "FACT_M6BIS",
                             "FACT_M6_MP",
                             "FACT_M62",
                             "FACT_M6_SC",
                             "FACT_M7",
                             "FACT_PRIMP",
                             "FACT_VENTE_REMISE",
                             "FACT_VENTE_REMISE_LISTING",
                             "FACT_PARFUM",
                             "DEMI_FACT",
                             "FACT_QUALITE",
                             "DEMI_BL_FACT",
                             "FACT_cession",
                             "FACT_AVOIR_CLIENT",
                             "FACT_AV_C_2",
                             "AVOIR_AUTRES_TAXES",
                             "AVOIR_ENTETE",
                             "BON_RETOUR_CLIENT",
                             "BON_RETOUR_CLIENT_02"};
    // EXPECT lets the loop go on, so one run reports the names of all the missing layouts.
    for (const char* l : layouts)
        EXPECT_TRUE(project.contains(QString::fromLatin1(l))) << l;

    struct Group
    {
        int kind;
        QStringList path;
        int commands; // how many it holds
    };
    // The paths cannot be derived from one submenu to the next: the PDF submenu writes "Model 5"
    // and "Model 6" without the zero, and its "Model 08" holds three commands where the preview's
    // holds three and its "Model 09" four. The counts must be changed along with the menus.
    const Group groups[] = {
        {1, {"Imprimer une facture", "Model 00"}, 18},
        {1, {"Imprimer selection", "Model 00"}, 13},
        {1, {"Selection vers PDF", "Model 00"}, 13},
        {1, {"Imprimer une facture", "Model 02"}, 13},
        {1, {"Imprimer selection", "Model 02"}, 8},
        {1, {"Selection vers PDF", "Model 02"}, 8},
        {1, {"Imprimer une facture", "Model 03"}, 10},
        {1, {"Imprimer selection", "Model 03"}, 6},
        {1, {"Selection vers PDF", "Model 03"}, 6},
        {1, {"Imprimer une facture", "Model 04"}, 6},
        {1, {"Imprimer selection", "Model 04"}, 3},
        {1, {"Selection vers PDF", "Model 04"}, 2},
        {1, {"Imprimer une facture", "Model 05"}, 3},
        {1, {"Imprimer une facture", "Model 06"}, 5},
        {1, {"Imprimer une facture", "Model 07"}, 1},
        {1, {"Imprimer selection", "Model 05"}, 1},
        {1, {"Imprimer selection", "Model 06"}, 1},
        {1, {"Imprimer selection", "Model 07"}, 1},
        {1, {"Selection vers PDF", "Model 5"}, 1},
        {1, {"Selection vers PDF", "Model 6"}, 1},
        {1, {"Imprimer une facture", "Model 08"}, 3},
        {1, {"Imprimer selection", "Model 08"}, 3},
        {1, {"Selection vers PDF", "Model 07"}, 3},
        {1, {"Imprimer une facture", "Model 09"}, 4},
        {1, {"Imprimer selection", "Model 09"}, 4},
        {1, {"Selection vers PDF", "Model 08"}, 3},
        {1, {"Facture avec franchise"}, 1},
        {2, {"Imprimer B.L.", "Facture"}, 1},
        {5, {"Facture d'avoir client 01"}, 1},
        {5, {"Facture d'avoir client 02"}, 1},
        {5, {"Avoir  Avec Autres taxes"}, 1},
        {5, {QString::fromUtf8("Facture d'avoir entête")}, 1},
        {6, {"Facture cession"}, 1},
        {7, {"Bon de retour client 01"}, 1},
        {7, {"Bon de retour client 02"}, 1},
    };
    for (const Group& g : groups) {
        SCOPED_TRACE(g.path.join(" / ").toStdString());
        const PrintMenu menu = *printMenu(g.kind);
        const PrintMenuEntry* e = findEntry(menu, g.path);
        ASSERT_NE(e, nullptr);
        // A path may end on a command itself, which commands() would miss since it looks at the
        // children alone. Such an entry is put in a list of one and counts as 1.
        QList<const PrintMenuEntry*> found =
            e->kind == PrintMenuEntry::Command ? QList<const PrintMenuEntry*>{e} : commands(e->entries);
        // The count guards the loop below, which would pass without checking anything if the group
        // were empty.
        EXPECT_EQ(found.size(), g.commands);
        for (const PrintMenuEntry* c : found) {
            EXPECT_TRUE(isEnabled(*c, project)) << c->caption.toStdString();
            // A command needs a handler name as well as a layout, so one that is enabled but has
            // no handler still fails.
            EXPECT_FALSE(c->handler.isEmpty()) << c->caption.toStdString();
        }
    }
}

TEST(InvoiceParameters, TextsOfTheFamilies)
{
    // The sign is reversed, then the amount is written with two decimals and spaces between
    // thousands: 1234567.5 gives "-1 234 567.50". A half cent rounds away from zero, so -0.005
    // gives "0.01", and 0.004 gives "0.00" without a minus sign.
    struct Franchise
    {
        const char* stored;
        const char* printed;
    } franchises[] = {{"-34200", "34 200.00"},        {"34200", "-34 200.00"}, {"0", "0.00"},
                      {"1234567.5", "-1 234 567.50"}, {"-0.005", "0.01"},      {"0.004", "0.00"}};
    for (const Franchise& f : franchises)
        EXPECT_EQ(franchiseText(*Money::parse(QString::fromLatin1(f.stored))), QString::fromUtf8(f.printed))
            << f.stored;

    // The first argument chooses the title: 0 or null gives an invoice, 1 a cession invoice, and 2
    // no title at all.
    EXPECT_EQ(documentTitle(0, "00012"), QString::fromUtf8("Facture N° : 00012"));
    EXPECT_EQ(documentTitle(QVariant(), "00012"), QString::fromUtf8("Facture N° : 00012"));
    EXPECT_EQ(documentTitle(1, "00012"), QString::fromUtf8("Facture de cession N° : 00012"));
    // The last argument turns the plain title into that of a delivery note, but a cession invoice
    // keeps its own title even then, as the next line shows.
    EXPECT_EQ(documentTitle(0, "00012", true), QString::fromUtf8("B.L. N° : 00012"));
    EXPECT_EQ(documentTitle(1, "00012", true), QString::fromUtf8("Facture de cession N° : 00012"));
    EXPECT_EQ(documentTitle(2, "00012"), QString());

    EXPECT_EQ(deliveryMention("00012", QDate(2024, 3, 5)), QString::fromUtf8("BL N° 00012 DU : 05/03/2024"));
    // An invalid date leaves the end of the mention blank; the number and the words around it are
    // still printed.
    EXPECT_EQ(deliveryMention("00012", QDate()), QString::fromUtf8("BL N° 00012 DU : "));

    // The whole label has to match, whatever its case, for the layout passed in to be used.
    for (const char* term : {"A TERME", "A terme", "a Terme"})
        EXPECT_EQ(layoutByPaymentMode(QString::fromLatin1(term), "FACT_M62"), QStringLiteral("FACT_M62"))
            << term;
    // A trailing space or further words are enough to break the match, and the result is then
    // FACT_M6 instead of the layout passed in.
    for (const char* other : {"A TERME ", "A terme 30 jours", "Espèces", ""})
        EXPECT_EQ(layoutByPaymentMode(QString::fromUtf8(other), "FACT_M62"), QStringLiteral("FACT_M6"))
            << other;

    EXPECT_EQ(qrQuantity(12), "12");
    EXPECT_EQ(qrQuantity(2.5), "2.5");
    EXPECT_EQ(qrQuantity(0.125), "0.125");
    // In binary floating point 0.1 + 0.2 is 0.30000000000000004, so the quantity has to be rounded
    // before it is written or the extra digits would go into the code.
    EXPECT_EQ(qrQuantity(0.1 + 0.2), "0.3");
    EXPECT_EQ(qrPrice(*Money::parse("1250.50")), "1250.5");
    // A price is not cut to two decimals: the third one stays when it counts, while 1250.50 loses
    // its last zero.
    EXPECT_EQ(qrPrice(*Money::parse("99.125")), "99.125");
    EXPECT_EQ(qrPrice(*Money::parse("1250")), "1250");
    EXPECT_EQ(qrPrice(Money()), "0");
}

TEST(PdfNames, NumbersBecomeSafeFileNames)
{
    // A character that is not allowed becomes one underscore, without merging neighbours. "../x"
    // gives three, which with the one after "Fact" make the four of "Fact____x.pdf". Hyphens and
    // underscores are kept. The code goes through the same replacement, and a delivery note leaves
    // it out of the name.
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
    // The replacement counts characters, not bytes: the degree sign takes two bytes in UTF-8 but
    // gives one underscore.
    EXPECT_EQ(fileNamePart(QString::fromUtf8("N°1")), QStringLiteral("N_1"));
}

TEST(PdfNames, AFreePathReplacesNoFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With an empty folder and no path already given out, the name is used as it is.
    const QString first = freePdfPath(dir.path(), QStringLiteral("BL_1.pdf"), {});
    EXPECT_EQ(first, QDir(dir.path()).absoluteFilePath(QStringLiteral("BL_1.pdf")));
    // Written earlier in the run, not yet on disk.
    const QString second = freePdfPath(dir.path(), QStringLiteral("BL_1.pdf"), {first});
    // Nothing has been created on disk so far, so the "(2)" comes from the list of paths passed in
    // alone.
    EXPECT_EQ(second, QDir(dir.path()).absoluteFilePath(QStringLiteral("BL_1 (2).pdf")));
    // Creates the second file without adding it to the list. The next call then has to skip
    // BL_1.pdf because of the list and "BL_1 (2).pdf" because of the disk, which leads to "(3)".
    QFile f(second);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(freePdfPath(dir.path(), QStringLiteral("BL_1.pdf"), {first}),
              QDir(dir.path()).absoluteFilePath(QStringLiteral("BL_1 (3).pdf")));
}

} // namespace
} // namespace vorta::sales
