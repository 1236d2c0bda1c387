/*
 * Runs the sales list for one kind of document on top of DocumentList. Filters become lines of
 * text put in slots of the header query; the lines listing is a second query, which follows the
 * period only while it is shown. Adding or changing builds an EntryRequest and hands the base a
 * callback that shows the screen, while the overridden hooks open the reference and article lists,
 * fill the header and close the lists again. The pick list chosen for a change is remembered
 * between opening and closing. Only the delivery-note mention commits by itself here.
 */
#include "sales/sales_list.h"

#include "core/dm/dataset_export.h"
#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/procedures/balances.h"
#include "core/procedures/numbering.h"
#include "sales/sales_common.h"
#include "sales/sales_kind.h"
#include "sales/sales_schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace vorta::sales {

using data::Dataset;
using detail::currentValue;
using namespace list_texts;

namespace {

const QString kListing = QStringLiteral("LISTE_SORTIES");

// One row per line of the period's documents of a kind. The lines are wrapped in a derived table
// named like the header table, so that the grid filter's unqualified column names are never
// ambiguous and the filter line keeps its design text.
Dataset& listingDataset(TDM& dm)
{
    // The dataset is created once per data module and found by name afterwards, so every SalesList
    // on the same module shares it, with its filter and parameters.
    if (Dataset* d = dm.findDataset(kListing))
        return *d;
    // The header totals repeat on every line of a document, so adding up those columns over the
    // rows counts a document once per line. The inner join leaves out documents without lines; the
    // left join keeps lines whose article is not found. With TOTAL_HT 1000 and MONTANT_TR 100,
    // TOTAL is 1100 and TTC 1190 + 119 = 1309.
    const QStringList lines{
        "select * from (",
        "select ENTETE_SORTIES.ID_REGLEMENT, ENTETE_SORTIES.NUM_PIECE, ENTETE_SORTIES.DATE_PIECE,",
        "ENTETE_SORTIES.DENOMINATION, ENTETE_SORTIES.MATRICULE,",
        "SORTIES.DESIGNATION, ARTICLES.REF, SORTIES.QUANTITE, SORTIES.PRIX_UNITAIRE,",
        "ENTETE_SORTIES.TOTAL_HT,", "coalesce(ENTETE_SORTIES.MONTANT_TR, 0) as MONTANT_TR,",
        "ENTETE_SORTIES.TOTAL_HT + coalesce(ENTETE_SORTIES.MONTANT_TR, 0) as TOTAL,",
        // The listing shows a fixed 19 % over the whole document and its transport.
        "ENTETE_SORTIES.TOTAL_HT * 1.19 + coalesce(ENTETE_SORTIES.MONTANT_TR, 0) * 1.19 as TTC,",
        "ENTETE_SORTIES.ID_ENT_SORT", "from ENTETE_SORTIES",
        "join SORTIES on SORTIES.ID_ENTETE = ENTETE_SORTIES.ID_ENT_SORT",
        "left join ARTICLES on ARTICLES.ID_ART = SORTIES.ID_ARTICLE",
        "where ENTETE_SORTIES.NATURE_SORTIE = :NATURE_SORTIE",
        "and ENTETE_SORTIES.DATE_PIECE between :d1 and :d2", "", "", "", ") ENTETE_SORTIES", "where 1 = 1",
        kNoListingFilter, "order by ENTETE_SORTIES.NUM_PIECE"};
    // Guards the slot index below: adding or removing a line of the text moves the filter line.
    Q_ASSERT(lines.size() == 21);
    Dataset& d = dm.addDataset(kListing, TDM::On::Company, lines);
    d.declareSlot(QString::fromLatin1(select_slots::kGridFilter), 19);
    d.defineField("ID_REGLEMENT").setDisplayLabel("M. REGLEMENT");
    d.defineField("NUM_PIECE").setDisplayLabel("N° BONS");
    d.defineField("DENOMINATION").setDisplayLabel("CLIENTS");
    d.defineField("QUANTITE").setDisplayLabel("QTE");
    d.defineField("PRIX_UNITAIRE").setDisplayLabel("P.U.");
    d.defineField("MONTANT_TR").setDisplayLabel("TRANSPORT");
    d.defineField("ID_ENT_SORT").setVisible(false);
    return d;
}

// Each choice yields a complete condition, "all" included, so the slot always holds a valid line
// of the query. The cession choice tests CESSION and leaves F_POSE free.
QString saleTypeLine(SaleType type)
{
    switch (type) {
    case SaleType::All:
        break;
    case SaleType::ResaleAndProduction:
        return QStringLiteral("AND F_POSE = '0'");
    case SaleType::SupplyAndFit:
        return QStringLiteral("AND F_POSE = '1'");
    case SaleType::Cession:
        return QStringLiteral("AND CESSION = '1'");
    }
    return QStringLiteral("AND F_POSE IS NOT NULL");
}

// Works as saleTypeLine does, on REFACTION: '1' is wholesale, '0' retail, and "all" takes any
// value that is not null.
QString tradeLine(Trade trade)
{
    switch (trade) {
    case Trade::All:
        break;
    case Trade::Wholesale:
        return QStringLiteral("AND REFACTION = '1'");
    case Trade::Retail:
        return QStringLiteral("AND REFACTION = '0'");
    }
    return QStringLiteral("and REFACTION is not null");
}

using documents::reopenWith;

} // namespace

