/*
 * Supports the article screens: defaults for a new article, bulk changes of accounts and families,
 * and the hand-over of a quick article to a document line. The bulk updates run in the transaction
 * the caller passes and leave the commit to it. For a quick article, an OwnArticleSave must be
 * alive when the article is posted, so that its hook commits the row; putArticleIntoLine then
 * takes the key.
 */
#include "masterdata/article_service.h"

#include "core/dm/tdm.h"
#include "core/settings/connection_settings.h"

#include <stdexcept>

namespace vorta::masterdata {

namespace {
QVariant currentKey(data::Dataset& list, const char* key)
{
    // A closed list or one without a current row gives an invalid QVariant, which appendArticle
    // writes as an empty key.
    if (!list.isActive() || list.recNo() < 0)
        return {};
    return list.field(QLatin1String(key)).value();
}
} // namespace

void appendArticle(TDM& dm, const QString& productSettingsFolder)
{
    data::Dataset& a = dm.ARTICLES();
    a.append();
    const ArticleDefaults d = articleDefaults(ProductSettings::read(productSettingsFolder));
    a.field("TAUX_TVA").set(d.vatRate);
    a.field("TAUX_M1").set(d.retailRate);
    a.field("TAUX_M2").set(d.wholesaleRate);
    a.field("GESTION_STOCK").setValue(1);
    a.field("BLOCKER").setValue(0);
    a.field("PEREMPTION").setValue(0);
    a.field("MATIERE").setValue(3);
    a.field("ID_UNITE").setValue(currentKey(dm.ds("UNITES"), "ID_UNITE"));
    a.field("ID_FAMILLE").setValue(currentKey(dm.ds("FAMILLES_ARTICLES"), "ID_FAMILLE"));
    a.field("IMPORTATION").setValue(0);
    a.field("GESTION_EMPLACEMENT").setValue(0);
}

void makeAllColumnsWritable(data::Dataset& ds)
{
    for (int i = 0; i < ds.fieldCount(); ++i)
        ds.field(i).setReadOnly(false);
}

bool familyChangedOnEdit(const data::Dataset& articles)
{
    if (articles.state() != data::DatasetState::Edit)
        return false;
    const data::Field& f = articles.field("ID_FAMILLE");
    const QVariant now = f.value(), before = f.oldValue();
    // toLongLong would turn NULL into 0, so nulls are compared first: NULL to 5 is a change, NULL
    // to NULL is not.
    if (now.isNull() || before.isNull())
        return now.isNull() != before.isNull();
    return now.toLongLong() != before.toLongLong();
}

void moveArticleLinesToFamily(db::Transaction& tr, const QVariant& articleKey, const QVariant& familyKey)
{
    const QVariantMap p{{"F", familyKey}, {"A", articleKey}};
    db::executeSql(tr, "UPDATE ENTREES SET ID_FAMILLE = :F WHERE ID_ARTICLE = :A", p);
    db::executeSql(tr, "UPDATE SORTIES SET ID_FAMILLE = :F WHERE ID_ARTICLE = :A", p);
}

void applyAccountsToAllArticles(db::Transaction& tr, const Accounts& acc)
{
    // There is no WHERE clause, so accounts set individually on an article are overwritten too.
    db::executeSql(tr, "UPDATE ARTICLES SET CPTE_ACHAT = :C", {{"C", acc.purchase}});
    db::executeSql(tr, "UPDATE ARTICLES SET CPTE_CONSOM = :C", {{"C", acc.consumption}});
    db::executeSql(tr, "UPDATE ARTICLES SET CPTE_STOCK = :C", {{"C", acc.stock}});
    db::executeSql(tr, "UPDATE ARTICLES SET CPTE_VENTE = :C", {{"C", acc.sales}});
}

OwnArticleSave::OwnArticleSave(TDM& dm) : m_dm(dm), m_own(dm, {&dm.ARTICLES()})
{
    m_committed = dm.ARTICLES().afterPost.add([this](data::Dataset& a) {
        // Only a post made on this object's own transaction is committed. If ARTICLES runs on
        // another one, that transaction's pending work stays untouched.
        if (&a.transaction() == &m_own.transaction())
            m_own.transaction().commitRetaining();
    });
}

OwnArticleSave::~OwnArticleSave()
{
    // The handler captures this and uses m_own, so it is removed here, before the members are
    // destroyed.
    m_dm.ARTICLES().afterPost.remove(m_committed);
}

void putArticleIntoLine(TDM& dm, int mode, const QVariant& articleKey)
{
    struct Target
    {
        const char* dataset;
        const char* field;
    };
    // The position is the mode less one: mode 3 reads targets[2], LIGNES_PROFORMA.ID_ART.
    // Reordering the rows would send articles to the wrong document.
    static const Target targets[] = {{"ENTREES", "ID_ARTICLE"},
                                     {"SORTIES", "ID_ARTICLE"},
                                     {"LIGNES_PROFORMA", "ID_ART"},
                                     {"INVENTAIRE", "ID_ARTICLE"},
                                     {"LIGNES_BC_F", "ID_ART"}};
    if (mode < 1 || mode > 5)
        throw std::invalid_argument("quick article: unknown document line mode");
    const Target& t = targets[mode - 1];
    data::Dataset& lines = dm.ds(QLatin1String(t.dataset));
    if (!lines.isEditing())
        lines.append();
    lines.field(QLatin1String(t.field)).setValue(articleKey);
}

} // namespace vorta::masterdata
