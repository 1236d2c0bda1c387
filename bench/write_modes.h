#pragma once
// The two ways a save benchmark writes its company file: with the engine's forced writes on, as the
// program keeps every company file (each page the engine writes is on the disk before it goes on), and
// with them off, as the test databases are made (the writes left to the system: what is measured is then
// the program's own work). A save benchmark runs its measure once in each mode, the save and its bare
// statements side by side in both, and prints both ratios. The switch is the database header's: the
// attachments already open follow it.
#include "core/db/write_mode.h"
#include "core/testing/db_fixture.h"

#include <QString>

namespace vorta::write_modes {

struct Mode
{
    const char* name;
    bool forcedWrites;
};

inline constexpr Mode kModes[] = {{"forced writes on (as the company files)", true},
                                  {"forced writes off (the program's own cost)", false}};

inline void use(const QString& path, const Mode& mode)
{
    db::setForcedWrites(test::embeddedParams(path), mode.forcedWrites);
}

} // namespace vorta::write_modes
