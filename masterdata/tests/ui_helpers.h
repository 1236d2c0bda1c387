#pragma once
// Typing into the screens' boxes as a user does: the text is keyed in, then the box is left.
#include <QLineEdit>
#include <QTest>

namespace vorta::test {

inline void typeInto(QWidget* box, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(box);
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    // Key by key with its text, so that accented letters are typed too.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    emit edit->editingFinished();
}

inline QString shown(QWidget* box)
{
    auto* edit = qobject_cast<QLineEdit*>(box);
    return edit ? edit->text() : QString();
}

} // namespace vorta::test
