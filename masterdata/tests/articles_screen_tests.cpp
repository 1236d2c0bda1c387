/*
 * Drives the article list and the quick article form against a test company database: a test types
 * into the bound boxes, calls the click handlers directly, then compares the boxes and the rows
 * read back by SQL. The fixture opens the lookup datasets and ARTICLES before the screen is built,
 * and the screen works on those same datasets through `dm`. Questions and messages go to the
 * fixture's `ui`, which keeps their texts and takes queued replies from `confirmAnswers`. Modal
 * windows are replaced by a runner, so a test can act inside them without blocking.
 */
#include "core/testing/ui/typing.h"
#include "masterdata/tests/md_fixture.h"

#include "masterdata/article_service.h"
#include "masterdata/third_parties.h"
#include "masterdata/ui/ajout_article.h"
#include "masterdata/ui/articles.h"
#include "masterdata/ui/familles_articles.h"
#include "ui_common/lookup_box.h"

#include <QPushButton>

using namespace vorta;
using namespace vorta::masterdata;
using namespace vorta::masterdata::ui;
using namespace vorta::widgets;
using vorta::data::Dataset;
using vorta::test::shown;
using vorta::test::typeInto;

namespace {

class ArticleScreen : public test::MasterDataFixture
{
protected:
    std::unique_ptr<TARTICLES> open(Rights rights = Rights::all())
    {
        // ARTICLES is opened after the lists its rows refer to, then put on its first row, so a
        // test that needs another article has to locate it.
        for (const char* name : {"CODE_TVA", "MARQUES", "UNITES", "FAMILLES_ARTICLES", "ARTICLES"})
            dm->ds(name).open();
        dm->ARTICLES().first();
        auto s = std::make_unique<TARTICLES>(*dm, ui, rights);
        s->setProductSettingsFolder(settingsDir.path());
        s->FormShow();
        return s;
    }
};

} // namespace

// Opened through "+" from a document being typed, the article list gives up its own edits only.
TEST_F(ArticleScreen, GivingUpTheListKeepsTheEditsOfTheScreenBeneath)
{
    exec("UPDATE CLIENTS SET DENOMINATION = 'EN COURS' WHERE ID_CLIENT = 1"); // the document's pending edit
    auto s = open();
    s->AJOUTERClick();
    typeInto(s->box("REF"), "ABANDON-1");
    s->annulerClick();
    // If giving up rolled back the whole shared transaction, DENOMINATION would return to its
    // former value, and this read would catch it.
    EXPECT_EQ(value("SELECT DENOMINATION FROM CLIENTS WHERE ID_CLIENT = 1").toString(), "EN COURS")
        << "the edit beneath is still pending";
    EXPECT_EQ(count("SELECT COUNT(*) FROM ARTICLES WHERE REF = 'ABANDON-1'"), 0);
}

TEST_F(ArticleScreen, NewArticleWithItsDefaultsAndAMarginTypedOverTheRate)
{
    auto s = open();
    auto* ref = qobject_cast<QLineEdit*>(s->box("REF"));
    EXPECT_TRUE(ref->isReadOnly()); // browsing
    s->AJOUTERClick();
    EXPECT_FALSE(ref->isReadOnly());
    // The defaults must show as soon as the row is appended, before anything is typed.
    EXPECT_EQ(shown(s->box("TAUX_M1")), "15.00");
    EXPECT_EQ(shown(s->box("TAUX_M2")), "10.00");
    EXPECT_EQ(shown(s->box("TAUX_TVA")), "19.00");
    EXPECT_EQ(shown(s->box("CPTE_ACHAT")), "60100"); // the last family (by name) gives its accounts
    typeInto(ref, "N001");
    typeInto(s->box("DESIGNATION"), "Brique rouge");
    typeInto(s->box("MARGE1"), "30");
    EXPECT_EQ(shown(s->box("TAUX_M1")), ""); // the margin replaces the rate of its level
    EXPECT_EQ(shown(s->box("TAUX_M2")), "10.00");
    s->validerClick();
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
    const QString where = " FROM ARTICLES WHERE REF = 'N001'";
    EXPECT_EQ(value("SELECT DESIGNATION" + where).toString(), "Brique rouge");
    // The replaced rate is stored as NULL, not as 0, while the typed 30 lands in MARGE1.
    EXPECT_TRUE(value("SELECT TAUX_M1" + where).isNull());
    EXPECT_EQ(value("SELECT MARGE1" + where).value<Money>(), Money::fromInt(30));
    // Neither MATIERE nor GESTION_STOCK is typed above, so the screen must have filled both.
    EXPECT_EQ(value("SELECT MATIERE" + where).toInt(), 3);
    EXPECT_EQ(value("SELECT GESTION_STOCK" + where).toInt(), 1);
    EXPECT_EQ(value("SELECT ID_UNITE" + where).toInt(), 2); // the units list stood on its last row
}