// The base is built first, from `login` and `options` while they are still whole; they are moved
// into the members only after that. A null schema falls back to salesSchema().
SalesList::SalesList(TDM& dm, UserInteraction& ui, const Clock& clock, SalesLogin login,
                     SalesListOptions options)
    : DocumentList(dm, ui, clock, options.schema ? *options.schema : salesSchema(), options.kind,
                   {login.userId, login.verouiller}),
      m_login(std::move(login)), m_options(std::move(options))
{
    if (m_options.programDir.isEmpty())
        m_options.programDir = QCoreApplication::applicationDirPath();
    listingDataset(m_dm);
}

Dataset& SalesList::linesListing() const
{
    return listingDataset(m_dm);
}

void SalesList::reset()
{
    // The two lines are written straight to the dataset, not through setSaleType and setTrade,
    // which go through the list's own setSlot.
    Dataset& h = documents();
    h.setSlot(QString::fromLatin1(select_slots::kSaleType), saleTypeLine(SaleType::All));
    h.setSlot(QString::fromLatin1(select_slots::kTrade), tradeLine(Trade::All));
    clearGridFilter();
}

// ------------------------------------------------------------------ period and filters

void SalesList::reopenListing()
{
    // Closed first so that the new parameters and any changed filter line take effect when the
    // query is opened again.
    Dataset& l = linesListing();
    l.close();
    l.setParam(QStringLiteral("d1"), from());
    l.setParam(QStringLiteral("d2"), to());
    l.setParam(QStringLiteral("NATURE_SORTIE"), kind());
    l.open();
}

void SalesList::setPeriod(const QDate& from, const QDate& to)
{
    // The base goes first because reopenListing reads the dates back through from() and to(). A
    // hidden listing is left alone: showLinesListing reopens it on the current period.
    DocumentList::setPeriod(from, to);
    if (m_listing)
        reopenListing();
}

void SalesList::setSaleType(SaleType type)
{
    setSlot(QString::fromLatin1(select_slots::kSaleType), saleTypeLine(type));
}

void SalesList::setTrade(Trade trade)
{
    setSlot(QString::fromLatin1(select_slots::kTrade), tradeLine(trade));
}

void SalesList::setGridFilter(const std::vector<data::FilterCondition>& conditions)
{
    // The filter goes to the grid on view only: the documents through the base, or the listing
    // here. The values are checked before the slot is changed and the listing reopened.
    if (!m_listing) {
        DocumentList::setGridFilter(conditions);
        return;
    }
    checkFilterValues(linesListing(), conditions);
    linesListing().applyFilter(QString::fromLatin1(select_slots::kGridFilter), conditions);
    reopenListing();
}

// ------------------------------------------------------------------ add, modify

