/*
 * Carries out bulk changes on a company file and switches the commune list's filter. The depot,
 * commune and VAT-code commands send SQL straight to the caller's transaction, and of these only
 * addMainDepot commits it. The margin and VAT-rate commands instead go through forEachArticle,
 * which edits ARTICLES record by record in a transaction of its own, so that the dataset's rules
 * apply to each change.
 */
#include "masterdata/reference_lists.h"

#include "core/dm/tdm.h"
#include "masterdata/article_service.h"

namespace vorta::masterdata {

void addMainDepot(db::Transaction& tr)
{
    // Goes first: on a duplicate key 1 it fails before any document is moved to the depot.
    db::executeSql(
        tr, "INSERT INTO MAGAZINS (ID_MAG, MAGAZIN, ADRESSE, A_I, I_F, RC, INITIAL, ACTIVITE, DIRECTION, "
            "INSPECTION, RECETTE, NIS, VAC, ID_COMMUNE) "
            "VALUES (1, 'PRINCIPALE', '-', '-', '-', '-', '-', '-', '-', '-', '-', '-', 0, NULL)");
    for (const char* table : {"ENTETE_SORTIES", "SORTIES", "ENTETE_ENTREES", "ENTREES"})
        db::executeSql(tr, QStringLiteral("UPDATE %1 SET ID_MAGAZIN = 1").arg(QLatin1String(table)));
    // Generators stand outside transactions: moving it now cannot be undone, which only skips a key.
    const qint64 current = db::nextGeneratorValue(tr, "MAGAZINS_ID_MAG_GEN", 0);
    // The step of 0 above only reads the generator. At 0 it is moved by 1 to 1, so the next draw
    // gives 2; at 5 it is left alone.
    if (current < 1)
        db::nextGeneratorValue(tr, "MAGAZINS_ID_MAG_GEN", 1 - current);
    tr.commitRetaining();
}

void setCommuneOfAllSalesDocuments(db::Transaction& tr, const QVariant& communeKey)
{
    db::executeSql(tr, "UPDATE ENTETE_SORTIES SET ENTETE_SORTIES.ID_CODE_COMMUNE = :ID_CODE_COMMUNE",
                   {{"ID_CODE_COMMUNE", communeKey}});
}

void applyVatCodeToAllArticles(db::Transaction& tr, const QVariant& vatCodeKey, const QVariant& rate)
{
    db::executeSql(tr, "UPDATE ARTICLES SET ID_CODE_TVA = :ID_CODE_TVA", {{"ID_CODE_TVA", vatCodeKey}});
    db::executeSql(tr, "UPDATE ARTICLES SET ARTICLES.TAUX_TVA = :TAUX_TVA", {{"TAUX_TVA", rate}});
}

namespace {

// Edits every article that `match` accepts with `change`, through the dataset so that its rules run,
// and commits. All or nothing: an article the database refuses takes back the ones changed before it.
template <typename Match, typename Change> int forEachArticle(TDM& dm, Match match, Change change)
{
    data::Dataset& a = dm.ARTICLES();
    OwnTransaction own(dm, {&a});
    // When the dataset has not moved to `own`, going on would write in another transaction that
    // the guard can neither commit nor undo, so the command is refused.
    if (&a.transaction() != &own.transaction())
        throw data::ValidationError(QString::fromUtf8(kArticlesBeingEdited));
    int changed = 0;
    try {
        a.open();
        a.first();
        // recNo is negative on an empty list, which leaves the count at 0.
        while (a.recNo() >= 0) {
            if (match(a)) {
                a.edit();
                change(a);
                a.post();
                ++changed;
            }
            // At the last record next() leaves recNo unchanged, and that ends the loop.
            const int at = a.recNo();
            a.next();
            if (a.recNo() == at)
                break;
        }
    } catch (...) {
        // An edit that was refused may still be open; it is dropped before the dataset is closed
        // and the error passed on.
        if (a.isActive() && a.isEditing())
            a.cancel();
        a.close();
        throw; // the guard's transaction, never committed, undoes the articles already changed
    }
    a.close();
    own.transaction().commit();
    return changed;
}

} // namespace

int setMarginsOfAllArticles(TDM& dm, Money retail, Money wholesale)
{
    return forEachArticle(
        dm, [](data::Dataset&) { return true; },
        [&](data::Dataset& a) {
            a.field("TAUX_M1").set(retail);
            a.field("TAUX_M2").set(wholesale);
        });
}

int replaceVatRateOfArticles(TDM& dm, Money from, Money to)
{
    return forEachArticle(
        dm,
        [&](data::Dataset& a) {
            // Articles without a rate are left out, even when `from` is 0.
            return !a.field("TAUX_TVA").isNull() && a.field("TAUX_TVA").asMoney() == from;
        },
        [&](data::Dataset& a) { a.field("TAUX_TVA").set(to); });
}

void filterCommunes(data::Dataset& communes, CommuneFilter by, const QString& text)
{
    const bool byCode = by == CommuneFilter::ByCode;
    const QString column = byCode ? QStringLiteral("CODE_COM") : QStringLiteral("COMMUNE");
    // A pending edit is settled before closing, and the slots are changed while the list is
    // closed; the open at the end runs the new query.
    communes.checkBrowseMode();
    communes.close();
    if (text.isEmpty()) {
        communes.setSlot(select_slots::kFilter, QStringLiteral("where %1 is not null").arg(column));
    } else {
        communes.setSlot(select_slots::kFilter, QStringLiteral("where %1 starting with :FILTRE").arg(column));
        communes.setParam("FILTRE", text);
    }
    communes.setSlot(select_slots::kOrder, QStringLiteral("ORDER BY %1").arg(column));
    communes.open();
}

void closeCommunes(data::Dataset& communes)
{
    communes.close();
    communes.setSlot(select_slots::kFilter, QStringLiteral("where CODE_COM is not null"));
}

QString askCommuneForAllInvoices(const QString& commune)
{
    return QStringLiteral("Affectez ") + commune + QStringLiteral("pour toutes le factures...? ");
}

} // namespace vorta::masterdata
