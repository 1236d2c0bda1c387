#include "sales/sales_list.h"

#include "core/dm/dataset_export.h"
#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "core/procedures/balances.h"
#include "core/procedures/numbering.h"
#include "sales/sales_common.h"
#include "sales/sales_kind.h"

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

// Numbered lines of the header query that the list replaces.
constexpr int kSaleTypeLine = 3;
constexpr int kTradeLine = 4;
constexpr int kGridFilterLine = 5;
// The listing's filter line.
constexpr int kListingFilterLine = 19;

const QString kListing = QStringLiteral("LISTE_SORTIES");

// One row per line of the period's documents of a kind. The lines are wrapped in a derived table
// named like the header table, so that the grid filter's unqualified column names are never
// ambiguous and the filter line keeps its design text.
Dataset& listingDataset(TDM& dm)
{
    if (Dataset* d = dm.findDataset(kListing))
        return *d;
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
    Q_ASSERT(lines.size() == 21);
    Dataset& d = dm.addDataset(kListing, TDM::On::Company, lines);
    d.defineField("ID_REGLEMENT").setDisplayLabel("M. REGLEMENT");
    d.defineField("NUM_PIECE").setDisplayLabel("N° BONS");
    d.defineField("DENOMINATION").setDisplayLabel("CLIENTS");
    d.defineField("QUANTITE").setDisplayLabel("QTE");
    d.defineField("PRIX_UNITAIRE").setDisplayLabel("P.U.");
    d.defineField("MONTANT_TR").setDisplayLabel("TRANSPORT");
    d.defineField("ID_ENT_SORT").setVisible(false);
    return d;
}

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

void reopenWith(Dataset& d, const QString& param, const QVariant& value)
{
    d.close();
    d.setParam(param, value);
    d.open();
}

} // namespace

SalesList::SalesList(TDM& dm, UserInteraction& ui, const Clock& clock, SalesLogin login,
                     SalesListOptions options)
    : m_dm(dm), m_ui(ui), m_clock(clock), m_login(std::move(login)), m_options(std::move(options))
{
    if (m_options.programDir.isEmpty())
        m_options.programDir = QCoreApplication::applicationDirPath();
    Dataset& h = documents();
    m_from = h.param(QStringLiteral("D1")).toDate();
    m_to = h.param(QStringLiteral("D2")).toDate();
    if (!m_from.isValid())
        m_from = detail::fiscalYearStart(m_dm);
    if (!m_to.isValid())
        m_to = detail::fiscalYearEnd(m_dm);
    listingDataset(m_dm);
}

Dataset& SalesList::documents() const
{
    return m_dm.ENTET_SORTIES();
}

Dataset& SalesList::linesListing() const
{
    return listingDataset(m_dm);
}

void SalesList::reset()
{
    Dataset& h = documents();
    h.setSqlLine(kSaleTypeLine, saleTypeLine(SaleType::All));
    h.setSqlLine(kTradeLine, tradeLine(Trade::All));
    h.applyFilter(kGridFilterLine, {});
    h.setSqlLine(kGridFilterLine, QString::fromLatin1(kNoGridFilter));
}

// ------------------------------------------------------------------ period and filters

void SalesList::reopenDocuments()
{
    Dataset& h = documents();
    h.setParam(QStringLiteral("NATURE_SORTIE"), m_options.kind);
    h.setParam(QStringLiteral("D1"), m_from);
    h.setParam(QStringLiteral("D2"), m_to);
    h.close();
    h.open();
    documentFocused();
}

void SalesList::reopenListing()
{
    Dataset& l = linesListing();
    l.close();
    l.setParam(QStringLiteral("d1"), m_from);
    l.setParam(QStringLiteral("d2"), m_to);
    l.setParam(QStringLiteral("NATURE_SORTIE"), m_options.kind);
    l.open();
}

