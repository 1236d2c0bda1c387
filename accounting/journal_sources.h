#pragma once
// Where each journal's rows come from: the statement of its source (the COMPA_ procedures of the
// company database, or the plain queries of the services and attached invoices) for all depots or
// for one, with the parameters it takes.
#include "accounting/journal_layouts.h"

#include <QDate>
#include <QString>
#include <optional>

namespace vorta::db {
class Transaction;
}

namespace vorta::accounting {

struct JournalSource
{
    QString sql;
    bool dated = true;  // takes :DU and :AU
    bool depot = false; // takes :ID_MAG
};

// The source of `journal`, restricted to the depot `depot` when given (only the journals with a depot
// variant have one; the others ignore it). Values always travel as parameters.
JournalSource journalSource(Journal journal, std::optional<qint64> depot);

// What the journals read of the settings row of the open fiscal year.
struct JournalSettings
{
    int fiscalYear = 0; // EXERCICE
    QDate exerDu, exerAu;
    // The PARAMETRES accounts written beside the amounts, by column name.
    QVariantMap accounts;
};

// The settings row of the open fiscal year (the first row of PARAMETRES).
JournalSettings readJournalSettings(db::Transaction& tr);

// The key of the first depot named `name` in the depots' order; empty when none is.
std::optional<qint64> depotNamed(db::Transaction& tr, const QString& name);

} // namespace vorta::accounting
