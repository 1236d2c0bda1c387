/*
 * Drives one return from its build to a commit or a rollback on the caller's transaction. start()
 * stores without committing, validate() commits, and close() does one or the other when something
 * is pending.
 */
#include "tax/g50_session.h"

#include "core/db/savepoint.h"
#include "tax/vat_recovery.h"

namespace vorta::tax {

void G50Session::start(const G50BuildInput& in)
{
    std::optional<G50Return> stored = findG50Return(m_tr, in.period.kindLetter(), in.period.number, in.type);
    if (stored && !m_ui.confirm(QStringLiteral("G50 existe voullez vous la modifiée...?"))) {
        m_record = std::move(*stored);
        m_rebuilt = false;
        return;
    }
    G50Return r = stored ? std::move(*stored) : G50Return();
    // The record and the flags change only after both fill and store have succeeded, so an
    // exception leaves the session's previous record in place.
    db::Savepoint savepoint(m_tr, QStringLiteral("G50_BUILD"));
    fillG50Return(r, in, m_tr);
    storeG50Return(m_tr, r);
    savepoint.release();
    m_record = std::move(r);
    m_pending = true;
    m_rebuilt = true;
    // A document without its recovery month is deducted by no declaration: say so rather than let the
    // return look complete.
    const QString gap = recoveryGapMessage(recoveryWithoutMonth(m_tr, returnMonths(in.period)));
    if (!gap.isEmpty())
        m_ui.warn(gap);
}

void G50Session::validate()
{
    storeG50Return(m_tr, m_record);
    m_tr.commitRetaining();
    m_pending = false;
}

void G50Session::close()
{
    if (!pending())
        return;
    if (m_ui.confirm(QStringLiteral("Enregistrer les modifications?"))) {
        validate();
        return;
    }
    m_tr.rollbackRetaining();
    m_pending = false;
    // Change marks left from typing would keep pending() true after the rollback.
    m_record.forgetChanges();
}

} // namespace vorta::tax
