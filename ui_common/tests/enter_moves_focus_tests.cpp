// Enter as Tab on the program's plain dialogs, driven through the application as a keyboard does:
// to the widget holding the focus, whatever child of a control that is.
#include "ui_common/enter_moves_focus.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace vorta::widgets {
namespace {

TEST(EnterMovesFocus, MovesFromEachControlToTheNextOne)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* from = new QDateEdit(&dialog);
    from->setCalendarPopup(true);
    auto* to = new QDateEdit(&dialog);
    auto* name = new QLineEdit(&dialog);
    auto* list = new QComboBox(&dialog);
    list->setEditable(true);
    auto* last = new QLineEdit(&dialog);
    int clicked = 0;
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicked; });
    for (QWidget* w : std::initializer_list<QWidget*>{from, to, name, list, last, ok})
        layout->addWidget(w);
    EnterMovesFocus::install(&dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    from->setFocus();
    const QWidget* expected[] = {to, name, list, last, ok};
    for (const QWidget* next : expected) {
        QWidget* holder = QApplication::focusWidget();
        ASSERT_NE(holder, nullptr);
        QTest::keyClick(holder, Qt::Key_Return);
        QWidget* now = QApplication::focusWidget();
        // A date or an editable list holds the focus in its own line edit.
        EXPECT_TRUE(now == next || (now && now->parentWidget() == next))
            << (now ? now->metaObject()->className() : "none") << " instead of "
            << next->metaObject()->className();
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(clicked, 1);
}

} // namespace
} // namespace vorta::widgets
