#include "OutputHeap.h"

#include <cstdlib> // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__GLIBC__)
// The C library's own starting values, restored afterwards.
constexpr int DefaultThreshold = 128 * 1024;
constexpr int KeptThreshold = 64 * 1024 * 1024;
constexpr int MappedThreshold = 32 * 1024 * 1024;
int g_depth = 0;
#endif

} // namespace

OutputHeap::OutputHeap()
{
#if defined(__GLIBC__)
    if (g_depth++ == 0) {
        mallopt(M_TRIM_THRESHOLD, KeptThreshold);
        mallopt(M_MMAP_THRESHOLD, MappedThreshold);
    }
#endif
}

OutputHeap::~OutputHeap()
{
#if defined(__GLIBC__)
    if (--g_depth == 0) {
        mallopt(M_MMAP_THRESHOLD, DefaultThreshold);
        mallopt(M_TRIM_THRESHOLD, DefaultThreshold);
        malloc_trim(0);
    }
#endif
}