TEST_F(ArticleScreen, FamilyChangeOfAnExistingArticleCanBeCarriedToItsLines)
{
    // Both lines start in family 1, so a later count for family 2 can only come from the
    // carry-over.
    exec("INSERT INTO ENTREES (ID_ENTREE, ID_ARTICLE, ID_FAMILLE) VALUES (1, 1, 1)");
    exec("INSERT INTO SORTIES (ID_SORTIE, ID_ARTICLE, ID_FAMILLE) VALUES (1, 1, 1)");
    auto s = open();
    ASSERT_TRUE(dm->ARTICLES().locate("ID_ART", 1));
    s->MODIFIERClick();
    EXPECT_FALSE(qobject_cast<QLineEdit*>(s->box("REF"))->isReadOnly());
    const int materials = s->FAMILLE->findText("MATERIAUX");
    ASSERT_GE(materials, 0);
    // Qt emits `activated` for a user's choice and not for an index set by program, so the test
    // emits it itself.
    emit s->FAMILLE->activated(materials);
    EXPECT_EQ(shown(s->box("CPTE_STOCK")), "30000");
    // The queued "no" serves one question only. The second FAMILLEExit gets the default reply,
    // which the counts further down show to be yes.
    ui.confirmAnswers = {false};
    s->FAMILLEExit();
    EXPECT_EQ(ui.messages.takeLast(), kAskFamilyOnLines);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SORTIES WHERE ID_FAMILLE = 2"), 0);
    s->FAMILLEExit(); // asked again on leaving the box again: yes
    s->validerClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM SORTIES WHERE ID_FAMILLE = 2"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ENTREES WHERE ID_FAMILLE = 2"), 1);
    EXPECT_EQ(value("SELECT ID_FAMILLE FROM ARTICLES WHERE ID_ART = 1").toInt(), 2);

    // A new article never asks.
    ui.messages.clear();
    s->AJOUTERClick();
    emit s->FAMILLE->activated(s->FAMILLE->findText("DIVERS"));
    s->FAMILLEExit();
    EXPECT_TRUE(ui.messages.isEmpty());
    s->annulerClick();
}

TEST_F(ArticleScreen, DeletionIsRefusedWhileLinesUseTheArticle)
{
    exec("INSERT INTO SORTIES (ID_SORTIE, ID_ARTICLE) VALUES (1, 1)");
    auto s = open();
    ASSERT_TRUE(dm->ARTICLES().locate("ID_ART", 1));
    s->SUPPRIMERClick();
    // The first message is the deletion question, answered yes by default; the second is the
    // refusal, with the kind of line in the way and how many there are.
    ASSERT_EQ(ui.messages.size(), 2);
    EXPECT_EQ(ui.messages[1],
              "Suppression impossible : cet enregistrement est utilisé par lignes de vente (1).");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ARTICLES WHERE ID_ART = 1"), 1);
    ASSERT_TRUE(dm->ARTICLES().locate("ID_ART", 2));
    s->SUPPRIMERClick();
    EXPECT_EQ(count("SELECT COUNT(*) FROM ARTICLES WHERE ID_ART = 2"), 0);
    EXPECT_TRUE(dm->ARTICLES().isActive());
    EXPECT_TRUE(dm->ds("FAMILLES_ARTICLES").isActive()); // reopened with the articles
}

