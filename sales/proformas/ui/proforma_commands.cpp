/*
 * Registers the proforma list in the command table and, when the command is run, describes the
 * list to the shared runner. The description holds the datasets to open, a step that prepares the
 * customers, a factory for the window and a closing step. The screen context is asked for again on
 * each run, so it shows the state of that moment.
 */
#include "sales/proformas/ui/proforma_commands.h"

#include "core/commands/rights.h"
#include "core/dm/tdm.h"
#include "sales/proformas/proforma_schema.h"
#include "sales/proformas/rules/proforma_rules.h"
#include "sales/proformas/ui/liste_proforma.h"
#include "ui_common/list_command.h"

namespace vorta::sales::ui {

namespace {

constexpr int kProformaRights = 15;

void runProformaList(const ProformaCommandDeps& deps)
{
    const ProformaScreenContext context = deps.context();
    widgets::ListCommand command;
    command.rightsScreen = kProformaRights;
    command.datasets = {QStringLiteral("DESTINATION"), QStringLiteral("CAMIONS"),
                        QStringLiteral("CHAUFFEURS"),  QStringLiteral("UNITES"),
                        QStringLiteral("MAGAZINS"),    QStringLiteral("FAMILLES_ARTICLES"),
                        QStringLiteral("ARTICLES"),    QStringLiteral("REGLEMENTS")};
    command.schema = &proformaSchema();
    command.prepare = [](TDM& d, const Period&) {
        data::Dataset& clients = d.CLIENTS();
        // Closed first because CLIENTS may still be open on another parameter value.
        clients.close();
        clients.setParam(QStringLiteral("C"), 1);
        clients.open();
    };
    // Captures by reference to locals of this function, so the factory must not be kept beyond the
    // run.
    command.make = [&](Rights rights) {
        return std::make_unique<TLISTE_PROFORMA>(context, rights, deps.parent);
    };
    command.cleanup = [](TDM& d) {
        d.ds(QStringLiteral("LIGNES_PROFORMA")).close();
        rules::PIED_PROFORMA(d).close();
        d.ds(QStringLiteral("ARTICLES_PROFORMA")).close();
        d.CLIENTS().close();
    };
    widgets::runListCommand(context, command);
}

} // namespace

void registerProformaCommands(CommandTable& table, const ProformaCommandDeps& deps)
{
    Command c;
    c.name = QStringLiteral("Proformas1Click");
    c.label = QStringLiteral("Factures Proforma");
    c.check = CommandCheck::Screen;
    c.screen = kProformaRights;
    // deps is copied because the handler runs after this function has returned.
    c.handler = [deps] { runProformaList(deps); };
    table.add(std::move(c));
}

} // namespace vorta::sales::ui
