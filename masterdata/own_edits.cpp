#include "masterdata/own_edits.h"

#include "core/db/database.h"
#include "core/db/savepoint.h"
#include "core/dm/tdm.h"
#include "masterdata/article_service.h"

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

ListSaves::ListSaves(TDM& dm, data::Dataset& list) : m_dm(dm), m_datasets{&list}
{
    try {
        m_edits = std::make_unique<OwnEdits>(dm.TR_VORTA);
    } catch (const std::exception&) {
        // No company database yet: nothing of anyone's to keep apart.
    }
}

ListSaves::~ListSaves() = default;

void ListSaves::alsoSaves(data::Dataset& ds)
{
    m_datasets.push_back(&ds);
}

void ListSaves::keepApartFromDocument()
{
    if (m_own)
        return;
    m_own = std::make_unique<OwnTransaction>(m_dm, m_datasets);
    // The session's rollback point has nothing of the list's to undo any more.
    m_edits.reset();
}

db::Transaction& ListSaves::transaction()
{
    return m_own ? m_own->transaction() : m_dm.TR_VORTA;
}

void ListSaves::commit()
{
    if (m_own) {
        m_own->transaction().commitRetaining();
        return;
    }
    m_dm.TR_VORTA.commitRetaining();
    if (m_edits)
        m_edits->committed();
}

void ListSaves::giveUp()
{
    if (m_own)
        m_own->transaction().rollbackRetaining();
    else if (m_edits)
        m_edits->giveUp();
    else
        m_dm.TR_VORTA.rollbackRetaining();
}

void ListSaves::release()
{
    m_own.reset();
}

} // namespace vorta::masterdata
