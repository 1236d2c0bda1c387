#pragma once
// How a command shows a modal screen. The program runs the dialog's own event loop; tests replace the
// runner to fill and accept the dialog through its public controls without blocking.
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
    int run(QDialog& dialog) override { return dialog.exec(); }
};

} // namespace vorta
