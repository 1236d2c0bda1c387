/*
 * Runs the database's stock procedures and turns their results into plain C++ values and row
 * structs. A public function pairs an SQL text with a map of named parameters. Queries with
 * several rows go through a Rows cursor, usually by way of a reader shared by the procedures that
 * fill the same struct; single figures go through db::selectValue, and recomputations and checks
 * through db::executeSql. Values then pass through small converters that decide whether a NULL
 * becomes zero or stays empty. The functions work in the caller's transaction and neither open nor
 * commit one here, so the caller decides when the effects become permanent.
 */
#include "core/stock/stock_procedures.h"

#include <QHash>
#include <QVariantMap>

namespace vorta::stock {

using db::Query;
using db::Transaction;

namespace {

// Reads a quantity whichever way the driver delivered it. NULL and an invalid variant both count
// as 0, so a caller that must tell "no figure" from zero needs optQty instead.
double qty(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return 0.0;
    if (v.userType() == qMetaTypeId<Money>())
        return v.value<Money>().toDouble();
    return v.toDouble();
}

// Keeps NULL apart from zero: a NULL column gives an empty optional, a stored 0 gives an optional
// holding 0.0. The test has to come before qty, which would turn both into 0.0.
std::optional<double> optQty(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return qty(v);
}

// Amount counterpart of qty: NULL or invalid gives a default-constructed Money. A value that
// already is Money is returned as it is, without a detour through double that could disturb its
// decimals; other numeric types are converted with fromDouble.
Money money(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return Money();
    if (v.userType() == qMetaTypeId<Money>())
        return v.value<Money>();
    return Money::fromDouble(v.toDouble());
}

// Used where a missing amount must stay distinguishable from a zero amount, as in the entry and
// exit values of a stock card. Past the NULL test it converts exactly as money does.
std::optional<Money> optMoney(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return money(v);
}

// For keys and flags that may be NULL; an empty result is not the same as key 0. The value is read
// as 64 bits and then narrowed, so it is expected to fit an int.
std::optional<int> optInt(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return int(v.toLongLong());
}

// An empty entry reference is no reference: lines without one hold NULL.
QVariant refOrNull(const QString& ref)
{
    // Shares the rule of storedEntryReference, so a reference used as a search parameter is
    // normalised in the same way as the public function does it for callers: a blank one is bound
    // as NULL, not as an empty string.
    return storedEntryReference(ref);
}

// One open cursor on a selectable procedure, read by column name.
class Rows
{
public:
    // Binds and opens at construction, so a Rows object is ready for next() at once. The map's
    // keys must match the placeholders of the SQL without their colon: "DU" fills :DU. As binding
    // goes by name, the map's alphabetical order does not matter.
    Rows(Transaction& tr, const QString& sql, const QVariantMap& params) : m_q(tr, sql)
    {
        for (auto it = params.begin(); it != params.end(); ++it)
            m_q.bind(it.key(), it.value());
        m_q.open();
    }
    bool next() { return m_q.next(); }
    // Gives the current row's value, so next() must have returned true first. A negative column
    // index yields an invalid QVariant, which the converters turn into 0, a default Money or an
    // empty optional. A result without one of the columns a shared reader asks for therefore still
    // loads, but a mistyped column name shows up as blank data and not as an error here.
    QVariant operator[](const char* name)
    {
        const QString key = QString::fromLatin1(name);
        auto it = m_index.find(key);
        // The index is looked up on the first request for a name and kept for the following rows.
        // With 1000 rows and 24 columns that means 24 calls to columnIndex, not 24000. Negative
        // indexes are cached too.
        if (it == m_index.end())
            it = m_index.insert(key, m_q.columnIndex(key));
        return it.value() < 0 ? QVariant() : m_q.value(it.value());
    }

private:
    Query m_q;
    // Column name to column position, valid for this cursor's result alone; it lives and dies with
    // the query it describes.
    QHash<QString, int> m_index;
};

// Shared by the four inventory functions, for one depot or not, by entry reference or not. Rows
// keep the order in which the procedure returns them, and an empty result gives an empty vector.
std::vector<StockListRow> readStockList(Transaction& tr, const QString& sql, const QVariantMap& params)
{
    std::vector<StockListRow> out;
    Rows r(tr, sql, params);
    while (r.next()) {
        StockListRow row;
        // Depot and article stay empty when NULL or absent from the result, so a row without a
        // depot is not mistaken for one of depot 0. The quantities and amounts further down make
        // no such distinction and fall back to zero.
        row.depot = optInt(r["ID_MAGAZIN"]);
        row.article = optInt(r["ID_ART"]);
        row.ref = r["REF"].toString();
        row.refEntree = r["REF_ENTREE"].toString();
        row.designation = r["DESIGNATION"].toString();
        row.unite = r["UNITE"].toString();
        row.famille = r["FAMILLE"].toString();
        row.cout = money(r["COUT"]);
        row.nbreCarton = qty(r["NBRE_CARTON"]);
        row.nbrePalette = qty(r["NBRE_PALETTE"]);
        row.stockCarton = qty(r["STOCK_CARTON"]);
        row.stockPalette = qty(r["STOCK_PALETTE"]);
        row.stIni = qty(r["ST_INI"]);
        row.stEnt = qty(r["ST_ENT"]);
        row.stSrt = qty(r["ST_SRT"]);
        row.stock = qty(r["STOCK"]);
        row.valIni = money(r["VAL_INI"]);
        row.valEnt = money(r["VAL_ENT"]);
        row.valSrt = money(r["VAL_SRT"]);
        row.valeur = money(r["VALEUR"]);
        row.prixHt = money(r["PRIX_HT"]);
        row.prixTtc = money(r["PRIX_TTC"]);
        row.valeurHt = money(r["VALEUR_HT"]);
        row.valeurTtc = money(r["VALEUR_TTC"]);
        out.push_back(std::move(row));
    }
    return out;
}

// Reader for the four period balances. It loads two sets of initial, entry and exit figures, one
// from the INI_ columns and one from the columns without that prefix; the names differ by the
// prefix alone, so take care not to cross them when editing.
std::vector<BalanceRow> readBalance(Transaction& tr, const QString& sql, const QVariantMap& params)
{
    std::vector<BalanceRow> out;
    Rows r(tr, sql, params);
    while (r.next()) {
        BalanceRow row;
        row.article = optInt(r["ID_ART"]);
        row.ref = r["REF"].toString();
        row.refEntree = r["REF_ENTREE"].toString();
        row.designation = r["DESIGNATION"].toString();
        row.unite = r["UNITE"].toString();
        row.famille = r["FAMILLE"].toString();
        // A NULL in the INI_ columns becomes zero here, whereas movementsBetween keeps it as an
        // empty optional for its own INI_ columns.
        row.iniStIni = qty(r["INI_ST_INI"]);
        row.iniValIni = money(r["INI_VAL_INI"]);
        row.iniStEnt = qty(r["INI_ST_ENT"]);
        row.iniValEnt = money(r["INI_VAL_ENT"]);
        row.iniStSrt = qty(r["INI_ST_SRT"]);
        row.iniValSrt = money(r["INI_VAL_SRT"]);
        row.stIni = qty(r["ST_INI"]);
        row.valIni = money(r["VAL_INI"]);
        row.stEnt = qty(r["ST_ENT"]);
        row.valEnt = money(r["VAL_ENT"]);
        row.stSrt = qty(r["ST_SRT"]);
        row.valSrt = money(r["VAL_SRT"]);
        row.stock = qty(r["STOCK"]);
        row.cout = money(r["COUT"]);
        row.valeur = money(r["VALEUR"]);
        row.prixHt = money(r["PRIX_HT"]);
        row.prixTtc = money(r["PRIX_TTC"]);
        row.valeurHt = money(r["VALEUR_HT"]);
        row.valeurTtc = money(r["VALEUR_TTC"]);
        out.push_back(std::move(row));
    }
    return out;
}

// Reader for the eight stock card functions. The running figures (stock, its value, the average
// cost) are taken from the procedure as they come and are not recomputed here, so the row order it
// delivers must be kept for the card to read correctly.
std::vector<CardRow> readCard(Transaction& tr, const QString& sql, const QVariantMap& params)
{
    std::vector<CardRow> out;
    Rows r(tr, sql, params);
    while (r.next()) {
        CardRow row;
        row.lineId = optInt(r["ID_ES"]);
        row.number = r["NUM"].toString();
        // The article is a plain int in this struct, so a NULL would become 0, unlike the line key
        // above, which stays empty.
        row.article = int(r["ID_ARTICLE"].toLongLong());
        row.date = r["DATE_OPER"].toDate();
        row.label = r["LIBELLE"].toString();
        row.party = r["CLIENT_FOURNISSEUR"].toString();
        // Entry and exit are optional so that a blank cell can stay blank. A row with ENTREE 5 and
        // SORTIE NULL gives entree 5 and an empty sortie, not 5 and 0; the cost and the two
        // movement values follow the same rule.
        row.entree = optQty(r["ENTREE"]);
        row.sortie = optQty(r["SORTIE"]);
        row.cout = optMoney(r["COUT"]);
        row.salePrice = money(r["PRIX_VENTE"]);
        row.valeurEntree = optMoney(r["VALEUR_ENTREE"]);
        row.valeurSortie = optMoney(r["VALEUR_SORTIE"]);
        row.stock = qty(r["STOCK"]);
        row.valeurStock = money(r["VALEUR_STOCK"]);
        row.averageCost = money(r["P_A_M_P"]);
        row.oper = r["OPER"].toString();
        out.push_back(std::move(row));
    }
    return out;
}

// Reader for the two available-product lists. No row is filtered out here: which products count as
// available is decided by the procedure.
std::vector<AvailableProductRow> readAvailable(Transaction& tr, const QString& sql, const QVariantMap& params)
{
    std::vector<AvailableProductRow> out;
    Rows r(tr, sql, params);
    while (r.next()) {
        AvailableProductRow row;
        row.article = int(r["ID_ART"].toLongLong());
        row.ref = r["REF"].toString();
        row.refEntree = r["REF_ENTREE"].toString();
        row.designation = r["DESIGNATION"].toString();
        row.stock = qty(r["STOCK"]);
        row.valeur = money(r["VALEUR"]);
        row.cout = money(r["COUT"]);
        row.prixHt = money(r["PRIX_HT"]);
        row.prixTtc = money(r["PRIX_TTC"]);
        out.push_back(std::move(row));
    }
    return out;
}

// Reader for the two consumption lists, for a period with or without a depot.
std::vector<ConsumptionRow> readConsumption(Transaction& tr, const QString& sql, const QVariantMap& params)
{
    std::vector<ConsumptionRow> out;
    Rows r(tr, sql, params);
    while (r.next()) {
        ConsumptionRow row;
        row.article = int(r["ID_ART"].toLongLong());
        // The designation comes from a column called ARTICLE in these procedures, while the
        // article's key is in ID_ART; the other readers take the designation from DESIGNATION.
        row.designation = r["ARTICLE"].toString();
        row.refEntree = r["REF_ENTREE"].toString();
        // The four flags stay empty when NULL, so callers must handle "not set" as well as the
        // stored numbers.
        row.matiere = optInt(r["MATIERE"]);
        row.importation = optInt(r["IMPORT"]);
        row.fp = optInt(r["FP"]);
        row.gros = optInt(r["GROS"]);
        row.qte = qty(r["QTE"]);
        row.cout = money(r["COUT"]);
        row.valeur = money(r["VALEUR"]);
        out.push_back(std::move(row));
    }
    return out;
}

// For procedures from which one figure is wanted. A NULL result is reported as 0, so the caller
// cannot tell an unknown stock from an exhausted one.
double singleStock(Transaction& tr, const QString& sql, const QVariantMap& params)
{
    return qty(db::selectValue(tr, sql, params));
}

} // namespace

// Entry-reference mode is chosen for a value equal to 2; 0, 1, 3 or a default Money all lead to
// average cost, which makes average cost the fallback for an unset switch.
StockMode stockModeFromSwitch(const Money& tauxIfu)
{
    return tauxIfu == Money::fromInt(2) ? StockMode::EntryReference : StockMode::AverageCost;
}

// Blank means empty or whitespace alone. Trimming serves the test and not the result: "   " gives
// a NULL variant, while " A1 " is returned with its spaces, so that it still equals a reference
// stored in that form.
QVariant storedEntryReference(const QString& ref)
{
    return ref.trimmed().isEmpty() ? QVariant() : QVariant(ref);
}

// Loads the whole of MOUVEMENTS into memory, without filter or sort. A caller that needs a date
// order has to sort the result itself, and the cost grows with the number of movements.
std::vector<Movement> movements(Transaction& tr)
{
    std::vector<Movement> out;
    Rows r(tr, QStringLiteral("SELECT * FROM MOUVEMENTS"), {});
    while (r.next()) {
        Movement m;
        m.article = optInt(r["ID_ARTICLE"]);
        m.refEntree = r["REF_ENTREE"].toString();
        m.depot = optInt(r["ID_MAGAZIN"]);
        m.date = r["DATE_OPER"].toDate();
        m.cost = money(r["COUT"]);
        m.qteIni = qty(r["QTE_INI"]);
        m.valIni = money(r["VAL_INI"]);
        m.qteEnt = qty(r["QTE_ENT"]);
        m.valEnt = money(r["VAL_ENT"]);
        m.qteSrt = qty(r["QTE_SRT"]);
        m.valSrt = money(r["VAL_SRT"]);
        m.sens = r["SENS"].toString();
        out.push_back(std::move(m));
    }
    return out;
}

// Both bounds are handed to the procedure, which settles how they are applied; nothing is filtered
// here.
std::vector<PeriodMovement> movementsBetween(Transaction& tr, const QDate& du, const QDate& au)
{
    std::vector<PeriodMovement> out;
    Rows r(tr, QStringLiteral("SELECT * FROM MOUVEMENTS_DU_AU(:DU, :AU)"), {{"DU", du}, {"AU", au}});
    while (r.next()) {
        PeriodMovement m;
        m.article = optInt(r["ID_ARTICLE"]);
        m.refEntree = r["REF_ENTREE"].toString();
        m.depot = optInt(r["ID_MAGAZIN"]);
        m.date = r["DATE_OPER"].toDate();
        m.cost = money(r["COUT"]);
        // The six INI_ figures are optional, unlike the six plain ones below. A row with
        // INI_QTE_ENT NULL and QTE_ENT 4 gives an empty iniQteEnt and a qteEnt of 4, so a caller
        // adding them up must supply its own zero.
        m.iniQteIni = optQty(r["INI_QTE_INI"]);
        m.iniValIni = optMoney(r["INI_VAL_INI"]);
        m.iniQteEnt = optQty(r["INI_QTE_ENT"]);
        m.iniValEnt = optMoney(r["INI_VAL_ENT"]);
        m.iniQteSrt = optQty(r["INI_QTE_SRT"]);
        m.iniValSrt = optMoney(r["INI_VAL_SRT"]);
        m.qteIni = qty(r["QTE_INI"]);
        m.valIni = money(r["VAL_INI"]);
        m.qteEnt = qty(r["QTE_ENT"]);
        m.valEnt = money(r["VAL_ENT"]);
        m.qteSrt = qty(r["QTE_SRT"]);
        m.valSrt = money(r["VAL_SRT"]);
        m.sens = r["SENS"].toString();
        out.push_back(std::move(m));
    }
    return out;
}

// Article and depot are both int and adjacent, so swapping them compiles and quietly asks about
// another pair. The order is the same in stockAtForEntry.
double stockAt(Transaction& tr, int article, int depot, const QDate& date)
{
    return singleStock(tr, QStringLiteral("SELECT STOCK FROM EN_STOCK(:ID_ART, :ID_MAG, :DATE_OP)"),
                       {{"ID_ART", article}, {"ID_MAG", depot}, {"DATE_OP", date}});
}

// Narrows the question to one entry reference. A blank reference is sent as NULL, and it is then
// for the procedure to say what that covers; use stockAt when the reference plays no part.
double stockAtForEntry(Transaction& tr, const QString& refEntree, int article, int depot, const QDate& date)
{
    return singleStock(
        tr, QStringLiteral("SELECT STOCK FROM EN_STOCK_REF_ENTREE(:REF_ENTREE, :ID_ART, :ID_MAG, :DATE_OP)"),
        {{"REF_ENTREE", refOrNull(refEntree)}, {"ID_ART", article}, {"ID_MAG", depot}, {"DATE_OP", date}});
}

// The depot goes in as a parameter and the rows come back through the same reader as inventories,
// so both lists can be handled by the same calling code.
std::vector<StockListRow> depotInventory(Transaction& tr, int depot, const QDate& d)
{
    return readStockList(tr, QStringLiteral("SELECT * FROM INVENTAIRE_DEPOT(:ID_MAGAZIN, :D)"),
                         {{"ID_MAGAZIN", depot}, {"D", d}});
}

std::vector<StockListRow> inventories(Transaction& tr, const QDate& d)
{
    return readStockList(tr, QStringLiteral("SELECT * FROM INVENTAIRES(:D)"), {{"D", d}});
}

// Same shape of result as depotInventory; refEntree is what tells apart rows of one article, so
// code that indexes these rows by article alone could merge several of them.
std::vector<StockListRow> depotInventoryByEntry(Transaction& tr, int depot, const QDate& d)
{
    return readStockList(tr, QStringLiteral("SELECT * FROM INVENTAIRE_DEPOT_REF_ENTREE(:ID_MAGAZIN, :D)"),
                         {{"ID_MAGAZIN", depot}, {"D", d}});
}

std::vector<StockListRow> inventoriesByEntry(Transaction& tr, const QDate& d)
{
    return readStockList(tr, QStringLiteral("SELECT * FROM INVENTAIRES_REF_ENTREE(:D)"), {{"D", d}});
}

// Takes a start and an end date where the inventories take a single one, and so fills BalanceRow
// and not StockListRow.
std::vector<BalanceRow> periodBalance(Transaction& tr, const QDate& du, const QDate& au)
{
    return readBalance(tr, QStringLiteral("SELECT * FROM INVENTAIRE_DU_AU(:DU, :AU)"),
                       {{"DU", du}, {"AU", au}});
}

std::vector<BalanceRow> depotPeriodBalance(Transaction& tr, int depot, const QDate& du, const QDate& au)
{
    return readBalance(tr, QStringLiteral("SELECT * FROM INVENTAIRE_DU_AU_DEPOT(:ID_MAGAZIN, :DU, :AU)"),
                       {{"ID_MAGAZIN", depot}, {"DU", du}, {"AU", au}});
}

std::vector<BalanceRow> periodBalanceByEntry(Transaction& tr, const QDate& du, const QDate& au)
{
    return readBalance(tr, QStringLiteral("SELECT * FROM INVENTAIRE_DU_AU_REF_ENTREE(:DU, :AU)"),
                       {{"DU", du}, {"AU", au}});
}

// The depot comes before the dates here, as in depotPeriodBalance, but after them in
// depotConsumptionByEntry.
std::vector<BalanceRow> depotPeriodBalanceByEntry(Transaction& tr, int depot, const QDate& du,
                                                  const QDate& au)
{
    return readBalance(tr, QStringLiteral("SELECT * FROM INV_DUAU_DPT_REF_ENTREE(:ID_MAGAZIN, :DU, :AU)"),
                       {{"ID_MAGAZIN", depot}, {"DU", du}, {"AU", au}});
}

// Has its own loop because its struct combines a depot with quantities and values and no shared
// reader fills it. What counts as an anomaly is decided in the procedure; the rows returned are
// passed on unfiltered.
std::vector<StockAnomalyRow> stockAnomalies(Transaction& tr, const QDate& d)
{
    std::vector<StockAnomalyRow> out;
    Rows r(tr, QStringLiteral("SELECT * FROM STOCK_NOT_NORMAL(:D)"), {{"D", d}});
    while (r.next()) {
        StockAnomalyRow row;
        row.article = optInt(r["ID_ART"]);
        // This procedure names the depot column ID_MAG, not ID_MAGAZIN as the inventories do;
        // asking for the other name would leave the depot empty.
        row.depot = optInt(r["ID_MAG"]);
        row.ref = r["REF"].toString();
        row.designation = r["DESIGNATION"].toString();
        row.stIni = qty(r["ST_INI"]);
        row.valIni = money(r["VAL_INI"]);
        row.stEnt = qty(r["ST_ENT"]);
        row.valEnt = money(r["VAL_ENT"]);
        row.stSrt = qty(r["ST_SRT"]);
        row.valSrt = money(r["VAL_SRT"]);
        row.stock = qty(r["STOCK"]);
        row.cout = money(r["COUT"]);
        row.valeur = money(r["VALEUR"]);
        out.push_back(std::move(row));
    }
    return out;
}

std::vector<FamilyStockRow> stockByFamily(Transaction& tr, const QDate& d)
{
    std::vector<FamilyStockRow> out;
    Rows r(tr, QStringLiteral("SELECT * FROM STOCK_FAMILLE(:D)"), {{"D", d}});
    // The row is built by position, so the order of these values must follow the order of the
    // fields in FamilyStockRow. Stock and value have different types, which gives some protection
    // against a swap.
    while (r.next())
        out.push_back({r["FAMILLE"].toString(), qty(r["STOCK"]), money(r["VALEUR"])});
    return out;
}

std::vector<ProductPriceRow> productList(Transaction& tr, const QDate& d)
{
    std::vector<ProductPriceRow> out;
    Rows r(tr, QStringLiteral("SELECT * FROM LISTE_PRODUIT(:D)"), {{"D", d}});
    while (r.next()) {
        // Positional as well. Cost and price are both Money and adjacent, as are the three
        // strings, so reordering fields in ProductPriceRow without changing this line could swap
        // them without a compile error. The key column is ID here, not ID_ART.
        out.push_back({int(r["ID"].toLongLong()), r["REF"].toString(), r["DESIGNATION"].toString(),
                       r["UNITE"].toString(), qty(r["STOCK"]), money(r["COUT"]), money(r["PRIX"])});
    }
    return out;
}

std::vector<AvailableProductRow> availableProducts(Transaction& tr, int depot, const QDate& d)
{
    return readAvailable(tr, QStringLiteral("SELECT * FROM PRODUIT_DISPONIBLE(:ID_MAGAZIN, :D)"),
                         {{"ID_MAGAZIN", depot}, {"D", d}});
}

std::vector<AvailableProductRow> availableProductsByEntry(Transaction& tr, int depot, const QDate& d)
{
    return readAvailable(tr, QStringLiteral("SELECT * FROM PRODUIT_DISPONIBLE_REF_ENTREE(:ID_MAGAZIN, :D)"),
                         {{"ID_MAGAZIN", depot}, {"D", d}});
}

// The placeholders are :D1 and :D2, not :DU and :AU as in the depot variant; the map's keys have
// to follow whichever names the SQL text uses.
std::vector<ConsumptionRow> consumptionByEntry(Transaction& tr, const QDate& d1, const QDate& d2)
{
    return readConsumption(tr, QStringLiteral("SELECT * FROM CONSOMMATION_ALL_REF_ENTREE(:D1, :D2)"),
                           {{"D1", d1}, {"D2", d2}});
}

std::vector<ConsumptionRow> depotConsumptionByEntry(Transaction& tr, const QDate& du, const QDate& au,
                                                    int depot)
{
    return readConsumption(
        tr, QStringLiteral("SELECT * FROM CONSOMMATION_DEPOT_REF_ENTREE(:DU, :AU, :ID_MAGAZIN)"),
        {{"DU", du}, {"AU", au}, {"ID_MAGAZIN", depot}});
}

// Differs from stockCard in the procedure called and not in the arguments, so the two are easy to
// confuse: both take date, article and depot and return the same row type.
std::vector<CardRow> depotStockCard(Transaction& tr, const QDate& d, int article, int depot)
{
    return readCard(tr, QStringLiteral("SELECT * FROM FICHE_DE_STOCK_DEPOT(:D, :ID_ART, :ID_MAGAZIN)"),
                    {{"D", d}, {"ID_ART", article}, {"ID_MAGAZIN", depot}});
}

std::vector<CardRow> stockCard(Transaction& tr, const QDate& d, int article, int depot)
{
    return readCard(tr, QStringLiteral("SELECT * FROM FICHE_DE_STOCK(:D, :ID_ART, :ID_MAGAZIN)"),
                    {{"D", d}, {"ID_ART", article}, {"ID_MAGAZIN", depot}});
}

std::vector<CardRow> periodStockCard(Transaction& tr, const QDate& du, const QDate& au, int article)
{
    return readCard(tr, QStringLiteral("SELECT * FROM FICHE_DE_STOCK_DU_AU(:DU, :AU, :ID_ART)"),
                    {{"DU", du}, {"AU", au}, {"ID_ART", article}});
}

// The depot stands first and the article last, the reverse of depotStockCard's article-then-depot
// order. Since both are int, check the order when moving a call from one to the other.
std::vector<CardRow> depotPeriodStockCard(Transaction& tr, int depot, const QDate& du, const QDate& au,
                                          int article)
{
    return readCard(
        tr, QStringLiteral("SELECT * FROM FICHE_DE_STOCK_DU_AU_DEPOT(:ID_MAGAZIN, :DU, :AU, :ID_ART)"),
        {{"ID_MAGAZIN", depot}, {"DU", du}, {"AU", au}, {"ID_ART", article}});
}

// Keeps the card to one entry reference in one depot; the blank-to-NULL rule applies to the
// reference as in the other by-entry functions.
std::vector<CardRow> depotStockCardByEntry(Transaction& tr, const QDate& d, int article, int depot,
                                           const QString& refEntree)
{
    return readCard(
        tr,
        QStringLiteral(
            "SELECT * FROM FICHE_DE_STOCK_DEPOT_REF_ENTREE(:D, :ID_ART, :ID_MAGAZIN, :REF_ENTREE)"),
        {{"D", d}, {"ID_ART", article}, {"ID_MAGAZIN", depot}, {"REF_ENTREE", refOrNull(refEntree)}});
}

std::vector<CardRow> stockCardByEntry(Transaction& tr, const QDate& d, int article, const QString& refEntree)
{
    return readCard(tr, QStringLiteral("SELECT * FROM FICHE_DE_STOCK_REF_ENTREE(:D, :ID_ART, :REF_ENTREE)"),
                    {{"D", d}, {"ID_ART", article}, {"REF_ENTREE", refOrNull(refEntree)}});
}

std::vector<CardRow> periodStockCardByEntry(Transaction& tr, const QDate& du, const QDate& au, int article,
                                            const QString& refEntree)
{
    return readCard(
        tr, QStringLiteral("SELECT * FROM FICHE_DE_STOCK_DU_AU_REF_ENTREE(:DU, :AU, :ID_ART, :REF_ENTREE)"),
        {{"DU", du}, {"AU", au}, {"ID_ART", article}, {"REF_ENTREE", refOrNull(refEntree)}});
}

// The most specific card: depot, period, article and entry reference together. The procedure's
// name is abbreviated unlike its siblings' and must be kept exactly as it stands, since it is
// resolved by the database at run time.
std::vector<CardRow> depotPeriodStockCardByEntry(Transaction& tr, int depot, const QDate& du, const QDate& au,
                                                 int article, const QString& refEntree)
{
    return readCard(
        tr,
        QStringLiteral(
            "SELECT * FROM FCH_STOCK_DUAU_DPT_REF_ENTREE(:ID_MAGAZIN, :DU, :AU, :ID_ART, :REF_ENTREE)"),
        {{"ID_MAGAZIN", depot},
         {"DU", du},
         {"AU", au},
         {"ID_ART", article},
         {"REF_ENTREE", refOrNull(refEntree)}});
}

// An empty result means the procedure gave no cost for the depot, which a caller can treat
// differently from a cost of zero, for example by falling back on averageCost.
std::optional<Money> depotAverageCost(Transaction& tr, int article, int depot, const QDate& d)
{
    return optMoney(
        db::selectValue(tr, QStringLiteral("SELECT P_PAMP FROM PAMP_DEPOT(:ID_ARTICLE, :ID_MAGAZIN, :D)"),
                        {{"ID_ARTICLE", article}, {"ID_MAGAZIN", depot}, {"D", d}}));
}

// Without a depot, and without the distinction depotAverageCost makes: a NULL cost comes back as a
// zero Money, so a zero here may mean "no cost known".
Money averageCost(Transaction& tr, int article, const QDate& d)
{
    return money(db::selectValue(tr, QStringLiteral("SELECT P_PAMP FROM PAMP(:ID_ARTICLE, :D)"),
                                 {{"ID_ARTICLE", article}, {"D", d}}));
}

// Takes no article or date, so the caller cannot limit its scope. It runs in the caller's
// transaction: a rollback undoes it, and reads made through the same transaction afterwards see
// its result.
void recomputeAverageCosts(Transaction& tr)
{
    db::executeSql(tr, QStringLiteral("EXECUTE PROCEDURE UPDATE_PAMP"));
}

void recomputeEntryCosts(Transaction& tr)
{
    db::executeSql(tr, QStringLiteral("EXECUTE PROCEDURE UPDATE_COUT_REF_ENTREE"));
}

// Returns nothing and reads no result, so a refusal can reach the caller only as an exception from
// the call; returning normally is the sign that the procedure raised no error.
void checkExitOnCard(Transaction& tr, const QDate& du, int article, int depot, double quantity,
                     const QString& refEntree)
{
    db::executeSql(
        tr,
        QStringLiteral("EXECUTE PROCEDURE VERIF_FICHE_DE_STOCK_DEPOT(:DU, :ID_ART, :ID_MAGAZIN, :QUANTITE, "
                       ":REF_ENTREE)"),
        {{"DU", du},
         {"ID_ART", article},
         {"ID_MAGAZIN", depot},
         {"QUANTITE", quantity},
         {"REF_ENTREE", refOrNull(refEntree)}});
}

// For a change to an entry line. Old and new values travel side by side because both the date and
// the quantity may have moved: going from 10 on the 5th to 6 on the 8th passes both dates and both
// quantities. Article and depot are passed once, so a change of either is not expressed by one
// call.
void checkEntryLineChange(Transaction& tr, const QDate& oldDate, const QDate& newDate, int article, int depot,
                          double oldQuantity, double newQuantity, const QString& refEntree)
{
    db::executeSql(
        tr,
        QStringLiteral("EXECUTE PROCEDURE VRF_FCH_STK_DPT_DTE_UPD_E(:OLD_DATE, :NEW_DATE, :ID_ART, "
                       ":ID_MAGAZIN, :OLD_QUANTITE, :NEW_QUANTITE, :REF_ENTREE)"),
        {{"OLD_DATE", oldDate},
         {"NEW_DATE", newDate},
         {"ID_ART", article},
         {"ID_MAGAZIN", depot},
         {"OLD_QUANTITE", oldQuantity},
         {"NEW_QUANTITE", newQuantity},
         {"REF_ENTREE", refOrNull(refEntree)}});
}

// Same parameters as checkEntryLineChange, but for exit lines. The signatures are identical, so
// calling the wrong one compiles; the quantities are passed as given, with no change of sign to
// mark the direction.
void checkExitLineChange(Transaction& tr, const QDate& oldDate, const QDate& newDate, int article, int depot,
                         double oldQuantity, double newQuantity, const QString& refEntree)
{
    db::executeSql(
        tr,
        QStringLiteral("EXECUTE PROCEDURE VRF_FCH_STK_DPT_DTE_UPTE_S(:OLD_DATE, :NEW_DATE, :ID_ART, "
                       ":ID_MAGAZIN, :OLD_QUANTITE, :NEW_QUANTITE, :REF_ENTREE)"),
        {{"OLD_DATE", oldDate},
         {"NEW_DATE", newDate},
         {"ID_ART", article},
         {"ID_MAGAZIN", depot},
         {"OLD_QUANTITE", oldQuantity},
         {"NEW_QUANTITE", newQuantity},
         {"REF_ENTREE", refOrNull(refEntree)}});
}

// Takes a single date, so it describes a change of quantity and not a move in time; the two
// line-change checks above carry an old and a new date for that. Old quantity comes before new,
// and both are double, so a swap would go unnoticed by the compiler.
void checkStock(Transaction& tr, int article, int depot, const QDate& date, double oldQuantity,
                double newQuantity, const QString& refEntree)
{
    db::executeSql(
        tr,
        QStringLiteral("EXECUTE PROCEDURE VERIFIER_STOCK(:ID_ART, :ID_MAG, :DATE_OP, :OLD_QTE, :NEW_QTE, "
                       ":REF_ENTREE)"),
        {{"ID_ART", article},
         {"ID_MAG", depot},
         {"DATE_OP", date},
         {"OLD_QTE", oldQuantity},
         {"NEW_QTE", newQuantity},
         {"REF_ENTREE", refOrNull(refEntree)}});
}

} // namespace vorta::stock
