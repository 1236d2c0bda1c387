#include "core/db/savepoint.h"

#include "core/db/database_error.h"

#include <stdexcept>

namespace vorta::db {

Savepoint::Savepoint(Transaction& tr, const QString& name) : m_tr(tr), m_name(name)
{
    if (!isSafeIdentifier(name))
        throw std::invalid_argument("savepoint name is not an identifier");
    executeSql(m_tr, QStringLiteral("SAVEPOINT ") + m_name);
}

Savepoint::~Savepoint()
{
    if (m_released)
        return;
    try {
        if (m_tr.isActive()) {
            rollback();
            release();
        }
    } catch (...) {
        // A destructor never throws; a lost connection has undone the work anyway.
    }
}

bool Savepoint::rollback()
{
    try {
        executeSql(m_tr, QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_name);
    } catch (const DatabaseError&) {
        // "Unable to find savepoint": a commit retaining came in between.
        return false;
    }
    return true;
}

void Savepoint::release()
{
    m_released = true;
    try {
        executeSql(m_tr, QStringLiteral("RELEASE SAVEPOINT ") + m_name + QStringLiteral(" ONLY"));
    } catch (const DatabaseError&) {
    }
}

} // namespace vorta::db
