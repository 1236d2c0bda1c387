#pragma once
// The catalogue company with the master-data rules installed and a private folder for the product
// settings file.
#include "core/testing/catalogue_fixture.h"
#include "masterdata/rules.h"

#include <QFile>
#include <QTemporaryDir>

namespace vorta::test {

class MasterDataFixture : public CatalogueFixture
{
protected:
    void installRules() override { masterdata::installMasterDataRules(*dm, {&ui, settingsDir.path()}); }

    void writeProductSettings(const QByteArray& text)
    {
        QFile f(settingsDir.path() + "/Vorta.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    data::Dataset& openClients(int mode)
    {
        data::Dataset& c = dm->CLIENTS();
        c.close();
        c.setParam("C", mode);
        c.open();
        return c;
    }

    QTemporaryDir settingsDir;
};

} // namespace vorta::test
