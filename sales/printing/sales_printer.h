#pragma once
// The print commands of the sales list, without any screen: the focused document to the preview,
// the selected documents to the default printer, the selected documents to one PDF file each. The
// list hands over its state (the current row of ENTET_SORTIES, the selected rows in display order,
// the chosen folder) and shows what comes back; nothing here writes to the database.
//
// Every document is printed by the same steps: its lines (SORTIES) and its VAT footer (PIED_VENTE)
// are reopened for it, a fresh run of the report project gets the template's parameters ("NUM",
// "LETTRE") and the command's own, the page set-up (depot memos, header size, company pictures)
// and the document's sources, the layout runs, and the lines and footer are closed again. A run
// knows only the parameters set for it, so no value of one document reaches the next. The run itself
// is the document layer's PrintRun; the sales part is the document's parameters, sources and page
// set-up.
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/dm/tdm.h"
#include "core/report/document.h"
#include "core/report/report_project.h"
#include "documents/printing/print_run.h"
#include "sales/printing/print_command.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vorta::sales {

class SalesPrinter
{
public:
    // Sends one laid-out document to a printer, without any dialog.
    using PrinterOutput = documents::PrintRun::PrinterOutput;

    // `project` is the program's report project; `archiveFolder` holds "blanc.jpg" and the company
    // folders "CLI" + code with their pictures. `ui` asks before a missing PDF folder is created.
    SalesPrinter(TDM& dm, const report::ReportProject& project, QString archiveFolder, UserInteraction& ui);

    // Where selection printing sends each document: the screen gives the system's default printer
    // (report::printOnDefaultPrinter of the report UI library). Without one, or after an empty one,
    // printing stops with the French error of a missing printer.
    void setPrinterOutput(PrinterOutput output);

    // The clock of the parameters that print today's date (the system's when none is set).
    void setClock(const Clock* clock) { m_clock = clock; }

    // The documents of a lot sales list: a document whose lines carry lots prints each line's lot
    // number and expiry date (the parameter "lots_doc" and the lines' DATE_PEREMPTION).
    void setLotColumns(bool on) { m_lotColumns = on; }

    // The list has a current document: ENTET_SORTIES is open and not empty.
    bool hasCurrentDocument() const;

    // The current document laid out for the preview window; empty when the list has no current
    // document, or when a command without header-size step names a layout the project lacks.
    // Throws report::ReportError (French) when the layout or its header text "DataText12" is
    // missing, or when the run fails; the lines and footer are closed in every case.
    std::optional<report::Document> previewCurrent(const PrintCommand& command);
    // The file name the current document gets when printed to PDF by `command` ("Dos_" + company
    // code + "_Fact_" + number + ".pdf", "BL_" + number + ".pdf" ...): what the preview's PDF output
    // proposes. The layout's name when the list has no current document.
    QString currentPdfName(const PrintCommand& command);

    // Focuses each of `rows` (rows of ENTET_SORTIES, in the grid's display order) and prints its
    // document on the printer output. Returns the number of documents sent. The first failure stops
    // the run there; the documents sent before stay printed. The last printed row stays current.
    int printSelection(const PrintCommand& command, const QList<int>& rows);

    // The same into one PDF file per document in `folder`, named by the command's naming; returns
    // the files written, in order. A folder that does not exist is created once the user confirms;
    // an empty folder (dialog cancelled) or a refusal writes nothing. An existing file is never
    // replaced: the new one gets " (2)", " (3)" ... before ".pdf".
    QStringList pdfSelection(const PrintCommand& command, const QList<int>& rows, const QString& folder);

    // The pick-up note of the current document (the list of kind 10 previews it at once): layout
    // "ENLEVEMENT" with "Regle" = "Payé" when REGLEE is 1, else "Non payé"; no header-size step,
    // no "NUM", no "LETTRE". Empty when there is no current document or no such layout.
    std::optional<report::Document> previewPickupNote();

    // The parameters the command gives the current document: "NUM" and "LETTRE" as the command
    // asks, then the command's own.
    ReportParameters documentParameters(const PrintCommand& command);

private:
    // How the current document prints for `command`; `companyCode` names its PDF file.
    documents::DocumentPrint documentPrint(const PrintCommand& command, const QString& companyCode = {});

    TDM& m_dm;
    QString m_archiveFolder;
    documents::PrintRun m_run;
    const Clock* m_clock = nullptr;
    bool m_lotColumns = false;
};

} // namespace vorta::sales
