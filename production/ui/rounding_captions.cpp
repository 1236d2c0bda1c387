/*
 * Turns lists of words into small datasets that a grid's lookup column can use. Each list becomes
 * one query of constant rows on Firebird's one-row table RDB$DATABASE, registered on the data
 * module under its own name and left open for the next caller.
 */
#include "production/ui/rounding_captions.h"

#include "core/dm/tdm.h"

#include <QStringList>

namespace vorta::production::ui {

namespace {

// The captions of codes 1, 2, ... in order, as parameters: a caption is never part of the text.
data::Dataset& codeCaptions(TDM& dm, const QString& name, const QStringList& captions)
{
    // For two captions the text is "select 1 as CODE, cast(:L1 ...)" followed by "union all select
    // 2 as CODE, cast(:L2 ...)". It is built only once per name, so a name must always come with
    // the same number of captions.
    if (!dm.hasDataset(name)) {
        QStringList lines;
        for (int code = 1; code <= captions.size(); ++code)
            lines << QStringLiteral(
                         "%1select %2 as CODE, cast(:L%2 as varchar(20)) as LIBELLE from RDB$DATABASE")
                         .arg(code == 1 ? QString() : QStringLiteral("union all "))
                         .arg(code);
        dm.addDataset(name, TDM::On::Company, lines);
    }
    data::Dataset& d = dm.ds(name);
    // Captions are bound only before opening; an open list keeps its words.
    if (!d.isActive()) {
        for (int code = 1; code <= captions.size(); ++code)
            d.setParam(QStringLiteral("L%1").arg(code), captions[code - 1]);
        d.open();
    }
    return d;
}

} // namespace

data::Dataset& billRoundingCaptions(TDM& dm, BillPart part)
{
    // Each part has its own dataset name: under a shared one, the first to open would fix the
    // words for both.
    const bool materials = part == BillPart::Materials;
    return codeCaptions(
        dm, materials ? QStringLiteral("ARRONDIS_MATIERES") : QStringLiteral("ARRONDIS_EMBALLAGES"),
        {QStringLiteral("Ne pas arrondi"),
         materials ? QStringLiteral("Arrondi Sup +") : QStringLiteral("Arrondi +"),
         materials ? QStringLiteral("Arrondi Inf -") : QStringLiteral("Arrondi -"),
         QStringLiteral("Arrondi + ou -")});
}

data::Dataset& rateRoundingCaptions(TDM& dm)
{
    return codeCaptions(dm, QStringLiteral("ARRONDIS_TAUX"),
                        {QStringLiteral("Ne pas arrondi"), QStringLiteral("Arrondi +"),
                         QStringLiteral("Arrondi -"), QStringLiteral("Arrondi +/-"),
                         QStringLiteral("Reste")});
}

data::Dataset& ratePackagingRoundingCaptions(TDM& dm)
{
    return codeCaptions(dm, QStringLiteral("ARRONDIS_TAUX_EMBALLAGES"),
                        {QStringLiteral("Ne pas arrondi"), QStringLiteral("Arrondi +"),
                         QStringLiteral("Arrondi -"), QStringLiteral("Arrondi Math.")});
}

} // namespace vorta::production::ui
