#pragma once
// Where a screen writes a print: the PDF file of a previewed document and the folder of a selection
// printed to PDF. Each goes through the context's hook when one is set (tests answer there), else a
// file dialog opened in the program's data folder, shown modally as the system's file dialogs are.
#include "ui_common/screen_context.h"

#include <QFileDialog>

class QWidget;

namespace vorta::widgets {

// The folder dialog of "Selection vers PDF": a folder may be typed that does not exist yet, and the
// dialog gives it back (the print run asks to create it) rather than refusing it.
class PdfFolderDialog : public QFileDialog
{
    Q_OBJECT
public:
    PdfFolderDialog(const QString& startFolder, QWidget* parent = nullptr);
    // The folder chosen or typed, absolute; empty until the dialog was accepted.
    QString folder() const { return m_folder; }

    void accept() override;

private:
    QString m_folder;
};

// The PDF file a previewed document is written to, proposed as `proposedName` in the data folder;
// empty when the user gave up. The name always ends in ".pdf".
QString askPdfFile(const ScreenContext& context, QWidget* parent, const QString& proposedName);
// The folder a selection is printed into, from the data folder; empty when the user gave up.
QString askPdfFolder(const ScreenContext& context, QWidget* parent);

} // namespace vorta::widgets
