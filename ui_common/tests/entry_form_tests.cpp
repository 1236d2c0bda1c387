// The entry-form base on a real dataset, driven with real clicks and keys on a shown window: a box's
// check runs once the user has left it, with what was typed already in the field, and sends the focus
// back when it refuses; a check never traps (one refusal a move, none on the screen's own moves or on
// the way to "Annuler", put off while the user goes to the box that satisfies it); the lines grid's
// keys do what the screen asked for and nothing else; Enter follows the screen's routes; Escape,
// "Annuler" and the close button leave, asking once when typed work would be lost.
#include "core/testing/catalogue_fixture.h"

#include "ui_common/dataset_grid.h"
#include "ui_common/db_widgets.h"
#include "ui_common/entry_form.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace vorta;
using namespace vorta::widgets;

namespace {

const QString kDepotFirst = QStringLiteral("Choisir le dépôt");
const QString kDepotRequired = QStringLiteral("Dépôt obligatoire");
const QString kLinesNeedDepot = QStringLiteral("Lignes : dépôt obligatoire");

// The units as a small entry form: the unit's name in a box, a second box, a number and a depot box
// (the number's check needs the depot), "OK", "Annuler", the units as lines.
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
        number = new QLineEdit(this);
        depot = new QLineEdit(this);
        ok = new QPushButton("OK", this);
        annuler = new QPushButton("Annuler", this);
        lines = new DatasetGrid(units, ui, this);
        lines->setColumns({GridColumn::plain("UNITE", "UNITE"), GridColumn::plain("ID_UNITE", "ID")});
        for (QWidget* w :
             {static_cast<QWidget*>(name), static_cast<QWidget*>(other), static_cast<QWidget*>(number),
              static_cast<QWidget*>(depot), static_cast<QWidget*>(ok), static_cast<QWidget*>(annuler),
              static_cast<QWidget*>(lines)})
            layout->addWidget(w);
        other->setObjectName("other");
        number->setObjectName("number");
        depot->setObjectName("depot");
        connect(ok, &QPushButton::clicked, this, [this] { ++clicks; });
        connect(annuler, &QPushButton::clicked, this, &EntryForm::cancelEntry);
        addCancelControl(annuler);
        followChanges(units);
        // The unit's name stands for a field of its own here: the kind's.
        bindField(documents::EntryField::Kind, name);
        bindField(documents::EntryField::Number, number);
        bindField(documents::EntryField::Depot, depot);
    }
    void cancelDocument() override { ++cancels; }

    // The number and depot boxes with their checks, and the lines refusing to be entered without a
    // depot, as a document's header does.
    void watchNumberAndDepot()
    {
        watchBox(number, {}, [this] {
            if (depot->text().isEmpty()) {
                m_ui.warn(kDepotFirst);
                followCheck(documents::CheckResult::refused(documents::EntryField::Depot));
            }
        });
        watchBox(depot, {}, [this] {
            if (depot->text().isEmpty()) {
                m_ui.warn(kDepotRequired);
                followCheck(documents::CheckResult::refused(documents::EntryField::None));
            }
        });
        letReach(number, {depot});
        followLinesGrid(
            lines,
            [this] {
                if (depot->text().isEmpty()) {
                    m_ui.warn(kLinesNeedDepot);
                    followCheck(documents::CheckResult::refused(documents::EntryField::Depot));
                    return;
                }
                setInLinesGrid(true);
            },
            [this] { setInLinesGrid(false); });
    }

    using EntryForm::closeOnCheckedSave;
    using EntryForm::followCheck;
    using EntryForm::isInLinesGrid;
    using EntryForm::LineKeys;
    using EntryForm::routeEnter;
    using EntryForm::setLineKeys;
    using EntryForm::watchBox;
    using EntryForm::watchCheck;
    using EntryForm::withoutChecks;

    DataBinder* binder;
    DbLineEdit* name;
    QLineEdit* other;
    QLineEdit* number;
    QLineEdit* depot;
    QPushButton* ok;
    QPushButton* annuler;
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
        newForm();
    }
    void newForm()
    {
        form.reset();
        form = std::make_unique<UnitForm>(*dm, ui);
        form->resize(400, 500);
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ui.messages.clear();
    }
    data::Dataset& units() { return dm->ds("UNITES"); }
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QApplication::processEvents();
    }
    // Moves the focus as the user does and lets the screen's deferred work (checks, refocusing) run.
    void focus(QWidget* w)
    {
        w->setFocus(Qt::TabFocusReason);
        settle();
    }
    void click(QWidget* w)
    {
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }
    void key(QWidget* w, Qt::Key k)
    {
        QTest::keyClick(w, k);
        settle();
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
        form->followCheck(documents::CheckResult::refused(documents::EntryField::Kind));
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

// A box whose check the logic answers sends the focus where the answer says, and a check that fails
// is said rather than lost; "Valider" refused stays on the screen at the refused box, stored it says
// so and closes.
TEST_F(EntryFormTest, ALogicsCheckAndAValidationThatClosesFollowTheAnswer)
{
    int left = 0;
    form->watchCheck(form->number, [&] {
        if (++left == 2)
            throw data::ValidationError(kDepotRequired);
        return documents::CheckResult::refused(documents::EntryField::Depot);
    });
    focus(form->number);
    focus(form->other);
    EXPECT_EQ(form->refocused(), form->depot);
    EXPECT_EQ(QApplication::focusWidget(), form->depot);
    focus(form->number);
    focus(form->other);
    EXPECT_EQ(left, 2);
    EXPECT_EQ(ui.messages, QStringList{kDepotRequired});
    EXPECT_EQ(QApplication::focusWidget(), form->other);

    ui.messages.clear();
    documents::CheckResult answer = documents::CheckResult::refused(documents::EntryField::Number);
    const auto save = [&] { return answer; };
    EXPECT_FALSE(form->closeOnCheckedSave(save, "Enregistré"));
    settle();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), form->number);
    EXPECT_TRUE(ui.statuses.isEmpty());
    answer = {};
    EXPECT_TRUE(form->closeOnCheckedSave(save, "Enregistré"));
    EXPECT_EQ(ui.statuses, QStringList{"Enregistré"});
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_TRUE(ui.messages.isEmpty());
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

