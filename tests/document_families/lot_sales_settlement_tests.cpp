// The lot sale entry's "Règlement" through the settlement entry the program opens for a document,
// as the composition root gives it: its "Annuler" gives up the settlement only, never the lines the
// user typed on the document.
#include "sales/lots/lot_sales.h"
#include "sales/lots/ui/lot_sales_commands.h"
#include "sales/ui/edit_vente.h"
#include "sales/ui/liste_ventes.h"
#include "tests/document_families/family_fixture.h"
#include "treasury/settlement_entry.h"
#include "treasury/ui/edit_reglt_tiers.h"
#include "treasury/ui/treasury_screens.h"
#include "ui_common/lookup_box.h"

#include <QPushButton>

namespace vorta::test::families {

namespace {

// Stores two lots and registers the lot sale commands with a settlement form that opens the
// treasury's own entry. A test then drives the dialogs through onScreen and reads the outcome back
// with committedCount.
class LotSaleSettlement : public FamilyFixture
{
protected:
    void SetUp() override
    {
        FamilyFixture::SetUp();
        // Lot L1 holds 10 at 100, worth 1000, and L2 below holds 4, worth 400. The test sells 3
        // and 4, so neither line exceeds its lot.
        exec(
            "INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, COUT, "
            "VALEUR, REF_ENTREE) VALUES (801, '2026-01-01', 3, 1, 10, 100, 1000, 'L1')");
        exec(
            "INSERT INTO INVENTAIRE (ID_INVENTAIRE, DATE_INVENTAIRE, ID_ARTICLE, ID_MAGAZIN, QUANTITE, COUT, "
            "VALEUR, REF_ENTREE) VALUES (802, '2026-01-01', 3, 1, 4, 100, 400, 'L2')");
        dm->TR_VORTA.commitRetaining();
        // The lot commands alone, their entry's "Règlement" on the program's settlement entry.
        commands = CommandTable();
        sales::lots::ui::registerLotSalesCommands(
            commands, {[this] {
                auto c = screens<sales::ui::SalesScreenContext>();
                // The settlement entry receives the sale entry itself, so both work on the
                // document still being typed.
                c.settlementForm = [this](sales::ui::TEDIT_VENTE& e) {
                    treasury::SettlementOpening opening;
                    opening.origin = treasury::SettlementOrigin::Document;
                    return treasury::ui::showSettlementEntry(screens<treasury::ui::TreasuryScreenContext>(),
                                                             opening, &e);
                };
                return c;
            }});
    }

    int committedCount(const QString& sql) { return committedValue(copies.company, sql).toInt(); }
};

// A failed assertion here returns from this helper only; the caller carries on with its next step.
void pickBox(QComboBox* box, int id)
{
    box->setFocus();
    QApplication::processEvents();
    const int i = box->findData(id);
    ASSERT_GE(i, 0) << box->objectName().toStdString();
    box->setCurrentIndex(i);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so handlers connected
    // to it need this explicit signal.
    emit box->activated(i);
    QApplication::processEvents();
}

} // namespace

TEST_F(LotSaleSettlement, TheSettlementsAnnulerKeepsTheLinesTyped)
{
    bool settlementShown = false, saved = false;
    // Handles the dialogs by type. The settlement's turn comes while the entry's branch is still
    // inside cxButton6Click, which is why the flags live outside the lambda.
    onScreen = [&](QDialog& d) {
        if (auto* l = qobject_cast<sales::ui::TLISTE_VENTES*>(&d)) {
            l->AJOUTERClick();
            l->cxButton4Click();
            return;
        }
        if (auto* s = qobject_cast<treasury::ui::TEDIT_REGLT_TIERS*>(&d)) {
            settlementShown = true;
            s->ANNULERClick();
            return;
        }
        auto* e = qobject_cast<sales::ui::TEDIT_VENTE*>(&d);
        ASSERT_NE(e, nullptr) << d.objectName().toStdString();
        pickBox(e->CODE_CLIENT, 1);
        pickBox(e->DEPOT, 1);
        QApplication::setActiveWindow(e);
        e->DETAIL_VENTE->setFocus();
        QApplication::processEvents();
        data::Dataset& s = dm->SORTIES();
        ASSERT_TRUE(s.isEditing()) << ui.messages.join(" | ").toStdString();
        for (const auto& [lot, quantity] : {std::pair{"L1", 3.0}, std::pair{"L2", 4.0}}) {
            // Focusing the grid already left a row in edit for L1. Its post ends that edit, so L2
            // needs a new row.
            if (!s.isEditing())
                s.append();
            s.field("ID_ARTICLE").setValue(3);
            s.field("REF_ENTREE").setValue(QString::fromLatin1(lot));
            s.field("QUANTITE").setValue(quantity);
            s.field("P_U_A_REM").setValue(QVariant::fromValue(Money::fromInt(150)));
            s.post();
        }
        // Queued before the click, since the whole settlement exchange runs inside it.
        ui.confirmAnswers << true << true;
        e->cxButton6Click();
        EXPECT_TRUE(settlementShown);
        // Counted before "Valider", so lines lost by the cancel show up here rather than at the
        // save.
        EXPECT_EQ(dm->SORTIES().recordCount(), 2);
        e->valider->click();
        QApplication::processEvents();
        saved = e->result() == QDialog::Accepted;
    };
    run(sales::lots::lotSalesKinds().front().command);
    // Stays false too when an assertion leaves the lambda early, as that ends only the lambda and
    // not the test.
    EXPECT_TRUE(saved) << ui.messages.join(" | ").toStdString();
    EXPECT_EQ(committedCount("SELECT COUNT(*) FROM SORTIES WHERE REF_ENTREE IN ('L1', 'L2')"), 2);
    // The cancelled settlement must leave no row, even though the sale itself was committed.
    EXPECT_EQ(committedCount("SELECT COUNT(*) FROM REGL_TIERS"), 0);
}

} // namespace vorta::test::families