QString SalesList::salesConditions() const
{
    // A missing or unreadable file gives an empty text, which prepareNewDocument takes as "no
    // conditions" and leaves OBS alone.
    QFile file(QDir(m_options.programDir).filePath(QString::fromLatin1(kConditionsFile)));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Written on the workstations with their own code page as often as in UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The assignment runs the decoding, so the error flag can only be asked after it. A lone byte
    // E9 followed by a plain letter is not valid UTF-8; the whole file is then read again as
    // Latin-1, where that byte is "é".
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    // Counts UTF-16 units, not bytes; anything after the first 254 is dropped.
    return text.left(254);
}

namespace {

// What the entry screen shows for a kind, when it is being added or changed.
EntryRequest requestFor(const SalesKind& k, bool inserted)
{
    // A counter sale shows the difference: added, it gets "Edition Vente au comptoire" and "N°
    // B.L."; changed, both texts are empty. A delivery note keeps "N° B.L." either way.
    EntryRequest r;
    r.kind = k.nature;
    r.inserted = inserted;
    r.title = inserted ? k.addTitle : k.modifyTitle;
    // A counter sale being changed keeps the screen's own captions.
    r.numberLabel = (inserted || k.nature != 3) ? k.numberLabel : QString();
    r.costColumnShown = k.costColumnShown;
    return r;
}

// Opened by openForEntry for both adding and changing. closeAfterEntry and finishChange close the
// tax codes and the communes but not MAGAZINS and REGLEMENTS.
const char* const kEntryReferences[] = {"MAGAZINS", "CODE_TVA", "CODE_TAP", "COMMUNES", "REGLEMENTS"};
// Looked up with findDataset when opened, so a data module without one of them is accepted.
const char* const kTransportLists[] = {"DESTINATION", "CAMIONS", "FOURNISSEURS"};

} // namespace

// The callback holds `r` by reference, so it must run before this call returns and must not be
// stored.
void SalesList::add(const EntryScreen& showEntry)
{
    EntryRequest r = requestFor(salesKind(kind()), true);
    r.lotList = m_options.lotList;
    r.schema = m_options.schema;
    DocumentList::add([&] { showEntry(r); });
}

bool SalesList::modify(const EntryScreen& showEntry)
{
    EntryRequest r = requestFor(salesKind(kind()), false);
    r.lotList = m_options.lotList;
    r.schema = m_options.schema;
    return DocumentList::modify([&] { showEntry(r); });
}

// Adding only opens the reference lists, since depot and date are not settled yet. Changing also
// closes the lines and opens the pick list on the stored header, so the header must already be on
// the document.
void SalesList::openForEntry(bool adding)
{
    Dataset& h = documents();
    Dataset& s = lines();
    if (adding) {
        for (const char* name : kEntryReferences)
            detail::opened(m_dm.ds(QLatin1String(name)));
        s.defineField(QStringLiteral("QUANTITE")).setDisplayFormat(QString());
        return;
    }
    s.defineField(QStringLiteral("QUANTITE")).setDisplayFormat(QString());
    for (const char* name : kEntryReferences)
        detail::opened(m_dm.ds(QLatin1String(name)));
    s.close();
    // A lot list wins over the company's costing mode; next comes the per-reference list, if its
    // module was given and the mode is on. Null means the central list, which closeAfterEntry
    // closes by name.
    m_batches = m_options.lotList ? m_options.lotList
                : m_options.entryReference && entryReferenceMode(m_dm)
                    ? &m_options.entryReference->ds(QStringLiteral("PRODUIT_A_VENDRE"))
                    : nullptr;
    // A credit note opens no pick list here; the other kinds do.
    if (kind() != 5) {
        Dataset& articles = m_batches ? *m_batches : m_dm.ds(QStringLiteral("PRODUIT_A_VENDRE"));
        articles.close();
        articles.setParam(QStringLiteral("ID_MAGAZIN"), h.field(QStringLiteral("ID_MAGAZIN")).value());
        articles.setParam(QStringLiteral("D"), h.field(QStringLiteral("DATE_PIECE")).value());
        // The per-reference and lot lists name the document parameter ID_ENTET, the central list
        // ID_ENTETE. A list used as `m_batches` must therefore have the first spelling.
        articles.setParam(m_batches ? QStringLiteral("ID_ENTET") : QStringLiteral("ID_ENTETE"),
                          h.field(QStringLiteral("ID_ENT_SORT")).value());
        articles.open();
    }
}

