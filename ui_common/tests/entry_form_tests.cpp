// The entry-form base on a real dataset: a box's check runs once the user has left it, with what was
// typed already in the field, and sends the focus back when it refuses; the lines grid's keys do what
// the screen asked for and nothing else; Enter follows the screen's routes; Escape in a cancelling
// box is "Annuler".
#include "core/testing/catalogue_fixture.h"

#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/entry_form.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace vorta;
using namespace vorta::widgets;

namespace {

// The units as a small entry form: the unit's name in a box, a second box, the units as lines.
class UnitForm : public EntryForm
{
public:
    UnitForm(TDM& dm, UserInteraction& ui) : EntryForm(dm, ui, Rights::all())
    {
        data::Dataset& units = dm.ds("UNITES");
        auto* layout = new QVBoxLayout(this);
        binder = new DataBinder(units, ui, this);
        name = binder->lineEdit("UNITE", this);
        other = new QLineEdit(this);
        ok = new QPushButton("OK", this);
        lines = new DatasetGrid(units, ui, this);
        lines->setColumns({GridColumn::plain("UNITE", "UNITE")});
        for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(other),
                           static_cast<QWidget*>(ok), static_cast<QWidget*>(lines)})
            layout->addWidget(w);
        connect(ok, &QPushButton::clicked, this, [this] { ++clicks; });
    }
    void cancelDocument() override { ++cancels; }

    using EntryForm::cancelOnEscapeIn;
    using EntryForm::followCheck;
    using EntryForm::routeEnter;
    using EntryForm::setLineKeys;
    using EntryForm::watchBox;
    using EntryForm::withoutChecks;

    DataBinder* binder;
    DbLineEdit* name;
    QLineEdit* other;
    QPushButton* ok;
    DatasetGrid* lines;
    int clicks = 0;
    int cancels = 0;
};

class EntryFormTest : public test::CatalogueFixture
{
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        units().open();
        form = std::make_unique<UnitForm>(*dm, ui);
        form->resize(400, 400);
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    data::Dataset& units() { return dm->ds("UNITES"); }
    // Moves the focus as the user does and lets the screen's deferred work (checks, refocusing) run.
    void focus(QWidget* w)
    {
        w->setFocus(Qt::TabFocusReason);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    std::unique_ptr<UnitForm> form;
};

} // namespace

TEST_F(EntryFormTest, ARefusedCheckSendsTheFocusBackOnceTheTypedTextIsInTheField)
{
    QString seen;
    int checks = 0;
    form->watchBox(form->name, {}, [&] {
        ++checks;
        seen = units().field("UNITE").asString();
        form->followCheck({false, form->name});
    });
    focus(form->name);
    form->name->selectAll();
    QTest::keyClicks(form->name, "TONNE");
    focus(form->other);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(seen, "TONNE");
    EXPECT_EQ(form->refocused(), form->name);
    EXPECT_EQ(QApplication::focusWidget(), form->name);

    // While the screen saves or cancels, leaving a box checks nothing.
    form->withoutChecks([&] { focus(form->other); });
    EXPECT_EQ(checks, 1);
    units().cancel();
}

TEST_F(EntryFormTest, TheLinesGridKeysAreOnlyThoseTheScreenAskedFor)
{
    struct Case
    {
        const char* what;
        bool keys; // the screen asked for the line keys
        Qt::Key key;
        bool answer; // to the deletion question
        int rows;    // units left in the grid
        bool asked;
    };
    const Case cases[] = {
        {"Insert without the keys", false, Qt::Key_Insert, true, 2, false},
        {"Delete without the keys", false, Qt::Key_Delete, true, 2, false},
        {"Delete answered No", true, Qt::Key_Delete, false, 2, true},
        {"Delete answered Yes", true, Qt::Key_Delete, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.keys)
            form->setLineKeys(*form->lines, {true, QStringLiteral("Supprimer la ligne ?"), true});
        ui.messages.clear();
        ui.confirmAnswers = {c.answer};
        units().last(); // "PIECE": no article uses it
        focus(form->lines);
        QTest::keyClick(form->lines, c.key);
        EXPECT_EQ(units().state(), data::DatasetState::Browse);
        EXPECT_EQ(units().recordCount(), c.rows);
        EXPECT_EQ(ui.messages.contains("Supprimer la ligne ?"), c.asked);
    }

    // Insert appends a line; Escape gives it up and nothing is stored.
    QTest::keyClick(form->lines, Qt::Key_Insert);
    ASSERT_EQ(units().state(), data::DatasetState::Insert);
    QTest::keyClick(form->lines, Qt::Key_Escape);
    EXPECT_EQ(units().state(), data::DatasetState::Browse);
    EXPECT_EQ(units().recordCount(), 1);
    EXPECT_EQ(form->cancels, 0);
}

TEST_F(EntryFormTest, EnterFollowsTheRoutesAndEscapeInACancellingBoxIsAnnuler)
{
    form->routeEnter(form->name, form->ok);
    focus(form->name);
    QTest::keyClick(form->name, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->ok);
    QTest::keyClick(form->ok, Qt::Key_Return);
    EXPECT_EQ(form->clicks, 1);

    form->cancelOnEscapeIn({form->name});
    focus(form->other);
    QTest::keyClick(form->other, Qt::Key_Escape);
    EXPECT_EQ(form->cancels, 0);
    EXPECT_TRUE(form->isVisible());
    focus(form->name);
    QTest::keyClick(form->name, Qt::Key_Escape);
    EXPECT_EQ(form->cancels, 1);
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_FALSE(form->isVisible());
}