TEST_F(ArticleScreen, PlusInTheFamilyBoxReturnsTheCreatedFamily)
{
    auto s = open();
    int shownLists = 0;
    s->setRightsLookup([](int) { return Rights::all(); });
    // Stands in for the modal loop, which would block the test. The returned result tells the
    // caller whether a family was accepted; 0 is QDialog::Rejected.
    s->setModalRunner([&](QDialog& d) {
        auto* list = qobject_cast<TFAMILLES_ARTICLES*>(&d);
        EXPECT_NE(list, nullptr);
        if (!list)
            return 0;
        ++shownLists;
        list->FormShow();
        list->navAppendClick();
        ColumnsModel* m = list->cxGrid1->columnsModel();
        // The record number is used directly as the model row, so both count from 0.
        const int row = list->dataset().recNo();
        EXPECT_TRUE(m->setData(m->index(row, m->columnOf("FAMILLE")), "CARRELAGE"));
        EXPECT_TRUE(m->setData(m->index(row, m->columnOf("CPTE_ACHAT")), "60250"));
        list->cxLabel1Click();
        return d.result();
    });
    s->AJOUTERClick();
    typeInto(s->box("REF"), "N002");
    QTest::keyClick(s->FAMILLE, '+');
    EXPECT_EQ(shownLists, 1);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("|").toStdString();
    const QVariant family = value("SELECT ID_FAMILLE FROM FAMILLES WHERE FAMILLE = 'CARRELAGE'");
    ASSERT_FALSE(family.isNull());
    // Checked before validerClick, because the new key must already be in the pending article row.
    EXPECT_EQ(dm->ARTICLES().field("ID_FAMILLE").asInt(), family.toInt());
    EXPECT_EQ(s->FAMILLE->currentText(), "CARRELAGE");
    // The accounts already given by the first family stay; none was empty.
    EXPECT_EQ(shown(s->box("CPTE_ACHAT")), "60100");
    s->validerClick();
    EXPECT_EQ(value("SELECT ID_FAMILLE FROM ARTICLES WHERE REF = 'N002'").toInt(), family.toInt());
}

TEST_F(ArticleScreen, QuickArticleOfADocumentGoesIntoANewSalesLine)
{
    exec("INSERT INTO ENTETE_SORTIES (ID_ENT_SORT, NATURE_SORTIE) VALUES (50, 1)");
    for (const char* name : {"UNITES", "FAMILLES_ARTICLES", "ARTICLES"})
        dm->ds(name).open();
    Dataset& lines = dm->SORTIES();
    // The parameter is set before opening, so that the dataset holds the lines of header 50
    // inserted above.
    lines.setParam("ID", 50);
    lines.open();
    appendArticle(*dm, settingsDir.path()); // the document screen's preparation
    TAJOUT_ARTICLE form(*dm, ui, Rights::all());
    // With tag 2 the accepted article goes into a new row of SORTIES, as the checks on `lines`
    // show.
    form.setTag(2);
    typeInto(form.box("REF"), "Q001");
    typeInto(form.box("DESIGNATION"), "Article rapide");
    form.AJOUTERClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const QVariant article = value("SELECT ID_ART FROM ARTICLES WHERE REF = 'Q001'");
    ASSERT_FALSE(article.isNull());
    // The sales line is left in Insert and not posted, which is why the test ends with a cancel.
    EXPECT_EQ(lines.state(), data::DatasetState::Insert);
    EXPECT_EQ(lines.field("ID_ARTICLE").asInt(), article.toInt());

    // "+" in its unit box needs the units list's OUVRIR right.
    form.setRightsLookup([](int) { return Rights{}; });
    int opened = 0;
    form.setModalRunner([&](QDialog&) { return ++opened; });
    QTest::keyClick(form.UNITE, '+');
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(ui.messages.last(), kNoRightsMessage);
    lines.cancel();
}
