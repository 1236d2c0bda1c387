#pragma once
// On entry screens and dialogs the Enter key moves to the next control as Tab does; a button takes it
// as a click, and multi-line editors and grids keep it.
#include <QObject>

class QWidget;

namespace vorta {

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

} // namespace vorta
