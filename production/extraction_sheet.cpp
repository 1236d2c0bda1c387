#include "production/extraction_sheet.h"

#include "production/production_sheet.h"

#include "core/common/clock.h"
#include "core/db/savepoint.h"
#include "core/stock/stock_procedures.h"
#include "documents/document_writer.h"
#include "production/consumption_generator.h"
#include "production/material_lots.h"
#include "production/production_list.h"
#include "sales/sales_schema.h"

#include <map>

namespace vorta::production {

namespace {

QVariant optionalInt(const std::optional<int>& v)
{
    return v ? QVariant(*v) : QVariant();
}

std::optional<int> storedInt(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toInt();
}

Decimal decimalOf(const QVariant& v)
{
    return Decimal::fromVariant(v).value_or(Decimal());
}

QVariant moneyValue(Money m)
{
    return QVariant::fromValue(m);
}

// Cost x quantity in cents, as an amount column stores it.
Money valueOf(Money unitCost, Decimal quantity)
{
    return (Decimal::fromMoney(unitCost) * quantity).rounded(2).toMoney();
}

// The "+ 0" keep the optimizer on the ID_FP index: on the kind or in key order it walks every
// consumption header, or every exit header, for the sheet's one.
const QString kNoteSql = QStringLiteral("SELECT ID_ENT_SORT FROM ENTETE_SORTIES WHERE ID_FP = :S AND "
                                        "NATURE_SORTIE + 0 = 4 ORDER BY ID_ENT_SORT + 0");

std::vector<RateRow> rateRows(db::Transaction& tr, const ExtractionSheet& sheet)
{
    std::vector<RateRow> rows;
    if (!sheet.material || !sheet.norm)
        return rows;
    // The rows come back in the order they were entered, so the row taking the rest is always the
    // last one typed.
    db::Query q(tr,
                QStringLiteral("SELECT ID_PF, TAUX, ARRONDI FROM TAUX_EXTRACTION WHERE ID_MAT = :M "
                               "AND ID_NORME = :N AND TAUX IS NOT NULL AND TAUX <> 0 AND ID_PF IS NOT NULL "
                               "ORDER BY ID_TAUX"));
    q.bind(QStringLiteral("M"), *sheet.material);
    q.bind(QStringLiteral("N"), *sheet.norm);
    q.open();
    while (q.next())
        rows.push_back({q.value(0).toInt(), decimalOf(q.value(1)), storedInt(q.value(2))});
    return rows;
}

struct PackagingRow
{
    int article = 0;
    Decimal perUnit;
    std::optional<int> rounding;
};

// The packaging of every product the material yields under the norm, by product, each in the order
// its rows were entered.
std::map<int, std::vector<PackagingRow>> packagingOfRates(db::Transaction& tr, const ExtractionSheet& sheet)
{
    std::map<int, std::vector<PackagingRow>> rows;
    if (!sheet.material || !sheet.norm)
        return rows;
    db::Query q(tr,
                QStringLiteral("SELECT DISTINCT N.ID_PRODUIT_FINI, N.ID_NOM, N.ID_MATIERE, N.QTE, N.ARRONDI "
                               "FROM TAUX_EXTRACTION T JOIN NOMENCLATURES N ON N.ID_PRODUIT_FINI = T.ID_PF "
                               "AND N.MAT_EMB = 2 AND N.ID_MATIERE IS NOT NULL WHERE T.ID_MAT = :M AND "
                               "T.ID_NORME = :N ORDER BY N.ID_NOM"));
    q.bind(QStringLiteral("M"), *sheet.material);
    q.bind(QStringLiteral("N"), *sheet.norm);
    q.open();
    while (q.next())
        rows[q.value(0).toInt()].push_back(
            {q.value(2).toInt(), decimalOf(q.value(3)), storedInt(q.value(4))});
    return rows;
}

std::optional<Money> averageCost(db::Transaction& tr, int article, int depot, const QDate& date)
{
    return stock::depotAverageCost(tr, article, depot, date);
}

// What the sheet :S's own consumption takes of article :A in depot :M up to :D: given back to the stock
// a new run sees.
const QString kOwnConsumptionSql =
    QStringLiteral("SELECT SUM(S.QUANTITE) FROM SORTIES S JOIN ENTETE_SORTIES H ON H.ID_ENT_SORT = "
                   "S.ID_ENTETE WHERE H.ID_FP = :S AND H.NATURE_SORTIE = 4 AND S.ID_ARTICLE = :A AND "
                   "S.DESTOCKER = 1 AND S.ID_MAGAZIN = :M AND S.DATE_PIECE <= :D");

// The workstation's clock: no screen clock reaches a sheet's generated documents.
const SystemClock kWorkstation;

// A line of the sheet's consumption: `quantity` of `article` taken out of the materials depot at
// `unitCost`, for the output line `outputLine` (0: none), from the lot `lot` (none: empty).
void insertConsumptionLine(db::Transaction& tr, const ExtractionSheet& sheet, qint64 header, int article,
                           Decimal quantity, Money unitCost, qint64 outputLine, const QString& lot = {})
{
    documents::DocumentWriter writer(tr, sales::salesSchema(), kWorkstation);
    const QVariant ht = moneyValue(valueOf(unitCost, quantity));
    writer.insertLineOfArticle(header,
                               {{QStringLiteral("NATURE_SORTIE"), 4},
                                {QStringLiteral("REF_ENTREE"), lot.isEmpty() ? QVariant() : QVariant(lot)},
                                {QStringLiteral("ID_CLIENT"), -1},
                                {QStringLiteral("DATE_PIECE"), sheet.date},
                                {QStringLiteral("DESTOCKER"), 1},
                                {QStringLiteral("AJOUTER_CREANCE"), 1},
                                {QStringLiteral("F_P"), 0},
                                {QStringLiteral("UTILISATEUR"), sheet.user},
                                {QStringLiteral("ID_FP"), sheet.id},
                                {QStringLiteral("CESSION"), 0},
                                {QStringLiteral("ID_MAGAZIN"), optionalInt(sheet.materialsDepot)},
                                {QStringLiteral("QUANTITE"), quantity.toDouble()},
                                {QStringLiteral("OLD_QUANTITE"), quantity.toDouble()},
                                {QStringLiteral("CR_U"), moneyValue(unitCost)},
                                {QStringLiteral("PRIX_UNITAIRE"), moneyValue(unitCost)},
                                {QStringLiteral("P_U_A_REM"), moneyValue(unitCost)},
                                {QStringLiteral("TAUX_REMISE"), 0},
                                {QStringLiteral("REMISE"), 0},
                                {QStringLiteral("REMISES"), 0},
                                {QStringLiteral("HT_AVANT_REMISE"), ht},
                                {QStringLiteral("HT"), ht},
                                {QStringLiteral("TVA"), 0},
                                {QStringLiteral("TTC"), ht},
                                {QStringLiteral("CONSOMATION"), ht},
                                {QStringLiteral("ID_LFP"), outputLine},
                                {QStringLiteral("SENS"), QStringLiteral("+")},
                                {QStringLiteral("QTE_SENS"), 1},
                                {QStringLiteral("DISTANCE"), 1}},
                               {{QStringLiteral("ID_ARTICLE"), QStringLiteral("ID_ART")},
                                {QStringLiteral("DESIGNATION"), QStringLiteral("DESIGNATION")},
                                {QStringLiteral("FULL_DESIGNATION"), QStringLiteral("DESIGNATION")},
                                {QStringLiteral("ID_UNITE"), QStringLiteral("ID_UNITE")},
                                {QStringLiteral("ID_FAMILLE"), QStringLiteral("ID_FAMILLE")},
                                {QStringLiteral("GEST_STOCK"), QStringLiteral("GESTION_STOCK")}},
                               article);
}

// What a consumption takes of one article: a single line at `cost`, or, in a company keeping stock by
// entry lot, one line per lot drawn, oldest first, at the lot's cost.
struct ArticleDraw
{
    int article = 0;
    std::vector<LotShare> lines;
    Decimal uncovered; // lots only: what they could not give
};

// `quantity` of `article` as the sheet takes it out of its materials depot; `taken` holds what earlier
// draws of the run took of each lot.
ArticleDraw drawArticle(db::Transaction& tr, const ExtractionSheet& sheet, int article, Decimal quantity,
                        Money cost, std::map<int, std::map<QString, Decimal>>& taken)
{
    ArticleDraw d;
    d.article = article;
    if (!sheet.entryLots || !(quantity > Decimal())) {
        d.lines.push_back({QString(), quantity, Decimal(), cost});
        return d;
    }
    const LotDraw lots =
        drawOnLots(materialLots(tr, article, *sheet.materialsDepot, sheet.date), quantity, taken[article]);
    d.lines = lots.shares;
    d.uncovered = lots.uncovered;
    return d;
}

// The shortage message of the draws the lots do not cover; empty when they all are.
QString uncoveredMessage(db::Transaction& tr, const std::vector<ArticleDraw>& draws)
{
    QStringList names;
    for (const ArticleDraw& d : draws)
        if (d.uncovered > Decimal())
            names << db::selectValue(tr, QStringLiteral("SELECT DESIGNATION FROM ARTICLES WHERE ID_ART = :A"),
                                     {{QStringLiteral("A"), d.article}})
                         .toString()
                         .trimmed();
    return names.isEmpty() ? QString() : shortageMessage(names);
}

Money drawnValue(const ArticleDraw& d)
{
    Money value;
    for (const LotShare& l : d.lines)
        value = value + valueOf(l.cost, l.quantity);
    return value;
}

void insertDrawnLines(db::Transaction& tr, const ExtractionSheet& sheet, qint64 header, const ArticleDraw& d,
                      qint64 outputLine)
{
    for (const LotShare& l : d.lines)
        insertConsumptionLine(tr, sheet, header, d.article, l.quantity, l.cost, outputLine, l.ref);
}

// Writes `out` as a new output line of the sheet, its costs left to COUTS_PRODUITS_FICHE; its key.
qint64 insertOutputLine(db::Transaction& tr, const ExtractionSheet& sheet, const ExtractionOutput& out)
{
    documents::DocumentWriter writer(tr, productionSchema(), kWorkstation);
    QVariantMap columns{{QStringLiteral("ID_FOUR"), -1},
                        {QStringLiteral("NATURE_ENTREE"), 3},
                        {QStringLiteral("DATE_ENTREE"), sheet.date},
                        {QStringLiteral("STOCKER"), 1},
                        {QStringLiteral("AJOUTER_DETTE"), 0},
                        {QStringLiteral("ID_MAGAZIN"), optionalInt(sheet.productsDepot)},
                        {QStringLiteral("QUANTITE"), out.quantity.toDouble()},
                        {QStringLiteral("UTILISATEUR"), sheet.user},
                        {QStringLiteral("SENS"), QStringLiteral("+")},
                        {QStringLiteral("QTE_SENS"), 1},
                        {QStringLiteral("DD"), QVariant()}};
    for (const char* zero :
         {"TAUX_TVA", "TVA", "TAUX_REMISE", "REMISE", "REMISES", "TRANSPORT", "HT", "HT_AVANT_REMISE", "TTC",
          "VALEUR_DA", "AUTRES", "COUT_DINARS", "COUT_ACHAT", "P_U_DA", "P_U_DA_AV_REM"})
        columns.insert(QLatin1String(zero), 0);
    return writer.insertLineOfArticle(sheet.id, columns,
                                      {{QStringLiteral("ID_ARTICLE"), QStringLiteral("ID_ART")},
                                       {QStringLiteral("ID_UNITE"), QStringLiteral("ID_UNITE")},
                                       {QStringLiteral("ID_FAMILLE"), QStringLiteral("ID_FAMILLE")},
                                       {QStringLiteral("GEST_STOCK"), QStringLiteral("GESTION_STOCK")},
                                       {QStringLiteral("CBM_U"), QStringLiteral("VOLUME")}},
                                      out.product);
}

// The costs the sheet's outputs were given, into `outputs` (in the order of their keys).
void readOutputCosts(db::Transaction& tr, const ExtractionSheet& sheet,
                     std::vector<ExtractionOutput>& outputs)
{
    db::Query q(tr, QStringLiteral("SELECT ID_ENTREE, DD, HT, AUTRES, COUT_ACHAT FROM ENTREES "
                                   "WHERE ID_ENTETE = :S ORDER BY ID_ENTREE"));
    q.bind(QStringLiteral("S"), sheet.id);
    q.open();
    auto moneyOf = [](const QVariant& v) { return v.isNull() ? Money() : moneyFromVariant(v); };
    while (q.next())
        for (ExtractionOutput& o : outputs)
            if (o.id == q.value(0).toLongLong()) {
                o.packaging = moneyOf(q.value(1));
                o.ht = moneyOf(q.value(2));
                o.material = o.ht - o.packaging;
                o.others = moneyOf(q.value(3));
                o.unitCost = moneyOf(q.value(4));
            }
}

} // namespace

Decimal roundedByRateCode(Decimal x, std::optional<int> code)
{
    switch (code.value_or(1)) {
    case 2:
        return x.hasFraction() ? x.wholePart() + Decimal::fromInt(x.isNegative() ? -1 : 1) : x;
    case 3:
        return x.wholePart();
    case 4:
        return x.roundedHalfEven();
    default:
        return x;
    }
}

std::vector<Decimal> extractionQuantities(Decimal quantity, const std::vector<RateRow>& rates)
{
    std::vector<Decimal> out;
    Decimal sum;
    for (std::size_t i = 0; i < rates.size(); ++i) {
        if (i + 1 == rates.size()) {
            out.push_back(quantity - sum);
            break;
        }
        const Decimal q =
            roundedByRateCode(rates[i].rate * quantity / Decimal::fromInt(100), rates[i].rounding);
        sum += q;
        out.push_back(q);
    }
    return out;
}

std::vector<Decimal> derivedQuantities(Decimal quantity, const std::vector<RateRow>& rates)
{
    std::vector<Decimal> out;
    for (const RateRow& r : rates)
        out.push_back(roundedByRateCode(r.rate * quantity, r.rounding));
    return out;
}

std::vector<Money> spreadByValue(Money total, const std::vector<Money>& values)
{
    std::vector<Money> shares(values.size());
    Money sum;
    for (Money v : values)
        sum = sum + v;
    if (values.empty() || sum.isZero() || total.isZero())
        return shares;
    Money given;
    for (std::size_t i = 0; i + 1 < values.size(); ++i) {
        shares[i] = (Decimal::fromMoney(total) * Decimal::fromMoney(values[i]) / Decimal::fromMoney(sum))
                        .rounded(2)
                        .toMoney();
        given = given + shares[i];
    }
    // The last line takes the cents the roundings left, so that the stock carries the whole charge.
    shares.back() = total - given;
    return shares;
}

std::optional<ExtractionSheet> readExtractionSheet(db::Transaction& tr, qint64 sheet)
{
    db::Query q(tr, QStringLiteral("SELECT NUM_FACT, DATE_FACT, TYPE_PRODUCTION, ID_DEPART, ID_MAGAZIN, "
                                   "ID_DEVISES, ID_TYPE_AUTRES_ENTREES, TAUX_CHANGE, TOTAL_AUTRES_HT, "
                                   "UTILISATEUR FROM ENTETE_ENTREES WHERE ID_ENT_ENT = :ID"));
    q.bind(QStringLiteral("ID"), sheet);
    q.open();
    if (!q.next())
        return std::nullopt;
    ExtractionSheet s;
    s.id = sheet;
    s.number = q.value(0).toString();
    s.date = q.value(1).toDate();
    s.variant = q.value(2).isNull() ? kExtraction : q.value(2).toInt();
    s.materialsDepot = storedInt(q.value(3));
    s.productsDepot = storedInt(q.value(4));
    s.material = storedInt(q.value(5));
    if (s.material && *s.material < 0)
        s.material.reset();
    s.norm = storedInt(q.value(6));
    s.quantity = decimalOf(q.value(7));
    s.otherCharges = q.value(8).isNull() ? Money() : moneyFromVariant(q.value(8));
    s.user = q.value(9).toString();
    return s;
}

Decimal materialStock(db::Transaction& tr, const ExtractionSheet& sheet)
{
    if (!sheet.material || !sheet.materialsDepot)
        return {};
    // The depot's stock and what the sheet's own consumption takes of it, read in one round trip.
    db::Query q(tr, QStringLiteral("SELECT (SELECT STOCK FROM EN_STOCK(:A, :M, :D)), (%1) FROM RDB$DATABASE")
                        .arg(kOwnConsumptionSql));
    q.bind(QStringLiteral("A"), *sheet.material);
    q.bind(QStringLiteral("M"), *sheet.materialsDepot);
    q.bind(QStringLiteral("D"), sheet.date);
    q.bind(QStringLiteral("S"), sheet.id);
    q.open();
    if (!q.next())
        return {};
    return decimalOf(q.value(0)) + decimalOf(q.value(1));
}

std::optional<Money> materialCost(db::Transaction& tr, const ExtractionSheet& sheet)
{
    if (!sheet.material || !sheet.materialsDepot)
        return std::nullopt;
    return averageCost(tr, *sheet.material, *sheet.materialsDepot, sheet.date);
}

std::optional<qint64> ExtractionRun::consumptionHeader(const ExtractionSheet& sheet, bool create)
{
    const QVariant found = db::selectValue(*m_tr, kNoteSql, {{QStringLiteral("S"), sheet.id}});
    if (!found.isNull())
        return found.toLongLong();
    if (!create)
        return std::nullopt;
    return createConsumptionHeader(sheet);
}

qint64 ExtractionRun::createConsumptionHeader(const ExtractionSheet& sheet)
{
    return insertConsumptionHeader(*m_tr, sheet.id, sheet.number, sheet.date,
                                   optionalInt(sheet.materialsDepot), sheet.user);
}

std::vector<qint64> ExtractionRun::clear(const ExtractionSheet& sheet)
{
    const QVariantMap id{{QStringLiteral("S"), sheet.id}};
    std::vector<qint64> kept = removeSheetConsumption(*m_tr, sheet.id, false);
    db::executeSql(*m_tr, QStringLiteral("DELETE FROM ENTREES WHERE ID_ENTETE = :S"), id);
    return kept;
}

ExtractionResult ExtractionRun::generate(const ExtractionSheet& sheet)
{
    ExtractionResult result;
    if (!sheet.material || !sheet.materialsDepot || !sheet.productsDepot)
        return result;
    const Decimal stock = materialStock(*m_tr, sheet);
    if (stock <= Decimal()) {
        result.outcome = ExtractionOutcome::NoStock;
        result.message = QString::fromUtf8(extraction_texts::kNoStock);
        return result;
    }
    if (sheet.quantity > stock && sheet.quantity > Decimal()) {
        result.outcome = ExtractionOutcome::ShortStock;
        result.message = QString::fromUtf8(extraction_texts::kShortStock);
        return result;
    }

    // All or nothing: a line the depot cannot supply takes back what the run wrote before it.
    db::Savepoint point(*m_tr, QStringLiteral("EXTRACTION_RUN"));
    // The sheet keeps its first consumption document, as consumptionHeader finds it.
    const std::vector<qint64> kept = clear(sheet);
    result.consumptionHeader = kept.empty() ? createConsumptionHeader(sheet) : kept.front();
    const std::vector<RateRow> rates = rateRows(*m_tr, sheet);
    const std::vector<Decimal> quantities = sheet.variant == kDerivedProducts
                                                ? derivedQuantities(sheet.quantity, rates)
                                                : extractionQuantities(sheet.quantity, rates);
    const int depot = *sheet.materialsDepot;
    const Money cost = averageCost(*m_tr, *sheet.material, depot, sheet.date).value_or(Money());

    // The packaging drawn, by article: one consumption line each, shared by the products using it.
    struct Drawn
    {
        Decimal quantity;
        Money cost;
        Decimal stock; // in the depot at the sheet's date, the sheet's own lines cleared
        std::size_t firstOutput = 0;
    };
    std::map<int, Drawn> packaging;
    std::vector<int> packagingOrder;
    const std::map<int, std::vector<PackagingRow>> packagingOf = packagingOfRates(*m_tr, sheet);
    for (std::size_t i = 0; i < rates.size(); ++i) {
        ExtractionOutput out;
        out.product = rates[i].product;
        out.quantity = quantities[i];
        const auto own = packagingOf.find(out.product);
        if (own == packagingOf.end()) {
            result.outputs.push_back(out);
            continue;
        }
        for (const PackagingRow& p : own->second) {
            const Decimal need = roundedByRateCode(p.perUnit * out.quantity, p.rounding);
            auto [it, added] = packaging.try_emplace(p.article);
            if (added) {
                // Its average cost and its stock in the depot in one round trip: nothing is written
                // before the stock is checked below.
                db::Query q(*m_tr,
                            QStringLiteral("SELECT (SELECT P_PAMP FROM PAMP_DEPOT(:A, :M, :D)), "
                                           "(SELECT STOCK FROM EN_STOCK(:A, :M, :D)) FROM RDB$DATABASE"));
                q.bind(QStringLiteral("A"), p.article);
                q.bind(QStringLiteral("M"), depot);
                q.bind(QStringLiteral("D"), sheet.date);
                q.open();
                q.next();
                it->second.cost = q.value(0).isNull() ? Money() : moneyFromVariant(q.value(0));
                it->second.stock = decimalOf(q.value(1));
                it->second.firstOutput = i;
                packagingOrder.push_back(p.article);
            }
            it->second.quantity += need;
        }
        result.outputs.push_back(out);
    }
    for (int article : packagingOrder)
        if (packaging[article].stock < packaging[article].quantity) {
            ExtractionResult refused;
            refused.outcome = ExtractionOutcome::ShortStock;
            refused.message = QString::fromUtf8(extraction_texts::kShortStock);
            return refused; // the savepoint takes the cleared lines back
        }

    // The consumption, the material first, then each packaging article, drawn before anything is
    // written: lots that cannot give what is needed refuse the run.
    std::map<int, std::map<QString, Decimal>> taken;
    std::vector<ArticleDraw> draws{drawArticle(*m_tr, sheet, *sheet.material, sheet.quantity, cost, taken)};
    for (int article : packagingOrder)
        draws.push_back(
            drawArticle(*m_tr, sheet, article, packaging[article].quantity, packaging[article].cost, taken));
    if (const QString shortLots = uncoveredMessage(*m_tr, draws); !shortLots.isEmpty()) {
        ExtractionResult refused;
        refused.outcome = ExtractionOutcome::ShortStock;
        refused.message = shortLots;
        return refused;
    }
    result.materialValue = drawnValue(draws.front());

    for (ExtractionOutput& out : result.outputs)
        out.id = insertOutputLine(*m_tr, sheet, out);

    const qint64 firstOutput = result.outputs.empty() ? 0 : result.outputs.front().id;
    insertDrawnLines(*m_tr, sheet, result.consumptionHeader, draws.front(),
                     sheet.variant == kDerivedProducts ? 0 : firstOutput);
    for (std::size_t i = 0; i < packagingOrder.size(); ++i)
        insertDrawnLines(*m_tr, sheet, result.consumptionHeader, draws[i + 1],
                         result.outputs[packaging[packagingOrder[i]].firstOutput].id);

    // The outputs costed from that consumption by the rule every re-costing applies after the sheet
    // (material by quantity or volume keys, each packaging line by the needs of its products), then the
    // other charges spread by the values found.
    writeOutputCosts(sheet);
    if (!sheet.otherCharges.isZero())
        spreadOtherCharges(sheet, true);
    readOutputCosts(*m_tr, sheet, result.outputs);
    point.release();
    return result;
}

void ExtractionRun::spreadOtherCharges(const ExtractionSheet& sheet, bool justCosted)
{
    db::Query q(*m_tr,
                QStringLiteral("SELECT ID_ENTREE, HT FROM ENTREES WHERE ID_ENTETE = :S ORDER BY ID_ENTREE"));
    q.bind(QStringLiteral("S"), sheet.id);
    q.open();
    std::vector<qint64> ids;
    std::vector<Money> values;
    while (q.next()) {
        ids.push_back(q.value(0).toLongLong());
        values.push_back(q.value(1).isNull() ? Money() : moneyFromVariant(q.value(1)));
    }
    const std::vector<Money> shares = spreadByValue(sheet.otherCharges, values);
    if (!justCosted) {
        for (std::size_t i = 0; i < ids.size(); ++i)
            db::executeSql(*m_tr, QStringLiteral("UPDATE ENTREES SET AUTRES = :A WHERE ID_ENTREE = :ID"),
                           {{QStringLiteral("A"), moneyValue(shares[i])}, {QStringLiteral("ID"), ids[i]}});
        writeOutputCosts(sheet);
        return;
    }
    // The shares of the consumption just written do not depend on the other charges: only the values
    // the outputs enter stock at follow them, by the last step of COUTS_PRODUITS_FICHE
    // (VALEURS_PRODUITS_FICHE), written here with each line's share so that each output is written once.
    static const QString kOutputValues = QStringLiteral(
        "UPDATE ENTREES SET AUTRES = :A, "
        "COUT_DINARS = IIF(NATURE_ENTREE = 3, COALESCE(HT, 0) + COALESCE(TRANSPORT, 0) "
        "+ COALESCE(CAST(:A AS NUMERIC(18,2)), 0) + COALESCE(AUTRES_CHARGES, 0), COUT_DINARS), "
        "TVA = IIF(NATURE_ENTREE = 3, CAST(COALESCE(HT, 0) * COALESCE(TAUX_TVA, 0) / 100 AS NUMERIC(18,2)), "
        "TVA), "
        "TTC = IIF(NATURE_ENTREE = 3, COALESCE(HT, 0) "
        "+ CAST(COALESCE(HT, 0) * COALESCE(TAUX_TVA, 0) / 100 AS NUMERIC(18,2)), TTC), "
        "COUT_ACHAT = IIF(NATURE_ENTREE = 3, IIF(COALESCE(QUANTITE, 0) <> 0, "
        "CAST((COALESCE(HT, 0) + COALESCE(TRANSPORT, 0) + COALESCE(CAST(:A AS NUMERIC(18,2)), 0) "
        "+ COALESCE(AUTRES_CHARGES, 0)) / QUANTITE AS NUMERIC(18,2)), 0), COUT_ACHAT), "
        "P_U_DA = IIF(NATURE_ENTREE = 3, IIF(COALESCE(QUANTITE, 0) = 0, 0, "
        "IIF(CAST(:T AS SMALLINT) IN (3, 7), CAST(COALESCE(HT, 0) / QUANTITE AS NUMERIC(18,2)), "
        "CAST((COALESCE(HT, 0) + COALESCE(TRANSPORT, 0) + COALESCE(CAST(:A AS NUMERIC(18,2)), 0) "
        "+ COALESCE(AUTRES_CHARGES, 0)) / QUANTITE AS NUMERIC(18,2)))), P_U_DA), "
        "P_U_DA_AV_REM = IIF(NATURE_ENTREE = 3, IIF(COALESCE(QUANTITE, 0) = 0, 0, "
        "IIF(CAST(:T AS SMALLINT) IN (3, 7), CAST(COALESCE(HT, 0) / QUANTITE AS NUMERIC(18,2)), "
        "CAST((COALESCE(HT, 0) + COALESCE(TRANSPORT, 0) + COALESCE(CAST(:A AS NUMERIC(18,2)), 0) "
        "+ COALESCE(AUTRES_CHARGES, 0)) / QUANTITE AS NUMERIC(18,2)))), P_U_DA_AV_REM) "
        "WHERE ID_ENTREE = :ID");
    for (std::size_t i = 0; i < ids.size(); ++i)
        db::executeSql(*m_tr, kOutputValues,
                       {{QStringLiteral("A"), moneyValue(shares[i])},
                        {QStringLiteral("T"), sheet.variant},
                        {QStringLiteral("ID"), ids[i]}});
}

void ExtractionRun::writeOutputCosts(const ExtractionSheet& sheet)
{
    // One rule for the sheet and for the re-costing of its consumption after a purchase: the procedure
    // shares the consumption out over the outputs and derives their values and unit costs.
    db::executeSql(*m_tr, QStringLiteral("EXECUTE PROCEDURE COUTS_PRODUITS_FICHE(:S)"),
                   {{QStringLiteral("S"), sheet.id}});
}

Decimal ExtractionRun::produced(const ExtractionSheet& sheet)
{
    return decimalOf(db::selectValue(
        *m_tr,
        QStringLiteral("SELECT SUM(CAST(QUANTITE AS NUMERIC(18,6))) FROM ENTREES WHERE ID_ENTETE = :S"),
        {{QStringLiteral("S"), sheet.id}}));
}

QString ExtractionRun::acceptTypedOutputs(const ExtractionSheet& sheet)
{
    const Decimal produced = this->produced(sheet);
    if (sheet.quantity < produced)
        return QString::fromUtf8(extraction_texts::kTooMuchProduced);
    if (!sheet.material)
        return {};
    const qint64 header = *consumptionHeader(sheet, true);
    if (sheet.entryLots) {
        // The material drawn again on its lots for what the outputs add up to.
        db::Savepoint point(*m_tr, QStringLiteral("EXTRACTION_TYPED"));
        db::executeSql(*m_tr, QStringLiteral("DELETE FROM SORTIES WHERE ID_ENTETE = :H AND ID_ARTICLE = :A"),
                       {{QStringLiteral("H"), header}, {QStringLiteral("A"), *sheet.material}});
        std::map<int, std::map<QString, Decimal>> taken;
        const ArticleDraw draw = drawArticle(*m_tr, sheet, *sheet.material, produced,
                                             materialCost(*m_tr, sheet).value_or(Money()), taken);
        if (const QString shortLots = uncoveredMessage(*m_tr, {draw}); !shortLots.isEmpty())
            return shortLots; // the savepoint puts the lines back
        const QVariant first =
            db::selectValue(*m_tr, QStringLiteral("SELECT MIN(ID_ENTREE) FROM ENTREES WHERE ID_ENTETE = :S"),
                            {{QStringLiteral("S"), sheet.id}});
        insertDrawnLines(*m_tr, sheet, header, draw, first.toLongLong());
        point.release();
    } else {
        const QVariant line = db::selectValue(
            *m_tr,
            QStringLiteral("SELECT FIRST 1 ID_SORTIE FROM SORTIES WHERE ID_ENTETE = :H AND ID_ARTICLE = :A "
                           "ORDER BY ID_SORTIE"),
            {{QStringLiteral("H"), header}, {QStringLiteral("A"), *sheet.material}});
        if (line.isNull()) {
            const Money cost = materialCost(*m_tr, sheet).value_or(Money());
            const QVariant first = db::selectValue(
                *m_tr, QStringLiteral("SELECT MIN(ID_ENTREE) FROM ENTREES WHERE ID_ENTETE = :S"),
                {{QStringLiteral("S"), sheet.id}});
            insertConsumptionLine(*m_tr, sheet, header, *sheet.material, produced, cost, first.toLongLong());
        } else {
            db::executeSql(
                *m_tr,
                QStringLiteral("UPDATE SORTIES SET QUANTITE = :Q, OLD_QUANTITE = :Q, HT = "
                               "CAST(CAST(:Q AS NUMERIC(18,6)) * COALESCE(CR_U, 0) AS NUMERIC(18,2)) "
                               "WHERE ID_SORTIE = :ID"),
                {{QStringLiteral("Q"), produced.toDouble()}, {QStringLiteral("ID"), line}});
            db::executeSql(
                *m_tr,
                QStringLiteral("UPDATE SORTIES SET HT_AVANT_REMISE = HT, TTC = HT, CONSOMATION = HT "
                               "WHERE ID_SORTIE = :ID"),
                {{QStringLiteral("ID"), line}});
        }
    }
    if (produced != sheet.quantity)
        db::executeSql(*m_tr,
                       QStringLiteral("UPDATE ENTETE_ENTREES SET TAUX_CHANGE = :Q WHERE ID_ENT_ENT = :S"),
                       {{QStringLiteral("Q"), produced.toDouble()}, {QStringLiteral("S"), sheet.id}});
    writeOutputCosts(sheet);
    return {};
}

void ExtractionRun::finish(const ExtractionSheet& sheet)
{
    writeOutputCosts(sheet);
    // The dates, depots and totals in one call (see the procedure): one round trip instead of one per
    // statement and per consumption document.
    db::executeSql(*m_tr, QStringLiteral("EXECUTE PROCEDURE EXTRACTION_VALIDER(:S, :D, :M)"),
                   {{QStringLiteral("S"), sheet.id},
                    {QStringLiteral("D"), sheet.date},
                    {QStringLiteral("M"), optionalInt(sheet.materialsDepot)}});
}

QStringList recalculQuantities(db::Transaction& tr, qint64 sheet)
{
    QStringList shown;
    const std::vector<qint64> consumption = sheetConsumptionHeaders(tr, sheet);
    db::Query q(
        tr, QStringLiteral("SELECT E.ID_ENTREE, E.QUANTITE, S.QUANTITE FROM ENTREES E "
                           "LEFT JOIN NOMENCLATURES N ON N.ID_PRODUIT_FINI = E.ID_ARTICLE AND N.MAT_EMB = 2 "
                           "LEFT JOIN SORTIES S ON S.ID_ENTETE = :C AND S.ID_ARTICLE = N.ID_MATIERE "
                           "WHERE E.ID_ENTETE = :S ORDER BY E.ID_ENTREE, N.ID_NOM, S.ID_SORTIE"));
    q.bind(QStringLiteral("S"), sheet);
    q.bind(QStringLiteral("C"), consumption.empty() ? QVariant() : QVariant(consumption.front()));
    q.open();
    QVariant output;
    while (q.next()) {
        if (q.value(0) != output) {
            output = q.value(0);
            shown << Decimal::fromVariant(q.value(1)).value_or(Decimal()).toString();
        }
        if (!q.value(2).isNull())
            shown << Decimal::fromVariant(q.value(2)).value_or(Decimal()).toString();
    }
    return shown;
}

} // namespace vorta::production
