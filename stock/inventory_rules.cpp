/*
 * Keeps an opening-inventory row consistent while its cells change. Handlers on the INVENTAIRE
 * dataset give a new row its defaults, copy family, unit and pack sizes from the article, and
 * derive quantity, cartons, pallets and value from one another. A handler's writes start further
 * handlers; running marks on the fields stop that chain from coming back to the cell it began
 * with. The handlers work on whatever row is current, and the arithmetic stands apart in pure
 * functions.
 */
#include "stock/inventory_rules.h"

#include "core/dm/tdm.h"
#include "core/rules/amounts.h"
#include "documents/document_data.h"

#include <cmath>
#include <optional>

namespace vorta::stock {

using data::Dataset;
using data::Field;
using data::RunningMark;

// 25 units in packs of 12 give 2.083333, then 2.08. Turned back into units that would be 24.96,
// which is why the handlers below do not recompute a quantity from a count they derived from it.
double packCount(double quantity, double unitsPerPack)
{
    if (unitsPerPack == 0)
        return 0;
    // The ratio is taken at six decimals first, so that 0.3 / 0.1 counts 3 and not 2.9999.
    const double ratio = std::round(quantity / unitsPerPack * 1e6) / 1e6;
    return std::round(ratio * 100) / 100;
}

double quantityOfPacks(double unitsPerPack, double packs)
{
    return rules::quantityOfPacks(unitsPerPack, packs);
}

Money inventoryValue(double quantity, Money unitCost)
{
    return rules::perQuantity(quantity, unitCost).rounded(2);
}

namespace {

class InventoryRules
{
public:
    explicit InventoryRules(TDM& dm) : m_dm(dm) {}

    void install()
    {
        Dataset& inv = rows();
        inv.afterInsert.add([this](Dataset&) { INVENTAIREAfterInsert(); });
        // The two pack sizes get no handler here: changing QUANTITE_CONDITIONNE or UNITE_PALETTE
        // moves no count until the quantity or a count changes.
        inv.defineField(QStringLiteral("ID_ARTICLE")).onChange.add([this](Field&) {
            INVENTAIREID_ARTICLEChange();
        });
        inv.defineField(QStringLiteral("QUANTITE")).onChange.add([this](Field&) {
            INVENTAIREQUANTITEChange();
        });
        inv.defineField(QStringLiteral("CARTONS")).onChange.add([this](Field&) {
            INVENTAIRECARTONSChange();
        });
        inv.defineField(QStringLiteral("PALETTES")).onChange.add([this](Field&) {
            INVENTAIREPALETTESChange();
        });
        inv.defineField(QStringLiteral("COUT")).onChange.add([this](Field&) { setValue(); });
    }

private:
    Dataset& rows() const { return m_dm.ds(QStringLiteral("INVENTAIRE")); }
    Field& f(const char* column) const { return rows().field(QLatin1String(column)); }

    struct ArticlePacks
    {
        QVariant family, unit, perCarton, perPallet;
    };
    // Reads through the dataset's own transaction, so an article written there and not yet
    // committed is found. Gives nothing when the row has no article or its id matches none;
    // callers then leave the row as it is.
    std::optional<ArticlePacks> article() const
    {
        const QVariant id = f("ID_ARTICLE").value();
        if (id.isNull())
            return std::nullopt;
        db::Query q(rows().transaction(),
                    QStringLiteral("SELECT ID_FAMILLE, ID_UNITE, CONDITIONNEMENT, PALETTES FROM ARTICLES "
                                   "WHERE ID_ART = :ID"));
        q.bind(QStringLiteral("ID"), id);
        q.open();
        if (!q.next())
            return std::nullopt;
        return ArticlePacks{q.value(0), q.value(1), q.value(2), q.value(3)};
    }

