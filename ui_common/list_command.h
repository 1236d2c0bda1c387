#pragma once
// How a document family's menu command opens its list, declared once by the family: the rights row
// its buttons follow, the reference datasets its lookups need, the schema and kind its documents are
// opened on over the period (and what else the list needs opened and put back), and the screen it makes.
// runListCommand does the rest the same way for every family: the rights read, the list made on the context,
// opened on the period with its footers, shown through the context's modal runner, its datasets closed.
#include "core/commands/commands.h"
#include "core/commands/rights.h"

#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace vorta::documents {
struct DocumentSchema;
}

namespace vorta::widgets {

class DocumentListScreen;
struct ScreenContext;

struct ListCommand
{
    // The ROLES row of the list (its buttons' rights); none: `rightsWithoutScreen`, every right by
    // default (a list its menu opens without a rights check).
    std::optional<int> rightsScreen;
    Rights rightsWithoutScreen = Rights::all();
    // Opened when closed, closed afterwards (only those this command opened).
    QStringList datasets;
    // The family's documents: opened on `kind` (and `variant`) and the period (fiscal year) before
    // `prepare` runs, as the schema says (documents::openListDocuments), and put back after `cleanup`
    // (closeListDocuments). Null: `prepare` opens what the list shows.
    const documents::DocumentSchema* schema = nullptr;
    int kind = 0;
    QVariant variant;
    // What the list needs beyond its documents, opened on the period: the reference lists its lookups
    // read, the parameters of its other queries.
    std::function<void(TDM&, const Period&)> prepare;
    // What prepare changed put back, the list's datasets closed; runs also when the list failed.
    std::function<void(TDM&)> cleanup;
    // The list screen with the rights of its row, built on the family's context.
    std::function<std::unique_ptr<DocumentListScreen>(Rights)> make;
};

// The rights of `screen` for the context's user: the context's lookup, else the data module's ROLES.
Rights contextRights(const ScreenContext& context, int screen);

// Runs `command` on the context's data module: the list shown modally over the period of the fiscal
// year (exec() when the context has no modal runner).
void runListCommand(const ScreenContext& context, const ListCommand& command);

} // namespace vorta::widgets
