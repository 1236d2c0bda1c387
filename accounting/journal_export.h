#pragma once
// One journal written as its file: the source read for the period (and the depot), the folder asked
// once the source is known to have rows, every row made into its record, the file put in place whole
// at the end. The export changes nothing in the database.
#include "accounting/journal_layouts.h"
#include "accounting/journal_sources.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vorta {
class UserInteraction;
}
namespace vorta::db {
class Transaction;
}

namespace vorta::accounting {

struct JournalRequest
{
    Journal journal = Journal::Sales;
    QDate du, au;                // ignored by the sources without a period
    std::optional<qint64> depot; // the one-depot variant's depot
    QString companyCode;         // DOSSIERS.CODE_DOS of the open company file
};

enum class JournalOutcome {
    Written,   // the file is in place and the success message was shown
    Empty,     // "Fichier à exporter vide": no file was touched
    Cancelled, // the user gave no folder: nothing written, nothing said
    Refused,   // a text the code page cannot hold, or a failure: its message shown, no file touched
};

// Asked once the source has rows: the path the user accepts in the save dialog, `proposedName` (the
// journal's file name) offered; empty when cancelled. Only its folder is used.
using AskJournalPath = std::function<QString(const QString& proposedName)>;

// The journal's file name: company code + "_" + fiscal year + suffix (ABC_2024_VTE.txt).
QString journalFileName(const JournalLayout& layout, const QString& companyCode, int fiscalYear);

class JournalExport
{
public:
    JournalExport(db::Transaction& tr, UserInteraction& ui) : m_tr(tr), m_ui(ui) {}

    // Writes the journal and says the outcome to the user. Database and file failures are shown as
    // their message; an exception leaves this function only for a programming fault.
    JournalOutcome run(const JournalRequest& request, const AskJournalPath& askPath);

    // The path of the last file written.
    QString writtenPath() const { return m_written; }
    qint64 writtenLines() const { return m_lines; }
    // The account columns (CPTE...) the last file written left empty, with how many lines each.
    const std::vector<std::pair<QString, qint64>>& emptyAccounts() const { return m_emptyAccounts; }

private:
    JournalOutcome write(const JournalRequest& request, const AskJournalPath& askPath);

    db::Transaction& m_tr;
    UserInteraction& m_ui;
    QString m_written;
    qint64 m_lines = 0;
    std::vector<std::pair<QString, qint64>> m_emptyAccounts;
};

// What the success message adds for the account columns left empty: the columns with their line
// counts and where the accounts are given; empty when none is.
QString emptyAccountsText(const std::vector<std::pair<QString, qint64>>& empty);

} // namespace vorta::accounting
