#include "documents/own_transaction.h"

#include "core/dm/tdm.h"

namespace vorta::documents {

namespace {

// Moves an open dataset onto `tr`, reopened on the row it was on.
void moveDataset(data::Dataset& ds, db::Transaction& tr)
{
    const bool wasOpen = ds.isActive();
    QVariant key;
    if (wasOpen && !ds.isEmpty() && !ds.keyFieldName().isEmpty())
        key = ds.field(ds.keyFieldName()).value();
    ds.setTransaction(tr);
    if (!wasOpen)
        return;
    ds.open();
    if (!key.isNull())
        ds.locate(ds.keyFieldName(), key);
}

} // namespace

OwnTransaction::OwnTransaction(TDM& dm, const std::vector<data::Dataset*>& datasets)
    : m_dm(dm), m_own(dm.VORTA)
{
    for (data::Dataset* ds : datasets) {
        if (ds->isEditing() || &ds->transaction() != &dm.TR_VORTA)
            continue;
        moveDataset(*ds, m_own);
        m_moved.push_back(ds);
    }
}

OwnTransaction::~OwnTransaction()
{
    for (data::Dataset* ds : m_moved) {
        try {
            if (ds->isEditing())
                ds->cancel();
            moveDataset(*ds, m_dm.TR_VORTA);
        } catch (...) {
            // The dataset stays closed on the session's transaction; its next opener reads it again.
            try {
                ds->setTransaction(m_dm.TR_VORTA);
            } catch (...) {
            }
        }
    }
    // Whatever the guard's transaction still holds uncommitted goes back when it is destroyed.
}

} // namespace vorta::documents
