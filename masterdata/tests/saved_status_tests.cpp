// Saving a customer, a supplier, an article or a depot says so in the status bar; a save that is
// refused says nothing there (its message is shown instead).
#include "core/testing/ui/typing.h"
#include "masterdata/tests/md_fixture.h"

#include "masterdata/third_parties.h"
#include "masterdata/ui/articles.h"
#include "masterdata/ui/clients.h"
#include "masterdata/ui/magazins.h"

#include <functional>

using namespace vorta;
using namespace vorta::masterdata;
using namespace vorta::masterdata::ui;
using namespace vorta::widgets;
using vorta::data::Dataset;
using vorta::test::typeInto;

namespace {

class SavedStatus : public test::MasterDataFixture
{
protected:
    struct Case
    {
        const char* what;
        const char* dataset;
        // Adds a row named `name` through the screen and saves it as the user does.
        std::function<void(SavedStatus&, const QString& name)> addAndSave;
        const char* said;
    };

    static void thirdParty(SavedStatus& t, int mode, const QString& name)
    {
        t.openClients(mode);
        TCLIENTS s(*t.dm, t.ui, Rights::all());
        s.setTag(mode);
        s.FormShow();
        s.AJOUTERClick();
        // Third parties of either kind share their codes: each gets its own.
        typeInto(s.box("CODE"), name.left(1) + name.section(QChar(' '), 1).left(4));
        typeInto(s.box("DENOMINATION"), name);
        s.ValiderClick();
        s.AnnulerClick(); // what a refused save left pending
    }
    static void article(SavedStatus& t, const QString& name)
    {
        for (const char* list : {"CODE_TVA", "MARQUES", "UNITES", "FAMILLES_ARTICLES", "ARTICLES"})
            t.dm->ds(list).open();
        TARTICLES s(*t.dm, t.ui, Rights::all());
        s.setProductSettingsFolder(t.settingsDir.path());
        s.FormShow();
        s.AJOUTERClick();
        typeInto(s.box("REF"), name.left(5));
        typeInto(s.box("DESIGNATION"), name);
        s.validerClick();
        s.annulerClick();
    }
    static void depot(SavedStatus& t, const QString& name)
    {
        t.dm->ds("COMMUNES").open();
        TMAGAZINS s(*t.dm, t.ui, Rights::all());
        s.FormShow();
        s.navAppendClick();
        ColumnsModel* m = s.cxGrid1->columnsModel();
        m->setData(m->index(s.dataset().recNo(), m->columnOf("MAGAZIN")), name);
        s.navPostClick();
        s.navCancelClick();
    }
};

} // namespace

TEST_F(SavedStatus, ASaveSaysSoAndARefusedOneDoesNot)
{
    exec("INSERT INTO MAGAZINS (ID_MAG, MAGAZIN) VALUES (100, 'PRINCIPALE')"); // no main-depot question
    const Case cases[] = {
        {"customer", "CLIENTS", [](SavedStatus& t, const QString& n) { thirdParty(t, kCustomers, n); },
         kCustomerSaved},
        {"supplier", "CLIENTS", [](SavedStatus& t, const QString& n) { thirdParty(t, kSuppliers, n); },
         kSupplierSaved},
        {"article", "ARTICLES", article, kArticleSaved},
        {"depot", "MAGAZINS", depot, kDepotSaved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        ui.statuses.clear();
        c.addAndSave(*this, QStringLiteral("Nouveau %1").arg(QLatin1String(c.what)));
        EXPECT_EQ(ui.statuses, QStringList{QString::fromUtf8(c.said)});
        EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();

        // Refused by a rule (as the master-data rules refuse a row).
        ui.statuses.clear();
        Dataset& ds = dm->ds(QLatin1String(c.dataset));
        const auto refusal =
            ds.beforePost.add([](Dataset&) { throw data::ValidationError(QStringLiteral("Refusé")); });
        c.addAndSave(*this, QStringLiteral("Refus %1").arg(QLatin1String(c.what)));
        ds.beforePost.remove(refusal);
        EXPECT_TRUE(ui.statuses.isEmpty()) << ui.statuses.join("|").toStdString();
        EXPECT_TRUE(ui.messages.contains("Refusé")) << ui.messages.join("|").toStdString();
    }
}
