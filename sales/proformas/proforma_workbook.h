#pragma once
// "Proforma excel 01" and "Proforma excel 02" of the proforma list's print menu: the focused
// proforma written into a copy of the company's workbook template, at the cells each model names,
// and the copy opened with the desktop's program for workbooks.
//
// Templates are workbooks in the program's folder: "proforma.xlsx", "proforma_societe.xlsx", or,
// failing those, the older binary "proforma.xls", "proforma_societe.xls", which LibreOffice converts
// first (refused, saying so, where it is not installed). Copies are always .xlsx: the template itself,
// its sheets, styles, merges, widths and formulas kept, with the proforma's cells set on its sheet
// "facture proforma", as "PF_<company code>_<number>.xlsx" in the program's folder, replacing an
// earlier copy. The company code and the number go through the path builder's name check, so neither
// can lead the file out of the program's folder.
#include "core/common/user_interaction.h"

#include <QString>
#include <optional>

namespace vorta {
class TDM;
}
namespace vorta::excel {
class DesktopOpener;
}

namespace vorta::sales {

enum class ProformaWorkbookModel {
    Identity,   // "Proforma excel 01": company and customer identity, seven line columns, from row 16
    Letterhead, // "Proforma excel 02": number, place and date, customer, five line columns, from row 14
};

namespace proforma_texts {
inline constexpr auto kTemplateMissing = "Fichier xls source non trouvé";
inline constexpr auto kSheetName = "facture proforma";
inline constexpr auto kSheetMissing = "Le modèle « %1 » n'a pas de feuille « facture proforma ».";
} // namespace proforma_texts

struct ProformaWorkbookPlace
{
    QString programFolder; // templates and copies
    QString companyCode;   // DOSSIERS.CODE_DOS of the open company
};

// The template's file name of a model ("proforma.xlsx", "proforma_societe.xlsx"); the .xls one has
// the same base name.
QString proformaTemplateName(ProformaWorkbookModel model);
// The copy's path for a proforma number; throws PathError (French) for a code that is not a plain name.
QString proformaWorkbookPath(const ProformaWorkbookPlace& place, qint64 number);

// Writes the current proforma of `ENTET_PROFORMA` (its lines read from the database, the company
// from `DOSSIERS`, the customer, articles and units by key) and opens the copy with `opener` when
// given. Returns the copy's path; says why and returns nothing when the template is missing or
// unreadable, or the copy cannot be written. `officeProgram` converts an .xls template (unset:
// LibreOffice found on the PATH; empty: none).
std::optional<QString> writeProformaWorkbook(TDM& dm, UserInteraction& ui, ProformaWorkbookModel model,
                                             const ProformaWorkbookPlace& place,
                                             excel::DesktopOpener* opener = nullptr,
                                             const std::optional<QString>& officeProgram = std::nullopt);

} // namespace vorta::sales
