#pragma once
// TBlocNote, caption "Bloc notes": the open company's notes, printed with their heading.
#include "core/settings/path_builder.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPrinter;
class QPushButton;

namespace vorta {
class DialogRunner;
class UserInteraction;
} // namespace vorta

namespace vorta::files {

class TBlocNote : public QDialog
{
    Q_OBJECT
public:
    TBlocNote(const QString& denomination, const QString& exercice, QWidget* parent = nullptr);

    QPlainTextEdit* Memo = nullptr;
    QPushButton* Button1 = nullptr; // "Imprimer"
    QPushButton* Button2 = nullptr; // "Fermer"
    QPushButton* X = nullptr;

    // "Imprimer": the print dialog, then the printout.
    void Button1Click();
    // The printout on `printer` as it is set up: the heading lines then the notes, in the memo's font.
    void printTo(QPrinter& printer);

    // The "Noter" command: loads the company's notes (creating the file when missing), shows the
    // notepad and writes the notes back when it closes. Failures of the file go to `ui`.
    static void editCompanyNotes(const PathBuilder& paths, const QString& code, const QString& denomination,
                                 const QString& exercice, DialogRunner& dialogs, UserInteraction& ui,
                                 QWidget* parent = nullptr);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QString m_denomination;
    QString m_exercice;
};

} // namespace vorta::files
