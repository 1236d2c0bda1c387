/*
 * Takes one typed serial number for the current document line, an entry or an exit according to
 * the EntrySerials flag of NUM_SERIES. An entry accepts only numbers absent from ALL_SERIES and
 * leaves the article and document to the dataset's insert rule. An exit ties a known number of the
 * same article to the exit document, or adds an unknown one once the user confirms.
 */
#include "masterdata/serial_numbers.h"

#include "core/dm/tdm.h"

namespace vorta::masterdata {

namespace {
QVariant current(data::Dataset& ds, const char* column)
{
    if (!ds.isActive() || ds.recNo() < 0)
        return {};
    return ds.field(QLatin1String(column)).value();
}
} // namespace

void enterSerialNumber(TDM& dm, UserInteraction& ui, const QString& typed)
{
    const QString number = typed.trimmed();
    if (number.isEmpty())
        return;
    data::Dataset& line = dm.ds("NUM_SERIES");
    data::Dataset& all = dm.ds("ALL_SERIES");
    const bool entry = line.hasFlag(data::DatasetFlag::EntrySerials);
    data::Dataset& docLine = entry ? dm.ENTREES() : dm.SORTIES();
    line.fetchAll();
    const double quantity = current(docLine, "QUANTITE").toDouble();
    // With a quantity of 3 the fourth number is refused. Without a current line the quantity reads
    // as 0, so every number is refused.
    if (line.recordCount() >= quantity) {
        ui.inform(QString::fromUtf8(kSerialCountReached));
        return;
    }
    if (!all.isActive())
        all.open();
    all.fetchAll();
    const auto known = all.find(QStringLiteral("NUM_SERIE"), number);
    if (entry) {
        if (known) {
            ui.inform(QString::fromUtf8(kSerialKnown));
            return;
        }
        line.append();
        line.field("NUM_SERIE").setValue(number);
        line.post();
        return;
    }
    const QVariant article = current(docLine, "ID_ARTICLE");
    const QVariant document = current(dm.ENTET_SORTIES(), "ID_ENT_SORT");
    if (known) {
        const QVariant owner = all.valueAt(*known, all.field("ID_ARTICLE").index());
        // The null test matters: a null owner would read as 0 and so match an exit line that has
        // no article.
        if (owner.isNull() || owner.toLongLong() != article.toLongLong()) {
            ui.inform(QString::fromUtf8(kSerialOtherArticle));
            return;
        }
        db::executeSql(
            line.transaction(), "UPDATE NUM_SERIES SET ID_SORTIE = :ID_SORTIE WHERE ID_NUM = :ID_NUM",
            {{"ID_SORTIE", document}, {"ID_NUM", all.valueAt(*known, all.field("ID_NUM").index())}});
        // The number goes out with the document: saved by its "Valider", given back by its "Annuler".
        line.reopen();
        all.reopen();
        return;
    }
    if (!ui.confirm(QString::fromUtf8(kSerialNotInStock)))
        return;
    line.append();
    line.field("ID_ARTICLE").setValue(article);
    line.field("NUM_SERIE").setValue(number);
    line.field("ID_SORTIE").setValue(document);
    line.post();
    all.reopen();
}

} // namespace vorta::masterdata