void SalesList::setPeriod(const QDate& from, const QDate& to)
{
    m_from = from;
    m_to = to;
    reopenDocuments();
    if (m_listing)
        reopenListing();
}

void SalesList::setSaleType(SaleType type)
{
    documents().setSqlLine(kSaleTypeLine, saleTypeLine(type));
    reopenDocuments();
}

void SalesList::setTrade(Trade trade)
{
    documents().setSqlLine(kTradeLine, tradeLine(trade));
    reopenDocuments();
}

namespace {

// A value longer than its text column is refused by the server with a truncation error: it is
// refused here with the column's limit instead.
void checkFilterValues(const Dataset& d, const std::vector<data::FilterCondition>& conditions)
{
    for (const data::FilterCondition& c : conditions) {
        const data::Field* f = d.findField(c.field);
        if (!f || f->kind() != data::FieldKind::Text || f->size() <= 0 ||
            c.op == data::FilterCondition::IsNull || c.op == data::FilterCondition::NotNull)
            continue;
        if (c.value.toString().size() > f->size())
            throw data::ValidationError(
                QStringLiteral("Filtre trop long pour la colonne %1 : %2 caractères au plus.")
                    .arg(f->displayLabel())
                    .arg(f->size()));
    }
}

} // namespace

void SalesList::setGridFilter(const std::vector<data::FilterCondition>& conditions)
{
    checkFilterValues(m_listing ? linesListing() : documents(), conditions);
    if (m_listing) {
        linesListing().applyFilter(kListingFilterLine, conditions);
        reopenListing();
        return;
    }
    Dataset& h = documents();
    h.applyFilter(kGridFilterLine, conditions);
    if (conditions.empty())
        h.setSqlLine(kGridFilterLine, QString::fromLatin1(kNoGridFilter));
    reopenDocuments();
}

void SalesList::documentFocused()
{
    Dataset& h = documents();
    reopenWith(m_dm.SORTIES(), QStringLiteral("ID"), currentValue(h, QStringLiteral("ID_ENT_SORT")));
}

// ------------------------------------------------------------------ add, modify

QString SalesList::salesConditions() const
{
    QFile file(QDir(m_options.programDir).filePath(QString::fromLatin1(kConditionsFile)));
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Written on the workstations with their own code page as often as in UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text.left(254);
}

namespace {

// What the entry screen shows for a kind, when it is being added or changed.
EntryRequest requestFor(const SalesKind& k, bool inserted)
{
    EntryRequest r;
    r.kind = k.nature;
    r.inserted = inserted;
    r.title = inserted ? k.addTitle : k.modifyTitle;
    // A counter sale being changed keeps the screen's own captions.
    r.numberLabel = (inserted || k.nature != 3) ? k.numberLabel : QString();
    r.costColumnShown = k.costColumnShown;
    return r;
}

const char* const kEntryReferences[] = {"MAGAZINS", "CODE_TVA", "CODE_TAP", "COMMUNES", "REGLEMENTS"};
const char* const kTransportLists[] = {"DESTINATION", "CAMIONS", "FOURNISSEURS"};

} // namespace

