#pragma once
// Small writers of the rows a test adds to its fresh copy: any row by its columns, and the master
// rows the computations tests set up (depots, articles, parties).
#include "core/db/database.h"

#include <QString>
#include <QVariantMap>

namespace vorta::test {

// Inserts one row of `table` with `values` by column (a null QVariant stores NULL). Table and
// column names must be plain identifiers; the values travel as parameters.
void insertRow(db::Transaction& tr, const QString& table, const QVariantMap& values);

// Sets `values` on the rows of `table` whose `keyColumn` equals `key`.
void setRow(db::Transaction& tr, const QString& table, const QString& keyColumn, const QVariant& key,
            const QVariantMap& values);

// A depot with its name only.
void addDepot(db::Transaction& tr, qint64 id, const QString& name);

// An article "Article <ref>" of `matiere` (3 goods for resale, 4 finished product, 1 service),
// managed in stock or not, with `more` columns if given.
void addArticle(db::Transaction& tr, qint64 id, const QString& ref, int matiere = 3, int gestionStock = 1,
                const QVariantMap& more = {});

// A third party (CLIENT 1 customer, 0 supplier) coded and named as given, with `more` columns.
void addParty(db::Transaction& tr, qint64 id, const QString& code, const QString& name, int client,
              const QVariantMap& more = {});

// The next value of `generator` (a key the program would draw).
qint64 drawKey(db::Transaction& tr, const char* generator);

} // namespace vorta::test