// Fills the header row the base has appended; nothing is posted here. The row must already carry
// its ID_ENT_SORT, which the footer and the lines are reopened on.
void SalesList::prepareNewDocument(Dataset& h)
{
    db::Transaction& tr = m_dm.TR_VORTA;
    const SalesKind& k = salesKind(kind());
    Dataset& s = lines();
    const QDate yearStart = detail::fiscalYearStart(m_dm), yearEnd = detail::fiscalYearEnd(m_dm);
    // No customer yet: the balance is read for the customer id 0.
    if (yearStart.isValid() && yearEnd.isValid())
        h.field(QStringLiteral("SOLDE_ANT")).set(procedures::customerBalance(tr, 0, yearStart, yearEnd));
    h.field(QStringLiteral("DATE_PIECE")).setValue(documents::firstDate(m_dm, m_clock, schema(), kind()));
    h.field(QStringLiteral("NATURE_SORTIE")).setValue(kind());
    // Reopening on the new id takes the previous document's footer and lines off the screen's
    // datasets.
    const QVariant id = h.field(QStringLiteral("ID_ENT_SORT")).value();
    reopenWith(m_dm.ds(QStringLiteral("PIED_VENTE")), QStringLiteral("Entet"), id);
    reopenWith(s, QStringLiteral("ID"), id);
    for (const char* name : kTransportLists)
        if (Dataset* d = m_dm.findDataset(QLatin1String(name)))
            detail::opened(*d);

    Dataset& modes = m_dm.ds(QStringLiteral("REGLEMENTS"));
    h.field(QStringLiteral("ID_REGLEMENT")).setValue(currentValue(modes, QStringLiteral("ID_REGLEMENT")));
    Dataset& settings = detail::opened(m_dm.PARAMETRES());
    const QVariant depot = currentValue(settings, QStringLiteral("ID_DEFALUT_DEPOT"));
    Dataset& depots = m_dm.MAGAZINS();
    // The locate also moves the depots to the default one, the row whose identity is then copied
    // to the header. Without a default, or when it is not found, no identity is copied.
    if (!depot.isNull() && depots.locate(QStringLiteral("ID_MAG"), depot)) {
        h.field(QStringLiteral("ID_MAGAZIN")).setValue(depot);
        detail::copyDepotIdentity(h, depots);
    }
    h.field(QStringLiteral("ID_REGLEMENT")).setValue(currentValue(settings, QStringLiteral("ID_DEF_M_REGL")));
    h.field(QStringLiteral("ID_MAGAZIN")).setValue(depot);
    h.field(QStringLiteral("NUM_PIECE")).setValue(salesSchema().numbering.unnumbered);
    const QString conditions = salesConditions();
    if (!conditions.isEmpty())
        h.field(QStringLiteral("OBS")).setValue(conditions);
    // A new pick-up note neither takes stock nor adds to the receivable.
    if (k.stock == documents::StockMove::None && !k.addsToBalance)
        for (const char* flag : {"DESTOCKER", "AJOUTER_CREANCE", "CESSION"})
            h.field(QLatin1String(flag)).setValue(0);
    detail::opened(modes);
    h.field(QStringLiteral("REGLEE")).setValue(0);
}

// The stored header is left as it is; only its footer and the transport lists are opened.
void SalesList::prepareChange(Dataset&, const QVariant& id)
{
    reopenWith(m_dm.ds(QStringLiteral("PIED_VENTE")), QStringLiteral("Entet"), id);
    for (const char* name : kTransportLists)
        if (Dataset* d = m_dm.findDataset(QLatin1String(name)))
            detail::opened(*d);
}

// After adding, everything is closed in one go. After a change only the tax codes and the pick
// lists are closed; finishChange closes the communes and transport lists and opens the customers
// again.
void SalesList::closeAfterEntry(bool added)
{
    if (added) {
        for (const char* name : {"CODE_TVA", "CODE_TAP", "COMMUNES", "DESTINATION", "CAMIONS", "FOURNISSEURS",
                                 "PRODUIT_A_VENDRE", "PIED_VENTE"})
            if (Dataset* d = m_dm.findDataset(QLatin1String(name)))
                d->close();
        detail::opened(m_dm.CLIENTS());
        return;
    }
    for (const char* name : {"CODE_TVA", "CODE_TAP", "PRODUIT_A_VENDRE"})
        m_dm.ds(QLatin1String(name)).close();
    if (m_batches)
        m_batches->close();
    // Forgotten so that a later entry cannot close a list opened for an earlier document.
    m_batches = nullptr;
}

