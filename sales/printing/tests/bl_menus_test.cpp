// Every layout the delivery-note, voucher and recap commands name is in the program's report
// project, and every one of their menu items is enabled.
#include "core/testing/db_fixture.h"
#include "sales/printing/print_menus.h"

#include <QDir>
#include <gtest/gtest.h>

namespace vorta::sales {
namespace {

void collect(const QList<PrintMenuEntry>& entries, const QStringList& path,
             QList<std::pair<QStringList, const PrintMenuEntry*>>& out)
{
    for (const PrintMenuEntry& e : entries) {
        if (e.kind == PrintMenuEntry::Command)
            out.append({path + QStringList{e.caption}, &e});
        collect(e.entries, path + QStringList{e.caption}, out);
    }
}

TEST(DeliveryNoteMenus, EveryLayoutIsFoundAndEveryItemEnabled)
{
    const report::ReportProject project =
        report::ReportProject::load(QDir(vorta::test::runtimeDir()).filePath(QStringLiteral("reports")));
    const QStringList layouts{
        // delivery-note models, with balance, tickets, half page, invoice list's notes, B.L.F
        "BL", "BL_M1", "BL_M1_1", "BL_ROUTE01", "BL_ROUTE01_LISTING", "BL_ELEVEURS", "BL_NUM_LOT",
        "BL_ROUTE02", "BL_ROUTE03", "BL_AGRO", "BL_TRI_UNITE", "BL_ENTETE", "BL_PREIMPRIME", "BL_TICKET03",
        "DEMI_BL", "BL_REPRESENTANT", "BL_FULL_DESIGNATION", "BL_06", "BL_6_REMISE", "BL_7_CARTON", "BL_07",
        "BL_7_QUALITE", "BL_7_QUAL_QUANT", "BL_08", "BL_09", "BL_SANS_INFOS", "BL_07_SOLDE", "BL_TICKET",
        "BL_TIKET2", "BL_SL_00", "BL_ROUTE04", "BL_FACT_S_TVA", "BL_ROUTE_LIBRE", "BL_M1_LIBRE", "BLF01",
        "BLF02", "BLF03", "FACT_Fisc", "BL_AR",
        // vouchers
        "BS", "BC", "BC02", "BON_CHARGEMENT", "BON_REC_FACT", "BL_ALL", "BON_POUR", "BON_POUR_FACT",
        "enlev_sans_infos", "ORDRE_MISSION", "Bon_pour", "BON_CHARGEMENT_01", "BON_CHARGEMENT_02",
        "BON_RET_EMB", "BON_SORTIE", "ENLEVEMENT",
        // lists and recaps
        "ETAT_FACT_SORTIES", "liste_sorties", "LISTE_FACT_ECHEANCE", "RELEVE_VENTE", "DETAIL_CA_CAT_PROD",
        "RELEVE_VENTE_DEPOT", "Liste_Articles_Sorties", "FICHE_CONSOMMATION", "ETAT_FACT_LISTING",
        "VENTE_PROD_CLIENT", "BULLETIN_PESSEE", "BULLETIN_PESSEE_A4"};
    for (const QString& l : layouts)
        EXPECT_TRUE(project.contains(l)) << l.toStdString();

    // The items of these menus; the invoice models of the invoice menu belong to other families.
    const QStringList otherFamilies{"Selection vers PDF", "Imprimer selection", "Imprimer une facture",
                                    "Facture avec franchise"};
    struct Menu
    {
        int kind;
        int minimum; // commands at least
    } menus[] = {{2, 60}, {1, 30}, {5, 1}, {6, 1}, {7, 1}};
    for (const Menu& m : menus) {
        const PrintMenu menu = *printMenu(m.kind);
        QList<std::pair<QStringList, const PrintMenuEntry*>> items;
        collect(menu.entries, {}, items);
        int checked = 0;
        for (const auto& [path, e] : items) {
            if (m.kind != 2 && otherFamilies.contains(path.first()))
                continue;
            if (m.kind >= 5 && !path.first().startsWith(QStringLiteral("L'etat")))
                continue;
            if (e->command.layout == QStringLiteral("FACT_M2")) // the model 02 invoice family's
                continue;
            SCOPED_TRACE(path.join('/').toStdString());
            EXPECT_TRUE(isEnabled(*e, project)) << e->command.layout.toStdString();
            ++checked;
        }
        EXPECT_GE(checked, m.minimum) << m.kind;
    }
    // The delivery-note list's models that preview from "B.L. Selectionnés", and its PDF names.
    const PrintMenu notes = *printMenu(2);
    for (const char* model : {"B.L. M6", "B.L. M7", "B.L. M8", "B.L. M9", "B.L. M10"})
        EXPECT_EQ(findEntry(notes, {"B.L. Selectionnés", model})->destination, PrintDestination::Preview)
            << model;
    EXPECT_EQ(findEntry(notes, {"B.L. Selectionnés", "B.L. M5"})->destination, PrintDestination::Printer);
    EXPECT_EQ(findEntry(notes, {"Selection vers PDF", "B.L. M9"})->command.pdfNaming,
              PdfNaming::DeliveryNote);
    const PrintMenuEntry* free = findEntry(notes, {"Imprimer B.L.", "B.L. DATE ET N° LIBRE"});
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(free->kind, PrintMenuEntry::Submenu);
    EXPECT_TRUE(findEntry(notes, {"Fiche de consommation"})->superAdminOnly);
}

} // namespace
} // namespace vorta::sales
