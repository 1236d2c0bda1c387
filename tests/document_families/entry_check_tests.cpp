// Where each family's entry screen sends the user after a header check: a refusal brings the focus
// back to the box the family names for it, an accepted check leaves the user where they went.
#include "tests/document_families/family_fixture.h"

#include "core/testing/ui/typing.h"
#include "documents/document_list.h"
#include "production/tests/sheet_fixture.h"
#include "production/ui/edit_fiche_production.h"
#include "purchases/import_file.h"
#include "purchases/purchase_schema.h"
#include "purchases/ui/edit_achat.h"
#include "purchases/ui/edition_d10.h"
#include "purchases/ui/edition_d10_form.h"
#include "sales/proformas/ui/edit_proforma.h"
#include "sales/sales_kind.h"
#include "sales/ui/edit_vente.h"
#include "stock/ui/edit_autres_entrees.h"
#include "stock/ui/edit_transfert.h"
#include "stock/ui/edition_autres_sorties.h"
#include "treasury/settlement_entry.h"
#include "treasury/ui/edit_reglt_tiers.h"
#include "ui_common/db_widgets.h"
#include "ui_common/entry_form.h"
#include "ui_common/lookup_box.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace vorta::test::families {

namespace {

// The boxes of one check on an entry screen: the box the user leaves, the box they go to, and the
// box a refusal sends them back to.
struct CheckBoxes
{
    QWidget* left = nullptr;
    QWidget* to = nullptr;
    QWidget* back = nullptr;
};

// One family's entry screen and one of its header checks: how the screen is opened on a new
// document, its boxes, and what the left box holds for the check to refuse or accept it.
struct CheckedEntry
{
    const char* name;
    std::function<void(FamilyFixture&)> open; // the entry screen goes to onScreen
    std::function<CheckBoxes(QDialog&)> boxes;
    std::function<void(FamilyFixture&, QDialog&, bool accepted)> fill;
    // What the screen needs before the user may go to the box (the box it opens on accepts it).
    std::function<void(FamilyFixture&)> prepare = {};
};

void PrintTo(const CheckedEntry& e, std::ostream* os)
{
    *os << e.name;
}

void settle()
{
    for (int i = 0; i < 4; ++i)
        QApplication::processEvents();
}

// The date box holds a day of the year before the fiscal year (refused) or the clock's day.
void fillDate(QWidget* box, bool accepted)
{
    typeInto(box, accepted ? QStringLiteral("14/03/2026") : QStringLiteral("31/12/2025"));
}

void fromList(FamilyFixture& f, const QString& command)
{
    f.run(command);
}

// "Ajouter" of the import files: a new file appended on the import files of the year, its entry shown.
void newImportFile(FamilyFixture& f)
{
    data::Dataset& h = f.dm->ENTET_ENTREES();
    h.close();
    h.setParam("NATURE_ENTREE", purchases::kImportNature);
    h.setParam("D1", QDate(2026, 1, 1));
    h.setParam("D2", QDate(2026, 12, 31));
    h.setSqlLine(2, purchases::importEntrySchema().periodText);
    h.open();
    f.dm->CLIENTS().open();
    documents::DocumentList list(*f.dm, f.ui, f.clock, purchases::importEntrySchema(),
                                 purchases::kImportNature, {7, false});
    const auto context = f.screens<purchases::ui::PurchaseScreenContext>();
    list.add([&] {
        widgets::Screen opener(*f.dm, f.ui, Rights::all());
        opener.setModalRunner(context.run);
        purchases::ui::editImportFile(opener, context, true);
    });
}

template <typename Screen> Screen& as(QDialog& d)
{
    auto* s = qobject_cast<Screen*>(&d);
    if (!s)
        throw std::runtime_error("unexpected screen " + d.objectName().toStdString());
    return *s;
}

// A new production sheet as the production list starts one, its entry shown (without a generator:
// these checks do not run it); the tiles are made by the norm "Standard".
void openProductionSheet(FamilyFixture& f)
{
    f.exec("INSERT INTO CAT_PROD (ID_CAT_PROD, ID_FAM_PROD, LIBELLE) VALUES (1, 1, 'Standard')");
    production::test::startNewSheet(*f.dm, f.clock.today());
    production::ui::ProductionSheetOpening opening;
    opening.schema = &production::test::sheetSchema();
    opening.isNew = true;
    const auto context = f.screens<widgets::ScreenContext>();
    production::ui::TEDIT_FICHE_PRODUCTION entry(context, opening);
    context.run(entry);
}

const CheckedEntry kCheckedEntries[] = {
    {"Sales_Date", [](FamilyFixture& f) { fromList(f, sales::salesKind(1).command); },
     [](QDialog& d) -> CheckBoxes {
         auto& e = as<sales::ui::TEDIT_VENTE>(d);
         return {e.date_fact, e.TX_REM, e.date_fact};
     },
     [](FamilyFixture&, QDialog& d, bool ok) { fillDate(as<sales::ui::TEDIT_VENTE>(d).date_fact, ok); }},
    // The number's check needs a depot first: it sends the user to the depot box.
    {"Sales_NumberWithoutDepot", [](FamilyFixture& f) { fromList(f, sales::salesKind(1).command); },
     [](QDialog& d) -> CheckBoxes {
         auto& e = as<sales::ui::TEDIT_VENTE>(d);
         return {e.NUM_FACT, e.TX_REM, e.DEPOT};
     },
     [](FamilyFixture& f, QDialog&, bool ok) {
         f.dm->ENTET_SORTIES().field("ID_MAGAZIN").setValue(ok ? QVariant(1) : QVariant());
     }},
    {"Purchases_Date",
     [](FamilyFixture& f) { fromList(f, purchases::purchaseKinds().at(purchases::kPurchase).command); },
     [](QDialog& d) -> CheckBoxes {
         auto& e = as<purchases::ui::TEDIT_ACHAT>(d);
         return {e.DATE_FACT, e.AUTRES, e.DATE_FACT};
     },
     [](FamilyFixture&, QDialog& d, bool ok) { fillDate(as<purchases::ui::TEDIT_ACHAT>(d).DATE_FACT, ok); }},
    // The due date's box checks the invoice date: a refusal goes to the invoice date.
    {"Purchases_DueDate",
     [](FamilyFixture& f) { fromList(f, purchases::purchaseKinds().at(purchases::kPurchase).command); },
     [](QDialog& d) -> CheckBoxes {
         auto& e = as<purchases::ui::TEDIT_ACHAT>(d);
         return {e.DATE_ECHEANCE, e.AUTRES, e.DATE_FACT};
     },
     [](FamilyFixture& f, QDialog&, bool ok) {
         f.dm->ENTET_ENTREES().field("DATE_FACT").setValue(ok ? QDate(2026, 3, 14) : QDate(2025, 12, 31));
     }},
    {"ImportFiles_D10Date", newImportFile,
     [](QDialog& d) -> CheckBoxes {
         auto& e = as<purchases::ui::TEDITION_D10>(d);
         return {e.DTD10, e.NLC, e.DTD10};
     },
     [](FamilyFixture&, QDialog& d, bool ok) { fillDate(as<purchases::ui::TEDITION_D10>(d).DTD10, ok); }},
    {"ImportFiles_Supplier", newImportFile,
     [](QDialog& d) -> CheckBoxes {
         auto& e = as<purchases::ui::TEDITION_D10>(d);
         return {e.FOURNISSEUR, e.MNTFACT, e.FOURNISSEUR};
     },
     [](FamilyFixture& f, QDialog&, bool ok) {
         f.dm->ENTET_ENTREES().field("ID_FOURN").setValue(ok ? QVariant(10) : QVariant());
     }},
    {"Proformas_Date", [](FamilyFixture& f) { fromList(f, QStringLiteral("Proformas1Click")); },
     [](QDialog& d) -> CheckBoxes {
         auto& e = as<sales::ui::TEDIT_PROFORMA>(d);
         return {e.DATE_FACT, e.TX_REM, e.DATE_FACT};
     },
     [](FamilyFixture&, QDialog& d, bool ok) { fillDate(as<sales::ui::TEDIT_PROFORMA>(d).DATE_FACT, ok); },
     [](FamilyFixture& f) { f.dm->ds("ENTET_PROFORMA").field("ID_CLIENT").setValue(1); }},
    {"Transfers_Date", [](FamilyFixture& f) { fromList(f, QStringLiteral("Bonsdetransfert1Click")); },
     [](QDialog& d) -> CheckBoxes {
         auto& e = as<stock::ui::TEDIT_TRANSFERT>(d);
         return {e.DATE_FACT, e.CHAUFFEUR, e.DATE_FACT};
     },
     [](FamilyFixture&, QDialog& d, bool ok) { fillDate(as<stock::ui::TEDIT_TRANSFERT>(d).DATE_FACT, ok); }},
    // The destination depot's check: the same depot on both sides sends the user to the source.
    {"Transfers_SameDepots", [](FamilyFixture& f) { fromList(f, QStringLiteral("Bonsdetransfert1Click")); },
     [](QDialog& d) -> CheckBoxes {
         auto& e = as<stock::ui::TEDIT_TRANSFERT>(d);
         return {e.DEPOT_2, e.CHAUFFEUR, e.DEPOT_1};
     },
     [](FamilyFixture& f, QDialog&, bool ok) {
         data::Dataset& h = f.dm->ds("ENTET_TRANSFERT");
         h.field("ID_MAGAZIN_1").setValue(1);
         h.field("ID_MAGAZIN_2").setValue(ok ? 2 : 1);
     }},
    {"OtherExits_Date", [](FamilyFixture& f) { fromList(f, QStringLiteral("Autressorties1Click")); },
     [](QDialog& d) -> CheckBoxes {
         auto& e = as<stock::ui::TEDITION_AUTRES_SORTIES>(d);
         return {e.DATE_FACT, e.beneficiere, e.DATE_FACT};
     },
     [](FamilyFixture&, QDialog& d, bool ok) {
         fillDate(as<stock::ui::TEDITION_AUTRES_SORTIES>(d).DATE_FACT, ok);
     }},
    {"OtherEntries_Depot", [](FamilyFixture& f) { fromList(f, QStringLiteral("AutresEntres1Click")); },
     [](QDialog& d) -> CheckBoxes {
         auto& e = as<stock::ui::TEDIT_AUTRES_ENTREES>(d);
         return {e.DEPOT, e.NUM_FACT, e.DEPOT};
     },
     [](FamilyFixture& f, QDialog&, bool ok) {
         f.dm->ds("ENTET_ENTREES").field("ID_MAGAZIN").setValue(ok ? QVariant(1) : QVariant());
     }},
    {"Settlements_Date",
     [](FamilyFixture& f) {
         treasury::SettlementEntry opener(*f.dm, f.ui, f.clock);
         opener.openFor(1, QDate(2026, 1, 1), QDate(2026, 12, 31));
         opener.appendNew(1);
         treasury::ui::showSettlementEntry(f.screens<treasury::ui::TreasuryScreenContext>(),
                                           {1, treasury::SettlementOrigin::List, true, false});
     },
     [](QDialog& d) -> CheckBoxes {
         auto& e = as<treasury::ui::TEDIT_REGLT_TIERS>(d);
         return {e.DATE_REGT, e.LIBELLE, e.DATE_REGT};
     },
     [](FamilyFixture&, QDialog& d, bool ok) {
         fillDate(as<treasury::ui::TEDIT_REGLT_TIERS>(d).DATE_REGT, ok);
     }},
    // Going to the lines asks the header fields the lines need, in the family's order: the first
    // one missing is named and its box gets the focus.
    {"Sales_LinesWithoutCustomer", [](FamilyFixture& f) { fromList(f, sales::salesKind(1).command); },
     [](QDialog& d) -> CheckBoxes {
         auto& e = as<sales::ui::TEDIT_VENTE>(d);
         return {e.TX_REM, e.DETAIL_VENTE, e.CODE_CLIENT};
     },
     [](FamilyFixture& f, QDialog&, bool ok) {
         data::Dataset& h = f.dm->ENTET_SORTIES();
         h.field("ID_MAGAZIN").setValue(1);
         h.field("ID_CLIENT").setValue(ok ? QVariant(1) : QVariant());
     }},
    {"Purchases_LinesWithoutSupplier",
     [](FamilyFixture& f) { fromList(f, purchases::purchaseKinds().at(purchases::kPurchase).command); },
     [](QDialog& d) -> CheckBoxes {
         auto& e = as<purchases::ui::TEDIT_ACHAT>(d);
         return {e.AUTRES, e.DETAIL_ACHAT, e.FOURNISSEUR};
     },
     [](FamilyFixture& f, QDialog&, bool ok) {
         data::Dataset& h = f.dm->ENTET_ENTREES();
         h.field("NUM_FACT").setValue(QStringLiteral("F-1"));
         h.field("ID_MAGAZIN").setValue(1);
         h.field("ID_FOURN").setValue(ok ? QVariant(10) : QVariant());
     }},
    {"Proformas_LinesWithoutCustomer",
     [](FamilyFixture& f) { fromList(f, QStringLiteral("Proformas1Click")); },
     [](QDialog& d) -> CheckBoxes {
         auto& e = as<sales::ui::TEDIT_PROFORMA>(d);
         return {e.TX_REM, e.cxGrid1, e.Client};
     },
     [](FamilyFixture& f, QDialog&, bool ok) {
         f.dm->ds("ENTET_PROFORMA").field("ID_CLIENT").setValue(ok ? QVariant(1) : QVariant());
     },
     [](FamilyFixture& f) { f.dm->ds("ENTET_PROFORMA").field("ID_CLIENT").setValue(1); }},
    {"Transfers_LinesWithoutDestination",
     [](FamilyFixture& f) { fromList(f, QStringLiteral("Bonsdetransfert1Click")); },
     [](QDialog& d) -> CheckBoxes {
         auto& e = as<stock::ui::TEDIT_TRANSFERT>(d);
         return {e.CHAUFFEUR, e.DETAIL_VENTE, e.DEPOT_2};
     },
     [](FamilyFixture& f, QDialog&, bool ok) {
         data::Dataset& h = f.dm->ds("ENTET_TRANSFERT");
         h.field("ID_MAGAZIN_1").setValue(1);
         h.field("ID_MAGAZIN_2").setValue(ok ? QVariant(2) : QVariant());
     }},
    {"ProductionSheets_Date", openProductionSheet,
     [](QDialog& d) -> CheckBoxes {
         auto& e = as<production::ui::TEDIT_FICHE_PRODUCTION>(d);
         return {e.DATE, e.NUM, e.DATE};
     },
     [](FamilyFixture&, QDialog& d, bool ok) {
         fillDate(as<production::ui::TEDIT_FICHE_PRODUCTION>(d).DATE, ok);
     }},
    {"ProductionSheets_FinishedDepot", openProductionSheet,
     [](QDialog& d) -> CheckBoxes {
         auto& e = as<production::ui::TEDIT_FICHE_PRODUCTION>(d);
         return {e.MAGAZIN_PF, e.NUM, e.MAGAZIN_PF};
     },
     [](FamilyFixture& f, QDialog&, bool ok) {
         f.dm->ENTET_ENTREES().field("ID_MAGAZIN").setValue(ok ? QVariant(1) : QVariant());
     }},
    {"ProductionSheets_Product", openProductionSheet,
     [](QDialog& d) -> CheckBoxes {
         auto& e = as<production::ui::TEDIT_FICHE_PRODUCTION>(d);
         return {e.PRODUIT, e.NUM, e.PRODUIT};
     },
     [](FamilyFixture& f, QDialog&, bool ok) {
         f.dm->ENTREES().field("ID_ARTICLE").setValue(ok ? QVariant(1) : QVariant());
     }},
    // An accepted norm moves the user on to the quantity.
    {"ProductionSheets_Norm", openProductionSheet,
     [](QDialog& d) -> CheckBoxes {
         auto& e = as<production::ui::TEDIT_FICHE_PRODUCTION>(d);
         return {e.Normes, e.QTE_PF, e.Normes};
     },
     [](FamilyFixture& f, QDialog&, bool ok) {
         f.dm->ENTREES().field("ID_NORME").setValue(ok ? QVariant(1) : QVariant());
     }},
};

class EntryCheckFocus : public FamilyFixture, public ::testing::WithParamInterface<CheckedEntry>
{
};

void focusOn(QWidget* w)
{
    QApplication::setActiveWindow(w->window());
    w->window()->activateWindow();
    settle();
    w->setFocus(Qt::OtherFocusReason);
    settle();
}

} // namespace

