/*
 * Looks up one serial number by running a stored procedure through a shared dataset.
 */
#include "stock/serial_number_lookup.h"

#include "core/dm/tdm.h"

namespace vorta::stock {

data::Dataset& serialNumberInfo(TDM& dm)
{
    const QString name = QStringLiteral("INFO_NUM_SERIE");
    if (data::Dataset* d = dm.findDataset(name))
        return *d;
    return dm.addDataset(name, TDM::On::Company, {QStringLiteral("select * from INFO_NUM_SERIE(:N)")});
}

bool lookUpSerialNumber(TDM& dm, const QString& number)
{
    data::Dataset& info = serialNumberInfo(dm);
    // Closed first, so that opening runs the procedure again with the new number.
    info.close();
    info.setParam(QStringLiteral("N"), number);
    info.open();
    return !info.isEmpty();
}

} // namespace vorta::stock
