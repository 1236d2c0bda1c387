/*
 * Keeps the material and packaging lines of a product's norms: the rules applied while typing,
 * copying between norms, and the export and print queries. installBillOfMaterialsRules hooks the
 * rules to the datasets; BillsOfMaterials then leads from the focused product to its norms and to
 * the two bills of the focused norm. Both bills live in NOMENCLATURES, told apart by MAT_EMB.
 * Edits are posted in TR_VORTA above a savepoint: save commits and sets a new one, giveUp rolls
 * back to it.
 */
#include "production/bill_of_materials.h"

#include "core/db/savepoint.h"
#include "core/dm/dataset_export.h"
#include "core/dm/tdm.h"
#include "core/report/dataset_source.h"
#include "core/report/report_runner.h"

#include <vector>

namespace vorta::production {

using data::Dataset;
using data::DatasetState;
using data::Field;

namespace {

// Dataset names in the data module. EMBALLAGE, the packaging articles to pick from, differs by one
// letter from EMBALLAGES, the packaging lines.
constexpr auto kBillMaterialPicks = "MATIERES";
constexpr auto kBillPackagingPicks = "EMBALLAGE";
constexpr auto kAllBillRows = "all_nom";
constexpr auto kBillsPrintRows = "LISTE_NOMENCLATURES";

// An existing dataset comes back with its current SQL and the given lines are ignored, which is
// why allBillRows and billsForPrint set their select afterwards.
Dataset& ensureBillQuery(TDM& dm, const QString& name, const QStringList& lines)
{
    if (Dataset* d = dm.findDataset(name))
        return *d;
    return dm.addDataset(name, TDM::On::Company, lines);
}

// Norms hang from the product families rather than the articles (PARAMETRES.DEPUIS_FAMILLE 1).
bool billNormsByFamily(TDM& dm)
{
    Dataset& p = dm.PARAMETRES();
    return p.isActive() && !p.isEmpty() && p.field(QStringLiteral("DEPUIS_FAMILLE")).asInt() == 1;
}

// The product-list entry owning norm C, as P.REF and P.DESIGNATION.
QString billOwnerJoin(TDM& dm)
{
    // The empty REF lets the calling queries select P.REF in both modes; C.ID_FAM_PROD is matched
    // to a family key here and to an article key below.
    if (billNormsByFamily(dm))
        return QStringLiteral("left join (select ID_FAMILLE as ID, cast('' as varchar(20)) as REF, "
                              "FAMILLE as DESIGNATION from FAMILLES) P on P.ID = C.ID_FAM_PROD");
    return QStringLiteral("left join (select ID_ART as ID, REF, DESIGNATION from ARTICLES) P "
                          "on P.ID = C.ID_FAM_PROD");
}

int billsProductionType(TDM& dm, const BillRulesDeps& deps)
{
    if (deps.productionType)
        return deps.productionType();
    Dataset& dossiers = dm.DOSSIERS();
    // Without a current company row the type is 0, so billTwiceRefused lets a material be entered
    // twice.
    if (!dossiers.isActive() || dossiers.recNo() < 0)
        return 0;
    return int(dossiers.field(QStringLiteral("TYPE_PRODUCTION")).asInt());
}

// Materials entered twice are refused only in transformation companies; packaging always.
bool billTwiceRefused(TDM& dm, const BillRulesDeps& deps, BillPart part)
{
    return part == BillPart::Packaging || billsProductionType(dm, deps) == 2;
}

const char* billTwiceMessage(BillPart part)
{
    return part == BillPart::Materials ? kMaterialTwice : kPackagingTwice;
}

// Whether the article of the row being typed is on another row of its norm's bill: on a new row
// always looked for, on a stored row only once its article was changed.
bool billRowArticleTwice(Dataset& rows, BillPart part)
{
    if (!rows.isEditing())
        return false;
    const Field& article = rows.field(QStringLiteral("ID_MATIERE"));
    if (article.isNull())
        return false;
    if (rows.state() == DatasetState::Edit && article.value() == article.oldValue())
        return false;
    // Searching in the dataset's own transaction also finds lines posted but not yet committed.
    // ID_NOM keeps a stored row from matching itself.
    return componentOnBill(rows.transaction(), rows.field(QStringLiteral("ID_PRODUIT_FINI")).value(), part,
                           article.value(), rows.field(QStringLiteral("ID_NOM")).value());
}

// The handlers keep references to dm and rows, so both must outlive them; deps is copied. In quiet
// mode the rules do nothing.
void installBillRowRules(TDM& dm, Dataset& rows, BillPart part, const BillRulesDeps& deps)
{
    rows.afterInsert.add([&dm, part](Dataset& r) {
        if (r.quiet())
            return;
        Dataset& norms = dm.ds(QStringLiteral("CAT_PROD"));
        // The new line belongs to the norm focused at this moment; without one the key is null.
        r.field(QStringLiteral("ID_PRODUIT_FINI"))
            .setValue(norms.isActive() && norms.recNo() >= 0
                          ? norms.field(QStringLiteral("ID_CAT_PROD")).value()
                          : QVariant());
        r.field(QStringLiteral("MAT_EMB")).setValue(int(part));
        r.field(QStringLiteral("ARRONDI")).setValue(int(BillRounding::None));
        // An empty flag counts as compulsory everywhere; stored as 1 so that the box shows it ticked.
        r.field(QStringLiteral("PROD_STRICT")).setValue(1);
    });

    rows.defineField(QStringLiteral("ID_MATIERE")).onChange.add([&dm, &rows, part, deps](Field& f) {
        if (f.isRunning() || rows.quiet() || !billTwiceRefused(dm, deps, part) ||
            !billRowArticleTwice(rows, part))
            return;
        if (deps.ui)
            deps.ui->warn(QString::fromUtf8(billTwiceMessage(part)));
        // A new row loses the article, a stored one gets its former article back: changing 12 to
        // 15 when 15 is already listed restores 12. Writing without rules keeps this handler from
        // judging the corrected value again.
        f.setValueWithoutRules(rows.state() == DatasetState::Insert ? QVariant() : f.oldValue());
    });

    // The waste is given one way only: as a rate of the need, or as a quantity added to it.
    Field& rate = rows.defineField(QStringLiteral("TX_DECHET"));
    Field& quantity = rows.defineField(QStringLiteral("QTE_DECHET"));
    rate.onChange.add([&rate, &quantity, &rows](Field&) {
        if (quantity.isRunning() || rows.quiet())
            return;
        // While the mark holds, rate counts as running, so the quantity's handler returns instead
        // of clearing the rate. With a quantity of 5, typing a rate of 2 leaves rate 2 and
        // quantity 0.
        data::RunningMark mark(rate);
        quantity.setValue(0.0);
    });
    quantity.onChange.add([&rate, &quantity, &rows](Field&) {
        if (rate.isRunning() || rows.quiet())
            return;
        data::RunningMark mark(quantity);
        rate.set(Money());
    });
}

// copyBill uses this order both to read values by position and to name the insert's parameters.
// ID_NOM and ID_PRODUIT_FINI are absent because a copied line gets a new key and the target norm.
QStringList billRowCopiedColumns()
{
    return {QStringLiteral("ID_MATIERE"), QStringLiteral("QTE"),        QStringLiteral("MAT_EMB"),
            QStringLiteral("TX_DECHET"),  QStringLiteral("QTE_DECHET"), QStringLiteral("ARRONDI"),
            QStringLiteral("PROD_STRICT")};
}

// The print's sources, bound for as long as the print runs.
struct BillPrintSources
{
    BillPrintSources(Dataset& rowsToPrint, Dataset& dossiers, report::ReportRunner& r)
        : rows(rowsToPrint), bills(rowsToPrint), company(dossiers), runner(r)
    {
    }
    ~BillPrintSources()
    {
        // Unbinding comes before the close and before the source members are destroyed, so these
        // bindings never outlast what they point to. DOSSIERS itself is not closed.
        runner.unbindSource(QLatin1String(kBillsPrintRows));
        runner.unbindSource(QStringLiteral("DOSSIERS"));
        rows.close();
    }
    Dataset& rows;
    report::DatasetSource bills;
    report::DatasetSource company;
    report::ReportRunner& runner;
};

bool sameBillKey(const QVariant& a, const QVariant& b)
{
    // Null and 0 both mean no key, and two missing keys are equal: null matches 0, but 0 does not
    // match 12.
    const bool aNone = a.isNull() || a.toLongLong() == 0;
    const bool bNone = b.isNull() || b.toLongLong() == 0;
    if (aNone || bNone)
        return aNone == bNone;
    return a.toLongLong() == b.toLongLong();
}

} // namespace

Dataset& billRows(TDM& dm, BillPart part)
{
    return dm.ds(part == BillPart::Materials ? QStringLiteral("NOMENCLATURES")
                                             : QStringLiteral("EMBALLAGES"));
}

bool componentOnBill(db::Transaction& tr, const QVariant& norm, BillPart part, const QVariant& article,
                     const QVariant& ownKey)
{
    if (norm.isNull() || article.isNull())
        return false;
    return db::selectValue(
               tr,
               QStringLiteral("SELECT COUNT(*) FROM NOMENCLATURES WHERE ID_PRODUIT_FINI = :N "
                              "AND MAT_EMB = :K AND ID_MATIERE = :A AND ID_NOM IS DISTINCT FROM :OWN"),
               {{QStringLiteral("N"), norm},
                {QStringLiteral("K"), int(part)},
                {QStringLiteral("A"), article},
                {QStringLiteral("OWN"), ownKey}})
               .toLongLong() > 0;
}

// Call it once per data module: the pick queries are added only if absent, but the row handlers
// are added again at each call.
void installBillOfMaterialsRules(TDM& dm, const BillRulesDeps& deps)
{
    ensureBillQuery(dm, QLatin1String(kBillMaterialPicks),
                    {QStringLiteral("select ID_ART, REF, DESIGNATION, ID_UNITE from ARTICLES"),
                     QStringLiteral("where MATIERE in (2, 6)"), QStringLiteral("order by DESIGNATION")});
    ensureBillQuery(dm, QLatin1String(kBillPackagingPicks),
                    {QStringLiteral("select ID_ART, REF, DESIGNATION, ID_UNITE from ARTICLES"),
                     QStringLiteral("where MATIERE = 5"), QStringLiteral("order by DESIGNATION")});
    installBillRowRules(dm, billRows(dm, BillPart::Materials), BillPart::Materials, deps);
    installBillRowRules(dm, billRows(dm, BillPart::Packaging), BillPart::Packaging, deps);
}

// Adds the source's lines to those the target already has and returns how many were added, 0 if
// either norm is null. The commit is left to the caller.
int copyBill(db::Transaction& tr, const QVariant& sourceNorm, const QVariant& targetNorm)
{
    if (sourceNorm.isNull() || targetNorm.isNull())
        return 0;
    const QStringList columns = billRowCopiedColumns();
    // The lines are read in full before the first insert, so the select does not run over a table
    // that is growing.
    std::vector<QVariantList> rows;
    for (BillPart part : {BillPart::Materials, BillPart::Packaging}) {
        db::Query q(tr,
                    QStringLiteral("SELECT %1 FROM NOMENCLATURES WHERE ID_PRODUIT_FINI = :N AND MAT_EMB = :K "
                                   "ORDER BY ID_NOM")
                        .arg(columns.join(QStringLiteral(", "))));
        q.bind(QStringLiteral("N"), sourceNorm);
        q.bind(QStringLiteral("K"), int(part));
        q.open();
        while (q.next()) {
            QVariantList values;
            for (int i = 0; i < columns.size(); ++i)
                values << q.value(i);
            rows.push_back(values);
        }
    }
    QStringList names;
    for (const QString& c : columns)
        names << QLatin1Char(':') + c;
    const QString insert = QStringLiteral("INSERT INTO NOMENCLATURES (ID_NOM, ID_PRODUIT_FINI, %1) VALUES "
                                          "(NEXT VALUE FOR NOMENCLATURES_ID_NOM_GEN, :TARGET, %2)")
                               .arg(columns.join(QStringLiteral(", ")), names.join(QStringLiteral(", ")));
    // Keys are drawn in reading order, so sorting by ID_NOM keeps the source's order within each
    // part.
    for (const QVariantList& values : rows) {
        QVariantMap params{{QStringLiteral("TARGET"), targetNorm}};
        for (int i = 0; i < columns.size(); ++i)
            params.insert(columns[i], values[i]);
        db::executeSql(tr, insert, params);
    }
    return int(rows.size());
}

// Prepares the export query, closed; the caller opens it. The SQL is rebuilt at each call because
// billOwnerJoin depends on the current family setting, and the placeholder select is replaced
// before anyone can open it.
Dataset& allBillRows(TDM& dm)
{
    Dataset& d =
        ensureBillQuery(dm, QLatin1String(kAllBillRows), {QStringLiteral("select 1 from RDB$DATABASE")});
    d.close();
    // The inner select carries the two keys for sorting and the outer one leaves them out.
    // DISTINCT merges lines alike in norm, article, part and quantity: an article listed twice
    // with quantity 3 gives one row, with 3 and 4 two rows.
    d.setSelectSql(
        {QStringLiteral("select REF_PRODUIT_FINI, PRODUIT_FINI, REF_MATIERE, MATIERE, MAT_EMB, QTE "
                        "from (select distinct P.REF as REF_PRODUIT_FINI, P.DESIGNATION as PRODUIT_FINI,"),
         QStringLiteral("M.REF as REF_MATIERE, M.DESIGNATION as MATIERE, N.MAT_EMB, N.QTE, "
                        "N.ID_PRODUIT_FINI, N.ID_MATIERE"),
         QStringLiteral("from NOMENCLATURES N join CAT_PROD C on C.ID_CAT_PROD = N.ID_PRODUIT_FINI"),
         billOwnerJoin(dm), QStringLiteral("left join ARTICLES M on M.ID_ART = N.ID_MATIERE)"),
         QStringLiteral("order by ID_PRODUIT_FINI, MATIERE, ID_MATIERE")});
    return d;
}

Dataset& billsForPrint(TDM& dm)
{
    Dataset& d =
        ensureBillQuery(dm, QLatin1String(kBillsPrintRows), {QStringLiteral("select 1 from RDB$DATABASE")});
    d.close();
    // Left joins keep a line whose article or unit is missing. A null PROD_STRICT prints 'Oui',
    // since null = 0 is not true, which matches the rule that an empty flag means compulsory.
    d.setSelectSql(
        {QStringLiteral(
             "select P.REF as REF_PRODUIT, P.DESIGNATION as PRODUIT, C.ID_CAT_PROD, C.LIBELLE as NORME,"),
         QStringLiteral("N.MAT_EMB, case N.MAT_EMB when 1 then 'MATIERES' else 'EMBALLAGES' end as NATURE,"),
         QStringLiteral(
             "M.REF as REF_MATIERE, M.DESIGNATION as MATIERE, U.UNITE, N.QTE, N.TX_DECHET, N.QTE_DECHET,"),
         QStringLiteral("case N.ARRONDI when 2 then 'Arrondi Sup +' when 3 then 'Arrondi Inf -' "
                        "when 4 then 'Arrondi + ou -' else 'Ne pas arrondi' end as ARRONDI,"),
         QStringLiteral("case when N.PROD_STRICT = 0 then 'Non' else 'Oui' end as OBLIG"),
         QStringLiteral("from NOMENCLATURES N join CAT_PROD C on C.ID_CAT_PROD = N.ID_PRODUIT_FINI"),
         billOwnerJoin(dm),
         QStringLiteral("left join ARTICLES M on M.ID_ART = N.ID_MATIERE left join UNITES U on U.ID_UNITE = "
                        "M.ID_UNITE"),
         QStringLiteral("order by P.DESIGNATION, C.ID_CAT_PROD, N.MAT_EMB, N.ID_NOM")});
    return d;
}

// ---------------------------------------------------------------- the screen's logic

BillsOfMaterials::BillsOfMaterials(TDM& dm, UserInteraction& ui, std::function<int()> productionType)
    : m_dm(dm), m_ui(ui), m_productionType(std::move(productionType))
{
    // Posts and deletions in these three datasets call noteChange. The handlers hold this object,
    // so their ids are kept for the destructor to remove them before anything else.
    for (Dataset* d : {&m_dm.ds(QStringLiteral("CAT_PROD")), &billRows(dm, BillPart::Materials),
                       &billRows(dm, BillPart::Packaging)}) {
        const auto posted = d->afterPost.add([this](Dataset&) { noteChange(); });
        const auto deleted = d->afterDelete.add([this](Dataset&) { noteChange(); });
        m_unhook.push_back([d, posted, deleted] {
            d->afterPost.remove(posted);
            d->afterDelete.remove(deleted);
        });
    }
    stayFromHere();
}

BillsOfMaterials::~BillsOfMaterials()
{
    for (const auto& unhook : m_unhook)
        unhook();
    // Whatever was neither saved nor given up explicitly goes back with the savepoint.
    try {
        // An exception must not leave a destructor, so a failed rollback is swallowed.
        m_stay.reset();
    } catch (...) {
    }
}

void BillsOfMaterials::stayFromHere()
{
    // Dropped first because make_unique would otherwise create the new savepoint while the old
    // one, of the same name, still exists.
    m_stay.reset();
    m_stay = std::make_unique<db::Savepoint>(m_dm.TR_VORTA, QStringLiteral("BILLS_STAY"));
}

QVariant BillsOfMaterials::focusedProduct() const
{
    const Dataset& pf = m_dm.ds(QStringLiteral("PF"));
    return pf.isActive() && pf.recNo() >= 0 ? pf.field(QStringLiteral("ID_ART")).value() : QVariant();
}

QVariant BillsOfMaterials::focusedNorm() const
{
    const Dataset& norms = m_dm.ds(QStringLiteral("CAT_PROD"));
    return norms.isActive() && norms.recNo() >= 0 ? norms.field(QStringLiteral("ID_CAT_PROD")).value()
                                                  : QVariant();
}

bool BillsOfMaterials::hasNorm() const
{
    return !focusedNorm().isNull();
}

// Pending edits are settled before the norms close. The reopening then follows the dependency:
// product key, norms on their first row, then the two bills of that row.
void BillsOfMaterials::productFocused()
{
    leaveRows(BillPart::Materials);
    leaveRows(BillPart::Packaging);
    leaveNorms();
    Dataset& norms = m_dm.ds(QStringLiteral("CAT_PROD"));
    norms.close();
    norms.setParam(QStringLiteral("ID_FAM_PROD"), focusedProduct());
    norms.open();
    norms.first();
    reopenBill();
}

void BillsOfMaterials::normFocused()
{
    leaveRows(BillPart::Materials);
    leaveRows(BillPart::Packaging);
    reopenBill();
}

void BillsOfMaterials::reopenBill()
{
    const QVariant norm = focusedNorm();
    for (BillPart part : {BillPart::Materials, BillPart::Packaging}) {
        Dataset& rows = billRows(m_dm, part);
        rows.close();
        // Despite its name, the parameter ID_ART receives the key of the norm, or null without
        // one.
        rows.setParam(QStringLiteral("ID_ART"), norm);
        rows.open();
    }
}

bool BillsOfMaterials::appendRow(BillPart part)
{
    if (!hasNorm()) {
        m_ui.warn(QString::fromUtf8(kAddNormFirst));
        // Without a norm neither bill may keep lines. The rest is fetched first so that
        // recordCount covers it, then rows are removed from the last upwards.
        for (BillPart each : {BillPart::Materials, BillPart::Packaging}) {
            Dataset& rows = billRows(m_dm, each);
            if (!rows.isActive())
                continue;
            rows.cancel();
            rows.fetchAll();
            while (!rows.isEmpty()) {
                rows.moveTo(rows.recordCount() - 1);
                rows.remove();
            }
        }
        return false;
    }
    // A norm still being typed is settled first, so that its line can refer to a stored norm.
    leaveNorms();
    Dataset& rows = billRows(m_dm, part);
    if (!rows.isActive())
        reopenBill();
    if (rows.isEditing())
        rows.post();
    rows.append();
    return true;
}

// A new norm whose label is blank, spaces included, is dropped; other pending edits are posted,
// even on a stored norm whose label was emptied.
void BillsOfMaterials::leaveNorms()
{
    Dataset& norms = m_dm.ds(QStringLiteral("CAT_PROD"));
    if (!norms.isActive() || !norms.isEditing())
        return;
    if (norms.state() == DatasetState::Insert &&
        norms.field(QStringLiteral("LIBELLE")).asString().trimmed().isEmpty())
        norms.cancel();
    else
        norms.post();
}

// A line without an article is cancelled rather than posted; a stored one goes back to its former
// values.
void BillsOfMaterials::leaveRows(BillPart part)
{
    Dataset& rows = billRows(m_dm, part);
    if (!rows.isActive() || !rows.isEditing())
        return;
    if (rows.field(QStringLiteral("ID_MATIERE")).isNull())
        rows.cancel();
    else
        rows.post();
}

// Enter leads on only from a line that has an article. In QTE, a null or 0 quantity stays without
// a warning, while 2.5 leads to the question about another row. In other columns the next column
// follows. A refused duplicate warns and stays in both cases.
BillsOfMaterials::EnterStep BillsOfMaterials::enterPressed(BillPart part, const QString& column)
{
    Dataset& rows = billRows(m_dm, part);
    if (!rows.isActive() || rows.recNo() < 0 || rows.field(QStringLiteral("ID_MATIERE")).isNull())
        return EnterStep::Stay;
    const bool twice =
        (part == BillPart::Packaging ||
         billTwiceRefused(m_dm, BillRulesDeps{nullptr, m_productionType}, BillPart::Materials)) &&
        billRowArticleTwice(rows, part);
    if (column.compare(QLatin1String("QTE"), Qt::CaseInsensitive) == 0) {
        const Field& qte = rows.field(QStringLiteral("QTE"));
        if (qte.isNull() || qte.asDouble() == 0.0)
            return EnterStep::Stay;
        if (twice) {
            m_ui.warn(QString::fromUtf8(billTwiceMessage(part)));
            return EnterStep::Stay;
        }
        return EnterStep::AskAnotherRow;
    }
    if (twice) {
        m_ui.warn(QString::fromUtf8(billTwiceMessage(part)));
        return EnterStep::Stay;
    }
    return EnterStep::NextColumn;
}

// When the user declines, the current line stays as typed and is not posted here.
bool BillsOfMaterials::askAnotherRow(BillPart part)
{
    if (!m_ui.confirm(QString::fromUtf8(kAnotherBillRow)))
        return false;
    Dataset& rows = billRows(m_dm, part);
    if (rows.isEditing())
        rows.post();
    rows.append();
    return true;
}

bool BillsOfMaterials::copyFromNorm(const std::function<std::pair<QVariant, QVariant>()>& pick)
{
    if (!hasNorm()) {
        m_ui.warn(QString::fromUtf8(kCreateNormFirst));
        return false;
    }
    leaveRows(BillPart::Materials);
    leaveRows(BillPart::Packaging);
    leaveNorms();
    // The target is read before the pick runs, so the copy goes to the norm that was focused even
    // if picking moves a cursor.
    const QVariant product = focusedProduct();
    const QVariant norm = focusedNorm();
    const auto [sourceProduct, sourceNorm] = pick ? pick() : std::pair<QVariant, QVariant>();
    if (sameBillKey(sourceProduct, product) && sameBillKey(sourceNorm, norm)) {
        m_ui.warn(QString::fromUtf8(kCopyOntoItself));
        return false;
    }
    if (!sourceNorm.isNull() && sourceNorm.toLongLong() != 0)
        copyBill(m_dm.TR_VORTA, sourceNorm, norm);
    m_dm.TR_VORTA.commitRetaining();
    // The commit also covers edits posted earlier in the stay, so giveUp can no longer undo them;
    // the flag and the savepoint start afresh.
    m_changed = false;
    stayFromHere();
    for (BillPart part : {BillPart::Materials, BillPart::Packaging})
        billRows(m_dm, part).close();
    // copyBill inserts by SQL, past the datasets, so the grids show the new lines only after
    // reopening.
    reopenBill();
    return true;
}

void BillsOfMaterials::save()
{
    // The norm is stored before the lines that refer to it.
    leaveNorms();
    leaveRows(BillPart::Materials);
    leaveRows(BillPart::Packaging);
    m_dm.TR_VORTA.commitRetaining();
    m_changed = false;
    stayFromHere();
}

bool BillsOfMaterials::changed() const
{
    // Posted changes are in the flag; the loop adds rows still being typed, which count only once
    // modified.
    if (m_changed)
        return true;
    for (const Dataset* d : {&m_dm.ds(QStringLiteral("CAT_PROD")), &billRows(m_dm, BillPart::Materials),
                             &billRows(m_dm, BillPart::Packaging)})
        if (d->isActive() && d->isEditing() && d->isModified())
            return true;
    return false;
}

// Returns false only when the user declines, and asks only if something changed. Open edits are
// cancelled separately because the rollback undoes just what was posted since the savepoint.
bool BillsOfMaterials::giveUp()
{
    if (changed() && !m_ui.confirm(QString::fromUtf8(kGiveUpBillChanges)))
        return false;
    for (Dataset* d : {&billRows(m_dm, BillPart::Materials), &billRows(m_dm, BillPart::Packaging),
                       &m_dm.ds(QStringLiteral("CAT_PROD"))})
        if (d->isActive())
            d->cancel();
    m_stay->rollback();
    m_changed = false;
    return true;
}

// Returns the number of rows exported, or 0 when there are none or no file is chosen; the file is
// asked for only once rows exist.
qint64 BillsOfMaterials::exportWorkbook(const std::function<QString()>& askFile, excel::DesktopOpener* opener)
{
    Dataset& rows = allBillRows(m_dm);
    // Closes the query on each way out, exceptions included.
    struct Closing
    {
        Dataset& d;
        ~Closing() { d.close(); }
    } closing{rows};
    rows.open();
    if (rows.isEmpty())
        return 0;
    const QString path = askFile ? askFile() : QString();
    if (path.isEmpty())
        return 0;
    return ExportQueryToExcel(rows, path, nullptr, opener).rows;
}

// The returned handle owns the bound sources: hold it while the print runs, and release it before
// the runner is destroyed, since its destructor unbinds them there. It is empty when the product
// list is closed or has no rows.
std::shared_ptr<void> BillsOfMaterials::preparePrint(report::ReportRunner& runner)
{
    const Dataset& pf = m_dm.ds(QStringLiteral("PF"));
    if (!pf.isActive() || pf.isEmpty())
        return {};
    Dataset& rows = billsForPrint(m_dm);
    rows.open();
    auto sources = std::make_shared<BillPrintSources>(rows, m_dm.DOSSIERS(), runner);
    runner.bindSource(QLatin1String(kBillsPrintRows), &sources->bills);
    runner.bindSource(QStringLiteral("DOSSIERS"), &sources->company);
    return sources;
}

} // namespace vorta::production
