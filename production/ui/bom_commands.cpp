/*
 * Registers two menu commands that end in the same routine. The routine asks for the screen
 * context when the command runs, then gives runScreenCommand the dataset names, a preparation step
 * and a step that builds the bills screen and shows it modally.
 */
#include "production/ui/bom_commands.h"

#include "core/dm/tdm.h"
#include "production/bill_of_materials.h"
#include "production/ui/nomenclatures.h"

namespace vorta::production::ui {

namespace {

void runBillsCommand(const BomCommandDeps& deps)
{
    const widgets::ScreenContext context = deps.context();
    // A context without a data module or user interface ends the command silently, before the
    // dereference below.
    if (!context.dm || !context.ui)
        return;
    TDM& dm = *context.dm;
    ScreenCommand command;
    command.datasets = {QStringLiteral("UNITES"),    QStringLiteral("PF"),
                        QStringLiteral("MATIERES"),  QStringLiteral("EMBALLAGE"),
                        QStringLiteral("CAT_PROD"),  QStringLiteral("NOMENCLATURES"),
                        QStringLiteral("EMBALLAGES")};
    command.prepare = [](TDM& module, const Period&) { module.ds(QStringLiteral("PF")).first(); };
    command.show = [&](const Period&) {
        // A rights lookup supplied by the context wins over the data module's own.
        const Rights rights = context.rights ? context.rights(kBillsScreen) : rightsFor(dm, kBillsScreen);
        TNOMENCLATURES screen(context, rights, deps.parent, deps.productionType);
        widgets::showThrough(context, screen);
    };
    runScreenCommand(dm, command);
}

} // namespace

void registerBomCommands(CommandTable& table, const BomCommandDeps& deps)
{
    // The handler copies deps, so it does not depend on the caller's struct staying alive.
    for (const auto& [name, label] :
         {std::pair{"Nomenclatures1Click", "Nomenclatures"}, std::pair{"Nomenclature1Click", "Nomenclature"}})
        table.add(Command{QString::fromLatin1(name),
                          QString::fromLatin1(label),
                          CommandCheck::Screen,
                          kBillsScreen,
                          {},
                          [deps] { runBillsCommand(deps); }});
}

} // namespace vorta::production::ui
