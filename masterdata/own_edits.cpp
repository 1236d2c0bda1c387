#include "masterdata/own_edits.h"

#include "core/db/database.h"
#include "core/db/savepoint.h"

#include <atomic>

namespace vorta::masterdata {

namespace {

// One name per screen, so that a list opened from another list's "+" keeps a point of its own.
QString nextPointName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("MASTER_EDITS_%1").arg(++counter);
}

} // namespace

OwnEdits::OwnEdits(db::Transaction& tr) : m_tr(tr), m_name(nextPointName())
{
    committed();
}

OwnEdits::~OwnEdits()
{
    if (m_point)
        m_point->release();
}

void OwnEdits::committed()
{
    if (m_point)
        m_point->release();
    m_point.reset();
    m_tr.ensureStarted();
    m_point = std::make_unique<db::Savepoint>(m_tr, m_name);
}

void OwnEdits::giveUp()
{
    if (m_point)
        m_point->rollback();
}

} // namespace vorta::masterdata
