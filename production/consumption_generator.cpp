#include "production/consumption_generator.h"

#include "core/common/clock.h"
#include "documents/document_writer.h"
#include "production/material_lots.h"
#include "production/production_list.h"
#include "sales/sales_schema.h"

#include <QMetaType>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <tuple>

namespace vorta::production {

namespace {

// ------------------------------------------------------------------ reading the stored values

std::optional<int> consumptionInt(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toInt();
}

Decimal storedDecimal(const QVariant& v, Decimal fallback = {})
{
    return Decimal::fromVariant(v).value_or(fallback);
}

std::optional<Money> storedMoney(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return moneyFromVariant(v);
}

Decimal ratePercent(Money rate)
{
    return Decimal::fromMoney(rate) / Decimal::fromInt(100);
}

// Cost x quantity, four decimals in memory as every amount.
Money costOfQuantity(Money unitCost, Decimal quantity)
{
    return (Decimal::fromMoney(unitCost) * quantity).toMoney();
}

// The bill rows' rounding codes of a generated quantity, on its normalised value.
Decimal roundedByBillMode(Decimal quantity, std::optional<int> mode)
{
    quantity = quantity.normalised();
    switch (mode.value_or(1)) {
    case 2: // up to the next whole number when there is a fraction
        return quantity.hasFraction() ? quantity.wholePart() + Decimal::fromInt(1) : quantity;
    case 3: // the whole part
        return quantity.wholePart();
    case 4: // nearest, halves to the even neighbour
        return quantity.roundedHalfEven();
    default:
        return quantity;
    }
}

// ------------------------------------------------------------------ the rows a run reads

// A bill row with what the run needs of its material: its stock in the materials depot at the sheet's
// date (the product's own consumption left out) and its cost there.
struct BillNeedRow
{
    int material = 0;
    int matEmb = 1;
    Decimal q;
    Money wasteRate;
    Decimal wasteQuantity;
    std::optional<int> rounding;
    std::optional<int> prodStrict;
    QString ref, designation;
    bool articleFound = false;
    std::optional<int> gestionStock;
    QVariant unit, family; // ID_UNITE, ID_FAMILLE: null when the article is missing
    std::optional<Money> lastPurchasePrice;
    std::optional<Money> averageCost;
    Decimal stock;
};

// The transformation runs' bill: the rows of the norm; each material's stock at the date and average
// cost come from the generator's figures of the sheet (materialFigures).
std::vector<BillNeedRow> normNeedRows(db::Transaction& tr, int norm)
{
    db::Query q(
        tr,
        QStringLiteral(
            "SELECT N.ID_MATIERE, N.MAT_EMB, N.QTE, N.TX_DECHET, N.QTE_DECHET, N.ARRONDI, N.PROD_STRICT, "
            "A.ID_ART, A.REF, A.DESIGNATION, A.GESTION_STOCK, A.DERNIER_P_ACHAT, A.ID_UNITE, A.ID_FAMILLE "
            "FROM NOMENCLATURES N LEFT JOIN ARTICLES A ON A.ID_ART = N.ID_MATIERE "
            "WHERE N.ID_PRODUIT_FINI = :NORME ORDER BY N.ID_NOM + 0"));
    q.bind(QStringLiteral("NORME"), norm);
    q.open();
    std::vector<BillNeedRow> rows;
    while (q.next()) {
        BillNeedRow r;
        r.material = q.value(0).toInt();
        r.matEmb = q.value(1).isNull() ? 0 : q.value(1).toInt();
        r.q = storedDecimal(q.value(2));
        r.wasteRate = moneyFromVariant(q.value(3));
        r.wasteQuantity = storedDecimal(q.value(4));
        r.rounding = consumptionInt(q.value(5));
        r.prodStrict = consumptionInt(q.value(6));
        r.articleFound = !q.value(7).isNull();
        r.ref = q.value(8).toString();
        r.designation = q.value(9).toString();
        r.gestionStock = consumptionInt(q.value(10));
        r.lastPurchasePrice = storedMoney(q.value(11));
        r.unit = q.value(12);
        r.family = q.value(13);
        rows.push_back(r);
    }
    return rows;
}

// A material's average cost (PAMP_DEPOT's figure) and stock in the depot at the date, both from one walk
// of the pair's own rows up to the date (PAMP_STOCK_DEPOT): the stock is what the running totals less
// the later movements give, the figure the stock guards read. `q` is the walk's statement, prepared once
// for every material of a run.
std::pair<std::optional<Money>, Decimal> materialFigures(db::Query& q, int material, int depot,
                                                         const QDate& date)
{
    q.bind(QStringLiteral("A"), material);
    q.bind(QStringLiteral("M"), depot);
    q.bind(QStringLiteral("D"), date);
    q.open();
    if (!q.next())
        return {std::nullopt, Decimal()};
    return {storedMoney(q.value(0)), storedDecimal(q.value(1))};
}

// The biscuit-factory run's bill: STOCK_NOMENCLATURE of the product and norm.
std::vector<BillNeedRow> productNeedRows(db::Transaction& tr, int product, std::optional<int> norm, int depot,
                                         const QDate& date)
{
    db::Query q(
        tr, QStringLiteral("SELECT S.ID_MAT, S.NATURE, S.QTE, S.TX_DECHET, S.QTE_DECHET, S.ARRONDI, "
                           "A.ID_ART, A.REF, A.DESIGNATION, A.GESTION_STOCK, A.DERNIER_P_ACHAT, S.P_PAMP, "
                           "S.STOCK, A.ID_UNITE, A.ID_FAMILLE FROM STOCK_NOMENCLATURE(:P, :D, :M, :NORME) S "
                           "LEFT JOIN ARTICLES A ON A.ID_ART = S.ID_MAT"));
    q.bind(QStringLiteral("P"), product);
    q.bind(QStringLiteral("D"), date);
    q.bind(QStringLiteral("M"), depot);
    q.bind(QStringLiteral("NORME"), norm ? QVariant(*norm) : QVariant());
    q.open();
    std::vector<BillNeedRow> rows;
    while (q.next()) {
        if (q.value(0).isNull())
            continue;
        BillNeedRow r;
        r.material = q.value(0).toInt();
        r.matEmb = q.value(1).isNull() ? 0 : q.value(1).toInt();
        r.q = storedDecimal(q.value(2));
        r.wasteRate = moneyFromVariant(q.value(3));
        r.wasteQuantity = storedDecimal(q.value(4));
        r.rounding = consumptionInt(q.value(5));
        r.articleFound = !q.value(6).isNull();
        r.ref = q.value(7).toString();
        r.designation = q.value(8).toString();
        r.gestionStock = consumptionInt(q.value(9));
        r.lastPurchasePrice = storedMoney(q.value(10));
        r.averageCost = storedMoney(q.value(11));
        r.stock = storedDecimal(q.value(12));
        r.unit = q.value(13);
        r.family = q.value(14);
        rows.push_back(r);
    }
    return rows;
}

// A stored consumption line of the product.
struct StoredConsumptionLine
{
    qint64 id = 0;
    int material = 0;
    QString lot;
    Decimal quantity, needed;
    Money unitCost;
    bool movesStock = false; // DESTOCKER 1 in the materials depot by the sheet's date: counted in EN_STOCK
};

// The "+ 0" keeps the optimizer on the product line's index (ID_LFP): the header's would read every line
// of the sheet for each of its products.
std::vector<StoredConsumptionLine> storedConsumptionLines(db::Transaction& tr, qint64 header,
                                                          qint64 productLine, int depot, const QDate& date)
{
    db::Query q(
        tr, QStringLiteral("SELECT ID_SORTIE, ID_ARTICLE, REF_ENTREE, QUANTITE, QUANTITE_NECESSAIRE, CR_U, "
                           "IIF(DESTOCKER = 1 AND ID_MAGAZIN = :M AND DATE_PIECE <= :D, 1, 0) "
                           "FROM SORTIES WHERE ID_ENTETE + 0 = :H AND ID_LFP = :P"));
    q.bind(QStringLiteral("H"), header);
    q.bind(QStringLiteral("P"), productLine);
    q.bind(QStringLiteral("M"), depot);
    q.bind(QStringLiteral("D"), date);
    q.open();
    std::vector<StoredConsumptionLine> lines;
    while (q.next()) {
        StoredConsumptionLine l;
        l.id = q.value(0).toLongLong();
        l.material = q.value(1).toInt();
        l.lot = q.value(2).toString();
        l.quantity = storedDecimal(q.value(3));
        l.needed = storedDecimal(q.value(4));
        l.unitCost = moneyFromVariant(q.value(5));
        l.movesStock = q.value(6).toInt() == 1;
        lines.push_back(l);
    }
    // In key order, sorted here: an ORDER BY on the key lets the optimizer walk the whole table's key
    // index in place of the header's lines.
    std::sort(lines.begin(), lines.end(),
              [](const StoredConsumptionLine& a, const StoredConsumptionLine& b) { return a.id < b.id; });
    return lines;
}

// What the product's own stored lines take of a material, every lot together: a run sees the stock as
// it was before it, so that running it again finds the same figures.
Decimal ownTaken(const std::vector<StoredConsumptionLine>& lines, int material)
{
    Decimal taken;
    for (const StoredConsumptionLine& l : lines)
        if (l.movesStock && l.material == material)
            taken += l.quantity;
    return taken;
}

bool drawsLots(const ProductionSheet& sheet)
{
    return sheet.entryLots || sheet.run == ConsumptionRun::EntryLots;
}

// What the product's own stored lines take of `material`, lot by lot: given back to the lots a run
// draws on, so that running it again finds the same figures.
std::map<QString, Decimal> ownTakenByLot(const std::vector<StoredConsumptionLine>& lines, int material)
{
    std::map<QString, Decimal> taken;
    for (const StoredConsumptionLine& l : lines)
        if (l.movesStock && l.material == material)
            taken[l.lot] += l.quantity;
    return taken;
}

// ------------------------------------------------------------------ the lines a run writes

struct PlannedConsumptionLine
{
    ConsumptionLine line;
    int occurrence = 0; // the n-th line of the same material (and lot) in the run
    bool quantitySet = true;
};

struct ConsumptionHeaderRow
{
    qint64 id = 0;
    QVariant client, classe, destocker, ajouterCreance, fPose, autresSorties, cession;
};

// The sheet's consumption header (the first if an older file has several); the "+ 0" keep the optimizer
// on the ID_FP index rather than walking every consumption header or every exit header in key order.
std::optional<ConsumptionHeaderRow> findConsumptionHeader(db::Transaction& tr, qint64 sheet)
{
    db::Query q(tr,
                QStringLiteral("SELECT FIRST 1 ID_ENT_SORT, ID_CLIENT, CLASSE, DESTOCKER, AJOUTER_CREANCE, "
                               "F_POSE, ID_AUTRES_SORTIES, CESSION FROM ENTETE_SORTIES "
                               "WHERE ID_FP = :S AND NATURE_SORTIE + 0 = 4 ORDER BY ID_ENT_SORT + 0"));
    q.bind(QStringLiteral("S"), sheet);
    q.open();
    if (!q.next())
        return std::nullopt;
    return ConsumptionHeaderRow{q.value(0).toLongLong(),
                                q.value(1),
                                q.value(2),
                                q.value(3),
                                q.value(4),
                                q.value(5),
                                q.value(6),
                                q.value(7)};
}

// The consumption header of the sheet, created with the values a new exit header gets when there is
// none; its number, date and depot follow the sheet.
ConsumptionHeaderRow ensureConsumptionHeader(db::Transaction& tr, const ProductionSheet& sheet,
                                             std::optional<ConsumptionHeaderRow> found)
{
    if (found) {
        db::executeSql(
            tr,
            QStringLiteral("UPDATE ENTETE_SORTIES SET ID_MAGAZIN = :M, NUM_PIECE = :N, "
                           "DATETIME_PIECE = IIF(DATE_PIECE IS DISTINCT FROM :D OR DATETIME_PIECE IS NULL, "
                           ":DT, DATETIME_PIECE), DATE_PIECE = :D "
                           "WHERE ID_ENT_SORT = :H AND (ID_MAGAZIN IS DISTINCT FROM :M OR "
                           "DATE_PIECE IS DISTINCT FROM :D OR NUM_PIECE IS DISTINCT FROM :N OR "
                           "DATETIME_PIECE IS NULL)"),
            {{QStringLiteral("M"), sheet.materialsDepot},
             {QStringLiteral("D"), sheet.date},
             {QStringLiteral("DT"), documentMoment(sheet.date, SystemClock())},
             {QStringLiteral("N"), sheet.number},
             {QStringLiteral("H"), found->id}});
        return *found;
    }
    ConsumptionHeaderRow h;
    h.id = insertConsumptionHeader(tr, sheet.id, sheet.number, sheet.date, sheet.materialsDepot, sheet.user);
    h.client = -1;
    h.destocker = 1;
    h.ajouterCreance = 1;
    h.fPose = 0;
    h.cession = 0;
    return h;
}

QVariant doubleColumn(Decimal d)
{
    return d.toDouble();
}

// The columns of a consumption line and their values, once for the update and the insert.
const std::vector<std::pair<const char*, const char*>> kConsumptionColumns = {
    {"ID_ENTETE", ":H"},
    {"NATURE_SORTIE", "4"},
    {"ID_ARTICLE", ":A"},
    {"ID_CLIENT", ":CLIENT"},
    {"DATE_PIECE", ":D"},
    {"DESTOCKER", ":DESTOCKER"},
    {"AJOUTER_CREANCE", ":AJOUTER"},
    {"F_P", ":FP"},
    {"ID_AUTRES_SORTIES", ":AUTRES"},
    {"UTILISATEUR", ":U"},
    {"ID_FP", ":S"},
    {"CESSION", ":CESSION"},
    {"ID_MAGAZIN", ":M"},
    {"FRANCHISE", ":FRANCHISE"},
    {"PROD_STRICT", ":STRICT"},
    {"QUANTITE_NECESSAIRE", ":NEEDED"},
    {"DECHETS", ":WASTE"},
    {"QUANTITE", ":Q"},
    {"OLD_QUANTITE", ":Q"},
    {"STOCK", ":STOCK"},
    {"DESIGNATION", ":DES"},
    {"FULL_DESIGNATION", ":DES"},
    {"REF_ENTREE", ":LOT"},
    {"CR_U", ":COST"},
    {"PRIX_UNITAIRE", ":COST"},
    {"P_U_A_REM", ":COST"},
    {"TAUX_REMISE", "0"},
    {"REMISE", "0"},
    {"REMISES", "0"},
    {"HT_AVANT_REMISE", ":HT"},
    {"HT", ":HT"},
    {"TVA", "0"},
    {"TTC", ":HT"},
    {"CONSOMATION", ":HT"},
    {"ID_LFP", ":P"},
    {"SENS", "'+'"},
    {"QTE_SENS", "1"},
    {"DISTANCE", "1"},
    {"ID_UNITE", ":UNITE"},
    {"ID_FAMILLE", ":FAMILLE"},
    {"GEST_STOCK", ":GEST"},
};
const QString kConsumptionUpdate = [] {
    QStringList sets;
    for (const auto& [column, value] : kConsumptionColumns)
        sets << QLatin1String(column) + QStringLiteral(" = ") + QLatin1String(value);
    return QStringLiteral("UPDATE SORTIES SET ") + sets.join(QStringLiteral(", ")) +
           QStringLiteral(" WHERE ID_SORTIE = :ID");
}();

// The values a planned line binds, its article's unit, family and stock management as the bill's rows
// read them.
QVariantMap consumptionLineValues(const ProductionSheet& sheet, const ProductLine& product,
                                  const ConsumptionHeaderRow& header, const ConsumptionLine& l,
                                  const std::map<int, const BillNeedRow*>& articleOf)
{
    QVariantMap values;
    values.insert(QStringLiteral("H"), header.id);
    values.insert(QStringLiteral("A"), l.material);
    const auto article = articleOf.find(l.material);
    const bool known = article != articleOf.end() && article->second->articleFound;
    values.insert(QStringLiteral("UNITE"), known ? article->second->unit : QVariant());
    values.insert(QStringLiteral("FAMILLE"), known ? article->second->family : QVariant());
    values.insert(QStringLiteral("GEST"), known && article->second->gestionStock
                                              ? QVariant(*article->second->gestionStock)
                                              : QVariant());
    values.insert(QStringLiteral("CLIENT"), header.client);
    values.insert(QStringLiteral("D"), sheet.date);
    values.insert(QStringLiteral("DESTOCKER"), header.destocker);
    values.insert(QStringLiteral("AJOUTER"), header.ajouterCreance);
    values.insert(QStringLiteral("FP"), header.fPose);
    values.insert(QStringLiteral("AUTRES"), header.autresSorties);
    values.insert(QStringLiteral("U"), sheet.user);
    values.insert(QStringLiteral("S"), sheet.id);
    values.insert(QStringLiteral("CESSION"), header.cession);
    values.insert(QStringLiteral("M"), sheet.materialsDepot);
    values.insert(QStringLiteral("FRANCHISE"),
                  sheet.run == ConsumptionRun::AverageCost ? header.classe : QVariant(0));
    values.insert(QStringLiteral("STRICT"), l.prodStrict ? QVariant(*l.prodStrict) : QVariant());
    values.insert(QStringLiteral("NEEDED"), doubleColumn(l.needed));
    values.insert(QStringLiteral("WASTE"), doubleColumn(l.waste));
    values.insert(QStringLiteral("Q"), doubleColumn(l.quantity));
    values.insert(QStringLiteral("STOCK"), doubleColumn(l.stock));
    values.insert(QStringLiteral("DES"), l.designation);
    values.insert(QStringLiteral("LOT"), l.refEntree.isEmpty() ? QVariant() : QVariant(l.refEntree));
    values.insert(QStringLiteral("COST"), QVariant::fromValue(l.unitCost));
    values.insert(QStringLiteral("HT"), QVariant::fromValue(l.ht));
    values.insert(QStringLiteral("P"), product.id);
    return values;
}

// A new line's columns for the documents writer: those of the update, each with its bound or literal
// value.
QVariantMap consumptionInsertColumns(const QVariantMap& values)
{
    const auto literal = [](const QString& value) -> QVariant {
        if (value.startsWith(QLatin1Char('\'')))
            return value.mid(1, value.size() - 2);
        return value.toInt();
    };
    QVariantMap columns;
    for (const auto& [column, value] : kConsumptionColumns) {
        const QString v = QLatin1String(value);
        if (QLatin1String(column) != QLatin1String("ID_ENTETE"))
            columns.insert(QLatin1String(column),
                           v.startsWith(QLatin1Char(':')) ? values.value(v.mid(1)) : literal(v));
    }
    return columns;
}

// Writes the planned lines: each one onto the stored line of the same material (and lot) and rank, or
// as a new line, with its article's unit, family and stock management as the bill's rows read them.
// Returns the stored lines the plan did not use.
std::vector<StoredConsumptionLine> writeConsumptionLines(db::Transaction& tr, const ProductionSheet& sheet,
                                                         const ProductLine& product,
                                                         const ConsumptionHeaderRow& header,
                                                         std::vector<PlannedConsumptionLine>& plan,
                                                         const std::vector<StoredConsumptionLine>& stored,
                                                         bool lotKeys, const std::vector<BillNeedRow>& rows)
{
    std::map<int, const BillNeedRow*> articleOf;
    for (const BillNeedRow& r : rows)
        articleOf.emplace(r.material, &r);
    std::map<std::pair<int, QString>, std::vector<const StoredConsumptionLine*>> byKey;
    for (const StoredConsumptionLine& l : stored)
        byKey[{l.material, lotKeys ? l.lot : QString()}].push_back(&l);
    std::set<qint64> used;

    // A new line is written by the documents writer of the sales family, its columns those of the update.
    static const SystemClock workstation;
    documents::DocumentWriter writer(tr, sales::salesSchema(), workstation);

    // One update statement for the whole plan, bound again line by line.
    std::optional<db::Query> update;
    for (PlannedConsumptionLine& p : plan) {
        ConsumptionLine& l = p.line;
        const auto found = byKey.find({l.material, lotKeys ? l.refEntree : QString()});
        const StoredConsumptionLine* match = nullptr;
        if (found != byKey.end() && p.occurrence < int(found->second.size()))
            match = found->second[std::size_t(p.occurrence)];
        if (match) {
            l.id = match->id;
            used.insert(match->id);
            if (!p.quantitySet) {
                l.quantity = match->quantity;
                l.unitCost = match->unitCost;
                l.ht = costOfQuantity(l.unitCost, l.quantity);
            }
        }
        const QVariantMap values = consumptionLineValues(sheet, product, header, l, articleOf);
        if (match) {
            if (!update)
                update.emplace(tr, kConsumptionUpdate);
            update->bind(QStringLiteral("ID"), l.id);
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                update->bind(it.key(), it.value());
            update->execute();
            continue;
        }
        l.id = writer.insertLine(header.id, consumptionInsertColumns(values));
    }
    std::vector<StoredConsumptionLine> unused;
    for (const StoredConsumptionLine& l : stored)
        if (!used.count(l.id))
            unused.push_back(l);
    return unused;
}

void deleteConsumptionLines(db::Transaction& tr, const std::vector<StoredConsumptionLine>& lines)
{
    for (const StoredConsumptionLine& l : lines)
        db::executeSql(tr, QStringLiteral("DELETE FROM SORTIES WHERE ID_SORTIE = :ID"),
                       {{QStringLiteral("ID"), l.id}});
}

// The header's totals, as the consumption grid's footer sums them.
void refreshConsumptionTotals(db::Transaction& tr, qint64 header)
{
    db::executeSql(
        tr,
        QStringLiteral("UPDATE ENTETE_SORTIES H SET "
                       "TOTAL_HT_AVANT_REMISE = COALESCE((SELECT SUM(S.HT_AVANT_REMISE) FROM SORTIES S "
                       "WHERE S.ID_ENTETE = H.ID_ENT_SORT), 0), "
                       "TOTAL_HT = COALESCE((SELECT SUM(S.HT) FROM SORTIES S "
                       "WHERE S.ID_ENTETE = H.ID_ENT_SORT), 0), "
                       "TOTAL_CONSOMMATION = COALESCE((SELECT SUM(S.CONSOMATION) FROM SORTIES S "
                       "WHERE S.ID_ENTETE = H.ID_ENT_SORT), 0) "
                       "WHERE H.ID_ENT_SORT = :H"),
        {{QStringLiteral("H"), header}});
}

// ------------------------------------------------------------------ the product line

struct ProductWeight
{
    bool byWeight = false; // PROD_POIDS 1
    Decimal weight;        // POIDS
};

ProductWeight productWeight(db::Transaction& tr, int article)
{
    db::Query q(tr, QStringLiteral("SELECT PROD_POIDS, POIDS FROM ARTICLES WHERE ID_ART = :A"));
    q.bind(QStringLiteral("A"), article);
    q.open();
    if (!q.next())
        return {};
    return {q.value(0).toInt() == 1, storedDecimal(q.value(1))};
}

// Sets the product line's cost: its unit cost is what the stock values the product at, the
// consumption plus the line's other charges spread over its quantity. The figures are those of
// COUTS_PRODUITS_FICHE, the rule by which "Recalculer PAMP" costs the sheet again after a purchase.
void writeProductCost(db::Transaction& tr, const ProductionSheet& sheet, const ProductLine& product,
                      int batches, Decimal perRecipe, Decimal quantity, ConsumptionResult& result)
{
    const Money otherTaxes =
        product.otherChargePerUnit ? costOfQuantity(*product.otherChargePerUnit, quantity) : Money();
    const bool lots = drawsLots(sheet);
    if (lots)
        result.productLot = QStringLiteral("P.F.") + sheet.number;

    db::Query q(
        tr, QStringLiteral("UPDATE ENTREES SET NBRE_PREPARATION = :N, QTE_RECETTE = :R, "
                           "AUTRES_CHARGES = :CHARGES, AUTRES_TAXES = :TAXES, TAUX_REMISE = 0, REMISE = 0, "
                           "REMISES = 0%1 WHERE ID_ENTREE = :P")
                .arg(lots ? QStringLiteral(", REF_ENTREE = :LOT") : QString()));
    q.bind(QStringLiteral("N"), batches);
    q.bind(QStringLiteral("R"), QVariant::fromValue(perRecipe.toDouble()));
    q.bind(QStringLiteral("CHARGES"), QVariant::fromValue(result.otherCharges));
    q.bind(QStringLiteral("TAXES"), QVariant::fromValue(otherTaxes));
    q.bind(QStringLiteral("P"), product.id);
    if (lots)
        q.bind(QStringLiteral("LOT"), result.productLot);
    q.execute();
    db::executeSql(tr, QStringLiteral("EXECUTE PROCEDURE COUTS_PRODUITS_FICHE(:S)"),
                   {{QStringLiteral("S"), sheet.id}});
    result.unitCost = moneyFromVariant(
        db::selectValue(tr, QStringLiteral("SELECT COUT_ACHAT FROM ENTREES WHERE ID_ENTREE = :P"),
                        {{QStringLiteral("P"), product.id}}));
}

// ------------------------------------------------------------------ the runs

struct ConsumptionInputs
{
    Decimal quantity;  // Q
    int batches = 1;   // N
    Decimal perRecipe; // R
    // The weight ratio as the product's weight over its recipe's, kept apart: its quotient (2 / 3 is
    // 0.666666666667) would leave a residue on every need it scales.
    Decimal productWeight = Decimal::fromInt(1);
    Decimal recipeWeight = Decimal::fromInt(1);
};

// The need of a bill row with its waste, as the stock check counts it: packaging per product, raw
// material per batch and scaled by weight. One division, the last, and the quotient normalised: a need
// that is a whole number (3 x 2 / 3) is that number, not 2.000000000001 that the rounding codes would take
// up to 3 or the stock check find short of a stock of 2.
Decimal computedQuantity(const BillNeedRow& r, const ConsumptionInputs& in)
{
    if (r.matEmb == 2)
        return (in.quantity * r.q / in.perRecipe).normalised();
    return (in.quantity * r.q * Decimal::fromInt(in.batches) * in.productWeight /
            (in.perRecipe * in.recipeWeight))
        .normalised();
}

Decimal needWithWaste(const BillNeedRow& r, Decimal computed)
{
    if (!r.wasteRate.isZero())
        return computed + computed * ratePercent(r.wasteRate);
    if (!r.wasteQuantity.isZero())
        return computed + r.wasteQuantity;
    return computed;
}

bool isShortMaterial(const BillNeedRow& r, Decimal need)
{
    // An empty PROD_STRICT or GESTION_STOCK counts as 1: compulsory, managed in stock.
    return need > r.stock && r.prodStrict.value_or(1) != 0 && r.gestionStock.value_or(1) != 0;
}

ConsumptionLine lineOfBillRow(const BillNeedRow& r)
{
    ConsumptionLine l;
    l.material = r.material;
    l.ref = r.ref;
    l.designation = r.designation;
    l.prodStrict = r.prodStrict;
    l.stock = r.stock;
    return l;
}

void countTaken(std::map<std::tuple<int, int, QDate>, MaterialFigures>& figuresOf,
                const ProductionSheet& sheet, const ConsumptionHeaderRow& header,
                const std::vector<PlannedConsumptionLine>& plan,
                const std::vector<StoredConsumptionLine>& before,
                const std::vector<StoredConsumptionLine>& keptAsTheyWere)
{
    // What the product's lines take now, less what its stored lines took before the run (those kept as
    // they were take the same).
    std::map<int, Decimal> taken;
    if (header.destocker.toInt() == 1)
        for (const PlannedConsumptionLine& p : plan)
            taken[p.line.material] += p.line.quantity;
    std::set<qint64> kept;
    for (const StoredConsumptionLine& l : keptAsTheyWere)
        kept.insert(l.id);
    for (const StoredConsumptionLine& l : before)
        if (l.movesStock && !kept.count(l.id))
            taken[l.material] -= l.quantity;
    for (const auto& [material, quantity] : taken) {
        const auto figures = figuresOf.find(std::make_tuple(material, sheet.materialsDepot, sheet.date));
        if (figures != figuresOf.end())
            figures->second.taken += quantity;
    }
}

} // namespace

qint64 insertConsumptionHeader(db::Transaction& tr, const QVariant& sheet, const QString& number,
                               const QDate& date, const QVariant& depot, const QString& user)
{
    // The sheet's generated exit has no customer and no screen clock reaches it: the workstation's.
    static const SystemClock workstation;
    documents::DocumentWriter writer(tr, sales::salesSchema(), workstation);
    documents::HeaderToWrite h;
    h.kind = kConsumptionKind;
    h.date = date;
    h.depot = depot;
    h.number = number; // the sheet's
    const auto nil = QVariant::fromValue(Money());
    h.columns = {{QStringLiteral("ID_CLIENT"), -1},
                 {QStringLiteral("ID_FP"), sheet},
                 {QStringLiteral("DESTOCKER"), 1},
                 {QStringLiteral("AJOUTER_CREANCE"), 1},
                 {QStringLiteral("F_POSE"), 0},
                 {QStringLiteral("REGLEE"), 0},
                 {QStringLiteral("CESSION"), 0},
                 {QStringLiteral("UTILISATEUR"), user},
                 {QStringLiteral("TOTAL_HT_AVANT_REMISE"), nil},
                 {QStringLiteral("TOTAL_HT"), nil},
                 {QStringLiteral("TOTAL_TVA"), nil},
                 {QStringLiteral("TOTAL_TTC"), nil},
                 {QStringLiteral("TOTAL_CONSOMMATION"), nil}};
    qint64 key = 0;
    writer.writeWithin([&] { key = writer.insertHeader(h).key; });
    return key;
}

QString shortMaterialsMessage()
{
    return QStringLiteral("Stock matière première insufisant...!");
}

QString shortageMessage(const QStringList& materials)
{
    QString list;
    for (const QString& m : materials)
        list += QLatin1Char('\n') + m;
    return shortMaterialsMessage() + QLatin1Char('\n') + list;
}

ConsumptionRun consumptionRunFor(int listVariant, stock::StockMode mode)
{
    if (listVariant == 1)
        return ConsumptionRun::BiscuitFactory;
    return mode == stock::StockMode::EntryReference ? ConsumptionRun::EntryLots : ConsumptionRun::AverageCost;
}

namespace {

// The plan of one run: the lines it writes, each with its rank among the run's lines of its material
// and lot, by which it finds its stored line again.
class ConsumptionPlan
{
public:
    void add(ConsumptionLine line, bool quantitySet = true)
    {
        const int n = m_occurrences[{line.material, line.refEntree}]++;
        m_lines.push_back({std::move(line), n, quantitySet});
    }
    std::vector<PlannedConsumptionLine>& lines() { return m_lines; }

private:
    std::vector<PlannedConsumptionLine> m_lines;
    std::map<std::pair<int, QString>, int> m_occurrences;
};

using FiguresByMaterial = std::map<std::tuple<int, int, QDate>, MaterialFigures>;

// What one run over one product line works on, step after step.
struct ConsumptionRunState
{
    db::Transaction& tr;
    const ProductionSheet& sheet;
    const ProductLine& product;
    FiguresByMaterial& figures;
    ConsumptionInputs in;
    std::vector<BillNeedRow> rows;
    std::vector<Decimal> needs; // per row, with waste (the transformation runs)
    std::vector<StoredConsumptionLine> stored;
    ConsumptionHeaderRow header;
    ConsumptionPlan plan;
    std::function<void(int done)> progress;

