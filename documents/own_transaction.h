#pragma once
// Shared datasets of the data module moved onto a transaction of their own while the guard lives, so
// that a step taken from inside another screen (a quick article, a customer added through "+", a
// document's settlement in the treasury's form) commits and rolls back its own rows only, never the
// pending edits of the screen beneath. A dataset open when the guard is taken is reopened on the new
// transaction on the row it was on, and put back on the session's transaction the same way when the
// guard goes. A dataset being edited is left on the session's transaction (its pending row is not this
// guard's to drop). The new transaction reads what is committed, as the session's does.
#include "core/db/database.h"

#include <vector>

namespace vorta {
class TDM;
}
namespace vorta::data {
class Dataset;
}

namespace vorta::documents {

class OwnTransaction
{
public:
    OwnTransaction(TDM& dm, const std::vector<data::Dataset*>& datasets);
    ~OwnTransaction();
    OwnTransaction(const OwnTransaction&) = delete;
    OwnTransaction& operator=(const OwnTransaction&) = delete;
    db::Transaction& transaction() { return m_own; }

private:
    TDM& m_dm;
    db::Transaction m_own;
    std::vector<data::Dataset*> m_moved;
};

} // namespace vorta::documents
