#pragma once
// The year-end closing: the open year N carried into the database of N+1. The next year's database is
// made from the program's scripts when it does not exist or a failed closing left it without its
// settings row (that row copied from N with the new year's dates), then the reference tables, the customers
// and suppliers chosen by the criteria with their balances at N's last day as opening balances, the articles
// and the closing stock of every depot as the opening inventory (both costing modes), the open invoices, the
// production data (norms, extraction rates, product categories, bills of materials), the customers' catalogue
// prices and the twelve periods are carried, each row's references remapped to the keys of N+1 (the settings'
// default depots, payment mode and tax codes too).
//
// All or nothing: N is only read (but for a year without any depot, which gets its main depot
// first), and N+1 is written in one transaction committed at the very end. A
// failure at any step rolls it back and, when the closing made the database, drops it; the error
// names the step in French. A rerun over an existing N+1 finds the carried rows again by their keys
// and rewrites them, replaces the opening inventory, drops the open invoices it carried that were
// settled since in N, and keeps every other row users entered there (unless asked to rebuild the
// production data and the catalogue from N).
#include "core/db/database.h"
#include "core/procedures/update_scripts.h"

#include <QString>
#include <functional>
#include <stdexcept>
#include <vector>

namespace vorta::closing {

inline constexpr auto kNoClosingRightMessage =
    "Vous n'avez pas la permession pour faire cette tâche, merci de contacter votre administrateur...!";
inline constexpr auto kYearClosedQuestion = "Exercice clôturé, Rectifiez les soldes?...";

// The steps in the order they run.
enum class ClosingStep {
    Creation,        // the database of N+1 from the scripts (only when absent)
    Settings,        // its settings row (only when the closing made it)
    ReferenceTables, // communes, VAT and TAP codes, locations, destinations, drivers, treasury accounts
                     // with their balances, depots, families, units, brands, receipt and expense
                     // families, kinds of other entries and exits, currencies, payment modes
    Customers,       // by the customers' criterion, with their opening balances
    Suppliers,       // by the suppliers' criterion, with their opening balances, then the trucks
    OpenInvoices,    // the invoices and delivery notes not settled at N's end, old invoices included
    Articles,        // by the articles' criterion
    OpeningStock,    // the closing stock of every depot
    ProductionData,  // norms, extraction rates, product categories and bills of materials
    Catalogue,       // the customers' catalogue prices
    Periods,         // the twelve months, when N+1 has none
    YearList,        // N+1 in the company's year list, when it is not there yet
    Commit,
};
const std::vector<ClosingStep>& closingSteps();
// The French name of a step, as the messages name it.
QString closingStepName(ClosingStep step);

// The item indexes of the criteria dialog's three groups (0 to 3).
struct ClosingCriteria
{
    int customers = 0; // 0 all, 1 with movements, 2 not settled, 3 none
    int suppliers = 0;
    int articles = 0; // 0 all, 1 with movements, 2 in stock, 3 none
};

struct YearEndRequest
{
    db::ConnectionParams nextYear; // the database of N+1, the installation's account
    QString programFolder;         // the database scripts beside the program
    procedures::CompanyIdentity company;
    // The company-file list database and the company's ID_DOS: N+1 joins its EXERCICES rows, in the
    // same run (committed right after N+1). None: the year list is left alone.
    db::Database* list = nullptr;
    qint64 companyId = 0;
    bool lotCosting = false; // TAUX_IFU = 2: the opening inventory by lot
    ClosingCriteria criteria;
    bool forcedWrites = true; // of a database of N+1 the closing makes; off only for a throw-away file
    // A rerun: the extraction rates, product categories, bills of materials and catalogue prices of
    // N+1 are deleted and carried again from N, losing what users changed there since.
    bool replaceNextYearEntries = false;
    // Hears each step before it runs (a waiting box's text); what it throws stops the closing as a
    // failure of that step would.
    std::function<void(ClosingStep)> beforeStep;
    // Whether the database of N+1 is there (db::Database::presence when empty): a test makes it fail as
    // a server that drops one connection, or a file another program holds, would.
    std::function<db::Database::Presence(const db::ConnectionParams&)> nextYearPresence;
};

struct YearEndResult
{
    bool created = false; // the closing made the database of N+1
    int nextYear = 0;
    int customers = 0, suppliers = 0, articles = 0, inventoryRows = 0, openInvoices = 0;
};

// A closing that did not happen, in French, naming the step; N+1 is as it was before (or absent).
class ClosingError : public std::runtime_error
{
public:
    ClosingError(ClosingStep step, const QString& message)
        : std::runtime_error(message.toStdString()), m_step(step)
    {
    }
    ClosingStep step() const { return m_step; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    ClosingStep m_step;
};

// True when the database of N+1 is there, false only when the engine (or the server) found no file
// at its path. Any other failure to reach it throws ClosingError in French: the closing never takes a
// year it could not reach for an absent one.
bool nextYearExists(const YearEndRequest& request);

// A year without any depot gets depot 1 "PRINCIPALE" (its texts "-", no commune) and every movement,
// its header and the opening inventory are put in it, committed; true when it had to. The closing
// calls it first: it is the only write the closing makes in N. Throws ClosingError.
bool giveMainDepotIfNone(db::Database& openYear);

// Closes the year of `openYear` into `request.nextYear`. Throws ClosingError; a rerun over an N+1 that
// another workstation has open is refused before anything is written (its opening balances and
// inventory would change under that workstation's documents), and so is a closing of an N+1 that
// another workstation opened while it was being carried: nothing is committed then. Other
// workstations may go on working in N: the closing carries what N holds when it starts.
YearEndResult closeYear(db::Database& openYear, const YearEndRequest& request);

} // namespace vorta::closing
