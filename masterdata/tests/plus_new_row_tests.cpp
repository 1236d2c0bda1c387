// "+" in a lookup box opens its list on a new row with the cursor in the row's first editable cell,
// ready to type; what is typed there comes back into the box, and a new row left untouched is
// never stored empty, whether the list is closed or another row is chosen.
#include "core/testing/ui/typing.h"
#include "masterdata/tests/md_fixture.h"

#include "masterdata/rights.h"
#include "masterdata/ui/articles.h"
#include "masterdata/ui/comptes.h"
#include "masterdata/ui/familles_articles.h"
#include "masterdata/ui/pickers.h"
#include "masterdata/ui/reference_list.h"
#include "ui_common/lookup_box.h"

#include <QTest>

using namespace vorta;
using namespace vorta::masterdata;
using namespace vorta::masterdata::ui;
using namespace vorta::widgets;
using vorta::data::Dataset;
using vorta::test::typeInto;

namespace {

// Exercises lists opened by "+" or by a picker, checking the state they open in, what closing them
// stores and which rights they obey. The runner made by showing() stands in for the modal loop: it
// shows the list, runs the test's script on it and returns the dialog's result, so the script has
// finished before the opening call returns. shownLists counts the lists met, and tests that open
// several reset it before each.
class PlusNewRow : public test::MasterDataFixture
{
protected:
    // The list as the user meets it: shown, then `use` is what the user does in it.
    using Use = std::function<void(ReferenceListScreen&)>;
    Screen::ModalRunner showing(Use use)
    {
        // `use` is copied because the screen keeps the runner until a key opens the list; `this`
        // is only borrowed, so the runner must not outlive the test.
        return [this, use](QDialog& d) {
            auto* list = qobject_cast<ReferenceListScreen*>(&d);
            EXPECT_NE(list, nullptr);
            if (!list)
                return 0;
            ++shownLists;
            d.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
            // The window is made active once exposed, because the scripts send keys to the focus
            // widget and check the grid's focus.
            QApplication::setActiveWindow(&d);
            use(*list);
            return d.result();
        };
    }
    static QString currentField(const ReferenceListScreen& list)
    {
        const QModelIndex at = list.cxGrid1->currentIndex();
        // An empty name means that no cell is current, which fails a comparison with any expected
        // field.
        return at.isValid() ? list.cxGrid1->columnsModel()->column(at.column()).field : QString();
    }
    std::unique_ptr<TARTICLES> articlesScreen(Use use)
    {
        // The lookups are opened before the screen is built, and ARTICLES with them, since
        // AJOUTERClick starts a new article in it.
        for (const char* name : {"CODE_TVA", "MARQUES", "UNITES", "FAMILLES_ARTICLES", "ARTICLES"})
            dm->ds(name).open();
        auto s = std::make_unique<TARTICLES>(*dm, ui, Rights::all());
        s->setProductSettingsFolder(settingsDir.path());
        s->setRightsLookup([](int) { return Rights::all(); });
        s->setModalRunner(showing(std::move(use)));
        s->FormShow();
        s->AJOUTERClick();
        return s;
    }
    int shownLists = 0;
};

} // namespace

TEST_F(PlusNewRow, PlusInTheFamilyBoxOpensTheFamiliesOnANewRowReadyToType)
{
    // The script is only stored here; it runs further down, when "+" is pressed in the family box.
    auto s = articlesScreen([](ReferenceListScreen& list) {
        EXPECT_EQ(list.dataset().state(), data::DatasetState::Insert);
        EXPECT_EQ(currentField(list), "FAMILLE");
        EXPECT_TRUE(list.cxGrid1->hasFocus());
        // The first key opens the cell's editor, which takes the keys that follow.
        for (const QChar ch : QStringLiteral("CARRELAGE"))
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents(); // the cell's editor closes from the event loop
        EXPECT_FALSE(list.cxGrid1->isEditing());
        list.cxLabel1Click();
    });
    QTest::keyClick(s->FAMILLE, '+');
    EXPECT_EQ(shownLists, 1);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
    // The key is generated on saving, so it is read back by name and then compared with the one
    // placed in the pending article.
    const QVariant family = value("SELECT ID_FAMILLE FROM FAMILLES WHERE FAMILLE = 'CARRELAGE'");
    ASSERT_FALSE(family.isNull());
    EXPECT_EQ(s->FAMILLE->currentText(), "CARRELAGE");
    EXPECT_EQ(dm->ARTICLES().field("ID_FAMILLE").asInt(), family.toInt());
    // Gives up the new article, which was there only to hold the family box.
    s->annulerClick();
}

