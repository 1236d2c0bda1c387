/*
 * Builds the print menus of two screens, a list and a document entry, each for invoices and for
 * delivery notes. Small builders make a print command from a layout name, and wrappers then adjust
 * its flags or attach a callback that fills report parameters; the menu functions place these
 * commands under captions and destinations. The list menus also copy entries from the sales list's
 * menus, while the entry menus are passed through a last step that keeps the lines on screen.
 * Nothing prints here: the two public functions at the end pick a menu by kind and return it by
 * value.
 */
#include "sales/printing/lot_print_menus.h"

#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "sales/printing/bl_prints.h"
#include "sales/printing/invoice_families.h"

#include <stdexcept>

namespace vorta::sales {

// The helpers have a namespace of their own: the menus' other files build their entries alike.
namespace {
namespace lot_menus {

using D = PrintDestination;
using Entries = QList<PrintMenuEntry>;
using namespace menu_entries;

PrintMenuEntry item(const QString& caption, D destination, PrintCommand command)
{
    PrintMenuEntry e;
    e.kind = PrintMenuEntry::Command;
    e.caption = caption;
    e.destination = destination;
    e.command = std::move(command);
    return e;
}

// The sales list's own entry at `path`: the period lists and recaps print as they do there.
PrintMenuEntry fromSalesList(int kind, const QStringList& path, const QString& caption = {})
{
    // Both sales menus are copied on the first call, whatever the kind, and kept for the life of
    // the program. The pointer found below therefore stays valid, and later calls do not rebuild
    // the menus.
    static const PrintMenu invoices = *printMenu(1);
    static const PrintMenu notes = *printMenu(2);
    const PrintMenuEntry* e = findEntry(kind == 1 ? invoices : notes, path);
    // The path is matched against the sales list's menu, so renaming a caption there without
    // changing it here ends in this exception when the list menu is built, not when the entry is
    // chosen.
    if (!e)
        throw std::logic_error("lot print menu: no sales list entry " + path.join(" > ").toStdString());
    // The change of caption is made on a copy, since the static menu serves every later call.
    PrintMenuEntry copy = *e;
    if (!caption.isEmpty())
        copy.caption = caption;
    return copy;
}

// ---- the commands

// "NUM" and "LETTRE" with the company's header size.
PrintCommand invoice(const QString& layout)
{
    PrintCommand c;
    c.layout = layout;
    return c;
}

// Takes and returns the command by value, so wrappers can be nested:
// titled(withoutHeaderSize(invoice(...))) changes separate settings and works in either order.
PrintCommand withoutHeaderSize(PrintCommand c)
{
    c.headerSize = false;
    return c;
}

// "TITRE" (the invoice's or the cession invoice's number) in the place of "NUM".
PrintCommand titled(PrintCommand c)
{
    // The number reaches the report inside "TITRE", so "NUM" is switched off. The callback reads
    // the invoice that is current when it runs, not the one current when the menu was built.
    c.num = false;
    c.parameters = [](TDM& dm, ReportParameters& p) {
        const data::Dataset& h = dm.ENTET_SORTIES();
        // Without a current record there is no number to read, and "TITRE" is left out.
        if (h.recNo() < 0)
            return;
        const QString t = documentTitle(h.field(QStringLiteral("CESSION")).value(),
                                        h.field(QStringLiteral("NUM_PIECE")).asString());
        // An empty title means a CESSION value that has no wording; the report then gets neither
        // "TITRE" nor "NUM".
        if (!t.isEmpty())
            p.insert(QStringLiteral("TITRE"), t);
    };
    return c;
}

// Uses the same single callback slot as titled(): nesting the two would keep only the outer one's
// parameters. The label is queried each time the callback runs, so a change in PARAMETRES shows
// without rebuilding the menu.
PrintCommand withOtherCharges(PrintCommand c)
{
    c.parameters = [](TDM& dm, ReportParameters& p) {
        p.insert(
            QStringLiteral("AUTRES_CHARGES_LIB"),
            db::selectValue(dm.TR_VORTA, QStringLiteral("SELECT FIRST 1 AUTRES_CHARGES_LIB FROM PARAMETRES"))
                .toString());
    };
    return c;
}

// "LETTRE" only, named as a delivery note.
PrintCommand note(const QString& layout)
{
    PrintCommand c;
    c.layout = layout;
    c.headerSize = false;
    c.num = false;
    c.pdfNaming = PdfNaming::DeliveryNote;
    return c;
}

// No parameter at all.
PrintCommand voucher(const QString& layout)
{
    // Starting from note() keeps the header size and "NUM" off and the delivery note's PDF naming;
    // only "LETTRE" remains to be removed.
    PrintCommand c = note(layout);
    c.lettre = false;
    return c;
}

// The four delivery-note models, each destination with its captions.
Entries noteModels(D d, const QString& stem, bool twoDigits = false)
{
    // The order matters: a layout's position gives the number in its caption.
    static const char* const layouts[] = {"BL", "BL_M1", "BL_ROUTE01", "BL_ROUTE02"};
    Entries out;
    // For i = 1 the layout is BL_M1, and the caption ends in "02" with two digits ("Bon de
    // livraison 02") or in "2" without ("B.L. M2").
    for (int i = 0; i < 4; ++i)
        out << item(stem + QStringLiteral("%1").arg(i + 1, twoDigits ? 2 : 1, 10, QLatin1Char('0')), d,
                    note(QString::fromLatin1(layouts[i])));
    return out;
}

// ---- the invoice models of the list, by destination

Entries invoiceModels(D d)
{
    // Decides three things below: the title in place of "NUM", the longer caption of Model 04, and
    // the presence of the pre-printed invoice.
    const bool preview = d == D::Preview;
    // The sales invoices title themselves in the preview; a selection gives them "NUM".
    const auto maybeTitled = [preview](PrintCommand c) { return preview ? titled(std::move(c)) : c; };
    // Only Model 04 itself receives AUTRES_CHARGES_LIB; its Listing variant is a plain invoice
    // command.
    Entries e{item(QStringLiteral("Model sans logo 01"), d, invoice(QStringLiteral("FACT_SL_01"))),
              item(QStringLiteral("Model sans logo 02"), d, invoice(QStringLiteral("FACT_SL_02"))),
              separator(),
              item(QStringLiteral("Model 01"), d, invoice(QStringLiteral("FACT_M1"))),
              item(QStringLiteral("Model 01 Listing"), d, invoice(QStringLiteral("FACT_M1_L"))),
              item(QStringLiteral("Model 02"), d, invoice(QStringLiteral("FACT_M2"))),
              item(QStringLiteral("Model 02 Listing"), d, invoice(QStringLiteral("FACT_M2_L"))),
              item(QStringLiteral("Model 03"), d, invoice(QStringLiteral("FACT_M3"))),
              item(QStringLiteral("Model 03 Listing"), d, invoice(QStringLiteral("FACT_M3_L"))),
              item(preview ? QStringLiteral("Model 04 (Autres taxes)") : QStringLiteral("Model 04"), d,
                   withOtherCharges(invoice(QStringLiteral("FACT_M4")))),
              item(QStringLiteral("Model 04 Listing"), d, invoice(QStringLiteral("FACT_M4_L"))),
              separator()};
    // Offered in the preview only, so the PDF and printer submenus are one entry shorter.
    if (preview)
        e << item(QString::fromUtf8("Facture préimprimée"), d,
                  withoutHeaderSize(invoice(QStringLiteral("FACT_PRIMP"))));
    e << item(QStringLiteral("Facture sans remise"), d, maybeTitled(invoice(QStringLiteral("FACT_VENTE"))))
      << item(QStringLiteral("Facture avec remise"), d,
              maybeTitled(invoice(QStringLiteral("FACT_VENTE_REMISE"))))
      << item(QStringLiteral("Facture 1/2 P"), d,
              maybeTitled(withoutHeaderSize(invoice(QStringLiteral("DEMI_FACT")))));
    return e;
}

// The caption has to exist in both sales menus, as the kind chooses which one is searched.
PrintMenuEntry consumptionSheet(int kind)
{
    return fromSalesList(kind, {QStringLiteral("Fiche de consommation")});
}

PrintMenuEntry loadingNote()
{
    return item(QStringLiteral("Bon de chargement"), D::Preview, voucher(QStringLiteral("BON_CHARGEMENT")));
}

PrintMenuEntry gridPrint()
{
    return action(QStringLiteral("Imprimer la selection"), ListAction::PrintGrid);
}

PrintMenu listInvoiceMenu()
{
    PrintMenu m;
    m.name = QStringLiteral("AdvPopupMenu1");
    Entries& e = m.entries;
    // Entries taken from the sales list keep the destination and command they have there; only the
    // submenus below are built for a given destination.
    e << fromSalesList(1, {QStringLiteral("L'etat des factures")})
      << fromSalesList(1, {QStringLiteral("Racp. des ventes")})
      << fromSalesList(1, {QStringLiteral("Recap ventes par taux tva")}) << separator();
    e << submenu(QStringLiteral("Selection vers PDF"), invoiceModels(D::Pdf))
      << submenu(QStringLiteral("Imprimer selection"), invoiceModels(D::Printer))
      << submenu(QStringLiteral("Imprimer une facture"), invoiceModels(D::Preview));
    e << submenu(QStringLiteral("Bon de livraison"),
                 noteModels(D::Preview, QStringLiteral("Bon de livraison "), true));
    e << separator() << item(QStringLiteral("Bon de commande"), D::Preview, voucher(QStringLiteral("BC")))
      << item(QStringLiteral("Bon de sortie"), D::Preview, voucher(QStringLiteral("BS"))) << loadingNote()
      << consumptionSheet(1);
    e << separator() << gridPrint() << inert(QStringLiteral("Feuille d'imputation")) << separator()
      << fromSalesList(1, {QStringLiteral("Vers Excel")})
      << fromSalesList(1, {QStringLiteral("Infos Poids et Volumes")});
    return m;
}

PrintMenu listDeliveryNoteMenu()
{
    PrintMenu m;
    m.name = QStringLiteral("AdvPopupMenu4");
    Entries& e = m.entries;
    e << fromSalesList(2, {QStringLiteral("L'etat des bons de livraisons")}) << separator();
    // The three submenus hold the same four layouts and differ in destination and caption stem.
    e << submenu(QStringLiteral("Selection vers PDF"), noteModels(D::Pdf, QStringLiteral("B.L. M")))
      << submenu(QString::fromUtf8("B.L. Selectionnés"), noteModels(D::Printer, QStringLiteral("B.L. M")))
      << submenu(QStringLiteral("Imprimer B.L."),
                 noteModels(D::Preview, QStringLiteral("Bon de livraison M")));
    e << separator() << loadingNote() << consumptionSheet(2);
    e << separator() << gridPrint() << inert(QStringLiteral("Feuille d'imputation")) << separator()
      << fromSalesList(2, {QStringLiteral("Vers Excel")})
      << fromSalesList(2, {QStringLiteral("Infos poids et volume")});
    return m;
}

// The entry prints the document as the screen holds it: its lines and footer stay as they are.
PrintMenuEntry onScreen(PrintMenuEntry e)
{
    // Separators and inert entries carry no command to change, so they pass through as they are.
    if (e.kind == PrintMenuEntry::Command)
        e.command.reopenLines = false;
    // Goes down into submenus, so commands at any depth get the same setting.
    for (PrintMenuEntry& child : e.entries)
        child = onScreen(child);
    return e;
}

// Every command here goes to the preview, which is why the sales invoices are always titled. The
// menu shares its name with the list's invoice menu, so the name alone does not tell them apart.
PrintMenu entryInvoiceMenu()
{
    const D p = D::Preview;
    PrintMenu m;
    m.name = QStringLiteral("AdvPopupMenu1");
    m.entries = {
        item(QStringLiteral("Model sans logo"), p, invoice(QStringLiteral("FACT_S_L"))),
        separator(),
        item(QStringLiteral("Model 01"), p, invoice(QStringLiteral("FACT_M1"))),
        item(QStringLiteral("Model 01 Listing"), p, invoice(QStringLiteral("FACT_M1_L"))),
        item(QStringLiteral("Model 02"), p, invoice(QStringLiteral("FACT_M2"))),
        item(QStringLiteral("Model 02 Listing"), p, invoice(QStringLiteral("FACT_M2_L"))),
        separator(),
        item(QStringLiteral("La facture sans remise"), p, titled(invoice(QStringLiteral("FACT_VENTE")))),
        item(QStringLiteral("La facture avec remise"), p,
             titled(invoice(QStringLiteral("FACT_VENTE_REMISE")))),
        item(QStringLiteral("Facture 1/2 P"), p,
             titled(withoutHeaderSize(invoice(QStringLiteral("DEMI_FACT"))))),
        separator(),
        item(QStringLiteral("Le bon de livraison"), p, note(QStringLiteral("BL"))),
        item(QStringLiteral("Bon de commande"), p, voucher(QStringLiteral("BC"))),
        loadingNote(),
        separator(),
        inert(QStringLiteral("Feuille d'imputation"))};
    // Runs once the list is complete; an entry added after this loop would miss the setting.
    for (PrintMenuEntry& e : m.entries)
        e = onScreen(e);
    return m;
}

PrintMenu entryDeliveryNoteMenu()
{
    PrintMenu m;
    m.name = QStringLiteral("AdvPopupMenu4");
    m.entries = noteModels(D::Preview, QStringLiteral("Le bon de livraison "), true);
    m.entries << loadingNote() << separator() << inert(QStringLiteral("Feuille d'imputation"));
    // Also covers the loading note, which the list menus use without this change.
    for (PrintMenuEntry& e : m.entries)
        e = onScreen(e);
    return m;
}

} // namespace lot_menus
} // namespace

// Kind 1 gives the invoice menu and kind 2 the delivery-note menu; any other kind gives no menu,
// so the caller must test the result. Building either one can throw if a sales list entry is not
// found.
std::optional<PrintMenu> lotListPrintMenu(int kind)
{
    switch (kind) {
    case 1:
        return lot_menus::listInvoiceMenu();
    case 2:
        return lot_menus::listDeliveryNoteMenu();
    default:
        return std::nullopt;
    }
}

// Same kinds as for the list, but these menus take nothing from the sales list and so do not
// depend on its captions.
std::optional<PrintMenu> lotEntryPrintMenu(int kind)
{
    switch (kind) {
    case 1:
        return lot_menus::entryInvoiceMenu();
    case 2:
        return lot_menus::entryDeliveryNoteMenu();
    default:
        return std::nullopt;
    }
}

} // namespace vorta::sales