// The user leaves the box with what its check refuses: the check says why and the focus goes to the
// box the family names for it, not where the user went. With what it accepts, the user goes on to
// the box they chose.
TEST_P(EntryCheckFocus, ARefusalSendsTheFocusToTheFamilysBoxAndAnAcceptedCheckLetsTheUserGoOn)
{
    const CheckedEntry& c = GetParam();
    bool shown = false;
    onScreen = [&](QDialog& d) {
        if (auto* list = qobject_cast<widgets::DocumentListScreen*>(&d)) {
            settle();
            list->AJOUTER->click();
            return;
        }
        auto* entry = qobject_cast<widgets::EntryForm*>(&d);
        ASSERT_NE(entry, nullptr) << d.objectName().toStdString();
        shown = true;
        settle();
        const CheckBoxes boxes = c.boxes(d);
        ASSERT_TRUE(boxes.left && boxes.to && boxes.back);
        if (c.prepare)
            c.prepare(*this);

        focusOn(boxes.left);
        ASSERT_EQ(QApplication::focusWidget(), boxes.left);
        ui.messages.clear();
        c.fill(*this, d, false);
        boxes.to->setFocus(Qt::TabFocusReason);
        settle();
        EXPECT_FALSE(ui.messages.isEmpty()) << "the refusal says nothing";
        EXPECT_EQ(QApplication::focusWidget(), boxes.back)
            << "focus on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                            : std::string("nothing"));
        EXPECT_EQ(entry->refocused(), boxes.back);

        ui.messages.clear();
        c.fill(*this, d, true);
        focusOn(boxes.left);
        boxes.to->setFocus(Qt::TabFocusReason);
        settle();
        EXPECT_EQ(QApplication::focusWidget(), boxes.to)
            << "focus on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                            : std::string("nothing"))
            << "; said: " << ui.messages.join(" | ").toStdString();

        ui.confirmAnswers = {true};
        entry->cancelEntry();
        settle();
    };
    c.open(*this);
    EXPECT_TRUE(shown);
}

INSTANTIATE_TEST_SUITE_P(Families, EntryCheckFocus, ::testing::ValuesIn(kCheckedEntries),
                         [](const ::testing::TestParamInfo<CheckedEntry>& info) {
                             return std::string(info.param.name);
                         });

} // namespace vorta::test::families
