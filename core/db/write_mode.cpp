/*
 * Reads and changes whether a database syncs its writes. Reading goes through the caller's
 * connection and a transaction of its own; changing needs no open connection, because the switch
 * travels in the parameter block of a short attachment that is closed at once.
 */
#include "core/db/write_mode.h"

#include "core/db/fb_internal.h"

namespace vorta::db {

using namespace Firebird;
using detail::guarded;
using detail::Status;

bool forcedWrites(Database& database)
{
    Transaction tr(database);
    return selectValue(tr, QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")).toInt() == 1;
}

void setForcedWrites(const ConnectionParams& params, bool on)
{
    guarded([&] {
        Status st;
        IXpbBuilder* dpb = detail::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        if (!params.user.isEmpty())
            dpb->insertString(&st, isc_dpb_user_name, params.user.toUtf8().constData());
        if (!params.password.isEmpty())
            dpb->insertString(&st, isc_dpb_password, params.password.toUtf8().constData());
        dpb->insertInt(&st, isc_dpb_force_write, on ? 1 : 0);
        IProvider* prov = detail::master()->getDispatcher();
        IAttachment* att = nullptr;
        try {
            att = prov->attachDatabase(&st, params.database.toUtf8().constData(), dpb->getBufferLength(&st),
                                       dpb->getBuffer(&st));
            // A successful detach also releases the attachment, so release is called only in the
            // handler, when detach itself throws. After a failed attach the pointer is still null.
            att->detach(&st);
        } catch (...) {
            if (att)
                att->release();
            dpb->dispose();
            prov->release();
            throw;
        }
        dpb->dispose();
        prov->release();
    });
}

} // namespace vorta::db
