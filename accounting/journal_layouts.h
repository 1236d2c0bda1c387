#pragma once
// The eleven accounting-entry journals as the accounting program reads them: fixed-width records
// of left-aligned fields without separators, one line per source row. Each journal is described
// here as data (its file suffix, record length, fields and messages); the writer and the tests
// read the same description.
#include "core/money/money.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace vorta::accounting {

enum class Journal {
    Sales,                  // "_VTE.txt"
    LocalPurchases,         // "_ACL.txt"
    Services,               // "_PRE.txt"
    AttachedInvoices,       // "_FDD.txt"
    StockEntries,           // "_ENS.txt"
    ConsumptionPerDocument, // "_CON.txt"
    ConsumptionPerMonth,    // "_CNM.txt"
    ConsumptionOfYear,      // "_CNA.txt"
    Settlements,            // "_REG.txt"
    Expenses,               // "_DEP.txt"
    FundTransfers,          // "_VIR.txt"
};

enum class FieldRule {
    Text,        // the value's text (integers in decimal), cut and padded with spaces
    Amount,      // hundredths as their shortest decimal text; "0" when null
    Consumption, // the same, but spaces when null (the consumption journals)
    Date,        // dd/mm/yyyy
    Blank,       // spaces only (no source column)
};

struct JournalField
{
    QString column; // source column, or the PARAMETRES column when `fromSettings`
    int width = 0;
    FieldRule rule = FieldRule::Text;
    int cut = 0; // characters kept before padding; 0: the width
    bool fromSettings = false;
};

struct JournalLayout
{
    Journal journal;
    QString suffix;         // "_VTE.txt"
    int recordLength = 0;   // characters of one line without CR LF
    QString success;        // shown once the file is written
    QString documentColumn; // the column that names a row in a refusal
    QString documentNoun;   // "la pièce", "le règlement", ...
    bool hasDepotVariant = false;
    bool periodAsked = true; // false: the whole fiscal year (all-depots monthly and yearly consumption)
    std::vector<JournalField> fields;
};

const JournalLayout& journalLayout(Journal journal);
const std::vector<Journal>& allJournals();

// An amount of hundredths as the accounting program reads it: digits, "-" when negative, and the
// decimals only when the value is not whole (123450, -150000, 12.5).
QString amountText(const Money& hundredths);

// One field's text, exactly `field.width` characters (settings values are given as `value` too).
QString fieldText(const JournalField& field, const QVariant& value);

} // namespace vorta::accounting
