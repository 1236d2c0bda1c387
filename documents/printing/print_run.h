#pragma once
// The print commands of a document list, without any screen: the focused document to the preview,
// the selected documents to the printer, the selected documents to one PDF file each. The list
// hands over its state (the current row of its header dataset, the selected rows in display order,
// the chosen folder) and shows what comes back; nothing here writes to the database.
//
// Every document prints by the same steps: what it prints from is opened for it, its layout is
// checked, a fresh run of the report project gets the document's parameters, page set-up and
// sources, the layout runs, and what was opened is closed again. A run knows only the parameters
// set for it, so no value of one document reaches the next.
#include "core/common/user_interaction.h"
#include "core/dataset/dataset.h"
#include "core/report/document.h"
#include "core/report/report_project.h"
#include "core/report/report_runner.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace vorta::documents {

enum class PrintDestination {
    Preview, // the focused document, in the preview window
    Printer, // every selected document, straight to the default printer
    Pdf,     // every selected document, one PDF file each in a chosen folder
};

// Named string parameters of one run (names compare without case in the layouts).
using ReportParameters = QHash<QString, QString>;

// How the current document prints for one command, as its family describes it.
struct DocumentPrint
{
    QString layout; // empty: the command has no layout yet, refused with a French message
    // The layout of the current document where the command chooses it per document (by its payment
    // mode, its discount...), asked once what it prints from is open; null: `layout`.
    std::function<QString()> chooseLayout;
    // The project must hold the layout and the layout `requiredObject` (when named): a French error
    // otherwise. When not required, a layout the project lacks prints nothing, without a word.
    bool layoutRequired = true;
    QString requiredObject;
    // Opens what the document prints from (its lines reopened for it) before its layout is checked;
    // what it returns is released once the document is printed or has failed. Null: nothing to open.
    std::function<std::shared_ptr<void>()> openDocument;
    // The document's parameters.
    std::function<ReportParameters()> parameters;
    // The page set-up and the sources of the document on its run; what it returns lives until the
    // run is over (the sources).
    std::function<std::shared_ptr<void>(report::ReportRunner&)> prepare;
    // The PDF file name (no folder) of the current document.
    std::function<QString()> pdfFileName;
    // False: the preview runs on an empty list too (a print of the list's period rather than of one
    // document), reading an empty current document.
    bool needsCurrentDocument = true;
};

class PrintRun
{
public:
    // Sends one laid-out document to a printer, without any dialog.
    using PrinterOutput = std::function<void(const report::Document&)>;

    // `headers`: the list's header dataset; `ui` asks before a missing PDF folder is created.
    PrintRun(data::Dataset& headers, const report::ReportProject& project, UserInteraction& ui);

    // Where selection printing sends each document (the screens give the system's default printer);
    // none set: a French error that no printer is installed.
    void setPrinterOutput(PrinterOutput output);

    // The list has a current document: its header dataset is open and not empty.
    bool hasCurrentDocument() const;

    // The current document laid out for the preview window; empty when the list has no current
    // document, or when a layout that is not required is missing. Throws report::ReportError (French).
    std::optional<report::Document> previewCurrent(const DocumentPrint& print);

    // Focuses each of `rows` (rows of the header dataset, in the grid's display order) and prints its
    // document on the printer output. Returns the number of documents sent. The first failure stops
    // the run there; the documents sent before stay printed. The last printed row stays current.
    int printSelection(const DocumentPrint& print, const QList<int>& rows);

    // The same into one PDF file per document in `folder`; returns the files written, in order. A
    // folder that does not exist is created once the user confirms; an empty folder (dialog
    // cancelled) or a refusal writes nothing. An existing file is never replaced: the new one gets
    // " (2)", " (3)" ... before ".pdf".
    QStringList pdfSelection(const DocumentPrint& print, const QList<int>& rows, const QString& folder);

private:
    std::optional<report::Document> renderCurrent(const DocumentPrint& print);
    bool focus(int row);

    data::Dataset& m_headers;
    const report::ReportProject& m_project;
    UserInteraction& m_ui;
    PrinterOutput m_printer;
};

} // namespace vorta::documents