    // A material's lots as a run draws on them.
    std::vector<MaterialLot> lotsOf(int material) const
    {
        return materialLots(tr, material, sheet.materialsDepot, sheet.date, ownTakenByLot(stored, material));
    }
};

ConsumptionInputs inputsOf(const ProductLine& product)
{
    ConsumptionInputs in;
    in.quantity = *product.quantity;
    in.batches = product.batches.value_or(1);
    in.perRecipe =
        product.perRecipe && !product.perRecipe->isZero() ? *product.perRecipe : Decimal::fromInt(1);
    return in;
}

// Each material's figures are read once for all the products of the sheet: the exits of the sheet do
// not move the average cost of what they take, and the stock they take is counted here.
void readMaterialFigures(ConsumptionRunState& run, std::unique_ptr<db::Query>& walk)
{
    for (BillNeedRow& r : run.rows) {
        const auto key = std::make_tuple(r.material, run.sheet.materialsDepot, run.sheet.date);
        auto figures = run.figures.find(key);
        if (figures == run.figures.end()) {
            if (!walk)
                walk = std::make_unique<db::Query>(
                    run.tr, QStringLiteral("SELECT P_PAMP, STOCK_D FROM PAMP_STOCK_DEPOT(:A, :M, :D)"));
            const auto [cost, stock] =
                materialFigures(*walk, r.material, run.sheet.materialsDepot, run.sheet.date);
            figures = run.figures.emplace(key, MaterialFigures{cost, stock, Decimal()}).first;
        }
        r.averageCost = figures->second.cost;
        r.stock = figures->second.stock - figures->second.taken;
    }
}

// The recipe's weight is the sum over every row of the norm, packaging included.
void scaleByWeight(ConsumptionRunState& run)
{
    const ProductWeight article = productWeight(run.tr, *run.product.article);
    if (!article.byWeight)
        return;
    Decimal recipeWeight;
    for (const BillNeedRow& r : run.rows)
        recipeWeight += r.q;
    if (!recipeWeight.isZero()) {
        run.in.productWeight = article.weight;
        run.in.recipeWeight = recipeWeight;
    }
}

// The stock check of the transformation runs: every compulsory material short, nothing written.
// Fills the needs; true when the run stops short.
bool stopsShort(ConsumptionRunState& run, ConsumptionResult& result)
{
    QStringList shortNames;
    for (const BillNeedRow& r : run.rows) {
        const Decimal need = needWithWaste(r, computedQuantity(r, run.in));
        run.needs.push_back(need);
        if (isShortMaterial(r, need)) {
            result.shortages.push_back({r.material, r.ref, r.designation, need, r.stock});
            shortNames << (run.sheet.run == ConsumptionRun::AverageCost
                               ? r.ref + QStringLiteral(" / ") + r.designation
                               : r.designation);
        }
    }
    if (result.shortages.empty())
        return false;
    // The empty batches and recipe quantity are stored as the run counted them, short or not.
    db::executeSql(run.tr,
                   QStringLiteral("UPDATE ENTREES SET NBRE_PREPARATION = :N, QTE_RECETTE = :R "
                                  "WHERE ID_ENTREE = :P"),
                   {{QStringLiteral("N"), run.in.batches},
                    {QStringLiteral("R"), run.in.perRecipe.toDouble()},
                    {QStringLiteral("P"), run.product.id}});
    result.outcome = ConsumptionOutcome::Short;
    result.message = shortageMessage(shortNames);
    return true;
}

std::vector<StoredConsumptionLine> writePlan(ConsumptionRunState& run, bool lotKeys)
{
    return writeConsumptionLines(run.tr, run.sheet, run.product, run.header, run.plan.lines(), run.stored,
                                 lotKeys, run.rows);
}

// Deletes the left-over lines of the materials the run drew on lots again (they would keep taking
// stock the product no longer draws on); the others are returned.
std::vector<StoredConsumptionLine> dropStaleLotLines(db::Transaction& tr,
                                                     const std::vector<StoredConsumptionLine>& leftOver,
                                                     const std::set<int>& materials)
{
    std::vector<StoredConsumptionLine> stale, kept;
    for (const StoredConsumptionLine& l : leftOver)
        (materials.count(l.material) ? stale : kept).push_back(l);
    deleteConsumptionLines(tr, stale);
    return kept;
}

// The average-cost run: one line per bill row at the material's average cost.
std::vector<StoredConsumptionLine> runAverageCost(ConsumptionRunState& run)
{
    int done = 0;
    for (const BillNeedRow& r : run.rows) {
        ConsumptionLine l = lineOfBillRow(r);
        const Decimal base = computedQuantity(r, run.in);
        // The waste by quantity counts per unit of product on the line.
        l.waste = !r.wasteRate.isZero() ? base * ratePercent(r.wasteRate) : r.wasteQuantity * run.in.quantity;
        l.needed = base + l.waste;
        l.quantity = roundedByBillMode(base, r.rounding);
        l.unitCost = r.averageCost.value_or(Money());
        l.ht = costOfQuantity(l.unitCost, l.quantity);
        run.plan.add(l);
        run.progress(++done);
    }
    const std::vector<StoredConsumptionLine> leftOver = writePlan(run, false);
    countTaken(run.figures, run.sheet, run.header, run.plan.lines(), run.stored, leftOver);
    return leftOver;
}

// What earlier rows of a run took of each lot, so that a material twice in the bill does not draw on
// the same stock twice.
using TakenInRun = std::map<int, std::map<QString, Decimal>>;

// One bill row's need drawn on the material's lots, oldest first, until the lots taken cover it.
void planNeedOnLots(ConsumptionRunState& run, const BillNeedRow& r, Decimal need, TakenInRun& takenInRun)
{
    const LotDraw draw = drawOnLots(run.lotsOf(r.material), need, takenInRun[r.material]);
    for (const LotShare& share : draw.shares) {
        ConsumptionLine l = lineOfBillRow(r);
        l.refEntree = share.ref;
        l.needed = need;
        l.quantity = roundedByBillMode(share.quantity, r.rounding);
        l.stock = share.stock;
        l.unitCost = share.cost;
        l.ht = costOfQuantity(l.unitCost, l.quantity);
        run.plan.add(l);
    }
}

// The entry-lot run: each bill row's need drawn on the material's lots, one line per lot at its cost.
std::vector<StoredConsumptionLine> runEntryLots(ConsumptionRunState& run)
{
    TakenInRun takenInRun;
    std::set<int> materials;
    int done = 0;
    for (std::size_t i = 0; i < run.rows.size(); ++i) {
        const BillNeedRow& r = run.rows[i];
        materials.insert(r.material);
        if (run.needs[i] > Decimal())
            planNeedOnLots(run, r, run.needs[i], takenInRun);
        run.progress(++done);
    }
    // A lot line of a material of the bill that this run did not walk would keep taking stock the
    // product no longer draws on: it goes.
    const std::vector<StoredConsumptionLine> kept =
        dropStaleLotLines(run.tr, writePlan(run, true), materials);
    countTaken(run.figures, run.sheet, run.header, run.plan.lines(), run.stored, kept);
    return kept;
}

// In a company keeping stock by entry lot the quantity a biscuit-factory line takes is drawn on the
// lots of the depot, oldest first, one line per lot at its cost; what no lot holds (an article kept
// out of stock) stays on a line without lot.
void planBiscuitLine(ConsumptionRunState& run, const ConsumptionLine& l, bool quantitySet, bool lots,
                     TakenInRun& takenInRun, std::set<int>& materials)
{
    if (!lots || !quantitySet || !(l.quantity > Decimal())) {
        run.plan.add(l, quantitySet);
        return;
    }
    materials.insert(l.material);
    const LotDraw draw = drawOnLots(run.lotsOf(l.material), l.quantity, takenInRun[l.material]);
    for (const LotShare& share : draw.shares) {
        ConsumptionLine part = l;
        part.refEntree = share.ref;
        part.quantity = share.quantity;
        part.stock = share.stock;
        part.unitCost = share.cost;
        part.ht = costOfQuantity(part.unitCost, part.quantity);
        run.plan.add(part);
    }
    if (!(draw.uncovered > Decimal()))
        return;
    ConsumptionLine rest = l;
    rest.quantity = draw.uncovered;
    rest.ht = costOfQuantity(rest.unitCost, rest.quantity);
    run.plan.add(rest);
}

// A biscuit-factory line of a bill row before its quantity: what the production type needs of it and
// its cost (the average, else the last purchase price).
ConsumptionLine biscuitLineOf(const BillNeedRow& r, const ConsumptionRunState& run)
{
    ConsumptionLine l = lineOfBillRow(r);
    l.prodStrict.reset();
    const Decimal perBatch = r.q * Decimal::fromInt(run.in.batches);
    const Decimal perProduct = r.q * run.in.quantity;
    if (run.sheet.productionType == 1)
        l.needed = r.matEmb == 1 ? perBatch : perProduct;
    else if (run.sheet.productionType == 2)
        l.needed = perProduct;
    l.unitCost = r.averageCost && !r.averageCost->isZero()
                     ? *r.averageCost
                     : (r.articleFound ? r.lastPurchasePrice.value_or(Money()) : Money());
    return l;
}

// Sets the quantity a biscuit-factory line takes: what it needs, or only the stock there is when that
// is short (the return is then true). `quantitySet` turns false for a production type that sets none.
bool setBiscuitQuantity(ConsumptionLine& l, const BillNeedRow& r, const ConsumptionRunState& run,
                        bool& quantitySet)
{
    const Decimal perBatch = r.q * Decimal::fromInt(run.in.batches);
    const Decimal perProduct = r.q * run.in.quantity;
    const Decimal available = r.stock > Decimal() ? r.stock : Decimal();
    quantitySet = true;
    if (run.sheet.productionType == 1) {
        const Decimal need = r.matEmb == 1 ? perBatch : perProduct;
        if (r.stock < need) {
            l.quantity = available;
            return true;
        }
        l.quantity = roundedByBillMode(need, r.rounding);
    } else if (run.sheet.productionType == 2) {
        if (r.articleFound && r.gestionStock.value_or(0) == 1 && r.stock < perProduct) {
            l.quantity = available;
            return true;
        }
        l.quantity = perProduct;
        l.waste =
            !r.wasteRate.isZero() ? l.quantity * ratePercent(r.wasteRate) : r.wasteQuantity * run.in.quantity;
    } else {
        quantitySet = false;
    }
    return false;
}

// The biscuit-factory run: a short material is taken as far as its stock goes and, on a strict
// sheet, stops the run (the lines after it keep what they hold). Returns the stored lines left over
// and whether the run stopped.
std::pair<std::vector<StoredConsumptionLine>, bool> runBiscuitFactory(ConsumptionRunState& run,
                                                                      ConsumptionResult& result)
{
    int done = 0;
    bool stopped = false;
    const bool lots = drawsLots(run.sheet);
    TakenInRun takenInRun;
    std::set<int> materials;
    for (const BillNeedRow& r : run.rows) {
        ConsumptionLine l = biscuitLineOf(r, run);
        if (stopped) {
            l.unitCost = Money();
            run.plan.add(l, false);
            continue;
        }
        bool quantitySet = true;
        if (setBiscuitQuantity(l, r, run, quantitySet)) {
            result.shortages.push_back({r.material, r.ref, r.designation, l.needed, r.stock});
            if (run.sheet.strict) {
                // The line being worked on keeps what the first pass gave it.
                stopped = true;
                l.quantity = Decimal();
                run.plan.add(l, false);
                continue;
            }
        }
        l.ht = costOfQuantity(l.unitCost, l.quantity);
        planBiscuitLine(run, l, quantitySet, lots, takenInRun, materials);
        run.progress(++done);
    }
    std::vector<StoredConsumptionLine> leftOver = writePlan(run, lots);
    // A lot line of a material drawn again on other lots would keep taking stock: it goes.
    if (lots)
        leftOver = dropStaleLotLines(run.tr, leftOver, materials);
    return {leftOver, stopped};
}

// The run's lines and what they consumed, the product line's charges, and its cost.
void finishProductLine(ConsumptionRunState& run, const std::vector<StoredConsumptionLine>& leftOver,
                       ConsumptionResult& result)
{
    for (const PlannedConsumptionLine& p : run.plan.lines()) {
        result.lines.push_back(p.line);
        result.consumed += p.line.ht;
    }
    if (run.sheet.run == ConsumptionRun::BiscuitFactory) {
        // The biscuit-factory sheet costs the product at every line of its consumption.
        for (const StoredConsumptionLine& l : leftOver)
            result.consumed += costOfQuantity(l.unitCost, l.quantity);
    }
    const ProductLine& product = run.product;
    result.otherCharges =
        run.sheet.run == ConsumptionRun::AverageCost
            ? (product.otherChargePerUnit ? costOfQuantity(*product.otherChargePerUnit, run.in.quantity)
                                          : Money())
            : product.otherCharges;
    writeProductCost(run.tr, run.sheet, product, run.in.batches, run.in.perRecipe, run.in.quantity, result);
    result.outcome = ConsumptionOutcome::Written;
}

} // namespace

ConsumptionResult ConsumptionGenerator::generate(const ProductionSheet& sheet, const ProductLine& product)
{
    m_figures.clear();
    ConsumptionResult result = generateLines(sheet, product);
    if (result.consumptionHeader)
        refreshConsumptionTotals(*m_tr, *result.consumptionHeader);
    return result;
}

ConsumptionResult ConsumptionGenerator::generateLines(const ProductionSheet& sheet,
                                                      const ProductLine& product)
{
    ConsumptionResult result;
    if (!product.article || !product.quantity || !(*product.quantity > Decimal()))
        return result;

    ConsumptionRunState run{*m_tr, sheet, product, m_figures, inputsOf(product)};
    const bool biscuit = sheet.run == ConsumptionRun::BiscuitFactory;
    if (biscuit)
        run.rows = productNeedRows(*m_tr, *product.article, product.norm, sheet.materialsDepot, sheet.date);
    else if (product.norm) {
        run.rows = normNeedRows(*m_tr, *product.norm);
        readMaterialFigures(run, m_walk);
    }

    const std::optional<ConsumptionHeaderRow> existing = findConsumptionHeader(*m_tr, sheet.id);
    if (existing)
        run.stored =
            storedConsumptionLines(*m_tr, existing->id, product.id, sheet.materialsDepot, sheet.date);
    for (BillNeedRow& r : run.rows)
        r.stock += ownTaken(run.stored, r.material);

    if (!biscuit) {
        scaleByWeight(run);
        if (stopsShort(run, result))
            return result;
    }

    run.header = ensureConsumptionHeader(*m_tr, sheet, existing);
    result.consumptionHeader = run.header.id;
    const int total = int(run.rows.size());
    run.progress = [this, total](int done) {
        if (m_progress)
            m_progress(done, total);
    };

    std::vector<StoredConsumptionLine> leftOver;
    switch (sheet.run) {
    case ConsumptionRun::AverageCost:
        leftOver = runAverageCost(run);
        break;
    case ConsumptionRun::EntryLots:
        leftOver = runEntryLots(run);
        break;
    case ConsumptionRun::BiscuitFactory: {
        bool stopped = false;
        std::tie(leftOver, stopped) = runBiscuitFactory(run, result);
        if (stopped) {
            result.outcome = ConsumptionOutcome::Stopped;
            result.message = shortMaterialsMessage();
            for (const PlannedConsumptionLine& p : run.plan.lines())
                result.lines.push_back(p.line);
            return result;
        }
        break;
    }
    }
    finishProductLine(run, leftOver, result);
    return result;
}

std::vector<ConsumptionResult> ConsumptionGenerator::generate(const ProductionSheet& sheet,
                                                              const std::vector<ProductLine>& products)
{
    std::vector<ConsumptionResult> results;
    results.reserve(products.size());
    m_figures.clear();
    std::optional<qint64> header;
    for (const ProductLine& p : products) {
        results.push_back(generateLines(sheet, p));
        if (results.back().consumptionHeader)
            header = results.back().consumptionHeader;
    }
    // The header's totals once, over every product's lines.
    if (header)
        refreshConsumptionTotals(*m_tr, *header);
    return results;
}

void ConsumptionGenerator::clearConsumption(const ProductionSheet& sheet, qint64 productLine)
{
    const std::optional<ConsumptionHeaderRow> header = findConsumptionHeader(*m_tr, sheet.id);
    if (!header)
        return;
    db::executeSql(*m_tr, QStringLiteral("DELETE FROM SORTIES WHERE ID_ENTETE = :H AND ID_LFP = :P"),
                   {{QStringLiteral("H"), header->id}, {QStringLiteral("P"), productLine}});
    refreshConsumptionTotals(*m_tr, header->id);
}

} // namespace vorta::production
