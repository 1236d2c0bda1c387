#pragma once
// Typing into the screens' boxes as a user does.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace vorta::test {

// Sends each character of `text` to `w` as a key press carrying its text, for letters (accented,
// Arabic) that have no key code.
inline void typeText(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// The box's text is replaced by `text`, keyed in character by character, then the box is left
// (editingFinished). An empty text clears the box.
inline void typeInto(QWidget* box, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(box);
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    emit edit->editingFinished();
}

// What a line box shows; empty for any other widget.
inline QString shown(QWidget* box)
{
    auto* edit = qobject_cast<QLineEdit*>(box);
    return edit ? edit->text() : QString();
}

} // namespace vorta::test
