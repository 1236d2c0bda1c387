/*
 * Registers the menu commands that open the two purchase lists and the import file list.
 * Registration stores handlers and nothing is opened yet; when a handler fires it asks the deps
 * for the context of that moment, describes the list in a ListCommand and hands it to
 * runListCommand. The prepare callback opens the clients and articles datasets of the data module,
 * make builds the screen, and cleanup closes the datasets again. Because the import list narrows
 * the articles, cleanup also puts back the condition that admits every article.
 */
#include "purchases/ui/purchase_commands.h"

#include "purchases/ui/supplier_order_screens.h"

#include "core/dm/tdm.h"
#include "documents/document_data.h"
#include "purchases/import_file_list.h"
#include "purchases/purchase_schema.h"
#include "purchases/ui/liste_achats.h"
#include "purchases/ui/liste_d10.h"
#include "purchases/ui/purchase_prints.h"
#include "stock/other_movement_schema.h"
#include "ui_common/list_command.h"

namespace vorta::purchases::ui {

namespace {

const QString kEveryArticle = QStringLiteral("WHERE id_art is not null");

// The headers of the kind over the fiscal year, ordered by date as the settings say; the suppliers
// and every article open for the lookups of the list and of the entry screen.
void runPurchaseList(const PurchaseCommandDeps& deps, const documents::DocumentKind& kind)
{
    // The callbacks below capture this local copy by reference, so they may run only before this
    // function returns.
    const PurchaseScreenContext c = deps.context();
    ensurePurchaseQueries(*c.dm);
    widgets::ListCommand command;
    command.rightsScreen = kind.screenNumber;
    command.datasets = kind.referenceDatasets;
    command.schema = &purchaseSchema();
    command.kind = kind.nature;
    command.prepare = [&](TDM& dm, const Period&) {
        documents::reopenWith(dm.CLIENTS(), QStringLiteral("C"), 0);
        data::Dataset& articles = dm.ARTICLES();
        // The dataset is closed before its SQL line changes and then opened, so that the rows come
        // from the new text.
        articles.close();
        articles.setSqlLine(1, kEveryArticle);
        articles.open();
    };
    command.make = [&](Rights rights) {
        return std::make_unique<TLISTE_ACHATS>(c, kind.nature, rights, deps.parent);
    };
    command.cleanup = [](TDM& dm) {
        dm.CLIENTS().close();
        dm.ARTICLES().close();
        dm.ARTICLES().setSqlLine(1, kEveryArticle);
    };
    widgets::runListCommand(c, command);
}

// "Importations": the import files whose declaration falls in the fiscal year; no service article
// for their lines.
void runImportFileList(const PurchaseCommandDeps& deps)
{
    const PurchaseScreenContext c = deps.context();
    widgets::ListCommand command;
    command.rightsScreen = kImportFileScreen;
    command.datasets = {QStringLiteral("DEVISES"),  QStringLiteral("REGLEMENTS"),
                        QStringLiteral("MAGAZINS"), QStringLiteral("DESTINATION"),
                        QStringLiteral("CAMIONS"),  QStringLiteral("CHAUFFEURS")};
    command.schema = &importFileSchema();
    command.kind = kImportFile;
    command.prepare = [](TDM& dm, const Period&) {
        ensurePurchaseQueries(dm);
        documents::opened(dm.ds(QStringLiteral("ALL_FOURNISSEURS")));
        documents::reopenWith(dm.CLIENTS(), QStringLiteral("C"), 0);
        data::Dataset& articles = dm.ARTICLES();
        articles.close();
        // In SQL a null matiere does not satisfy this test either, so such articles are left out
        // along with those where it is 1.
        articles.setSqlLine(1, QStringLiteral("WHERE matiere <> 1"));
        articles.open();
    };
    command.make = [&](Rights rights) { return std::make_unique<TLISTE_D10>(c, rights, deps.parent); };
    command.cleanup = [](TDM& dm) {
        dm.CLIENTS().close();
        dm.ARTICLES().close();
        // The articles dataset is shared through the data module; without this line the narrower
        // condition would stay on it after the list closes.
        dm.ARTICLES().setSqlLine(1, kEveryArticle);
    };
    widgets::runListCommand(c, command);
}

} // namespace

void registerPurchaseCommands(CommandTable& table, const PurchaseCommandDeps& deps)
{
    for (int nature : {kPurchase, kCreditNote}) {
        // A copy, which the handler captures by value, since it runs long after this loop variable
        // is gone.
        const documents::DocumentKind kind = purchaseKinds().at(nature);
        Command c;
        c.name = kind.command;
        c.label = kind.menuCaption;
        c.check = CommandCheck::Screen;
        // Both kinds must carry a screen number, as it is dereferenced without a test.
        c.screen = *kind.screenNumber;
        c.handler = [deps, kind] { runPurchaseList(deps, kind); };
        table.add(std::move(c));
    }
    Command imports;
    imports.name = QStringLiteral("Imoprtation1Click");
    imports.label = QStringLiteral("Importations");
    imports.check = CommandCheck::Screen;
    imports.screen = kImportFileScreen;
    imports.handler = [deps] { runImportFileList(deps); };
    table.add(std::move(imports));
    registerPurchaseReportCommands(table, deps.context, deps.parent);
    registerSupplierOrderCommand(table, deps.context, deps.parent);
}

} // namespace vorta::purchases::ui
