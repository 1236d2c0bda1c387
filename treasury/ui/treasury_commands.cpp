#include "treasury/ui/treasury_commands.h"

#include "core/dm/tdm.h"
#include "treasury/ui/imp_cheque.h"

namespace vorta::treasury::ui {

void registerTreasuryCommands(CommandTable& table, const TreasuryCommandDeps& deps)
{
    // Printing a cheque checks no right: nothing is stored.
    table.add(Command{QStringLiteral("Imprimerchque1Click"),
                      QString::fromUtf8("Imprimer un chèque"),
                      CommandCheck::None,
                      0,
                      {},
                      [deps] {
                          const TreasuryScreenContext context = deps.context();
                          if (!context.dm || !context.ui)
                              return;
                          TIMP_CHEQUE screen(context, deps.parent);
                          screen.setModalRunner(context.run);
                          context.run ? context.run(screen) : screen.exec();
                      }});
}

} // namespace vorta::treasury::ui
