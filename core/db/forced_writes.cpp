/*
 * Switches the forced-writes setting of a database on or off by attaching to it once with that
 * attribute in the parameter block and detaching at once, any Firebird failure leaving as a
 * DatabaseError.
 */
#include "core/db/forced_writes.h"

#include "core/db/fb_internal.h"

#include <ibase.h>

namespace vorta::db {

using namespace Firebird;
using detail::Status;

void storeForcedWrites(const ConnectionParams& params, bool forced)
{
    detail::guarded([&] {
        Status st;
        IXpbBuilder* dpb = detail::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        // Empty account fields are left out of the block rather than sent as empty strings.
        if (!params.user.isEmpty())
            dpb->insertString(&st, isc_dpb_user_name, params.user.toUtf8().constData());
        if (!params.password.isEmpty())
            dpb->insertString(&st, isc_dpb_password, params.password.toUtf8().constData());
        if (!params.role.isEmpty())
            dpb->insertString(&st, isc_dpb_sql_role_name, params.role.toUtf8().constData());
        dpb->insertInt(&st, isc_dpb_force_write, forced ? 1 : 0);
        IProvider* prov = detail::master()->getDispatcher();
        IAttachment* att = nullptr;
        try {
            att = prov->attachDatabase(&st, params.database.toUtf8().constData(), dpb->getBufferLength(&st),
                                       dpb->getBuffer(&st));
            // A successful detach also releases the interface, so the normal path has no release()
            // for it.
            att->detach(&st);
        } catch (...) {
            // Still null when the attach itself failed; set when the detach threw, and the
            // reference is then ours to give back.
            if (att)
                att->release();
            dpb->dispose();
            prov->release();
            // Passes the exception on to guarded(), which translates it.
            throw;
        }
        dpb->dispose();
        prov->release();
    });
}

} // namespace vorta::db
