/*
 * Brackets the work on the opening inventory: datasets are opened before it and closed after it,
 * and in between the pending rows are either committed or rolled back. ARTICLES is shared with the
 * rest of the program, so its filter is put in on opening and must be taken out on closing. Both
 * ways out keep the company transaction usable and reload the open datasets, whose buffers the SQL
 * has outdated.
 */
#include "stock/opening_inventory.h"

#include "core/dm/tdm.h"
#include "documents/document_data.h"

namespace vorta::stock {

namespace {

// The same line number must serve to set the filter and to restore it.
constexpr int kArticlesFilterLine = 1;

void openIfClosed(TDM& dm, const char* name)
{
    documents::opened(dm.ds(QLatin1String(name)));
}

} // namespace

void openInventoryDatasets(TDM& dm)
{
    openIfClosed(dm, "MAGAZINS");
    openIfClosed(dm, "CODE_TVA");
    data::Dataset& articles = dm.ARTICLES();
    // Closed first, even if already open, so that the next open runs the select with the new line.
    articles.close();
    articles.setSqlLine(kArticlesFilterLine, QString::fromLatin1(kArticlesWithoutServices));
    articles.open();
    openIfClosed(dm, "INVENTAIRE");
    openIfClosed(dm, "FAMILLES_ARTICLES");
    openIfClosed(dm, "UNITES");
}

void closeInventoryDatasets(TDM& dm)
{
    data::Dataset& articles = dm.ARTICLES();
    articles.close();
    articles.restoreSqlLine(kArticlesFilterLine);
    for (const char* name : {"INVENTAIRE", "UNITES", "MAGAZINS", "FAMILLES_ARTICLES"})
        dm.ds(QLatin1String(name)).close();
}

// Moves the dataset to its first row. A first row without a valid date falls back to the fiscal
// year's start as well.
QDate inventoryDate(TDM& dm)
{
    data::Dataset& rows = documents::opened(dm.ds(QStringLiteral("INVENTAIRE")));
    if (!rows.isEmpty()) {
        rows.first();
        const QDate date = rows.field(QStringLiteral("DATE_INVENTAIRE")).asDate();
        if (date.isValid())
            return date;
    }
    return documents::fiscalYearStart(dm);
}

// The row must already be in edit or insert. An unknown id leaves it untouched.
void putInventoryArticle(TDM& dm, const QVariant& articleId)
{
    data::Dataset& rows = dm.ds(QStringLiteral("INVENTAIRE"));
    db::Query q(dm.TR_VORTA, QStringLiteral("SELECT REF, DESIGNATION FROM ARTICLES WHERE ID_ART = :ID"));
    q.bind(QStringLiteral("ID"), articleId);
    q.open();
    if (!q.next())
        return;
    rows.field(QStringLiteral("ID_ARTICLE")).setValue(articleId);
    rows.field(QStringLiteral("REF")).setValue(q.value(0));
    rows.field(QStringLiteral("DESIGNATION")).setValue(q.value(1));
}

void validateInventory(TDM& dm)
{
    data::Dataset& rows = dm.ds(QStringLiteral("INVENTAIRE"));
    if (rows.isActive())
        rows.checkBrowseMode();
    // Runs after the pending row is posted, so that row is dated too; without a WHERE it reaches
    // rows a screen filter hides.
    db::executeSql(dm.TR_VORTA, QStringLiteral("update inventaire set inventaire.date_inventaire = :dte"),
                   {{QStringLiteral("dte"), documents::fiscalYearStart(dm)}});
    dm.TR_VORTA.commitRetaining();
    if (rows.isActive())
        rows.reopen();
}

void cancelInventory(TDM& dm)
{
    data::Dataset& rows = dm.ds(QStringLiteral("INVENTAIRE"));
    // The edit is dropped before the rollback, so that no half-entered row is left over the
    // reloaded data.
    if (rows.isEditing())
        rows.cancel();
    dm.TR_VORTA.rollbackRetaining();
    // The buffers of the screen's lists still hold what was just undone.
    for (const char* name : {"ARTICLES", "INVENTAIRE", "MAGAZINS", "UNITES", "FAMILLES_ARTICLES"}) {
        data::Dataset& d = dm.ds(QLatin1String(name));
        if (d.isActive())
            d.reopen();
    }
}

} // namespace vorta::stock