void SalesList::add(const EntryScreen& showEntry)
{
    Dataset& h = documents();
    Dataset& s = m_dm.SORTIES();
    db::Transaction& tr = m_dm.TR_VORTA;
    const SalesKind& k = salesKind(m_options.kind);
    // A document the screen neither saved nor cancelled must not stay behind: everything the adding
    // writes is undone from here in that case.
    detail::Savepoint start(tr, QStringLiteral("SALES_LIST_ADD"));
    h.setFlag(data::DatasetFlag::NewDocument);
    try {
        for (const char* name : kEntryReferences)
            detail::opened(m_dm.ds(QLatin1String(name)));
        s.defineField(QStringLiteral("QUANTITE")).setDisplayFormat(QString());

        h.append();
        const QDate yearStart = detail::fiscalYearStart(m_dm), yearEnd = detail::fiscalYearEnd(m_dm);
        // No customer yet: the balance is read for the customer id 0.
        if (yearStart.isValid() && yearEnd.isValid())
            h.field(QStringLiteral("SOLDE_ANT")).set(procedures::customerBalance(tr, 0, yearStart, yearEnd));
        QDate date = m_clock.today();
        if (detail::companySwitch(m_dm, QStringLiteral("DATE_FACT")) != 1)
            if (auto last = procedures::lastSalesDate(tr, m_options.kind))
                date = *last;
        h.field(QStringLiteral("DATE_PIECE")).setValue(date);
        h.field(QStringLiteral("NATURE_SORTIE")).setValue(m_options.kind);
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
        if (!depot.isNull() && depots.locate(QStringLiteral("ID_MAG"), depot)) {
            h.field(QStringLiteral("ID_MAGAZIN")).setValue(depot);
            h.field(QStringLiteral("ADRESSE_RAISON_SOCIALE"))
                .setValue(currentValue(depots, QStringLiteral("ADRESSE")));
            h.field(QStringLiteral("RC_RAISON_SOCIALE")).setValue(currentValue(depots, QStringLiteral("RC")));
            h.field(QStringLiteral("AI_RAISON_SOCIALE"))
                .setValue(currentValue(depots, QStringLiteral("A_I")));
            h.field(QStringLiteral("IF_RAISON_SOCIALE"))
                .setValue(currentValue(depots, QStringLiteral("I_F")));
            h.field(QStringLiteral("ID_CODE_COMMUNE"))
                .setValue(currentValue(depots, QStringLiteral("ID_COMMUNE")));
        }
        h.field(QStringLiteral("ID_REGLEMENT"))
            .setValue(currentValue(settings, QStringLiteral("ID_DEF_M_REGL")));
        h.field(QStringLiteral("ID_MAGAZIN")).setValue(depot);
        h.field(QStringLiteral("NUM_PIECE")).setValue(QStringLiteral("00000"));
        const QString conditions = salesConditions();
        if (!conditions.isEmpty())
            h.field(QStringLiteral("OBS")).setValue(conditions);
        if (k.stockless)
            for (const char* flag : {"DESTOCKER", "AJOUTER_CREANCE", "CESSION"})
                h.field(QLatin1String(flag)).setValue(0);
        detail::opened(modes);
        h.field(QStringLiteral("REGLEE")).setValue(0);

        // The entry screen opens whatever the company's TAUX_IFU: without it the appended header
        // would be stored bare, numbered "00000", by the next move in the list.
        showEntry(requestFor(k, true));
    } catch (...) {
        h.setFlag(data::DatasetFlag::NewDocument, false);
        h.cancel();
        s.cancel();
        start.rollback();
        start.release();
        detail::reloadKeepingDocument(h, QVariant());
        documentFocused();
        throw;
    }
    h.setFlag(data::DatasetFlag::NewDocument, false);
    if (h.isEditing() || s.isEditing()) {
        s.cancel();
        h.cancel();
        if (!start.rollback())
            tr.rollbackRetaining();
        start.release();
        detail::reloadKeepingDocument(h, QVariant());
    } else {
        start.release();
    }
    for (const char* name : {"CODE_TVA", "CODE_TAP", "COMMUNES", "DESTINATION", "CAMIONS", "FOURNISSEURS",
                             "PRODUIT_A_VENDRE", "PIED_VENTE"})
        if (Dataset* d = m_dm.findDataset(QLatin1String(name)))
            d->close();
    detail::opened(m_dm.CLIENTS());
    if (h.isActive() && !h.isEmpty())
        h.first();
    documentFocused();
}

