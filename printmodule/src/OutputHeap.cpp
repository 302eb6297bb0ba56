#include "OutputHeap.h"

#include <cstdlib> // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__GLIBC__)
// The C library's own starting value, restored afterwards.
constexpr int DefaultTrimThreshold = 128 * 1024;
constexpr int KeptTrimThreshold = 64 * 1024 * 1024;
int g_depth = 0;
#endif

} // namespace

OutputHeap::OutputHeap()
{
#if defined(__GLIBC__)
    if (g_depth++ == 0)
        mallopt(M_TRIM_THRESHOLD, KeptTrimThreshold);
#endif
}

OutputHeap::~OutputHeap()
{
#if defined(__GLIBC__)
    if (--g_depth == 0) {
        mallopt(M_TRIM_THRESHOLD, DefaultTrimThreshold);
        malloc_trim(0);
    }
#endif
}
