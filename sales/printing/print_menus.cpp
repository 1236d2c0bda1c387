#include "sales/printing/print_menus.h"

#include "sales/printing/bl_prints.h"

namespace vorta::sales {

namespace {

using Entries = QList<PrintMenuEntry>;
using D = PrintDestination;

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

// Entries whose layouts belong to a later family: shown, disabled until their layout exists.
Entries pending(const QStringList& captions, D destination = D::Preview)
{
    Entries out;
    for (const QString& c : captions)
        out << command(c, destination);
    return out;
}

PrintMenuEntry submenu(const QString& caption, const Entries& entries = {})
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

PrintMenuEntry action(const QString& caption, ListAction what, const QString& handler = {})
{
    PrintMenuEntry e;
    e.kind = PrintMenuEntry::Action;
    e.caption = caption;
    e.action = what;
    e.handler = handler;
    return e;
}

PrintMenuEntry inert(const QString& caption)
{
    PrintMenuEntry e;
    e.kind = PrintMenuEntry::Inert;
    e.caption = caption;
    return e;
}

PrintMenuEntry excel()
{
    return action(QStringLiteral("Vers Excel"), ListAction::ExcelExport, QStringLiteral("VersExcel1Click"));
}

// ---- invoice model 01, in its three destinations

PrintMenuEntry model01Preview()
{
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
    e << submenu(QStringLiteral("Selection vers PDF"),
                 {submenu(QStringLiteral("Model 00")), separator(), model01Pdf(), separator(),
                  submenu(QStringLiteral("Model 02")), separator(), submenu(QStringLiteral("Model 03")),
                  separator(), submenu(QStringLiteral("Model 04")), separator(),
                  command(QStringLiteral("Model 5"), D::Pdf), command(QStringLiteral("Model 6"), D::Pdf),
                  separator(), submenu(QStringLiteral("Model 07")), separator(),
                  submenu(QStringLiteral("Model 08"))});
    e << submenu(QStringLiteral("Imprimer selection"),
                 {submenu(QStringLiteral("Model 00")), model01Printer(), submenu(QStringLiteral("Model 02")),
                  submenu(QStringLiteral("Model 03")), submenu(QStringLiteral("Model 04")),
                  command(QStringLiteral("Model 05"), D::Printer),
                  submenu(QStringLiteral("Model 06"), {command(QStringLiteral("Model 6"), D::Printer)}),
                  command(QStringLiteral("Model 07"), D::Printer), submenu(QStringLiteral("Model 08")),
                  submenu(QStringLiteral("Model 09"))});
    e << submenu(QStringLiteral("Imprimer une facture"),
                 {submenu(QStringLiteral("Model 00")), model01Preview(), submenu(QStringLiteral("Model 02")),
                  submenu(QStringLiteral("Model 03")), submenu(QStringLiteral("Model 04")),
                  submenu(QStringLiteral("Model 05")), submenu(QStringLiteral("Model 06")),
                  command(QStringLiteral("Model 07"), D::Preview), submenu(QStringLiteral("Model 08")),
                  submenu(QStringLiteral("Model 09"))});
    e << pending({QStringLiteral("Facture avec franchise")});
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

PrintMenu simpleMenu(const QString& name, const QString& listCaption, const QStringList& documents)
{
    PrintMenu m;
    m.name = name;
    m.entries << stateOfDocuments(listCaption) << separator() << pending(documents) << separator()
              << excel();
    return m;
}

PrintMenu pickupNoteMenu()
{
    PrintMenu m;
    m.immediate = true;
    PrintMenuEntry e = command(QStringLiteral("Bon d'enlevement"), D::Preview);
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
        return simpleMenu(
            QStringLiteral("AdvPopupMenu6"), QStringLiteral("L'etat des factures d'avoir clients"),
            {QStringLiteral("Facture d'avoir client 01"), QStringLiteral("Facture d'avoir client 02"),
             QStringLiteral("Avoir  Avec Autres taxes"), QStringLiteral("Facture d'avoir entête")});
    case 6:
        return simpleMenu(QStringLiteral("AdvPopupMenu5"), QStringLiteral("L'etat des factures de cession"),
                          {QStringLiteral("Facture cession")});
    case 7:
        return simpleMenu(
            QStringLiteral("AdvPopupMenu7"), QStringLiteral("L'etat des bons de retour clients"),
            {QStringLiteral("Bon de retour client 01"), QStringLiteral("Bon de retour client 02")});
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
        return !entry.command.layout.isEmpty() && project.contains(entry.command.layout);
    case PrintMenuEntry::Submenu:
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
    return false;
}

const PrintMenuEntry* findEntry(const PrintMenu& menu, const QStringList& path)
{
    const QList<PrintMenuEntry>* level = &menu.entries;
    const PrintMenuEntry* found = nullptr;
    for (const QString& caption : path) {
        found = nullptr;
        for (const PrintMenuEntry& e : *level)
            if (e.kind != PrintMenuEntry::Separator && e.caption == caption) {
                found = &e;
                break;
            }
        if (!found)
            return nullptr;
        level = &found->entries;
    }
    return found;
}

} // namespace vorta::sales
