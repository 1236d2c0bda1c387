/*
 * Replaces one customer's price rows with a copy of another's, and looks up a single catalogue
 * price. The copy is written before the user is asked, under a savepoint, so a refusal can take it
 * back without touching earlier work in the same transaction.
 */
#include "masterdata/catalogue.h"

#include "core/db/savepoint.h"
#include "core/dm/tdm.h"

#include <vector>

namespace vorta::masterdata {

void importCatalogue(TDM& dm, UserInteraction& ui, const std::function<void()>& pickSource)
{
    data::Dataset& clients = dm.CLIENTS();
    data::Dataset& catalogue = dm.ds("CATALOGUE");
    if (!clients.isActive() || clients.recNo() < 0 || clients.field("ID_CLIENT").isNull())
        return;
    catalogue.checkBrowseMode();
    // Kept by value because pickSource moves the CLIENTS cursor to another customer.
    const QVariant target = clients.field("ID_CLIENT").value();
    // The catalogue screen's transaction: its own when the screen was taken from a document.
    db::Transaction& tr = catalogue.transaction();
    tr.ensureStarted();
    db::Savepoint copy(tr, QStringLiteral("COPIE_CATALOGUE"));
    db::executeSql(tr, "DELETE FROM CATALOGUE WHERE ID_TIER = :ID", {{"ID", target}});
    if (pickSource)
        pickSource();
    const QVariant source = clients.recNo() >= 0 ? clients.field("ID_CLIENT").value() : QVariant();

    struct Price
    {
        QVariant article, price;
    };
    // The source rows are gathered first, so the query on CATALOGUE is finished before rows are
    // inserted into the same table.
    std::vector<Price> prices;
    {
        db::Query q(tr, "SELECT ID_ART, PRIX FROM CATALOGUE WHERE ID_TIER = :ID ORDER BY ID_CAT");
        q.bind("ID", source);
        q.open();
        while (q.next())
            prices.push_back({q.value(0), q.value(1)});
    }
    for (const Price& p : prices)
        db::executeSql(tr,
                       "INSERT INTO CATALOGUE (ID_CAT, ID_TIER, ID_ART, PRIX) "
                       "VALUES (NEXT VALUE FOR CATALOGUE_ID_CAT_GEN, :T, :A, :P)",
                       {{"T", target}, {"A", p.article}, {"P", p.price}});
    if (ui.confirm(QString::fromUtf8(kConfirmCatalogueImport))) {
        copy.release();
        tr.commitRetaining();
    } else {
        copy.rollback();
        // Rolling back to a savepoint undoes the work but leaves the savepoint standing, so it is
        // released as well.
        copy.release();
    }
    clients.locate(QStringLiteral("ID_CLIENT"), target);
    catalogue.close();
    catalogue.setParam("ID_TIER", target);
    catalogue.open();
}

std::optional<Money> cataloguePrice(db::Transaction& tr, const QVariant& customer, const QVariant& article)
{
    if (customer.isNull())
        return std::nullopt;
    // If an article appears twice, the row with the lowest ID_CAT wins. A missing row and a NULL
    // price both end as an empty result.
    const QVariant price = db::selectValue(
        tr,
        QStringLiteral(
            "SELECT FIRST 1 PRIX FROM CATALOGUE WHERE ID_TIER = :T AND ID_ART = :A ORDER BY ID_CAT"),
        {{QStringLiteral("T"), customer}, {QStringLiteral("A"), article}});
    if (price.isNull())
        return std::nullopt;
    return moneyFromVariant(price);
}

} // namespace vorta::masterdata
