#pragma once
// The key procedures TABLE_KEY_AI of the company database: each returns the next value of one key
// generator. The program draws its own keys through its datasets; these serve other clients.
#include "core/db/database.h"

namespace vorta::procedures {

// The 48 procedure names, in name order.
const QStringList& keyProcedureNames();
// Runs one of them; a name outside the list is refused (it would otherwise be pasted into SQL text).
qint64 keyProcedureValue(db::Transaction& tr, const QString& procedure);

} // namespace vorta::procedures
