/*
 * Asks the user where a PDF goes: one file for a document, or a folder for a series of them. The
 * answer comes from the context's hook or from a dialog run to its end, and an empty string stands
 * for no choice. The folder dialog replaces the usual acceptance step so that a typed path can be
 * returned before the folder exists; nothing is created on disk here.
 */
#include "ui_common/file_choice.h"

#include "core/settings/dialog_folder.h"

#include <QDir>
#include <QFileInfo>

namespace vorta::widgets {

PdfFolderDialog::PdfFolderDialog(const QString& startFolder, QWidget* parent)
    : QFileDialog(parent, QStringLiteral("Choisir le dossier des fichiers PDF"), startFolder)
{
    setObjectName(QStringLiteral("PdfFolderDialog"));
    // Qt's own dialog: its name box takes a folder that does not exist yet.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::ShowDirsOnly);
    setFileMode(QFileDialog::Directory);
    setAcceptMode(QFileDialog::AcceptOpen);
    setLabelText(QFileDialog::FileName, QStringLiteral("Dossier :"));
    setLabelText(QFileDialog::Accept, QStringLiteral("Choisir"));
    setLabelText(QFileDialog::Reject, QStringLiteral("Annuler"));
}

void PdfFolderDialog::accept()
{
    const QString chosen = selectedFiles().value(0);
    // With nothing selected, the dialog simply stays open.
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    if (info.isAbsolute() && !info.exists()) {
        // Qt's dialog would refuse a folder it cannot find: the print run asks to create it.
        m_folder = QDir::cleanPath(info.absoluteFilePath());
        QDialog::accept();
        return;
    }
    // The base class may refuse the entry and leave the dialog open, so the result is checked
    // before m_folder is filled.
    QFileDialog::accept();
    if (result() == QDialog::Accepted)
        m_folder = QDir::cleanPath(selectedFiles().value(0));
}

QString askPdfFile(const ScreenContext& context, QWidget* parent, const QString& proposedName)
{
    QString name = proposedName.trimmed().isEmpty() ? QStringLiteral("document.pdf") : proposedName.trimmed();
    // "Facture 12" becomes "Facture 12.pdf", while "Facture 12.PDF" is kept as it is.
    if (!name.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        name += QStringLiteral(".pdf");
    QString path;
    if (context.askPdfFile) {
        path = context.askPdfFile(parent, name);
    } else {
        QFileDialog dialog(parent, QStringLiteral("Enregistrer en PDF"),
                           fileDialogFolderOf(context.programFolder),
                           QStringLiteral("Adobe Acrobat (PDF) (*.pdf)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("pdf"));
        dialog.selectFile(name);
        if (dialog.exec() == QDialog::Accepted)
            path = dialog.selectedFiles().value(0);
    }
    // Needed for a hook's answer too, which no default suffix has touched; "releve.txt" comes back
    // as "releve.txt.pdf".
    if (!path.isEmpty() && !path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    return path;
}

QString askPdfFolder(const ScreenContext& context, QWidget* parent)
{
    if (context.askPdfFolder)
        return context.askPdfFolder(parent);
    PdfFolderDialog dialog(fileDialogFolderOf(context.programFolder), parent);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.folder();
}

} // namespace vorta::widgets
