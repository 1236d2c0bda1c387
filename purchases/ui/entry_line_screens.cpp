/*
 * Opens the two master-data screens that a purchase or import line needs, working on datasets of
 * the data module shared with the entry screen. The serial numbers path aims the NUM_SERIES query
 * at the focused line for one modal stay, then puts the query back as it was. The article path
 * leaves an appended record in ARTICLES for the quick form to finish, and cancels whatever the
 * form did not save. Both run their dataset work inside the entry's guarded().
 */
#include "purchases/ui/entry_line_screens.h"

#include "core/commands/rights.h"
#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "masterdata/article_service.h"
#include "masterdata/rights.h"
#include "ui_common/screen.h"

#include <optional>

namespace vorta::purchases::ui {

using data::Dataset;

void showLineSerialNumbers(widgets::Screen& entry, const PurchaseScreenContext& context)
{
    TDM& dm = entry.dm();
    Dataset& l = dm.ENTREES();
    if (!l.isActive() || l.isEmpty() || l.recNo() < 0 || !context.serialNumbersScreen)
        return;
    // The line is posted first, so the article and header ids read below are those of the stored
    // line.
    entry.guarded([&] {
        if (l.isEditing())
            l.post();
        Dataset& all = dm.ds(QStringLiteral("ALL_SERIES"));
        Dataset& serials = dm.ds(QStringLiteral("NUM_SERIES"));
        all.close();
        all.open();
        // Closed while its SQL, parameters and flag change; open() below then runs the query with
        // all of them in place.
        serials.close();
        // An entry's numbers are kept per article and document (ID_ENTREE holds the header).
        serials.setSqlLine(3, QStringLiteral("and id_num is not null"));
        serials.setParam(QStringLiteral("ID_ARTICLE"), l.field(QStringLiteral("ID_ARTICLE")).value());
        serials.setParam(QStringLiteral("ID_ENTREE"), l.field(QStringLiteral("ID_ENTETE")).value());
        serials.setFlag(data::DatasetFlag::EntrySerials);
        struct Restore
        {
            Dataset& all;
            Dataset& serials;
            ~Restore()
            {
                serials.close();
                all.close();
                serials.setFlag(data::DatasetFlag::EntrySerials, false);
                serials.restoreSqlLine(3);
            }
        } restore{all, serials};
        serials.open();
        entry.showModal(*context.serialNumbersScreen(context, Rights::all(), &entry));
    });
}

// The result tells only whether the right was held: it is true even if the form was closed without
// saving or guarded() stopped early.
bool createLineArticle(widgets::Screen& entry, const PurchaseScreenContext& context,
                       const NewLineArticle& values, const QString& articleList)
{
    const Rights rights = entry.rightsFor(masterdata::screens::Articles);
    if (!rights.ajouter) {
        entry.interaction().warn(QString::fromUtf8(kNoRightsMessage));
        return false;
    }
    TDM& dm = entry.dm();
    entry.guarded([&] {
        Dataset& articles = dm.ARTICLES();
        // Declared outside the if so that it lives until the lambda ends, covering the form, the
        // cancel and the reload of the list.
        std::optional<masterdata::OwnArticleSave> ownSave;
        if (values.ownSave)
            ownSave.emplace(dm);
        documents::opened(articles);
        articles.append();
        articles.field(QStringLiteral("GESTION_STOCK")).setValue(1);
        articles.field(QStringLiteral("BLOCKER")).setValue(0);
        articles.field(QStringLiteral("PEREMPTION")).setValue(0);
        articles.field(QStringLiteral("MATIERE")).setValue(values.matiere);
        articles.field(QStringLiteral("IMPORTATION")).setValue(values.importation);
        if (values.rates) {
            articles.field(QStringLiteral("TAUX_TVA")).setValue(values.vat);
            articles.field(QStringLiteral("TAUX_M1")).setValue(values.m1);
            articles.field(QStringLiteral("TAUX_M2")).setValue(values.m2);
        }
        articles.field(QStringLiteral("ID_UNITE"))
            .setValue(documents::currentValue(dm.ds(QStringLiteral("UNITES")), QStringLiteral("ID_UNITE")));
        articles.field(QStringLiteral("ID_FAMILLE"))
            .setValue(documents::currentValue(dm.ds(QStringLiteral("FAMILLES_ARTICLES")),
                                              QStringLiteral("ID_FAMILLE")));
        // Without a form in the context nothing is shown, and the record appended above is
        // cancelled below.
        const std::unique_ptr<widgets::Screen> form =
            context.newArticleForm ? context.newArticleForm(context, rights, &entry) : nullptr;
        if (form) {
            form->setTag(values.lineMode);
            entry.showModal(*form);
        }
        // A record the form saved is no longer in edit, so only an abandoned one is dropped here.
        if (articles.isEditing())
            articles.cancel();
        Dataset& list = dm.ds(articleList);
        list.close();
        list.open();
    });
    return true;
}

} // namespace vorta::purchases::ui