void SalesList::finishChange()
{
    for (const char* name : {"COMMUNES", "DESTINATION", "CAMIONS", "FOURNISSEURS"})
        if (Dataset* d = m_dm.findDataset(QLatin1String(name)))
            d->close();
    detail::opened(m_dm.CLIENTS());
}

// ------------------------------------------------------------------ delete, mention

void SalesList::deleteWith(db::Transaction& tr, const QVariant& id)
{
    // The document's settlement of the fiscal year goes with it.
    const QVariant settlement = db::selectValue(
        tr,
        QStringLiteral("SELECT FIRST 1 ID_REGL FROM REGL_TIERS WHERE TYPE_REGT = 1 AND ID_TIER >= 0 "
                       "AND DATE_REGT BETWEEN :D1 AND :D2 AND ID_ENTET_PIECE = :ID "
                       "ORDER BY DATE_REGT DESC, NUM_PIECE DESC"),
        {{QStringLiteral("D1"), detail::fiscalYearStart(m_dm)},
         {QStringLiteral("D2"), detail::fiscalYearEnd(m_dm)},
         {QStringLiteral("ID"), id}});
    // The query gives at most one id, the latest by date and then by number; null means no
    // settlement in the fiscal year. The deletion uses the caller's transaction, so it is kept or
    // undone with the document's.
    if (!settlement.isNull())
        db::executeSql(tr, QStringLiteral("DELETE FROM REGL_TIERS WHERE ID_REGL = :ID"),
                       {{QStringLiteral("ID"), settlement}});
}

// Never overwrites observations: a document that has any, or no current row, returns false
// unchanged. Number 00012 gives "BL N° : 00012 DU : " followed by the date as day/month/year.
bool SalesList::addDeliveryNoteMention()
{
    Dataset& h = documents();
    if (!detail::hasCurrentRow(h) || !h.field(QStringLiteral("OBS")).asString().isEmpty())
        return false;
    h.edit();
    h.field(QStringLiteral("OBS"))
        .setValue(QStringLiteral("BL N° : ") + h.field(QStringLiteral("NUM_PIECE")).asString() +
                  QStringLiteral(" DU : ") +
                  h.field(QStringLiteral("DATE_PIECE")).asDate().toString(QStringLiteral("dd/MM/yyyy")));
    h.post();
    // Commits whatever else is pending in this transaction as well, and keeps its context so that
    // open datasets can go on.
    m_dm.TR_VORTA.commitRetaining();
    return true;
}

// ------------------------------------------------------------------ listing, export, close

void SalesList::showLinesListing(bool shown)
{
    Dataset& l = linesListing();
    if (shown) {
        // The listing starts unfiltered each time it is shown; the filter on the documents is not
        // carried over. It is cleared before reopening so that the query runs only once, without
        // the old condition.
        l.applyFilter(QString::fromLatin1(select_slots::kGridFilter), {});
        reopenListing();
    } else {
        l.close();
    }
    m_listing = shown;
}

excel::ExportResult SalesList::exportToExcel(const QString& path, excel::DesktopOpener* opener)
{
    QString target = path;
    // Only a name without any suffix is completed: "ventes" becomes "ventes.xlsx", while
    // "ventes.v2" is kept as it is.
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".xlsx");
    Dataset& d = m_listing ? linesListing() : documents();
    return ExportQueryToExcel(d, target, nullptr, opener);
}

// The listing dataset outlives this object in the data module, so its filter is cleared for the
// next list to use it. Resetting the flag keeps a later setPeriod from opening the listing again.
void SalesList::close()
{
    DocumentList::close();
    Dataset& l = linesListing();
    l.applyFilter(QString::fromLatin1(select_slots::kGridFilter), {});
    l.close();
    m_listing = false;
}

} // namespace vorta::sales
