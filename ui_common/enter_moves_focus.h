#pragma once
// On entry screens and dialogs the Enter key moves to the next control as Tab does; multi-line
// editors and grids keep it. Screens (Screen) do it in their own key handling; the plain dialogs of
// the program install EnterMovesFocus, on which a button also takes Enter as a click.
#include <QObject>

class QPushButton;
class QString;
class QWidget;

namespace vorta::widgets {

// A button of a screen or dialog, under its object name, that is never the dialog's default: Enter
// moves the focus on rather than clicking it.
QPushButton* namedButton(const char* name, const QString& caption, QWidget* parent);

// The width a window's title bar needs to show its title whole (the title, the window's icon and its
// buttons): a small dialog narrower than that has its title cut by the window manager.
int titleBarWidth(const QWidget& window);

// Whether `w` keeps Enter for itself (a memo, a text editor, a grid).
bool keepsEnter(const QWidget* w);

class EnterMovesFocus : public QObject
{
public:
    // Installs itself on every child of `dialog` (and the children added later are not covered).
    static void install(QWidget* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace vorta::widgets