bool SalesList::modify(const EntryScreen& showEntry)
{
    Dataset& h = documents();
    Dataset& s = m_dm.SORTIES();
    if (!detail::hasCurrentRow(h) || h.field(QStringLiteral("LOCKED")).asInt() != 0)
        return false;
    db::Transaction& tr = m_dm.TR_VORTA;
    const QVariant id = h.field(QStringLiteral("ID_ENT_SORT")).value();
    detail::Savepoint start(tr, QStringLiteral("SALES_LIST_MODIFY"));

    s.defineField(QStringLiteral("QUANTITE")).setDisplayFormat(QString());
    h.setFlag(data::DatasetFlag::NewDocument, false);
    for (const char* name : kEntryReferences)
        detail::opened(m_dm.ds(QLatin1String(name)));
    s.close();
    Dataset* batches = m_options.entryReference && entryReferenceMode(m_dm)
                           ? &m_options.entryReference->ds(QStringLiteral("PRODUIT_A_VENDRE"))
                           : nullptr;
    if (m_options.kind != 5) {
        Dataset& articles = batches ? *batches : m_dm.ds(QStringLiteral("PRODUIT_A_VENDRE"));
        articles.close();
        articles.setParam(QStringLiteral("ID_MAGAZIN"), h.field(QStringLiteral("ID_MAGAZIN")).value());
        articles.setParam(QStringLiteral("D"), h.field(QStringLiteral("DATE_PIECE")).value());
        articles.setParam(batches ? QStringLiteral("ID_ENTET") : QStringLiteral("ID_ENTETE"), id);
        articles.open();
    }
    h.edit();
    h.field(QStringLiteral("NATURE_SORTIE")).setValue(m_options.kind);
    reopenWith(m_dm.ds(QStringLiteral("PIED_VENTE")), QStringLiteral("Entet"), id);
    reopenWith(s, QStringLiteral("ID"), id);
    for (const char* name : kTransportLists)
        if (Dataset* d = m_dm.findDataset(QLatin1String(name)))
            detail::opened(*d);

    showEntry(requestFor(salesKind(m_options.kind), false));

    // A change the screen neither saved nor cancelled is not committed by the relocking below.
    if (h.isEditing() || s.isEditing()) {
        s.cancel();
        h.cancel();
        if (!start.rollback())
            tr.rollbackRetaining();
        detail::reloadKeepingDocument(h, id);
    }
    start.release();
    for (const char* name : {"CODE_TVA", "CODE_TAP", "PRODUIT_A_VENDRE"})
        m_dm.ds(QLatin1String(name)).close();
    if (batches)
        batches->close();
    if (detail::hasCurrentRow(h) && h.field(QStringLiteral("ID_ENT_SORT")).value() != id)
        h.locate(QStringLiteral("ID_ENT_SORT"), id);
    if (detail::hasCurrentRow(h) && h.field(QStringLiteral("ID_ENT_SORT")).value() == id) {
        h.edit();
        h.field(QStringLiteral("LOCKED")).setValue(1);
        detail::QuietMark quiet(s);
        h.post();
    }
    for (const char* name : {"COMMUNES", "DESTINATION", "CAMIONS", "FOURNISSEURS"})
        if (Dataset* d = m_dm.findDataset(QLatin1String(name)))
            d->close();
    tr.commitRetaining();
    detail::opened(m_dm.CLIENTS());
    if (!h.isEmpty())
        h.first();
    documentFocused();
    return true;
}

// ------------------------------------------------------------------ delete, lock, mention

void SalesList::writeLocked(int value)
{
    Dataset& h = documents();
    h.edit();
    h.field(QStringLiteral("LOCKED")).setValue(value);
    {
        detail::QuietMark quiet(m_dm.SORTIES());
        h.post();
    }
    m_dm.TR_VORTA.commitRetaining();
}

void SalesList::relockAndCommit()
{
    writeLocked(1);
}