    void INVENTAIREAfterInsert()
    {
        f("IMPORTATION").setValue(0);
        f("FONCTIONNEMENT").setValue(0);
        const QDate start = documents::fiscalYearStart(m_dm);
        f("DATE_INVENTAIRE").setValue(start.isValid() ? QVariant(start) : QVariant());
        // Stock enters a named depot: a new row starts in the company's sales depot, which the user
        // changes in the grid (the database refuses a row with a quantity and no depot).
        const QVariant depot =
            documents::currentValue(documents::opened(m_dm.PARAMETRES()), QStringLiteral("ID_DEFALUT_DEPOT"));
        if (!depot.isNull())
            f("ID_MAGAZIN").setValue(depot);
    }

    // Overwrites both sizes even when they are filled, unlike fillMissingPackSizes. Emptying the
    // article leaves the previous family, unit and sizes on the row.
    void INVENTAIREID_ARTICLEChange()
    {
        const auto a = article();
        if (!a)
            return;
        f("ID_FAMILLE").setValue(a->family);
        f("ID_UNITE").setValue(a->unit);
        f("QUANTITE_CONDITIONNE").setValue(a->perCarton);
        f("UNITE_PALETTE").setValue(a->perPallet);
    }

    // Only a null size counts as missing: a 0 stays, and so does a size that differs from the
    // article's. The first test spares the query when both are filled.
    void fillMissingPackSizes()
    {
        if (!f("QUANTITE_CONDITIONNE").isNull() && !f("UNITE_PALETTE").isNull())
            return;
        const auto a = article();
        if (!a)
            return;
        if (f("QUANTITE_CONDITIONNE").isNull())
            f("QUANTITE_CONDITIONNE").setValue(a->perCarton);
        if (f("UNITE_PALETTE").isNull())
            f("UNITE_PALETTE").setValue(a->perPallet);
    }

    void setValue() { f("VALEUR").set(inventoryValue(f("QUANTITE").asDouble(), f("COUT").asMoney())); }

    // The mark is up before any other field is written, so a count's handler started from here
    // leaves the quantity alone. A count already running is where the change began and keeps its
    // value. VALEUR comes last, once the quantity is settled.
    void INVENTAIREQUANTITEChange()
    {
        Field& q = f("QUANTITE");
        RunningMark mark(q);
        fillMissingPackSizes();
        if (!f("CARTONS").isRunning())
            f("CARTONS").setValue(packCount(q.asDouble(), f("QUANTITE_CONDITIONNE").asDouble()));
        if (!f("PALETTES").isRunning())
            f("PALETTES").setValue(packCount(q.asDouble(), f("UNITE_PALETTE").asDouble()));
        setValue();
    }

    // The rule of one pack count (`packs`, its size `size`) and of the other one (`other`, `otherSize`).
    void packsChanged(const char* packs, const char* size, const char* other, const char* otherSize)
    {
        // With 12 per carton and 48 per pallet, CARTONS 6 gives QUANTITE 72, whose handler skips
        // the running CARTONS, sets PALETTES to 1.5 and updates VALEUR.
        RunningMark mark(f(packs));
        fillMissingPackSizes();
        Field& q = f("QUANTITE");
        if (!q.isRunning())
            q.setValue(quantityOfPacks(f(size).asDouble(), f(packs).asDouble()));
        Field& perOther = f(otherSize);
        if (!f(other).isRunning() && !perOther.isNull() && perOther.asDouble() != 0) {
            // The other count follows the quantity; it must not compute the quantity back from its
            // rounded value.
            RunningMark quantityMark(q);
            f(other).setValue(packCount(q.asDouble(), perOther.asDouble()));
        }
    }

    void INVENTAIRECARTONSChange()
    {
        packsChanged("CARTONS", "QUANTITE_CONDITIONNE", "PALETTES", "UNITE_PALETTE");
    }
    void INVENTAIREPALETTESChange()
    {
        packsChanged("PALETTES", "UNITE_PALETTE", "CARTONS", "QUANTITE_CONDITIONNE");
    }

    TDM& m_dm;
};

} // namespace

// Each call adds another full set of handlers, so call it once per data module.
void installInventoryRules(TDM& dm)
{
    // Lives as long as the data module: the handlers hold it.
    auto* rules = new InventoryRules(dm);
    rules->install();
    QObject::connect(&dm, &QObject::destroyed, [rules] { delete rules; });
}

} // namespace vorta::stock
