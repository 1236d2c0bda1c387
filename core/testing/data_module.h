#pragma once
// The data module on a test's database copies, created as the program creates it (the embedded
// account, both databases connected). Header only: core/testing sits below the data module's
// library, and only tests that link it include this.
#include "core/dm/tdm.h"
#include "core/testing/test_company.h"

#include <memory>

namespace vorta::test {

inline std::unique_ptr<TDM> openDataModule(const CompanyCopies& copies)
{
    auto dm = std::make_unique<TDM>();
    dm->DataModuleCreate({QStringLiteral("SYSDBA"), {}});
    dm->VORTA.setDatabaseName(copies.company);
    dm->GEST_DOS.setDatabaseName(copies.list);
    dm->VORTA.connect();
    dm->GEST_DOS.connect();
    return dm;
}

} // namespace vorta::test
