/*
 * Fills the MOIS and ANNEE fields of a row from one of its dates. proposeRecoveryPeriod hooks this
 * to the dataset's events: a changed date sets both fields together while they may still follow
 * it, and the hook before posting fills whichever is null. fillRecoveryPeriodOf does the same on
 * demand for a header row.
 */
#include "documents/recovery_period.h"

#include "core/dataset/dataset.h"
#include "core/dataset/field.h"
#include "documents/document_life.h"

#include <memory>
#include <optional>
#include <utility>

namespace vorta::documents {

namespace {

using Proposal = std::optional<std::pair<int, int>>; // month, year last proposed for the new row

bool editing(const data::Dataset& d)
{
    return d.state() == data::DatasetState::Insert || d.state() == data::DatasetState::Edit;
}

} // namespace

void fillRecoveryPeriod(data::Dataset& d, const QDate& date)
{
    if (!date.isValid())
        return;
    data::Field& month = d.field(QStringLiteral("MOIS"));
    data::Field& year = d.field(QStringLiteral("ANNEE"));
    if (month.isNull())
        month.setValue(date.month());
    if (year.isNull())
        year.setValue(date.year());
}

void fillRecoveryPeriodOf(TDM& dm, const DocumentSchema& schema, data::Dataset& h, const QString& dateColumn)
{
    const QDate d = h.field(dateColumn).asDate();
    if (!d.isValid() || !inFamilyYear(dm, schema, d))
        return;
    if (!h.field(QStringLiteral("MOIS")).isNull() && !h.field(QStringLiteral("ANNEE")).isNull())
        return;
    // Reached only when a field is null, so a row with nothing to fill is not put into edit mode.
    if (!h.isEditing())
        h.edit();
    fillRecoveryPeriod(h, d);
}

void proposeRecoveryPeriod(data::Dataset& d, const QString& dateColumn)
{
    d.beforePost.add([dateColumn](data::Dataset& row) {
        if (editing(row))
            fillRecoveryPeriod(row, row.field(dateColumn).asDate());
    });
    // Shared by the two handlers below, which run after this function has returned.
    auto proposal = std::make_shared<Proposal>();
    d.afterInsert.add([proposal](data::Dataset&) { proposal->reset(); });
    d.defineField(dateColumn).onChange.add([&d, proposal](data::Field& f) {
        if (!editing(d))
            return;
        const QDate date = f.asDate();
        data::Field& month = d.field(QStringLiteral("MOIS"));
        data::Field& year = d.field(QStringLiteral("ANNEE"));
        const bool empty = month.isNull() && year.isNull();
        // For example, 15 March 2024 proposes (3, 2024) and a change to 2 April moves it to (4,
        // 2024); had the user set the month to 5, the pair would differ and stay.
        const bool proposed = d.state() == data::DatasetState::Insert && *proposal && !month.isNull() &&
                              !year.isNull() &&
                              std::pair{int(month.asInt()), int(year.asInt())} == **proposal;
        if (!date.isValid() || !(empty || proposed))
            return;
        month.setValue(date.month());
        year.setValue(date.year());
        *proposal = std::pair{date.month(), date.year()};
    });
}

} // namespace vorta::documents
