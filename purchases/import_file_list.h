#pragma once
// The import files (ENTETE_ENTREES of NATURE_ENTREE 1 with their ENTREES lines) as the list
// TLISTE_D10 shows them: listed by the date of their customs declaration (DATE_D10), a new file's
// values, and what the lists' machinery does for every family (filters, add / modify / delete, lock).
#include "documents/document_list.h"

namespace vorta::purchases {

inline constexpr int kImportFile = 1;
inline constexpr int kImportFileScreen = 10; // rights row "Importations"

// Import files: numbered NUM_DOS by NUM_DOS_IMPORTATION at "Valider" ("0" until then), dated
// DATE_DOS (the clock's day for a new file) and listed on DATE_D10.
const documents::DocumentSchema& importFileSchema();

// What the command "Importations" opens before the list and puts back afterwards: the headers of
// kind 1 whose DATE_D10 lies in [from, to], in the order PARAMETRES.ORDER_ASC asks (date then number
// of the declaration).
void openImportFiles(TDM& dm, const QDate& from, const QDate& to);
void closeImportFiles(TDM& dm);

class ImportFileList : public documents::DocumentList
{
public:
    ImportFileList(TDM& dm, UserInteraction& ui, const Clock& clock, documents::ListUser user);

    // "Modifier" on an empty list says "Rien à modifier"; on a locked file nothing at all.
    bool modify(const std::function<void()>& showEntry) override;

protected:
    void openForEntry(bool adding) override;
    void prepareNewDocument(data::Dataset& header) override;
};

namespace import_list_texts {
inline constexpr auto kNothingToChange = "Rien à modifier";
}

} // namespace vorta::purchases
