#include "sales/ui/sales_commands.h"

#include "core/dm/tdm.h"
#include "core/dm/tdm_ref_entree.h"
#include "sales/sales_common.h"
#include "sales/sales_kind.h"
#include "sales/sales_schema.h"
#include "sales/ui/analysis/sales_analysis_commands.h"
#include "sales/ui/liste_ventes.h"
#include "sales/ui/pivot/pivot_commands.h"
#include "ui_common/list_command.h"

namespace vorta::sales::ui {

namespace {

const QString kCustomersLine = QStringLiteral("WHERE ((CLIENT = :C) or (MIXTE = 1)) AND(ID_CLIENT>0)");
// The counter customer "C0000" may have the id 0: the counter-sale list offers it.
const QString kCustomersWithCounter = QStringLiteral("WHERE ((CLIENT = :C) or (MIXTE = 1))");

void replaceText(data::Dataset& d, const QStringList& text)
{
    const bool wasOpen = d.isActive();
    d.close();
    d.setSelectSql(text);
    if (wasOpen)
        d.open();
}

// The article lists that follow the company's settings, as opening a company file leaves them, and
// the entry-reference module's list of articles for sale back to its own text.
void restoreArticleLists(TDM& dm, TDM_REF_ENTREE* refModule)
{
    data::Dataset& settings = detail::opened(dm.PARAMETRES());
    auto setting = [&](const char* column) {
        return detail::currentValue(settings, QLatin1String(column)).toLongLong();
    };
    auto setText = [&](const char* dataset, const QStringList& text) {
        replaceText(dm.ds(QLatin1String(dataset)), text);
    };
    setText("PRODUIT_A_VENDRE",
            TDM::storedText(setting("A_S_COUT") == 1 ? "PRIX_A_VENDRE_A_P" : "PRIX_A_VENDRE_S_P"));
    setText("ARTICLES_PROFORMA",
            TDM::storedText(setting("PROF_A_S") == 1 ? "ARTICLES_PROFORMA_A_S" : "PRIX_A_VENDRE_S_S"));
    if (refModule)
        replaceText(refModule->ds(QStringLiteral("PRODUIT_A_VENDRE")),
                    TDM_REF_ENTREE::storedText(QStringLiteral("PRIX_A_VENDRE_SORTIES")));
}

} // namespace

void runSalesList(const SalesScreenContext& context, QWidget* parent, const SalesKind& kind,
                  const SalesListMaker& make)
{
    const bool creditNote = bringsStockBack(kind.nature);
    widgets::ListCommand command;
    command.rightsScreen = kind.screenNumber;
    // A kind without a rights row of its own has none until the list reads the row located for it.
    command.rightsWithoutScreen = Rights{};
    command.datasets = kind.referenceDatasets;
    // The list's grid filter starts empty.
    command.schema = &salesSchema();
    command.kind = kind.nature;
    TDM_REF_ENTREE* refModule = context.dmRef;
    command.prepare = [&](TDM& d, const Period&) {
        // A credit note or a return may take back any article: both lists of articles for sale (the
        // central one and the per-reference one) list every article.
        if (creditNote) {
            d.ds(QStringLiteral("PRODUIT_A_VENDRE"))
                .setSelectSql(TDM::storedText(QStringLiteral("PRIX_A_VENDRE_RETOUR")));
            if (refModule)
                replaceText(refModule->ds(QStringLiteral("PRODUIT_A_VENDRE")),
                            TDM_REF_ENTREE::storedText(QStringLiteral("PRIX_A_VENDRE_RETOUR")));
        }
        data::Dataset& clients = d.CLIENTS();
        clients.close();
        if (kind.nature == 3)
            clients.setSqlLine(1, kCustomersWithCounter);
        clients.setParam(QStringLiteral("C"), 1);
        clients.open();
        if (creditNote) {
            data::Dataset& articles = d.ds(QStringLiteral("PRODUIT_A_VENDRE"));
            articles.close();
            articles.setSelectSql(creditNoteArticleList());
        }
    };
    command.make = [&](Rights rights) -> std::unique_ptr<widgets::DocumentListScreen> {
        if (make)
            return make(context, rights);
        return std::make_unique<TLISTE_VENTES>(context, kind.nature, rights, parent);
    };
    command.cleanup = [&](TDM& d) {
        d.CLIENTS().close();
        if (kind.nature == 3)
            d.CLIENTS().setSqlLine(1, kCustomersLine);
        if (creditNote)
            restoreArticleLists(d, refModule);
    };
    widgets::runListCommand(context, command);
}

QStringList creditNoteArticleList()
{
    return {QStringLiteral("select A.ID_ART as ID_ARTICLE, A.REF, A.DESIGNATION,"),
            QStringLiteral("cast(0 as numeric(18,2)) as COUT, cast(0 as double precision) as STOCK,"),
            QStringLiteral("cast(0 as numeric(18,2)) as VALEUR, cast(0 as numeric(18,2)) as PRIX_HT,"),
            QStringLiteral("cast(0 as numeric(18,2)) as VALEUR_HT, cast(0 as numeric(18,2)) as PRIX_TTC,"),
            QStringLiteral("cast(0 as numeric(18,2)) as VALEUR_TTC"),
            QStringLiteral("from ARTICLES A"),
            QStringLiteral("order by A.DESIGNATION")};
}

void registerSalesCommands(CommandTable& table, const SalesCommandDeps& deps)
{
    for (const SalesKind& kind : salesKinds()) {
        Command c;
        c.name = kind.command;
        c.label = kind.menuCaption;
        c.check = kind.screenNumber ? CommandCheck::Screen : CommandCheck::None;
        c.screen = kind.screenNumber.value_or(0);
        c.handler = [deps, kind] { runSalesList(deps.context(), deps.parent, kind); };
        table.add(std::move(c));
    }
    registerSalesAnalysisCommands(table, deps);
    registerPivotCommands(table, deps);
}

} // namespace vorta::sales::ui
