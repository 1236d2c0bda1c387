// The delivery-note print menu and the invoice menu's delivery notes, vouchers, lists and recaps, as
// data. Each command names its layout and the steps of the template it runs: the header size
// (H), "NUM" (N) and "LETTRE" (L).
#include "core/money/amount_in_words.h"
#include "sales/printing/bl_prints.h"
#include "sales/printing/bl_sources.h"

namespace vorta::sales {

namespace {

using D = PrintDestination;
using Entries = QList<PrintMenuEntry>;
using namespace menu_entries;

// The values are separate bits, so a layout's steps combine with the | operator and steps() tests
// them one at a time. H | L is 5, which sets headerSize and lettre and leaves num off. A new step
// would need the next free power of two, 8.
enum Steps { None = 0, H = 1, N = 2, L = 4 };

// Takes an int because combining two Steps with | gives an int, not a Steps. The PDF naming stays
// DeliveryNote unless a caller says otherwise; the "Facture" entry of modelsPreview() passes
// Invoice.
PrintCommand steps(const QString& layout, int s, PdfNaming naming = PdfNaming::DeliveryNote)
{
    PrintCommand c;
    c.layout = layout;
    c.headerSize = s & H;
    c.num = s & N;
    c.lettre = s & L;
    c.pdfNaming = naming;
    return c;
}

// Works on its own copy and returns it, so builders can be nested in one expression. It replaces
// the parameter function instead of adding to it: applied to a periodList() command, it would drop
// the DU, AU and TITRE values that command fills in.
PrintCommand withParameters(PrintCommand c, void (*f)(TDM&, ReportParameters&))
{
    c.parameters = f;
    return c;
}

// Captions and handlers are plain literals in the tables below and convert to QString here. The
// handler may be left empty, as stateOfDocuments() does for a caption it does not know.
PrintMenuEntry item(const QString& caption, D destination, const PrintCommand& c, const QString& handler = {})
{
    PrintMenuEntry e;
    e.kind = PrintMenuEntry::Command;
    e.caption = caption;
    e.destination = destination;
    e.command = c;
    e.handler = handler;
    return e;
}

// Fixes the destination to Preview. modelsPrinter() mixes these entries with Printer ones, so the
// destination belongs to each entry and not to the submenu that holds it.
PrintMenuEntry preview(const QString& caption, const PrintCommand& c, const QString& handler = {})
{
    return item(caption, D::Preview, c, handler);
}

// ---- the commands

PrintCommand plain(const QString& layout)
{
    return steps(layout, None);
}

// The models with the customer's balance around the note.
PrintCommand noteBalance(const QString& layout, int s = H)
{
    // The steps given replace the default H and do not add to it. noteBalance("BL_07_SOLDE", L)
    // therefore runs the amount in words without the header size; a caller wanting both must pass
    // H | L.
    return withParameters(steps(layout, s), noteBalanceParameters);
}

// The balances depend on the customer: for the walk-in customer periodBalanceParameters() sends
// only "periode" = "0", so a ticket layout has to cope without "solde" and "soldeav".
PrintCommand ticket(const QString& layout)
{
    return withParameters(steps(layout, L), periodBalanceParameters);
}

// The title comes from the note's CESSION value, so the same layout prints either a delivery note
// or a cession invoice.
PrintCommand halfPage()
{
    return withParameters(steps(QStringLiteral("DEMI_BL"), L), titleByCession);
}

// The two strings are the names under which the layout expects the number and the date, which
// differ by family: NUM_PIECE and DATE_PIECE for notes, num and du for order forms. The whole
// FreeNumber is assigned afresh, so flags such as onlyWithLines must be set after this call.
PrintCommand freeNumber(PrintCommand c, const QString& number, const QString& date, bool preset)
{
    c.freeNumber = PrintCommand::FreeNumber{number, date, preset, false};
    return c;
}

PrintCommand freeNumberNote(const QString& layout)
{
    return freeNumber(steps(layout, H | L), QStringLiteral("NUM_PIECE"), QStringLiteral("DATE_PIECE"), true);
}

// Uses the layout's own names num and du, with preset off, and runs none of the template's steps.
PrintCommand orderForm(const QString& layout)
{
    return freeNumber(plain(layout), QStringLiteral("num"), QStringLiteral("du"), false);
}

// Starts from plain() without the L step, because the amount in words must follow the rebuilt
// fiscal total and is supplied by the parameter function below.
PrintCommand fiscalInvoiceCommand()
{
    PrintCommand c = freeNumber(plain(QStringLiteral("FACT_Fisc")), QStringLiteral("NUM_PIECE"),
                                QStringLiteral("DATE_PIECE"), true);
    // The dereference is valid only because freeNumber() has just filled the member in. Moving
    // this line ahead of that call would break it.
    c.freeNumber->onlyWithLines = true;
    // fiscalInvoice() reads the lines with its own query, so this print does not depend on the
    // lines dataset being reopened.
    c.reopenLines = false;
    // The words of the rebuilt total, not of the note's own.
    c.parameters = [](TDM& dm, ReportParameters& p) {
        // The total is the one with VAT and stamp duty included, computed again from the database
        // when the print runs. It must come from the same fiscalInvoice() function as the printed
        // figures, or words and numbers could disagree.
        p.insert(QStringLiteral("LETTRE"), convertir(fiscalInvoice(dm).total));
    };
    c.sources = bindFiscalInvoice;
    return c;
}

// Prints the same three balances as the other M7 models, but the layout expects them under its own
// names, and it also takes the driver, truck and destination.
PrintCommand arabicNote()
{
    PrintCommand c = plain(QStringLiteral("BL_AR"));
    c.parameters = [](TDM& dm, ReportParameters& p) {
        // A scratch set receives SOLDE_ANT, ENCAISSE and SOLDE_FIN, so that only the renamed
        // values reach the layout. The keys read back below must match those written by
        // noteBalanceParameters(); a misspelt key would give an empty value without an error.
        ReportParameters balance;
        noteBalanceParameters(dm, balance);
        p.insert(QStringLiteral("anc_solde"), balance.value(QStringLiteral("SOLDE_ANT")));
        p.insert(QStringLiteral("versement"), balance.value(QStringLiteral("ENCAISSE")));
        p.insert(QStringLiteral("nouv_solde"), balance.value(QStringLiteral("SOLDE_FIN")));
        transportParameters(dm, p);
    };
    c.sources = bindArabicNote;
    return c;
}

// The letterhead flag has to be set on the finished command, since steps() has no argument for it.
PrintCommand letterheadNote()
{
    PrintCommand c = steps(QStringLiteral("BL_ENTETE"), L);
    c.letterhead = true;
    return c;
}

// Turning needsDocument off marks a command that does not depend on a current document, as
// articlesOut() and customerProducts() also do.
PrintCommand representative()
{
    PrintCommand c = plain(QStringLiteral("BL_REPRESENTANT"));
    c.needsDocument = false;
    return c;
}

// The layout varies but the data binding is fixed. The invoice menu's own "Bon de sortie" prints
// the BS layout through plain() and does not go through this binding.
PrintCommand stockVoucher(const QString& layout)
{
    PrintCommand c = plain(layout);
    c.sources = bindStockVoucher;
    return c;
}

PrintCommand missionOrder()
{
    PrintCommand c = plain(QStringLiteral("ORDRE_MISSION"));
    c.reopenLines = false;
    return c;
}

// ---- lists and recaps of the period

void periodTexts(TDM& dm, ReportParameters& p)
{
    // The period is read when the print runs, not when the menu is built, so a change of dates in
    // the list is taken up by the next print.
    const ListPeriod period = listPeriod(dm);
    p.insert(QStringLiteral("DU"), period.fromText());
    p.insert(QStringLiteral("AU"), period.toText());
}

// Common base of the period lists: it sends DU and AU, leaves the document's lines alone, and
// sends TITRE only when a title is given. A caller that assigns its own parameter function loses
// all three and must call periodTexts() again.
PrintCommand periodList(const QString& layout, const QString& title = {})
{
    PrintCommand c = plain(layout);
    c.reopenLines = false;
    // The title is captured by value because the function runs long after this call has returned;
    // a reference would dangle.
    c.parameters = [title](TDM& dm, ReportParameters& p) {
        periodTexts(dm, p);
        if (!title.isEmpty())
            p.insert(QStringLiteral("TITRE"), title);
    };
    return c;
}

// Builds two commands in one: the outer prints the list of documents, and the one stored in
// inLinesView prints the list of lines. Both cover the same period, and deliveryNotes affects only
// the second.
PrintCommand documentsState(const QString& title, bool deliveryNotes)
{
    PrintCommand c = periodList(QStringLiteral("ETAT_FACT_SORTIES"), title);
    auto lines = std::make_shared<PrintCommand>(
        periodList(QStringLiteral("liste_sorties"), QStringLiteral("LISTE DES SORTIES")));
    // The flag has to reach bindLinesView() at print time, so a capturing lambda is assigned
    // directly. withSources() could not take it, as it accepts only a plain function pointer.
    lines->sources = [deliveryNotes](TDM& dm, report::ReportRunner& r) {
        return bindLinesView(dm, r, deliveryNotes);
    };
    // This replaces the function set by periodList(), so the period and the title are sent again
    // here; only "reglements" is new. For invoices the branch is skipped, the original function
    // stays, and the layout receives no "reglements".
    if (deliveryNotes)
        lines->parameters = [](TDM& dm, ReportParameters& p) {
            periodTexts(dm, p);
            p.insert(QStringLiteral("TITRE"), QStringLiteral("LISTE DES SORTIES"));
            p.insert(QStringLiteral("reglements"), QStringLiteral("1"));
        };
    // Shared ownership keeps the inner command alive through every copy of the outer one, as
    // commands are passed and stored by value. All those copies point to the same inner command.
    c.inLinesView = lines;
    return c;
}

// Counterpart of withParameters() for the data bindings. The shared_ptr<void> return type lets
// each binding hand back whatever data it built, and the data lives as long as someone holds the
// pointer.
PrintCommand withSources(PrintCommand c, std::shared_ptr<void> (*f)(TDM&, report::ReportRunner&))
{
    c.sources = f;
    return c;
}

// No title is given, so TITRE is not sent to this layout. Both the delivery-note menu and the
// invoice menu use this command, and a change here affects the two.
PrintCommand salesRecap()
{
    return withSources(periodList(QStringLiteral("RELEVE_VENTE")), bindSalesRecap);
}

PrintCommand depotRecap()
{
    PrintCommand c = withSources(periodList(QStringLiteral("RELEVE_VENTE_DEPOT")), bindDepotRecap);
    // Takes the place of the function from periodList(), hence the repeated periodTexts(). The
    // depot is looked up from the current document's ID_MAGAZIN, so DEPOT is empty when that
    // column is null.
    c.parameters = [](TDM& dm, ReportParameters& p) {
        periodTexts(dm, p);
        p.insert(QStringLiteral("DEPOT"), depotName(dm));
    };
    return c;
}

// Built on plain() and not on periodList(), because the layout takes one sentence in DUAU instead
// of separate DU and AU values. What periodList() would have set must therefore be set here,
// reopenLines included.
PrintCommand turnoverByKind()
{
    PrintCommand c = withSources(plain(QStringLiteral("DETAIL_CA_CAT_PROD")), bindTurnoverByKind);
    c.reopenLines = false;
    c.todayParameter = QStringLiteral("le");
    c.parameters = [](TDM& dm, ReportParameters& p) {
        const ListPeriod period = listPeriod(dm);
        p.insert(QStringLiteral("DUAU"), QStringLiteral("Arrêté le présent état du : ") + period.fromText() +
                                             QStringLiteral(" au : ") + period.toText());
    };
    return c;
}

// Adds to periodList() that no current document is needed: the list rests on the period. The
// delivery-note menu and invoiceArticlesOut() share it under different captions.
PrintCommand articlesOut()
{
    PrintCommand c = withSources(periodList(QStringLiteral("Liste_Articles_Sorties")), bindArticlesOut);
    c.needsDocument = false;
    return c;
}

// The period goes out under lower-case names, "du" and "au", so periodTexts() cannot serve here.
PrintCommand customerProducts()
{
    PrintCommand c = withSources(plain(QStringLiteral("VENTE_PROD_CLIENT")), bindCustomerProducts);
    c.reopenLines = false;
    c.needsDocument = false;
    c.parameters = [](TDM& dm, ReportParameters& p) {
        const ListPeriod period = listPeriod(dm);
        // The name comes from the current header although needsDocument is off. When ID_CLIENT is
        // null the lookup returns an empty text and the title ends after the colon.
        p.insert(QStringLiteral("titre"), QStringLiteral("Etat des ventes client : ") + customerName(dm));
        p.insert(QStringLiteral("du"), period.fromText());
        p.insert(QStringLiteral("au"), period.toText());
    };
    return c;
}

PrintCommand dueDates()
{
    PrintCommand c = periodList(QStringLiteral("LISTE_FACT_ECHEANCE"),
                                QStringLiteral("LISTE DES ECHEANCES FACTURES DE VENTES"));
    // A default-built command is stored on purpose instead of leaving the pointer unset, which is
    // what the plain period lists do. The two states differ, so do not simplify it to null.
    c.inLinesView = std::make_shared<PrintCommand>(); // the documents grid only
    return c;
}

PrintCommand consumption()
{
    return plain(QStringLiteral("FICHE_CONSOMMATION"));
}

// ---- the delivery-note models in their three destinations

Entries modelsPdf()
{
    // The entries have the same layouts and steps, in the same order, as modelsPrinter(), and
    // modelsPreview() repeats these layouts with the same steps. A change to one model's steps has
    // to be made in all three functions.
    const D d = D::Pdf;
    return {
        item("B.L. M1", d, steps("BL", L), "BLM11Click"),
        item("B.L. M2", d, steps("BL_M1", H | L), "BLM22Click"),
        item("B.L. M2.1", d, steps("BL_M1_1", H | L), "BLM212Click"),
        item("B.L. M3", d, steps("BL_ROUTE01", H | L), "BLM25Click"),
        item("Bon de livraison M3 Listing", d, plain("BL_ROUTE01_LISTING"), "BondelivraisonM3Listing3Click"),
        item("B.L. M4", d, steps("BL_ROUTE02", H | L), "BLM26Click"),
        item("B.L. M5", d, steps("BL_ROUTE03", H | L), "BLM51Click"),
        item("B.L. M6", d, steps("BL_AGRO", H | L), "BLM61Click"),
        item("B.L. M7", d, noteBalance("BL_06"), "BLM71Click"),
        item("B.L. M8", d, noteBalance("BL_07"), "BLM72Click"),
        item("B.L. M9", d, noteBalance("BL_08"), "BLM92Click"),
        item("B.L. M10", d, noteBalance("BL_09"), "BLM102Click")};
}

Entries modelsPrinter()
{
    // Only the first seven entries use this destination.
    const D d = D::Printer;
    // "B.L. M6" to "B.L. M10" preview the focused note, as the preview items of their layouts do.
    return {item("B.L. M1", d, steps("BL", L), "Selection2Click"),
            item("B.L. M2", d, steps("BL_M1", H | L), "BLM21Click"),
            item("B.L. M2.1", d, steps("BL_M1_1", H | L), "BLM211Click"),
            item("B.L. M3", d, steps("BL_ROUTE01", H | L), "BLM23Click"),
            item("B.L. M3 Listing", d, plain("BL_ROUTE01_LISTING"), "BondelivraisonM3Listing2Click"),
            item("B.L. M4", d, steps("BL_ROUTE02", H | L), "BLM24Click"),
            item("B.L. M5", d, steps("BL_ROUTE03", H | L), "BLM52Click"),
            preview("B.L. M6", steps("BL_AGRO", H | L), "BondelivraisonM71Click"),
            preview("B.L. M7", noteBalance("BL_06"), "BondelivraisonM72Click"),
            preview("B.L. M8", noteBalance("BL_07"), "BLM81Click"),
            preview("B.L. M9", noteBalance("BL_08"), "BLM91Click"),
            preview("B.L. M10", noteBalance("BL_09"), "BLM101Click")};
}

// Entries appear in the order they are appended. This is the fullest of the three model lists:
// besides the shared models it holds the variants, tickets and special forms.
Entries modelsPreview()
{
    Entries e;
    e << preview("Bon de livraison M1", steps("BL", L), "Lebondereception1Click")
      << preview("Bon de livraison M2", steps("BL_M1", H | L), "Bondelivraison1Click")
      << preview("Bon de livraison M2.1", steps("BL_M1_1", H | L), "BondelivraisonM211Click");
    // The variants differ in their steps as well as in their layouts: the quantities and
    // lot-number models run none, while the values and breeders models run H and L.
    e << submenu(
        "Bon de livraison M3",
        {preview("Bon de livraison M3 Valeurs", steps("BL_ROUTE01", H | L), "BondelivraisonM21Click"),
         preview("Bon de livraison M3 Quantités", plain("BL_ROUTE01_LISTING"),
                 "BondelivraisonM3Listing1Click"),
         preview("Bon de livraison M3 Eleveurs", steps("BL_ELEVEURS", H | L),
                 "BondelivraisonM3Valeurs1Click"),
         preview("Bon de livraison M3 N° LOT", plain("BL_NUM_LOT"), "BondelivraisonM3Eleveurs1Click")});
    e << preview("Bon de livraison M4", steps("BL_ROUTE02", H | L), "BondelivraisonM22Click")
      << preview("Bon de livraison M5", steps("BL_ROUTE03", H | L), "BondelivraisonM51Click")
      << preview("Bon de livraison M6", steps("BL_AGRO", H | L), "BondelivraisonM61Click");
    // All four print the note's balances. The first three take them from noteBalanceParameters()
    // directly, the Arabic one through arabicNote(), which renames them.
    e << submenu(
        "Bon de livraison M7",
        {preview("Bon de livraison M7", noteBalance("BL_06"), "BondelivraisonM62Click"),
         preview("Bon de livraison M7 Avec remise", noteBalance("BL_6_REMISE"), "bON7REMISE1Click"),
         preview("Bon de livraison M7 Carton", noteBalance("BL_7_CARTON"), "BondelivraisonM7Carton1Click"),
         preview("Bon de livraison M7 Arabe", arabicNote(), "BondelivraisonM7Arabe1Click")});
    e << preview("Bon de livraison M8", noteBalance("BL_07"), "BondelivraisonM81Click")
      << preview("B.L. 08 Avec Qualité", noteBalance("BL_7_QUALITE"), "BL08AvecQualit1Click")
      << preview("B.L. 08 Qualité sans valeurs", noteBalance("BL_7_QUAL_QUANT"),
                 "BL08QUALITESANSVALEURS1Click")
      << preview("Bon de livraison M9", noteBalance("BL_08"), "BondelivraisonM82Click")
      << preview("Bon de livraison M10", noteBalance("BL_09"), "BondelivraisonM91Click")
      << preview("Bon de livraison M11", steps("BL_TRI_UNITE", H | N | L), "bONDELIVRAISONm92Click");
    e << preview("B.L. papier entête", letterheadNote(), "BLpaierentte1Click")
      << preview("B.L. Préimprimé", plain("BL_PREIMPRIME"), "BL1Click");
    // The first two tickets carry the customer's balance over the period. The third is built with
    // steps() alone and gets no balance parameters.
    e << submenu("BL Ticket", {preview("BL Ticket", ticket("BL_TICKET"), "BLTicket1Click"),
                               preview("BL Ticket 2", ticket("BL_TIKET2"), "BLTicket21Click"),
                               preview("BL. Ticket 3", steps("BL_TICKET03", L), "BLTicket31Click")});
    // "BL + Enlevement" has its own balance function because its layout reads ANSOLDE and NVSOLDE.
    // The two "Bon pour" models are among the few that run all three steps.
    e << submenu(
        "Autres",
        {preview("B.L. 1/2 Pages", halfPage(), "BL12Pages1Click"),
         preview("B.L. Représentant", representative(), "BLReprsentant1Click"),
         preview("BL + Enlevement", withParameters(steps("BL_ALL", L), voucherBalanceParameters),
                 "BLEnlevement1Click"),
         preview("Désignation détaillée", steps("BL_FULL_DESIGNATION", H | L), "Dsignationdtaille2Click"),
         preview("Bon pour 01", steps("BON_POUR", H | N | L), "Bonpour2Click"),
         preview("Bon pour 02", steps("BON_POUR_FACT", H | N | L), "Bonpour021Click")});
    e << submenu("B.L. DATE ET N° LIBRE");
    // The last entry prints a delivery note as an invoice, so it asks for Invoice naming; without
    // that argument its PDF would be named like a delivery note.
    e << separator() << preview("B.L. sans infos", noteBalance("BL_SANS_INFOS"), "BLSANSINFOS1Click")
      << preview("Enlèvement sans infos", plain("enlev_sans_infos"), "Prelevementsansinfos1Click")
      << preview("Facture Fiscal", fiscalInvoiceCommand(), "FactureFiscal1Click")
      << preview("Facture", steps("FACT_M2", H | N | L, PdfNaming::Invoice), "Facture1Click") << separator();
    return e;
}

// The flag does two things: it adds the third model and picks the handler names. The delivery-note
// menu passes false and gets BLF012Click and BLF022Click; the invoice menu passes true and gets
// BLF011Click, BLF021Click and BLF031Click.
Entries blf(bool withThird)
{
    Entries e{preview("B.L.F 01", steps("BLF01", H | N | L), withThird ? "BLF011Click" : "BLF012Click"),
              preview("B.L.F 02", steps("BLF02", H | N | L), withThird ? "BLF021Click" : "BLF022Click")};
    // This model leaves out L, unlike the first two, so the amount in words is not requested for
    // it.
    if (withThird)
        e << preview("B.L.F 03", steps("BLF03", H | N), "BLF031Click");
    return e;
}

// Marks a copy of the entry, so it can wrap any of the entry builders without changing their
// signatures.
PrintMenuEntry superAdmin(PrintMenuEntry e)
{
    e.superAdminOnly = true;
    return e;
}

} // namespace

PrintMenu deliveryNoteMenu()
{
    PrintMenu m;
    m.name = QStringLiteral("AdvPopupMenu4");
    // Must stay a reference: the appends below go straight into m.entries, and with a copy the
    // returned menu would be empty.
    Entries& e = m.entries;
    // "L'etat des bons de livraisons" and "Etat listing" share the title and the period, but only
    // the first has a separate command for the lines view; the second binds the settled documents
    // as its source.
    e << preview("L'etat des bons de livraisons", documentsState("LISTE DES BONS DE LIVRAISON", true),
                 "MenuItem1Click")
      << preview("Etat listing",
                 withSources(periodList("ETAT_FACT_LISTING", "LISTE DES BONS DE LIVRAISON"),
                             bindSettledDocuments),
                 "Etatlisting1Click")
      << preview("Vente client par produits", customerProducts(), "Venteclientparproduits1Click")
      << preview("Liste des articles sorties", articlesOut(), "Listedesarticlessorties1Click")
      << preview("Racp. des ventes", salesRecap(), "Racpdesventes1Click");
    e << separator();
    // The three model lists go in as submenus, one for each destination.
    e << submenu("Selection vers PDF", modelsPdf()) << submenu("B.L. Selectionnés", modelsPrinter());
    e << submenu("Imprimer B.L.", modelsPreview());
    e << preview("Ordre de mission", missionOrder(), "Ordredemission1Click")
      << preview("Bon pour", plain("Bon_pour"), "Bonpour1Click");
    // Appending a list to a list adds its items one by one, so the two B.L.F entries sit directly
    // in this menu and not in a submenu.
    e << blf(false);
    e << consumptionSheet();
    e << separator() << preview("Bon de récéption", steps("BON_REC_FACT", L), "Bondercption1Click")
      << preview("Bon d'enlèvement", plain("BON_CHARGEMENT"), "Bondechargement1Click")
      << preview("Bon de chargement", plain("BON_CHARGEMENT_01"), "Bondechargement2Click")
      << preview("Bon de chargement 1/2 Page", plain("BON_CHARGEMENT_02"), "Bondechargement12Page1Click")
      << preview("Bon retour emballage", withParameters(plain("BON_RET_EMB"), palletTotal),
                 "Bonretouremballage1Click")
      << preview("Bon de sortie", stockVoucher("BON_SORTIE"), "Bondesortie2Click");
    // The two action entries name a ListAction instead of a layout, so no PrintCommand is built
    // for them here.
    e << separator() << inert("Feuille d'imputation") << separator()
      << action("Vers Excel", ListAction::ExcelExport, "VersExcel1Click") << separator()
      << action("Infos poids et volume", ListAction::WeightsAndVolumes, "Infospoidsetvolumes2Click");
    return m;
}

// documentsState() gets false here, so its lines view receives the period and title but no
// "reglements". The other entries leave the document's lines unopened, since each is based on
// periodList() or switches reopenLines off itself.
QList<PrintMenuEntry> invoiceListEntries()
{
    return {preview("L'etat des factures", documentsState("LISTE DES FACTURES DE VENTES", false),
                    "Letatdesfactures1Click"),
            preview("L'etat des echeances", dueDates(), "Letatdesecheances1Click"),
            preview("Racp. des ventes", salesRecap(), "Relevdefactures1Click"),
            preview("Recap Ventes par type produits", turnoverByKind(), "R1Click"),
            preview("Racp. des ventes /Dépôt", depotRecap(), "RacpdesventesDpt1Click")};
}

PrintMenuEntry invoiceArticlesOut()
{
    return preview("Etat des articles sorties", articlesOut(), "Etatdesarticlessorties1Click");
}

QList<PrintMenuEntry> invoiceBlfEntries()
{
    return blf(true);
}

// The restriction to the super administrator is applied here, once, so whichever menu takes this
// entry gets it already restricted. deliveryNoteMenu() adds it in this form.
PrintMenuEntry consumptionSheet()
{
    return superAdmin(preview("Fiche de consommation", consumption(), "Fichedeconsommation1Click"));
}

// The steps belong to the entry, not to the layout: BL_M1 runs only L here but H and L in the
// delivery-note menu. Merging the two menus' entries by layout name would change what is printed.
QList<PrintMenuEntry> invoiceVoucherEntries()
{
    const D p = D::Printer;
    return {
        preview("Bon de sortie", plain("BS"), "Bondesortie1Click"),
        submenu("Bon de commande",
                {preview("Bon de commande 01", orderForm("BC"), "Bondecommande1Click"),
                 preview("Bon de commande 02", orderForm("BC02"), "Bondecommande021Click")}),
        submenu("Bon de livraison",
                {preview("Bon de livraison 00", steps("BL_SL_00", H | L), "Bondelivraison001Click"),
                 preview("Bon de livraison 01", steps("BL", L), "Lebondereception1Click"),
                 preview("Bon de livraison 02", steps("BL_M1", L), "Bondelivraison011Click"),
                 preview("Bon de livraison 03", steps("BL_ROUTE01", L), "Bondelivraison012Click"),
                 preview("Bon de livraison 04", steps("BL_ROUTE02", L), "Bondelivraison013Click"),
                 preview("Bon de livraison 05", steps("BL_ROUTE04", L), "Bondelivraison051Click"),
                 preview("Bon de livraison 06", steps("BL_FACT_S_TVA", H | L), "Bondelivraison061Click"),
                 preview("Bon de livraison 07", noteBalance("BL_07_SOLDE", L), "Bondelivraison071Click"),
                 preview("B.L. papier entête", steps("BL_ENTETE", L), "BLpapierentte1Click"),
                 preview("BL Ticket", ticket("BL_TICKET"), "BLToicket1Click"),
                 preview("B.L. 1/2 PAGE", halfPage(), "BL12PAGE1Click"),
                 preview("B.L. Préimprimé", plain("BL_PREIMPRIME"), "BLPrimprim1Click"),
                 preview("Imprimer B.L. Libre N° et Date 01", freeNumberNote("BL_ROUTE_LIBRE"),
                         "ImprimerBLLibreNetDate1Click"),
                 preview("Imprimer B.L. Libre N° et Date 02", freeNumberNote("BL_M1_LIBRE"),
                         "ImprimerBLLibreNetDate011Click"),
                 separator(),
                 submenu("Imprimer BL Selection",
                         {item("Bon de livraison 01", p, steps("BL", L), "Imprimerlaselection5Click"),
                          item("Bon de livraison 02", p, steps("BL_M1", L), "Bondelivraison021Click"),
                          item("Bon de livraison 03", p, steps("BL_ROUTE01", L), "Bondelivraison031Click"),
                          item("Bon de livraison 04", p, steps("BL_ROUTE02", L), "Bondelivraison041Click"),
                          item("Bon de livraison 05", p, steps("BL_ROUTE04", L), "Bondelivraison052Click"),
                          item("B.L. papier entête", p, steps("BL_ROUTE01", L), "BLpapierentte2Click"),
                          item("BL Ticket", p, steps("BL_ENTETE", L), "BLTicket2Click"),
                          item("B.L. 1/2 PAGE", p, halfPage(), "BL12PAGE2Click")})})};
}

// The same layouts and steps as the pickup and reception entries of deliveryNoteMenu(); a change
// to one should be weighed for the other.
QList<PrintMenuEntry> invoicePickupEntries()
{
    return {preview("Bon d'enlèvement", plain("BON_CHARGEMENT"), "Bondechargement1Click"),
            preview("Bon de récéption", steps("BON_REC_FACT", L), "bON1Click")};
}

// Finds the list title and handler from the caption. "L'etat des factures de cession", for
// example, gives the ETAT_FACT_SORTIES layout titled "LISTE DES FACTURES DE CESSION". Unlike
// documentsState(), it sets no separate command for the lines view.
PrintMenuEntry stateOfDocuments(const QString& caption)
{
    struct Title
    {
        const char* caption;
        const char* title;
        const char* handler;
    };
    // The comparison is exact, including case and accents, so rewording a caption in a menu means
    // changing it here too.
    static const Title titles[] = {
        {"L'etat des factures de cession", "LISTE DES FACTURES DE CESSION", "MenuItem3Click"},
        {"L'etat des factures d'avoir clients", "LISTE DES FACTURES D'AVOIR CLIENT", "MenuItem14Click"},
        {"L'etat des bons de retour clients", "LISTE DES BONS DE RETOUR CLIENT", "MenuItem20Click"},
    };
    for (const Title& t : titles)
        if (caption == QString::fromUtf8(t.caption))
            return preview(caption, periodList("ETAT_FACT_SORTIES", QString::fromUtf8(t.title)), t.handler);
    // An unknown caption still yields a visible entry, but with a default command and no handler.
    return preview(caption, PrintCommand());
}

} // namespace vorta::sales
