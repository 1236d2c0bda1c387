/*
 * Builds the print menus of the sales lists as trees of entries, then answers two questions about
 * such a tree: whether an entry is usable with a given report project, and which entry a path of
 * captions leads to. printMenu picks a builder by document kind. The builders combine the small
 * constructors of menu_entries, the model 01 tables below and the groups supplied by the
 * delivery-note and invoice-family headers. A command entry carries its layout and destination as
 * plain data, so building a menu prints nothing.
 */
#include "sales/printing/print_menus.h"

#include "sales/printing/bl_prints.h"
#include "sales/printing/invoice_families.h"

namespace vorta::sales {

namespace menu_entries {

PrintMenuEntry submenu(const QString& caption, const QList<PrintMenuEntry>& entries)
{
    PrintMenuEntry e;
    e.kind = PrintMenuEntry::Submenu;
    e.caption = caption;
    e.entries = entries;
    return e;
}

PrintMenuEntry separator()
{
    PrintMenuEntry e;
    e.kind = PrintMenuEntry::Separator;
    return e;
}

PrintMenuEntry inert(const QString& caption)
{
    PrintMenuEntry e;
    e.kind = PrintMenuEntry::Inert;
    e.caption = caption;
    return e;
}

PrintMenuEntry action(const QString& caption, ListAction what, const QString& handler)
{
    PrintMenuEntry e;
    e.kind = PrintMenuEntry::Action;
    e.caption = caption;
    e.action = what;
    e.handler = handler;
    return e;
}

} // namespace menu_entries

namespace {

using Entries = QList<PrintMenuEntry>;
using namespace menu_entries;
using D = PrintDestination;

// Sets only the layout on the command, so the print steps keep the defaults of PrintCommand: lines
// reopened, header size, NUM, LETTRE and an invoice-style PDF name. With the default empty layout,
// isEnabled refuses the entry until a layout is given.
PrintMenuEntry command(const QString& caption, D destination, const QString& layout = {},
                       const QString& handler = {})
{
    PrintMenuEntry e;
    e.kind = PrintMenuEntry::Command;
    e.caption = caption;
    e.destination = destination;
    e.command.layout = layout;
    e.handler = handler;
    return e;
}

PrintMenuEntry excel()
{
    return action(QStringLiteral("Vers Excel"), ListAction::ExcelExport, QStringLiteral("VersExcel1Click"));
}

// ---- invoice model 01, in its three destinations

PrintMenuEntry model01Preview()
{
    // The preview offers nine models where the printer and PDF groups below offer four; the DB,
    // 01.1, 01.2 and Eleveurs layouts of this group have no counterpart there.
    const D p = D::Preview;
    return submenu(
        QStringLiteral("Model 01"),
        {command(QStringLiteral("Model 01"), p, QStringLiteral("FACT_M1"), QStringLiteral("Model011Click")),
         command(QStringLiteral("Model 01 DB"), p, QStringLiteral("FACT_M01_DB"),
                 QStringLiteral("Model01DB1Click")),
         command(QStringLiteral("Model 01.1"), p, QStringLiteral("FACT_M1_1"),
                 QStringLiteral("Model0111Click")),
         command(QStringLiteral("Model 01.1 DB"), p, QStringLiteral("FACT_M1_1DB"),
                 QStringLiteral("Model011DB1Click")),
         command(QStringLiteral("Model 01 Bis"), p, QStringLiteral("FACT_M1_BIS"),
                 QStringLiteral("Model01Bis1Click")),
         command(QStringLiteral("Model 01 Listing"), p, QStringLiteral("FACT_M1_L"),
                 QStringLiteral("Model01Listing1Click")),
         separator(),
         command(QStringLiteral("Model 01 01"), p, QStringLiteral("FACT_M1_B"),
                 QStringLiteral("mODEL01011Click")),
         command(QStringLiteral("Model 01 Eleveurs"), p, QStringLiteral("FACT_ELEVEURS"),
                 QStringLiteral("ModelEleveurs1Click")),
         command(QStringLiteral("Model 01.2"), p, QStringLiteral("FACT_M1_2"),
                 QStringLiteral("Model0121Click"))});
}

PrintMenuEntry model01Printer()
{
    // Captions are not spelled alike across destinations: "Model 01 Bis" in the preview is "Model
    // 01 bis" here. findEntry compares them exactly, so a path must use the spelling of its own
    // group.
    const D d = D::Printer;
    return submenu(
        QStringLiteral("Model 01"),
        {command(QStringLiteral("Model 01"), d, QStringLiteral("FACT_M1"), QStringLiteral("Model014Click")),
         command(QStringLiteral("Model 01 bis"), d, QStringLiteral("FACT_M1_BIS"),
                 QStringLiteral("Model01bis2Click")),
         command(QStringLiteral("Model 01 Listing"), d, QStringLiteral("FACT_M1_L"),
                 QStringLiteral("Model01Listing4Click")),
         command(QStringLiteral("Model 01 01"), d, QStringLiteral("FACT_M1_B"), QStringLiteral("ddClick"))});
}

PrintMenuEntry model01Pdf()
{
    // Holds the same four layouts as the printer group, each with its own handler name, because
    // the handler tells apart entries that share a caption and a layout.
    const D d = D::Pdf;
    return submenu(
        QStringLiteral("Model 01"),
        {command(QStringLiteral("Model 01"), d, QStringLiteral("FACT_M1"), QStringLiteral("Model012Click")),
         command(QStringLiteral("Model 01 bis"), d, QStringLiteral("FACT_M1_BIS"),
                 QStringLiteral("Model01bis3Click")),
         command(QStringLiteral("Model 01 Listing"), d, QStringLiteral("FACT_M1_L"),
                 QStringLiteral("Model013Click")),
         separator(),
         command(QStringLiteral("Model 01 01"), d, QStringLiteral("FACT_M1_B"),
                 QStringLiteral("Model01012Click"))});
}

// ---- the menus

PrintMenu invoiceMenu()
{
    PrintMenu m;
    m.name = QStringLiteral("AdvPopupMenu1");
    Entries& e = m.entries;
    e << invoiceListEntries();
    e << action(QStringLiteral("Recap ventes par taux tva"), ListAction::VatRecap)
      << action(QStringLiteral("Recap ventes par taux tva / dépôt"), ListAction::DepotVatRecap);
    e << invoiceArticlesOut();
    e << separator();
    // The later invoice families fill their groups; the groups keep their places and captions.
    Entries pdf, printer, preview;
    // The three lists follow the same order of families, one list per destination, and the PDF one
    // also puts separators between its groups. A new family has to be added to each list to be
    // offered in each destination.
    pdf << model00Group(D::Pdf) << separator() << model01Pdf() << separator() << model02Group(D::Pdf)
        << separator() << model03Group(D::Pdf) << separator() << model04Group(D::Pdf) << separator();
    pdf << models05To07(D::Pdf);
    pdf << separator() << stationeryAndDiscountGroup(D::Pdf) << separator()
        << perfumeHalfPageQualityGroup(D::Pdf);
    printer << model00Group(D::Printer) << model01Printer() << model02Group(D::Printer)
            << model03Group(D::Printer) << model04Group(D::Printer);
    printer << models05To07(D::Printer);
    printer << stationeryAndDiscountGroup(D::Printer) << perfumeHalfPageQualityGroup(D::Printer);
    preview << model00Group(D::Preview) << model01Preview() << model02Group(D::Preview)
            << model03Group(D::Preview) << model04Group(D::Preview);
    preview << models05To07(D::Preview);
    preview << stationeryAndDiscountGroup(D::Preview) << perfumeHalfPageQualityGroup(D::Preview);
    // submenu copies the list it receives, so the three lists must be complete before this point;
    // entries added to them later would not reach the menu.
    e << submenu(QStringLiteral("Selection vers PDF"), pdf);
    e << submenu(QStringLiteral("Imprimer selection"), printer);
    e << submenu(QStringLiteral("Imprimer une facture"), preview);
    e << franchiseInvoicePreview();
    e << invoiceBlfEntries();
    e << consumptionSheet();
    e << separator();
    e << invoiceVoucherEntries();
    e << separator();
    e << invoicePickupEntries();
    e << separator() << inert(QStringLiteral("Feuille d'imputation")) << separator() << excel() << separator()
      << action(QStringLiteral("Infos Poids et Volumes"), ListAction::WeightsAndVolumes);
    return m;
}

// Shared by kinds 5, 6 and 7, which differ in the menu's name, the caption of the list report and
// the entries that ownDocumentEntries gives for the kind.
PrintMenu simpleMenu(const QString& name, const QString& listCaption, int kind)
{
    PrintMenu m;
    m.name = name;
    m.entries << stateOfDocuments(listCaption) << separator() << ownDocumentEntries(kind) << separator()
              << excel();
    return m;
}

PrintMenu pickupNoteMenu()
{
    PrintMenu m;
    m.immediate = true;
    PrintMenuEntry e = command(QStringLiteral("Bon d'enlevement"), D::Preview);
    // Replaces the whole command made above, whose layout is empty. pickupNoteCommand brings the
    // ENLEVEMENT layout and also switches off the header-size, NUM and LETTRE steps, which setting
    // the layout alone would leave on.
    e.command = pickupNoteCommand();
    e.handler = QStringLiteral("IMPRIMERClick");
    m.entries << e;
    return m;
}

} // namespace

std::optional<PrintMenu> printMenu(int kind)
{
    switch (kind) {
    case 1:
        return invoiceMenu();
    case 2:
    case 3:
        return deliveryNoteMenu();
    case 5:
        return simpleMenu(QStringLiteral("AdvPopupMenu6"),
                          QStringLiteral("L'etat des factures d'avoir clients"), 5);
    case 6:
        return simpleMenu(QStringLiteral("AdvPopupMenu5"), QStringLiteral("L'etat des factures de cession"),
                          6);
    case 7:
        return simpleMenu(QStringLiteral("AdvPopupMenu7"),
                          QStringLiteral("L'etat des bons de retour clients"), 7);
    case 10:
        return pickupNoteMenu();
    default:
        return std::nullopt;
    }
}

bool isEnabled(const PrintMenuEntry& entry, const report::ReportProject& project)
{
    switch (entry.kind) {
    case PrintMenuEntry::Command:
        if (entry.command.layout.isEmpty() || !project.contains(entry.command.layout))
            return false;
        // chooseLayout can settle on one of these only when the document is being printed, too
        // late to grey out the entry. One absent layout therefore disables the command even when
        // the main layout is present.
        for (const QString& other : entry.command.otherLayouts)
            if (!project.contains(other))
                return false;
        return true;
    case PrintMenuEntry::Submenu:
        // Recurses, so one usable command is enough to enable the submenus above it, however deep
        // it lies. An inert or action entry counts as usable too, while an empty submenu, or one
        // with nothing but separators, is disabled.
        for (const PrintMenuEntry& e : entry.entries)
            if (isEnabled(e, project))
                return true;
        return false;
    case PrintMenuEntry::Action:
    case PrintMenuEntry::Inert:
        return true;
    case PrintMenuEntry::Separator:
        return false;
    }
    // Reached only by a value outside the enumeration, since the switch returns for each kind;
    // such an entry counts as disabled.
    return false;
}

// Walks down one level per caption. The result points into `menu`, so it is valid only while that
// menu lives and its entry lists are left unchanged; do not call this on a temporary and keep the
// pointer.
const PrintMenuEntry* findEntry(const PrintMenu& menu, const QStringList& path)
{
    const QList<PrintMenuEntry>* level = &menu.entries;
    const PrintMenuEntry* found = nullptr;
    for (const QString& caption : path) {
        found = nullptr;
        // The first entry with the caption wins, so two siblings with equal captions hide the
        // second one. Separators are passed over because their caption is empty and would match an
        // empty string in the path.
        for (const PrintMenuEntry& e : *level)
            if (e.kind != PrintMenuEntry::Separator && e.caption == caption) {
                found = &e;
                break;
            }
        if (!found)
            return nullptr;
        // For "Selection vers PDF", "Model 01", "Model 01" the steps reach the submenu, the group
        // inside it, then the command. A command has no entries, so a path that goes on past it
        // finds nothing and gives null.
        level = &found->entries;
    }
    // An empty path never enters the loop and gives null as well.
    return found;
}

} // namespace vorta::sales
