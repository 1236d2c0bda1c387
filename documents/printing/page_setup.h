#pragma once
// The step run before every print, whatever the layout: the issuing depot's activity and address in
// the memos "Activite" and "Adresse" (the company's own where the depot has none), the company's
// header size on the text "DataText12", and the company pictures. Each part is skipped without a
// word when the layout has no such object, the company no picture or no sales header is open: page
// set-up never stops a print.
#include "core/dm/tdm.h"
#include "core/report/layout.h"
#include "core/report/report_runner.h"

#include <QString>

namespace vorta::documents {

struct PageSetup
{
    // `ENTET_SORTIES` is open: the memos take the depot's texts, each by issuerText (empty when no
    // depot matches the current header's ID_MAGAZIN, or when the header list is empty).
    bool headerOpen = false;
    QString activite;
    QString adresse;
    // `DOSSIERS.PAMP`; 0 or less (or no open company row) leaves "DataText12" as designed.
    int headerSize = 0;
};

// What an issuer memo prints: the depot's text, or the company's (`DOSSIERS.ACTIVITE`,
// `DOSSIERS.ADRESSE`) where the depot's is empty or "-", as the depot a new company file gets
// has everywhere.
QString issuerText(const QString& depotText, const QString& companyText);

// Reads the values above from the data module; a failing read leaves its part out.
PageSetup readPageSetup(TDM& dm);

// Puts `setup` on the layout (the run's own copy). The memo texts are printed as they stand:
// a "[" in an address is not read as an expression.
void applyPageSetup(report::Layout& layout, const PageSetup& setup);

// Sets up `runner` for its next run: the before-run step with the values read now, and the company
// pictures of the folder `archiveFolder` + "/CLI" + `DOSSIERS.CODE_DOS` (with "blanc.jpg" of the
// archive folder standing in for a missing one).
void prepareRun(report::ReportRunner& runner, TDM& dm, const QString& archiveFolder);

// `DOSSIERS.CODE_DOS` of the open company row, empty when none.
QString companyCode(TDM& dm);

} // namespace vorta::documents
