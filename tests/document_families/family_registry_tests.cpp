// The registry the contract suites run over holds every family the program declares, and says of each
// capability either that the family has it (with what its cases need) or why not.
#include "tests/document_families/family_registry.h"

#include "production/production_list.h"
#include "production/tile_production.h"
#include "purchases/import_file.h"
#include "purchases/import_file_list.h"
#include "purchases/purchase_schema.h"
#include "purchases/supplier_orders.h"
#include "sales/lots/lot_sales.h"
#include "sales/proformas/proforma_schema.h"
#include "sales/sales_schema.h"
#include "stock/other_movement_schema.h"
#include "stock/transfer_schema.h"
#include "treasury/expenses.h"
#include "treasury/fund_transfers.h"
#include "treasury/notes.h"
#include "treasury/service_purchases.h"
#include "treasury/settlement_schema.h"
#include "weighbridge/tickets.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace vorta::test::families {

namespace {

// Every schema the program declares (a `const DocumentSchema& ...Schema()` of a subsystem's header), by
// its function's name, and the registry family that covers it. A schema of an entry screen alone (the
// import file's entry) is covered by the family whose list opens it.
struct DeclaredSchema
{
    const char* function;
    const documents::DocumentSchema& (*schema)();
    const char* coveredBy = nullptr; // where no registry family holds the schema itself
};

const DeclaredSchema kDeclaredSchemas[] = {
    {"salesSchema", sales::salesSchema},
    {"lotSalesSchema", sales::lots::lotSalesSchema},
    {"proformaSchema", sales::proformaSchema},
    {"importFileSchema", purchases::importFileSchema},
    {"importEntrySchema", purchases::importEntrySchema, "ImportFiles"},
    {"supplierOrderSchema", purchases::supplierOrderSchema},
    {"purchaseSchema", purchases::purchaseSchema},
    {"ticketSchema", weighbridge::ticketSchema},
    {"tileSchema", production::tileSchema},
    {"productionSchema", production::productionSchema},
    {"servicePurchaseSchema", treasury::servicePurchaseSchema},
    {"expenseNoteSchema", treasury::expenseNoteSchema},
    {"receiptNoteSchema", treasury::receiptNoteSchema},
    {"fundTransferSchema", treasury::fundTransferSchema},
    {"expenseSchema", treasury::expenseSchema},
    {"receiptSchema", treasury::receiptSchema},
    {"settlementSchema", treasury::settlementSchema},
    {"transferSchema", stock::transferSchema},
    {"otherExitSchema", stock::otherExitSchema},
    {"otherEntrySchema", stock::otherEntrySchema},
};

// The schema functions the program's headers declare, read from the source tree ($VORTA_SOURCE_DIR):
// test code and the build folder left out.
QSet<QString> schemasInSources()
{
    const QString root = qEnvironmentVariable("VORTA_SOURCE_DIR");
    const QRegularExpression declaration(
        QStringLiteral(R"(const\s+(?:documents::)?DocumentSchema\s*&\s*(\w+)\s*\(\s*\)\s*;)"));
    QSet<QString> found;
    QDirIterator it(root, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = path.mid(root.size() + 1);
        if (relative.startsWith(QLatin1String("build")) || relative.startsWith(QLatin1String("tests/")) ||
            relative.startsWith(QLatin1String("bench/")) || relative.contains(QLatin1String("/tests/")) ||
            relative.startsWith(QLatin1Char('.')))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = declaration.globalMatch(text); m.hasNext();)
            found.insert(m.next().captured(1));
    }
    return found;
}

// The capabilities whose cases need data of the family's own for them (its list's prints, its footer, its
// entry...). A family's lines' quantity serves more than one case: an exemption of one of them leaves it.
bool needsData(Capability c)
{
    switch (c) {
    case Capability::ListScreen:
    case Capability::Footer:
    case Capability::Save:
    case Capability::Life:
    case Capability::FiscalYear:
        return true;
    default:
        return false;
    }
}

} // namespace

// A family added to the program declares its schema in its subsystem's header; the table above names it
// and the registry holds a family on it (or names the family that covers it), so that no suite leaves it
// out without a word.
TEST(FamilyRegistry, EveryFamilyTheProgramDeclaresIsInTheRegistry)
{
    const QSet<QString> declared = schemasInSources();
    ASSERT_FALSE(declared.isEmpty()) << "no schema found under "
                                     << qEnvironmentVariable("VORTA_SOURCE_DIR").toStdString();
    QSet<QString> listed;
    for (const DeclaredSchema& d : kDeclaredSchemas)
        listed.insert(QLatin1String(d.function));
    for (const QString& name : declared)
        EXPECT_TRUE(listed.contains(name))
            << name.toStdString() << " is declared by the program and missing from the registry's schemas";
    for (const DeclaredSchema& d : kDeclaredSchemas) {
        EXPECT_TRUE(declared.contains(QLatin1String(d.function)))
            << d.function << " is no longer declared by the program";
        if (d.coveredBy) {
            EXPECT_NE(familyNamed(d.coveredBy), nullptr) << d.function << ": no family " << d.coveredBy;
            continue;
        }
        bool held = false;
        for (const Family& f : registry())
            held = held || &f.schema() == &d.schema();
        EXPECT_TRUE(held) << "no family of the registry stands on " << d.function;
    }
}

// Of every capability, a family either has what its cases need or names an exemption with its reason,
// never both; an exemption agrees with the family's schema where the schema says (no lines, no lock).
TEST(FamilyRegistry, EveryFamilyHoldsEachCapabilityOrNamesWhyNot)
{
    QSet<QString> names;
    for (const Family& f : registry()) {
        SCOPED_TRACE(f.name);
        EXPECT_FALSE(names.contains(QLatin1String(f.name))) << "two families named " << f.name;
        names.insert(QLatin1String(f.name));
        EXPECT_FALSE(f.command.isEmpty());
        EXPECT_TRUE(f.store) << "the cases cannot store its documents";
        for (Capability c : allCapabilities()) {
            int exemptions = 0;
            for (const Exemption& e : f.exemptions)
                if (e.capability == c) {
                    ++exemptions;
                    EXPECT_TRUE(e.reason && *e.reason)
                        << capabilityName(c) << ": an exemption without its reason";
                }
            EXPECT_LE(exemptions, 1) << capabilityName(c);
            if (exemptions == 0) {
                EXPECT_TRUE(hasData(f, c)) << capabilityName(c) << ": no data for its cases and no exemption";
            } else if (needsData(c)) {
                EXPECT_FALSE(hasData(f, c))
                    << capabilityName(c) << ": both exempted and given what its cases need";
            }
        }
        if (f.schema().linesDataset.isEmpty()) {
            EXPECT_TRUE(whyNot(f, Capability::Lines)) << "its schema has no lines";
            EXPECT_TRUE(whyNot(f, Capability::ArticleLines)) << "its schema has no lines";
        }
        if (f.schema().locked.isEmpty()) {
            EXPECT_TRUE(whyNot(f, Capability::Lock)) << "its schema has no lock column";
        }
    }
}

} // namespace vorta::test::families
