// The option store's one addition for hosts that identify on several
// threads with different options: a set that stands in for the global one
// on the calling thread only.
#pragma once

#include "fi/fi_host.h"

namespace fihost {

// From now on UTGetGlobalOptionSet answers set on this thread (nullptr: the
// process's global set again). Returns the set it replaces on this thread.
UTOptionSet *SetThreadOptionSet(UTOptionSet *set);

}  // namespace fihost
