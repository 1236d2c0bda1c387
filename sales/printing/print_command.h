#pragma once
// One print command of the sales list: which layout, which steps of the document print, which
// parameters besides the template's.
#include "documents/printing/print_run.h"
#include "sales/printing/pdf_names.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace vorta {
class TDM;
}
namespace vorta::report {
class ReportRunner;
}

namespace vorta::sales {

// Preview (the focused document), Printer and Pdf (every selected document).
using documents::PrintDestination;
// Named string parameters of one run (names compare without case in the layouts).
using documents::ReportParameters;

struct PrintCommand
{
    // The layout of the report project; empty while its layouts are not written.
    QString layout;
    PdfNaming pdfNaming = PdfNaming::Invoice;
    // The steps of the document print; the defaults are the whole template. A command without the
    // header-size step prints nothing, and says nothing, when the project lacks its layout.
    bool reopenLines = true; // reopen SORTIES and PIED_VENTE for the document, close them after
    bool headerSize = true;  // the layout's "DataText12" takes the company's header size
    bool num = true;         // "NUM" = "Imp" when IMP is 1, else "Loc"
    bool lettre = true;      // "LETTRE" = TOTAL_FACTURE in words
    // The family's own parameters of the current document, set after the template's.
    std::function<void(TDM&, ReportParameters&)> parameters;
    // False: the preview prints on an empty list too (the period's lists, the weighing tickets).
    bool needsDocument = true;
    // Sources of the command beside the document's, bound after them (a source of the same name
    // replaces the document's); what it returns lives until the run is over.
    std::function<std::shared_ptr<void>(TDM&, report::ReportRunner&)> sources;
    // Asked by the screen before the print ("Numéro et date", no cancel): the typed number and date
    // (dd/MM/yyyy, empty when none) become the parameters `number` and `date`.
    struct FreeNumber
    {
        QString number, date;
        bool presetFromDocument = false; // the dialog opens on the document's own number and date
        bool onlyWithLines = false;      // a document without lines prints nothing and asks nothing
    };
    std::optional<FreeNumber> freeNumber;
    // The letterhead picture of the company ("fond1.jpg") on the picture "fond", when it has one.
    bool letterhead = false;
    // A parameter that gets today's date (dd/MM/yyyy) from the printer's clock.
    QString todayParameter;
    // What the list prints in place of this command while it shows its lines view; null: the same
    // command, an empty layout: nothing.
    std::shared_ptr<const PrintCommand> inLinesView;
    // Where the layout depends on the document (its payment mode, its discount): the layout of the
    // current document, asked once its lines are open; `layout` stays the one the menu shows, and
    // `otherLayouts` the others it may choose (all of them must be in the project for the entry to
    // be enabled).
    std::function<QString(TDM&)> chooseLayout;
    QStringList otherLayouts;
    // The picture "QRCode" gets the invoice's code: the seller, the customer and the lines.
    bool qrCode = false;
    // What stays open after the print for the list's lines pane (the lines, the VAT footer).
    bool keepLines = false;
    bool keepFooter = false;
};

// The pick-up note of the kind-10 list: layout "ENLEVEMENT", "Regle" = "Payé" when the document's
// REGLEE is 1, else "Non payé"; no header-size step, no "NUM", no "LETTRE".
PrintCommand pickupNoteCommand();

} // namespace vorta::sales
