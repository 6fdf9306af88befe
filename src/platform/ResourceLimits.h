#pragma once

// Limits the program sets on its own process; header-only, so that the .xls reader, which links
// none of the program's libraries, shares them.

#include <sys/resource.h>

namespace kestrova
{

//! Sets the soft and the hard limit of the resource; false when the system refuses.
inline bool setResourceLimit(int resource, rlim_t value)
{
    const rlimit lim{value, value};
    return setrlimit(resource, &lim) == 0;
}

//! No core file: one would hold the passwords of the connections and the repository in the
//! clear. The hard limit too, so that no process that this one starts turns them on again.
inline bool disableCoreDumps()
{
    return setResourceLimit(RLIMIT_CORE, 0);
}

} // namespace kestrova
