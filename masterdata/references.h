#pragma once
// Where each master row is used. The company database has no foreign keys (some references hold
// -1 or 0 on purpose), so nothing in the server stops the deletion of a third party, an article or
// a reference row that documents still point to; the master datasets ask here before deleting.
#include "core/db/database.h"

#include <QList>
#include <QString>

namespace vorta::masterdata {

// One column of another table that holds keys of a master table.
struct Reference
{
    const char* table;
    const char* column;
    const char* label; // what the rows are, in the refusal message
};

// The columns pointing to `masterTable` (CLIENTS, ARTICLES, MAGAZINS, UNITES, FAMILLES, MARQUES,
// DEVISES, COMPTES_TRESORIE, CHAUFFEURS, CAMION, DESTINATION, COMMUNES, CODE_TVA, CODE_TLS);
// empty for any other table.
QList<Reference> referencesTo(const QString& masterTable);

// Rows that use a key, per kind of row: "documents de vente (2)".
struct Usage
{
    QString label;
    qint64 rows = 0;
};

// Counts the rows of every referencing column that hold `key` (one parameterised count per
// column; rows of one table counted once even when two of its columns hold the key). A null key
// is used nowhere.
QList<Usage> usagesOf(db::Transaction& tr, const QString& masterTable, const QVariant& key);

// The refusal shown when a used row is deleted, or an empty text when `usages` is empty.
QString deletionRefusal(const QList<Usage>& usages);

} // namespace vorta::masterdata
