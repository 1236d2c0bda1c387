/*
 * Builds the model families of the invoice print menu for the preview, the printer and the PDF,
 * together with the texts and choices their commands need. Small helpers make a PrintCommand from
 * a layout name, switch its flags and chain parameter steps, and the group functions wrap the
 * commands into menu entries. Building a menu reads no data: the steps and layout choosers are
 * stored functions that get the TDM later and read the header row current at that moment. The last
 * functions are the text rules those steps share, the QR code's content and the letterhead
 * picture.
 */
#include "sales/printing/invoice_families.h"

#include "core/db/database.h"
#include "core/dm/tdm.h"
#include "core/money/format.h"
#include "core/money/money.h"
#include "core/report/company_pictures.h"
#include "documents/printing/page_setup.h"

namespace vorta::sales {

namespace {

using D = PrintDestination;
using Entries = QList<PrintMenuEntry>;

// ---- entries

PrintMenuEntry item(const QString& caption, D destination, PrintCommand command, const QString& handler)
{
    // The handler is stored as plain text beside the command. What prints is decided by the
    // command alone, so a handler's name need not agree with the caption or the layout.
    PrintMenuEntry e;
    e.kind = PrintMenuEntry::Command;
    e.caption = caption;
    e.destination = destination;
    e.command = std::move(command);
    e.handler = handler;
    return e;
}

PrintMenuEntry group(const QString& caption, const Entries& entries)
{
    // A submenu carries entries and no command; its own destination stays at the default, since
    // each entry below has its own.
    PrintMenuEntry e;
    e.kind = PrintMenuEntry::Submenu;
    e.caption = caption;
    e.entries = entries;
    return e;
}

PrintMenuEntry line()
{
    PrintMenuEntry e;
    e.kind = PrintMenuEntry::Separator;
    return e;
}

// The whole template with `layout`.
PrintCommand plain(const QString& layout)
{
    PrintCommand c;
    c.layout = layout;
    return c;
}

// For layouts that must not go through the header-size step; "NUM" and "LETTRE" are left as plain
// sets them.
PrintCommand withoutHeaderSize(const QString& layout)
{
    PrintCommand c = plain(layout);
    c.headerSize = false;
    return c;
}

// "LETTRE" as the only parameter: no header-size step, no "NUM".
PrintCommand lettreOnly(const QString& layout)
{
    PrintCommand c = withoutHeaderSize(layout);
    c.num = false;
    return c;
}

// Adds a parameter step after the command's own.
PrintCommand adding(PrintCommand c, std::function<void(TDM&, ReportParameters&)> more)
{
    // An empty std::function throws when called, so the first step is stored directly and not
    // chained.
    if (!c.parameters) {
        c.parameters = std::move(more);
        return c;
    }
    // The earlier step is copied into the lambda before the assignment replaces it, so the chain
    // does not call itself. Steps run in the order they were added: adding(adding(c, a), b) runs a
    // and then b, after whatever c already had.
    c.parameters = [first = c.parameters, more = std::move(more)](TDM& dm, ReportParameters& p) {
        first(dm, p);
        more(dm, p);
    };
    return c;
}

// ---- what the commands read

const data::Dataset& header(TDM& dm)
{
    return dm.ENTET_SORTIES();
}

// Without a current row the result is an empty QVariant, so the callers below need no check of
// their own before they convert it.
QVariant headerValue(TDM& dm, const char* field)
{
    const data::Dataset& h = header(dm);
    return h.recNo() >= 0 ? h.field(QLatin1String(field)).value() : QVariant();
}

// The first column of the first row of `sql` (one :ID parameter when given), or empty.
QVariant firstValue(TDM& dm, const QString& sql, const QVariant& id = {})
{
    db::Query q(dm.TR_VORTA, sql);
    // The test looks for the text ":ID" anywhere, so a query given to this helper should name its
    // one parameter exactly that. Binding has to come before the query is opened.
    if (sql.contains(QLatin1String(":ID")))
        q.bind(QStringLiteral("ID"), id);
    q.open();
    // No row gives an empty QVariant, which the callers turn into an empty text.
    return q.next() ? q.value(0) : QVariant();
}

// The label comes from the first row the database returns, as the query sets no order. It is empty
// when PARAMETRES has no row.
QString otherChargesLabel(TDM& dm)
{
    return firstValue(dm, QStringLiteral("select first 1 AUTRES_CHARGES_LIB from PARAMETRES")).toString();
}

void otherCharges(TDM& dm, ReportParameters& p)
{
    p.insert(QStringLiteral("AUTRES_CHARGES_LIB"), otherChargesLabel(dm));
}

// The same label as in otherCharges under another key, because the layout FACT_05_AUTRES_TAXES is
// given it as "autres".
void otherChargesAsAutres(TDM& dm, ReportParameters& p)
{
    p.insert(QStringLiteral("autres"), otherChargesLabel(dm));
}

// The stored amount goes through franchiseText, which turns its sign: a FRANCHISE of 250.50 is
// passed as -250.50.
void franchise(TDM& dm, ReportParameters& p)
{
    p.insert(QStringLiteral("franchise"), franchiseText(moneyFromVariant(headerValue(dm, "FRANCHISE"))));
}

void title(TDM& dm, ReportParameters& p, bool deliveryNote)
{
    const QString t =
        documentTitle(headerValue(dm, "CESSION"), headerValue(dm, "NUM_PIECE").toString(), deliveryNote);
    // An empty title means that CESSION has a value without a wording. The parameter is then not
    // set at all, which differs from setting it to an empty text.
    if (!t.isEmpty())
        p.insert(QStringLiteral("TITRE"), t);
}

// The title step in the place of "NUM".
PrintCommand titled(PrintCommand c, bool deliveryNote = false)
{
    c.num = false;
    return adding(std::move(c), [deliveryNote](TDM& dm, ReportParameters& p) { title(dm, p, deliveryNote); });
}

// Both parameters are set even when the document has no depot or the depot is gone; they are then
// empty texts, so no value of an earlier document can remain in them.
void depotAddressAndActivity(TDM& dm, ReportParameters& p)
{
    db::Query q(dm.TR_VORTA, QStringLiteral("select ADRESSE, ACTIVITE from MAGAZINS where ID_MAG = :ID"));
    q.bind(QStringLiteral("ID"), headerValue(dm, "ID_MAGAZIN"));
    q.open();
    // The values may be read only after a successful next, so its result is kept for both lines
    // below.
    const bool found = q.next();
    p.insert(QStringLiteral("adresse"), found ? q.value(0).toString() : QString());
    p.insert(QStringLiteral("activite"), found ? q.value(1).toString() : QString());
}

void mainDepotActivity(TDM& dm, ReportParameters& p)
{
    // The company's main depot is the one whose INITIAL is "O", exactly.
    p.insert(QStringLiteral("activie"),
             firstValue(dm, QStringLiteral(
                                "select first 1 ACTIVITE from MAGAZINS where INITIAL = 'O' order by ID_MAG"))
                 .toString());
}

void deliveryMentionOfDocument(TDM& dm, ReportParameters& p)
{
    p.insert(QStringLiteral("BLN"), deliveryMention(headerValue(dm, "NUM_PIECE").toString(),
                                                    headerValue(dm, "DATE_PIECE").toDate()));
}

// A document without a payment mode matches no row and yields an empty text, which
// layoutByPaymentMode answers with FACT_M6.
QString paymentLabel(TDM& dm)
{
    return firstValue(dm, QStringLiteral("select LIBELLE from REGLEMENTS where ID_REGLEMENT = :ID"),
                      headerValue(dm, "ID_REGLEMENT"))
        .toString();
}

// "Model 06" and "Model 06.1": the layout by the invoice's payment mode.
PrintCommand byPaymentMode(const QString& termLayout)
{
    PrintCommand c = plain(QStringLiteral("FACT_M6"));
    // Names what chooseLayout may return beside the main layout. The two must be kept in step when
    // a layout is added to the choice.
    c.otherLayouts = {termLayout};
    c.chooseLayout = [termLayout](TDM& dm) { return layoutByPaymentMode(paymentLabel(dm), termLayout); };
    return c;
}

// "Model 03": without discount columns when the invoice has no discount.
PrintCommand byDiscount()
{
    PrintCommand c = plain(QStringLiteral("FACT_M3"));
    c.otherLayouts = {QStringLiteral("FACT_M3_SREM")};
    c.chooseLayout = [](TDM& dm) {
        // The test is for zero and not for a positive amount: 0.00 gives FACT_M3_SREM, while
        // 150.00 and -150.00 both give FACT_M3.
        return moneyFromVariant(headerValue(dm, "REMISE")).isZero() ? QStringLiteral("FACT_M3_SREM")
                                                                    : QStringLiteral("FACT_M3");
    };
    return c;
}

// The letterhead takes the place of the header-size step, so the two flags are changed together.
PrintCommand letterhead(PrintCommand c)
{
    c.headerSize = false;
    c.letterhead = true;
    return c;
}

// The flags tell the run to leave the lines or the footer open; they do not affect layout or
// parameters. Commands that skip this helper keep the defaults.
PrintCommand keeping(PrintCommand c, bool lines, bool footer)
{
    c.keepLines = lines;
    c.keepFooter = footer;
    return c;
}

// ---- model 00 and the invoices without logo

Entries withoutLogo(D d)
{
    // Captions hold accented letters and are read as UTF-8. Layout and handler names are plain
    // ASCII, for which Latin-1 is enough.
    const auto sl = [d](const char* caption, const char* layout, const char* handler) {
        return item(QString::fromUtf8(caption), d, plain(QString::fromLatin1(layout)),
                    QString::fromLatin1(handler));
    };
    if (d == D::Preview)
        return {sl("Model sans logo 00", "FACT_SL_00", "Modelsanslogo012Click"),
                sl("Model sans logo 01", "FACT_SL_01", "Modelsanslogo1Click"),
                sl("Model sans logo 02", "FACT_SL_02", "Modelsanslogo021Click"),
                sl("Model sans logo 03 Avec N+ D10", "FACT_SL_03", "Modelsanslogo031Click"),
                sl("Model sans logo 04 sans activité client", "FACT_SL_04",
                   "Modelsanslogo04sansactivitclient1Click"),
                line(),
                sl("Model sans logo 05 Avec N+ D10", "FACT_SL_05", "Modelsanslogo03AvecND102Click"),
                sl("Model  05 Avec N+ D10 avec Franchise", "FACT_SL_05_FRANCHISE",
                   "Modelsanslogo05AvecND106Click"),
                sl("Model sans logo 05 Sans N+ D10", "FACT_SL_05_S", "Modelsanslogo05sansND101Click"),
                sl("Model 05 Sans N+ D10 avec Franchise", "FACT_SL_05_S_FRANCHISE",
                   "Model05SansND10avecFranchise1Click"),
                line(),
                sl("Model sans logo 06 Avec N+ D10", "FACT_SL_06", "Modelsanslogo06AvecND101Click")};
    // The preview has returned above, so "not printer" means PDF from here on.
    const bool printer = d == D::Printer;
    // Handler names do not follow the models: the printer's "Modelsanslogo011Click" belongs to
    // FACT_SL_02. Go by the layout argument when changing an entry.
    return {
        sl("Model sans logo 01", "FACT_SL_01", printer ? "Modelsanslogo2Click" : "Modelsanslogo3Click"),
        sl("Model sans logo 02", "FACT_SL_02", printer ? "Modelsanslogo011Click" : "Modelsanslogo022Click"),
        sl(printer ? "Model sans logo 03 avec N° D10" : "Model sans logo  03 avec N° D10", "FACT_SL_03",
           printer ? "Modelsanslogo02avecND101Click" : "Modelsanslogo03avecND101Click"),
        sl("Model sans logo 04 sans activité client", "FACT_SL_04",
           printer ? "Modelsanslogo04sansactivitclient2Click" : "Modelsanslogo04sansactivitclient3Click"),
        sl("Model sans logo 05 Avec N+ D10", "FACT_SL_05",
           printer ? "Modelsanslogo05AvecND101Click" : "Modelsanslogo05AvecND102Click"),
        sl("Model sans logo 05 sans N+ D10", "FACT_SL_05_S",
           printer ? "Modelsanslogo05AvecND103Click" : "Modelsanslogo05AvecND104Click"),
        sl("Model sans logo 06 Avec N+ D10", "FACT_SL_06",
           printer ? "Modelsanslogo06AvecND102Click" : "Modelsanslogo05AvecND105Click")};
}

} // namespace

// The preview groups the customised and contract invoices in a submenu and adds the preprinted
// one. Printer and PDF have neither the contract nor the preprinted entries, but hold the
// franchise invoice, which for the preview comes from franchiseInvoicePreview.
PrintMenuEntry model00Group(D d)
{
    const QString perso = QString::fromUtf8("Model Personnelisé");
    const QString logoEntete = QStringLiteral("Model Logo Entete");
    const QString papier = QString::fromUtf8("Model Papier entête");
    const QString multi = QStringLiteral("Muti taux Tva");
    if (d == D::Preview)
        return group(
            QStringLiteral("Model 00"),
            {group(QString::fromUtf8("Models personnalisés"),
                   {item(perso, d, plain(QStringLiteral("FACT_PERSO")),
                         QStringLiteral("ModelPersonnelis1Click")),
                    item(QStringLiteral("Facture avec contrat"), d, plain(QStringLiteral("FACT_CONTRAT")),
                         QStringLiteral("Factureaveccontrat1Click")),
                    item(QStringLiteral("Facture Contrat de Transport"), d,
                         plain(QStringLiteral("FACT_CONTRAT_TRANSPORT")),
                         QStringLiteral("FactureaveccontratTransport1Click"))}),
             group(QStringLiteral("Model Sans Logo"), withoutLogo(d)),
             item(logoEntete, d, withoutHeaderSize(QStringLiteral("FACT_LOGO_ENTETE")),
                  QStringLiteral("ModelLogoEntete1Click")),
             item(papier, d, letterhead(plain(QStringLiteral("FACT_ENTETE"))),
                  QStringLiteral("ModelPapierentte1Click")),
             // The preview of the multi-rate invoice keeps the header-size step and loads no letterhead.
             item(multi, d, plain(QStringLiteral("FACT_VENTE")), QStringLiteral("MutitauxTva1Click")),
             item(QString::fromUtf8("Préimprimée"), d, lettreOnly(QStringLiteral("preimprime")),
                  QStringLiteral("Primprime1Click")),
             item(QStringLiteral("I.F.U."), d, plain(QStringLiteral("IFU")), QStringLiteral("IFU1Click"))});
    const bool printer = d == D::Printer;
    // Picks the handler for the destination, the first name for the printer and the second for the
    // PDF. The layouts in the list below are the same for both.
    const auto h = [printer](const char* p, const char* f) { return QString::fromLatin1(printer ? p : f); };
    // Here the multi-rate invoice does use the letterhead, unlike its preview above, and the
    // franchise invoice goes without the depot's address and activity.
    return group(QStringLiteral("Model 00"),
                 {item(perso, d, plain(QStringLiteral("FACT_PERSO")),
                       h("ModelPersonnelis2Click", "ModelPersonnelis3Click")),
                  item(QStringLiteral("Facture avec franchise"), d, plain(QStringLiteral("FACT_FRANCHISE")),
                       h("Factureavecfranchise2Click", "Factureavecfranchise3Click")),
                  group(QStringLiteral("Models sans logo"), withoutLogo(d)),
                  item(logoEntete, d, withoutHeaderSize(QStringLiteral("FACT_LOGO_ENTETE")),
                       h("ModelLogoEntete2Click", "ModelLogoEntete3Click")),
                  item(papier, d, letterhead(plain(QStringLiteral("FACT_ENTETE"))),
                       h("ModelPapierentte2Click", "ModelPapierentte3Click")),
                  item(multi, d, letterhead(plain(QStringLiteral("FACT_VENTE"))),
                       h("MutitauxTva2Click", "MutitauxTva3Click")),
                  item(QStringLiteral("IFU"), d, plain(QStringLiteral("IFU")), h("ifu2Click", "IFU3Click"))});
}

// A separate entry and not part of model00Group, which lists this invoice for the printer and the
// PDF. The destination is therefore fixed and there is no parameter for it.
PrintMenuEntry franchiseInvoicePreview()
{
    // The preview alone passes the depot's address and activity, between "NUM" and "LETTRE".
    return item(QStringLiteral("Facture avec franchise"), D::Preview,
                adding(plain(QStringLiteral("FACT_FRANCHISE")), depotAddressAndActivity),
                QStringLiteral("Factureavecfranchise1Click"));
}

// ---- model 02 and its franchise invoices

PrintMenuEntry model02Group(D d)
{
    const PrintCommand byRateMulti = adding(plain(QStringLiteral("Fact_m2_franchise_taux_tva")), franchise);
    // This layout goes with the "une pages" captions, although its name does not show it; the
    // "multipages" captions use the one above.
    const PrintCommand byRateOne = adding(plain(QStringLiteral("fact_franc_m_page")), franchise);
    const QString detailed = QString::fromUtf8("Désignation détaillée");
    if (d == D::Preview) {
        const auto m = [d](const char* caption, const char* layout, const char* handler) {
            return item(QString::fromUtf8(caption), d, plain(QString::fromLatin1(layout)),
                        QString::fromLatin1(handler));
        };
        return group(
            QStringLiteral("Model 02"),
            {m("Model 02", "FACT_M2", "Model021Click"), m("Model 02 TIN", "FACT_M2_TIN", "Model02TIN1Click"),
             line(),
             item(QStringLiteral("Fact_m2_franchise_taux_tva une pages"), d, byRateOne,
                  QStringLiteral("Factm2franchisetauxtvaUnepage1Click")),
             item(QStringLiteral("Fact_m2_franchise_taux_tva multipages"), d, byRateMulti,
                  QStringLiteral("Model02FranchiseTVAdtaille1Click")),
             m("Model 02 Listing", "FACT_M2_L", "Model02Listing1Click"),
             m("Model 02 listing bis", "FACT_L2_B", "Model02listingbis1Click"),
             group(detailed,
                   {m("Désignation détaillée  01", "FACT_FULL_DESIGNATION", "Dsignationdtaille1Click"),
                    m("Désignation détaillée  02", "FULL_DESIGNATION2", "Dsignationdtaille021Click")}),
             line(), m("Model 02 Destination", "FACT_M2_R", "Model03Destination1Click"), line(),
             m("Model 02 Banque", "FACT_M2_BANQUE", "Model02Banque1Click"),
             m("Model 02 Contrat", "FACT_M2_CONTRAT", "Model02Contrat1Click"), line(),
             m("Model 02 par cartons", "FACT_M2_CARTON", "mO2Click"),
             m("Model 02 avec Objet", "FACT_M2_OBJET", "Model02avecObjet1Click")});
    }
    const bool printer = d == D::Printer;
    const auto h = [printer](const char* p, const char* f) { return QString::fromLatin1(printer ? p : f); };
    // The captions of the two rate invoices differ by destination: the printer shows
    // "Fact_m2_franchise_taux_tva une pages", the PDF "Model 02 franchise_taux_tva une pages". The
    // layouts behind them do not change.
    const QString prefix = printer ? QStringLiteral("Fact_m2_") : QStringLiteral("Model 02 ");
    return group(QStringLiteral("Model 02"),
                 {item(QStringLiteral("Model 02"), d, plain(QStringLiteral("FACT_M2")),
                       h("Model022Click", "Model015Click")),
                  item(QStringLiteral("Model 02 Franchise"), d,
                       adding(plain(QStringLiteral("Fact_m2_franchise")), franchise),
                       h("Model02Franchise2Click", "Model02Franchise1Click")),
                  item(prefix + QStringLiteral("franchise_taux_tva une pages"), d, byRateOne,
                       h("Factm2franchisetauxtvaunepages1Click", "Factm2franchisetauxtvaunepages2Click")),
                  item(prefix + QStringLiteral("franchise_taux_tva multipages"), d, byRateMulti,
                       h("Factm2franchisetauxtvamultipages1Click", "Factm2franchisetauxtvamultipages2Click")),
                  item(QStringLiteral("Model 02 Listing"), d, plain(QStringLiteral("FACT_M2_L")),
                       h("Model02Listing2Click", "Model016Click")),
                  item(QStringLiteral("Model 02 listing bis"), d, plain(QStringLiteral("FACT_L2_B")),
                       h("Model02listingbis2Click", "Model02listingbis3Click")),
                  group(detailed, {item(QString::fromUtf8("Désignation détaillée 01"), d,
                                        plain(QStringLiteral("FACT_FULL_DESIGNATION")),
                                        h("Dsignationdtaille3Click", "Dsignationdtaille4Click")),
                                   item(QString::fromUtf8("Désignation détaillée 02"), d,
                                        plain(QStringLiteral("FULL_DESIGNATION2")),
                                        h("Dsignationdtaille022Click", "Dsignationdtaille023Click"))})});
}

// ---- model 03 and the QR-code invoice

PrintMenuEntry model03Group(D d)
{
    // The delivery mention is passed as "BLN" in this layout, and "NUM" stays off because
    // lettreOnly cleared it.
    PrintCommand siege =
        adding(lettreOnly(QStringLiteral("fact_entete_pied_page")), deliveryMentionOfDocument);
    // lettreOnly also turned the header-size step off, and this layout needs it, so it is set
    // again. The line must stay after the lettreOnly call.
    siege.headerSize = true;
    if (d == D::Preview) {
        PrintCommand qr = plain(QStringLiteral("FACT_M3_S_T_R"));
        // The flag is set on this command alone, and the entry exists in the preview but not for
        // printer or PDF.
        qr.qrCode = true;
        const auto m = [d](const char* caption, const char* layout, const char* handler) {
            return item(QString::fromUtf8(caption), d, plain(QString::fromLatin1(layout)),
                        QString::fromLatin1(handler));
        };
        return group(
            QStringLiteral("Model 03"),
            {item(QStringLiteral("Model 03"), d, byDiscount(), QStringLiteral("Model031Click")),
             m("Model 03 Listing", "FACT_M3_L", "Model03Listing1Click"),
             m("Model 03 Retenue Garantie", "FACT_M3_L_R", "Model03Retenue1Click"),
             item(QStringLiteral("Model 03 QRCode"), d, qr, QStringLiteral("Model03QRCode1Click")),
             m("Model 03 NIN", "FACT_M3_NIN", "Model03NIN1Click"), line(),
             m("Model 03 Destination", "FACT_M3_R", "Model03Clientdestination1Click"), line(),
             item(QStringLiteral("Model Siege_Depot"), d, siege, QStringLiteral("Modelentetpied1Click")),
             line(), m("Model 03 par catons", "FACT_M3_CARTON", "Model03parcatons1Click"), line(),
             m("Model 03.1", "FACT_M3_CACHET", "Model0311Click"),
             m("Model 03 Sans Capital", "FACT_M3_SC", "Model03SansCapital1Click")});
    }
    const bool printer = d == D::Printer;
    const auto h = [printer](const char* p, const char* f) { return QString::fromLatin1(printer ? p : f); };
    // Takes the handler as a QString, unlike the preview's helper of the same name, because it
    // receives what h returns.
    const auto m = [d](const char* caption, const char* layout, const QString& handler) {
        return item(QString::fromUtf8(caption), d, plain(QString::fromLatin1(layout)), handler);
    };
    return group(QStringLiteral("Model 03"),
                 {item(QStringLiteral("Model 03"), d, byDiscount(), h("Model032Click", "Model033Click")),
                  m("Model 03 Listing", "FACT_M3_L", h("Model03Listing2Click", "Model02Listing3Click")),
                  m("Model 03 Retenue Garantie", "FACT_M3_L_R",
                    h("Model03RetenueGarantie1Click", "Model03RetenueGarantie2Click")),
                  m("Model 03 NIN", "FACT_M3_NIN", h("Model03NIN2Click", "Model03NIN3Click")), line(),
                  item(QStringLiteral("Model Siege_Depot"), d, siege,
                       h("ModelSiegeDepot1Click", "ModelSiegeDepot2Click")),
                  line(), m("Model 03.1", "FACT_M3_CACHET", h("Model0312Click", "Model0313Click"))});
}

// ---- model 04: the other charges' label on every command

PrintMenuEntry model04Group(D d)
{
    // Each entry made through this helper passes the label as "AUTRES_CHARGES_LIB". An entry built
    // with item directly, like the Siege_Depot one, has to add that step itself.
    const auto m = [d](const QString& caption, const char* layout, const char* handler) {
        return item(caption, d, adding(plain(QString::fromLatin1(layout)), otherCharges),
                    QString::fromLatin1(handler));
    };
    const QString sir = QString::fromUtf8("M 04 sans Infos. Régl.");
    // There is no default branch, so a compiler that checks switches over enums can point here
    // when a destination is added. The PDF leaves the switch and gets the return at the end, which
    // gives the function a result on each path.
    switch (d) {
    case D::Preview:
        // The Siege_Depot entry chains two steps: first the charges label, then the main depot's
        // activity.
        return group(
            QStringLiteral("Model 04"),
            {m(QStringLiteral("Model 04 (Autres taxes)"), "FACT_M4", "Model043Click"),
             m(QStringLiteral("Model 04.1 (Autres taxes)"), "FACT_M4_1", "Model041Autrestaxes1Click"),
             m(QStringLiteral("Model 04 Listing"), "FACT_M4_L", "Model04Listing1Click"),
             item(QStringLiteral("Model 04 Siege_Depot"), d,
                  adding(adding(plain(QStringLiteral("fact_entete_pied_page_autre_taxe")), otherCharges),
                         mainDepotActivity),
                  QStringLiteral("ModelSiegeDepot3Click")),
             m(sir, "FACT_M4_SIR", "MM04sansInfosRgl1Click"),
             m(QStringLiteral("Model 04 (Autres taxes) NIS"), "FACT_M4_NIS", "Model04AutrestaxesNIS1Click")});
    case D::Printer:
        return group(QStringLiteral("Model 04"),
                     {m(QStringLiteral("Model 04"), "FACT_M4", "Model041Click"),
                      m(QStringLiteral("Model 04 Listing"), "FACT_M4_L", "Model04Listing2Click"),
                      m(sir, "FACT_M4_SIR", "M04sansInfosRgl1Click")});
    case D::Pdf:
        break;
    }
    // The PDF has the two basic layouts; FACT_M4_SIR is offered for preview and printer.
    return group(QStringLiteral("Model 04"),
                 {m(QStringLiteral("Model 04"), "FACT_M4", "Model042Click"),
                  m(QStringLiteral("Model 04 Listing"), "FACT_M4_L", "Model03Listing3Click")});
}

// ---- models 05 to 07

QList<PrintMenuEntry> models05To07(D d)
{
    const PrintCommand m5 = plain(QStringLiteral("FACT_M5"));
    const PrintCommand m6 = plain(QStringLiteral("FACT_M6"));
    const PrintCommand m7 = plain(QStringLiteral("FACT_M7"));
    switch (d) {
    case D::Preview: {
        // The previews of 06 and 07 read the invoice's payment mode; "Multi pages" leaves the lines
        // open for the list's lines pane, "Sans Capital" and 07 the lines and the VAT footer.
        PrintCommand mp = keeping(plain(QStringLiteral("FACT_M6_MP")), true, false);
        // Lines are kept and the footer is not, in contrast to the "Sans Capital" entry and model
        // 07, which keep both.
        return {
            group(QStringLiteral("Model 05"),
                  {item(QStringLiteral("Model 05"), d, m5, QStringLiteral("Model034Click")),
                   item(QStringLiteral("Model 05 ADRESSE SIEGE SOCIAL"), d,
                        plain(QStringLiteral("FACT_M5_DEPOT")),
                        QStringLiteral("Model05ADRESSESIEGESOCIAL1Click")),
                   item(QStringLiteral("Model 05 autres taxes"), d,
                        adding(plain(QStringLiteral("FACT_05_AUTRES_TAXES")), otherChargesAsAutres),
                        QStringLiteral("Model05autrestaxes1Click"))}),
            group(QStringLiteral("Model 06"),
                  {item(QStringLiteral("Model 06"), d, byPaymentMode(QStringLiteral("FACT_M6BIS")),
                        QStringLiteral("Model061Click")),
                   item(QStringLiteral("Model 06 Multi pages"), d, mp,
                        QStringLiteral("Model06Multipages1Click")),
                   item(QStringLiteral("Model 06.1"), d, byPaymentMode(QStringLiteral("FACT_M62")),
                        QStringLiteral("Model0611Click")),
                   item(QStringLiteral("Model M06 bis"), d, plain(QStringLiteral("FACT_M6BIS")),
                        QStringLiteral("mo1Click")),
                   item(QStringLiteral("Model 06 Sans Capital"), d,
                        keeping(plain(QStringLiteral("FACT_M6_SC")), true, true),
                        QStringLiteral("Model06SansCapital1Click"))}),
            item(QStringLiteral("Model 07"), d, keeping(m7, true, true), QStringLiteral("mODEL071Click"))};
    }
    case D::Printer:
        // Printer and PDF use FACT_M6 whatever the payment mode; the choice through byPaymentMode
        // belongs to the preview. They also set none of the keep flags.
        return {item(QStringLiteral("Model 05"), d, m5, QStringLiteral("Model51Click")),
                group(QStringLiteral("Model 06"),
                      {item(QStringLiteral("Model 6"), d, m6, QStringLiteral("Model61Click"))}),
                item(QStringLiteral("Model 07"), d, m7, QStringLiteral("Model073Click"))};
    case D::Pdf:
        break;
    }
    return {item(QStringLiteral("Model 5"), d, m5, QStringLiteral("Model52Click")),
            item(QStringLiteral("Model 6"), d, m6, QStringLiteral("Model62Click"))};
}

// ---- models 08 and 09

PrintMenuEntry stationeryAndDiscountGroup(D d)
{
    // The number ends the handler names: "Factureprimprime" becomes "Factureprimprime2Click" for
    // the printer. The listing entry follows another count, n - 1, so the printer has
    // "Facturesansremise1Click" and the PDF "Facturesansremise2Click", while its preview has a
    // name of its own.
    const int n = d == D::Preview ? 1 : d == D::Printer ? 2 : 3;
    const auto h = [n](const char* stem) {
        return QString::fromLatin1(stem) + QString::number(n) + QStringLiteral("Click");
    };
    // The PDF menu has no model 07 from models05To07, so this group moves up one number there. The
    // two discount invoices pass "TITRE" in place of "NUM" in each destination.
    return group(d == D::Pdf ? QStringLiteral("Model 07") : QStringLiteral("Model 08"),
                 {item(QString::fromUtf8("Facture préimprimée"), d,
                       withoutHeaderSize(QStringLiteral("FACT_PRIMP")), h("Factureprimprime")),
                  item(QStringLiteral("Facture avec remise"), d,
                       titled(plain(QStringLiteral("FACT_VENTE_REMISE"))), h("Factureavecremise")),
                  item(QStringLiteral("Facture avec remise Listing"), d,
                       titled(plain(QStringLiteral("FACT_VENTE_REMISE_LISTING"))),
                       d == D::Preview ? QStringLiteral("Lafacture1Click")
                                       : QStringLiteral("Facturesansremise%1Click").arg(n - 1))});
}

PrintMenuEntry perfumeHalfPageQualityGroup(D d)
{
    const bool preview = d == D::Preview;
    // Same numbering as in stationeryAndDiscountGroup, with the perfume invoice again on n - 1
    // outside the preview: "Factureparfum1Click" for the printer and "Factureparfum2Click" for the
    // PDF.
    const int n = preview ? 1 : d == D::Printer ? 2 : 3;
    const auto h = [n](const char* stem) {
        return QString::fromLatin1(stem) + QString::number(n) + QStringLiteral("Click");
    };
    Entries entries{item(QStringLiteral("Facture parfum"), d, plain(QStringLiteral("FACT_PARFUM")),
                         preview ? QStringLiteral("Factureprfum1Click")
                                 : QStringLiteral("Factureparfum%1Click").arg(n - 1)),
                    // Only the preview of the half-page invoice titles it; the selections set "NUM".
                    item(QStringLiteral("Facture 1/2 P"), d,
                         preview ? titled(withoutHeaderSize(QStringLiteral("DEMI_FACT")))
                                 : withoutHeaderSize(QStringLiteral("DEMI_FACT")),
                         h("Facture12P")),
                    item(QStringLiteral("Facture qualite"), d, plain(QStringLiteral("FACT_QUALITE")),
                         h("Facturequalite"))};
    // The sheet that joins invoice and delivery note is not offered as PDF. Its preview passes
    // true to titled, so the title reads "B.L. N° : " and not "Facture N° : "; the printer keeps
    // "NUM".
    if (d != D::Pdf)
        entries << item(QStringLiteral("Facture + B.L.1/2"), d,
                        preview ? titled(withoutHeaderSize(QStringLiteral("DEMI_BL_FACT")), true)
                                : withoutHeaderSize(QStringLiteral("DEMI_BL_FACT")),
                        h("FactureBL12"));
    // One number lower for the PDF, in line with the group before it.
    return group(d == D::Pdf ? QStringLiteral("Model 08") : QStringLiteral("Model 09"), entries);
}

// ---- credit notes, cession invoices, customer returns

QList<PrintMenuEntry> ownDocumentEntries(int kind)
{
    const D p = D::Preview;
    switch (kind) {
    case 5:
        // Most of these pass "LETTRE" alone. The second credit note is the exception and keeps
        // "NUM" and the header-size step, and the one with other taxes adds the charges label to
        // "LETTRE".
        return {item(QStringLiteral("Facture d'avoir client 01"), p,
                     lettreOnly(QStringLiteral("FACT_AVOIR_CLIENT")), QStringLiteral("MenuItem16Click")),
                item(QStringLiteral("Facture d'avoir client 02"), p, plain(QStringLiteral("FACT_AV_C_2")),
                     QStringLiteral("N52Click")),
                item(QStringLiteral("Avoir  Avec Autres taxes"), p,
                     adding(lettreOnly(QStringLiteral("AVOIR_AUTRES_TAXES")), otherCharges),
                     QStringLiteral("Facturedavoirclient1Click")),
                item(QString::fromUtf8("Facture d'avoir entête"), p,
                     lettreOnly(QStringLiteral("AVOIR_ENTETE")), QStringLiteral("Facturedavoirentte1Click"))};
    case 6:
        return {item(QStringLiteral("Facture cession"), p, lettreOnly(QStringLiteral("FACT_cession")),
                     QStringLiteral("MenuItem13Click"))};
    case 7:
        return {item(QStringLiteral("Bon de retour client 01"), p,
                     lettreOnly(QStringLiteral("BON_RETOUR_CLIENT")), QStringLiteral("MenuItem24Click")),
                item(QStringLiteral("Bon de retour client 02"), p,
                     lettreOnly(QStringLiteral("BON_RETOUR_CLIENT_02")),
                     QStringLiteral("Bonderetourclient021Click"))};
    default:
        return {};
    }
}

// ---- parameters

QString documentTitle(const QVariant& cession, const QString& number, bool deliveryNote)
{
    // A null CESSION counts as 0, an ordinary sale. Number 125 then gives "Facture N° : 125", or
    // "B.L. N° : 125" for a delivery note.
    const int value = cession.isNull() ? 0 : cession.toInt();
    if (value == 0)
        return (deliveryNote ? QStringLiteral("B.L. N° : ") : QStringLiteral("Facture N° : ")) + number;
    // A cession invoice has one wording, so deliveryNote makes no difference here.
    if (value == 1)
        return QStringLiteral("Facture de cession N° : ") + number;
    // Other values have no wording; the empty text tells the title step to leave "TITRE" out.
    return {};
}

QString deliveryMention(const QString& number, const QDate& date)
{
    // Number 152 gives "BL N° 152 DU : " followed by the date. With an invalid date the text ends
    // after the colon and its blank, and the number still prints.
    return QStringLiteral("BL N° ") + number + QStringLiteral(" DU : ") +
           (date.isValid() ? formatDate(date) : QString());
}

QString franchiseText(const Money& franchise)
{
    // The sign is turned because the layouts show the franchise as a deduction. Rounding comes
    // before the zero test, so that the test sees what will be printed.
    Money shown = (-franchise).rounded(2);
    // An amount of 0.004 becomes -0.004 and rounds to zero; a fresh Money then replaces it, so the
    // text is that of a plain zero whatever calculation led to it.
    if (shown.isZero())
        shown = Money();
    return formatNumber(shown, QStringLiteral("#,0.00"));
}

QString layoutByPaymentMode(const QString& paymentLabel, const QString& termLayout)
{
    // The whole label is compared without regard to case: "A terme" takes termLayout, while "A
    // terme 30 jours" or an empty label takes FACT_M6. Nothing is trimmed, so a trailing blank
    // also prevents the match.
    return paymentLabel.toUpper() == QLatin1String("A TERME") ? termLayout : QStringLiteral("FACT_M6");
}

QString qrQuantity(double quantity)
{
    // Fifteen significant digits hide the noise of binary fractions, so 0.1 + 0.2 reads "0.3", and
    // this format writes no trailing zeros: 24 gives "24" and 12.5 gives "12.5".
    QString text = QString::number(quantity, 'g', 15);
    // Very small and very large values come out with an exponent: 0.00001 gives "1e-05". They are
    // written again in fixed form as "0.000010000000000" and then shortened to "0.00001".
    if (text.contains(QLatin1Char('e'))) {
        text = QString::number(quantity, 'f', 15);
        // The loop stops as soon as the point is gone, which protects the zeros of whole numbers:
        // 1e15 loses its decimals and the point but keeps its fifteen zeros.
        while (text.contains(QLatin1Char('.')) &&
               (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
            text.chop(1);
    }
    return text;
}

QString qrPrice(const Money& price)
{
    // Starts from four decimals and removes what adds nothing: 125.5000 becomes "125.5". For
    // 100.0000 the zeros and the point go, and the test for a point then keeps "100" from
    // shrinking to "1".
    QString text = price.toString(4);
    while (text.contains(QLatin1Char('.')) &&
           (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text;
}

// The items have no names, so their position is their meaning: six for the company, three for the
// customer, then designation, quantity and price for each line. An invoice with two lines has 9 +
// 6 = 15 items. Changing the order or dropping an item shifts those after it.
QString invoiceQrPayload(TDM& dm)
{
    QStringList items;
    const data::Dataset& company = dm.DOSSIERS();
    // Without an open company record six empty texts are added, so the customer's items stay in
    // seventh to ninth place.
    for (const char* f : {"DENOMINATION", "ACTIVITE", "ADRESSE", "MAIL", "TEL", "FAX"})
        items << (company.isActive() && company.recNo() >= 0 ? company.field(QLatin1String(f)).asString()
                                                             : QString());

    db::Query customer(
        dm.TR_VORTA,
        QStringLiteral("select DENOMINATION, ADRESSE1, ACTIVITE from CLIENTS where ID_CLIENT = :ID"));
    customer.bind(QStringLiteral("ID"), headerValue(dm, "ID_CLIENT"));
    customer.open();
    const bool found = customer.next();
    // The index follows the column order of the select above. A customer that is not found still
    // fills its three places with empty texts.
    for (int i = 0; i < 3; ++i)
        items << (found ? customer.value(i).toString() : QString());

    data::Dataset& lines = dm.SORTIES();
    // When the lines dataset is not open, the payload ends after the nine items of company and
    // customer.
    if (lines.isActive()) {
        // Loads the remaining rows first, so that recordCount covers the whole invoice and not
        // just the part fetched so far.
        lines.fetchAll();
        // The three fields are looked up by name once, before the loop, which then needs only
        // their indexes.
        const data::Field& designation = lines.field(QStringLiteral("DESIGNATION"));
        const data::Field& quantity = lines.field(QStringLiteral("QUANTITE"));
        const data::Field& price = lines.field(QStringLiteral("PRIX_UNITAIRE"));
        // Values are read by row number, so the loop does not have to move the dataset's current
        // row.
        for (int row = 0; row < lines.recordCount(); ++row) {
            items << lines.valueAt(row, designation.index()).toString();
            items << qrQuantity(lines.valueAt(row, quantity.index()).toDouble());
            items << qrPrice(moneyFromVariant(lines.valueAt(row, price.index())));
        }
    }
    QString payload;
    // Each item is followed by the separator, the last one too, so a line reads like
    // "Ciment|24|850|" and empty items show as two separators in a row. as_const keeps the loop
    // from detaching the list.
    for (const QString& i : std::as_const(items))
        payload += i + QLatin1Char('|');
    return payload;
}

// Looks for the company's "fond1.jpg" under the archive folder and hands it to the layout's
// picture "fond".
void setLetterhead(report::ReportRunner& runner, TDM& dm, const QString& archiveFolder)
{
    const QString file =
        report::companyPictureFile(archiveFolder, documents::companyCode(dm), QStringLiteral("fond1.jpg"));
    // Without a file the picture is not touched and the print goes on with the layout as it is.
    if (!file.isEmpty())
        runner.setPicture(QStringLiteral("fond"), file);
}

} // namespace vorta::sales
