#pragma once
// The process never leaves a core file: its memory holds the database account and the portal's
// password once they are read.

namespace vorta {

// Sets the core file size limit (soft and hard) to 0 and, on Linux, marks the process not dumpable,
// which also keeps other processes of the same user from reading its memory through ptrace or
// /proc. Returns false when either could not be applied; the program then goes on.
bool refuseCoreDumps();

} // namespace vorta
