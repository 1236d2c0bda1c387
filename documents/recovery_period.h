#pragma once
// The "Récupération T.V.A. Mois / Année" of a document whose VAT is deducted (purchases, invoices
// attached to an import file, expenses): the G50 deducts a document only through that month and year,
// so a document left without them loses its deduction.
#include <QDate>
#include <QString>

namespace vorta {
class TDM;
}

namespace vorta::data {
class Dataset;
}

namespace vorta::documents {

// On `dataset`: the date `dateColumn` proposes the month and year as it is typed (while the row is new
// and they are empty or still the ones proposed, they follow the date), and a post that finds them
// empty fills them from the date; a month or year the user chose is never changed.
void proposeRecoveryPeriod(data::Dataset& dataset, const QString& dateColumn);

// The row's MOIS and ANNEE, each when empty, from `date` (an invalid date changes nothing).
void fillRecoveryPeriod(data::Dataset& row, const QDate& date);

struct DocumentSchema;
// The header's month and year from its `dateColumn`, unless both are set already or the date lies
// outside the family's year (the date's own check says so).
void fillRecoveryPeriodOf(TDM& dm, const DocumentSchema& schema, data::Dataset& header,
                          const QString& dateColumn);

} // namespace vorta::documents
