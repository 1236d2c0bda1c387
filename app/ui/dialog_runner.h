#pragma once
// How a command shows a modal screen. The program runs the dialog's own event loop; tests replace the
// runner to fill and accept the dialog through its public controls without blocking.
#include "ui_common/screen.h"

#include <QDialog>

namespace vorta {

class DialogRunner
{
public:
    virtual ~DialogRunner() = default;
    // Shows `dialog` modally and returns its result (QDialog::Accepted or Rejected).
    virtual int run(QDialog& dialog) = 0;
};

class ModalDialogRunner : public DialogRunner
{
public:
    // The screens fit themselves to the display; the program's other dialogs are fitted here.
    int run(QDialog& dialog) override
    {
        if (qobject_cast<widgets::Screen*>(&dialog))
            return dialog.exec();
        const QString key = widgets::screenSizeKey(dialog);
        widgets::fitToScreen(dialog, key);
        const int result = dialog.exec();
        widgets::keepScreenSize(dialog, key);
        return result;
    }
};

} // namespace vorta
