#pragma once
// Other exits and other entries as families of the document layer. An other exit is an exit
// document of kind 10 of ENTETE_SORTIES / SORTIES, the kind the pick-up notes of the sales list
// share: it is described from the sales family (same datasets, columns and series lock) and differs
// in its numbering, which is the plain decimal text of the next number of kind 10, drawn when the
// document is created. An other entry is an entry document of kind 10 of ENTETE_ENTREES / ENTREES,
// numbered the same way by NUM_ENTET_ENTREE.
#include "documents/document_kind.h"
#include "documents/document_schema.h"

#include <QDate>

namespace vorta {
class TDM;
}

namespace vorta::stock {

// NATURE_SORTIE and NATURE_ENTREE of other exits and other entries.
inline constexpr int kOtherMovementKind = 10;
// ID_CLIENT of an other exit and ID_FOURN of an other entry: no third party.
inline constexpr int kNoThirdParty = -1;

// An entry document of ENTETE_ENTREES / ENTREES (other entries, purchases): its datasets, columns,
// period and filter lines, numbered per kind by `numberingProcedure` into `numberField`.
documents::DocumentSchema entryDocumentSchema(const QString& name, const QString& numberField,
                                              const QString& numberingProcedure);

// The entry documents of `kind` (ENTET_ENTREES) opened as a list shows them: over the period, with no
// grid filter, ordered by date as the settings' ORDER_ASC says. closeEntryDocuments closes them and
// puts their period, filter and order lines back.
void openEntryDocuments(TDM& dm, const documents::DocumentSchema& schema, int kind, const QDate& from,
                        const QDate& to);
void closeEntryDocuments(TDM& dm);

const documents::DocumentSchema& otherExitSchema();
const documents::DocumentSchema& otherEntrySchema();

// The one kind of each family: its menu command, rights row and titles.
const documents::DocumentKind& otherExitKind();
const documents::DocumentKind& otherEntryKind();

// The screens of the kinds of other entries and exits and their rights rows.
inline constexpr int kOtherEntryKindsScreen = 13;
inline constexpr int kOtherExitKindsScreen = 19;
inline constexpr int kDepotsScreen = 34;

} // namespace vorta::stock
