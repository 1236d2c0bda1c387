#include "purchases/ui/purchase_commands.h"

#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "purchases/purchase_schema.h"
#include "purchases/ui/liste_achats.h"
#include "purchases/ui/purchase_prints.h"

namespace vorta::purchases::ui {

namespace {

const QString kEveryArticle = QStringLiteral("WHERE id_art is not null");

// The headers of the kind over the fiscal year, ordered by date as the settings say; the suppliers
// and every article open for the lookups of the list and of the entry screen.
void runPurchaseList(const PurchaseCommandDeps& deps, const documents::DocumentKind& kind)
{
    const PurchaseScreenContext c = deps.context();
    ensurePurchaseQueries(*c.dm);
    ScreenCommand command;
    command.datasets = kind.referenceDatasets;
    command.prepare = [&](TDM& dm, const Period& period) {
        data::Dataset& h = dm.ENTET_ENTREES();
        h.close();
        const bool ascending =
            documents::currentValue(documents::opened(dm.PARAMETRES()), QStringLiteral("ORDER_ASC"))
                .toLongLong() == 1;
        h.applyFilter(3, {});
        h.setSqlLine(2, purchaseSchema().periodText);
        h.setSqlLine(3, purchaseSchema().noGridFilter);
        h.setSqlLine(4, ascending ? QStringLiteral("order by ENTETE_ENTREES.DATE_FACT")
                                  : QStringLiteral("order by ENTETE_ENTREES.DATE_FACT desc"));
        h.setParam(QStringLiteral("NATURE_ENTREE"), kind.nature);
        h.setParam(QStringLiteral("D1"), period.du);
        h.setParam(QStringLiteral("D2"), period.au);
        h.open();
        documents::reopenWith(dm.CLIENTS(), QStringLiteral("C"), 0);
        data::Dataset& articles = dm.ARTICLES();
        articles.close();
        articles.setSqlLine(1, kEveryArticle);
        articles.open();
    };
    command.show = [&](const Period&) {
        const Rights rights = c.rights ? c.rights(*kind.screenNumber) : rightsOf(*c.dm, *kind.screenNumber);
        TLISTE_ACHATS list(c, kind.nature, rights, deps.parent);
        if (c.run)
            c.run(list);
        else
            list.exec();
    };
    command.cleanup = [](TDM& dm) {
        data::Dataset& h = dm.ENTET_ENTREES();
        h.close();
        for (int line : {2, 3, 4})
            h.restoreSqlLine(line);
        dm.CLIENTS().close();
        dm.ARTICLES().close();
        dm.ARTICLES().setSqlLine(1, kEveryArticle);
    };
    runScreenCommand(*c.dm, command);
}

} // namespace

void registerPurchaseCommands(CommandTable& table, const PurchaseCommandDeps& deps)
{
    for (int nature : {kPurchase, kCreditNote}) {
        const documents::DocumentKind kind = purchaseKinds().at(nature);
        Command c;
        c.name = kind.command;
        c.label = kind.menuCaption;
        c.check = CommandCheck::Screen;
        c.screen = *kind.screenNumber;
        c.handler = [deps, kind] { runPurchaseList(deps, kind); };
        table.add(std::move(c));
    }
    registerPurchaseReportCommands(table, deps.context, deps.parent);
}

} // namespace vorta::purchases::ui
