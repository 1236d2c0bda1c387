#pragma once
// A savepoint guard: everything a transaction does after the guard is taken can be undone without
// touching what came before, which is how a document's save (or an entry screen) takes back its own
// work and nothing else. Destroyed without release(), the guard undoes that work.
#include "core/db/database.h"

#include <QString>

namespace vorta::db {

class Savepoint
{
public:
    // Takes SAVEPOINT `name` in `tr`; the name must be a plain identifier.
    Savepoint(Transaction& tr, const QString& name);
    // Undoes anything not released: rolls back to the savepoint (when it still exists) and forgets it.
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    // Undoes what the transaction did since the savepoint and keeps the savepoint; false when it is
    // gone (a commit came in between) and nothing was undone.
    bool rollback();
    // Forgets the savepoint, keeping the work; nothing happens when it is already gone.
    void release();
    QString name() const { return m_name; }

private:
    Transaction& m_tr;
    QString m_name;
    bool m_released = false;
};

// Runs `work` inside SAVEPOINT `name` of `tr`: what it did is kept when it returns, undone when it
// throws, and the exception passed on to the caller (the writers of documents and settlements).
template <typename Work> void withinSavepoint(Transaction& tr, const QString& name, Work&& work)
{
    Savepoint point(tr, name);
    try {
        work();
    } catch (...) {
        point.rollback();
        point.release();
        throw;
    }
    point.release();
}

} // namespace vorta::db