bool SalesList::remove()
{
    Dataset& h = documents();
    if (!detail::hasCurrentRow(h) || h.field(QStringLiteral("LOCKED")).asInt() != 0)
        return false;
    if (!m_ui.confirm(QString::fromUtf8(kConfirmDelete))) {
        relockAndCommit();
        return false;
    }
    db::Transaction& tr = m_dm.TR_VORTA;
    const QVariant id = h.field(QStringLiteral("ID_ENT_SORT")).value();
    // Either the document goes with its settlement, or nothing goes.
    detail::Savepoint start(tr, QStringLiteral("SALES_LIST_DELETE"));
    try {
        const QVariant settlement = db::selectValue(
            tr,
            QStringLiteral("SELECT FIRST 1 ID_REGL FROM REGL_TIERS WHERE TYPE_REGT = 1 AND ID_TIER >= 0 "
                           "AND DATE_REGT BETWEEN :D1 AND :D2 AND ID_ENTET_PIECE = :ID "
                           "ORDER BY DATE_REGT DESC, NUM_PIECE DESC"),
            {{QStringLiteral("D1"), detail::fiscalYearStart(m_dm)},
             {QStringLiteral("D2"), detail::fiscalYearEnd(m_dm)},
             {QStringLiteral("ID"), id}});
        if (!settlement.isNull())
            db::executeSql(tr, QStringLiteral("DELETE FROM REGL_TIERS WHERE ID_REGL = :ID"),
                           {{QStringLiteral("ID"), settlement}});
        h.remove();
        tr.commitRetaining();
    } catch (const std::exception& e) {
        const QString why = detail::failureMessage(e);
        start.rollback();
        start.release();
        detail::reloadKeepingDocument(h, id);
        documentFocused();
        m_ui.error(QStringLiteral("Suppression impossible : %1").arg(why));
        return false;
    }
    documentFocused();
    return true;
}

bool SalesList::userMayUnlockClosed()
{
    // The right is read again from the user's row: it may have changed since the login.
    if (m_dm.GEST_DOS.isConnected() && m_login.userId >= 0) {
        Dataset& user = m_dm.Actif_user();
        reopenWith(user, QStringLiteral("ID"), m_login.userId);
        if (detail::hasCurrentRow(user))
            return currentValue(user, QStringLiteral("VEROUILLER")).toLongLong() == 1;
    }
    return m_login.verouiller;
}

bool SalesList::doubleClick(bool onLockColumn)
{
    Dataset& h = documents();
    if (!detail::hasCurrentRow(h))
        return false;
    const qint64 locked = h.field(QStringLiteral("LOCKED")).asInt();
    if (onLockColumn) {
        if (h.field(QStringLiteral("VEROUILLE")).asInt() != 1 || userMayUnlockClosed()) {
            writeLocked(locked == 1 ? 0 : 1);
            return true;
        }
        m_ui.warn(QString::fromUtf8(kClosedDocument));
    }
    if (locked == 0) {
        writeLocked(1);
        return true;
    }
    return false;
}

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
    m_dm.TR_VORTA.commitRetaining();
    return true;
}

// ------------------------------------------------------------------ listing, export, close

void SalesList::showLinesListing(bool shown)
{
    Dataset& l = linesListing();
    if (shown) {
        l.applyFilter(kListingFilterLine, {});
        reopenListing();
    } else {
        l.close();
    }
    m_listing = shown;
}

excel::ExportResult SalesList::exportToExcel(const QString& path, excel::DesktopOpener* opener)
{
    QString target = path;
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".xlsx");
    Dataset& d = m_listing ? linesListing() : documents();
    return ExportQueryToExcel(d, target, nullptr, opener);
}

void SalesList::close()
{
    Dataset& h = documents();
    h.applyFilter(kGridFilterLine, {});
    h.setSqlLine(kGridFilterLine, QString::fromLatin1(kNoGridFilter));
    Dataset& l = linesListing();
    l.applyFilter(kListingFilterLine, {});
    l.close();
    m_listing = false;
}

} // namespace vorta::sales
