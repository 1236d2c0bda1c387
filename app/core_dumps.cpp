#include "app/core_dumps.h"

#include <sys/resource.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace vorta {

bool refuseCoreDumps()
{
    const struct rlimit none = {0, 0};
    bool applied = ::setrlimit(RLIMIT_CORE, &none) == 0;
#if defined(__linux__)
    // A core pattern piping to a handler ignores RLIMIT_CORE; a process not dumpable is never dumped.
    applied = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && applied;
#endif
    return applied;
}

} // namespace vorta
