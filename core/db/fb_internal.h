#pragma once
// Shared by the core/db sources only: status handling and error translation.
#include "core/db/database_error.h"

#include <firebird/Interface.h>

namespace vorta::db::detail {

using Firebird::ThrowStatusWrapper;

Firebird::IMaster* master();
Firebird::IUtil* util();

// A status wrapper that owns its IStatus.
class Status
{
public:
    Status();
    ~Status();
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
    ThrowStatusWrapper* operator&() { return &m_wrapper; }
    ThrowStatusWrapper& wrapper() { return m_wrapper; }

private:
    Firebird::IStatus* m_status;
    ThrowStatusWrapper m_wrapper;
};

DatabaseError translate(const Firebird::FbException& e);

// Runs f and turns Firebird exceptions into DatabaseError.
template <typename F> auto guarded(F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const Firebird::FbException& e) {
        throw translate(e);
    }
}

} // namespace vorta::db::detail
