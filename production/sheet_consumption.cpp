// The program's consumption generator for the sheet entry, kept apart from the entry's logic: the
// entry runs whatever generator it is given, and only the program (the command opening the list)
// takes this one.
#include "core/dataset/dataset.h"
#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "production/production_sheet.h"

namespace vorta::production {

// Copies the header's current row and the entry's settings into a plain value, so it must be
// called with the header standing on the sheet; later changes in the boxes don't reach the copy.
ProductionSheet sheetOf(const ProductionSheetEntry& entry)
{
    const data::Dataset& h = entry.header();
    TDM& dm = entry.dm();
    ProductionSheet s;
    s.id = h.field(QStringLiteral("ID_ENT_ENT")).asInt();
    s.number = h.field(QStringLiteral("NUM_FACT")).asString();
    s.date = h.field(QStringLiteral("DATE_FACT")).asDate();
    // With no depot chosen the QVariant is null and toLongLong gives 0, so the generator receives
    // depot 0.
    s.materialsDepot = int(entry.materialsDepot().toLongLong());
    s.run = consumptionRunFor(entry.variant(), entry.lotMode() ? stock::StockMode::EntryReference
                                                               : stock::StockMode::AverageCost);
    s.entryLots = entry.lotMode();
    // Read from the company's settings, while the run above is chosen from the entry's own
    // variant; the two values come from different places.
    s.productionType = int(documents::companySwitch(dm, QStringLiteral("TYPE_PRODUCTION")));
    s.strict = documents::currentValue(dm.PARAMETRES(), QStringLiteral("PROD_STRICT")).toLongLong() == 1;
    s.user = entry.userName();
    return s;
}

ProductLine productLineOf(const ProductionSheetEntry& entry)
{
    const data::Dataset& p = entry.product();
    ProductLine l;
    l.id = p.field(QStringLiteral("ID_ENTREE")).asInt();
    // A null column stays nullopt instead of turning into 0, so an article, norm or batch count
    // left empty remains distinct from a zero.
    auto integer = [&](const char* column) -> std::optional<int> {
        const QVariant v = p.field(QLatin1String(column)).value();
        if (v.isNull())
            return std::nullopt;
        return int(v.toLongLong());
    };
    l.article = integer("ID_ARTICLE");
    l.norm = integer("ID_NORME");
    l.batches = integer("NBRE_PREPARATION");
    l.quantity = Decimal::fromVariant(p.field(QStringLiteral("QUANTITE")).value());
    l.perRecipe = Decimal::fromVariant(p.field(QStringLiteral("QTE_RECETTE")).value());
    const QVariant perUnit = p.field(QStringLiteral("AUTRE_TAXE_U")).value();
    if (!perUnit.isNull())
        l.otherChargePerUnit = moneyFromVariant(perUnit);
    l.otherCharges = p.field(QStringLiteral("AUTRES_CHARGES")).asMoney();
    return l;
}

GenerateConsumption programConsumption(TDM& dm)
{
    // The module is captured by reference and must outlive the returned function. Sheet and
    // product line are read again at each call, so a run sees the values of that moment.
    return [&dm](const ProductionSheetEntry& entry) {
        ConsumptionGenerator generator(dm.TR_VORTA);
        return generator.generate(sheetOf(entry), productLineOf(entry));
    };
}

} // namespace vorta::production
