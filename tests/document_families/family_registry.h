#pragma once
// Every document family of the program as the contract suites see it: how its documents are opened and
// stored on the test company, what it can do (its capabilities), and, for what it cannot, a named
// exemption with its reason. Each suite runs over the whole registry: a family holding the capability the
// suite tests takes its cases, every other one shows its exemption as the reason its case is skipped.
// A family the program declares (a schema of its own) and the registry leaves out fails
// FamilyRegistry.EveryFamilyTheProgramDeclaresIsInTheRegistry.
#include "documents/document_life.h"
#include "documents/document_schema.h"
#include "tests/document_families/family_fixture.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QDialog;

namespace vorta::test::families {

// What a family can do, one suite of contract cases each.
enum class Capability {
    ListScreen,   // its menu command opens a list screen of its own (rights, period, prints, empty footer)
    Footer,       // that list's footer counts and sums beyond its first fetch
    Lock,         // its list keeps a locked or closed document from change and deletion
    Entry,        // its list opens an entry screen of its own on "Ajouter" and "Modifier"
    Deletion,     // its list deletes a free document, asking first, lines along
    Lines,        // its list shows the lines of the document it stands on
    Numbering,    // its documents are numbered from one series per kind, under the series lock
    StoredAtAdd,  // "Ajouter" stores and numbers the new header at once (DocumentSchema::life)
    Save,         // "Ajouter", the least a document needs, "Valider"
    ArticleLines, // its lines take an article: a line left without one is dropped
    Life,         // a new document starts by its family's rule; a change given up goes back to the stored one
    FiscalYear,   // its entry refuses a date outside the fiscal year by its family's rule
};

const char* capabilityName(Capability c);
const std::vector<Capability>& allCapabilities();

// A capability a family does not hold, and why.
struct Exemption
{
    Capability capability;
    const char* reason;
};

// The least a family's entry screen needs of the user before its "Valider", and that button.
struct EntryScript
{
    std::function<void(FamilyFixture&, QDialog&)> fill;
    std::function<QAbstractButton*(QDialog&)> valider;
};

// How "Ajouter" starts a new document of the family, with one document of it stored before (dated
// 2 February 2026, number 1; the clock says 14 March 2026).
struct LifeRule
{
    const char* firstDate;   // the new header's date as the entry screen opens
    const char* numberShown; // its number then
    int committedShown;      // the family's documents another workstation sees then
};

// What a family declares of its list: the rights row its buttons follow (none: every right), the
// entries of its print menu (its top level, in order) and its footer before any document exists.
struct DeclaredList
{
    std::optional<int> rightsScreen;
    QStringList printEntries;
    const char* emptyFooter;
};

// The date check of a family's entry: the rule it follows, and whether it refuses a new header of the
// family dated `date`.
struct DateCheck
{
    documents::FiscalYearRule rule;
    std::function<bool(FamilyFixture&, const QDate&)> refuses;
};

struct Family
{
    const char* name;
    QString command; // the menu command opening its list
    const documents::DocumentSchema& (*schema)();
    int kind = 0; // the kind its list shows
    // Stores `count` documents of the fiscal year, each of one line (where the family has lines), totalling
    // 10.00, numbered from `first` on.
    std::function<void(db::Transaction&, int count, int first)> store = {};
    // What the company file needs before a document of the family is added; none: nothing.
    std::function<void(db::Transaction&)> prepare = {};
    // What its screens need on the test company before its list is opened (committed after).
    std::function<void(FamilyFixture&)> screens = {};
    // "Annuler" of the entry screen gives a change up; where it serves new documents only (sales),
    // a change is left by Escape.
    bool cancelsChanges = true;

    // ---- the data of the capabilities that need some; a capability without its data names an exemption
    std::optional<DeclaredList> list = {};   // ListScreen
    const char* footer = nullptr;            // Footer: its list's footer over 150 documents
    std::optional<EntryScript> entry = {};   // Save (and ArticleLines, Life)
    const char* quantity = nullptr;          // ArticleLines, Life: the lines' quantity column
    const char* typedLines = nullptr;        // the lines the user types, where they are not the schema's
    std::optional<LifeRule> life = {};       // Life
    std::optional<DateCheck> dateCheck = {}; // FiscalYear

    std::vector<Exemption> exemptions = {};
};

// The registry, in the order the suites list their cases.
const std::vector<Family>& registry();
const Family* familyNamed(const std::string& name);

// Why `family` takes no case of `capability`: its exemption's reason, or what its schema says (a family
// whose "Ajouter" stores nothing has no empty document left); none when it holds the capability.
std::optional<std::string> whyNot(const Family& family, Capability capability);

// Whether the family has the data the capability's cases need (ListScreen, Footer, Save...); true for a
// capability that needs none.
bool hasData(const Family& family, Capability capability);

// Every family of the registry, as the parameters of a suite.
std::vector<const Family*> everyFamily();

std::string familyName(const ::testing::TestParamInfo<const Family*>& info);

inline void PrintTo(const Family* f, std::ostream* os)
{
    *os << f->name;
}

// Why `family` takes no case that needs every one of `capabilities`: the first one it lacks, named, and why.
std::optional<std::string> whyNot(const Family& family, const std::vector<Capability>& capabilities);

// Skips the running case (from a fixture's SetUp or a test body), saying why, unless `family` holds
// every one of `capabilities`.
#define SKIP_UNLESS_FAMILY_CAN(family, capabilities)                                                         \
    if (auto why_ = ::vorta::test::families::whyNot((family), (capabilities)))                               \
    GTEST_SKIP() << *why_

// A second treasury account, so that a transfer has somewhere to go.
void addBankAccount(db::Transaction& tr);

} // namespace vorta::test::families
