#pragma once
// The stored columns of the 2025 return (table G50_2025) in table order, each with its kind and the
// page whose totals watch it. The table script and the update script must hold exactly these.
#include <QString>
#include <QStringList>
#include <vector>

namespace vorta::tax {

enum class G50ColumnKind { Key, Integer, Text, Timestamp, Amount, Rate };

struct G50Column
{
    QString name;
    G50ColumnKind kind = G50ColumnKind::Amount;
    int size = 0;      // characters of a text column
    int watchedBy = 0; // page (1 to 4) recalculated when the column changes, 0 for none
};

// Every stored column, in the order of the table script.
const std::vector<G50Column>& g50Columns();
// The column named `name` (compared without regard to case), or nullptr.
const G50Column* g50Column(const QString& name);

// The lines of page 2 (monthly and instalment regimes of the TLS) and the VAT lines of page 4, in form
// order: what a TLS or VAT code of the company must name.
const QStringList& tlsMonthlyLines();
const QStringList& tlsInstalmentLines();
const QStringList& vatLines();

bool isAmountColumn(const G50Column& c);

} // namespace vorta::tax