TEST_F(PlusNewRow, AnUntouchedNewRowIsNeverStored)
{
    // Taken before any case, so that a blank family stored by one of them shows as one row more.
    const qint64 families = count("SELECT COUNT(*) FROM FAMILLES");
    struct Case
    {
        const char* what;
        std::function<void(ReferenceListScreen&)> leave;
        // The box follows the row the list was left on: clicking row 0 brings back DIVERS, while
        // moving up from the new row to the last stored one brings MATERIAUX.
        const char* inTheBox; // what the family box shows afterwards
    };
    const Case cases[] = {
        {"closed with X", [](ReferenceListScreen& l) { l.cxLabel1Click(); }, "MATERIAUX"},
        {"closed with Escape",
         [](ReferenceListScreen&) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
         "MATERIAUX"},
        {"another row clicked",
         [](ReferenceListScreen& l) {
             DatasetGrid* g = l.cxGrid1;
             const QRect first = g->visualRect(g->model()->index(0, 0));
             QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, first.center());
             EXPECT_EQ(l.dataset().recNo(), 0);
             l.cxLabel1Click();
         },
         "DIVERS"},
        {"Up to the row above",
         [](ReferenceListScreen& l) {
             QTest::keyClick(l.cxGrid1, Qt::Key_Up);
             // The new row stood after the stored ones. Once it is dropped, the row above is the
             // last record: with two families, position 1. Browse shows that the insertion is
             // over.
             EXPECT_EQ(l.dataset().recNo(), l.dataset().recordCount() - 1);
             EXPECT_EQ(l.dataset().state(), data::DatasetState::Browse);
             l.cxLabel1Click();
         },
         "MATERIAUX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shownLists = 0;
        auto s = articlesScreen([&c](ReferenceListScreen& list) {
            // Confirms the starting point: a row already counted as touched would make the rest of
            // the case meaningless.
            ASSERT_TRUE(list.newRowUntouched());
            c.leave(list);
        });
        QTest::keyClick(s->FAMILLE, '+');
        EXPECT_EQ(shownLists, 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM FAMILLES"), families);
        // A count alone would miss a blank row still pending in the dataset, so its state is
        // checked too.
        EXPECT_EQ(dm->ds("FAMILLES_ARTICLES").state(), data::DatasetState::Browse);
        EXPECT_EQ(s->FAMILLE->currentText(), c.inTheBox);
        s->annulerClick();
    }
}

TEST_F(PlusNewRow, EveryReferenceListOfTheDocumentsOpensOnANewRow)
{
    exec("INSERT INTO MAGAZINS (ID_MAG, MAGAZIN) VALUES (100, 'PRINCIPALE')");
    dm->TR_VORTA.commitRetaining(); // a saved depot: the list reads on a transaction of its own
    struct Case
    {
        ReferenceList list;
        const char* firstCell;
    };
    // The cell expected is the first editable one in the grid's order, not the main one: the
    // depots start on ID_COMMUNE, not on MAGAZIN.
    const Case cases[] = {
        {ReferenceList::Magazins, "ID_COMMUNE"}, {ReferenceList::Camions, "NOM"},
        {ReferenceList::Chauffeurs, "NOM"},      {ReferenceList::Destination, "DEPRAT"},
        {ReferenceList::Devises, "DEVISE"},      {ReferenceList::Unites, "UNITE"},
        {ReferenceList::Familles, "FAMILLE"},    {ReferenceList::Marques, "MARQUE"},
        {ReferenceList::Comptes, "CPTE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstCell);
        shownLists = 0;
        PickerContext p;
        p.dm = dm.get();
        p.ui = &ui;
        p.rights = [](int) { return Rights::all(); };
        p.run = showing([&c](ReferenceListScreen& list) {
            EXPECT_EQ(list.dataset().state(), data::DatasetState::Insert);
            EXPECT_EQ(currentField(list), c.firstCell);
            list.cxLabel1Click();
            // Closing must end the insertion without a word; the check on messages after the loop
            // covers all these lists.
            EXPECT_EQ(list.dataset().state(), data::DatasetState::Browse);
        });
        EXPECT_TRUE(pickReference(p, c.list));
        EXPECT_EQ(shownLists, 1);
    }
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();

    // A user who may not add opens the list as it stands.
    Rights browse;
    // The right to open is the only one given, so the list has to open in Browse, with no new row
    // begun.
    browse.ouvrir = true;
    PickerContext p;
    p.dm = dm.get();
    p.ui = &ui;
    p.rights = [browse](int) { return browse; };
    p.run = showing([](ReferenceListScreen& list) {
        EXPECT_EQ(list.dataset().state(), data::DatasetState::Browse);
        list.cxLabel1Click();
    });
    EXPECT_TRUE(pickReference(p, ReferenceList::Familles));
}

TEST_F(PlusNewRow, ArticlesListOpensOnlyWithItsOpeningRight)
{
    int shown = 0;
    PickerContext p;
    p.dm = dm.get();
    p.ui = &ui;
    // This runner only counts and returns 0 without showing the screen. pickArticle still returns
    // true below, so its result tells that the screen was opened, not that an article was chosen.
    p.run = [&](QDialog& d) {
        EXPECT_NE(qobject_cast<TARTICLES*>(&d), nullptr);
        ++shown;
        return 0;
    };
    p.rights = [](int) { return Rights{}; };
    EXPECT_FALSE(pickArticle(p));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(ui.messages, QStringList{QString::fromUtf8(kNoRightsMessage)});

    Rights open;
    open.ouvrir = true;
    // Only the articles' own identifier is granted, so success shows that the picker asks about
    // that screen and no other.
    p.rights = [open](int screen) { return screen == screens::Articles ? open : Rights{}; };
    EXPECT_TRUE(pickArticle(p));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(dm->ARTICLES().isActive());
}

// A list reached by "+" is its menu's list under the same rights: refused without OUVRIR; with it
// alone, the treasury accounts open read-only and their deletion does nothing.
TEST_F(PlusNewRow, AListReachedByPlusHasTheRightsOfItsMenu)
{
    db::executeSql(
        dm->TR_VORTA,
        "INSERT INTO COMPTES_TRESORIE (ID_CPTE, CPTE, NOM_CPTE, REG_V_C) VALUES (1, '531', 'Caisse', 1)");
    // The list reads on its own transaction and would not see the account if it were still
    // pending.
    dm->TR_VORTA.commitRetaining();
    const int accounts = 1;
    Rights openOnly;
    openOnly.ouvrir = openOnly.found = true;
    const struct
    {
        const char* user;
        Rights rights;
        // Serves both as the result expected from pickReference and as the number of lists shown,
        // 1 or 0.
        bool shown;
    } cases[] = {{"no treasury-accounts row", Rights{}, false}, {"OUVRIR alone", openOnly, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        shownLists = 0;
        ui.messages.clear();
        PickerContext p;
        p.dm = dm.get();
        p.ui = &ui;
        // Other screens keep all their rights, so a refusal can only come from those of the
        // accounts.
        p.rights = [&c](int screen) { return screen == screens::Comptes ? c.rights : Rights::all(); };
        p.run = showing([&](ReferenceListScreen& list) {
            // This cast is unchecked and holds because the runner is used only for
            // ReferenceList::Comptes.
            auto& comptes = static_cast<TCOMPTES&>(list);
            EXPECT_EQ(list.dataset().state(), data::DatasetState::Browse);
            EXPECT_FALSE(comptes.cxButton2->isVisible());
            EXPECT_FALSE(list.cxGrid1->columnsModel()->isColumnEditable("NOM_CPTE"));
            EXPECT_FALSE(list.navDelete->isVisible());
            // The handlers are called although their buttons are hidden: they must do nothing by
            // themselves, and the single account must still be there at the end.
            comptes.cxButton2Click();
            list.navDeleteClick();
            list.cxLabel1Click();
        });
        EXPECT_EQ(pickReference(p, ReferenceList::Comptes), c.shown);
        EXPECT_EQ(shownLists, c.shown ? 1 : 0);
        EXPECT_EQ(ui.messages, c.shown ? QStringList{} : QStringList{QString::fromUtf8(kNoRightsMessage)});
        EXPECT_EQ(db::selectValue(dm->TR_VORTA, "SELECT COUNT(*) FROM COMPTES_TRESORIE").toInt(), accounts);
    }
}