TEST_F(EntryFormTest, EnterFollowsTheRoutes)
{
    form->routeEnter(form->name, form->ok);
    focus(form->name);
    QTest::keyClick(form->name, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->ok);
    QTest::keyClick(form->ok, Qt::Key_Return);
    EXPECT_EQ(form->clicks, 1);
}

TEST_F(EntryFormTest, EachMoveRunsAtMostOneCheckAndNoneOnTheWayToWhatSatisfiesIt)
{
    struct Case
    {
        const char* what;
        QStringList path; // boxes clicked in turn; "depot=D1" types D1 in the depot box
        QStringList told;
        const char* focusAtEnd;
    };
    const Case cases[] = {
        {"the number left for the depot, chosen there", {"number", "depot=D1", "other"}, {}, "other"},
        {"the depot left empty: its own check, the number's waits",
         {"number", "depot", "other"},
         {kDepotRequired},
         "other"},
        {"the number left elsewhere without a depot: once, and the focus sent to the depot",
         {"number", "other"},
         {kDepotFirst},
         "depot"},
        {"back to the number from the empty depot: each box's check on its own move",
         {"number", "depot", "number", "other"},
         {kDepotRequired, kDepotFirst},
         "depot"},
        {"the lines refuse: the number's check does not stack on it",
         {"number", "lines"},
         {kLinesNeedDepot},
         "depot"},
        {"no check on the way to Annuler", {"number", "annuler"}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newForm();
        form->watchNumberAndDepot();
        focus(form->name);
        for (const QString& step : c.path) {
            const QString box = step.section('=', 0, 0);
            QWidget* w = form->findChild<QWidget*>(box);
            if (box == "lines")
                w = form->lines;
            else if (box == "annuler")
                w = form->annuler;
            ASSERT_NE(w, nullptr) << box.toStdString();
            click(w);
            if (step.contains('='))
                QTest::keyClicks(w, step.section('=', 1));
        }
        EXPECT_EQ(ui.messages, c.told) << ui.messages.join(" | ").toStdString();
        if (c.focusAtEnd)
            EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), c.focusAtEnd);
        else
            EXPECT_FALSE(form->isVisible());
    }
}

// The window manager gives the focus to a screen when it activates it, from whatever window had it:
// a screen that opens on its lines enters them then; coming back from another window to the control
// the focus left is no move, and to a header box the lines are left.
TEST_F(EntryFormTest, TheFocusComingFromAnotherWindowEntersOrLeavesTheLines)
{
    QWidget elsewhere;
    auto* there = new QLineEdit(&elsewhere);
    elsewhere.show();
    auto activate = [&](QWidget* window) {
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        settle();
    };
    activate(&elsewhere);
    there->setFocus();

    form.reset();
    form = std::make_unique<UnitForm>(*dm, ui);
    form->watchNumberAndDepot();
    form->depot->setText("D1");
    form->lines->setFocus(); // the screen's first control, given the focus when the window is
    form->show();
    activate(form.get());
    EXPECT_EQ(QApplication::focusWidget(), form->lines);
    EXPECT_TRUE(form->isInLinesGrid());

    activate(&elsewhere);
    activate(form.get()); // back where it was: nothing entered or left again
    EXPECT_TRUE(form->isInLinesGrid());
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join(" | ").toStdString();

    activate(&elsewhere);
    form->number->setFocus(); // the screen moved on while another window was active
    activate(form.get());
    EXPECT_EQ(QApplication::focusWidget(), form->number);
    EXPECT_FALSE(form->isInLinesGrid());
    form.reset();
}

