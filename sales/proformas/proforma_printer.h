#pragma once
// The print menu of the proforma list, without any screen: each model of proforma for the focused
// proforma to the preview, the selected ones to the printer or to one PDF file each, and the list
// of the proformas shown ("L'etat des factures"). Every proforma prints its lines and VAT footer
// reopened for it, the amount to pay in words ("LETTRE"), the company's pictures, and, for the
// models that take it, the company's header size on the text "DataText12".
#include "core/common/user_interaction.h"
#include "core/report/document.h"
#include "core/report/report_project.h"
#include "documents/printing/print_run.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace vorta {
class TDM;
}

namespace vorta::sales {

// One model of the print menu.
struct ProformaPrintCommand
{
    QString caption; // "Facture proforma M1"
    QString handler; // "Lafacture1Click"
    QString layout;  // "FACT_PROFORMA"
    bool headerSize = true;
    bool background = false; // the company's "fond1.jpg" as the page's background picture "fond"
};

// The fourteen models, in menu order.
const std::vector<ProformaPrintCommand>& proformaPrintCommands();

class ProformaPrinter
{
public:
    using PrinterOutput = documents::PrintRun::PrinterOutput;

    // `archiveFolder`: the company folders "CLI" + code with their pictures, and "blanc.jpg";
    // `programFolder`: the "blanc.jpg" standing in for a missing background.
    ProformaPrinter(TDM& dm, const report::ReportProject& project, QString archiveFolder,
                    QString programFolder, UserInteraction& ui);

    void setPrinterOutput(PrinterOutput output);
    bool hasCurrentDocument() const;

    std::optional<report::Document> previewCurrent(const ProformaPrintCommand& command);
    int printSelection(const ProformaPrintCommand& command, const QList<int>& rows);
    QStringList pdfSelection(const ProformaPrintCommand& command, const QList<int>& rows,
                             const QString& folder);

    // "L'etat des factures": layout LISTE_PROFORMA over the listed proformas, TITRE "LISTE DES
    // FACTURES PROFORMA", DU and AU the texts of the list's date boxes.
    std::optional<report::Document> previewList(const QString& du, const QString& au);

private:
    documents::DocumentPrint documentPrint(const ProformaPrintCommand& command);

    TDM& m_dm;
    const report::ReportProject& m_project;
    QString m_archiveFolder, m_programFolder;
    documents::PrintRun m_run;
};

} // namespace vorta::sales
