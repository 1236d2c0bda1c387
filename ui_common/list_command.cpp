/*
 * Turns a family's ListCommand into the prepare, cleanup and show steps that runScreenCommand
 * carries out on the context's data module. The steps hold references to the command and the
 * context, which stay valid because they are used within this call.
 */
#include "ui_common/list_command.h"

#include "documents/document_list.h"

#include "ui_common/document_list_screen.h"
#include "ui_common/screen_context.h"

namespace vorta::widgets {

Rights contextRights(const ScreenContext& context, int screen)
{
    return context.rights ? context.rights(screen) : rightsOf(*context.dm, screen);
}

void runListCommand(const ScreenContext& context, const ListCommand& command)
{
    ScreenCommand screen;
    screen.datasets = command.datasets;
    screen.prepare = [&command](TDM& dm, const Period& period) {
        if (command.schema)
            documents::openListDocuments(dm, *command.schema, command.kind, period.du, period.au,
                                         command.variant);
        if (command.prepare)
            command.prepare(dm, period);
    };
    // Undoes prepare in reverse order: the family's own cleanup runs while the documents are still
    // open, then they are closed.
    screen.cleanup = [&command](TDM& dm) {
        if (command.cleanup)
            command.cleanup(dm);
        if (command.schema)
            documents::closeListDocuments(dm, *command.schema);
    };
    screen.show = [&](const Period& period) {
        // Without a rightsScreen no rights are looked up and rightsWithoutScreen applies as it is.
        const Rights rights = command.rightsScreen ? contextRights(context, *command.rightsScreen)
                                                   : command.rightsWithoutScreen;
        const std::unique_ptr<DocumentListScreen> list = command.make(rights);
        list->openOn(period.du, period.au);
        widgets::showThrough(context, *list);
    };
    runScreenCommand(*context.dm, screen);
}

} // namespace vorta::widgets