TEST_F(EntryFormTest, EscapeAnnulerAndTheCloseButtonLeaveAskingOnceWhenSomethingWasTyped)
{
    enum class Way { EscapeInABox, EscapeInTheLines, Annuler, CloseButton, EscapeInACellEditor };
    struct Case
    {
        const char* what;
        Way way;
        bool typed;
        bool answer;
        bool asked;
        bool left;
    };
    const Case cases[] = {
        {"Escape, nothing typed", Way::EscapeInABox, false, true, false, true},
        {"Escape in the lines, nothing typed", Way::EscapeInTheLines, false, true, false, true},
        {"the close button, nothing typed", Way::CloseButton, false, true, false, true},
        {"Escape after typing, No", Way::EscapeInABox, true, false, true, false},
        {"Escape after typing, Yes", Way::EscapeInABox, true, true, true, true},
        {"Annuler after typing, Yes", Way::Annuler, true, true, true, true},
        {"Annuler after typing, No", Way::Annuler, true, false, true, false},
        {"the close button after typing, Yes", Way::CloseButton, true, true, true, true},
        {"Escape in an open cell editor closes the editor only", Way::EscapeInACellEditor, false, true, false,
         false},
    };
    const QString question = QString::fromUtf8(kGiveUpChanges);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newForm();
        click(form->other);
        if (c.typed)
            QTest::keyClicks(form->other, "KG");
        ui.confirmAnswers = {c.answer};
        switch (c.way) {
        case Way::EscapeInABox:
            key(form->other, Qt::Key_Escape);
            break;
        case Way::EscapeInTheLines:
            focus(form->lines);
            key(form->lines, Qt::Key_Escape);
            break;
        case Way::Annuler:
            click(form->annuler);
            break;
        case Way::CloseButton:
            form->close();
            settle();
            break;
        case Way::EscapeInACellEditor:
            focus(form->lines);
            key(form->lines, Qt::Key_F2);
            ASSERT_TRUE(form->lines->isEditing());
            key(QApplication::focusWidget(), Qt::Key_Escape);
            EXPECT_FALSE(form->lines->isEditing());
            break;
        }
        EXPECT_EQ(ui.messages.count(question), c.asked ? 1 : 0) << ui.messages.join(" | ").toStdString();
        EXPECT_EQ(form->isVisible(), !c.left);
        EXPECT_EQ(form->cancels, c.left ? 1 : 0);
        if (c.left)
            EXPECT_EQ(form->result(), QDialog::Rejected);
    }
}

TEST_F(EntryFormTest, DownOnTheLastLineAClickBelowAndEnterThroughTheColumns)
{
    int lastColumn = 0, appended = 0;
    UnitForm::LineKeys keys;
    keys.append = true;
    keys.deleteQuestion = QStringLiteral("Confirmer la suppression");
    keys.enterThroughColumns = true;
    keys.lastColumnEnter = [&] { ++lastColumn; };
    keys.appended = [&] { ++appended; };
    form->setLineKeys(*form->lines, keys);
    units().first();
    focus(form->lines);
    const int rows = units().recordCount();

    // Down moves along the lines, and on the last one appends.
    key(form->lines, Qt::Key_Down);
    EXPECT_EQ(units().recNo(), 1);
    EXPECT_EQ(units().state(), data::DatasetState::Browse);
    key(form->lines, Qt::Key_Down);
    EXPECT_EQ(units().state(), data::DatasetState::Insert);
    EXPECT_EQ(units().recordCount(), rows + 1);
    EXPECT_EQ(appended, 1);

    // Enter goes through the columns, opening each editor, and in the last one hands over.
    form->lines->setCurrentIndex(form->lines->model()->index(units().recNo(), 0));
    key(form->lines, Qt::Key_Return);
    EXPECT_TRUE(form->lines->isEditing());
    EXPECT_EQ(form->lines->currentIndex().column(), 1);
    EXPECT_EQ(lastColumn, 0);
    key(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(form->lines->isEditing());
    EXPECT_EQ(lastColumn, 1);
    units().cancel();

    // A click below the last line appends one; the context menu deletes the focused line after the
    // question.
    const int before = units().recordCount();
    QWidget* area = form->lines->viewport();
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(20, area->height() - 4));
    settle();
    EXPECT_EQ(units().state(), data::DatasetState::Insert);
    EXPECT_EQ(units().recordCount(), before + 1);
    EXPECT_EQ(appended, 2);
    units().cancel();
    units().last();
    auto* remove = form->lines->findChild<QAction*>("deleteLine");
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(form->lines->contextMenuPolicy(), Qt::ActionsContextMenu);
    ui.confirmAnswers = {true};
    remove->trigger();
    EXPECT_TRUE(ui.messages.contains("Confirmer la suppression"));
    EXPECT_EQ(units().recordCount(), before - 1);
}
